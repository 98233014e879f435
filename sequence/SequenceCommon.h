#pragma once

#include <QStringList>

#include "qvtl/QvID.h"

#include <cstddef>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kesp::ledra {
class AbstractSequenceObject;
class AbstractSequenceTrack;
class EditorSequence;
class Project;
class Transition;
} // namespace kesp::ledra

namespace kesp::ui::common {
class CommonModel;
}

namespace kesp::ui::sequence {

/// Small stateless helpers that the sequence edits, the sequence panel and the timeline view
/// share. None changes the model or posts a message.
namespace SequenceCommon {

using SequenceObjectPtr = std::shared_ptr<ledra::AbstractSequenceObject>;

/// The largest frame count of the model's editing sequence: ten hours of frames (36000 s ×
/// the frame rate, rounded half away from zero). 29.97 fps: 1078920; 30 fps: 1080000. No clip
/// starts at or after it and the sequence never grows past it. 0 without a sequence.
int MaxFrameCount(const common::CommonModel& model);
int MaxFrameCount(const ledra::EditorSequence& sequence);
/// The frame a drop on the sequence must stay below: `MaxFrameCount` of the model.
int FrameRateKey(const common::CommonModel& model);

/// The drop preview's kind for a drag's formats: 11 media-bin or trimmer items, 14 visual or
/// audio effects and presets, 15 3D effects and presets, 16 transitions, 17 geometry effects and
/// behaviours, 18 sequence clips; 10 for anything else.
int DropModeFromMime(const QStringList& formats);

/// The height in pixels of a track row or of the clips in it:
///
///   | kind                           | from                | height                                  |
///   |--------------------------------|---------------------|-----------------------------------------|
///   | 1201 video track, 1203 clip    | video preview size  | 1000: 24, 1001: 48, 1002: 80, 1003: 145 |
///   | 1202 audio track, 1204 clip    | audio preview size  | the same                                |
///   | 1205 transition                | -                   | 24                                      |
///
/// std::runtime_error "Unknown video preview size" / "Unknown audio preview size" for a size
/// outside 1000-1003, "Unexpected data type" for any other kind (also without a sequence).
int TrackHeight(const common::CommonModel& model, int dataType);
int TrackHeight(const ledra::EditorSequence& sequence, int dataType);

/// The clips that touch `object` on its track without a gap: `previous` ends at its start,
/// `next` starts at its end; a neighbour that does not touch is cleared. False, with both
/// outputs untouched, when there is no object or its track is gone; else true when at least one
/// neighbour touches.
bool AdjacentObjects(const ledra::EditorSequence& sequence, const SequenceObjectPtr& object,
                     SequenceObjectPtr& previous, SequenceObjectPtr& next);

/// False at the first asset clip of the list whose asset is offline; true otherwise (also for
/// an empty list). Text and grade clips are not asked.
bool AllAssetsOnline(const ledra::Project& project, const std::vector<SequenceObjectPtr>& objects);

/// Side 1: whether `object` starts before every other listed clip of its track; side 2:
/// whether it ends after every one of them. Ties count against the object.
bool IsOutermostInTrack(int side, const SequenceObjectPtr& object, const std::vector<SequenceObjectPtr>& objects);

/// Clamps `frame` into [object start − before, object start + after].
void ClampAroundStart(int before, int after, int& frame, const ledra::AbstractSequenceObject& object);

/// The clip before the transition's cut (its from-clip) and the clip after it, as the model
/// caches them (kind 1206); empty when the transition names none.
SequenceObjectPtr TransitionFromObject(const common::CommonModel& model, const ledra::Transition& transition);
SequenceObjectPtr TransitionToObject(const common::CommonModel& model, const ledra::Transition& transition);

/// When the video track of that index holds a clip starting at or after `start` but before
/// start + length, cuts `length` to reach only up to it and gives its start in `nextStart`;
/// otherwise nothing changes (an index past the last video track included).
void ClampToNextClip(const ledra::EditorSequence& sequence, std::size_t videoTrackIndex, int start, int& nextStart,
                     int& length);

/// Elements in their source order together with a hash from identifier to element; with a
/// repeated identifier the later element wins the hash while the items keep both.
template <class T>
struct IndexedList {
    std::vector<std::shared_ptr<T>> items;
    std::unordered_map<qvtl::QvID, std::shared_ptr<T>> byId;
};

/// The range's elements (shared pointers to something with an `ID()`) indexed by identifier.
template <class Iterator>
auto IndexByID(Iterator first, Iterator last)
{
    using Pointer = typename std::iterator_traits<Iterator>::value_type;
    IndexedList<typename Pointer::element_type> list;
    list.items.reserve(static_cast<std::size_t>(std::distance(first, last)));
    for (; first != last; ++first) {
        list.items.push_back(*first);
        list.byId[(*first)->ID()] = *first;
    }
    return list;
}

/// `a`'s items followed by `b`'s; `b`'s entries win the hash over `a`'s of the same identifier.
template <class T>
IndexedList<T> JoinIndexed(const IndexedList<T>& a, const IndexedList<T>& b)
{
    IndexedList<T> joined = a;
    joined.items.reserve(a.items.size() + b.items.size());
    joined.items.insert(joined.items.end(), b.items.begin(), b.items.end());
    for (const auto& item : b.items)
        joined.byId[item->ID()] = item;
    return joined;
}

/// All video tracks bottom up followed by all audio tracks top down, as sequence tracks.
IndexedList<ledra::AbstractSequenceTrack> AllTracks(const ledra::EditorSequence& sequence);

} // namespace SequenceCommon

} // namespace kesp::ui::sequence
