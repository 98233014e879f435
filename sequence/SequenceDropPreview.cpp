/*
 * Shows on the timeline where dragged media, clips, effects or transitions would land. Each Update
 * branches on the drag's mode, creates timeline items when none are recorded yet and then moves
 * them through PlaceItem, which posts messages for what changed. The items are looked up in the
 * model's cache by identifier, so the identifier lists and the target are what ties a drag to its
 * items. UpdateEditingView keeps the sequence viewer in step. A drag ends with RemoveItems and
 * RestoreViewerMode before Reset, because Reset forgets what those two need.
 */
#include "sequence/SequenceDropPreview.h"

#include "commands/TrackCommands.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/EditingViewerData.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/LedraMetaTypes.h"
#include "common/RemoveMsg.h"
#include "common/TimelineItem.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "media/AssetInsertUtilities.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceModel.h"
#include "sequence/SequenceModelPrivate.h"
#include "sequence/SequenceTools.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

namespace kesp::ui::sequence {

namespace {

using common::TimelineItem;

constexpr int kViewerNormal = viewer::ViewerModeNormal;
constexpr int kViewerEditing = viewer::ViewerModeEditing;
// The lane of an item and the dropMode of the drag data use the same values, which lets PlaceItem
// compare the two directly.
constexpr int kVideoView = TimelineItem::VideoLane;
constexpr int kAudioView = TimelineItem::AudioLane;

/// Switches the sequence viewer between its normal (1000) and editing (1001) view.
void PostViewerMode(SequenceModel& model, int viewerMode)
{
    common::FieldChangeMsg message;
    message.type = common::TypeEditingViewerState;
    message.id = model.Project() ? model.Project()->ID() : qvtl::QvID::Null();
    message.object = viewerMode;
    message.field = 9100;
    message.marker = 1;
    message.broadcast = true;
    model.Notify(message);
}

/// The item cached for the identifier; null when none is.
std::shared_ptr<TimelineItem> CachedItem(const SequenceModel& model, const qvtl::QvID& id)
{
    const auto& items = model.Internal().timelineItems;
    const auto found = items.find(id);
    return found == items.end() ? nullptr : found->second;
}

// Tests the cache before asking for the object, so an identifier from elsewhere gives null and
// callers can simply skip it.
std::shared_ptr<ledra::AbstractSequenceObject> CachedClip(const SequenceModel& model, const qvtl::QvID& id)
{
    if (id.IsNull() || !model.IsSequenceObjectCached(id))
        return nullptr;
    return model.CachedSequenceObject(id);
}

/// The track at the row of the view's track list (101 video, 102 audio); null past either end.
std::shared_ptr<ledra::AbstractSequenceTrack> TrackAtRow(const ledra::EditorSequence& sequence, int view, qint64 row)
{
    if (row < 0)
        return nullptr;
    const auto index = static_cast<std::size_t>(row);
    if (view == kVideoView)
        return index < sequence.VideoTracks().size() ? sequence.VideoTracks()[index] : nullptr;
    return index < sequence.AudioTracks().size() ? sequence.AudioTracks()[index] : nullptr;
}

// A row without a track counts as unlocked, so an item held past the last track is not hidden on
// that ground.
bool IsLockedRow(const ledra::EditorSequence& sequence, int view, qint64 row)
{
    const auto track = TrackAtRow(sequence, view, row);
    return track && track->IsLocked();
}

// Takes the modifiers delivered with the drag data instead of the keyboard's present state, so all
// steps of one Update agree on whether Alt is held.
bool AltHeld(const common::DropManager::DropData& data) { return data.modifiers.testFlag(Qt::AltModifier); }

/// The row of the clip's track; -1 when the track is not cached.
qint64 ClipRow(const SequenceModel& model, const ledra::AbstractSequenceObject& clip)
{
    const auto track = model.CachedTrack(clip.ParentTrackID());
    if (!track || !model.Sequence())
        return -1;
    return static_cast<qint64>(common::TrackCommands::FindTrackIndex(*model.Sequence(), track));
}

bool IsVisual(const ledra::AbstractSequenceObject& clip)
{
    return clip.ObjectKind() == ledra::AbstractSequenceObject::Visual;
}

} // namespace

void SequenceDropPreview::Update(const common::DropManager::DropData& data)
{
    m_items.shown = true;
    m_items.frame = data.dropFrame;
    m_items.index = data.dropIndex;
    m_items.length = data.dropLength;
    m_items.dropMode = data.dropMode;
    m_items.count = data.mediaItems.size();
    const auto model = m_model.lock();
    if (!model || !model->Sequence())
        return;
    // The mode has to be set before Update is called; here it is only read, or cleared by Reset.
    // With DropNothing no branch applies and nothing is shown.
    switch (mode) {
    case SequenceCommon::DropMedia:
        if (itemIds.isEmpty())
            CreateMediaItems(data);
        MoveMediaItems(data);
        break;
    case SequenceCommon::DropSequenceObjects:
        // Tests the clip identifiers and not itemIds, because a clip whose item was already cached
        // never enters itemIds. Testing that list could run the creation again on each call and
        // add the same clips repeatedly.
        if (m_clipIds.isEmpty())
            CreateClipItems(data);
        MoveClipItems(data);
        break;
    case SequenceCommon::DropEffects:
    case SequenceCommon::DropBehaviors:
        if (data.dropMode == kVideoView) {
            // An effect over an empty part of the video timeline is shown as a new effect clip.
            // Behaviors have no such form and need a clip under the cursor.
            if (data.targetIDs[0].IsNull() && mode == SequenceCommon::DropEffects) {
                if (itemIds.isEmpty()) {
                    // Takes away the mark on the clip the cursor has just left before the new
                    // effect clip appears.
                    RemoveItems();
                    const int length = EffectClipLength(data.dropFrame, data.dropIndex);
                    InsertItem(std::make_shared<TimelineItem>(TimelineItem::EffectClipItem, common::TypeVisualClip,
                                                              qvtl::QvID::Generate(), QVariant(), length,
                                                              data.dropFrame, data.dropIndex, kVideoView),
                               true);
                    noVisualContent = false;
                }
                MoveEffectItems(data);
                return;
            }
            RestoreViewerMode();
        }
        if (data.targetIDs[0].IsNull()) {
            // Off every clip: nothing to show. The viewer goes back too, or it would keep the
            // frames of a new effect clip shown over the video timeline.
            RemoveItems();
            RestoreViewerMode();
            // Comes last, since RemoveItems chooses what to remove by mode and Reset clears it.
            // Later calls of Update then do nothing until a mode is set again.
            Reset();
            return;
        }
        // The target is already marked, so the item is not removed and inserted again at each
        // mouse move within one clip.
        if (target && target->ID() == data.targetIDs[0])
            return;
        RemoveItems();
        ShowEffectTarget(data);
        break;
    case SequenceCommon::Drop3DEffects:
        if (itemIds.isEmpty()) {
            // Thirty seconds in frames, cut to a whole number: 750 at 25 frames per second, 899 at
            // 29.97. Each lane gets an item, and PlaceItem hides one of them while Alt is held.
            const int length = static_cast<int>(model->Sequence()->Settings().FrameRate() * 30.0);
            for (const int view : {kVideoView, kAudioView})
                InsertItem(std::make_shared<TimelineItem>(TimelineItem::Effect3DItem, common::TypeEffect3D,
                                                          qvtl::QvID::Generate(), QVariant(), length, 0, data.dropIndex,
                                                          view),
                           true);
            noVisualContent = false;
        }
        MoveEffectItems(data);
        break;
    case SequenceCommon::DropTransitions: ShowTransition(data); break;
    default: break;
    }
}

// Listed items are recorded in itemIds, and RemoveItems later removes them by that list. The mark
// on an effect's target is not listed, because it is found through target instead.
void SequenceDropPreview::InsertItem(const ItemPtr& item, bool listed)
{
    const auto model = m_model.lock();
    if (!model)
        return;
    common::InsertMsg message(common::TypeTimelineItem, boost::any(item), qvtl::QvID::Null(), 0);
    message.id = item->ID();
    message.broadcast = true;
    model->Notify(message);
    if (listed)
        itemIds.append(item->ID());
}

// An identifier with no cached item is ignored, so removing an item that has already gone sends no
// message.
void SequenceDropPreview::RemoveItem(const qvtl::QvID& id)
{
    const auto model = m_model.lock();
    const auto item = model ? CachedItem(*model, id) : nullptr;
    if (!item)
        return;
    common::RemoveMsg message(common::TypeTimelineItem, id, boost::any(item));
    message.broadcast = true;
    model->Notify(message);
}

void SequenceDropPreview::CreateMediaItems(const common::DropManager::DropData& data)
{
    for (const auto& entry : data.mediaItems) {
        if (!entry || !entry->asset)
            continue;
        const auto& asset = *entry->asset;
        const int type = asset.Type();
        int dataType = common::TypeNone;
        try {
            dataType = common::DataUtilities::AssetDataType(type);
        } catch (const std::invalid_argument&) {
            continue; // no asset that a timeline takes
        }
        // 3D models show as pictures; their animations and sound alone do not.
        if (type == ledra::AssetType_Model3D || (type != ledra::AssetType_Model3DAnimation && asset.HasVideo()))
            noVisualContent = false;
        // Every asset gets an item in both lanes, even where it has nothing for one of them. The
        // unusable item stays hidden but still holds its place when MoveMediaItems lays the assets
        // out.
        for (const int view : {kVideoView, kAudioView}) {
            const bool video = view == kVideoView;
            // Model animations are unusable in both lanes. Model3D assets skip the test for
            // picture and sound, other assets need the matching stream, and in each case the entry
            // must allow that lane. A silent video is thus usable in the video lane and unusable
            // in the audio lane.
            const bool unusable = type == ledra::AssetType_Model3DAnimation
                || (type != ledra::AssetType_Model3D && !(video ? asset.HasVideo() : asset.HasAudio()))
                || !(video ? entry->useVideo : entry->useAudio);
            auto item =
                std::make_shared<TimelineItem>(TimelineItem::DraggedAssetItem, dataType, qvtl::QvID::Generate(),
                                               QVariant::fromValue(*entry), entry->length, 0, data.dropIndex, view);
            item->SetFlag(TimelineItem::Unusable, unusable);
            InsertItem(item, true);
        }
    }
}

void SequenceDropPreview::CreateClipItems(const common::DropManager::DropData& data)
{
    const auto model = m_model.lock();
    for (const qvtl::QvID& id : data.sequenceObjectIDs) {
        // Clips this model does not know (another project's) are left out.
        const auto clip = CachedClip(*model, id);
        const qint64 row = clip ? ClipRow(*model, *clip) : -1;
        if (!clip || row < 0 || (!IsVisual(*clip) && clip->ObjectKind() != ledra::AbstractSequenceObject::Audio))
            continue;
        // Recorded whether or not an item is inserted below, so the clip moves with the group.
        // Only items inserted here enter itemIds, so RemoveItems leaves the ones that were cached
        // before.
        m_clipIds.append(id);
        if (IsVisual(*clip))
            noVisualContent = false;
        // An item another drag left cached is moved, not inserted a second time.
        if (!CachedItem(*model, id))
            InsertItem(TimelineItem::CreateForClip(clip, row), true);
    }
}

void SequenceDropPreview::ShowEffectTarget(const common::DropManager::DropData& data)
{
    const auto model = m_model.lock();
    const auto clip = CachedClip(*model, data.targetIDs[0]);
    const qint64 row = clip ? ClipRow(*model, *clip) : -1;
    if (!clip || row < 0)
        return;
    // The item carries the clip's own identifier, so RemoveItems can find it through target. It
    // stays out of itemIds, where an entry would make Update believe that a new effect clip is
    // already shown.
    target = clip;
    const bool visual = IsVisual(*clip);
    InsertItem(std::make_shared<TimelineItem>(TimelineItem::EffectTargetItem,
                                              visual ? common::TypeVisualClip : common::TypeAudioClip, clip->ID(),
                                              QVariant::fromValue<ledra::SequenceObjectPtr>(clip), clip->Length(),
                                              clip->StartFrame(), row, visual ? kVideoView : kAudioView),
               false);
}

void SequenceDropPreview::ShowTransition(const common::DropManager::DropData& data)
{
    const auto model = m_model.lock();
    const auto clip = CachedClip(*model, data.targetIDs[0]);
    if (!clip) {
        RemoveItems();
        RestoreViewerMode();
        Reset();
        return;
    }
    // The transition item takes its identifier from the clip it is held over, so a change of clip
    // needs a new item and not just a move.
    if (target && target->ID() != clip->ID())
        RemoveItems();
    target = clip;
    if (itemIds.isEmpty()) {
        ledra::TransitionPtr transition;
        // With a null identifier the item is made without a transition object. Otherwise the drag
        // moves an existing transition, and the item carries it.
        if (!data.transitionID.IsNull()) {
            const auto& transitions = model->Internal().transitions;
            const auto found = transitions.find(data.transitionID);
            // A moved transition this sequence does not hold is left out.
            if (found == transitions.end() || !found->second)
                return;
            transition = found->second;
        }
        InsertItem(std::make_shared<TimelineItem>(TimelineItem::TransitionItem, common::TypeTransition, clip->ID(),
                                                  transition ? QVariant::fromValue(transition) : QVariant(),
                                                  data.dropLength, data.dropFrame, 0,
                                                  IsVisual(*clip) ? kVideoView : kAudioView),
                   true);
    }
    auto item = CachedItem(*model, itemIds.front());
    if (!item)
        return;
    // Starts empty because PlaceItem tests for collisions only when clips are dragged, and a
    // transition is a single item.
    PlacedItems placed;
    PlaceItem(item, data.dropFrame, data.dropIndex, data, placed);
}

// The default image length, cut so that the new clip ends where the next one starts. With a
// default of 125, a start at 100 and the next clip at 180, the length is 80. A row without a track
// keeps the full default.
int SequenceDropPreview::EffectClipLength(int start, qint64 row) const
{
    int length = common::KespUserPref::SequenceObjectDefaultImageLength();
    const auto model = m_model.lock();
    const auto track = model && model->Sequence() ? TrackAtRow(*model->Sequence(), kVideoView, row) : nullptr;
    if (track) {
        const auto after = track->Objects().FindAfterFrame(start, false);
        if (!after.empty() && after.front() && after.front()->StartFrame() < start + length)
            length = static_cast<int>(after.front()->StartFrame()) - start;
    }
    return length;
}

void SequenceDropPreview::MoveMediaItems(const common::DropManager::DropData& data)
{
    const auto model = m_model.lock();
    // Each lane has its own running position, so assets are laid end to end in both. Dropped at
    // frame 50, assets of 100 and 40 frames start at 50 and 150.
    int nextVideo = data.dropFrame;
    int nextAudio = data.dropFrame;
    // A negative row is raised to 0 before the cast to an unsigned type, where it would become a
    // huge index. All items of a lane then share one unlocked row.
    const auto from = static_cast<std::size_t>(std::max<qint64>(0, data.dropIndex));
    const std::size_t videoRow = SequenceTools::FirstUnlockedTrackIndex(model, 0, from);
    const std::size_t audioRow = SequenceTools::FirstUnlockedTrackIndex(model, 1, from);
    PlacedItems placed;
    for (const qvtl::QvID& id : itemIds) {
        auto item = CachedItem(*model, id);
        if (!item)
            continue;
        const bool video = item->Lane() == kVideoView;
        int& next = video ? nextVideo : nextAudio;
        PlaceItem(item, next, static_cast<qint64>(video ? videoRow : audioRow), data, placed);
        // An unusable item normally takes up its length, which keeps sound under its own picture:
        // after a silent video of 100 frames the next asset's sound starts 100 frames later. With
        // Alt only one lane is used, so the gap is closed. The length is read after PlaceItem,
        // which may have cut it.
        if (!(AltHeld(data) && (item->Flags() & TimelineItem::Unusable)))
            next += item->Length();
    }
    UpdateEditingView(data);
}

void SequenceDropPreview::MoveClipItems(const common::DropManager::DropData& data)
{
    const auto model = m_model.lock();
    const ledra::EditorSequence& sequence = *model->Sequence();
    // The pointer form of any_cast gives null when the drag data holds no placement. The group
    // then starts at its earliest item and no clip changes rows.
    const auto* placement = boost::any_cast<SequenceCommon::DragPlacement>(&data.sequenceWork);
    std::vector<ItemPtr> items;
    int groupStart = 0;
    for (const qvtl::QvID& id : m_clipIds) {
        if (auto item = CachedItem(*model, id)) {
            // Works from the Second values, as do the row and start below, and not from the
            // position last shown. Otherwise each call would add its shift to the previous one.
            groupStart = items.empty() ? item->SecondStartFrame() : std::min(groupStart, item->SecondStartFrame());
            items.push_back(std::move(item));
        }
    }
    int rowOffset = 0;
    int grabbedKind = ledra::AbstractSequenceObject::Visual;
    if (placement) {
        groupStart = placement->earliestStart;
        rowOffset = placement->trackDelta;
        grabbedKind = placement->kind;
    }
    // One shift for the whole group keeps the clips' spacing: with the group at 100 and the drop
    // at 130, a clip at 150 goes to 180.
    const int delta = data.dropFrame - groupStart;
    // The validator counts rows on the grabbed clip's own view: only the clips of that kind
    // change rows, and only over that view, as the drop moves them.
    const bool grabbedKindView = (data.dropMode == kAudioView) == (grabbedKind == ledra::AbstractSequenceObject::Audio);
    const int grabbedType =
        grabbedKind == ledra::AbstractSequenceObject::Audio ? common::TypeAudioClip : common::TypeVisualClip;
    std::unordered_set<qvtl::QvID, qvtl::QvID::Hash> dragged(m_clipIds.begin(), m_clipIds.end());
    PlacedItems placed;
    for (auto& item : items) {
        const qint64 initialRow = item->SecondTrackIndex();
        qint64 row = initialRow;
        if (grabbedKindView && item->ObjectKind() == grabbedType)
            row = std::max<qint64>(0, initialRow + rowOffset);
        // A clip that would land on a locked track stays on its own row, while the others still
        // change theirs.
        if (IsLockedRow(sequence, item->Lane(), row))
            row = initialRow;
        // Each start is held at frame 0 separately: a clip at 10 shifted by -30 is shown at 0, and
        // the other clips of the group keep the full shift.
        const int start = std::max(0, item->SecondStartFrame() + delta);
        const int end = start + item->SecondLength();
        // Over a clip that is not dragged the clips cannot be put down.
        bool overlapping = false;
        if (const auto track = TrackAtRow(sequence, item->Lane(), row)) {
            for (const auto& other : track->Objects().FindInRange(start, end)) {
                // Clips that only touch do not overlap: a dragged clip ending at 150 may stand
                // before one starting at 150. The dragged clips are left out, since they move away
                // from the places the track still lists them at.
                if (!dragged.count(other->ID()) && other->StartFrame() < end && other->EndFrame() > start) {
                    overlapping = true;
                    break;
                }
            }
        }
        item->SetFlag(TimelineItem::Overlapping, overlapping);
        PlaceItem(item, start, row, data, placed);
    }
    UpdateEditingView(data);
}

// The items all get the same frame and row and differ only by lane, so each is placed with an
// empty collision list.
void SequenceDropPreview::MoveEffectItems(const common::DropManager::DropData& data)
{
    const auto model = m_model.lock();
    for (const qvtl::QvID& id : itemIds) {
        auto item = CachedItem(*model, id);
        if (!item)
            continue;
        PlacedItems placed;
        PlaceItem(item, data.dropFrame, data.dropIndex, data, placed);
    }
    UpdateEditingView(data);
}

// Gives an item its new position, length and flags, then tells the model which of them changed.
// Dragged clips pass through one by one with a shared map of those already placed, so each is
// compared with its predecessors.
void SequenceDropPreview::PlaceItem(ItemPtr& item, int start, qint64 row, const common::DropManager::DropData& data,
                                    PlacedItems& placed)
{
    const auto model = m_model.lock();
    if (!model || !model->Sequence() || !item)
        return;
    const ledra::EditorSequence& sequence = *model->Sequence();
    const int limit = SequenceCommon::FrameRateKey(*model);
    // The old values must be read before the setters run, or the comparisons at the end would find
    // no change and post nothing.
    const int oldStart = item->StartFrame();
    const qint64 oldRow = item->TrackIndex();
    const int oldLength = item->Length();
    const bool wasVisible = item->Flags() & TimelineItem::Visible;
    const bool wasValid = item->Flags() & TimelineItem::PlacementValid;

    item->SetStartFrame(start);
    item->SetTrackIndex(row);
    int length = 0;
    if (mode == SequenceCommon::DropTransitions) {
        length = data.dropLength;
    } else {
        // An effect clip's length is worked out anew for each position, as the room before the
        // next clip varies. Other items start from SecondLength, so one that was cut near the
        // limit grows back when moved away.
        length = item->Kind() == TimelineItem::EffectClipItem ? EffectClipLength(start, row) : item->SecondLength();
        // With a limit of 1000, a start at 950 cuts a length of 100 to 50. A start at exactly 1000
        // leaves 0, and the item is hidden below for having no length.
        if (start > limit)
            length = 0;
        else if (start + length > limit)
            length = limit - start;
    }
    item->SetLength(length);

    bool visible = true;
    // Alt limits media and 3D effects to the lane under the cursor, so their items in the other
    // lane are hidden.
    if ((mode == SequenceCommon::DropMedia || mode == SequenceCommon::Drop3DEffects) && AltHeld(data)
        && item->Lane() != data.dropMode)
        visible = false;
    if ((item->Flags() & TimelineItem::Unusable) || start > limit || length < 1)
        visible = false;
    if (IsLockedRow(sequence, item->Lane(), row))
        visible = false;
    item->SetFlag(TimelineItem::Visible, visible);
    item->SetFlag(TimelineItem::PlacementValid, true);

    if (mode == SequenceCommon::DropSequenceObjects && !AltHeld(data)) {
        const int end = start + length;
        bool collided = false;
        // The map is keyed by row alone, and video row 0 and audio row 0 share a key. Comparing
        // the kinds keeps clips of different lanes from colliding. value() copies the list but not
        // the items, so the flag set below reaches the real item.
        for (const ItemPtr& other : placed.value(row)) {
            if ((other->Flags() & TimelineItem::Unusable) || other->ObjectKind() != item->ObjectKind())
                continue;
            const int otherStart = other->StartFrame();
            const int otherEnd = otherStart + other->Length();
            if ((start >= otherStart && start < otherEnd) || (end > otherStart && end <= otherEnd)) {
                other->SetFlag(TimelineItem::PlacementValid, false);
                // The earlier item has already been through PlaceItem and sent its own messages,
                // so this change needs a message of its own.
                SequenceCommon::PostItemField(*model, other, 5654);
                collided = true;
            }
        }
        if (collided)
            item->SetFlag(TimelineItem::PlacementValid, false);
        // Added after the loop, so the item is not compared with itself.
        placed[row].append(item);
    }

    // This item's messages go out after its last change, so a receiver never sees it half moved.
    // The valid flag is set to true above before the collision test, and comparing it with
    // wasValid here keeps that passing state from being reported.
    if (visible != wasVisible)
        SequenceCommon::PostItemField(*model, item, 5652);
    if (start != oldStart)
        SequenceCommon::PostItemField(*model, item, 5650);
    if (length != oldLength)
        SequenceCommon::PostItemField(*model, item, 5651);
    if (row != oldRow)
        SequenceCommon::PostItemField(*model, item, 5653);
    if (static_cast<bool>(item->Flags() & TimelineItem::PlacementValid) != wasValid)
        SequenceCommon::PostItemField(*model, item, 5654);
}

void SequenceDropPreview::UpdateEditingView(const common::DropManager::DropData& data)
{
    const auto model = m_model.lock();
    const auto project = model ? model->Project() : nullptr;
    if (!project || !project->Sequence())
        return;
    // Media or 3D effects held with Alt over the sound timeline go to the sound tracks only:
    // there is no picture to show, so the viewer shows its normal view.
    const bool altOverSound = (mode == SequenceCommon::DropMedia || mode == SequenceCommon::Drop3DEffects)
        && data.dropMode == kAudioView && AltHeld(data);
    if (noVisualContent || altOverSound) {
        RestoreViewerMode();
        return;
    }
    SwitchViewerMode();
    qint64 upper = data.dropIndex;
    qint64 lower = data.dropIndex;
    bool grouped = false;
    int delta = 0;
    const QList<qvtl::QvID>& ids = mode == SequenceCommon::DropSequenceObjects ? m_clipIds : itemIds;
    // Clips and a new effect clip have items with real rows and are passed as a group. For other
    // modes both rows stay at the drop row, and the list of identifiers is left empty.
    if (mode == SequenceCommon::DropSequenceObjects || (mode == SequenceCommon::DropEffects && !itemIds.isEmpty())) {
        // The upper row is the highest one among the pictures starting first, the lower the
        // lowest one among those ending last.
        int earliest = 0;
        int latest = 0;
        bool any = false;
        for (const qvtl::QvID& id : ids) {
            const auto item = CachedItem(*model, id);
            // Sound has no place in the picture, so audio clips must not influence the two rows.
            if (!item || item->ObjectKind() == common::TypeAudioClip)
                continue;
            const int start = item->StartFrame();
            const int end = start + item->Length();
            const qint64 row = item->TrackIndex();
            // The first picture is taken whatever its values. With A on row 2 at 0 to 50 and B on
            // row 0 at 0 to 80, upper becomes 2 because the starts are equal and row 2 is higher,
            // and lower becomes 0 because B ends last.
            if (!any || start < earliest || (start == earliest && row > upper)) {
                if (!any || start < earliest)
                    earliest = start;
                upper = row;
            }
            if (!any || end > latest || (end == latest && row < lower)) {
                if (!any || end > latest)
                    latest = end;
                lower = row;
            }
            // Overwritten for each picture, so the viewer gets the shift of the last one in the
            // list.
            delta = start - item->SecondStartFrame();
            any = true;
        }
        grouped = true;
    }
    const auto viewerData =
        SequenceCommon::DropViewerData(*project, upper, lower, data.dropFrame, data.dropFrame + data.dropLength,
                                       data.modifiers, grouped ? ids : QList<qvtl::QvID>(), grouped, delta);
    if (viewerData)
        SequenceCommon::PostEditingViewerData(*model, *viewerData);
}

void SequenceDropPreview::SwitchViewerMode()
{
    const auto model = m_model.lock();
    // The flag makes the switch once per drag, although this is called on every move. When the
    // preference is off the flag stays false, and RestoreViewerMode then has nothing to undo.
    if (!model || viewerModePosted || !common::KespUserPref::EditingViewerActivated())
        return;
    PostViewerMode(*model, kViewerEditing);
    viewerModePosted = true;
}

// True when every identifier has a cached item that lies over no foreign clip, and therefore also
// for an empty list. The Overlapping flag comes from MoveClipItems, so the answer reflects the
// last Update. PlacementValid plays no part.
bool SequenceDropPreview::AllPlaceable(const QList<qvtl::QvID>& ids) const
{
    const auto model = m_model.lock();
    if (!model)
        return false;
    for (const qvtl::QvID& id : ids) {
        const auto item = CachedItem(*model, id);
        if (!item || (item->Flags() & TimelineItem::Overlapping))
            return false;
    }
    return true;
}

// Removes what the current mode has shown and leaves the mode itself alone, so the next Update can
// build new items. It therefore has to run while mode still names the drag that created them.
void SequenceDropPreview::RemoveItems()
{
    m_items = Items();
    if ((mode == SequenceCommon::DropEffects || mode == SequenceCommon::DropBehaviors) && target) {
        // The item goes first, because its identifier comes from the target that the next line
        // releases.
        RemoveItem(target->ID());
        target.reset();
    }
    switch (mode) {
    case SequenceCommon::DropMedia:
    case SequenceCommon::DropSequenceObjects:
    case SequenceCommon::DropEffects:
    case SequenceCommon::Drop3DEffects:
    case SequenceCommon::DropTransitions: {
        // The lists are emptied before the first message goes out and the loop runs over a copy,
        // so code that reacts to a removal finds no identifiers of vanishing items and cannot
        // disturb the loop.
        const QList<qvtl::QvID> ids = itemIds;
        itemIds.clear();
        m_clipIds.clear();
        for (const qvtl::QvID& id : ids)
            RemoveItem(id);
        break;
    }
    default: break;
    }
}

void SequenceDropPreview::RestoreViewerMode()
{
    const auto model = m_model.lock();
    if (!model || !viewerModePosted)
        return;
    // Cleared before posting, so a nested call made while the message is handled does not send it
    // twice. The preference is not asked again: a viewer that was switched goes back even if the
    // setting has changed during the drag.
    viewerModePosted = false;
    PostViewerMode(*model, kViewerNormal);
}

// Only forgets state and sends no messages. Called before RemoveItems it would leave items on the
// timeline, and before RestoreViewerMode it would leave the viewer in its editing view.
// noVisualContent returns to true and is cleared again once something with a picture is created.
void SequenceDropPreview::Reset()
{
    mode = SequenceCommon::DropNothing;
    noVisualContent = true;
    viewerModePosted = false;
    target.reset();
    itemIds.clear();
    m_clipIds.clear();
}

} // namespace kesp::ui::sequence
