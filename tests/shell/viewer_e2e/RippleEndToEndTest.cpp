// Timing edits of the editing sequence in the real main window, with the sequence viewer
// showing them: a saved sequence holds two clips of an FFmpeg-made 25 fps video (frame n reads red
// n, green 3n, blue 128) with a gap between them, on one video track, with the first one's sound
// linked on an audio track. Each edit is what a user does: a tool picked by its button or key and
// a clip's edge or body dragged in the timeline, a clip's menu and dialog typed into, a key on a
// clicked clip, a gap's menu, the trimmer's key and button. Each edit is one undo step; after each
// the viewer shows the source frames the edit asks for, and undo and redo bring back each picture.

#include "SequenceEditingFixture.h"
#include "WindowSteps.h"

#include "dialogs/SpeedDurationDialog.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "media/MediaTreeWidget.h"
#include "sequence/SequenceCommon.h"
#include "shell/TrimmerPanel.h"
#include "shell/WindowHeaderWidget.h"
#include "support/ModalDialogAnswer.h"
#include "support/ThisProgram.h"
#include "trimmer/TrimmerGraphicsView.h"
#include "trimmer/TrimmerWidget.h"

#include <QDateTime>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <cmath>

namespace {

/// The edited project the program started again opens, and its sequence's identifier.
const char kEditedVariable[] = "ZD_RIPPLE_REOPEN_PROJECT";
const char kSequenceVariable[] = "ZD_RIPPLE_REOPEN_SEQUENCE";

/// (sequence frame, source frame expected) pairs.
using Frames = std::vector<std::pair<int, int>>;

/// What the sequence shows after the last edit of the case that reopens it: the trimmer's overlay
/// over 5 .. 105 of the sliced, ripple-deleted, rolled, slipped, slid and inserted clips.
const Frames kOverlaid = {{4, 4}, {5, 0}, {104, 99}, {105, 95}, {109, 99}, {110, 10}, {122, 56}};

/// The source frame the sequence frame shows on a clip: the instance start counts in sequence
/// frames at the clip's speed; source and sequence share their rate.
int Expected(int frame, int clipStart, int instanceStart, double speed)
{
    return static_cast<int>(std::floor((instanceStart + (frame - clipStart)) * speed + 1e-9));
}

/// The bytes of a file.
QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Clicks the sequence panel's tool button `name` (its tool column), as a user picks a tool;
/// whether the button was there.
bool ClickToolButton(ClipEditWindow& window, const char* name)
{
    auto* button = window.session->opened.panel->Content()->findChild<QToolButton*>(QString::fromLatin1(name));
    if (!button || !button->isVisible())
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

/// The clip of the video track that covers `frame`.
std::shared_ptr<AbstractSequenceObject> ClipOn(ClipEditWindow& window, int frame)
{
    return window.Sequence()->VideoTracks().at(0)->Objects().FindOnFrame(frame);
}

/// The window of WriteProject with the first clip's sound, snapping turned off by its key so that
/// each drag lands on the frame the mouse reaches; frames far enough apart to be told apart.
void OpenWithSound(ClipEditWindow& window)
{
    ASSERT_TRUE(window.Open(false, true));
    ASSERT_TRUE(window.SnappingOff()) << "Shift+S turns snapping off";
    ASSERT_GE(window.timeline->ViewXOfFrame(1) - window.timeline->ViewXOfFrame(0), 6.0) << "frames must be told apart";
}

} // namespace

TEST(RippleEndToEnd, StartEdgeRippleAndSpeedShowTheirSourceFramesAndUndoStepByStep)
{
    ClipEditWindow window;
    ASSERT_NO_FATAL_FAILURE(OpenWithSound(window));
    Editor& editor = window.session->editor;
    const auto second = window.Sequence()->FindObjectByID(window.ids.second);
    ASSERT_TRUE(second);
    QUndoStack& stack = window.Stack();
    const int base = stack.count();
    const auto shows = [&](int frame, int source, const char* what) {
        EXPECT_TRUE(ShowsSourceAt(*window.model, window.view, frame, source, what));
    };
    shows(35, Expected(35, 30, 40, 1.0), "as saved");

    // The second clip clicked, the Ripple Edit Tool picked by its button and the clip's start edge
    // dragged 5 frames earlier: it keeps its start and shows 5 frames of its source earlier, its
    // end and what follows 5 frames later.
    window.Click(0, 45);
    ASSERT_TRUE(window.model->Selection().value(common::TypeVisualClip).contains(window.ids.second));
    ASSERT_TRUE(ClickToolButton(window, "toolButtonRipple")) << "the Ripple Edit Tool's button";
    ASSERT_EQ(window.model->TimelineTool(), sequence::SequenceCommon::RippleEditTool);
    window.DragInRow(0, 30, 3, -5);
    ASSERT_EQ(stack.count(), base + 1);
    EXPECT_EQ(stack.text(base), QStringLiteral("Ripple Edit Clips"));
    EXPECT_EQ(std::make_pair(int(second->StartFrame()), int(second->EndFrame())), std::make_pair(30, 65));
    EXPECT_EQ(second->AssetInstance()->InstanceStart(), 35);
    shows(35, Expected(35, 30, 35, 1.0), "rippled");

    // Speed 2x from the clip's menu, "200" typed into its dialog: the clip starts on the same
    // source frame and runs through it twice as fast.
    window.Key(Qt::Key_V, Qt::NoModifier);
    window.Click(0, 40);
    const bool answered = zdtest::AnswerModalDialog<common::SpeedDurationDialog>(
        [&](common::SpeedDurationDialog* dialog) {
            auto* speed = dialog->findChild<QDoubleSpinBox*>(QStringLiteral("spinBoxSpeed"));
            auto* ok = dialog->findChild<QToolButton*>(QStringLiteral("toolButtonOK"));
            ASSERT_TRUE(speed && ok);
            RetypeField(speed, QStringLiteral("200"));
            QTest::mouseClick(ok, Qt::LeftButton);
        },
        [&] { EXPECT_TRUE(window.Pick(0, 40, {QStringLiteral("Speed/Duration...")})); }, false);
    ASSERT_TRUE(answered) << "Speed/Duration... opens its dialog";
    ASSERT_EQ(stack.count(), base + 2);
    EXPECT_EQ(stack.text(base + 1), QStringLiteral("Edit Speed/Duration"));
    EXPECT_DOUBLE_EQ(second->Speed(), 2.0);
    EXPECT_EQ(second->AssetInstance()->InstanceStart(), 18);
    shows(35, Expected(35, 30, 18, 2.0), "at 2x");

    // Undo and redo, step by step.
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    shows(35, Expected(35, 30, 35, 1.0), "speed undone");
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    shows(35, Expected(35, 30, 40, 1.0), "ripple undone");
    ASSERT_TRUE(editor.RedoFromMenu()) << "Edit > Redo";
    shows(35, Expected(35, 30, 35, 1.0), "ripple redone");
    ASSERT_TRUE(editor.RedoFromMenu()) << "Edit > Redo";
    shows(35, Expected(35, 30, 18, 2.0), "speed redone");
}

// Slices, a ripple delete, a ripple delete of a gap, a roll, a slip, a slide, an insert and an
// overwrite of the saved sequence in the real window, each one undo step made as a user makes
// it: after each the viewer shows the source frames the edit asks for at frames on both sides of
// the cuts, undo and redo bring back each picture, and the edited project saved through File >
// Save As... and opened again through File > Open... by the program started anew shows the same
// frames and saves the same bytes again.
TEST(RippleEndToEnd, EachTimingEditShowsItsSourceFramesUndoesAndSurvivesAReopen)
{
    zdtest::TempFolder saved;
    const QString edited = saved.Path("edited.zavpx");
    // (sequence frame, source frame expected) after each step.
    std::vector<Frames> expected;
    qvtl::QvID sequenceId = qvtl::QvID::Null();
    // Its folder holds the video the reopened project reads.
    ClipEditWindow window;
    {
        ASSERT_NO_FATAL_FAILURE(OpenWithSound(window));
        Editor& editor = window.session->editor;
        DazezovScreen* screen = window.session->opened.screen;
        sequenceId = window.ids.sequence;
        // False at the first frame that does not show its source frame.
        const auto shows = [&](const Frames& frames, const std::string& what) {
            for (const auto& [frame, source] : frames)
                if (!ShowsSourceAt(*window.model, window.view, frame, source, what))
                    return false;
            return true;
        };
        const auto sequence = window.Sequence();
        const auto first = sequence->FindObjectByID(window.ids.first);
        const auto second = sequence->FindObjectByID(window.ids.second);
        ASSERT_TRUE(first && second);
        QUndoStack& stack = window.Stack();
        const int base = stack.count();
        const auto selected = [&] { return window.model->Selection().value(common::TypeVisualClip); };
        // A clip clicked with the Selection Tool (V), then the tool of `key` picked.
        const auto grab = [&](int frame, int key, Qt::KeyboardModifiers modifiers) {
            window.Key(Qt::Key_V, Qt::NoModifier);
            window.Click(0, frame);
            window.Key(key, modifiers);
        };

        expected.push_back({{10, 10}, {35, 45}, {50, 60}});
        ASSERT_TRUE(shows(expected.back(), "as saved"));

        // Sliced at 45 by Ctrl+Shift+D with the second clip clicked and the playhead moved there
        // by the viewer's keys: the piece goes on where the clip stops in the source.
        window.Click(0, 35);
        ASSERT_EQ(selected(), QList<qvtl::QvID>{window.ids.second});
        ASSERT_TRUE(window.MovePlayhead(45)) << "the viewer's keys move the playhead to 45";
        window.Key(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_EQ(stack.count(), base + 1);
        EXPECT_EQ(stack.text(base + 0), QStringLiteral("Slice Clip(s)"));
        EXPECT_EQ(second->EndFrame(), 45);
        const auto piece = ClipOn(window, 45);
        ASSERT_TRUE(piece && piece != second);
        EXPECT_EQ(piece->AssetInstance()->InstanceStart(), 55);
        expected.push_back({{35, 45}, {44, 54}, {45, 55}, {50, 60}});
        ASSERT_TRUE(shows(expected.back(), "sliced"));

        // The first half clicked and ripple-deleted by Alt+Del: the piece moves into its place.
        window.Click(0, 35);
        ASSERT_EQ(selected(), QList<qvtl::QvID>{window.ids.second});
        window.Key(Qt::Key_Delete, Qt::AltModifier);
        ASSERT_EQ(stack.count(), base + 2);
        EXPECT_EQ(stack.text(base + 1), QStringLiteral("Ripple Delete Clip(s)"));
        EXPECT_EQ(std::make_pair(int(piece->StartFrame()), int(piece->EndFrame())), std::make_pair(30, 45));
        expected.push_back({{19, 19}, {30, 55}, {35, 60}});
        ASSERT_TRUE(shows(expected.back(), "ripple-deleted"));

        // The gap between the clips closed from its own menu.
        ASSERT_TRUE(window.Pick(0, 25, {QStringLiteral("Ripple Delete Gap")})) << "the gap's menu";
        ASSERT_EQ(stack.count(), base + 3);
        EXPECT_EQ(stack.text(base + 2), QStringLiteral("Ripple Delete Gap"));
        EXPECT_EQ(std::make_pair(int(piece->StartFrame()), int(piece->EndFrame())), std::make_pair(20, 35));
        expected.push_back({{19, 19}, {20, 55}, {22, 57}});
        ASSERT_TRUE(shows(expected.back(), "gap closed"));

        // The Roll Edit Tool (E) and the cut dragged 4 frames later from just inside the first
        // clip's end: the first clip shows 4 more of its source, the piece 4 fewer from a later
        // start.
        grab(10, Qt::Key_E, Qt::NoModifier);
        ASSERT_EQ(window.model->TimelineTool(), sequence::SequenceCommon::RollEditTool);
        window.DragInRow(0, 20, -3, 4);
        ASSERT_EQ(stack.count(), base + 4);
        EXPECT_EQ(stack.text(base + 3), QStringLiteral("Rolling Edit Clips"));
        EXPECT_EQ(first->EndFrame(), 24);
        EXPECT_EQ(piece->StartFrame(), 24);
        EXPECT_EQ(piece->AssetInstance()->InstanceStart(), 59);
        expected.push_back({{22, 22}, {23, 23}, {24, 59}, {30, 65}});
        ASSERT_TRUE(shows(expected.back(), "rolled"));

        // The Slip Tool (Y) and the piece's body dragged 3 frames right: it shows its source 3
        // frames earlier in place.
        grab(29, Qt::Key_Y, Qt::NoModifier);
        ASSERT_EQ(window.model->TimelineTool(), sequence::SequenceCommon::SlipTool);
        window.DragInRow(0, 29.5, 0, 3);
        ASSERT_EQ(stack.count(), base + 5);
        EXPECT_EQ(stack.text(base + 4), QStringLiteral("Slip Clips"));
        EXPECT_EQ(std::make_pair(int(piece->StartFrame()), int(piece->EndFrame())), std::make_pair(24, 35));
        EXPECT_EQ(piece->AssetInstance()->InstanceStart(), 56);
        expected.push_back({{23, 23}, {24, 56}, {30, 62}});
        ASSERT_TRUE(shows(expected.back(), "slipped"));

        // Sliced again at 30 by a click of the Slice Tool, picked by its button; then the Slide
        // Tool (Shift+U) and the front half dragged 2 frames earlier between its neighbours: it
        // shows the same frames, the first clip 2 fewer, the tail 2 more from an earlier source.
        ASSERT_TRUE(ClickToolButton(window, "toolButtonSlice")) << "the Slice Tool's button";
        ASSERT_EQ(window.model->TimelineTool(), sequence::SequenceCommon::SliceTool);
        window.ClickInRow(0, 30.2);
        ASSERT_EQ(stack.count(), base + 6);
        EXPECT_EQ(stack.text(base + 5), QStringLiteral("Slice Clip"));
        EXPECT_EQ(piece->EndFrame(), 30);
        const auto tail = ClipOn(window, 30);
        ASSERT_TRUE(tail && tail != piece);
        EXPECT_EQ(tail->AssetInstance()->InstanceStart(), 62);
        expected.push_back({{27, 59}, {29, 61}, {30, 62}});
        ASSERT_TRUE(shows(expected.back(), "sliced again"));
        grab(27, Qt::Key_U, Qt::ShiftModifier);
        ASSERT_EQ(window.model->TimelineTool(), sequence::SequenceCommon::SlideTool);
        window.DragInRow(0, 27, 0, -2);
        ASSERT_EQ(stack.count(), base + 7);
        EXPECT_EQ(stack.text(base + 6), QStringLiteral("Slide Clips"));
        EXPECT_EQ(first->EndFrame(), 22);
        EXPECT_EQ(std::make_pair(int(piece->StartFrame()), int(piece->EndFrame())), std::make_pair(22, 28));
        EXPECT_EQ(std::make_pair(int(tail->StartFrame()), int(tail->EndFrame())), std::make_pair(28, 35));
        expected.push_back({{21, 21}, {22, 56}, {27, 61}, {28, 60}});
        ASSERT_TRUE(shows(expected.back(), "slid"));
        window.Key(Qt::Key_V, Qt::NoModifier);

        // The video's bin row clicked puts it in the trimmer; the sequence's playhead moved by the
        // viewer's keys, then the trimmer's tab clicked and its picture clicked for the keys.
        media::MediaTreeWidget* bin = BinRowInSight(editor, screen, window.ids.media);
        ASSERT_TRUE(bin) << "the bin shows the video's row";
        ASSERT_TRUE(zdtest::ClickBinRow(bin, window.ids.media));
        auto* trimmer = qobject_cast<TrimmerPanel*>(screen->PanelManager().Panel(common::PanelTypeTrimmer));
        ASSERT_TRUE(trimmer && trimmer->Content());
        trimmer::TrimmerWidget* trimmerWidget = trimmer->Content();
        const auto trimmerAfterPlayheadAt = [&](int frame) {
            window.view = ShowSequenceInViewer(editor, screen, sequenceId);
            ASSERT_TRUE(window.view) << "the sequence in the viewer";
            ASSERT_TRUE(window.MovePlayhead(frame)) << "the viewer's keys move the playhead to " << frame;
            QApplication::setActiveWindow(editor.window.get());
            ASSERT_TRUE(ClickPanelsTab(trimmer)) << "the trimmer's tab";
            QWidget* picture = trimmerWidget->View()->viewport();
            QTest::mouseClick(picture, Qt::LeftButton, Qt::NoModifier, picture->rect().center());
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return trimmerWidget->hasFocus() || trimmerWidget->isAncestorOf(QApplication::focusWidget()); },
                5000))
                << "the trimmer takes the keys";
        };
        const auto backToSequence = [&] {
            window.view = ShowSequenceInViewer(editor, screen, sequenceId);
            ASSERT_TRUE(window.view) << "the sequence in the viewer";
        };

