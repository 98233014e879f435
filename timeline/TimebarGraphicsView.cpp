#include "timeline/TimebarGraphicsView.h"

#include "common/FieldChangeMsg.h"
#include "common/Message.h"
#include "engines/ledra/core/TimeCode.h"
#include "timeline/TimelineModelFollower.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace kesp::ui::common {

namespace {
constexpr int kCacheStripHeight = 3;
constexpr int kTimebarOptions = AutoScrollingGpxView::EdgeMargins | AutoScrollingGpxView::HorizontalAutoScroll
    | AutoScrollingGpxView::VerticalAutoScroll;
} // namespace

TimebarGraphicsView::TimebarGraphicsView(QWidget* parent)
    : AbstractTimelineGpxView(kTimebarOptions, parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetContentItem();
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
    viewport()->update(QRect(0, viewport()->height() - kCacheStripHeight, viewport()->width(), kCacheStripHeight));
}

void TimebarGraphicsView::SetPlayhead(int frame)
{
    const int clamped = std::max(0, std::min(frame, FrameCount() - 1));
    AbstractTimelineGpxView::SetPlayhead(clamped);
    // A playhead that left the visible part is brought back to the nearer edge.
    QScrollBar* bar = horizontalScrollBar();
    const int left = static_cast<int>(ViewXOfFrame(clamped));
    const int right = static_cast<int>(ViewXOfFrame(clamped + 1));
    const int width = viewport()->width();
    if (left >= width)
        bar->setValue(bar->value() + left);
    else if (left < 0)
        bar->setValue(bar->value() + right - width);
}

QString TimebarGraphicsView::RulerLabel(int frame) const
{
    if (TimeFormat() == 1001)
        return QString::number(frame);
    return QString::fromStdString(ledra::TimeCode::FromFrame(frame, FrameRate()).ToString());
}

int TimebarGraphicsView::TickSpacing() const
{
    const double rate = FrameRate();
    return std::max(1, std::isfinite(rate) ? static_cast<int>(std::lround(rate)) : 1);
}

void TimebarGraphicsView::ModelChanged(const std::shared_ptr<TimelineModel>&,
                                       const std::shared_ptr<TimelineModel>& newModel)
{
    if (newModel)
        ApplyTimelineModel(*this, *newModel);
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
    const TimelineField kind = ApplyTimelineField(*this, *model, static_cast<const FieldChangeMsg&>(message).field);
    // Read after the move: only a navigation that holds the model busy centres the bar.
    if (kind == TimelineField::Playhead && model->IsBusy())
        CenterOnPlayhead();
}

void TimebarGraphicsView::drawBackground(QPainter* painter, const QRectF& rect)
{
    painter->fillRect(rect, QColor(30, 30, 30));
    AbstractTimelineGpxView::drawBackground(painter, rect);
    painter->save();
    painter->resetTransform();
    const double ppf = HorizontalScale() * UnitsPerFrame;
    const int count = std::max(0, FrameCount());
    const int height = viewport()->height();
    const int width = viewport()->width();
    // A tick every frame when they are 8 pixels apart or more, else every power of ten that is.
    int step = 1;
    while (step * ppf < 8.0 && step < (1 << 24))
        step *= 10;
    const auto firstShown = [&](int every) { return std::max(0, FrameAtViewX(0) / every * every); };
    const int last = std::min(count, FrameAtViewX(width) + 1);
    painter->setPen(QColor(90, 90, 90));
    for (int frame = firstShown(step); frame <= last; frame += step) {
        const double x = ViewXOfFrame(frame);
        const bool major = frame % (step * 10) == 0;
        painter->drawLine(QPointF(x, height - (major ? 10 : 5)), QPointF(x, height));
    }
    painter->setPen(QColor(150, 150, 150));
    int labelStep = TickSpacing();
    while (labelStep * ppf < 60.0 && labelStep < (1 << 24))
        labelStep *= 2;
    for (int frame = firstShown(labelStep); frame <= last; frame += labelStep)
        painter->drawText(QPointF(ViewXOfFrame(frame) + 2, height - 12), RulerLabel(frame));
    const int top = height - kCacheStripHeight;
    for (const ledra::FrameBlock& block : m_cached.Blocks()) {
        const double x0 = ViewXOfFrame(block.start);
        painter->fillRect(QRectF(x0, top, ViewXOfFrame(block.start + block.count) - x0, kCacheStripHeight),
                          QColor(60, 200, 90));
    }
    painter->restore();
}

void TimebarGraphicsView::DrawPlayhead(QPainter* painter, bool snapped)
{
    const int x = static_cast<int>(ViewXOfFrame(Playhead()));
    painter->fillRect(QRect(x - 2, 0, 5, viewport()->height()), snapped ? PlayheadSnapColor() : PlayheadColor());
}

void TimebarGraphicsView::MovePlayheadTo(const QPoint& viewportPos)
{
    const auto model = Model();
    if (!model || FrameCount() <= 0)
        return;
    const int frame = std::clamp(FrameAtViewX(viewportPos.x()), 0, FrameCount() - 1);
    model->SetPlayheadFrame(frame, false);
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
    if (message.Type() == MsgFieldChange
        && TimelineFieldOf(static_cast<const FieldChangeMsg&>(message).field) == TimelineField::InOut)
        return;
    TimebarGraphicsView::OnMessage(message);
}

} // namespace kesp::ui::common
