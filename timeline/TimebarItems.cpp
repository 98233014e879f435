/*
 * Paints a timebar's ruler and supplies the draggable in/out range and playhead that lie over it.
 * Horizontal positions are frames times kUnits, and the ruler asks its view for rate and time
 * format at each paint, so a change of either needs just a repaint. For the draggable items, the
 * Constrain methods limit a proposed frame, and the Changed and Committed methods turn the result
 * into signals. Nothing here writes to a timeline model; that is left to whoever receives the
 * signals.
 */
#include "timeline/TimebarItems.h"

#include "engines/ledra/core/TimeCode.h"
#include "timeline/AbstractTimebarGpxView.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kesp::ui::common {

namespace {

constexpr double kUnits = AbstractTimelineGpxView::UnitsPerFrame;

} // namespace

// --- TimebarRulerItem --------------------------------------------------------------------------

TimebarRulerItem::TimebarRulerItem(AbstractTimebarGpxView* view)
    : QGraphicsRectItem(0, 0, 0, 30)
    , m_view(view)
{
}

// Tests made through this method miss the ruler, whatever the path or mode, so it does not count
// as a hit behind the items above it.
bool TimebarRulerItem::collidesWithPath(const QPainterPath&, Qt::ItemSelectionMode) const { return false; }

int TimebarRulerItem::TickStep(double scale, double frameRate)
{
    const int fps = std::isfinite(frameRate) ? qRound(frameRate) : 0;
    // A rate that rounds to 0 makes every step but the first 0: the 5-frame step alone.
    if (fps <= 0)
        return 200;
    const std::array<int, 8> steps = {200,        fps * 40,    fps * 200,   fps * 600,
                                      fps * 2400, fps * 12000, fps * 36000, fps * 144000};
    // Takes the first step wider than 90 after scaling, so labels have room. At 24 fps and scale
    // 0.1, 200 gives 20 and is passed over, while 24 * 40 = 960 gives 96 and is chosen. Zoomed out
    // past the whole table, the largest step is used.
    for (const int step : steps) {
        if (step * scale > 90)
            return step;
    }
    return steps.back();
}

// The count follows the remainder of the rounded rate by 5, except for the 200 step, which is five
// frames and gets one tick per frame. 30 fps leaves 0 and gives 5; 24 fps leaves 4 and gives 6, so
// a 960 step has ticks 160 apart. Adding 5 before the second remainder keeps a negative rate in 0
// to 4.
int TimebarRulerItem::MinorTickCount(int step, double frameRate)
{
    if (step == 200)
        return 5;
    const int fps = std::isfinite(frameRate) ? qRound(frameRate) : 0;
    switch (((fps % 5) + 5) % 5) {
    case 0: return 5;
    case 1:
    case 2: return 4;
    default: return 6;
    }
}

// Frame 0 reads "0" in every format. An empty result means no label, and paint skips it; that
// happens for a time code without a positive rate and for an unknown format.
QString TimebarRulerItem::Label(int frame, int timeFormat, double frameRate)
{
    if (frame == 0)
        return QStringLiteral("0");
    if (timeFormat == 1000)
        return frameRate > 0 ? QString::fromStdString(ledra::TimeCode::FromFrame(frame, frameRate).ToString())
                             : QString();
    if (timeFormat == 1001)
        return QString::number(frame);
    return QString();
}

void TimebarRulerItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!m_view)
        return;
    painter->save();
    QWidget* viewport = m_view->viewport();
    // The viewport's corners are mapped into item coordinates so that just the visible stretch is
    // drawn, however long the timeline is.
    const QPointF topLeft = mapFromScene(m_view->mapToScene(QPoint(0, 0)));
    const QPointF bottomRight = mapFromScene(m_view->mapToScene(QPoint(viewport->width(), viewport->height() + 1)));
    const QRectF visible = QRectF(topLeft, bottomRight).normalized();
    painter->setClipRect(visible, Qt::ReplaceClip);
    const double s = sceneTransform().m11();
    painter->fillRect(visible, backgroundColor);

    const double rate = m_view->FrameRate();
    const int step = TickStep(s, rate);
    const int count = MinorTickCount(step, rate);
    const int majorLength = static_cast<int>(visible.height() * majorTickRatio);
    const int minorLength = static_cast<int>(visible.height() * minorTickRatio);
    // Rounding outwards includes the major tick left of the view, whose minor ticks may be
    // visible. With x 1000, width 2000 and step 960, i runs from 1 to 4.
    const long long first = static_cast<long long>(std::floor(visible.x() / step));
    const long long last = static_cast<long long>(std::ceil((visible.x() + visible.width()) / step));
    QPen major(majorColor);
    // Cosmetic pens keep their line width when the ruler is scaled horizontally.
    major.setCosmetic(true);
    QPen minor(minorColor);
    minor.setCosmetic(true);
    for (long long i = first; i <= last; ++i) {
        const double x = static_cast<double>(i) * step;
        painter->setPen(major);
        painter->drawLine(QPointF(x, 0), QPointF(x, majorLength));
        painter->setPen(minor);
        // Starts at 1 because position 0 is the major tick, so a count of 5 draws four minor
        // ticks.
        for (int j = 1; j < count; ++j) {
            const int mx = static_cast<int>(static_cast<double>(step) / count * j + x);
            painter->drawLine(QPointF(mx, 0), QPointF(mx, minorLength));
        }
    }

    // Labels in device pixels, skipped where they would overlap the one drawn before.
    const QFontMetrics metrics(m_view->font());
    const QTransform toDevice = painter->transform();
    // Starts as a null rectangle, which intersects nothing, so the first label is not skipped. It
    // changes only when a label is drawn; a skipped one does not block the next.
    QRectF lastLabelRect;
    painter->setPen(labelColor);
    painter->setFont(m_view->font());
    for (long long i = first; i <= last; ++i) {
        const double x = static_cast<double>(i) * step;
        const QString text = Label(qRound(x / kUnits), m_view->TimeFormat(), rate);
        if (text.isEmpty())
            continue;
        QRectF rect = metrics.boundingRect(text);
        // Pads both sides, so neighbouring labels keep a gap between their texts.
        rect.adjust(-5, 0, 5, 0);
        const QPointF centre =
            toDevice.map(QPointF(x, static_cast<int>(visible.height() * 0.5 - metrics.height() * 0.25)));
        rect.moveCenter(centre);
        if (rect.intersects(lastLabelRect))
            continue;
        painter->save();
        // The position is already in device pixels, and without the reset the horizontal scale
        // would be applied again and stretch the text.
        painter->resetTransform();
        painter->drawText(rect, Qt::AlignCenter, text);
        painter->restore();
        lastLabelRect = rect;
    }

    painter->setRenderHint(QPainter::Antialiasing, false);
    const int markY = static_cast<int>(visible.y() + visible.height() - 3);
    // A block covers its start up to, but not including, start + count: start 10 and count 5 end
    // where frame 15 begins.
    for (const ledra::FrameBlock& block : cachedFrames.Blocks())
        painter->fillRect(QRectF(block.start * kUnits, markY, block.count * kUnits, 2), QBrush(cacheColor));
    painter->restore();
}

// --- TimebarInOutMarker ------------------------------------------------------------------------

TimebarInOutMarker::TimebarInOutMarker(AbstractTimelineGpxView* view, int options, QGraphicsItem* parent)
    : AbstractTrackObject(view, options, parent)
{
    setZValue(50000);
}

// Reaches 5 to the left of the in point and ends at the out point: ten frames that scale to 40
// give a width of 45, from -5 to 40. Without a parent the height is 0.
QRectF TimebarInOutMarker::boundingRect() const
{
    const double m11 = sceneTransform().m11();
    const double height = parentItem() ? parentItem()->boundingRect().height() : 0.0;
    return QRectF(-5, 0, (EndFrame() - StartFrame()) * kUnits * m11 + 5, static_cast<int>(height));
}

void TimebarInOutMarker::CreateHandles()
{
    // The handles are children of the marker's parent, not of the marker, so Qt does not hide them
    // along with it; itemChange does that.
    SetHandles(new TimebarInOutMarkerHandle(TrackObjectHandleItem::StartHandle, this, View(), parentItem()),
               new TimebarInOutMarkerHandle(TrackObjectHandleItem::BodyHandle, this, View(), parentItem()),
               new TimebarInOutMarkerHandle(TrackObjectHandleItem::EndHandle, this, View(), parentItem()));
}

int TimebarInOutMarker::FrameCount() const { return View() ? View()->FrameCount() : 0; }

void TimebarInOutMarker::ConstrainStart(int& frame) { frame = std::max(frame, 0); }

// The out point is exclusive, so it may equal the frame count, one past the last frame.
void TimebarInOutMarker::ConstrainEnd(int& frame) { frame = std::min(frame, FrameCount()); }

