#include "GlarnRenderFixture.h"
#include "TestVideoWriter.h"

#include "engines/ledra/assets/MediaAsset.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "engines/qvmedia/QvMediaReader.h"
#include "support/TempFolder.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace zdtest::glarn;

namespace {

constexpr int kFrames = 40;
constexpr int kStep = 6; // frame n has red n * kStep

/// Writes a 64 x 48 video at 25 frames per second, lossless, a key frame every 8 frames, whose
/// frame n is red n * 6, green 255 - n * 6, blue 128.
QString WriteCountingVideo(const zdtest::TempFolder& folder)
{
    const QString path = folder.Path("counting.mkv");
    std::string error;
    EXPECT_TRUE(zdtest::video::WriteCountingVideo(path.toStdString(), kFrames, kStep, &error)) << error;
    return path;
}

/// Texel (x, y) of frame n of a patterned footage, rows from the top: every texel differs from
/// its neighbours and from the same texel of the other frames.
std::array<int, 3> PatternTexel(int x, int y, int n)
{
    return {(3 * x + 10 + 20 * n) % 256, (4 * y + 20) % 256, ((x ^ y) * 7 + n) % 256};
}

/// Writes `count` frames of `PatternTexel` at `width` x `height`, lossless.
void WritePatternFootage(const QString& path, int width, int height, int count)
{
    zdtest::video::VideoSpec spec;
    spec.width = width;
    spec.height = height;
    spec.frames = count;
    std::string error;
    EXPECT_TRUE(zdtest::video::WriteVideo(
        path.toStdString(), spec,
        [&](int n, AVFrame& picture) {
            for (int y = 0; y < height; ++y) {
                std::uint8_t* row = picture.data[0] + static_cast<std::ptrdiff_t>(y) * picture.linesize[0];
                for (int x = 0; x < width; ++x) {
                    const auto c = PatternTexel(x, y, n);
                    row[x * 4 + 0] = std::uint8_t(c[2]);
                    row[x * 4 + 1] = std::uint8_t(c[1]);
                    row[x * 4 + 2] = std::uint8_t(c[0]);
                    row[x * 4 + 3] = 0;
                }
            }
        },
        &error))
        << error;
}

/// The frame number a rendered pixel codes.
/// One layer of `PatternTexel` footage as it lands on a shot: the pixel of its top-left corner,
/// its size, which way round it shows, the footage frame and its opacity (0 to 1).
struct PlacedFootage {
    int left, top, width, height;
    bool mirrored, upsideDown;
    int frame;
    float opacity;
};

/// Expects every pixel of `picture` (`width` x `height`) to be `below` with each footage layer
/// mixed over it in order, within `tolerance`; `frame` names the frame in a failure.
void ExpectPlacedFootage(const Picture& picture, int width, int height, const std::array<float, 4>& below,
                         const std::vector<PlacedFootage>& layers, float tolerance, int frame)
{
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::array<float, 4> expected = below;
            for (const PlacedFootage& layer : layers) {
                const int u = x - layer.left;
                const int v = y - layer.top;
                if (u < 0 || v < 0 || u >= layer.width || v >= layer.height)
                    continue;
                const auto c = PatternTexel(layer.mirrored ? layer.width - 1 - u : u,
                                            layer.upsideDown ? layer.height - 1 - v : v, layer.frame);
                for (std::size_t i = 0; i < 3; ++i)
                    expected[i] = layer.opacity * c[i] / 255.0f + (1 - layer.opacity) * expected[i];
            }
            ASSERT_TRUE(PixelNear(picture, x, y, expected, tolerance)) << "frame " << frame << " at " << x << ", " << y;
        }
    }
}

int CodedFrame(const Picture& picture)
{
    const auto p = picture.At(32, 24);
    return static_cast<int>(std::lround(p[0] * 255.0f / kStep));
}

} // namespace

