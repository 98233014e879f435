#include "sequence/timeline/SequenceTrackGpxItem.h"

#include "common/DataType.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "sequence/timeline/EdgePainting.h"
#include "sequence/timeline/SequenceTimelineGpxView.h"
#include "timeline/graph/ValueGraphCurveGraphicsItem.h"

#include <QGraphicsView>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

namespace kesp::ui::sequence {

namespace {

/// The row's holder of items waiting off the row: hidden for handles (`Type`), fully transparent
/// for curves (`CurveType`), so that a curve keeps the visibility it was given; and each of their
/// parts (`PartType`, `CurvePartType`).
class HandleStoreItem : public QGraphicsItem {
public:
    static constexpr int Type = QGraphicsItem::UserType + 1206;
    static constexpr int PartType = QGraphicsItem::UserType + 1207;
    static constexpr int CurveType = QGraphicsItem::UserType + 1208;
    static constexpr int CurvePartType = QGraphicsItem::UserType + 1209;

    HandleStoreItem(QGraphicsItem* parent, int type)
        : QGraphicsItem(parent)
        , m_type(type)
    {
        setFlag(ItemHasNoContents);
        if (type == Type)
            hide();
        else if (type == CurveType)
            setOpacity(0.0);
    }
    int type() const override { return m_type; }
    QRectF boundingRect() const override { return QRectF(); }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override { }

private:
    int m_type;
};

/// Draws the curves of its row that draw nothing themselves, each with the transform, opacity and
/// exposed part the scene would give it, in the order the scene stacks them. It spans the row;
/// its shape is empty, so that presses and looks for items under a point never find it. (The
/// timeline's scene keeps no index: the row's own change of rectangle repaints the layer's.)
class CurveLayerItem : public QGraphicsItem {
public:
    static constexpr int Type = QGraphicsItem::UserType + 1211;

