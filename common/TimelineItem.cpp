/*
 * Holds one timeline object's identity, lane, state bits and placement behind a private struct.
 * Length, start frame and track index are stored twice: both copies start equal, and the setters
 * write only the first, so the second keeps the values given at construction. The factory for
 * clips translates the clip's kind into a lane and an object kind, wraps the clip in a QVariant
 * and passes everything to the constructor.
 */
#include "common/TimelineItem.h"

#include "common/DataType.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"

#include <stdexcept>

namespace kesp::ui::common {

// In the three arrays, index 0 is the copy the setters change and index 1 the one they leave
// alone.
struct TimelineItem::Private {
    int itemKind = 0;
    int objectKind = 0;
    int lane = NoLane;
    qvtl::QvID id;
    QVariant object;
    int flags = Visible | PlacementValid;
    int length[2] = {0, 0};
    int startFrame[2] = {0, 0};
    std::int64_t trackIndex[2] = {0, 0};
};

TimelineItem::TimelineItem(int itemKind, int objectKind, const qvtl::QvID& id, const QVariant& object, int length,
                           int startFrame, std::int64_t trackIndex, int lane)
    : d(std::make_unique<Private>())
{
    RegisterLedraMetaTypes();
    d->itemKind = itemKind;
    d->objectKind = objectKind;
    d->lane = lane;
    d->id = id;
    d->object = object;
    d->length[0] = d->length[1] = length;
    d->startFrame[0] = d->startFrame[1] = startFrame;
    d->trackIndex[0] = d->trackIndex[1] = trackIndex;
}

// Defaulted here because the unique_ptr needs the complete Private to delete it.
TimelineItem::~TimelineItem() = default;

std::shared_ptr<TimelineItem> TimelineItem::CreateForClip(
    const std::shared_ptr<kesp::ledra::AbstractSequenceObject>& clip, std::int64_t trackIndex)
{
    // A null clip is reported with the same exception as an unknown kind, before anything
    // dereferences it.
    if (!clip)
        throw std::invalid_argument("Unknown object type");
    int lane = NoLane;
    int objectKind = 0;
    switch (clip->ObjectKind()) {
    case kesp::ledra::AbstractSequenceObject::Visual:
        lane = VideoLane;
        objectKind = TypeVisualClip;
        break;
    case kesp::ledra::AbstractSequenceObject::Audio:
        lane = AudioLane;
        objectKind = TypeAudioClip;
        break;
    default: throw std::invalid_argument("Unknown object type");
    }
    RegisterLedraMetaTypes();
    // The explicit template argument fixes the stored type as SequenceObjectPtr; a reader has to
    // ask the QVariant for that same type.
    const QVariant object = QVariant::fromValue<kesp::ledra::SequenceObjectPtr>(clip);
    // The length and start frame are read once here. A later change to the clip does not reach the
    // item, so it must be updated or rebuilt.
    return std::make_shared<TimelineItem>(ClipItem, objectKind, clip->ID(), object, clip->Length(), clip->StartFrame(),
                                          trackIndex, lane);
}

int TimelineItem::Kind() const { return d->itemKind; }
int TimelineItem::ObjectKind() const { return d->objectKind; }
int TimelineItem::Lane() const { return d->lane; }
const qvtl::QvID& TimelineItem::ID() const { return d->id; }
const QVariant& TimelineItem::Object() const { return d->object; }
int TimelineItem::Flags() const { return d->flags; }
void TimelineItem::SetFlags(int flags) { d->flags = flags; }
// The flag may be a mask of several bits. From the initial value 3, switching Overlapping on gives
// 11, and switching it off again gives 3.
void TimelineItem::SetFlag(int flag, bool on) { d->flags = on ? (d->flags | flag) : (d->flags & ~flag); }
bool TimelineItem::IsVisible() const { return (d->flags & Visible) != 0; }
int TimelineItem::Length() const { return d->length[0]; }
int TimelineItem::StartFrame() const { return d->startFrame[0]; }
std::int64_t TimelineItem::TrackIndex() const { return d->trackIndex[0]; }
void TimelineItem::SetLength(int length) { d->length[0] = length; }
void TimelineItem::SetStartFrame(int startFrame) { d->startFrame[0] = startFrame; }
void TimelineItem::SetTrackIndex(std::int64_t trackIndex) { d->trackIndex[0] = trackIndex; }
int TimelineItem::SecondLength() const { return d->length[1]; }
int TimelineItem::SecondStartFrame() const { return d->startFrame[1]; }
std::int64_t TimelineItem::SecondTrackIndex() const { return d->trackIndex[1]; }

} // namespace kesp::ui::common
