#include "sequence/timeline/SequenceTrackGpxItem.h"

#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "sequence/timeline/EdgePainting.h"
#include "sequence/timeline/SequenceTimelineGpxView.h"

#include <QPainter>

namespace kesp::ui::sequence {

namespace {

constexpr int kVideoTrack = 1201;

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
    if (track)
        setData(0, QString::fromStdString(track->ID().ToStdString()));
}

void SequenceTrackGpxItem::SetHeight(double height)
{
    QRectF r = rect();
    r.setHeight(height);
    setRect(r);
}

void SequenceTrackGpxItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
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
