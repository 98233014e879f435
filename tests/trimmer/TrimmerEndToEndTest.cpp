// The trimmer in the real main window: a movie dropped on the bin and picked there shows in the
// trimmer panel, plays on the null output, and takes its in and out points from the keys and
// the buttons, one undo step each; its marked range goes onto the editing sequence by the
// Insert key, the Overlay button and a drag of "Use Video" onto the video timeline.

#include "tests/media/MediaEndToEnd.h"
#include "tests/sequence/timeline/previews/RecordingMediaBackend.h"
#include "tests/shell/viewer_e2e/ViewerE2EFixture.h"
#include "tests/support/DragDriver.h"
#include "tests/support/ModalDialogAnswer.h"
#include "tests/support/UserInput.h"

#include "common/application/KespApplication.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "media/MediaTreeWidget.h"
#include "sequence/EditorSequenceWidget.h"
#include "sequence/SequenceModel.h"
#include "sequence/timeline/SequenceTimelineGpxView.h"
#include "sequence/timeline/SequenceTrackGpxItem.h"
#include "shell/SequenceTimelinePanel.h"
#include "shell/TrimmerPanel.h"
#include "shell/docking/Tab.h"
#include "timeline/MediaPlaybackEngine.h"
#include "trimmer/TrimmerActions.h"
#include "trimmer/TrimmerGpxItem.h"
#include "trimmer/TrimmerGraphicsView.h"
#include "trimmer/TrimmerWidget.h"
#include "widgets/DragButton.h"
#include "widgets/TrimmerSlider.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <QUrl>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

class TrimmerEndToEnd : public zdtest::FrameCodedVideoTest { };

/// A desktop file dragged through the window system onto the middle of what shows of `target`
/// (a dock may be laid out taller than its window, a window taller than the screen), as a file
/// manager's drag of it comes: its payload, the file's address, stands for the other program's.
/// Whether the drop was taken.
bool DropFile(QWidget* target, const QString& path)
{
    QRect shown = target->visibleRegion().boundingRect();
    if (const QScreen* screen = target->screen())
        shown &= QRect(target->mapFromGlobal(screen->geometry().topLeft()), screen->geometry().size());
    if (shown.isEmpty())
        return false;
    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(path)});
    return zdtest::RealDrag(target, shown.center(), mime, Qt::CopyAction, Qt::CopyAction) != Qt::IgnoreAction;
}

int CentreRed(trimmer::TrimmerWidget* widget)
{
    const QImage& image = widget->FrameItem()->Image();
    return image.isNull() ? -1 : image.pixelColor(image.width() / 2, image.height() / 2).red();
}

/// Clicks the trimmer's tool button `name`; false when it has none.
bool ClickButton(trimmer::TrimmerWidget* widget, const char* name)
{
    auto* button = widget->findChild<QToolButton*>(QString::fromLatin1(name));
    if (!button || !button->isEnabled())
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

/// Steps the trimmer to `frame` with its first-frame and next-frame buttons.
bool StepTo(trimmer::TrimmerWidget* widget, int frame)
{
    if (!ClickButton(widget, "toolButtonFirstFrame"))
        return false;
    for (int i = 0; i < frame; ++i)
        if (!ClickButton(widget, "toolButtonNextFrame"))
            return false;
    return widget->Slider()->value() == frame;
}

using Frames = std::vector<std::pair<int, int>>;

template <typename Tracks>
Frames FramesOf(const Tracks& tracks)
{
    Frames frames;
    for (const auto& track : tracks)
        for (const auto& clip : track->Objects())
            frames.emplace_back(int(clip->StartFrame()), int(clip->EndFrame()));
    return frames;
}

Tab* TabOf(const QWidget& window, const AbstractPanel* panel)
{
    for (Tab* tab : window.findChildren<Tab*>())
        if (tab->Panel() == panel)
            return tab;
    return nullptr;
}

/// Runs `edit`, answering "No" to the question whether the sequence should take the clip's
/// settings, which the first clip of an empty sequence asks; true when it was asked.
bool KeepingTheSequenceSettings(const std::function<void()>& edit)
{
    return zdtest::AnswerModalDialog<QMessageBox>(
        [](QMessageBox* box) {
            QAbstractButton* no = box->button(QMessageBox::No);
            QTest::mouseClick(no, Qt::LeftButton, Qt::NoModifier, no->rect().center());
        },
        [&] {
            edit();
            QCoreApplication::processEvents();
        },
        false);
}

} // namespace

