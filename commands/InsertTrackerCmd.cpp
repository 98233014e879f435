/*
 * Puts a tracker into a layer on redo and takes it out on undo; the append form is the same
 * command with its index fixed to the tracker count at construction.
 */
#include "commands/InsertTrackerCmd.h"

#include "engines/ledra/layers/AbstractLayer.h"

#include <stdexcept>

namespace kesp::ui::common {

namespace {

std::size_t CheckedIndex(const ledra::AbstractLayer& layer, std::size_t index)
{
    // An index equal to the count passes and means after the last tracker: with 3 trackers, 0 to 3
    // are accepted and 4 throws.
    if (index > layer.Trackers().Count())
        throw std::out_of_range("Index to insert tracker is out of range.");
    return index;
}

} // namespace

InsertTrackerCmd::InsertTrackerCmd(const std::shared_ptr<CommonModel>& model_, const TrackerPtr& tracker,
                                   const LayerPtr& layer, std::size_t index_)
    : TrackerCmd(model_, tracker, layer, CheckedIndex(*layer, index_), tr("Add Tracker"), nullptr)
{
}

void InsertTrackerCmd::OnRedo() { InsertIntoLayer(item, parentObject, index, model); }

void InsertTrackerCmd::OnUndo() { RemoveFromLayer(item, parentObject, model); }

AppendTrackerCmd::AppendTrackerCmd(const std::shared_ptr<CommonModel>& model_, const TrackerPtr& tracker,
                                   const LayerPtr& layer)
    : InsertTrackerCmd(model_, tracker, layer, layer->Trackers().Count())
{
}

} // namespace kesp::ui::common
