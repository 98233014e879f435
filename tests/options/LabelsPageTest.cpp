/*
 * Opens the colour label page of the options dialog and compares what it shows and changes with
 * the document's ColorLabelManager. OpenPage has to run before the editor helpers, because it
 * fills the pointers they read; the helpers then reach the widgets that the two tree views hold
 * over their cells. Edits made through those widgets or the item models reach the manager at once,
 * so page and manager are compared while the dialog is still open. Close then ends the dialog, and
 * the manager is checked again for what OK or Cancel left. Tests that need stored state prepare it
 * through the manager or QSettings before OpenPage.
 */
#include "OptionsPageFixture.h"
#include "common/DefaultTypeLabel.h"
#include "engines/kivo/ColorBlockWidget.h"
#include "options/ColorLabelSettingsWidget.h"
#include "widgets/ColorLabelComboBox.h"
#include "widgets/ColorLabelMenu.h"
#include "widgets/ColorLabelMetaTypes.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTreeView>

using namespace kesp::ui::common;

namespace {

// Indexed by label row, counted from zero: entry 5, "Dark Medium Gray", belongs to the row the
// page numbers "6:".
const char* const kBuiltInNames[16] = {"Tomato",          "Dark Khaki",       "Saffron",   "Sapphire Blue",
                                       "Opera Mauve",     "Dark Medium Gray", "Nickel",    "Pewter Blue",
                                       "Vivid Tangerine", "Maya Blue",        "Citron",    "Glaucous",
                                       "Hunter Green",    "Rose Vale",        "Chamoisee", "Dark Raspberry"};
// In row order of the defaults table, with the colon as part of the displayed text. The same index
// picks the entry in DefaultLabels(), so 2 is "Media:".
const char* const kKinds[11] = {"Plane:",  "Image:", "Media:", "Composite Shot:", "Text:",    "Grade:",
                                "Camera:", "Light:", "Point:", "3D Effect:",      "3D Model:"};

class LabelsPage : public zdtest::OptionsPageTest {
protected:
    // Refills all the pointers, so a test can call it again once Close has deleted the previous
    // dialog.
    void OpenPage()
    {
        dialog = Open(OptionsDialog::Labels);
        page = PageOf<ColorLabelSettingsWidget>(dialog, OptionsDialog::Labels);
        labels = page->findChild<QTreeView*>(QStringLiteral("treeViewLabels"));
        defaults = page->findChild<QTreeView*>(QStringLiteral("treeViewDefaults"));
        ASSERT_TRUE(labels && defaults);
        // Rename needs real keyboard focus, which a widget gets only in a window that is shown.
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    }

    // Gives null when the cell has no widget or one of another type, so tests assert the result
    // before using it.
    QLineEdit* NameEditor(int row) const
    {
        return qobject_cast<QLineEdit*>(labels->indexWidget(labels->model()->index(row, 1)));
    }
    kesp::ui::kivo::ColorBlockWidget* ColorEditor(int row) const
    {
        return qobject_cast<kesp::ui::kivo::ColorBlockWidget*>(labels->indexWidget(labels->model()->index(row, 2)));
    }
    ColorLabelComboBox* DefaultEditor(int row) const
    {
        return qobject_cast<ColorLabelComboBox*>(defaults->indexWidget(defaults->model()->index(row, 1)));
    }

    /// Types `name` over the label's name and ends the edit with Return or by leaving the field.
    void Rename(int row, const QString& name, bool withReturn)
    {
        QLineEdit* edit = NameEditor(row);
        ASSERT_TRUE(edit);
        // Focus moves only within the active window (tests share one X server).
        QApplication::setActiveWindow(edit->window());
        edit->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->hasFocus(); }));
        // With the old text selected, typing replaces it. An empty name needs the Backspace, since
        // keyClicks with an empty string sends no key at all.
        edit->selectAll();
        if (name.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, name);
        if (withReturn) {
            QTest::keyClick(edit, Qt::Key_Return);
            // The delegate commits a Return from the event loop.
            QCoreApplication::processEvents();
        } else {
            QApplication::setActiveWindow(edit->window());
            // Focus has to go to another field, so `row` needs a successor: 0 to 14 in the table
            // of sixteen.
            NameEditor(row + 1)->setFocus();
            ASSERT_TRUE(QTest::qWaitFor([edit] { return !edit->hasFocus(); }));
        }
    }

    /// The texts of the label entries of a menu bound to the document's manager.
    QStringList MenuTexts(ColorLabelMenu& menu) const
    {
        QStringList texts;
        for (QAction* action : menu.actions())
            texts << action->text();
        return texts;
    }

    ColorLabelManager& Manager() const { return *document->ColorLabelManager(); }

    OptionsDialog* dialog = nullptr;
    ColorLabelSettingsWidget* page = nullptr;
    QTreeView* labels = nullptr;
    QTreeView* defaults = nullptr;
};

