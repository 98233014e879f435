// The layer timeline with real media in the real shot panel: a 2 s movie with pictures and a
// tone-silence-tone sound beside a text layer; the movie's bar is dragged, trimmed onto the
// title's edge and the movie dropped again from the bin, each one undo step, and the bar's strip
// shows the waveform of the real peak file over the tones only.

#include "ShotPanelFixture.h"
#include "ToneSilenceTone.h"
#include "support/SentMouse.h"

#include "composition/layertimeline/AssetLayerGraphicsItem.h"
#include "composition/layertimeline/LayerBarGpxItem.h"
#include "composition/layertimeline/LayerTimelineGpxView.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/Enumerations.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/media/MediaAudioStream.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "timeline/SnappingOverlayWidget.h"

#include <QImage>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>

using namespace kesp::ledra;
using kesp::ui::composition::AssetLayerGraphicsItem;

namespace {

zdtest::TempFolder* s_home = nullptr;
QString s_movie;

/// 320 x 240 pictures at 25 frames per second for 2 s, with the tone-silence-tone sound.
bool MakePicturesAndTones(const QString& path)
{
    return zdtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=2", "-f", "lavfi", "-i",
                              zdtest::ToneSilenceToneSource(), "-c:v", "mpeg4", "-q:v", "4", "-c:a", "pcm_s16le",
                              "-shortest", path});
}

class LayerTimelineEndToEnd : public zdtest::ShotPanelFixture {
protected:
    static void SetUpTestSuite()
    {
        s_home = new zdtest::TempFolder;
        s_movie = s_home->Path(QStringLiteral("pictures_and_tones.mov"));
        ASSERT_TRUE(MakePicturesAndTones(s_movie));
    }
    static void TearDownTestSuite()
    {
        delete s_home;
        s_home = nullptr;
    }

    void SetUp() override
    {
        ASSERT_EQ(tovel->Initialize(s_home->Path(QStringLiteral("cache/Media Cache"))),
                  kesp::tovel::Tovel::InitResult_Ok);
        media = zdtest::OpenWithPeaks(s_movie, *tovel);
        ASSERT_TRUE(media->HasVideo());
        ASSERT_TRUE(media->AudioStream() && media->AudioStream()->WaveformPreviewAvailable());
        // The movie's first 40 of its 50 frames, and the title from frame 45.
        BuildShot(0, 40, [this] {
            project->Assets().All().PushBack(media);
            layer->SetAssetID(media->ID());
            layer->SetWaveformIsVisible(true);
        });
        text = AddLayer(TextLayer::Create(L"Title", 100, 100, 45, 90));
        ShowPanel(1400, 420);
    }

    std::shared_ptr<kesp::tovel::Tovel> tovel = kesp::tovel::Tovel::Create();
    std::shared_ptr<MediaAsset> media;
    std::shared_ptr<AbstractLayer> text;
};

} // namespace

