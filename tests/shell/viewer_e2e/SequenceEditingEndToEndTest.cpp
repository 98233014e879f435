// The editing sequence's clipboard and clip commands in the real main window, driven by right
// clicks and keys, with the sequence viewer showing each result: a saved sequence holds two
// clips of an FFmpeg-made 25 fps video (frame n reads red n, green 3n, blue 128) on one video
// track with a gap between them. "Paste Here", Del, Ctrl+V, "Ripple Delete Gap", Ctrl+Shift+D,
// "Slice" and Alt+Del are one undo step each; the viewer's pixels at the playhead show what
// each made, and undo brings back every former picture.

#include "SequenceEditingFixture.h"
#include "WindowSteps.h"

#include "common/AssetUtilities.h"
#include "common/MimeFormat.h"
#include "common/SelectionChangedMsg.h"
#include "common/TimelineItem.h"
#include "engines/ledra/assets/AbstractMediaBackend.h"
#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "engines/zelk/BuiltInEffects.h"
#include "engines/zelk/PluginManager.h"
#include "projectio/MediaHandler.h"
#include "render/TimelineProxy.h"
#include "sequence/EditorSequenceWidget.h"
#include "sequence/PasteConflictsDialog.h"
#include "sequence/SequenceActions.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceModel.h"
#include "sequence/SequenceModelPrivate.h"
#include "sequence/timeline/SequenceTimelineGpxView.h"
#include "sequence/timeline/SequenceTrackGpxItem.h"
#include "sequence/timeline/TransitionGpxItem.h"
#include "shell/SequenceTimelinePanel.h"
#include "shell/WindowHeaderWidget.h"
#include "shell/docking/Tab.h"
#include "support/DragDriver.h"
#include "support/ModalDialogAnswer.h"
#include "support/SentMouse.h"
#include "viewer/SequenceViewerPanelWidget.h"
#include "widgets/IndicatorGpxItem.h"

#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QUndoStack>

#include <array>
#include <cmath>
#include <functional>

using namespace kesp::ui;
using namespace kesp::ledra;

