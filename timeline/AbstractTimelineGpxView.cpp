/*
 * Implements the scrolling graphics view and the horizontal timeline view built on it. One content
 * item holds the timeline's length in unscaled units of 40 per frame and its transform holds the
 * zoom, so frame and pixel conversions go through that item. A change of frame count, zoom,
 * viewport size or rows alters the content item first and then the scene rectangle, which sets the
 * scroll range. Scrolling is reported by signals, and a flag held during the view's own scrolling
 * keeps linked views from answering each other endlessly. In and out shades, the playhead and the
 * drop lines are painted over the finished scene in viewport pixels.
 */
#include "timeline/AbstractTimelineGpxView.h"

#include "common/TimelineTime.h"
#include "timeline/TrackObjects.h"
#include "widgets/MarkStripRepaint.h"

#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kesp::ui::common {

// The content item and the rows item point at each other with raw pointers, and the scene may
// delete either one first. Whichever goes first clears the other's pointer, so the survivor's null
// checks hold.
SuperGraphicsRectItem::~SuperGraphicsRectItem()
{
    if (m_rows)
        m_rows->m_content = nullptr;
}

bool SuperGraphicsRectItem::collidesWithPath(const QPainterPath&, Qt::ItemSelectionMode) const { return false; }

QVariant SuperGraphicsRectItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // The "HasChanged" notices come after the new value is in place, so Follow can read it
    // straight from the item. They arrive because the rows item's constructor turned on
    // ItemSendsGeometryChanges.
    if (m_rows && (change == ItemPositionHasChanged || change == ItemTransformHasChanged))
        m_rows->Follow();
    return QGraphicsRectItem::itemChange(change, value);
}

ContentRowsItem::ContentRowsItem(SuperGraphicsRectItem* content)
    : m_content(content)
{
    // Without contents the item is not painted; it exists to place and scale its children.
    setFlag(ItemHasNoContents);
    if (!content)
        return;
    content->m_rows = this;
    // Qt reports position and transform changes to itemChange just for items with this flag;
    // without it the rows would stay behind at the next zoom.
    content->setFlag(ItemSendsGeometryChanges);
    setZValue(content->zValue());
    // Changes made before the flag was set were not reported, so the present place and zoom are
    // taken over once here.
    Follow();
}

ContentRowsItem::~ContentRowsItem()
{
    if (m_content)
        m_content->m_rows = nullptr;
}

void ContentRowsItem::Follow()
{
    if (!m_content)
        return;
    // Unchanged values are not set again, which spares the scene the work of moving the rows item
    // and its children.
    if (pos() != m_content->pos())
        setPos(m_content->pos());
    if (transform() != m_content->transform())
        setTransform(m_content->transform());
}

AutoScrollingGpxView::AutoScrollingGpxView(int options, QWidget* parent)
    : QGraphicsView(parent)
{
    // The scene is a child of the view and is deleted with it. Its 1 by 1 rectangle stands until
    // UpdateSceneRect gives it the content's size.
    setScene(new QGraphicsScene(0, 0, 1, 1, this));
    m_scroller.SetScrollArea(this);
    SetOptions(options);
}

AutoScrollingGpxView::~AutoScrollingGpxView() = default;

void AutoScrollingGpxView::DeleteItems()
{
    // The scene may delete the auto-scroll item before the handles that ask for it.
    if (m_autoScrollItem)
        m_autoScrollItem->Attach(nullptr);
    // The pointers are cleared before the scene deletes the items, so an item that asks the view
    // for its auto-scroll item while being destroyed gets null and not a dangling pointer.
    m_autoScrollItem = nullptr;
    m_contentItem = nullptr;
    m_rowsItem = nullptr;
    if (QGraphicsScene* items = scene())
        items->clear();
}

void AutoScrollingGpxView::SetOptions(int options)
{
    // The scroller is told of its two directions at once, while the other options are read when
    // they are needed. EdgeMargins therefore takes effect on the scene's size with the next
    // UpdateSceneRect.
    m_options = options;
    m_scroller.SetHorizontalScrollingEnabled(options & HorizontalAutoScroll);
    m_scroller.SetVerticalScrollingEnabled(options & VerticalAutoScroll);
}

