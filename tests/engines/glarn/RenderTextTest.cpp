#include "GlarnRenderFixture.h"
#include "text/TextTestFormats.h"

#include "engines/glarn/render/TextPainter.h"
#include "engines/glarn/text/GlarnTextData.h"
#include "engines/glarn/view/GlarnCanvas.h"
#include "engines/ledra/core/Scale3D.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/text/FontCache.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextToken.h"
#include "engines/ledra/text/TextTokenFormat.h"
#include "qvtl/gl/QvTexture.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <functional>

using namespace zdtest::glarn;

// Point text is laid out with the font cache and drawn with its first baseline on the layer's
// origin and its start there: its coloured pixels span the bounds that QFontMetrics gives for
// the same font, within a pixel, in the format's colour. The layer's Width and Height bound nothing.
TEST(GlarnText, ColouredBoundsMatchTheFontMetrics)
{
    RenderFixture f(256, 128);
    auto fonts = kesp::ledra::FontCache::Create();
    f.engine = kesp::glarn::Glarn::Create({}, fonts, "test", "test", false, false, false);
    f.engine->SetProject(f.project);

    auto format = std::make_shared<kesp::ledra::TextTokenFormat>();
    format->SetFamilyName(L"DejaVu Sans");
    format->SetFaceName(L"DejaVu Sans");
    format->SetFaceKey(L"Book");
    format->SetSize(40);
    format->SetColor(kesp::ledra::KespColor(0, 1, 0, 1, false));
    auto box = kesp::ledra::TextBox::Create(format);
    const auto own = box->GetOrAddFormat(format);
    const QString text = QStringLiteral("Hxg");
    for (const QChar c : text)
        box->Tokens().Append(kesp::ledra::TextToken::CreateCharacter(c.unicode(), own));

    auto layer = kesp::ledra::TextLayer::Create(L"Text", 200, 80, 0, 100);
    layer->SetText(box);
    layer->Properties()->SetStaticValue("position", kesp::ledra::PropertyValue(Point3{10, 5, 0}));
    layer->SetParentCompositionID(f.composition->ID());
    f.composition->Layers().PushBack(layer);
    const Picture picture = f.Render(0, {0, 0, 0, 0});

    const QFont font = kesp::glarn::TextPainter::FontOf(fonts, L"DejaVu Sans", L"DejaVu Sans", L"Book", 40);
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("DejaVu Sans"));
    const QFontMetrics metrics(font);
    const QRect ink = metrics.tightBoundingRect(text);
    // The layer's origin in the picture: centre (128, 64) moved by (10, -5), rows counted down.
    const QRect expected = ink.translated(128 + 10, 64 - 5);

    QRect coloured;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const auto p = picture.At(x, y);
            if (p[3] > 8 / 255.0f) {
                coloured |= QRect(x, y, 1, 1);
                ASSERT_LT(p[0], 1.5f / 255) << "green text has no red";
                ASSERT_NEAR(p[1], p[3], 1.5f / 255) << "premultiplied green";
            }
        }
    }
    ASSERT_FALSE(coloured.isEmpty());
    EXPECT_NEAR(coloured.left(), expected.left(), 1);
    EXPECT_NEAR(coloured.right(), expected.right(), 1);
    EXPECT_NEAR(coloured.top(), expected.top(), 1);
    EXPECT_NEAR(coloured.bottom(), expected.bottom(), 1);
}

