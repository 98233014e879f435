// The media previewer: requests answered off the GUI thread, coalesced per asset, cancelled by
// Clear, failures told in the previewer's words; decoded from real files where it matters.

#include "media/MediaPreviewer.h"
#include "engines/ledra/assets/AbstractMediaBackend.h"
#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/PreRenders.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "engines/tovel/WaveformPeakFileHelper.h"
#include "platform/ComInit.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>

using namespace kesp;
using kesp::ui::media::MediaPreviewer;

namespace {

/// Media whose every frame is one colour; decodes are counted and can be held at a gate.
class CountingMedia : public ledra::AbstractMediaBackend {
public:
    // The colour and size are fixed at construction and never change, so Decode reads them without
    // the lock.
    CountingMedia(int width, int height, QRgb colour)
        : m_width(width)
        , m_height(height)
        , m_colour(colour)
    {
    }

    // Both paths are ignored and each call makes a new reader that reports back to this one
    // object. Media opened on the same backend therefore share its counters and its gate, which
    // lets a test count or hold the decodes of several assets together.
    std::shared_ptr<ledra::MediaAssetReader> OpenReader(const std::wstring&, const std::wstring&) override
    {
        return std::make_shared<Reader>(this);
    }

    // Holds only decodes that reach the gate after this call. Nobody waits for the gate to close,
    // so no notification is needed.
    void Close()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = false;
    }
    void Open()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
        }
        // Held decodes and WaitHeld share this one condition variable, so all waiters are woken
        // and each checks its own condition again.
        m_changed.notify_all();
    }
    /// Waits until `count` decodes are held at the closed gate at once.
    bool WaitHeld(int count)
    {
        // A held decode gives up the mutex while it waits, so this can read the count. Through an
        // open gate a decode raises and lowers m_held without releasing the lock, so the count
        // seen here stays 0: call Close before the decodes are requested. After 60 seconds without
        // enough held decodes the answer is false.
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(60), [&] { return m_held >= count; });
    }
    // Counts decodes as they begin, before the gate, so one that is still held is already
    // included.
    int Decodes() const { return m_decodes.load(); }
    /// The decode threads set on the reader of the latest decode (0 when none were set).
    int DecodeThreads() const { return m_decodeThreads.load(); }
    // Returns a copy taken under the lock, as loaders may be inserting meanwhile. Being a
    // multiset, it shows a frame decoded twice as two entries.
    std::multiset<int> Frames() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames;
    }

private:
    class Reader : public ledra::MediaAssetReader {
    public:
        explicit Reader(CountingMedia* owner)
            : m_owner(owner)
        {
        }
        int Status() const override { return Usable; }
        bool HasVideo() const override { return true; }
        bool HasAudio() const override { return false; }
        void Sleep() override { }
        void Wake() override { }
        // Describes 100 frames at 25 per second; the frame numbers the tests ask for, 0 to 9, all
        // lie inside that range.
        ledra::MediaInfo Info() const override
        {
            ledra::MediaInfo info;
            info.hasVideo = true;
            info.width = m_owner->m_width;
            info.height = m_owner->m_height;
            info.frameRate = 25.0;
            info.frameCount = 100;
            return info;
        }
        bool ReadVideoFrame(int frame, ledra::VideoFramePixels& pixels) override
        {
            // The thread setting is copied when the decode starts, before the gate, so the backend
            // keeps the value that was in force for this decode and not one set on the reader
            // afterwards.
            m_owner->m_decodeThreads = m_threads.load();
            return m_owner->Decode(frame, pixels);
        }
        void SetDecodeThreads(int threads) override { m_threads = threads; }

    private:
        // A plain pointer that does not keep the backend alive. The tests declare the backend
        // before the media and the previewer, so it is destroyed after them.
        CountingMedia* m_owner;
        // Kept per reader and 0 until SetDecodeThreads is called, so a fresh reader does not
        // inherit the setting of another one.
        std::atomic<int> m_threads{0};
    };

    // Runs on the thread that reads the frame. It records the frame, waits at the gate, then fills
    // the caller's buffer with the one colour; it does not fail, so the failure tests have to
    // cause their errors elsewhere.
    bool Decode(int frame, ledra::VideoFramePixels& pixels)
    {
        ++m_decodes;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Recorded before the wait, so Frames also lists a decode that is still held.
            m_frames.insert(frame);
            ++m_held;
            // Wakes WaitHeld, whose condition depends on the count just raised.
            m_changed.notify_all();
            // The wait releases the mutex, so a second decode can come in and be counted while the
            // first is held. Without that, WaitHeld(2) could not succeed.
            m_changed.wait(lock, [&] { return m_open; });
            --m_held;
        }
        pixels.width = m_width;
        pixels.height = m_height;
        // Four bytes a pixel with no padding between rows: 64 by 36 gives 9216 bytes. This runs
        // outside the lock, so decodes released together fill their own buffers side by side.
        pixels.rgba.resize(std::size_t(m_width) * std::size_t(m_height) * 4);
        for (std::size_t i = 0; i < pixels.rgba.size(); i += 4) {
            pixels.rgba[i] = std::uint8_t(qRed(m_colour));
            pixels.rgba[i + 1] = std::uint8_t(qGreen(m_colour));
            pixels.rgba[i + 2] = std::uint8_t(qBlue(m_colour));
            pixels.rgba[i + 3] = 255;
        }
        return true;
    }

    const int m_width;
    const int m_height;
    const QRgb m_colour;
    // Mutable so that the const Frames can lock it.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = true;
    int m_held = 0;
    std::atomic<int> m_decodes{0};
    // Starts at -1 to tell "nothing decoded yet" from 0, a decode on a reader whose thread count
    // was left alone.
    std::atomic<int> m_decodeThreads{-1};
    std::multiset<int> m_frames;
};

