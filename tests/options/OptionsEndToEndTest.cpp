// The options reached as the user reaches them: the main window's Options command, the real
// dialog, real clicks and keys, the user's real shortcut file.
#include "../shell/MainAppWindowFixture.h"
#include "../shell/viewer_e2e/ViewerE2EFixture.h"
#include "../widgets/ModalAnswer.h"
#include "common/ColorLabelManager.h"
#include "common/KespSignals.h"
#include "common/settings/ShortcutSet.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "options/OptionsDialog.h"
#include "options/ShortcutInputWidget.h"
#include "options/ShortcutsEditWidget.h"
#include "shell/AbstractPanel.h"
#include "shell/DazezovPanelManager.h"
#include "shell/DazezovScreen.h"
#include "shell/MediaPanel.h"
#include "shell/WindowHeaderWidget.h"
#include "support/FileDialogAnswer.h"
#include "support/ModalDialogAnswer.h"
#include "widgets/ColorLabelMenu.h"
#include "widgets/ColorLabelToolButton.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <functional>

using namespace kesp::ui::common;

namespace {

// Settings and the custom shortcut file live outside the fixture and would carry over from one
// test to the next, so SetUp clears both and TearDown removes the file again.
class OptionsEndToEnd : public ::testing::Test {
protected:
    // `editor` is a member and therefore already built here, which is what lets CustomFile ask its
    // document for the path.
    void SetUp() override
    {
        QSettings().remove("Options");
        QFile::remove(CustomFile());
    }
    void TearDown() override { QFile::remove(CustomFile()); }

    QString CustomFile() const { return editor.document->ShortcutsController()->CustomFilePath(); }

    /// Chooses Options in the header's File menu and runs `drive` on the dialog once it shows.
    void WithOptions(const std::function<void(OptionsDialog*)>& drive)
    {
        // Tells whether the callback ran, not whether it succeeded: a failed ASSERT in `drive`
        // returns from `drive` alone, and the flag is still set. The callbacks end with Ok or
        // Cancel to close the dialog.
        bool driven = false;
        const bool answered = zdtest::AnswerModalDialog<OptionsDialog>(
            [&](OptionsDialog* dialog) {
                drive(dialog);
                driven = true;
            },
            [&] {
                EXPECT_TRUE(editor.PickFromMenuBar(editor.window->Header()->menuFile,
                                                   {editor.window->Header()->actionOptions->text()}))
                    << "File > Options...";
            });
        EXPECT_TRUE(answered) << "the options dialog is the modal window";
        EXPECT_TRUE(driven);
    }

