#include "GlarnRenderFixture.h"

#include "engines/glarn/view/GlarnCanvas.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "qvtl/gl/QvTexture.h"
#include "support/TempFolder.h"

#include <QDataStream>
#include <QFile>
#include <QImage>

using namespace zdtest::glarn;

namespace {

constexpr float kTolerance8 = 1.5f / 255.0f;
const std::array<float, 4> kBlack{0, 0, 0, 1};

/// A picture of four coloured quadrants (top-left red, top-right green, bottom-left blue,
/// bottom-right half-transparent white), saved as PNG.
QString SaveQuadrants(const zdtest::TempFolder& folder, const QString& name, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            image.setPixel(x, y,
                           !bottom ? (right ? qRgba(0, 255, 0, 255) : qRgba(255, 0, 0, 255))
                                   : (right ? qRgba(255, 255, 255, 128) : qRgba(0, 0, 255, 255)));
        }
    }
    const QString path = folder.Path(name);
    EXPECT_TRUE(image.save(path));
    return path;
}

/// A short 8 kHz mono 16-bit WAV file of a rising ramp: sound and nothing else.
QString SaveSound(const zdtest::TempFolder& folder, const QString& name)
{
    constexpr int kSamples = 800;
    QFile file(folder.Path(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + kSamples * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(kSamples * 2);
    for (int i = 0; i < kSamples; ++i)
        out << qint16(i * 16);
    return file.fileName();
}

} // namespace

// A still picture is drawn one to one, centred, premultiplied over the background.
TEST(GlarnMedia, ImageLayerOneToOne)
{
    zdtest::TempFolder folder;
    RenderFixture f;
    const QString path = SaveQuadrants(folder, "quadrants.png", 20, 10);
    f.AddLayer(kesp::ledra::ImageAsset::Create(path.toStdWString()), {6, 2, 0});
    const Picture picture = f.Render();
    // The picture covers columns [28, 48), rows [17, 27).
    EXPECT_TRUE(PixelNear(picture, 28, 17, {1, 0, 0, 1}, kTolerance8));
    EXPECT_TRUE(PixelNear(picture, 37, 21, {1, 0, 0, 1}, kTolerance8));
    EXPECT_TRUE(PixelNear(picture, 38, 21, {0, 1, 0, 1}, kTolerance8));
    EXPECT_TRUE(PixelNear(picture, 28, 22, {0, 0, 1, 1}, kTolerance8));
    const float a = 128 / 255.0f;
    EXPECT_TRUE(PixelNear(picture, 47, 26, {a, a, a, 1}, kTolerance8)) << "white at half alpha over black";
    EXPECT_TRUE(PixelNear(picture, 27, 20, kBlack, kTolerance8));
    EXPECT_TRUE(PixelNear(picture, 48, 20, kBlack, kTolerance8));
    EXPECT_TRUE(PixelNear(picture, 35, 16, kBlack, kTolerance8));
    EXPECT_TRUE(PixelNear(picture, 35, 27, kBlack, kTolerance8));
}

// Unreadable, truncated, unsupported and missing files show the offline image, and the render
// still succeeds.
TEST(GlarnMedia, BadPicturesShowTheOfflineImage)
{
    zdtest::TempFolder folder;
    const QString good = SaveQuadrants(folder, "good.png", 64, 48);
    QFile source(good);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    const auto write = [&](const QString& name, const QByteArray& content) {
        QFile file(folder.Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return folder.Path(name);
    };
    const QString cases[] = {
        write("truncated.png", bytes.left(bytes.size() / 3)),
        write("noise.png", QByteArray(300, 'x')),
        write("empty.png", QByteArray()),
        folder.Path("missing.png"),
    };
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        RenderFixture f;
        QImage offline(8, 8, QImage::Format_RGB32);
        offline.fill(qRgb(0, 128, 255));
        f.engine->SetOfflineMediaImage(offline);
        auto asset = kesp::ledra::ImageAsset::Create(path.toStdWString());
        asset->SetSize(20, 20);
        f.AddLayer(asset);
        const Picture picture = f.Render();
        ASSERT_TRUE(picture.delivered);
        const std::array<float, 4> blue{0, 128 / 255.0f, 1, 1};
        EXPECT_TRUE(PixelNear(picture, 32, 24, blue, kTolerance8));
        EXPECT_TRUE(PixelNear(picture, 22, 14, blue, kTolerance8)) << "stretched over the asset's size";
        EXPECT_TRUE(PixelNear(picture, 21, 24, kBlack, kTolerance8));
    }
}

// Pictures are read once; after RemovePixelData a rewritten file shows its new content.
TEST(GlarnMedia, RemovePixelDataReadsTheFileAgain)
{
    zdtest::TempFolder folder;
    RenderFixture f;
    const QString path = folder.Path("changing.png");
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(image.save(path));
    f.AddLayer(kesp::ledra::ImageAsset::Create(path.toStdWString()));
    EXPECT_TRUE(PixelNear(f.Render(), 32, 24, {1, 0, 0, 1}, kTolerance8));
    image.fill(qRgb(0, 255, 0));
    ASSERT_TRUE(image.save(path));
    EXPECT_TRUE(PixelNear(f.Render(), 32, 24, {1, 0, 0, 1}, kTolerance8)) << "still the pixels read before";
    f.engine->RemovePixelData(path.toStdWString());
    EXPECT_TRUE(PixelNear(f.Render(), 32, 24, {0, 1, 0, 1}, kTolerance8));
    // Clearing every cache reads it again too.
    image.fill(qRgb(0, 0, 255));
    ASSERT_TRUE(image.save(path));
    f.engine->ClearInternalCaches();
    EXPECT_TRUE(PixelNear(f.Render(), 32, 24, {0, 0, 1, 1}, kTolerance8));
}

// The render thread empties the engine's project after every render: the pictures read stay for
// the next render of the same project, and another project reads them again.
TEST(GlarnMedia, PicturesStayWhileTheProjectIsEmptiedBetweenRenders)
{
    zdtest::TempFolder folder;
    RenderFixture f;
    const QString path = folder.Path("changing.png");
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(image.save(path));
    f.AddLayer(kesp::ledra::ImageAsset::Create(path.toStdWString()));
    EXPECT_TRUE(PixelNear(f.Render(), 32, 24, {1, 0, 0, 1}, kTolerance8));
    image.fill(qRgb(0, 255, 0));
    ASSERT_TRUE(image.save(path));
    f.engine->SetProject(nullptr, false);
    f.engine->SetProject(f.project, false);
    EXPECT_TRUE(PixelNear(f.Render(), 32, 24, {1, 0, 0, 1}, kTolerance8)) << "kept across the empty project";
    f.engine->SetProject(kesp::ledra::Project::Create(f.composition->Settings()), false);
    f.engine->SetProject(f.project, false);
    EXPECT_TRUE(PixelNear(f.Render(), 32, 24, {0, 1, 0, 1}, kTolerance8)) << "read again after another project";
}

// A nested shot is rendered at its own size and frame, then placed like any layer; a shot that
// reaches itself draws nothing there and the render still returns.
TEST(GlarnMedia, NestedShots)
{
    RenderFixture f;
    kesp::ledra::AudioVideoSettings settings = f.composition->Settings();
    settings.SetWidth(20);
    settings.SetHeight(10);
    settings.SetFrameRate(50.0); // twice the outer rate
    auto inner = kesp::ledra::CompositionAsset::Create(L"Inner", settings);
    f.project->Assets().All().PushBack(inner);
    auto plane = kesp::ledra::SolidAsset::Create(L"P", kesp::ledra::KespColor(1, 0, 0, 1, false), 10, 10, 1.0);
    f.project->Assets().All().PushBack(plane);
    auto red = kesp::ledra::AssetLayer::Create(plane->ID(), L"Red", 0, 10, true, false);
    red->Properties()->SetStaticValue("position", kesp::ledra::PropertyValue(Point3{-5, 0, 0}));
    red->SetParentCompositionID(inner->ID());
    inner->Layers().PushBack(red);

    auto nested = f.AddLayer(inner, {10, 5, 0}, 50);
    nested->SetStartFrame(2);
    // Outer frame 4 is inner frame 4 (two outer frames at twice the rate): the red half shows.
    Picture picture = f.Render(4);
    // The inner shot covers world [0, 20] x [-5, 5] moved by (10, 5): columns [32, 52), rows [14, 24).
    EXPECT_TRUE(PixelNear(picture, 32, 14, {0.5f, 0, 0, 1}, kTolerance8));
    EXPECT_TRUE(PixelNear(picture, 41, 23, {0.5f, 0, 0, 1}, kTolerance8));
    EXPECT_TRUE(PixelNear(picture, 42, 18, kBlack, kTolerance8)) << "the inner shot's right half is empty";
    EXPECT_TRUE(PixelNear(picture, 31, 18, kBlack, kTolerance8));
    // Outer frame 7 is inner frame 10: the red layer has ended.
    picture = f.Render(7);
    EXPECT_TRUE(PixelNear(picture, 35, 18, kBlack, kTolerance8));

    // The inner shot shows the outer one, which shows the inner one.
    auto loop = kesp::ledra::AssetLayer::Create(f.composition->ID(), L"Loop", 0, 100, true, false);
    loop->SetParentCompositionID(inner->ID());
    inner->Layers().Insert(0, loop);
    picture = f.Render(4);
    ASSERT_TRUE(picture.delivered);
    EXPECT_TRUE(PixelNear(picture, 32, 14, {0.5f, 0, 0, 1}, kTolerance8));

    // A missing nested asset draws nothing.
    f.project->Assets().All().Clear();
    f.project->Assets().All().PushBack(f.composition);
    picture = f.Render(4);
    EXPECT_TRUE(PixelNear(picture, 32, 14, kBlack, kTolerance8));
}

// RenderAsset draws an asset centred over transparent black at the canvas's size; RenderLayer
// draws a layer's content over the given background.
TEST(GlarnMedia, AssetAndLayerRenders)
{
    RenderFixture f;
    auto layer = f.AddPlane({0, 1, 0, 1}, 10, 10, {20, 20, 0}, 30);
    auto asset = f.project->Assets().GetByID(layer->AssetID());
    auto texture = std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA8, 40, 40, GL_RGBA, GL_UNSIGNED_BYTE);
    auto canvas = kesp::glarn::GlarnCanvas::Create(texture);
    canvas->Update(40, 40, 2);
    ASSERT_EQ(f.engine->RenderAsset(asset, 0, canvas, kesp::glarn::RenderOptions(), 2), 0);
    Texels texels = ReadTexels(*texture);
    const auto texel = [&](int x, int y) { return texels.At(x, y); };
    // Half size: 20 x 20 filled, the 10 x 10 plane as 5 x 5 in its middle ([7.5, 12.5)).
    EXPECT_EQ(canvas->TopRight(), (std::array<int, 2>{20, 20}));
    EXPECT_EQ(texel(10, 10), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(texel(8, 8), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(texel(6, 10), (std::array<int, 4>{0, 0, 0, 0}));

    canvas->Update(40, 40, 1);
    ASSERT_EQ(f.engine->RenderLayer(layer, f.composition, 0, canvas, kesp::glarn::RenderOptions(), nullptr,
                                    {0, 0, 1, 1}, 0, 1, qvtl::QvID::Null(), false),
              0);
    texels = ReadTexels(*texture);
    EXPECT_EQ(texel(20, 20), (std::array<int, 4>{0, 255, 0, 255})) << "the layer's own content, untransformed";
    EXPECT_EQ(texel(10, 20), (std::array<int, 4>{0, 0, 255, 255}));
}

// Pictures larger than 16384 on a side are not decoded: they show the offline image; one at the
// bound is drawn.
TEST(GlarnMedia, OversizedPicturesShowTheOfflineImage)
{
    struct Row {
        int width;
        bool drawn;
    };
    const Row rows[] = {{16384, true}, {16385, false}};
    zdtest::TempFolder folder;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.width);
        QImage image(row.width, 2, QImage::Format_RGB32);
        image.fill(qRgb(0, 255, 0));
        const QString path = folder.Path(QString("wide%1.png").arg(row.width));
        ASSERT_TRUE(image.save(path));
        RenderFixture f;
        QImage offline(8, 8, QImage::Format_RGB32);
        offline.fill(qRgb(0, 0, 255));
        f.engine->SetOfflineMediaImage(offline);
        auto asset = kesp::ledra::ImageAsset::Create(path.toStdWString());
        asset->SetSize(20, 20);
        f.AddLayer(asset);
        const Picture picture = f.Render();
        ASSERT_TRUE(picture.delivered);
        const std::array<float, 4> expected =
            row.drawn ? std::array<float, 4>{0, 1, 0, 1} : std::array<float, 4>{0, 0, 1, 1};
        EXPECT_TRUE(PixelNear(picture, 32, 24, expected, kTolerance8));
    }
}

