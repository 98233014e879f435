#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

// Mouse input delivered straight to a widget, as the window system would after hit-testing; it
// neither moves the real pointer nor depends on what lies under it.
namespace zdtest {

inline void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

/// A left-button drag from `from` through `steps` even moves to `to`, then the release.
inline void SendDrag(QWidget* widget, const QPoint& from, const QPoint& to,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier, int steps = 4)
{
    SendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifiers);
    for (int i = 1; i <= steps; ++i)
        SendMouse(widget, QEvent::MouseMove, from + (to - from) * i / steps, Qt::NoButton, Qt::LeftButton, modifiers);
    SendMouse(widget, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, modifiers);
}

/// A press and release at one point.
inline void SendClick(QWidget* widget, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton)
{
    SendMouse(widget, QEvent::MouseButtonPress, pos, button, button);
    SendMouse(widget, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
}

/// A double click as the window system gives it: press, release, the second press as a double
/// click, then its release. `QTest::mouseDClick` on a widget sends the double click alone and
/// leaves the application holding the button down for the rest of the program, which holds back
/// whatever waits for the buttons to be let go (a view's first layout and render).
inline void DoubleClick(QWidget* widget, Qt::MouseButton button = Qt::LeftButton,
                        Qt::KeyboardModifiers modifiers = Qt::NoModifier, QPoint pos = QPoint())
{
    QTest::mouseClick(widget, button, modifiers, pos);
    QTest::mouseDClick(widget, button, modifiers, pos);
    QTest::mouseRelease(widget, button, modifiers, pos);
}

} // namespace zdtest