    /// Clicks the dialog's button `name` where the user sees it.
    static void ClickButton(OptionsDialog* dialog, const char* name)
    {
        // Looked up by object name, which gives null for an unknown name. The ASSERT leaves just
        // this helper, so callers that must stop wrap such helpers in ASSERT_NO_FATAL_FAILURE.
        auto* button = dialog->findChild<QToolButton*>(name);
        ASSERT_TRUE(button && button->isVisible()) << name;
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    }
    /// Clicks the entry of `page` in the dialog's list of pages, which shows every page's entry,
    /// and waits until that page shows.
    static void ClickPage(OptionsDialog* dialog, OptionsDialog::OptionsPage page)
    {
        auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
        ASSERT_TRUE(list && list->isVisible());
        QModelIndex entry;
        // The entry is recognised by the page number under Qt::UserRole and not by its row, so the
        // order of the list may change. The loop ends at the first match.
        for (int row = 0; row < list->model()->rowCount() && !entry.isValid(); ++row) {
            const QModelIndex at = list->model()->index(row, 0);
            if (at.data(Qt::UserRole).toInt() == int(page))
                entry = at;
        }
        ASSERT_TRUE(entry.isValid()) << "the list has no entry of page " << int(page);
        // visualRect is in viewport coordinates, so the click below goes to the viewport and not
        // to the list itself. An entry scrolled out of view has its centre outside the viewport
        // and fails the next check.
        const QRect rect = list->visualRect(entry);
        ASSERT_TRUE(list->viewport()->rect().contains(rect.center())) << "page " << int(page) << " is in sight";
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        // The widget is tested for null before its visibility, as the wait may poll before the
        // page has one.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return dialog->CurrentPage() == page && dialog->PageWidget(page) && dialog->PageWidget(page)->isVisible();
        })) << "page "
            << int(page) << " shows";
    }
    /// An edit as the user makes one: the bin's new-folder button clicked, the folder's name kept
    /// with Return.
    void NewFolder()
    {
        DazezovScreen* screen = editor.window->ExistingDazezovScreen();
        ASSERT_TRUE(screen);
        auto* bin = qobject_cast<MediaPanel*>(screen->PanelManager().Panel(kesp::ui::common::PanelTypeMedia));
        ASSERT_TRUE(bin && ShowPanelByItsTab(bin)) << "the bin brought forward by its tab";
        auto* button = bin->Content()->findChild<QToolButton*>(QStringLiteral("MediaPanelNewFolderButton"));
        ASSERT_TRUE(button && button->isVisible());
        // The Return at the end goes to the focus widget, and focus moves only within Qt's active
        // window.
        QApplication::setActiveWindow(editor.window.get());
        // Taken just before the click, so the check holds whatever steps came earlier. The
        // following Return keeps the name as it is; the undo test relies on that adding no step of
        // its own.
        const int steps = editor.Undo()->index();
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        ASSERT_EQ(editor.Undo()->index(), steps + 1) << "the new folder is a step";
        ASSERT_TRUE(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    static void Ok(OptionsDialog* dialog) { ClickButton(dialog, "toolButtonOK"); }
    static void Cancel(OptionsDialog* dialog) { ClickButton(dialog, "toolButtonCancel"); }

    Editor editor{true};
};

TEST_F(OptionsEndToEnd, ANewUndoKeyIsSavedAndUndoes)
{
    WithOptions([](OptionsDialog* dialog) {
        // An ASSERT inside ClickPage would return from ClickPage alone; the wrapper makes this
        // lambda return too, so it doesn't go on with a page that never showed.
        ASSERT_NO_FATAL_FAILURE(ClickPage(dialog, OptionsDialog::Shortcuts));
        auto* page = qobject_cast<ShortcutsEditWidget*>(dialog->PageWidget(OptionsDialog::Shortcuts));
        auto* tree = page->findChild<QTreeWidget*>("treeWidgetShortcuts");
        ShortcutInputWidget* undo = nullptr;
        // The field is found by its command's ID, the same 1 that looks up the command in the
        // saved file below, so the test doesn't depend on displayed names.
        for (auto* field : tree->findChildren<ShortcutInputWidget*>())
            if (field->Command()->ID() == 1)
                undo = field;
        ASSERT_TRUE(undo);
        QTest::mouseClick(undo, Qt::LeftButton, Qt::NoModifier, QPoint(4, undo->height() / 2));
        ASSERT_TRUE(undo->IsRecording());
        // The chord is sent to the tree and not to the field, and it still has to end the field's
        // recording.
        QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_FALSE(undo->IsRecording());
        Ok(dialog);
    });
    ShortcutSetPtr saved;
    // Read back from the disk instead of asking the controller, which proves that OK wrote the
    // file.
    ASSERT_TRUE(ShortcutsController::ReadShortcutFile(CustomFile(), saved));
    EXPECT_EQ(saved->FindCommand(1)->CurrentShortcuts().first().sequence, QKeySequence("Ctrl+Alt+Z"));

    // Two edits in a new project.
    EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    // With s steps here, two folders make s + 2. The new chord takes that to s + 1, and the old
    // one must leave it there; if Ctrl+Z still worked, the last check would find s.
    const int steps = editor.Undo()->index();
    ASSERT_NO_FATAL_FAILURE(NewFolder());
    ASSERT_NO_FATAL_FAILURE(NewFolder());
    // Shortcuts follow Qt's active window. The tests share one X server, so another test's
    // window may take the server's focus at any time: the window is made Qt's active window
    // right before each key, with no event processed in between.
    QApplication::setActiveWindow(editor.window.get());
    QTest::keyClick(editor.window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(editor.Undo()->index(), steps + 1) << "the new key undoes the last step";
    QApplication::setActiveWindow(editor.window.get());
    QTest::keyClick(editor.window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor.Undo()->index(), steps + 1) << "the old key no longer does";
}

TEST_F(OptionsEndToEnd, ChangedUndoLevelsOfferARestartThatCanWait)
{
    // The spy exists before the dialog opens, so a restart requested at any moment of the exchange
    // would be counted.
    QSignalSpy restart(editor.document->Signals().get(), &KespSignals::RequestRestart);
    const QString application = QCoreApplication::applicationName();
    QString asked;
    WithOptions([&](OptionsDialog* dialog) {
        ASSERT_NO_FATAL_FAILURE(ClickPage(dialog, OptionsDialog::General));
        auto* undo = dialog->PageWidget(OptionsDialog::General)->findChild<QSpinBox*>("spinBoxMaxUndo");
        EXPECT_TRUE(zdtest::TypeIntoField(undo, "50")) << "the undo levels typed";
        // Armed before Ok, because the box comes up during that click and has to be answered for
        // the click to return.
        zdtest::AnswerNextMessageBox(
            [application](QMessageBox* box) {
                // The button is found by its full text, which contains the application's name and
                // is therefore put together at run time.
                for (QAbstractButton* button : box->buttons())
                    if (button->text() == "Restart " + application + " Later")
                        return button;
                // The cast is needed because a lambda's return statements must agree on one type,
                // and a bare nullptr has its own.
                return static_cast<QAbstractButton*>(nullptr);
            },
            &asked);
        Ok(dialog);
    });
    EXPECT_EQ(asked, application + " must be restarted for your changes to take effect.");
    // Putting off the restart doesn't put off saving: the new value is stored, while no restart is
    // requested and none stays marked as due.
    EXPECT_EQ(QSettings().value("Options/MaxUndo").toInt(), 50);
    EXPECT_EQ(restart.count(), 0);
    EXPECT_FALSE(editor.document->UserPref().RestartRequired());
}

TEST_F(OptionsEndToEnd, AutoSavesGoToTheFolderChosenOnThePage)
{
    const QString previous = editor.folder.Path("AutoSave");
    // Stored before the project is made and before the timer's first awaited tick, so the first
    // autosave has a known folder to land in.
    KespUserPref::SetValue("Options", "AutoSavePath", previous);
    EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    const QString next = editor.folder.Path("Elsewhere");
    // Unlike the old folder, this one is created up front, so that the file dialog can be pointed
    // at a folder that exists.
    ASSERT_TRUE(QDir().mkpath(next));
    // The autosave runs on its own timer, every minute at the page's shortest interval, typed
    // into its frequency field.
    WithOptions([&](OptionsDialog* dialog) {
        ASSERT_NO_FATAL_FAILURE(ClickPage(dialog, OptionsDialog::AutoSave));
        QWidget* page = dialog->PageWidget(OptionsDialog::AutoSave);
        EXPECT_TRUE(zdtest::TypeIntoField(page->findChild<QAbstractSpinBox*>("spinBoxSaveFrequency"), "1"))
            << "the frequency typed";
        Ok(dialog);
    });
    EXPECT_EQ(QSettings().value("Options/AutoSaveFrequency").toInt(), 1);
    // One reference serves for the whole test, so the later checks look at the same timer after
    // each OK.
    QTimer& timer = editor.window->AutoSaveTimer();
    ASSERT_TRUE(timer.isActive());
    // One minute is 60 * 1000 milliseconds.
    EXPECT_EQ(timer.interval(), 60000) << "the running timer takes the new interval at OK";

    // The timer's next tick, a minute from the last at most.
    constexpr int kTick = 60000 + 15000;
    ASSERT_NO_FATAL_FAILURE(NewFolder());
    // qWaitFor keeps the event loop running, without which the timer couldn't fire. Listing a
    // folder that doesn't exist gives an empty list, so the wait also covers its creation. The
    // limit is 75 seconds: one full interval and 15 seconds to spare.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QDir(previous).entryList(QDir::Files).isEmpty(); }, kTick))
        << "the first autosave, in the old folder";

    WithOptions([&](OptionsDialog* dialog) {
        ASSERT_NO_FATAL_FAILURE(ClickPage(dialog, OptionsDialog::AutoSave));
        QWidget* page = dialog->PageWidget(OptionsDialog::AutoSave);
        // The second callable opens the file dialog with its click and the first answers it, all
        // while the options dialog stays open underneath.
        zdtest::AnswerFileDialog(
            [&](QFileDialog* files) { EXPECT_TRUE(zdtest::TypeIntoFileDialog(files, next, QDialogButtonBox::Open)); },
            [&] {
                auto* browse = page->findChild<QToolButton*>("toolButtonSavePath");
                ASSERT_TRUE(browse && browse->isVisible());
                QTest::mouseClick(browse, Qt::LeftButton, Qt::NoModifier, browse->rect().center());
            });
        // The field uses the platform's separators, so the expected path is converted before it is
        // compared.
        EXPECT_EQ(page->findChild<QLineEdit*>("lineEditSavePath")->text(), QDir::toNativeSeparators(next));
        Ok(dialog);
    });
    // There is no wait here: the old files must be gone by the time OK has closed the dialog.
    EXPECT_TRUE(QDir(previous).entryList(QDir::Files).isEmpty()) << "the old folder's autosaves went at OK";

    // After the next edit, the timer's next tick writes into the new folder.
    ASSERT_TRUE(timer.isActive());
    ASSERT_NO_FATAL_FAILURE(NewFolder());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QDir(next).entryList(QDir::Files).isEmpty(); }, kTick));
    const QStringList written = QDir(next).entryList(QDir::Files);
    // Taking the first entry is sound because the wait above ended on a list that wasn't empty.
    EXPECT_TRUE(written.first().contains(".zavpx.autosave")) << written.first().toStdString();
    // Checked again after the new file exists, which shows that the autosave wasn't written to
    // both folders.
    EXPECT_TRUE(QDir(previous).entryList(QDir::Files).isEmpty());
}

