/*
 * Checks an event filter that enables menu entries according to the widget with keyboard focus and
 * forwards a chosen entry to that widget. An entry names its target in a "slot" property; the
 * focused panel serves it through a slot of that name or through an own action with a matching
 * object name. The window helper builds the menus before the filter, installs the filter on the
 * application and then shows the window. Tests that depend on focus call Activate and then Focus
 * before checking entries.
 */
#include "widgets/MenuEventFilter.h"
#include "widgets/KespMenuBar.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

using kesp::ui::common::KespMenuBar;

namespace {

/// A focusable panel that declares `insertEffect()` and refuses some identifiers through its
/// validation slot; it may also own a "copy" action.
class RoutedPanel : public QWidget {
    Q_OBJECT
public:
    RoutedPanel() { setFocusPolicy(Qt::StrongFocus); }
    int inserted = 0;
    // Compared with the identifier alone, so an identifier listed here is refused for every
    // method.
    QStringList refused;
    QStringList asked;

public slots:
    void insertEffect() { ++inserted; }
    // Logs each question before answering it, so a test can tell a refusal from a question never
    // asked. The name arrives without parentheses: the entry's "insertEffect()" is logged as
    // "insertEffect:a".
    bool MethodIsValid(QString methodName, QString actionID)
    {
        asked << methodName + ":" + actionID;
        return !refused.contains(actionID);
    }
};

/// A panel that serves nothing.
class PlainPanel : public QWidget {
    Q_OBJECT
public:
    PlainPanel() { setFocusPolicy(Qt::StrongFocus); }
};

QAction* AddRouted(QMenu* menu, const QString& text, const QString& slot, const QString& id = QString())
{
    QAction* action = menu->addAction(text);
    action->setProperty("slot", slot);
    // Without an identifier the property stays unset instead of holding an empty string.
    if (!id.isEmpty())
        action->setProperty("id", id);
    return action;
}

/// A window with a menu bar (managed Edit menu with a submenu that starts empty, and an
/// unmanaged Help menu) and three panels.
struct RoutedWindow {
    // Declared first because the initializers of the menu bar and the menus need it. It owns the
    // widgets below once the layout has made them its children.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    KespMenuBar* bar = new KespMenuBar(window.get());
    QMenu* edit = bar->addMenu("Edit");
    QMenu* help = bar->addMenu("Help");
    QMenu* later = nullptr;
    QAction* insertA = nullptr;
    QAction* insertB = nullptr;
    QAction* copy = nullptr;
    QAction* paste = nullptr;
    RoutedPanel* routed = new RoutedPanel;
    RoutedPanel* other = new RoutedPanel;
    PlainPanel* plain = new PlainPanel;
    QAction* routedCopy = new QAction(routed);
    MenuEventFilter* filter = nullptr;

    RoutedWindow()
    {
        auto* layout = new QVBoxLayout(window.get());
        layout->setMenuBar(bar);
        layout->addWidget(routed);
        layout->addWidget(other);
        layout->addWidget(plain);
        insertA = AddRouted(edit, "Insert A", "insertEffect()", "a");
        insertB = AddRouted(edit, "Insert B", "insertEffect()", "b");
        copy = AddRouted(edit, "Copy", "copy()");
        paste = AddRouted(edit, "Paste", "paste()");
        later = edit->addMenu("Later");
        help->addAction("About");
        // The object name is what ties this action to the "copy()" entry; it has no text of its
        // own.
        routedCopy->setObjectName("copy");
        routed->addAction(routedCopy);
        routed->refused << "b";
        // Has a text but no object name, so this panel offers nothing for the Copy entry.
        other->addAction(new QAction("not copy", other));

        // Created after the entries exist, so they can be registered at once, and installed before
        // show() so that it sees the first focus events.
        filter = new MenuEventFilter(bar);
        bar->SetMenuEventFilter(filter);
        qApp->installEventFilter(filter);
        window->setGeometry(300, 200, 300, 200);
        window->show();
    }
    // Runs while the window still exists. Taken off the application here, the filter sees none of
    // the events of the teardown, in which it is deleted along with its parent, the menu bar.
    ~RoutedWindow() { qApp->removeEventFilter(filter); }

