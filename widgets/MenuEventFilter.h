#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QMenu;
class QWidget;

/// Routes the managed entries of a menu bar to the widget that has keyboard focus.
///
/// A menu action that carries the dynamic property "slot" (a normalized signature such as
/// "insertEffect()") is managed: it is enabled and wired only while the focused widget can
/// perform that slot, either through a `QAction` of its own whose object name is the slot name
/// ("insertEffect"), whose enabled state the entry then mirrors, or through an invocable method of
/// exactly that signature. A widget may also declare the slot `MethodIsValid(QString methodName,
/// QString actionID)`; the entry's "id" property is handed to it and a false answer keeps the
/// entry disabled. Only the enabled state is mirrored: texts, icons, check states and shortcuts
/// stay the menu's.
///
/// The filter is installed on the application object and watches every focus change. Focus
/// moving into the menu bar, or changing while a modal widget or a popup (an open menu) is active,
/// changes nothing; a focus-out that leaves no widget with focus (focus left the application)
/// disables every managed entry.
/// Registrations are refreshed lazily: a top-level menu when its number of leaf actions has
/// changed, a submenu whose owner set its "hasChangedContents" property to true, each when it is
/// next about to show. Only the menus the menu bar holds at construction are managed.
/// GUI thread only; the filter is a child of the menu bar.
class MenuEventFilter : public QObject {
    Q_OBJECT

public:
    struct MenuEntry {
        QPointer<QMenu> menu;
        /// Null in the placeholder entry of an empty menu.
        QPointer<QAction> action;
        /// The focused widget's action the entry mirrors, if any.
        QPointer<QAction> boundAction;
        QString text;
    };

    explicit MenuEventFilter(QWidget* menuBar);
    ~MenuEventFilter() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    /// Records the managed entries of `menu` and, recursively, of its submenus. True when
    /// something was registered or the menu is empty (it is then tracked by a placeholder).
    bool RegisterMenu(QMenu* menu);
    /// Actions without a submenu, counted through every submenu level.
    static int CountLeafActions(QMenu* menu);
    /// Binds the entry to `widget`; a null widget leaves it disabled and unwired.
    void BindEntry(MenuEntry& entry, QWidget* widget);
    void RebindMenu(QMenu* menu, QWidget* widget);
    /// Like `RebindMenu`, but only the menu's own entries without submenu.
    void RebindLeafEntries(QMenu* menu, QWidget* widget);

    /// The managed entries of `menu` as last registered.
    QList<MenuEntry> Entries(QMenu* menu) const { return m_entries.value(menu); }
    /// The widget that received focus last; null after a focus-out.
    QWidget* FocusWidget() const { return m_focusWidget; }

private:
    void TopLevelMenuAboutToShow(QMenu* menu);
    void SubmenuAboutToShow(QMenu* menu);

    QMap<QMenu*, QList<MenuEntry>> m_entries;
    QPointer<QWidget> m_focusWidget;
    QPointer<QWidget> m_menuBar;
    QMap<QMenu*, int> m_leafCounts;
};
