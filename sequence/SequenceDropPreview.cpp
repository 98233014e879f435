#include "sequence/SequenceDropPreview.h"

#include "commands/TrackCommands.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/RemoveMsg.h"
#include "common/TimelineItem.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceModel.h"
#include "sequence/SequenceModelPrivate.h"

#include <unordered_set>

namespace kesp::ui::sequence {

void SequenceDropPreview::Update(const common::DropManager::DropData& data)
{
    m_items.shown = true;
    m_items.frame = data.dropFrame;
    m_items.index = data.dropIndex;
    m_items.length = data.dropLength;
    m_items.dropMode = data.dropMode;
    m_items.count = data.mediaItems.size();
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
    if (!model)
        return;
    common::FieldChangeMsg message;
    message.type = 2600;
    message.broadcast = true;
    model->Notify(message);
}

void SequenceDropPreview::Reset() { mode = 10; }

} // namespace kesp::ui::sequence
