#include "common/MoveKeyFrameMsg.h"

#include "qvtl/QvID.h"

namespace kesp::ui::common {

namespace {

/// The identifier text of the key frame. The key-frame class belongs to the data model, which
/// this library does not see yet: the null identifier stands in until it does.
QString KeyFrameIdText(const std::shared_ptr<ledra::KeyFrame>& keyFrame)
{
    return QString::fromStdString(qvtl::QvID::Null().ToStdString());
}

} // namespace

MoveKeyFrameMsg::MoveKeyFrameMsg() = default;

MoveKeyFrameMsg::~MoveKeyFrameMsg() = default;

int MoveKeyFrameMsg::Type() const
{
    return 8;
}

QString MoveKeyFrameMsg::ToString() const
{
    return FieldsText("MoveKeyFrameMsg") + " keyFrame: " + KeyFrameIdText(keyFrame);
}

} // namespace kesp::ui::common
