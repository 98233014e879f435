#include "../GlarnRenderFixture.h"
#include "TextTestFormats.h"

#include "engines/glarn/render/TextPainter.h"
#include "engines/glarn/text/GlarnGlyphPass.h"
#include "engines/glarn/text/GlarnTextLayout.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextToken.h"

#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <set>

using namespace zdtest::glarn;
using kesp::glarn::GlarnGlyphAtlas;
using kesp::glarn::GlarnGlyphPass;
using kesp::glarn::GlarnTextLayout;
using kesp::ledra::TextBox;

namespace {

std::shared_ptr<TextBox> PointText(const QString& text, int size, const kesp::ledra::KespColor& colour)
{
    auto format = DejaVuFormat(size, colour);
    auto box = TextBox::Create(format);
    box->SetText(text.toStdWString(), format);
    return box;
}

struct Drawn {
    QRectF area;
    QSize size;
    Texels texels; // rows top-down: the target's first row is the picture's top
};

Drawn Draw(GlarnGlyphPass& pass, const GlarnTextLayout& layout, double scale)
{
    Drawn drawn;
    EXPECT_TRUE(GlarnGlyphPass::Extent(layout, scale, drawn.area, drawn.size));
    auto target = std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA8, drawn.size.width(),
                                                        drawn.size.height(), GL_RGBA, GL_UNSIGNED_BYTE);
    pass.Draw(layout, scale, drawn.area, drawn.size, target);
    drawn.texels = ReadTexels(*target);
    return drawn;
}

/// The picture's pixel of the plane's origin (the first baseline's start of point text).
QPointF OriginPixel(const Drawn& drawn, double scale)
{
    return {-drawn.area.left() * scale, drawn.area.top() * scale + drawn.size.height()};
}

} // namespace

// Glyphs are the font engine's coverage at their pens, in the run's premultiplied colour: every
// channel of every pixel within 2/255 of coverage x colour.
TEST(GlarnGlyphPass, GlyphsAreTheFontEnginesCoverageInTheRunsColour)
{
    zdtest::SharedGLContext();
    const auto box = PointText(QStringLiteral("Hxg&W"), 30, kesp::ledra::KespColor(1, 0.5f, 0, 0.8f, false));
    const auto layout = GlarnTextLayout::Create(*box, SharedFontCache());
    GlarnGlyphPass pass;
    const Drawn drawn = Draw(pass, *layout, 1.0);
    const int w = drawn.size.width();
    const int h = drawn.size.height();
    const std::vector<float> coverage =
        GlyphCoverage(QStringLiteral("Hxg&W"),
                      kesp::glarn::TextPainter::FontOf(SharedFontCache(), L"DejaVu Sans", L"DejaVu Sans", L"Book", 30),
                      OriginPixel(drawn, 1.0), w, h);
    int inked = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float c = coverage[static_cast<std::size_t>(y * w + x)];
            const auto t = drawn.texels.At(x, y);
            ASSERT_NEAR(t[0], 255 * 0.8f * c, 2) << x << "," << y;
            ASSERT_NEAR(t[1], 255 * 0.4f * c, 2) << x << "," << y;
            ASSERT_EQ(t[2], 0) << x << "," << y;
            ASSERT_NEAR(t[3], 255 * 0.8f * c, 2) << x << "," << y;
            inked += c > 0.5f ? 1 : 0;
        }
    EXPECT_GT(inked, 200);
}

