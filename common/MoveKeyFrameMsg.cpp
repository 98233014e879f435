#include "common/MoveKeyFrameMsg.h"

#include "engines/ledra/properties/KeyFrame.h"
#include "qvtl/QvID.h"

namespace kesp::ui::common {

namespace {

/// The identifier text of the moved key frame; the null identifier when the message has none.
QString KeyFrameIdText(const std::shared_ptr<ledra::KeyFrame>& keyFrame)
{
    const qvtl::QvID id = keyFrame ? keyFrame->ID() : qvtl::QvID::Null();
    return QString::fromStdString(id.ToStdString());
}

} // namespace

MoveKeyFrameMsg::MoveKeyFrameMsg() = default;

MoveKeyFrameMsg::~MoveKeyFrameMsg() = default;

int MoveKeyFrameMsg::Type() const { return MsgMoveKeyFrame; }

QString MoveKeyFrameMsg::ToString() const
{
    return FieldsText("MoveKeyFrameMsg") + " keyFrame: " + KeyFrameIdText(keyFrame);
}

} // namespace kesp::ui::common