// Shots nested deeper than the bound draw nothing there, and the render still succeeds; a chain
// at the bound is drawn whole.
TEST(GlarnMedia, NestingDepthIsBounded)
{
    struct Row {
        int depth; // nested shots below the rendered one
        bool drawn;
    };
    const Row rows[] = {{1, true}, {16, true}, {17, false}, {40, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.depth);
        RenderFixture f;
        // The innermost shot holds a red plane; each shot above shows the one below.
        std::shared_ptr<kesp::ledra::CompositionAsset> inner;
        for (int level = row.depth; level >= 1; --level) {
            auto shot = kesp::ledra::CompositionAsset::Create(L"Level", f.composition->Settings());
            f.project->Assets().All().PushBack(shot);
            std::shared_ptr<kesp::ledra::AbstractAsset> content = inner;
            if (!content) {
                content = kesp::ledra::SolidAsset::Create(L"P", kesp::ledra::KespColor(1, 0, 0, 1, false), 10, 10, 1.0);
                f.project->Assets().All().PushBack(content);
            }
            auto layer = kesp::ledra::AssetLayer::Create(content->ID(), L"L", 0, 100, true, false);
            layer->SetParentCompositionID(shot->ID());
            shot->Layers().PushBack(layer);
            inner = shot;
        }
        f.AddLayer(inner);
        const Picture picture = f.Render();
        ASSERT_TRUE(picture.delivered);
        EXPECT_TRUE(PixelNear(picture, 32, 24, row.drawn ? std::array<float, 4>{1, 0, 0, 1} : kBlack, kTolerance8));
    }
}

