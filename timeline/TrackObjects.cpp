/*
 * Lets the user drag the edges or the body of a timeline bar in whole frames. A press attaches a
 * handle to the auto-scroll proxy; moving the proxy moves the handle, whose itemChange() limits
 * the frame, stores it in the owning bar and has the bar place itself and its handles. Detaching
 * commits the result if the frame differs from the one at the start. Bar and handles are siblings
 * under one parent, so their positions share coordinates, and they refer to each other by raw
 * pointers that the destructors and scene changes must keep valid.
 */
#include "timeline/TrackObjects.h"

#include "common/TimelineTime.h"
#include "engines/kivo/CursorUtilities.h"
#include "engines/ledra/core/TimeCode.h"
#include "timeline/AbstractTimelineGpxView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace kesp::ui::common {

namespace {

constexpr double kUnits = AbstractTimelineGpxView::UnitsPerFrame;

// Holds the scaling of the item and its ancestors but not the view's own transform, which
// sceneTransform() leaves out.
double HorizontalFactor(const QGraphicsItem* item) { return item->sceneTransform().m11(); }

double ParentHeight(const QGraphicsItem* item)
{
    return item->parentItem() ? item->parentItem()->boundingRect().height() : 0.0;
}

} // namespace

int HandleFrame(const QGraphicsItem* item) { return timeline::RoundHalfUp(static_cast<int>(item->pos().x()) / kUnits); }

// --- AbstractTrackObject -----------------------------------------------------------------------

AbstractTrackObject::AbstractTrackObject(AbstractTimelineGpxView* view, int options, QGraphicsItem* parent)
    : QGraphicsItem(parent)
    , m_view(view)
    , m_options(options)
{
    // The bar is drawn unscaled, so boundingRect() has to multiply the zoom in itself: frames 10
    // to 15 at factor 0.5 are 5 * 40 * 0.5 = 100 wide.
    setFlag(ItemIgnoresTransformations);
}

// The handles are children of the bar's parent, so Qt does not delete them along with the bar.
AbstractTrackObject::~AbstractTrackObject() { DeleteHandles(); }

QRectF AbstractTrackObject::boundingRect() const
{
    return QRectF(0, 0, (m_endFrame - m_startFrame) * kUnits * HorizontalFactor(this),
                  static_cast<int>(ParentHeight(this)));
}

void AbstractTrackObject::DeleteHandles()
{
    for (TrackObjectHandleItem** handle : {&m_startHandle, &m_bodyHandle, &m_endHandle}) {
        delete *handle;
        *handle = nullptr;
    }
}

void AbstractTrackObject::SetHandles(TrackObjectHandleItem* start, TrackObjectHandleItem* body,
                                     TrackObjectHandleItem* end)
{
    // The old handles go first, so no argument may be a handle the bar already holds.
    DeleteHandles();
    m_startHandle = start;
    m_bodyHandle = body;
    m_endHandle = end;
}

void AbstractTrackObject::SetBodyHandle(TrackObjectHandleItem* body)
{
    // Without this test, passing the current handle again would delete it and keep a dangling
    // pointer.
    if (body == m_bodyHandle)
        return;
    delete m_bodyHandle;
    m_bodyHandle = body;
}

void AbstractTrackObject::CreateHandles()
{
    SetHandles(new TrackObjectHandleItem(m_view, TrackObjectHandleItem::StartHandle, this, parentItem()),
               new TrackObjectHandleItem(m_view, TrackObjectHandleItem::BodyHandle, this, parentItem()),
               new TrackObjectHandleItem(m_view, TrackObjectHandleItem::EndHandle, this, parentItem()));
}

void AbstractTrackObject::UpdateGeometry()
{
    prepareGeometryChange();
    // The origin shifts the bar alone; the handles below are placed by frame only, at height 0.
    setPos(m_originX + m_startFrame * kUnits, m_originY);
    if (m_startHandle)
        m_startHandle->setPos(m_startFrame * kUnits, 0);
    if (m_bodyHandle) {
        // The body handle takes its size from the bar, so its rectangle can change even when its
        // position does not, as when the end edge moves.
        m_bodyHandle->prepareGeometryChange();
        m_bodyHandle->setPos(m_startFrame * kUnits, 0);
    }
    if (m_endHandle)
        m_endHandle->setPos(m_endFrame * kUnits, 0);
    // A dragged handle is told last, when the bar and all handles are in place.
    for (TrackObjectHandleItem* handle : {m_startHandle, m_bodyHandle, m_endHandle}) {
        if (handle && handle->IsDragging())
            handle->FrameChanged();
    }
}

