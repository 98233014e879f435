/*
 * Drives a whole main window through the Editor fixture and checks the project life cycle: new,
 * edit, save, load, autosave, crash recovery and closing. Modal dialogs block the call that opens
 * them, so each test arms its answer first, and a timer or helper then acts inside the dialog's
 * own event loop. Preferences are shared through KespUserPref, so a test writes the values it
 * relies on before the step that reads them. Most checks compare project IDs, window titles, the
 * undo stack's clean state and the autosave files on disk. One test starts this same program again
 * as a child process and kills it, to leave a real autosave behind.
 */
#include "shell/MainAppWindow.h"

#include "MainAppWindowFixture.h"

#include "common/CommandProcessor.h"
#include "common/KespSignals.h"
#include "common/ModelManager.h"
#include "common/SelectionChangedMsg.h"
#include "common/ShortcutsController.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "common/rows/TreeItem.h"
#include "common/settings/KespUserPref.h"
#include "composition/CompositionModel.h"
#include "dialogs/AutoSaveRecoveryDialog.h"
#include "dialogs/ProjectSettingsDialog.h"
#include "dialogs/RelinkFilesDialog.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "options/OptionsDialog.h"
#include "projectio/AutoSave.h"
#include "qvtl/QvID.h"
#include "resources/Resources.h"
#include "shell/AbstractPanel.h"
#include "shell/DazezovPanelManager.h"
#include "shell/DazezovScreen.h"
#include "shell/HomeScreen.h"
#include "shell/WindowHeaderWidget.h"
#include "shell/WindowMenu.h"
#include "shell/WindowSystemModel.h"
#include "shell/WorkspaceDialog.h"
#include "support/QtTestEnvironment.h"
#include "support/TempFolder.h"
#include "widgets/ModalAnswer.h"
#include "widgets/RecentProjectsMenu.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QUndoCommand>
#include <QUndoStack>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

using namespace kesp::ui;
using kesp::ui::common::KespUserPref;

namespace {

/// Picks a file in the next file dialog that shows modally; an empty path cancels it. The whole
/// path is typed into the dialog's file-name field, as a user may, so the folder the dialog
/// happens to show does not matter.
void AnswerNextFileDialog(const QString& path)
{
    // The timer is on the heap because this function returns before the dialog exists. It fires
    // later, from the event loop that the modal dialog runs.
    auto* timer = new QTimer;
    // The count is shared so that it lives as long as the connected lambda, whose captures cannot
    // be changed from its const call operator.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, path] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* name = dialog ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
        if (!dialog || !name || !dialog->isVisible()) {
            // Gives up on the 401st fruitless tick, about ten seconds at 25 ms, so that a watcher
            // whose dialog never came does not answer one opened much later. A message box shown
            // first only uses up ticks, since the cast to QFileDialog fails for it.
            if (++*tries > 400)
                timer->deleteLater();
            return;
        }
        // Stopped before the dialog is answered: answering can run further events, and another
        // tick would then answer twice. The deletion is deferred because the timer is still
        // emitting its signal here.
        timer->stop();
        timer->deleteLater();
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        // The text is set in one go, and the Return key then accepts the dialog through its normal
        // key handling, with its own checks of the name.
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
    });
    timer->start(25);
}

// Gives the bare names of the autosave files that HasFiles reports for the current preferences, in
// its order. An empty list means that there are none, so the call's own result is not needed.
QStringList AutoSaveFiles()
{
    QList<QFileInfo> files;
    common::AutoSave::HasFiles(files, 5000);
    QStringList names;
    for (const QFileInfo& file : files)
        names << file.fileName();
    return names;
}

} // namespace

// Screen type 0 is the home screen and 2 the effects screen; 1 and 7 stand for types without a
// screen, which give null rather than a fallback.
TEST(MainAppWindow, ScreenLookupMakesHomeAndEffectsScreensOnly)
{
    Editor editor;
    EXPECT_EQ(editor.model->CurrentScreen(), 0);
    EXPECT_TRUE(qobject_cast<HomeScreen*>(editor.CurrentScreen()));
    EXPECT_EQ(editor.window->GetScreen(1), nullptr);
    EXPECT_EQ(editor.window->GetScreen(7), nullptr);
    AbstractScreen* first = editor.window->GetScreen(2);
    ASSERT_TRUE(qobject_cast<DazezovScreen*>(first));
    // Asking twice must give the same object: the lookup makes the screen on first use and keeps
    // it.
    EXPECT_EQ(editor.window->GetScreen(2), first);
    editor.window->DestroyDazezovScreens();
    // ExistingDazezovScreen only looks, so it stays null after the destruction, while the
    // GetScreen call after it makes a new screen. The pointer in `first` must not be used from
    // here on.
    EXPECT_EQ(editor.window->ExistingDazezovScreen(), nullptr);
    EXPECT_TRUE(qobject_cast<DazezovScreen*>(editor.window->GetScreen(2)));
}

TEST(MainAppWindow, OtherScreenTypesChangeNothingAndTheEffectsScreenIsAddedOnce)
{
    Editor editor;
    ASSERT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    // Counted after File > New has brought up the effects screen, so an equal count further down
    // proves that no switch adds a page.
    const int pages = editor.window->ScreenStack()->count();
    QWidget* effects = editor.CurrentScreen();
    ASSERT_TRUE(qobject_cast<DazezovScreen*>(effects));
    // Type 1 has no screen, so the page on show must stay the effects screen.
    editor.model->SetCurrentScreen(1);
    EXPECT_EQ(editor.CurrentScreen(), effects);
    EXPECT_EQ(editor.window->ScreenStack()->count(), pages);
    editor.model->SetCurrentScreen(0);
    EXPECT_TRUE(qobject_cast<HomeScreen*>(editor.CurrentScreen()));
    editor.model->SetCurrentScreen(2);
    // The repeated switch covers choosing the screen that is already current.
    editor.model->SetCurrentScreen(2);
    EXPECT_EQ(editor.CurrentScreen(), effects);
    EXPECT_EQ(editor.window->ScreenStack()->count(), pages);
}

