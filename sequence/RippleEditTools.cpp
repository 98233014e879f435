#include "sequence/RippleEditTools.h"

#include "commands/MoveKeyFrameCmd.h"
#include "commands/ResizeObjectCmd.h"
#include "commands/SequenceObjectCommands.h"
#include "commands/SetFieldCmd.h"
#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "common/KeyFrameTimeShifter.h"
#include "engines/ledra/core/KespTime.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceEditTarget.h"
#include "sequence/SequenceModel.h"
#include "sequence/SequenceTools.h"

#include <boost/any.hpp>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

namespace kesp::ui::sequence {

namespace {

using ClipPtr = RippleEditTools::ClipPtr;
using TrackPtr = RippleEditTools::TrackPtr;
using TrackSet = RippleEditTools::TrackSet;
using ClipSet = RippleEditTools::ClipSet;

/// Whether the clip's source moves with its start edge (media and composite shots).
bool PlaysThroughSource(const ledra::AbstractSequenceObject& clip)
{
    const auto instance = clip.AssetInstance();
    return clip.ContentType() == ledra::AbstractSequenceObject::Content_Asset && instance
        && (instance->GetAssetType() == ledra::AssetType_Media
            || instance->GetAssetType() == ledra::AssetType_Composition);
}

void Resize(SequenceEditTarget& target, const ClipPtr& clip, const TrackPtr& track, int start, int end)
{
    const auto& model = target.Model();
    if (target.Commits())
        common::CommonModel::Push(
            model,
            new common::ResizeObjectCmd(model, clip, track, start, end, common::ResizeObjectCmd::KeepTransitions{}));
    else
        target.Add(std::make_shared<ResizeData>(clip, track, start, end, false));
}

/// The tracks of the set in the sequence's own order: the video tracks by index, then the audio
/// tracks. A set of shared pointers is ordered by address, which differs from run to run and
/// between the model and a copy of it, and an edit that reads the tracks one after the other
/// must not depend on it.
std::vector<TrackPtr> InSequenceOrder(const ledra::EditorSequence& sequence, const TrackSet& tracks)
{
    std::vector<TrackPtr> ordered;
    ordered.reserve(tracks.size());
    const auto take = [&](const auto& list) {
        for (const auto& track : list) {
            const TrackPtr each = track;
            if (tracks.count(each) != 0)
                ordered.push_back(each);
        }
    };
    take(sequence.VideoTracks());
    take(sequence.AudioTracks());
    return ordered;
}

/// The clips of the set in the sequence's own order (the order of their tracks as above, each
/// track's clips by start frame), as they stand now: clips on no track of the sequence come last,
/// by start frame.
std::vector<ClipPtr> InSequenceOrder(const ledra::EditorSequence& sequence, const ClipSet& clips)
{
    std::unordered_map<qvtl::QvID, std::size_t> position;
    std::size_t next = 0;
    for (const auto& track : sequence.VideoTracks())
        position.emplace(track->ID(), next++);
    for (const auto& track : sequence.AudioTracks())
        position.emplace(track->ID(), next++);
    std::vector<std::pair<std::pair<std::size_t, int>, ClipPtr>> keyed;
    keyed.reserve(clips.size());
    for (const ClipPtr& clip : clips) {
        const auto found = position.find(clip->ParentTrackID());
        keyed.push_back({{found == position.end() ? next : found->second, static_cast<int>(clip->StartFrame())}, clip});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ClipPtr> ordered;
    ordered.reserve(keyed.size());
    for (auto& entry : keyed)
        ordered.push_back(std::move(entry.second));
    return ordered;
}

/// A remembered clip and the frames it is put back to after the gap has closed.
struct PutBack {
    ClipPtr clip;
    TrackPtr track;
    int start;
    int end;
};

} // namespace

RippleEditTools::TrackSet RippleEditTools::AllTracks(const ledra::EditorSequence& sequence)
{
    TrackSet tracks;
    for (const auto& track : sequence.VideoTracks())
        tracks.insert(track);
    for (const auto& track : sequence.AudioTracks())
        tracks.insert(track);
    return tracks;
}

bool RippleEditTools::CanRippleAt(const TrackSet& tracks, const TrackPtr& track, int frame, const ClipSet& ignored,
                                  TrackSet* participants)
{
    for (const TrackPtr& other : tracks) {
        if (!other || other == track || other->Objects().IsEmpty() || other->IsLocked())
            continue;
        const ClipPtr covering = other->Objects().FindOnFrame(frame);
        if (covering && ignored.count(covering) == 0) {
            ClipPtr before;
            ClipPtr after;
            const auto middle =
                static_cast<int>(std::trunc(covering->StartFrame() + static_cast<double>(covering->Length()) * 0.5));
            other->Objects().FindAdjacentObjects(middle, before, after);
            if (after && ignored.count(after) == 0 && after->StartFrame() == covering->EndFrame()) {
                if (participants)
                    participants->clear();
                return false;
            }
        }
        if (participants)
            participants->insert(other);
    }
    if (participants)
        participants->insert(track);
    return true;
}

bool RippleEditTools::CanRippleDeleteClip(const ledra::EditorSequence& sequence, const ClipSet& clips,
                                          TrackSet* participants)
{
    if (participants)
        participants->clear();
    if (clips.empty())
        return false;
    const TrackSet all = AllTracks(sequence);
    bool result = false;
    // A refused check empties the participants: the clips are checked in the sequence's order.
    for (const ClipPtr& clip : InSequenceOrder(sequence, clips)) {
        const TrackPtr track = sequence.FindSequenceTrackByID(clip->ParentTrackID());
        if (track && !track->IsLocked() && CanRippleAt(all, track, clip->StartFrame(), clips, participants)) {
            result = true;
            // Only the tracks taking part need the rest of the clips.
            if (!participants)
                break;
        }
    }
    return result;
}

bool RippleEditTools::CanRippleDeleteGap(const ledra::EditorSequence& sequence, int frame, const TrackPtr& track,
                                         TrackSet* participants, int* gapStart, int* gapEnd)
{
    if (participants)
        participants->clear();
    if (gapStart)
        *gapStart = 0;
    if (gapEnd)
        *gapEnd = 0;
    // Only a frame of the sequence lies in a gap: not one left of its start or past its limit.
    if (frame < 0 || frame >= SequenceCommon::MaxFrameCount(sequence))
        return false;
    if (!track || track->IsLocked() || track->Objects().FindOnFrame(frame))
        return false;
    ClipPtr before;
    ClipPtr after;
    track->Objects().FindAdjacentObjects(frame, before, after);
    if (!after)
        return false;
    const int start = before ? static_cast<int>(before->EndFrame()) : 0;
    const int end = after->StartFrame();
    if (!CanRippleAt(AllTracks(sequence), track, start, {}, participants))
        return false;
    if (gapStart)
        *gapStart = start;
    if (gapEnd)
        *gapEnd = end;
    return true;
}

void RippleEditTools::CloseGap(const ModelPtr& model, const TrackSet& tracks, int start, int end,
                               const ClipSet& ignored, int mode, bool commit, SequenceEditRecords& records)
{
    SequenceEditTarget target(model, commit, records);
    CloseGap(target, tracks, start, end, ignored, mode);
}

void RippleEditTools::CloseGap(SequenceEditTarget& target, const TrackSet& tracks, int start, int end,
                               const ClipSet& ignored, int mode)
{
    const ledra::EditorSequence& sequence = target.Sequence();
    const int length = static_cast<int>(sequence.Settings().FrameCount());
    int g = end - start;
    int f = start;
    // Each track reads the f that the tracks before it left: they are read in the sequence's order.
    for (const TrackPtr& track : InSequenceOrder(sequence, tracks)) {
        const std::vector<ClipPtr> range = track->Objects().FindInRange(start, length);
        if (range.empty())
            continue;
        const ClipPtr first = track->Objects().FirstByTime();
        ClipPtr moving;
        const int firstStart = range[0]->StartFrame();
        if ((mode == 1 && firstStart > start) || (mode == 0 && firstStart >= start))
            moving = range[0];
        else if (range.size() >= 2)
            moving = range[1];
        if (moving && moving == first) {
            const int movingStart = moving->StartFrame();
            if (movingStart > 0 && movingStart < g)
                g = movingStart;
        } else if (moving) {
            ClipPtr before;
            ClipPtr after;
            track->Objects().FindAdjacentObjects(moving->StartFrame(), before, after, moving);
            if (before) {
                const int gap = static_cast<int>(moving->StartFrame() - before->EndFrame());
                if (gap >= 0 && gap < g) {
                    f = before->EndFrame();
                    g = gap;
                }
            }
        }
        for (std::size_t i = 0; i + 1 < range.size(); ++i) {
            const int clipStart = range[i]->StartFrame();
            const int clipEnd = range[i]->EndFrame();
            if (clipEnd <= f || (mode == 1 && clipStart <= f) || (mode == 0 && clipStart < f)) {
                const int gap = static_cast<int>(range[i + 1]->StartFrame()) - clipEnd;
                if (gap >= 0 && gap < g) {
                    g = gap;
                    f = clipEnd;
                }
            }
        }
    }
    const QList<ClipPtr> excluded(ignored.begin(), ignored.end());
    const auto offset = [&](const auto& list) {
        for (const auto& track : list)
            if (!track->IsLocked())
                SequenceTools::OffsetTrackClips(target, track, -g, start, mode, excluded, false);
    };
    offset(sequence.VideoTracks());
    offset(sequence.AudioTracks());
}

bool RippleEditTools::RippleDeleteClips(const ModelPtr& model, const TrackSet& tracks, const ClipSet& clips,
                                        SequenceEditRecords& records)
{
    if (!model || !model->Sequence() || tracks.empty() || clips.empty()
        || !CanRippleDeleteClip(*model->Sequence(), clips))
        return false;
    const ledra::EditorSequence& sequence = *model->Sequence();
    const common::CommandTransaction step(model, tr("Ripple Delete Clip(s)"));
    // Taken in the sequence's order as the clips stand before the first ripple moves them. Of a
    // clip and one nested in it with the same frames (a linked pair) the first one is the nested
    // one: the later one, checked once the first has gone, is the one that closes the gap.
    const std::vector<ClipPtr> ordered = InSequenceOrder(sequence, clips);
    const QList<ClipPtr> nested = SequenceCommon::NestedObjects(QList<ClipPtr>(ordered.begin(), ordered.end()));
    for (const ClipPtr& clip : ordered) {
        const TrackPtr track = sequence.FindSequenceTrackByID(clip->ParentTrackID());
        if (!track || tracks.count(track) == 0)
            continue;
        const bool ok = CanRippleAt(tracks, track, clip->StartFrame(), {});
        const int start = clip->StartFrame();
        const int end = clip->EndFrame();
        common::SequenceObjectCommands::Remove(model, clip);
        if (ok && !nested.contains(clip))
            CloseGap(model, tracks, start, end, {}, 1, true, records);
    }
    return true;
}

bool RippleEditTools::RippleDeleteGap(const ModelPtr& model, int frame, const TrackPtr& track)
{
    if (!model || !model->Sequence() || !track)
        return false;
    TrackSet participants;
    int gapStart = 0;
    int gapEnd = 0;
    if (!CanRippleDeleteGap(*model->Sequence(), frame, track, &participants, &gapStart, &gapEnd))
        return false;
    const common::CommandTransaction step(model, tr("Ripple Delete Gap"));
    SequenceEditRecords records;
    CloseGap(model, participants, gapStart, gapEnd, {}, 1, true, records);
    return true;
}

void RippleEditTools::RippleEdit(const ModelPtr& model, const Edits& edits, int operation, int frame, int delta,
                                 const TrackSet& tracks, const ClipSet& ignored, int& maxCommittedEnd,
                                 int& maxPreviewEnd, bool commit, SequenceEditRecords& records)
{
    if (!model || !model->Sequence())
        return;
    SequenceEditTarget target(model, commit, records);
    RippleEdit(target, edits, operation, frame, delta, tracks, ignored, maxCommittedEnd, maxPreviewEnd);
}

void RippleEditTools::RippleEdit(SequenceEditTarget& target, const Edits& edits, int operation, int frame, int delta,
                                 const TrackSet& tracks, const ClipSet& ignored, int& maxCommittedEnd,
                                 int& maxPreviewEnd)
{
    // With commit the whole edit is one step (or joins the caller's); without, nothing is pushed.
    const auto step = target.Transaction(tr("Ripple Edit"));
    const auto& model = target.Model();
    const bool commit = target.Commits();
    const ledra::AudioVideoSettings& settings = target.Sequence().Settings();
    std::vector<PutBack> putBack;
    for (const auto& edit : edits) {
        if (!edit || !edit->clip)
            continue;
        const ClipPtr& clip = edit->clip;
        if (operation == SequenceCommon::DragRippleStart) {
            const int w = edit->committedStart - edit->previewStart;
            if (w == 0)
                continue;
            const int start = clip->StartFrame();
            const int end = clip->EndFrame();
            Resize(target, clip, edit->track, start - w, end);
            if (PlaysThroughSource(*clip))
                target.SetSourceStart(clip, edit->track, edit->dataType, clip->AssetInstance()->InstanceStart() - w);
            if (delta < 0)
                putBack.push_back({clip, edit->track, edit->committedStart, end + w});
            if (commit) {
                ledra::KespTime time(settings);
                time.SetFrame(w);
                const int milliseconds = static_cast<int>(time.Milliseconds());
                common::KeyFrameTimeShifter& shifter = model->TimeShifter();
                shifter.ShiftObjectKeyFrames(clip->ID(), milliseconds, common::KeyFrameTimeShifter::Mode::Preview);
                common::PushKeyFrameMoves(
                    model,
                    shifter.ShiftObjectKeyFrames(clip->ID(), milliseconds, common::KeyFrameTimeShifter::Mode::Commit));
            }
        } else if (operation == SequenceCommon::DragRippleEnd) {
            if (edit->committedEnd == edit->previewEnd)
                continue;
            maxPreviewEnd = std::max(maxPreviewEnd, edit->previewEnd);
            maxCommittedEnd = std::max(maxCommittedEnd, edit->committedEnd);
            Resize(target, clip, edit->track, edit->previewStart, edit->previewEnd);
            // The clip as the resize left it: the drag's frames when the resize is applied (a
            // commit or a copy), its own when it is only planned.
            if (delta < 0)
                putBack.push_back(
                    {clip, edit->track, static_cast<int>(clip->StartFrame()), static_cast<int>(clip->EndFrame())});
        }
    }
    if (delta < 0)
        CloseGap(target, tracks, frame, frame - delta, ignored, 0);
    for (const PutBack& back : putBack)
        Resize(target, back.clip, back.track, back.start, back.end);
}

} // namespace kesp::ui::sequence
