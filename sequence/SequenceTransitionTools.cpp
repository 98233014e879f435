// Keeping the transitions of the editing sequence consistent with its clips.

#include "commands/SetFieldCmd.h"
#include "commands/TransitionCommands.h"
#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/Transition.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceModel.h"
#include "sequence/SequenceTools.h"

#include <boost/any.hpp>

#include <QCoreApplication>

#include <cstdlib>
#include <vector>

namespace kesp::ui::sequence {

namespace {

using common::CommonModel;

// Changes go through the command stack rather than being written to the transition directly, the
// way the insert, remove and move steps below do.
void SetTransitionField(const SequenceTools::ModelPtr& model, const SequenceTools::TransitionPtr& transition, int field,
                        int value)
{
    CommonModel::Push(model,
                      new common::SetFieldCmd(model, common::TypeTransition, boost::any(transition), field, value,
                                              boost::any(), nullptr));
}

/// "Remove Dirty Transitions" over a list of clips of either kind.
template <typename Clips>
void RemoveDirty(const SequenceTools::ModelPtr& model, const Clips& clips)
{
    // The transaction stays open until the function returns, so the removals for the whole list
    // fall under one name.
    const common::CommandTransaction step(model,
                                          QCoreApplication::translate("SequenceTools", "Remove Dirty Transitions"));
    const ledra::EditorSequence& sequence = *model->Sequence();
    for (const SequenceTools::ClipPtr& clip : clips) {
        // A transition is shared when it names a clip at its far end. A null ID there marks a
        // fade, which belongs to this clip alone.
        const bool sharedIn = clip->IncomingTransition() && !clip->IncomingTransition()->FromObjectID().IsNull();
        const bool sharedOut = clip->OutgoingTransition() && !clip->OutgoingTransition()->ToObjectID().IsNull();
        if (!sharedIn && !sharedOut)
            continue; // fades are never dirty: no neighbours to look for
        SequenceTools::ClipPtr previous;
        SequenceTools::ClipPtr next;
        SequenceCommon::AdjacentObjects(sequence, clip, previous, next);
        if (const SequenceTools::TransitionPtr incoming = clip->IncomingTransition();
            incoming && !incoming->FromObjectID().IsNull()) {
            // Dirty means that the clip now found before this one is not the one the transition
            // names, or that there is none. If B is taken from between A and C, so that C follows
            // A, a transition at C's start that still names B is removed.
            if (!previous || previous->ID() != incoming->FromObjectID())
                CommonModel::Push(model,
                                  new common::RemoveTransitionCmd(
                                      model, incoming, model->SequenceObject(incoming->FromObjectID()), clip));
        }
        if (const SequenceTools::TransitionPtr outgoing = clip->OutgoingTransition();
            outgoing && !outgoing->ToObjectID().IsNull()) {
            // The same test at the clip's end. Here the clip is the from side of the command, and
            // the to side is looked up by ID because it need not be the neighbour any more.
            if (!next || next->ID() != outgoing->ToObjectID())
                CommonModel::Push(model,
                                  new common::RemoveTransitionCmd(model, outgoing, clip,
                                                                  model->SequenceObject(outgoing->ToObjectID())));
        }
    }
}

} // namespace

// Puts a transition back and then trims it to fit fromClip, which must be given because its length
// is read in both cases. A null toClip makes it a fade-out. The parameters run to before from, the
// reverse of the command's order.
void SequenceTools::ReinsertTransition(const ModelPtr& model, const TransitionPtr& transition, const ClipPtr& toClip,
                                       const ClipPtr& fromClip)
{
    if (!transition)
        return;
    const common::CommandTransaction step(model, tr("Reinsert Transition"));
    CommonModel::Push(model, new common::InsertTransitionCmd(model, transition, fromClip, toClip));
    const int length = static_cast<int>(fromClip->Length());
    const int relativeStart = transition->RelativeStartFrame();
    const int transitionLength = static_cast<int>(transition->Length());
    if (toClip) {
        // The part before the cut no longer fits: start at the clip's start, keep the end.
        if (length < std::abs(relativeStart)) {
            // With a 10-frame clip and a 30-frame transition starting at -15, the start becomes
            // -10 and the length 30 - 15 + 10 = 25, so the end stays 15 frames after the cut. Both
            // sums use values read before the first command.
            SetTransitionField(model, transition, common::FieldTransitionRelativeStartFrame, -length);
            SetTransitionField(model, transition, common::FieldTransitionLength,
                               transitionLength + relativeStart + length);
        }
    } else if (length < transitionLength) {
        // A fade-out cannot outlast its clip: 20 frames on a 12-frame clip become 12.
        SetTransitionField(model, transition, common::FieldTransitionLength, length);
    }
}

// Both overloads hand over to the same template and differ just in the container they take.
void SequenceTools::RemoveDirtyTransitions(const ModelPtr& model, const QList<ClipPtr>& clips)
{
    RemoveDirty(model, clips);
}

void SequenceTools::RemoveDirtyTransitions(const ModelPtr& model, const std::vector<ClipPtr>& clips)
{
    RemoveDirty(model, clips);
}

// Settles clips whose incoming and outgoing transitions overlap. With incomingYields the incoming
// one gives up the overlapping frames, otherwise the outgoing one does; a transition left with no
// room on the clip becomes a fade of the neighbour or is removed. It opens no transaction of its
// own, so grouping the commands is up to the caller.
void SequenceTools::RepairTransitions(const ModelPtr& model, const QList<ClipPtr>& clips, bool incomingYields)
{
    using common::FieldTransitionLength;
    using common::FieldTransitionRelativeStartFrame;
    const ledra::EditorSequence& sequence = *model->Sequence();
    for (const ClipPtr& clip : clips) {
        const TransitionPtr in = clip->IncomingTransition();
        const TransitionPtr out = clip->OutgoingTransition();
        if (!in || !out)
            continue;
        const int clipLength = static_cast<int>(clip->Length());
        const int inLength = static_cast<int>(in->Length());
        const int outLength = static_cast<int>(out->Length());
        // Both positions are counted from the clip's start, while an outgoing transition's
        // relative start is counted from the clip's end. On a 50-frame clip, an incoming one at
        // -10 with length 40 ends at 30; an outgoing one at -30 starts at 20, an overlap of 10.
        const int inEnd = in->RelativeStartFrame() + inLength;
        const int outRelative = out->RelativeStartFrame();
        const int outStart = clipLength + outRelative;
        // Transitions that merely touch do not overlap and are left alone.
        if (inEnd <= outStart)
            continue;
        const int overlap = inEnd - outStart;
        ClipPtr previous;
        ClipPtr next;
        SequenceCommon::AdjacentObjects(sequence, clip, previous, next);
        if (incomingYields) {
            // The outgoing transition starts inside the clip, so there is room left for the
            // incoming one. In the example its length goes from 40 to 30, and it now ends at 20.
            if (-outRelative < clipLength) {
                SetTransitionField(model, in, FieldTransitionLength, inLength - overlap);
                continue;
            }
            // The outgoing transition reaches back past the clip's start. On a 50-frame clip, -60
            // with length 80 becomes -50 with length 70, and the end stays at 20.
            if (-outRelative > clipLength) {
                // Begins at the clip's start and keeps its end.
                SetTransitionField(model, out, FieldTransitionLength, clipLength + outRelative + outLength);
                SetTransitionField(model, out, FieldTransitionRelativeStartFrame, -clipLength);
            }
            // The incoming transition becomes the previous clip's fade-out, or goes without one.
            if (!previous || in->FromObjectID().IsNull()) {
                const ClipPtr from = in->FromObjectID().IsNull() ? nullptr : model->SequenceObject(in->FromObjectID());
                CommonModel::Push(model, new common::RemoveTransitionCmd(model, in, from, clip));
                continue;
            }
            // What is left is the part before the cut: a start of -10 leaves 10 frames. The length
            // is set first because it is worked out from the relative start that the next command
            // zeroes.
            SetTransitionField(model, in, FieldTransitionLength, -in->RelativeStartFrame());
            SetTransitionField(model, in, FieldTransitionRelativeStartFrame, 0);
            CommonModel::Push(model, new common::MoveTransitionCmd(model, previous, clip, in, previous, nullptr));
            continue;
        }
        if (inEnd < clipLength) {
            // The start moves later by the overlap and the length shrinks by as much, so the end
            // holds. In the example, -30 with length 40 becomes -20 with length 30.
            SetTransitionField(model, out, FieldTransitionLength, outLength - overlap);
            SetTransitionField(model, out, FieldTransitionRelativeStartFrame, outRelative + overlap);
            continue;
        }
        // The incoming transition now takes the whole clip, but may not run past its end.
        if (inEnd > clipLength)
            SetTransitionField(model, in, FieldTransitionLength, clipLength - in->RelativeStartFrame());
        if (!next || out->ToObjectID().IsNull()) {
            const ClipPtr to = out->ToObjectID().IsNull() ? nullptr : model->SequenceObject(out->ToObjectID());
            CommonModel::Push(model, new common::RemoveTransitionCmd(model, out, clip, to));
            continue;
        }
        // Just the part after the cut survives, as the next clip's fade-in: -30 with length 40
        // leaves 10 frames.
        SetTransitionField(model, out, FieldTransitionLength, outLength + outRelative);
        SetTransitionField(model, out, FieldTransitionRelativeStartFrame, 0);
        CommonModel::Push(model, new common::MoveTransitionCmd(model, clip, next, out, nullptr, next));
    }
}

} // namespace kesp::ui::sequence
