#include "sequence/SequenceDropPreview.h"

#include "app/KespUserPref.h"
#include "commands/TrackCommands.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/RemoveMsg.h"
#include "common/TimelineItem.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceModel.h"
#include "sequence/SequenceModelPrivate.h"

#include <unordered_set>

namespace kesp::ui::sequence {

namespace {

constexpr int kViewerNormal = 1000;
constexpr int kViewerEditing = 1001;
/// `DropData::dropMode` of a drag over the sound timeline (or the viewer's sound-only drop).
constexpr int kOverSoundTracks = 102;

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

} // namespace

void SequenceDropPreview::Update(const common::DropManager::DropData& data)
{
    m_items.shown = true;
    m_items.frame = data.dropFrame;
    m_items.index = data.dropIndex;
    m_items.length = data.dropLength;
    m_items.dropMode = data.dropMode;
    m_items.count = data.mediaItems.size();
    if (mode == SequenceCommon::DropMedia) {
        for (const auto& item : data.mediaItems) {
            // 3D models show as pictures; their animations and sound alone do not.
            if (item && item->asset
                && (item->asset->Type() == ledra::AssetType_Model3D
                    || (item->asset->Type() != ledra::AssetType_Model3DAnimation && item->asset->HasVideo())))
                noVisualContent = false;
        }
    } else if (mode == SequenceCommon::Drop3DEffects) {
        noVisualContent = false;
    } else if (mode == SequenceCommon::DropSequenceObjects) {
        if (const auto* placement = boost::any_cast<SequenceCommon::DragPlacement>(&data.sequenceWork))
            for (const auto& clip : placement->objects)
                if (clip && clip->ObjectKind() == ledra::AbstractSequenceObject::Visual)
                    noVisualContent = false;
    }
    if (mode == SequenceCommon::DropMedia || mode == SequenceCommon::Drop3DEffects
        || mode == SequenceCommon::DropSequenceObjects)
        UpdateEditingView(data);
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
        && data.dropMode == kOverSoundTracks && data.modifiers.testFlag(Qt::AltModifier);
    if (noVisualContent || altOverSound) {
        RestoreViewerMode();
        return;
    }
    SwitchViewerMode();
    qint64 upper = data.dropIndex;
    qint64 lower = data.dropIndex;
    bool grouped = false;
    int delta = 0;
    const auto* placement = boost::any_cast<SequenceCommon::DragPlacement>(&data.sequenceWork);
    if (mode == SequenceCommon::DropSequenceObjects && placement) {
        // The upper track is the highest one among the pictures starting first, the lower the
        // lowest one among those ending last.
        int earliest = 0;
        int latest = 0;
        bool any = false;
        for (const auto& clip : placement->objects) {
            if (!clip || clip->ObjectKind() != ledra::AbstractSequenceObject::Visual)
                continue;
            const auto found = model->Internal().timelineItems.find(clip->ID());
            if (found == model->Internal().timelineItems.end() || !found->second)
                continue;
            const auto& item = *found->second;
            const int start = static_cast<int>(item.StartFrame());
            const int end = start + item.Length();
            const qint64 row = item.TrackIndex();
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
            delta = start - static_cast<int>(clip->StartFrame());
            any = true;
        }
        grouped = any;
    }
    const auto viewerData =
        SequenceCommon::DropViewerData(*project, upper, lower, data.dropFrame, data.dropFrame + data.dropLength,
                                       data.modifiers, data.sequenceObjectIDs, grouped, delta);
    if (viewerData)
        SequenceCommon::PostEditingViewerData(*model, *viewerData);
}

void SequenceDropPreview::SwitchViewerMode()
{
    const auto model = m_model.lock();
    if (!model || viewerModePosted || !common::KespUserPref::EditingViewerActivated())
        return;
    PostViewerMode(*model, kViewerEditing);
    viewerModePosted = true;
}

namespace {

/// The item cached for a clip; null when none is.
std::shared_ptr<common::TimelineItem> CachedItem(const SequenceModel& model, const qvtl::QvID& id)
{
    const auto& items = model.Internal().timelineItems;
    const auto found = items.find(id);
    return found == items.end() ? nullptr : found->second;
}

template <class Tracks>
std::shared_ptr<ledra::AbstractSequenceTrack> TrackAtIndex(const Tracks& tracks, std::int64_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= tracks.size())
        return nullptr;
    return tracks[static_cast<std::size_t>(index)];
}

} // namespace

