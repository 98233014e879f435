#pragma once

#include "commands/InsertCmdT.h"
#include "commands/TrackCommands.h"

#include <QCoreApplication>

namespace kesp::ui::common {

/// Inserts a track into a sequence's list of its kind: redo inserts it, undo removes it.
class InsertTrackCmd : public InsertCmdT<TrackCommands::TrackPtr, TrackCommands::SequencePtr> {
    Q_DECLARE_TR_FUNCTIONS(InsertTrackCmd)

public:
    /// An index past the number of tracks of the kind throws std::out_of_range "Index to insert
    /// video track is out of range." (audio: "... audio track ...").
    InsertTrackCmd(const std::shared_ptr<CommonModel>& model, const TrackCommands::TrackPtr& track,
                   const TrackCommands::SequencePtr& sequence, std::size_t index);

    void OnRedo() override;
    void OnUndo() override;
};

} // namespace kesp::ui::common
