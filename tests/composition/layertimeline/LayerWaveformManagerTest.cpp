/*
 * Tests the waveform strips drawn for sound layers, from the arithmetic that cuts a strip into
 * windows to the finished picture. The first test calls static functions and needs no media. The
 * others open a real sound file with its peaks, send a request to the manager and run the event
 * loop until it answers with a ready or an error signal. The spies have to exist before the
 * request, and Settle has to run before an answer from a drawing job is read. The user options and
 * the forced COM failure outlive a test, so the fixture resets them.
 */
#include "composition/layertimeline/LayerWaveformManager.h"

#include "ToneSilenceTone.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/media/MediaAudioStream.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "engines/tovel/Tovel.h"
#include "engines/tovel/WaveformPeakFileHelper.h"
#include "platform/ComInit.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

using kesp::ledra::AssetLayer;
using kesp::ledra::AudioVideoSettings;
using kesp::ledra::CompositionAsset;
using kesp::ledra::MediaAsset;
using kesp::ledra::Project;
using kesp::tovel::WaveformPreview;
using kesp::ui::common::KespUserPref;
using kesp::ui::composition::LayerWaveformManager;
using Preview = LayerWaveformManager::LayerWaveformPreview;

namespace {

const QString Options = QStringLiteral("Options");

TEST(LayerWaveformWindows, CountsAndRanges)
{
    // The option is passed as a raw QVariant, so that an unset, out-of-range or non-numeric
    // setting can be tried as well as a plain number.
    struct CountCase {
        int pixels;
        double ratio;
        QVariant chunks;
        int expected;
    };
    // The width is in device pixels: 500 at ratio 2 are 250 widget pixels and give the same 3
    // windows as 250 at ratio 1. An option of 1 or more replaces the computed count, so 2000
    // pixels can stay a single window, but the pixel count caps it.
    const CountCase counts[] = {
        {250, 1.0, QVariant(), 3}, // one window per 100 widget pixels
        {500, 2.0, QVariant(), 3}, // the same strip at pixel ratio 2
        {50, 1.0, QVariant(), 1},
        {0, 1.0, QVariant(), 1},
        {2000, 1.0, QVariant(1), 1},
        {250, 1.0, QVariant(7), 7},
        {250, 1.0, QVariant(0), 3}, // below 1: the computed count
        {250, 1.0, QVariant(-4), 3}, // likewise
        {250, 1.0, QVariant(QStringLiteral("many")), 3},
        {40, 1.0, QVariant(1000), 40}, // never more windows than pixels
    };
    for (const CountCase& c : counts)
        EXPECT_EQ(LayerWaveformManager::WindowCount(c.pixels, c.ratio, c.chunks), c.expected)
            << c.pixels << " " << c.ratio << " " << c.chunks.toString().toStdString();

    // One window is the whole range, however short.
    auto one = LayerWaveformManager::FrameWindows(2.0, 2.5, 1);
    // Half a media frame is enough when one window is asked for; the rule about whole frames
    // starts with the second window.
    ASSERT_EQ(one.size(), 1u);
    EXPECT_DOUBLE_EQ(one[0].start, 2.0);
    EXPECT_DOUBLE_EQ(one[0].end, 2.5);
    // Under one media frame with more windows asked for: none.
    EXPECT_TRUE(LayerWaveformManager::FrameWindows(2.0, 2.5, 3).empty());
    // Lowered to the whole media frames of the range.
    EXPECT_EQ(LayerWaveformManager::FrameWindows(0.0, 2.9, 5).size(), 2u);
    // 30 frames in three windows make 10 each: 10 to 20, 20 to 30 and 30 to 40. Each window ends
    // where the next one starts, so the strip has no gap.
    const auto three = LayerWaveformManager::FrameWindows(10.0, 40.0, 3);
    ASSERT_EQ(three.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(three[i].start, 10.0 + 10.0 * i);
        EXPECT_DOUBLE_EQ(three[i].end, 20.0 + 10.0 * i);
        EXPECT_EQ(three[i].index, i);
    }

    EXPECT_TRUE(LayerWaveformManager::CachingOn(QVariant()));
    EXPECT_TRUE(LayerWaveformManager::CachingOn(QVariant(true)));
    EXPECT_FALSE(LayerWaveformManager::CachingOn(QVariant(false)));
    EXPECT_FALSE(LayerWaveformManager::CachingOn(QVariant(QStringLiteral("false"))));
    // QVariant's own toBool would read this text as true, so the setting has to be parsed more
    // strictly than that.
    EXPECT_FALSE(LayerWaveformManager::CachingOn(QVariant(QStringLiteral("sometimes"))));
}

/// A 2 s stereo file (0.5 s of 440 Hz, 1 s of silence, 0.5 s of 440 Hz) with its real peak
/// file, used by an asset layer from frame 0 to 50 of a 25 fps shot.
class LayerWaveforms : public ::testing::Test {
protected:
    // The sound file is made once for the suite, since the tests only read it. The same folder
    // also holds the media cache and the damaged peak file.
    static void SetUpTestSuite()
    {
        s_home = new zdtest::TempFolder;
        s_wav = s_home->Path(QStringLiteral("tone_silence_tone.wav"));
        ASSERT_TRUE(zdtest::MakeToneSilenceTone(s_wav));
    }
    static void TearDownTestSuite()
    {
        delete s_home;
        s_home = nullptr;
    }

