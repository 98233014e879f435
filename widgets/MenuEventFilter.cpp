/*
 * Routes the entries of a menu bar to whichever widget has the keyboard focus. The constructor
 * registers the menus and their entries; eventFilter() then follows focus changes and rebinds the
 * whole tree, enabling an entry only if the focused widget can serve it. Opening a menu rebinds
 * its direct entries again, after re-registering the menu if its contents changed. The "slot"
 * property of an action names what it calls, either an action of the widget or an invokable
 * method.
 */
#include "widgets/MenuEventFilter.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMetaMethod>
#include <QWidget>

namespace {

const char kValidationSlot[] = "MethodIsValid(QString,QString)";

QString SlotText(const QAction* action) { return action->property("slot").toString(); }

// Null gives false, which eventFilter() relies on when no widget has the focus.
bool IsMenuBar(const QObject* object) { return object && object->inherits("QMenuBar"); }

} // namespace

MenuEventFilter::MenuEventFilter(QWidget* menuBar)
    : QObject(menuBar)
    , m_menuBar(menuBar)
{
    if (!menuBar)
        return;
    for (QAction* action : menuBar->actions()) {
        QMenu* submenu = action->menu();
        // The bar's actions are read only here, and a menu with nothing to register gets neither a
        // leaf count nor a show handler.
        if (!submenu || !RegisterMenu(submenu))
            continue;
        m_leafCounts.insert(submenu, CountLeafActions(submenu));
        connect(submenu, &QMenu::aboutToShow, this, [this, submenu] { TopLevelMenuAboutToShow(submenu); });
    }
}

MenuEventFilter::~MenuEventFilter() = default;

// Rebuilds the entries of a menu and its submenus. False means that nothing in it can be bound,
// and the parent then leaves that submenu out.
bool MenuEventFilter::RegisterMenu(QMenu* menu)
{
    // Entries dropped here must not keep mirroring the actions they were bound to.
    for (const MenuEntry& old : m_entries.value(menu)) {
        if (old.boundAction)
            disconnect(old.boundAction, nullptr, this, nullptr);
    }
    m_entries.remove(menu);
    m_entries.insert(menu, {});
    const QList<QAction*> actions = menu->actions();
    if (actions.isEmpty()) {
        // An empty menu still counts as registered, through an entry without an action, so its
        // show handler is connected and can pick up contents added later. The binding code skips
        // such entries.
        m_entries[menu].append({menu, nullptr, nullptr, QString()});
        return true;
    }
    bool registered = false;
    for (QAction* action : actions) {
        if (QMenu* submenu = action->menu()) {
            if (!RegisterMenu(submenu))
                continue;
            // Registration can run again for the same submenu; without this, each run would add
            // another show handler.
            disconnect(submenu, nullptr, this, nullptr);
            connect(submenu, &QMenu::aboutToShow, this, [this, submenu] { SubmenuAboutToShow(submenu); });
        } else if (SlotText(action).isEmpty()) {
            continue;
        }
        action->setShortcutContext(Qt::WidgetShortcut);
        m_entries[menu].append({menu, action, nullptr, action->text()});
        registered = true;
    }
    return registered;
}

// Counts each action without a submenu, separators included: two plain actions and a submenu of
// three give 5. The total serves as the sign that a menu has changed.
int MenuEventFilter::CountLeafActions(QMenu* menu)
{
    int count = 0;
    for (QAction* action : menu->actions())
        count += action->menu() ? CountLeafActions(action->menu()) : 1;
    return count;
}