    // Has to succeed before Focus, because a widget reports hasFocus() only in the active window.
    bool Activate()
    {
        if (!QTest::qWaitForWindowExposed(window.get()))
            return false;
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        return QTest::qWaitFor([this] { return QApplication::activeWindow() == window.get(); });
    }
    void Focus(QWidget* widget)
    {
        widget->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([widget] { return widget->hasFocus(); }));
    }
};

} // namespace

TEST(MenuEventFilter, RegistersManagedEntriesAndTracksEmptyMenusByPlaceholder)
{
    RoutedWindow w;
    const auto entries = w.filter->Entries(w.edit);
    // Four entries and the submenu itself make five, while the leaf count below is four.
    ASSERT_EQ(entries.size(), 5);
    EXPECT_EQ(entries[0].text, "Insert A");
    EXPECT_EQ(entries[4].action->menu(), w.later);
    EXPECT_EQ(MenuEventFilter::CountLeafActions(w.edit), 4) << "the empty submenu counts nothing";
    // Limits the shortcut to the entry's own widget; by default a QAction's shortcut works in the
    // whole window.
    EXPECT_EQ(w.insertA->shortcutContext(), Qt::WidgetShortcut);
    const auto placeholder = w.filter->Entries(w.later);
    ASSERT_EQ(placeholder.size(), 1);
    EXPECT_TRUE(placeholder[0].action.isNull());
    EXPECT_TRUE(w.filter->Entries(w.help).isEmpty()) << "nothing to manage in Help";
    EXPECT_EQ(w.filter->parent(), w.bar);
}

TEST(MenuEventFilter, FocusDecidesEveryManagedEntry)
{
    RoutedWindow w;
    ASSERT_TRUE(w.Activate());
    w.Focus(w.routed);
    const struct {
        QAction* entry;
        bool enabled;
    } rows[] = {{w.insertA, true}, {w.insertB, false}, {w.copy, true}, {w.paste, false}};
    // Insert A is served by the slot, Insert B is refused by the panel, Copy finds the panel's own
    // action, and Paste finds neither slot nor action.
    for (const auto& row : rows)
        EXPECT_EQ(row.entry->isEnabled(), row.enabled) << row.entry->text().toStdString();
    EXPECT_TRUE(w.routed->asked.contains("insertEffect:a"));
    EXPECT_TRUE(w.routed->asked.contains("insertEffect:b"));

    w.insertA->trigger();
    EXPECT_EQ(w.routed->inserted, 1);
    int copies = 0;
    QObject::connect(w.routedCopy, &QAction::triggered, [&copies] { ++copies; });
    w.copy->trigger();
    EXPECT_EQ(copies, 1) << "a bound entry triggers the widget's own action";

    w.Focus(w.plain);
    for (QAction* entry : {w.insertA, w.insertB, w.copy, w.paste})
        EXPECT_FALSE(entry->isEnabled()) << entry->text().toStdString();
    w.insertA->trigger();
    w.copy->trigger();
    EXPECT_EQ(w.routed->inserted, 1) << "choosing a disabled entry does nothing";
    EXPECT_EQ(copies, 1);
}

TEST(MenuEventFilter, BoundActionIsMirroredOnlyWhileItsWidgetHasFocus)
{
    RoutedWindow w;
    ASSERT_TRUE(w.Activate());
    w.Focus(w.routed);
    // No focus change happens here: the entry follows the enabled state of the action directly.
    w.routedCopy->setEnabled(false);
    EXPECT_FALSE(w.copy->isEnabled());
    w.routedCopy->setEnabled(true);
    EXPECT_TRUE(w.copy->isEnabled());

    w.Focus(w.other);
    EXPECT_FALSE(w.copy->isEnabled());
    EXPECT_TRUE(w.insertA->isEnabled());
    // Ends with the action enabled, so a connection left over from the first panel would switch
    // the entry on again.
    w.routedCopy->setEnabled(false);
    w.routedCopy->setEnabled(true);
    EXPECT_FALSE(w.copy->isEnabled()) << "the first widget's action no longer reaches the entry";
}