    void SetUp() override
    {
        KespUserPref::SetValue(Options, QStringLiteral("CacheLayerWaveforms"), true);
        // 0 is below 1 and so selects the computed window count. The options are read at each
        // request, not when the manager is built: tests change them later and see the effect.
        KespUserPref::SetValue(Options, QStringLiteral("LayerWaveformChunks"), 0);
        // The peak engine needs its cache folder before OpenWithPeaks, below, is handed the
        // engine.
        ASSERT_EQ(tovel->Initialize(s_home->Path(QStringLiteral("cache/Media Cache"))),
                  kesp::tovel::Tovel::InitResult_Ok);
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        // 100 frames at 25 per second are 4 s, twice the length of the sound.
        settings.SetFrameCount(100);
        project = Project::Create(settings);
        shot = CompositionAsset::Create(L"Shot", settings);
        media = zdtest::OpenWithPeaks(s_wav, *tovel, &peaks);
        // Without usable peaks a request may end with no signal at all, so these checks stop the
        // test here and not in a long, unexplained wait.
        ASSERT_TRUE(media->AudioStream());
        ASSERT_FALSE(peaks.empty());
        ASSERT_TRUE(media->AudioStream()->WaveformPreviewAvailable());
        // A layer names its asset by ID alone, so both the media and the shot must be in the
        // project for the manager to find them.
        project->Assets().All().PushBack(shot);
        project->Assets().All().PushBack(media);
        layer = NewLayer();
        manager = std::make_unique<LayerWaveformManager>(project, shot, nullptr);
        // Pure white on pure black lets ColumnLit compare pixels exactly.
        manager->SetWaveformColor(Qt::white);
        manager->SetBackgroundColor(Qt::black);
    }
    void TearDown() override
    {
        // The manager goes first, while the project, shot and media it was given still exist.
        manager.reset();
        // The flag is process-wide, so it is cleared here too, in case a test ended before doing
        // so itself.
        kesp::platform::ComInit::SetForceFailure(false);
        KespUserPref::SetValue(Options, QStringLiteral("CacheLayerWaveforms"), true);
        KespUserPref::SetValue(Options, QStringLiteral("LayerWaveformChunks"), 0);
    }

    // Makes a layer on the shared media over frames 0 to 50, which is 2 s at 25 frames per second.
    // It is not added to the shot; the manager works from the layer passed to it. At speed 2 the
    // first 25 frames already cover the whole sound.
    std::shared_ptr<AssetLayer> NewLayer(double speed = 1.0)
    {
        auto made = AssetLayer::Create(media->ID(), L"Sound", 0, 50, false, true);
        made->Properties()->SetStaticValue("speed", kesp::ledra::PropertyValue(speed));
        return made;
    }

