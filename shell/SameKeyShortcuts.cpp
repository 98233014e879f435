/*
 * Settles key presses that Qt reports as ambiguous. eventFilter() picks out ambiguous shortcut
 * events sent to actions, Choose() gathers the actions that could take the key and ranks them, and
 * the winner is activated in place of normal delivery. The object keeps no state of its own: each
 * press is decided from the application's widgets, focus and active window at that moment.
 */
#include "shell/SameKeyShortcuts.h"

#include "shell/AbstractPanel.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QShortcutEvent>
#include <QWidget>

#include <vector>

namespace kesp::ui {
namespace {

struct Candidate {
    QAction* action = nullptr;
    QWidget* widget = nullptr;
};

/// Whether `action`, carried by `widget`, would take the key with `focus` in `window`.
bool InContext(const QAction* action, const QWidget* widget, const QWidget* focus, const QWidget* window)
{
    // A hidden or disabled widget rules its action out in every context, even
    // Qt::ApplicationShortcut.
    if (!widget->isVisible() || !widget->isEnabled())
        return false;
    switch (action->shortcutContext()) {
    case Qt::ApplicationShortcut: return true;
    case Qt::WindowShortcut: return widget->window() == window;
    // isAncestorOf() is false for the widget itself, hence the separate comparison with the focus.
    case Qt::WidgetWithChildrenShortcut: return focus && (focus == widget || widget->isAncestorOf(focus));
    case Qt::WidgetShortcut: return focus == widget;
    }
    return false;
}

AbstractPanel* PanelOf(QWidget* widget)
{
    // Starts at the widget itself, so an action added directly to a panel counts as lying in that
    // panel.
    for (QWidget* up = widget; up; up = up->parentWidget()) {
        if (auto* panel = qobject_cast<AbstractPanel*>(up))
            return panel;
    }
    return nullptr;
}

} // namespace

SameKeyShortcuts::SameKeyShortcuts(QObject* parent)
    : QObject(parent)
{
}

QAction* SameKeyShortcuts::Choose(const QKeySequence& key, QWidget* focus)
{
    const QWidget* window = QApplication::activeWindow();
    std::vector<Candidate> candidates;
    for (QWidget* widget : QApplication::allWidgets()) {
        for (QAction* action : widget->actions()) {
            if (!action->isEnabled() || !action->shortcuts().contains(key))
                continue;
            if (!InContext(action, widget, focus, window))
                continue;
            // An action can be added to several widgets; it is listed once, with the first of them
            // that passes the checks.
            bool known = false;
            for (const Candidate& candidate : candidates)
                known = known || candidate.action == action;
            if (!known)
                candidates.push_back({action, widget});
        }
    }
    if (candidates.empty())
        return nullptr;
    // The nearest holder of the focus: the deepest widget that contains it.
    const Candidate* best = nullptr;
    // Widgets that contain the focus lie on one parent chain, so any two of them can be compared.
    // Say the focus is in view V inside panel P and both carry the key: if P comes first, V
    // replaces it because P is V's ancestor; if V comes first, P is refused. The order of the
    // candidates therefore does not affect which widget wins.
    for (const Candidate& candidate : candidates) {
        if (focus && (candidate.widget == focus || candidate.widget->isAncestorOf(focus))
            && (!best || best->widget->isAncestorOf(candidate.widget)))
            best = &candidate;
    }
    if (best)
        return best->action;
    // Reached when there is no focus widget or no candidate's widget contains it, as can happen
    // with application-wide actions.
    for (const Candidate& candidate : candidates) {
        const AbstractPanel* panel = PanelOf(candidate.widget);
        if (panel && panel->IsActive())
            return candidate.action;
    }
    return candidates.front().action;
}

bool SameKeyShortcuts::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends the shortcut event of an action to the QAction object, so events for other
    // receivers pass through untouched.
    if (event->type() != QEvent::Shortcut || !qobject_cast<QAction*>(watched))
        return false;
    auto* shortcut = static_cast<QShortcutEvent*>(event);
    // While a drag goes on, or a mouse button is held, the application's own filter decides.
    if (!shortcut->isAmbiguous() || qApp->property("drag-in-progress").toBool()
        || QApplication::mouseButtons() != Qt::NoButton)
        return false;
    QAction* chosen = Choose(shortcut->key(), QApplication::focusWidget());
    if (!chosen)
        return false;
    // The chosen action need not be the watched one, so it is triggered directly. Returning true
    // then keeps the event from the watched action, which would not fire on an ambiguous event.
    chosen->activate(QAction::Trigger);
    event->accept();
    return true;
}

} // namespace kesp::ui
