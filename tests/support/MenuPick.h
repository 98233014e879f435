#pragma once

// Menus picked as a user picks them: opened by a click, each entry highlighted and taken with
// the keyboard.

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace zdtest {

/// Opens a menu by `open` (a click that shows it) and picks the entries of `path` from it with
/// the keyboard, as a user would: each entry highlighted, then Right into its sub-menu or Return
/// on the last. True when every entry was there and enabled and the menus have closed; otherwise
/// the menus are closed and false returned. A menu that closes by itself before its key arrives
/// (the window system's late answer to the menu closed just before, on a loaded machine) is opened
/// again, twice at most, after a pause for that answer; so is one that closes before the poll has
/// met it.
inline bool PickFromMenus(const std::function<void()>& open, const QStringList& path)
{
    // Shared with the queued key presses, which may run after a menu that closed by itself has
    // ended the wait.
    struct Pick {
        int depth = 0;
        bool failed = false;
        bool picked = false;
        bool lost = false;
        bool keyPending = false;
        QMenu* current = nullptr;
    };
    const auto pick = std::make_shared<Pick>();
    // Over all attempts, for the message of a failed pick.
    struct Trace {
        QStringList seen; // what each menu met offered
        int closedUnmet = 0; // menus that closed by themselves before the poll met them
    } trace;
    // The menu met last, or the one opened before any was met, that hides while the pick has
    // neither picked nor failed closed by itself: a menu run with exec() can open and close
    // between two polls, and the click that opened it returns only then. A sub-menu that the
    // pointer opened and the highlight of another entry closes is no loss.
    struct MenuWatch : QObject {
        std::shared_ptr<Pick> pick;
        Trace* trace = nullptr;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() != QEvent::Hide || !qobject_cast<QMenu*>(watched) || pick->picked || pick->failed
                || pick->lost)
                return false;
            if (!pick->current) {
                pick->lost = true;
                ++trace->closedUnmet;
            } else if (watched == pick->current) {
                pick->lost = true;
            }
            return false;
        }
    } watch;
    watch.pick = pick;
    watch.trace = &trace;
    qApp->installEventFilter(&watch);
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&path, &trace, pick] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (pick->picked || pick->failed || pick->lost || pick->keyPending || !menu || !menu->isVisible()
            || menu == pick->current)
            return;
        pick->current = menu;
        QAction* entry = nullptr;
        QStringList offered;
        for (QAction* action : menu->actions()) {
            if (action->isVisible() && !action->isSeparator())
                offered << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (greyed)"));
            if (action->isVisible() && action->text() == path[pick->depth])
                entry = action;
        }
        trace.seen << QLatin1Char('[') + offered.join(QStringLiteral(", ")) + QLatin1Char(']');
        if (!entry || !entry->isEnabled()) {
            pick->failed = true;
            QTimer::singleShot(0, [] {
                while (QWidget* open = QApplication::activePopupWidget())
                    open->close();
            });
            return;
        }
        menu->setActiveAction(entry);
        const bool last = ++pick->depth == path.size();
        pick->keyPending = true;
        // After this poll has returned: the entry's work may open a modal box of its own.
        QTimer::singleShot(0, [menu = QPointer<QMenu>(menu), entry = QPointer<QAction>(entry), last, pick] {
            pick->keyPending = false;
            if (!menu || !menu->isVisible() || !entry) {
                pick->lost = true;
                return;
            }
            // The pointer of the display may rest over the open menu, and its hover highlights
            // the entry under it: the entry is highlighted again just before its key.
            menu->setActiveAction(entry);
            pick->picked = last;
            QTest::keyClick(menu, last ? Qt::Key_Return : Qt::Key_Right);
        });
    });
    poll.start();
    bool closed = false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0)
            QTest::qWait(200);
        *pick = Pick();
        open();
        closed = QTest::qWaitFor(
            [&] {
                return (pick->picked || pick->failed || pick->lost) && !pick->keyPending
                    && !QApplication::activePopupWidget();
            },
            60000);
        if (!pick->lost || pick->failed)
            break;
    }
    qApp->removeEventFilter(&watch);
    const bool done = pick->picked && !pick->failed && !pick->lost && closed;
    // The menus hand the focus back to the widget that had it once they have closed, which a
    // loaded machine may do late: the pick returns once the focus has stayed put for a moment, so
    // that a field the picked entry opened for typing keeps it.
    QWidget* focus = QApplication::focusWidget();
    for (int waited = 0, still = 0; done && waited < 2000 && still < 5; waited += 20) {
        QTest::qWait(20);
        if (QApplication::focusWidget() == focus) {
            ++still;
        } else {
            focus = QApplication::focusWidget();
            still = 0;
        }
    }
    if (!done) {
        QWidget* popup = QApplication::activePopupWidget();
        QWidget* modal = QApplication::activeModalWidget();
        // Printed, not sent through Qt's messages: the tests fail on any Qt message they did
        // not expect.
        const QString what =
            QStringLiteral("The pick of \"%1\" failed: %2; %9 menus closed unmet; picked %3, failed %4, "
                           "lost %5, closed %6; open popup: %7; modal: %8\n")
                .arg(path.join(QStringLiteral(" > ")),
                     trace.seen.isEmpty() ? QStringLiteral("no menu was met")
                                          : QStringLiteral("menus met ") + trace.seen.join(QLatin1Char(' ')))
                .arg(pick->picked)
                .arg(pick->failed)
                .arg(pick->lost)
                .arg(closed)
                .arg(popup ? QString::fromLatin1(popup->metaObject()->className()) + QLatin1Char(' ')
                             + popup->objectName() + QLatin1String(popup->isVisible() ? " shown" : " hidden")
                           : QStringLiteral("none"),
                     modal ? QString::fromLatin1(modal->metaObject()->className()) : QStringLiteral("none"))
                .arg(trace.closedUnmet);
        std::fputs(what.toLocal8Bit().constData(), stderr);
    }
    return done;
}