    // Sends a request with style and scale fixed. The size is in widget pixels, so 250 x 40 at
    // ratio 2 gives an image of 500 x 80; first and last are shot frames, not content frames.
    void Request(const std::shared_ptr<AssetLayer>& which, QSize size, int first, double last, double ratio = 1.0)
    {
        manager->RequestWaveformPreview(which, size, first, last, WaveformPreview::Style_Combined,
                                        WaveformPreview::Scale_Linear, ratio);
    }
    /// Waits until a signal came (or the time is up) and lets every queued one arrive.
    void Settle(QSignalSpy& ready, QSignalSpy& errors)
    {
        // Counting from the present state lets a test settle several times with the same spies.
        const int readyBefore = ready.count();
        const int errorsBefore = errors.count();
        // Waits at most 80 times 25 ms, about 2 s, and qWait runs the event loop so that queued
        // signals can arrive. A test that expects silence uses up the whole time.
        for (int i = 0; i < 80 && ready.count() == readyBefore && errors.count() == errorsBefore; ++i)
            QTest::qWait(25);
        // A job may still post its signal while it ends, so the pool is drained before the last
        // events are delivered. Several passes also catch events posted by the handling of earlier
        // ones.
        QThreadPool::globalInstance()->waitForDone();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // The signal carries the layer as argument 0 and the preview as argument 1.
    static Preview PreviewOf(const QSignalSpy& spy, int at = 0) { return spy.at(at).at(1).value<Preview>(); }
    /// Whether the column shows sound: more than a quarter of its height in the waveform colour
    /// (silence is the one-pixel middle line).
    static bool ColumnLit(const QImage& image, int x)
    {
        int lit = 0;
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) == qRgb(255, 255, 255))
                ++lit;
        // In an image 40 pixels high a column needs at least 11 white pixels; the silent middle
        // line has one.
        return lit > image.height() / 4;
    }

    static zdtest::TempFolder* s_home;
    static QString s_wav;
    std::shared_ptr<kesp::tovel::Tovel> tovel = kesp::tovel::Tovel::Create();
    std::shared_ptr<Project> project;
    std::shared_ptr<CompositionAsset> shot;
    std::shared_ptr<MediaAsset> media;
    std::wstring peaks;
    std::shared_ptr<AssetLayer> layer;
    std::unique_ptr<LayerWaveformManager> manager;
};

zdtest::TempFolder* LayerWaveforms::s_home = nullptr;
QString LayerWaveforms::s_wav;

TEST_F(LayerWaveforms, TheImageShowsTheTonesAndNotTheSilence)
{
    QSignalSpy ready(manager.get(), &LayerWaveformManager::WaveformPreviewIsReady);
    QSignalSpy errors(manager.get(), &LayerWaveformManager::Error);
    Request(layer, QSize(250, 40), 0, 50.0);
    Settle(ready, errors);
    // Three windows are drawn, but they are joined into one picture and reported by a single
    // signal.
    ASSERT_EQ(ready.count(), 1);
    ASSERT_TRUE(errors.isEmpty());
    const Preview preview = PreviewOf(ready);
    EXPECT_EQ(preview.firstFrame, 0);
    EXPECT_DOUBLE_EQ(preview.frameCount, 50.0);
    ASSERT_EQ(preview.image.size(), QSize(250, 40));
    // 2 s over 250 pixels: the first tone ends at x 62.5, the second starts at 187.5. Three
    // windows of 83 pixels fill x 0 to 248; the last column stays transparent.
    for (int x = 2; x < 60; ++x)
        EXPECT_TRUE(ColumnLit(preview.image, x)) << x;
    // The checked columns stop a few pixels short of 62.5 and 187.5, because a column at the edge
    // may hold both tone and silence.
    for (int x = 66; x < 184; ++x)
        EXPECT_FALSE(ColumnLit(preview.image, x)) << x;
    for (int x = 191; x < 247; ++x)
        EXPECT_TRUE(ColumnLit(preview.image, x)) << x;
    EXPECT_EQ(preview.image.pixel(100, 0), qRgb(0, 0, 0)); // the background colour
    EXPECT_EQ(qAlpha(preview.image.pixel(249, 20)), 0);
    EXPECT_EQ(manager->CachedWindows(media->ID()), 3u);

    // At pixel ratio 2: twice the pixels, still three windows, the ratio set on the image.
    ready.clear();
    Request(layer, QSize(250, 40), 0, 50.0, 2.0);
    Settle(ready, errors);
    ASSERT_EQ(ready.count(), 1);
    const Preview sharp = PreviewOf(ready);
    EXPECT_EQ(sharp.image.size(), QSize(500, 80));
    EXPECT_DOUBLE_EQ(sharp.image.devicePixelRatio(), 2.0);
    // 500 pixels now cover the 2 s, so the first tone ends at x 125 and column 250 is the middle
    // of the silence.
    EXPECT_TRUE(ColumnLit(sharp.image, 20));
    EXPECT_FALSE(ColumnLit(sharp.image, 250));
    EXPECT_EQ(manager->CachedWindows(media->ID()), 3u); // same starts: replaced
}