// A nested shot wider than the largest texture is rendered into an intermediate clamped to it
// and still placed at its full size.
TEST(GlarnMedia, ShotsWiderThanTheLargestTextureDrawFromAClampedIntermediate)
{
    RenderFixture f;
    const int max = kesp::glarn::GlarnOpenGLInfo::MaxTextureWidth();
    ASSERT_GT(max, 0);
    kesp::ledra::AudioVideoSettings settings = f.composition->Settings();
    settings.SetWidth(max + 512);
    settings.SetHeight(16);
    auto wide = kesp::ledra::CompositionAsset::Create(L"Wide", settings);
    f.project->Assets().All().PushBack(wide);
    auto plane = kesp::ledra::SolidAsset::Create(L"P", kesp::ledra::KespColor(1, 0, 0, 1, false), 40, 10, 1.0);
    f.project->Assets().All().PushBack(plane);
    auto red = kesp::ledra::AssetLayer::Create(plane->ID(), L"Red", 0, 100, true, false);
    red->SetParentCompositionID(wide->ID());
    wide->Layers().PushBack(red);
    f.AddLayer(wide);
    const Picture picture = f.Render();
    ASSERT_TRUE(picture.delivered);
    // The plane covers columns [12, 52) and rows [19, 29) of the 64 x 48 shot; the intermediate
    // holds it a little narrower, so the probes keep two pixels from its edges.
    for (const int x : {14, 32, 49})
        EXPECT_TRUE(PixelNear(picture, x, 24, {1, 0, 0, 1}, kTolerance8)) << x;
    for (const int x : {9, 55})
        EXPECT_TRUE(PixelNear(picture, x, 24, kBlack, kTolerance8)) << x;
    EXPECT_TRUE(PixelNear(picture, 32, 16, kBlack, kTolerance8));
}

