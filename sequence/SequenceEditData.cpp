/*
 * Fills the records of a planned edit with the new values and with those read from the clip at
 * that moment, so that a change can be taken back later. The shared head reads the clip's extent
 * first, and the derived constructors then compare against it or add their own previous values.
 * RetargetedEditData picks the structure from a finished record's kind and copies it, replacing
 * just the clip and the track.
 */
#include "sequence/SequenceEditData.h"

#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"

#include <utility>

namespace kesp::ui::sequence {

// Members are initialised in declaration order, so start and end read the object member that has
// just been filled, not the moved-from parameter.
SequenceEditData::SequenceEditData(std::int32_t kind_, ObjectPtr object_, TrackPtr track_)
    : kind(kind_)
    , object(std::move(object_))
    , track(std::move(track_))
    , start(object ? static_cast<std::int32_t>(object->StartFrame()) : 0)
    , end(object ? static_cast<std::int32_t>(object->EndFrame()) : 0)
{
}

// The head is built first, so start and end already hold the clip's present extent here. A clip at
// 100 to 200 given 100 and 180 gets startChanged false and endChanged true.
ResizeData::ResizeData(ObjectPtr object_, TrackPtr track_, std::int32_t newStart_, std::int32_t newEnd_,
                       bool adjustTransitions_)
    : SequenceEditData(Resize, std::move(object_), std::move(track_))
    , newStart(newStart_)
    , newEnd(newEnd_)
    , adjustTransitions(adjustTransitions_)
    , startChanged(newStart_ != start)
    , endChanged(newEnd_ != end)
{
}

RemoveData::RemoveData(ObjectPtr object_, TrackPtr track_)
    : SequenceEditData(Remove, std::move(object_), std::move(track_))
{
}

SetAssetInstanceStartData::SetAssetInstanceStartData(ObjectPtr object_, TrackPtr track_, std::int32_t dataType_,
                                                     std::int32_t newInstanceStart_)
    : SequenceEditData(AssetInstanceStart, std::move(object_), std::move(track_))
    , dataType(dataType_)
    , newInstanceStart(newInstanceStart_)
    , previousInstanceStart(newInstanceStart_)
{
    // Where this test fails, the previous value stays equal to the new one, and taking the record
    // back changes nothing.
    if (object && object->ContentType() == ledra::AbstractSequenceObject::Content_Asset && object->AssetInstance())
        previousInstanceStart = static_cast<std::int32_t>(object->AssetInstance()->InstanceStart());
}

SetSpeedData::SetSpeedData(ObjectPtr object_, TrackPtr track_, std::int32_t dataType_, double newSpeed_)
    : SequenceEditData(Speed, std::move(object_), std::move(track_))
    , dataType(dataType_)
    , newSpeed(newSpeed_)
    , previousSpeed(object ? object->Speed() : newSpeed_)
{
}

namespace {

SequenceEditData::ObjectPtr FirstClip(const RippleEditResizeData::Items& items)
{
    return items.empty() || !items.front() ? nullptr : items.front()->clip;
}

SequenceEditData::TrackPtr FirstTrack(const RippleEditResizeData::Items& items)
{
    return items.empty() || !items.front() ? nullptr : items.front()->track;
}

// Copies the item structures, so later changes to the drag's items don't reach the record; the
// clips and tracks inside stay shared. Null entries are dropped, so the result can be shorter than
// the input.
RippleEditResizeData::Items Copies(const RippleEditResizeData::Items& items)
{
    RippleEditResizeData::Items copies;
    copies.reserve(items.size());
    for (const auto& item : items) {
        if (item)
            copies.push_back(std::make_shared<RippleEditResizeItem>(*item));
    }
    return copies;
}

} // namespace

RippleEditResizeData::RippleEditResizeData(std::weak_ptr<SequenceModel> model_, const Items& items_, int operation_,
                                           int rippleFrame_, int amount_, std::set<TrackPtr> otherTracks_,
                                           std::set<ObjectPtr> heldClips_)
    : SequenceEditData(RippleEditResize, FirstClip(items_), FirstTrack(items_))
    , model(std::move(model_))
    , items(Copies(items_))
    , operation(operation_)
    , rippleFrame(rippleFrame_)
    , amount(amount_)
    , otherTracks(std::move(otherTracks_))
    , heldClips(std::move(heldClips_))
{
}

namespace {

template <class Record>
std::shared_ptr<SequenceEditData> Retarget(const SequenceEditData& record, SequenceEditData::ObjectPtr object,
                                           SequenceEditData::TrackPtr track)
{
    // The cast is unchecked, so Record must be the structure that the kind stands for. Copying
    // instead of constructing keeps the recorded start, end and previous values rather than
    // reading them from the new clip.
    auto copy = std::make_shared<Record>(static_cast<const Record&>(record));
    copy->object = std::move(object);
    copy->track = std::move(track);
    return copy;
}

} // namespace

std::shared_ptr<SequenceEditData> RetargetedEditData(const SequenceEditData& record, SequenceEditData::ObjectPtr object,
                                                     SequenceEditData::TrackPtr track)
{
    switch (record.kind) {
    case SequenceEditData::Resize: return Retarget<ResizeData>(record, std::move(object), std::move(track));
    case SequenceEditData::Remove: return Retarget<RemoveData>(record, std::move(object), std::move(track));
    case SequenceEditData::AssetInstanceStart:
        return Retarget<SetAssetInstanceStartData>(record, std::move(object), std::move(track));
    case SequenceEditData::Speed: return Retarget<SetSpeedData>(record, std::move(object), std::move(track));
    // The items, other tracks and held clips in the copy still name the original record's objects.
    case SequenceEditData::RippleEditResize:
        return Retarget<RippleEditResizeData>(record, std::move(object), std::move(track));
    default: {
        auto copy = std::make_shared<SequenceEditData>(record.kind, std::move(object), std::move(track));
        // The constructor has read the new clip's extent, so the recorded one is written back over
        // it.
        copy->start = record.start;
        copy->end = record.end;
        return copy;
    }
    }
}

} // namespace kesp::ui::sequence
