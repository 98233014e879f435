/*
 * Rasterizes glyph coverage once per font, phase and outline width, and packs it into large grey
 * pages that are mirrored in textures. Find looks a glyph up and, on a miss, goes through
 * Rasterize and Place, copies the coverage into the page image and widens that page's range of
 * dirty rows. Upload later sends those rows to the texture. Entries hold page indices and keys
 * hold font indices, so Reset drops entries, pages and fonts together.
 */
#include <GL/glew.h>

#include "engines/glarn/text/GlarnGlyphAtlas.h"

#include "qvtl/gl/QvTexture.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace kesp::glarn {

namespace {

/// Empty texels between glyphs, so that no glyph's quad shows its neighbour's coverage.
constexpr int kGap = 1;

} // namespace

GlarnGlyphAtlas::GlarnGlyphAtlas() = default;
GlarnGlyphAtlas::~GlarnGlyphAtlas() = default;

void GlarnGlyphAtlas::Reset()
{
    m_entries.clear();
    m_pages.clear();
    m_fonts.clear();
    // This is an index into m_fonts; left as it was, FontIndex would read past the end of the
    // emptied list.
    m_lastFont = -1;
}

int GlarnGlyphAtlas::FontIndex(const QRawFont& font)
{
    // Runs of one font follow one another: the last one found is asked first.
    if (m_lastFont >= 0 && m_fonts[std::size_t(m_lastFont)] == font)
        return m_lastFont;
    const auto found = std::find(m_fonts.begin(), m_fonts.end(), font);
    if (found != m_fonts.end())
        return m_lastFont = int(found - m_fonts.begin());
    m_fonts.push_back(font);
    return m_lastFont = int(m_fonts.size()) - 1;
}

void GlarnGlyphAtlas::NewPage()
{
    Page page;
    page.image = QImage(kPageSize, kPageSize, QImage::Format_Grayscale8);
    page.image.fill(0);
    // A block of full coverage for solid rectangles (underlines, strikethroughs).
    for (int y = 0; y < 3; ++y)
        std::fill_n(page.image.scanLine(y), 3, uchar(255));
    page.shelfX = 3 + kGap;
    page.shelfHeight = 3;
    // The whole page counts as dirty from the start, which includes the solid block just written.
    page.dirtyBottom = kPageSize;
    m_pages.push_back(std::move(page));
}

// Finds room for a glyph on the last page, or on one new page if it does not fit there. Earlier
// pages are not tried again. False means the glyph is too big even for an empty page or that
// kMaxPages is reached.
bool GlarnGlyphAtlas::Place(const QSize& size, int& pageIndex, QPoint& at)
{
    const int w = size.width() + kGap;
    const int h = size.height() + kGap;
    if (w > kPageSize || h > kPageSize)
        return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (m_pages.empty() || attempt == 1) {
            if (int(m_pages.size()) >= kMaxPages)
                return false;
            NewPage();
        }
        Page& page = m_pages.back();
        // Shelves: a glyph goes on the current shelf, else a new shelf starts below it.
        if (page.shelfX + w > kPageSize) {
            // On a new page the solid block makes the first shelf 3 high, so the next shelf starts
            // at row 4.
            page.shelfY += page.shelfHeight + kGap;
            page.shelfX = 0;
            page.shelfHeight = 0;
        }
        if (page.shelfY + h > kPageSize)
            continue;
        at = QPoint(page.shelfX, page.shelfY);
        page.shelfX += w;
        page.shelfHeight = std::max(page.shelfHeight, h);
        pageIndex = int(m_pages.size()) - 1;
        return true;
    }
    return false;
}

QImage GlarnGlyphAtlas::Rasterize(const QRawFont& font, quint32 glyph, int phase, double outline, QPoint& offset)
{
    offset = QPoint();
    if (phase == 0 && !(outline > 0)) {
        // The font engine's own coverage, its top-left at the glyph's (whole-pixel) bounds.
        const QRectF bounds = font.boundingRect(glyph);
        if (bounds.isEmpty())
            return {};
        QImage alpha = font.alphaMapForGlyph(glyph, QRawFont::PixelAntialiasing);
        if (alpha.isNull())
            return {};
        // The small bias keeps a bound a hair under a whole pixel from being floored one too low:
        // 2.9995 gives 3, not 2.
        offset = QPoint(static_cast<int>(std::floor(bounds.left() + 1e-3)),
                        static_cast<int>(std::floor(bounds.top() + 1e-3)));
        if (alpha.format() != QImage::Format_Alpha8)
            alpha = alpha.convertToFormat(QImage::Format_Alpha8);
        return alpha;
    }
    QPainterPath path = font.pathForGlyph(glyph).translated(double(phase) / kPhases, 0.0);
    if (path.isEmpty())
        return {};
    if (outline > 0) {
        QPainterPathStroker stroker;
        // The stroke is centred on the contour, so twice the width makes it reach `outline` pixels
        // outwards.
        stroker.setWidth(2.0 * outline);
        stroker.setJoinStyle(Qt::RoundJoin);
        stroker.setCapStyle(Qt::RoundCap);
        path = stroker.createStroke(path);
    }
    const QRectF bounds = path.boundingRect();
    // QRect's second corner is inclusive, hence the - 1: bounds from 0.75 to 6.2 give columns 0 to
    // 6, seven texels wide.
    const QRect whole(
        QPoint(static_cast<int>(std::floor(bounds.left())), static_cast<int>(std::floor(bounds.top()))),
        QPoint(static_cast<int>(std::ceil(bounds.right())) - 1, static_cast<int>(std::ceil(bounds.bottom())) - 1));
    if (whole.isEmpty())
        return {};
    QImage image(whole.size(), QImage::Format_Alpha8);
    if (image.isNull())
        return {};
    image.fill(0);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(-whole.left(), -whole.top());
        // An Alpha8 image keeps only alpha, so any opaque colour would leave the same coverage.
        painter.fillPath(path, Qt::black);
    }
    offset = whole.topLeft();
    return image;
}

