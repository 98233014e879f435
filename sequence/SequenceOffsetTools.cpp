// Offsetting clips, extending the timeline and selecting the clips after or before a frame.

#include "commands/FrameDirtying.h"
#include "commands/RefreshReferencesStep.h"
#include "commands/ResizeObjectCmd.h"
#include "commands/SequenceObjectCommands.h"
#include "commands/SetFieldCmd.h"
#include "common/CommandTransaction.h"
#include "common/CommonModelCmd.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/SelectionChangedMsg.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceEditTarget.h"
#include "sequence/SequenceModel.h"
#include "sequence/SequenceTools.h"

#include <boost/any.hpp>

#include <algorithm>
#include <memory>
#include <utility>

namespace kesp::ui::sequence {

namespace {

using common::CommonModel;
using ClipPtr = SequenceTools::ClipPtr;
using TrackPtr = SequenceTools::TrackPtr;
using Selection = QHash<int, QList<qvtl::QvID>>;

// Keeps each identifier once per kind. Repeats are normal: for a visual clip V linked to an audio
// clip A, the video track files both V and A, and the audio track files both again when A is found
// there too.
void AddOnce(Selection& selection, int kind, const qvtl::QvID& id)
{
    QList<qvtl::QvID>& ids = selection[kind];
    if (!ids.contains(id))
        ids.append(id);
}

/// Files the track's clips under the track's clip kind and their linked clips under the other.
void Gather(Selection& selection, const ledra::AbstractSequenceTrack& track, const std::vector<ClipPtr>& clips)
{
    const bool video = track.Type() == ledra::AbstractSequenceTrack::Video;
    const int own = video ? common::TypeVisualClip : common::TypeAudioClip;
    const int linked = video ? common::TypeAudioClip : common::TypeVisualClip;
    for (const ClipPtr& clip : clips) {
        AddOnce(selection, own, clip->ID());
        // A clip without a partner has a null linked identifier, which must not enter the
        // selection as if it named a clip.
        if (!clip->LinkedObjectID().IsNull())
            AddOnce(selection, linked, clip->LinkedObjectID());
    }
}

std::vector<ClipPtr> Found(const ledra::AbstractSequenceTrack& track, int frame, bool includeCovering, bool after)
{
    return after ? track.Objects().FindAfterFrame(frame, includeCovering)
                 : track.Objects().FindBeforeFrame(frame, includeCovering);
}

void Post(const SequenceTools::ModelPtr& model, const Selection& selection)
{
    common::SelectionChangedMsg message(selection, common::TypeNone, qvtl::QvID::Null(), 0, 0);
    model->Notify(message);
}

// Gathers from the unlocked tracks first and posts a single message, so listeners get the whole
// selection at once rather than one track at a time. When nothing is found, an empty selection is
// still posted.
void SelectAcrossTracks(const SequenceTools::ModelPtr& model, int frame, bool includeCovering, bool after)
{
    Selection selection;
    for (const TrackPtr& track : SequenceCommon::AllTracks(*model->Sequence()).items)
        if (!track->IsLocked())
            Gather(selection, *track, Found(*track, frame, includeCovering, after));
    Post(model, selection);
}

void SelectOnTrack(const SequenceTools::ModelPtr& model, const TrackPtr& track, int frame, bool includeCovering,
                   bool after)
{
    // With no track, or a locked one, no message goes out at all. An unlocked track without
    // matching clips differs: it posts an empty selection.
    if (!track || track->IsLocked())
        return;
    Selection selection;
    Gather(selection, *track, Found(*track, frame, includeCovering, after));
    Post(model, selection);
}

/// Moves of whole clips (each keeping its length, so fitting no transition) as the children of
/// one step, which drops the frames every moved clip leaves and takes at once instead of each
/// move by itself.
class MovesStep : public common::CommonModelCmd, public common::FrameDirtying::DirtiesWholeEdit {
public:
    explicit MovesStep(const std::shared_ptr<CommonModel>& model)
        : CommonModelCmd(model, nullptr)
    {
    }

    /// The move of the clip, as it is now, to start .. end.
    void Add(const ClipPtr& clip, const TrackPtr& track, int start, int end)
    {
        // Passing this step as the parent makes the resize its child, run and undone along with
        // it, so the resize must not be pushed by itself as well.
        auto* resize = new common::ResizeObjectCmd(model, clip, track, start, end, false,
                                                   common::ResizeObjectCmd::Unnamed{}, this);
        // The caller refreshes the references once around the whole run of moves.
        resize->SetRefreshesReferences(false);
        // Records the span the clip leaves, read before any move has run. A clip at 10 .. 30 moved
        // to 50 .. 70 adds the blocks (10, 20) and (50, 20); a span without length adds none.
        if (clip->EndFrame() > clip->StartFrame())
            m_frames.AddBlock(clip->StartFrame(), clip->EndFrame() - clip->StartFrame());
        if (end > start)
            m_frames.AddBlock(start, end - start);
    }