// Makes an asset already opened on the given backend. The path only names the asset here and need
// not exist, since CountingMedia does not look at it.
std::shared_ptr<ledra::MediaAsset> MediaOn(const std::shared_ptr<CountingMedia>& backend, const wchar_t* path)
{
    auto media = ledra::MediaAsset::Create(path);
    media->Open(backend);
    return media;
}

// The directory macro has to be a string literal, because it is joined to the slash at compile
// time.
QString DataFile(const char* name) { return QStringLiteral(ZD_TEST_DATA_DIR "/") + QLatin1String(name); }

/// Runs ffmpeg with `arguments`; false when it is missing or fails.
bool Ffmpeg(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + arguments);
    // waitForFinished also returns false when the program never started or is still running after
    // 60 seconds, so the exit status and code are looked at only for a process that really ended.
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

class MediaPreviewerTest : public ::testing::Test {
protected:
    // The forced failure is a static switch that would carry over into later tests. A failed
    // ASSERT leaves a test early, but TearDown still runs and resets it.
    void TearDown() override { platform::ComInit::SetForceFailure(false); }
};

} // namespace

// Nine requests arrive for an asset whose frame 0 is being decoded. Each takes the place of the
// one waiting before it, so frames 1 to 8 are never decoded and only 0 and 9 are answered.
TEST_F(MediaPreviewerTest, TenRequestsWhileOneRunsGiveTheRunningAndTheNewest)
{
    const auto backend = std::make_shared<CountingMedia>(64, 36, qRgb(200, 10, 10));
    const auto media = MediaOn(backend, L"/clips/ten.mp4");
    MediaPreviewer previewer;
    QSignalSpy frames(&previewer, &MediaPreviewer::MediaFrameReady);
    backend->Close();
    previewer.RequestMediaFrame(media, 0, 0, 1.0, MediaPreviewer::Preview);
    // Frame 0 must be inside its decode before the others are sent; otherwise it would not be
    // certain to be the running request and might be replaced like the rest.
    ASSERT_TRUE(backend->WaitHeld(1));
    for (int frame = 1; frame < 10; ++frame)
        previewer.RequestMediaFrame(media, frame, 0, 1.0, MediaPreviewer::Preview);
    backend->Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.count() == 2; }, 60000));
    // The wait above ends at the second signal. Running the event loop a little longer lets a
    // surplus third one show itself before the count is checked again.
    QTest::qWait(50);
    ASSERT_EQ(frames.count(), 2);
    // The signal's arguments are the asset, the frame, the downsample and the picture, in that
    // order.
    EXPECT_EQ(frames[0][1].toInt(), 0);
    EXPECT_EQ(frames[1][1].toInt(), 9);
    EXPECT_EQ(frames[1][0].value<ledra::MediaAssetPtr>(), media);
    EXPECT_EQ(backend->Decodes(), 2);
    EXPECT_EQ(backend->Frames(), (std::multiset<int>{0, 9}));
}

