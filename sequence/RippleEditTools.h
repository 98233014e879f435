#pragma once

#include "sequence/SequenceEditData.h"

#include <QCoreApplication>

#include <memory>
#include <set>
#include <vector>

namespace kesp::ledra {
class AbstractSequenceObject;
class AbstractSequenceTrack;
class EditorSequence;
class Project;
} // namespace kesp::ledra

namespace kesp::ui::sequence {

class SequenceEditTarget;
class SequenceModel;

/// Ripple edits of the editing sequence: changes of timing that leave no gap behind. A ripple
/// moves every unlocked track together, so that video and sound stay in sync; locked tracks
/// stay where they are. GUI thread only.
class RippleEditTools {
    Q_DECLARE_TR_FUNCTIONS(RippleEditTools)

public:
    using ClipPtr = std::shared_ptr<ledra::AbstractSequenceObject>;
    using TrackPtr = std::shared_ptr<ledra::AbstractSequenceTrack>;
    using ModelPtr = std::shared_ptr<SequenceModel>;
    using TrackSet = std::set<TrackPtr>;
    using ClipSet = std::set<ClipPtr>;
    using Edits = std::vector<std::shared_ptr<RippleEditResizeItem>>;

    /// Every video and every audio track of the sequence.
    static TrackSet AllTracks(const ledra::EditorSequence& sequence);

    /// Whether closing a gap at `frame` would push no clip into the clip touching it on another
    /// unlocked, non-empty track: false when some track has a clip covering the frame (not
    /// ignored) followed without a gap by another (not ignored). The tracks that take part
    /// (those looked at and `track` itself) are added to `participants`; a refusal empties it.
    static bool CanRippleAt(const TrackSet& tracks, const TrackPtr& track, int frame, const ClipSet& ignored,
                            TrackSet* participants = nullptr);
    /// Whether at least one of the clips can be deleted with its gap closed; `participants`
    /// gathers the tracks of the successful checks.
    static bool CanRippleDeleteClip(const ledra::EditorSequence& sequence, const ClipSet& clips,
                                    TrackSet* participants = nullptr);
    /// Whether the gap under `frame` on the track (an unlocked track with a clip after the
    /// frame, none on it) can be closed; its first frame and its end are given back.
    static bool CanRippleDeleteGap(const ledra::EditorSequence& sequence, int frame, const TrackPtr& track,
                                   TrackSet* participants = nullptr, int* gapStart = nullptr, int* gapEnd = nullptr);

    /// Pulls every unlocked track earlier by end − start frames, or by the smallest gap at
    /// `start` of the examined tracks when that is less. Mode 1 keeps a clip starting exactly at
    /// `start` in place, mode 0 moves it. Commands when committing, else records.
    static void CloseGap(const ModelPtr& model, const TrackSet& tracks, int start, int end, const ClipSet& ignored,
                         int mode, bool commit, SequenceEditRecords& records);
    /// The same on a target: the model or a copy of the sequence (records applied as made).
    static void CloseGap(SequenceEditTarget& target, const TrackSet& tracks, int start, int end, const ClipSet& ignored,
                         int mode);

    /// "Ripple Delete Clip(s)": removes the clips on the given tracks and closes the gap of each
    /// one whose ripple is possible, once for clips nested in another. False, with nothing
    /// changed, when there are no tracks or clips or no clip can be rippled.
    static bool RippleDeleteClips(const ModelPtr& model, const TrackSet& tracks, const ClipSet& clips,
                                  SequenceEditRecords& records);

    /// "Ripple Delete Gap": closes the gap under `frame` on the track on every unlocked track
    /// that takes part, as one undo step. False, with nothing changed, when the gap cannot be
    /// closed (a clip on the frame, no clip after it, a locked or missing track).
    static bool RippleDeleteGap(const ModelPtr& model, int frame, const TrackPtr& track);

    /// The end of a ripple-tool drag of the clips' start edges (operation 20) or end edges (21):
    /// each edited clip takes its new length (a start edge keeps the clip's place and moves its
    /// source and keyframes by the change), the clips after the edit point close up when the clip
    /// shortened (`delta` < 0; a caller opens the room first when it grew) and the edited clips
    /// are put back where the drag wants them. `frame` is the edit point; maxCommittedEnd and
    /// maxPreviewEnd are raised to the end-edge clips' ends. Without commit only records are
    /// appended and nothing changes.
    static void RippleEdit(const ModelPtr& model, const Edits& edits, int operation, int frame, int delta,
                           const TrackSet& tracks, const ClipSet& ignored, int& maxCommittedEnd, int& maxPreviewEnd,
                           bool commit, SequenceEditRecords& records);
    /// The same on a target. On a copy of the sequence each record is applied as it is made, so
    /// that the copy ends as the committed edit leaves the model (but for the keyframes, which
    /// only a commit moves): the live preview of a ripple drag.
    static void RippleEdit(SequenceEditTarget& target, const Edits& edits, int operation, int frame, int delta,
                           const TrackSet& tracks, const ClipSet& ignored, int& maxCommittedEnd, int& maxPreviewEnd);
};

} // namespace kesp::ui::sequence