void AutoScrollingGpxView::SetContentItem(QGraphicsRectItem* item)
{
    // The first call wins. A later call returns here, and the item passed to it is neither added
    // to the scene nor owned by it.
    if (m_contentItem)
        return;
    m_contentItem = item;
    if (!m_contentItem) {
        // Without a pen or brush it draws nothing: a change of its height need not repaint its area.
        m_contentItem = new SuperGraphicsRectItem;
        m_contentItem->setFlag(QGraphicsItem::ItemHasNoContents);
    }
    m_contentItem->setPen(Qt::NoPen);
    m_contentItem->setBrush(Qt::NoBrush);
    m_contentItem->setZValue(1000);
    // The scene takes ownership, which is why DeleteItems can simply clear the scene.
    scene()->addItem(m_contentItem);
    // The cast yields null when this view is not a timeline view. It would also yield null during
    // the base constructor, so the content item has to be installed after that.
    m_autoScrollItem = new AutoScrollItem(dynamic_cast<AbstractTimelineGpxView*>(this), m_contentItem);
    if (m_options & EdgeMargins)
        UpdateSceneRect();
}

QGraphicsItem* AutoScrollingGpxView::RowsItem()
{
    // Before there is a content item the answer is null and nothing is remembered, so a later call
    // can still make the rows item.
    if (m_rowsItem || !m_contentItem)
        return m_rowsItem ? m_rowsItem : m_contentItem;
    // Just the plain item has the back pointer that keeps a rows item in step. With another kind
    // of content item, or one outside this scene, the rows hang directly on the content item.
    auto* plain = dynamic_cast<SuperGraphicsRectItem*>(m_contentItem);
    if (!plain || plain->scene() != scene())
        return m_contentItem;
    // Added after the content item at its height: stacked right above it, as its children were.
    m_rowsItem = new ContentRowsItem(plain);
    scene()->addItem(m_rowsItem);
    return m_rowsItem;
}

void AutoScrollingGpxView::UpdateSceneRect()
{
    if (!m_contentItem)
        return;
    // The bounding rectangle in scene coordinates includes the zoom: content 4000 units wide at
    // scale 0.25 counts as 1000 here.
    const QRectF r = m_contentItem->sceneBoundingRect();
    const QRectF s = scene()->sceneRect();
    double height = r.height();
    if (m_options & EdgeMargins) {
        // The 20 extra units are the 10 on each side. Content 100 wide gives a scene 120 wide,
        // with the content from 10 to 110.
        scene()->setSceneRect(s.x(), s.y(), r.width() + 20, height);
        m_contentItem->setX(10);
    } else {
        scene()->setSceneRect(s.x(), s.y(), r.width(), height);
    }
    // A new scene rectangle changes the scroll range, and a listener may call back into this
    // method. The flag lets such a nested call stop before it starts a second fitting.
    if (m_verticalMaximum < 0 || m_fittingRange)
        return;
    // The range ends a page above the scene's bottom. The page is read off a range that is not
    // empty; an empty one tells nothing, and the page is taken as high as the viewport can be
    // (never lower than it is, so the next step reads it off the range).
    const bool wasFitting = std::exchange(m_fittingRange, true);
    double page = maximumViewportSize().height();
    // Example: a maximum of 500 is wanted, the range is empty and the viewport can be 300 high.
    // The first step makes the scene 800 high. If a horizontal bar leaves only 285, the range ends
    // at 515, the page is read as 285, and the second step's height of 785 ends it at 500. Three
    // steps bound the loop should a bar that comes and goes keep it from settling.
    for (int step = 0; step < 3; ++step) {
        const QScrollBar* bar = verticalScrollBar();
        if (bar->maximum() == m_verticalMaximum)
            break;
        const QRectF now = scene()->sceneRect();
        if (bar->maximum() > bar->minimum())
            page = now.bottom() - bar->maximum();
        height = std::max(0.0, m_verticalMaximum + page - now.y());
        scene()->setSceneRect(now.x(), now.y(), now.width(), height);
    }
    m_fittingRange = wasFitting;
}

void AutoScrollingGpxView::SetVerticalScrollMaximum(int maximum)
{
    const bool changed = maximum != m_verticalMaximum;
    m_verticalMaximum = maximum;
    // During a fitting the new maximum is stored but not acted on. A repeated value does nothing
    // while the range still ends there, but fits again if the range has moved since.
    if (m_fittingRange || (!changed && (maximum < 0 || verticalScrollBar()->maximum() == maximum)))
        return;
    UpdateSceneRect();
}

