/*
 * Draws the points of the value graph and their Bezier handles, and turns Qt's item moves into a
 * validate-then-commit exchange over signals. A movable item offers its proposed position by
 * reference, takes whatever the receiver leaves there, and signals the commit once Qt has applied
 * it; other items take positions unasked. The point passes position and opacity changes on to its
 * two handles, and each handle keeps its dotted segment in step. Point, handles and segments share
 * one parent, so their positions compare directly, and the destructors reparent them to tie their
 * lifetimes together.
 */
#include "timeline/graph/ValueGraphKeyFrameGraphicsItem.h"

#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "timeline/AbstractTimelineGpxView.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPen>
#include <QStyleOptionGraphicsItem>

#include <stdexcept>

namespace kesp::ui::common {

namespace {

// Scene x units per frame: frame 12 lies at x = 480.
constexpr double kUnitsPerFrame = 40.0;

template <typename T>
std::shared_ptr<T> LockedOwner(const std::weak_ptr<T>& weak)
{
    // The returned shared_ptr keeps the owner alive for the rest of the caller's expression, so a
    // frame number can be read straight from it.
    std::shared_ptr<T> locked = weak.lock();
    if (!locked)
        throw std::bad_weak_ptr();
    return locked;
}

/// The dotted line from a point to its handle; never hit.
class ControlPointSegmentItem : public QGraphicsLineItem {
public:
    enum { Type = UserType + 1305 };
    using QGraphicsLineItem::QGraphicsLineItem;

