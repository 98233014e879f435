/*
 * Draws one key frame as an icon centred in its row and turns Qt's item dragging into validate and
 * commit signals. While the mark is movable, itemChange first emits the validate signal, whose
 * receiver may correct the position and write m_newSubFrame, and then, once the position has
 * changed, the commit signal with that subframe. UpdateIcons must run before the mark can show,
 * because the bounding rectangle comes from the normal pixmap and is empty without it. Icons come
 * from a cache shared by all marks.
 */
#include "timeline/TimelineKeyFrameGraphicsItem.h"

#include "common/application/KespApplication.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"

#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QHash>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

namespace kesp::ui::common {

namespace {

// Rows follow the group order of IconGroup and columns are normal, hovered and selected;
// KeyFrameIcon finds an entry by arithmetic on the code, so these orders must stay in step.
const char* const kIconFiles[6][3] = {
    {"key-frame", "key-frame-hover", "key-frame-checked"},
    {"key-frame-hold", "key-frame-hold-hover", "key-frame-hold-checked"},
    {"key-frame-easy-ease", "key-frame-easy-ease-hover", "key-frame-easy-ease-checked"},
    {"key-frame-ease-in", "key-frame-ease-in-hover", "key-frame-ease-in-checked"},
    {"key-frame-ease-out", "key-frame-ease-out-hover", "key-frame-ease-out-checked"},
    {"key-frame-manual-bezier", "key-frame-manual-bezier-hover", "key-frame-manual-bezier-checked"},
};

/// The first code of the icon group of a temporal type.
int IconGroup(ledra::KeyFrame::KeyFrameTemporalType type)
{
    switch (type) {
    case ledra::KeyFrame::TemporalConstant: return 1004;
    case ledra::KeyFrame::TemporalSmooth: return 1008;
    case ledra::KeyFrame::TemporalSmoothIn: return 1012;
    case ledra::KeyFrame::TemporalSmoothOut: return 1016;
    case ledra::KeyFrame::TemporalManualBezier: return 1020;
    default: return 1000;
    }
}

} // namespace

TimelineKeyFrameGraphicsItem::TimelineKeyFrameGraphicsItem(QObject* view, std::weak_ptr<ledra::KeyFrame> keyFrame,
                                                           QGraphicsItem* row)
    : QGraphicsItem(row)
    , m_view(qobject_cast<QGraphicsView*>(view))
    , m_keyFrame(std::move(keyFrame))
{
    // Qt reports position changes to itemChange only with ItemSendsGeometryChanges, and fills in
    // the exposedRect that paint clips to only with ItemUsesExtendedStyleOption. ItemIsMovable is
    // left out because the editor sets it on the pressed mark for the length of a drag.
    setFlags(ItemIgnoresTransformations | ItemIsSelectable | ItemSendsGeometryChanges | ItemUsesExtendedStyleOption);
    setZValue(2);
    setAcceptHoverEvents(true);
    setCursor(Qt::SizeHorCursor);
}

TimelineKeyFrameGraphicsItem::~TimelineKeyFrameGraphicsItem() = default;

QPixmap TimelineKeyFrameGraphicsItem::KeyFrameIcon(int code, double devicePixelRatio)
{
    if (code < 1000 || code > 1023)
        return QPixmap();
    // Each group has four codes, the last two sharing the selected image: 1010 gives group 2 and
    // state 2, key-frame-easy-ease-checked, and 1011 gives state 3, cut to 2.
    const int group = (code - 1000) / 4;
    const int state = std::min((code - 1000) % 4, 2);
    const bool sharp = devicePixelRatio > 1.0;
    static QHash<QString, QPixmap> cache;
    const QString path = QStringLiteral(":/images/images/%1.png").arg(QLatin1String(kIconFiles[group][state]));
    const QString key = path + (sharp ? QStringLiteral("@2") : QString());
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, KespApplication::LoadPixmap(path, sharp ? 2.0 : 1.0));
    return *it;
}

ledra::FrameNumber TimelineKeyFrameGraphicsItem::OwnerStartFrame() const
{
    // Until SetOwner is called the variant holds an empty pointer of this first type, which also
    // gives 0.
    if (const auto* object = std::get_if<std::weak_ptr<ledra::AbstractSequenceObject>>(&m_owner)) {
        const auto locked = object->lock();
        return locked ? locked->StartFrame() : 0;
    }
    if (const auto* layer = std::get_if<std::weak_ptr<ledra::AbstractLayer>>(&m_owner)) {
        const auto locked = layer->lock();
        return locked ? locked->StartFrame() : 0;
    }
    return 0;
}

