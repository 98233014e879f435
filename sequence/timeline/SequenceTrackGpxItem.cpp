#include "sequence/timeline/SequenceTrackGpxItem.h"

#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "sequence/timeline/EdgePainting.h"
#include "sequence/timeline/SequenceTimelineGpxView.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>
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

/// Draws in view pixels, so that the zoom of the content item stretches neither lines nor hatch.
QRectF ToDevice(QPainter* painter, const QRectF& rect)
{
    const QRectF device = painter->worldTransform().mapRect(rect);
    painter->resetTransform();
    return device;
}

} // namespace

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
    const double units = common::AbstractTimelineGpxView::UnitsPerFrame;
    const auto toFrame = [](double frame) {
        return static_cast<ledra::FrameNumber>(
            std::clamp(frame, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
    };
    const ledra::FrameNumber first = toFrame(std::floor(area.left() / units) - 1);
    const ledra::FrameNumber last = toFrame(std::ceil(area.right() / units) + 2);
    std::vector<const SequenceClipGpxItem*> bars;
    for (const auto& clip : track->Objects().FindInRange(first, last)) {
        const SequenceClipGpxItem* bar = m_view->ClipItem(clip->ID());
        if (bar && bar->parentItem() == this && bar->isVisible() && bar->rect().intersects(area))
            bars.push_back(bar);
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