TEST(MainAppWindow, NewProjectTakesTheEditorDefaultsAndMakesTheRenderManagerOnce)
{
    // The length is a time code, and File > New turns it into frames with the frame rate
    // preference: 10 seconds at 25 frames a second give 250.
    KespUserPref::SetValue("Options", "EditorSequenceLength", "00:00:10:00");
    KespUserPref::SetValue("Editor", "FrameRate", 25);
    KespUserPref::SetValue("Editor", "Width", 1280);
    KespUserPref::SetValue("Editor", "Height", 720);
    Editor editor;
    ASSERT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    auto project = editor.Project();
    ASSERT_TRUE(project);
    const auto& sequence = project->Sequence();
    EXPECT_EQ(sequence->Settings().FrameCount(), 250);
    // The out point equals the frame count, not the last frame's index: 0 to 250 spans all 250
    // frames.
    EXPECT_EQ(sequence->OutPoint(), 250);
    EXPECT_EQ(sequence->InPoint(), 0);
    EXPECT_EQ(sequence->Settings().Width(), 1280);
    EXPECT_EQ(sequence->Settings().Height(), 720);
    EXPECT_EQ(QString::fromStdWString(sequence->Name()), "Editor");
    EXPECT_EQ(QString::fromStdWString(sequence->AudioMasterTrack()->Name()), "Master");
    EXPECT_EQ(QString::fromStdWString(sequence->VideoTracks().front()->Name()), "Video 1");
    EXPECT_EQ(QString::fromStdWString(sequence->AudioTracks().front()->Name()), "Audio 1");
    EXPECT_EQ(editor.model->CurrentScreen(), 2);
    EXPECT_TRUE(qobject_cast<DazezovScreen*>(editor.CurrentScreen()));
    // The [*] is Qt's placeholder for the modified mark. windowTitle() returns it unreplaced, so
    // this text is the same whether or not the window is modified.
    EXPECT_EQ(editor.window->windowTitle(), "Untitled Project[*] - Zavora Dazezov");
    // The header has no such placeholder: its star is part of the title text, and a project that
    // was never saved shows it from the start.
    EXPECT_EQ(editor.window->Header()->Title(), "Untitled Project*");
    EXPECT_TRUE(editor.window->AutoSaveTimer().isActive());

    const auto renderManager = editor.document->RenderManager();
    ASSERT_TRUE(renderManager);
    // The first project has no edits, so no answer to a save question is armed for this second
    // File > New.
    ASSERT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    EXPECT_NE(editor.Project(), project);
    // The render manager belongs to the document and outlives a change of project; a second one
    // per project would break this equality.
    EXPECT_EQ(editor.document->RenderManager(), renderManager);
}

TEST(MainAppWindow, AnUnreadableSequenceLengthGivesTheDefaultFiveMinutes)
{
    // The preference reader replaces a text that is no time code by its default, 00:05:00:00.
    KespUserPref::SetValue("Options", "EditorSequenceLength", "ten seconds");
    KespUserPref::SetValue("Editor", "FrameRate", 25);
    Editor editor;
    ASSERT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    // Five minutes are 300 seconds, and 300 times 25 frames gives 7500.
    EXPECT_EQ(editor.Project()->Sequence()->Settings().FrameCount(), 7500);
    EXPECT_EQ(editor.Project()->Sequence()->OutPoint(), 7500);
}

TEST(MainAppWindow, ModifiedMarkFollowsTheUndoStackAndTheHeaderKeepsItsStar)
{
    Editor editor;
    ASSERT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    const QString path = editor.folder.Path("mark.zavpx");
    // Saving marks the undo stack's present position as clean, which is the point that the undo
    // below returns to.
    ASSERT_TRUE(editor.window->SaveProjectToFile(path));
    EXPECT_FALSE(editor.window->isWindowModified());
    EXPECT_EQ(editor.window->Header()->Title(), "mark.zavpx");
    EXPECT_EQ(editor.window->windowTitle(), "mark.zavpx[*] - Zavora Dazezov");
    EXPECT_EQ(editor.window->windowFilePath(), QFileInfo(path).absoluteFilePath());

    editor.Edit();
    EXPECT_TRUE(editor.window->isWindowModified());
    EXPECT_EQ(editor.window->Header()->Title(), "mark.zavpx*");
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    // One edit and one undo lead back to the saved position, so the window's mark goes by itself.
    EXPECT_FALSE(editor.window->isWindowModified());
    // The header's title is not recomputed on undo, so its star stays although the window no
    // longer counts as modified.
    EXPECT_EQ(editor.window->Header()->Title(), "mark.zavpx*");

    // A project whose file has gone counts as modified even with a clean stack.
    ASSERT_TRUE(QFile::remove(path));
    // The check looks at the disk as well as at the undo stack, so that closing offers to save a
    // project whose only copy was deleted.
    EXPECT_TRUE(editor.window->IsProjectModified());
}

