// The sequence model's handling of insertions and removals: caching before the observers see an
// insertion and announcing the inserted object's children after them; announcing a removed
// object's children before the observers see it and uncaching it after them.

#include "common/DataField.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/MessageCascade.h"
#include "common/MoveMsg.h"
#include "common/PropertyChangeMsg.h"
#include "common/RemoveMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/TimelineItem.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/effects/Curves2DInstanceData.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VisualObject.h"
#include "sequence/SequenceModelPrivate.h"
#include "timeline/PlaybackEngine.h"

#include <stdexcept>
#include <vector>

namespace kesp::ui::sequence {

using namespace common;

namespace {

// Copies the non-null entries into a vector. The loops below therefore run over a snapshot,
// unaffected if an observer changes the list while being notified, and the indexes they announce
// count non-null entries: a list of A, null, B gives A index 0 and B index 1.
template <typename List>
auto Items(const List& list)
{
    std::vector<typename List::value_type> items;
    for (const auto& item : list)
        if (item)
            items.push_back(item);
    return items;
}

// Scope effects are left out on purpose of the cases below: they belong to no clip, so they take
// no part in the announcing of key frames and curve paths.
bool IsClipEffectKind(int kind)
{
    return kind == TypeVisualEffect || kind == TypeAudioEffect || kind == TypeBehaviorEffect;
}

/// The kind of a clip's messages; std::invalid_argument "Unknown object type" for a clip that
/// is neither visual nor audio.
int ClipKind(const ledra::AbstractSequenceObject& clip)
{
    // There is no default case, so a value outside the two falls through to the throw.
    switch (clip.Type()) {
    case ledra::AbstractSequenceObject::Visual: return TypeVisualClip;
    case ledra::AbstractSequenceObject::Audio: return TypeAudioClip;
    }
    throw std::invalid_argument("Unknown object type");
}

/// The five curve paths of a Curves effect; empty for any other effect.
std::vector<ledra::MotionPathPtr> CurvePaths(const ledra::EffectInstance& effect)
{
    std::vector<ledra::MotionPathPtr> paths;
    if (effect.PluginID() != ledra::BuiltIn2DPluginQvID::Curves2DPluginID)
        return paths;
    const auto curves = std::dynamic_pointer_cast<ledra::Curves2DInstanceData>(effect.EffectInstanceData());
    if (!curves)
        return paths;
    // The position in the result equals the channel number, which the callers pass on as the index
    // of the motion path.
    for (int channel = 0; channel < 5; ++channel)
        paths.push_back(curves->CurvePath(channel));
    return paths;
}

// Does nothing when the model has no document or the document has no playback engine.
void RefreshPlayback(const SequenceModel& model)
{
    if (const auto document = model.Document())
        if (const auto playback = document->PlaybackEngine())
            playback->Refresh();
}

} // namespace

// Runs ahead of the observers. For an insertion it fills the cache, so an observer that looks the
// new object up by id finds it. For a removal it announces the children first, while the parent is
// still cached.
void SequenceModel::BeforeNotify(const Message& message)
{
    if (message.Type() == MsgSelectionChanged) {
        // The selection is adjusted first, so that the base class and every observer see the
        // adjusted selection. Notify hands its own message here.
        const auto& selection = static_cast<const SelectionChangedMsg&>(message);
        AdjustSelection(const_cast<SelectionChangedMsg&>(selection));
        TimelineModel::BeforeNotify(message);
        // A clip clicked together with its linked clip has two owners; the clicked one, named
        // as the primary object, is the one the Controls panel shows.
        if (!OwnerRow() && !selection.primaryID.IsNull())
            if (const auto row = ItemForObject(selection.primaryID))
                SetOwnerRow(row);
        return;
    }
    // The base class handles the message before this class caches or cascades anything.
    TimelineModel::BeforeNotify(message);
    switch (message.Type()) {
    case MsgInsert: {
        const auto& insert = static_cast<const InsertMsg&>(message);
        const boost::any& object = insert.object;
        const int index = static_cast<int>(insert.index);
        switch (insert.type) {
        case TypeVideoTrack:
        case TypeAudioTrack:
            // The track is cached before playback is refreshed, so the refresh runs with the new
            // audio track already known to the model.
            d->CacheTrack(Held<ledra::AbstractSequenceTrack>(object));
            if (insert.type == TypeAudioTrack)
                RefreshPlayback(*this);
            break;
        case TypeVisualClip:
        case TypeAudioClip: d->CacheSequenceObject(Held<ledra::AbstractSequenceObject>(object)); break;
        case TypeTransition: d->CacheTransition(Held<ledra::Transition>(object)); break;
        // The mask is cached together with its clip, so the clip must already be in the cache.
        // InsertChildren ensures this by announcing masks after the clip's own insertion has
        // passed through here.
        case TypeMask: d->CacheMask(Held<ledra::Mask>(object), CachedSequenceObject(insert.parentId), index); break;
        case TypePathPoint: d->CachePathPoint(Held<ledra::PathPoint>(object)); break;
        case TypeMotionPath: d->CacheMotionPath(Held<ledra::MotionPath>(object)); break;
        case TypeVisualEffect:
        case TypeAudioEffect:
        case TypeBehaviorEffect:
            d->CacheEffectInstance(Held<ledra::EffectInstance>(object),
                                   ObjectAs<ledra::AbstractSequenceObject>(insert.parentId, TypeNone), index);
            break;
        // A scope effect has no owning clip, hence the null parent and the fixed index.
        case TypeScopeEffect: d->CacheEffectInstance(Held<ledra::EffectInstance>(object), nullptr, 0); break;
        case TypeTimelineItem: d->CacheTimelineItem(Held<TimelineItem>(object)); break;
        default: break;
        }
        break;
    }
    case MsgRemove: RemoveChildren(message); break;
    case MsgMove: MoveRow(static_cast<const MoveMsg&>(message)); break;
    case MsgFieldChange: FieldChanged(static_cast<const FieldChangeMsg&>(message)); break;
    default: break;
    }
}

// Runs after the observers. Children of a new object are announced now, when observers already
// know the parent, and a removed object leaves the cache now, when no observer of this message
// needs to look it up any more.
void SequenceModel::AfterNotify(const Message& message)
{
    TimelineModel::AfterNotify(message);
    switch (message.Type()) {
    case MsgInsert: InsertChildren(message); break;
    case MsgRemove: Uncache(message); break;
    case MsgPropertyChange: PropertyChanged(static_cast<const PropertyChangeMsg&>(message)); break;
    default: break;
    }
}

// Announces one level of children for the inserted object. The kinds handled here chain downwards:
// a track leads to its clips, a clip to its effects, masks and transitions, a mask or Curves
// effect to motion paths, and a motion path to its points. Kinds with no case, such as transitions
// and timeline items, end the chain.
void SequenceModel::InsertChildren(const Message& message)
{
    const auto& insert = static_cast<const InsertMsg&>(message);
    const boost::any& object = insert.object;
    const int kind = insert.type;
    if (kind == TypeVideoTrack || kind == TypeAudioTrack) {
        MessageCascade cascade(*this);
        const auto track = Held<ledra::AbstractSequenceTrack>(object);
        // Key frames are announced here for audio tracks but not for video tracks.
        if (kind == TypeAudioTrack)
            cascade.KeyFramesInserted(kind, object);
        const std::vector<ledra::SequenceObjectPtr> clips = Items(track->Objects().Items());
        for (std::size_t i = 0; i < clips.size(); ++i)
            cascade.Insert(ClipKind(*clips[i]), clips[i], track->ID(), i);
        // An unlocked track sends nothing. The lock is reported after the clips, so that they have
        // been announced by the time observers learn of it.
        if (track->IsLocked()) {
            FieldChangeMsg locked;
            locked.type = kind;
            locked.id = track->ID();
            locked.object = track;
            locked.field = FieldTrackLocked;
            locked.marker = 1;
            Notify(locked);
        }
        return;
    }
    if (kind == TypeVisualClip || kind == TypeAudioClip) {
        MessageCascade cascade(*this);
        const auto clip = Held<ledra::AbstractSequenceObject>(object);
        cascade.KeyFramesInserted(kind, object);
        cascade.InsertEffects(Items(clip->Dazezov()), clip->ID());
        if (clip->SupportsBehaviorDazezov())
            cascade.InsertEffects(Items(clip->BehaviorDazezov()), clip->ID());
        // The cast is null for an audio clip, which therefore contributes no masks.
        if (const auto visual = std::dynamic_pointer_cast<ledra::VisualObject>(clip)) {
            const std::vector<ledra::MaskPtr> masks = Items(visual->Masks());
            for (std::size_t i = 0; i < masks.size(); ++i)
                cascade.Insert(TypeMask, masks[i], clip->ID(), i);
        }
        // A transition between two clips comes with the clip inserted second.
        if (const auto incoming = clip->IncomingTransition()) {
            const auto from = incoming->FromObject();
            // For a transition from A to B, inserting A skips it because B is not cached yet;
            // inserting B then finds A cached and announces it, so it appears once. A transition
            // with no clip on its other side has nothing to wait for and comes at once. The null
            // parent id is used because it belongs to no single clip.
            if (!from || IsSequenceObjectCached(from->ID()))
                cascade.Insert(TypeTransition, incoming, qvtl::QvID::Null(), 0);
        }
        if (const auto outgoing = clip->OutgoingTransition()) {
            const auto to = outgoing->ToObject();
            if (!to || IsSequenceObjectCached(to->ID()))
                cascade.Insert(TypeTransition, outgoing, qvtl::QvID::Null(), 0);
        }
        return;
    }
    switch (kind) {
    case TypeMask: {
        MessageCascade cascade(*this);
        const auto mask = Held<ledra::Mask>(object);
        cascade.KeyFramesInserted(kind, object);
        // A mask has one motion path, so its index is 0; the path's points follow when the path
        // itself is inserted.
        cascade.Insert(TypeMotionPath, mask->Path(), mask->ID(), 0);
        break;
    }
    case TypePathPoint: MessageCascade(*this).KeyFramesInserted(kind, object); break;
    case TypeMotionPath: {
        MessageCascade cascade(*this);
        const auto path = Held<ledra::MotionPath>(object);
        const std::vector<ledra::PathPointPtr> points = Items(path->Points());
        for (std::size_t i = 0; i < points.size(); ++i)
            cascade.Insert(TypePathPoint, points[i], path->ID(), i);
        break;
    }
    default:
        if (IsClipEffectKind(kind)) {
            MessageCascade cascade(*this);
            const auto effect = Held<ledra::EffectInstance>(object);
            cascade.KeyFramesInserted(kind, object);
            // Empty for effects other than Curves, so the loop then does nothing.
            const auto paths = CurvePaths(*effect);
            for (std::size_t channel = 0; channel < paths.size(); ++channel)
                cascade.Insert(TypeMotionPath, paths[channel], effect->ID(), channel);
        }
        break;
    }
}

// Counterpart of InsertChildren, run before the observers see the parent's removal. Children are
// thus announced and uncached ahead of their parent, and lists are walked from the back so that an
// announced index is still the child's real position: three clips go as 2, 1, 0, where 0, 1, 2
// would have shifted the later ones.
void SequenceModel::RemoveChildren(const Message& message)
{
    const auto& remove = static_cast<const RemoveMsg&>(message);
    const boost::any& object = remove.object;
    const int kind = remove.type;
    if (kind == TypeVideoTrack || kind == TypeAudioTrack) {
        MessageCascade cascade(*this);
        const auto track = Held<ledra::AbstractSequenceTrack>(object);
        if (kind == TypeAudioTrack)
            cascade.KeyFramesRemoved(kind, object);
        const std::vector<ledra::SequenceObjectPtr> clips = Items(track->Objects().Items());
        // The test reads i before lowering it, which keeps the unsigned counter from wrapping: a
        // size of 0 runs no pass, a size of 1 runs one with i at 0.
        for (std::size_t i = clips.size(); i-- > 0;)
            cascade.Remove(ClipKind(*clips[i]), clips[i], track->ID(), i);
        // Playback is refreshed after the clips have been announced as removed.
        if (kind == TypeAudioTrack)
            RefreshPlayback(*this);
        return;
    }
    if (kind == TypeVisualClip || kind == TypeAudioClip) {
        MessageCascade cascade(*this);
        const auto clip = Held<ledra::AbstractSequenceObject>(object);
        // A transition still shared with a cached clip leaves with whichever clip goes first.
        if (const auto outgoing = clip->OutgoingTransition()) {
            const auto to = outgoing->ToObject();
            // With A to B, removing B while A is cached takes the transition along. When A goes
            // later, B is no longer cached and the transition is skipped. The lookup in
            // transitions covers what the first test cannot: a transition that was already
            // dropped, or was not cached at all, must not be announced as removed.
            if ((!to || IsSequenceObjectCached(to->ID())) && d->transitions.count(outgoing->ID()) != 0)
                cascade.Remove(TypeTransition, outgoing, qvtl::QvID::Null(), 0);
        }
        if (const auto incoming = clip->IncomingTransition()) {
            const auto from = incoming->FromObject();
            if ((!from || IsSequenceObjectCached(from->ID())) && d->transitions.count(incoming->ID()) != 0)
                cascade.Remove(TypeTransition, incoming, qvtl::QvID::Null(), 0);
        }
        // Effects and masks follow the transitions, and the clip's key frames come last, the
        // reverse of the insertion, where key frames come first.
        cascade.RemoveEffects(Items(clip->Dazezov()), clip->ID());
        if (clip->SupportsBehaviorDazezov())
            cascade.RemoveEffects(Items(clip->BehaviorDazezov()), clip->ID());
        if (const auto visual = std::dynamic_pointer_cast<ledra::VisualObject>(clip)) {
            const std::vector<ledra::MaskPtr> masks = Items(visual->Masks());
            for (std::size_t i = masks.size(); i-- > 0;)
                cascade.Remove(TypeMask, masks[i], clip->ID(), i);
        }
        cascade.KeyFramesRemoved(kind, object);
        return;
    }
    switch (kind) {
    case TypeMask: {
        MessageCascade cascade(*this);
        const auto mask = Held<ledra::Mask>(object);
        // The mask's key frames go before its path, whose removal in turn announces the points.
        cascade.KeyFramesRemoved(kind, object);
        cascade.Remove(TypeMotionPath, mask->Path(), mask->ID(), 0);
        break;
    }
    case TypeMotionPath: {
        MessageCascade cascade(*this);
        const auto path = Held<ledra::MotionPath>(object);
        const std::vector<ledra::PathPointPtr> points = Items(path->Points());
        for (std::size_t i = points.size(); i-- > 0;)
            cascade.Remove(TypePathPoint, points[i], path->ID(), i);
        break;
    }
    default:
        if (IsClipEffectKind(kind)) {
            MessageCascade cascade(*this);
            const auto effect = Held<ledra::EffectInstance>(object);
            cascade.KeyFramesRemoved(kind, object);
            const auto paths = CurvePaths(*effect);
            for (std::size_t channel = paths.size(); channel-- > 0;)
                cascade.Remove(TypeMotionPath, paths[channel], effect->ID(), channel);
        }
        break;
    }
}

// Last step of a removal. The children were dropped during RemoveChildren, so what is left is the
// object's own entry. The id is taken from the object in the message and not from a row, so it
// does not matter whether observers have already deleted the row.
void SequenceModel::Uncache(const Message& message)
{
    const auto& remove = static_cast<const RemoveMsg&>(message);
    const qvtl::QvID id = DataUtilities::ObjectID(remove.type, remove.object);
    switch (remove.type) {
    case TypeVideoTrack:
    case TypeAudioTrack: d->DropTrack(id); break;
    case TypeVisualClip:
    case TypeAudioClip: d->DropSequenceObject(id); break;
    case TypeTransition: d->DropTransition(id); break;
    case TypeMask: d->DropMask(id); break;
    case TypePathPoint: d->DropPathPoint(id); break;
    case TypeMotionPath: d->DropMotionPath(id); break;
    case TypeVisualEffect:
    case TypeAudioEffect:
    case TypeBehaviorEffect:
    // Effects are dropped by instance instead of by id, and scope effects share this path although
    // they were cached without a clip.
    case TypeScopeEffect: d->DropEffectInstance(Held<ledra::EffectInstance>(remove.object)); break;
    case TypeTimelineItem: d->DropTimelineItem(Held<TimelineItem>(remove.object)->ID()); break;
    // Kinds that BeforeNotify does not cache have nothing to drop.
    default: break;
    }
}

} // namespace kesp::ui::sequence
