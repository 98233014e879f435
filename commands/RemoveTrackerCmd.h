#pragma once

#include "commands/TrackerCmd.h"

namespace kesp::ui::common {

/// Takes a tracker from its layer: redo removes it, undo puts it back at the position it had
/// when the command was built.
class RemoveTrackerCmd : public TrackerCmd {
    Q_DECLARE_TR_FUNCTIONS(RemoveTrackerCmd)

public:
    /// A tracker that the layer does not hold throws std::logic_error "Tracker was not found in
    /// the layer." before anything is built.
    RemoveTrackerCmd(const std::shared_ptr<CommonModel>& model, const TrackerPtr& tracker, const LayerPtr& layer,
                     QUndoCommand* parent);

    void OnRedo() override;
    void OnUndo() override;
};

} // namespace kesp::ui::common