// A layer of sound alone draws nothing, even with an offline image set: the plane below shows
// through everywhere, and a shot of that layer alone is its background.
TEST(GlarnMedia, SoundOnlyMediaDrawsNoPicture)
{
    zdtest::TempFolder folder;
    auto sound = kesp::ledra::MediaAsset::Create(SaveSound(folder, "tone.wav").toStdWString());
    sound->Open(std::make_shared<tso::media::QvMediaBackend>());
    ASSERT_FALSE(sound->IsOffline());
    ASSERT_TRUE(sound->GetReader() && sound->GetReader()->HasAudio() && !sound->GetReader()->HasVideo());
    QImage offline(8, 8, QImage::Format_RGB32);
    offline.fill(qRgb(0, 128, 255));
    const std::array<float, 4> plane{0.25f, 0.5f, 0.75f, 1.0f};
    struct Row {
        const char* name;
        bool withPlane;
        std::array<float, 4> everywhere;
    };
    const Row rows[] = {{"over a plane", true, plane}, {"alone", false, kBlack}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RenderFixture f;
        f.engine->SetOfflineMediaImage(offline);
        if (row.withPlane)
            f.AddPlane(plane, 64, 48);
        f.AddLayer(sound);
        const Picture picture = f.Render();
        ASSERT_TRUE(picture.delivered);
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x)
                ASSERT_TRUE(PixelNear(picture, x, y, row.everywhere, kTolerance8)) << x << ", " << y;
        }
    }
}

