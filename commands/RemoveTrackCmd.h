#pragma once

#include "commands/RemoveCmdT.h"
#include "commands/TrackCommands.h"

#include <QCoreApplication>

namespace kesp::ui::common {

/// Removes a track from its sequence: redo unlinks the track's linked clips (children) and
/// removes the track, undo puts it back at its index and links them again.
class RemoveTrackCmd : public RemoveCmdT<TrackCommands::TrackPtr, TrackCommands::SequencePtr> {
    Q_DECLARE_TR_FUNCTIONS(RemoveTrackCmd)

public:
    /// Throws std::logic_error "track not found" for a track that the sequence does not hold,
    /// which would otherwise take the first track of its kind.
    RemoveTrackCmd(const std::shared_ptr<CommonModel>& model, const TrackCommands::TrackPtr& track,
                   const TrackCommands::SequencePtr& sequence);

    void OnRedo() override;
    void OnUndo() override;
};

} // namespace kesp::ui::common
