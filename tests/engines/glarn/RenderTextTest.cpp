#include "GlarnRenderFixture.h"

#include "engines/glarn/render/TextPainter.h"
#include "engines/glarn/view/GlarnCanvas.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/text/FontCache.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextToken.h"
#include "engines/ledra/text/TextTokenFormat.h"
#include "qvtl/gl/QvTexture.h"

#include <QFontInfo>
#include <QFontMetrics>

using namespace zdtest::glarn;

// Text is laid out with the font cache and painted: its coloured pixels span the bounds that
// QFontMetrics gives for the same font, within a pixel, in the format's colour.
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
    // The text area's top-left in the picture: centre (128, 64) moved by (10, -5) minus half the area.
    const int areaLeft = 128 + 10 - 100;
    const int areaTop = 64 - 5 - 40;
    const QRect expected = ink.translated(areaLeft, areaTop + metrics.ascent());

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

// A text layer wider than the largest texture is painted at a reduced scale and drawn at its
// full size: centred text lands where it does in a narrow box, within the scale's blur.
TEST(GlarnText, LayersWiderThanTheLargestTextureArePaintedScaled)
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
    // Painted at about 0.89 and stretched back: edges move by at most two pixels.
    EXPECT_NEAR(wide.left(), narrow.left(), 2);
    EXPECT_NEAR(wide.right(), narrow.right(), 2);
    EXPECT_NEAR(wide.top(), narrow.top(), 2);
    EXPECT_NEAR(wide.bottom(), narrow.bottom(), 2);
}

// RenderLayer draws a text layer's own text, untransformed and centred, over the background;
// layers without content of their own and the 3D model mode return 1.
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
    // The same text painted alone, rows flipped to the texture's bottom-up order.
    const QImage painted = kesp::glarn::TextPainter::Paint(*box, fonts, 64, 64).mirrored();
    const Texels texels = ReadTexels(*texture);
    int green = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const int alpha = qAlpha(painted.pixel(x, y));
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
