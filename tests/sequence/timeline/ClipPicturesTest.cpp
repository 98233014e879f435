// The pictures on the clips of the real sequence panel: first and last frames at the bar's ends,
// film strips with rising frames, strips hidden while the zoom moves; and no frame read on the
// GUI thread.

#include "previews/RecordingMediaBackend.h"
#include "sequence/EditorSequenceWidget.h"
#include "sequence/SequenceModelFixture.h"
#include "sequence/timeline/SequenceTimelineGpxView.h"
#include "support/TempFolder.h"
#include "timeline/ScaleControlWidget.h"

#include "common/TovelPlaybackData.h"
#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "engines/tovel/Tovel.h"
#include "engines/tovel/TovelPlayback.h"
#include "engines/tovel/WaveformPeakFileHelper.h"
#include "projectio/MediaHandler.h"
#include "tests/viewer/panels/PlaybackStateMessage.h"

#include <QSlider>
#include <QSplitter>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace kesp;
using kesp::ui::sequence::EditorSequenceWidget;
using kesp::ui::sequence::SequenceClipGpxItem;

namespace {

class ClipPicturesTest : public zdtest::SequenceModelFixture {
protected:
    void SetUp() override
    {
        zdtest::SequenceModelFixture::SetUp();
        const QString video = folder.Path(QStringLiteral("framecoded.mkv"));
        ASSERT_TRUE(zdtest::MakeFrameCodedVideo(video));
        media = ledra::MediaAsset::Create(video.toStdWString());
        media->Open(backend);
        ASSERT_FALSE(media->IsOffline());
        project->Assets().All().PushBack(media);
        const auto sequence = project->Sequence();
        sequence->InsertVideoTrack(0, ledra::VideoTrack::Create(L"Video"));
        sequence->InsertAudioTrack(0, ledra::AudioTrack::Create(L"Audio"));
        sequence->SetSequenceVideoTrackPreviewSize(ledra::EditorSequence::PreviewSize_Large);
        // Frames 0..29 of the sequence show source frames 10..39.
        auto visual = ledra::AssetVisualObject::Create(media);
        visual->SetFrames(0, 29);
        visual->SetInstanceStart(10);
        sequence->VideoTracks().at(0)->InsertObject(visual);
        ui::common::AssetUtilities::AddAssetInstance(project->Assets(), visual->AssetInstance());
        clip = visual;
    }
    void Open(int mode)
    {
        project->Sequence()->SetSequenceTrackPreviewMode(mode);
        widget = std::make_unique<EditorSequenceWidget>(model, nullptr);
        widget->resize(1400, 600);
        widget->Splitter()->setSizes({300, 300});
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    }
    void TearDown() override { widget.reset(); }

    SequenceClipGpxItem* Item() const { return widget->VideoTimeline()->ClipItem(clip->ID()); }
    /// The bar of the clip in viewport pixels.
    QRect Bar() const
    {
        auto* view = widget->VideoTimeline();
        return view->mapFromScene(Item()->sceneBoundingRect()).boundingRect();
    }
    QImage Shown() const { return widget->VideoTimeline()->viewport()->grab().toImage(); }

    zdtest::TempFolder folder;
    std::shared_ptr<zdtest::RecordingMediaBackend> backend = std::make_shared<zdtest::RecordingMediaBackend>();
    std::shared_ptr<ledra::MediaAsset> media;
    ClipPtr clip;
    std::unique_ptr<EditorSequenceWidget> widget;
};

} // namespace

