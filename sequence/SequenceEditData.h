#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace kesp::ledra {
class AbstractSequenceObject;
class AbstractSequenceTrack;
} // namespace kesp::ledra

namespace kesp::ui::sequence {

class SequenceModel;

/// One elementary change of a planned edit of the editing sequence, with the values before it:
/// enough for a consumer to apply the change to its own copy of the project and to take it
/// back. Every record begins with this head and is held as a shared pointer to it; the kind
/// tells which structure it is.
///
/// | kind | structure                 | apply                                        | revert                   |
/// |------|---------------------------|----------------------------------------------|--------------------------|
/// | 0    | ResizeData                | clip to new start (if changed) and end       | to the head's start, end |
/// | 1    | RemoveData                | clip out of its track                        | back at start .. end     |
/// | 2    | SetAssetInstanceStartData | instance start (field 2253) to the new one   | to the previous one      |
/// | 3    | SetSpeedData              | "speed" to the new one                       | to the previous one      |
/// | 4    | RippleEditResizeData      | the ripple edit run on the consumer's copy   | its records reverted     |
///
/// Records never change after they are made; a record keeps its clip and track alive.
struct SequenceEditData {
    using ObjectPtr = std::shared_ptr<ledra::AbstractSequenceObject>;
    using TrackPtr = std::shared_ptr<ledra::AbstractSequenceTrack>;
    enum Kind : std::int32_t { Resize = 0, Remove = 1, AssetInstanceStart = 2, Speed = 3, RippleEditResize = 4 };

    /// Start and end from the clip as it is now; 0 without one.
    SequenceEditData(std::int32_t kind, ObjectPtr object, TrackPtr track);

    std::int32_t kind;
    ObjectPtr object;
    TrackPtr track;
    std::int32_t start = 0;
    std::int32_t end = 0;
};

using SequenceEditRecords = std::vector<std::shared_ptr<SequenceEditData>>;

/// The clip's new extent. `adjustTransitions` is what the matching ResizeObjectCmd would be
/// told (appliers leave transitions alone whatever it says).
struct ResizeData : SequenceEditData {
    ResizeData(ObjectPtr object, TrackPtr track, std::int32_t newStart, std::int32_t newEnd, bool adjustTransitions);

    std::int32_t newStart;
    std::int32_t newEnd;
    bool adjustTransitions;
    bool startChanged;
    bool endChanged;
};

/// The clip leaves its track.
struct RemoveData : SequenceEditData {
    RemoveData(ObjectPtr object, TrackPtr track);
};

/// The clip's instance start (in sequence frames); `dataType` is 1203 or 1204. A clip that shows
/// no asset keeps the new start as its previous one.
struct SetAssetInstanceStartData : SequenceEditData {
    SetAssetInstanceStartData(ObjectPtr object, TrackPtr track, std::int32_t dataType, std::int32_t newInstanceStart);

    std::int32_t dataType;
    std::int32_t newInstanceStart;
    std::int32_t previousInstanceStart;
};

/// The clip's "speed" (1 is natural speed); without a clip the previous speed is the new one.
struct SetSpeedData : SequenceEditData {
    SetSpeedData(ObjectPtr object, TrackPtr track, std::int32_t dataType, double newSpeed);

    std::int32_t dataType;
    double newSpeed;
    double previousSpeed;
};

/// One clip edited by a ripple-tool drag, as its timeline item had it when the drag ended: the
/// clip, its track, its kind (1203 visual, 1204 audio), where it was (committed) and where the
/// drag put it (preview).
struct RippleEditResizeItem {
    std::shared_ptr<ledra::AbstractSequenceObject> clip;
    std::shared_ptr<ledra::AbstractSequenceTrack> track;
    int dataType = 0;
    int committedStart = 0;
    int previewStart = 0;
    int committedEnd = 0;
    int previewEnd = 0;
    int previewLength = 0;
};

/// A ripple drag, planned: what RippleEditTools::RippleEdit is given for it. The head names the
/// first item's clip and its track (none without items). A consumer runs the ripple edit on its
/// own copy of the sequence with these values and applies the records that it yields.
struct RippleEditResizeData : SequenceEditData {
    using Items = std::vector<std::shared_ptr<RippleEditResizeItem>>;

    /// Keeps copies of the items, in the drag's order.
    RippleEditResizeData(std::weak_ptr<SequenceModel> model, const Items& items, int operation, int rippleFrame,
                         int amount, std::set<TrackPtr> otherTracks, std::set<ObjectPtr> heldClips);

    /// The drag's model; the record does not keep it alive.
    std::weak_ptr<SequenceModel> model;
    Items items;
    /// 20 at the clips' start edges, 21 at their end edges.
    int operation;
    /// The edit point and the change of length there (positive when the clips grow).
    int rippleFrame;
    int amount;
    /// The unlocked tracks with clips that the drag's clips are not on, and the clips that stay.
    std::set<TrackPtr> otherTracks;
    std::set<ObjectPtr> heldClips;
};

/// A copy of the record, of its own kind, naming another clip and track (a consumer's copy of
/// the project); the head's start and end and every other value stay.
std::shared_ptr<SequenceEditData> RetargetedEditData(const SequenceEditData& record, SequenceEditData::ObjectPtr object,
                                                     SequenceEditData::TrackPtr track);

} // namespace kesp::ui::sequence
