/*
 * Gives the key frame removal message its own type code and hands its name to FieldsText for the
 * text.
 */
#include "common/RemoveKeyFrameMsg.h"

namespace kesp::ui::common {

RemoveKeyFrameMsg::RemoveKeyFrameMsg() = default;

RemoveKeyFrameMsg::~RemoveKeyFrameMsg() = default;

int RemoveKeyFrameMsg::Type() const { return MsgRemoveKeyFrame; }

QString RemoveKeyFrameMsg::ToString() const { return FieldsText("RemoveKeyFrameMsg"); }

} // namespace kesp::ui::common