TEST_F(LayerTimelineEndToEnd, TheMoviesBarIsDraggedTrimmedOntoTheTitleAndDroppedAgainEachAsOneStep)
{
    // Its strip: the waveform over the tones (shot frames 0..12.5 and 37.5..40), the fill and a
    // flat line over the silence, the same in every column.
    // Zoomed out until the whole shot is in view.
    timeline->SetScalePower(0, false);
    QCoreApplication::processEvents();
    ASSERT_LT(timeline->ViewXOfFrame(41), timeline->viewport()->width());
    AssetLayerGraphicsItem* strip = timeline->StripOf(layer);
    ASSERT_TRUE(strip);
    for (int i = 0;
         i < 400 && (strip->Preview().isNull() || strip->PreviewLength() < 39.0) && strip->ErrorText().isEmpty(); ++i)
        QTest::qWait(25);
    ASSERT_FALSE(strip->Preview().isNull()) << strip->ErrorText().toStdString();
    QTest::qWait(50);
    const QImage grab = timeline->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int top = timeline->mapFromScene(strip->scenePos()).y();
    const int height = int(strip->boundingRect().height()) - 1;
    const auto differing = [&](double frame, double silentFrame) {
        const int x = int(timeline->ViewXOfFrame(frame));
        const int silent = int(timeline->ViewXOfFrame(silentFrame));
        int count = 0;
        for (int y = top + 1; y < top + height - 1; ++y)
            count += grab.pixel(x, y) != grab.pixel(silent, y) ? 1 : 0;
        return count;
    };
    for (double frame : {1.0, 5.0, 10.0, 39.0})
        EXPECT_GT(differing(frame, 20.0), height / 4) << frame;
    for (double frame : {15.0, 25.0, 35.0})
        EXPECT_EQ(differing(frame, 20.0), 0) << frame;

    // A body drag of ten frames: one "Move Layer(s)" step, undone.
    const QPoint from = OnBar(layer);
    zdtest::SendDrag(timeline->viewport(), from, from + QPoint(Pixels(10), 0));
    EXPECT_EQ(layer->StartFrame(), 10);
    EXPECT_EQ(layer->EndFrame(), 50);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Move Layer(s)"));
    Stack().undo();
    EXPECT_EQ(layer->StartFrame(), 0);

    // Zoomed out, the end trimmed towards the title snaps onto its start with a red line.
    host.resize(640, 420);
    QCoreApplication::processEvents();
    const double scale = timeline->ContentItem()->sceneTransform().m11();
    ASSERT_GE(std::clamp(qRound(static_cast<int>(10 / scale) / 40.0), 1, 500), 2) << "the snap reaches a frame";
    const auto at = [this](int frame) {
        return QPoint(static_cast<int>(timeline->ViewXOfFrame(frame)) - 1, OnBar(layer).y());
    };
    QWidget* viewport = timeline->viewport();
    zdtest::SendMouse(viewport, QEvent::MouseButtonPress, at(40), Qt::LeftButton, Qt::LeftButton);
    zdtest::SendMouse(viewport, QEvent::MouseMove, at(30), Qt::NoButton, Qt::LeftButton);
    zdtest::SendMouse(viewport, QEvent::MouseMove, at(44), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(layer->EndFrame(), 45) << "snapped onto the title's start";
    ASSERT_FALSE(timeline->SnappingOverlay()->endPoint.isNull());
    EXPECT_EQ(timeline->SnappingOverlay()->endColor, QColor(255, 0, 0));
    zdtest::SendMouse(viewport, QEvent::MouseButtonRelease, at(44), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(layer->EndFrame(), 45);
    ASSERT_EQ(Stack().count(), 1);
    Stack().undo();
    EXPECT_EQ(layer->EndFrame(), 40);

    // The movie dragged from the bin onto the lower half of the first row at frame 30: the
    // second layer, from frame 30.
    host.resize(1400, 420);
    QCoreApplication::processEvents();
    const std::shared_ptr<AbstractLayer> first = shot->Layers().At(0);
    const auto mime = BinDrag({media});
    ASSERT_TRUE(Drag(*mime, OnRow(first, 30, true), true));
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Insert Layer(s)"));
    ASSERT_EQ(shot->Layers().size(), 3u);
    const auto inserted = std::dynamic_pointer_cast<AssetLayer>(shot->Layers().At(1));
    ASSERT_TRUE(inserted);
    EXPECT_EQ(inserted->AssetID(), media->ID());
    EXPECT_EQ(inserted->StartFrame(), 30);
    EXPECT_TRUE(timeline->BarOf(inserted)) << "the new layer has its bar";
    Stack().undo();
    EXPECT_EQ(shot->Layers().size(), 2u);
}

TEST(LayerContentOfRealMedia, AMovieWhosePicturesAndSoundDifferInLengthLastsAsTheShorter)
{
    zdtest::TempFolder folder;
    struct Case {
        const char* name;
        double pictureSeconds;
        double soundSeconds;
        double frames; // at the shot's 25 frames per second
    };
    const Case cases[] = {
        {"sound ends first", 2.0, 1.0, 25.0},
        {"pictures end first", 1.0, 2.0, 25.0},
        {"both alike", 2.0, 2.0, 50.0},
    };
    for (const Case& c : cases) {
        const QString path = folder.Path(QStringLiteral("%1.mov").arg(QString::fromLatin1(c.name).replace(' ', '_')));
        ASSERT_TRUE(zdtest::RunFfmpeg(
            {"-f", "lavfi", "-i", QStringLiteral("testsrc=size=64x48:rate=25:duration=%1").arg(c.pictureSeconds), "-f",
             "lavfi", "-i", QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(c.soundSeconds),
             "-c:v", "mpeg4", "-c:a", "pcm_s16le", path}));
        const auto media = MediaAsset::Create(path.toStdWString());
        media->Open(std::make_shared<tso::media::QvMediaBackend>());
        ASSERT_TRUE(media->HasVideo() && media->AudioStream()) << c.name;
        // The sound's own length, in samples at its rate, within a hundredth of a second.
        EXPECT_NEAR(double(media->AudioStream()->SampleCount()), c.soundSeconds * 48000.0, 480.0) << c.name;
        AssetList assets;
        assets.All().PushBack(media);
        const auto layer = AssetLayer::Create(media->ID(), L"Movie", 0, 100, true, true);
        EXPECT_NEAR(kesp::ui::composition::LayerTimelineGpxView::LayerContentLength(*layer, assets, 25.0), c.frames,
                    1.0)
            << c.name;
    }
}