// A text layer wider than the largest texture draws its text as a narrow one does: the text's
// own extent, not the layer's size, sets what is painted, and centred point text is centred on
// the layer's origin.
TEST(GlarnText, LayersWiderThanTheLargestTextureDrawTheirTextAlike)
{
    const int max = [] {
        zdtest::SharedGLContext();
        return kesp::glarn::GlarnOpenGLInfo::MaxTextureWidth();
    }();
    ASSERT_GT(max, 0);
    auto fonts = kesp::ledra::FontCache::Create();
    auto format = std::make_shared<kesp::ledra::TextTokenFormat>();
    format->SetFamilyName(L"DejaVu Sans");
    format->SetFaceName(L"DejaVu Sans");
    format->SetFaceKey(L"Book");
    format->SetSize(40);
    format->SetColor(kesp::ledra::KespColor(0, 1, 0, 1, false));
    auto box = kesp::ledra::TextBox::Create(format);
    const auto own = box->GetOrAddFormat(format);
    box->Tokens().Append(kesp::ledra::TextToken::CreateParagraph(kesp::ledra::TextToken::Justification_Center, own));
    for (const QChar c : QStringLiteral("Hxg"))
        box->Tokens().Append(kesp::ledra::TextToken::CreateCharacter(c.unicode(), own));

    const auto colouredBounds = [&](int boxWidth) {
        RenderFixture f(256, 128);
        f.engine = kesp::glarn::Glarn::Create({}, fonts, "test", "test", false, false, false);
        f.engine->SetProject(f.project);
        auto layer = kesp::ledra::TextLayer::Create(L"Text", boxWidth, 80, 0, 100);
        layer->SetText(box);
        layer->SetParentCompositionID(f.composition->ID());
        f.composition->Layers().PushBack(layer);
        const Picture picture = f.Render(0, {0, 0, 0, 0});
        QRect coloured;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                if (picture.At(x, y)[3] > 64 / 255.0f)
                    coloured |= QRect(x, y, 1, 1);
        return coloured;
    };
    const QRect narrow = colouredBounds(200);
    const QRect wide = colouredBounds(max + 2048);
    ASSERT_FALSE(narrow.isEmpty());
    ASSERT_FALSE(wide.isEmpty()) << "the wide layer is drawn";
    EXPECT_EQ(wide, narrow);
    // Centred on the picture's middle column (the layer's origin), within a pixel of rounding.
    EXPECT_NEAR((narrow.left() + narrow.right() + 1) / 2.0, 128.0, 1.5);
    // The box's first paragraph is empty: its line stands on the origin, the text's below it.
    EXPECT_GT(narrow.top(), 64);
}

// RenderLayer draws a text layer's own text, untransformed, its origin at the canvas centre,
// over the background; layers without content of their own and the 3D model mode return 1.
TEST(GlarnText, RenderLayerDrawsTheTextAlone)
{
    RenderFixture f(256, 128);
    auto fonts = kesp::ledra::FontCache::Create();
    f.engine = kesp::glarn::Glarn::Create({}, fonts, "test", "test", false, false, false);
    f.engine->SetProject(f.project);
    auto format = std::make_shared<kesp::ledra::TextTokenFormat>();
    format->SetFamilyName(L"DejaVu Sans");
    format->SetFaceName(L"DejaVu Sans");
    format->SetFaceKey(L"Book");
    format->SetSize(40);
    format->SetColor(kesp::ledra::KespColor(0, 1, 0, 1, false));
    auto box = kesp::ledra::TextBox::Create(format);
    const auto own = box->GetOrAddFormat(format);
    box->Tokens().Append(kesp::ledra::TextToken::CreateCharacter(U'H', own));
    auto layer = kesp::ledra::TextLayer::Create(L"Text", 64, 64, 0, 100);
    layer->SetText(box);
    layer->Properties()->SetStaticValue("position", kesp::ledra::PropertyValue(Point3{50, 20, 0}));
    layer->SetParentCompositionID(f.composition->ID());
    f.composition->Layers().PushBack(layer);

    auto texture = std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA8, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE);
    auto canvas = kesp::glarn::GlarnCanvas::Create(texture);
    ASSERT_EQ(f.engine->RenderLayer(layer, f.composition, 0, canvas, kesp::glarn::RenderOptions(), nullptr,
                                    {0, 0, 1, 1}, 0, 1, qvtl::QvID::Null(), false),
              0);
    // The font engine's coverage of the letter with its baseline start at the canvas centre,
    // rows flipped to the texture's bottom-up order.
    const std::vector<float> coverage = zdtest::glarn::GlyphCoverage(
        QStringLiteral("H"), kesp::glarn::TextPainter::FontOf(fonts, L"DejaVu Sans", L"DejaVu Sans", L"Book", 40),
        QPointF(32, 32), 64, 64);
    const Texels texels = ReadTexels(*texture);
    int green = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const int alpha =
                static_cast<int>(std::lround(coverage[static_cast<std::size_t>((63 - y) * 64 + x)] * 255));
            const auto t = texels.At(x, y);
            // Green text over opaque blue: green = alpha, blue = 255 - alpha.
            ASSERT_NEAR(t[1], alpha, 2) << x << "," << y;
            ASSERT_NEAR(t[2], 255 - alpha, 2) << x << "," << y;
            green += alpha > 128 ? 1 : 0;
        }
    EXPECT_GT(green, 20) << "the letter is drawn";

    EXPECT_EQ(f.engine->RenderLayer(layer, f.composition, 0, canvas, kesp::glarn::RenderOptions(), nullptr,
                                    {0, 0, 0, 0}, 9, 1, qvtl::QvID::Null(), true),
              1);
    auto camera = kesp::ledra::CameraLayer::Create(L"Camera", 0, 100);
    EXPECT_EQ(f.engine->RenderLayer(camera, f.composition, 0, canvas, kesp::glarn::RenderOptions(), nullptr,
                                    {0, 0, 0, 0}, 0, 1, qvtl::QvID::Null(), false),
              1);
}

