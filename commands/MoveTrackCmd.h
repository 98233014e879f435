#pragma once

#include "commands/MoveCmdT.h"
#include "commands/TrackCommands.h"

#include <QCoreApplication>

namespace kesp::ui::common {

/// Moves a track within a sequence or into another: redo from the source place to the target
/// place, undo back.
class MoveTrackCmd : public MoveCmdT<TrackCommands::TrackPtr, TrackCommands::SequencePtr> {
    Q_DECLARE_TR_FUNCTIONS(MoveTrackCmd)

public:
    /// Throws std::out_of_range "source index out of range" for a source index past the tracks
    /// of the kind, std::logic_error "track not found" when the source does not hold the track,
    /// and std::out_of_range "target index out of range" (audio: "index out of range") for a
    /// target index past the end of the target list.
    MoveTrackCmd(const std::shared_ptr<CommonModel>& model, const TrackCommands::TrackPtr& track,
                 const TrackCommands::SequencePtr& source, std::size_t sourceIndex,
                 const TrackCommands::SequencePtr& target, std::size_t targetIndex);

    void OnRedo() override;
    void OnUndo() override;
};

} // namespace kesp::ui::common