// A layer shows media frames through both rates and the asset start, forwards and backwards,
// and sequential frames are decoded without a seek.
TEST(GlarnVideo, FramesThroughRatesForwardsAndBackwards)
{
    zdtest::TempFolder folder;
    const QString path = WriteCountingVideo(folder);
    for (const double rate : {25.0, 50.0}) {
        SCOPED_TRACE(rate);
        RenderFixture f;
        kesp::ledra::AudioVideoSettings settings = f.composition->Settings();
        settings.SetFrameRate(rate);
        f.composition->SetSettings(settings);
        auto media = kesp::ledra::MediaAsset::Create(path.toStdWString());
        media->Open(std::make_shared<tso::media::QvMediaBackend>());
        ASSERT_FALSE(media->IsOffline());
        auto layer = f.AddLayer(media);
        layer->SetStartFrame(3);
        layer->SetAssetStartFrame(2);
        const auto reader = std::dynamic_pointer_cast<tso::media::QvMediaReader>(media->GetReader());
        ASSERT_TRUE(reader);
        const auto expected = [&](int frame) { return 2 + static_cast<int>((frame - 3) * 25.0 / rate); };
        const int last = 3 + static_cast<int>((kFrames - 3) * rate / 25.0);
        for (int frame = 3; frame < last; ++frame) {
            const Picture picture = f.Render(frame);
            ASSERT_EQ(CodedFrame(picture), expected(frame)) << "frame " << frame;
            const auto p = picture.At(10, 10);
            EXPECT_NEAR(p[1] * 255, 255 - expected(frame) * kStep, 1.0);
            EXPECT_NEAR(p[2] * 255, 128, 1.0);
        }
        EXPECT_EQ(reader->SeekCount(), 0) << "sequential frames decode forward";
        for (int frame = last - 1; frame >= 3; frame -= 3)
            ASSERT_EQ(CodedFrame(f.Render(frame)), expected(frame)) << "backwards, frame " << frame;
        EXPECT_GT(reader->SeekCount(), 0);
    }
}