TEST_F(LabelsPage, AFreshProfileShowsTheBuiltInTables)
{
    OpenPage();
    ASSERT_EQ(labels->model()->rowCount(), 16);
    for (int row = 0; row < 16; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(labels->model()->index(row, 0).data().toString(), QStringLiteral("%1:").arg(row + 1));
        ASSERT_TRUE(NameEditor(row));
        EXPECT_EQ(NameEditor(row)->text(), kBuiltInNames[row]);
        ASSERT_TRUE(ColorEditor(row));
        // The swatch is compared with the manager's colour, so this proves agreement between the
        // two, not a particular colour.
        EXPECT_EQ(ColorEditor(row)->Color(), Manager().Labels()[std::size_t(row)]->Color());
    }
    ASSERT_EQ(defaults->model()->rowCount(), 11);
    for (int row = 0; row < 11; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(defaults->model()->index(row, 0).data().toString(), kKinds[row]);
        ASSERT_TRUE(DefaultEditor(row));
        EXPECT_EQ(DefaultEditor(row)->currentText(), "None");
    }
}

// Renames end with Return or by leaving the field; Cancel brings back what was stored before,
// the built-in name when nothing was.
TEST_F(LabelsPage, ARenameReachesTheLabelMenusAndCancelTakesItBack)
{
    for (bool stored : {true, false}) {
        for (bool withReturn : {true, false}) {
            SCOPED_TRACE(std::string(stored ? "stored" : "nothing stored") + (withReturn ? ", Return" : ", focus out"));
            // The manager outlives each turn of the loops, so both the settings group and its
            // tables are put back; otherwise "Stored" from an earlier turn would still be there
            // when nothing should be.
            QSettings().remove("Options");
            Manager().ResetDefaults();
            if (stored) {
                Manager().Labels()[0]->SetName("Stored");
                Manager().SaveLabels();
            }
            // The menu is bound before the rename, so the checks below show that an existing menu
            // follows both the edit and the Cancel.
            ColorLabelMenu menu(nullptr);
            menu.SetModel(document->ColorLabelManager());
            OpenPage();
            Rename(0, "Renamed", withReturn);
            EXPECT_EQ(Manager().Labels()[0]->Name(), "Renamed");
            EXPECT_TRUE(MenuTexts(menu).contains("Renamed"));
            Close(dialog, false);
            const QString back = stored ? "Stored" : "Tomato";
            EXPECT_EQ(Manager().Labels()[0]->Name(), back);
            EXPECT_TRUE(MenuTexts(menu).contains(back));
            EXPECT_FALSE(MenuTexts(menu).contains("Renamed"));
        }
    }
}

TEST_F(LabelsPage, NamesAreCleanedAndAnEmptyOneRefused)
{
    OpenPage();
    QAbstractItemModel* model = labels->model();
    // The outer spaces and the trailing carriage return go, and the inner line break becomes one
    // space.
    EXPECT_TRUE(model->setData(model->index(1, 1), "  Two\nLines\r", Qt::EditRole));
    EXPECT_EQ(Manager().Labels()[1]->Name(), "Two Lines");
    EXPECT_EQ(NameEditor(1)->text(), "Two Lines");

    // Created after the accepted edit above, so the count covers just the refused one.
    QSignalSpy dirty(&Manager(), &ColorLabelManager::IsDirty);
    Rename(2, QString(), false);
    EXPECT_EQ(Manager().Labels()[2]->Name(), "Saffron");
    EXPECT_EQ(NameEditor(2)->text(), "Saffron") << "the last acceptable name comes back";
    EXPECT_EQ(dirty.count(), 0);
    Close(dialog, true);
    EXPECT_EQ(Manager().Labels()[1]->Name(), "Two Lines");
}

