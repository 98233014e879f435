#pragma once

#include <memory>

namespace kesp::ledra {
class AbstractSequenceTrack;
class EditorSequence;
} // namespace kesp::ledra

namespace kesp::ui::common {
class CommonModel;
}

namespace kesp::ui::sequence {

/// Whole-sequence edits, as commands pushed on a model: empty tracks and a new frame rate.
namespace SequenceTiming {

/// "Remove Empty Track(s)": RemoveTrackIfEmpty on the video tracks from the last to the
/// first, then on the audio tracks likewise; one undo step, none when nothing went.
void RemoveEmptyTracks(const std::shared_ptr<common::CommonModel>& model,
                       const std::shared_ptr<ledra::EditorSequence>& sequence);
/// Removes the track ("Remove Track") when it holds no clip and is not the last of its kind.
void RemoveTrackIfEmpty(const std::shared_ptr<common::CommonModel>& model,
                        const std::shared_ptr<ledra::EditorSequence>& sequence,
                        const std::shared_ptr<ledra::AbstractSequenceTrack>& track);
/// Re-times the sequence from its frame rate to `rate` so that everything keeps its time in
/// seconds, through commands on `model` (each runs at once inside the caller's transaction).
/// When the length changes it becomes nearest(length / old × rate), the in point and
/// playhead trunc(frames / old × rate) and the out point nearest(...), each at most the new
/// length and set only where it differs; the rate field is always set. Then every transition
/// of the clips (relative start, then length) and every clip (start, end, then an asset
/// clip's instance start) is scaled by rate / old and cut toward zero. Nothing happens for a
/// rate that is not positive and finite.
///
///   25 -> 50 fps: length 250 -> 500, clip 10 .. 20 -> 20 .. 40, transition 12 -> 24
///   30 -> 29.97:  length 300 stays, a clip at 100 starts at 99
void ConformToFrameRate(const std::shared_ptr<common::CommonModel>& model,
                        const std::shared_ptr<ledra::EditorSequence>& sequence, double rate);

} // namespace SequenceTiming

} // namespace kesp::ui::sequence