// The defaults set no limits. An override changes the frame in place, and LimitedFrame() uses
// whatever it leaves there.
void AbstractTrackObject::ConstrainStart(int&) { }
void AbstractTrackObject::ConstrainEnd(int&) { }
void AbstractTrackObject::ConstrainMove(int&) { }
// An override returns true to have the frame written through the pointer used; on false that value
// is ignored.
bool AbstractTrackObject::SnapStart(int, int*) { return false; }
bool AbstractTrackObject::SnapEnd(int, int*) { return false; }
bool AbstractTrackObject::SnapMove(int, int*) { return false; }

// Keeps the frames from before the drag for subclasses, and turns item caching off until EndEdit()
// restores the saved mode. The two calls must come in pairs.
void AbstractTrackObject::BeginEdit(int)
{
    m_savedStartFrame = m_startFrame;
    m_savedEndFrame = m_endFrame;
    m_savedCacheMode = cacheMode();
    if (cacheMode() != NoCache)
        setCacheMode(NoCache);
}

void AbstractTrackObject::EndEdit(int)
{
    if (cacheMode() != m_savedCacheMode)
        setCacheMode(static_cast<CacheMode>(m_savedCacheMode));
}

void AbstractTrackObject::SetStartFrame(int frame)
{
    m_startFrame = frame;
    UpdateGeometry();
}

QVariant AbstractTrackObject::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // These are copies of the pointers, so they must not be used once DeleteHandles() has run; the
    // branches that use them are separate from the one that deletes.
    const auto handles = {m_startHandle, m_bodyHandle, m_endHandle};
    // A null new scene means the bar is being removed. Its handles would otherwise stay behind in
    // the scene, and a bar added again has none until they are created anew.
    if (change == ItemSceneChange && scene() && !value.value<QGraphicsScene*>()) {
        DeleteHandles();
    } else if (change == ItemEnabledHasChanged) {
        for (TrackObjectHandleItem* handle : handles) {
            if (handle)
                handle->setEnabled(isEnabled());
        }
    } else if (change == ItemParentHasChanged && parentItem()) {
        // Handle positions are parent coordinates, so the handles must follow the bar to its new
        // parent.
        for (TrackObjectHandleItem* handle : handles) {
            if (handle)
                handle->setParentItem(parentItem());
        }
    }
    return QGraphicsItem::itemChange(change, value);
}

// --- TrackObjectHandleItem ---------------------------------------------------------------------

TrackObjectHandleItem::TrackObjectHandleItem(AbstractTimelineGpxView* view, int kind, AbstractTrackObject* owner,
                                             QGraphicsItem* parent)
    : QGraphicsItem(parent)
    , m_view(view)
    , m_kind(kind)
    , m_owner(owner)
{
    // Set at once: each change of the flags is announced to the item on its own. Without a
    // picture a handle is only a place to press: the view skips it while painting.
    setFlags(flags() | ItemIgnoresTransformations | ItemSendsGeometryChanges | ItemHasNoContents);
    setAcceptHoverEvents(true);
}

TrackObjectHandleItem::~TrackObjectHandleItem()
{
    // An item deleted under the mouse may get no leave event, so the cursor is put back here.
    if (m_cursorSet)
        kivo::CursorUtilities::RevertMouseCursor();
    // Ends a drag still running, or the proxy would keep a pointer to a deleted handle. During
    // this call, virtual functions of the handle resolve to this class, not to a subclass.
    if (m_view && m_view->AutoScroll() && m_view->AutoScroll()->Handle() == this)
        m_view->AutoScroll()->Attach(nullptr);
}

