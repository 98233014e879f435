/*
 * Removes a clip by finding the track that holds it and pushing the removal command, followed by
 * the removal of the clip's asset when its instance is a template.
 */
#include "commands/SequenceObjectCommands.h"

#include "commands/AssetCommands.h"
#include "commands/RemoveObjectCmd.h"
#include "common/CommonModel.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"

namespace kesp::ui::common::SequenceObjectCommands {
namespace {

// Searches the video tracks, then the audio tracks, then the audio master track, which is held
// apart from the lists and may be absent. Null when no track has the identifier.
std::shared_ptr<ledra::AbstractSequenceTrack> TrackOf(const ledra::EditorSequence& sequence, const qvtl::QvID& id)
{
    for (const auto& track : sequence.VideoTracks())
        if (track->ID() == id)
            return track;
    for (const auto& track : sequence.AudioTracks())
        if (track->ID() == id)
            return track;
    if (sequence.AudioMasterTrack() && sequence.AudioMasterTrack()->ID() == id)
        return sequence.AudioMasterTrack();
    return nullptr;
}

} // namespace

// The model must not be null. Without a clip, project, sequence or parent track nothing is pushed.
void Remove(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::AbstractSequenceObject>& clip)
{
    const auto& project = model->Project();
    if (!clip || !project || !project->Sequence())
        return;
    const auto track = TrackOf(*project->Sequence(), clip->ParentTrackID());
    if (!track)
        return;
    // Read before the clip leaves its track.
    const auto instance =
        clip->ContentType() == ledra::AbstractSequenceObject::Content_Asset ? clip->AssetInstance() : nullptr;
    CommonModel::Push(model, new RemoveObjectCmd(model, clip, track));
    // Other clips leave their asset in the project. The asset goes second, once its clip has left
    // the track.
    if (instance && instance->IsTemplate()) {
        if (const auto asset = project->Assets().GetByID(instance->AssetID()))
            AssetCommands::Remove(model, asset);
    }
}

} // namespace kesp::ui::common::SequenceObjectCommands
