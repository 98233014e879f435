#pragma once

#include <QRect>

namespace kesp::ui::viewer {

/// The view's mouse record, handed to every tool and control. Positions are device pixels of the
/// view widget (widget position times the device pixel ratio, truncated), y downwards.
struct MouseState {
    int x = 0;
    int y = 0;
    int previousX = 0;
    int previousY = 0;
    int pressX = 0;
    int pressY = 0;
    bool leftDown = false;
    bool rightDown = false;
    bool middleDown = false;
    /// Qt::MouseButton of the last press and release.
    int pressButton = 0;
    int releaseButton = 0;
    /// Qt::KeyboardModifiers of the last recorded event.
    int modifiers = 0;
    /// From the last left press to the current position.
    QRect bandRect;
    bool bandActive = false;
    bool bandWasActive = false;
    bool hasPrevious = false;
};

} // namespace kesp::ui::viewer