        // "B" in the trimmer inserts the whole video at 10 (its 100 frames from source 0): the
        // first clip goes on after it, everything later 100 frames later.
        ASSERT_NO_FATAL_FAILURE(trimmerAfterPlayheadAt(10));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_B);
        ASSERT_EQ(stack.count(), base + 8);
        EXPECT_EQ(stack.text(base + 7), QStringLiteral("Insert Sequence Clip(s)"));
        EXPECT_EQ(first->EndFrame(), 10);
        EXPECT_EQ(std::make_pair(int(piece->StartFrame()), int(piece->EndFrame())), std::make_pair(122, 128));
        ASSERT_NO_FATAL_FAILURE(backToSequence());
        expected.push_back({{9, 9}, {10, 0}, {60, 50}, {109, 99}, {110, 10}, {121, 21}, {122, 56}});
        ASSERT_TRUE(shows(expected.back(), "inserted"));

        // The trimmer's Overlay button lays the video over 5 .. 105: what was there gives way,
        // the rest stays in place.
        ASSERT_NO_FATAL_FAILURE(trimmerAfterPlayheadAt(5));
        auto* overlay = trimmerWidget->findChild<QToolButton*>(QStringLiteral("toolButtonOverlay"));
        ASSERT_TRUE(overlay);
        QTest::mouseClick(overlay, Qt::LeftButton);
        ASSERT_EQ(stack.count(), base + 9);
        EXPECT_EQ(stack.text(base + 8), QStringLiteral("Overlay Sequence Clip(s)"));
        EXPECT_EQ(first->EndFrame(), 5);
        ASSERT_NO_FATAL_FAILURE(backToSequence());
        expected.push_back(kOverlaid);
        ASSERT_TRUE(shows(expected.back(), "overlaid"));

        for (int step = static_cast<int>(expected.size()) - 2; step >= 0; --step) {
            ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
            ASSERT_TRUE(shows(expected[std::size_t(step)], "undone to step " + std::to_string(step)));
        }
        for (std::size_t step = 1; step < expected.size(); ++step) {
            ASSERT_TRUE(editor.RedoFromMenu()) << "Edit > Redo";
            ASSERT_TRUE(shows(expected[step], "redone step " + std::to_string(step)));
        }
        ASSERT_TRUE(zdtest::SaveProjectFromTheFileMenu(editor, edited)) << "File > Save As...";
    }
    // The first window closes before the second opens.
    window.view = nullptr;
    window.timeline = nullptr;
    window.model.reset();
    window.session = nullptr;
    window.made.reset();

    // Opened again through File > Open... by this program started anew (the video stays in the
    // first window's folder); the restarted program's verdict and its test output.
    QProcess child;
    ASSERT_TRUE(zdtest::StartThisProgram(
        child, QStringLiteral("RippleEndToEnd.DISABLED_TheEditedSequenceReopens"),
        {{kEditedVariable, edited}, {kSequenceVariable, QString::fromStdString(sequenceId.ToStdString())}}))
        << "the program starts again";
    const bool ended = child.waitForFinished(180000);
    if (!ended) {
        child.kill();
        child.waitForFinished(10000);
    }
    const std::string output = (child.readAllStandardOutput() + "\n" + child.readAllStandardError()).toStdString();
    ASSERT_TRUE(ended) << "the restarted program did not end within 3 minutes; its output:\n" << output;
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(child.exitCode(), 0) << "the restarted program failed:\n" << output;
}