    int type() const override { return Type; }
    // Ignoring both arguments keeps the line out of path-based hit tests, so a click on it reaches
    // whatever lies beneath.
    bool collidesWithPath(const QPainterPath&, Qt::ItemSelectionMode) const override { return false; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        painter->setRenderHint(QPainter::Antialiasing);
        QPen pen(Qt::white, 0, Qt::DotLine);
        pen.setCosmetic(true);
        painter->setPen(pen);
        painter->drawLine(line());
        // The half-transparent shadow sits one device pixel lower whatever the vertical zoom: at a
        // scale of 2 the shift is 0.5 units. The zero test avoids a division by zero.
        const double m22 = painter->transform().m22();
        pen.setColor(QColor(0, 0, 0, 128));
        painter->setPen(pen);
        painter->drawLine(line().translated(0, m22 != 0.0 ? 1.0 / m22 : 0.0));
    }
};

} // namespace

ValueGraphKeyFrameGraphicsItem::ValueGraphKeyFrameGraphicsItem(AbstractTimelineGpxView* view,
                                                               const ledra::KeyFramePtr& keyFrame, std::size_t channel,
                                                               QGraphicsItem* parent)
    : QGraphicsItem(parent)
    , m_view(view)
    , m_keyFrame(keyFrame)
    , m_channel(channel)
{
    // ItemSendsGeometryChanges is what makes Qt report position changes to itemChange, and
    // ItemUsesExtendedStyleOption gives paint a fine-grained exposedRect to clip to. ItemIsMovable
    // is left out, so positions set now raise no validate or commit signals.
    setFlags(ItemIgnoresTransformations | ItemIsSelectable | ItemSendsGeometryChanges | ItemUsesExtendedStyleOption);
    setZValue(3);
    setAcceptHoverEvents(true);
    // Throws when the key frame is null, before the handles are created.
    UpdateIcons();
    setCursor(Qt::SizeAllCursor);
    // The handles get the point's parent, not the point itself, so their pos() is in the same
    // coordinates as the point's and does not shift along when the point moves.
    m_incoming = new ValueGraphHandleGraphicsItem(this, parent);
    m_outgoing = new ValueGraphHandleGraphicsItem(this, parent);
    m_incoming->hide();
    m_outgoing->hide();
}

ValueGraphKeyFrameGraphicsItem::~ValueGraphKeyFrameGraphicsItem()
{
    // The handles (and through them their segments) go with the point.
    for (ValueGraphHandleGraphicsItem* handle : {m_incoming, m_outgoing}) {
        // As siblings the handles would outlive the point. Once they are children, the
        // QGraphicsItem destructor that runs after this body deletes them.
        if (handle)
            handle->setParentItem(this);
    }
}

// Each type owns three consecutive codes: normal, hover, selected. TemporalSmooth gives 1010, so
// its normal picture is 1008 and its hover picture 1009. Unlisted types share the 1002 group.
int ValueGraphKeyFrameGraphicsItem::SelectedIconCode(int temporalType)
{
    switch (temporalType) {
    case ledra::KeyFrame::TemporalConstant: return 1006;
    case ledra::KeyFrame::TemporalSmooth: return 1010;
    case ledra::KeyFrame::TemporalSmoothIn: return 1014;
    case ledra::KeyFrame::TemporalSmoothOut: return 1018;
    case ledra::KeyFrame::TemporalManualBezier: return 1022;
    default: return 1002;
    }
}

void ValueGraphKeyFrameGraphicsItem::UpdateIcons()
{
    const ledra::KeyFramePtr keyFrame = m_keyFrame.lock();
    if (!keyFrame)
        throw std::bad_weak_ptr();
    m_selectedCode = SelectedIconCode(keyFrame->TemporalType());
    const double ratio = m_view ? m_view->devicePixelRatioF() : 1.0;
    // boundingRect is computed from m_normal, so Qt must be told before that pixmap is replaced or
    // the scene keeps stale bounds.
    prepareGeometryChange();
    m_normal = TimelineKeyFrameGraphicsItem::KeyFrameIcon(m_selectedCode - 2, ratio);
    m_hoverPicture = TimelineKeyFrameGraphicsItem::KeyFrameIcon(m_selectedCode - 1, ratio);
    m_selected = TimelineKeyFrameGraphicsItem::KeyFrameIcon(m_selectedCode, ratio);
    update();
}

int ValueGraphKeyFrameGraphicsItem::OwnerStartFrame() const
{
    if (const auto* object = std::get_if<std::weak_ptr<ledra::AbstractSequenceObject>>(&m_owner))
        return LockedOwner(*object)->StartFrame();
    if (const auto* layer = std::get_if<std::weak_ptr<ledra::AbstractLayer>>(&m_owner))
        return LockedOwner(*layer)->StartFrame();
    // Neither alternative matched, so the owner is treated as starting at the timeline's origin.
    return 0;
}

int ValueGraphKeyFrameGraphicsItem::OwnerEndFrame() const
{
    if (const auto* object = std::get_if<std::weak_ptr<ledra::AbstractSequenceObject>>(&m_owner))
        return LockedOwner(*object)->EndFrame();
    if (const auto* layer = std::get_if<std::weak_ptr<ledra::AbstractLayer>>(&m_owner))
        return LockedOwner(*layer)->EndFrame();
    // Without an object or layer the end is the view's frame count, or 0 once the view is gone.
    return m_view ? m_view->FrameCount() : 0;
}

void ValueGraphKeyFrameGraphicsItem::SetNeighbours(const ledra::KeyFramePtr& previous, const ledra::KeyFramePtr& next)
{
    m_previous = previous;
    m_next = next;
}

QRectF ValueGraphKeyFrameGraphicsItem::boundingRect() const
{
    if (m_normal.isNull())
        return QRectF(-5, -5, 10, 10);
    // Pixmap sizes are in device pixels: a 32-pixel picture at ratio 2 gives a 16 by 16 rectangle
    // from -8 to 8, centred on the key position.
    const QSizeF size = QSizeF(m_normal.size()) / m_normal.devicePixelRatio();
    return QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height());
}

bool ValueGraphKeyFrameGraphicsItem::collidesWithPath(const QPainterPath& path, Qt::ItemSelectionMode mode) const
{
    // The owner clamp blanks a point through ItemHasNoContents while it stays visible to Qt, so
    // hit testing has to check the flag itself.
    if ((flags() & ItemHasNoContents) || !isEnabled())
        return false;
    return QGraphicsItem::collidesWithPath(path, mode);
}

void ValueGraphKeyFrameGraphicsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    painter->save();
    painter->setClipRect(option->exposedRect);
    const QPixmap* picture = &m_normal;
    if (isSelected()) {
        picture = &m_selected;
        // Stacking follows time, later points covering earlier ones, and the 5000 lifts a selected
        // point above unselected ones up to 4997 units to its right.
        setZValue(x() + 5000);
    } else {
        picture = m_hover ? &m_hoverPicture : &m_normal;
        setZValue(x() + 3);
    }
    painter->drawPixmap(boundingRect(), *picture, QRectF(picture->rect()));
    painter->restore();
}