TEST(MainAppWindow, NewEditSaveCloseAndOpenOnRealFiles)
{
    // The folder is static so that it outlives the first Editor: the second one must find the file
    // that the first one wrote.
    const QString path = [] {
        static zdtest::TempFolder keep;
        return keep.Path("film.zavpx");
    }();
    // Declared outside the block so that the ID of the project made there can be compared with the
    // one read back from the file.
    qvtl::QvID id = qvtl::QvID::Null();
    {
        Editor editor;
        ASSERT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
        id = editor.Project()->ID();
        editor.Edit();
        // The close asks; Cancel keeps the window, the timer and stores no layout.
        KespUserPref::SetValue("MainWindow", "EditDazezovLayout", QString());
        QString text;
        // Armed before close(), which does not return until the message box has been answered.
        zdtest::AnswerNextMessageBox(QMessageBox::Cancel, &text);
        EXPECT_FALSE(editor.window->close());
        EXPECT_EQ(text, "The project has been modified.\n\nDo you want to save your changes?");
        EXPECT_TRUE(editor.window->AutoSaveTimer().isActive());
        // The layout was emptied just before, so a text here would mean that a cancelled close had
        // already stored it.
        EXPECT_TRUE(KespUserPref::Value("MainWindow", "EditDazezovLayout").toString().isEmpty());

        // Save answers the question; the file dialog gets a name without the extension.
        KespUserPref::SetValue("RecentFolders", "Project", QFileInfo(path).absolutePath());
        // Two answers are armed for one close: the message box comes first, and the file dialog's
        // watcher keeps ticking until its own dialog appears.
        zdtest::AnswerNextMessageBox(QMessageBox::Save);
        AnswerNextFileDialog(QFileInfo(path).absolutePath() + "/film");
        EXPECT_TRUE(editor.window->close());
        // The typed name was "film" and the file is "film.zavpx", so saving adds the extension
        // itself.
        EXPECT_TRUE(QFileInfo::exists(path));
        EXPECT_TRUE(editor.Undo()->isClean());
        EXPECT_FALSE(editor.window->AutoSaveTimer().isActive());
        const QString layout = KespUserPref::Value("MainWindow", "EditDazezovLayout").toString();
        EXPECT_FALSE(layout.isEmpty());
        // Type 64 marks the composite shot panels in the stored layout, which are left out of it.
        EXPECT_FALSE(layout.contains("Type=\"64\""));
    }
    Editor editor;
    ASSERT_TRUE(editor.window->LoadProject(path, true, false));
    ASSERT_TRUE(editor.Project());
    // The ID is stored in the file and not made anew on loading; autosaves are matched to their
    // project by it.
    EXPECT_EQ(editor.Project()->ID(), id);
    EXPECT_EQ(QString::fromStdWString(editor.Project()->Filename()), QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(editor.window->Header()->Title(), "film.zavpx");
    EXPECT_EQ(editor.window->windowTitle(), "film.zavpx[*] - Zavora Dazezov");
    EXPECT_EQ(editor.model->CurrentScreen(), 2);
    // Whatever loading changes in the project must not go through as an edit, or each opened file
    // would ask to be saved.
    EXPECT_FALSE(editor.window->isWindowModified());
    const auto recent = KespUserPref::RecentProjects();
    ASSERT_FALSE(recent.isEmpty());
}

// A failed load must leave the open project and its autosave timer as they were, so the present
// project may be given up only after the new one has been read.
TEST(MainAppWindow, ABadFileGivesTheLoadersTextAndKeepsTheOpenProject)
{
    Editor editor;
    ASSERT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    const auto open = editor.Project();
    const QString broken = editor.folder.Path("broken.zavpx");
    {
        // The inner block closes the file, and so flushes it, before the window reads it.
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Neither element is closed, so the XML is cut short and the parser must fail.
        file.write("<ZavoraDazezovProject Version=\"0\"><Project>");
    }
    QString text;
    zdtest::AnswerNextMessageBox(QMessageBox::Ok, &text);
    EXPECT_FALSE(editor.window->LoadProject(broken, true, false));
    EXPECT_FALSE(text.isEmpty());
    // Only the file's name is looked for, because the rest of the text comes from the loader.
    EXPECT_TRUE(text.contains("broken.zavpx")) << text.toStdString();
    EXPECT_EQ(editor.Project(), open);
    EXPECT_TRUE(editor.window->AutoSaveTimer().isActive());

    // A project file that is not there says so, with its path.
    const QString gone = editor.folder.Path("gone.zavpx");
    // The same `text` is filled again, so the comparison below also proves that a second message
    // was shown.
    zdtest::AnswerNextMessageBox(QMessageBox::Ok, &text);
    EXPECT_FALSE(editor.window->LoadProject(gone, true, false));
    EXPECT_EQ(text, "Zavora Dazezov cannot find the file:\n\n" + QDir::toNativeSeparators(gone));
    EXPECT_EQ(editor.Project(), open);

    // Not a project file: nothing happens and nothing is shown.
    const QString other = editor.folder.Path("notes.txt");
    // The temporary QFile creates an empty file and closes it at the end of the statement. The
    // file exists, so the refusal comes from its name and not from the message about a file that
    // cannot be found.
    QFile(other).open(QIODevice::WriteOnly);
    EXPECT_FALSE(editor.window->LoadProject(other, true, false));
    EXPECT_EQ(editor.Project(), open);
}

// Checks what the Save As dialog offers before the user types anything, and then cancels it, so no
// file is written.
TEST(MainAppWindow, SaveAsProposesTheProjectsNameInTheProjectFolder)
{
    // The last row shows that a project name which already ends in the extension does not get it
    // twice.
    const struct {
        const char* name;
        const char* projectName;
        const char* proposed;
    } rows[] = {
        {"untitled", "", "Untitled Project.zavpx"},
        {"named", "Harbour Night", "Harbour Night.zavpx"},
        {"named after a file", "Harbour Night.zavpx", "Harbour Night.zavpx"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Editor editor;
        ASSERT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
        editor.Project()->SetName(QString(row.projectName).toStdWString());
        const QString folder = editor.folder.Path("Projects");
        // The folder has to exist, since a file dialog cannot show one that does not.
        QDir().mkpath(folder);
        KespUserPref::SetValue("RecentFolders", "Project", folder);
        QString proposed;
        QString shown;
        auto* timer = new QTimer;
        // Picking the menu entry blocks while the dialog is open, so its fields can only be read
        // from a timer that runs inside the dialog's event loop. Rejecting it lets the pick
        // return.
        QObject::connect(timer, &QTimer::timeout, [timer, &proposed, &shown] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            auto* name = dialog ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
            if (!dialog || !name || !dialog->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            proposed = name->text();
            shown = dialog->directory().absolutePath();
            dialog->reject();
        });
        timer->start(25);
        // By the time this returns the dialog has been read and rejected, so `proposed` and
        // `shown` are filled for the checks below.
        EXPECT_TRUE(
            editor.PickFromMenuBar(editor.window->Header()->menuFile, {editor.window->Header()->actionSaveAs->text()}))
            << "File > Save As...";
        EXPECT_EQ(proposed, QString(row.proposed));
        EXPECT_EQ(shown, QDir(folder).absolutePath());
    }
}

TEST(MainAppWindow, AFailedSaveSaysWhereAndKeepsTheProjectModified)
{
    Editor editor;
    ASSERT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    editor.Edit();
    // The parent folders are never made, so the file cannot be opened for writing.
    const QString path = editor.folder.Path("missing/folder/x.zavpx");
    QString text;
    zdtest::AnswerNextMessageBox(QMessageBox::Ok, &text);
    EXPECT_FALSE(editor.window->SaveProjectToFile(path));
    EXPECT_EQ(text, "Could not save the project to:\n\n" + path);
    // The stack may be marked clean only after a successful write; otherwise the window could
    // close without a question and lose the edit.
    EXPECT_FALSE(editor.Undo()->isClean());
    EXPECT_TRUE(editor.window->isWindowModified());
}

// An autosave is due only when something changed since the last one. AutoSaveNow is called
// directly, in place of waiting for the timer.
TEST(MainAppWindow, AutosaveOnlyAfterAChangeAndOncePerChange)
{
    Editor editor;
    ASSERT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    // Without any edit the call returns without writing, even though the project has never been
    // saved.
    editor.window->AutoSaveNow();
    EXPECT_TRUE(AutoSaveFiles().isEmpty());
    editor.Edit();
    editor.window->AutoSaveNow();
    editor.window->AutoSaveNow();
    editor.window->AutoSaveNow();
    const QStringList once = AutoSaveFiles();
    // Three calls after one edit give one file, because the first one marks the change as
    // autosaved.
    ASSERT_EQ(once.size(), 1);
    // The file name starts with the project's ID, which is how recovery groups files by project.
    // Case is ignored because the two texts may differ in it.
    EXPECT_TRUE(
        once.front().startsWith(QString::fromStdString(editor.Project()->ID().ToStdString()), Qt::CaseInsensitive));
    EXPECT_TRUE(once.front().endsWith(".zavpx.autosave1")) << once.front().toStdString();
    editor.Edit();
    editor.window->AutoSaveNow();
    // The second change gets a file with the next number; the first file is not overwritten.
    EXPECT_EQ(AutoSaveFiles().size(), 2);

    // A save removes them; Discard removes the later ones too.
    ASSERT_TRUE(editor.window->SaveProjectToFile(editor.folder.Path("a.zavpx")));
    EXPECT_TRUE(AutoSaveFiles().isEmpty());
    editor.Edit();
    editor.window->AutoSaveNow();
    // The count is 1 and not 3, because the save above removed the first two.
    EXPECT_EQ(AutoSaveFiles().size(), 1);
    zdtest::AnswerNextMessageBox(QMessageBox::Discard);
    EXPECT_TRUE(editor.window->MaybeSaveChanges());
    EXPECT_TRUE(AutoSaveFiles().isEmpty());
}

// Follows one streak of failures through its whole course: a warning, silence on the next failure,
// a message on recovery, and a fresh warning for a new streak.
TEST(MainAppWindow, AnUnusableAutosaveFolderWritesNothingAndRetries)
{
    Editor editor;
    ASSERT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    // A folder where the next autosave file should go: the write fails.
    const QFileInfo next = common::AutoSave::LatestFile(editor.Project()->ID(), 5000);
    const QString folder = QDir::toNativeSeparators(next.absolutePath());
    // A directory with the file's own name makes the write fail whatever rights the user has,
    // which a read-only folder would not do for an administrator.
    ASSERT_TRUE(QDir().mkpath(next.absoluteFilePath()));
    editor.Edit();
    editor.window->AutoSaveNow();
    // The change must stay marked as not autosaved, since that is what makes the next tick try
    // again.
    EXPECT_FALSE(editor.window->AutoSavedSinceChange());
    EXPECT_TRUE(editor.Project());
    EXPECT_TRUE(AutoSaveFiles().isEmpty());
    // The user is told once, without being stopped, however many ticks fail.
    QPointer<QMessageBox> failed = editor.window->AutoSaveNotice();
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->isVisible());
    // A modal warning would interrupt the user's work each time the timer fired.
    EXPECT_FALSE(failed->isModal());
    EXPECT_EQ(failed->icon(), QMessageBox::Warning);
    EXPECT_TRUE(failed->text().startsWith("The project could not be autosaved to " + folder + ": "))
        << failed->text().toStdString();
    // The text is longer than its fixed beginning, so a reason for the failure follows the colon.
    EXPECT_GT(failed->text().size(), ("The project could not be autosaved to " + folder + ": ").size());
    editor.window->AutoSaveNow();
    // The same box as before: a second failure in one streak neither replaces the warning nor adds
    // another.
    EXPECT_EQ(editor.window->AutoSaveNotice(), failed.data());

    // The next tick tries again, without a further change, and tells that it worked.
    ASSERT_TRUE(QDir().rmdir(next.absoluteFilePath()));
    editor.window->AutoSaveNow();
    EXPECT_TRUE(editor.window->AutoSavedSinceChange());
    EXPECT_EQ(AutoSaveFiles().size(), 1);
    // Objects given to deleteLater go only when deferred deletions are handled. No event loop runs
    // here, so they are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(failed.isNull()) << "the failure's message goes";
    ASSERT_TRUE(editor.window->AutoSaveNotice());
    EXPECT_EQ(editor.window->AutoSaveNotice()->text(), "The project is autosaved to " + folder + " again.");

    // A new streak is told again.
    const QFileInfo blocked = common::AutoSave::LatestFile(editor.Project()->ID(), 5000);
    ASSERT_TRUE(QDir().mkpath(blocked.absoluteFilePath()));
    editor.Edit();
    editor.window->AutoSaveNow();
    ASSERT_TRUE(editor.window->AutoSaveNotice());
    EXPECT_TRUE(editor.window->AutoSaveNotice()->text().startsWith("The project could not be autosaved to " + folder))
        << editor.window->AutoSaveNotice()->text().toStdString();
    // The box is not modal and would otherwise stay open after the checks.
    editor.window->AutoSaveNotice()->close();
}

// The window acts on the signal hub's project and screen messages, which come from outside the
// window's own menus (the online pages' script bridge, the home screen's recent list).
TEST(MainAppWindowSignalHub, NewOpenAndScreenMessagesActOnTheWindow)
{
    Editor editor;
    // No event loop runs between the signal and the checks, so the window has to act before emit
    // returns.
    emit editor.document->Signals()->CreateNewProject();
    ASSERT_TRUE(editor.Project());
    const QString path = editor.folder.Path("hub.zavpx");
    ASSERT_TRUE(editor.window->SaveProjectToFile(path));
    const auto id = editor.Project()->ID();
    // The project was saved just before, so nothing is unsaved and no question is expected.
    emit editor.document->Signals()->CreateNewProject();
    EXPECT_NE(editor.Project()->ID(), id);
    emit editor.document->Signals()->OpenProject(path);
    // The ID is the saved project's again, so the file was really opened and the second project
    // replaced.
    EXPECT_EQ(editor.Project()->ID(), id);
    EXPECT_EQ(editor.model->CurrentScreen(), kesp::ui::WindowSystemModel::ScreenDazezov);
    emit editor.document->Signals()->ChangeScreen(kesp::ui::WindowSystemModel::ScreenHome);
    EXPECT_EQ(editor.model->CurrentScreen(), kesp::ui::WindowSystemModel::ScreenHome);
}

// The user's road back to a saved project: File > Open Recent, whose first entry is the file
// saved last.
TEST(MainAppWindow, FileOpenRecentOpensTheProjectSavedLast)
{
    Editor editor;
    ASSERT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    const QString path = editor.folder.Path("recent.zavpx");
    ASSERT_TRUE(editor.window->SaveProjectToFile(path));
    const auto id = editor.Project()->ID();
    // Another project has to be open first; otherwise the ID check at the end would hold even if
    // the menu entry did nothing.
    ASSERT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    EXPECT_NE(editor.Project()->ID(), id);
    QMenu* recent = editor.window->Header()->menuOpenRecent;
    ASSERT_FALSE(recent->actions().isEmpty());
    // The full path is in the tool tip, so that is where the file is identified; the entry's text
    // serves only to pick it.
    EXPECT_EQ(recent->actions().first()->toolTip(), QFileInfo(path).absoluteFilePath());
    // The list is the way through the menus: the submenu's title, then the text of its first
    // entry.
    EXPECT_TRUE(
        editor.PickFromMenuBar(editor.window->Header()->menuFile, {recent->title(), recent->actions().first()->text()}))
        << "File > Open Recent";
    EXPECT_EQ(editor.Project()->ID(), id);
}

TEST(MainAppWindow, AutosavesLeftBehindAreOfferedAndOpenAsARecoveredProject)
{
    // Owned by the test and not by an Editor, so the files survive the first window and can be
    // found by the second.
    zdtest::TempFolder autosaves;
    qvtl::QvID id = qvtl::QvID::Null();
    {
        Editor editor;
        KespUserPref::SetValue("Options", "AutoSavePath", autosaves.Path());
        ASSERT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
        id = editor.Project()->ID();
        editor.Edit();
        editor.window->AutoSaveNow();
        editor.Edit();
        editor.window->AutoSaveNow();
        // The window goes without any question, as after a crash: the autosaves stay.
    }
    Editor editor;
    // The second window must look in the folder that the first one wrote to, and so this is set
    // before anything lists the autosaves.
    KespUserPref::SetValue("Options", "AutoSavePath", autosaves.Path());
    ASSERT_EQ(AutoSaveFiles().size(), 2);
    ASSERT_TRUE(editor.window->RefreshRecoveryList());
    common::AutoSaveRecoveryDialog* dialog = editor.window->RecoveryDialog();
    ASSERT_TRUE(dialog);
    QTreeWidget* tree = dialog->Tree();
    // Both files carry the same project ID, so they share one top-level row and appear as its two
    // children.
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* project = tree->topLevelItem(0);
    EXPECT_EQ(project->text(0), "Untitled Project");
    ASSERT_EQ(project->childCount(), 2);
    // Newest first.
    EXPECT_TRUE(common::AutoSaveRecoveryDialog::PathOf(project).endsWith(".autosave2"));
    // Nothing is selected yet, and the button needs a row to act on.
    EXPECT_FALSE(dialog->OpenButton()->isEnabled());

    editor.window->ShowRecoveryDialog();
    // The project's row is selected, not one of its files. The path behind that row is the newest
    // autosave, so that is the one that opens.
    project->setSelected(true);
    EXPECT_TRUE(dialog->OpenButton()->isEnabled());
    dialog->OpenButton()->click();
    ASSERT_TRUE(editor.Project());
    EXPECT_EQ(editor.Project()->ID(), id);
    // A recovered project has no file name, so the first save asks for one and does not write over
    // an autosave.
    EXPECT_TRUE(editor.Project()->Filename().empty());
    EXPECT_TRUE(editor.window->windowFilePath().isEmpty());
    // This flag is what keeps the files through the Discard below, whereas discarding an ordinary
    // project deletes its autosaves.
    EXPECT_TRUE(editor.window->KeepAutoSaves());
    EXPECT_EQ(editor.window->Header()->Title(), "Recovered Untitled Project");

    // Discarding the recovered project keeps its autosaves.
    editor.Edit();
    zdtest::AnswerNextMessageBox(QMessageBox::Discard);
    EXPECT_TRUE(editor.window->MaybeSaveChanges());
    EXPECT_EQ(AutoSaveFiles().size(), 2);

    // Deleting the project's entry deletes its files and closes the dialog.
    ASSERT_TRUE(editor.window->RefreshRecoveryList());
    editor.window->ShowRecoveryDialog();
    // The row is fetched again from the tree, because refreshing the list may have replaced the
    // items; the earlier `project` pointer is not used here.
    tree->topLevelItem(0)->setSelected(true);
    dialog->DeleteButton()->click();
    EXPECT_TRUE(AutoSaveFiles().isEmpty());
    EXPECT_FALSE(dialog->isVisible());
}

TEST(MainAppWindow, SavingARecoveredFileCopiesItAndDeletesAllOfItsAutosaves)
{
    Editor editor;
    ASSERT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    editor.Edit();
    editor.window->AutoSaveNow();
    editor.Edit();
    editor.window->AutoSaveNow();
    ASSERT_TRUE(editor.window->RefreshRecoveryList());
    common::AutoSaveRecoveryDialog* dialog = editor.window->RecoveryDialog();
    editor.window->ShowRecoveryDialog();
    dialog->Tree()->topLevelItem(0)->setSelected(true);
    const QString target = editor.folder.Path("kept.zavpx");
    // The button opens the file dialog and blocks in it, so the answer must be waiting before the
    // click.
    AnswerNextFileDialog(target);
    dialog->SaveButton()->click();
    EXPECT_TRUE(QFileInfo::exists(target));
    // Two autosaves were written and only one was copied, so the older one is deleted too.
    EXPECT_TRUE(AutoSaveFiles().isEmpty());
    EXPECT_FALSE(dialog->isVisible());
}

// Checks that shortcuts, commands and tool bar buttons all lead to the same actions, first without
// and then with an effects screen.
TEST(MainAppWindow, WindowCommandsShortcutsAndQuickActions)
{
    Editor editor;
    auto shortcuts = editor.document->ShortcutsController();
    const struct {
        quint32 id;
        QAction* action;
    } registered[] = {
        {6000, editor.window->actionHome},
        {6003, editor.window->actionEdit},
        {55, editor.window->actionCloseActivePanel},
        {56, editor.window->actionCloseAllCompPanels},
    };
    // Each command is registered under its number with a null ID, and the lookup must return the
    // window's own action object, not a copy.
    for (const auto& row : registered)
        EXPECT_EQ(shortcuts->FindAction(row.id, qvtl::QvID::Null()), row.action) << row.id;

    // Without an effects screen the commands do nothing and the Window menu is disabled.
    editor.window->TogglePanel(common::PanelTypeHistory);
    editor.window->CloseAllCompositionPanels();
    editor.window->UpdateWindowMenu();
    EXPECT_FALSE(editor.window->Header()->menuWindow->isEnabled());

    ASSERT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    DazezovScreen* screen = editor.window->ExistingDazezovScreen();
    ASSERT_TRUE(screen);
    // The starting state depends on the layout, so it is read and not assumed. One toggle must
    // reverse it and a second restore it.
    const bool historyOpen = screen->PanelManager().Contains(common::PanelTypeHistory);
    editor.window->TogglePanel(common::PanelTypeHistory);
    EXPECT_NE(screen->PanelManager().Contains(common::PanelTypeHistory), historyOpen);
    editor.window->TogglePanel(common::PanelTypeHistory);
    EXPECT_EQ(screen->PanelManager().Contains(common::PanelTypeHistory), historyOpen);
    editor.window->UpdateWindowMenu();
    EXPECT_TRUE(editor.window->Header()->menuWindow->isEnabled());

    // The quick actions are twins of the header's actions and follow their enabled state.
    const QList<QAction*> twins = editor.window->toolBar->actions();
    ASSERT_EQ(twins.size(), 9);
    // The twins are reached by position, so a change in the tool bar's order changes this index;
    // the comparison of texts confirms that it is Undo.
    QAction* undoTwin = twins.at(7);
    EXPECT_EQ(undoTwin->text(), editor.window->Header()->actionUndo->text());
    EXPECT_FALSE(undoTwin->isEnabled());
    editor.Edit();
    EXPECT_TRUE(editor.window->Header()->actionUndo->isEnabled());
    EXPECT_TRUE(undoTwin->isEnabled());
    // Its button on the tool bar, clicked.
    QWidget* undoButton = editor.window->toolBar->widgetForAction(undoTwin);
    // A tool bar hides the buttons that do not fit, and a hidden button cannot take the click.
    ASSERT_TRUE(undoButton && undoButton->isVisible());
    QTest::mouseClick(undoButton, Qt::LeftButton, Qt::NoModifier, undoButton->rect().center());
    // Index 0 means that the click undid the one edit and that nothing is left to undo, which
    // disables the twin again.
    EXPECT_EQ(editor.Undo()->index(), 0);
    EXPECT_FALSE(undoTwin->isEnabled());
}

TEST(MainAppWindow, DisplayWarningListsMissingPluginsOnlyWhenThereAreAny)
{
    Editor editor;
    // The first row has no plugins and expects empty details; the second expects one bulleted line
    // for each plugin, in the given order.
    const struct {
        QStringList plugins;
        QString details;
    } rows[] = {
        {{}, QString()},
        {{"Glow", "Blur"}, "These plugins could not be found: \n   \u2022 Glow\n   \u2022 Blur"},
    };
    for (const auto& row : rows) {
        // A marker that neither row expects: if no message box appeared, the value would stay
        // "unset" and even the row with empty details would fail.
        QString details = "unset";
        zdtest::AnswerNextMessageBox([&details](QMessageBox* box) {
            details = box->detailedText();
            // The box is answered with its first button, whatever its label, so the test does not
            // depend on the button's text.
            return box->buttons().value(0);
        });
        editor.window->DisplayWarning("Some media could not be found.", row.plugins);
        EXPECT_EQ(details, row.details);
    }
}

// Run only as the child of the crash test below: writes an autosave of a changed project into
// the folder it is given, says so, and waits to be killed.
TEST(MainAppWindowCrashChild, DISABLED_WritesAnAutosaveAndWaits)
{
    // Without the variable the test stops here, so a run that includes disabled tests does not
    // hang in the endless loop.
    const QString folder = qEnvironmentVariable("ZD_CRASH_AUTOSAVE_FOLDER");
    ASSERT_FALSE(folder.isEmpty());
    Editor editor;
    KespUserPref::SetValue("Options", "AutoSavePath", folder);
    ASSERT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    editor.Edit();
    editor.window->AutoSaveNow();
    // This word is the signal to the parent that the autosave is on disk, so it must come after
    // AutoSaveNow.
    std::printf("autosaved\n");
    // Output to a pipe is buffered. Without the flush the parent would wait for a word that stays
    // in this process.
    std::fflush(stdout);
    // The loop never ends by itself. It keeps handling events, as a running editor does, until the
    // parent kills the process.
    for (;;)
        QTest::qWait(1000);
}

TEST(MainAppWindow, AKilledEditorsAutosaveIsRecoveredInANewWindow)
{
    zdtest::TempFolder autosaves;
    QProcess child;
    // Starts from the parent's environment so that the child keeps its Qt and display settings,
    // and adds only the folder.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ZD_CRASH_AUTOSAVE_FOLDER", autosaves.Path());
    child.setProcessEnvironment(environment);
    // Errors go straight to the parent's own error output, while standard output stays readable
    // for the signal word.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests",
                 "--gtest_filter=MainAppWindowCrashChild.DISABLED_WritesAnAutosaveAndWaits"});
    ASSERT_TRUE(child.waitForStarted(30000));
    QByteArray output;
    // At most 120 waits of up to a second each, so about two minutes. The output is collected
    // because the word may arrive in pieces.
    for (int i = 0; i < 120 && !output.contains("autosaved"); ++i) {
        child.waitForReadyRead(1000);
        output += child.readAllStandardOutput();
    }
    ASSERT_TRUE(output.contains("autosaved")) << output.toStdString();
    child.kill(); // SIGKILL: nothing of the editor's own clean-up runs
    ASSERT_TRUE(child.waitForFinished(30000));
    // Confirms that the child was ended by the kill and had not already left in the normal way,
    // perhaps after tidying up.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    Editor editor;
    KespUserPref::SetValue("Options", "AutoSavePath", autosaves.Path());
    const QStringList files = AutoSaveFiles();
    ASSERT_EQ(files.size(), 1);
    ASSERT_TRUE(editor.window->RefreshRecoveryList());
    common::AutoSaveRecoveryDialog* dialog = editor.window->RecoveryDialog();
    editor.window->ShowRecoveryDialog();
    // This time a single file's row is selected, not the project's row, so opening works from
    // either level.
    QTreeWidgetItem* file = dialog->Tree()->topLevelItem(0)->child(0);
    ASSERT_TRUE(file);
    file->setSelected(true);
    dialog->OpenButton()->click();
    ASSERT_TRUE(editor.Project());
    // The autosave's name begins with the ID of the project it holds, which ties the opened
    // project to the child's file.
    EXPECT_TRUE(
        files.front().startsWith(QString::fromStdString(editor.Project()->ID().ToStdString()), Qt::CaseInsensitive));
    EXPECT_EQ(editor.window->Header()->Title(), "Recovered Untitled Project");
    EXPECT_EQ(editor.model->CurrentScreen(), 2);

    // Saving it under a name of its own keeps the autosave, since it came from recovery.
    const QString path = editor.folder.Path("rescued.zavpx");
    // The recovered project has no file name, so SaveProject shows the file dialog and this answer
    // must be armed first.
    AnswerNextFileDialog(path);
    EXPECT_TRUE(editor.window->SaveProject());
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(AutoSaveFiles().size(), 1);
}