void TimelineKeyFrameGraphicsItem::UpdateIcons()
{
    const ledra::KeyFramePtr keyFrame = KeyFrame();
    const int group = IconGroup(keyFrame ? keyFrame->TemporalType() : ledra::KeyFrame::TemporalLinear);
    const double ratio = m_view ? m_view->devicePixelRatioF() : 1.0;
    // Must come before m_normal changes, since boundingRect is computed from it and the scene has
    // to note the old rectangle.
    prepareGeometryChange();
    m_normal = KeyFrameIcon(group, ratio);
    m_hover = KeyFrameIcon(group + 1, ratio);
    m_selected = KeyFrameIcon(group + 2, ratio);
    update();
}

QRectF TimelineKeyFrameGraphicsItem::boundingRect() const
{
    if (m_normal.isNull())
        return QRectF();
    // Turns pixels into logical units: a 32-pixel square image at ratio 2 is 16 wide and spans x
    // from -8 to 8; in a row 24 high it starts at y 4.
    const QSizeF size = QSizeF(m_normal.size()) / m_normal.devicePixelRatio();
    const double rowHeight = parentItem() ? parentItem()->boundingRect().height() : 0.0;
    return QRectF(-size.width() / 2, rowHeight / 2 - size.height() / 2, size.width(), size.height());
}

bool TimelineKeyFrameGraphicsItem::collidesWithPath(const QPainterPath& path, Qt::ItemSelectionMode mode) const
{
    return isEnabled() && QGraphicsItem::collidesWithPath(path, mode);
}

void TimelineKeyFrameGraphicsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    painter->setClipRect(option->exposedRect);
    painter->setRenderHint(QPainter::Antialiasing, false);
    const QPixmap& image = isSelected() ? m_selected : m_hovered ? m_hover : m_normal;
    painter->drawPixmap(boundingRect().topLeft(), image);
}

void TimelineKeyFrameGraphicsItem::ForgetPressPositions()
{
    QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
    QGraphicsItem::mouseReleaseEvent(&release);
}

void TimelineKeyFrameGraphicsItem::UpdateZ() { setZValue(x() + (isSelected() ? 5000 : 2)); }

// View coordinates make the threshold in sceneEvent count screen pixels whatever the zoom; without
// a view, scene units are used.
QPoint TimelineKeyFrameGraphicsItem::ViewPosition(const QPointF& scenePos) const
{
    return m_view ? m_view->mapFromScene(scenePos) : scenePos.toPoint();
}

bool TimelineKeyFrameGraphicsItem::sceneEvent(QEvent* event)
{
    if (event->type() == QEvent::GraphicsSceneMousePress) {
        m_pressPosition = ViewPosition(static_cast<QGraphicsSceneMouseEvent*>(event)->scenePos());
    } else if (event->type() == QEvent::GraphicsSceneMouseMove) {
        // The distance adds both axes, so 1 right and 1 down is swallowed while 2 right and 1 down
        // passes. It is measured from the press on each move, so coming back close to it is
        // swallowed too and leaves the mark where it last was.
        const auto* move = static_cast<QGraphicsSceneMouseEvent*>(event);
        // A click never moves a key frame: moves within 2 pixels of the press are swallowed.
        if ((move->buttons() & Qt::LeftButton)
            && (ViewPosition(move->scenePos()) - m_pressPosition).manhattanLength() <= 2)
            return true;
    }
    return QGraphicsItem::sceneEvent(event);
}

void TimelineKeyFrameGraphicsItem::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    m_hovered = true;
    QGraphicsItem::hoverEnterEvent(event);
}

void TimelineKeyFrameGraphicsItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    m_hovered = false;
    QGraphicsItem::hoverLeaveEvent(event);
}

QVariant TimelineKeyFrameGraphicsItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemSelectedHasChanged) {
        UpdateZ();
    } else if (change == ItemPositionHasChanged) {
        UpdateZ();
    }
    // The editor moves followers with this flag off, so their setPos calls raise no signals and
    // cannot start another commit.
    if (flags() & ItemIsMovable) {
        const ledra::KeyFramePtr keyFrame = KeyFrame();
        if (change == ItemPositionChange && keyFrame) {
            QPointF proposed = value.toPointF();
            // The receiver changes proposed and m_newSubFrame by reference; the returned value is
            // the position Qt applies.
            emit ValidateNewKeyFrameItemPosition(keyFrame, OwnerStartFrame(), m_oldPosition, proposed, m_newSubFrame);
            return proposed;
        }
        if (change == ItemPositionHasChanged && keyFrame)
            emit CommitNewKeyFrameItemPosition(keyFrame, OwnerStartFrame(), m_newSubFrame);
    }
    return QGraphicsItem::itemChange(change, value);
}

} // namespace kesp::ui::common
