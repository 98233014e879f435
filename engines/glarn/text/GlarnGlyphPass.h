#pragma once

#include "engines/glarn/text/GlarnGlyphAtlas.h"

#include <QColor>
#include <QHash>
#include <QPainterPath>
#include <QPair>
#include <QRawFont>
#include <QRectF>
#include <QSize>

#include <array>
#include <memory>
#include <vector>

namespace qvtl::gl {
class QvFrameBuffer;
class QvTexture;
} // namespace qvtl::gl

namespace kesp::glarn {

class GlarnTextLayout;

/// Draws a text layout with OpenGL: glyph quads from a `GlarnGlyphAtlas`, each covering whole
/// pixels of the target, filled with its run's colour times the atlas coverage and blended over
/// what is there (premultiplied). Per run, in the layout's order: outlines behind the fill, the
/// fill, underline and strikethrough, outlines over the fill. The background and glyphs too
/// large for the atlas are painted by QPainter from their outlines under the quads.
/// Needs the context it was made in current; leaves the bound frame buffer, viewport, program
/// and blending as it found them.
class GlarnGlyphPass {
public:
    GlarnGlyphPass();
    ~GlarnGlyphPass();
    GlarnGlyphPass(const GlarnGlyphPass&) = delete;
    GlarnGlyphPass& operator=(const GlarnGlyphPass&) = delete;

    /// The box-plane area (y up: `top()` is the smallest y) and the pixel size a layout is drawn
    /// into at `scale` pixels per box pixel: its drawn bounds grown to whole box pixels. False
    /// when nothing is drawn or the area is above 2^20 box pixels on a side.
    static bool Extent(const GlarnTextLayout& layout, double scale, QRectF& area, QSize& size);

    /// One glyph quad, in target pixels (y down from the target's top), with its atlas texels.
    struct Quad {
        int page = 0;
        QRect pixels;
        QRect texels;
        std::array<float, 4> colour{}; // premultiplied
    };
    /// What is painted on the CPU under the quads: the background and glyphs too large for
    /// the atlas (target pixels, y down).
    struct Underlay {
        struct Glyph {
            QPainterPath path;
            double outline = 0; // > 0: stroked this wide on each side
            QColor colour;
        };
        bool background = false;
        std::vector<Glyph> large;
    };
    /// The quads a layout draws at `scale` into `area` (the target `height` pixels high), in
    /// drawing order.
    std::vector<Quad> Quads(const GlarnTextLayout& layout, double scale, const QRectF& area, int height,
                            Underlay& underlay);

    /// Draws the layout into `target` (an RGBA texture of at least `size`, its first row the
    /// picture's top), replacing what it held in that size.
    void Draw(const GlarnTextLayout& layout, double scale, const QRectF& area, const QSize& size,
              const std::shared_ptr<qvtl::gl::QvTexture>& target);

    GlarnGlyphAtlas& Atlas() { return m_atlas; }

private:
    /// The layout's font at `scale` times its size.
    QRawFont Scaled(const QRawFont& font, double scale);
    void EnsureProgram();

    GlarnGlyphAtlas m_atlas;
    QHash<QPair<QRawFont, qint64>, QRawFont> m_scaled;
    unsigned int m_program = 0;
    unsigned int m_vertexArray = 0;
    unsigned int m_buffer = 0;
    int m_sizeAt = -1;
    int m_colourAt = -1;
    int m_atlasAt = -1;
    std::shared_ptr<qvtl::gl::QvFrameBuffer> m_frameBuffer;
};

} // namespace kesp::glarn