    // Redo and undo can drop the same frames because the list holds the old and the new spans
    // together.
    void OnRedo() override { Dirty(); }
    void OnUndo() override { Dirty(); }

private:
    void Dirty() const
    {
        if (const auto& project = model->Project())
            project->DirtySequenceFrames(m_frames);
    }

    ledra::FrameBlockList m_frames;
};

/// OffsetClip; `refreshes` off leaves the references to the clip to a step around many moves.
void MoveByOffset(SequenceEditTarget& target, const ClipPtr& clip, int offset, int limit, int& maxEnd, bool refreshes)
{
    const auto& model = target.Model();
    const TrackPtr track = target.Track(clip->ParentTrackID());
    const int newStart = clip->StartFrame() + offset;
    // With a limit of 1000 and an offset of 50, a clip at 960 .. 990 would start at 1010 and is
    // removed, while one at 900 .. 980 is kept and cut to 950 .. 1000.
    if (newStart >= limit) {
        if (target.Commits())
            common::SequenceObjectCommands::Remove(model, clip);
        else
            target.Add(std::make_shared<RemoveData>(clip, track));
        // Leaves maxEnd alone, since a removed clip needs no room on the timeline.
        return;
    }
    const int newEnd = std::min(clip->EndFrame() + offset, limit);
    if (target.Commits()) {
        auto* resize = new common::ResizeObjectCmd(model, clip, track, newStart, newEnd, false);
        resize->SetRefreshesReferences(refreshes);
        CommonModel::Push(model, resize);
    } else {
        target.Add(std::make_shared<ResizeData>(clip, track, newStart, newEnd, true));
    }
    maxEnd = std::max(maxEnd, newEnd);
}

} // namespace

// Applies the offset track by track with mode 0, so a clip that starts before the frame stays
// where it is. The outer transaction joins the edits of the tracks into one step.
void SequenceTools::OffsetClips(const ModelPtr& model, int offset, int from, const QList<ClipPtr>& excluded,
                                bool removeDirty, bool commit, SequenceEditRecords& records)
{
    const common::CommandTransaction step(model, tr("Offset Clips"));
    for (const TrackPtr& track : SequenceCommon::AllTracks(*model->Sequence()).items)
        OffsetTrackClips(model, track, offset, from, 0, excluded, removeDirty, commit, records);
}

void SequenceTools::OffsetTrackClips(const ModelPtr& model, const TrackPtr& track, int offset, int from, int mode,
                                     const QList<ClipPtr>& excluded, bool removeDirty, bool commit,
                                     SequenceEditRecords& records)
{
    SequenceEditTarget target(model, commit, records);
    OffsetTrackClips(target, track, offset, from, mode, excluded, removeDirty);
}

// Moves the track's clips from a frame on, either by pushing commands or, when the target does not
// commit, by adding records of the planned edits. A locked or empty track is left as it is.
void SequenceTools::OffsetTrackClips(SequenceEditTarget& target, const TrackPtr& track, int offset, int from, int mode,
                                     const QList<ClipPtr>& excluded, bool removeDirty)
{
    if (track->Objects().IsEmpty() || track->IsLocked())
        return;
    const ledra::EditorSequence& sequence = target.Sequence();
    std::vector<ClipPtr> candidates =
        track->Objects().FindInRange(from, static_cast<int>(sequence.Settings().FrameCount()));
    if (from >= 0 && !candidates.empty()) {
        const int first = candidates.front()->StartFrame();
        // Decides about the clip lying over or at the frame. With from at 50, mode 0 drops a first
        // clip starting at 49 but keeps one starting at 50; mode 1 drops both. Only the front clip
        // is tested, so this relies on the candidates being in timeline order.
        if ((mode == 0 && first < from) || (mode == 1 && first <= from))
            candidates.erase(candidates.begin());
    }
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [&](const ClipPtr& clip) { return excluded.contains(clip); }),
                     candidates.end());
    if (candidates.empty())
        return;

    // Opened after the early returns, so a track with nothing to move opens no step of its own.
    const auto step = target.Transaction(tr("Offset Clips"));
    if (offset < 0) {
        // The first clip moves neither before frame 0 nor into the clip before it.
        const int first = candidates.front()->StartFrame();
        ClipPtr previous;
        ClipPtr next;
        // The neighbour comes from the track and not from the candidates, so a clip left out above
        // still blocks the move.
        track->Objects().FindAdjacentObjects(first, previous, next);
        const int requested = offset;
        if (first + offset < 0)
            offset = -first;
        // For a first clip at 30 and a previous one ending at 20, an offset of -15 would reach 15,
        // so it becomes -10. The shortened offset then applies to all candidates, which keeps
        // their spacing.
        if (previous && first + requested < previous->EndFrame())
            offset = previous->EndFrame() - first;
    }
    const int limit = SequenceCommon::MaxFrameCount(sequence);
    int maxEnd = 0;
    // Moving later starts with the last clip, so that none lands on a neighbour still waiting to
    // move. With clips at 0 .. 10 and 10 .. 20 and an offset of 5, the second must leave 10 .. 15
    // before the first takes it.
    if (offset > 0)
        std::reverse(candidates.begin(), candidates.end());
    const auto& model = target.Model();
    const bool commit = target.Commits();
    // The references to the moved clips are refreshed once for all of them on either side of
    // the moves, not by each move.
    if (commit)
        CommonModel::Push(model, new common::RefreshReferencesStep(model, candidates, false, nullptr));
    QList<ClipPtr> moved;
    // Runs of whole-clip moves go as one step each; a removal or a clipped move in between is
    // pushed in its place, after the moves before it.
    MovesStep* moves = nullptr;
    // Hands over the collected run and clears the pointer, so the next whole move starts a new
    // step. It does nothing while no run is open, which is always so without commit.
    const auto pushMoves = [&] {
        if (moves)
            CommonModel::Push(model, std::exchange(moves, nullptr));
    };
    for (const ClipPtr& clip : candidates) {
        const int newStart = clip->StartFrame() + offset;
        const int newEnd = clip->EndFrame() + offset;
        // Only moves that fit wholly below the limit are collected. An end exactly at the limit
        // still fits, because ends are exclusive.
        if (commit && newStart < limit && newEnd <= limit) {
            if (!moves)
                moves = new MovesStep(model);
            moves->Add(clip, track, newStart, newEnd);
            maxEnd = std::max(maxEnd, newEnd);
        } else {
            // The run so far has to go first, or the removal or shortened move would overtake the
            // clips meant to move before it.
            pushMoves();
            MoveByOffset(target, clip, offset, limit, maxEnd, false);
        }
        moved.append(clip);
    }
    pushMoves();
    // Closes the pair opened before the moves. The same candidates are passed, whether they were
    // moved, shortened or removed.
    if (commit)
        CommonModel::Push(model, new common::RefreshReferencesStep(model, candidates, true, nullptr));
    // Transitions and sequence length are changed only by a real edit; when the edit is only
    // recorded, maxEnd goes unused.
    if (commit) {
        if (removeDirty)
            RemoveDirtyTransitions(model, moved);
        ExtendTimeline(model, maxEnd, false);
    }
}