void SequenceDropPreview::UpdateClipDrag(const SequenceCommon::DragPlacement& placement, int dropFrame,
                                         bool onAudioView)
{
    const auto model = m_model.lock();
    const auto sequence = model ? model->Sequence() : nullptr;
    if (!sequence)
        return;
    std::unordered_set<qvtl::QvID, qvtl::QvID::Hash> dragged;
    for (const auto& clip : placement.objects)
        dragged.insert(clip->ID());
    const int offset = dropFrame - placement.earliestStart;
    const bool sameKindView = onAudioView == (placement.kind == ledra::AbstractSequenceObject::Audio);
    for (const auto& clip : placement.objects) {
        const bool audio = clip->ObjectKind() == ledra::AbstractSequenceObject::Audio;
        const auto track = model->CachedTrack(clip->ParentTrackID());
        if (!track)
            continue;
        const auto committed = static_cast<std::int64_t>(common::TrackCommands::FindTrackIndex(*sequence, track));
        std::shared_ptr<common::TimelineItem> item = CachedItem(*model, clip->ID());
        if (!item) {
            item = common::TimelineItem::CreateForClip(clip, committed);
            common::InsertMsg message(common::TypeTimelineItem, boost::any(item), qvtl::QvID::Null(), 0);
            message.id = clip->ID();
            message.broadcast = true;
            model->Notify(message);
            m_clipItems.append(clip->ID());
        }
        std::int64_t index = committed;
        if (sameKindView && static_cast<int>(clip->ObjectKind()) == placement.kind)
            index = std::max<std::int64_t>(0, committed + placement.trackDelta);
        const int start = std::max(0, static_cast<int>(clip->StartFrame()) + offset);
        const int end = start + item->Length();
        bool overlapping = false;
        const auto target =
            audio ? TrackAtIndex(sequence->AudioTracks(), index) : TrackAtIndex(sequence->VideoTracks(), index);
        if (target) {
            for (const auto& other : target->Objects().FindInRange(start, end)) {
                if (!dragged.count(other->ID()) && other->StartFrame() < end && other->EndFrame() > start) {
                    overlapping = true;
                    break;
                }
            }
        }
        const bool moved = item->StartFrame() != start;
        const bool changedTrack = item->TrackIndex() != index;
        item->SetStartFrame(start);
        item->SetTrackIndex(index);
        item->SetFlags(overlapping ? (item->Flags() | common::TimelineItem::Overlapping)
                                   : (item->Flags() & ~common::TimelineItem::Overlapping));
        if (changedTrack)
            SequenceCommon::PostItemField(*model, item, 5653);
        else if (moved)
            SequenceCommon::PostItemField(*model, item, 5650);
    }
}

bool SequenceDropPreview::AllPlaceable(const QList<qvtl::QvID>& ids) const
{
    const auto model = m_model.lock();
    if (!model)
        return false;
    for (const qvtl::QvID& id : ids) {
        const auto item = CachedItem(*model, id);
        if (!item || (item->Flags() & common::TimelineItem::Overlapping))
            return false;
    }
    return true;
}

void SequenceDropPreview::RemovePreviewItems()
{
    m_items = Items();
    const auto model = m_model.lock();
    const QList<qvtl::QvID> ids = m_clipItems;
    m_clipItems.clear();
    if (!model)
        return;
    for (const qvtl::QvID& id : ids) {
        const auto item = CachedItem(*model, id);
        if (!item)
            continue;
        common::RemoveMsg message(common::TypeTimelineItem, id, boost::any(item));
        message.broadcast = true;
        model->Notify(message);
    }
}

void SequenceDropPreview::RestoreViewerMode()
{
    const auto model = m_model.lock();
    if (!model || !viewerModePosted)
        return;
    viewerModePosted = false;
    PostViewerMode(*model, kViewerNormal);
}

void SequenceDropPreview::Reset()
{
    mode = SequenceCommon::DropNothing;
    noVisualContent = true;
    viewerModePosted = false;
}

} // namespace kesp::ui::sequence