TEST_F(LayerWaveforms, AVisiblePartMapsToTheLayersContent)
{
    // The layer starts at shot frame 10 showing content from frame 5: shot frames 10..30 are
    // content frames 5..25 (0.2 s to 1 s), the first tone then silence.
    layer->SetStartFrame(10);
    layer->SetEndFrame(60);
    // Content frame = shot frame - layer start + instance start: 10 - 10 + 5 = 5 and 30 - 10 + 5 =
    // 25.
    layer->SetInstanceStart(5);
    QSignalSpy ready(manager.get(), &LayerWaveformManager::WaveformPreviewIsReady);
    QSignalSpy errors(manager.get(), &LayerWaveformManager::Error);
    KespUserPref::SetValue(Options, QStringLiteral("LayerWaveformChunks"), 1);
    Request(layer, QSize(80, 20), 10, 30.0);
    Settle(ready, errors);
    ASSERT_EQ(ready.count(), 1);
    const Preview preview = PreviewOf(ready);
    // The preview reports content frames, not the shot frames of the request, so it starts at 5
    // and not at 10.
    EXPECT_EQ(preview.firstFrame, 5);
    EXPECT_DOUBLE_EQ(preview.frameCount, 20.0);
    // 0.8 s over 80 pixels: the tone until 0.5 s is x 0..30.
    EXPECT_TRUE(ColumnLit(preview.image, 2));
    EXPECT_TRUE(ColumnLit(preview.image, 27));
    EXPECT_FALSE(ColumnLit(preview.image, 34));
    EXPECT_FALSE(ColumnLit(preview.image, 78));
    EXPECT_EQ(manager->CachedWindows(media->ID()), 1u);
}

TEST_F(LayerWaveforms, ARepeatComesFromTheCacheStillQueuedAndIsShared)
{
    QSignalSpy ready(manager.get(), &LayerWaveformManager::WaveformPreviewIsReady);
    QSignalSpy errors(manager.get(), &LayerWaveformManager::Error);
    // Shot frames 0..25: the first second, the tone over x 0..125.
    Request(layer, QSize(250, 40), 0, 25.0);
    Settle(ready, errors);
    ASSERT_EQ(ready.count(), 1);
    const QImage first = PreviewOf(ready).image;
    EXPECT_TRUE(ColumnLit(first, 110));
    EXPECT_FALSE(ColumnLit(first, 140));

    Request(layer, QSize(250, 40), 0, 25.0);
    // No job was started, so the picture comes from the cache. One pass of the event loop is then
    // enough to deliver it.
    EXPECT_EQ(manager->RunningJobs(), 0u);
    EXPECT_EQ(ready.count(), 1); // not inside the call
    QCoreApplication::processEvents();
    ASSERT_EQ(ready.count(), 2);
    EXPECT_EQ(PreviewOf(ready, 1).image, first);

    // Another layer of the media, same request: the same picture, nothing drawn.
    const auto second = NewLayer();
    Request(second, QSize(250, 40), 0, 25.0);
    EXPECT_EQ(manager->RunningJobs(), 0u);
    QCoreApplication::processEvents();
    ASSERT_EQ(ready.count(), 3);
    // The picture is shared, but the signal must name the layer that asked, or the receiver would
    // update the wrong strip.
    EXPECT_EQ(ready.at(2).at(0).value<kesp::ledra::AssetLayerPtr>(), second);

    // At another speed the same shot frames hold other sound: drawn again.
    const auto fast = NewLayer(2.0);
    Request(fast, QSize(250, 40), 0, 25.0);
    EXPECT_EQ(manager->RunningJobs(), 1u);
    Settle(ready, errors);
    ASSERT_EQ(ready.count(), 4);
    // Twice as fast: the whole 2 s, silence from x 62.5 to 187.5.
    const QImage fastImage = PreviewOf(ready, 3).image;
    // Column 110 was lit at normal speed, where the tone reached x 125. At double speed it lies in
    // the silence, so a picture wrongly taken from the cache would fail here.
    EXPECT_FALSE(ColumnLit(fastImage, 110));
    EXPECT_TRUE(ColumnLit(fastImage, 200));

    // Forgetting the asset draws again.
    manager->Forget(layer);
    // Forget is given a layer but drops the windows of its media, so other layers on the same
    // media lose them too.
    EXPECT_EQ(manager->CachedWindows(media->ID()), 0u);
    Request(layer, QSize(250, 40), 0, 25.0);
    EXPECT_EQ(manager->RunningJobs(), 1u);
    Settle(ready, errors);
    EXPECT_EQ(ready.count(), 5);
}