void ValueGraphKeyFrameGraphicsItem::ForgetPressPositions()
{
    // The event carries no button, so the base skips its click selection logic and just drops the
    // start positions it stored for the item drag.
    QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
    QGraphicsItem::mouseReleaseEvent(&release);
}

bool ValueGraphKeyFrameGraphicsItem::sceneEvent(QEvent* event)
{
    if (event->type() == QEvent::GraphicsSceneMousePress) {
        const auto* press = static_cast<QGraphicsSceneMouseEvent*>(event);
        // Screen coordinates keep the threshold in sceneEvent independent of zoom and scrolling. A
        // move of (1, 1) has length 2 and is swallowed; (2, 1) has length 3 and passes.
        m_pressViewPos = press->screenPos();
    } else if (event->type() == QEvent::GraphicsSceneMouseMove) {
        const auto* move = static_cast<QGraphicsSceneMouseEvent*>(event);
        // A drag threshold: small jitter while clicking does not move the key frame.
        if ((move->buttons() & Qt::LeftButton) && (move->screenPos() - m_pressViewPos).manhattanLength() <= 2)
            return true;
    }
    return QGraphicsItem::sceneEvent(event);
}

void ValueGraphKeyFrameGraphicsItem::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    m_hover = true;
    update();
    QGraphicsItem::hoverEnterEvent(event);
}

void ValueGraphKeyFrameGraphicsItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    m_hover = false;
    update();
    QGraphicsItem::hoverLeaveEvent(event);
}

void ValueGraphKeyFrameGraphicsItem::PositionHasChanged()
{
    for (ValueGraphHandleGraphicsItem* handle : {m_incoming, m_outgoing}) {
        // A movable handle is being dragged and keeps the high z value from its own itemChange;
        // resetting it here would drop it behind other items.
        if (!(handle->flags() & ItemIsMovable))
            handle->setZValue(x() + 4);
        handle->UpdateSegment();
    }
    if (!m_clamp)
        return;
    // Truncation to whole units gives a little tolerance at the end: for an owner spanning frames
    // 10 to 20 the range is 400 to 800, so 800.9 still shows while 399.9 is blanked.
    const int x = static_cast<int>(pos().x());
    const bool outside = x < OwnerStartFrame() * kUnitsPerFrame || x > OwnerEndFrame() * kUnitsPerFrame;
    // Uses the no-contents flag instead of hide(), so the visibility chosen for the handles
    // survives and they reappear when the point comes back into range.
    const auto hide = [outside](QGraphicsItem* item) { item->setFlag(ItemHasNoContents, outside); };
    hide(this);
    for (ValueGraphHandleGraphicsItem* handle : {m_incoming, m_outgoing}) {
        hide(handle);
        hide(handle->Segment());
    }
    update();
}

QVariant ValueGraphKeyFrameGraphicsItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemPositionChange && (flags() & ItemIsMovable)) {
        QPointF proposed = value.toPointF();
        // Needs a direct connection: the receiver rewrites proposed and m_proposedSubFrame before
        // emit returns, and the next line hands the result to Qt as the new position.
        emit ValidateNewKeyFrameItemPosition(this, proposed, m_proposedSubFrame);
        return QGraphicsItem::itemChange(change, proposed);
    }
    if (change == ItemPositionHasChanged) {
        // Commits with the sub-frame stored by the validation of this same move. The commit runs
        // before PositionHasChanged, so handles moved by a receiver are already in place when the
        // segments are redrawn.
        if (flags() & ItemIsMovable)
            emit CommitNewKeyFrameItemPosition(this, m_proposedSubFrame);
        PositionHasChanged();
    } else if (change == ItemOpacityHasChanged) {
        // Handles do not inherit opacity from a sibling, so it is copied as on or off: a point at
        // 0.3 has handles at 1.0, a point at 0 has them at 0.
        for (ValueGraphHandleGraphicsItem* handle : {m_incoming, m_outgoing})
            handle->setOpacity(opacity() != 0.0 ? 1.0 : 0.0);
    }
    return QGraphicsItem::itemChange(change, value);
}