double AutoScrollingGpxView::HorizontalScale() const { return m_contentItem ? m_contentItem->transform().m11() : 1.0; }

void AutoScrollingGpxView::SetTrackEdgeColor(const QColor& color)
{
    m_trackEdgeColor = color;
    viewport()->update();
}

bool AutoScrollingGpxView::IsItemInteractive(QGraphicsItem*) { return true; }

void AutoScrollingGpxView::mousePressEvent(QMouseEvent* event)
{
    // Ctrl and right-button presses go straight to the scene, without attaching a handle or
    // starting a rubber band.
    if ((event->modifiers() & Qt::ControlModifier) || event->button() == Qt::RightButton) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    if (event->button() == Qt::MiddleButton && (m_options & MiddleButtonPan) && dragMode() != ScrollHandDrag) {
        m_dragModeSetByView = true;
        setDragMode(ScrollHandDrag);
        emit DragModeChanged(dragMode());
        // QGraphicsView starts a hand drag on the left button alone, so the middle press is passed
        // on as a left press at the same position. The drag mode must be set before that.
        QMouseEvent left(QEvent::MouseButtonPress, event->localPos(), event->windowPos(), event->screenPos(),
                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QGraphicsView::mousePressEvent(&left);
        event->accept();
        return;
    }
    QGraphicsItem* item = itemAt(event->pos());
    if (item && item == m_autoScrollItem) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    if (item && item->type() == TrackObjectHandleItem::Type) {
        auto* handle = static_cast<TrackObjectHandleItem*>(item);
        // The type check above makes the cast valid. A handle that cannot be dragged falls through
        // and is treated like other items.
        if (handle->IsDraggable() && m_autoScrollItem) {
            // An attached handle is what mouseMoveEvent takes for a drag that may scroll the view;
            // mouseReleaseEvent detaches it again.
            m_autoScrollItem->Attach(handle);
            QGraphicsView::mousePressEvent(event);
            return;
        }
    }
    if (item) {
        if (m_autoScrollItem)
            m_autoScrollItem->Attach(nullptr);
        // An item that is not interactive does not end the method, so a press on it can start a
        // rubber band as on empty space.
        if (IsItemInteractive(item)) {
            QGraphicsView::mousePressEvent(event);
            return;
        }
    }
    // A mode somebody else has set is left alone. The flag records that the view made the change,
    // so the release knows it may go back to NoDrag.
    if ((m_options & RubberBandSelection) && dragMode() == NoDrag) {
        m_dragModeSetByView = true;
        setDragMode(RubberBandDrag);
    }
    QGraphicsView::mousePressEvent(event);
}

void AutoScrollingGpxView::mouseMoveEvent(QMouseEvent* event)
{
    const bool dragging = dragMode() == RubberBandDrag || (m_autoScrollItem && m_autoScrollItem->Handle());
    // Scrolling starts with the first move and not with the press, so a plain click does not set
    // it off. Hand panning is left out because it moves the view itself.
    if (event->buttons() != Qt::NoButton && dragMode() != ScrollHandDrag && dragging && !m_scroller.IsActive()
        && (m_options & (HorizontalAutoScroll | VerticalAutoScroll)))
        m_scroller.StartScrolling();
    QGraphicsView::mouseMoveEvent(event);
}

void AutoScrollingGpxView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        QGraphicsView::mouseReleaseEvent(event);
        return;
    }
    if (event->button() == Qt::MiddleButton && (m_options & MiddleButtonPan) && m_dragModeSetByView) {
        m_dragModeSetByView = false;
        setDragMode(NoDrag);
        emit DragModeChanged(dragMode());
        return;
    }
    // The base class handles the release first, while the handle is still attached and the rubber
    // band mode still set; the clean-up below would take both away.
    QGraphicsView::mouseReleaseEvent(event);
    if (m_autoScrollItem)
        m_autoScrollItem->Attach(nullptr);
    m_scroller.StopScrolling();
    if (m_dragModeSetByView) {
        m_dragModeSetByView = false;
        setDragMode(NoDrag);
    }
}

// Passing over QGraphicsView's own handler means that the wheel scrolls the view and is not
// offered to the scene's items.
void AutoScrollingGpxView::wheelEvent(QWheelEvent* event) { QAbstractScrollArea::wheelEvent(event); }

