#include "timeline/TimebarGraphicsView.h"

#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace kesp::ui::common {

namespace {
constexpr int kCacheStripHeight = 3;
}

TimebarGraphicsView::TimebarGraphicsView(QWidget* parent)
    : AbstractTimelineGpxView(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

TimebarGraphicsView::~TimebarGraphicsView() = default;

bool TimebarGraphicsView::IsOwnTimeline(const qvtl::QvID& timelineID) const
{
    const auto model = Model();
    return model && model->ID() == timelineID;
}

void TimebarGraphicsView::OnCacheFramesFound(const qvtl::QvID& timelineID, const ledra::FrameBlockList& frameBlocks)
{
    if (!IsOwnTimeline(timelineID))
        return;
    m_cached = frameBlocks;
    RepaintCacheStrip();
}

void TimebarGraphicsView::OnCacheFrameInserted(const qvtl::QvID& timelineID, int frame)
{
    if (!IsOwnTimeline(timelineID))
        return;
    m_cached.AddBlock(frame, 1);
    RepaintCacheStrip();
}

void TimebarGraphicsView::OnCacheFramesRemoved(const qvtl::QvID& timelineID, const ledra::FrameBlockList& frameBlocks)
{
    if (!IsOwnTimeline(timelineID))
        return;
    m_cached = m_cached.Difference(frameBlocks);
    RepaintCacheStrip();
}

void TimebarGraphicsView::OnCacheFramesCleared(const qvtl::QvID& timelineID)
{
    if (!IsOwnTimeline(timelineID))
        return;
    m_cached = ledra::FrameBlockList();
    RepaintCacheStrip();
}

void TimebarGraphicsView::RepaintCacheStrip()
{
    ++m_stripRepaints;
    const QRectF strip(0, sceneRect().height() - kCacheStripHeight, sceneRect().width(), kCacheStripHeight);
    invalidateScene(strip, QGraphicsScene::BackgroundLayer);
}

void TimebarGraphicsView::Relayout() { AbstractTimelineGpxView::Relayout(); }

void TimebarGraphicsView::drawBackground(QPainter* painter, const QRectF& rect)
{
    painter->fillRect(rect, QColor(30, 30, 30));
    const double ppf = PixelsPerFrame();
    // A tick every frame when they are 8 pixels apart or more, else every power of ten that is.
    int step = 1;
    while (step * ppf < 8.0)
        step *= 10;
    const int first = std::max(0, static_cast<int>(rect.left() / ppf) / step * step);
    const int last = std::min(FrameCount(), static_cast<int>(rect.right() / ppf) + 1);
    painter->setPen(QColor(90, 90, 90));
    const double height = sceneRect().height();
    for (int frame = first; frame <= last; frame += step) {
        const double x = FrameToX(frame);
        const bool major = frame % (step * 10) == 0;
        painter->drawLine(QPointF(x, height - (major ? 10 : 5)), QPointF(x, height));
    }
    const double top = height - kCacheStripHeight;
    for (const ledra::FrameBlock& block : m_cached.Blocks()) {
        painter->fillRect(QRectF(FrameToX(block.start), top, FrameToX(block.count), kCacheStripHeight),
                          QColor(60, 200, 90));
    }
}

void TimebarGraphicsView::MovePlayheadTo(const QPoint& viewportPos)
{
    if (const auto model = Model())
        model->SetPlayheadFrame(XToFrame(mapToScene(viewportPos).x()), false);
}

void TimebarGraphicsView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        MovePlayheadTo(event->pos());
        event->accept();
        return;
    }
    AbstractTimelineGpxView::mousePressEvent(event);
}

void TimebarGraphicsView::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton) {
        MovePlayheadTo(event->pos());
        event->accept();
        return;
    }
    AbstractTimelineGpxView::mouseMoveEvent(event);
}

} // namespace kesp::ui::common
