#pragma once

#include "commands/TrackerCmd.h"

namespace kesp::ui::common {

/// Adds a tracker to a layer at an index: redo inserts it, undo takes it out from wherever it
/// is then.
class InsertTrackerCmd : public TrackerCmd {
    Q_DECLARE_TR_FUNCTIONS(InsertTrackerCmd)

public:
    /// An index past the layer's tracker count throws std::out_of_range "Index to insert tracker
    /// is out of range." before anything is built.
    InsertTrackerCmd(const std::shared_ptr<CommonModel>& model, const TrackerPtr& tracker, const LayerPtr& layer,
                     std::size_t index);

    void OnRedo() override;
    void OnUndo() override;
};

/// Adds a tracker after the layer's last one (as they are when the command is built).
class AppendTrackerCmd : public InsertTrackerCmd {
public:
    AppendTrackerCmd(const std::shared_ptr<CommonModel>& model, const TrackerPtr& tracker, const LayerPtr& layer);
};

} // namespace kesp::ui::common
