/*
 * Checks the video preview worker: tile geometry, single frames, film strips, the strip cache,
 * cancelling and the release of working copies. Source frame n has red 2n, so a pixel of a result
 * tells which frame was decoded. Requests go to a worker that reads through RecordingMediaBackend,
 * whose counters tell a cache hit from a new decode and whose gate holds a job in the middle of a
 * read. A test that closes the gate has it opened again before it waits for a picture.
 */
#include "timeline/previews/VisualPreviewActiveObject.h"

#include "RecordingMediaBackend.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QImage>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using kesp::ui::sequence::VisualPreviewActiveObject;
using Info = VisualPreviewActiveObject::FilmStripInfo;

namespace {

using Results = zdtest::CallbackResults<VisualPreviewActiveObject::CallbackInfo>;

// The video file is shared by the suite, but backend, asset and worker are new for each test, so
// read counts, the gate and the cache do not carry over.
class VisualPreview : public zdtest::FrameCodedVideoTest {
protected:
    void SetUp() override
    {
        backend = std::make_shared<zdtest::RecordingMediaBackend>();
        asset = kesp::ledra::MediaAsset::Create(s_video.toStdWString());
        asset->Open(backend);
        // The expected tile and picture sizes below are worked out for an online 64 x 48 stream,
        // so a wrong fixture stops here and not as a puzzling pixel mismatch.
        ASSERT_FALSE(asset->IsOffline());
        ASSERT_EQ(asset->Width(), 64);
        ASSERT_EQ(asset->Height(), 48);
    }

    /// A strip 300 wide at Large (55) of a clip 740 wide showing source frames 0..49.
    static Info StripInfo()
    {
        Info info;
        info.width = 300;
        info.height = 55;
        info.visibleStart = 0;
        // At height 55 a tile is 74 wide, so 740 makes exactly 10 tiles of 5 frames. A width of
        // 300 shows four whole tiles and the first 4 pixels of the fifth, which starts at 296.
        info.clipWidth = 740;
        info.frameRate = 25.0;
        info.mediaFrameRate = 25.0;
        info.firstFrame = 0;
        info.lastFrame = 49;
        info.speed = 1.0;
        return info;
    }

    // Uses a fresh Results for each request, so WaitFor(1) cannot be met by an earlier strip. The
    // clip id and the type are checked here, which leaves callers with just the picture to
    // examine.
    static QImage OneStrip(VisualPreviewActiveObject& object, const std::shared_ptr<kesp::ledra::MediaAsset>& media,
                           const qvtl::QvID& clip, const Info& info, int downsample = 0)
    {
        Results results;
        object.ExtractFilmStrip(media, clip, downsample, info, results.Callback());
        EXPECT_TRUE(results.WaitFor(1));
        const auto all = results.All();
        if (all.empty())
            return QImage();
        EXPECT_EQ(all[0].objectID, clip);
        EXPECT_EQ(all[0].type, VisualPreviewActiveObject::FilmStrip);
        return all[0].frame;
    }

    // Readers keep a plain reference to this backend, so it is declared before the asset and the
    // worker and this pointer is released after them.
    std::shared_ptr<zdtest::RecordingMediaBackend> backend;
    std::shared_ptr<kesp::ledra::MediaAsset> asset;
    VisualPreviewActiveObject object{nullptr};
};

/// Red of a pixel; the strip's frames are opaque.
int RedAt(const QImage& image, int x, int y) { return qRed(image.pixel(x, y)); }

} // namespace