TEST_F(ClipPicturesTest, StartEndShowsTheFirstAndLastSourceFramesAtTheBarsEnds)
{
    Open(ledra::EditorSequence::PreviewMode_StartEnd);
    ASSERT_TRUE(Item());
    QTRY_VERIFY_WITH_TIMEOUT(!Item()->FrameThumbnail(0, 0).isNull() && !Item()->FrameThumbnail(1, 0).isNull(), 20000);
    EXPECT_EQ(Item()->FrameThumbnail(0, 1).height(), 55);
    EXPECT_EQ(Item()->FrameThumbnail(0, 2).height(), 23);
    EXPECT_TRUE(Item()->PreviewStrip().isNull()) << "Start/End asks for no strip";
    const QRect bar = Bar();
    ASSERT_GT(bar.width(), 2 * Item()->FrameThumbnail(0, 1).width()) << "the bar must leave room for both frames";
    QImage shown;
    // The first source frame is 10 (red 20), the last 39 (red 78).
    QTRY_VERIFY_WITH_TIMEOUT((shown = Shown(), qAbs(qRed(shown.pixel(bar.left() + 4, bar.center().y())) - 20) <= 2),
                             10000);
    const QRgb left = shown.pixel(bar.left() + 4, bar.center().y());
    const QRgb right = shown.pixel(bar.right() - 4, bar.center().y());
    EXPECT_NEAR(qRed(left), 20, 2);
    EXPECT_NEAR(qGreen(left), 0, 2);
    EXPECT_NEAR(qRed(right), 78, 2);
    EXPECT_NEAR(qGreen(right), 0, 2);
    // Between the two frames the bar keeps its own colour.
    const QRgb middle = shown.pixel(bar.center());
    const QColor body = widget->VideoTimeline()->VideoObjectItemBrush().color();
    EXPECT_EQ(qRed(middle), body.red());
    EXPECT_EQ(qGreen(middle), body.green());
    EXPECT_FALSE(backend->ReadOnThread(std::this_thread::get_id())) << "no frame is read on the GUI thread";
}