namespace {

using kesp::ledra::TextBox;
using kesp::ledra::TextToken;
using kesp::ledra::TextTokenFormat;

std::shared_ptr<kesp::ledra::FontCache> SharedFonts() { return zdtest::glarn::SharedFontCache(); }

std::shared_ptr<TextTokenFormat> GreenFormat(int size)
{
    return zdtest::glarn::DejaVuFormat(size, kesp::ledra::KespColor(0, 1, 0, 1, false));
}

using zdtest::glarn::ReferenceFont;

/// Renders a text layer holding `box` at the centre of a 320 x 180 shot over transparent black.
Picture RenderBox(const std::shared_ptr<TextBox>& box)
{
    RenderFixture f(320, 180);
    f.engine = kesp::glarn::Glarn::Create({}, SharedFonts(), "test", "test", false, false, false);
    f.engine->SetProject(f.project);
    auto layer = kesp::ledra::TextLayer::Create(L"Text", 10, 10, 0, 100);
    layer->SetText(box);
    layer->SetParentCompositionID(f.composition->ID());
    f.composition->Layers().PushBack(layer);
    return f.Render(0, {0, 0, 0, 0});
}

/// The pixels whose alpha passes `threshold`, as their bounds.
QRect Ink(const Picture& picture, float threshold = 0.25f)
{
    QRect ink;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (picture.At(x, y)[3] > threshold)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

/// Column runs that hold ink, left to right.
std::vector<std::pair<int, int>> InkColumns(const Picture& picture)
{
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < picture.width; ++x) {
        bool any = false;
        for (int y = 0; y < picture.height && !any; ++y)
            any = picture.At(x, y)[3] > 0.1f;
        if (any && (runs.empty() || runs.back().second != x - 1))
            runs.emplace_back(x, x);
        else if (any)
            runs.back().second = x;
    }
    return runs;
}

std::shared_ptr<TextBox> PointBox(const QString& text, const std::shared_ptr<TextTokenFormat>& format,
                                  int justification = TextToken::Justification_Left)
{
    auto box = TextBox::Create(format);
    box->SetText(text.toStdWString(), format);
    box->Tokens().Head()->SetJustification(justification);
    return box;
}

} // namespace

