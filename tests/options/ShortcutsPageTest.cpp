/*
 * Drives the Shortcuts page of the options dialog with mouse and key events, then compares what
 * the page displays with what its shortcut set holds. OpenShown comes first in each round: it
 * opens the dialog and caches the page and its tree, through which the other helpers find rows by
 * command number. Only the two custom file helpers work without it, and a test that wants its own
 * file displayed writes it before opening the dialog. Close ends a round, with true to accept the
 * changes and false to drop them.
 */
#include "OptionsPageFixture.h"
#include "common/settings/ShortcutCommand.h"
#include "common/settings/ShortcutSet.h"
#include "options/ShortcutInputWidget.h"
#include "options/ShortcutsEditWidget.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>

using namespace kesp::ui::common;

namespace {

class ShortcutsPage : public zdtest::OptionsPageTest {
protected:
    /// The dialog on the Shortcuts page, on screen so that it takes real clicks.
    OptionsDialog* OpenShown()
    {
        OptionsDialog* dialog = Open(OptionsDialog::Shortcuts);
        dialog->show();
        // The visibility checks and the clicks by position need a window that is really on screen.
        // This is an EXPECT because gtest's fatal assertions cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        // Looked up anew on each call, since a test may open a second dialog and must not go on
        // with the page and tree of the first.
        m_page = PageOf<ShortcutsEditWidget>(dialog, OptionsDialog::Shortcuts);
        m_tree = m_page->findChild<QTreeWidget*>("treeWidgetShortcuts");
        return dialog;
    }

    // Walks the categories and the commands beneath them and knows a row by the field in column 1,
    // not by its text. A row without such a field is skipped, and the result is null when no row
    // has the command.
    QTreeWidgetItem* Item(qint32 command) const
    {
        for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* category = m_tree->topLevelItem(i);
            for (int j = 0; j < category->childCount(); ++j) {
                auto* field = qobject_cast<ShortcutInputWidget*>(m_tree->itemWidget(category->child(j), 1));
                if (field && field->Command()->ID() == command)
                    return category->child(j);
            }
        }
        return nullptr;
    }
    // Null only when Item finds no row, because Item has already matched the row through this same
    // widget.
    ShortcutInputWidget* Field(qint32 command) const
    {
        QTreeWidgetItem* item = Item(command);
        return item ? qobject_cast<ShortcutInputWidget*>(m_tree->itemWidget(item, 1)) : nullptr;
    }
    // What the user reads on the field, which may be a key that is not stored. The command must
    // have a row, as the result of Field is used unchecked.
    QString Shown(qint32 command) const { return Field(command)->findChild<QLabel*>()->text(); }
    // Reads the set behind the page instead of the label, so a test can tell a stored key from one
    // merely displayed. Empty when the command has no shortcut. Portable text keeps expectations
    // such as "Ctrl+Z" the same on every platform.
    QString FirstKey(qint32 command) const
    {
        const auto& current = m_page->Set()->FindCommand(command)->CurrentShortcuts();
        return current.isEmpty() ? QString() : current.first().sequence.toString(QKeySequence::PortableText);
    }

