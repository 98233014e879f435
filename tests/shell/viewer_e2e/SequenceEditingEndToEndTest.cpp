// The editing sequence's clipboard and clip commands in the real main window, driven by right
// clicks and keys, with the sequence viewer showing each result: a saved sequence holds two
// clips of an FFmpeg-made 25 fps video (frame n reads red n, green 3n, blue 128) on one video
// track with a gap between them. "Paste Here", Del, Ctrl+V, "Ripple Delete Gap", Ctrl+Shift+D,
// "Slice" and Alt+Del are one undo step each; the viewer's pixels at the playhead show what
// each made, and undo brings back every former picture.

#include "ViewerE2EFixture.h"

#include "commands/AssetUtilities.h"
#include "common/DataType.h"
#include "engines/ledra/assets/AbstractMediaBackend.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/project/ProjectMetadata.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "projectio/MediaHandler.h"
#include "sequence/EditorSequenceWidget.h"
#include "sequence/SequenceActions.h"
#include "sequence/SequenceModel.h"
#include "sequence/timeline/SequenceTimelineGpxView.h"
#include "sequence/timeline/SequenceTrackGpxItem.h"
#include "sequence/timeline/TransitionGpxItem.h"
#include "shell/SequenceTimelinePanel.h"
#include "shell/WindowHeaderWidget.h"
#include "shell/docking/Tab.h"
#include "support/SentMouse.h"
#include "viewer/SequenceViewerPanelWidget.h"

#include <QAction>
#include <QClipboard>
#include <QMimeData>
#include <QProcess>
#include <QScrollBar>
#include <QTest>
#include <QUndoStack>

#include <array>
#include <cmath>
#include <functional>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

/// The edition whose layout places the sequence panel in the window, with its shortcut set.
constexpr int kEdition = 6000;

QString MakeVideo(const zdtest::TempFolder& folder)
{
    const QString path = folder.Path("edit25.mkv");
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=black:s=64x48:r=25:d=4", "-vf",
                  "format=gbrp,geq=r='mod(N\\,256)':g='mod(3*N\\,256)':b=128", "-c:v", "ffv1", path});
    EXPECT_TRUE(ffmpeg.waitForFinished(60000));
    EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    return path;
}

struct Ids {
    qvtl::QvID sequence = qvtl::QvID::Null();
    qvtl::QvID first = qvtl::QvID::Null();
    qvtl::QvID second = qvtl::QvID::Null();
    qvtl::QvID dissolve = qvtl::QvID::Null();
};

/// First clip 0 .. 20 from source frame 0; second clip 30 .. 60 from source frame 40, or, with
/// `dissolve`, 20 .. 50 with a cross dissolve of 10 frames centred on the cut (15 .. 25).
QString WriteProject(zdtest::TempFolder& folder, Ids& ids, bool dissolve = false)
{
    const QString video = MakeVideo(folder);
    zdtest::ExpectQtMessage noCoreProfile{QStringLiteral("An OpenGL Core Profile was requested")};
    Editor editor(false, kEdition);
    editor.window->NewProject();
    const auto project = editor.Project();
    const auto sequence = project->Sequence();
    auto& settings = sequence->Settings();
    settings.SetWidth(64);
    settings.SetHeight(48);
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(100);
    auto media = MediaAsset::Create(video.toStdWString());
    media->Open(std::make_shared<tso::media::QvMediaBackend>());
    EXPECT_FALSE(media->IsOffline());
    project->Assets().All().PushBack(media);
    const auto& track = sequence->VideoTracks().at(0);
    const auto place = [&](int start, int end, int instanceStart) {
        auto clip = AssetVisualObject::Create(media);
        clip->SetFrames(start, end);
        clip->AssetInstance()->SetInstanceStart(instanceStart);
        track->InsertObject(clip);
        common::AssetUtilities::AddAssetInstance(project->Assets(), clip->AssetInstance());
        return clip->ID();
    };
    ids.first = place(0, 20, 0);
    ids.second = dissolve ? place(20, 50, 40) : place(30, 60, 40);
    if (dissolve) {
        auto cross =
            Transition::Create(BuiltIn2DPluginQvID::CrossDissolvePluginID, Transition::VideoTransition, 10, -5);
        track->AddTransition(cross, sequence->FindObjectByID(ids.first), sequence->FindObjectByID(ids.second));
        ids.dissolve = cross->ID();
    }
    project->Metadata().SetIntegerValue(project->ID(), 11000, common::TypeSequence);
    project->Metadata().SetQvIDValue(project->ID(), 11001, sequence->ID());
    ids.sequence = sequence->ID();
    const QString path = folder.Path("editing.zavpx");
    EXPECT_TRUE(editor.window->SaveProjectToFile(path));
    return path;
}

