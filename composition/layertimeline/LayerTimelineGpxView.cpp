#include "composition/layertimeline/LayerTimelineGpxView.h"

#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/Message.h"
#include "common/SelectionChangedMsg.h"
#include "composition/CompositionModel.h"
#include "composition/layertimeline/LayerBarGpxItem.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/properties/KeyFrame.h"

#include "inspector/TimelinePropertyTreeItemModel.h"
#include "inspector/TreeItem.h"
#include "timeline/TimelineKeyFrameGraphicsItem.h"
#include "timeline/TreeItemTrackGraphicsItem.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGraphicsScene>
#include <QPainter>

#include <boost/any.hpp>

namespace kesp::ui::composition {

LayerTimelineGpxView::LayerTimelineGpxView(QWidget* parent)
    : TreeItemTimelineGraphicsView(parent)
{
    setAcceptDrops(true);
}

LayerTimelineGpxView::~LayerTimelineGpxView() = default;

void LayerTimelineGpxView::ModelChanged(const std::shared_ptr<common::TimelineModel>& oldModel,
                                        const std::shared_ptr<common::TimelineModel>& newModel)
{
    TreeItemTimelineGraphicsView::ModelChanged(oldModel, newModel);
    if (newModel) {
        SetRootItem(newModel->PropertyTreeModel().RootItem());
        SyncBars();
    }
}

double LayerTimelineGpxView::SceneXOfFrame(double frame) const
{
    return ContentItem()->mapToScene(QPointF(frame * UnitsPerFrame, 0)).x();
}

LayerTimelineGpxView::Hit LayerTimelineGpxView::HitTest(const QPoint& pos) const
{
    Hit hit;
    QGraphicsItem* item = itemAt(pos);
    const auto model = Model();
    if (!item || item == ContentItem() || !model)
        return hit;
    if (item->type() == common::TimelineKeyFrameGraphicsItem::Type) {
        hit.dataType = 2300;
        hit.row = model->FindKeyFrameEntry(static_cast<common::TimelineKeyFrameGraphicsItem*>(item)->KeyFrame());
        return hit;
    }
    for (; item; item = item->parentItem()) {
        if (item->type() == common::TreeItemTrackGraphicsItem::Type) {
            hit.row = static_cast<common::TreeItemTrackGraphicsItem*>(item)->Row();
            hit.dataType = hit.row ? hit.row->Kind() : 1000;
            return hit;
        }
    }
    return hit;
}

void LayerTimelineGpxView::drawForeground(QPainter* painter, const QRectF& rect)
{
    TreeItemTimelineGraphicsView::drawForeground(painter, rect);
}

LayerBarGpxItem* LayerTimelineGpxView::BarOf(const std::shared_ptr<ledra::AbstractLayer>& layer) const
{
    const auto model = Model();
    if (!layer || !model)
        return nullptr;
    const common::TreeItemTrackGraphicsItem* row = RowItem(model->ItemForObject(layer->ID()));
    if (!row)
        return nullptr;
    for (QGraphicsItem* child : row->childItems()) {
        if (child->type() >= QGraphicsItem::UserType + 1500 && child->type() <= QGraphicsItem::UserType + 1507)
            return static_cast<LayerBarGpxItem*>(child);
    }
    return nullptr;
}

void LayerTimelineGpxView::SyncBars()
{
    const auto model = std::dynamic_pointer_cast<CompositionModel>(Model());
    const auto root = RootItem();
    if (!model || !root)
        return;
    for (const std::shared_ptr<common::TreeItem>& row : root->Children()) {
        if (row->Kind() < 1500 || row->Kind() > 1507)
            continue;
        common::TreeItemTrackGraphicsItem* rowItem = RowItem(row);
        if (!rowItem)
            continue;
        const auto layer = model->ObjectAs<ledra::AbstractLayer>(row->ID(), 1000);
        if (!layer || BarOf(layer))
            continue;
        auto* bar = new LayerBarGpxItem(layer, this, rowItem);
        bar->CreateHandles();
        bar->Refresh();
        bar->setSelected(CompositionTools::SelectedLayers(*model).count(layer) > 0);
    }
}

bool LayerTimelineGpxView::IsItemInteractive(QGraphicsItem* item)
{
    if (item && item->type() >= QGraphicsItem::UserType + 1500 && item->type() <= QGraphicsItem::UserType + 1507)
        return true;
    return TreeItemTimelineGraphicsView::IsItemInteractive(item);
}

void LayerTimelineGpxView::OnMessage(const common::Message& message)
{
    TreeItemTimelineGraphicsView::OnMessage(message);
    const auto model = std::dynamic_pointer_cast<CompositionModel>(Model());
    if (!model)
        return;
    switch (message.Type()) {
    case common::MsgInsert: SyncBars(); break;
    case common::MsgFieldChange: {
        const auto& change = static_cast<const common::FieldChangeMsg&>(message);
        if (change.type == 1404 || change.type == 1600) {
            // The shot's own fields reach every bar.
            for (const auto& layer : model->Composition()->Layers())
                if (LayerBarGpxItem* bar = BarOf(layer))
                    bar->OnFieldChanged(change.field);
            break;
        }
        if (change.type < 1500 || change.type > 1507)
            break;
        const auto layer = model->ObjectAs<ledra::AbstractLayer>(change.id, 1000);
        if (!layer || layer->ParentCompositionID() != model->ID())
            break;
        if (LayerBarGpxItem* bar = BarOf(layer))
            bar->OnFieldChanged(change.field);
        break;
    }
    case common::MsgSelectionChanged: SelectBarsOfModel(); break;
    default: break;
    }
}

void LayerTimelineGpxView::SelectBarsOfModel()
{
    const auto model = std::dynamic_pointer_cast<CompositionModel>(Model());
    if (!model || !scene())
        return;
    const QSignalBlocker block(scene());
    const auto highlighted = model->SelectionLayers();
    for (const auto& layer : model->Composition()->Layers()) {
        if (LayerBarGpxItem* bar = BarOf(layer)) {
            bar->setSelected(CompositionTools::SelectedLayers(*model).count(layer) > 0);
            bar->SetHighlighted(highlighted.count(layer) > 0);
            bar->update();
        }
    }
}

void LayerTimelineGpxView::SceneSelectionChanged()
{
    const auto model = Model();
    if (!model || !scene())
        return;
    const QSignalBlocker block(scene());
    const common::CommonModel::Observer::BlockGuard quiet(this);
    QHash<int, QList<qvtl::QvID>> selection;
    for (QGraphicsItem* item : scene()->selectedItems()) {
        if (item->type() >= QGraphicsItem::UserType + 1500 && item->type() <= QGraphicsItem::UserType + 1507) {
            if (const auto layer = static_cast<LayerBarGpxItem*>(item)->Layer())
                selection[item->type() - QGraphicsItem::UserType].push_back(layer->ID());
        } else if (item->type() == common::TimelineKeyFrameGraphicsItem::Type) {
            if (const auto keyFrame = static_cast<common::TimelineKeyFrameGraphicsItem*>(item)->KeyFrame()) {
                selection[2300].push_back(keyFrame->ID());
                if (const auto row = model->FindKeyFrameEntry(keyFrame))
                    if (!selection[2111].contains(row->ID()))
                        selection[2111].push_back(row->ID());
            }
        }
    }
    if (selection.contains(2111) && selection[2111].isEmpty())
        selection.remove(2111);
    common::SelectionChangedMsg message(selection, common::TypeNone, qvtl::QvID::Null(), 0, 0);
    model->Notify(message);
}

void LayerTimelineGpxView::dragEnterEvent(QDragEnterEvent* event)
{
    event->ignore();
    emit SignalDragRejected();
}

void LayerTimelineGpxView::dragMoveEvent(QDragMoveEvent* event)
{
    event->ignore();
    emit SignalDragRejected();
}

void LayerTimelineGpxView::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
    emit SignalDragRejected();
}

void LayerTimelineGpxView::dropEvent(QDropEvent* event)
{
    event->ignore();
    emit SignalDragRejected();
}

} // namespace kesp::ui::composition
