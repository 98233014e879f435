#pragma once

// One-pixel edges of the timeline's bars and rows, drawn as fills where that gives the pixels a
// cosmetic pen would. A cosmetic outline costs many times a fill on the raster engine, which adds
// up over the hundreds of bars a zoomed-out row shows. Such a pen puts a line at x in the whole
// pixel floor(x); with a solid, opaque colour on an unscaled raster device, fills over those
// pixels are the same picture. Anything else (translucent colours, antialiasing, scaled devices,
// other engines) takes the pen.

#include <QPaintEngine>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace kesp::ui::sequence {

/// Whether fills of the edge pixels of `rect` (in device pixels, the painter untransformed) give
/// what a cosmetic pen of `edge` draws.
inline bool EdgesDrawAsFills(const QPainter* painter, const QColor& edge, const QRectF& rect)
{
    const QPaintEngine* engine = painter->paintEngine();
    const QTransform device = painter->deviceTransform();
    const auto bounded = [](double v) { return std::isfinite(v) && std::abs(v) < 1e8; };
    return edge.alpha() == 255 && painter->opacity() >= 1.0 && !painter->testRenderHint(QPainter::Antialiasing)
        && painter->compositionMode() == QPainter::CompositionMode_SourceOver && engine
        && engine->type() == QPaintEngine::Raster && device.type() <= QTransform::TxTranslate
        && device.dx() == std::floor(device.dx()) && device.dy() == std::floor(device.dy()) && bounded(rect.left())
        && bounded(rect.right()) && bounded(rect.top()) && bounded(rect.bottom());
}

/// Fills `rect` (device pixels, the painter untransformed) with `fill` and edges it one pixel wide
/// with `edge`, as a cosmetic pen of that colour does. The painter's pen and brush may be left
/// changed; callers set their own before drawing on.
inline void DrawEdgedRect(QPainter* painter, const QRectF& rect, const QColor& edge, const QBrush& fill)
{
    if (rect.width() < 1.0 || rect.height() < 1.0 || !EdgesDrawAsFills(painter, edge, rect)) {
        QPen pen(edge, 0);
        pen.setCosmetic(true);
        painter->setPen(pen);
        painter->setBrush(fill);
        painter->drawRect(rect);
        return;
    }
    const int left = static_cast<int>(std::floor(rect.left()));
    const int right = static_cast<int>(std::floor(rect.right()));
    const int top = static_cast<int>(std::floor(rect.top()));
    const int bottom = static_cast<int>(std::floor(rect.bottom()));
    if (fill.style() == Qt::SolidPattern && fill.color().alpha() == 255) {
        // Edged in its own colour, the box is one fill.
        if (fill.color() == edge) {
            painter->fillRect(QRect(left, top, right - left + 1, bottom - top + 1), edge);
            return;
        }
        // An opaque body shows only inside its edges, and it covers every pixel there: the box
        // of the edges in their colour with the inside filled over it is the same picture.
        painter->fillRect(QRect(left, top, right - left + 1, bottom - top + 1), edge);
        if (right - left > 1 && bottom - top > 1)
            painter->fillRect(QRect(left + 1, top + 1, right - left - 1, bottom - top - 1), fill.color());
        return;
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawRect(rect);
    painter->fillRect(QRect(left, top, right - left + 1, 1), edge);
    painter->fillRect(QRect(left, bottom, right - left + 1, 1), edge);
    painter->fillRect(QRect(left, top, 1, bottom - top + 1), edge);
    painter->fillRect(QRect(right, top, 1, bottom - top + 1), edge);
}

/// A one-pixel line of `edge` at height `y` from `left` to `right` (device pixels, the painter
/// untransformed), as a cosmetic pen draws it; the painter's pen may be left changed.
inline void DrawHorizontalEdge(QPainter* painter, double left, double right, double y, const QColor& edge)
{
    if (right - left < 1.0 || !EdgesDrawAsFills(painter, edge, QRectF(left, y, right - left, 0))) {
        QPen pen(edge, 0);
        pen.setCosmetic(true);
        painter->setPen(pen);
        painter->drawLine(QPointF(left, y), QPointF(right, y));
        return;
    }
    const int first = static_cast<int>(std::floor(left));
    painter->fillRect(QRect(first, static_cast<int>(std::floor(y)), static_cast<int>(std::floor(right)) - first + 1, 1),
                      edge);
}

} // namespace kesp::ui::sequence