TEST_F(MediaPreviewerTest, TwoAssetsDecodeAtOnce)
{
    const auto backend = std::make_shared<CountingMedia>(64, 36, qRgb(10, 200, 10));
    const auto first = MediaOn(backend, L"/clips/a.mp4");
    const auto second = MediaOn(backend, L"/clips/b.mp4");
    MediaPreviewer previewer;
    QSignalSpy frames(&previewer, &MediaPreviewer::MediaFrameReady);
    // With the gate open a decode passes at once, and two of them could run one after the other
    // unnoticed. Closed, it keeps the first inside until the second has arrived too.
    backend->Close();
    previewer.RequestMediaFrame(first, 3, 0, 1.0, MediaPreviewer::Thumbnail);
    previewer.RequestMediaFrame(second, 4, 0, 1.0, MediaPreviewer::Thumbnail);
    // Both decodes are held at the same time: they run in parallel.
    EXPECT_TRUE(backend->WaitHeld(2));
    backend->Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.count() == 2; }, 60000));
    // A set, because two parallel loaders may answer in either order. Two signals that yield both
    // assets mean that each was answered once.
    std::set<ledra::MediaAssetPtr> answered;
    for (const auto& call : frames)
        answered.insert(call[0].value<ledra::MediaAssetPtr>());
    EXPECT_EQ(answered, (std::set<ledra::MediaAssetPtr>{first, second}));
}

TEST_F(MediaPreviewerTest, ProxyVideoIsDecodedAndTheSignalCarriesTheAsset)
{
    // Source and proxy differ in size and colour and have separate counters, so the result shows
    // beyond doubt which of them was decoded.
    const auto source = std::make_shared<CountingMedia>(64, 36, qRgb(0, 0, 255));
    const auto proxyMedia = std::make_shared<CountingMedia>(32, 18, qRgb(255, 0, 0));
    const auto media = MediaOn(source, L"/clips/source.mp4");
    const auto proxyVideo = MediaOn(proxyMedia, L"/clips/source_proxy.mp4");
    const auto proxy = ledra::AssetProxy::Create();
    proxy->SetState(ledra::AssetProxy::ProxyState_Ready);
    proxy->SetVideoAsset(proxyVideo, media);
    media->SetProxy(proxy);
    ASSERT_TRUE(proxy->HasVideo());

    MediaPreviewer previewer;
    QSignalSpy frames(&previewer, &MediaPreviewer::MediaFrameReady);
    // At full resolution (downsample 2) the picture is the proxy's own size.
    previewer.RequestMediaFrame(media, 0, 2, 1.0, MediaPreviewer::Thumbnail);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.count() == 1; }, 60000));
    // The picture comes from the proxy, but the answer names the asset that was asked for, so a
    // receiver can match it to its request.
    EXPECT_EQ(frames[0][0].value<ledra::MediaAssetPtr>(), media);
    const QImage image = frames[0][3].value<QImage>();
    EXPECT_EQ(image.size(), QSize(32, 18));
    EXPECT_EQ(QColor(image.pixel(5, 5)), QColor(255, 0, 0));
    EXPECT_EQ(source->Decodes(), 0);
    EXPECT_EQ(proxyMedia->Decodes(), 1);
}

TEST_F(MediaPreviewerTest, ACompositeShotAnswersOnlyAsAShot)
{
    const auto backend = std::make_shared<CountingMedia>(48, 27, qRgb(0, 128, 0));
    const auto shot = ledra::CompositionAsset::Create(L"Shot", ledra::AudioVideoSettings());
    const auto record = ledra::AssetProxy::Create();
    record->SetState(ledra::AssetProxy::ProxyState_Ready);
    // The shot's picture comes from ordinary media behind the record, so its loading could also
    // produce a media signal. The test checks that only the composition signal is sent.
    record->SetVideoAsset(MediaOn(backend, L"/cache/shot_prerender.mp4"), nullptr);
    ledra::SetPreRender(*shot, record);

    MediaPreviewer previewer;
    QSignalSpy shots(&previewer, &MediaPreviewer::CompositionFrameReady);
    QSignalSpy media(&previewer, &MediaPreviewer::MediaFrameReady);
    QSignalSpy errors(&previewer, &MediaPreviewer::Error);
    previewer.RequestCompositionFrame(shot, 1.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shots.count() == 1; }, 60000));
    // Leaves time for a stray media or error signal to be delivered before the counts are checked
    // for zero.
    QTest::qWait(20);
    EXPECT_EQ(shots[0][0].value<ledra::CompositionAssetPtr>(), shot);
    EXPECT_EQ(shots[0][1].toInt(), 0);
    EXPECT_EQ(shots[0][2].toInt(), 0);
    EXPECT_EQ(media.count(), 0);
    EXPECT_EQ(errors.count(), 0);
    ledra::SetPreRender(*shot, nullptr);
}

