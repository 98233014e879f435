#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace kesp::ledra {
class AbstractSequenceObject;
class AbstractSequenceTrack;
} // namespace kesp::ledra

namespace kesp::ui::sequence {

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
/// | 4    | RippleEditResizeData      | the ripple edit's own records, applied so    | those records reverted   |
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

/// What a ripple drag moves: the clips after the edited edge shift by `offset` frames.
struct RippleParameters {
    std::int32_t offset = 0;
};

/// A ripple drag: the head names the first clip of the drag and its track; a consumer hands the
/// parameters and the affected clips back to RippleEditTools::RippleEdit.
struct RippleEditResizeData : SequenceEditData {
    RippleEditResizeData(ObjectPtr object, TrackPtr track, RippleParameters parameters,
                         std::vector<ObjectPtr> affectedClips);

    RippleParameters parameters;
    std::vector<ObjectPtr> affectedClips;
};

/// A copy of the record, of its own kind, naming another clip and track (a consumer's copy of
/// the project); the head's start and end and every other value stay.
std::shared_ptr<SequenceEditData> RetargetedEditData(const SequenceEditData& record, SequenceEditData::ObjectPtr object,
                                                     SequenceEditData::TrackPtr track);

} // namespace kesp::ui::sequence
