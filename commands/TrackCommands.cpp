#include "commands/TrackCommands.h"

#include "commands/AssetInstanceUtilities.h"
#include "commands/FrameDirtying.h"
#include "common/CommonModel.h"
#include "common/InsertMsg.h"
#include "common/MoveMsg.h"
#include "common/RemoveMsg.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AssetType.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"

#include <algorithm>
#include <stdexcept>

namespace kesp::ui::common {

namespace {

template <class List>
std::size_t IndexIn(const List& list, const ledra::AbstractSequenceTrack* track, bool* found)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == track) {
            *found = true;
            return i;
        }
    }
    *found = false;
    return 0;
}

void PutTrack(const TrackCommands::TrackPtr& track, ledra::EditorSequence& sequence, std::size_t index)
{
    if (track->Type() == ledra::AbstractSequenceTrack::Video)
        sequence.InsertVideoTrack(index, std::static_pointer_cast<ledra::VideoTrack>(track));
    else if (track->Type() == ledra::AbstractSequenceTrack::Audio)
        sequence.InsertAudioTrack(index, std::static_pointer_cast<ledra::AudioTrack>(track));
}

/// The clips' asset instances, registered or unregistered as the track enters or leaves.
void LinkClips(const ledra::AbstractSequenceTrack& track, const std::shared_ptr<CommonModel>& model, bool link)
{
    if (!model || !model->Project())
        return;
    const ledra::AssetList& assets = model->Project()->Assets();
    if (link)
        AssetInstanceUtilities::ConnectTrackInstances(assets, track);
    else
        AssetInstanceUtilities::DisconnectTrackInstances(assets, track);
}

} // namespace

std::size_t TrackCommands::FindTrackIndex(const ledra::EditorSequence& sequence, const TrackPtr& track,
                                          std::size_t* count)
{
    bool found = false;
    if (track->Type() == ledra::AbstractSequenceTrack::Video) {
        if (count)
            *count = sequence.VideoTracks().size();
        return IndexIn(sequence.VideoTracks(), track.get(), &found);
    }
    if (track->Type() == ledra::AbstractSequenceTrack::Audio) {
        if (count)
            *count = sequence.AudioTracks().size();
        return IndexIn(sequence.AudioTracks(), track.get(), &found);
    }
    if (count)
        *count = 0;
    return 0;
}

bool TrackCommands::Contains(const ledra::EditorSequence& sequence, const TrackPtr& track)
{
    bool found = false;
    if (track->Type() == ledra::AbstractSequenceTrack::Video)
        IndexIn(sequence.VideoTracks(), track.get(), &found);
    else if (track->Type() == ledra::AbstractSequenceTrack::Audio)
        IndexIn(sequence.AudioTracks(), track.get(), &found);
    return found;
}

std::size_t TrackCommands::TrackCount(const ledra::EditorSequence& sequence, const TrackPtr& track)
{
    std::size_t count = 0;
    FindTrackIndex(sequence, track, &count);
    return count;
}

bool TrackCommands::IsCompatibleTrack(const ledra::AbstractAsset& asset, int trackKind)
{
    const auto type = asset.Type();
    if (type == ledra::AssetType_Model3DAnimation)
        return false;
    if (trackKind == 0)
        return type == ledra::AssetType_Model3D || asset.HasVideo();
    if (trackKind == 1)
        return type != ledra::AssetType_Model3D && asset.HasAudio();
    return false;
}

int TrackCommands::TrackDataType(const ledra::AbstractSequenceTrack& track)
{
    switch (track.Type()) {
    case ledra::AbstractSequenceTrack::Video: return 1201;
    case ledra::AbstractSequenceTrack::Audio: return 1202;
    default: throw std::invalid_argument("Unknown track type");
    }
}

void TrackCommands::InsertTrack(const TrackPtr& track, const SequencePtr& sequence, std::size_t index,
                                const std::shared_ptr<CommonModel>& model)
{
    PutTrack(track, *sequence, index);
    LinkClips(*track, model, true);
    if (!model)
        return;
    InsertMsg message(TrackDataType(*track), boost::any(track), sequence->ID(), index);
    model->Notify(message);
    FrameDirtying::TrackChanged(model, *track);
}

void TrackCommands::RemoveTrack(const TrackPtr& track, const SequencePtr& sequence, std::size_t index,
                                const std::shared_ptr<CommonModel>& model)
{
    sequence->RemoveTrack(track->ID());
    LinkClips(*track, model, false);
    if (!model)
        return;
    RemoveMsg message(TrackDataType(*track), boost::any(track), sequence->ID(), index, 0);
    model->Notify(message);
    FrameDirtying::TrackChanged(model, *track);
}

void TrackCommands::MoveTrack(const TrackPtr& track, const SequencePtr& from, std::size_t fromIndex,
                              const SequencePtr& to, std::size_t toIndex, const std::shared_ptr<CommonModel>& model)
{
    from->RemoveTrack(track->ID());
    // Past the end once the track has left (a move to the end within one sequence): appended.
    const std::size_t at = std::min(toIndex, TrackCount(*to, track));
    PutTrack(track, *to, at);
    if (!model)
        return;
    MoveMsg message;
    message.type = TrackDataType(*track);
    message.id = track->ID();
    message.object = track;
    message.field = 2051;
    message.oldParentID = from->ID();
    message.oldIndex = fromIndex;
    message.newParentID = to->ID();
    message.newIndex = at;
    model->Notify(message);
    // The order of the tracks decides which clip shows over which.
    FrameDirtying::TrackChanged(model, *track);
}

} // namespace kesp::ui::common