void AutoScrollingGpxView::drawBackground(QPainter* painter, const QRectF& rect)
{
    QGraphicsView::drawBackground(painter, rect);
    const QRectF s = sceneRect();
    if (!(m_options & EdgeMargins) || s.width() <= 0 || s.height() <= 0)
        return;
    QPen pen(m_trackEdgeColor);
    pen.setCosmetic(true);
    painter->setPen(pen);
    const int top = static_cast<int>(s.y());
    const int bottom = static_cast<int>(s.y() + s.height());
    // The lines stand on the content's two edges as UpdateSceneRect places them: a scene from 0 to
    // 120 has them at 10 and 110.
    for (const int x : {static_cast<int>(s.x() + 10), static_cast<int>(s.x() + s.width() - 10)})
        painter->drawLine(x, top, x, bottom);
}

AbstractTimelineGpxView::AbstractTimelineGpxView(int options, QWidget* parent)
    : AutoScrollingGpxView(options, parent)
{
    // The scroll position travels through queued connections and signal spies.
    qRegisterMetaType<int32_t>("int32_t");
    setViewportUpdateMode(MinimalViewportUpdate);
    setCacheMode(CacheNone);
    // Rows and handles move often, and without an index there is no search tree to keep up.
    // Looking up items walks through them instead.
    scene()->setItemIndexMethod(QGraphicsScene::NoIndex);
    setFrameShape(QFrame::NoFrame);
    m_throttle.setSingleShot(true);
    m_throttle.setInterval(16);
    // Repaints may have been suspended after the timer started, so this is checked again when it
    // fires.
    connect(&m_throttle, &QTimer::timeout, this, [this] {
        if (m_repaintEnabled)
            viewport()->update();
    });
}

AbstractTimelineGpxView::~AbstractTimelineGpxView()
{
    // The items go while this view is still a timeline view: a handle asks its view about the
    // auto-scroll item as it goes.
    DeleteItems();
}

void AbstractTimelineGpxView::SetInOutPoints(int inPoint, int outPoint)
{
    m_inPoint = inPoint;
    m_outPoint = outPoint;
    viewport()->update();
}

void AbstractTimelineGpxView::SetPlayhead(int frame)
{
    m_playhead = frame;
    viewport()->update();
}

void AbstractTimelineGpxView::SetTimeFormat(int format)
{
    m_timeFormat = format;
    viewport()->update();
}

void AbstractTimelineGpxView::SetObjectRange(int first, int last)
{
    m_objectRange = {first, last};
    viewport()->update();
}

void AbstractTimelineGpxView::SetFrameCount(int count)
{
    m_frameCount = count;
    if (QGraphicsRectItem* content = ContentItem()) {
        QRectF r = content->rect();
        // The rectangle stays unscaled: 250 frames are 10000 units at any zoom. A negative count
        // gives an empty width.
        r.setWidth(std::max(0, count) * UnitsPerFrame);
        content->setRect(r);
        // The scene follows the length at once, also while the zoom waits for the first show.
        UpdateSceneRect();
    }
    // The scale that fits the whole timeline depends on the count, so the stored power is applied
    // anew.
    SetScalePower(m_scalePower, true);
    // The position is reported once control is back in the event loop, even if it did not change.
    // With this view as context, the call is dropped if the view is deleted first.
    QTimer::singleShot(0, this, [this] { emit SignalScrolledX(horizontalScrollBar()->value()); });
}

void AbstractTimelineGpxView::SetScalePower(double power, bool scrollToPlayhead)
{
    if (!m_scalingEnabled || !std::isfinite(power))
        return;
    // The power is kept even when it cannot be applied yet; SetFrameCount, resizeEvent and
    // showEvent use it later.
    m_scalePower = power;
    // A count of 0 (a damaged project) is taken as unset: the law would divide by it.
    if (m_frameCount <= 0 || m_frameRate < 0 || m_scalePending || !ContentItem())
        return;
    // Example: 100 frames are 4000 units, and a viewport 1020 wide leaves 1000 after the margins,
    // so the fit is 0.25. Power 0 gives k = 0 and scale 0.25, power 0.5 gives k of about 0.0099
    // and scale 0.257, and power 1 gives scale 1. The exponential keeps the steps fine near the
    // fitted end.
    const double fit = (viewport()->width() - 20.0) / (m_frameCount * UnitsPerFrame);
    double scale = fit;
    bool enableScaling = false;
    // A timeline shorter than the viewport is stretched to fill it whatever the power, and
    // listeners are told that scaling is off: 10 frames in the same viewport give scale 2.5.
    if (fit < 1.0) {
        const double k = (std::pow(10000.0, power) - 1.0) / 9999.0;
        scale = fit * (1.0 - k) + k;
        enableScaling = true;
    }
    emit ScaleWillChange();
    ContentItem()->setTransform(QTransform::fromScale(scale, 1));
    UpdateSceneRect();
    viewport()->update();
    emit ScaleValueDidChange(scale, enableScaling);
    // Sent last, because scrolling to the playhead needs the scroll range of the new scale.
    if (scrollToPlayhead)
        emit ScrollToPlayhead();
}