TEST(VisualPreviewGeometry, TilesFollowTheDecodeScaleAspectAndClip)
{
    struct Row {
        int streamWidth, streamHeight;
        double par;
        int downsample;
        int height, visibleStart, clipWidth, first, last;
        int decodedWidth, decodedHeight, code, tileWidth, tileCount;
        double framesPerTile;
        int firstTile;
    };
    const Row rows[] = {
        // ceil(16 * 1 * (55 / 12)) = 74; ceil(740 / 74) = 10 tiles of 5 frames.
        {64, 48, 1.0, 0, 55, 0, 740, 0, 49, 16, 12, 2, 74, 10, 5.0, 0},
        {64, 48, 1.0, 1, 55, 0, 740, 0, 49, 32, 24, 1, 74, 10, 5.0, 0},
        {64, 48, 1.0, 2, 55, 0, 740, 0, 49, 64, 48, 0, 74, 10, 5.0, 0},
        // Twice as wide pixels: ceil(16 * 2 * 4.58333) = 147; ceil(740 / 147) = 6.
        {64, 48, 2.0, 0, 55, 0, 740, 0, 49, 16, 12, 2, 147, 6, 50.0 / 6.0, 0},
        // The visible part starting inside the second tile.
        {64, 48, 1.0, 0, 55, 100, 740, 0, 49, 16, 12, 2, 74, 10, 5.0, 1},
        // 1080p at a quarter and Medium: ceil(480 * (23 / 270)) = 41.
        {1920, 1080, 1.0, 0, 23, 500, 1000, 10, 109, 480, 270, 2, 41, 25, 4.0, 12},
        // No height, or a stream too small for a quarter: no tiles, nothing divided by 0.
        {64, 48, 1.0, 0, 0, 0, 740, 0, 49, 16, 12, 2, 0, 0, 0.0, 0},
        {2, 2, 1.0, 0, 55, 0, 740, 0, 49, 0, 0, 2, 0, 0, 0.0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.streamWidth << "x" << row.streamHeight << " ds " << row.downsample
                                        << " h " << row.height << " start " << row.visibleStart);
        // Width, rates and speed are not set, so the expected values rest on the stream, the
        // downsample, the height, the clip's width and scroll position, and the frame range.
        Info info;
        info.height = row.height;
        info.visibleStart = row.visibleStart;
        info.clipWidth = row.clipWidth;
        info.firstFrame = row.first;
        info.lastFrame = row.last;
        const auto g =
            VisualPreviewActiveObject::Geometry(row.streamWidth, row.streamHeight, row.par, row.downsample, info);
        EXPECT_EQ(g.decodedWidth, row.decodedWidth);
        EXPECT_EQ(g.decodedHeight, row.decodedHeight);
        // In these rows the code is 2 minus the downsample, and each step of the code halves the
        // decoded size: code 2 turns 64 x 48 into 16 x 12, and 2 x 2 into 0 x 0.
        EXPECT_EQ(g.resolutionCode, row.code);
        EXPECT_EQ(g.tileWidth, row.tileWidth);
        EXPECT_EQ(g.tileCount, row.tileCount);
        // The quotient is not rounded: 50 frames over 6 tiles stay 8.33 frames a tile. The range
        // includes both ends, so 10 to 109 is 100 frames, and 100 / 25 = 4.
        EXPECT_DOUBLE_EQ(g.framesPerTile, row.framesPerTile);
        // The scroll position divided by the tile width, rounded down: 100 / 74 gives tile 1, and
        // 500 / 41 gives tile 12.
        EXPECT_EQ(g.firstTile, row.firstTile);
    }
}

TEST_F(VisualPreview, FramesAreDecodedOffTheGuiThreadAndScaledTo120High)
{
    struct Row {
        VisualPreviewActiveObject::FrameType type;
        double rate;
        int frame;
        int red;
    };
    // Frame n of the file is red 2n; at 50 frames a second the timeline's frame 20 is the file's 10.
    const Row rows[] = {
        {VisualPreviewActiveObject::FirstFrame, 25.0, 10, 20},
        {VisualPreviewActiveObject::LastFrame, 25.0, 49, 98},
        {VisualPreviewActiveObject::FirstFrame, 50.0, 20, 20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.frame);
        Results results;
        const qvtl::QvID clip;
        object.ExtractFrame(asset, clip, row.type, row.rate, row.frame, results.Callback());
        ASSERT_TRUE(results.WaitFor(1));
        const auto info = results.All().at(0);
        EXPECT_EQ(info.objectID, clip);
        EXPECT_EQ(info.type, row.type);
        ASSERT_FALSE(info.frame.isNull());
        // Decoded at a quarter (16 x 12), then ceilf(120 / 12 * 16) = 160 wide, no aspect applied.
        EXPECT_EQ(info.frame.height(), 120);
        EXPECT_EQ(info.frame.width(), 160);
        // The point (80, 60) is the middle of the 160 x 120 picture, away from the edges that
        // scaling could affect.
        EXPECT_NEAR(RedAt(info.frame, 80, 60), row.red, 2);
        EXPECT_NEAR(qGreen(info.frame.pixel(80, 60)), 0, 2);
    }
    // Without at least one recorded read the next check would pass for want of any reading thread.
    EXPECT_GT(backend->Reads(), 0);
    EXPECT_FALSE(backend->ReadOnThread(std::this_thread::get_id()));
}