// Default names follow the language of the program while names given by the user are kept. "Video
// 12" has the form of a default name and keeps its number; "Dialogue" does not and stays as it is.
TEST(MainAppWindow, LoadingRetranslatesTrackNames)
{
    Editor editor;
    ASSERT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    const auto& sequence = editor.Project()->Sequence();
    sequence->SetName(L"Cut");
    sequence->VideoTracks().front()->SetName(L"Video 12");
    sequence->AudioTracks().front()->SetName(L"Dialogue");
    const QString path = editor.folder.Path("names.zavpx");
    ASSERT_TRUE(editor.window->SaveProjectToFile(path));
    // A fresh project in between makes sure that the names checked below come from the file.
    ASSERT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    ASSERT_TRUE(editor.window->LoadProject(path, false, false));
    const auto& loaded = editor.Project()->Sequence();
    // The sequence's name is always reset on loading, so the saved "Cut" becomes "Editor".
    EXPECT_EQ(QString::fromStdWString(loaded->Name()), "Editor");
    EXPECT_EQ(QString::fromStdWString(loaded->VideoTracks().front()->Name()), "Video 12");
    EXPECT_EQ(QString::fromStdWString(loaded->AudioTracks().front()->Name()), "Dialogue");
}

// The question comes when an old project is saved, not when it is opened: loading goes through
// without an answer being armed.
TEST(MainAppWindow, AnOlderMajorVersionAsksBeforeUpgrading)
{
    Editor editor;
    ASSERT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    const QString path = editor.folder.Path("old.zavpx");
    ASSERT_TRUE(editor.window->SaveProjectToFile(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    // Replaces the value of each AppVersion attribute and leaves the rest of the file as the
    // program wrote it, so only the version can cause the question.
    text.replace(QRegularExpression("AppVersion=\"[^\"]*\""), "AppVersion=\"1.0.0.0\"");
    // Truncating matters because the new text may be shorter, and leftover bytes after it would
    // spoil the XML.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
    file.close();
    ASSERT_TRUE(editor.window->LoadProject(path, false, false));
    ASSERT_EQ(editor.window->ProjectVersionText(), "1.0.0.0");

    QString question;
    // The box is answered by the label of its button, as these choices are not standard ones.
    zdtest::AnswerNextMessageBox(QString("Cancel Saving"), &question);
    EXPECT_FALSE(editor.window->SaveProject());
    EXPECT_TRUE(question.startsWith("This project file was saved in a previous version."));
    // A cancelled save must leave the remembered version alone, or the next save would upgrade
    // without asking.
    EXPECT_EQ(editor.window->ProjectVersionText(), "1.0.0.0");

    zdtest::AnswerNextMessageBox(QString("Save and Upgrade"));
    EXPECT_TRUE(editor.window->SaveProject());
    // The version text is updated by the save itself, which is why the save after it has no
    // question.
    EXPECT_NE(editor.window->ProjectVersionText(), "1.0.0.0");
    // Now current: no question.
    EXPECT_TRUE(editor.window->SaveProject());
}

TEST(MainAppWindow, TurningAutosaveOffStopsTheTimerUntilTheNextProject)
{
    Editor editor;
    ASSERT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    ASSERT_TRUE(editor.window->AutoSaveTimer().isActive());
    KespUserPref::SetValue("Options", "AutoSaveFrequency", 3);
    editor.window->ApplyCommittedSettings();
    // The preference is in minutes and the timer in milliseconds: 3 times 60000 is 180000.
    EXPECT_EQ(editor.window->AutoSaveTimer().interval(), 3 * 60000);
    KespUserPref::SetValue("Options", "AutoSave", false);
    editor.window->ApplyCommittedSettings();
    EXPECT_FALSE(editor.window->AutoSaveTimer().isActive());
    KespUserPref::SetValue("Options", "AutoSave", true);
    editor.window->ApplyCommittedSettings();
    // Switching autosave on again does not restart a stopped timer; that happens when the next
    // project is started.
    EXPECT_FALSE(editor.window->AutoSaveTimer().isActive());
    ASSERT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    EXPECT_TRUE(editor.window->AutoSaveTimer().isActive());
}

TEST(MainAppWindow, CompositeShotPanelsCloseByCommandAndAreNeverStoredInTheLayout)
{
    Editor editor;
    ASSERT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    std::vector<qvtl::QvID> shots;
    // The shots are put straight into the project's assets, without undo commands, so the undo
    // stack stays clean and closing asks nothing.
    for (const wchar_t* name : {L"Opening", L"Credits"}) {
        kesp::ledra::AudioVideoSettings settings;
        settings.SetFrameCount(100);
        auto shot = kesp::ledra::CompositionAsset::Create(name, settings);
        shots.push_back(shot->ID());
        editor.Project()->Assets().All().PushBack(shot);
    }
    // The assets were added behind the model manager's back, so its models are rebuilt before the
    // shots are opened.
    editor.document->ModelManager()->Rebuild();
    DazezovScreen* screen = editor.window->ExistingDazezovScreen();
    ASSERT_TRUE(screen);
    for (const auto& id : shots)
        screen->OpenComposition(id, -100);
    ASSERT_EQ(screen->PanelManager().CompositionPanels().size(), 2u);
    // The screen's own text does contain the panels, so their absence from the stored layout below
    // is the work of the closing step.
    ASSERT_TRUE(screen->Serialize().contains("Type=\"64\""));

    // Closing the window stores the layout without them.
    KespUserPref::SetValue("MainWindow", "EditDazezovLayout", QString());
    QCloseEvent close;
    // The event is sent directly because close() would also hide the window, and the menu is still
    // needed for the command below.
    QApplication::sendEvent(editor.window.get(), &close);
    EXPECT_TRUE(close.isAccepted());
    const QString layout = KespUserPref::Value("MainWindow", "EditDazezovLayout").toString();
    EXPECT_FALSE(layout.isEmpty());
    EXPECT_FALSE(layout.contains("Type=\"64\""));

    // The command closes every closable composite-shot panel; a panel that may not close stays.
    AbstractPanel* kept = screen->PanelManager().CompositionPanels().front();
    // One of the two panels is locked, so the command must leave exactly that one and still close
    // the other.
    kept->SetClosable(false);
    EXPECT_TRUE(
        editor.PickFromMenuBar(editor.window->Header()->menuWindow, {editor.window->actionCloseAllCompPanels->text()}))
        << "Window > Close All Composition Panels";
    const auto left = screen->PanelManager().CompositionPanels();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.front(), kept);
}

TEST(MainAppWindow, AnOpenedCompositeShotsModelHoldsTheRowsOfItsLayersAndPassesItsMessagesOn)
{
    using namespace kesp::ledra;
    Editor editor;
    ASSERT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    AudioVideoSettings settings;
    settings.SetFrameCount(50);
    const auto [shot, layer] = editor.AddRedPlaneShot(settings);
    editor.document->ModelManager()->Rebuild();
    // The cast is not checked at run time; it relies on the manager holding a composition model
    // for a shot's ID.
    const auto model =
        std::static_pointer_cast<composition::CompositionModel>(editor.document->ModelManager()->At(shot->ID()));
    EXPECT_FALSE(model->TreeItemForID(layer->ID())) << "a model no panel shows has no rows yet";

    DazezovScreen* screen = editor.window->ExistingDazezovScreen();
    ASSERT_TRUE(screen);
    // Showing the shot in a panel is what fills the model with rows; the same lookup gave nothing
    // before this.
    screen->OpenComposition(shot->ID(), -100);
    ASSERT_EQ(screen->PanelManager().CompositionPanels().size(), 1u);

    // The layer has its row, so a click in the viewer can pick it, and a selection posted through
    // the model is kept: the viewer's picks reach the shot.
    const auto row = model->TreeItemForID(layer->ID());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Kind(), 1500);
    // The message names the layer by row kind and ID, with the same kind, 1500, that its row
    // reports above.
    kesp::ui::common::SelectionChangedMsg pick({{1500, {layer->ID()}}}, 1000, qvtl::QvID::Null(), 0, 0);
    model->Notify(pick);
    const auto selected = model->SelectionLayers();
    ASSERT_EQ(selected.size(), 1u);
    // The selection holds the layer object itself, found from the ID in the message.
    EXPECT_EQ(*selected.begin(), std::static_pointer_cast<AbstractLayer>(layer));
}

