#pragma once

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <cstdlib>

// How the scrub spin boxes read the mouse on their text and the keys that begin a typed edit.
namespace kesp::ui::kivo::scrub {

/// Pixels a press on the text must travel sideways before it becomes a scrub.
constexpr int kDragThreshold = 3;

enum class Action { None, Begin, Move, End };

/// Follows the mouse events of a spin box's text: a left press is remembered (`pressed`,
/// `pressX`), a move beyond the threshold begins a scrub, further moves continue it and the
/// release ends it. A press that never travels far enough stays a click on the text.
inline Action Classify(QEvent* event, bool& pressed, bool scrubbing, int& pressX)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            pressed = true;
            pressX = mouse->pos().x();
        }
        return Action::None;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!mouse->buttons().testFlag(Qt::LeftButton))
            return Action::None;
        if (scrubbing)
            return Action::Move;
        if (pressed && std::abs(mouse->pos().x() - pressX) > kDragThreshold)
            return Action::Begin;
        return Action::None;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return Action::None;
        pressed = false;
        return scrubbing ? Action::End : Action::None;
    }
    default: return Action::None;
    }
}

/// Drives a scrub from one mouse event on a spin box's text, as `Classify` reads it: a scrub
/// that begins calls `begin(pressX)` and then `moveTo(x, modifiers)`, a move calls `moveTo`, the
/// release calls `end()`. Returns whether the event belonged to the scrub (and is used up).
template <typename BeginFn, typename MoveFn, typename EndFn>
bool DriveFromText(QEvent* event, bool& pressed, bool scrubbing, int& pressX, BeginFn begin, MoveFn moveTo, EndFn end)
{
    switch (Classify(event, pressed, scrubbing, pressX)) {
    case Action::None: return false;
    case Action::End: end(); return true;
    case Action::Begin: begin(pressX); break;
    case Action::Move: break;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    moveTo(mouse->pos().x(), mouse->modifiers());
    return true;
}

/// Whether a key pressed in a spin box changes its text or steps its value.
inline bool StartsAnEdit(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Backspace:
    case Qt::Key_Delete: return true;
    default: break;
    }
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

} // namespace kesp::ui::kivo::scrub
