#pragma once

#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <vector>

// Mouse input as the window system gives a user's: through the widget's window, which hands it
// to the widget under the point (to the pressed one while a button is held). QApplication's
// button and key state follow it as they follow a user's hand, which input sent straight to a
// widget does not do; the real pointer stays where it is.
namespace zdtest {

/// `action` (a press, a move or a release) of `button` at `at` in `widget`, delivered to its
/// window, with `modifiers` held. A move carries the buttons held at the time.
inline void UserMouse(QWidget* widget, QTest::MouseAction action, const QPoint& at,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
{
    QWindow* window = widget->window()->windowHandle();
    QTest::mouseEvent(action, window, action == QTest::MouseMove ? Qt::NoButton : button, modifiers,
                      window->mapFromGlobal(widget->mapToGlobal(at)));
}

/// Whether a user's press at `at` in `widget` lands on `widget` itself, nothing in front of it.
inline bool UnderThePoint(QWidget* widget, const QPoint& at)
{
    QWidget* top = widget->window();
    return top->childAt(top->mapFromGlobal(widget->mapToGlobal(at))) == widget;
}

/// Whether a user's press at `at` in `widget` reaches `widget`: it lands on the widget itself or
/// on a child of it that passes mouse input on to its parent (the view's overlay, which covers
/// the whole view, is such a child where it shows no button).
inline bool ReachesThePoint(QWidget* widget, const QPoint& at)
{
    QWidget* top = widget->window();
    for (QWidget* under = top->childAt(top->mapFromGlobal(widget->mapToGlobal(at))); under;
         under = under->parentWidget()) {
        if (under == widget)
            return true;
        if (under->testAttribute(Qt::WA_NoMousePropagation) || under->isWindow())
            return false;
    }
    return false;
}

/// A user's left-button drag through `widget` (UserMouse) along `path`: pressed at its first
/// point, moved through each of the others with the button and `modifiers` held, let go at the
/// last; whether the press reaches `widget` (ReachesThePoint; nothing is sent when it would not,
/// nor for an empty path).
inline bool UserDragAlong(QWidget* widget, const std::vector<QPoint>& path,
                          Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    if (path.empty() || !ReachesThePoint(widget, path.front()))
        return false;
    UserMouse(widget, QTest::MousePress, path.front(), modifiers);
    for (std::size_t step = 1; step < path.size(); ++step)
        UserMouse(widget, QTest::MouseMove, path[step], modifiers);
    UserMouse(widget, QTest::MouseRelease, path.back(), modifiers);
    return true;
}

/// A user's left-button drag through `widget`: pressed at `from`, moved in `steps` even steps to
/// `to`, let go there (UserDragAlong).
inline bool UserDrag(QWidget* widget, const QPoint& from, const QPoint& to, int steps,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    std::vector<QPoint> path{from};
    for (int step = 1; step <= steps; ++step)
        path.push_back(from + (to - from) * step / steps);
    return UserDragAlong(widget, path, modifiers);
}

/// A user's click of `button` at `at` in `widget` (UserMouse): the pointer brought there first,
/// as a hand hovers the point before it presses; whether the click reaches `widget`
/// (ReachesThePoint). A right press opens the context menu there as the window system's does.
inline bool UserClick(QWidget* widget, const QPoint& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                      Qt::MouseButton button = Qt::LeftButton)
{
    if (!ReachesThePoint(widget, at))
        return false;
    UserMouse(widget, QTest::MouseMove, at, modifiers);
    UserMouse(widget, QTest::MousePress, at, modifiers, button);
    UserMouse(widget, QTest::MouseRelease, at, modifiers, button);
    return true;
}

/// A user's left double click at `at` in `widget`, through its window as the window system
/// gives it (two presses close in time, the second one a double click), the pointer brought
/// there first; whether it reaches `widget` (ReachesThePoint).
inline bool UserDoubleClick(QWidget* widget, const QPoint& at)
{
    if (!ReachesThePoint(widget, at))
        return false;
    UserMouse(widget, QTest::MouseMove, at);
    QWindow* window = widget->window()->windowHandle();
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, window->mapFromGlobal(widget->mapToGlobal(at)));
    return true;
}

} // namespace zdtest