TEST_F(MediaPreviewerTest, ClearWaitsForRunningLoadersAndTellsNothing)
{
    const auto backend = std::make_shared<CountingMedia>(64, 36, qRgb(9, 9, 9));
    const auto first = MediaOn(backend, L"/clips/c1.mp4");
    const auto second = MediaOn(backend, L"/clips/c2.mp4");
    MediaPreviewer previewer;
    QSignalSpy frames(&previewer, &MediaPreviewer::MediaFrameReady);
    QSignalSpy errors(&previewer, &MediaPreviewer::Error);
    backend->Close();
    previewer.RequestMediaFrame(first, 0, 0, 1.0, MediaPreviewer::Preview);
    previewer.RequestMediaFrame(second, 0, 0, 1.0, MediaPreviewer::Preview);
    // The first asset is already busy with frame 0, so frame 5 waits behind it. Clear has to drop
    // this request without ever starting it.
    previewer.RequestMediaFrame(first, 5, 0, 1.0, MediaPreviewer::Preview);
    ASSERT_TRUE(backend->WaitHeld(2));
    // The gate opens while Clear waits; Clear returns only after both loaders ended.
    std::thread opener([&] {
        // The delay gives Clear time to begin waiting. The gate has to be opened from another
        // thread, because Clear blocks the one the test runs on.
        QThread::msleep(100);
        backend->Open();
    });
    previewer.Clear();
    opener.join();
    EXPECT_EQ(previewer.PendingCount(), 0);
    // The two running decodes finished and the waiting frame 5 was not decoded: three requests,
    // two decodes.
    EXPECT_EQ(backend->Decodes(), 2);
    // A result posted to this thread before Clear returned would be delivered now, so the zero
    // counts below also cover answers that were still queued.
    QTest::qWait(50);
    EXPECT_EQ(frames.count(), 0);
    EXPECT_EQ(errors.count(), 0);
    // The flag is shared through a static function. Left set, it would also cancel the requests
    // made after Clear, such as the one below.
    EXPECT_FALSE(MediaPreviewer::CancelFlag().load());

    previewer.RequestMediaFrame(first, 7, 0, 1.0, MediaPreviewer::Preview);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.count() == 1; }, 60000));
    EXPECT_EQ(frames[0][1].toInt(), 7);
}