TEST_F(VisualPreview, AStripShowsRisingFramesTileByTile)
{
    struct Row {
        int first, last;
        double speed;
        int visibleStart;
    };
    const Row rows[] = {{0, 49, 1.0, 0}, {5, 24, 2.0, 0}, {0, 49, 1.0, 37}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.first << " speed " << row.speed << " start " << row.visibleStart);
        Info info = StripInfo();
        info.firstFrame = row.first;
        info.lastFrame = row.last;
        info.speed = row.speed;
        info.visibleStart = row.visibleStart;
        const qvtl::QvID clip;
        const QImage strip = OneStrip(object, asset, clip, info);
        ASSERT_FALSE(strip.isNull());
        EXPECT_EQ(strip.width(), 300);
        EXPECT_EQ(strip.height(), 55);
        const auto g = VisualPreviewActiveObject::Geometry(64, 48, 1.0, 0, info);
        ASSERT_EQ(g.tileWidth, 74);
        // The clip is 10 tiles wide in each row. Frames 5 to 24 make 20 / 10 = 2 frames a tile,
        // and at speed 2 tile 1 shows 1 * 2 * 2 + 5 * 2 = source frame 14, red 28.
        const double perTile = double(row.last - row.first + 1) / 10.0;
        // Tile i lies at i * 74 - visibleStart and shows frame qRound(i * perTile * speed + first * speed).
        for (int i = 0; i < 5; ++i) {
            const int left = i * 74 - row.visibleStart;
            // Samples 5 pixels inside the visible part of the tile. Scrolled by 37, tile 0 starts
            // at -37 and is read at x = 5, tile 1 starts at 37 and is read at 42. Unscrolled, tile
            // 4 would be read at 301, beyond the strip, and is skipped.
            const int x = std::max(0, left) + 5;
            if (x >= 300 || x >= left + 74)
                continue;
            const int frame = qRound(i * perTile * row.speed + row.first * row.speed);
            EXPECT_NEAR(RedAt(strip, x, 27), 2 * frame, 2) << "tile " << i;
            // Opaque means that a frame was really drawn here, since a tile without one stays
            // transparent.
            EXPECT_EQ(qAlpha(strip.pixel(x, 27)), 255);
        }
    }
}

TEST_F(VisualPreview, AnIdenticalStripComesFromTheCacheWithoutARead)
{
    const qvtl::QvID clip;
    // Taken after the fixture has opened the asset, so the difference at the end counts what the
    // worker opened.
    const int opens = backend->opens;
    const QImage first = OneStrip(object, asset, clip, StripInfo());
    ASSERT_FALSE(first.isNull());
    const int reads = backend->Reads();
    Info same = StripInfo();
    // The spacing of doubles near 25 is about 3.6e-15, so this is a different value, and an exact
    // comparison would decode again.
    same.frameRate = 25.0 + 1e-14; // equal within AlmostEqual
    EXPECT_EQ(OneStrip(object, asset, clip, same).cacheKey(), first.cacheKey());
    // lastFrame and speed are not part of the key.
    Info other = StripInfo();
    // The strip drawn for frames 0 to 49 at speed 1 comes back unchanged for this request,
    // although its tiles would show other frames if it were drawn.
    other.lastFrame = 30;
    other.speed = 3.0;
    EXPECT_EQ(OneStrip(object, asset, clip, other).cacheKey(), first.cacheKey());
    EXPECT_EQ(backend->Reads(), reads);
    // Another scroll position decodes again.
    Info scrolled = StripInfo();
    // 80 lies beyond the first 74 pixel tile, so the strip now begins inside tile 1.
    scrolled.visibleStart = 80;
    EXPECT_NE(OneStrip(object, asset, clip, scrolled).cacheKey(), first.cacheKey());
    EXPECT_GT(backend->Reads(), reads);
    EXPECT_EQ(backend->opens, opens + 1) << "the worker opens the file once for all its jobs";
}

TEST_F(VisualPreview, CancelInTheMiddleOfAStripDeliversNothingAndTheNextRequestDecodes)
{
    const qvtl::QvID clip;
    Results results;
    // The gate has to be closed before the request, because the worker may start reading as soon
    // as the job is queued.
    backend->CloseGate();
    object.ExtractFilmStrip(asset, clip, 0, StripInfo(), results.Callback());
    ASSERT_TRUE(backend->WaitForHeldRead());
    // Cancel blocks this thread until the running job ends, and that job is held at the gate, so
    // another thread has to open it. The delay gives Cancel time to take effect first; opened
    // earlier, the job could finish and deliver its strip.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        backend->OpenGate();
    });
    object.Cancel(); // waits for the running job, which stops at its next check
    opener.join();
    EXPECT_TRUE(results.All().empty());
    const int reads = backend->Reads();
    // The worker has to stay usable after Cancel, and the growing read count shows that the
    // abandoned strip left nothing in the cache.
    EXPECT_FALSE(OneStrip(object, asset, clip, StripInfo()).isNull());
    EXPECT_GT(backend->Reads(), reads);
}

