#pragma once

#include <QTest>
#include <QWidget>
#include <QWindow>

#include <functional>

namespace zdtest {

/// Real pointer input, delivered through the window system interface to the top-level window
/// that holds `widget`, as a mouse on the screen would.
inline QPoint ToWindow(QWidget* widget, const QPoint& pos) { return widget->mapTo(widget->window(), pos); }

inline void Press(QWidget* widget, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mousePress(widget->window()->windowHandle(), button, Qt::NoModifier, ToWindow(widget, pos));
}

inline void Release(QWidget* widget, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseRelease(widget->window()->windowHandle(), button, Qt::NoModifier, ToWindow(widget, pos));
}

inline void Move(QWidget* widget, const QPoint& pos)
{
    QTest::mouseMove(widget->window()->windowHandle(), ToWindow(widget, pos));
}

/// Moves the pointer to a global position, whatever the window's position is by now.
inline void MoveGlobal(QWidget* window, const QPoint& global)
{
    QTest::mouseMove(window->windowHandle(), global - window->windowHandle()->geometry().topLeft());
}

inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 20000)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

} // namespace zdtest
