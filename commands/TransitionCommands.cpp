#include "commands/TransitionCommands.h"

#include "commands/FrameDirtying.h"
#include "commands/IdentifierText.h"
#include "commands/ValidatedParent.h"
#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/RemoveMsg.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/Transition.h"

#include <stdexcept>

namespace kesp::ui::common {

namespace {

constexpr int kFieldTransitionClips = 2302;

/// The track that holds the clips (the from-clip's, else the to-clip's); null outside a sequence.
std::shared_ptr<ledra::AbstractSequenceTrack> TrackOf(const std::shared_ptr<CommonModel>& model,
                                                      const TransitionCmd::ClipPtr& from,
                                                      const TransitionCmd::ClipPtr& to)
{
    if (!model || !model->Project() || !model->Project()->Sequence())
        return nullptr;
    const auto& sequence = *model->Project()->Sequence();
    for (const auto& clip : {from, to}) {
        if (clip && !clip->ParentTrackID().IsNull()) {
            if (auto track = sequence.FindSequenceTrackByID(clip->ParentTrackID()))
                return track;
        }
    }
    return nullptr;
}

/// The track whose list holds the transition; null when none does.
std::shared_ptr<ledra::AbstractSequenceTrack> TrackHolding(const std::shared_ptr<CommonModel>& model,
                                                           const ledra::Transition& transition)
{
    if (!model || !model->Project() || !model->Project()->Sequence())
        return nullptr;
    // The tracks its clips name are asked first: one look-up each, not one per track.
    const auto& sequence = *model->Project()->Sequence();
    for (const auto& clip : {transition.FromObject(), transition.ToObject()}) {
        if (!clip || clip->ParentTrackID().IsNull())
            continue;
        if (auto track = sequence.FindSequenceTrackByID(clip->ParentTrackID());
            track && track->FindTransitionByID(transition.ID()).get() == &transition)
            return track;
    }
    std::shared_ptr<ledra::AbstractSequenceTrack> holder;
    sequence.ForEachTrack([&](const auto& track) {
        if (!holder && track->FindTransitionByID(transition.ID()))
            holder = track;
    });
    return holder;
}

/// The transition's position in the track's list; the list's size when it is not there.
std::size_t PositionIn(const ledra::AbstractSequenceTrack& track, const ledra::Transition& transition)
{
    // A list holds a transition once; removals come mostly from its end (a track emptied from
    // its end, an undo), so the search starts there.
    const auto& list = track.Transitions();
    for (std::size_t i = list.size(); i > 0; --i) {
        if (list[i - 1].get() == &transition)
            return i - 1;
    }
    return list.size();
}

constexpr int kIdTextLength = 36;

void RequireClip(const TransitionCmd::ClipPtr& from, const TransitionCmd::ClipPtr& to)
{
    if (!from && !to)
        throw std::logic_error("The transition needs a clip.");
}

} // namespace

TransitionCmd::TransitionCmd(const std::shared_ptr<CommonModel>& model_, const TransitionPtr& transition_,
                             QUndoCommand* parent)
    : CommonModelCmd(model_, parent)
    , transition(transition_)
{
}

void TransitionCmd::CheckShared(const ClipPtr& from, const ClipPtr& to)
{
    if (!from || !to)
        return;
    if (to->StartFrame() != from->EndFrame())
        throw std::logic_error("Objects not adjacents for shared transition");
    if (to->ParentTrackID() != from->ParentTrackID())
        throw std::logic_error("Objects in different tracks for shared transition");
}

void TransitionCmd::CheckAttach(const ledra::Transition& transition, const ClipPtr& from, const ClipPtr& to)
{
    if (!transition.FromObjectID().IsNull())
        throw std::logic_error("The transition is already associated to a FromObject");
    if (!transition.ToObjectID().IsNull())
        throw std::logic_error("The transition is already associated to a ToObject");
    if (from && from->OutgoingTransition())
        throw std::logic_error("A Transition already exist for this object");
    if (to && to->IncomingTransition())
        throw std::logic_error("A Transition already exist for this object");
    CheckShared(from, to);
}

void TransitionCmd::CheckDetach(const ledra::Transition& transition, const ClipPtr& from, const ClipPtr& to)
{
    if (transition.FromObjectID().IsNull() && transition.ToObjectID().IsNull())
        throw std::logic_error("The transition is not associated to any object");
    if (from && from->OutgoingTransition().get() != &transition)
        throw std::logic_error("Transition doesn't exist for this object");
    if (to && to->IncomingTransition().get() != &transition)
        throw std::logic_error("Transition doesn't exist for this object");
}

void TransitionCmd::AttachTransition(const TransitionPtr& transition, const ClipPtr& from, const ClipPtr& to,
                                     const std::shared_ptr<CommonModel>& model, bool notify, std::size_t position,
                                     bool dirty)
{
    // A side not given keeps the clip it has.
    const ClipPtr newFrom = from ? from : transition->FromObject();
    const ClipPtr newTo = to ? to : transition->ToObject();
    if (const auto track = TrackOf(model, newFrom, newTo)) {
        // Back at the place it left, so the saved sequence is the same as before.
        track->AddTransition(transition, newFrom, newTo, position);
    } else {
        transition->SetObjects(newFrom, newTo);
        if (newFrom)
            newFrom->SetOutgoingTransition(transition);
        if (newTo)
            newTo->SetIncomingTransition(transition);
    }
    if (notify && model) {
        InsertMsg message(TypeTransition, transition, qvtl::QvID::Null(), 0);
        message.id = transition->ID();
        model->Notify(message);
        if (dirty)
            FrameDirtying::ObjectChanged(model.get(), TypeTransition, boost::any(transition));
    }
}

std::size_t TransitionCmd::DetachTransition(const TransitionPtr& transition, const ClipPtr& from, const ClipPtr& to,
                                            const std::shared_ptr<CommonModel>& model, bool notify, bool dirty)
{
    const auto track = TrackHolding(model, *transition);
    const std::size_t position = track ? PositionIn(*track, *transition) : kLast;
    if (notify && dirty && model)
        FrameDirtying::ObjectChanged(model.get(), TypeTransition, boost::any(transition));
    if (from && from->OutgoingTransition() == transition)
        from->SetOutgoingTransition(nullptr);
    if (to && to->IncomingTransition() == transition)
        to->SetIncomingTransition(nullptr);
    if (notify && model) {
        RemoveMsg message(TypeTransition, transition, qvtl::QvID::Null(), 0, 0);
        message.id = transition->ID();
        model->Notify(message);
    }
    const ClipPtr keptFrom = from ? nullptr : transition->FromObject();
    const ClipPtr keptTo = to ? nullptr : transition->ToObject();
    transition->SetObjects(keptFrom, keptTo);
    if (track && !keptFrom && !keptTo)
        track->RemoveTransition(transition);
    return position;
}

InsertTransitionCmd::InsertTransitionCmd(const std::shared_ptr<CommonModel>& model_, const TransitionPtr& transition_,
                                         const ClipPtr& from_, const ClipPtr& to_)
    : TransitionCmd(model_, transition_,
                    ValidatedParent(nullptr,
                                    [&] {
                                        RequireClip(from_, to_);
                                        CheckAttach(*transition_, from_, to_);
                                    }))
    , from(from_)
    , to(to_)
{
    setText(tr("Insert Transition"));
}

void InsertTransitionCmd::OnRedo() { AttachTransition(transition, from, to, model, true); }

void InsertTransitionCmd::OnUndo() { DetachTransition(transition, from, to, model, true); }

RemoveTransitionCmd::RemoveTransitionCmd(const std::shared_ptr<CommonModel>& model_, const TransitionPtr& transition_,
                                         const ClipPtr& from_, const ClipPtr& to_, QUndoCommand* parent, bool covered_)
    : TransitionCmd(model_, transition_,
                    ValidatedParent(parent,
                                    [&] {
                                        RequireClip(from_, to_);
                                        CheckDetach(*transition_, from_, to_);
                                    }))
    , from(from_)
    , to(to_)
    , covered(covered_)
{
    setText(tr("Remove Transition"));
}

QString RemoveTransitionCmd::Key() const
{
    QString key;
    key.reserve(3 * kIdTextLength);
    if (from)
        AppendIdentifierText(key, from->ID());
    AppendIdentifierText(key, transition->ID());
    if (to)
        AppendIdentifierText(key, to->ID());
    return key;
}

void RemoveTransitionCmd::OnRedo() { position = DetachTransition(transition, from, to, model, true, !covered); }

void RemoveTransitionCmd::OnUndo() { AttachTransition(transition, from, to, model, true, position, !covered); }

MoveTransitionCmd::MoveTransitionCmd(const std::shared_ptr<CommonModel>& model_, const ClipPtr& oldFrom_,
                                     const ClipPtr& oldTo_, const TransitionPtr& transition_, const ClipPtr& newFrom_,
                                     const ClipPtr& newTo_)
    : TransitionCmd(model_, transition_,
                    ValidatedParent(nullptr,
                                    [&] {
                                        RequireClip(oldFrom_, oldTo_);
                                        RequireClip(newFrom_, newTo_);
                                        CheckDetach(*transition_, oldFrom_, oldTo_);
                                        CheckShared(newFrom_, newTo_);
                                    }))
    , oldFrom(oldFrom_)
    , oldTo(oldTo_)
    , newFrom(newFrom_)
    , newTo(newTo_)
{
    setText(tr("Move Transition"));
}

void MoveTransitionCmd::ReattachTransition(const TransitionPtr& transition, const ClipPtr& oldFrom,
                                           const ClipPtr& oldTo, const ClipPtr& newFrom, const ClipPtr& newTo,
                                           const std::shared_ptr<CommonModel>& model)
{
    FrameDirtying::Gathered frames(model.get());
    frames.Add(TypeTransition, boost::any(transition));
    const auto oldTrack = TrackHolding(model, *transition);
    if (oldFrom && oldFrom->OutgoingTransition() == transition)
        oldFrom->SetOutgoingTransition(nullptr);
    if (oldTo && oldTo->IncomingTransition() == transition)
        oldTo->SetIncomingTransition(nullptr);
    const ClipPtr keptFrom = oldFrom ? nullptr : transition->FromObject();
    const ClipPtr keptTo = oldTo ? nullptr : transition->ToObject();
    transition->SetObjects(keptFrom, keptTo);
    const auto newTrack = TrackOf(model, newFrom ? newFrom : keptFrom, newTo ? newTo : keptTo);
    if (oldTrack && oldTrack != newTrack)
        oldTrack->RemoveTransition(transition);
    AttachTransition(transition, newFrom, newTo, model, false);
    if (model) {
        FieldChangeMsg message;
        message.type = TypeTransition;
        message.id = transition->ID();
        message.object = transition;
        message.field = kFieldTransitionClips;
        message.marker = 1;
        model->Notify(message);
    }
    frames.Add(TypeTransition, boost::any(transition));
    frames.Dirty();
}

void MoveTransitionCmd::OnRedo() { ReattachTransition(transition, oldFrom, oldTo, newFrom, newTo, model); }

void MoveTransitionCmd::OnUndo() { ReattachTransition(transition, newFrom, newTo, oldFrom, oldTo, model); }

} // namespace kesp::ui::common
