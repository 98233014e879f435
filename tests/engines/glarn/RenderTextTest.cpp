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
#include <QPainter>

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
    // The same letter drawn by QPainter with its baseline start at the canvas centre, rows
    // flipped to the texture's bottom-up order.
    QImage reference(64, 64, QImage::Format_ARGB32_Premultiplied);
    reference.fill(Qt::transparent);
    {
        QPainter painter(&reference);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(kesp::glarn::TextPainter::FontOf(fonts, L"DejaVu Sans", L"DejaVu Sans", L"Book", 40));
        painter.setPen(Qt::green);
        painter.drawText(QPointF(32, 32), QStringLiteral("H"));
    }
    const QImage painted = reference.mirrored();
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
