/*
 * Paints a strip of content behind a layer row, sized in frames but drawn in device pixels.
 * SetContent fixes its extent and place, and paint reads that together with the brush and either a
 * waveform image or an error text. Each of SetPreview and SetError drops what the other stored, so
 * the two are not held at the same time.
 */
#include "composition/layertimeline/AssetLayerGraphicsItem.h"

#include "common/application/KespApplication.h"
#include "timeline/AbstractTimelineGpxView.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

namespace kesp::ui::composition {

namespace {

constexpr double kUnits = common::AbstractTimelineGpxView::UnitsPerFrame;

} // namespace

AssetLayerGraphicsItem::AssetLayerGraphicsItem(QGraphicsItem* rowItem)
    : QGraphicsItem(rowItem)
{
    // Zoom is ignored for drawing, so boundingRect and paint multiply frame widths by the
    // horizontal scene scale themselves.
    setFlag(ItemIgnoresTransformations);
    setFlag(ItemUsesExtendedStyleOption);
    setZValue(2);
    hide();
}

void AssetLayerGraphicsItem::SetContent(int length, int startFrame, int inFrame, double frameRate)
{
    m_frameRate = frameRate;
    m_length = length;
    if (length <= 0) {
        hide();
        return;
    }
    prepareGeometryChange();
    // With start frame 10 and in frame 4 the strip begins at frame 6; a larger in frame can put it
    // left of frame 0.
    setPos((startFrame - inFrame) * kUnits, pos().y());
    show();
}

void AssetLayerGraphicsItem::ClearPreview()
{
    if (m_preview.isNull())
        return;
    m_preview = QPixmap();
    m_previewFirstFrame = 0;
    m_previewLength = 0.0;
    update();
}

void AssetLayerGraphicsItem::SetPreview(const QPixmap& image, int firstFrame, double length)
{
    m_preview = image;
    m_previewFirstFrame = firstFrame;
    m_previewLength = length;
    m_errorText.clear();
    update();
}

void AssetLayerGraphicsItem::SetError(const QString& text)
{
    m_errorText = text;
    if (!m_preview.isNull()) {
        m_preview = QPixmap();
        m_previewFirstFrame = 0;
        m_previewLength = 0.0;
    }
    update();
}

void AssetLayerGraphicsItem::SetBrush(const QBrush& brush)
{
    m_brush = brush;
    update();
}

QRectF AssetLayerGraphicsItem::boundingRect() const
{
    const double height = parentItem() ? parentItem()->boundingRect().height() : 0.0;
    return QRectF(0, 0, m_length * kUnits * sceneTransform().m11(), static_cast<int>(height));
}

void AssetLayerGraphicsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    QRectF r = boundingRect();
    r.setHeight(r.height() - 1);
    painter->save();
    painter->setClipRect(option->exposedRect);
    painter->fillRect(r, m_brush);
    // At 30 pixels or less only the brush shows, with neither error nor waveform.
    if (r.width() > 30) {
        const double scale = sceneTransform().m11();
        if (!m_errorText.isEmpty()) {
            const double ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
            const QPixmap icon =
                common::KespApplication::LoadPixmap(QStringLiteral(":/images/images/exclamation.png"), ratio);
            const QSizeF iconSize = icon.size() / icon.devicePixelRatioF();
            painter->drawPixmap(QRectF(QPointF(5, r.center().y() - iconSize.height() / 2), iconSize), icon,
                                QRectF(icon.rect()));
            // The icon sits 5 pixels in and the text starts at one and a half icon widths: a 16
            // pixel icon ends at 21, the text begins at 24.
            const QRectF text(r.left() + 1.5 * iconSize.width(), r.top(), r.width() - 1.5 * iconSize.width(),
                              r.height());
            painter->setOpacity(0.5);
            QPen pen(Qt::white);
            pen.setCosmetic(true);
            painter->setPen(pen);
            painter->drawText(
                text, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(painter->font()).elidedText(m_errorText, Qt::ElideMiddle, int(text.width())));
        } else if (!m_preview.isNull()) {
            painter->setOpacity(1.0);
            // The image is stretched over the frames it was made for, so an older waveform stays
            // on its frames after a zoom.
            painter->drawPixmap(
                QRectF(m_previewFirstFrame * kUnits * scale, r.y(), m_previewLength * kUnits * scale, r.height()),
                m_preview, QRectF(m_preview.rect()));
        }
    }
    painter->restore();
}

} // namespace kesp::ui::composition
