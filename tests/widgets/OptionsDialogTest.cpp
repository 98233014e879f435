/*
 * Drives the options dialog the way its owner does and checks what it leaves behind in the
 * settings, in the shortcut file and on the document's signal hub. The fixture gives each test its
 * own document and application names and clears the stored options before the dialog is built.
 * Open makes a dialog and remembers it, and Close runs it modally and waits until it has deleted
 * itself. A test must therefore read widgets before Close and look at settings, files or spies
 * after it. Message boxes that appear while a dialog closes have to be given their answer
 * beforehand.
 */
#include "options/OptionsDialog.h"

#include "ModalAnswer.h"
#include "app/ScopedApplicationNames.h"
#include "common/ColorLabelManager.h"
#include "common/KespSignals.h"
#include "common/ShortcutsController.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "common/settings/ShortcutCommand.h"
#include "common/settings/ShortcutSet.h"
#include "options/ShortcutsEditWidget.h"
#include "resources/Resources.h"
#include "support/QtTestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace kesp::ui::common;

namespace {

/// A document with colour labels and keyboard shortcuts, fresh settings under the editor's names.
class Options : public ::testing::Test {
protected:
    // The order matters. A default QSettings takes its place from the application names, so these
    // are set before anything is removed. CustomFile asks the document's shortcuts controller for
    // the path, so the controller is installed before the file is deleted.
    void SetUp() override
    {
        kesp::ui::InitResources();
        m_names = std::make_unique<ScopedApplicationNames>();
        QSettings().remove("Options");
        document->SetColorLabelManager(std::make_shared<ColorLabelManager>());
        document->SetShortcutsController(ShortcutsController::Create(5000, false));
        QFile::remove(CustomFile());
    }
    void TearDown() override { QFile::remove(CustomFile()); }

    QString CustomFile() const { return document->ShortcutsController()->CustomFilePath(); }

    /// A dialog that is closed (and deleted) at the end of the test unless it closed before.
    OptionsDialog* Open(int page)
    {
        // The list holds guarded pointers, so a dialog that deletes itself on closing turns to
        // null there and is not deleted twice.
        auto* dialog = new OptionsDialog(document, page, nullptr);
        m_dialogs << dialog;
        return dialog;
    }

    /// Runs the dialog modally, as its owner does, and closes it with OK or Cancel.
    static void Close(OptionsDialog* dialog, bool accept)
    {
        // The timer is set before exec, which blocks, and fires inside the dialog's own event
        // loop. After exec the dialog may still await its deletion, so the last step runs the
        // event loop until the guarded pointer is null.
        QPointer<OptionsDialog> alive(dialog);
        QTimer::singleShot(0, dialog, [dialog, accept] { accept ? dialog->accept() : dialog->reject(); });
        dialog->exec();
        QTRY_VERIFY(alive.isNull());
    }

    static void AnswerNextBox(const QString& buttonText, QString* text = nullptr)
    {
        zdtest::AnswerNextMessageBox(buttonText, text);
    }

    // The destructor body runs before the members are destroyed, so a dialog left open by a failed
    // check goes while its document and the application names still exist. Deleting the null of a
    // closed dialog does nothing.
    ~Options() override
    {
        for (const QPointer<OptionsDialog>& dialog : m_dialogs)
            delete dialog.data();
    }

