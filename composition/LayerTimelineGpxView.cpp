#include "composition/LayerTimelineGpxView.h"

#include "common/FieldChangeMsg.h"
#include "common/Message.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "inspector/PropertyTree.h"
#include "inspector/TreeItem.h"
#include "timeline/TimelineModelFollower.h"
#include "timeline/TimelineTime.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QPainter>
#include <QPolygonF>
#include <QScrollBar>

#include <boost/any.hpp>

#include <algorithm>
#include <cmath>
#include <set>

namespace kesp::ui::composition {

namespace {
constexpr int kLayerTimelineOptions = common::AutoScrollingGpxView::EdgeMargins
    | common::AutoScrollingGpxView::RubberBandSelection | common::AutoScrollingGpxView::MiddleButtonPan
    | common::AutoScrollingGpxView::HorizontalAutoScroll | common::AutoScrollingGpxView::VerticalAutoScroll;
} // namespace

LayerTimelineGpxView::LayerTimelineGpxView(QWidget* parent)
    : AbstractTimelineGpxView(kLayerTimelineOptions, parent)
{
    setAcceptDrops(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetContentItem();
    Relayout();
}

void LayerTimelineGpxView::OnMessage(const common::Message& message)
{
    if (message.Type() != common::MsgFieldChange)
        return;
    const auto model = Model();
    const auto& change = static_cast<const common::FieldChangeMsg&>(message);
    if (!model || change.id != model->ID())
        return;
    if (common::ApplyTimelineField(*this, *model, change.field) == common::TimelineField::Length)
        Relayout();
}

void LayerTimelineGpxView::ModelChanged(const std::shared_ptr<common::TimelineModel>&,
                                        const std::shared_ptr<common::TimelineModel>& newModel)
{
    if (newModel)
        common::ApplyTimelineModel(*this, *newModel);
    Relayout();
}

void LayerTimelineGpxView::Relayout()
{
    QRectF r = ContentItem()->rect();
    r.setHeight(std::max<double>(ContentHeight(), viewport()->height()));
    ContentItem()->setRect(r);
    UpdateSceneRect();
}

void LayerTimelineGpxView::resizeEvent(QResizeEvent* event)
{
    AbstractTimelineGpxView::resizeEvent(event);
    Relayout();
}

double LayerTimelineGpxView::SceneXOfFrame(double frame) const
{
    return ContentItem()->mapToScene(QPointF(frame * UnitsPerFrame, 0)).x();
}

LayerTimelineGpxView::~LayerTimelineGpxView() = default;

void LayerTimelineGpxView::SetPropertyTree(common::PropertyTree* tree)
{
    m_tree = tree;
    if (!tree)
        return;
    connect(tree->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        Relayout();
        ThrottledUpdate();
    });
    Relayout();
}

double LayerTimelineGpxView::ContentHeight() const
{
    if (!m_tree)
        return viewport()->height();
    return m_tree->verticalScrollBar()->maximum() + m_tree->viewport()->height();
}

int LayerTimelineGpxView::TreeY(int y) const
{
    if (!m_tree)
        return y;
    return y + verticalScrollBar()->value() - m_tree->verticalScrollBar()->value();
}

std::vector<int> LayerTimelineGpxView::KeyFrameFramesOf(const std::shared_ptr<common::TreeItem>& row) const
{
    std::vector<int> frames;
    const auto model = Model();
    if (!model || !row)
        return frames;
    int startFrame = 0;
    try {
        startFrame = model->ObjectTimeRange(row->ID()).startFrame;
    } catch (const boost::bad_any_cast&) {
        startFrame = 0;
    }
    const double rate = model->Settings().FrameRate();
    std::set<int> unique;
    // A layer's row sums up the rows below it.
    const bool summary = row->RowKindOf() == common::TreeItem::RowObject;
    std::vector<std::shared_ptr<common::TreeItem>> pending{row};
    while (!pending.empty()) {
        const auto each = pending.back();
        pending.pop_back();
        for (const int time : model->KeyFrameTimes(each->Key()))
            unique.insert(timeline::FrameNearestTime(time, startFrame, rate));
        if (summary)
            pending.insert(pending.end(), each->Children().begin(), each->Children().end());
    }
    frames.assign(unique.begin(), unique.end());
    return frames;
}

LayerTimelineGpxView::Hit LayerTimelineGpxView::HitTest(const QPoint& pos) const
{
    Hit hit;
    if (!m_tree)
        return hit;
    const QModelIndex index = m_tree->indexAt(QPoint(1, TreeY(pos.y())));
    if (!index.isValid())
        return hit;
    hit.row = m_tree->ItemFromIndex(index.siblingAtColumn(0));
    if (!hit.row)
        return hit;
    hit.dataType = hit.row->Kind();
    const double x = mapToScene(pos).x();
    for (const int frame : KeyFrameFramesOf(hit.row)) {
        if (std::abs(SceneXOfFrame(frame) - x) <= KeyFrameHitRadius) {
            hit.dataType = 2300;
            break;
        }
    }
    return hit;
}

void LayerTimelineGpxView::drawBackground(QPainter* painter, const QRectF& rect)
{
    painter->fillRect(rect, QColor(30, 30, 30));
    if (!m_tree)
        return;
    const auto model = Model();
    // Scene y is the tree's content y.
    int y = 0;
    const int height = m_tree->viewport()->height();
    while (y < height) {
        const QModelIndex index = m_tree->indexAt(QPoint(1, y));
        if (!index.isValid())
            break;
        const QRect row = m_tree->visualRect(index);
        const QRectF band(rect.left(), row.top() + m_tree->verticalScrollBar()->value(), rect.width(), row.height());
        const auto item = m_tree->ItemFromIndex(index.siblingAtColumn(0));
        painter->setPen(QColor(40, 40, 40));
        painter->drawLine(band.bottomLeft(), band.bottomRight());
        if (item && model && item->RowKindOf() == common::TreeItem::RowObject && !item->Parent()->Parent()) {
            try {
                const auto times = model->ObjectTimeRange(item->ID());
                painter->fillRect(QRectF(SceneXOfFrame(times.startFrame), band.top() + 2,
                                         SceneXOfFrame(times.endFrame) - SceneXOfFrame(times.startFrame),
                                         band.height() - 4),
                                  QColor(70, 96, 130));
            } catch (const boost::bad_any_cast&) {
            }
        }
        if (item) {
            painter->setBrush(QColor(204, 204, 204));
            painter->setPen(Qt::NoPen);
            for (const int frame : KeyFrameFramesOf(item)) {
                const QPointF centre(SceneXOfFrame(frame), band.center().y());
                painter->drawPolygon(QPolygonF({centre + QPointF(0, -4), centre + QPointF(4, 0), centre + QPointF(0, 4),
                                                centre + QPointF(-4, 0)}));
            }
            painter->setBrush(Qt::NoBrush);
        }
        y = row.bottom() + 1;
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