TEST_F(TrimmerEndToEnd, PickedInTheBinShownPlayedAndMarked)
{
    Editor editor;
    zdtest::MediaServices services(editor);
    EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    media::MediaPanelWidget* content = zdtest::MediaContent(editor);
    ASSERT_TRUE(content);
    DazezovScreen* screen = editor.window->ExistingDazezovScreen();
    ASSERT_TRUE(screen);
    auto* panel = qobject_cast<TrimmerPanel*>(screen->PanelManager().Panel(common::PanelTypeTrimmer));
    ASSERT_TRUE(panel) << "the trimmer panel is no TrimmerPanel";
    trimmer::TrimmerWidget* widget = panel->Content();

    // The bin takes movies by their file type: the same frames in a container it lists.
    const QString movie = s_folder->Path(QStringLiteral("framecoded.avi"));
    ASSERT_TRUE(zdtest::MakeFrameCodedVideo(movie));
    media::MediaTreeWidget* tree = content->Tree();
    ASSERT_TRUE(DropFile(tree->viewport(), movie));
    const auto project = editor.Project();
    ASSERT_EQ(project->Bin()->Assets().size(), 1u);
    const auto media = std::dynamic_pointer_cast<MediaAsset>(project->Bin()->Assets().front());
    ASSERT_TRUE(media);
    ASSERT_TRUE(QTest::qWaitFor([&] { return media->IsMediaLoaded() && media->HasVideo(); }, 10000));

    ASSERT_TRUE(zdtest::ClickBinRow(tree, media->ID()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return CentreRed(widget) == 0; }, 5000)) << CentreRed(widget);
    EXPECT_EQ(widget->Slider()->maximum(), 49);

    // Play/Pause plays on the null output; the frames shown are the loader's, red 2 x frame.
    ASSERT_TRUE(ClickButton(widget, "toolButtonPlay"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return widget->Slider()->value() >= 8; }, 5000));
    ASSERT_TRUE(ClickButton(widget, "toolButtonPlay"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !widget->Engine()->IsPlaying(); }, 2000));
    const int stoppedAt = widget->Slider()->value();
    EXPECT_TRUE(QTest::qWaitFor([&] { return CentreRed(widget) == 2 * stoppedAt; }, 3000)) << stoppedAt;

    // Frame 37 shows red 74; the in point there and the out point at 45.
    ASSERT_TRUE(StepTo(widget, 37));
    ASSERT_TRUE(QTest::qWaitFor([&] { return CentreRed(widget) == 74; }, 3000)) << CentreRed(widget);
    const int steps = editor.Undo()->count();
    ASSERT_TRUE(ClickButton(widget, "toolButtonInFrame"));
    ASSERT_TRUE(StepTo(widget, 45));
    ASSERT_TRUE(ClickButton(widget, "toolButtonOutFrame"));
    EXPECT_EQ(media->TrimmerInPoint(), 37);
    EXPECT_EQ(media->TrimmerOutPoint(), 45);
    ASSERT_EQ(editor.Undo()->count(), steps + 2);
    EXPECT_EQ(editor.Undo()->text(steps), QStringLiteral("Set Trimmer In/Out Point(s)"));
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(media->TrimmerInPoint(), 0);
    EXPECT_EQ(media->TrimmerOutPoint(), 49);
}