TEST_F(LayerWaveforms, ANewerRequestSilencesTheOlder)
{
    QSignalSpy ready(manager.get(), &LayerWaveformManager::WaveformPreviewIsReady);
    QSignalSpy errors(manager.get(), &LayerWaveformManager::Error);
    Request(layer, QSize(250, 40), 0, 50.0);
    Request(layer, QSize(100, 40), 0, 25.0);
    // The second request replaces the first for the same layer, so one job counts as running, not
    // two.
    EXPECT_EQ(manager->RunningJobs(), 1u);
    Settle(ready, errors);
    ASSERT_EQ(ready.count(), 1);
    // 25 frames and a width of 100 identify the newer request; the older one asked for 50 frames
    // and 250 pixels.
    EXPECT_DOUBLE_EQ(PreviewOf(ready).frameCount, 25.0);
    EXPECT_EQ(PreviewOf(ready).image.width(), 100);
}

TEST_F(LayerWaveforms, WithCachingOffNothingIsKept)
{
    KespUserPref::SetValue(Options, QStringLiteral("CacheLayerWaveforms"), false);
    QSignalSpy ready(manager.get(), &LayerWaveformManager::WaveformPreviewIsReady);
    QSignalSpy errors(manager.get(), &LayerWaveformManager::Error);
    Request(layer, QSize(250, 40), 0, 50.0);
    Settle(ready, errors);
    ASSERT_EQ(ready.count(), 1);
    EXPECT_EQ(manager->CachedPreviews(), 0u);
    EXPECT_EQ(manager->CachedWindows(media->ID()), 0u);
    Request(layer, QSize(250, 40), 0, 50.0);
    // With caching on, this identical request would start no job.
    EXPECT_EQ(manager->RunningJobs(), 1u);
    Settle(ready, errors);
    EXPECT_EQ(ready.count(), 2);
}

TEST_F(LayerWaveforms, ARangeUnderOneMediaFrameGivesANullImage)
{
    QSignalSpy ready(manager.get(), &LayerWaveformManager::WaveformPreviewIsReady);
    QSignalSpy errors(manager.get(), &LayerWaveformManager::Error);
    // Sound-only media count at the shot's rate: half a frame, 3 windows asked for.
    Request(layer, QSize(250, 40), 0, 0.5);
    Settle(ready, errors);
    ASSERT_EQ(ready.count(), 1);
    // The answer arrives as a ready signal and not as an error, so a receiver has to check the
    // image for null before using it.
    EXPECT_TRUE(PreviewOf(ready).image.isNull());
}