namespace {

/// Runs `command` and returns the class of the dialog it shows modally, which is then closed.
/// With `awaitDialog`, a dialog that `command` leads to after it returns (through events still to
/// come) is waited for, up to ten seconds.
QString ModalClassOf(const std::function<void()>& command, bool awaitDialog = false)
{
    // The result is shared with the timer's lambda, which writes it while `command` is still
    // blocked in the dialog.
    auto shown = std::make_shared<QString>();
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, shown] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            // The same limit as for file dialogs: 401 ticks of 25 ms, about ten seconds. The
            // pointer held below then becomes null, which ends the wait.
            if (++*tries > 400)
                timer->deleteLater();
            return;
        }
        // Stopped before rejecting, so that events run while the dialog closes cannot bring
        // another tick that overwrites the class name.
        timer->stop();
        timer->deleteLater();
        *shown = QString::fromLatin1(dialog->metaObject()->className());
        dialog->reject();
    });
    timer->start(25);
    // The timer may delete itself first. The guarded pointer is then null, and deleting null at
    // the end does nothing.
    QPointer<QTimer> waiting(timer);
    // If the command shows its dialog directly, it returns only after the timer has rejected it,
    // and the name is then already known.
    command();
    if (awaitDialog) {
        QElapsedTimer clock;
        clock.start();
        // Ends at whichever comes first: a dialog was seen, the watcher gave up, or ten seconds
        // have passed. qWait runs the events that the dialog depends on.
        while (shown->isEmpty() && waiting && clock.elapsed() < 10000)
            QTest::qWait(10);
    }
    // A command that showed nothing leaves no watcher behind to catch a later dialog.
    delete waiting.data();
    // Empty when no dialog was shown, which is a result that callers may expect.
    return *shown;
}

} // namespace