void AbstractTimelineGpxView::SetScrollPosition(int x)
{
    if (m_inScroll)
        return;
    // This silences the view's signals, not the scroll bar's, so the view still moves but does not
    // report a position it was given. Two linked views would otherwise keep sending it back and
    // forth.
    const QSignalBlocker block(this);
    horizontalScrollBar()->setValue(x);
}

void AbstractTimelineGpxView::SetVerticalScrollPosition(int y)
{
    if (m_inScroll)
        return;
    const QSignalBlocker block(this);
    verticalScrollBar()->setValue(y);
}

AbstractTimelineGpxView::FrameRange AbstractTimelineGpxView::VisibleFrameRange() const
{
    const QPointF topLeft = mapToScene(viewport()->rect().topLeft());
    const QPointF bottomRight = mapToScene(viewport()->rect().bottomRight());
    const QRectF shown = QRectF(topLeft, bottomRight).normalized();
    FrameRange range;
    range.first = std::max(timeline::FrameAtScenePosition(QPointF(shown.left(), 0), ContentItem()), 0);
    // The upper bound is the frame count itself, one past the last frame when counting from 0.
    // While the count is unset (-1), last stays below first, so the range is empty.
    range.last = std::min(timeline::FrameAtScenePosition(QPointF(shown.right(), 0), ContentItem()), m_frameCount);
    return range;
}

int AbstractTimelineGpxView::FrameAtViewX(double viewX) const
{
    const QPointF scenePoint = mapToScene(QPoint(static_cast<int>(viewX), 0));
    const QPointF content = ContentItem() ? ContentItem()->mapFromScene(scenePoint) : scenePoint;
    const timeline::TimelineTime time(m_frameRate, timeline::TimelineTime::SceneX, content.x());
    // The nearest whole frame is taken, so 2.6 becomes 3. The result is not limited to the
    // timeline and can be negative or lie past its end.
    return static_cast<int>(std::round(time.ToAbsoluteSubFrame(0)));
}

int AbstractTimelineGpxView::MillisecondsAtViewX(double viewX, int frameOffset) const
{
    const timeline::TimelineTime time(m_frameRate, timeline::TimelineTime::Frame, FrameAtViewX(viewX));
    return time.ToMilliseconds(frameOffset);
}

double AbstractTimelineGpxView::ViewXOfFrame(double frame) const
{
    const QPointF content(frame * UnitsPerFrame, 0);
    const QPointF scenePoint = ContentItem() ? ContentItem()->mapToScene(content) : content;
    // Mapping to the viewport rounds to whole pixels, so the result has no fraction although it is
    // a double.
    return mapFromScene(scenePoint).x();
}

void AbstractTimelineGpxView::CenterOnPlayhead()
{
    if (m_playhead < 0)
        return;
    const QPointF content(m_playhead * UnitsPerFrame, 0);
    const QPointF scenePoint = ContentItem() ? ContentItem()->mapToScene(content) : content;
    QScrollBar* bar = horizontalScrollBar();
    // Example: with the bar at 300, the playhead at x 700 and a viewport 1000 wide, the bar goes
    // to 500 and the playhead to x 500. The bar limits the value, so near the timeline's ends the
    // playhead stays off centre.
    bar->setValue(bar->value() + static_cast<int>(mapFromScene(scenePoint).x()) - viewport()->width() / 2);
}

QPoint AbstractTimelineGpxView::GlobalPointOfFrame(int frame) const
{
    const QPointF content(frame * UnitsPerFrame, 0);
    const QPointF scenePoint = ContentItem() ? ContentItem()->mapToScene(content) : content;
    return viewport()->mapToGlobal(mapFromScene(scenePoint));
}