TrackObjectHandleItem::RectKey TrackObjectHandleItem::CurrentRectKey() const
{
    RectKey key;
    // The zoom comes from the view here but from the scene transform in ComputeRect(), so a cached
    // rectangle is right only while the two change together.
    key.scale = m_view ? m_view->HorizontalScale() : 0.0;
    if (m_owner) {
        key.ownerStart = m_owner->StartFrame();
        key.ownerEnd = m_owner->EndFrame();
        key.ownerHeight = ParentHeight(m_owner);
    }
    return key;
}

QRectF TrackObjectHandleItem::boundingRect() const
{
    // Without its view the zoom cannot be told cheaply: worked out each time.
    if (!m_view)
        return ComputeRect();
    const RectKey key = CurrentRectKey();
    // Size, offset, anchor and options are not part of the key, so their setters clear m_rectValid
    // themselves.
    if (!m_rectValid || !(key == m_rectKey)) {
        m_rect = ComputeRect();
        m_rectKey = key;
        m_rectValid = true;
    }
    return m_rect;
}

QRectF TrackObjectHandleItem::ComputeRect() const
{
    double w = m_width;
    const double h = m_height;
    const double x0 = m_offsetX;
    const double y0 = m_offsetY;
    // Zooming out never makes the handle narrower than 10: a width of 16 at factor 0.5 would be 8
    // and becomes 10.
    if (m_options & ScaleWidthWithZoom)
        w = std::max(10.0, w * HorizontalFactor(this));
    switch (m_kind) {
    case StartHandle:
    case EndHandle: {
        const double ow = m_owner ? m_owner->boundingRect().width() : 0.0;
        const bool start = m_kind == StartHandle;
        // With a handle width of 10, a bar under 20 wide gets its handles beside it, the start
        // handle ending at the edge and the end handle beginning there, so they do not cover the
        // body.
        if (ow < 2 * w && (m_options & OutsideWhenNarrow) && m_anchor == AnchorCentre)
            return start ? QRectF(x0 - w, y0, w, h) : QRectF(x0, y0, w, h);
        if (m_anchor == AnchorLeft) {
            // Anchored left, the end handle lies inside the bar and shrinks with it: a bar 24 wide
            // gives (24 - 10) / 2 = 7, and one 10 wide or less gives 0. The start handle lies
            // outside and keeps its width.
            if (!start && ow < 30)
                w = std::max((ow - 10) / 2, 0.0);
            return QRectF(x0 - w, y0, w, h);
        }
        if (m_anchor == AnchorCentre)
            return QRectF(-w / 2, y0, w, h);
        if (m_anchor == AnchorRight) {
            // The mirrored case: anchored right, it is the start handle that lies inside the bar.
            if (start && ow < 30)
                w = std::max((ow - 10) / 2, 0.0);
            return QRectF(x0, y0, w, h);
        }
        return QRectF(x0 - w / 2, y0, w, h);
    }
    case PointHandle: return QRectF(x0 - w / 2, y0, w, h);
    case BodyHandle:
        if (m_owner) {
            const QRectF owner = m_owner->boundingRect();
            return QRectF(x0, y0, owner.width(), owner.height());
        }
        return QRectF(x0, y0, 10, h);
    default: return QRectF();
    }
}

void TrackObjectHandleItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // The inactive picture is used only if one is set; otherwise the normal one serves for both
    // states.
    const bool inactive = m_view && !m_view->IsPanelActive() && !m_inactivePixmap.isNull();
    const QPixmap& image = inactive ? m_inactivePixmap : m_pixmap;
    if (image.isNull())
        return;
    const QRectF r = boundingRect();
    // Drawn at the picture's logical size from the rectangle's corner, not stretched to fill it:
    // 100 pixels at a device ratio of 2 cover 50.
    painter->drawPixmap(QRectF(r.topLeft(), image.size() / image.devicePixelRatio()), image, image.rect());
}

QString TrackObjectHandleItem::FrameLabel(int frames) const
{
    if (m_view && m_view->TimeFormat() == 1000 && m_view->FrameRate() > 0)
        return QString::fromStdString(ledra::TimeCode::FromFrame(frames, m_view->FrameRate()).ToString());
    return QString::number(frames);
}

