#pragma once

#include "support/MenuPick.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QModelIndex>
#include <QStringList>
#include <QTest>
#include <QTimer>

namespace zdtest {

/// Right-clicks the row of `index` in `view` and picks `entry` of the menu that opens (none when
/// empty: the menu is closed), noting the texts of its entries in `menuTexts`.
inline void RightClickRowAndPick(QAbstractItemView* view, const QModelIndex& index, const QString& entry,
                                 QStringList* menuTexts = nullptr)
{
    QTimer pick;
    QObject::connect(&pick, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        pick.stop();
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            if (menuTexts)
                *menuTexts << action->text();
            if (!entry.isEmpty() && action->text() == entry) {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        menu->close();
    });
    pick.start(20);
    const QPoint at = view->visualRect(index).center();
    QTest::mousePress(view->viewport(), Qt::RightButton, {}, at);
    QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
    QTest::qWait(0);
}

/// The widget a user's pointer meets at `at` in `view`'s viewport (a row's own widget, else the
/// viewport), with the point in its coordinates in `local`.
inline QWidget* WidgetUnder(QAbstractItemView* view, const QPoint& at, QPoint* local)
{
    QWidget* under = view->viewport()->childAt(at);
    QWidget* target = under ? under : view->viewport();
    *local = target->mapFrom(view->viewport(), at);
    return target;
}

/// Right-clicks `view`'s viewport at `at` (viewport coordinates), on the widget the user sees
/// there, and picks `path` from the menu that opens, as `PickFromMenus` does; false when the point
/// is not in view or the pick failed.
inline bool RightClickAndPick(QAbstractItemView* view, const QPoint& at, const QStringList& path)
{
    if (!view->isVisible() || !view->viewport()->rect().contains(at))
        return false;
    return PickFromMenus(
        [view, at] {
            QPoint local;
            QWidget* target = WidgetUnder(view, at, &local);
            QTest::mousePress(target, Qt::RightButton, Qt::NoModifier, local);
            QTest::mouseRelease(target, Qt::RightButton, Qt::NoModifier, local);
            // The window system follows a right click with a context-menu request.
            QContextMenuEvent request(QContextMenuEvent::Mouse, local, target->mapToGlobal(local));
            QApplication::sendEvent(target, &request);
        },
        path);
}

} // namespace zdtest
