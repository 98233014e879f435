#include "sequence/timeline/SequenceTrackGpxItem.h"

#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "sequence/timeline/EdgePainting.h"
#include "sequence/timeline/SequenceTimelineGpxView.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

namespace kesp::ui::sequence {

namespace {

constexpr int kVideoTrack = 1201;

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
    const bool video = m_type == QGraphicsItem::UserType + kVideoTrack;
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
