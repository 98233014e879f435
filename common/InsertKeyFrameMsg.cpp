#include "common/InsertKeyFrameMsg.h"

namespace kesp::ui::common {

InsertKeyFrameMsg::InsertKeyFrameMsg() = default;

InsertKeyFrameMsg::~InsertKeyFrameMsg() = default;

int InsertKeyFrameMsg::Type() const { return 6; }

QString InsertKeyFrameMsg::ToString() const { return FieldsText("InsertKeyFrameMsg"); }

} // namespace kesp::ui::common
