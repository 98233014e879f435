#include "engines/glarn/render/TextPainter.h"

#include "engines/glarn/text/GlarnTextLayout.h"
#include "engines/ledra/text/FontCache.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kesp::glarn {

namespace {

/// Text areas larger than this on a side (in box pixels) are not painted.
constexpr double kMaxTextSide = 1 << 20;

} // namespace

QFont TextPainter::FontOf(const std::shared_ptr<ledra::FontCache>& fonts, const std::wstring& familyName,
                          const std::wstring& faceName, const std::wstring& faceKey, int size)
{
    QFont font;
    if (fonts) {
        const ledra::FontCache::Font face = fonts->GetFont(faceKey, familyName, faceName);
        if (!face.IsNull())
            font = ledra::FontCache::ToQFont(face, std::max(1, size));
    } else {
        font.setFamily(QString::fromStdWString(familyName));
    }
    font.setPixelSize(std::max(1, size));
    return font;
}

QImage TextPainter::Paint(const GlarnTextLayout& layout, double scale, QRectF& area)
{
    const QRectF bounds = layout.DrawBounds();
    area = QRectF();
    if (bounds.isEmpty() || !(scale > 0.0) || !std::isfinite(scale) || bounds.width() > kMaxTextSide
        || bounds.height() > kMaxTextSide)
        return {};
    // Whole box pixels, so that a scale of 1 keeps glyphs on the pixel grid they were laid out on.
    const double left = std::floor(bounds.left());
    const double bottom = std::floor(bounds.top());
    const double right = std::ceil(bounds.right());
    const double top = std::ceil(bounds.bottom());
    const int width = std::max(1, static_cast<int>(std::ceil((right - left) * scale)));
    const int height = std::max(1, static_cast<int>(std::ceil((top - bottom) * scale)));
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    area = QRectF(left, bottom, width / scale, height / scale);
    QPainter painter(&image);
    painter.scale(scale, scale);
    // The layout's y runs down from the plane's origin: the image's first row is the top.
    painter.translate(-left, bottom + height / scale);
    layout.Draw(painter);
    painter.end();
    return image;
}

} // namespace kesp::glarn
