// Inserting and overlaying an asset's clips, and the tracks that receive new clips.

#include "commands/ClipCommands.h"
#include "commands/InsertTrackCmd.h"
#include "common/AssetUtilities.h"
#include "common/CommandTransaction.h"
#include "common/DataType.h"
#include "common/SelectionChangedMsg.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "sequence/RelinkAgent.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceModel.h"
#include "sequence/SequenceTools.h"

#include <algorithm>
#include <optional>

namespace kesp::ui::sequence {

namespace {

using common::CommonModel;
using ClipPtr = SequenceTools::ClipPtr;
using TrackPtr = SequenceTools::TrackPtr;

/// What one placing edit of an asset works with.
struct Placing {
    // In frames at the sequence's rate, and not shortened when the end is capped.
    int length = 0;
    int inPoint = 0;
    // The frame after the clip's last one, capped at the sequence's frame limit.
    int end = 0;
    TrackPtr videoTrack;
    TrackPtr audioTrack;
    // True when the asset has video and the chosen track exists and is unlocked; Place may use the
    // track only under this flag, and the audio flag works the same way.
    bool video = false;
    bool audio = false;
};

/// The clips' numbers; when the sequence is empty and its settings differ from the asset's the
/// user is asked whether it takes them, and the frame, length and in point follow the answer.
std::optional<Placing> Plan(const SequenceTools::ModelPtr& model, const std::shared_ptr<ledra::AbstractAsset>& asset,
                            int& frame, TrackPtr videoTrack, TrackPtr audioTrack)
{
    // The model, its sequence and the asset must not be null; they are used here without a test.
    const ledra::EditorSequence& sequence = *model->Sequence();
    const double rate = sequence.Settings().FrameRate();
    const int limit = SequenceCommon::MaxFrameCount(sequence);
    Placing placing;
    placing.length = common::AssetUtilities::DefaultClipLength(asset, rate);
    // Without a given track the first one of its kind is taken, even if locked. A locked track
    // then switches its half off below; no other track is searched for.
    placing.videoTrack =
        videoTrack ? videoTrack : (sequence.VideoTracks().empty() ? nullptr : sequence.VideoTracks()[0]);
    placing.audioTrack =
        audioTrack ? audioTrack : (sequence.AudioTracks().empty() ? nullptr : sequence.AudioTracks()[0]);
    placing.video = asset->HasVideo() && placing.videoTrack && !placing.videoTrack->IsLocked();
    placing.audio = asset->HasAudio() && placing.audioTrack && !placing.audioTrack->IsLocked();
    // Material of no length places nothing.
    if ((!placing.video && !placing.audio) || placing.length <= 0)
        return std::nullopt;
    placing.inPoint = common::AssetUtilities::DefaultClipInPoint(asset, rate);
    // The frame is a reference to the caller's variable, so everything the caller does after
    // planning uses the frame as the answer left it.
    if (SequenceTools::SettingsDifferFromSequence(sequence, {asset})) {
        ClipSource source{asset, placing.length, placing.inPoint, true, true};
        SequenceTools::MatchSequenceSettings(model, {asset}, source, placing.length, frame, true);
        // The in point travels inside the local source, so it has to be copied back by hand.
        placing.inPoint = source.inPoint;
    }
    // Computed last, since the length and the frame may just have changed. With frame 100, length
    // 50 and a limit of 120 the end is 120: the clip covers 20 frames while the length stays 50.
    placing.end = std::min(limit, frame + placing.length);
    return placing;
}

template <class Clip>
ClipPtr Place(const SequenceTools::ModelPtr& model, const std::shared_ptr<ledra::AbstractAsset>& asset,
              const TrackPtr& track, int frame, const Placing& placing)
{
    auto clip = Clip::Create(asset);
    // Set before the push, so that the command receives a clip that already starts at the right
    // point of its material.
    clip->SetInstanceStart(placing.inPoint);
    CommonModel::Push(model, new common::InsertObjectCmd(model, clip, track, frame, placing.end));
    return clip;
}

/// Links the two new clips and selects them, the visual one primary when both exist.
void LinkAndSelect(const SequenceTools::ModelPtr& model, const ClipPtr& visual, const ClipPtr& audio)
{
    // Runs after both insert commands, as the link joins two clips that are already on their
    // tracks; a single clip stays unlinked.
    if (visual && audio)
        CommonModel::Push(model, new common::LinkObjectCmd(model, visual, audio));
    QHash<int, QList<qvtl::QvID>> selection;
    if (visual)
        selection[common::TypeVisualClip].append(visual->ID());
    if (audio)
        selection[common::TypeAudioClip].append(audio->ID());
    // A clip placed alone is selected without being named as primary: the message then carries
    // TypeNone and a null identifier.
    const bool both = visual && audio;
    common::SelectionChangedMsg message(selection, both ? common::TypeVisualClip : common::TypeNone,
                                        both ? visual->ID() : qvtl::QvID::Null(), 0, 0);
    model->Notify(message);
}

TrackPtr NewTrack(const SequenceTools::ModelPtr& model, int kind, std::size_t position)
{
    const auto& sequence = model->Sequence();
    // Positions count from 0 and names from 1, so a video track inserted at position 2 is called
    // "Video 3". Any kind other than 0 makes an audio track.
    const QString name = (kind == 0 ? SequenceTools::tr("Video %1") : SequenceTools::tr("Audio %1")).arg(position + 1);
    TrackPtr track;
    if (kind == 0)
        track = ledra::VideoTrack::Create(sequence, name.toStdWString());
    else
        track = ledra::AudioTrack::Create(sequence, name.toStdWString());
    CommonModel::Push(model, new common::InsertTrackCmd(model, track, sequence, position));
    return track;
}

} // namespace

void SequenceTools::InsertClips(const ModelPtr& model, const std::shared_ptr<ledra::AbstractAsset>& asset, int frame)
{
    // Opened before planning, so that a change of the sequence settings made there belongs to the
    // same step as the clips.
    const common::CommandTransaction step(model, tr("Insert Sequence Clip(s)"));
    const std::optional<Placing> placing = Plan(model, asset, frame, nullptr, nullptr);
    if (!placing)
        return;
    // The cut comes before the shift: a clip lying across the frame must be in two pieces before
    // the part from the frame on can move away by the length.
    SliceAllClips(model, frame, {});
    SequenceEditRecords unused;
    OffsetClips(model, placing->length, frame, {}, true, true, unused);
    const ClipPtr visual =
        placing->video ? Place<ledra::AssetVisualObject>(model, asset, placing->videoTrack, frame, *placing) : nullptr;
    const ClipPtr audio =
        placing->audio ? Place<ledra::AssetAudioObject>(model, asset, placing->audioTrack, frame, *placing) : nullptr;
    LinkAndSelect(model, visual, audio);
    ExtendTimeline(model, placing->end, false);
    // The playhead moves on from where it stands, not from the insert frame: at 10, with a clip of
    // length 50 inserted at 100, it goes to 60. OverlayClips would put it at 150.
    model->SetPlayheadFrame(model->PlayheadFrame() + placing->length, false);
}

void SequenceTools::OverlayClips(const ModelPtr& model, const std::shared_ptr<ledra::AbstractAsset>& asset, int frame,
                                 const TrackPtr& audioTrack, const TrackPtr& videoTrack)
{
    const common::CommandTransaction step(model, tr("Overlay Sequence Clip(s)"));
    const std::optional<Placing> placing = Plan(model, asset, frame, videoTrack, audioTrack);
    if (!placing)
        return;
    // One agent serves both ClearRange calls, so that its linking at the end covers the video and
    // the audio track together.
    RelinkAgent agent(model);
    ClipPtr visual;
    ClipPtr audio;
    if (placing->video) {
        // Clearing must precede placing, or the new clip would lie in the range being cleared. A
        // track that receives no clip is not cleared.
        ClearRange(model, agent, frame, placing->end, placing->videoTrack, {});
        visual = Place<ledra::AssetVisualObject>(model, asset, placing->videoTrack, frame, *placing);
    }
    if (placing->audio) {
        ClearRange(model, agent, frame, placing->end, placing->audioTrack, {});
        audio = Place<ledra::AssetAudioObject>(model, asset, placing->audioTrack, frame, *placing);
    }
    LinkAndSelect(model, visual, audio);
    ExtendTimeline(model, placing->end, false);
    model->SetPlayheadFrame(frame + placing->length, false);
    // Linking waits until both tracks are cleared and the new clips are in place; the agent is
    // released last.
    agent.LinkNewPairs();
    agent.LinkPieces();
    agent.Release();
}

std::shared_ptr<ledra::VideoTrack> SequenceTools::FindOrCreateFreeVideoTrack(const ModelPtr& model, int first, int last)
{
    const auto& tracks = model->Sequence()->VideoTracks();
    for (const auto& track : tracks) {
        if (track->IsLocked())
            continue;
        const auto& clips = track->Objects();
        const bool taken = std::any_of(clips.begin(), clips.end(), [&](const ClipPtr& clip) {
            // The last frame belongs to the wanted range, but a clip's end frame does not belong
            // to the clip. For a clip from 10 to 20, the ranges 20 to 29 and 0 to 9 are free,
            // while 0 to 10 is taken.
            return first < clip->EndFrame() && last >= clip->StartFrame();
        });
        if (!taken)
            return track;
    }
    // No unlocked track has room, so one is added after the last. Kind 0 creates a VideoTrack,
    // which is what makes the static cast valid.
    return std::static_pointer_cast<ledra::VideoTrack>(NewTrack(model, 0, tracks.size()));
}

std::size_t SequenceTools::FirstUnlockedTrackIndex(const ModelPtr& model, int kind, std::size_t from)
{
    const ledra::EditorSequence& sequence = *model->Sequence();
    auto first = [from](const auto& tracks) {
        for (std::size_t i = from; i < tracks.size(); ++i)
            if (!tracks[i]->IsLocked())
                return i;
        // When no track from the given index on is unlocked, the result is the track count. That
        // is no valid index, but GetOrInsertTrack accepts it and adds a track there.
        return tracks.size();
    };
    if (kind == 0)
        return first(sequence.VideoTracks());
    if (kind == 1)
        return first(sequence.AudioTracks());
    return 0;
}

SequenceTools::TrackPtr SequenceTools::GetOrInsertTrack(const ModelPtr& model, int kind, std::size_t index)
{
    const ledra::EditorSequence& sequence = *model->Sequence();
    const std::size_t count = kind == 0 ? sequence.VideoTracks().size() : sequence.AudioTracks().size();
    // An existing track is returned as it is, even when locked; callers that need an unlocked one
    // have to pick the index accordingly.
    if (index < count)
        return kind == 0 ? TrackPtr(sequence.VideoTracks()[index]) : TrackPtr(sequence.AudioTracks()[index]);
    TrackPtr track;
    // Fills the gap up to the index, one command per track, and returns the last. With two video
    // tracks and index 4 it adds positions 2, 3 and 4, named "Video 3" to "Video 5".
    for (std::size_t position = count; position <= index; ++position)
        track = NewTrack(model, kind, position);
    return track;
}

} // namespace kesp::ui::sequence
