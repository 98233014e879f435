#pragma once

#include "common/LedraMetaTypes.h"
#include "qvtl/QvID.h"

#include <QVariant>

#include <cstdint>
#include <memory>

namespace kesp::ledra {
class AbstractSequenceObject;
}

namespace kesp::ui::common {

/// One placed object of the sequence timeline view: a clip of the sequence (item kind 1001) or an
/// asset being dragged in from the media bin (1002). Holds the model object in a QVariant, which
/// shares its ownership. Always held by std::shared_ptr.
class TimelineItem : public std::enable_shared_from_this<TimelineItem> {
public:
    /// A clip of the sequence, a dragged media entry, a new 3D effect, the clip a dragged effect
    /// or behaviour would go to, a transition and a new effect clip.
    enum ItemKind : int {
        ClipItem = 1001,
        DraggedAssetItem = 1002,
        Effect3DItem = 1003,
        EffectTargetItem = 1004,
        TransitionItem = 1005,
        EffectClipItem = 1006
    };
    enum Lane : int { NoLane = 100, VideoLane = 101, AudioLane = 102 };
    /// State bits: bit 0 visible, bit 1 placement valid (set at construction; cleared where the
    /// item would collide with another dragged one), bit 2 unusable (the entry cannot go to this
    /// timeline), bit 3 while a drop preview puts the item over a clip that is not dragged (not
    /// placeable).
    enum Flag : int { Visible = 0x1, PlacementValid = 0x2, Unusable = 0x4, Overlapping = 0x8 };

    /// Both copies of length, start frame and track index take the given values; flags are 3.
    TimelineItem(int itemKind, int objectKind, const qvtl::QvID& id, const QVariant& object, int length, int startFrame,
                 std::int64_t trackIndex, int lane);
    ~TimelineItem();
    TimelineItem(const TimelineItem&) = delete;
    TimelineItem& operator=(const TimelineItem&) = delete;

    /// An item of item kind 1001 for a clip on a track; std::invalid_argument "Unknown object type"
    /// for a clip whose kind is neither visual (0) nor audio (1).
    static std::shared_ptr<TimelineItem> CreateForClip(const std::shared_ptr<kesp::ledra::AbstractSequenceObject>& clip,
                                                       std::int64_t trackIndex);

    int Kind() const;
    int ObjectKind() const;
    int Lane() const;
    const qvtl::QvID& ID() const;
    const QVariant& Object() const;
    int Flags() const;
    void SetFlags(int flags);
    /// Sets or clears the given bits, leaving the others.
    void SetFlag(int flag, bool on);
    bool IsVisible() const;
    /// First copies of the length, start frame and track index: where a drag preview puts the item.
    int Length() const;
    int StartFrame() const;
    std::int64_t TrackIndex() const;
    /// The drag preview writes the first copies while a drag runs.
    void SetLength(int length);
    void SetStartFrame(int startFrame);
    void SetTrackIndex(std::int64_t trackIndex);
    /// Second copies: where the item's object lies now (committed).
    int SecondLength() const;
    int SecondStartFrame() const;
    std::int64_t SecondTrackIndex() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
