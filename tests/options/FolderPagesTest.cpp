/*
 * Tests the options pages that manage folders: voice-over, auto save and export. The tests open a
 * page, pick folders through a file dialog that is answered by code, and close with OK (true) or
 * Cancel (false). They then compare the line edits, the stored settings and the files on disk.
 * Most edits wait for OK, but the export time format is stored and announced at the moment it is
 * picked. A folder may be written with forward slashes or with the platform's own separators, so
 * the comparisons convert to the form expected at each place.
 */
#include "OptionsPageFixture.h"
#include "engines/kivo/IntegerComboBox.h"
#include "options/AutoSaveSettingsWidget.h"
#include "options/ExportSettingsWidget.h"
#include "options/VoiceoverSettingsWidget.h"
#include "support/FileDialogAnswer.h"
#include "support/TempFolder.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QToolButton>

using namespace kesp::ui::common;

namespace {

class FolderPages : public zdtest::OptionsPageTest {
protected:
    /// Clicks `button` and answers the folder dialog it opens with `folder` (empty: cancel);
    /// notes the folder the dialog opened on.
    void ChooseFolder(QToolButton* button, const QString& folder)
    {
        // Both callbacks capture by reference and have run by the time this returns, so the
        // callers read dialogTitle and dialogStart straight afterwards.
        zdtest::AnswerFileDialog(
            [&](QFileDialog* dialog) {
                dialogTitle = dialog->windowTitle();
                // Copied while the dialog is open and before it is answered, since accepting a
                // folder could change its directory. cleanPath removes redundant separators that
                // would upset the comparison.
                dialogStart = QDir::cleanPath(dialog->directory().absolutePath());
                if (folder.isEmpty())
                    dialog->reject();
                else
                    zdtest::AcceptFileName(dialog, folder);
            },
            [&] { button->click(); });
    }

    // Builds the default folder as the page shows it: the user's documents folder, then
    // organization, application and `name`, with native separators. Convert the result back before
    // comparing it with a path from QDir, which uses forward slashes.
    static QString DocumentsFolder(const char* name)
    {
        return QDir::toNativeSeparators(QDir::cleanPath(
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/"
            + QCoreApplication::organizationName() + "/" + QCoreApplication::applicationName() + "/" + name));
    }