// At a scale that puts pens between pixels each glyph lands within an eighth of a pixel (plus
// smoothing) of its exact pen: its ink's centre matches the centre of its outline filled at the
// exact position.
TEST(GlarnGlyphPass, FractionalPensDrawAtQuarterPixelPhases)
{
    zdtest::SharedGLContext();
    const QString text = QStringLiteral("IIIIIIII");
    const auto box = PointText(text, 20, kesp::ledra::KespColor(1, 1, 1, 1, false));
    const auto layout = GlarnTextLayout::Create(*box, SharedFontCache());
    const double scale = 1.37;
    GlarnGlyphPass pass;
    const Drawn drawn = Draw(pass, *layout, scale);
    const int w = drawn.size.width();
    const int h = drawn.size.height();

    // The reference: each glyph's outline, from the same face at the scaled size, filled at the
    // exact pen (the layout's position times the scale).
    QRawFont raw = QRawFont::fromFont(
        kesp::glarn::TextPainter::FontOf(SharedFontCache(), L"DejaVu Sans", L"DejaVu Sans", L"Book", 20));
    raw.setPixelSize(raw.pixelSize() * scale);
    const QPointF origin = OriginPixel(drawn, scale);
    std::vector<double> expected;
    std::set<int> phases;
    for (const auto& run : layout->Runs()) {
        const auto glyphs = run.glyphs.glyphIndexes();
        const auto positions = run.glyphs.positions();
        for (int i = 0; i < glyphs.size(); ++i) {
            const QPointF pen = origin + positions[i] * scale;
            phases.insert(static_cast<int>(std::lround(pen.x() * 4)) % 4);
            const QRectF bounds = raw.pathForGlyph(glyphs[i]).translated(pen).boundingRect();
            expected.push_back(bounds.center().x());
        }
    }
    ASSERT_EQ(expected.size(), std::size_t(text.size()));
    EXPECT_GE(phases.size(), 3u) << "the pens fall on several phases";

    // The drawn glyphs: column runs of ink, their coverage-weighted centres.
    std::vector<double> centres;
    double sum = 0;
    double weighted = 0;
    for (int x = 0; x <= w; ++x) {
        double column = 0;
        for (int y = 0; y < h && x < w; ++y)
            column += drawn.texels.At(x, y)[3];
        if (column > 0) {
            sum += column;
            weighted += column * (x + 0.5);
        } else if (sum > 0) {
            centres.push_back(weighted / sum);
            sum = weighted = 0;
        }
    }
    ASSERT_EQ(centres.size(), expected.size());
    for (std::size_t i = 0; i < centres.size(); ++i)
        EXPECT_NEAR(centres[i], expected[i], 0.2) << "glyph " << i;
}

// A glyph larger than the atlas's side is filled from its outline: nothing is rasterized into
// the atlas, and its ink is the outline filled at its pen.
TEST(GlarnGlyphPass, GlyphsLargerThanTheAtlasAreFilledFromTheirOutlines)
{
    zdtest::SharedGLContext();
    const auto box = PointText(QStringLiteral("I"), 3000, kesp::ledra::KespColor(0, 1, 0, 1, false));
    const auto layout = GlarnTextLayout::Create(*box, SharedFontCache());
    GlarnGlyphPass pass;
    const Drawn drawn = Draw(pass, *layout, 1.0);
    EXPECT_EQ(pass.Atlas().RasterizedCount(), 0u);
    const int w = drawn.size.width();
    const int h = drawn.size.height();
    const QRawFont raw = layout->Runs().front().glyphs.rawFont();
    const quint32 glyph = layout->Runs().front().glyphs.glyphIndexes().front();
    ASSERT_GT(raw.boundingRect(glyph).height(), GlarnGlyphAtlas::kMaxGlyphSide);
    QImage reference(w, h, QImage::Format_Alpha8);
    reference.fill(0);
    {
        QPainter painter(&reference);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(raw.pathForGlyph(glyph).translated(OriginPixel(drawn, 1.0)), Qt::black);
    }
    long inked = 0;
    for (int y = 0; y < h; y += 3)
        for (int x = 0; x < w; x += 3) {
            const int a = qAlpha(reference.pixel(x, y));
            ASSERT_NEAR(drawn.texels.At(x, y)[1], a, 1) << x << "," << y;
            inked += a > 128 ? 1 : 0;
        }
    EXPECT_GT(inked, 10000);
}

// Glyphs are rasterized once: drawing again, or drawing a new layout of the same glyphs after an
// edit, rasterizes nothing more; a new colour is the same coverage.
TEST(GlarnGlyphPass, GlyphsAreRasterizedOnce)
{
    zdtest::SharedGLContext();
    const auto box = PointText(QStringLiteral("abcabc"), 24, kesp::ledra::KespColor(1, 1, 1, 1, false));
    GlarnGlyphPass pass;
    const Drawn first = Draw(pass, *GlarnTextLayout::Create(*box, SharedFontCache()), 1.0);
    const auto rasterized = pass.Atlas().RasterizedCount();
    EXPECT_GE(rasterized, 3u);
    EXPECT_LE(rasterized, 6u) << "a glyph at one phase is rasterized once";
    Draw(pass, *GlarnTextLayout::Create(*box, SharedFontCache()), 1.0);
    EXPECT_EQ(pass.Atlas().RasterizedCount(), rasterized);
    box->SetText(L"abcabc", box->GetTextFormats().front());
    Draw(pass, *GlarnTextLayout::Create(*box, SharedFontCache()), 1.0);
    EXPECT_EQ(pass.Atlas().RasterizedCount(), rasterized) << "a new layout of the same glyphs";
    const Drawn again = Draw(pass, *GlarnTextLayout::Create(*box, SharedFontCache()), 2.0);
    EXPECT_GT(pass.Atlas().RasterizedCount(), rasterized) << "another size is another glyph";
    EXPECT_FALSE(first.texels.bytes.empty());
    EXPECT_FALSE(again.texels.bytes.empty());
}