// A picture placed on whole pixels shows every texel as it is; half a pixel off, each pixel is
// the mean of the two texels it falls between.
TEST(GlarnMedia, PicturesOnWholePixelsKeepTheirTexelsAndBetweenPixelsAreFiltered)
{
    constexpr int kW = 8;
    constexpr int kH = 6;
    const auto texel = [](int x, int y) {
        return std::array<float, 4>{(20 * x + 10) / 255.0f, (30 * y + 15) / 255.0f, (x + y) % 2 ? 1.0f : 0.0f, 1.0f};
    };
    zdtest::TempFolder folder;
    QImage image(kW, kH, QImage::Format_ARGB32);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const auto c = texel(x, y);
            image.setPixel(
                x, y,
                qRgba(int(std::lround(c[0] * 255)), int(std::lround(c[1] * 255)), int(std::lround(c[2] * 255)), 255));
        }
    }
    const QString path = folder.Path("texels.png");
    ASSERT_TRUE(image.save(path));
    struct Row {
        const char* name;
        Point3 position; ///< +y up, from the shot's centre
        int left, top; ///< the pixel of texel (0, 0) or, half a pixel right, the first between two
        bool between;
    };
    // The 64 x 48 shot's centre is pixel edge (32, 24): a centred 8 x 6 picture starts at (28, 21).
    const Row rows[] = {
        {"centred", {0, 0, 0}, 28, 21, false},
        {"moved by whole pixels", {5, -3, 0}, 33, 24, false},
        {"half a pixel right", {0.5f, 0, 0}, 29, 21, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RenderFixture f;
        f.AddLayer(kesp::ledra::ImageAsset::Create(path.toStdWString()), row.position);
        const Picture picture = f.Render();
        ASSERT_TRUE(picture.delivered);
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x + (row.between ? 1 : 0) < kW; ++x) {
                std::array<float, 4> expected = texel(x, y);
                if (row.between) {
                    const auto next = texel(x + 1, y);
                    for (int c = 0; c < 4; ++c)
                        expected[std::size_t(c)] = (expected[std::size_t(c)] + next[std::size_t(c)]) / 2.0f;
                }
                ASSERT_TRUE(
                    PixelNear(picture, row.left + x, row.top + y, expected, row.between ? kTolerance8 : 0.5f / 255.0f))
                    << "texel " << x << ", " << y;
            }
        }
    }
}
