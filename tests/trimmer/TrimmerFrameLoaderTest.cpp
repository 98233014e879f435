#include "trimmer/TrimmerFrameLoader.h"

#include "engines/ledra/assets/MediaAsset.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "support/TempFolder.h"
#include "tests/sequence/timeline/previews/RecordingMediaBackend.h"

#include <gtest/gtest.h>

#include <QFile>

#include <chrono>
#include <memory>
#include <thread>

using kesp::ui::trimmer::TrimmerFrameLoader;

namespace {

class TrimmerLoader : public zdtest::FrameCodedVideoTest {
protected:
    void SetUp() override
    {
        asset = kesp::ledra::MediaAsset::Create(s_video.toStdWString());
        asset->Open(std::make_shared<tso::media::QvMediaBackend>());
        ASSERT_FALSE(asset->IsOffline());
    }
    /// Asks for the frame as a playing engine would, a few times while the worker catches up.
    static bool Take(TrimmerFrameLoader& loader, int frame)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (loader.TakeFrame(frame))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    std::shared_ptr<kesp::ledra::MediaAsset> asset;
};

} // namespace

TEST(TrimmerFrameLoaderPool, AboutAQuarterGigabyteOfFramesFourToTen)
{
    const std::pair<int, int> rows[] = {{8294400, 10}, {33177600, 8}, {132710400, 4}, {12288, 10}};
    for (const auto& [bytes, count] : rows)
        EXPECT_EQ(TrimmerFrameLoader::PoolCapacity(bytes), count) << bytes;
    EXPECT_EQ(TrimmerFrameLoader::ResolutionCode(0), 2);
    EXPECT_EQ(TrimmerFrameLoader::ResolutionCode(1), 1);
    EXPECT_EQ(TrimmerFrameLoader::ResolutionCode(2), 0);
}

TEST_F(TrimmerLoader, FramesTakenInOrderAreTheFilesFrames)
{
    TrimmerFrameLoader loader;
    loader.SetAsset(asset);
    ASSERT_TRUE(loader.HasReader());
    EXPECT_EQ(loader.Capacity(), 10);
    loader.Request(5, 45, 2);
    // A frame every 40 ms, as playback at 25 frames a second asks; a frame the worker has not
    // reached in time is skipped, never shown wrong.
    int taken = 0;
    for (int frame = 5; frame < 45; ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        if (!loader.TakeFrame(frame))
            continue;
        ++taken;
        const QImage& image = loader.Image();
        ASSERT_EQ(image.size(), QSize(64, 48));
        EXPECT_EQ(image.format(), QImage::Format_ARGB32);
        EXPECT_NEAR(qRed(image.pixel(32, 24)), 2 * frame, 2) << frame;
    }
    EXPECT_GE(taken, 30);
    loader.Stop();
}

TEST_F(TrimmerLoader, FramesAskedBackToBackAreAllHandedOver)
{
    TrimmerFrameLoader loader;
    loader.SetAsset(asset);
    ASSERT_TRUE(loader.HasReader());
    // The pool fills with frames 0..9 while the request sleeps; then every frame is asked for
    // the moment the one before was handed over, faster than the worker decodes. The frame the
    // worker takes up next is waited for, also while it is only waking from a full pool or
    // between two frames; none is skipped.
    loader.Request(0, 40, 2);
    for (int frame = 0; frame < 40; ++frame) {
        ASSERT_TRUE(loader.TakeFrame(frame)) << frame;
        EXPECT_NEAR(qRed(loader.Image().pixel(32, 24)), 2 * frame, 2) << frame;
    }
    loader.Stop();
}

TEST_F(TrimmerLoader, AFrameOutsideTheRequestIsRefusedAtOnceAndTheImageKept)
{
    TrimmerFrameLoader loader;
    loader.SetAsset(asset);
    loader.Request(10, 20, 2);
    ASSERT_TRUE(Take(loader, 10));
    const qint64 shown = loader.Image().cacheKey();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(loader.TakeFrame(30));
    EXPECT_FALSE(loader.TakeFrame(3));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    EXPECT_EQ(loader.Image().cacheKey(), shown);
    loader.Stop();
}

TEST_F(TrimmerLoader, WhenEveryDecodedFrameIsOlderTheWorkerIsSentAhead)
{
    TrimmerFrameLoader loader;
    loader.SetAsset(asset);
    loader.Request(0, 50, 2); // the pool fills with frames 0..9 while this sleeps
    EXPECT_FALSE(loader.TakeFrame(30));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(loader.TakeFrame(31));
    EXPECT_NEAR(qRed(loader.Image().pixel(10, 10)), 62, 2);
    loader.Stop();
}

TEST_F(TrimmerLoader, APixelAspectOfTwoGivesATwiceAsWideImage)
{
    asset->SetMediaInfo(true, false, 64, 48, 25.0, 50, 2.0);
    TrimmerFrameLoader loader;
    loader.SetAsset(asset);
    loader.Request(0, 10, 2);
    ASSERT_TRUE(Take(loader, 2));
    EXPECT_EQ(loader.Image().size(), QSize(128, 48));
    EXPECT_NEAR(qRed(loader.Image().pixel(100, 24)), 4, 2);
    loader.Stop();
}

