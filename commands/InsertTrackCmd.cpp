/*
 * Adds a track to a sequence as an undoable step: the constructor checks the index, and redo and
 * undo pass the same track, sequence and index on to TrackCommands.
 */
#include "commands/InsertTrackCmd.h"

#include "commands/ValidatedParent.h"
#include "engines/ledra/sequence/EditorSequence.h"

#include <stdexcept>

namespace kesp::ui::common {

namespace {

// Video and audio tracks are counted separately. With 3 video tracks and 1 audio track, index 2
// passes for a video track and throws for an audio one.
void CheckIndex(const TrackCommands::TrackPtr& track, const ledra::EditorSequence& sequence, std::size_t index)
{
    if (track->Type() == ledra::AbstractSequenceTrack::Video && index > sequence.VideoTracks().size())
        throw std::out_of_range("Index to insert video track is out of range.");
    if (track->Type() == ledra::AbstractSequenceTrack::Audio && index > sequence.AudioTracks().size())
        throw std::out_of_range("Index to insert audio track is out of range.");
}

} // namespace

InsertTrackCmd::InsertTrackCmd(const std::shared_ptr<CommonModel>& model_, const TrackCommands::TrackPtr& track,
                               const TrackCommands::SequencePtr& sequence, std::size_t index_)
    : InsertCmdT(model_, track, sequence, index_, tr("Insert Track"),
                 ValidatedParent(nullptr, [&] { CheckIndex(track, *sequence, index_); }))
{
}

void InsertTrackCmd::OnRedo() { TrackCommands::InsertTrack(item, parentObject, index, model); }

// The index is passed along here too, so the track list should be as redo left it.
void InsertTrackCmd::OnUndo() { TrackCommands::RemoveTrack(item, parentObject, index, model); }

} // namespace kesp::ui::common
