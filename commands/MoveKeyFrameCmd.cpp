#include "commands/MoveKeyFrameCmd.h"

#include "commands/InsertKeyFrameCmd.h"
#include "commands/PathKeyFrames.h"
#include "commands/PropertyEditing.h"
#include "commands/ValidatedParent.h"
#include "common/CommonModel.h"
#include "common/DataUtilities.h"
#include "common/KeyFrameTimeShifter.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <stdexcept>

namespace kesp::ui::common {

namespace {

void CheckKeyFrameId(int kind, const boost::any& object, const std::string& key, const qvtl::QvID& keyFrameId)
{
    if (!CheckedPropertyManager(kind, object, key)->KeyFrames(key).Exists(keyFrameId))
        throw std::logic_error("keyframe ID not found");
}

} // namespace

MoveKeyFrameCmd::MoveKeyFrameCmd(const std::shared_ptr<CommonModel>& model, QUndoCommand* parent, int kind,
                                 const boost::any& object, const std::string& key, const qvtl::QvID& keyFrameId,
                                 int newTime, int oldTime)
    : CommonModelCmd(model, ValidatedParent(parent, [&] { CheckKeyFrameId(kind, object, key, keyFrameId); }))
    , m_kind(kind)
    , m_object(object)
    , m_key(key)
    , m_keyFrameId(keyFrameId)
    , m_newTime(newTime)
    , m_oldTime(oldTime)
{
    Validate();
}

MoveKeyFrameCmd::~MoveKeyFrameCmd() = default;

void MoveKeyFrameCmd::Validate()
{
    setText(tr("Move Keyframe"));
    if (const auto path = PathOfProperty(m_kind, m_object, m_key))
        MovePathKeyFrames(model, *path, m_newTime, m_oldTime, this);
}

void MoveKeyFrameCmd::OnRedo()
{
    PropertyEditing::MoveKeyFrameAndNotify(m_kind, m_object, m_key, m_keyFrameId, m_newTime, model.get());
}

void MoveKeyFrameCmd::OnUndo()
{
    PropertyEditing::MoveKeyFrameAndNotify(m_kind, m_object, m_key, m_keyFrameId, m_oldTime, model.get());
}

void PushKeyFrameMoves(const std::shared_ptr<CommonModel>& model, const std::vector<KeyFrameMove>& moves)
{
    for (const KeyFrameMove& move : moves)
        CommonModel::Push(model,
                          new MoveKeyFrameCmd(model, nullptr, move.kind, move.object, move.property, move.keyFrameId,
                                              move.newTime, move.oldTime));
}

} // namespace kesp::ui::common