QString TrackObjectHandleItem::DragLabel(int frame) const
{
    // The sign is written apart, so FrameLabel() gets the distance without it. An end handle
    // dragged from 100 to 110 on a bar starting at 80 reads +10 with a new duration of 30.
    const int d = frame - m_dragStartFrame;
    const QString delta = d < 0 ? QStringLiteral("-") + FrameLabel(-d) : QStringLiteral("+") + FrameLabel(d);
    const auto tr = [](const char* text) { return QCoreApplication::translate("TrackObjectHandleItem", text); };
    switch (m_kind) {
    case StartHandle: {
        // Without an opposite handle the frame itself stands in, which gives a duration of 0.
        const int end = m_owner && m_owner->EndHandle() ? HandleFrame(m_owner->EndHandle()) : frame;
        return tr("%1 New Duration: %2").arg(delta, FrameLabel(end - frame));
    }
    case EndHandle: {
        const int start = m_owner && m_owner->StartHandle() ? HandleFrame(m_owner->StartHandle()) : frame;
        return tr("%1 New Duration: %2").arg(delta, FrameLabel(frame - start));
    }
    case PointHandle:
    case BodyHandle: return tr("%1").arg(delta);
    default: return QString();
    }
}

// Called only for a handle without an owner; with one, the owner's constraints apply instead.
void TrackObjectHandleItem::ConstrainFrame(int&) { }
// Runs after the position has been set to a whole frame, so an override has the last word on where
// the handle lands.
void TrackObjectHandleItem::AdjustPosition(QPointF&) { }

void TrackObjectHandleItem::SetAnchor(int anchor)
{
    // Must come before the fields change, because Qt still needs the old rectangle to repaint the
    // area being left.
    prepareGeometryChange();
    m_anchor = anchor;
    m_rectValid = false;
}

void TrackObjectHandleItem::SetOptions(int options)
{
    prepareGeometryChange();
    m_options = options;
    m_rectValid = false;
}

void TrackObjectHandleItem::SetPixmap(const QPixmap& pixmap)
{
    m_pixmap = pixmap;
    // One picture of either sort is enough to have the item painted.
    setFlag(ItemHasNoContents, m_pixmap.isNull() && m_inactivePixmap.isNull());
    update();
}

void TrackObjectHandleItem::SetInactivePixmap(const QPixmap& pixmap)
{
    m_inactivePixmap = pixmap;
    setFlag(ItemHasNoContents, m_pixmap.isNull() && m_inactivePixmap.isNull());
    update();
}

void TrackObjectHandleItem::SetSize(double width, double height)
{
    prepareGeometryChange();
    m_width = width;
    m_height = height;
    m_rectValid = false;
}

void TrackObjectHandleItem::SetOffset(int x, int y)
{
    prepareGeometryChange();
    m_offsetX = x;
    m_offsetY = y;
    m_rectValid = false;
}

int TrackObjectHandleItem::LimitedFrame(int f)
{
    if (!m_owner) {
        ConstrainFrame(f);
        return f;
    }
    int snapped = 0;
    switch (m_kind) {
    case StartHandle:
        // Keeps the bar at least one frame long: with an end at 20, a start dragged to 25 becomes
        // 19. Snapping follows, and the constraint comes last so that it can overrule a snap. The
        // minimum is not applied again afterwards, so overrides have to respect it.
        f = std::min(f, m_owner->EndFrame() - 1);
        if (m_owner->SnapStart(f, &snapped))
            f = snapped;
        m_owner->ConstrainStart(f);
        break;
    case EndHandle:
        f = std::max(f, m_owner->StartFrame() + 1);
        if (m_owner->SnapEnd(f, &snapped))
            f = snapped;
        m_owner->ConstrainEnd(f);
        break;
    default:
        // Body and point handles pass the bar's new start frame; itemChange() carries the end
        // along.
        if (m_owner->SnapMove(f, &snapped))
            f = snapped;
        m_owner->ConstrainMove(f);
        break;
    }
    return f;
}

void TrackObjectHandleItem::ShowDragToolTip(int frame)
{
    if (!m_view)
        return;
    QPoint point = QCursor::pos();
    if (!(m_options & ToolTipAtCursor)) {
        // The tip stands at the frame's place on the parent's top edge, taken through scene and
        // viewport to screen coordinates.
        const QPointF content(frame * kUnits, 0);
        const QPointF scenePoint = parentItem() ? parentItem()->mapToScene(content) : content;
        point = m_view->viewport()->mapToGlobal(m_view->mapFromScene(scenePoint));
    }
    QToolTip::showText(point, DragLabel(frame), m_view->viewport());
}

