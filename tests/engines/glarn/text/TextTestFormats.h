#pragma once

#include "engines/ledra/text/FontCache.h"
#include "engines/ledra/text/TextTokenFormat.h"

#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <vector>

#include <memory>

namespace zdtest::glarn {

/// The font cache the text tests share.
inline std::shared_ptr<kesp::ledra::FontCache> SharedFontCache()
{
    static auto fonts = kesp::ledra::FontCache::Create();
    return fonts;
}

/// A format of DejaVu Sans Book at `size` pixels in `colour`.
inline std::shared_ptr<kesp::ledra::TextTokenFormat> DejaVuFormat(int size,
                                                                  const kesp::ledra::KespColor& colour = {1, 1, 1, 1,
                                                                                                          false})
{
    auto format = std::make_shared<kesp::ledra::TextTokenFormat>();
    format->SetFamilyName(L"DejaVu Sans");
    format->SetFaceName(L"DejaVu Sans");
    format->SetFaceKey(L"Book");
    format->SetSize(size);
    format->SetColor(colour);
    return format;
}

/// The reference font of such a format, built from Qt alone: the family at the size in pixels.
inline QFont ReferenceFont(int size)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(size);
    return font;
}

/// Coverage (0..1, rows top-down) of `text` in `font` drawn with its first baseline start at
/// `pen` of a `width` x `height` picture, as glyphs are drawn: a bare QTextLayout's glyphs, each
/// pen rounded to a quarter pixel across and a whole pixel down; on a whole pixel the font
/// engine's coverage map (`alphaMapForGlyph`, its top-left at the glyph's bounds), between pixels
/// the glyph's outline filled there; laid over one another (a + b (1 - a)).
inline std::vector<float> GlyphCoverage(const QString& text, const QFont& font, const QPointF& pen, int width,
                                        int height)
{
    std::vector<float> coverage(static_cast<std::size_t>(width * height), 0.0f);
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        const auto glyphs = run.glyphIndexes();
        const auto positions = run.positions();
        for (int i = 0; i < glyphs.size(); ++i) {
            const QPointF at = pen + positions[i] - QPointF(0, line.ascent());
            const double x = std::round(at.x() * 4) / 4;
            const double y = std::round(at.y());
            QImage map;
            int left = 0;
            int top = 0;
            if (x == std::floor(x)) {
                const QRectF bounds = raw.boundingRect(glyphs[i]);
                map = raw.alphaMapForGlyph(glyphs[i], QRawFont::PixelAntialiasing);
                left = static_cast<int>(x + std::floor(bounds.left() + 1e-3));
                top = static_cast<int>(y + std::floor(bounds.top() + 1e-3));
            } else {
                map = QImage(width, height, QImage::Format_Alpha8);
                map.fill(0);
                QPainter painter(&map);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.fillPath(raw.pathForGlyph(glyphs[i]).translated(x, y), Qt::black);
            }
            for (int my = 0; my < map.height(); ++my)
                for (int mx = 0; mx < map.width(); ++mx) {
                    const int px = left + mx;
                    const int py = top + my;
                    if (px < 0 || py < 0 || px >= width || py >= height)
                        continue;
                    float& c = coverage[static_cast<std::size_t>(py * width + px)];
                    const float a = qAlpha(map.pixel(mx, my)) / 255.0f;
                    c = c + a * (1.0f - c);
                }
        }
    }
    return coverage;
}

} // namespace zdtest::glarn