    // Leaves a one-byte file, enough for the tests that check whether it still exists. A failing
    // ASSERT ends this helper but not the calling test.
    static void Touch(const QString& path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

    // Hold what the latest ChooseFolder call saw; the next call overwrites them.
    QString dialogTitle;
    QString dialogStart;
};

// ---------------------------------------------------------------- voice-over

TEST_F(FolderPages, VoiceoverShowsTheDefaultFolderAndStoresAChosenOne)
{
    zdtest::TempFolder chosen;
    // Removed first, so that the isDir() check below proves that opening the page created it and
    // not an earlier run.
    QDir(DocumentsFolder("Voiceover")).removeRecursively();
    OptionsDialog* dialog = Open(OptionsDialog::Voiceover);
    auto* page = PageOf<VoiceoverSettingsWidget>(dialog, OptionsDialog::Voiceover);
    auto* edit = Child<QLineEdit>(page, "lineEditSavePath");
    EXPECT_EQ(edit->text(), DocumentsFolder("Voiceover"));
    EXPECT_EQ(edit->toolTip(), edit->text());
    EXPECT_TRUE(QFileInfo(DocumentsFolder("Voiceover")).isDir()) << "opening the page makes the default folder";

    ChooseFolder(Child<QToolButton>(page, "toolButtonSavePath"), QString());
    EXPECT_EQ(dialogTitle, "Choose voiceover save path");
    // The dialog reports its directory with forward slashes, so the expected native path is
    // converted back first.
    EXPECT_EQ(dialogStart, QDir::cleanPath(QDir::fromNativeSeparators(DocumentsFolder("Voiceover"))));
    EXPECT_EQ(edit->text(), DocumentsFolder("Voiceover")) << "a cancelled dialog changes nothing";

    ChooseFolder(Child<QToolButton>(page, "toolButtonSavePath"), chosen.Path());
    EXPECT_EQ(edit->text(), QDir::toNativeSeparators(chosen.Path()));
    EXPECT_EQ(edit->toolTip(), edit->text());
    Close(dialog, true);
    EXPECT_EQ(Stored("Options/VoiceoverPath").toString(), QDir::toNativeSeparators(chosen.Path()));
}

TEST_F(FolderPages, VoiceoverCancelAndResetStoreNothing)
{
    zdtest::TempFolder chosen;
    // Stored as the temporary folder gives it, without converting separators. The page shows the
    // native form, but the stored string must come back unchanged after Cancel.
    QSettings().setValue("Options/VoiceoverPath", chosen.Path());
    OptionsDialog* dialog = Open(OptionsDialog::Voiceover);
    auto* page = PageOf<VoiceoverSettingsWidget>(dialog, OptionsDialog::Voiceover);
    EXPECT_EQ(Child<QLineEdit>(page, "lineEditSavePath")->text(), QDir::toNativeSeparators(chosen.Path()));
    RestoreDefaults(dialog);
    EXPECT_EQ(Child<QLineEdit>(page, "lineEditSavePath")->text(), DocumentsFolder("Voiceover"));
    // Cancel discards the reset as well, although the line edit already showed the default folder.
    Close(dialog, false);
    EXPECT_EQ(Stored("Options/VoiceoverPath").toString(), chosen.Path());
}

// ---------------------------------------------------------------- auto save

TEST_F(FolderPages, AutoSaveDefaultsAndTheSwitchDisablingItsRows)
{
    // As on the voice-over page, an existing folder would make the isDir() check below pass
    // without the page doing anything.
    QDir(DocumentsFolder("AutoSave")).removeRecursively();
    OptionsDialog* dialog = Open(OptionsDialog::AutoSave);
    auto* page = PageOf<AutoSaveSettingsWidget>(dialog, OptionsDialog::AutoSave);
    auto* box = Child<QCheckBox>(page, "checkBoxAutoSaving");
    auto* interval = Child<QSpinBox>(page, "spinBoxSaveFrequency");
    auto* edit = Child<QLineEdit>(page, "lineEditSavePath");
    auto* button = Child<QToolButton>(page, "toolButtonSavePath");
    EXPECT_TRUE(box->isChecked());
    // text() includes the suffix of the spin box, so this checks the unit shown along with the
    // value of 10.
    EXPECT_EQ(interval->text(), "10 minute(s)");
    EXPECT_EQ(edit->text(), DocumentsFolder("AutoSave"));
    EXPECT_TRUE(QFileInfo(DocumentsFolder("AutoSave")).isDir());

    box->click();
    // The casts give the list one element type. A braced list of three different pointer types
    // could not be deduced for the loop.
    for (QWidget* widget :
         {static_cast<QWidget*>(interval), static_cast<QWidget*>(edit), static_cast<QWidget*>(button)})
        EXPECT_FALSE(widget->isEnabled()) << widget->objectName().toStdString();
    Close(dialog, true);
    EXPECT_EQ(Stored("Options/AutoSave").toBool(), false);
    // Switching auto save off disables the interval but does not lose it: the 10 minutes are still
    // stored at OK.
    EXPECT_EQ(Stored("Options/AutoSaveFrequency").toInt(), 10);

    dialog = Open(OptionsDialog::AutoSave);
    page = PageOf<AutoSaveSettingsWidget>(dialog, OptionsDialog::AutoSave);
    // Opened again to check that the rows follow the stored setting while the page loads, and not
    // just a click on the box.
    EXPECT_FALSE(Child<QCheckBox>(page, "checkBoxAutoSaving")->isChecked());
    EXPECT_FALSE(Child<QSpinBox>(page, "spinBoxSaveFrequency")->isEnabled()) << "a stored 'off' disables the rows";
}

// Which files of the folder that is left behind go at OK: those of this edition only.
TEST_F(FolderPages, AutoSaveOkAfterAnotherFolderDeletesThePreviousFoldersFiles)
{
    zdtest::TempFolder previous, next;
    // Three names for three outcomes. This one has the .zavpx extension followed by an autosave
    // suffix and is deleted. The next has the suffix after .zavfx and stays, and plain.zavpx has
    // the right extension but no suffix, so it stays too.
    const QString ours = previous.Path("0a1b2c3d-0000-0000-0000-000000000000.zavpx.autosave3");
    const QString other = previous.Path("0a1b2c3d-0000-0000-0000-000000000000.zavfx.autosave1");
    const QString project = previous.Path("plain.zavpx");
    Touch(ours);
    Touch(other);
    Touch(project);
    // Makes the prepared folder the current one before the page opens, so that choosing another
    // turns it into the folder left behind.
    QSettings().setValue("Options/AutoSavePath", QDir::toNativeSeparators(previous.Path()));

    // Unchanged: nothing is deleted.
    Close(Open(OptionsDialog::AutoSave), true);
    EXPECT_TRUE(QFile::exists(ours));

    // Cancelled folder dialog, then another folder.
    OptionsDialog* dialog = Open(OptionsDialog::AutoSave);
    auto* page = PageOf<AutoSaveSettingsWidget>(dialog, OptionsDialog::AutoSave);
    ChooseFolder(Child<QToolButton>(page, "toolButtonSavePath"), QString());
    EXPECT_EQ(dialogTitle, "Choose auto save projects path");
    // Cancelling the dialog must keep the old folder on the page. Otherwise OK could treat it as
    // abandoned and delete its files.
    EXPECT_EQ(Child<QLineEdit>(page, "lineEditSavePath")->text(), QDir::toNativeSeparators(previous.Path()));
    ChooseFolder(Child<QToolButton>(page, "toolButtonSavePath"), next.Path());
    EXPECT_TRUE(QFile::exists(ours)) << "nothing is deleted before OK";
    Close(dialog, true);
    // OK is the point where the cleanup happens: the path changed from `previous` to `next`, so
    // this edition's autosaves in `previous` go.
    EXPECT_FALSE(QFile::exists(ours));
    EXPECT_TRUE(QFile::exists(other)) << "another edition's autosave";
    EXPECT_TRUE(QFile::exists(project));
    EXPECT_EQ(Stored("Options/AutoSavePath").toString(), QDir::toNativeSeparators(next.Path()));

    // Reset, then OK: the custom folder's files go and the default folder is stored.
    const QString inNext = next.Path("0a1b2c3d-0000-0000-0000-000000000000.zavpx.autosave1");
    // Created after `next` has become the stored folder, so that the next change of folder has
    // something of this edition to delete.
    Touch(inNext);
    dialog = Open(OptionsDialog::AutoSave);
    RestoreDefaults(dialog);
    // The reset alone changes what the page shows and touches no files. As with a chosen folder,
    // the deletion comes with OK.
    EXPECT_TRUE(QFile::exists(inNext));
    Close(dialog, true);
    EXPECT_FALSE(QFile::exists(inNext));
    EXPECT_EQ(Stored("Options/AutoSavePath").toString(), DocumentsFolder("AutoSave"));
}

// ---------------------------------------------------------------- export

TEST_F(FolderPages, ExportDefaults)
{
    OptionsDialog* dialog = Open(OptionsDialog::Export);
    auto* page = PageOf<ExportSettingsWidget>(dialog, OptionsDialog::Export);
    EXPECT_EQ(Child<QLineEdit>(page, "lineEditExportDirectory")->text(),
              QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + "/"
                                       + QCoreApplication::applicationName()));
    const QString snapshots = Child<QLineEdit>(page, "lineEditSnapshotDirectory")->text();
    // Checks just the last part of the path; where the folder lies is left open. The next line
    // checks that it exists on disk.
    EXPECT_TRUE(snapshots.endsWith(QDir::toNativeSeparators("/ExportSnapshots"))) << snapshots.toStdString();
    EXPECT_TRUE(QFileInfo(snapshots).isDir());
    EXPECT_TRUE(Child<QCheckBox>(page, "checkBoxRemoveExtensions")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(page, "checkBoxBeepSpeaker")->isChecked());
    EXPECT_EQ(Child<QComboBox>(page, "comboBoxTimeFormat")->currentText(), "Timecode");
    EXPECT_EQ(Child<QComboBox>(page, "comboBoxTimeFormat")->count(), 3);
}

TEST_F(FolderPages, ExportTimeFormatIsStoredAndAnnouncedWhenPicked)
{
    // Created before the first page opens and kept for the whole test, so its count adds up over
    // all the openings: 1, then 3, then 4.
    QSignalSpy changed(&document->UserPref(), &KespUserPref::ExportTimeDisplayFormatWasChanged);
    OptionsDialog* dialog = Open(OptionsDialog::Export);
    auto* page = PageOf<ExportSettingsWidget>(dialog, OptionsDialog::Export);
    auto* format = Child<kesp::ui::kivo::IntegerComboBox>(page, "comboBoxTimeFormat");
    format->setFocus();
    // A key press changes the entry as a user would, one step down from "Timecode" to "Seconds".
    // That counts as picking and stores the format at once, unlike the reset further down.
    QTest::keyClick(format, Qt::Key_Down);
    ASSERT_EQ(format->currentText(), "Seconds");
    // The stored number is not the position in the list: with three entries the positions run from
    // 0 to 2, yet "Seconds" is stored as 3 and "Timecode" as 2.
    EXPECT_EQ(Stored("Options/ExportTimeDisplayFormat").toInt(), 3);
    // An ASSERT, because first() on an empty list is not allowed.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().first().value<TimeDisplayFormat>(), static_cast<TimeDisplayFormat>(3));
    Close(dialog, false);
    EXPECT_EQ(Stored("Options/ExportTimeDisplayFormat").toInt(), 3) << "Cancel keeps the picked format";

    // The stored format picked again, and OK with it: nothing more is announced.
    dialog = Open(OptionsDialog::Export);
    page = PageOf<ExportSettingsWidget>(dialog, OptionsDialog::Export);
    format = Child<kesp::ui::kivo::IntegerComboBox>(page, "comboBoxTimeFormat");
    EXPECT_EQ(format->currentText(), "Seconds");
    format->setFocus();
    QTest::keyClick(format, Qt::Key_Up);
    QTest::keyClick(format, Qt::Key_Down);
    // One signal from the first opening, one for the step up and one for the step down make 3. The
    // OK that follows finds the format already stored and adds none.
    EXPECT_EQ(changed.count(), 3) << "Timecode, then Seconds again";
    Close(dialog, true);
    EXPECT_EQ(changed.count(), 3);

    // Reset shows "Timecode" and stores it only at OK.
    dialog = Open(OptionsDialog::Export);
    page = PageOf<ExportSettingsWidget>(dialog, OptionsDialog::Export);
    // The reset changes the box from code and does not count as picking, so the setting stays at 3
    // and the count at 3 until OK.
    RestoreDefaults(dialog);
    EXPECT_EQ(Child<QComboBox>(page, "comboBoxTimeFormat")->currentText(), "Timecode");
    EXPECT_EQ(Stored("Options/ExportTimeDisplayFormat").toInt(), 3);
    EXPECT_EQ(changed.count(), 3);
    Close(dialog, true);
    EXPECT_EQ(Stored("Options/ExportTimeDisplayFormat").toInt(), 2);
    // OK stores the 2 for "Timecode" and announces it, which is the fourth signal.
    EXPECT_EQ(changed.count(), 4);
}

TEST_F(FolderPages, ExportFolderDialogOpensOnTheStoredFolderAndStoresACleanedOne)
{
    zdtest::TempFolder stored, chosen;
    // The folder must exist for the dialog to accept it as a choice.
    QDir(chosen.Path()).mkdir("sub");
    QSettings().setValue("Options/ExportDirectory", stored.Path());
    OptionsDialog* dialog = Open(OptionsDialog::Export);
    auto* page = PageOf<ExportSettingsWidget>(dialog, OptionsDialog::Export);
    // A roundabout path with a trailing slash, to show that the page cleans it: "sub/../sub/"
    // becomes "sub" before it is shown and stored.
    ChooseFolder(Child<QToolButton>(page, "toolButtonExportDirectory"), chosen.Path("sub/../sub/"));
    EXPECT_EQ(dialogTitle, "Select directory");
    EXPECT_EQ(dialogStart, QDir::cleanPath(stored.Path()));
    EXPECT_EQ(Child<QLineEdit>(page, "lineEditExportDirectory")->text(), QDir::toNativeSeparators(chosen.Path("sub")));

    // Opens the dialog a second time just to see where it starts, then cancels. The chosen folder
    // must survive the cancel in the line edit.
    ChooseFolder(Child<QToolButton>(page, "toolButtonExportDirectory"), QString());
    EXPECT_EQ(dialogStart, QDir::cleanPath(stored.Path())) << "not the chosen, uncommitted folder";
    EXPECT_EQ(Child<QLineEdit>(page, "lineEditExportDirectory")->text(), QDir::toNativeSeparators(chosen.Path("sub")));

    // Changes a second folder and one box, so that the single OK below has to store several
    // settings together.
    ChooseFolder(Child<QToolButton>(page, "toolButtonSnapshotDirectory"), chosen.Path());
    Child<QCheckBox>(page, "checkBoxBeepSpeaker")->click();
    Close(dialog, true);
    EXPECT_EQ(Stored("Options/ExportDirectory").toString(), QDir::toNativeSeparators(chosen.Path("sub")));
    EXPECT_EQ(Stored("Options/SnapshotDirectory").toString(), QDir::toNativeSeparators(chosen.Path()));
    EXPECT_EQ(Stored("Options/BeepSpeakerOnExport").toBool(), false);
    // This box was not touched, so it must keep its default of true while the beep box next to it
    // is stored as false.
    EXPECT_EQ(Stored("Options/RemoveExtensionsFromExportNames").toBool(), true);
}

} // namespace
