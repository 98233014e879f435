/*
 * Gives the key-frame insertion message its type number and its text, which consists entirely of
 * the base class's shared fields.
 */
#include "common/InsertKeyFrameMsg.h"

namespace kesp::ui::common {

InsertKeyFrameMsg::InsertKeyFrameMsg() = default;

InsertKeyFrameMsg::~InsertKeyFrameMsg() = default;

int InsertKeyFrameMsg::Type() const { return MsgInsertKeyFrame; }

QString InsertKeyFrameMsg::ToString() const { return FieldsText("InsertKeyFrameMsg"); }

} // namespace kesp::ui::common