QVariant TrackObjectHandleItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemParentHasChanged || change == ItemTransformHasChanged || change == ItemSceneHasChanged)
        m_rectValid = false;
    // Qt moves the item to the value returned here. The height stays fixed and x lands on a whole
    // frame: 130.7 is cut to 130, is 3.25 frames, and becomes 3 * 40 = 120.
    if (m_dragging && change == ItemPositionChange) {
        QPointF p = value.toPointF();
        p.setY(y());
        const int f = LimitedFrame(timeline::RoundHalfUp(static_cast<int>(p.x()) / kUnits));
        p.setX(f * kUnits);
        AdjustPosition(p);
        // The item has not moved yet, so HandleFrame() still gives the old frame during this call.
        if (p != pos())
            FrameChanged();
        return p;
    }
    if (m_dragging && change == ItemPositionHasChanged) {
        m_moved = true;
        const int f = HandleFrame(this);
        FrameChanged();
        if (m_owner) {
            const bool editable = m_owner->Options() & AbstractTrackObject::Editable;
            if (m_kind == StartHandle && editable) {
                m_owner->StoreStartFrame(f);
                // The dragged handle already stands where this puts it, unless AdjustPosition()
                // moved it elsewhere, so setPos() changes nothing and the call does not recurse.
                m_owner->UpdateGeometry();
                m_owner->StartChanged();
            } else if (m_kind == EndHandle && editable) {
                m_owner->StoreEndFrame(f);
                m_owner->UpdateGeometry();
                m_owner->EndChanged();
            } else if ((m_kind == PointHandle || m_kind == BodyHandle) && editable) {
                // Taken before the start is overwritten: a bar from 10 to 25 moved to 30 keeps its
                // length of 15 and ends at 45.
                const int length = m_owner->EndFrame() - m_owner->StartFrame();
                m_owner->StoreStartFrame(f);
                m_owner->StoreEndFrame(f + length);
                m_owner->UpdateGeometry();
                m_owner->Moved();
            }
            m_owner->setVisible(true);
        }
        if (m_options & DragToolTip)
            ShowDragToolTip(f);
    }
    return QGraphicsItem::itemChange(change, value);
}

void TrackObjectHandleItem::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    const QList<QGraphicsView*> views = scene() ? scene()->views() : QList<QGraphicsView*>();
    if ((m_options & HoverCursor) && !views.isEmpty() && views.first()->isInteractive() && m_kind != BodyHandle
        && !m_cursorSet) {
        kivo::CursorUtilities::SetMouseCursor(Qt::SizeHorCursor);
        // Remembers that a cursor was set, so that each one is reverted exactly once, on leaving
        // or on destruction.
        m_cursorSet = true;
    }
    QGraphicsItem::hoverEnterEvent(event);
}

void TrackObjectHandleItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    if (m_cursorSet) {
        kivo::CursorUtilities::RevertMouseCursor();
        m_cursorSet = false;
    }
    QGraphicsItem::hoverLeaveEvent(event);
}

// --- AutoScrollItem ----------------------------------------------------------------------------

AutoScrollItem::AutoScrollItem(AbstractTimelineGpxView* view, QGraphicsItem* parent)
    : QGraphicsItem(parent)
    , m_view(view)
    , m_home(parent)
{
    // Without this flag Qt would not report position changes, and the handle would not follow the
    // proxy.
    setFlag(ItemSendsGeometryChanges);
    setFlag(ItemIsFocusable);
    setFlag(ItemHasNoContents);
    hide();
}

QRectF AutoScrollItem::boundingRect() const
{
    if (!m_handle)
        return QRectF(0, 0, 20, 20);
    // The handle's screen area (the handle is not zoomed, this item is), from the handle's
    // position, which this item shares.
    const QRectF r = m_handle->boundingRect();
    // The offset is zero while both stand at the same position. At factor 2, a handle rectangle
    // from -5 with width 10 becomes -2.5 with width 5, which the zoom turns back into the handle's
    // screen area.
    const QPointF o = m_handle->pos() - pos();
    const double factor = HorizontalFactor(this);
    const double s = factor != 0 ? 1.0 / factor : 1.0;
    return QRectF(r.x() * s + o.x(), r.y() + o.y(), r.width() * s, r.height());
}