TEST_F(LayerWaveforms, Failures)
{
    const auto silent = MediaAsset::Create(L"/media/silent.mov");
    // Describes a clip with pictures and no sound by hand, so no file has to exist at that path.
    silent->SetMediaInfo(true, false, 64, 48, 25.0, 50);
    project->Assets().All().PushBack(silent);
    const auto silentLayer = AssetLayer::Create(silent->ID(), L"Silent", 0, 50, true, false);
    // A layer can also show a shot. Its asset is then no media, and the request ends without any
    // signal.
    const auto shotLayer = AssetLayer::Create(shot->ID(), L"Nested", 0, 50, true, false);

    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::shared_ptr<AssetLayer> layer;
        QSize size;
        QString error; // empty: no signal at all
    };
    // The order matters: the last two cases replace the media's peak file and do not put it back,
    // while the COM and empty-image cases before them still use the good one.
    const Case cases[] = {
        {"no audio stream", [] {}, silentLayer, QSize(100, 20), QStringLiteral("Media has no audio stream")},
        {"not media", [] {}, shotLayer, QSize(100, 20), QString()},
        {"COM", [] { kesp::platform::ComInit::SetForceFailure(true); }, layer, QSize(100, 20),
         QStringLiteral("COM not initialized")},
        {"no image", [] {}, layer, QSize(0, 20), QStringLiteral("Could not create waveform image")},
        {"damaged peaks",
         [this] {
             const QString damaged = s_home->Path(QStringLiteral("damaged.cvpk"));
             // The file object ends with this lambda, which flushes and closes it before the
             // request reads the file.
             QFile file(damaged);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write("ZDPK but nothing else");
             media->AudioStream()->SetWaveformPeakFile(damaged.toStdWString());
         },
         layer, QSize(100, 20),
         QStringLiteral("Could not generate waveform [error: %1]").arg(WaveformPreview::Result_UnreadablePeaks)},
        {"no peak file", [this] { media->AudioStream()->SetWaveformPeakFile(std::wstring()); }, layer, QSize(100, 20),
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with an empty cache, so no earlier picture can stand in for the outcome
        // under test.
        manager->ClearCache();
        c.prepare();
        QSignalSpy ready(manager.get(), &LayerWaveformManager::WaveformPreviewIsReady);
        QSignalSpy errors(manager.get(), &LayerWaveformManager::Error);
        Request(c.layer, c.size, 0, 50.0);
        Settle(ready, errors);
        // Cleared only after Settle, since the job may start COM at any time until then, and
        // before the next case, which must not inherit the failure.
        kesp::platform::ComInit::SetForceFailure(false);
        EXPECT_TRUE(ready.isEmpty());
        if (c.error.isEmpty()) {
            EXPECT_TRUE(errors.isEmpty());
            continue;
        }
        ASSERT_EQ(errors.count(), 1);
        EXPECT_EQ(errors.at(0).at(1).toString(), c.error);
        EXPECT_EQ(manager->CachedPreviews(), 0u); // a failure is not kept
    }
    // Read after all the cases, so every COM start has to be matched by its end on the failing
    // paths too.
    EXPECT_EQ(kesp::platform::ComInit::Depth(), 0);
}

TEST_F(LayerWaveforms, CancellingWaitsAndSilences)
{
    QSignalSpy ready(manager.get(), &LayerWaveformManager::WaveformPreviewIsReady);
    QSignalSpy errors(manager.get(), &LayerWaveformManager::Error);
    Request(layer, QSize(1000, 40), 0, 50.0);
    manager->CancelAll(true);
    // With true the call returns when the jobs are over, so the count is 0 without running the
    // event loop.
    EXPECT_EQ(manager->RunningJobs(), 0u);
    Settle(ready, errors);
    EXPECT_TRUE(ready.isEmpty());
    EXPECT_TRUE(errors.isEmpty());
    // Quitting cancels too.
    Request(layer, QSize(1000, 40), 0, 40.0);
    // Emits the signal by name without quitting the application. The direct connection runs it
    // inside this call, so the count can be checked on the next line.
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    EXPECT_EQ(manager->RunningJobs(), 0u);
    Settle(ready, errors);
    EXPECT_TRUE(ready.isEmpty());
}

} // namespace
