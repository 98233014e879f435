/*
 * Places a new or moved transition on a cut, or as a fade at one clip's edge, and first deals with
 * the transitions already there. Inserting and moving share that first step: with two clips it
 * picks the start relative to the cut and removes what is replaced, with one clip it makes way at
 * that edge. Then the transition is attached by a command. The order matters, because the first
 * step reads the clips' transitions as they were before.
 */
#include "sequence/TransitionTools.h"

#include "commands/SetFieldCmd.h"
#include "commands/TransitionCommands.h"
#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/plugin/AbstractPlugin.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/Transition.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceModel.h"

#include <boost/any.hpp>

#include <cmath>

namespace kesp::ui::sequence {

namespace {

using common::CommonModel;
using ClipPtr = TransitionTools::ClipPtr;
using TransitionPtr = TransitionTools::TransitionPtr;

void SetField(const TransitionTools::ModelPtr& model, const TransitionPtr& transition, int field, int value)
{
    CommonModel::Push(model,
                      new common::SetFieldCmd(model, common::TypeTransition, boost::any(transition), field, value,
                                              boost::any(), nullptr));
}

void Remove(const TransitionTools::ModelPtr& model, const TransitionPtr& transition, const ClipPtr& from,
            const ClipPtr& to)
{
    CommonModel::Push(model, new common::RemoveTransitionCmd(model, transition, from, to));
}

ClipPtr Neighbour(const ledra::EditorSequence& sequence, const ClipPtr& clip, bool after)
{
    ClipPtr previous;
    ClipPtr next;
    SequenceCommon::AdjacentObjects(sequence, clip, previous, next);
    return after ? next : previous;
}

// Chooses the relative start from what already sits on the cut, so that a replacement lines up
// with it. Both clips must be given. The transition being placed may itself be one of those found,
// in which case it is kept.
void ResolveShared(const TransitionTools::ModelPtr& model, const TransitionPtr& transition, const ClipPtr& from,
                   const ClipPtr& to, int length, bool viaCommand)
{
    const TransitionPtr out = from->OutgoingTransition();
    const TransitionPtr in = to->IncomingTransition();
    auto relative = [&](int value) { TransitionTools::SetRelativeStart(model, transition, value, viaCommand); };
    if (!out) {
        if (!in) {
            // Rounds towards zero, as the integer halving below does: a length of 25 starts at -12
            // either way.
            relative(static_cast<int>(std::trunc(-length * 0.5))); // centred on the cut
        } else if (in == transition) {
            relative(-(length / 2));
        } else {
            // The new transition ends where the fade-in ended.
            relative(static_cast<int>(in->Length()) - static_cast<int>(transition->Length()));
            Remove(model, in, nullptr, to);
        }
    } else if (out == in) {
        // One transition already spans the cut. Its start is taken over before it is removed.
        relative(out->RelativeStartFrame());
        if (out != transition)
            Remove(model, out, from, to);
    } else if (in) {
        // There is a separate fade on each side. The start follows the fade-out, so one of 12
        // frames gives -12, and both fades then go unless one of them is the transition being
        // placed.
        relative(-static_cast<int>(out->Length()));
        if (out != transition)
            Remove(model, out, from, nullptr);
        if (in != transition)
            Remove(model, in, nullptr, to);
    } else if (out == transition) {
        relative(-(length / 2));
    } else {
        relative(-static_cast<int>(out->Length()));
        Remove(model, out, from, nullptr);
    }
}

/// A fade of `clip` (its fade-out when `outgoing`, else its fade-in) is about to be placed: a
/// transition the clip shares there with its neighbour becomes the neighbour's fade, shortened
/// by `length`; any other transition there goes.
void MakeWayAtEdge(const TransitionTools::ModelPtr& model, const ledra::EditorSequence& sequence,
                   const TransitionPtr& transition, const ClipPtr& clip, bool outgoing, int length)
{
    const TransitionPtr there = outgoing ? clip->OutgoingTransition() : clip->IncomingTransition();
    if (!there)
        return;
    const ClipPtr neighbour = Neighbour(sequence, clip, outgoing);
    const ClipPtr from = outgoing ? clip : neighbour;
    const ClipPtr to = outgoing ? neighbour : clip;
    // Sharing is tested by identity: the neighbour's transition on the facing edge must be the
    // very same object. A neighbour that merely has its own fade there does not count.
    const bool shared =
        neighbour && (outgoing ? neighbour->IncomingTransition() : neighbour->OutgoingTransition()) == there;
    if (!shared) {
        Remove(model, there, outgoing ? clip : nullptr, outgoing ? nullptr : clip);
        return;
    }
    if (there == transition)
        return;
    // A shared transition of 30 frames making way for a 10-frame fade keeps 20. Its relative start
    // becomes 0, as for the other fades placed here, and the move leaves the neighbour as its one
    // clip.
    SetField(model, there, common::FieldTransitionLength, static_cast<int>(there->Length()) - length);
    SetField(model, there, common::FieldTransitionRelativeStartFrame, 0);
    CommonModel::Push(model,
                      new common::MoveTransitionCmd(model, from, to, there, outgoing ? nullptr : neighbour,
                                                    outgoing ? neighbour : nullptr));
}

} // namespace

// Writes the value directly or by a command. The direct form is for a transition that is not in
// the sequence yet; one already there is changed by a command like the other edits.
void TransitionTools::SetRelativeStart(const ModelPtr& model, const TransitionPtr& transition, int value,
                                       bool viaCommand)
{
    if (viaCommand)
        SetField(model, transition, common::FieldTransitionRelativeStartFrame, value);
    else
        transition->SetRelativeStartFrame(value);
}

// With both clips the cut is settled as a whole; with one, just that clip's edge; with neither,
// nothing happens.
void TransitionTools::ResolveExistingTransitions(const ModelPtr& model, const ledra::EditorSequence& sequence,
                                                 const TransitionPtr& transition, const ClipPtr& from,
                                                 const ClipPtr& to, int length, bool viaCommand)
{
    if (from && to) {
        ResolveShared(model, transition, from, to, length, viaCommand);
        return;
    }
    if (from)
        MakeWayAtEdge(model, sequence, transition, from, true, length);
    if (to)
        MakeWayAtEdge(model, sequence, transition, to, false, length);
}

// Adds a new transition between two clips, or a fade when one of them is null, and appends its ID
// to the caller's selection without clearing what is there.
void TransitionTools::InsertTransitions(const ModelPtr& model, const ledra::EditorSequence& sequence,
                                        const TransitionPtr& transition, const ClipPtr& from, const ClipPtr& to,
                                        int length, QHash<int, QList<qvtl::QvID>>& selection)
{
    const common::CommandTransaction step(model, tr("Insert Transition(s)"));
    // A new transition carries its plug-in's parameters at their defaults (a wipe's direction
    // and softness).
    const auto document = model->Document();
    const auto plugins = document ? document->PluginManager() : nullptr;
    if (const auto plugin = plugins ? plugins->FindPlugin(transition->PluginID()) : nullptr) {
        // Properties that are already filled in are kept. Without a document or a matching plug-in
        // this step is skipped and the transition is inserted as it is.
        if (transition->Properties()->Count() == 0)
            plugin->DefineProperties(*transition->Properties());
    }
    // The length has to be set first, because lining up with an existing fade-in reads it from the
    // transition.
    transition->SetLength(length);
    ResolveExistingTransitions(model, sequence, transition, from, to, length, false);
    if (!from || !to)
        transition->SetRelativeStartFrame(0);
    CommonModel::Push(model, new common::InsertTransitionCmd(model, transition, from, to));
    selection[common::TypeTransition].append(transition->ID());
}

// Moves a transition that is already in the sequence, so its start and length are changed by
// commands too. Afterwards it is announced as the selection.
void TransitionTools::MoveTransitions(const ModelPtr& model, const ledra::EditorSequence& sequence,
                                      const TransitionPtr& transition, const ClipPtr& from, const ClipPtr& to,
                                      int length)
{
    const common::CommandTransaction step(model, tr("Move Transition(s)"));
    ResolveExistingTransitions(model, sequence, transition, from, to, length, true);
    SetField(model, transition, common::FieldTransitionLength, length);
    if (!from || !to)
        SetField(model, transition, common::FieldTransitionRelativeStartFrame, 0);
    // The move command needs the old clips as well as the new ones, so they are looked up before
    // it is pushed.
    const ClipPtr oldFrom = SequenceCommon::TransitionFromObject(*model, *transition);
    const ClipPtr oldTo = SequenceCommon::TransitionToObject(*model, *transition);
    CommonModel::Push(model, new common::MoveTransitionCmd(model, oldFrom, oldTo, transition, from, to));
    // The selection is built afresh and holds just this transition.
    QHash<int, QList<qvtl::QvID>> selected;
    selected[common::TypeTransition].append(transition->ID());
    common::SelectionChangedMsg message(selected, common::TypeNone, qvtl::QvID::Null(), 0, 0);
    model->Notify(message);
}

} // namespace kesp::ui::sequence