// The four failures use one spy that is never cleared, so each step waits for the next count and
// reads the entry just added. A step put in between shifts the indexes of all that follow.
TEST_F(MediaPreviewerTest, FailuresAreToldInThePreviewersWords)
{
    const auto backend = std::make_shared<CountingMedia>(64, 36, qRgb(1, 2, 3));
    const auto media = MediaOn(backend, L"/clips/fail.mp4");
    MediaPreviewer previewer;
    QSignalSpy errors(&previewer, &MediaPreviewer::Error);
    QSignalSpy waveforms(&previewer, &MediaPreviewer::MediaWaveformReady);

    // No waveform size.
    previewer.RequestWaveform(media, tovel::WaveformPreview::Style_Combined, tovel::WaveformPreview::Scale_Linear, 1.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.count() == 1; }, 60000));
    // An error carries the asset first and the message second.
    EXPECT_EQ(errors[0][0].value<ledra::AssetPtr>(), media);
    EXPECT_EQ(errors[0][1].toString(), QStringLiteral("The audio waveform cannot be displayed."));
    EXPECT_EQ(waveforms.count(), 0);

    // An offline file.
    const auto missing = ledra::MediaAsset::Create(L"/nowhere/gone.mp4");
    // The real backend is used here because CountingMedia would happily open a path that does not
    // exist.
    missing->Open(std::make_shared<tso::media::QvMediaBackend>());
    previewer.RequestMediaFrame(missing, 0, 0, 1.0, MediaPreviewer::Thumbnail);
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.count() == 2; }, 60000));
    EXPECT_EQ(errors[1][1].toString(), QStringLiteral("The video frame cannot be displayed."));

    // A still whose file is gone.
    previewer.RequestImage(ledra::ImageAsset::Create(L"/nowhere/gone.png"), 1.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.count() == 3; }, 60000));
    EXPECT_EQ(errors[2][1].toString(), QStringLiteral("The image cannot be displayed."));

    // The thread's COM apartment cannot be set up.
    platform::ComInit::SetForceFailure(true);
    // The switch is thrown before the request, so the loader's thread meets it when it sets up
    // COM. The message is the general one, although a video frame was asked for.
    previewer.RequestMediaFrame(media, 0, 0, 1.0, MediaPreviewer::Preview);
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.count() == 4; }, 60000));
    EXPECT_EQ(errors[3][1].toString(), QStringLiteral("Encountered an unexpected error."));
    // No request so far has reached this backend's decoder; the COM failure in particular comes
    // before any decoding.
    EXPECT_EQ(backend->Decodes(), 0);
    platform::ComInit::SetForceFailure(false);

    // The asset is idle again and the next request works.
    QSignalSpy frames(&previewer, &MediaPreviewer::MediaFrameReady);
    previewer.RequestMediaFrame(media, 0, 0, 1.0, MediaPreviewer::Preview);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.count() == 1; }, 60000));
}

TEST_F(MediaPreviewerTest, PurposesPickFlagsResolutionAndReader)
{
    struct Case {
        MediaPreviewer::RequestFramePurpose purpose;
        int flags;
        bool ownReader;
    };
    // The flags 12 and 8 differ in one bit, the 4, which playback leaves out. Only a thumbnail
    // opens a reader of its own.
    for (const Case& c : {Case{MediaPreviewer::Preview, 12, false}, Case{MediaPreviewer::Playback, 8, false},
                          Case{MediaPreviewer::Thumbnail, 12, true}}) {
        EXPECT_EQ(MediaPreviewer::ReaderFlags(c.purpose), c.flags) << c.purpose;
        EXPECT_EQ(MediaPreviewer::UsesOwnReader(c.purpose), c.ownReader) << c.purpose;
    }
    struct Resolution {
        int downsample;
        int resolution;
    };
    // The two scales run in opposite directions: from 0 to 2, downsample and resolution add up to
    // 2. A value outside that range, such as 3 or -1, falls back to resolution 0, the full
    // picture.
    for (const Resolution& r :
         {Resolution{0, 2}, Resolution{1, 1}, Resolution{2, 0}, Resolution{3, 0}, Resolution{-1, 0}})
        EXPECT_EQ(MediaPreviewer::ResolutionForDownsample(r.downsample), r.resolution) << r.downsample;

    // Downsample 2 is the full picture, 1 half and 0 a quarter of it, as the user's resolution
    // choices count; the managed reader serves previews, none is opened.
    const auto backend = std::make_shared<CountingMedia>(64, 36, qRgb(50, 60, 70));
    const auto media = MediaOn(backend, L"/clips/half.mp4");
    // Taken before the first request, so that the comparison at the end shows the asset still has
    // the same reader.
    const auto managed = media->GetReader();
    MediaPreviewer previewer;
    QSignalSpy frames(&previewer, &MediaPreviewer::MediaFrameReady);
    struct Size {
        int downsample;
        QSize size;
    };
    // No preview size is set, so the resolution alone decides: 64 by 36 is kept, halved to 32 by
    // 18, or quartered to 16 by 9. The backend always hands out 64 by 36, so the reduction happens
    // after the decode.
    const Size sizes[] = {{2, QSize(64, 36)}, {1, QSize(32, 18)}, {0, QSize(16, 9)}};
    for (const Size& size : sizes) {
        // Emptied for each pass, so that a count of one and entry 0 refer to the request just
        // made.
        frames.clear();
        previewer.RequestMediaFrame(media, 2, size.downsample, 1.0, MediaPreviewer::Playback);
        ASSERT_TRUE(QTest::qWaitFor([&] { return frames.count() == 1; }, 60000)) << size.downsample;
        EXPECT_EQ(frames[0][2].toInt(), size.downsample);
        EXPECT_EQ(frames[0][3].value<QImage>().size(), size.size) << size.downsample;
    }
    EXPECT_EQ(media->GetReader(), managed);
}