TEST(MenuEventFilter, MenuBarModalDialogsAndFocusOutOfTheApplication)
{
    RoutedWindow w;
    ASSERT_TRUE(w.Activate());
    w.Focus(w.routed);
    ASSERT_TRUE(w.insertA->isEnabled());

    w.bar->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(w.insertA->isEnabled()) << "focus into the menu bar changes nothing";
    EXPECT_EQ(w.filter->FocusWidget(), w.routed);

    {
        QDialog dialog(w.window.get());
        auto* field = new QLineEdit(&dialog);
        dialog.setModal(true);
        // Uses show() and not exec(), which would block the test in its own event loop.
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
        field->setFocus(Qt::OtherFocusReason);
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }));
        EXPECT_TRUE(w.insertA->isEnabled()) << "focus inside a modal dialog changes nothing";
        EXPECT_EQ(w.filter->FocusWidget(), w.routed);
    }

    ASSERT_TRUE(w.Activate());
    // The dialog took the real keyboard focus, so the panel has to get it back before losing it
    // can be tested.
    w.Focus(w.routed);
    w.routed->clearFocus();
    for (QAction* entry : {w.insertA, w.insertB, w.copy, w.paste})
        EXPECT_FALSE(entry->isEnabled()) << "a focus-out alone disables " << entry->text().toStdString();
    EXPECT_EQ(w.filter->FocusWidget(), nullptr);
}

TEST(MenuEventFilter, OpenMenuKeepsTheBindingAndLateEntriesRegisterWhenShown)
{
    RoutedWindow w;
    ASSERT_TRUE(w.Activate());
    w.Focus(w.routed);

    // The owner fills the empty submenu later; the top-level menu's leaf count changes.
    QAction* lateInsert = AddRouted(w.later, "Late insert", "insertEffect()", "late");
    EXPECT_TRUE(w.filter->Entries(w.later)[0].action.isNull()) << "not registered before showing";

    // Opens the menu with a real click so that it becomes the active popup, which the focus check
    // further down needs. The leaf count has gone from 4 to 5, so the late entry is registered
    // now.
    QTest::mouseClick(w.bar, Qt::LeftButton, Qt::NoModifier, w.bar->actionGeometry(w.edit->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([&w] { return w.edit->isVisible(); }));
    EXPECT_EQ(QApplication::activePopupWidget(), w.edit);
    ASSERT_EQ(w.filter->Entries(w.later).size(), 1);
    EXPECT_EQ(w.filter->Entries(w.later)[0].action.data(), lateInsert);

    // Focus changes while the menu is open are ignored.
    w.other->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(w.filter->FocusWidget(), w.routed);

    // Emitted by hand, standing in for the submenu being opened.
    emit w.later->aboutToShow();
    EXPECT_TRUE(lateInsert->isEnabled()) << "bound when the menu that holds it shows";
    w.edit->close();
    ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }));

    // One-for-one replacement needs the owner's flag.
    w.later->clear();
    QAction* replaced = AddRouted(w.later, "Replaced", "insertEffect()", "late");
    // Starts disabled, so its being enabled later can only come from the binding.
    replaced->setEnabled(false);
    emit w.edit->aboutToShow();
    emit w.later->aboutToShow();
    EXPECT_TRUE(w.filter->Entries(w.later)[0].action.isNull()) << "same count, no flag: the old entry stays";
    EXPECT_FALSE(replaced->isEnabled()) << "not bound before it is registered";
    w.later->setProperty("hasChangedContents", true);
    emit w.later->aboutToShow();
    EXPECT_EQ(w.filter->Entries(w.later)[0].action.data(), replaced);
    EXPECT_TRUE(replaced->isEnabled());
    // The filter resets the flag once it has registered the menu again, so the owner must set it
    // for each such replacement.
    EXPECT_FALSE(w.later->property("hasChangedContents").toBool());
}

TEST(MenuEventFilter, ShowingAMenuAsksTheValidationAgain)
{
    RoutedWindow w;
    ASSERT_TRUE(w.Activate());
    w.Focus(w.routed);
    ASSERT_TRUE(w.insertA->isEnabled());
    // Changing the list notifies nobody, so the entry keeps its old state until the menu is about
    // to show.
    w.routed->refused << "a";
    emit w.edit->aboutToShow();
    EXPECT_FALSE(w.insertA->isEnabled());
    // Also drops the "b" that the window helper had put in, which is why Insert B ends up enabled
    // as well.
    w.routed->refused.clear();
    emit w.edit->aboutToShow();
    EXPECT_TRUE(w.insertA->isEnabled());
    EXPECT_TRUE(w.insertB->isEnabled());
}

#include "MenuEventFilterTest.moc"
