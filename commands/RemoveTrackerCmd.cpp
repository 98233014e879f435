/*
 * Finds the tracker's position in the layer while the base class's arguments are evaluated, so a
 * missing tracker throws before the command joins its parent; undo inserts at that position, while
 * redo removes by the tracker itself.
 */
#include "commands/RemoveTrackerCmd.h"

#include "engines/ledra/layers/AbstractLayer.h"

namespace kesp::ui::common {

RemoveTrackerCmd::RemoveTrackerCmd(const std::shared_ptr<CommonModel>& model_, const TrackerPtr& tracker,
                                   const LayerPtr& layer, QUndoCommand* parent)
    : TrackerCmd(model_, tracker, layer,
                 FirstIndexOf(layer->Trackers(), tracker, "Tracker was not found in the layer."), tr("Remove Tracker"),
                 parent)
{
}

void RemoveTrackerCmd::OnRedo() { RemoveFromLayer(item, parentObject, model); }

void RemoveTrackerCmd::OnUndo() { InsertIntoLayer(item, parentObject, index, model); }

} // namespace kesp::ui::common