    CurveLayerItem(QGraphicsItem* row, double z)
        : QGraphicsItem(row)
    {
        setZValue(z);
        setAcceptedMouseButtons(Qt::NoButton);
        // The exposed part tells which curves to draw.
        setFlag(ItemUsesExtendedStyleOption);
    }
    int type() const override { return Type; }
    QRectF boundingRect() const override { return parentItem() ? parentItem()->boundingRect() : QRectF(); }
    QPainterPath shape() const override { return QPainterPath(); }
    bool contains(const QPointF&) const override { return false; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
};

void CurveLayerItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    using common::ValueGraphCurveGraphicsItem;
    QGraphicsItem* row = parentItem();
    if (!row || !option)
        return;
    // The scene gives each item the view's transform after its own; painting the view, that is
    // the view's viewport transform, else the part of this item's transform beyond the row's.
    const auto* view = widget ? qobject_cast<const QGraphicsView*>(widget->parentWidget()) : nullptr;
    const bool ofView = view && view->viewport() == widget;
    const QTransform base = painter->worldTransform();
    const QTransform viewTransform = ofView ? view->viewportTransform() : QTransform();
    const qreal opacity = painter->opacity();
    const QPen pen = painter->pen();
    const QBrush brush = painter->brush();
    const QPainter::RenderHints hints = painter->renderHints();
    // A clip the scene set for the row's children is kept around each curve; without one, what a
    // curve's paint changes is put back by hand (the state the scene would have saved for it).
    const bool clipped = painter->hasClipping();
    QStyleOptionGraphicsItem curveOption(*option);
    for (QGraphicsItem* child : row->childItems()) {
        if (child->type() != ValueGraphCurveGraphicsItem::Type || !(child->flags() & ItemHasNoContents)
            || !child->isVisible() || child->opacity() <= 0.0)
            continue;
        auto* curve = static_cast<ValueGraphCurveGraphicsItem*>(child);
        const QRectF bounds = curve->boundingRect();
        if (!curve->mapRectToParent(curve->DrawnPart(bounds)).intersects(option->exposedRect))
            continue;
        if (clipped)
            painter->save();
        painter->setWorldTransform(ofView ? curve->sceneTransform() * viewTransform
                                          : curve->itemTransform(this) * base);
        painter->setOpacity(opacity * curve->opacity());
        curveOption.rect = bounds.toRect();
        curveOption.exposedRect = curve->mapRectFromParent(option->exposedRect).intersected(bounds);
        curveOption.state = curve->isEnabled() ? QStyle::State_Enabled : QStyle::State_None;
        curve->paint(painter, &curveOption, widget);
        if (clipped) {
            painter->restore();
            continue;
        }
        if (painter->hasClipping())
            painter->setClipping(false);
        painter->setPen(pen);
        painter->setBrush(brush);
        const QPainter::RenderHints now = painter->renderHints();
        if (now != hints) {
            painter->setRenderHints(now & ~hints, false);
            painter->setRenderHints(hints & ~now, true);
        }
    }
    painter->setWorldTransform(base);
    painter->setOpacity(opacity);
}

/// Clips a store part is meant for.
constexpr std::size_t kClipsPerStorePart = 64;

/// The clip items a part of a row's clips holds at most before it hands half of them on.
constexpr int kClipsPerPart = 128;

/// Draws in view pixels, so that the zoom of the content item stretches neither lines nor hatch.
QRectF ToDevice(QPainter* painter, const QRectF& rect)
{
    const QRectF device = painter->worldTransform().mapRect(rect);
    painter->resetTransform();
    return device;
}

} // namespace

/// A part of a row's clip items: it spans its items and tells the scene that nothing under it
/// reaches outside, so the scene skips the part with all its items wherever a repaint or a look
/// for items does not meet it. It draws nothing, but it is not without contents: the scene skips
/// by the bounds of items that have some. A point lies in it only where it lies in one of its
/// items, so between clips it never stands for the row. Sits in the row's coordinates.
class ClipPartItem : public QGraphicsItem {
public:
    ClipPartItem(QGraphicsItem* row, double key)
        : QGraphicsItem(row)
        , m_key(key)
    {
        setFlag(ItemContainsChildrenInShape);
        setAcceptedMouseButtons(Qt::NoButton);
        // Where the clip items stood among the row's other items.
        setZValue(3000);
    }
    int type() const override { return SequenceTrackGpxItem::ClipPartType; }
    QRectF boundingRect() const override { return m_bounds; }
    bool contains(const QPointF& point) const override
    {
        if (!m_bounds.contains(point))
            return false;
        for (const QGraphicsItem* child : childItems()) {
            if (child->isVisible() && child->contains(child->mapFromParent(point)))
                return true;
        }
        return false;
    }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override { }

    double Key() const { return m_key; }
    int Count() const { return m_count; }
    /// Grows to span `area`, in the part's coordinates.
    void Span(const QRectF& area)
    {
        const QRectF grown = m_bounds.isNull() ? area : m_bounds.united(area);
        if (grown == m_bounds)
            return;
        prepareGeometryChange();
        m_bounds = grown;
    }
    /// Spans its items as they are now, no more.
    void Fit()
    {
        QRectF bounds;
        for (const QGraphicsItem* child : childItems()) {
            const QRectF area = child->mapRectToParent(child->boundingRect());
            bounds = bounds.isNull() ? area : bounds.united(area);
        }
        if (bounds == m_bounds)
            return;
        prepareGeometryChange();
        m_bounds = bounds;
    }

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override
    {
        if (change == ItemChildAddedChange)
            ++m_count;
        else if (change == ItemChildRemovedChange)
            --m_count;
        return QGraphicsItem::itemChange(change, value);
    }

private:
    double m_key;
    int m_count = 0;
    QRectF m_bounds;
};

SequenceTrackGpxItem::SequenceTrackGpxItem(const std::shared_ptr<ledra::AbstractSequenceTrack>& track, int trackType,
                                           SequenceTimelineGpxView* view, QGraphicsItem* parent)
    : QGraphicsRectItem(parent)
    , m_track(track)
    , m_type(QGraphicsItem::UserType + trackType)
    , m_view(view)
{
    setPen(Qt::NoPen);
    setZValue(2000);
    // The exposed part tells the row which of its bars to paint.
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption);
    if (track)
        setData(0, QString::fromStdString(track->ID().ToStdString()));
}

