/*
 * Records mouse presses and releases in the shared state. Both methods set the button flags and
 * then move the current position into the previous one before storing the new.
 */
#include "viewer/controls/MouseState.h"

#include <Qt>

namespace kesp::ui::viewer {

void MouseState::Press(int newX, int newY, int button, int newModifiers)
{
    modifiers = newModifiers;
    pressButton = button;
    pressX = newX;
    pressY = newY;
    switch (button) {
    case Qt::LeftButton:
        leftDown = true;
        // Each left press restarts the band at zero size and inactive.
        bandRect = QRect(newX, newY, 0, 0);
        bandWasActive = false;
        bandActive = false;
        break;
    case Qt::RightButton: rightDown = true; break;
    case Qt::MiddleButton: middleDown = true; break;
    default: break;
    }
    previousX = x;
    previousY = y;
    x = newX;
    y = newY;
    // On the first press there is no earlier position, so movement is made zero instead of a jump
    // from the initial 0, 0.
    if (!hasPrevious) {
        previousX = x;
        previousY = y;
        hasPrevious = true;
    }
}

void MouseState::Release(int newX, int newY, int button, int newModifiers)
{
    modifiers = newModifiers;
    releaseButton = button;
    switch (button) {
    case Qt::LeftButton:
        // Must be saved before bandActive is cleared, or the release could not tell that a band
        // was drawn.
        bandWasActive = bandActive;
        leftDown = false;
        bandActive = false;
        break;
    case Qt::RightButton: rightDown = false; break;
    case Qt::MiddleButton: middleDown = false; break;
    default: break;
    }
    previousX = x;
    previousY = y;
    x = newX;
    y = newY;
}

} // namespace kesp::ui::viewer
