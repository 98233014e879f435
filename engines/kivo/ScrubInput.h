#pragma once

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QString>

#include <cstdlib>

// How the scrub spin boxes read the mouse on their text and the keys that begin a typed edit.
namespace kesp::ui::kivo::scrub {

/// Pixels a press on the text must travel sideways before it becomes a scrub.
constexpr int kDragThreshold = 3;

enum class Action { None, Hold, Begin, Move, End, Click };

/// The state of the mouse on a spin box's text, kept by the box between events.
struct TextPress {
    /// A left press on the text is down.
    bool pressed = false;
    /// The press came while no edit was open: the box, not the text, takes it.
    bool owned = false;
    int pressX = 0;
};

/// An edit that a click on a spin box's text opened: open until the edit finishes, and only while
/// the text shows what the click found (a value set from outside meanwhile leaves nothing to go on
/// editing).
struct ClickedEdit {
    bool open = false;
    QString text;

    void Open(const QString& shown)
    {
        open = true;
        text = shown;
    }
    void Close()
    {
        open = false;
        text.clear();
    }
    bool IsOpen(const QString& shown) const { return open && shown == text; }
};

/// Follows the mouse events of a spin box's text: a left press is remembered, a move beyond the
/// threshold begins a scrub, further moves continue it and the release ends it. A press that
/// comes while no edit is open (`editing` false) belongs to the box: until it becomes a scrub its
/// events are held from the text, and its release is a click that opens the edit. While an edit
/// is open, the text takes presses that stay short of a scrub as a line edit does.
inline Action Classify(QEvent* event, TextPress& press, bool scrubbing, bool editing)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return Action::None;
        press.pressed = true;
        press.owned = !editing;
        press.pressX = mouse->pos().x();
        return press.owned ? Action::Hold : Action::None;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!mouse->buttons().testFlag(Qt::LeftButton))
            return Action::None;
        if (scrubbing)
            return Action::Move;
        if (press.pressed && std::abs(mouse->pos().x() - press.pressX) > kDragThreshold)
            return Action::Begin;
        return press.pressed && press.owned ? Action::Hold : Action::None;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return Action::None;
        const bool click = press.pressed && press.owned;
        press.pressed = false;
        press.owned = false;
        if (scrubbing)
            return Action::End;
        return click ? Action::Click : Action::None;
    }
    default: return Action::None;
    }
}

/// Drives a scrub or a click from one mouse event on a spin box's text, as `Classify` reads it:
/// a scrub that begins calls `begin(pressX)` and then `moveTo(x, modifiers)`, a move calls
/// `moveTo`, the release calls `end()`; the release of a click that opens an edit calls
/// `click()`. Returns whether the event belonged to the box (and is used up).
template <typename BeginFn, typename MoveFn, typename EndFn, typename ClickFn>
bool DriveFromText(QEvent* event, TextPress& press, bool scrubbing, bool editing, BeginFn begin, MoveFn moveTo,
                   EndFn end, ClickFn click)
{
    switch (Classify(event, press, scrubbing, editing)) {
    case Action::None: return false;
    case Action::Hold: return true;
    case Action::End: end(); return true;
    case Action::Click: click(); return true;
    case Action::Begin: begin(press.pressX); break;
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
