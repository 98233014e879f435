/*
 * Draws one picture in a graphics scene: first an optional checkerboard, then the image, then
 * optional shading at both ends. The setters store their value and schedule a repaint, and `paint`
 * reads the stored state. The item's size follows from the picture alone.
 */
#include "trimmer/TrimmerGpxItem.h"

#include "common/settings/KespUserPref.h"
#include "engines/kivo/ColorPainting.h"

#include <QPainter>

#include <cmath>

namespace kesp::ui::trimmer {

struct TrimmerGpxItem::Private {
    QImage picture;
    bool checkerboard = false;
    bool shading = false;
    int inEdge = 0;
    int outEdge = 0;
    QColor shadeColor;
    QPixmap tile{16, 16};
};

TrimmerGpxItem::TrimmerGpxItem()
    : d(new Private)
{
    // Gives the tile its content before the first paint, for callers of `CheckerboardTile`.
    RenderCheckerboard();
}

TrimmerGpxItem::~TrimmerGpxItem() = default;

void TrimmerGpxItem::SetImage(const QImage& image)
{
    setVisible(!image.isNull());
    // Must come before the picture is replaced, since `boundingRect` depends on it and the scene
    // has to drop the old area first.
    prepareGeometryChange();
    d->picture = image;
    update();
}

const QImage& TrimmerGpxItem::Image() const { return d->picture; }

void TrimmerGpxItem::SetCheckerboardVisible(bool visible)
{
    d->checkerboard = visible;
    update();
}

bool TrimmerGpxItem::CheckerboardVisible() const { return d->checkerboard; }

void TrimmerGpxItem::SetInOutShading(bool visible, int inEdge, int outEdge)
{
    d->shading = visible;
    d->inEdge = inEdge;
    d->outEdge = outEdge;
    update();
}

bool TrimmerGpxItem::ShadingVisible() const { return d->shading; }
int TrimmerGpxItem::InEdge() const { return d->inEdge; }
int TrimmerGpxItem::OutEdge() const { return d->outEdge; }

void TrimmerGpxItem::SetShadeColor(const QColor& color)
{
    d->shadeColor = color;
    update();
}

QColor TrimmerGpxItem::SecondCheckerColor(const QColor& first)
{
    // A channel of 0.2 becomes 0.32 and 1.0 stays 1.0; a fully transparent colour gets an alpha of
    // 0.15.
    auto mix = [](double channel) { return channel * 0.85 + 0.15; };
    return QColor::fromRgbF(mix(first.redF()), mix(first.greenF()), mix(first.blueF()), mix(first.alphaF()));
}

void TrimmerGpxItem::RenderCheckerboard()
{
    d->tile.fill(Qt::transparent);
    QPainter painter(&d->tile);
    const QColor first = common::KespUserPref::BackgroundColor();
    kivo::ColorPainting::PaintCheckerboard(d->tile.rect(), painter, first, SecondCheckerColor(first));
}

const QPixmap& TrimmerGpxItem::CheckerboardTile() const { return d->tile; }

QRectF TrimmerGpxItem::boundingRect() const
{
    // The size is in logical units: 400 pixels at a ratio of 2 make an item 200 wide.
    const double ratio = d->picture.devicePixelRatio();
    return QRectF(0, 0, std::round(d->picture.width() / ratio), std::round(d->picture.height() / ratio));
}

void TrimmerGpxItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (d->picture.isNull())
        return;
    const QRectF bounds = boundingRect();
    if (d->checkerboard) {
        painter->save();
        QTransform transform = painter->transform();
        const double sx = transform.m11();
        const double sy = transform.m22();
        // Cancels the view's zoom so the squares keep their size on screen; a factor of zero is
        // left alone to avoid dividing by it. At a zoom of 2, a picture 100 wide is filled 200
        // wide.
        transform.scale(sx != 0.0 ? 1.0 / sx : 1.0, sy != 0.0 ? 1.0 / sy : 1.0);
        painter->setTransform(transform);
        // Rendered anew at each paint, so a changed background preference shows at the next one.
        RenderCheckerboard();
        painter->fillRect(QRectF(0, 0, bounds.width() * sx, bounds.height() * sx), QBrush(d->tile));
        painter->restore();
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->drawImage(QPointF(0, 0), d->picture);
    if (d->shading) {
        const int width = d->picture.width();
        const int height = d->picture.height();
        // Filled after the image so that it lies on top. With a width of 500 and edges 100 and
        // 400, columns 0 to 99 and 400 to 499 are shaded.
        painter->fillRect(QRect(0, 0, d->inEdge, height), d->shadeColor);
        painter->fillRect(QRect(d->outEdge, 0, width - d->outEdge, height), d->shadeColor);
    }
}

} // namespace kesp::ui::trimmer