// Pixel probes of the box plane's placement and the formats, each against metrics of a bare
// QFont of the same face: the origin of the layer is the picture's centre (160, 90), the
// baseline the boundary above row 90.
TEST(GlarnText, PlacementAndFormatsProbe)
{
    const QFontMetricsF metrics(ReferenceFont(40));
    const double advanceH = metrics.horizontalAdvance(QStringLiteral("H"));
    const Picture plain = RenderBox(PointBox(QStringLiteral("H"), GreenFormat(40)));
    const QRect plainInk = Ink(plain);
    ASSERT_FALSE(plainInk.isEmpty());
    EXPECT_EQ(plainInk.bottom(), 89) << "baseline on the origin's row";
    EXPECT_NEAR(plainInk.left(), 160 + metrics.leftBearing(QChar('H')), 1.0);
    EXPECT_NEAR(plainInk.top(), 90 - metrics.tightBoundingRect(QStringLiteral("H")).height(), 1.0);

    struct Case {
        const char* name;
        std::function<void(TextBox&, TextTokenFormat&)> set;
        std::function<void(const Picture&, const QRect&)> check;
    };
    const auto stemColumn = [&] {
        // The middle of the H's left stem.
        int x = plainInk.left();
        while (plain.At(x + 1, 80)[3] > 0.5f)
            ++x;
        return (plainInk.left() + x) / 2;
    }();
    const std::vector<Case> cases = {
        {"centre",
         [](TextBox& box, TextTokenFormat&) { box.Tokens().Head()->SetJustification(TextToken::Justification_Center); },
         [&](const Picture&, const QRect& ink) {
             EXPECT_NEAR(ink.left() - 160, -advanceH / 2 + (plainInk.left() - 160), 1.0);
         }},
        {"right",
         [](TextBox& box, TextTokenFormat&) { box.Tokens().Head()->SetJustification(TextToken::Justification_Right); },
         [&](const Picture&, const QRect& ink) {
             EXPECT_NEAR(ink.left() - 160, -advanceH + (plainInk.left() - 160), 1.0);
         }},
        {"underline", [](TextBox&, TextTokenFormat& f) { f.SetUnderline(true); },
         [&](const Picture& p, const QRect& ink) {
             const int row = 90 + static_cast<int>(std::floor(metrics.underlinePos()));
             EXPECT_GE(ink.bottom(), row);
             const int x = 160 + static_cast<int>(advanceH / 2);
             EXPECT_GT(p.At(x, row)[3] + p.At(x, row + 1)[3], 0.4f) << "under the crossbar's middle";
             EXPECT_LT(plain.At(x, row)[3] + plain.At(x, row + 1)[3], 0.05f);
         }},
        {"strikethrough", [](TextBox&, TextTokenFormat& f) { f.SetStrikethrough(true); },
         [&](const Picture& p, const QRect& ink) {
             const int row = 89 - static_cast<int>(std::floor(metrics.strikeOutPos()));
             EXPECT_EQ(ink.bottom(), 89);
             // Left of the stem, inside the advance: only the line is there.
             EXPECT_GT(p.At(plainInk.left() - 2, row)[3] + p.At(plainInk.left() - 2, row + 1)[3], 0.4f);
             EXPECT_LT(plain.At(plainInk.left() - 2, row)[3] + plain.At(plainInk.left() - 2, row + 1)[3], 0.05f);
         }},
        {"outline under",
         [](TextBox&, TextTokenFormat& f) {
             f.SetOutlines({{3.0f, kesp::ledra::KespColor(1, 0, 0, 1, false)}});
             f.SetStrokeLocation(TextTokenFormat::StrokeLocation_Under);
         },
         [&](const Picture& p, const QRect& ink) {
             EXPECT_GT(p.At(stemColumn, 80)[1], 0.9f) << "the fill over the outline";
             EXPECT_GT(p.At(plainInk.left() - 2, 80)[0], 0.6f) << "the outline beside the stem";
             EXPECT_NEAR(ink.left(), plainInk.left() - 3, 1.0);
         }},
        {"outline over",
         [](TextBox&, TextTokenFormat& f) {
             f.SetOutlines({{3.0f, kesp::ledra::KespColor(1, 0, 0, 1, false)}});
             f.SetStrokeLocation(TextTokenFormat::StrokeLocation_Over);
         },
         [&](const Picture& p, const QRect&) {
             EXPECT_GT(p.At(stemColumn, 80)[0], 0.9f) << "the outline over the fill";
             EXPECT_LT(p.At(stemColumn, 80)[1], 0.1f);
         }},
        {"baseline shift 0.5", [](TextBox&, TextTokenFormat& f) { f.SetBaselineShift(0.5f); },
         [&](const Picture&, const QRect& ink) {
             EXPECT_EQ(ink.bottom(), 89 - 20);
             EXPECT_EQ(ink.left(), plainInk.left());
         }},
        {"vertical scale 2", [](TextBox&, TextTokenFormat& f) { f.SetVerticalScale(2.0f); },
         [&](const Picture&, const QRect& ink) {
             EXPECT_EQ(ink.bottom(), 89) << "scaled about the baseline";
             EXPECT_NEAR(ink.height(), 2 * plainInk.height(), 2);
             EXPECT_NEAR(ink.width(), plainInk.width(), 1);
         }},
        {"horizontal scale 2", [](TextBox&, TextTokenFormat& f) { f.SetHorizontalScale(2.0f); },
         [&](const Picture&, const QRect& ink) {
             EXPECT_EQ(ink.bottom(), 89);
             EXPECT_NEAR(ink.height(), plainInk.height(), 1);
             EXPECT_NEAR(ink.width(), 2 * plainInk.width(), 2);
         }},
        {"superscript", [](TextBox&, TextTokenFormat& f) { f.SetScript(TextTokenFormat::Script_Superscript); },
         [&](const Picture&, const QRect& ink) {
             EXPECT_LT(ink.bottom(), 89 - 5) << "raised";
             EXPECT_LT(ink.height(), plainInk.height()) << "smaller";
         }},
        {"background",
         [](TextBox& box, TextTokenFormat&) {
             box.SetBackgroundEnabled(true);
             box.SetBackgroundColor(kesp::ledra::KespColor(0, 0, 1, 1, false));
             box.SetBackgroundExpansionX(4);
         },
         [&](const Picture& p, const QRect&) {
             // The line box from x 0 to the advance, ascent over the baseline to descent below,
             // grown by 4 on each side.
             EXPECT_GT(p.At(157, 90)[2], 0.9f);
             EXPECT_LT(p.At(154, 90)[3], 0.1f);
             EXPECT_GT(p.At(160, 90 + static_cast<int>(metrics.descent()) + 2)[2], 0.9f);
             EXPECT_LT(p.At(160, 90 + static_cast<int>(metrics.descent()) + 6)[3], 0.1f);
             EXPECT_GT(p.At(stemColumn, 80)[1], 0.9f) << "the text over it";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto format = GreenFormat(40);
        auto box = PointBox(QStringLiteral("H"), format);
        c.set(*box, *box->GetTextFormats().front());
        box->FormatsChanged();
        const Picture picture = RenderBox(box);
        const QRect ink = Ink(picture);
        ASSERT_FALSE(ink.isEmpty());
        c.check(picture, ink);
    }
}

// Small capitals draw a lower-case letter as a small capital: no ascender.
TEST(GlarnText, SmallCapsDrawSmallCapitals)
{
    auto format = GreenFormat(40);
    const QRect plain = Ink(RenderBox(PointBox(QStringLiteral("h"), format)));
    format->SetCapitalization(TextTokenFormat::Capitalization_SmallCaps);
    const QRect small = Ink(RenderBox(PointBox(QStringLiteral("h"), format)));
    EXPECT_EQ(small.bottom(), 89);
    EXPECT_GT(small.top(), plain.top() + 5);
}

// Carets of "HIH lIl" stand in the gaps between the letters' ink, selection triangles hold the
// selected letters' ink and no other, and the bounding box holds all ink.
TEST(GlarnText, CaretsSelectionAndBoundsMatchTheInk)
{
    auto box = PointBox(QStringLiteral("HIH lIl"), GreenFormat(40));
    const Picture picture = RenderBox(box);
    const auto runs = InkColumns(picture);
    ASSERT_EQ(runs.size(), 6u);
    kesp::glarn::GlarnTextData data(SharedFonts());
    std::vector<kesp::ledra::TextTokenPtr> characters;
    for (auto t = box->Tokens().Head()->Next(); t; t = t->Next())
        characters.push_back(t);
    // After character i the caret stands between ink runs: character index -> run before it.
    const std::vector<int> runBefore = {0, 1, 2, 2, 3, 4};
    for (std::size_t i = 0; i < runBefore.size(); ++i) {
        QPointF bottom;
        QPointF top;
        int direction = 0;
        ASSERT_TRUE(data.GetCursorPosition(box.get(), characters[i], bottom, top, direction));
        const double x = 160 + bottom.x();
        EXPECT_GE(x, runs[runBefore[i]].second + 1 - 1.0) << i;
        EXPECT_LE(x, runs[runBefore[i] + 1].first + 1.0) << i;
    }
    // Select "IH": the ink runs 1 and 2.
    box->SetSelectionStart(characters[1]);
    box->SetSelectionEnd(characters[2]);
    std::vector<QPointF> points;
    ASSERT_TRUE(data.GetSelectedTriangleData(box.get(), points));
    double left = 1e9, right = -1e9;
    for (const QPointF& p : points) {
        left = std::min(left, 160 + p.x());
        right = std::max(right, 160 + p.x());
    }
    EXPECT_LE(left, runs[1].first + 1.0);
    EXPECT_GE(right, runs[2].second + 1 - 1.0);
    EXPECT_GE(left, runs[0].second + 1 - 1.0);
    EXPECT_LE(right, runs[3].first + 1.0);
    QPointF min;
    QPointF max;
    ASSERT_TRUE(data.GetTextBoundingBox(box.get(), min, max));
    const QRect ink = Ink(picture, 0.02f);
    EXPECT_GE(ink.left(), 160 + min.x() - 1);
    EXPECT_LE(ink.right() + 1, 160 + max.x() + 1);
    EXPECT_GE(ink.top(), 90 - max.y() - 1);
    EXPECT_LE(ink.bottom() + 1, 90 - min.y() + 1);
}

// A 2D layer scaled 300 % paints its text three times as finely: edges stay sharp.
TEST(GlarnText, ScaledLayersPaintTextAtTheirScale)
{
    RenderFixture f(320, 180);
    f.engine = kesp::glarn::Glarn::Create({}, SharedFonts(), "test", "test", false, false, false);
    f.engine->SetProject(f.project);
    auto layer = kesp::ledra::TextLayer::Create(L"Text", 10, 10, 0, 100);
    layer->SetText(PointBox(QStringLiteral("l"), GreenFormat(20)));
    layer->Properties()->SetStaticValue("scale", kesp::ledra::PropertyValue(kesp::ledra::Scale3D(300.0, 300.0, 100.0)));
    layer->SetParentCompositionID(f.composition->ID());
    f.composition->Layers().PushBack(layer);
    const Picture picture = f.Render(0, {0, 0, 0, 0});
    const QRect ink = Ink(picture, 0.02f);
    ASSERT_FALSE(ink.isEmpty());
    // Across the stem at mid-height: at most two partly covered columns on each side.
    const int row = ink.center().y();
    int partial = 0;
    for (int x = ink.left() - 1; x <= ink.right() + 1; ++x) {
        const float a = picture.At(x, row)[3];
        partial += a > 0.05f && a < 0.95f ? 1 : 0;
    }
    EXPECT_LE(partial, 4);
    EXPECT_GE(ink.width(), 3 * 2);
}

// A mask on a text layer lies in the layer's plane, its origin at the layer's origin, wherever the
// text's picture lies: a rectangle x < 40, y > 12 keeps only the ink left of and above those lines.
TEST(GlarnText, MasksLieInTheLayersPlane)
{
    RenderFixture f(320, 180);
    f.engine = kesp::glarn::Glarn::Create({}, SharedFonts(), "test", "test", false, false, false);
    f.engine->SetProject(f.project);
    auto layer = kesp::ledra::TextLayer::Create(L"Text", 10, 10, 0, 100);
    layer->SetText(PointBox(QStringLiteral("HHHHHH"), GreenFormat(40)));
    layer->SetParentCompositionID(f.composition->ID());
    f.composition->Layers().PushBack(layer);
    const QRect unmasked = Ink(f.Render(0, {0, 0, 0, 0}));
    // Point text from the origin (160, 90) rightwards and up: the picture's centre is far from it.
    ASSERT_GT(unmasked.right(), 160 + 100);
    ASSERT_LT(unmasked.top(), 90 - 25);

    auto mask = kesp::ledra::Mask::Create(layer->ID(), L"Mask");
    for (const auto& corner : {std::array<float, 2>{-1000, 12}, {40, 12}, {40, 1000}, {-1000, 1000}}) {
        auto point = kesp::ledra::PathPoint::Create(mask->Path()->ID(), {corner[0], corner[1]});
        point->SetLinear(true);
        mask->Path()->Points().PushBack(point);
    }
    mask->Path()->SetClosed(true);
    layer->Masks().PushBack(mask);
    const QRect masked = Ink(f.Render(0, {0, 0, 0, 0}));
    ASSERT_FALSE(masked.isEmpty());
    EXPECT_NEAR(masked.right(), 160 + 40 - 1, 1);
    EXPECT_NEAR(masked.bottom(), 90 - 12 - 1, 1);
    EXPECT_EQ(masked.left(), unmasked.left());
    EXPECT_EQ(masked.top(), unmasked.top());
}

namespace {

/// An "HO" in green with a red outline of width `size`, drawn from the stroke locations' own
/// rule with Qt's path stroker: over and under the fill the stroke is 2 x size wide (size
/// outside the edge), centred it is size wide; over and centred are painted after the fill.
QImage StrokeReference(int location, float size)
{
    QImage image(320, 180, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);
    QPainterPath glyphs;
    glyphs.addText(QPointF(160, 90), ReferenceFont(40), QStringLiteral("HO"));
    QPainterPathStroker stroker;
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setCapStyle(Qt::SquareCap);
    stroker.setWidth(location == TextTokenFormat::StrokeLocation_Centered ? size : 2.0 * size);
    const QPainterPath stroke = stroker.createStroke(glyphs);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (location == TextTokenFormat::StrokeLocation_Under)
        painter.fillPath(stroke, Qt::red);
    // The fill as Qt draws text, hinted as glyphs are.
    painter.setFont(ReferenceFont(40));
    painter.setPen(Qt::green);
    painter.drawText(QPointF(160, 90), QStringLiteral("HO"));
    if (location != TextTokenFormat::StrokeLocation_Under)
        painter.fillPath(stroke, Qt::red);
    return image;
}

/// Peak signal to noise of the picture against the reference over a rectangle, colour times
/// alpha in 0..1.
double Psnr(const Picture& picture, const QImage& reference, const QRect& area)
{
    double sum = 0;
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const auto p = picture.At(x, y);
            const QRgb r = reference.pixel(x, y);
            const double expected[3] = {qRed(r) / 255.0, qGreen(r) / 255.0, qBlue(r) / 255.0};
            for (int c = 0; c < 3; ++c) {
                const double d = double(p[c]) - expected[c];
                sum += d * d;
            }
            ++count;
        }
    const double mse = sum / (3.0 * count);
    return mse > 0 ? 10.0 * std::log10(1.0 / mse) : 99.0;
}

} // namespace

// Each stroke location matches its path-stroker reference (>= 30 dB over the text and its
// outline) and matches it clearly better than the references of the other two locations.
TEST(GlarnText, StrokeLocationsMatchAPathStrokerReference)
{
    const float size = 3.0f;
    const int locations[] = {TextTokenFormat::StrokeLocation_Over, TextTokenFormat::StrokeLocation_Under,
                             TextTokenFormat::StrokeLocation_Centered};
    QImage references[3];
    for (int location : locations)
        references[location] = StrokeReference(location, size);
    for (int location : locations) {
        SCOPED_TRACE(location);
        auto format = GreenFormat(40);
        format->SetOutlines({{size, kesp::ledra::KespColor(1, 0, 0, 1, false)}});
        format->SetStrokeLocation(TextTokenFormat::StrokeLocation(location));
        const Picture picture = RenderBox(PointBox(QStringLiteral("HO"), format));
        const QRect area = Ink(picture, 0.05f).adjusted(-2, -2, 2, 2);
        ASSERT_FALSE(area.isEmpty());
        const double own = Psnr(picture, references[location], area);
        EXPECT_GE(own, 30.0);
        for (int other : locations)
            if (other != location) {
                EXPECT_GT(own, Psnr(picture, references[other], area) + 3.0) << "against " << other;
            }
    }
}