void AbstractTimelineGpxView::FillSnap(SnapRecord& record, int flags)
{
    record.flags = flags;
    // A live snap keeps the frame and lists already in the record; flags of 0 mean the snap has
    // ended and empty it.
    if (flags != 0)
        return;
    record.frame = 0;
    record.objects.clear();
    record.targets.clear();
}

void AbstractTimelineGpxView::ShowObjectStartSnap(int flags, int frame)
{
    FillSnap(m_startSnap, flags);
    // Emitted for flags of 0 as well, so listeners also learn that a snap has ended.
    emit SignalObjectStartSnap(GlobalPointOfFrame(frame));
}

void AbstractTimelineGpxView::ShowObjectEndSnap(int flags, int frame)
{
    FillSnap(m_endSnap, flags);
    emit SignalObjectEndSnap(GlobalPointOfFrame(frame));
}

void AbstractTimelineGpxView::SetPlayheadSnapped(bool snapped)
{
    m_playheadSnapped = snapped;
    viewport()->update();
}

// The 3 pixels from x to x + 2 must match the width of the line in paintEvent, or parts of an old
// line would remain.
void AbstractTimelineGpxView::RepaintStrip(int x) { viewport()->update(QRect(x, 0, 3, viewport()->height())); }

MarkStripRepaint& AbstractTimelineGpxView::RowStrips()
{
    if (!m_rowStrips) {
        m_rowStrips = std::make_unique<MarkStripRepaint>(viewport(),
                                                         [this](int y) { return QRect(0, y, viewport()->width(), 3); });
    }
    return *m_rowStrips;
}

void AbstractTimelineGpxView::ShowHorizontalDropIndicator(int viewportY)
{
    // A drag tells of every move; the line only moves when the drop's place does, and its strips
    // are repainted once per paint however often it moved in between.
    if (m_horizontalIndicatorShown && m_horizontalIndicatorY == viewportY)
        return;
    m_horizontalIndicatorY = viewportY;
    m_horizontalIndicatorShown = true;
    RowStrips().Moved(true, viewportY);
}

void AbstractTimelineGpxView::ShowVerticalDropIndicator(int viewportX)
{
    // The old strip is repainted before the stored position is overwritten, since that is the only
    // record of where the line was.
    if (m_verticalIndicatorShown)
        RepaintStrip(m_verticalIndicatorX);
    m_verticalIndicatorX = viewportX;
    m_verticalIndicatorShown = true;
    RepaintStrip(viewportX);
}

void AbstractTimelineGpxView::HideDropIndicators()
{
    if (m_horizontalIndicatorShown) {
        m_horizontalIndicatorShown = false;
        RowStrips().Moved(false, m_horizontalIndicatorY);
    }
    if (m_verticalIndicatorShown) {
        m_verticalIndicatorShown = false;
        RepaintStrip(m_verticalIndicatorX);
    }
}

void AbstractTimelineGpxView::LayoutRows(const std::vector<QGraphicsItem*>& rows) { StackRows(rows, false); }

void AbstractTimelineGpxView::LayoutRowsReversed(const std::vector<QGraphicsItem*>& rows) { StackRows(rows, true); }

namespace {

/// Puts each shown row of the range below the one before it, from `y` on; answers the bottom.
template <typename Iterator>
double StackShownRows(Iterator begin, Iterator end, double y)
{
    // Null and hidden rows are not moved and take no space: heights 30, hidden and 40 put the
    // shown rows at 0 and 30, and the answer is 70.
    for (Iterator it = begin; it != end; ++it) {
        QGraphicsItem* row = *it;
        if (!row || !row->isVisible())
            continue;
        row->setPos(row->x(), y);
        y += row->boundingRect().height();
    }
    return y;
}

} // namespace

void AbstractTimelineGpxView::StackRows(const std::vector<QGraphicsItem*>& rows, bool reversed)
{
    // The caller may pass the list that LaidOutRows returned, which needs no copying.
    if (&rows != &m_rows)
        m_rows = rows;
    // Viewport updates are off while the rows move one by one and come back on at the end, so an
    // early return added in between would leave the view without them.
    setViewportUpdateMode(NoViewportUpdate);
    // Reversed, the last row is on top: three rows 20 high put the first at 40 and the last at 0.
    // The list itself keeps the caller's order.
    const double y = reversed ? StackShownRows(m_rows.rbegin(), m_rows.rend(), 0.0)
                              : StackShownRows(m_rows.begin(), m_rows.end(), 0.0);
    if (QGraphicsRectItem* content = ContentItem()) {
        QRectF r = content->rect();
        r.setHeight(y);
        content->setRect(r);
    }
    UpdateSceneRect();
    // The first video track is drawn at the bottom, one pixel down.
    if (reversed && ContentItem())
        ContentItem()->setY(1);
    setViewportUpdateMode(MinimalViewportUpdate);
}