// The restarted program of the case above: the edited project opened through File > Open... in
// its main window shows the frames of the last edit, and File > Save writes the bytes it read.
TEST(RippleEndToEnd, DISABLED_TheEditedSequenceReopens)
{
    const QString edited = qEnvironmentVariable(kEditedVariable);
    const QByteArray sequenceText = qgetenv(kSequenceVariable);
    ASSERT_FALSE(edited.isEmpty() || sequenceText.isEmpty()) << "the project and its sequence are named";
    const qvtl::QvID sequenceId(sequenceText.constData());
    PanelSession reopened;
    reopened.editor.document->SetMediaHandler(common::MediaHandler::Create());
    GiveRenderServices(reopened.editor);
    ASSERT_TRUE(OpenProjectFromTheFileMenu(reopened.editor, edited)) << "File > Open...";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto project = reopened.editor.Project();
            return project && QString::fromStdWString(project->Filename()) == edited;
        },
        20000))
        << "the edited project opens";
    ASSERT_NO_FATAL_FAILURE(FindOpenedPanel(reopened.editor, reopened.opened));
    ASSERT_TRUE(WaitForLoadedMedia(reopened.editor));
    viewer::OpenGLView* view = ShowSequenceInViewer(reopened.editor, reopened.opened.screen, sequenceId);
    ASSERT_TRUE(view);
    for (const auto& [frame, source] : kOverlaid)
        EXPECT_TRUE(ShowsSourceAt(*reopened.opened.model, view, frame, source, "reopened"));
    // Saved again in its place by File > Save (the file names itself).
    const QList<QByteArray> savedLines = Bytes(edited).split('\n');
    const QDateTime written = QFileInfo(edited).lastModified();
    QTest::qWait(50);
    ASSERT_TRUE(reopened.editor.PickFromMenuBar(reopened.editor.window->Header()->menuFile,
                                                {reopened.editor.window->Header()->actionSave->text()}))
        << "File > Save";
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(edited).lastModified() > written; }, 10000))
        << "File > Save writes the file";
    const QList<QByteArray> againLines = Bytes(edited).split('\n');
    for (int i = 0; i < std::min(savedLines.size(), againLines.size()); ++i) {
        if (savedLines[i] != againLines[i]) {
            ADD_FAILURE() << "the reopened project saves what it read; line " << i + 1 << " was "
                          << savedLines[i].toStdString() << " and is " << againLines[i].toStdString();
            break;
        }
    }
    EXPECT_EQ(againLines.size(), savedLines.size());
}