TEST(SequenceEditingEndToEnd, RightClicksAndKeysEditTheSequenceOneUndoStepEach)
{
    zdtest::TempFolder folder;
    Ids ids;
    const QString path = WriteProject(folder, ids);
    PanelSession session;
    Editor& editor = session.editor;
    ASSERT_NO_FATAL_FAILURE(LoadIntoEditor(editor, path, session.opened));
    DazezovScreen* screen = session.opened.screen;
    auto* panel = session.opened.panel;
    const auto model = session.opened.model;
    ASSERT_TRUE(model->Actions());
    const auto actions = model->Actions();
    ASSERT_TRUE(WaitForLoadedMedia(editor)) << "the project's media loads in the background once it is open";

    // Window > Controls, as a user lays the window out before editing.
    ASSERT_TRUE(editor.PickFromMenuBar(editor.window->Header()->menuWindow, {QStringLiteral("Controls")}))
        << "Window > Controls";
    viewer::OpenGLView* view = ShowSequenceInViewer(editor, screen, ids.sequence);
    ASSERT_TRUE(view);
    const auto shows = [&](int frame, int source, const char* what) {
        return ShowsSourceAt(*model, view, frame, source, what);
    };
    // The sequence panel takes the keys: the editing panel is the active one, its tab in front.
    sequence::VideoTimelineGpxView* timeline = ActivatePanel(editor, panel);
    ASSERT_TRUE(timeline);
    const auto sequence = editor.Project()->Sequence();
    const auto track = sequence->VideoTracks().at(0);
    sequence::SequenceTrackGpxItem* row = timeline->TrackRowItem(track->ID());
    ASSERT_TRUE(row);
    QWidget* viewport = timeline->viewport();
    const auto pointAt = [&](int frame) {
        const int y = timeline->mapFromScene(row->sceneBoundingRect().center()).y();
        return QPoint(int(std::lround(timeline->ViewXOfFrame(frame + 0.5))), y);
    };
    QWindow* window = editor.window->windowHandle();
    const auto inWindow = [&](const QPoint& viewPos) { return viewport->mapTo(editor.window.get(), viewPos); };
    // A right click at the frame on the track; `answer` sees the menu while it is open.
    const auto rightClick = [&](int frame, const std::function<void(QMenu*)>& answer) {
        bool opened = false;
        QTimer::singleShot(0, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                opened = true;
                answer(menu);
            }
            if (QApplication::activePopupWidget())
                QApplication::activePopupWidget()->close();
        });
        QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, inWindow(pointAt(frame)));
        QTRY_VERIFY_WITH_TIMEOUT(opened, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activePopupWidget(), 15000);
    };
    const auto choose = [](const QString& text) {
        return [text](QMenu* menu) {
            for (QAction* entry : menu->actions()) {
                if (entry->text() == text && entry->isVisible() && entry->isEnabled()) {
                    ClickMenuEntry(menu, entry);
                    return;
                }
            }
            ADD_FAILURE() << "no enabled entry " << text.toStdString();
        };
    };
    const auto clickClip = [&](int frame) {
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, inWindow(pointAt(frame)));
        QCoreApplication::processEvents();
    };
    const auto key = [&](int keyCode, Qt::KeyboardModifiers modifiers) {
        PressPanelKey(editor, timeline, panel->Content(), keyCode, modifiers);
    };
    QUndoStack& stack = *editor.Undo();
    const int base = stack.count();

    // The gap's menu offers what applies there: nothing is selected.
    QStringList gapMenu;
    rightClick(25, [&gapMenu](QMenu* menu) {
        for (QAction* entry : menu->actions())
            if (entry->isVisible() && !entry->isSeparator())
                gapMenu << entry->text() + (entry->isEnabled() ? ":on" : ":off");
    });
    EXPECT_TRUE(gapMenu.contains("Ripple Delete Gap:on")) << gapMenu.join(", ").toStdString();
    EXPECT_TRUE(gapMenu.contains("Cut:off") && gapMenu.contains("Select All:on")) << gapMenu.join(", ").toStdString();
    EXPECT_FALSE(gapMenu.contains("Blend:on") || gapMenu.contains("Blend:off"));
    EXPECT_TRUE(actions->RenameRowAction()->isVisible());

    ASSERT_TRUE(shows(35, 45, "as saved"));
    // Ctrl+C on the clicked second clip, then "Paste Here" on the empty track after it.
    clickClip(45);
    ASSERT_TRUE(actions->CopyAction()->isEnabled());
    key(Qt::Key_C, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard)
                                 && QGuiApplication::clipboard()
                                        ->mimeData(QClipboard::Clipboard)
                                        ->hasFormat(QStringLiteral("application/kesp-sequence-object-")
                                                    + QCoreApplication::applicationVersion()),
                             60000);
    EXPECT_EQ(stack.count(), base);
    rightClick(62, choose(QStringLiteral("Paste Here")));
    QTRY_COMPARE_WITH_TIMEOUT(stack.count(), base + 1, 15000);
    EXPECT_EQ(Spans(track), (Spanned{{0, 20}, {30, 60}, {62, 92}}));
    ASSERT_TRUE(shows(65, 43, "pasted here"));

    // Del removes the pasted clip again.
    clickClip(70);
    key(Qt::Key_Delete, Qt::NoModifier);
    QTRY_COMPARE_WITH_TIMEOUT(stack.count(), base + 2, 15000);
    EXPECT_EQ(Spans(track), (Spanned{{0, 20}, {30, 60}}));
    ASSERT_TRUE(shows(65, -1, "removed"));

    // Ctrl+V pastes at the playhead.
    ASSERT_TRUE(MovePlayheadTo(view, *model, 70)) << "the viewer's keys move the playhead to 70";
    key(Qt::Key_V, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(stack.count(), base + 3, 15000);
    EXPECT_EQ(Spans(track), (Spanned{{0, 20}, {30, 60}, {70, 100}}));
    ASSERT_TRUE(shows(75, 45, "pasted at the playhead"));

    // "Ripple Delete Gap" closes the gap between the first two clips: the later ones move 10
    // frames earlier.
    rightClick(25, choose(QStringLiteral("Ripple Delete Gap")));
    QTRY_COMPARE_WITH_TIMEOUT(stack.count(), base + 4, 15000);
    EXPECT_EQ(Spans(track), (Spanned{{0, 20}, {20, 50}, {60, 90}}));
    ASSERT_TRUE(shows(25, 45, "gap closed"));

    // Undo brings back each former picture.
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(Spans(track), (Spanned{{0, 20}, {30, 60}, {70, 100}}));
    ASSERT_TRUE(shows(25, -1, "gap back"));
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    ASSERT_TRUE(shows(75, -1, "paste undone"));
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    ASSERT_TRUE(shows(65, 43, "removal undone"));
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    ASSERT_TRUE(shows(65, -1, "paste here undone"));
    EXPECT_EQ(Spans(track), (Spanned{{0, 20}, {30, 60}}));

    // Ctrl+Shift+D slices the clicked clip at the playhead inside it; the clip stays selected and
    // the right piece goes on with the source where the left one stopped.
    clickClip(45);
    ASSERT_TRUE(MovePlayheadTo(view, *model, 40)) << "the viewer's keys move the playhead to 40";
    ASSERT_TRUE(actions->SliceAction()->isEnabled());
    key(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE_WITH_TIMEOUT(stack.count(), base + 1, 15000);
    EXPECT_EQ(Spans(track), (Spanned{{0, 20}, {30, 40}, {40, 60}}));
    EXPECT_TRUE(model->Selection().value(common::TypeVisualClip).contains(ids.second));
    ASSERT_TRUE(shows(42, 52, "sliced by the key"));

    // "Slice" from the menu of the right piece, clicked first (a right click selects nothing),
    // with the playhead inside that piece.
    clickClip(45);
    ASSERT_TRUE(MovePlayheadTo(view, *model, 50)) << "the viewer's keys move the playhead to 50";
    rightClick(45, choose(QStringLiteral("Slice")));
    QTRY_COMPARE_WITH_TIMEOUT(stack.count(), base + 2, 15000);
    EXPECT_EQ(Spans(track), (Spanned{{0, 20}, {30, 40}, {40, 50}, {50, 60}}));
    ASSERT_TRUE(shows(52, 62, "sliced from the menu"));

    // Alt+Del removes the clicked middle piece and closes its gap: the last piece moves 10 frames
    // earlier.
    clickClip(45);
    key(Qt::Key_Delete, Qt::AltModifier);
    QTRY_COMPARE_WITH_TIMEOUT(stack.count(), base + 3, 15000);
    EXPECT_EQ(Spans(track), (Spanned{{0, 20}, {30, 40}, {40, 50}}));
    ASSERT_TRUE(shows(45, 65, "ripple deleted"));

    // Each undo brings back the picture before it.
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(Spans(track), (Spanned{{0, 20}, {30, 40}, {40, 50}, {50, 60}}));
    ASSERT_TRUE(shows(45, 55, "ripple delete undone"));
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(Spans(track), (Spanned{{0, 20}, {30, 40}, {40, 60}}));
    ASSERT_TRUE(shows(52, 62, "menu slice undone"));
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(Spans(track), (Spanned{{0, 20}, {30, 60}}));
    ASSERT_TRUE(shows(42, 52, "key slice undone"));
    EXPECT_EQ(stack.index(), base);
}

namespace {

/// One frame of the sequence viewer's editing view during a drag: the centre of its slot as
/// fractions of the view (y down) and the source frame it shows. A one- or two-frame view puts
/// its frames side by side over the middle of the band above the time-code bar (from 0.21 of
/// the height up, 0.58 of it high); a four-frame view puts two large ones over the band from
/// 0.12 up and two small ones above them, from 0.7 up, 0.29 high, each a quarter wide.
struct Pane {
    double x;
    double y;
    int source;
};
constexpr double kWhole = 0.5;
constexpr double kLeft = 0.25;
constexpr double kRight = 0.75;
constexpr double kMiddle = 1.0 - (0.21 + 0.58 / 2.0);
constexpr double kLarge = 1.0 - (0.12 + 0.58 / 2.0);
constexpr double kSmall = 1.0 - (0.7 + 0.29 / 2.0);

/// Whether the colour is that of source frame n, near enough to tell n from its neighbours
/// (their green differs by 3): the editing view shows a source frame unmixed.
bool ShowsExactly(const QColor& colour, int n)
{
    return std::abs(colour.red() - n % 256) <= 1 && std::abs(colour.green() - (3 * n) % 256) <= 1
        && std::abs(colour.blue() - 128) <= 3;
}

/// Whether the viewer comes to show every pane's source frame within a minute; else each pane's
/// colour is reported.
bool ShowsPanes(viewer::OpenGLView* view, const std::vector<Pane>& panes)
{
    const auto colourOf = [view](const QImage& image, const Pane& pane) {
        return image.pixelColor(int(pane.x * view->width()), int(pane.y * view->height()));
    };
    QImage shown;
    const bool all = QTest::qWaitFor(
        [&] {
            if (view->Proxy()->EditingViewerMode() != 1001)
                return false;
            shown = view->grabFramebuffer();
            for (const Pane& pane : panes)
                if (!ShowsExactly(colourOf(shown, pane), pane.source))
                    return false;
            return true;
        },
        60000);
    if (!all) {
        for (const Pane& pane : panes) {
            const QColor c = colourOf(shown, pane);
            ADD_FAILURE() << "at " << pane.x << ", " << pane.y << " source frame " << pane.source << " expected, read "
                          << c.red() << "," << c.green() << "," << c.blue();
        }
    }
    return all;
}

} // namespace

/// Frame f of a cross dissolve from `start` over `length` frames mixes the outgoing and the
/// incoming source frames by (f - start + 0.5) / length.
bool ShowsMix(const QColor& colour, int f, int start, int length, int out, int in)
{
    const double p = (f - start + 0.5) / length;
    const auto mix = [p](int a, int b) { return static_cast<int>(std::lround((1.0 - p) * a + p * b)); };
    return std::abs(colour.red() - mix(out % 256, in % 256)) <= 3
        && std::abs(colour.green() - mix((3 * out) % 256, (3 * in) % 256)) <= 3 && std::abs(colour.blue() - 128) <= 3;
}

TEST(SequenceEditingEndToEnd, DraggingADissolvesEdgeWithShiftIsOneStepTheViewerShows)
{
    zdtest::TempFolder folder;
    Ids ids;
    const QString path = WriteProject(folder, ids, true);
    PanelSession session;
    Editor& editor = session.editor;
    ASSERT_NO_FATAL_FAILURE(LoadIntoEditor(editor, path, session.opened));
    auto* panel = session.opened.panel;
    const auto model = session.opened.model;
    ASSERT_TRUE(WaitForLoadedMedia(editor));
    viewer::OpenGLView* view = ShowSequenceInViewer(editor, session.opened.screen, ids.sequence);
    ASSERT_TRUE(view);
    const auto centre = [view] { return view->grabFramebuffer().pixelColor(view->width() / 2, view->height() / 2); };
    const auto waitFor = [&](int frame, const std::function<bool(const QColor&)>& expected, const char* what) {
        if (!MovePlayheadTo(view, *model, frame)) {
            ADD_FAILURE() << what << ": the viewer's keys did not bring the playhead to " << frame;
            return false;
        }
        const bool shown = QTest::qWaitFor([&] { return expected(centre()); }, 60000);
        const QColor c = centre();
        EXPECT_TRUE(shown) << what << ": frame " << frame << " reads " << c.red() << "," << c.green() << ","
                           << c.blue();
        return shown;
    };
    sequence::VideoTimelineGpxView* timeline = FrontTimeline(editor, panel);
    ASSERT_TRUE(timeline);
    ASSERT_TRUE(ScrollTimelinesToStart(panel->Content())) << "the timelines scrolled to the start";
    sequence::TransitionGpxItem* item = timeline->TransitionItem(ids.dissolve);
    ASSERT_TRUE(item && item->isVisible());
    const auto transition = item->Transition();
    ASSERT_TRUE(transition);
    ASSERT_GE(timeline->ViewXOfFrame(1) - timeline->ViewXOfFrame(0), 3.0) << "frames must be told apart";
    QUndoStack& stack = *editor.Undo();
    const int base = stack.count();

    // As saved, frame 23 mixes A's source frame 23 into B's 43.
    ASSERT_TRUE(waitFor(
        23, [](const QColor& c) { return ShowsMix(c, 23, 15, 10, 23, 43); }, "as saved"));

    // The end edge dragged 3 frames earlier with Shift: the start stays, the dissolve ends at 22.
    const QRectF box = item->rect();
    const QPoint at = timeline->mapFromScene(item->mapToScene(box.right(), box.center().y())) + QPoint(-3, 0);
    const int pixels = static_cast<int>(std::lround(timeline->ViewXOfFrame(3) - timeline->ViewXOfFrame(0)));
    // Shift goes down once as the window system reports a press, the state before it without
    // Shift, and is held through a drag whose input comes to the window with Shift held.
    QWindow* window = editor.window->windowHandle();
    QWidget* viewport = timeline->viewport();
    ASSERT_TRUE(UnderThePoint(viewport, at)) << "the dissolve's edge lies open to the mouse";
    QTest::keyPress(window, Qt::Key_Shift);
    const QPoint to = at - QPoint(pixels, 0);
    UserMouse(viewport, QTest::MousePress, at, Qt::ShiftModifier);
    for (int i = 1; i <= 4; ++i)
        UserMouse(viewport, QTest::MouseMove, at + (to - at) * i / 4, Qt::ShiftModifier);
    // Mid-drag, the editing view shows A at the dissolve's start and B at its new end.
    EXPECT_TRUE(ShowsPanes(view, {{kLeft, kMiddle, 15}, {kRight, kMiddle, 42}})) << "the editing view's frames";
    UserMouse(viewport, QTest::MouseRelease, to, Qt::ShiftModifier);
    // Shift let go as the window system reports it: once, the state before it with Shift down.
    QTest::simulateEvent(window, false, Qt::Key_Shift, Qt::ShiftModifier, QString(), false);
    EXPECT_EQ(view->Proxy()->EditingViewerMode(), 1000) << "the release gives the sequence back";
    ASSERT_EQ(stack.count(), base + 1);
    EXPECT_EQ(stack.text(base), QStringLiteral("Resize Transition"));
    EXPECT_EQ(transition->Length(), 7);
    EXPECT_EQ(transition->RelativeStartFrame(), -5);
    // Frame 23 is B's alone now; frame 21 mixes over the shorter dissolve.
    waitFor(
        23, [](const QColor& c) { return Shows(c, 43); }, "after the drag, past the dissolve");
    waitFor(
        21, [](const QColor& c) { return ShowsMix(c, 21, 15, 7, 21, 41); }, "after the drag, in the dissolve");

    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(transition->Length(), 10);
    waitFor(
        23, [](const QColor& c) { return ShowsMix(c, 23, 15, 10, 23, 43); }, "undone");
}

// "Invert" dragged from the effects browser onto the empty upper track of the real window's
// sequence panel: one "Insert Grade Clip" step whose clip the sequence viewer shows as the
// inverted picture of the clip below it, and undo gives the plain picture back.
TEST(SequenceEditingEndToEnd, InvertDroppedOnAnEmptyTrackIsAGradeClipTheViewerShowsUndoneStepByStep)
{
    zdtest::TempFolder folder;
    Ids ids;
    const QString path = WriteProject(folder, ids, false, false, true);
    PanelSession session;
    Editor& editor = session.editor;
    // The program's own effects, as the effect runtime offers them at start-up.
    ASSERT_NO_FATAL_FAILURE(session.LoadWithEffects(path));
    auto* panel = session.opened.panel;
    const auto model = session.opened.model;
    ASSERT_TRUE(WaitForLoadedMedia(editor));
    viewer::OpenGLView* view = ShowSequenceInViewer(editor, session.opened.screen, ids.sequence);
    ASSERT_TRUE(view);
    sequence::VideoTimelineGpxView* timeline = FrontTimeline(editor, panel);
    ASSERT_TRUE(timeline);
    ASSERT_TRUE(ScrollTimelinesToStart(panel->Content())) << "the timelines scrolled to the start";
    const auto sequence = model->Sequence();
    ASSERT_EQ(sequence->VideoTracks().size(), 2u);
    const auto upper = sequence->VideoTracks().at(1);
    ASSERT_EQ(upper->Objects().Count(), 0u);
    QUndoStack& stack = *editor.Undo();
    const int base = stack.count();

    // The picture of source frame n inverted: every colour channel turned round, 255 - value.
    const auto invertedSource = [](int n) {
        return [n](const QColor& c) {
            return std::abs(c.red() - (255 - n % 256)) <= 3 && std::abs(c.green() - (255 - (3 * n) % 256)) <= 3
                && std::abs(c.blue() - (255 - 128)) <= 3;
        };
    };
    const auto waitFor = [&](int frame, const std::function<bool(const QColor&)>& expected, const char* what) {
        return ViewerShowsAt(*model, view, frame, expected, what);
    };
    ASSERT_TRUE(ShowsSourceAt(*model, view, 12, 12, "as saved"));

    // "Invert" dragged from the effects browser and let go over frame 5 of the upper row, scrolled
    // into sight first.
    ASSERT_TRUE(ScrollTrackIntoView(timeline, upper->ID())) << "the upper row in sight";
    auto* row = timeline->TrackRowItem(upper->ID());
    ASSERT_TRUE(row);
    const QPointF scene = timeline->ContentItem()->mapToScene(QPointF(5 * 40.0, 0));
    const QPoint at = timeline->mapFromScene(QPointF(scene.x(), row->sceneBoundingRect().center().y()));
    ASSERT_TRUE(DropInvertAt(session.opened.screen, timeline->viewport(), at)) << "the upper row takes the effect";
    ASSERT_EQ(stack.count(), base + 1);
    EXPECT_EQ(stack.text(base), QStringLiteral("Insert Grade Clip"));
    ASSERT_EQ(upper->Objects().Count(), 1u);
    const auto grade = upper->Objects().FindOnFrame(12);
    ASSERT_TRUE(grade);
    EXPECT_EQ(grade->ContentType(), AbstractSequenceObject::Content_Grade);
    EXPECT_EQ(grade->StartFrame(), 5);
    ASSERT_EQ(grade->Dazezov().Count(), 1u);
    EXPECT_EQ(grade->Dazezov()[0]->PluginID(), kesp::zelk::BuiltInEffects::InvertID);

    // Under the grade clip the clip below shows inverted; before its start, plain.
    waitFor(12, invertedSource(12), "under the grade clip");
    waitFor(
        3, [](const QColor& c) { return Shows(c, 3); }, "before the grade clip");
    waitFor(16, invertedSource(16), "further under the grade clip");

    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(upper->Objects().Count(), 0u);
    ShowsSourceAt(*model, view, 12, 12, "undone");
}

namespace {

/// Where a clip lies and what it plays: the first source frame it shows and its speed.
struct Placed {
    int track; // 0 V1, 1 V2
    int start;
    int end;
    int source;
    double speed = 1.0;
};
using Layout = std::vector<Placed>;

/// The source frame the layout shows at a frame, the upper track over the lower one: a clip at
/// speed s shows its first source frame plus the whole source frames s has passed since its
/// start; -1 where no clip lies.
int SourceAt(const Layout& layout, int frame)
{
    for (int track : {1, 0}) {
        for (const Placed& clip : layout) {
            if (clip.track == track && clip.start <= frame && frame < clip.end)
                return clip.source + static_cast<int>(std::floor((frame - clip.start) * clip.speed + 1e-9));
        }
    }
    return -1;
}

/// A, B and C touching on V1 with A's sound linked on A1, and D on V2 after them, of a 25 fps
/// video with a tone; the layout is the saved one.
const Layout kSavedTools{{0, 0, 20, 0}, {0, 20, 50, 40}, {0, 50, 70, 20}, {1, 80, 90, 60}};

QString WriteToolsProject(zdtest::TempFolder& folder, qvtl::QvID& sequenceId, std::vector<qvtl::QvID>& clips,
                          qvtl::QvID& sound)
{
    zdtest::ExpectQtMessage noCoreProfile{QStringLiteral("An OpenGL Core Profile was requested")};
    SequenceVideoProject made(MakeSequenceVideo(folder, QStringLiteral("edit25.mkv"), true), kEdition);
    const auto& project = made.project;
    const auto& sequence = made.sequence;
    const auto& media = made.media;
    while (sequence->VideoTracks().size() < 2)
        sequence->InsertVideoTrack(sequence->VideoTracks().size(), VideoTrack::Create(L"V2"));
    for (const Placed& placed : kSavedTools) {
        auto clip = AssetVisualObject::Create(media);
        clip->SetFrames(placed.start, placed.end);
        clip->AssetInstance()->SetInstanceStart(placed.source);
        sequence->VideoTracks().at(std::size_t(placed.track))->InsertObject(clip);
        common::AssetUtilities::AddAssetInstance(project->Assets(), clip->AssetInstance());
        clips.push_back(clip->ID());
    }
    auto tone = AssetAudioObject::Create(media);
    tone->SetFrames(0, 20);
    tone->AssetInstance()->SetInstanceStart(0);
    sequence->AudioTracks().at(0)->InsertObject(tone);
    common::AssetUtilities::AddAssetInstance(project->Assets(), tone->AssetInstance());
    const auto first = sequence->FindObjectByID(clips.front());
    first->SetLinkedObjectID(tone->ID());
    tone->SetLinkedObjectID(first->ID());
    sound = tone->ID();
    sequenceId = sequence->ID();
    return made.Save(folder, QStringLiteral("tools.zavpx"));
}

} // namespace

// Each clip tool picked by its key in the real main window and a clip's edge or body dragged
// with the mouse: while the button is down the viewer's editing view shows the source frames at
// the edit point (a stretch leaves it on the sequence), the release is one undo step named after
// the edit, the clips take the frames, sources and speeds the edit asks for, the viewer shows the
// source frames of the new layout, and undo brings back the saved layout and its pictures.
TEST(SequenceEditingEndToEnd, EachClipToolByItsKeyDragsOneUndoStepTheViewerShows)
{
    zdtest::TempFolder folder;
    qvtl::QvID sequenceId = qvtl::QvID::Null();
    std::vector<qvtl::QvID> ids;
    qvtl::QvID soundId = qvtl::QvID::Null();
    const QString path = WriteToolsProject(folder, sequenceId, ids, soundId);
    ASSERT_EQ(ids.size(), kSavedTools.size());
    PanelSession session;
    Editor& editor = session.editor;
    ASSERT_NO_FATAL_FAILURE(LoadIntoEditor(editor, path, session.opened));
    auto* panel = session.opened.panel;
    const auto model = session.opened.model;
    ASSERT_TRUE(model->Actions());
    ASSERT_TRUE(WaitForLoadedMedia(editor));
    viewer::OpenGLView* view = ShowSequenceInViewer(editor, session.opened.screen, sequenceId);
    ASSERT_TRUE(view);
    const auto shows = [&](int frame, int source, const std::string& what) {
        return ShowsSourceAt(*model, view, frame, source, what);
    };
    sequence::VideoTimelineGpxView* timeline = ActivatePanel(editor, panel);
    ASSERT_TRUE(timeline);
    ASSERT_TRUE(ScrollTimelinesToStart(panel->Content())) << "the timelines scrolled to the start";
    const auto key = [&](int keyCode, Qt::KeyboardModifiers modifiers) {
        PressPanelKey(editor, timeline, panel->Content(), keyCode, modifiers);
    };
    const auto actions = model->Actions();
    // Shift+S turns snapping off, so that each drag lands on the frame the mouse reaches.
    if (actions->SnappingAction()->isChecked())
        key(Qt::Key_S, Qt::ShiftModifier);
    ASSERT_FALSE(actions->SnappingAction()->isChecked());

    const auto sequence = editor.Project()->Sequence();
    std::vector<std::shared_ptr<AbstractSequenceObject>> clips;
    for (const qvtl::QvID& id : ids)
        clips.push_back(sequence->FindObjectByID(id));
    const auto sound = sequence->FindObjectByID(soundId);
    ASSERT_TRUE(sound);
    const auto trackOf = [&](int index) { return sequence->VideoTracks().at(std::size_t(kSavedTools[index].track)); };
    // The viewport point of a frame on the clip's row, and the row's centre line.
    const auto pointAt = [&](int index, double frame) {
        sequence::SequenceTrackGpxItem* row = timeline->TrackRowItem(trackOf(index)->ID());
        EXPECT_TRUE(row);
        const int y = row ? timeline->mapFromScene(row->sceneBoundingRect().center()).y() : 0;
        return QPoint(int(std::lround(timeline->ViewXOfFrame(frame))), y);
    };
    ASSERT_GE(timeline->ViewXOfFrame(1) - timeline->ViewXOfFrame(0), 6.0) << "frames must be told apart";
    QWindow* window = editor.window->windowHandle();
    QWidget* viewport = timeline->viewport();
    QUndoStack& stack = *editor.Undo();
    const auto layoutNow = [&] {
        Layout now;
        for (std::size_t i = 0; i < clips.size(); ++i)
            now.push_back({kSavedTools[i].track, int(clips[i]->StartFrame()), int(clips[i]->EndFrame()),
                           int(clips[i]->AssetInstance()->InstanceStart()), clips[i]->Speed()});
        return now;
    };
    const auto describe = [](const Layout& layout) {
        std::string text;
        for (const Placed& clip : layout)
            text +=
                std::to_string(clip.start) + "-" + std::to_string(clip.end) + "@" + std::to_string(clip.source) + " ";
        return text;
    };

    enum Zone { StartEdge, Body, EndEdge };
    enum { A, B, C, D };
    struct Row {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        int tool;
        int grabbed;
        Zone zone;
        int frames;
        QString text;
        Layout after;
        std::vector<int> probes;
        std::vector<Pane> panes; // what the editing view shows before the release
    };
    namespace Common = sequence::SequenceCommon;
    const Row rows[] = {
        {"V: the start of C 3 frames later",
         Qt::Key_V,
         Qt::NoModifier,
         Common::SelectionTool,
         C,
         StartEdge,
         3,
         "Resize Clips",
         {{0, 0, 20, 0}, {0, 20, 50, 40}, {0, 53, 70, 23}, {1, 80, 90, 60}},
         {51, 60},
         {{kWhole, kMiddle, 23}}}, // C's new first frame
        {"Y: B slipped 4 frames right",
         Qt::Key_Y,
         Qt::NoModifier,
         Common::SlipTool,
         B,
         Body,
         4,
         "Slip Clips",
         {{0, 0, 20, 0}, {0, 20, 50, 36}, {0, 50, 70, 20}, {1, 80, 90, 60}},
         {21, 45},
         // A's last and C's first small at the sides, B's new first and last large.
         {{0.125, kSmall, 19}, {0.875, kSmall, 20}, {kLeft, kLarge, 36}, {kRight, kLarge, 65}}},
        {"Shift+U: B slid 3 frames left",
         Qt::Key_U,
         Qt::ShiftModifier,
         Common::SlideTool,
         B,
         Body,
         -3,
         "Slide Clips",
         {{0, 0, 17, 0}, {0, 17, 47, 40}, {0, 47, 70, 17}, {1, 80, 90, 60}},
         {18, 48},
         // B's own first and last small in the middle, A's new last and C's new first large.
         {{0.375, kSmall, 40}, {0.625, kSmall, 69}, {kLeft, kLarge, 16}, {kRight, kLarge, 17}}},
        {"R: the end of B rippled 5 frames later",
         Qt::Key_R,
         Qt::NoModifier,
         Common::RippleEditTool,
         B,
         EndEdge,
         5,
         "Ripple Edit Clips",
         {{0, 0, 20, 0}, {0, 20, 55, 40}, {0, 55, 75, 20}, {1, 85, 95, 60}},
         {52, 57, 87},
         {{kLeft, kMiddle, 74}, {kRight, kMiddle, 20}}}, // B's new last, C's first
        {"E: the cut after B rolled 4 frames later",
         Qt::Key_E,
         Qt::NoModifier,
         Common::RollEditTool,
         B,
         EndEdge,
         4,
         "Rolling Edit Clips",
         {{0, 0, 20, 0}, {0, 20, 54, 40}, {0, 54, 70, 24}, {1, 80, 90, 60}},
         {52, 60},
         {{kLeft, kMiddle, 73}, {kRight, kMiddle, 24}}}, // B's new last, C's new first
        {"S: the end of D stretched 6 frames later",
         Qt::Key_S,
         Qt::NoModifier,
         Common::RateStretchTool,
         D,
         EndEdge,
         6,
         "Rate Stretch Clips",
         {{0, 0, 20, 0}, {0, 20, 50, 40}, {0, 50, 70, 20}, {1, 80, 96, 60, 10.0 / 16.0}},
         {86, 92},
         {}}, // a stretch keeps the viewer on the sequence
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row's step replaces the one undone before it.
        const int base = stack.index();
        // The grabbed clip scrolled into view, as the timeline's rows are taller than its view,
        // and selected by a click on it with the Selection Tool.
        ASSERT_TRUE(ScrollSceneRectIntoView(timeline, timeline->ClipSceneRect(ids[std::size_t(row.grabbed)]), 0, 2))
            << "the grabbed clip in view";
        key(Qt::Key_V, Qt::NoModifier);
        const Placed& grabbed = kSavedTools[std::size_t(row.grabbed)];
        QTest::mouseClick(
            window, Qt::LeftButton, Qt::NoModifier,
            viewport->mapTo(editor.window.get(), pointAt(row.grabbed, (grabbed.start + grabbed.end) / 2.0)));
        QCoreApplication::processEvents();
        ASSERT_TRUE(model->Selection().value(common::TypeVisualClip).contains(ids[std::size_t(row.grabbed)]));
        key(row.key, row.modifiers);
        ASSERT_EQ(model->TimelineTool(), row.tool) << "the key picks the tool";
        ASSERT_EQ(stack.index(), base);

        // Just inside the edge, or on the body's middle; the mouse moves the drag's frames on.
        const double at = row.zone == StartEdge ? grabbed.start
            : row.zone == EndEdge               ? grabbed.end
                                                : (grabbed.start + grabbed.end) / 2.0;
        const int inside = row.zone == StartEdge ? 3 : row.zone == EndEdge ? -3 : 0;
        const QPoint from = pointAt(row.grabbed, at) + QPoint(inside, 0);
        const QPoint to = from + pointAt(row.grabbed, at + row.frames) - pointAt(row.grabbed, at);
        ASSERT_TRUE(UnderThePoint(viewport, from)) << "the grabbed clip lies open to the mouse";
        UserMouse(viewport, QTest::MousePress, from);
        for (int i = 1; i <= 4; ++i)
            UserMouse(viewport, QTest::MouseMove, from + (to - from) * i / 4);
        // Mid-drag, the viewer's editing view shows the source frames at the edit point.
        if (row.panes.empty()) {
            EXPECT_EQ(view->Proxy()->EditingViewerMode(), 1000) << "no editing view";
        } else {
            EXPECT_TRUE(ShowsPanes(view, row.panes)) << "the editing view's frames";
        }
        UserMouse(viewport, QTest::MouseRelease, to);
        ASSERT_EQ(stack.count(), base + 1) << "one undo step";
        ASSERT_EQ(stack.index(), base + 1);
        EXPECT_EQ(stack.text(base), row.text);
        const Layout after = layoutNow();
        for (std::size_t i = 0; i < clips.size(); ++i) {
            EXPECT_EQ(std::make_pair(after[i].start, after[i].end),
                      std::make_pair(row.after[i].start, row.after[i].end))
                << "clip " << i << " of " << describe(after);
            if (row.after[i].speed == 1.0) {
                EXPECT_EQ(after[i].source, row.after[i].source) << "clip " << i << " of " << describe(after);
            }
            EXPECT_DOUBLE_EQ(after[i].speed, row.after[i].speed) << "clip " << i;
        }
        EXPECT_EQ(std::make_pair(int(sound->StartFrame()), int(sound->EndFrame())), std::make_pair(0, 20))
            << "A's sound is not part of these edits";
        EXPECT_EQ(model->Internal().timelineItems.size(), 0u) << "the drag's bars are gone";
        for (int frame : row.probes)
            shows(frame, SourceAt(row.after, frame), std::string(row.name) + ", after the drag");

        ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
        const Layout undone = layoutNow();
        for (std::size_t i = 0; i < clips.size(); ++i) {
            EXPECT_EQ(std::make_pair(undone[i].start, undone[i].end),
                      std::make_pair(kSavedTools[i].start, kSavedTools[i].end))
                << "clip " << i << " of " << describe(undone);
            EXPECT_EQ(undone[i].source, kSavedTools[i].source) << "clip " << i;
            EXPECT_DOUBLE_EQ(undone[i].speed, 1.0);
        }
        for (int frame : row.probes)
            shows(frame, SourceAt(kSavedTools, frame), std::string(row.name) + ", undone");
    }
}

namespace {

/// The clips of any track as (start, end) pairs.
template <class Track>
Spanned SpansOf(const Track& track)
{
    Spanned spans;
    for (const auto& clip : track->Objects())
        spans.emplace_back(int(clip->StartFrame()), int(clip->EndFrame()));
    return spans;
}

} // namespace

// Two clips joined by a dissolve, the first with its linked sound, copied with Ctrl+A and Ctrl+C
// and pasted over occupied frames: the conflict dialog's Return overlays, Tab to "Create New
// Track(s)" and Enter pastes onto new tracks. A pasted clip dragged with the mouse onto another
// track, Del, "Unlink" and "Link" from the clip's menu, Ctrl+X and a bin drag onto the timeline:
// each one undo step, the viewer showing the source frames of each layout, undo and redo giving
// them back, and the saved file reopening with the same clips.
TEST(SequenceEditingEndToEnd, CopiedLinkedClipsPasteThroughTheConflictDialogAndMoveLinkCutAndDropOneStepEach)
{
    zdtest::TempFolder folder;
    Ids ids;
    const QString path = WriteProject(folder, ids, true, true);
    const QString edited = folder.Path(QStringLiteral("edited.zavpx"));
    std::vector<Spanned> savedTracks;
    {
        PanelSession session;
        Editor& editor = session.editor;
        ASSERT_NO_FATAL_FAILURE(LoadIntoEditor(editor, path, session.opened));
        auto* panel = session.opened.panel;
        const auto model = session.opened.model;
        ASSERT_TRUE(model->Actions());
        const auto actions = model->Actions();
        ASSERT_TRUE(WaitForLoadedMedia(editor));
        viewer::OpenGLView* view = ShowSequenceInViewer(editor, session.opened.screen, ids.sequence);
        ASSERT_TRUE(view);
        const auto shows = [&](int frame, int source, const std::string& what) {
            return ShowsSourceAt(*model, view, frame, source, what);
        };
        sequence::VideoTimelineGpxView* timeline = ActivatePanel(editor, panel);
        ASSERT_TRUE(timeline);
        ASSERT_TRUE(ScrollTimelinesToStart(panel->Content())) << "the timelines scrolled to the start";
        const auto key = [&](int keyCode, Qt::KeyboardModifiers modifiers) {
            PressPanelKey(editor, timeline, panel->Content(), keyCode, modifiers);
        };
        // Shift+S turns snapping off, so that a drag lands on the frame the mouse reaches.
        if (actions->SnappingAction()->isChecked())
            key(Qt::Key_S, Qt::ShiftModifier);
        ASSERT_FALSE(actions->SnappingAction()->isChecked());
        const auto sequence = editor.Project()->Sequence();
        const auto v1 = sequence->VideoTracks().at(0);
        const auto a1 = sequence->AudioTracks().at(0);
        const auto first = sequence->FindObjectByID(ids.first);
        const auto tone = sequence->FindObjectByID(ids.sound);
        ASSERT_TRUE(first && tone);
        QWindow* window = editor.window->windowHandle();
        QWidget* viewport = timeline->viewport();
        ASSERT_GE(timeline->ViewXOfFrame(1) - timeline->ViewXOfFrame(0), 3.0) << "frames must be told apart";
        // The viewport point of a frame on a video track's row.
        const auto pointAt = [&](const std::shared_ptr<AbstractSequenceTrack>& track, double frame) {
            sequence::SequenceTrackGpxItem* row = timeline->TrackRowItem(track->ID());
            EXPECT_TRUE(row);
            const int y = row ? timeline->mapFromScene(row->sceneBoundingRect().center()).y() : 0;
            return QPoint(int(std::lround(timeline->ViewXOfFrame(frame))), y);
        };
        const auto clickAt = [&](const std::shared_ptr<AbstractSequenceTrack>& track, double frame) {
            EXPECT_TRUE(ScrollSceneRectIntoView(
                timeline, QRectF(timeline->mapToScene(pointAt(track, frame)), QSizeF(1, 1)), 0, 20))
                << "the frame's spot in view";
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                              viewport->mapTo(editor.window.get(), pointAt(track, frame)));
            QCoreApplication::processEvents();
        };
        // A right click at the frame of the track, choosing the enabled entry `text`.
        const auto menuEntry = [&](const std::shared_ptr<AbstractSequenceTrack>& track, double frame,
                                   const QString& text) {
            bool chosen = false;
            // The menu is looked for until it opens, in whichever loop it runs.
            QTimer look;
            look.setInterval(20);
            QObject::connect(&look, &QTimer::timeout, [&] {
                if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                    look.stop();
                    for (QAction* entry : menu->actions()) {
                        if (entry->text() == text && entry->isVisible() && entry->isEnabled()) {
                            chosen = true;
                            ClickMenuEntry(menu, entry);
                            return;
                        }
                    }
                    menu->close();
                }
            });
            look.start();
            EXPECT_TRUE(ScrollSceneRectIntoView(
                timeline, QRectF(timeline->mapToScene(pointAt(track, frame)), QSizeF(1, 1)), 0, 20))
                << "the frame's spot in view";
            QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier,
                              viewport->mapTo(editor.window.get(), pointAt(track, frame)));
            QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activePopupWidget(), 15000);
            EXPECT_TRUE(chosen) << "no enabled entry " << text.toStdString();
        };
        QUndoStack& stack = *editor.Undo();
        const int base = stack.index();
        // The tracks' clips: every video track, then every audio track.
        const auto layout = [&] {
            std::vector<Spanned> all;
            for (const auto& track : sequence->VideoTracks())
                all.push_back(SpansOf(track));
            for (const auto& track : sequence->AudioTracks())
                all.push_back(SpansOf(track));
            return all;
        };
        std::vector<std::vector<Spanned>> layouts{layout()};
        // Each layout with the frames it is checked at and the source frames shown there.
        std::vector<std::vector<std::pair<int, int>>> pictures{{{10, 10}, {35, 55}, {60, -1}}};
        const auto showsAll = [&](std::size_t step, const std::string& what) {
            bool all = true;
            for (const auto& [frame, source] : pictures[step])
                all = shows(frame, source, what) && all;
            return all;
        };
        ASSERT_TRUE(showsAll(0, "as saved"));

        // Ctrl+A selects the three clips, Ctrl+C copies them: no step.
        key(Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(model->Selection().value(common::TypeVisualClip).size(), 2);
        EXPECT_EQ(model->Selection().value(common::TypeAudioClip), QList<qvtl::QvID>{ids.sound});
        key(Qt::Key_C, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard)
                                     && QGuiApplication::clipboard()
                                            ->mimeData(QClipboard::Clipboard)
                                            ->hasFormat(common::MimeFormat::SequenceObject()),
                                 60000);
        EXPECT_EQ(stack.index(), base);

        // Ctrl+V at frame 30 lands on B: the dialog asks (answered before the X server maps it, so
        // that the window keeps the keyboard without a window manager), Return overlays. B is cut at 30, the
        // copies follow at 30 .. 50 and 50 .. 80 with their sound at 30 .. 50.
        const auto pasteAt30 = [&](const std::function<void(sequence::PasteConflictsDialog*)>& answer,
                                   const std::function<void()>& paste, bool onScreen) {
            ASSERT_TRUE(MovePlayheadTo(view, *model, 30)) << "the viewer's keys move the playhead to 30";
            // A closed dialog leaves no window active under Xvfb: the window takes the keys back.
            editor.window->activateWindow();
            QApplication::setActiveWindow(editor.window.get());
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == editor.window.get(), 15000);
            // Nothing makes the dialog the active window under Xvfb either: it is made active before
            // its keys are pressed, as it is for a user who presses them (else they may go to the
            // window below and the dialog waits for ever).
            const auto answerActive = [&answer](sequence::PasteConflictsDialog* dialog) {
                QApplication::setActiveWindow(dialog);
                answer(dialog);
            };
            EXPECT_TRUE(zdtest::AnswerModalDialog<sequence::PasteConflictsDialog>(answerActive, paste, onScreen));
        };
        pasteAt30([](sequence::PasteConflictsDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Return); },
                  [&] { key(Qt::Key_V, Qt::ControlModifier); }, false);
        QTRY_COMPARE_WITH_TIMEOUT(stack.index(), base + 1, 15000);
        EXPECT_EQ(stack.text(base), QStringLiteral("Paste Asset Instances"));
        EXPECT_EQ(SpansOf(v1), (Spanned{{0, 20}, {20, 30}, {30, 50}, {50, 80}}));
        EXPECT_EQ(SpansOf(a1), (Spanned{{0, 20}, {30, 50}}));
        EXPECT_EQ(v1->Transitions().size(), 2u) << "the copied dissolve joins the copies";
        {
            const auto pastedVideo = v1->Objects().FindOnFrame(35);
            const auto pastedSound = a1->Objects().FindOnFrame(35);
            ASSERT_TRUE(pastedVideo && pastedSound);
            EXPECT_EQ(pastedVideo->LinkedObjectID(), pastedSound->ID()) << "the pasted pair is linked";
            EXPECT_EQ(pastedSound->LinkedObjectID(), pastedVideo->ID());
        }
        pictures.push_back({{27, 47}, {35, 5}, {60, 50}});
        layouts.push_back(layout());
        ASSERT_TRUE(showsAll(1, "overlaid"));
        ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
        EXPECT_EQ(layout(), layouts[0]);
        ASSERT_TRUE(showsAll(0, "overlay undone"));

        // Again, Tab to "Create New Track(s)" and Enter: the copies go onto
        // a new video and audio track, the saved ones stay.
        pasteAt30(
            [](sequence::PasteConflictsDialog* dialog) {
                auto* target = dialog->findChild<QToolButton*>(QStringLiteral("toolButtonNewTracks"));
                for (int i = 0; i < 10 && QApplication::focusWidget() != target; ++i) {
                    QWidget* focused = QApplication::focusWidget();
                    QTest::keyClick(focused ? focused : dialog, Qt::Key_Tab);
                }
                QWidget* focused = QApplication::focusWidget();
                QTest::keyClick(focused ? focused : dialog, Qt::Key_Enter);
            },
            [&] { key(Qt::Key_V, Qt::ControlModifier); }, false);
        QTRY_COMPARE_WITH_TIMEOUT(stack.index(), base + 1, 15000);
        EXPECT_EQ(stack.count(), base + 1) << "the overlay's undone step is replaced";
        ASSERT_EQ(sequence->VideoTracks().size(), 2u);
        ASSERT_EQ(sequence->AudioTracks().size(), 2u);
        const auto v2 = sequence->VideoTracks().at(1);
        EXPECT_EQ(SpansOf(v1), (Spanned{{0, 20}, {20, 50}}));
        EXPECT_EQ(SpansOf(v2), (Spanned{{30, 50}, {50, 80}}));
        EXPECT_EQ(SpansOf(sequence->AudioTracks().at(1)), (Spanned{{30, 50}}));
        // V2 lies over V1.
        pictures.push_back({{10, 10}, {35, 5}, {60, 50}});
        layouts.push_back(layout());
        ASSERT_TRUE(showsAll(2, "pasted onto new tracks"));

        // The later copy dragged by its body from V2 onto V1 at 60: "Move Sequence Clip(s)".
        clickAt(v2, 65);
        {
            // The rows are taller than the view: it is scrolled to show V2's middle and the top
            // of V1 below it; the clip is grabbed in its middle and let go just inside V1.
            const QRectF upper = timeline->TrackRowItem(v2->ID())->sceneBoundingRect();
            const QRectF lower = timeline->TrackRowItem(v1->ID())->sceneBoundingRect();
            ASSERT_LE(upper.bottom(), lower.top() + 1);
            const double x = timeline->mapToScene(pointAt(v2, 65)).x();
            ASSERT_TRUE(ScrollSceneRectIntoView(
                timeline, QRectF(x, upper.center().y() - 6, 1, lower.top() - upper.center().y() + 16), 0, 0))
                << "V2's middle and V1's top in view";
            const QPoint from = timeline->mapFromScene(QPointF(x, upper.center().y()));
            const QPoint to =
                timeline->mapFromScene(QPointF(timeline->mapToScene(pointAt(v1, 75)).x(), lower.top() + 6));
            ASSERT_TRUE(viewport->rect().contains(from) && viewport->rect().contains(to))
                << "from " << from.x() << "," << from.y() << " to " << to.x() << "," << to.y() << " in "
                << viewport->width() << " x " << viewport->height() << ", rows " << upper.top() << ".."
                << upper.bottom() << " and " << lower.top() << ".." << lower.bottom();
            const auto inWindow = [&](const QPoint& at) { return window->mapFromGlobal(viewport->mapToGlobal(at)); };
            // The pointer's move taken before the press, the drag steered from its own loop only:
            // a move the X server reports after the press comes with no button.
            ASSERT_TRUE(zdtest::MovePointerTo(viewport->mapToGlobal(from)));
            QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, inWindow(from));
            zdtest::DragSteer steer(viewport, to);
            steer.Start();
            QTest::mouseMove(window, inWindow(from + QPoint(QApplication::startDragDistance() + 2, 0)));
            QCoreApplication::processEvents();
        }
        QTRY_COMPARE_WITH_TIMEOUT(stack.index(), base + 2, 15000);
        EXPECT_EQ(stack.text(base + 1), QStringLiteral("Move Sequence Clip(s)"));
        EXPECT_EQ(SpansOf(v1), (Spanned{{0, 20}, {20, 50}, {60, 90}}));
        EXPECT_EQ(SpansOf(v2), (Spanned{{30, 50}}));
        pictures.push_back({{35, 5}, {55, -1}, {65, 45}});
        layouts.push_back(layout());
        ASSERT_TRUE(showsAll(3, "moved onto V1"));

        // Del removes the moved clip.
        clickAt(v1, 70);
        key(Qt::Key_Delete, Qt::NoModifier);
        QTRY_COMPARE_WITH_TIMEOUT(stack.index(), base + 3, 15000);
        EXPECT_EQ(stack.text(base + 2), QStringLiteral("Remove Sequence Clip(s)"));
        EXPECT_EQ(SpansOf(v1), (Spanned{{0, 20}, {20, 50}}));
        pictures.push_back({{35, 5}, {65, -1}});
        layouts.push_back(layout());
        ASSERT_TRUE(showsAll(4, "removed"));

        // "Unlink" on the first clip, then "Link" with its sound selected beside it.
        clickAt(v1, 5);
        menuEntry(v1, 5, QStringLiteral("Unlink"));
        QTRY_COMPARE_WITH_TIMEOUT(stack.index(), base + 4, 15000);
        EXPECT_TRUE(first->LinkedObjectID().IsNull());
        EXPECT_TRUE(tone->LinkedObjectID().IsNull());
        {
            // Unlinked: a click on the sound track's empty space, then one on the clip, selects
            // the clip alone; a Ctrl+click on the sound on the audio timeline adds the sound.
            sequence::AudioTimelineGpxView* audio = panel->Content()->AudioTimeline();
            ASSERT_TRUE(audio);
            sequence::SequenceTrackGpxItem* row = audio->TrackRowItem(a1->ID());
            ASSERT_TRUE(row);
            const auto audioClick = [&](double frame, Qt::KeyboardModifiers modifiers) {
                const auto at = [&] {
                    return QPoint(int(std::lround(audio->ViewXOfFrame(frame))),
                                  audio->mapFromScene(row->sceneBoundingRect().center()).y());
                };
                EXPECT_TRUE(ScrollSceneRectIntoView(audio, QRectF(audio->mapToScene(at()), QSizeF(1, 1)), 0, 20))
                    << "the frame's spot in view";
                QTest::mouseClick(window, Qt::LeftButton, modifiers,
                                  audio->viewport()->mapTo(editor.window.get(), at()));
                QCoreApplication::processEvents();
            };
            audioClick(40, Qt::NoModifier);
            clickAt(v1, 5);
            EXPECT_EQ(model->Selection().value(common::TypeVisualClip), QList<qvtl::QvID>{ids.first});
            EXPECT_TRUE(model->Selection().value(common::TypeAudioClip).isEmpty());
            audioClick(5, Qt::ControlModifier);
        }
        EXPECT_EQ(model->Selection().value(common::TypeVisualClip), QList<qvtl::QvID>{ids.first});
        EXPECT_EQ(model->Selection().value(common::TypeAudioClip), QList<qvtl::QvID>{ids.sound});
        menuEntry(v1, 5, QStringLiteral("Link"));
        QTRY_COMPARE_WITH_TIMEOUT(stack.index(), base + 5, 15000);
        EXPECT_EQ(first->LinkedObjectID(), ids.sound);
        EXPECT_EQ(tone->LinkedObjectID(), ids.first);
        ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
        EXPECT_TRUE(first->LinkedObjectID().IsNull());
        ASSERT_TRUE(editor.RedoFromMenu()) << "Edit > Redo";
        EXPECT_EQ(first->LinkedObjectID(), ids.sound);

        // Ctrl+X cuts the pasted copy on V2 to the clipboard.
        clickAt(v2, 40);
        key(Qt::Key_X, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(stack.index(), base + 6, 15000);
        EXPECT_TRUE(SpansOf(v2).empty());
        pictures.push_back({{10, 10}, {35, 55}});
        layouts.push_back(layout());
        ASSERT_TRUE(showsAll(5, "cut"));

        // The video dragged from the bin onto V1 at 55: a linked pair 55 .. 155, the sequence
        // grown to take it.
        media::MediaTreeWidget* bin = BinRowInSight(editor, session.opened.screen, ids.media);
        ASSERT_TRUE(bin) << "the video's row in the bin";
        ASSERT_NO_FATAL_FAILURE(zdtest::DragBinRow(bin, ids.media, viewport, pointAt(v1, 55)));
        QTRY_COMPARE_WITH_TIMEOUT(stack.index(), base + 7, 15000);
        EXPECT_EQ(stack.text(base + 6), QStringLiteral("Insert Clip(s)"));
        EXPECT_EQ(SpansOf(v1), (Spanned{{0, 20}, {20, 50}, {55, 155}}));
        pictures.push_back({{35, 55}, {60, 5}});
        layouts.push_back(layout());
        ASSERT_TRUE(showsAll(6, "dropped from the bin"));

        // Every step undone and redone gives its layout and pictures back; the overlay's layout
        // (1) was undone and replaced, and the link steps have none of their own.
        const std::vector<int> pictured{1, 2, 3, 6, 7}; // the stack's index after layouts 2 .. 6
        for (int i = int(pictured.size()) - 1; i >= 0; --i) {
            while (stack.index() > base + pictured[std::size_t(i)])
                ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
            EXPECT_EQ(layout(), layouts[std::size_t(i) + 2]) << "undone to layout " << i + 2;
            ASSERT_TRUE(showsAll(std::size_t(i) + 2, "undone to layout " + std::to_string(i + 2)));
        }
        ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
        EXPECT_EQ(layout(), layouts[0]);
        ASSERT_TRUE(showsAll(0, "all undone"));
        while (stack.canRedo())
            ASSERT_TRUE(editor.RedoFromMenu()) << "Edit > Redo";
        EXPECT_EQ(layout(), layouts.back());
        ASSERT_TRUE(showsAll(pictures.size() - 1, "all redone"));
        savedTracks = layout();
        ASSERT_TRUE(zdtest::SaveProjectFromTheFileMenu(editor, edited)) << "File > Save As...";
    }

    // Opened again through File > Open... in a new editor.
    Editor reopened{false, kEdition};
    reopened.document->SetMediaHandler(common::MediaHandler::Create());
    GiveRenderServices(reopened);
    ASSERT_TRUE(OpenProjectFromTheFileMenu(reopened, edited)) << "File > Open... and its dialog";
    QTRY_VERIFY_WITH_TIMEOUT(reopened.Project() && reopened.Project()->Sequence()
                                 && reopened.Project()->Sequence()->FindObjectByID(ids.first),
                             20000);
    const auto sequence = reopened.Project()->Sequence();
    std::vector<Spanned> tracks;
    for (const auto& track : sequence->VideoTracks())
        tracks.push_back(SpansOf(track));
    for (const auto& track : sequence->AudioTracks())
        tracks.push_back(SpansOf(track));
    EXPECT_EQ(tracks, savedTracks);
    const auto first = sequence->FindObjectByID(ids.first);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->LinkedObjectID(), ids.sound);
}

