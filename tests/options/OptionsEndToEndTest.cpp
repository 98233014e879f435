// The options reached as the user reaches them: the main window's Options command, the real
// dialog, real clicks and keys, the user's real shortcut file.
#include "../shell/MainAppWindowFixture.h"
#include "../widgets/ModalAnswer.h"
#include "common/KespSignals.h"
#include "options/ShortcutInputWidget.h"
#include "options/ShortcutSet.h"
#include "options/ShortcutsEditWidget.h"
#include "shell/WindowHeaderWidget.h"
#include "widgets/OptionsDialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

using namespace kesp::ui::common;

namespace {

class OptionsEndToEnd : public ::testing::Test {
protected:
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
        bool driven = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<OptionsDialog*>(QApplication::activeModalWidget());
            EXPECT_TRUE(dialog) << "the options dialog is the modal window";
            if (!dialog)
                return;
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
            drive(dialog);
            driven = true;
        });
        editor.window->Header()->actionOptions->trigger();
        EXPECT_TRUE(driven);
    }

    static void Ok(OptionsDialog* dialog) { dialog->findChild<QToolButton*>("toolButtonOK")->click(); }
    static void Cancel(OptionsDialog* dialog) { dialog->findChild<QToolButton*>("toolButtonCancel")->click(); }

    Editor editor{true};
};

TEST_F(OptionsEndToEnd, ANewUndoKeyIsSavedAndUndoes)
{
    WithOptions([](OptionsDialog* dialog) {
        dialog->ShowPage(OptionsDialog::Shortcuts);
        auto* page = qobject_cast<ShortcutsEditWidget*>(dialog->PageWidget(OptionsDialog::Shortcuts));
        auto* tree = page->findChild<QTreeWidget*>("treeWidgetShortcuts");
        ShortcutInputWidget* undo = nullptr;
        for (auto* field : tree->findChildren<ShortcutInputWidget*>())
            if (field->Command()->ID() == 1)
                undo = field;
        ASSERT_TRUE(undo);
        QTest::mouseClick(undo, Qt::LeftButton, Qt::NoModifier, QPoint(4, undo->height() / 2));
        ASSERT_TRUE(undo->IsRecording());
        QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_FALSE(undo->IsRecording());
        Ok(dialog);
    });
    ShortcutSetPtr saved;
    ASSERT_TRUE(ShortcutsController::ReadShortcutFile(CustomFile(), saved));
    EXPECT_EQ(saved->FindCommand(1)->CurrentShortcuts().first().sequence, QKeySequence("Ctrl+Alt+Z"));

    editor.Edit();
    editor.Edit();
    // Without a window manager the X server may never report the window active after the
    // dialog goes; Qt's own notion of the active window is what its shortcuts follow.
    editor.window->activateWindow();
    QApplication::setActiveWindow(editor.window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.window.get()));
    QTest::keyClick(editor.window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(editor.Undo()->index(), 1) << "the new key undoes the last step";
    QTest::keyClick(editor.window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor.Undo()->index(), 1) << "the old key no longer does";
}

TEST_F(OptionsEndToEnd, ChangedUndoLevelsOfferARestartThatCanWait)
{
    QSignalSpy restart(editor.document->Signals().get(), &KespSignals::RequestRestart);
    const QString application = QCoreApplication::applicationName();
    QString asked;
    WithOptions([&](OptionsDialog* dialog) {
        dialog->ShowPage(OptionsDialog::General);
        auto* undo = dialog->PageWidget(OptionsDialog::General)->findChild<QSpinBox*>("spinBoxMaxUndo");
        ASSERT_TRUE(undo);
        undo->selectAll();
        QTest::keyClicks(undo, "50");
        zdtest::AnswerNextMessageBox(
            [application](QMessageBox* box) {
                for (QAbstractButton* button : box->buttons())
                    if (button->text() == "Restart " + application + " Later")
                        return button;
                return static_cast<QAbstractButton*>(nullptr);
            },
            &asked);
        Ok(dialog);
    });
    EXPECT_EQ(asked, application + " must be restarted for your changes to take effect.");
    EXPECT_EQ(QSettings().value("Options/MaxUndo").toInt(), 50);
    EXPECT_EQ(restart.count(), 0);
    EXPECT_FALSE(editor.document->UserPref().RestartRequired());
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
    WithOptions([&](OptionsDialog* dialog) {
        for (OptionsDialog::OptionsPage page : pages) {
            dialog->ShowPage(page);
            EXPECT_TRUE(dialog->PageWidget(page)) << int(page);
            EXPECT_TRUE(dialog->PageWidget(page)->isVisible()) << int(page);
            QTest::qWait(1);
        }
        Cancel(dialog);
    });
}

} // namespace