/// The colour of source frame n of the video; -1 stands for no clip (no blue in the picture).
bool Shows(const QColor& colour, int source)
{
    if (source < 0)
        return colour.blue() < 40;
    return std::abs(colour.red() - source % 256) <= 3 && std::abs(colour.green() - (3 * source) % 256) <= 3
        && std::abs(colour.blue() - 128) <= 3;
}

/// The clips of the track as (start, end) pairs.
std::vector<std::pair<int, int>> Spans(const std::shared_ptr<VideoTrack>& track)
{
    std::vector<std::pair<int, int>> spans;
    for (const auto& clip : track->Objects())
        spans.emplace_back(int(clip->StartFrame()), int(clip->EndFrame()));
    return spans;
}

using Spanned = std::vector<std::pair<int, int>>;

/// The loaded project's screen, sequence panel and sequence model in the window.
struct EditorPanel {
    DazezovScreen* screen = nullptr;
    SequenceTimelinePanel* panel = nullptr;
    std::shared_ptr<sequence::SequenceModel> model;
};

/// Loads the project into the editor with its render services and media handler; the parts are
/// left null when the window lacks them.
void LoadIntoEditor(Editor& editor, const QString& path, EditorPanel& out)
{
    editor.document->SetMediaHandler(common::MediaHandler::Create());
    GiveRenderServices(editor);
    ASSERT_TRUE(editor.window->LoadProject(path, true, false));
    out.screen = editor.window->ExistingDazezovScreen();
    ASSERT_TRUE(out.screen);
    QApplication::setActiveWindow(editor.window.get());
    out.panel = dynamic_cast<SequenceTimelinePanel*>(out.screen->PanelManager().Panel(common::PanelTypeEditor));
    out.model =
        std::dynamic_pointer_cast<sequence::SequenceModel>(out.screen->PanelManager().Model(common::PanelTypeEditor));
}

/// Brings the sequence panel's tab to the front, as a click on it does, and gives its video
/// timeline once that shows; null without the tab.
sequence::VideoTimelineGpxView* FrontTimeline(Editor& editor, SequenceTimelinePanel* panel)
{
    Tab* editorTab = nullptr;
    for (Tab* tab : editor.window->findChildren<Tab*>())
        if (tab->Panel() == panel)
            editorTab = tab;
    if (!editorTab)
        return nullptr;
    QTest::mouseClick(editorTab, Qt::LeftButton);
    sequence::VideoTimelineGpxView* timeline = panel->Content()->VideoTimeline();
    if (timeline
        && !QTest::qWaitFor([&] { return timeline->isVisible() && timeline->viewport()->width() > 200; }, 10000))
        return nullptr;
    return timeline;
}

} // namespace