TEST_F(OptionsEndToEnd, ARenamedLabelShowsInTheShotPanelsLabelMenu)
{
    // The label buttons and the Labels page need a manager to read from, so one is put in place
    // before the project opens; an existing one is kept.
    if (!editor.document->ColorLabelManager())
        editor.document->SetColorLabelManager(std::make_shared<ColorLabelManager>());
    kesp::ledra::AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    // 50 frames at 25 per second make a shot of two seconds.
    settings.SetFrameCount(50);
    const QString path = editor.folder.Path("labels.zavpx");
    // The ID is taken when the project is saved and used again after it is opened, so it has to
    // survive the round trip through the file.
    const qvtl::QvID shotId = SaveRedPlaneShotInBin(path, settings);
    ASSERT_TRUE(OpenSavedProject(editor, path));
    kesp::ui::DazezovScreen* screen = editor.window->ExistingDazezovScreen();
    ASSERT_TRUE(screen);
    // The shot opened from the bin, as the user opens it.
    ASSERT_TRUE(ShowShotInViewer(editor, screen, shotId).view) << "the shot's bin row double-clicked";
    kesp::ui::AbstractPanel* panel = screen->PanelManager().PanelByID(shotId);
    ASSERT_TRUE(panel);
    ColorLabelMenu* menu = nullptr;
    // The condition also fills `menu`: a label button whose menu is still null doesn't end the
    // search, so after the wait `menu` can be used.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // The button class has no meta-object of its own: it is told apart by its C++ type.
        for (QToolButton* tool : panel->findChildren<QToolButton*>())
            if (auto* button = dynamic_cast<ColorLabelToolButton*>(tool); button && (menu = button->Menu()))
                return true;
        return false;
    })) << "the layer row's label button";
    // Captures the pointer by reference and reads the actions at each call, so every use shows the
    // menu as it is then.
    const auto texts = [&menu] {
        QStringList all;
        for (QAction* action : menu->actions())
            all << action->text();
        return all;
    };
    // Without this starting point, the absence of "Tomato" at the end would prove nothing.
    ASSERT_TRUE(texts().contains("Tomato"));

    WithOptions([&](OptionsDialog* dialog) {
        ASSERT_NO_FATAL_FAILURE(ClickPage(dialog, OptionsDialog::Labels));
        auto* labels = dialog->PageWidget(OptionsDialog::Labels)->findChild<QTreeView*>("treeViewLabels");
        auto* name = qobject_cast<QLineEdit*>(labels->indexWidget(labels->model()->index(0, 1)));
        EXPECT_TRUE(zdtest::TypeIntoField(name, "Brick", Qt::Key_Return)) << "the label's name typed";
        // The edit ended by Return is committed from the event loop, so the check for "Brick"
        // would come too early without this.
        QCoreApplication::processEvents();
        EXPECT_TRUE(texts().contains("Brick")) << "before OK";
        Ok(dialog);
    });
    EXPECT_TRUE(texts().contains("Brick"));
    EXPECT_FALSE(texts().contains("Tomato"));
}

