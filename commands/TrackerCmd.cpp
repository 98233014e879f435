#include "commands/TrackerCmd.h"

#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/InsertMsg.h"
#include "common/RemoveMsg.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/tracking/Tracker.h"

namespace kesp::ui::common {

TrackerCmd::TrackerCmd(const std::shared_ptr<CommonModel>& model_, const TrackerPtr& tracker, const LayerPtr& layer,
                       QUndoCommand* parent)
    : TrackerCmd(model_, tracker, layer, 0, QString(), parent)
{
}

TrackerCmd::TrackerCmd(const std::shared_ptr<CommonModel>& model_, const TrackerPtr& tracker, const LayerPtr& layer,
                       std::size_t index_, const QString& text, QUndoCommand* parent)
    : ListItemCmdT(model_, tracker, layer, index_, text, parent)
{
}

void TrackerCmd::InsertIntoLayer(const TrackerPtr& tracker, const LayerPtr& layer, std::size_t index,
                                 const std::shared_ptr<CommonModel>& model)
{
    layer->Trackers().Insert(index, tracker);
    tracker->SetParentLayerID(layer->ID());
    if (!model)
        return;
    InsertMsg message(TypeTracker, boost::any(tracker), layer->ID(), index);
    model->Notify(message);
}

void TrackerCmd::RemoveFromLayer(const TrackerPtr& tracker, const LayerPtr& layer,
                                 const std::shared_ptr<CommonModel>& model)
{
    const std::size_t position = layer->Trackers().IndexOf(tracker);
    if (position == ledra::AbstractLayer::TrackerList::npos)
        return;
    layer->Trackers().Erase(position);
    if (model) {
        RemoveMsg message(TypeTracker, boost::any(tracker), layer->ID(), position, 0);
        model->Notify(message);
    }
    tracker->SetParentLayerID(qvtl::QvID::Null());
}

} // namespace kesp::ui::common
