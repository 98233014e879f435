/*
 * Removes a key frame through a PropertyReference and, on request, rewrites the handles of the two
 * neighbours that face the gap. The constructor does the calculating: it validates, builds the
 * path children and records each neighbour's handle before and after. Redo and undo just apply
 * those recorded values, in opposite orders, then notify the object and mark frames dirty.
 */
#include "commands/RemoveKeyFrameCmd.h"

#include "commands/FrameDirtying.h"
#include "commands/InsertKeyFrameCmd.h"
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

namespace {

// The property is checked first, so a missing property is reported ahead of a missing key frame. A
// null key frame gives the same error as one whose identifier is not in the list.
void CheckKeyFrame(int kind, const boost::any& object, const std::string& key, const ledra::KeyFramePtr& keyFrame)
{
    const auto manager = CheckedPropertyManager(kind, object, key);
    if (!keyFrame || !manager->KeyFrames(key).Exists(keyFrame->ID()))
        throw std::logic_error("keyframe does not exist");
}

} // namespace

RemoveKeyFrameCmd::RemoveKeyFrameCmd(const std::shared_ptr<CommonModel>& model, int kind, const boost::any& object,
                                     const std::string& key, const ledra::KeyFramePtr& keyFrame, QUndoCommand* parent,
                                     bool updateNeighbours, const ledra::KeyFramePtr& previousSubstitute,
                                     const ledra::KeyFramePtr& nextSubstitute)
    : CommonModelCmd(model, ValidatedParent(parent, [&] { CheckKeyFrame(kind, object, key, keyFrame); }))
    , m_reference(model->Project(), static_cast<DataType>(kind), object, key)
    , m_updateNeighbours(updateNeighbours)
    , m_keyFrame(keyFrame)
{
    setText(tr("Remove Keyframe"));
    const ledra::KeyFrameList& list = m_reference.KeyFrames();
    // The path children are built whether or not neighbours are updated, hence their place above
    // the early return.
    if (const auto path = PathOfProperty(kind, object, key))
        RemovePathKeyFrames(model, *path, keyFrame->Time(), this);
    if (!m_updateNeighbours)
        return;
    using ledra::KeyFrameHelper;
    // These are references into m_neighbours, so the look-up below fills the members that redo and
    // undo use.
    ledra::KeyFramePtr& previous = m_neighbours.previous;
    ledra::KeyFramePtr& next = m_neighbours.next;
    list.AdjacentKeyFrames(keyFrame->Time(), previous, next);
    if (previous) {
        m_neighbours.previousOutgoingBefore = previous->TemporalOutgoingControlPoint();
        // With key frames A, B, C and B removed, A's outgoing handle is calculated with C as its
        // next key frame, and C's incoming handle with A as its previous one. A substitute
        // replaces the neighbour in the calculation alone; the "before" value comes from the real
        // neighbour.
        m_neighbours.previousOutgoingAfter = KeyFrameHelper::CalculateTemporalControlPoints(
                                                 previousSubstitute ? previousSubstitute : previous, nullptr, next)
                                                 .second;
    }
    if (next) {
        m_neighbours.nextIncomingBefore = next->TemporalIncomingControlPoint();
        m_neighbours.nextIncomingAfter =
            KeyFrameHelper::CalculateTemporalControlPoints(nextSubstitute ? nextSubstitute : next, previous, nullptr)
                .first;
    }
}

RemoveKeyFrameCmd::~RemoveKeyFrameCmd() = default;

void RemoveKeyFrameCmd::OnRedo()
{
    // The key frame goes first and the handles follow; undo restores the handles before it
    // reinserts. The notification comes after both, so listeners see the finished state.
    m_reference.RemoveKeyFrame(m_keyFrame, *model);
    if (m_updateNeighbours)
        m_neighbours.ApplyAfter(m_reference, *model);
    m_reference.NotifyObjectOfChange(PropertyReference::ReasonRedo);
    FrameDirtying::ObjectChanged(model.get(), m_reference.kind, m_reference.object);
}

void RemoveKeyFrameCmd::OnUndo()
{
    if (m_updateNeighbours)
        m_neighbours.ApplyBefore(m_reference, *model);
    m_reference.InsertKeyFrame(m_keyFrame, *model);
    m_reference.NotifyObjectOfChange(PropertyReference::ReasonUndo);
    FrameDirtying::ObjectChanged(model.get(), m_reference.kind, m_reference.object);
}

} // namespace kesp::ui::common
