/*
 * Works out the full handle state of one key frame when the command is built, so that redo and
 * undo only write one of two stored states through Apply. The old state is read from the key frame
 * in the constructor, which therefore has to run before the edit reaches the key frame. While the
 * editing filter is open, mergeWith moves the later steps of a drag into this command.
 */
#include "timeline/graph/SetKeyFrameTemporalControlPointsCmd.h"

#include "commands/EditingEventFilter.h"
#include "common/CommonModel.h"
#include "engines/ledra/properties/KeyFrameHelper.h"
#include "engines/ledra/properties/KeyFrameList.h"

#include <algorithm>
#include <cmath>

namespace kesp::ui::common {

namespace {

using ControlPoint = SetKeyFrameTemporalControlPointsCmd::ControlPoint;

/// Components that differ by float noise only (a handle dragged by nothing) count as equal.
bool NearlySame(double a, double b) { return std::abs(a - b) <= 1e-5 * (1.0 + std::max(std::abs(a), std::abs(b))); }

// Both offsets must agree; the tolerance grows with the numbers, so around 1000 a difference of
// 0.01 still counts as equal.
bool NearlySame(const ControlPoint& a, const ControlPoint& b) { return NearlySame(a.x, b.x) && NearlySame(a.y, b.y); }

} // namespace

SetKeyFrameTemporalControlPointsCmd::SetKeyFrameTemporalControlPointsCmd(
    const std::shared_ptr<CommonModel>& model, int kind, const boost::any& object, const std::string& property,
    const ledra::KeyFramePtr& keyFrame, const ControlPoint& incoming, const ControlPoint& outgoing)
    : CommonModelCmd(model, nullptr)
    , m_reference(model->Project(), static_cast<DataType>(kind), object, property)
    , m_filter(std::make_unique<EditingEventFilter>())
    , m_keyFrame(keyFrame)
    , m_old{keyFrame->TemporalType(), keyFrame->TemporalIncomingControlPoint(),
            keyFrame->TemporalOutgoingControlPoint(), keyFrame->TemporalIncomingInfluence(),
            keyFrame->TemporalOutgoingInfluence()}
    , m_newIn(incoming)
    , m_newOut(outgoing)
{
    setText(tr("Set Keyframe Control Point(s)"));
    ledra::KeyFramePtr previous;
    ledra::KeyFramePtr next;
    // The neighbours give the time spans that the lock rule and both influences are computed from;
    // either one is null at an end of the list.
    m_reference.KeyFrames().AdjacentKeyFrames(keyFrame->Time(), previous, next);
    // Only a key frame that is already Manual Bezier with locked handles turns the other handle.
    // If both handles differ from the old ones, or neither does, both are taken as given.
    if (m_old.type == ledra::KeyFrame::TemporalManualBezier && keyFrame->AreTemporalControlPointsLocked()) {
        const bool inChanged = !NearlySame(incoming, m_old.in);
        const bool outChanged = !NearlySame(outgoing, m_old.out);
        if (inChanged && !outChanged)
            m_newOut = ledra::KeyFrameHelper::CalculateLockedTemporalControlPoint(
                next ? next->Time() - keyFrame->Time() : 0, m_newIn, m_newOut);
        else if (outChanged && !inChanged)
            m_newIn = ledra::KeyFrameHelper::CalculateLockedTemporalControlPoint(
                previous ? previous->Time() - keyFrame->Time() : 0, m_newOut, m_newIn);
    }
    // Comes after the lock step, which may have replaced either handle: the influences must belong
    // to the final ones.
    m_newInInfluence =
        ledra::KeyFrameHelper::CalculateTemporalInfluence(previous, keyFrame->Time(), m_old.inInfluence, m_newIn);
    m_newOutInfluence =
        ledra::KeyFrameHelper::CalculateTemporalInfluence(next, keyFrame->Time(), m_old.outInfluence, m_newOut);
}

SetKeyFrameTemporalControlPointsCmd::~SetKeyFrameTemporalControlPointsCmd() = default;

int SetKeyFrameTemporalControlPointsCmd::id() const { return MergeId; }

bool SetKeyFrameTemporalControlPointsCmd::mergeWith(const QUndoCommand* other)
{
    const auto* next = dynamic_cast<const SetKeyFrameTemporalControlPointsCmd*>(other);
    if (!next || !m_filter->IsOpen() || next->m_keyFrame != m_keyFrame)
        return false;
    // Only the new state is taken over. m_old stays that of the first step, so one undo goes back
    // to before the drag.
    m_newIn = next->m_newIn;
    m_newOut = next->m_newOut;
    m_newInInfluence = next->m_newInInfluence;
    m_newOutInfluence = next->m_newOutInfluence;
    return true;
}

void SetKeyFrameTemporalControlPointsCmd::Apply(const State& state)
{
    m_reference.SetTemporalType(m_keyFrame, state.type, *model);
    m_reference.SetTemporalIncomingControlPoint(m_keyFrame, state.in, *model);
    m_reference.SetTemporalOutgoingControlPoint(m_keyFrame, state.out, *model);
    m_keyFrame->SetTemporalIncomingInfluence(state.inInfluence);
    m_keyFrame->SetTemporalOutgoingInfluence(state.outInfluence);
}

void SetKeyFrameTemporalControlPointsCmd::OnRedo()
{
    // The type is set to Manual Bezier whatever it was before; m_old.type lets undo bring the
    // former one back.
    Apply({ledra::KeyFrame::TemporalManualBezier, m_newIn, m_newOut, m_newInInfluence, m_newOutInfluence});
}

void SetKeyFrameTemporalControlPointsCmd::OnUndo() { Apply(m_old); }

} // namespace kesp::ui::common