TEST_F(LabelsPage, TheSameColourOrDefaultAgainChangesNothing)
{
    OpenPage();
    QSignalSpy dirty(&Manager(), &ColorLabelManager::IsDirty);
    const QColor color = Manager().Labels()[3]->Color();
    // False means that nothing changed. The next line tries the same colour through the swatch,
    // the route a user takes.
    EXPECT_FALSE(labels->model()->setData(labels->model()->index(3, 2), color, Qt::EditRole));
    ColorEditor(3)->SetColor(color, true);
    EXPECT_EQ(dirty.count(), 0);

    ColorEditor(3)->SetColor(Qt::magenta, true);
    EXPECT_EQ(Manager().Labels()[3]->Color(), QColor(Qt::magenta));
    EXPECT_EQ(dirty.count(), 1);

    ColorLabelComboBox* plane = DefaultEditor(0);
    plane->setCurrentIndex(4);
    // The expected label is taken from the combo box, so the test doesn't depend on which label
    // stands at index 4.
    const ColorLabelPtr chosen = Manager().DefaultLabels()[0].second->Label();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen, plane->CurrentColorLabel());
    EXPECT_EQ(dirty.count(), 2);
    EXPECT_FALSE(defaults->model()->setData(defaults->model()->index(0, 1),
                                            QVariant::fromValue(ColorLabelWeakPtr(chosen)), Qt::EditRole));
    EXPECT_EQ(dirty.count(), 2);
}

TEST_F(LabelsPage, ResetStoresTheBuiltInTablesAtOnce)
{
    Manager().Labels()[5]->SetName("Mine");
    Manager().Labels()[5]->SetColor(Qt::cyan);
    // The "Media:" default points at the label itself, not at its name, so its combo box shows
    // "Mine" below.
    Manager().DefaultLabels()[2].second->SetLabel(Manager().Labels()[5]);
    Manager().SaveLabels();
    OpenPage();
    EXPECT_EQ(NameEditor(5)->text(), "Mine");
    EXPECT_EQ(DefaultEditor(2)->currentText(), "Mine");
    RestoreDefaults(dialog);
    for (int row = 0; row < 16; ++row) {
        ASSERT_TRUE(NameEditor(row));
        EXPECT_EQ(NameEditor(row)->text(), kBuiltInNames[row]);
        EXPECT_EQ(ColorEditor(row)->Color(), Manager().Labels()[std::size_t(row)]->Color());
    }
    // The loop above would also pass if page and manager were both still cyan; this rules that
    // out.
    EXPECT_NE(ColorEditor(5)->Color(), QColor(Qt::cyan));
    for (int row = 0; row < 11; ++row)
        EXPECT_EQ(DefaultEditor(row)->currentText(), "None") << row;
    Close(dialog, false);
    EXPECT_EQ(Manager().Labels()[5]->Name(), "Dark Medium Gray") << "Cancel keeps the restored tables";
    EXPECT_FALSE(Manager().DefaultLabels()[2].second->Label());
}

} // namespace

namespace {

TEST_F(LabelsPage, ADamagedStoredTableLeavesTheBuiltInOnes)
{
    // Changed in memory and not saved, so finding "Tomato" at the end shows that the built-in
    // table replaced it.
    Manager().Labels()[0]->SetName("Edited");
    // The length is explicit because the data begins with a zero byte, where a plain C string
    // would end: 4 escaped bytes and the 7 of "garbage" make 11.
    QSettings().setValue("Options/Labels", QByteArray("\x00\x00\x00\x10garbage", 11));
    zdtest::ExpectQtMessage unreadable(QStringLiteral("could not be read"));
    OpenPage();
    // Cancel now has an edit to take back, and with no readable table it must fall back to the
    // built-in names, neither "Mine" nor "Edited".
    Rename(1, "Mine", true);
    Close(dialog, false);
    // The message may come more than once, as the number of reads is not part of the rule.
    EXPECT_GE(unreadable.Count(), 1);
    for (int row = 0; row < 16; ++row)
        EXPECT_EQ(Manager().Labels()[std::size_t(row)]->Name(), kBuiltInNames[row]) << row;
}

} // namespace
