/*
 * Draws the flat strip behind one timeline row: the width follows the frame count read at call
 * time, the height is fixed at construction, and painting drops the zoom so the edge line stays
 * crisp.
 */
#include "timeline/TreeItemTrackGraphicsItem.h"

#include "engines/ledra/core/AudioVideoSettings.h"
#include "timeline/AbstractTimelineGpxView.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>

namespace kesp::ui::common {

TreeItemTrackGraphicsItem::TreeItemTrackGraphicsItem(const std::shared_ptr<TreeItem>& row,
                                                     const ledra::AudioVideoSettings* settings, int height,
                                                     QColor borderColor, QBrush brush)
    : m_row(row)
    , m_settings(settings)
    , m_height(height)
    , m_borderColor(std::move(borderColor))
    , m_brush(std::move(brush))
{
    // Makes exposedRect in paint() the area that really needs repainting; without the flag Qt sets
    // it to the whole bounding rectangle.
    setFlag(ItemUsesExtendedStyleOption);
    setZValue(2000);
}

QRectF TreeItemTrackGraphicsItem::boundingRect() const
{
    const double frames = m_settings ? m_settings->FrameCount() : 0;
    return QRectF(0, 0, frames * AbstractTimelineGpxView::UnitsPerFrame, m_height);
}

void TreeItemTrackGraphicsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    painter->setClipRect(option->exposedRect);
    const QTransform transform = painter->transform();
    const double scale = transform.m11();
    // Only the translation survives, so widths are scaled by hand: 100 frames are 4000 units, and
    // at zoom 0.25 the fill is 0.25 * 3998.5 = 999.6 pixels wide. The clip was set before this and
    // keeps its item coordinates.
    painter->setTransform(QTransform::fromTranslate(transform.dx(), transform.dy()));
    const double w = boundingRect().width();
    const double h = m_height;
    painter->fillRect(QRectF(0.5, 0, scale * (w - 1.5), h - 0.5), m_brush);
    QPen pen(m_borderColor);
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->drawLine(QPointF(0.5, h - 0.5), QPointF(scale * (w - 1.5), h - 0.5));
}

} // namespace kesp::ui::common