// An unreadable video shows the offline image, and the render still succeeds.
TEST(GlarnVideo, BadVideoShowsTheOfflineImage)
{
    zdtest::TempFolder folder;
    const QString good = WriteCountingVideo(folder);
    QFile source(good);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QFile bad(folder.Path("broken.mkv"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(source.read(200));
    bad.close();
    RenderFixture f;
    QImage offline(4, 4, QImage::Format_RGB32);
    offline.fill(qRgb(0, 0, 255));
    f.engine->SetOfflineMediaImage(offline);
    auto media = kesp::ledra::MediaAsset::Create(folder.Path("broken.mkv").toStdWString());
    media->Open(std::make_shared<tso::media::QvMediaBackend>());
    f.AddLayer(media);
    const Picture picture = f.Render(0);
    ASSERT_TRUE(picture.delivered);
    EXPECT_TRUE(PixelNear(picture, 32, 24, {0, 0, 1, 1}, 1.5f / 255));
}

// Video frames larger than 16384 on a side are not decoded: the layer shows the offline image
// and the render succeeds.
TEST(GlarnVideo, OversizedFramesShowTheOfflineImage)
{
    zdtest::TempFolder folder;
    const QString path = folder.Path("wide.mkv");
    zdtest::video::VideoSpec spec;
    spec.width = 16400;
    spec.height = 2;
    spec.frames = 2;
    std::string error;
    ASSERT_TRUE(zdtest::video::WriteVideo(
        path.toStdString(), spec, [](int, AVFrame& picture) { zdtest::video::FillBgr0(picture, 0, 255, 0); }, &error))
        << error;
    RenderFixture f;
    QImage offline(4, 4, QImage::Format_RGB32);
    offline.fill(qRgb(0, 0, 255));
    f.engine->SetOfflineMediaImage(offline);
    auto media = kesp::ledra::MediaAsset::Create(path.toStdWString());
    media->Open(std::make_shared<tso::media::QvMediaBackend>());
    f.AddLayer(media);
    const Picture picture = f.Render(0);
    ASSERT_TRUE(picture.delivered);
    EXPECT_TRUE(PixelNear(picture, 32, 24, {0, 0, 1, 1}, 1.5f / 255));
}

// While an export runs, the frame after the one shown is decoded ahead: walks forward, with
// repeats, with jumps either way and with the same footage at two times in one picture still
// show each frame as coded, and a forward walk never seeks.
TEST(GlarnVideo, AnExportDecodingAheadShowsEveryFrameAsCodedWhateverTheWalk)
{
    zdtest::TempFolder folder;
    const QString path = WriteCountingVideo(folder);
    struct Row {
        const char* name;
        std::vector<int> frames; ///< shot frames, rendered in this order
        bool twoLayers; ///< a half-opaque layer on top shows the same footage 10 frames later
        bool seeks; ///< whether the walk must seek
    };
    std::vector<int> forward;
    for (int frame = 0; frame < kFrames; ++frame)
        forward.push_back(frame);
    const Row rows[] = {
        {"forward to the last frame", forward, false, false},
        {"repeats", {0, 0, 1, 1, 1, 2, 3, 3, 4}, false, false},
        {"jumps forward within reach", {0, 1, 2, 6, 7, 11, 12}, false, false},
        {"jumps back", {20, 21, 22, 5, 6, 7, 30, 2, 3}, false, true},
        {"one footage at two times", {0, 1, 2, 3, 4, 5, 6, 7}, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RenderFixture f;
        auto media = kesp::ledra::MediaAsset::Create(path.toStdWString());
        media->Open(std::make_shared<tso::media::QvMediaBackend>());
        ASSERT_FALSE(media->IsOffline());
        f.AddLayer(media);
        if (row.twoLayers)
            f.AddLayer(media, {0, 0, 0}, 50.0f)->SetStartFrame(-10);
        const auto reader = std::dynamic_pointer_cast<tso::media::QvMediaReader>(media->GetReader());
        ASSERT_TRUE(reader);
        // Frames past the count the file reports show its last one.
        const int count = reader->Info().frameCount;
        ASSERT_GT(count, 30);
        f.engine->BeginExport();
        for (const int shotFrame : row.frames) {
            const int frame = std::min(shotFrame, count - 1);
            const Picture picture = f.Render(shotFrame);
            // Frame n codes red 6n and green 255 - 6n; half of frame n + 10 over frame n adds 30
            // to the red and takes 30 from the green.
            const double shift = row.twoLayers ? 0.5 * 10 * kStep : 0.0;
            for (const auto& [x, y] : {std::pair{32, 24}, std::pair{3, 3}, std::pair{60, 44}}) {
                const auto p = picture.At(x, y);
                ASSERT_NEAR(p[0] * 255, frame * kStep + shift, 1.5) << "frame " << shotFrame << " at " << x << "," << y;
                ASSERT_NEAR(p[1] * 255, 255 - frame * kStep - shift, 1.5) << "frame " << frame;
            }
        }
        f.engine->EndExport();
        if (row.seeks)
            EXPECT_GT(reader->SeekCount(), 0);
        else
            EXPECT_EQ(reader->SeekCount(), 0) << "frames in order decode forward";
        // Outside an export the footage is read on the render thread as before.
        const int first = row.frames.front();
        EXPECT_NEAR(f.Render(first).At(32, 24)[0] * 255, first * kStep + (row.twoLayers ? 30 : 0), 1.5);
    }
}

namespace {

/// Renders frames 0 .. count - 1 of the fixture's shot over black, first as the viewer does and
/// then inside an export, and hands each delivered picture with its frame to `check`.
void EachFrameRenderedAndExported(RenderFixture& f, int count, const std::function<void(const Picture&, int)>& check)
{
    for (const bool exporting : {false, true}) {
        SCOPED_TRACE(exporting ? "exporting" : "rendering");
        if (exporting)
            f.engine->BeginExport();
        for (int n = 0; n < count; ++n) {
            const Picture picture = f.Render(n, {0, 0, 0, 1});
            ASSERT_TRUE(picture.delivered);
            check(picture, n);
            if (::testing::Test::HasFatalFailure())
                break;
        }
        if (exporting)
            f.engine->EndExport();
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

} // namespace

// Opaque footage whose frames land texel on pixel shows each texel as it stands, wherever it lies
// on the shot and either way round, over what is below it; half-opaque footage and footage
// reaching past the shot's edge are mixed and cut as ever. Every frame of an export, read ahead
// or not, shows so.
TEST(GlarnVideo, OpaqueFootageOnWholePixelsShowsItsTexelsOverWhatIsBelow)
{
    constexpr int kShotW = 64;
    constexpr int kShotH = 48;
    constexpr int kCount = 3;
    zdtest::TempFolder folder;
    const QString whole = folder.Path("whole.mkv");
    const QString small = folder.Path("small.mkv");
    WritePatternFootage(whole, kShotW, kShotH, kCount);
    WritePatternFootage(small, 32, 24, kCount);
    const std::array<float, 4> plane{0.2f, 0.4f, 0.6f, 1.0f};
    struct Row {
        const char* name;
        const QString* path;
        int width, height; ///< the footage's
        Point3 position; ///< +y up, from the shot's centre
        float scaleX, scaleY, opacity;
        int left, top; ///< the pixel of the footage's top-left corner
    };
    const Row rows[] = {
        {"covering the shot", &whole, kShotW, kShotH, {0, 0, 0}, 100, 100, 100, 0, 0},
        {"smaller, moved by whole pixels", &small, 32, 24, {5, -3, 0}, 100, 100, 100, 21, 15},
        {"mirrored left to right", &small, 32, 24, {0, 0, 0}, -100, 100, 100, 16, 12},
        {"upside down", &small, 32, 24, {-7, 4, 0}, 100, -100, 100, 9, 8},
        {"half-opaque", &small, 32, 24, {0, 0, 0}, 100, 100, 50, 16, 12},
        {"reaching past the right edge", &whole, kShotW, kShotH, {10, 0, 0}, 100, 100, 100, 10, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RenderFixture f(kShotW, kShotH);
        f.AddPlane(plane, kShotW, kShotH);
        auto media = kesp::ledra::MediaAsset::Create(row.path->toStdWString());
        media->Open(std::make_shared<tso::media::QvMediaBackend>());
        ASSERT_FALSE(media->IsOffline());
        auto layer = f.AddLayer(media, row.position, row.opacity);
        layer->Properties()->SetStaticValue(
            "scale", kesp::ledra::PropertyValue(kesp::ledra::Scale3D(row.scaleX, row.scaleY, 100.0)));
        const float a = row.opacity / 100.0f;
        EachFrameRenderedAndExported(f, kCount, [&](const Picture& picture, int n) {
            const PlacedFootage footage{row.left, row.top, row.width, row.height, row.scaleX < 0, row.scaleY < 0, n, a};
            ASSERT_NO_FATAL_FAILURE(ExpectPlacedFootage(picture, kShotW, kShotH, plane, {footage},
                                                        a < 1 ? 1.5f / 255.0f : 0.5f / 255.0f, n));
        });
        if (HasFatalFailure())
            return;
    }
}

// Footage scaled by a factor that puts no texel on a pixel is filtered between its four nearest
// texels: opaque, its inside hides what is below it whole, even where it covers the whole shot;
// half-opaque, it is mixed over what is below. Every frame of an export shows so.
TEST(GlarnVideo, ScaledFootageIsFilteredOverWhatIsBelowByItsOpacity)
{
    constexpr int kShotW = 64;
    constexpr int kShotH = 48;
    constexpr int kW = 32;
    constexpr int kH = 24;
    constexpr int kCount = 3;
    zdtest::TempFolder folder;
    const QString path = folder.Path("small.mkv");
    WritePatternFootage(path, kW, kH, kCount);
    const std::array<float, 4> plane{0.2f, 0.4f, 0.6f, 1.0f};
    // Texel (x, y) of frame n, clamped to the footage's edges.
    const auto texel = [](int x, int y, int n) {
        return PatternTexel(std::clamp(x, 0, kW - 1), std::clamp(y, 0, kH - 1), n);
    };
    struct Row {
        const char* name;
        float scale, opacity; ///< percent
    };
    const Row rows[] = {
        {"opaque, inside the shot", 150, 100},
        {"half-opaque, inside the shot", 150, 50},
        {"opaque, covering the whole shot", 250, 100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RenderFixture f(kShotW, kShotH);
        f.AddPlane(plane, kShotW, kShotH);
        auto media = kesp::ledra::MediaAsset::Create(path.toStdWString());
        media->Open(std::make_shared<tso::media::QvMediaBackend>());
        ASSERT_FALSE(media->IsOffline());
        auto layer = f.AddLayer(media, {0, 0, 0}, row.opacity);
        layer->Properties()->SetStaticValue(
            "scale", kesp::ledra::PropertyValue(kesp::ledra::Scale3D(row.scale, row.scale, 100.0)));
        const double width = kW * row.scale / 100.0;
        const double height = kH * row.scale / 100.0;
        const double left = (kShotW - width) / 2.0;
        const double top = (kShotH - height) / 2.0;
        const float a = row.opacity / 100.0f;
        EachFrameRenderedAndExported(f, kCount, [&](const Picture& picture, int n) {
            for (int y = 0; y < kShotH; ++y) {
                for (int x = 0; x < kShotW; ++x) {
                    // Pixels within two of the footage's edges take a share of it; they are
                    // left to the edge tests.
                    const double px = x + 0.5 - left;
                    const double py = y + 0.5 - top;
                    const bool inside = px >= 2 && py >= 2 && px <= width - 2 && py <= height - 2;
                    const bool outside = px < -1 || py < -1 || px > width + 1 || py > height + 1;
                    if (!inside && !outside)
                        continue;
                    std::array<float, 4> expected = plane;
                    if (inside) {
                        const double u = px * kW / width - 0.5;
                        const double v = py * kH / height - 0.5;
                        const int u0 = int(std::floor(u));
                        const int v0 = int(std::floor(v));
                        const double fu = u - u0;
                        const double fv = v - v0;
                        for (std::size_t c = 0; c < 3; ++c) {
                            const double filtered =
                                (1 - fv) * ((1 - fu) * texel(u0, v0, n)[c] + fu * texel(u0 + 1, v0, n)[c])
                                + fv * ((1 - fu) * texel(u0, v0 + 1, n)[c] + fu * texel(u0 + 1, v0 + 1, n)[c]);
                            expected[c] = float(a * filtered / 255.0 + (1 - a) * plane[c]);
                        }
                    }
                    ASSERT_TRUE(PixelNear(picture, x, y, expected, 2.5f / 255.0f)) << "frame " << n;
                }
            }
        });
        if (HasFatalFailure())
            return;
    }
}

// One opaque footage on two layers at once, each placed texel on pixel and each at its own time,
// over an export's frames in order: every pixel shows the texel of its own layer's frame, the
// frame the export decoded ahead as much as the one it decoded on the spot.
TEST(GlarnVideo, OneOpaqueFootageOnTwoLayersShowsEachLayersOwnFrame)
{
    constexpr int kShotW = 64;
    constexpr int kShotH = 48;
    constexpr int kCount = 8;
    zdtest::TempFolder folder;
    const QString path = folder.Path("small.mkv");
    WritePatternFootage(path, 32, 24, kCount);
    struct Row {
        const char* name;
        int bottomFrom, topFrom; ///< the footage frame each layer starts from
        bool upsideDown; ///< the top layer turned over
    };
    const Row rows[] = {
        {"the same frame twice", 0, 0, false},
        {"the top one a frame later", 0, 1, false},
        {"the top one three frames earlier", 3, 0, false},
        {"the top one two frames later and upside down", 0, 2, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RenderFixture f(kShotW, kShotH);
        f.AddPlane({0.2f, 0.4f, 0.6f, 1.0f}, kShotW, kShotH);
        auto media = kesp::ledra::MediaAsset::Create(path.toStdWString());
        media->Open(std::make_shared<tso::media::QvMediaBackend>());
        ASSERT_FALSE(media->IsOffline());
        // The bottom one's top-left corner at pixel (4, 6), the top one's at (20, 18).
        f.AddLayer(media, {-12, 6, 0}, 100)->SetAssetStartFrame(row.bottomFrom);
        auto top = f.AddLayer(media, {4, -6, 0}, 100);
        top->SetAssetStartFrame(row.topFrom);
        if (row.upsideDown)
            top->Properties()->SetStaticValue("scale",
                                              kesp::ledra::PropertyValue(kesp::ledra::Scale3D(100, -100, 100)));
        f.engine->BeginExport();
        for (int n = 0; n < kCount; ++n) {
            const Picture picture = f.Render(n, {0, 0, 0, 1});
            ASSERT_TRUE(picture.delivered);
            // Frames past the footage's last show its last one.
            const PlacedFootage bottom{4, 6, 32, 24, false, false, std::min(row.bottomFrom + n, kCount - 1), 1};
            const PlacedFootage above{20, 18, 32, 24, false, row.upsideDown, std::min(row.topFrom + n, kCount - 1), 1};
            ASSERT_NO_FATAL_FAILURE(ExpectPlacedFootage(picture, kShotW, kShotH, {0.2f, 0.4f, 0.6f, 1.0f},
                                                        {bottom, above}, 0.5f / 255.0f, n));
        }
        f.engine->EndExport();
    }
}