TEST_F(TrimmerLoader, ThePictureLeftAtAStopSurvivesTheNextBatch)
{
    TrimmerFrameLoader loader;
    loader.SetAsset(asset);
    loader.Request(20, 30, 2);
    ASSERT_TRUE(Take(loader, 20));
    loader.Stop();
    const QImage kept = loader.Image();
    // The next batch decodes other frames into the same pooled buffers.
    loader.Request(40, 50, 2);
    ASSERT_TRUE(Take(loader, 45));
    EXPECT_NEAR(qRed(kept.pixel(32, 24)), 40, 2);
    loader.Reset();
    EXPECT_NEAR(qRed(kept.pixel(32, 24)), 40, 2);
}

TEST_F(TrimmerLoader, ThePictureOnScreenKeepsItsBufferWhenTheNextTakeFails)
{
    TrimmerFrameLoader loader;
    loader.SetAsset(asset);
    loader.Request(0, 50, 2); // the pool fills with frames 0..9 while this sleeps
    ASSERT_TRUE(loader.TakeFrame(5));
    // What the screen holds: a picture sharing the loader's buffer, as the widget shows it.
    const QImage shown = loader.Image();
    ASSERT_NEAR(qRed(shown.pixel(32, 24)), 10, 2);
    // Far ahead: the take fails, every frame before is recycled and the worker sent on. It
    // fills the pool with frames 31.. meanwhile, and the picture on screen stays frame 5.
    EXPECT_FALSE(loader.TakeFrame(30));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_NEAR(qRed(shown.pixel(32, 24)), 10, 2);
    ASSERT_TRUE(loader.TakeFrame(31));
    EXPECT_NEAR(qRed(loader.Image().pixel(32, 24)), 62, 2);
    loader.Stop();
}

TEST_F(TrimmerLoader, WithoutAReaderNothingIsDecodedAndDestructionIsPrompt)
{
    auto offline = kesp::ledra::MediaAsset::Create(s_folder->Path("missing.mkv").toStdWString());
    offline->Open(std::make_shared<tso::media::QvMediaBackend>());
    auto loader = std::make_unique<TrimmerFrameLoader>();
    loader->SetAsset(offline);
    EXPECT_FALSE(loader->HasReader());
    loader->Request(0, 10, 2);
    EXPECT_FALSE(loader->TakeFrame(0));
    // A worker waiting for room in a full pool ends at once.
    loader->SetAsset(asset);
    loader->Request(0, 50, 2);
    const auto start = std::chrono::steady_clock::now();
    loader.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_F(TrimmerLoader, TheLoaderFollowsItsReaderToSleepAwakeAndToTheFileOpenedAgain)
{
    zdtest::TempFolder folder;
    const QString movie = folder.Path(QStringLiteral("movie.mkv"));
    ASSERT_TRUE(QFile::copy(s_video, movie));
    auto media = kesp::ledra::MediaAsset::Create(movie.toStdWString());
    media->Open(std::make_shared<tso::media::QvMediaBackend>());
    ASSERT_FALSE(media->IsOffline());

    TrimmerFrameLoader loader;
    loader.SetAsset(media);
    loader.Request(0, 20, 2);
    ASSERT_TRUE(Take(loader, 3));
    EXPECT_NEAR(qRed(loader.Image().pixel(32, 24)), 6, 2);

    // Asleep: the loader stops and nothing decodes; awake: it reads again.
    media->Sleep();
    loader.Request(0, 20, 2);
    for (int attempt = 0; attempt < 3; ++attempt)
        EXPECT_FALSE(loader.TakeFrame(4));
    media->Wake();
    ASSERT_TRUE(loader.HasReader());
    loader.Request(0, 20, 2);
    ASSERT_TRUE(Take(loader, 4));
    EXPECT_NEAR(qRed(loader.Image().pixel(32, 24)), 8, 2);

    // The file is replaced by another movie and opened again: the loader reads the new one.
    ASSERT_TRUE(QFile::remove(movie));
    ASSERT_TRUE(zdtest::RunFfmpeg(
        {"-f", "lavfi", "-i", "color=c=0x00ff00:s=64x48:r=25:d=2", "-vf", "format=gbrp", "-c:v", "ffv1", movie}));
    media->Reload(kesp::ledra::MediaAsset::ReloadOption_Reopen);
    ASSERT_FALSE(media->IsOffline());
    loader.Request(0, 20, 2);
    ASSERT_TRUE(Take(loader, 5));
    const QRgb pixel = loader.Image().pixel(32, 24);
    EXPECT_LT(qRed(pixel), 3);
    EXPECT_GT(qGreen(pixel), 250);

    // The asset closed: the loader lets go of the reader.
    media->Open(nullptr);
    EXPECT_FALSE(loader.HasReader());
    loader.Stop();
}

TEST_F(TrimmerLoader, AReaderOutlivingItsLoaderReportsToNobody)
{
    {
        TrimmerFrameLoader loader;
        loader.SetAsset(asset);
        loader.Request(0, 10, 2);
        ASSERT_TRUE(Take(loader, 1));
    }
    // The callback the loader installed is still on the reader.
    asset->Sleep();
    asset->Wake();
    asset->Reload(kesp::ledra::MediaAsset::ReloadOption_Reopen);
    EXPECT_FALSE(asset->IsOffline());

    // A loader that moved on to another asset ignores the first one's reader.
    TrimmerFrameLoader loader;
    loader.SetAsset(asset);
    auto other = kesp::ledra::MediaAsset::Create(s_video.toStdWString());
    other->Open(std::make_shared<tso::media::QvMediaBackend>());
    loader.SetAsset(other);
    asset->Sleep();
    loader.Request(0, 10, 2);
    ASSERT_TRUE(Take(loader, 2));
    EXPECT_NEAR(qRed(loader.Image().pixel(32, 24)), 4, 2);
    asset->Wake();
    loader.Stop();
}