// A thumbnail decodes on its loader's thread alone: the loaders of the other rows decode beside
// it. Previews and playback read with the asset's own reader as it was set.
TEST_F(MediaPreviewerTest, ThumbnailsDecodeWithOneThreadAndOtherPurposesLeaveTheReaderAlone)
{
    struct Case {
        MediaPreviewer::RequestFramePurpose purpose;
        int threads;
    };
    for (const Case& c :
         {Case{MediaPreviewer::Thumbnail, 1}, Case{MediaPreviewer::Preview, 0}, Case{MediaPreviewer::Playback, 0}}) {
        // A new backend for each purpose starts the decode count at 0 and the thread count at -1,
        // so nothing is left from the pass before.
        const auto backend = std::make_shared<CountingMedia>(64, 36, qRgb(20, 30, 40));
        const auto media = MediaOn(backend, L"/clips/threads.mp4");
        MediaPreviewer previewer;
        QSignalSpy frames(&previewer, &MediaPreviewer::MediaFrameReady);
        previewer.RequestMediaFrame(media, 0, 2, 1.0, c.purpose);
        ASSERT_TRUE(QTest::qWaitFor([&] { return frames.count() == 1; }, 60000)) << c.purpose;
        EXPECT_EQ(backend->Decodes(), 1) << c.purpose;
        EXPECT_EQ(backend->DecodeThreads(), c.threads) << c.purpose;
    }
}

TEST_F(MediaPreviewerTest, PixelAspectStretchTruncates)
{
    QImage square(100, 100, QImage::Format_ARGB32);
    square.fill(Qt::white);
    struct Case {
        double factor;
        int width;
    };
    // Only the width changes, and its fraction is dropped: 100 times 1.999 is 199.9 and gives 199,
    // where rounding would give 200.
    for (const Case& c : {Case{2.0, 200}, Case{1.0, 100}, Case{0.9, 90}, Case{1.333, 133}, Case{1.999, 199}}) {
        const QImage stretched = MediaPreviewer::AspectCorrected(square, c.factor);
        EXPECT_EQ(stretched.size(), QSize(c.width, 100)) << c.factor;
    }
}

TEST_F(MediaPreviewerTest, StillsKeepTheirSizeWithoutABoxAndStretchByTheirAspect)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("square.png");
    QImage square(100, 100, QImage::Format_ARGB32);
    square.fill(qRgb(30, 90, 200));
    ASSERT_TRUE(square.save(path));
    const auto image = ledra::ImageAsset::Create(path.toStdWString());
    image->SetPixelAspectRatio(2.0);

    MediaPreviewer previewer;
    QSignalSpy ready(&previewer, &MediaPreviewer::ImageReady);
    previewer.RequestImage(image, 1.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.count() == 1; }, 60000));
    EXPECT_EQ(ready[0][0].value<ledra::ImageAssetPtr>(), image);
    const QImage preview = ready[0][1].value<QImage>();
    EXPECT_EQ(preview.size(), QSize(200, 100));
    // Column 150 lies beyond the original 100 columns, so the colour there shows that the picture
    // was stretched and not merely given a wider canvas.
    EXPECT_EQ(QColor(preview.pixel(150, 50)), QColor(30, 90, 200));

    // In the bin's box at ratio 2: 212 wide, the height following.
    previewer.SetPreviewSize(QSize(106, 60));
    previewer.SetAspectRatioMode(Qt::KeepAspectRatio);
    previewer.RequestImage(image, 2.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.count() == 2; }, 60000));
    const QImage boxed = ready[1][1].value<QImage>();
    // The box of 106 by 60 at ratio 2 is 212 by 120 pixels. The stretched still of 200 by 100
    // meets the width first, at a factor of 1.06, which makes the height 106.
    EXPECT_EQ(boxed.size(), QSize(212, 106));
    EXPECT_DOUBLE_EQ(boxed.devicePixelRatio(), 2.0);
}

