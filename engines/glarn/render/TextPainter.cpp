/*
 * Paints a whole text layout on the CPU into a premultiplied image, taking its pixel size and
 * covered area from GlarnGlyphPass::Extent, and separately picks the QFont for a family, face and
 * key.
 */
#include "engines/glarn/render/TextPainter.h"

#include "engines/glarn/text/GlarnGlyphPass.h"
#include "engines/glarn/text/GlarnTextLayout.h"
#include "engines/ledra/text/FontCache.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kesp::glarn {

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
    // Set after both branches and kept at 1 or more, since QFont accepts only pixel sizes above
    // zero.
    font.setPixelSize(std::max(1, size));
    return font;
}

QImage TextPainter::Paint(const GlarnTextLayout& layout, double scale, QRectF& area)
{
    QSize size;
    if (!GlarnGlyphPass::Extent(layout, scale, area, size))
        return {};
    QImage image(size, QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull()) {
        area = QRectF();
        return {};
    }
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(scale, scale);
    // The layout's y runs down from the plane's origin: the image's first row is the top.
    painter.translate(-area.left(), area.top() + size.height() / scale);
    // With area.top() -5 and 40 rows at scale 2 the shift is -5 + 20 = 15, so layout y -15 lands
    // on row 0.
    layout.Draw(painter);
    painter.end();
    return image;
}

} // namespace kesp::glarn