// Tries the widget's own actions first, then its methods. The entry is disabled at the start, so
// each early return leaves it disabled.
void MenuEventFilter::BindEntry(MenuEntry& entry, QWidget* widget)
{
    QAction* action = entry.action;
    if (!action)
        return;
    action->setEnabled(false);
    // Drops the previous binding; otherwise one click would also trigger the target bound before.
    disconnect(action, nullptr, this, nullptr);
    if (entry.boundAction)
        disconnect(entry.boundAction, nullptr, this, nullptr);
    entry.boundAction = nullptr;
    if (!widget)
        return;

    const QString slot = SlotText(action);
    QString slotName = slot;
    // Object names are compared without parentheses, so "Copy()" matches an action named "Copy";
    // the method lookup below needs the full signature.
    slotName.remove(QStringLiteral("()"));

    for (QAction* candidate : widget->actions()) {
        if (candidate->objectName() != slotName)
            continue;
        entry.boundAction = candidate;
        QPointer<QAction> target = candidate;
        connect(action, &QAction::triggered, this, [target] {
            if (target)
                target->trigger();
        });
        QPointer<QAction> menuAction = action;
        // Keeps the menu entry's enabled state in step while the focus stays on the same widget.
        connect(candidate, &QAction::changed, this, [target, menuAction] {
            if (target && menuAction)
                menuAction->setEnabled(target->isEnabled());
        });
        action->setEnabled(candidate->isEnabled());
        return;
    }

    const QMetaObject* meta = widget->metaObject();
    const int index = meta->indexOfMethod(slot.toUtf8().constData());
    if (index < 0)
        return;
    const QMetaMethod method = meta->method(index);

    const QString id = action->property("id").toString();
    const int validIndex = meta->indexOfMethod(kValidationSlot);
    if (validIndex >= 0) {
        bool valid = false;
        // A direct call is needed to get a return value back. If the invocation fails, valid stays
        // false and the entry stays disabled.
        meta->method(validIndex)
            .invoke(widget, Qt::DirectConnection, Q_RETURN_ARG(bool, valid),
                    Q_ARG(QString, QString::fromLatin1(method.name())), Q_ARG(QString, id));
        if (!valid)
            return;
    }

    QPointer<QWidget> target = widget;
    connect(action, &QAction::triggered, this, [target, method] {
        if (target)
            method.invoke(target, Qt::AutoConnection);
    });
    action->setEnabled(true);
}

void MenuEventFilter::RebindMenu(QMenu* menu, QWidget* widget)
{
    auto found = m_entries.find(menu);
    if (found == m_entries.end())
        return;
    for (MenuEntry& entry : *found) {
        if (!entry.action)
            continue;
        if (QMenu* submenu = entry.action->menu()) {
            RebindMenu(submenu, widget);
        } else {
            BindEntry(entry, widget);
        }
    }
}

// Leaves submenus alone, since each registered one rebinds its own entries when it is about to
// show.
void MenuEventFilter::RebindLeafEntries(QMenu* menu, QWidget* widget)
{
    auto found = m_entries.find(menu);
    if (found == m_entries.end())
        return;
    for (MenuEntry& entry : *found) {
        if (entry.action && !entry.action->menu())
            BindEntry(entry, widget);
    }
}

bool MenuEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Focus changes while a popup or modal dialog is open are ignored, so opening a menu does not
    // unbind the entries from the widget they should act on.
    if ((type == QEvent::FocusIn || type == QEvent::FocusOut) && !QApplication::activeModalWidget()
        && !QApplication::activePopupWidget() && watched->isWidgetType() && !IsMenuBar(watched)) {
        if (type == QEvent::FocusIn) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget != m_focusWidget) {
                m_focusWidget = widget;
                for (QMenu* menu : m_leafCounts.keys())
                    RebindMenu(menu, widget);
            }
        } else if (!IsMenuBar(QApplication::focusWidget())) {
            // The new focus widget is known by now; focus moving into the menu bar (keyboard
            // navigation of the menus) must leave the entries as they are.
            m_focusWidget = nullptr;
            for (QMenu* menu : m_leafCounts.keys())
                RebindMenu(menu, nullptr);
        }
    }
    // Nothing is consumed here; the watched object still receives its focus events.
    return QObject::eventFilter(watched, event);
}

void MenuEventFilter::TopLevelMenuAboutToShow(QMenu* menu)
{
    const int count = CountLeafActions(menu);
    if (count != m_leafCounts.value(menu)) {
        m_leafCounts.insert(menu, count);
        RegisterMenu(menu);
    }
    // Done at every opening, as the widget's actions or its validation answer may have changed
    // since it got the focus.
    RebindLeafEntries(menu, m_focusWidget);
}

void MenuEventFilter::SubmenuAboutToShow(QMenu* menu)
{
    // A one-time flag on the menu itself, cleared once the entries are rebuilt so that later
    // openings skip the work.
    if (menu->property("hasChangedContents").toBool()) {
        RegisterMenu(menu);
        menu->setProperty("hasChangedContents", false);
    }
    RebindLeafEntries(menu, m_focusWidget);
}