// The marked range of a movie with sound, picked in the bin, reaches the editing sequence at its
// playhead: "B" in the trimmer inserts a linked pair, rippling what follows; the Overlay button
// and "N" write over what is there; a drag of "Use Video" onto the video timeline places video only.
// Each is one step that undo takes back.
TEST_F(TrimmerEndToEnd, TheMarkedRangeGoesOntoTheSequenceByKeyButtonAndDrag)
{
    // The first view the viewer makes asks Mesa's software driver for a profile it falls back
    // from.
    zdtest::ExpectQtMessage noCoreProfile{QStringLiteral("An OpenGL Core Profile was requested")};
    // The sibling edition, whose window holds the editing sequence.
    Editor editor(false, 6000);
    zdtest::MediaServices services(editor);
    // The render services start-up gives: the viewer that moves the sequence's playhead draws.
    GiveRenderServices(editor);
    EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    media::MediaPanelWidget* content = zdtest::MediaContent(editor);
    ASSERT_TRUE(content);
    DazezovScreen* screen = editor.window->ExistingDazezovScreen();
    ASSERT_TRUE(screen);
    auto* panel = qobject_cast<TrimmerPanel*>(screen->PanelManager().Panel(common::PanelTypeTrimmer));
    ASSERT_TRUE(panel);
    trimmer::TrimmerWidget* widget = panel->Content();
    trimmer::TrimmerActions* actions = panel->Actions();
    auto* editorPanel = qobject_cast<SequenceTimelinePanel*>(screen->PanelManager().Panel(common::PanelTypeEditor));
    ASSERT_TRUE(editorPanel);
    const auto sequenceModel =
        std::dynamic_pointer_cast<sequence::SequenceModel>(screen->PanelManager().Model(common::PanelTypeEditor));
    ASSERT_TRUE(sequenceModel);

    const QString movie = s_folder->Path(QStringLiteral("framecoded-sound.avi"));
    ASSERT_TRUE(zdtest::RunFfmpeg({"-f", "lavfi", "-i", "color=c=black:s=64x48:r=25:d=2", "-f", "lavfi", "-i",
                                   "sine=frequency=440:sample_rate=48000:duration=2", "-vf",
                                   "format=gbrp,geq=r='2*N':g=0:b=0", "-c:v", "ffv1", "-c:a", "pcm_s16le", movie}));
    media::MediaTreeWidget* tree = content->Tree();
    // This edition's bin shares its dock with other panels: its tab first, for the drop and the
    // row, then the trimmer's tab.
    Tab* binTab = TabOf(*editor.window, screen->PanelManager().Panel(common::PanelTypeMedia));
    ASSERT_TRUE(binTab);
    QTest::mouseClick(binTab, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->isVisible() && tree->viewport()->height() > 40; }, 5000));
    ASSERT_TRUE(DropFile(tree->viewport(), movie));
    const auto project = editor.Project();
    ASSERT_EQ(project->Bin()->Assets().size(), 1u);
    const auto media = std::dynamic_pointer_cast<MediaAsset>(project->Bin()->Assets().front());
    ASSERT_TRUE(media);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return media->IsMediaLoaded() && media->HasVideo() && media->HasAudio(); }, 10000));
    ASSERT_TRUE(zdtest::ClickBinRow(tree, media->ID()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return CentreRed(widget) == 0; }, 5000)) << CentreRed(widget);
    QTest::mouseClick(TabOf(*editor.window, panel), Qt::LeftButton);

    // In at 37, out at the last frame.
    ASSERT_TRUE(StepTo(widget, 37));
    ASSERT_TRUE(ClickButton(widget, "toolButtonInFrame"));
    ASSERT_TRUE(StepTo(widget, widget->Slider()->maximum()));
    ASSERT_TRUE(ClickButton(widget, "toolButtonOutFrame"));
    ASSERT_EQ(media->TrimmerInPoint(), 37);
    ASSERT_EQ(media->TrimmerOutPoint(), 49);
    // The whole movie is 50 frames; the marked range is frames 37 to 49, 13 frames.
    const int length = 13;
    ASSERT_TRUE(actions->InsertClip()->isEnabled()) << "the editing sequence is not the active timeline";
    ASSERT_TRUE(actions->OverlayClip()->isEnabled());

    const auto sequence = project->Sequence();
    ASSERT_TRUE(sequence);
    const auto video = [&] { return FramesOf(sequence->VideoTracks()); };
    const auto audio = [&] { return FramesOf(sequence->AudioTracks()); };
    QUndoStack& undo = *editor.Undo();
    const int steps = undo.count();

    // The sequence's playhead moved by the sequence viewer's keys, the sequence and the viewer
    // brought up by their tabs; then the trimmer's tab clicked.
    const auto sequencePlayheadTo = [&](int frame) {
        viewer::OpenGLView* sequenceView = ShowSequenceInViewer(editor, screen, sequence->ID());
        ASSERT_TRUE(sequenceView) << "the sequence in the viewer";
        ASSERT_TRUE(MovePlayheadTo(editor, sequenceView, *sequenceModel, frame)) << "the viewer's keys";
        QApplication::setActiveWindow(editor.window.get());
        Tab* trimmerTab = TabOf(*editor.window, panel);
        ASSERT_TRUE(trimmerTab);
        QTest::mouseClick(trimmerTab, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->IsActive() && widget->isVisible(); }, 5000));
    };
    // "B" once the trimmer's tab is clicked and the trimmer has the focus.
    ASSERT_NO_FATAL_FAILURE(sequencePlayheadTo(10));
    // The trimmer given the keys by a click on its picture.
    const auto clickIntoTrimmer = [&] {
        QApplication::setActiveWindow(editor.window.get());
        QWidget* picture = widget->View()->viewport();
        QTest::mouseClick(picture, Qt::LeftButton, Qt::NoModifier, picture->rect().center());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return widget->hasFocus() || widget->isAncestorOf(QApplication::focusWidget()); }, 2000));
    };
    const auto pressB = [&] {
        ASSERT_NO_FATAL_FAILURE(clickIntoTrimmer());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_B);
    };
    EXPECT_TRUE(KeepingTheSequenceSettings(pressB)) << "the first clip asks about the settings";
    ASSERT_EQ(video(), (Frames{{10, 10 + length}}));
    ASSERT_EQ(audio(), (Frames{{10, 10 + length}}));
    const auto videoClip = sequence->VideoTracks().front()->Objects().At(0);
    const auto audioClip = sequence->AudioTracks().front()->Objects().At(0);
    EXPECT_EQ(videoClip->LinkedObjectID(), audioClip->ID());
    EXPECT_EQ(audioClip->LinkedObjectID(), videoClip->ID());
    ASSERT_EQ(undo.count(), steps + 1);
    EXPECT_EQ(undo.text(steps), QStringLiteral("Insert Sequence Clip(s)"));

    // A second insert at the first clip's start ripples it on.
    ASSERT_NO_FATAL_FAILURE(sequencePlayheadTo(10));
    KeepingTheSequenceSettings(pressB);
    EXPECT_EQ(video(), (Frames{{10, 10 + length}, {10 + length, 10 + 2 * length}}));
    ASSERT_EQ(undo.count(), steps + 2);

    // The Overlay button writes over the end of the first clip and the start of the second.
    ASSERT_NO_FATAL_FAILURE(sequencePlayheadTo(15));
    auto* overlayButton = widget->findChild<QToolButton*>(QStringLiteral("toolButtonOverlay"));
    ASSERT_TRUE(overlayButton);
    KeepingTheSequenceSettings([&] { QTest::mouseClick(overlayButton, Qt::LeftButton); });
    EXPECT_EQ(video(), (Frames{{10, 15}, {15, 15 + length}, {15 + length, 10 + 2 * length}}));
    EXPECT_EQ(audio(), (Frames{{10, 15}, {15, 15 + length}, {15 + length, 10 + 2 * length}}));
    ASSERT_EQ(undo.count(), steps + 3);
    EXPECT_EQ(undo.text(steps + 2), QStringLiteral("Overlay Sequence Clip(s)"));
    // This edition's set gives the overlay the key N: the same step once more.
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(video(), (Frames{{10, 10 + length}, {10 + length, 10 + 2 * length}}));
    ASSERT_NO_FATAL_FAILURE(sequencePlayheadTo(15));
    KeepingTheSequenceSettings([&] {
        ASSERT_NO_FATAL_FAILURE(clickIntoTrimmer());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N);
    });
    EXPECT_EQ(video(), (Frames{{10, 15}, {15, 15 + length}, {15 + length, 10 + 2 * length}}));
    ASSERT_EQ(undo.count(), steps + 3);
    EXPECT_EQ(undo.text(steps + 2), QStringLiteral("Overlay Sequence Clip(s)"));
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_TRUE(video().empty());
    EXPECT_TRUE(audio().empty());

    // "Use Video" dragged from the trimmer onto the video timeline: a video clip only.
    sequence::VideoTimelineGpxView* timeline = editorPanel->Content()->VideoTimeline();
    ASSERT_TRUE(timeline);
    trimmer::TrimmerGraphicsView* view = widget->View();
    // The pointer brought onto the picture: the view shows its drag buttons.
    ASSERT_TRUE(zdtest::MovePointerTo(view->mapToGlobal(view->rect().center()))) << "the pointer onto the trimmer";
    common::DragButton* useVideo = nullptr;
    for (auto* button : view->findChildren<common::DragButton*>())
        if (button->text() == QStringLiteral("Use Video"))
            useVideo = button;
    ASSERT_TRUE(useVideo);
    QTRY_VERIFY_WITH_TIMEOUT(useVideo->isVisible(), 5000);
    const QPoint from = useVideo->rect().center();
    // The editor's tab brought to the front; on the first video track's row, near the left.
    Tab* editorTab = TabOf(*editor.window, editorPanel);
    ASSERT_TRUE(editorTab);
    QTest::mouseClick(editorTab, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return timeline->viewport()->height() > 60; }, 3000));
    auto* row = timeline->TrackRowItem(sequence->VideoTracks().front()->ID());
    ASSERT_TRUE(row);
    const QPoint dropAt(60, timeline->mapFromScene(QPointF(0.0, row->sceneBoundingRect().center().y())).y());
    ASSERT_TRUE(timeline->viewport()->rect().contains(dropAt))
        << dropAt.x() << "," << dropAt.y() << " in " << timeline->viewport()->width() << "x"
        << timeline->viewport()->height();
    // The pointer's move onto the button is taken before the press, and the drag is steered from
    // its own loop only: a move the window system reports after the press comes with no button.
    ASSERT_TRUE(zdtest::MovePointerTo(useVideo->mapToGlobal(from))) << "the pointer onto Use Video";
    ASSERT_TRUE(zdtest::ReachesThePoint(useVideo, from)) << "the press reaches Use Video";
    zdtest::DragSteer steer(timeline->viewport(), dropAt);
    steer.Start();
    KeepingTheSequenceSettings([&] {
        const QPoint past = from + QPoint(QApplication::startDragDistance() + 10, 0);
        zdtest::UserMouse(useVideo, QTest::MousePress, from);
        zdtest::UserMouse(useVideo, QTest::MouseMove, past);
        // A press that started no drag is let go where it is, so that no button stays held.
        if (QGuiApplication::mouseButtons() & Qt::LeftButton)
            zdtest::UserMouse(useVideo, QTest::MouseRelease, past);
    });
    ASSERT_EQ(sequence->VideoTracks().front()->Objects().Count(), 1u);
    EXPECT_TRUE(audio().empty());
    EXPECT_EQ(video().front().second - video().front().first, length);
    ASSERT_EQ(undo.count(), steps + 1);
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_TRUE(video().empty());
}