TEST_F(MediaPreviewerTest, AFullHdClipComesBackInTheBinsBoxAtRatioTwo)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("hd.mp4");
    // Left half red, right half blue, one second of 1080p H.264. The colour source codes its
    // YUV with the BT.601 matrix, which the file names: unnamed, a picture of this size would be
    // taken as BT.709.
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=960x1080:r=25:d=0.4", "-f", "lavfi", "-i",
                        "color=c=blue:s=960x1080:r=25:d=0.4", "-filter_complex", "[0][1]hstack", "-c:v", "libx264",
                        "-pix_fmt", "yuv420p", "-colorspace", "smpte170m", path}));
    const auto media = ledra::MediaAsset::Create(path.toStdWString());
    media->Open(std::make_shared<tso::media::QvMediaBackend>());
    // Makes sure the real backend opened the file, so a failure further down concerns the preview
    // and not the clip.
    ASSERT_FALSE(media->IsOffline());

    MediaPreviewer previewer;
    previewer.SetPreviewSize(QSize(106, 60));
    previewer.SetAspectRatioMode(Qt::KeepAspectRatio);
    QSignalSpy frames(&previewer, &MediaPreviewer::MediaFrameReady);
    // Downsample 0 asks for a quarter of the picture, 480 by 270, which is still larger than the
    // box in pixels and is then scaled down to it.
    previewer.RequestMediaFrame(media, 0, 0, 2.0, MediaPreviewer::Thumbnail);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.count() == 1; }, 60000));
    const QImage preview = frames[0][3].value<QImage>();
    // Fitting 1920 by 1080 into 212 by 120 pixels is limited by the width: 212 times 1080 / 1920
    // is 119.25, which gives 119.
    EXPECT_EQ(preview.size(), QSize(212, 119));
    EXPECT_DOUBLE_EQ(preview.devicePixelRatio(), 2.0);
    // Probe points well inside each half (limited-range conversion may differ by a step or two).
    const auto near = [](QRgb pixel, int r, int g, int b) {
        return std::abs(qRed(pixel) - r) <= 4 && std::abs(qGreen(pixel) - g) <= 4 && std::abs(qBlue(pixel) - b) <= 4;
    };
    // The seam between the colours falls at column 106 of 212. The probes stop at 90 on the left
    // and start at 120 on the right, clear of the blending that scaling causes there.
    for (const QPoint& point : {QPoint(20, 20), QPoint(50, 100), QPoint(90, 60)})
        EXPECT_TRUE(near(preview.pixel(point), 255, 0, 0))
            << point.x() << "," << point.y() << " " << QColor(preview.pixel(point)).name().toStdString();
    for (const QPoint& point : {QPoint(120, 20), QPoint(160, 100), QPoint(200, 60)})
        EXPECT_TRUE(near(preview.pixel(point), 0, 0, 255))
            << point.x() << "," << point.y() << " " << QColor(preview.pixel(point)).name().toStdString();
}

namespace {

/// A mono peak file: the first `quiet` peaks silent, the rest at full scale.
bool WritePeaks(const QString& path, int sampleRate, quint64 count, quint64 quiet)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    // QDataStream writes big-endian unless told otherwise, so this must come before the first
    // number.
    out.setByteOrder(QDataStream::LittleEndian);
    // Written raw, because streaming the text with the operator would put a length in front of it.
    out.writeRawData("ZDPK", 4);
    // Four 32-bit numbers and the 64-bit peak count follow the mark, which makes a header of 28
    // bytes. With 188 peaks of 4 bytes each the file is 780 bytes long.
    out << quint32(1) << quint32(sampleRate) << quint32(1) << quint32(tovel::WaveformPeakFileHelper::SamplesPerPeak)
        << count;
    for (quint64 i = 0; i < count; ++i) {
        const qint16 level = i < quiet ? 0 : 32767;
        // Each peak is a pair, the lowest level and then the highest: 0 and 0 when silent, -32767
        // and 32767 at full scale. The negation yields an int, so it is cast back to keep the
        // value two bytes wide.
        out << qint16(-level) << level;
    }
    return out.status() == QDataStream::Ok;
}

} // namespace