TEST(SequenceEditingEndToEnd, RightClicksAndKeysEditTheSequenceOneUndoStepEach)
{
    zdtest::TempFolder folder;
    Ids ids;
    const QString path = WriteProject(folder, ids);
    const auto backend = std::make_shared<tso::media::QvMediaBackend>();
    AbstractMediaBackend::SetDefault(backend);
    const std::shared_ptr<void> restore(nullptr, [](void*) { AbstractMediaBackend::SetDefault(nullptr); });
    // Mesa's software renderer offers no core profile to the panel of this layout that asks.
    zdtest::ExpectQtMessage noCoreProfile{QStringLiteral("An OpenGL Core Profile was requested")};
    Editor editor(false, kEdition);
    EditorPanel opened;
    ASSERT_NO_FATAL_FAILURE(LoadIntoEditor(editor, path, opened));
    DazezovScreen* screen = opened.screen;
    auto* panel = opened.panel;
    ASSERT_TRUE(panel && panel->Content());
    const auto model = opened.model;
    ASSERT_TRUE(model && model->Actions());
    const auto actions = model->Actions();
    ASSERT_TRUE(WaitForLoadedMedia(editor)) << "the project's media loads in the background once it is open";

    // Window > Controls, as a user lays the window out before editing.
    QAction* controlsEntry = WindowMenuEntry(editor.window->Header()->menuWindow, QStringLiteral("Controls"));
    ASSERT_TRUE(controlsEntry);
    controlsEntry->trigger();
    viewer::OpenGLView* view = ShowSequenceInViewer(editor, screen, ids.sequence);
    ASSERT_TRUE(view);
    // Beside the centre: a selected clip's anchor mark sits on it.
    const auto centre = [view] {
        return view->grabFramebuffer().pixelColor(view->width() / 2 + 12, view->height() / 2 + 9);
    };
    const auto shows = [&](int frame, int source, const char* what) {
        model->SetPlayheadFrame(frame, false);
        const bool shown = QTest::qWaitFor([&] { return Shows(centre(), source); }, 60000);
        const QColor c = centre();
        EXPECT_TRUE(shown) << what << ": frame " << frame << " reads " << c.red() << "," << c.green() << "," << c.blue()
                           << ", source frame " << source << " expected";
        return shown;
    };
    // The sequence panel takes the keys: the editing panel is the active one.
    editor.model->PostPanelChange(panel->ID(), WindowSystemModel::FieldActivePanel);
    panel->SetCurrent(true);
    panel->CurrentChanged(true);
    // The editor's tab brought to the front.
    sequence::VideoTimelineGpxView* timeline = FrontTimeline(editor, panel);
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
                    // The menu closes first; the entry runs from the event loop as a click would.
                    menu->close();
                    QTimer::singleShot(0, entry, &QAction::trigger);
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
    QWidget* content = panel->Content();
    const auto key = [&](int keyCode, Qt::KeyboardModifiers modifiers) {
        QApplication::setActiveWindow(editor.window.get());
        timeline->setFocus(Qt::OtherFocusReason);
        if (!timeline->hasFocus())
            content->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY_WITH_TIMEOUT(content->isAncestorOf(QApplication::focusWidget()), 15000);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(keyCode), modifiers);
        QCoreApplication::processEvents();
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
    model->SetPlayheadFrame(70, false);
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
    stack.undo();
    EXPECT_EQ(Spans(track), (Spanned{{0, 20}, {30, 60}, {70, 100}}));
    ASSERT_TRUE(shows(25, -1, "gap back"));
    stack.undo();
    ASSERT_TRUE(shows(75, -1, "paste undone"));
    stack.undo();
    ASSERT_TRUE(shows(65, 43, "removal undone"));
    stack.undo();
    ASSERT_TRUE(shows(65, -1, "paste here undone"));
    EXPECT_EQ(Spans(track), (Spanned{{0, 20}, {30, 60}}));

    // Ctrl+Shift+D slices the clicked clip at the playhead inside it; the clip stays selected and
    // the right piece goes on with the source where the left one stopped.
    clickClip(45);
    model->SetPlayheadFrame(40, false);
    ASSERT_TRUE(actions->SliceAction()->isEnabled());
    key(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE_WITH_TIMEOUT(stack.count(), base + 1, 15000);
    EXPECT_EQ(Spans(track), (Spanned{{0, 20}, {30, 40}, {40, 60}}));
    EXPECT_TRUE(model->Selection().value(common::TypeVisualClip).contains(ids.second));
    ASSERT_TRUE(shows(42, 52, "sliced by the key"));

    // "Slice" from the menu of the right piece, clicked first (a right click selects nothing),
    // with the playhead inside that piece.
    clickClip(45);
    model->SetPlayheadFrame(50, false);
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
    stack.undo();
    EXPECT_EQ(Spans(track), (Spanned{{0, 20}, {30, 40}, {40, 50}, {50, 60}}));
    ASSERT_TRUE(shows(45, 55, "ripple delete undone"));
    stack.undo();
    EXPECT_EQ(Spans(track), (Spanned{{0, 20}, {30, 40}, {40, 60}}));
    ASSERT_TRUE(shows(52, 62, "menu slice undone"));
    stack.undo();
    EXPECT_EQ(Spans(track), (Spanned{{0, 20}, {30, 60}}));
    ASSERT_TRUE(shows(42, 52, "key slice undone"));
    EXPECT_EQ(stack.index(), base);
}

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
    const auto backend = std::make_shared<tso::media::QvMediaBackend>();
    AbstractMediaBackend::SetDefault(backend);
    const std::shared_ptr<void> restore(nullptr, [](void*) { AbstractMediaBackend::SetDefault(nullptr); });
    zdtest::ExpectQtMessage noCoreProfile{QStringLiteral("An OpenGL Core Profile was requested")};
    Editor editor(false, kEdition);
    EditorPanel opened;
    ASSERT_NO_FATAL_FAILURE(LoadIntoEditor(editor, path, opened));
    auto* panel = opened.panel;
    ASSERT_TRUE(panel && panel->Content());
    const auto model = opened.model;
    ASSERT_TRUE(model);
    ASSERT_TRUE(WaitForLoadedMedia(editor));
    viewer::OpenGLView* view = ShowSequenceInViewer(editor, opened.screen, ids.sequence);
    ASSERT_TRUE(view);
    const auto centre = [view] { return view->grabFramebuffer().pixelColor(view->width() / 2, view->height() / 2); };
    const auto waitFor = [&](int frame, const std::function<bool(const QColor&)>& expected, const char* what) {
        model->SetPlayheadFrame(frame, false);
        const bool shown = QTest::qWaitFor([&] { return expected(centre()); }, 60000);
        const QColor c = centre();
        EXPECT_TRUE(shown) << what << ": frame " << frame << " reads " << c.red() << "," << c.green() << ","
                           << c.blue();
        return shown;
    };
    sequence::VideoTimelineGpxView* timeline = FrontTimeline(editor, panel);
    ASSERT_TRUE(timeline);
    timeline->horizontalScrollBar()->setValue(0);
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
    QWindow* window = editor.window->windowHandle();
    QTest::keyPress(window, Qt::Key_Shift, Qt::ShiftModifier);
    zdtest::SendDrag(timeline->viewport(), at, at - QPoint(pixels, 0), Qt::ShiftModifier);
    QTest::keyRelease(window, Qt::Key_Shift, Qt::NoModifier);
    ASSERT_EQ(stack.count(), base + 1);
    EXPECT_EQ(stack.text(base), QStringLiteral("Resize Transition"));
    EXPECT_EQ(transition->Length(), 7);
    EXPECT_EQ(transition->RelativeStartFrame(), -5);
    // Frame 23 is B's alone now; frame 21 mixes over the shorter dissolve.
    waitFor(
        23, [](const QColor& c) { return Shows(c, 43); }, "after the drag, past the dissolve");
    waitFor(
        21, [](const QColor& c) { return ShowsMix(c, 21, 15, 7, 21, 41); }, "after the drag, in the dissolve");

    stack.undo();
    EXPECT_EQ(transition->Length(), 10);
    waitFor(
        23, [](const QColor& c) { return ShowsMix(c, 23, 15, 10, 23, 43); }, "undone");
}