    // A box answered at once closes before the X server has mapped it, and with no window
    // manager Qt's focus request for it then fails with this error.
    zdtest::ExpectQtMessage m_unmappedFocus{QStringLiteral("major code: 42 (SetInputFocus)")};
    std::unique_ptr<ScopedApplicationNames> m_names;
    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    QList<QPointer<OptionsDialog>> m_dialogs;
};

TEST_F(Options, OpensOnTheAskedOrTheStoredPage)
{
    // The page asked for, the page stored from before, and the page expected. Page 5 wins over a
    // stored 3, while page 0 means that the stored one decides. With 0, a stored 3 opens
    // QualityProfiles, and nothing stored, 42 or "junk" all open General.
    struct Row {
        int page;
        QVariant stored;
        OptionsDialog::OptionsPage shown;
    };
    const Row rows[] = {
        {5, 3, OptionsDialog::Labels},          {0, QVariant(), OptionsDialog::General},
        {0, 3, OptionsDialog::QualityProfiles}, {0, 42, OptionsDialog::General},
        {0, "junk", OptionsDialog::General},    {13, QVariant(), OptionsDialog::Voiceover},
    };
    for (const Row& row : rows) {
        // Closing the previous dialog stored its page, which the next row would otherwise inherit.
        QSettings().remove("Options/OptionsDialogCurrentTab");
        if (row.stored.isValid())
            QSettings().setValue("Options/OptionsDialogCurrentTab", row.stored);
        OptionsDialog* dialog = Open(row.page);
        EXPECT_EQ(dialog->CurrentPage(), row.shown) << row.page << " " << row.stored.toString().toStdString();
        Close(dialog, false);
        // The page shown is stored even though the dialog was cancelled, and a bad stored value
        // such as 42 is replaced by it.
        EXPECT_EQ(QSettings().value("Options/OptionsDialogCurrentTab").toInt(), int(row.shown));
    }
}

TEST_F(Options, PagesAreBuiltOnceOnFirstShowAndKept)
{
    OptionsDialog* dialog = Open(OptionsDialog::Display);
    QWidget* display = dialog->PageWidget(OptionsDialog::Display);
    ASSERT_TRUE(display);
    // PageWidget gives null for a page that was not shown yet, and asking does not build it.
    EXPECT_FALSE(dialog->PageWidget(OptionsDialog::Render));
    dialog->ShowPage(OptionsDialog::Render);
    EXPECT_TRUE(dialog->PageWidget(OptionsDialog::Render));
    dialog->ShowPage(OptionsDialog::Display);
    EXPECT_EQ(dialog->PageWidget(OptionsDialog::Display), display) << "the same page, with its edits";
    // Three visits, Display, Render and Display again, leave two pages.
    EXPECT_EQ(dialog->findChildren<OptionsSettingsWidget*>().size(), 2);
    EXPECT_FALSE(QApplication::overrideCursor()) << "the busy cursor went with the building";
    Close(dialog, false);
}

TEST_F(Options, TheResetButtonNamesThePageWithItsAmpersand)
{
    OptionsDialog* dialog = Open(OptionsDialog::PromptsAndWarnings);
    auto* reset = dialog->findChild<QToolButton*>("toolButtonReset");
    ASSERT_TRUE(reset);
    // A single ampersand in a button's text marks a shortcut key, so the page name needs it
    // doubled to show one.
    EXPECT_EQ(reset->text(), "Restore 'Prompts && Warnings' Defaults");
    dialog->ShowPage(OptionsDialog::Cache);
    EXPECT_EQ(reset->text(), "Restore 'Cache' Defaults");
    Close(dialog, false);
}

TEST_F(Options, AcceptingCommitsOnlyBuiltPagesOnce)
{
    OptionsDialog* dialog = Open(OptionsDialog::General);
    // The spy keeps its records after the dialog is deleted, so the count can be read once Close
    // has returned.
    QSignalSpy committed(dialog, &OptionsDialog::CommittedSettings);
    Close(dialog, true);
    EXPECT_EQ(committed.count(), 1);
    EXPECT_FALSE(QSettings().contains("Options/Labels")) << "the Labels page was never shown";
    EXPECT_FALSE(QFile::exists(CustomFile()));

    // The counterpart: the same acceptance does write the group once the Labels page was built.
    OptionsDialog* labels = Open(OptionsDialog::Labels);
    Close(labels, true);
    EXPECT_TRUE(QSettings().contains("Options/Labels"));
}

TEST_F(Options, CancelCommitsNothingAndKeepsTheRestartFlag)
{
    // No answer is prepared for a message box here, as cancelling must not ask about the restart.
    // The flag stays set for a later acceptance.
    document->UserPref().SetRestartRequired(true);
    OptionsDialog* dialog = Open(OptionsDialog::Labels);
    QSignalSpy committed(dialog, &OptionsDialog::CommittedSettings);
    Close(dialog, false);
    EXPECT_EQ(committed.count(), 0);
    EXPECT_FALSE(QSettings().contains("Options/Labels"));
    EXPECT_TRUE(document->UserPref().RestartRequired());
}

TEST_F(Options, ARestartIsOfferedOnceWhenFlagged)
{
    const QString application = QCoreApplication::applicationName();
    QSignalSpy restart(document->Signals().get(), &KespSignals::RequestRestart);
    document->UserPref().SetRestartRequired(true);
    QString asked;
    // Prepared before Close, because the box opens inside the dialog's event loop and blocks there
    // until it is answered.
    AnswerNextBox("Restart " + application + " Later", &asked);
    Close(Open(0), true);
    EXPECT_EQ(asked, application + " must be restarted for your changes to take effect.");
    // Choosing to restart later clears the flag too, which is why the next acceptance asks
    // nothing.
    EXPECT_FALSE(document->UserPref().RestartRequired());
    EXPECT_EQ(restart.count(), 0);

    // Nothing flagged: no box, the acceptance ends at once.
    Close(Open(0), true);

    // The flag has to be set again, since the first answer cleared it. The restart signal count of
    // 1 below then belongs to this answer alone.
    document->UserPref().SetRestartRequired(true);
    AnswerNextBox("Restart " + application + " Now");
    Close(Open(0), true);
    EXPECT_EQ(restart.count(), 1);
}

TEST_F(Options, ShortcutFileIsDeletedAtDefaultsAndWrittenWhenChanged)
{
    // A file is put in place first, so that its absence after the commit shows a deletion and not
    // merely that nothing was written.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(CustomFile()).path()));
    {
        QFile stale(CustomFile());
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("<set version=\"7\"></set>");
    }
    Close(Open(OptionsDialog::Shortcuts), true);
    EXPECT_FALSE(QFile::exists(CustomFile())) << "every shortcut at its default";

    // Removes the whole folder, so the commit below has to create it again.
    QDir(QFileInfo(CustomFile()).path()).removeRecursively();
    OptionsDialog* dialog = Open(OptionsDialog::Shortcuts);
    auto* page = qobject_cast<ShortcutsEditWidget*>(dialog->PageWidget(OptionsDialog::Shortcuts));
    ASSERT_TRUE(page && page->Set());
    EXPECT_GT(page->findChild<QTreeWidget*>("treeWidgetShortcuts")->topLevelItemCount(), 0);
    // The command is changed directly in the page's set, without going through the editing
    // widgets. The page goes with the dialog in Close, so the command is fetched here and the page
    // is not used afterwards.
    const ShortcutCommandPtr command = ShortcutsController::Commands(page->Set()).first();
    command->SetCurrentShortcuts({ShortcutEntry{QKeySequence("Ctrl+Alt+Shift+F12"), true}});
    Close(dialog, true);
    ASSERT_TRUE(QFile::exists(CustomFile())) << "the folder is created when needed";

    // The file is parsed anew, so the check covers what was written and not what is held in
    // memory.
    ShortcutSetPtr reread;
    ASSERT_TRUE(ShortcutsController::ReadShortcutFile(CustomFile(), reread));
    EXPECT_TRUE(reread->FindCommand(command->ID())->HasShortcut(QKeySequence("Ctrl+Alt+Shift+F12")));
}

TEST_F(Options, ADamagedShortcutFileLeavesTheDefaultsUntilACommit)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(CustomFile()).path()));
    const QByteArray damaged = "<set version=\"7\"><category id=";
    {
        // The inner scope closes the file, which flushes the bytes before the dialog reads them.
        QFile file(CustomFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    OptionsDialog* dialog = Open(OptionsDialog::Shortcuts);
    auto* page = qobject_cast<ShortcutsEditWidget*>(dialog->PageWidget(OptionsDialog::Shortcuts));
    ASSERT_TRUE(page && page->Set());
    // A file that breaks off in the middle of a tag still yields a usable set, with each shortcut
    // at its default.
    EXPECT_TRUE(ShortcutsController::IsDefaultSet(page->Set()));
    Close(dialog, false);
    QFile file(CustomFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), damaged) << "a cancelled dialog replaces nothing";
}

TEST_F(Options, TheGeometryIsStoredAndRestored)
{
    // With the stored options cleared by SetUp, this is the size the dialog starts from.
    EXPECT_EQ(Open(0)->size(), QSize(860, 640));
    Close(m_dialogs.last(), false);
    // Drops what the first dialog may have stored on closing, so the geometry found later comes
    // from the resized one.
    QSettings().remove("Options/OptionsDialogGeometry");
    OptionsDialog* dialog = Open(0);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    dialog->resize(700, 500);
    // A window system may apply a resize later, so the size is awaited before closing stores it.
    QTRY_COMPARE(dialog->size(), QSize(700, 500));
    Close(dialog, false);
    ASSERT_TRUE(QSettings().contains("Options/OptionsDialogGeometry"));
    OptionsDialog* again = Open(0);
    EXPECT_EQ(again->size(), QSize(700, 500));
    Close(again, false);
}

} // namespace