TEST_F(MediaPreviewerTest, WaveformsAreInvertedWithAlphaKeptAndStartAtTheMergedOffset)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // One second at 48 kHz: 188 peaks, the first half silent.
    const QString peaks = folder.filePath("tone.zdpk");
    ASSERT_TRUE(WritePeaks(peaks, 48000, 188, 94));

    // Makes a new asset on the same sound and the same peaks each time. With an offset above zero
    // the sound is also linked as merged audio, so the two waveforms differ only by that offset.
    const auto open = [&](double mergedOffset) {
        auto media = ledra::MediaAsset::Create(DataFile("tone.wav").toStdWString());
        media->Open(std::make_shared<tso::media::QvMediaBackend>());
        if (mergedOffset > 0.0) {
            media->RelinkMergedAudio(DataFile("tone.wav").toStdWString());
            media->SetMergedAudioOffset(mergedOffset);
        }
        // An EXPECT, because a failing ASSERT returns without a value and this lambda has to
        // return the asset.
        EXPECT_TRUE(tovel::WaveformPeakFileHelper::SetWaveformPreviewAvailable(media, peaks.toStdWString()));
        return media;
    };
    MediaPreviewer previewer;
    previewer.SetWaveformSize(QSize(100, 40));
    QSignalSpy ready(&previewer, &MediaPreviewer::MediaWaveformReady);
    QSignalSpy errors(&previewer, &MediaPreviewer::Error);

    const auto plain = open(0.0);
    previewer.RequestWaveform(plain, tovel::WaveformPreview::Style_Combined, tovel::WaveformPreview::Scale_Linear, 2.0);
    // Counting both signals ends the wait as soon as the request fails, and the check below then
    // prints the previewer's message instead of running into the timeout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.count() + errors.count() == 1; }, 60000));
    ASSERT_EQ(ready.count(), 1) << (errors.isEmpty() ? "" : errors[0][1].toString().toStdString());
    EXPECT_EQ(ready[0][0].value<ledra::MediaAssetPtr>(), plain);
    EXPECT_EQ(ready[0][1].value<tovel::WaveformPreview::Style>(), tovel::WaveformPreview::Style_Combined);
    const QImage picture = ready[0][3].value<QImage>();
    ASSERT_EQ(picture.size(), QSize(200, 80));
    EXPECT_DOUBLE_EQ(picture.devicePixelRatio(), 2.0);
    // The white waveform turns black and stays opaque; the clear background stays clear.
    EXPECT_EQ(picture.pixel(150, 5), qRgba(0, 0, 0, 255));
    EXPECT_EQ(qAlpha(picture.pixel(50, 5)), 0);

    // Merged with the first half second skipped: the loud half starts at the left.
    const auto merged = open(0.5);
    ASSERT_TRUE(merged->IsMerged());
    previewer.RequestWaveform(merged, tovel::WaveformPreview::Style_Combined, tovel::WaveformPreview::Scale_Linear,
                              1.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.count() + errors.count() == 2; }, 60000));
    ASSERT_EQ(ready.count(), 2);
    const QImage shifted = ready[1][3].value<QImage>();
    // At ratio 1 the picture is 100 wide. Without the offset column 10 would lie in the silent
    // half and be clear; with half a second skipped, the loud part begins at column 0.
    EXPECT_EQ(shifted.pixel(10, 3), qRgba(0, 0, 0, 255));
}

TEST_F(MediaPreviewerTest, QuittingTheApplicationClearsThePreviewer)
{
    const auto backend = std::make_shared<CountingMedia>(64, 36, qRgb(9, 9, 9));
    const auto media = MediaOn(backend, L"/clips/quit.mp4");
    MediaPreviewer previewer;
    QSignalSpy frames(&previewer, &MediaPreviewer::MediaFrameReady);
    QSignalSpy errors(&previewer, &MediaPreviewer::Error);
    backend->Close();
    previewer.RequestMediaFrame(media, 0, 0, 1.0, MediaPreviewer::Preview);
    // A loader has to be running when the signal comes, so that there is something to wait for.
    ASSERT_TRUE(backend->WaitHeld(1));
    // The handler of the signal waits for the held loader on this thread, so the gate must be
    // opened from another one.
    std::thread opener([&] {
        QThread::msleep(50);
        backend->Open();
    });
    // What the application tells its objects as it quits.
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    // A std::thread that is destroyed before it is joined ends the whole program.
    opener.join();
    EXPECT_EQ(previewer.PendingCount(), 0);
    // Lets answers that were already queued arrive, so the zero below covers them as well.
    QTest::qWait(30);
    EXPECT_EQ(frames.count() + errors.count(), 0);
}