QGraphicsItem* SequenceTrackGpxItem::StorePart(Store& store, int type, std::uint64_t order)
{
    if (!store.holder)
        store.holder = new HandleStoreItem(this, type);
    // Parts are added as the row grows and never taken away; an order picks one through a mix of
    // its bits, as the orders of one row's clips need not be consecutive.
    const auto track = m_track.lock();
    const std::size_t wanted = std::max<std::size_t>(1, (track ? track->Objects().Count() : 0) / kClipsPerStorePart);
    const int partType = type == HandleStoreItem::Type ? HandleStoreItem::PartType : HandleStoreItem::CurvePartType;
    while (store.parts.size() < wanted)
        store.parts.push_back(new HandleStoreItem(store.holder, partType));
    const std::uint64_t mixed = (order + 1) * 0x9E3779B97F4A7C15ull;
    return store.parts[std::size_t((mixed >> 32) % store.parts.size())];
}

QGraphicsItem* SequenceTrackGpxItem::HandleStore(std::uint64_t order)
{
    return StorePart(m_store, HandleStoreItem::Type, order);
}

QGraphicsItem* SequenceTrackGpxItem::CurveStore(std::uint64_t order)
{
    return StorePart(m_curveStore, HandleStoreItem::CurveType, order);
}

QGraphicsItem* SequenceTrackGpxItem::CurveLayer(double z)
{
    if (!m_curveLayer)
        m_curveLayer = new CurveLayerItem(this, z);
    return m_curveLayer;
}

SequenceTrackGpxItem* SequenceTrackGpxItem::Of(QGraphicsItem* item)
{
    if (!item
        || (item->type() != QGraphicsItem::UserType + common::TypeVideoTrack
            && item->type() != QGraphicsItem::UserType + common::TypeAudioTrack))
        return nullptr;
    return static_cast<SequenceTrackGpxItem*>(item);
}

void SequenceTrackGpxItem::RepaintCurves(const QRectF& area)
{
    if (m_curveLayer && !area.isEmpty())
        m_curveLayer->update(area);
}

bool SequenceTrackGpxItem::IsStored(const QGraphicsItem* item) const
{
    const QGraphicsItem* parent = item ? item->parentItem() : nullptr;
    return m_store.holder && parent && parent->parentItem() == m_store.holder;
}

ClipPartItem* SequenceTrackGpxItem::PartAt(double left)
{
    // The first part's stretch reaches to the row's left whatever its first item.
    if (m_clipParts.empty()) {
        const double first = -std::numeric_limits<double>::infinity();
        return m_clipParts.emplace(first, new ClipPartItem(this, first)).first->second;
    }
    return std::prev(m_clipParts.upper_bound(left))->second;
}

void SequenceTrackGpxItem::SplitPart(ClipPartItem* part)
{
    std::vector<SequenceClipGpxItem*> items;
    items.reserve(std::size_t(part->Count()));
    for (QGraphicsItem* child : part->childItems())
        items.push_back(static_cast<SequenceClipGpxItem*>(child));
    const auto middle = items.begin() + std::ptrdiff_t(items.size() / 2);
    std::nth_element(
        items.begin(), middle, items.end(),
        [](const SequenceClipGpxItem* a, const SequenceClipGpxItem* b) { return a->rect().left() < b->rect().left(); });
    const double key = (*middle)->rect().left();
    // Items that all start together stay together.
    if (key <= part->Key() || m_clipParts.count(key))
        return;
    auto* later = new ClipPartItem(this, key);
    m_clipParts.emplace(key, later);
    std::vector<SequenceClipGpxItem*> moving;
    for (SequenceClipGpxItem* item : items) {
        if (item->rect().left() >= key)
            moving.push_back(item);
    }
    // Siblings stack in the order they joined: the moved items keep theirs.
    std::sort(moving.begin(), moving.end(), [](const SequenceClipGpxItem* a, const SequenceClipGpxItem* b) {
        return a->StackOrder() < b->StackOrder();
    });
    for (SequenceClipGpxItem* item : moving)
        item->setParentItem(later);
    part->Fit();
    later->Fit();
}

void SequenceTrackGpxItem::FileClip(SequenceClipGpxItem* item)
{
    const QRectF area = item->mapRectToParent(item->boundingRect());
    ClipPartItem* part = PartAt(area.left());
    part->Span(area);
    item->setParentItem(part);
    if (part->Count() > kClipsPerPart)
        SplitPart(part);
}