TEST(MainAppWindow, SettingsAndWorkspaceDialogsOpenFromTheWindowsCommands)
{
    Editor editor;
    ASSERT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    common::WindowHeaderWidget* header = editor.window->Header();
    // The class name is compared, so the check holds whatever the dialog's title or language. The
    // expectation inside the lambda separately proves that the menu entry could be picked.
    EXPECT_EQ(ModalClassOf([&] {
                  EXPECT_TRUE(editor.PickFromMenuBar(header->menuFile, {header->actionProjectSettings->text()}))
                      << "File > Project Settings...";
              }),
              common::ProjectSettingsDialog::staticMetaObject.className());
    EXPECT_EQ(ModalClassOf([&] {
                  EXPECT_TRUE(editor.PickFromMenuBar(header->menuFile, {header->actionOptions->text()}))
                      << "File > Options...";
              }),
              common::OptionsDialog::staticMetaObject.className());
    // The workspace commands are called directly on the window, not through a menu.
    EXPECT_EQ(ModalClassOf([&] { editor.window->SaveWorkspace(); }),
              common::WorkspaceDialog::staticMetaObject.className());
    EXPECT_EQ(ModalClassOf([&] { editor.window->DeleteWorkspace(); }),
              common::WorkspaceDialog::staticMetaObject.className());
    EXPECT_FALSE(editor.Undo()->canUndo()) << "cancelled dialogs change nothing";
}

