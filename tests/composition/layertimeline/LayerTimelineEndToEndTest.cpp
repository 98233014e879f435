// The layer timeline with real media in the real main window: a project holding a 2 s movie with
// pictures and a tone-silence-tone sound beside a text layer is opened, its shot opened from the
// bin; the movie's bar is dragged, trimmed onto the title's edge and the movie dragged again from
// the bin, each one step that Edit > Undo takes back, and the bar's strip shows the waveform of
// the real peak file over the tones only.

#include "ShotPanelFixture.h"
#include "ToneSilenceTone.h"
#include "media/MediaEndToEnd.h"
#include "shell/MainAppWindowFixture.h"
#include "support/SentMouse.h"
#include "support/UserInput.h"

#include "composition/layertimeline/AssetLayerGraphicsItem.h"
#include "composition/layertimeline/LayerBarGpxItem.h"
#include "composition/layertimeline/LayerTimelineGpxView.h"
#include "composition/panel/CompositionPanelWidget.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/Enumerations.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/media/MediaAudioStream.h"
#include "engines/ledra/project/Project.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "media/MediaTreeWidget.h"
#include "shell/CompositionTimelinePanel.h"
#include "shell/DazezovPanelManager.h"
#include "shell/DazezovScreen.h"
#include "timeline/SnappingOverlayWidget.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>

using namespace kesp::ledra;
using kesp::ui::composition::AssetLayerGraphicsItem;
using kesp::ui::composition::LayerTimelineGpxView;

namespace {

/// 320 x 240 pictures at 25 frames per second for 2 s, with the tone-silence-tone sound.
bool MakePicturesAndTones(const QString& path)
{
    return zdtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=2", "-f", "lavfi", "-i",
                              zdtest::ToneSilenceToneSource(), "-c:v", "mpeg4", "-q:v", "4", "-c:a", "pcm_s16le",
                              "-shortest", path});
}

struct Ids {
    qvtl::QvID shot = qvtl::QvID::Null();
    qvtl::QvID movie = qvtl::QvID::Null();
    qvtl::QvID layer = qvtl::QvID::Null();
    qvtl::QvID title = qvtl::QvID::Null();
};

/// A project with the movie in the bin and a shot of 400 frames at 25 per second, also in the
/// bin: the movie's first 40 of its 50 frames with its waveform shown, under the title from
/// frame 45 to 90.
QString WriteProject(zdtest::TempFolder& folder, const QString& movie, Ids& ids)
{
    Editor writer;
    EXPECT_TRUE(writer.NewProjectFromMenu()) << "File > New...";
    const auto project = writer.Project();
    auto media = MediaAsset::Create(movie.toStdWString());
    media->Open(std::make_shared<tso::media::QvMediaBackend>());
    EXPECT_TRUE(media->HasVideo() && media->AudioStream());
    project->Assets().All().PushBack(media);
    project->Bin()->AppendAsset(media);
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(400);
    settings.SetWidth(640);
    settings.SetHeight(360);
    auto shot = CompositionAsset::Create(L"Shot", settings);
    project->Assets().All().PushBack(shot);
    project->Bin()->AppendAsset(shot);
    auto layer = AssetLayer::Create(media->ID(), L"Movie", 0, 40, true, true);
    layer->SetWaveformIsVisible(true);
    layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    shot->Layers().PushBack(layer);
    auto title = TextLayer::Create(L"Title", 100, 100, 45, 90);
    title->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    shot->Layers().PushBack(title);
    ids = {shot->ID(), media->ID(), layer->ID(), title->ID()};
    const QString path = folder.Path("movie.zavpx");
    EXPECT_TRUE(writer.window->SaveProjectToFile(path));
    return path;
}

} // namespace

