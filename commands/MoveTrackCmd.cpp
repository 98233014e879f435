/*
 * Makes a track move undoable: the constructor tests the request against both sequences, and redo
 * and undo then call one move routine with the two places swapped.
 */
#include "commands/MoveTrackCmd.h"

#include "commands/ValidatedParent.h"
#include "engines/ledra/sequence/EditorSequence.h"

#include <stdexcept>

namespace kesp::ui::common {

namespace {

void CheckMove(const TrackCommands::TrackPtr& track, const ledra::EditorSequence& source, std::size_t sourceIndex,
               const ledra::EditorSequence& target, std::size_t targetIndex)
{
    const bool video = track->Type() == ledra::AbstractSequenceTrack::Video;
    // Other track types return here, so neither index is tested for them.
    if (!video && track->Type() != ledra::AbstractSequenceTrack::Audio)
        return;
    if (sourceIndex >= TrackCommands::TrackCount(source, track))
        throw std::out_of_range("source index out of range");
    if (!TrackCommands::Contains(source, track))
        throw std::logic_error("track not found");
    // An index equal to the count passes and means the end of the list: with 3 tracks of the kind,
    // 3 is accepted and 4 throws.
    if (targetIndex > TrackCommands::TrackCount(target, track))
        throw std::out_of_range(video ? "target index out of range" : "index out of range");
}

} // namespace

// The check sits inside a base-class argument, so it reads the underscore parameters: the
// inherited members do not exist yet.
MoveTrackCmd::MoveTrackCmd(const std::shared_ptr<CommonModel>& model_, const TrackCommands::TrackPtr& track,
                           const TrackCommands::SequencePtr& source_, std::size_t sourceIndex_,
                           const TrackCommands::SequencePtr& target_, std::size_t targetIndex_)
    : MoveCmdT(model_, track, source_, sourceIndex_, target_, targetIndex_, tr("Move Track"),
               ValidatedParent(nullptr, [&] { CheckMove(track, *source_, sourceIndex_, *target_, targetIndex_); }))
{
}

void MoveTrackCmd::OnRedo() { TrackCommands::MoveTrack(item, source, sourceIndex, target, targetIndex, model); }

void MoveTrackCmd::OnUndo() { TrackCommands::MoveTrack(item, target, targetIndex, source, sourceIndex, model); }

} // namespace kesp::ui::common