TEST_F(ClipPicturesTest, FullShowsAStripOfRisingFramesThatAZoomHidesUntilTheRefresh)
{
    Open(ledra::EditorSequence::PreviewMode_Full);
    auto* view = widget->VideoTimeline();
    view->UpdateVideoThumbnails(0);
    QTRY_VERIFY_WITH_TIMEOUT(!Item()->PreviewStrip().isNull(), 20000);
    EXPECT_TRUE(Item()->FrameThumbnail(0, 0).isNull()) << "Full asks for no first or last frame";
    const QRect bar = Bar();
    QImage shown;
    QTRY_VERIFY_WITH_TIMEOUT((shown = Shown(), qGreen(shown.pixel(bar.left() + 3, bar.center().y())) < 10), 10000);
    // Tiles from source frame 10 on, rising: red 20 at the left, more to the right.
    const int y = bar.center().y();
    const int right = std::min(bar.right(), view->viewport()->width() - 1) - 3;
    int previous = -1;
    for (int x = bar.left() + 3; x <= right; x += 10) {
        const QRgb pixel = shown.pixel(x, y);
        EXPECT_NEAR(qGreen(pixel), 0, 2) << x;
        EXPECT_GE(qRed(pixel) + 2, previous) << "reds rise from left to right at x " << x;
        previous = qRed(pixel);
    }
    EXPECT_NEAR(qRed(shown.pixel(bar.left() + 3, y)), 20, 2);
    EXPECT_GT(previous, 40);
    EXPECT_FALSE(backend->ReadOnThread(std::this_thread::get_id()));

    // A zoom: the strip is not drawn while the zoom moves, and comes back after the refresh.
    widget->ScaleControl()->Slider()->setValue(widget->ScaleControl()->Slider()->value() + 10);
    ASSERT_TRUE(view->IsZooming());
    view->viewport()->repaint();
    const QRect zoomed = Bar();
    const QRgb during = Shown().pixel(zoomed.left() + 3, zoomed.center().y());
    const QColor body = view->VideoObjectItemBrush().color();
    EXPECT_EQ(qRed(during), body.red());
    EXPECT_EQ(qGreen(during), body.green());
    QTRY_VERIFY_WITH_TIMEOUT(!view->IsZooming(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!Item()->PreviewStrip().isNull(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(qGreen(Shown().pixel(Bar().left() + 3, Bar().center().y())) < 10, 10000);
}

TEST_F(ClipPicturesTest, ASmallTrackAsksForNothing)
{
    project->Sequence()->SetSequenceVideoTrackPreviewSize(ledra::EditorSequence::PreviewSize_Small);
    Open(ledra::EditorSequence::PreviewMode_StartEnd);
    widget->VideoTimeline()->UpdateVideoThumbnails(0);
    QTest::qWait(500);
    EXPECT_TRUE(Item()->FrameThumbnail(0, 0).isNull());
    EXPECT_TRUE(Item()->PreviewStrip().isNull());
    EXPECT_EQ(backend->Reads(), 0);
}

namespace {

/// The clip pictures with the document's real playback engine (on the null output) and media
/// handler.
class ClipPicturesWhilePlayingTest : public ClipPicturesTest {
protected:
    void SetUp() override
    {
        qputenv("ZD_AUDIO_OUTPUT", "null");
        ClipPicturesTest::SetUp();
        document->SetTovel(tovel::Tovel::Create());
        document->SetMediaHandler(ui::common::MediaHandler::Create());
    }
    void TearDown() override
    {
        if (document->Tovel())
            document->Tovel()->Playback()->Stop();
        ClipPicturesTest::TearDown();
    }
    void Play()
    {
        // A sequence long enough that the playback cannot reach its end during the test.
        project->Sequence()->Settings().SetFrameCount(30 * 600);
        const auto& engine = document->Tovel()->Playback();
        ASSERT_EQ(engine->Initialize(project, project->Sequence()), tovel::Err_None);
        ASSERT_EQ(engine->PlayFromFrame(0, tovel::PlaybackDirection_Forward, 1, nullptr, nullptr), tovel::Err_None);
        ASSERT_TRUE(engine->IsPlaying());
    }
    bool BothFrames() const { return !Item()->FrameThumbnail(0, 0).isNull() && !Item()->FrameThumbnail(1, 0).isNull(); }
};

} // namespace

TEST_F(ClipPicturesWhilePlayingTest, NothingIsAskedForWhilePlayingAndTheStopAsksAgain)
{
    Play();
    Open(ledra::EditorSequence::PreviewMode_StartEnd);
    auto* view = widget->VideoTimeline();
    ASSERT_TRUE(Item());
    EXPECT_TRUE(view->IsPlaybackRunning());
    // Every way in holds back while the engine plays.
    view->UpdateClipFrames();
    view->RequestClipFrames(0, Item());
    view->OnMediaActive(true);
    auto stopped = std::make_shared<ui::timeline::TovelPlaybackData>();
    stopped->state = 2;
    auto stopMessage = zdtest::PlaybackStateMessage(stopped);
    model->Notify(stopMessage);
    QTest::qWait(300);
    EXPECT_EQ(backend->Reads(), 0);
    EXPECT_TRUE(Item()->FrameThumbnail(0, 0).isNull());
    ASSERT_TRUE(document->Tovel()->Playback()->IsPlaying());

    // The playback bar announces the stop: the first and last frames come.
    document->Tovel()->Playback()->Stop();
    EXPECT_FALSE(view->IsPlaybackRunning());
    model->Notify(stopMessage);
    QTRY_VERIFY_WITH_TIMEOUT(BothFrames(), 20000);
    EXPECT_GT(backend->Reads(), 0);
    EXPECT_NEAR(qRed(Item()->FrameThumbnail(0, 0).toImage().pixel(0, 0)), 20, 2);
    EXPECT_NEAR(qRed(Item()->FrameThumbnail(1, 0).toImage().pixel(0, 0)), 78, 2);
    EXPECT_FALSE(backend->ReadOnThread(std::this_thread::get_id()));
}

TEST_F(ClipPicturesWhilePlayingTest, MediaGoneCancelsWhatIsOutstandingAndBackAsksAgain)
{
    Open(ledra::EditorSequence::PreviewMode_StartEnd);
    QTRY_VERIFY_WITH_TIMEOUT(BothFrames(), 20000);
    Item()->SetFrameThumbnail(0, QImage());
    Item()->SetFrameThumbnail(1, QImage());
    const int before = backend->Reads();

    // The media come back while reads are held: the first frame is being read, the last waits.
    backend->CloseGate();
    emit document->MediaHandler()->MediaActive(true);
    ASSERT_TRUE(backend->WaitForHeldRead());
    // The media go: the cancel waits for the read in hand (let through in a moment) and drops
    // the waiting one.
    std::thread opener([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        backend->OpenGate();
    });
    emit document->MediaHandler()->MediaActive(false);
    opener.join();
    QTest::qWait(300);
    EXPECT_EQ(backend->Reads(), before + 1);
    EXPECT_TRUE(Item()->FrameThumbnail(1, 0).isNull()) << "the waiting read was dropped";

    // Back again: both frames come.
    emit document->MediaHandler()->MediaActive(true);
    QTRY_VERIFY_WITH_TIMEOUT(BothFrames(), 20000);
    EXPECT_NEAR(qRed(Item()->FrameThumbnail(1, 0).toImage().pixel(0, 0)), 78, 2);
}

TEST_F(ClipPicturesWhilePlayingTest, AWaveformWaitsForItsPreviewAndAProxysAudioReachesItsOwner)
{
    // Two audio clips: one of a sound file, one of a media whose proxy's audio is another file.
    // Neither file has its waveform preview yet.
    const auto& tovel = document->Tovel();
    ASSERT_EQ(tovel->Initialize(folder.Path(QStringLiteral("cache/Media Cache"))), tovel::Tovel::InitResult_Ok);
    const auto makeWav = [this](const QString& name) {
        const QString path = folder.Path(name);
        EXPECT_TRUE(zdtest::RunFfmpeg({"-f", "lavfi", "-i",
                                       "aevalsrc=exprs='0.8*sin(2*PI*440*t)|0.8*sin(2*PI*440*t)':s=48000:d=2", "-c:a",
                                       "pcm_s16le", path}));
        auto sound = ledra::MediaAsset::Create(path.toStdWString());
        sound->Open(std::make_shared<tso::media::QvMediaBackend>());
        EXPECT_TRUE(sound->AudioStream());
        return sound;
    };
    const auto sound = makeWav(QStringLiteral("sound.wav"));
    const auto proxyAudio = makeWav(QStringLiteral("proxy.wav"));
    project->Assets().All().PushBack(sound);
    auto proxy = ledra::AssetProxy::Create();
    proxy->SetAudioAsset(proxyAudio);
    media->SetProxy(proxy);
    const auto sequence = project->Sequence();
    sequence->InsertAudioTrack(1, ledra::AudioTrack::Create(L"Audio 2"));
    sequence->SetSequenceAudioTrackPreviewSize(ledra::EditorSequence::PreviewSize_Large);
    const auto addClip = [&](const std::shared_ptr<ledra::MediaAsset>& asset, int track) {
        auto audio = ledra::AssetAudioObject::Create(asset);
        audio->SetFrames(0, 29);
        sequence->AudioTracks().at(track)->InsertObject(audio);
        ui::common::AssetUtilities::AddAssetInstance(project->Assets(), audio->AssetInstance());
        return audio;
    };
    const auto soundClip = addClip(sound, 0);
    const auto mediaClip = addClip(media, 1);
    Open(ledra::EditorSequence::PreviewMode_StartEnd);
    auto* view = widget->AudioTimeline();
    SequenceClipGpxItem* soundItem = view->ClipItem(soundClip->ID());
    SequenceClipGpxItem* mediaItem = view->ClipItem(mediaClip->ID());
    ASSERT_TRUE(soundItem && mediaItem);
    view->UpdateAudioWaveforms(0);
    QTest::qWait(300);
    EXPECT_TRUE(soundItem->PreviewStrip().isNull());
    EXPECT_TRUE(mediaItem->PreviewStrip().isNull());

    const auto ready = [&](const std::shared_ptr<ledra::MediaAsset>& asset) {
        const std::wstring peaks = tovel::WaveformPeakFileHelper::CreateWaveformPeakFile(
            asset, tovel->MediaCacheFolderPath(), tovel->MediaCacheErrorLog(), tovel->OpenMediaDatabaseConnection(),
            L".cvpk");
        ASSERT_FALSE(peaks.empty());
        ASSERT_TRUE(tovel::WaveformPeakFileHelper::SetWaveformPreviewAvailable(asset, peaks));
        emit document->MediaHandler()->WaveformPreviewAvailable(asset);
    };
    // The announcement for the sound file brings its clip a waveform, and only that clip.
    ready(sound);
    QTRY_VERIFY_WITH_TIMEOUT(!soundItem->PreviewStrip().isNull(), 20000);
    QTest::qWait(200);
    EXPECT_TRUE(mediaItem->PreviewStrip().isNull());
    // The proxy's audio is in no bin: its announcement reaches the clips of the media it serves.
    ready(proxyAudio);
    QTRY_VERIFY_WITH_TIMEOUT(!mediaItem->PreviewStrip().isNull(), 20000);
}