TEST_F(OptionsEndToEnd, TheCachePageMeasuresTheConfiguredFolders)
{
    const QString media = editor.folder.Path("MediaCache");
    ASSERT_TRUE(QDir().mkpath(media));
    QFile file(media + "/frame.cvmc");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Resizing gives the file its length with no data written: 3 * 1024 = 3072 bytes, shown as "3
    // KB".
    ASSERT_TRUE(file.resize(3 * 1024));
    file.close();
    // Set before the dialog opens, so the page finds this folder when it looks up what to measure.
    QSettings().setValue("Options/MediaCacheFiles", media);
    WithOptions([&](OptionsDialog* dialog) {
        ASSERT_NO_FATAL_FAILURE(ClickPage(dialog, OptionsDialog::Cache));
        auto* usage = dialog->PageWidget(OptionsDialog::Cache)->findChild<QLabel*>("labelValueUsage");
        ASSERT_TRUE(usage);
        // The figure may appear after the page does, hence the wait. The exact text also means
        // that nothing else may add to the total.
        EXPECT_TRUE(QTest::qWaitFor([usage] { return usage->text() == "3 KB"; })) << usage->text().toStdString();
        Cancel(dialog);
    });
}

TEST_F(OptionsEndToEnd, EveryPageOpens)
{
    const OptionsDialog::OptionsPage pages[] = {
        OptionsDialog::General,         OptionsDialog::Interface,
        OptionsDialog::Display,         OptionsDialog::Render,
        OptionsDialog::QualityProfiles, OptionsDialog::PromptsAndWarnings,
        OptionsDialog::Labels,          OptionsDialog::Cache,
        OptionsDialog::Voiceover,       OptionsDialog::ProxiesAndPreRenders,
        OptionsDialog::AutoSave,        OptionsDialog::Shortcuts,
        OptionsDialog::Export,
    };
    // One dialog visits all the pages in turn, so a page must also open after the ones before it
    // have been shown.
    WithOptions([&](OptionsDialog* dialog) {
        for (OptionsDialog::OptionsPage page : pages) {
            ASSERT_NO_FATAL_FAILURE(ClickPage(dialog, page));
            EXPECT_TRUE(dialog->PageWidget(page)) << int(page);
            EXPECT_TRUE(dialog->PageWidget(page)->isVisible()) << int(page);
            // Lets the event loop run with this page showing, so events it has queued are handled
            // before the next click.
            QTest::qWait(1);
        }
        Cancel(dialog);
    });
}

} // namespace