TEST(MainAppWindow, AProjectWithMissingFilesOffersTheRelinkDialogOnceOpened)
{
    Editor editor;
    ASSERT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    const QString whole = editor.folder.Path("whole.zavpx");
    // Saved before the picture is added, so this file refers to no media and serves as the
    // counterexample.
    ASSERT_TRUE(editor.window->SaveProjectToFile(whole));

    const QString still = editor.folder.Path("still.png");
    // The picture has to be a real file while the asset is made from it; it is removed only after
    // the second project has been saved.
    QImage(8, 8, QImage::Format_RGB32).save(still);
    editor.Project()->Assets().All().PushBack(kesp::ledra::ImageAsset::Create(still.toStdWString()));
    const QString missing = editor.folder.Path("missing.zavpx");
    ASSERT_TRUE(editor.window->SaveProjectToFile(missing));
    ASSERT_TRUE(QFile::remove(still));
    // A clean stack keeps unsaved edits from raising a question when the next project is loaded,
    // which the watcher would otherwise catch as the dialog.
    editor.Undo()->setClean();

    // Opened without missing files: no dialog.
    EXPECT_EQ(ModalClassOf([&] {
                  // A failed ASSERT leaves only the lambda, not the whole test; the comparison
                  // around it still runs.
                  ASSERT_TRUE(editor.window->LoadProject(whole, false, false));
                  // Delivers what loading has posted to the window, so an offer to relink would
                  // get its chance before the check.
                  QCoreApplication::sendPostedEvents(editor.window.get());
                  // At 25 ms a tick, this gives the watcher about twelve looks, enough to notice a
                  // dialog that should not be there.
                  QTest::qWait(300);
              }),
              QString());
    // With the picture gone, the relink dialog lists it once the project is open.
    EXPECT_EQ(ModalClassOf(
                  [&] {
                      ASSERT_TRUE(editor.window->LoadProject(missing, false, false));
                      // The relink dialog may come only after the command has returned, which is
                      // why this call passes true and waits for it.
                      QCoreApplication::sendPostedEvents(editor.window.get());
                  },
                  true),
              common::RelinkFilesDialog::staticMetaObject.className());
}