// A move past the end is refused, not clamped. In a timeline of 100 frames, moving the range 80 to
// 95 to start at 90 would end at 105, so it stays at 80.
void TimebarInOutMarker::ConstrainMove(int& frame)
{
    if (frame < 0)
        frame = 0;
    else if (frame + (EndFrame() - StartFrame()) > FrameCount())
        frame = StartFrame();
}

void TimebarInOutMarker::StartChanged() { emit InOutFramesWereChanged(StartFrame(), EndFrame()); }
void TimebarInOutMarker::EndChanged() { emit InOutFramesWereChanged(StartFrame(), EndFrame()); }
void TimebarInOutMarker::Moved() { emit InOutFramesWereChanged(StartFrame(), EndFrame()); }

// Releasing an edge handle where the drag began emits nothing.
void TimebarInOutMarker::CommitIfChanged()
{
    if (StartFrame() != SavedStartFrame() || EndFrame() != SavedEndFrame())
        emit InOutFramesWereCommitted(StartFrame(), EndFrame());
}

void TimebarInOutMarker::StartCommitted() { CommitIfChanged(); }
void TimebarInOutMarker::EndCommitted() { CommitIfChanged(); }
void TimebarInOutMarker::MoveCommitted() { emit InOutFramesWereCommitted(StartFrame(), EndFrame()); }

QVariant TimebarInOutMarker::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemVisibleHasChanged) {
        for (TrackObjectHandleItem* handle : {StartHandle(), BodyHandle(), EndHandle()}) {
            // Handles may still be null if the visibility changes before CreateHandles has run.
            if (handle)
                handle->setVisible(isVisible());
        }
    }
    return AbstractTrackObject::itemChange(change, value);
}

// --- TimebarInOutMarkerHandle ------------------------------------------------------------------

TimebarInOutMarkerHandle::TimebarInOutMarkerHandle(int kind, AbstractTrackObject* owner, AbstractTimelineGpxView* view,
                                                   QGraphicsItem* parent)
    : TrackObjectHandleItem(view, kind, owner, parent)
{
    const double height = parent ? parent->boundingRect().height() : 30.0;
    switch (kind) {
    case StartHandle:
        SetAnchor(AnchorLeft);
        SetOptions(HoverCursor | DragToolTip);
        // Both edge handles stack above the work area (60000), so they can be grabbed where they
        // overlap it; the end handle wins over the start handle.
        setZValue(70000);
        SetSize(8, height);
        SetOffset(4, 0);
        break;
    case EndHandle:
        SetAnchor(AnchorRight);
        SetOptions(HoverCursor | DragToolTip);
        setZValue(80000);
        SetSize(8, height);
        SetOffset(-4, 0);
        break;
    default:
        SetAnchor(AnchorCentre);
        setZValue(60000);
        if (owner) {
            const QRectF size = owner->boundingRect();
            SetSize(size.width(), size.height());
        }
        break;
    }
}

QVariant TimebarInOutMarkerHandle::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // Qt uses the value returned for ItemPositionChange as the new position, so returning pos()
    // holds the item still. The IsDragging test lets moves made by code through.
    if (change == ItemPositionChange && Kind() == BodyHandle && IsDragging()
        && !(QGuiApplication::keyboardModifiers() & Qt::AltModifier))
        return pos();
    return TrackObjectHandleItem::itemChange(change, value);
}

// --- TimebarPlayheadHandle ---------------------------------------------------------------------

TimebarPlayheadHandle::TimebarPlayheadHandle(AbstractTimelineGpxView* view, QGraphicsItem* parent)
    : TrackObjectHandleItem(view, PointHandle, nullptr, parent)
{
    // Its frame travels through queued connections and signal spies.
    qRegisterMetaType<ledra::FrameNumber>("kesp::ledra::FrameNumber");
    SetSize(40, 30);
    setZValue(90000);
    SetOptions(HoverCursor | DragToolTip);
    setFlag(ItemHasNoContents);
}

void TimebarPlayheadHandle::ConstrainFrame(int& frame)
{
    const int count = View() ? View()->FrameCount() : 0;
    // The playhead must stand on an existing frame: with 100 frames, 120 becomes 99. With none,
    // count - 1 is -1 and the outer max gives 0.
    frame = std::max(std::min(frame, count - 1), 0);
}

void TimebarPlayheadHandle::FrameChanged() { emit FrameWasChanged(HandleFrame(this)); }

// Release repeats the signal used during the drag, so receivers cannot tell a step from a commit.
void TimebarPlayheadHandle::FrameCommitted() { emit FrameWasChanged(HandleFrame(this)); }

} // namespace kesp::ui::common