namespace {

/// The shown preview bars of a timeline as viewport rectangles.
std::vector<QRect> ShownBars(sequence::SequenceTimelineGpxView* timeline, sequence::SequenceModel& model)
{
    std::vector<QRect> bars;
    for (const auto& entry : model.Internal().timelineItems) {
        common::IndicatorGpxItem* bar = timeline->Indicator(entry.first);
        if (bar && bar->isVisible() && bar->scene() == timeline->scene())
            bars.push_back(bar->deviceTransform(timeline->viewportTransform()).mapRect(bar->boundingRect()).toRect());
    }
    return bars;
}

} // namespace

// The video with its sound dragged from the media bin over the real main window: over V1 of
// the timeline at frame 75 it shows a bar of its 100 frames from there on V1, over the sequence
// viewer one from the playhead on the last video track (V2); once the drag leaves either, no bar
// is left, the viewer shows the sequence and nothing was changed.
TEST(SequenceEditingEndToEnd, AMediaBinDragOverTheTimelineOrTheViewerShowsItsBarUntilItLeaves)
{
    zdtest::TempFolder folder;
    qvtl::QvID sequenceId = qvtl::QvID::Null();
    std::vector<qvtl::QvID> ids;
    qvtl::QvID soundId = qvtl::QvID::Null();
    const QString path = WriteToolsProject(folder, sequenceId, ids, soundId);
    PanelSession session;
    Editor& editor = session.editor;
    ASSERT_NO_FATAL_FAILURE(LoadIntoEditor(editor, path, session.opened));
    auto* panel = session.opened.panel;
    const auto model = session.opened.model;
    ASSERT_TRUE(model->Actions());
    ASSERT_TRUE(WaitForLoadedMedia(editor));
    viewer::OpenGLView* view = ShowSequenceInViewer(editor, session.opened.screen, sequenceId);
    ASSERT_TRUE(view);
    sequence::VideoTimelineGpxView* timeline = ActivatePanel(editor, panel);
    ASSERT_TRUE(timeline);
    ASSERT_TRUE(ScrollTimelinesToStart(panel->Content())) << "the timelines scrolled to the start";
    // Shift+S turns snapping off, so that the bar starts at the frame under the cursor.
    if (model->Actions()->SnappingAction()->isChecked())
        PressPanelKey(editor, timeline, panel->Content(), Qt::Key_S, Qt::ShiftModifier);
    ASSERT_FALSE(model->Actions()->SnappingAction()->isChecked());
    ASSERT_GE(timeline->ViewXOfFrame(1) - timeline->ViewXOfFrame(0), 2.0) << "frames must be told apart";

    const auto sequence = editor.Project()->Sequence();
    const auto first = sequence->FindObjectByID(ids.front());
    ASSERT_TRUE(first);
    const qvtl::QvID video = first->AssetInstance()->AssetID();
    QUndoStack& stack = *editor.Undo();
    const int base = stack.count();
    const auto rowOf = [&](std::size_t track) {
        sequence::SequenceTrackGpxItem* row = timeline->TrackRowItem(sequence->VideoTracks().at(track)->ID());
        EXPECT_TRUE(row);
        return row ? timeline->mapFromScene(row->sceneBoundingRect()).boundingRect() : QRect();
    };
    // One bar from `start` over the video's 100 frames on the row.
    const auto showsOneBar = [&](int start, std::size_t track, const char* what) {
        const std::vector<QRect> bars = ShownBars(timeline, *model);
        ASSERT_EQ(bars.size(), 1u) << what;
        const QRect row = rowOf(track);
        EXPECT_NEAR(bars[0].left(), timeline->ViewXOfFrame(start), 2.0) << what;
        EXPECT_NEAR(bars[0].right(), timeline->ViewXOfFrame(start + 100), 2.0) << what;
        const int middle = bars[0].center().y();
        EXPECT_TRUE(row.top() <= middle && middle <= row.bottom()) << what << ": the bar's row";
    };
    const auto nothingLeft = [&](const char* what) {
        EXPECT_TRUE(ShownBars(timeline, *model).empty()) << what;
        EXPECT_EQ(model->Internal().timelineItems.size(), 0u) << what;
        EXPECT_EQ(timeline->IndicatorCount(), 0) << what;
        EXPECT_EQ(model->DropPreview().mode, 10) << what;
        EXPECT_EQ(view->Proxy()->EditingViewerMode(), 1000) << what;
        EXPECT_EQ(stack.count(), base) << what;
        EXPECT_EQ(SpansOf(sequence->VideoTracks().at(0)), (Spanned{{0, 20}, {20, 50}, {50, 70}})) << what;
        EXPECT_EQ(SpansOf(sequence->VideoTracks().at(1)), (Spanned{{80, 90}})) << what;
    };
    nothingLeft("before the drags");

    // The video's row in the bin pressed and dragged by the real pointer: over V1 at frame 75,
    // past C's end, it shows the bar from 75 on V1; over the menu bar, which takes no drop,
    // nothing; over the viewer, with the playhead put at 92 by its keys before the drag, the bar
    // from 92 on V2, the last video track; over the menu bar again nothing; Escape ends the drag.
    ASSERT_TRUE(MovePlayheadTo(view, *model, 92)) << "the viewer's keys move the playhead to 92";
    media::MediaTreeWidget* bin = BinRowInSight(editor, session.opened.screen, video);
    ASSERT_TRUE(bin) << "the video's row in the bin";
    ASSERT_TRUE(timeline->isVisible() && view->isVisible()) << "the bin leaves the timeline and the viewer in sight";
    const QPoint overV1(int(std::lround(timeline->ViewXOfFrame(75))), rowOf(0).center().y());
    QWidget* menuBar = editor.window->Header()->menuBar;
    const QPoint aside = menuBar->mapToGlobal(QPoint(menuBar->width() - 20, menuBar->height() / 2));
    const auto oneBar = [&] { return ShownBars(timeline, *model).size() == 1; };
    const auto noBar = [&] { return ShownBars(timeline, *model).empty() && model->Internal().timelineItems.empty(); };
    zdtest::DragTour tour(
        editor.window.get(),
        {{timeline->viewport()->mapToGlobal(overV1), oneBar, [&] { showsOneBar(75, 0, "over the timeline"); }},
         {aside, noBar, [&] { nothingLeft("left the timeline"); }},
         {view->mapToGlobal(QPoint(view->width() / 2, view->height() / 2)), oneBar,
          [&] { showsOneBar(92, 1, "over the viewer"); }},
         {aside, noBar, [&] { nothingLeft("left the viewer"); }}});
    ASSERT_NO_FATAL_FAILURE(zdtest::DragBinRow(bin, video, tour));
    QTRY_VERIFY_WITH_TIMEOUT(tour.Ended(), 60000);
    EXPECT_EQ(tour.Seen(), 4u) << "the drag came to each of its places";
    QTRY_VERIFY_WITH_TIMEOUT(!QGuiApplication::mouseButtons(), 10000);
    nothingLeft("the drag ended");
}