ValueGraphHandleGraphicsItem::ValueGraphHandleGraphicsItem(ValueGraphKeyFrameGraphicsItem* point, QGraphicsItem* parent)
    : QGraphicsEllipseItem(-4, -4, 8, 8, parent)
    , m_point(point)
{
    setFlags(ItemIgnoresTransformations | ItemSendsGeometryChanges);
    // The segment shares the handle's parent because its line is set from the pos() of both ends.
    // Its z value of 2 puts it under points and handles.
    m_segment = new ControlPointSegmentItem(parent);
    m_segment->setCacheMode(NoCache);
    m_segment->setZValue(2);
    m_segment->hide();
    setAcceptHoverEvents(true);
    setCursor(Qt::SizeAllCursor);
}

ValueGraphHandleGraphicsItem::~ValueGraphHandleGraphicsItem()
{
    // Makes the segment a child so that the base destructor deletes it along with the handle.
    if (m_segment)
        m_segment->setParentItem(this);
}

QPainterPath ValueGraphHandleGraphicsItem::shape() const
{
    QPainterPath path;
    // Widens the grab area from a radius of 4 to 9 pixels without changing what is drawn.
    path.addEllipse(rect().adjusted(-5, -5, 5, 5));
    return path;
}

bool ValueGraphHandleGraphicsItem::collidesWithPath(const QPainterPath& path, Qt::ItemSelectionMode mode) const
{
    if (flags() & ItemHasNoContents)
        return false;
    return QGraphicsEllipseItem::collidesWithPath(path, mode);
}

void ValueGraphHandleGraphicsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    painter->save();
    painter->setClipRect(option->exposedRect);
    const auto* view = m_point ? m_point->View() : nullptr;
    QPixmap picture;
    if (view)
        picture = m_hover ? view->KeyframeHandleIcon() : view->KeyframeHandleHoverIcon();
    // Falls back to a plain circle when the view is gone or supplies no picture.
    if (picture.isNull()) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(m_hover ? Qt::white : QColor(200, 200, 200), 1));
        painter->setBrush(QColor(60, 60, 60));
        painter->drawEllipse(rect().adjusted(1, 1, -1, -1));
    } else {
        const QSizeF size = QSizeF(picture.size()) / picture.devicePixelRatio();
        painter->drawPixmap(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size), picture,
                            QRectF(picture.rect()));
    }
    painter->restore();
}

void ValueGraphHandleGraphicsItem::UpdateSegment()
{
    if (m_point && m_segment)
        m_segment->setLine(QLineF(m_point->pos(), pos()));
}

void ValueGraphHandleGraphicsItem::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    m_hover = true;
    update();
    QGraphicsEllipseItem::hoverEnterEvent(event);
}

void ValueGraphHandleGraphicsItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    m_hover = false;
    update();
    QGraphicsEllipseItem::hoverLeaveEvent(event);
}

QVariant ValueGraphHandleGraphicsItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // Same exchange as for the point, with the signals emitted on the point; m_point is a
    // QPointer, so a handle whose point is gone moves unvalidated.
    if (change == ItemPositionChange && (flags() & ItemIsMovable) && m_point) {
        QPointF proposed = value.toPointF();
        if (IsIncoming())
            emit m_point->ValidateIncomingControlPointPosition(m_point, this, proposed);
        else
            emit m_point->ValidateOutgoingControlPointPosition(m_point, this, proposed);
        return QGraphicsEllipseItem::itemChange(change, proposed);
    }
    if (change == ItemPositionHasChanged) {
        if ((flags() & ItemIsMovable) && m_point) {
            if (IsIncoming())
                emit m_point->CommitIncomingControlPointPosition(m_point, this);
            else
                emit m_point->CommitOutgoingControlPointPosition(m_point, this);
            // Keeps the dragged handle above selected points, which sit at x + 5000.
            setZValue(x() + 60000);
        } else if (m_point) {
            setZValue(x() + 4);
        }
        UpdateSegment();
    } else if (change == ItemVisibleHasChanged && m_segment) {
        // Showing or hiding a handle carries its sibling segment along, so callers need to switch
        // just the handle.
        m_segment->setVisible(isVisible());
    } else if (change == ItemOpacityHasChanged && m_segment) {
        m_segment->setOpacity(opacity());
    }
    return QGraphicsEllipseItem::itemChange(change, value);
}

} // namespace kesp::ui::common
