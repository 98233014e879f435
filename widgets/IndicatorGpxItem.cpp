/*
 * Draws a translucent, outlined bar over one timeline item. The constructor picks pen and brush
 * from the item's kind, while length, height and validity are read from the item at each call, so
 * no copy of them can go stale. A null item is accepted: it gives an empty rectangle and the red
 * pen.
 */
#include "widgets/IndicatorGpxItem.h"

#include "common/DataType.h"
#include "common/TimelineItem.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>

namespace kesp::ui::common {
namespace {

constexpr int kTransitionHeight = 24;

} // namespace

struct IndicatorGpxItem::Private {
    std::shared_ptr<TimelineItem> item;
    QPen kindPen;
    QPen invalidPen{Qt::red};
    QBrush brush;
};

IndicatorGpxItem::IndicatorGpxItem(const std::shared_ptr<TimelineItem>& item, QGraphicsItem* parent)
    : QGraphicsItem(parent)
    , d(std::make_unique<Private>())
{
    d->item = item;
    // Other kinds, and a null item, keep the default pen and an empty brush.
    const int kind = item ? item->Kind() : 0;
    if (kind == 1001) {
        d->kindPen = QPen(QColor(112, 159, 255, 255));
        d->brush = QBrush(QColor(62, 124, 248, 64));
    } else if (kind >= 1002 && kind <= 1006) {
        d->kindPen = QPen(QColor(29, 206, 29, 255));
        d->brush = QBrush(QColor(29, 206, 29, 20));
    }
    d->kindPen.setCosmetic(true);
    d->kindPen.setWidth(0);
    // paint() clips to exposedRect, which Qt narrows to the exposed part when
    // ItemUsesExtendedStyleOption is set.
    setFlags(QGraphicsItem::ItemIgnoresTransformations | QGraphicsItem::ItemUsesExtendedStyleOption);
    setZValue(100000);
}

IndicatorGpxItem::~IndicatorGpxItem() = default;

void IndicatorGpxItem::SetStartFrame(int frame)
{
    setX(frame * kUnitsPerFrame);
    if (d->item && d->item->ObjectKind() == TypeAudioClip)
        setY(-1);
}

void IndicatorGpxItem::LengthChanged()
{
    prepareGeometryChange();
    update();
}

std::shared_ptr<TimelineItem> IndicatorGpxItem::Item() const { return d->item; }

QPen IndicatorGpxItem::CurrentPen() const
{
    return (d->item && (d->item->Flags() & TimelineItem::PlacementValid)) ? d->kindPen : d->invalidPen;
}

QBrush IndicatorGpxItem::Brush() const { return d->brush; }

int IndicatorGpxItem::type() const { return Type; }

QRectF IndicatorGpxItem::boundingRect() const
{
    if (!parentItem() || !d->item)
        return QRectF(0, 0, 0, 0);
    // The item ignores the view's transformations, so the horizontal scale is multiplied in here:
    // 10 frames at scale 0.5 give 10 * 40 * 0.5 = 200.
    const double width = d->item->Length() * kUnitsPerFrame * sceneTransform().m11();
    const double height = d->item->ObjectKind() == TypeTransition
        ? kTransitionHeight
        : static_cast<int>(parentItem()->boundingRect().height());
    return QRectF(0, 0, width, height);
}

void IndicatorGpxItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    painter->setClipRect(option->exposedRect.adjusted(0, 0, 1, 0));
    painter->setPen(CurrentPen());
    painter->setBrush(d->brush);
    // Inset by one so that the outline stays inside the bounding rectangle.
    painter->drawRect(boundingRect().adjusted(1, 1, -1, -1));
}

} // namespace kesp::ui::common