    /// A click in the key column of a command's row, as the user makes it.
    void ClickKey(qint32 command)
    {
        QTreeWidgetItem* item = Item(command);
        // A failed assertion leaves only this helper: the calling test is marked as failed but
        // runs on.
        ASSERT_TRUE(item);
        m_tree->scrollToItem(item);
        ShortcutInputWidget* field = Field(command);
        QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(4, field->height() / 2));
    }
    /// A click on a command's name.
    void ClickName(qint32 command)
    {
        QTreeWidgetItem* item = Item(command);
        m_tree->scrollToItem(item);
        // The click goes to the viewport, because visualItemRect answers in viewport coordinates.
        // The rectangle has to be taken after scrolling, which moves it.
        QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          m_tree->visualItemRect(item).topLeft() + QPoint(30, 4));
    }
    /// A key press on the tree, with the text the keyboard would type.
    void Press(int key, Qt::KeyboardModifiers modifiers, const QString& text)
    {
        // Sent straight to the tree, so keyboard focus plays no part. sendEvent returns once the
        // event is handled, and the caller can check the outcome at once.
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(m_tree, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(m_tree, &release);
    }

    void WriteCustomFile(const QByteArray& text)
    {
        const QString path = document->ShortcutsController()->CustomFilePath();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        // Replaces earlier contents. The file is flushed and closed when it goes out of scope, so
        // a dialog opened after this call reads the whole text.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // Empty for a missing file as well as for an empty one; a test that must tell the two apart
    // asks for the file's existence itself.
    QByteArray CustomFile() const
    {
        QFile file(document->ShortcutsController()->CustomFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Both pointers are set by OpenShown, refer to the dialog it opened last and are not owned
    // here.
    ShortcutsEditWidget* m_page = nullptr;
    QTreeWidget* m_tree = nullptr;
};

// Each row gets a fresh dialog that is closed without accepting, so no recorded key carries over
// into the next row.
TEST_F(ShortcutsPage, RecordedKeysAreTakenOrRefused)
{
    struct Row {
        const char* what;
        qint32 command;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        const char* stored; // the command's first key afterwards
        const char* warning; // empty: taken
    };
    // The second row shows that a command does not conflict with itself. In the last two, Shift is
    // dropped where it has already gone into making the symbol, so Shift with < is stored as "<",
    // but it is kept with a letter, as "Shift+J".
    const Row rows[] = {
        {"Escape is a key like any other", 3, Qt::Key_Escape, Qt::NoModifier, "\x1b", "Esc", ""},
        {"the command's own key", 1, Qt::Key_Z, Qt::ControlModifier, "\x1a", "Ctrl+Z", ""},
        {"a General key elsewhere", 1102, Qt::Key_Z, Qt::ControlModifier, "\x1a", "P",
         "The \"Ctrl+Z\" shortcut is already assigned to the \"Undo\" command."},
        {"Shift making a symbol", 1102, Qt::Key_Less, Qt::ShiftModifier, "<", "<", ""},
        {"Shift with a letter", 1102, Qt::Key_J, Qt::ShiftModifier, "J", "Shift+J", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        OptionsDialog* dialog = OpenShown();
        auto* panel = m_page->findChild<QWidget*>("widgetConflict");
        ClickKey(row.command);
        ASSERT_TRUE(Field(row.command)->IsRecording());
        Press(row.key, row.modifiers, row.text);
        EXPECT_EQ(FirstKey(row.command), row.stored);
        // A taken key hides the panel and ends the recording. A refused one leaves both on: Ctrl+Z
        // for command 1102 belongs to command 1, so 1102 still stores P while its field waits for
        // another key.
        const bool refused = *row.warning != '\0';
        EXPECT_EQ(panel->isVisible(), refused);
        EXPECT_EQ(Field(row.command)->IsRecording(), refused) << "a taken key ends the recording";
        if (refused) {
            EXPECT_EQ(m_page->findChild<QLabel*>("labelConflict")->text(), row.warning);
            // Clicking another command's name gives up the refused key: recording stops, the label
            // returns to the stored key and the warning goes away.
            ClickName(3);
            EXPECT_FALSE(Field(row.command)->IsRecording());
            EXPECT_EQ(Shown(row.command), QKeySequence(row.stored).toString(QKeySequence::NativeText));
            EXPECT_FALSE(panel->isVisible());
        }
        Close(dialog, false);
    }
}

// Control by itself replaces P on the label but not in the set, and the field goes on recording
// because the key that completes the shortcut may still follow.
TEST_F(ShortcutsPage, AModifierAloneIsOnlyShown)
{
    OptionsDialog* dialog = OpenShown();
    ClickKey(1102);
    // As the X server sends it: the state before the press, to which the event adds the key itself.
    Press(Qt::Key_Control, Qt::NoModifier, QString());
    EXPECT_EQ(Shown(1102), QKeySequence(Qt::CTRL).toString(QKeySequence::NativeText));
    EXPECT_FALSE(Shown(1102).contains("P"));
    EXPECT_EQ(FirstKey(1102), "P");
    EXPECT_TRUE(Field(1102)->IsRecording());
    Close(dialog, false);
}

TEST_F(ShortcutsPage, RecordingAndConflictsArePainted)
{
    OptionsDialog* dialog = OpenShown();
    ShortcutInputWidget* field = Field(1102);
    // Grabbing renders the field into an image, so the pixel near its corner is the background as
    // painted at that moment.
    const auto corner = [field] { return field->grab().toImage().pixelColor(1, 1); };
    const auto text = [field] { return field->findChild<QLabel*>()->palette().color(QPalette::WindowText); };
    EXPECT_NE(corner(), QColor(36, 36, 36));
    EXPECT_EQ(text(), QColor(146, 146, 146));
    ClickKey(1102);
    EXPECT_EQ(corner(), QColor(36, 36, 36));
    Press(Qt::Key_Z, Qt::ControlModifier, "\x1a");
    // The image is dropped; the call is there to have the field rendered once before the label's
    // colour is read.
    field->grab();
    EXPECT_EQ(text(), QColor(Qt::red));
    ClickName(3);
    EXPECT_NE(corner(), QColor(36, 36, 36));
    EXPECT_EQ(text(), QColor(146, 146, 146));
    Close(dialog, false);
}

TEST_F(ShortcutsPage, TheContextMenuClearsAndResets)
{
    OptionsDialog* dialog = OpenShown();
    ShortcutInputWidget* field = Field(1102);
    // Opens the field's menu at the pointer, checks which entries are enabled and picks one.
    const auto pick = [field](const QString& entry, bool clearEnabled, bool resetEnabled) {
        bool picked = false;
        // Queued before the event is sent, because the menu is handled while sendEvent is still
        // running. The timer fires in that time, so the captured locals are alive and picked has
        // its final value when sendEvent returns.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // A failed assertion returns from this lambda only. picked then stays false, and the
            // caller's own check fails too.
            ASSERT_TRUE(menu);
            const QList<QAction*> actions = menu->actions();
            ASSERT_EQ(actions.size(), 2);
            EXPECT_EQ(actions[0]->text(), "Clear");
            EXPECT_EQ(actions[0]->statusTip(), "Clear the command removing the shortcut");
            EXPECT_EQ(actions[0]->isEnabled(), clearEnabled);
            EXPECT_EQ(actions[1]->text(), "Reset");
            EXPECT_EQ(actions[1]->isEnabled(), resetEnabled);
            for (QAction* action : actions)
                if (action->text() == entry && action->isEnabled()) {
                    action->trigger();
                    picked = true;
                }
            // Triggering an action from code does not close the menu, so it is closed here to let
            // the event handler finish.
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), field->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(field, &event);
        return picked;
    };
    // A command on its default key can be cleared but not reset. Once cleared it is the other way
    // round, and the field's button follows the Reset entry.
    EXPECT_TRUE(pick("Clear", true, false));
    EXPECT_EQ(FirstKey(1102), "");
    EXPECT_TRUE(Shown(1102).isEmpty());
    EXPECT_TRUE(field->findChild<QToolButton*>()->isEnabled());
    EXPECT_TRUE(pick("Reset", false, true));
    EXPECT_EQ(FirstKey(1102), "P");
    EXPECT_FALSE(field->findChild<QToolButton*>()->isEnabled());
    Close(dialog, false);
}

// The file marks the shortcut of command 2 as not editable. Click, key press, the Clear and Reset
// slots and the restoring of defaults are each tried in turn, and Ctrl+Y must outlast them all.
TEST_F(ShortcutsPage, ALockedCommandIsNeverChanged)
{
    WriteCustomFile("<set version=\"7\"><category id=\"1\" name=\"General\"><command id=\"2\">"
                    "<shortcut editable=\"false\" value=\"Ctrl+Y\"/></command></category></set>");
    OptionsDialog* dialog = OpenShown();
    ShortcutInputWidget* field = Field(2);
    EXPECT_TRUE(field->IsLocked());
    EXPECT_EQ(field->findChild<QToolButton*>()->property("icon-image").toString(), "lock");
    EXPECT_FALSE(field->findChild<QToolButton*>()->isEnabled());
    ClickKey(2);
    EXPECT_FALSE(field->IsRecording());
    Press(Qt::Key_F9, Qt::NoModifier, QString());
    // Makes the locked row the current one, so that the two slots called next have it to work on.
    m_tree->setCurrentItem(Item(2));
    m_page->SlotClearButtonClicked();
    m_page->SlotResetButtonClicked();
    RestoreDefaults(dialog);
    EXPECT_EQ(m_page->Set()->FindCommand(2)->CurrentShortcuts(),
              (QList<ShortcutEntry>{{QKeySequence("Ctrl+Y"), false}}));
    EXPECT_EQ(Shown(2), QKeySequence("Ctrl+Y").toString(QKeySequence::NativeText));
    // Command 1 is not in the file and keeps its reset button, so the lock holds for a single
    // command and not for the whole category.
    EXPECT_EQ(Field(1)->findChild<QToolButton*>()->property("icon-image").toString(), "reset");
    Close(dialog, false);
}

TEST_F(ShortcutsPage, SearchFindsAKeyTypedInSmallLettersAndClearingRestoresTheExpansion)
{
    OptionsDialog* dialog = OpenShown();
    QTreeWidgetItem* viewer = m_tree->topLevelItem(m_tree->topLevelItemCount() - 1);
    // Collapsed beforehand, so that the end of the search can be seen to bring back this state and
    // not simply expand everything.
    viewer->setExpanded(false);
    auto* search = m_page->findChild<QLineEdit*>("lineEditSearchShortcuts");
    EXPECT_EQ(search->placeholderText(), "Search in Shortcuts");
    search->setFocus();
    QTest::keyClicks(search, "ctrl+z");
    // "ctrl+z" matches the Ctrl+Z of command 1 despite the case. Its category stays visible with
    // it, command 2 beside it is hidden, and a category without a match disappears as a whole.
    EXPECT_FALSE(Item(1)->isHidden());
    EXPECT_FALSE(Item(1)->parent()->isHidden());
    EXPECT_TRUE(Item(2)->isHidden());
    EXPECT_TRUE(viewer->isHidden());
    search->clear();
    EXPECT_FALSE(viewer->isHidden());
    EXPECT_FALSE(viewer->isExpanded());
    EXPECT_TRUE(Item(1)->parent()->isExpanded());
    EXPECT_FALSE(Item(2)->isHidden());
    Close(dialog, false);
    // The search field's clear button fades out through an animation that deletes itself once
    // done: let it finish before the test ends.
    QTest::qWait(400);
}

// Restoring defaults changes the page's set at once, but the file keeps its old bytes if the
// dialog is then dismissed. Accepting with everything at its default removes the file instead of
// writing one without entries.
TEST_F(ShortcutsPage, RestoredDefaultsReachTheCustomFileOnlyByOk)
{
    const QByteArray custom = "<set version=\"7\"><category id=\"1\" name=\"General\"><command id=\"1\">"
                              "<shortcut editable=\"true\" value=\"Ctrl+Alt+Z\"/></command></category></set>";
    WriteCustomFile(custom);
    OptionsDialog* dialog = OpenShown();
    EXPECT_EQ(FirstKey(1), "Ctrl+Alt+Z");
    EXPECT_TRUE(Field(1)->findChild<QToolButton*>()->isEnabled());
    RestoreDefaults(dialog);
    EXPECT_EQ(FirstKey(1), "Ctrl+Z");
    Close(dialog, false);
    EXPECT_EQ(CustomFile(), custom);

    dialog = OpenShown();
    RestoreDefaults(dialog);
    Close(dialog, true);
    EXPECT_FALSE(QFile::exists(document->ShortcutsController()->CustomFilePath()));
}

} // namespace