// Offsets one clip without looking at its neighbours; the caller provides the limit. maxEnd is
// only ever raised, so it can be carried through several calls but must be initialised before the
// first. References are refreshed by the move itself, as no step surrounds it.
void SequenceTools::OffsetClip(const ModelPtr& model, const ClipPtr& clip, int offset, int limit, int& maxEnd,
                               bool commit, SequenceEditRecords& records)
{
    SequenceEditTarget target(model, commit, records);
    MoveByOffset(target, clip, offset, limit, maxEnd, true);
}

void SequenceTools::ExtendTimeline(const ModelPtr& model, int end, bool force)
{
    const ledra::EditorSequence& sequence = *model->Sequence();
    const int count = static_cast<int>(sequence.Settings().FrameCount());
    const double rate = sequence.Settings().FrameRate();
    // Unless forced, the timeline grows only when the end reaches into its last tenth. With 1000
    // frames an end of 900 changes nothing and 901 extends. The lower bound of 1 makes an end of
    // 0, meaning no clip was placed, return here.
    if (!force && end <= std::max(1, count - static_cast<int>(count * 0.1)))
        return;
    const int minute = static_cast<int>(rate * 60.0);
    // Adds a minute of room. At 25 frames per second, 1000 frames and an end of 901 give 1500 +
    // 1000 = 2500. When forced, the count follows the end alone, 1500 + 901 = 2401, and can
    // therefore also shrink the sequence. The maximum frame count caps both.
    const int newCount =
        std::min(minute + (force ? end : std::max(end, count)), SequenceCommon::MaxFrameCount(sequence));
    // Already at the cap, for instance; no empty step is opened.
    if (newCount == count)
        return;
    const common::CommandTransaction step(model, tr("Extend Timeline"));
    CommonModel::Push(model,
                      new common::SetFieldCmd(model, common::TypeSequence, boost::any(model->Sequence()),
                                              common::FieldSequenceLength, newCount, boost::any(), nullptr));
}

void SequenceTools::SelectClipsAfter(const ModelPtr& model, int frame, bool includeCovering)
{
    SelectAcrossTracks(model, frame, includeCovering, true);
}

void SequenceTools::SelectClipsBefore(const ModelPtr& model, int frame, bool includeCovering)
{
    SelectAcrossTracks(model, frame, includeCovering, false);
}

void SequenceTools::SelectTrackClipsAfter(const ModelPtr& model, const TrackPtr& track, int frame, bool includeCovering)
{
    SelectOnTrack(model, track, frame, includeCovering, true);
}

void SequenceTools::SelectTrackClipsBefore(const ModelPtr& model, const TrackPtr& track, int frame,
                                           bool includeCovering)
{
    SelectOnTrack(model, track, frame, includeCovering, false);
}

} // namespace kesp::ui::sequence