/// Right-clicks `widget` at `at` as the window system reports it (the press and release, then the
/// context-menu request) and picks the entries of `path` from the menu that opens, as
/// PickFromMenus does.
inline bool PickFromContextMenu(QWidget* widget, const QPoint& at, const QStringList& path)
{
    return PickFromMenus(
        [widget, at] {
            QTest::mouseClick(widget, Qt::RightButton, Qt::NoModifier, at);
            QContextMenuEvent request(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
            QApplication::sendEvent(widget, &request);
        },
        path);
}

/// Clicks the entry of `menu` in the menu bar `bar` and picks the entries of `path` from the menus
/// that open, as PickFromMenus does; false when the bar is not shown.
inline bool PickFromMenuBar(QMenuBar* bar, QMenu* menu, const QStringList& path)
{
    if (!bar || !bar->isVisible() || !menu)
        return false;
    return PickFromMenus(
        [bar, menu] {
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(menu->menuAction()).center());
        },
        path);
}

/// Clicks the entry of `menu` in the menu bar `bar`, walks into the sub-menus named by `path` as a
/// user does (each entry highlighted, then Right) and hands the deepest menu open to `whileOpen`
/// while it is shown, for a look at what it offers (a sub-menu that its own update greys or
/// empties as it is asked to show stays closed); then every menu is closed with Escape. False
/// when the bar is not shown, an entry of `path` is missing or greyed, or a menu did not open or
/// close.
inline bool ShowFromMenuBar(QMenuBar* bar, QMenu* menu, const QStringList& path,
                            const std::function<void(QMenu*)>& whileOpen)
{
    if (!bar || !bar->isVisible() || !menu)
        return false;
    const auto closeAll = [] {
        for (int tries = 0; tries < 20 && QApplication::activePopupWidget(); ++tries)
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        return QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, 5000);
    };
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(menu->menuAction()).center());
    QMenu* current = menu;
    bool shown = QTest::qWaitFor([&] { return current->isVisible(); }, 10000);
    if (!shown)
        std::fputs("The menu did not open from the menu bar\n", stderr);
    for (const QString& name : path) {
        if (!shown)
            break;
        QAction* entry = nullptr;
        for (QAction* action : current->actions()) {
            if (action->isVisible() && action->text() == name && action->menu())
                entry = action;
        }
        if (!entry || !entry->isEnabled()) {
            std::fprintf(stderr, "The menu has no sub-menu \"%s\" to open\n", name.toLocal8Bit().constData());
            shown = false;
            break;
        }
        QMenu* sub = entry->menu();
        bool asked = false;
        const QMetaObject::Connection ask = QObject::connect(sub, &QMenu::aboutToShow, [&asked] { asked = true; });
        current->setActiveAction(entry);
        QTest::keyClick(current, Qt::Key_Right);
        // A sub-menu that its own update leaves greyed or empty does not open: the menu that holds
        // it stays open, and is the one looked at.
        shown = QTest::qWaitFor(
            [&] { return sub->isVisible() || (asked && (!sub->isEnabled() || sub->actions().isEmpty())); }, 10000);
        QObject::disconnect(ask);
        if (!shown)
            std::fprintf(stderr, "The sub-menu \"%s\" did not open\n", name.toLocal8Bit().constData());
        else if (sub->isVisible())
            current = sub;
        else
            break;
    }
    if (shown)
        whileOpen(current);
    return closeAll() && shown;
}

} // namespace zdtest
