#include "timeline/TimebarGraphicsView.h"

#include "common/FieldChangeMsg.h"
#include "common/Message.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/TimeCode.h"

#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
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

void TimebarGraphicsView::Relayout()
{
    AbstractTimelineGpxView::Relayout();
    // The playhead stays on the frame the bar shows, within the new length.
    m_playhead = std::max(0, std::min(m_playhead, FrameCount() - 1));
    PlacePlayheadAt(m_playhead);
}

void TimebarGraphicsView::SetInOutPoints(int in, int out)
{
    m_in = in;
    m_out = out;
    viewport()->update();
}

void TimebarGraphicsView::SetPlayhead(int frame)
{
    m_playhead = std::max(0, std::min(frame, FrameCount() - 1));
    PlacePlayheadAt(m_playhead);
    // A playhead that left the visible part is brought back to the nearer edge.
    QScrollBar* bar = horizontalScrollBar();
    const int left = static_cast<int>(std::lround(FrameToX(m_playhead)));
    const int right = static_cast<int>(std::lround(FrameToX(m_playhead + 1)));
    const int width = viewport()->width();
    if (left >= bar->value() + width)
        bar->setValue(left);
    else if (left < bar->value())
        bar->setValue(right - width);
}

QString TimebarGraphicsView::RulerLabel(int frame) const
{
    if (m_timeFormat == 1001)
        return QString::number(frame);
    return QString::fromStdString(ledra::TimeCode::FromFrame(frame, m_frameRate).ToString());
}

int TimebarGraphicsView::TickSpacing() const { return std::max(1, static_cast<int>(std::lround(m_frameRate))); }

void TimebarGraphicsView::ModelChanged(const std::shared_ptr<TimelineModel>& oldModel,
                                       const std::shared_ptr<TimelineModel>& newModel)
{
    AbstractTimelineGpxView::ModelChanged(oldModel, newModel);
    if (!newModel)
        return;
    m_frameRate = newModel->Settings().FrameRate();
    m_length = static_cast<int>(newModel->Settings().FrameCount());
    m_timeFormat = newModel->TimeDisplayFormat();
    SetInOutPoints(newModel->InPoint(), newModel->OutPoint());
    SetPlayhead(newModel->PlayheadFrame());
}

void TimebarGraphicsView::OnMessage(const Message& message)
{
    // Answers the model posts to what this handler does are not handled again; a block already
    // set by the caller stays set.
    const CommonModel::Observer::BlockGuard block(this);
    if (message.Type() != MsgFieldChange)
        return;
    const auto model = Model();
    if (!model)
        return;
    switch (static_cast<const FieldChangeMsg&>(message).field) {
    case 1201:
    case 1202:
    case 2607:
    case 2608: SetInOutPoints(model->InPoint(), model->OutPoint()); break;
    case 1203:
    case 5550:
    case 2609:
    case 5551:
        SetPlayhead(model->PlayheadFrame());
        // Read after the move: only a navigation that holds the model busy centres the bar.
        if (model->IsBusy())
            CenterOnPlayhead();
        break;
    case 1204:
    case 2604: m_frameRate = model->Settings().FrameRate(); break;
    case 1205:
    case 2601:
        m_length = static_cast<int>(model->Settings().FrameCount());
        Relayout();
        break;
    case 1210:
    case 2618:
        m_timeFormat = model->TimeDisplayFormat();
        viewport()->update();
        break;
    default: break;
    }
}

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
    if (m_out > m_in) {
        painter->fillRect(QRectF(FrameToX(m_in), 0, FrameToX(m_out) - FrameToX(m_in), 4), QColor(110, 140, 190));
    }
    painter->setPen(QColor(150, 150, 150));
    int labelStep = TickSpacing();
    while (labelStep * ppf < 60.0 && labelStep < (1 << 24))
        labelStep *= 2;
    const int firstLabel = std::max(0, static_cast<int>(rect.left() / ppf) / labelStep * labelStep);
    for (int frame = firstLabel; frame <= last; frame += labelStep)
        painter->drawText(QPointF(FrameToX(frame) + 2, height - 12), RulerLabel(frame));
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

ControlPanelTimebarGraphicsView::ControlPanelTimebarGraphicsView(QWidget* parent)
    : TimebarGraphicsView(parent)
{
}

void ControlPanelTimebarGraphicsView::OnMessage(const Message& message)
{
    const CommonModel::Observer::BlockGuard block(this);
    if (message.Type() == MsgFieldChange) {
        const int field = static_cast<const FieldChangeMsg&>(message).field;
        if (field == 1201 || field == 1202 || field == 2607 || field == 2608)
            return;
    }
    TimebarGraphicsView::OnMessage(message);
}

} // namespace kesp::ui::common