void AbstractTimelineGpxView::RelayoutRowsFrom(std::size_t first, std::size_t count,
                                               const std::vector<QGraphicsItem*>& replacement)
{
    // Positions past the end are cut back, first before count: with 5 rows, a first of 3 and a
    // count of 9 replace 2 rows, and a first of 8 appends.
    first = std::min(first, m_rows.size());
    count = std::min(count, m_rows.size() - first);
    const auto at = m_rows.begin() + std::ptrdiff_t(first);
    // Erasing gives the place at which to insert. The replacement must be a list other than the
    // laid-out rows themselves, which change before it is read.
    m_rows.insert(m_rows.erase(at, at + std::ptrdiff_t(count)), replacement.begin(), replacement.end());
    StackRowsFrom(first);
}

void AbstractTimelineGpxView::StackRowsFrom(std::size_t first)
{
    setViewportUpdateMode(NoViewportUpdate);
    double y = 0;
    // The test comes before the decrement, so the unsigned index runs from first - 1 down to 0 and
    // the loop is skipped for 0. The nearest shown row gives the starting height; if there is
    // none, stacking starts at 0.
    for (std::size_t above = first; above-- > 0;) {
        const QGraphicsItem* row = m_rows[above];
        if (row && row->isVisible()) {
            y = row->y() + row->boundingRect().height();
            break;
        }
    }
    y = StackShownRows(m_rows.begin() + std::ptrdiff_t(first), m_rows.end(), y);
    if (QGraphicsRectItem* content = ContentItem()) {
        QRectF r = content->rect();
        r.setHeight(y);
        content->setRect(r);
    }
    UpdateSceneRect();
    setViewportUpdateMode(MinimalViewportUpdate);
}

void AbstractTimelineGpxView::SetPanelActive(bool active)
{
    const bool wasEnabled = updatesEnabled();
    setUpdatesEnabled(false);
    QPointer<AbstractTimelineGpxView> guard(this);
    // Set before the items are told to update, so that their repaint finds the new state.
    m_panelActive = active;
    for (QGraphicsItem* item : scene()->selectedItems())
        item->update();
    // Updates are turned on again only if they were on before, and the guard covers the view being
    // deleted in the meantime.
    if (guard && wasEnabled)
        guard->setUpdatesEnabled(true);
}

void AbstractTimelineGpxView::ThrottledUpdate()
{
    // A running timer is not restarted, so a steady stream of calls still repaints about every 16
    // ms and does not push the repaint back.
    if (m_repaintEnabled && !m_throttle.isActive())
        m_throttle.start();
}

#define ZD_TIMELINE_COLOR_SETTER(Name, member)                                                                         \
    void AbstractTimelineGpxView::Set##Name(const QColor& color)                                                       \
    {                                                                                                                  \
        member = color;                                                                                                \
        viewport()->update();                                                                                          \
    }
ZD_TIMELINE_COLOR_SETTER(PlayheadColor, m_playheadColor)
ZD_TIMELINE_COLOR_SETTER(PlayheadSnapColor, m_playheadSnapColor)
ZD_TIMELINE_COLOR_SETTER(InOutColor, m_inOutColor)
ZD_TIMELINE_COLOR_SETTER(WorkAreaColor, m_workAreaColor)
ZD_TIMELINE_COLOR_SETTER(DropIndicatorColor, m_dropIndicatorColor)
#undef ZD_TIMELINE_COLOR_SETTER

void AbstractTimelineGpxView::SetKeyframeHandleIcon(const QPixmap& icon) { m_keyframeHandleIcon = icon; }

void AbstractTimelineGpxView::SetKeyframeHandleHoverIcon(const QPixmap& icon) { m_keyframeHandleHoverIcon = icon; }

