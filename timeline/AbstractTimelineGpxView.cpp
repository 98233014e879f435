#include "timeline/AbstractTimelineGpxView.h"

#include "common/DataField.h"
#include "common/FieldChangeMsg.h"
#include "common/Message.h"
#include "engines/kivo/ViewScroller.h"
#include "engines/ledra/core/AudioVideoSettings.h"

#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace kesp::ui::common {

namespace {

// A left-button copy of a middle-button event, for the view's own hand drag.
QMouseEvent AsLeftButton(const QMouseEvent& event, bool released)
{
    return QMouseEvent(event.type(), event.localPos(), event.windowPos(), event.screenPos(), Qt::LeftButton,
                       released ? Qt::NoButton : Qt::LeftButton, event.modifiers());
}

} // namespace

AutoScrollingGpxView::AutoScrollingGpxView(QWidget* parent)
    : QGraphicsView(parent)
    , m_scroller(new kivo::ViewScroller(this))
{
    m_scroller->SetScrollArea(this);
}

AutoScrollingGpxView::~AutoScrollingGpxView() = default;

void AutoScrollingGpxView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton && !m_ownHandDrag) {
        m_ownHandDrag = true;
        emit DragModeChanged(QGraphicsView::ScrollHandDrag);
        QMouseEvent left = AsLeftButton(*event, false);
        QGraphicsView::mousePressEvent(&left);
        return;
    }
    QGraphicsView::mousePressEvent(event);
}

void AutoScrollingGpxView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_ownHandDrag) {
        QMouseEvent left = AsLeftButton(*event, false);
        QGraphicsView::mouseMoveEvent(&left);
        return;
    }
    QGraphicsView::mouseMoveEvent(event);
}

void AutoScrollingGpxView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_ownHandDrag && event->button() == Qt::MiddleButton) {
        QMouseEvent left = AsLeftButton(*event, true);
        QGraphicsView::mouseReleaseEvent(&left);
        m_ownHandDrag = false;
        emit DragModeChanged(QGraphicsView::NoDrag);
        return;
    }
    QGraphicsView::mouseReleaseEvent(event);
}

double AbstractTimelineGpxView::PixelsPerFrameAt(double power)
{
    // From a quarter of a pixel per frame to 40 pixels per frame.
    return 0.25 * std::pow(160.0, std::clamp(power, 0.0, 1.0));
}

AbstractTimelineGpxView::AbstractTimelineGpxView(QWidget* parent)
    : AutoScrollingGpxView(parent)
    , m_scene(new QGraphicsScene(this))
{
    setScene(m_scene);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    m_playhead = m_scene->addLine(0, 0, 0, 1, QPen(QColor(18, 176, 255)));
    m_playhead->setZValue(1000);
    m_throttle.setSingleShot(true);
    m_throttle.setInterval(16);
    connect(&m_throttle, &QTimer::timeout, this, [this] {
        if (m_repaintEnabled)
            viewport()->update();
    });
    Relayout();
}

AbstractTimelineGpxView::~AbstractTimelineGpxView() = default;

void AbstractTimelineGpxView::SetScalePower(double power, bool scrollToPlayhead)
{
    if (std::isnan(power))
        return;
    m_scalePower = std::clamp(power, 0.0, 1.0);
    Relayout();
    if (scrollToPlayhead)
        CenterOnPlayhead();
    emit ScaleValueDidChange(m_scalePower, FrameCount() > 0);
}

double AbstractTimelineGpxView::PixelsPerFrame() const { return PixelsPerFrameAt(m_scalePower); }

double AbstractTimelineGpxView::FrameToX(double frame) const { return frame * PixelsPerFrame(); }

int AbstractTimelineGpxView::XToFrame(double x) const
{
    const int frame = static_cast<int>(std::floor(x / PixelsPerFrame()));
    return std::clamp(frame, 0, std::max(0, FrameCount() - 1));
}

void AbstractTimelineGpxView::SetScrollPosition(int x)
{
    m_syncing = true;
    horizontalScrollBar()->setValue(x);
    m_syncing = false;
}

void AbstractTimelineGpxView::SetVerticalScrollPosition(int y)
{
    if (m_scrollLocked)
        return;
    m_syncing = true;
    verticalScrollBar()->setValue(y);
    m_syncing = false;
}