TEST(LayerTimelineEndToEnd, TheMoviesBarIsDraggedTrimmedOntoTheTitleAndDroppedAgainEachAsOneStep)
{
    zdtest::TempFolder folder;
    const QString movie = folder.Path(QStringLiteral("pictures_and_tones.mov"));
    ASSERT_TRUE(MakePicturesAndTones(movie));
    Ids ids;
    const QString path = WriteProject(folder, movie, ids);

    Editor editor;
    zdtest::MediaServices services(editor);
    ASSERT_TRUE(editor.OpenProjectFromMenu(path)) << "File > Open... and its dialog";
    QApplication::setActiveWindow(editor.window.get());
    kesp::ui::media::MediaPanelWidget* content = nullptr;
    (void)QTest::qWaitFor([&] { return (content = zdtest::MediaContent(editor)) != nullptr; }, 10000);
    ASSERT_TRUE(content);
    kesp::ui::media::MediaTreeWidget* tree = content->Tree();
    const auto project = editor.Project();
    const auto shot = std::dynamic_pointer_cast<CompositionAsset>(project->Assets().GetByID(ids.shot));
    const auto media = std::dynamic_pointer_cast<MediaAsset>(project->Assets().GetByID(ids.movie));
    ASSERT_TRUE(shot && media);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !media->IsOffline() && media->HasVideo(); }, 20000)) << "the movie loads";

    // The shot's row double-clicked in the bin: its panel opens with the layer timeline.
    QWidget* shotRow = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shotRow = tree->RowWidget(ids.shot);
            return shotRow && shotRow->isVisible() && tree->RowWidget(ids.movie)
                && tree->RowWidget(ids.movie)->isVisible();
        },
        20000));
    zdtest::DoubleClick(shotRow, Qt::LeftButton, Qt::NoModifier, shotRow->rect().center());
    kesp::ui::DazezovScreen* screen = editor.window->ExistingDazezovScreen();
    ASSERT_TRUE(screen);
    kesp::ui::CompositionTimelinePanel* shotPanel = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (shotPanel = screen->PanelManager().CompositionPanel(ids.shot, -100)) != nullptr; }, 10000))
        << "the shot's panel opens";
    ASSERT_TRUE(shotPanel->Content());
    auto* timeline = shotPanel->Content()->findChild<LayerTimelineGpxView*>(QStringLiteral("graphicsViewTimeline"));
    ASSERT_TRUE(timeline);
    QWidget* viewport = timeline->viewport();
    ASSERT_TRUE(QTest::qWaitFor([&] { return timeline->isVisible() && viewport->width() > 300; }, 10000));
    const auto layer = shot->Layers().At(0);
    const auto text = shot->Layers().At(1);
    ASSERT_EQ(layer->ID(), ids.layer);
    ASSERT_EQ(text->ID(), ids.title);
    ASSERT_TRUE(QTest::qWaitFor([&] { return timeline->BarOf(layer) && timeline->BarOf(text); }, 10000));
    QUndoStack* undo = editor.Undo();
    const int steps = undo->count();

    // Zoomed out with Ctrl+- on the panel until the whole shot is in view and the snap reaches
    // at least two frames.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(viewport->width() - 5, viewport->height() - 5));
    const auto snapFrames = [&] {
        const double scale = timeline->ContentItem()->sceneTransform().m11();
        return std::clamp(qRound(static_cast<int>(10 / scale) / 40.0), 1, 500);
    };
    for (int i = 0; i < 40 && (timeline->ViewXOfFrame(400) >= viewport->width() || snapFrames() < 2); ++i) {
        // The clicked window keeps the keys, as a window manager keeps it active: with none on
        // the virtual X server, the focus a closing dialog had falls back to the root window.
        QApplication::setActiveWindow(editor.window.get());
        QTest::keyClick(editor.window->windowHandle(), Qt::Key_Minus, Qt::ControlModifier);
        QTest::qWait(20);
    }
    ASSERT_LT(timeline->ViewXOfFrame(41), viewport->width());
    ASSERT_GE(snapFrames(), 2) << "the snap reaches a frame";
    EXPECT_EQ(undo->count(), steps) << "a zoom is no step";

    // Its strip: the waveform over the tones (shot frames 0..12.5 and 37.5..40), the fill and a
    // flat line over the silence, the same in every column.
    AssetLayerGraphicsItem* strip = timeline->StripOf(layer);
    ASSERT_TRUE(strip);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (!strip->Preview().isNull() && strip->PreviewLength() >= 39.0) || !strip->ErrorText().isEmpty(); },
        30000));
    ASSERT_FALSE(strip->Preview().isNull()) << strip->ErrorText().toStdString();
    QTest::qWait(50);
    const QImage grab = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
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
    const QPoint from = zdtest::OnLayerBar(*timeline, layer);
    ASSERT_TRUE(zdtest::UserDrag(viewport, from, from + QPoint(zdtest::TimelinePixels(*timeline, 10), 0), 4))
        << "the press reaches the bar";
    EXPECT_EQ(layer->StartFrame(), 10);
    EXPECT_EQ(layer->EndFrame(), 50);
    ASSERT_EQ(undo->count(), steps + 1);
    EXPECT_EQ(undo->text(steps), QStringLiteral("Move Layer(s)"));
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(layer->StartFrame(), 0);

    // The end trimmed towards the title snaps onto its start with a red line.
    const auto at = [&](int frame) {
        return QPoint(static_cast<int>(timeline->ViewXOfFrame(frame)) - 1, zdtest::OnLayerBar(*timeline, layer).y());
    };
    ASSERT_TRUE(zdtest::ReachesThePoint(viewport, at(40))) << "the press reaches the bar's end";
    zdtest::UserMouse(viewport, QTest::MouseMove, at(40));
    zdtest::UserMouse(viewport, QTest::MousePress, at(40));
    zdtest::UserMouse(viewport, QTest::MouseMove, at(30));
    zdtest::UserMouse(viewport, QTest::MouseMove, at(44));
    EXPECT_EQ(layer->EndFrame(), 45) << "snapped onto the title's start";
    ASSERT_FALSE(timeline->SnappingOverlay()->endPoint.isNull());
    EXPECT_EQ(timeline->SnappingOverlay()->endColor, QColor(255, 0, 0));
    zdtest::UserMouse(viewport, QTest::MouseRelease, at(44));
    EXPECT_EQ(layer->EndFrame(), 45);
    ASSERT_EQ(undo->index(), steps + 1);
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(layer->EndFrame(), 40);

    // The movie's row dragged from the bin onto the lower half of the first row at frame 30: the
    // second layer, from frame 30 (a pixel into the frame: at this zoom a frame is a few pixels).
    const QPoint dropAt(static_cast<int>(timeline->ViewXOfFrame(30)) + 1,
                        zdtest::OnLayerRow(*timeline, layer, 30, true).y());
    ASSERT_NO_FATAL_FAILURE(zdtest::DragBinRow(tree, ids.movie, viewport, dropAt));
    ASSERT_TRUE(QTest::qWaitFor([&] { return undo->index() == steps + 1; }, 10000)) << "the drop is one step";
    EXPECT_EQ(undo->text(steps), QStringLiteral("Insert Layer(s)"));
    ASSERT_EQ(shot->Layers().size(), 3u);
    const auto inserted = std::dynamic_pointer_cast<AssetLayer>(shot->Layers().At(1));
    ASSERT_TRUE(inserted);
    EXPECT_EQ(inserted->AssetID(), media->ID());
    EXPECT_EQ(inserted->StartFrame(), 30);
    EXPECT_TRUE(timeline->BarOf(inserted)) << "the new layer has its bar";
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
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
