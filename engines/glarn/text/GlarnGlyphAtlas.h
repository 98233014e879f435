#pragma once

#include <QHash>
#include <QImage>
#include <QPoint>
#include <QRawFont>
#include <QRect>

#include <cstdint>
#include <memory>
#include <vector>

namespace qvtl::gl {
class QvTexture;
} // namespace qvtl::gl

namespace kesp::glarn {

/// Coverage of glyphs in R8 pages: each glyph of a font at a size, a quarter-pixel horizontal
/// phase and an outline width is rasterized once. Fills at phase 0 come from
/// `QRawFont::alphaMapForGlyph`; other phases (which it cannot give) and outlines are filled from
/// the glyph's outline (`pathForGlyph`, stroked for outlines). Glyphs larger than
/// `kMaxGlyphSide` a side are not held: their callers draw them from their outlines.
///
/// The pages' textures are made and updated by `Upload`, which needs a current context; the rest
/// runs without one.
class GlarnGlyphAtlas {
public:
    static constexpr int kPageSize = 2048;
    static constexpr int kMaxGlyphSide = 2048;
    /// Phases per pixel.
    static constexpr int kPhases = 4;
    /// Pages held at most (4 MiB each); glyphs that find no room are drawn from their outlines
    /// until `Reset`.
    static constexpr int kMaxPages = 8;

    struct Entry {
        int page = -1; // -1: nothing to draw (an empty glyph), -2: too large for the atlas
        QRect texels; // in the page
        QPoint offset; // of the texels' top-left from the pen position (whole pixels, y down)
        bool Drawable() const { return page >= 0; }
    };

    GlarnGlyphAtlas();
    ~GlarnGlyphAtlas();
    GlarnGlyphAtlas(const GlarnGlyphAtlas&) = delete;
    GlarnGlyphAtlas& operator=(const GlarnGlyphAtlas&) = delete;

    /// The entry of a glyph of `font` at `phase` (0 .. kPhases - 1) quarters of a pixel right of
    /// the whole pen position; `outline` > 0: the glyph's outline stroked that wide instead.
    const Entry& Find(const QRawFont& font, quint32 glyph, int phase, double outline);
    /// The texel of every page that holds full coverage (for solid rectangles).
    static QPoint SolidTexel() { return {1, 1}; }

    int PageCount() const { return static_cast<int>(m_pages.size()); }
    /// How many fonts the entries name.
    int FontCount() const { return static_cast<int>(m_fonts.size()); }
    const QImage& PageImage(int page) const { return m_pages[static_cast<std::size_t>(page)].image; }
    /// Brings the pages' textures up to date and returns them (a current context is needed).
    const std::shared_ptr<qvtl::gl::QvTexture>& Upload(int page);
    /// Makes the first page if there is none (its solid texel is then available).
    void EnsurePage()
    {
        if (m_pages.empty())
            NewPage();
    }
    /// Drops every glyph and page.
    void Reset();
    /// How many glyph images this atlas has rasterized.
    std::uint64_t RasterizedCount() const { return m_rasterized; }

    /// The coverage a glyph is drawn with, its top-left at `offset` from the pen position:
    /// what `Find` stores, also used for glyphs too large for a page.
    static QImage Rasterize(const QRawFont& font, quint32 glyph, int phase, double outline, QPoint& offset);

private:
    struct Key {
        int font = 0; // index into m_fonts
        quint32 glyph = 0;
        int phase = 0;
        int outline = 0; // 1/64 px
        bool operator==(const Key& other) const
        {
            return glyph == other.glyph && phase == other.phase && outline == other.outline && font == other.font;
        }
    };
    friend uint qHash(const Key& key, uint seed) noexcept
    {
        return seed ^ (key.glyph * 2654435761u) ^ uint(key.font * 40503) ^ uint(key.phase << 28)
            ^ uint(key.outline * 97);
    }
    /// The index of a font among those seen (the same font engine: the same index).
    int FontIndex(const QRawFont& font);
    struct Page {
        QImage image; // Grayscale8
        std::shared_ptr<qvtl::gl::QvTexture> texture;
        int shelfY = 0;
        int shelfHeight = 0;
        int shelfX = 0;
        int dirtyTop = 0; // rows [dirtyTop, dirtyBottom) wait for upload
        int dirtyBottom = 0;
    };
    bool Place(const QSize& size, int& page, QPoint& at);
    void NewPage();

    QHash<Key, Entry> m_entries;
    std::vector<QRawFont> m_fonts;
    int m_lastFont = -1;
    std::vector<Page> m_pages;
    std::uint64_t m_rasterized = 0;
};

} // namespace kesp::glarn