std::pair<int, int> AbstractTimelineGpxView::VisibleFrameRange() const
{
    const QRectF shown = mapToScene(viewport()->rect()).boundingRect();
    return {XToFrame(std::max(0.0, shown.left())), XToFrame(std::max(0.0, shown.right()))};
}

void AbstractTimelineGpxView::CenterOnPlayhead()
{
    if (m_playhead)
        centerOn(m_playhead);
}

void AbstractTimelineGpxView::ThrottledUpdate()
{
    if (m_repaintEnabled && !m_throttle.isActive())
        m_throttle.start();
}

void AbstractTimelineGpxView::ShowDropIndicator(int y)
{
    m_dropIndicatorShown = true;
    m_dropIndicatorY = y;
    viewport()->update();
}

void AbstractTimelineGpxView::FlushPendingUpdates()
{
    if (!m_dropIndicatorShown)
        return;
    m_dropIndicatorShown = false;
    viewport()->update();
}

void AbstractTimelineGpxView::SetPlayheadSnapped(bool snapped)
{
    m_playheadSnapped = snapped;
    m_playhead->setPen(QPen(snapped ? QColor(255, 200, 40) : QColor(18, 176, 255), snapped ? 2 : 1));
}

void AbstractTimelineGpxView::SetSnapStates(const SnapState& start, const SnapState& end)
{
    m_startSnap = start;
    m_endSnap = end;
}

void AbstractTimelineGpxView::OnMessage(const Message& message)
{
    if (message.Type() != MsgFieldChange)
        return;
    const auto& change = static_cast<const FieldChangeMsg&>(message);
    const auto model = Model();
    if (!model || change.id != model->ID())
        return;
    if (change.field == FieldCompositeShotCTI)
        PlacePlayhead();
    else if (change.field == FieldCompositeShotDuration)
        Relayout();
}

void AbstractTimelineGpxView::ModelChanged(const std::shared_ptr<TimelineModel>&, const std::shared_ptr<TimelineModel>&)
{
    Relayout();
}

double AbstractTimelineGpxView::ContentHeight() const { return viewport()->height(); }

void AbstractTimelineGpxView::Relayout()
{
    const double width = std::max(1.0, FrameToX(FrameCount()));
    const double height = std::max<double>(ContentHeight(), viewport()->height());
    m_scene->setSceneRect(0, 0, width, height);
    PlacePlayhead();
}

int AbstractTimelineGpxView::FrameCount() const
{
    const auto model = Model();
    return model ? static_cast<int>(model->Settings().FrameCount()) : 0;
}

void AbstractTimelineGpxView::PlacePlayhead()
{
    const auto model = Model();
    PlacePlayheadAt(model ? model->PlayheadFrame() : 0);
}

void AbstractTimelineGpxView::PlacePlayheadAt(int frame)
{
    const int clamped = std::max(0, std::min(frame, FrameCount() - 1));
    const double x = FrameToX(clamped);
    m_playhead->setLine(x, 0, x, m_scene->sceneRect().height());
    ThrottledUpdate();
}

void AbstractTimelineGpxView::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    if (m_syncing)
        return;
    if (dx != 0)
        emit SignalScrolledX(horizontalScrollBar()->value());
    if (dy != 0)
        emit SignalScrolledY(verticalScrollBar()->value());
}

void AbstractTimelineGpxView::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        if (event->angleDelta().y() > 0)
            emit IncrementScale();
        else if (event->angleDelta().y() < 0)
            emit DecrementScale();
        event->accept();
        return;
    }
    QGraphicsView::wheelEvent(event);
}

void AbstractTimelineGpxView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    Relayout();
}

void AbstractTimelineGpxView::drawForeground(QPainter* painter, const QRectF& rect)
{
    QGraphicsView::drawForeground(painter, rect);
    if (!m_dropIndicatorShown)
        return;
    painter->save();
    painter->resetTransform();
    painter->fillRect(QRect(0, m_dropIndicatorY - 1, viewport()->width(), 2), QColor(18, 176, 255));
    painter->restore();
}

} // namespace kesp::ui::common
