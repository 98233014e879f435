/*
 * Puts a key frame into a property's key frame list and takes it out on undo, optionally adjusting
 * the handles around it. All computing is done in the constructor, which stores each affected
 * handle as it was and as it will be; redo and undo just write these stored values. The list must
 * therefore look the same at redo as when the command was built.
 */
#include "commands/InsertKeyFrameCmd.h"

#include "commands/FrameDirtying.h"
#include "commands/PathKeyFrames.h"
#include "commands/ValidatedParent.h"
#include "common/CommonModel.h"
#include "common/DataUtilities.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/properties/KeyFrameHelper.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <stdexcept>

namespace kesp::ui::common {

std::shared_ptr<ledra::PropertyManager> CheckedPropertyManager(int kind, const boost::any& object,
                                                               const std::string& key)
{
    std::shared_ptr<ledra::PropertyManager> manager = DataUtilities::PropertyManager(kind, object);
    // An object that has no property manager at all counts as lacking the property.
    if (!manager || !manager->HasProperty(key))
        throw std::logic_error("property does not exist");
    return manager;
}

// The model must not be null, since the property reference is made from its project.
InsertKeyFrameCmd::InsertKeyFrameCmd(const std::shared_ptr<CommonModel>& model, int kind, const boost::any& object,
                                     const std::string& key, const ledra::KeyFramePtr& keyFrame, QUndoCommand* parent,
                                     bool updateNeighbours, const ledra::KeyFramePtr& previousSubstitute,
                                     const ledra::KeyFramePtr& nextSubstitute)
    : CommonModelCmd(model, ValidatedParent(parent, [&] { CheckedPropertyManager(kind, object, key); }))
    , m_reference(model->Project(), static_cast<DataType>(kind), object, key)
    , m_updateNeighbours(updateNeighbours)
    , m_keyFrame(keyFrame)
{
    setText(tr("Insert Keyframe"));
    // When the property has a path, the key frames of its points are inserted at the same time
    // value, as children of this command.
    if (const auto path = PathOfProperty(kind, object, key))
        InsertPathKeyFrames(model, *path, keyFrame->Time(), this);
    if (!m_updateNeighbours)
        return;
    using ledra::KeyFrameHelper;
    // Kept for undo, because redo overwrites both handles. Without `updateNeighbours` the key
    // frame goes in with the handles it came with.
    m_incomingBefore = keyFrame->TemporalIncomingControlPoint();
    m_outgoingBefore = keyFrame->TemporalOutgoingControlPoint();
    const ledra::KeyFrameList& list = m_reference.KeyFrames();
    // The key frame is not in the list yet, so its time alone decides between which two it will
    // stand. Either neighbour may be null, and is then skipped below.
    list.AdjacentKeyFrames(keyFrame->Time(), m_neighbours.previous, m_neighbours.next);
    const auto own = KeyFrameHelper::CalculateTemporalControlPoints(keyFrame, m_neighbours.previous, m_neighbours.next);
    m_incomingAfter = own.first;
    m_outgoingAfter = own.second;
    // Only the handle facing the new key frame changes, so the far side is passed as null and one
    // half of the result is used. With key frames at 1 and 5 and a new one at 3, the one at 1 gets
    // a new outgoing handle and the one at 5 a new incoming one.
    if (const ledra::KeyFramePtr& previous = m_neighbours.previous) {
        m_neighbours.previousOutgoingBefore = previous->TemporalOutgoingControlPoint();
        m_neighbours.previousOutgoingAfter = KeyFrameHelper::CalculateTemporalControlPoints(
                                                 previousSubstitute ? previousSubstitute : previous, nullptr, keyFrame)
                                                 .second;
    }
    if (const ledra::KeyFramePtr& next = m_neighbours.next) {
        m_neighbours.nextIncomingBefore = next->TemporalIncomingControlPoint();
        m_neighbours.nextIncomingAfter =
            KeyFrameHelper::CalculateTemporalControlPoints(nextSubstitute ? nextSubstitute : next, keyFrame, nullptr)
                .first;
    }
}

InsertKeyFrameCmd::~InsertKeyFrameCmd() = default;

void InsertKeyFrameCmd::OnRedo()
{
    // The handles are written before the insertion, so the key frame enters the list with its
    // final shape.
    if (m_updateNeighbours) {
        m_neighbours.ApplyAfter(m_reference, *model);
        m_keyFrame->SetTemporalIncomingControlPoint(m_incomingAfter);
        m_keyFrame->SetTemporalOutgoingControlPoint(m_outgoingAfter);
    }
    m_reference.InsertKeyFrame(m_keyFrame, *model);
    FrameDirtying::ObjectChanged(model.get(), m_reference.kind, m_reference.object);
}

void InsertKeyFrameCmd::OnUndo()
{
    // Undo reverses the order of redo: the key frame leaves the list first, then gets its former
    // handles back, and the neighbours follow last.
    m_reference.RemoveKeyFrame(m_keyFrame, *model);
    FrameDirtying::ObjectChanged(model.get(), m_reference.kind, m_reference.object);
    if (!m_updateNeighbours)
        return;
    m_keyFrame->SetTemporalIncomingControlPoint(m_incomingBefore);
    m_keyFrame->SetTemporalOutgoingControlPoint(m_outgoingBefore);
    m_neighbours.ApplyBefore(m_reference, *model);
}

} // namespace kesp::ui::common
