/*
 * Draws the layers' bars over the key-frame rows of a timeline and tells what lies under a point.
 * A model change hands the property tree's root to the base view; drawForeground then walks that
 * root's children and finds the track item of each, while HitTest goes the other way, from a
 * graphics item to its tree row. Drags and drops are turned down and reported by signal.
 */
#include "composition/LayerTimelineGpxView.h"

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
    // The root is left unchanged when the new model is null; drawing and hit tests check Model()
    // themselves.
    if (newModel)
        SetRootItem(newModel->PropertyTreeModel().RootItem());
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
    // The content item is the background of the rows, so a hit on it counts as empty space.
    if (!item || item == ContentItem() || !model)
        return hit;
    // Key frames are tested before the walk up the parents, which could otherwise report the row
    // they lie on.
    if (item->type() == common::TimelineKeyFrameGraphicsItem::Type) {
        hit.dataType = 2300;
        hit.row = model->FindKeyFrameEntry(static_cast<common::TimelineKeyFrameGraphicsItem*>(item)->KeyFrame());
        return hit;
    }
    // The item hit may be a child of a track, so its parents are tried until a track is found.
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
    const auto model = Model();
    const auto root = RootItem();
    if (!model || !root)
        return;
    // The layers' bars, on their own rows.
    for (const std::shared_ptr<common::TreeItem>& layer : root->Children()) {
        const common::TreeItemTrackGraphicsItem* row = RowItem(layer);
        if (!row || !row->isVisible())
            continue;
        try {
            const auto times = model->ObjectTimeRange(layer->ID());
            const double top = row->scenePos().y();
            // The bar is inset by 2 at the top and bottom: a row at y 40 with height 24 is filled
            // from 42 to 62.
            painter->fillRect(QRectF(SceneXOfFrame(times.startFrame), top + 2,
                                     SceneXOfFrame(times.endFrame) - SceneXOfFrame(times.startFrame),
                                     row->Height() - 4),
                              QColor(70, 96, 130));
        } catch (const boost::bad_any_cast&) {
        }
    }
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