const GlarnGlyphAtlas::Entry& GlarnGlyphAtlas::Find(const QRawFont& font, quint32 glyph, int phase, double outline)
{
    // Outlines are keyed in 64ths of a pixel: 1.5 becomes 96. A very thin one is raised to 1,
    // because 0 is the key of the plain fill.
    Key key{FontIndex(font), glyph, std::clamp(phase, 0, kPhases - 1),
            outline > 0 ? std::max(1, static_cast<int>(std::lround(outline * 64))) : 0};
    const auto found = m_entries.constFind(key);
    if (found != m_entries.constEnd())
        return found.value();
    Entry entry;
    // Too large a side: left to the caller, who fills its outline.
    const QRectF bounds = font.boundingRect(glyph);
    // Room for the stroke on both sides, plus a texel each for the phase and rounding. An outline
    // of 1.5 adds 5, so bounds 2043 wide still pass and 2044 do not.
    const double grow = 2.0 * (key.outline / 64.0) + 2.0;
    if (bounds.width() + grow > kMaxGlyphSide || bounds.height() + grow > kMaxGlyphSide) {
        entry.page = -2;
        return *m_entries.insert(key, entry);
    }
    QPoint offset;
    // Drawn from the key's rounded outline, not the argument, so that the image is the same
    // whichever caller asks first.
    const QImage coverage = Rasterize(font, glyph, key.phase, key.outline / 64.0, offset);
    ++m_rasterized;
    // Empty glyphs such as spaces are stored too, with page -1, so they are not rasterized again.
    if (coverage.isNull())
        return *m_entries.insert(key, entry);
    int page = 0;
    QPoint at;
    if (!Place(coverage.size(), page, at)) {
        entry.page = -2;
        return *m_entries.insert(key, entry);
    }
    Page& target = m_pages[static_cast<std::size_t>(page)];
    // Both formats use one byte per pixel, but their line strides differ, so rows are copied one
    // at a time.
    for (int y = 0; y < coverage.height(); ++y)
        std::copy_n(coverage.constScanLine(y), coverage.width(), target.image.scanLine(at.y() + y) + at.x());
    // An empty range is replaced, not merged: after an upload both ends are 0, and taking the
    // minimum would send every row from the top again.
    if (target.dirtyTop >= target.dirtyBottom) {
        target.dirtyTop = at.y();
        target.dirtyBottom = at.y() + coverage.height();
    } else {
        target.dirtyTop = std::min(target.dirtyTop, at.y());
        target.dirtyBottom = std::max(target.dirtyBottom, at.y() + coverage.height());
    }
    entry.page = page;
    entry.texels = QRect(at, coverage.size());
    entry.offset = offset;
    return *m_entries.insert(key, entry);
}

const std::shared_ptr<qvtl::gl::QvTexture>& GlarnGlyphAtlas::Upload(int pageIndex)
{
    Page& page = m_pages[static_cast<std::size_t>(pageIndex)];
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (!page.texture) {
        page.texture =
            std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_R8, kPageSize, kPageSize, GL_RED, GL_UNSIGNED_BYTE);
        // A new texture's contents are undefined, so all rows must be sent, whatever range was
        // waiting.
        page.dirtyTop = 0;
        page.dirtyBottom = kPageSize;
    }
    glBindTexture(GL_TEXTURE_2D, page.texture->Name());
    if (page.dirtyTop < page.dirtyBottom) {
        // Full-width rows are sent so that the texture's rows and the image's stride, 2048 bytes,
        // match without a row length.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, page.dirtyTop, kPageSize, page.dirtyBottom - page.dirtyTop, GL_RED,
                        GL_UNSIGNED_BYTE, page.image.constScanLine(page.dirtyTop));
        page.dirtyTop = page.dirtyBottom = 0;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return page.texture;
}

} // namespace kesp::glarn