// With the editor's style sheet, as the user sees the trimmer: the scrub bar's groove shows along
// its length, the marked range from the in to the out point in its own colour over it, the
// current frame in another, and the handle on top; none of them covers the others.
TEST_F(TrimmerEndToEnd, TheScrubBarShowsItsGrooveTheMarkedRangeAndTheFrameUnderTheHandle)
{
    qApp->setStyleSheet(kesp::ui::common::KespApplication::StyleSheet(QString(), false));
    const std::shared_ptr<void> plain(nullptr, [](void*) { qApp->setStyleSheet(QString()); });
    Editor editor;
    zdtest::MediaServices services(editor);
    EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    media::MediaPanelWidget* content = zdtest::MediaContent(editor);
    ASSERT_TRUE(content);
    DazezovScreen* screen = editor.window->ExistingDazezovScreen();
    ASSERT_TRUE(screen);
    auto* panel = qobject_cast<TrimmerPanel*>(screen->PanelManager().Panel(common::PanelTypeTrimmer));
    ASSERT_TRUE(panel);
    trimmer::TrimmerWidget* widget = panel->Content();
    editor.window->resize(1800, 1000);
    editor.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.window.get()));
    Tab* trimmerTab = TabOf(*editor.window, panel);
    ASSERT_TRUE(trimmerTab);
    QTest::mouseClick(trimmerTab, Qt::LeftButton);

    const QString movie = s_folder->Path(QStringLiteral("framecoded.avi"));
    ASSERT_TRUE(zdtest::MakeFrameCodedVideo(movie));
    media::MediaTreeWidget* tree = content->Tree();
    ASSERT_TRUE(DropFile(tree->viewport(), movie));
    const auto media = std::dynamic_pointer_cast<MediaAsset>(editor.Project()->Bin()->Assets().front());
    ASSERT_TRUE(media);
    ASSERT_TRUE(QTest::qWaitFor([&] { return media->IsMediaLoaded() && media->HasVideo(); }, 10000));
    ASSERT_TRUE(zdtest::ClickBinRow(tree, media->ID()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return CentreRed(widget) == 0; }, 5000));
    common::TrimmerSlider* slider = widget->Slider();
    ASSERT_TRUE(QTest::qWaitFor([&] { return slider->isVisible() && slider->width() > 400; }, 5000));

    // In 10, out 30 by the buttons; the playhead to 40.
    ASSERT_TRUE(StepTo(widget, 10));
    ASSERT_TRUE(ClickButton(widget, "toolButtonInFrame"));
    ASSERT_TRUE(StepTo(widget, 30));
    ASSERT_TRUE(ClickButton(widget, "toolButtonOutFrame"));
    ASSERT_TRUE(StepTo(widget, 40));
    ASSERT_EQ(media->TrimmerInPoint(), 10);
    ASSERT_EQ(media->TrimmerOutPoint(), 30);

    const QImage image = slider->grab().toImage();
    const QList<QRect> bands = slider->PaintedBands();
    ASSERT_EQ(bands.size(), 2);
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = Qt::Horizontal;
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = option.sliderValue = slider->value();
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    const int y = slider->height() / 2;
    const auto colour = [&](int x) { return QColor(image.pixel(x, y)).rgb() & 0xffffff; };
    // The style sheet's colours: groove, marked range, current frame, handle.
    EXPECT_EQ(colour(bands[0].center().x()), 0x1278b4u) << "the marked range";
    EXPECT_EQ(colour(bands[0].left() - 30), 0x343434u) << "the groove before the range";
    EXPECT_EQ(colour(slider->width() - 10), 0x343434u) << "the groove after the playhead";
    EXPECT_EQ(colour(handle.center().x()), 0xccccccu) << "the handle";
    EXPECT_EQ(colour((handle.right() + bands[1].right()) / 2 + 1), 0xf0f0f0u) << "the current frame";
    // Off the groove, the panel's own background.
    EXPECT_EQ(QColor(image.pixel(bands[0].center().x(), 0)).rgb() & 0xffffff, 0x222222u);
}