void SequenceTrackGpxItem::ClipPlaced(SequenceClipGpxItem* item)
{
    auto* part = item->parentItem() && item->parentItem()->type() == ClipPartType
        ? static_cast<ClipPartItem*>(item->parentItem())
        : nullptr;
    if (!part || part->parentItem() != this)
        return;
    const QRectF area = part->mapRectFromItem(item, item->boundingRect());
    ClipPartItem* wanted = PartAt(area.left());
    wanted->Span(area);
    if (wanted == part)
        return;
    item->setParentItem(wanted);
    if (wanted->Count() > kClipsPerPart)
        SplitPart(wanted);
}

std::vector<SequenceClipGpxItem*> SequenceTrackGpxItem::ClipItems() const
{
    std::vector<SequenceClipGpxItem*> items;
    for (const auto& [key, part] : m_clipParts) {
        for (QGraphicsItem* child : part->childItems())
            items.push_back(static_cast<SequenceClipGpxItem*>(child));
    }
    return items;
}

void SequenceTrackGpxItem::SetHeight(double height)
{
    QRectF r = rect();
    r.setHeight(height);
    setRect(r);
}

void SequenceTrackGpxItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    painter->save();
    const QRectF device = ToDevice(painter, rect());
    painter->fillRect(device, m_view->TrackItemBrush());
    if (!isEnabled())
        painter->fillRect(device, m_view->LockedTrackBrush());
    // The line between the rows: above a video row, below an audio row.
    const bool video = m_type == QGraphicsItem::UserType + common::TypeVideoTrack;
    DrawHorizontalEdge(painter, device.left(), device.right(), video ? device.top() : device.bottom(),
                       m_view->TrackItemBorderColor());
    painter->restore();
    PaintBars(painter, option ? option->exposedRect : QRectF(), widget);
}

void SequenceTrackGpxItem::PaintBars(QPainter* painter, const QRectF& exposed, const QWidget* widget) const
{
    const auto track = m_track.lock();
    if (!track || !m_view)
        return;
    // The clips meeting the exposed part (the whole row without one), widened by two view
    // pixels each side: a bar covers the whole pixels its edges fall in.
    const double across = std::abs(painter->worldTransform().m11());
    const double down = std::abs(painter->worldTransform().m22());
    const double dx = across > 0 ? 2.0 / across : 0.0;
    const double dy = down > 0 ? 2.0 / down : 0.0;
    const QRectF area = (exposed.isEmpty() ? rect() : exposed).adjusted(-dx, -dy, dx, dy);
    // The row's parts hold its bars and span them: only the parts meeting the area are walked,
    // and those starting past it hold no bar that meets it.
    std::vector<const SequenceClipGpxItem*> bars;
    const auto end = m_clipParts.upper_bound(area.right());
    for (auto part = m_clipParts.begin(); part != end; ++part) {
        if (!part->second->boundingRect().intersects(area))
            continue;
        for (const QGraphicsItem* child : part->second->childItems()) {
            const auto* bar = static_cast<const SequenceClipGpxItem*>(child);
            if (bar->isVisible() && bar->rect().intersects(area))
                bars.push_back(bar);
        }
    }
    // Bars that overlap stack as their items would: the one made later on top.
    std::sort(bars.begin(), bars.end(), [](const SequenceClipGpxItem* a, const SequenceClipGpxItem* b) {
        return a->StackOrder() < b->StackOrder();
    });
    for (const SequenceClipGpxItem* bar : bars)
        bar->PaintBar(painter, widget);
}

ProxyTrackGpxItem::ProxyTrackGpxItem(int trackType, QGraphicsItem* parent)
    : QGraphicsRectItem(parent)
    , m_trackType(trackType)
{
    setPen(Qt::NoPen);
    setZValue(2000);
    hide();
}

void ProxyTrackGpxItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->save();
    const QRectF device = ToDevice(painter, rect());
    painter->fillRect(device, brush());
    painter->setPen(QPen(pen().color(), 0));
    painter->drawRect(device.adjusted(0, 0, -1, -1));
    painter->restore();
}

} // namespace kesp::ui::sequence