void AbstractTimelineGpxView::DrawInOutArea(QPainter* painter)
{
    // The points may come in either order. With x 100 and 300 in a viewport 500 wide, the shades
    // cover 0 to 99 and 300 to 499 and the work area 100 to 299; the corners are inclusive, hence
    // the - 1.
    const int xi = static_cast<int>(ViewXOfFrame(m_inPoint));
    const int xo = static_cast<int>(ViewXOfFrame(m_outPoint));
    const int lo = std::min(xi, xo);
    const int hi = std::max(xi, xo);
    const int width = viewport()->width();
    const int height = viewport()->height();
    if (m_inOutColor.alpha() != 0) {
        painter->fillRect(QRect(QPoint(0, 0), QPoint(lo - 1, height - 1)), m_inOutColor);
        painter->fillRect(QRect(QPoint(hi, 0), QPoint(width - 1, height - 1)), m_inOutColor);
    }
    if (m_workAreaColor.alpha() != 0)
        painter->fillRect(QRect(QPoint(lo, 0), QPoint(hi - 1, height - 1)), m_workAreaColor);
}

void AbstractTimelineGpxView::DrawPlayhead(QPainter* painter, bool snapped)
{
    painter->setPen(snapped ? m_playheadSnapColor : m_playheadColor);
    const int x = static_cast<int>(ViewXOfFrame(m_playhead));
    painter->drawLine(x, 0, x, viewport()->height());
}

void AbstractTimelineGpxView::paintEvent(QPaintEvent* event)
{
    // The scene is drawn first and the marks over it, in pixels that neither zoom nor scroll. The
    // drop lines come last and lie on top. Points of -1 are unset and draw nothing.
    QGraphicsView::paintEvent(event);
    QPainter painter(viewport());
    if (m_outPoint >= 0)
        DrawInOutArea(&painter);
    if (m_playhead >= 0)
        DrawPlayhead(&painter, m_playheadSnapped);
    const int width = viewport()->width();
    const int height = viewport()->height();
    if (m_verticalIndicatorShown) {
        const int x = m_verticalIndicatorX;
        painter.fillRect(QRect(QPoint(x, 0), QPoint(x + 2, height - 1)), m_dropIndicatorColor);
    }
    if (m_horizontalIndicatorShown) {
        const int y = m_horizontalIndicatorY;
        painter.fillRect(QRect(QPoint(0, y), QPoint(width - 1, y + 2)), m_dropIndicatorColor);
    }
}

void AbstractTimelineGpxView::resizeEvent(QResizeEvent* event)
{
    // The fitted scale depends on the viewport's width. Before the first show this call only keeps
    // the power.
    SetScalePower(m_scalePower, true);
    AutoScrollingGpxView::resizeEvent(event);
}

void AbstractTimelineGpxView::showEvent(QShowEvent* event)
{
    if (m_scalePending) {
        // Until the first show the viewport's width is not yet the real one, so the zoom waited.
        // The flag is cleared first because SetScalePower returns while it is set.
        m_scalePending = false;
        SetScalePower(m_scalePower, true);
    }
    AutoScrollingGpxView::showEvent(event);
}

void AbstractTimelineGpxView::wheelEvent(QWheelEvent* event)
{
    // Ctrl must be the sole modifier; Ctrl with Shift scrolls as usual. The view only asks for a
    // zoom step here, and the scale changes when SetScalePower is called.
    if (m_scalingEnabled && event->modifiers() == Qt::ControlModifier && event->buttons() == Qt::NoButton) {
        if (event->angleDelta().y() > 0)
            emit IncrementScale();
        else if (event->angleDelta().y() < 0)
            emit DecrementScale();
        event->accept();
        return;
    }
    AutoScrollingGpxView::wheelEvent(event);
}

void AbstractTimelineGpxView::scrollContentsBy(int dx, int dy)
{
    // The former value is restored at the end, so a scroll nested inside another does not clear
    // the flag too early. While it is set, positions sent back by linked views in answer to the
    // signals below are ignored.
    const bool was = m_inScroll;
    m_inScroll = true;
    QGraphicsView::scrollContentsBy(dx, dy);
    // The scroll moves the viewport's pixels, the drop line's with them: draw it anew where it stands.
    if (dy != 0 && m_horizontalIndicatorShown)
        viewport()->update();
    if (dx != 0)
        emit SignalScrolledX(horizontalScrollBar()->value());
    if (dy != 0)
        emit SignalScrolledY(verticalScrollBar()->value());
    m_inScroll = was;
}

} // namespace kesp::ui::common