void AutoScrollItem::Attach(TrackObjectHandleItem* handle)
{
    if (!handle || !handle->isEnabled()) {
        Detach();
        return;
    }
    if (m_handle)
        Detach();
    prepareGeometryChange();
    m_handle = handle;
    // Keeps the setPos() below from being passed on to the handle, as the proxy is only taking up
    // its place.
    m_following = true;
    setParentItem(handle->parentItem());
    setFlag(ItemIsMovable);
    setPos(handle->pos());
    // Lies above the handle, so that the mouse reaches the proxy first.
    setZValue(handle->zValue() + 1000);
    show();
    m_following = false;
    handle->m_dragging = true;
    // Recorded before BeginEdit() and DragStarted() run; Detach() compares with it to decide
    // whether to commit.
    handle->m_dragStartFrame = HandleFrame(handle);
    if (AbstractTrackObject* owner = handle->Owner()) {
        // A plain press on an unselected bar replaces the selection, while one on a selected bar
        // leaves the others selected.
        if (!owner->isSelected() && QGuiApplication::keyboardModifiers() == Qt::NoModifier && owner->scene())
            owner->scene()->clearSelection();
        owner->setSelected(true);
        owner->BeginEdit(handle->Kind());
    }
    handle->DragStarted();
}

void AutoScrollItem::Detach()
{
    TrackObjectHandleItem* handle = m_handle;
    if (!handle)
        return;
    // Cleared first, so that handle moves made while committing are not limited or treated as
    // dragging.
    handle->m_dragging = false;
    AbstractTrackObject* owner = handle->Owner();
    // A press without movement counts as a click and, with no modifier held, reduces the selection
    // to this bar.
    if (!handle->m_moved && owner) {
        if (QGuiApplication::keyboardModifiers() == Qt::NoModifier && owner->scene())
            owner->scene()->clearSelection();
        owner->setSelected(true);
    }
    const int f = HandleFrame(handle);
    // A handle dragged back to its first frame commits nothing, though change calls have already
    // run on the way.
    if (f != handle->m_dragStartFrame) {
        handle->FrameCommitted();
        if (owner) {
            switch (handle->Kind()) {
            case TrackObjectHandleItem::StartHandle:
                owner->StoreStartFrame(f);
                owner->UpdateGeometry();
                owner->StartCommitted();
                break;
            case TrackObjectHandleItem::EndHandle:
                owner->StoreEndFrame(f);
                owner->UpdateGeometry();
                owner->EndCommitted();
                break;
            // Nothing is stored here: the bar's frames were already set during the drag.
            default: owner->MoveCommitted(); break;
            }
        }
    }
    if (m_view && handle->Kind() != TrackObjectHandleItem::BodyHandle) {
        QRectF r = handle->sceneBoundingRect();
        const QPoint centre = m_view->mapFromScene(r.center());
        // Lowers the rectangle's top to its middle, so that only the handle's lower half has to be
        // scrolled into view.
        r.setTop(m_view->mapToScene(centre).y());
        m_view->ensureVisible(r, 15, 0);
    }
    handle->m_moved = false;
    handle->DragEnded();
    if (owner)
        owner->EndEdit(handle->Kind());
    setFlag(ItemIsMovable, false);
    hide();
    // The proxy's rectangle depends on m_handle, so Qt is told before it is cleared. Until then
    // Handle() still returns the handle to the callbacks above.
    prepareGeometryChange();
    m_handle = nullptr;
    setParentItem(m_home);
}

QVariant AutoScrollItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemPositionHasChanged && m_handle && !m_following) {
        // The second setPos() would come back here, so the flag stops the recursion. Reading the
        // handle's position back makes the proxy take over its limits: moved to 130, the handle
        // may settle at 120 and the proxy follows.
        m_following = true;
        m_handle->setPos(pos());
        setPos(m_handle->pos());
        m_following = false;
    }
    return QGraphicsItem::itemChange(change, value);
}

} // namespace kesp::ui::common