TEST_F(VisualPreview, ClearClipDuringAStripDeliversItButDoesNotCacheIt)
{
    const qvtl::QvID clip;
    Results results;
    backend->CloseGate();
    object.ExtractFilmStrip(asset, clip, 0, StripInfo(), results.Callback());
    ASSERT_TRUE(backend->WaitForHeldRead());
    // Unlike Cancel, this has to return while the job is still held, since the gate is opened by
    // the next line on the same thread.
    object.ClearClip(clip);
    backend->OpenGate();
    ASSERT_TRUE(results.WaitFor(1));
    EXPECT_FALSE(results.All().at(0).frame.isNull());
    // Taken once the held job has delivered, so reads counted after this point belong to the
    // second request.
    const int reads = backend->Reads();
    EXPECT_FALSE(OneStrip(object, asset, clip, StripInfo()).isNull());
    EXPECT_GT(backend->Reads(), reads) << "the cleared clip's strip must not have been cached";
}

TEST_F(VisualPreview, AStripWhoseReadsAllFailIsTransparentAndCached)
{
    // Set before the first request, so that no tile gets a picture. The strip still comes back at
    // its full size instead of as a null image.
    backend->failReads = true;
    const qvtl::QvID clip;
    const QImage strip = OneStrip(object, asset, clip, StripInfo());
    ASSERT_FALSE(strip.isNull());
    for (int x = 0; x < strip.width(); x += 13)
        EXPECT_EQ(strip.pixel(x, 20), 0u);
    // The backend counts a read before it fails it, so an unchanged count means that the failed
    // strip was not tried again.
    const int reads = backend->Reads();
    EXPECT_EQ(OneStrip(object, asset, clip, StripInfo()).cacheKey(), strip.cacheKey());
    EXPECT_EQ(backend->Reads(), reads);
}

TEST_F(VisualPreview, NoPictureForHeightZeroOfflineMediaOrATooSmallStream)
{
    Info flat = StripInfo();
    flat.height = 0;
    EXPECT_TRUE(OneStrip(object, asset, qvtl::QvID(), flat).isNull());

    // Nothing creates this file, so the asset stays offline when opened. The request still has to
    // be answered, or the caller would wait for a callback that does not come.
    auto offline = kesp::ledra::MediaAsset::Create(s_folder->Path("missing.mkv").toStdWString());
    offline->Open(backend);
    EXPECT_TRUE(OneStrip(object, offline, qvtl::QvID(), StripInfo()).isNull());
    Results results;
    object.ExtractFrame(offline, qvtl::QvID(), VisualPreviewActiveObject::LastFrame, 25.0, 3, results.Callback());
    ASSERT_TRUE(results.WaitFor(1));
    EXPECT_TRUE(results.All().at(0).frame.isNull());
    // The type is passed back even without a picture, so the receiver can tell which request
    // failed.
    EXPECT_EQ(results.All().at(0).type, VisualPreviewActiveObject::LastFrame);

    // A quarter of 2 x 2 is 0 x 0, the case in the geometry table that gives no tiles.
    const QString tiny = s_folder->Path("tiny.mkv");
    ASSERT_TRUE(zdtest::RunFfmpeg({"-f", "lavfi", "-i", "color=c=red:s=2x2:r=25:d=0.2", "-c:v", "ffv1", tiny}));
    auto small = kesp::ledra::MediaAsset::Create(tiny.toStdWString());
    small->Open(backend);
    EXPECT_TRUE(OneStrip(object, small, qvtl::QvID(), StripInfo()).isNull());
}

TEST_F(VisualPreview, AStillIsScaledTo120HighWithItsAspectAndIsAFirstFrame)
{
    const QString path = s_folder->Path("still.png");
    // Twice as wide as high: scaling 20 up to 120 is a factor of 6, which takes the width from 40
    // to 240.
    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(qRgb(200, 10, 10));
    ASSERT_TRUE(picture.save(path));
    auto still = kesp::ledra::ImageAsset::Create(path.toStdWString());
    Results results;
    const qvtl::QvID clip;
    // A still is asked for without a frame type, so the worker supplies FirstFrame itself.
    object.ExtractImageFrame(still, clip, results.Callback());
    ASSERT_TRUE(results.WaitFor(1));
    const auto info = results.All().at(0);
    EXPECT_EQ(info.type, VisualPreviewActiveObject::FirstFrame);
    ASSERT_FALSE(info.frame.isNull());
    EXPECT_EQ(info.frame.size(), QSize(240, 120));
    EXPECT_NEAR(qRed(info.frame.pixel(120, 60)), 200, 2);
}

TEST_F(VisualPreview, WorkingCopiesAreReleasedOnTheGuiThreadAfterTheirJobs)
{
    const qvtl::QvID clip;
    // OneStrip waits on a condition variable and runs no events, so a release queued to this
    // thread is still pending afterwards. The polling check below processes events, which lets it
    // run and the count fall to 0.
    EXPECT_FALSE(OneStrip(object, asset, clip, StripInfo()).isNull());
    // The release travels as a queued call to the GUI thread.
    QTRY_COMPARE_WITH_TIMEOUT(object.KeptAssetCount(), std::size_t(0), 10000);
}
