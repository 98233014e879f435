/*
 * Routes input-method text to the control being edited on the canvas, using two flags as a small
 * state machine. Begin stores a weak reference to the control and opens the route, Pause finishes
 * the composition and closes it, Resume or a returning focus opens it again, and End pauses before
 * forgetting the control. Text gets through while editing is set, paused is clear and the control
 * still exists. The hub's signals and the focus events drive the same state.
 */
#include "viewer/panels/IMEContextWidget.h"

#include "viewer/view/AbstractIMEControl.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>

namespace kesp::ui::viewer {

// The paused flag has meaning only while editing is set; End clears both.
struct IMEContextWidget::Private {
    bool editing = false;
    bool paused = false;
    IMEControlWeakPtr target;
    std::weak_ptr<common::SignalSlotController> controller;
};

IMEContextWidget::IMEContextWidget(const std::shared_ptr<common::SignalSlotController>& controller, QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    if (controller) {
        d->controller = controller;
        auto* hub = controller.get();
        connect(hub, &common::SignalSlotController::SignalTextEditingBegin, this,
                [this](const IMEControlWeakPtr& control) { Begin(control); });
        connect(hub, &common::SignalSlotController::SignalTextEditingEnd, this, [this] { End(); });
        connect(hub, &common::SignalSlotController::SignalTextEditingPause, this, [this] { Pause(); });
        connect(hub, &common::SignalSlotController::SignalTextEditingResume, this, [this] { Resume(); });
    }
    setAttribute(Qt::WA_InputMethodEnabled, true);
    setInputMethodHints(Qt::ImhMultiLine);
}

IMEContextWidget::~IMEContextWidget()
{
    // Cuts the hub's connections before d is destroyed, since their lambdas reach into it.
    if (const auto controller = d->controller.lock())
        QObject::disconnect(controller.get(), nullptr, this, nullptr);
}

std::shared_ptr<AbstractIMEControl> IMEContextWidget::EditingControl() const { return d->target.lock(); }

bool IMEContextWidget::IsEditing() const { return d->editing; }

bool IMEContextWidget::IsPaused() const { return d->paused; }

void IMEContextWidget::Begin(const IMEControlWeakPtr& control)
{
    // Beginning again on the same control changes nothing, not even a pause. Another control first
    // ends the old edit, so pre-edit text is finished in the control it belongs to.
    if (d->editing) {
        if (control.lock() == d->target.lock())
            return;
        End();
    }
    d->editing = true;
    d->paused = true;
    d->target = control;
    d->paused = false;
    QGuiApplication::inputMethod()->reset();
    QGuiApplication::inputMethod()->update(Qt::ImQueryAll);
}

void IMEContextWidget::End()
{
    if (!d->editing)
        return;
    // Pause needs the editing flag and the target, so it runs before they are cleared.
    Pause();
    d->editing = false;
    d->paused = false;
    d->target.reset();
}

void IMEContextWidget::Pause()
{
    if (!d->editing || d->paused)
        return;
    // Set before commit(), so an event the input method sends back during that call is ignored by
    // inputMethodEvent and the pre-edit text is left to FinishPreedit.
    d->paused = true;
    QGuiApplication::inputMethod()->commit();
    if (const auto target = d->target.lock())
        target->FinishPreedit();
    QGuiApplication::inputMethod()->reset();
    QGuiApplication::inputMethod()->update(Qt::ImEnabled);
}

void IMEContextWidget::Resume()
{
    if (!d->editing || !d->paused)
        return;
    d->paused = false;
    QGuiApplication::inputMethod()->reset();
    QGuiApplication::inputMethod()->update(Qt::ImQueryAll);
}

void IMEContextWidget::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    if ((reason == Qt::MouseFocusReason || reason == Qt::ActiveWindowFocusReason) && d->editing && d->paused) {
        d->paused = false;
        QGuiApplication::inputMethod()->reset();
        QGuiApplication::inputMethod()->update(Qt::ImQueryAll);
    }
    QWidget::focusInEvent(event);
}

void IMEContextWidget::focusOutEvent(QFocusEvent* event)
{
    // Other reasons, such as a popup menu opening, leave the edit running.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::MouseFocusReason || reason == Qt::ActiveWindowFocusReason)
        Pause();
    QWidget::focusOutEvent(event);
}

bool IMEContextWidget::focusNextPrevChild(bool next)
{
    // Returning true tells Qt the key was used, so Tab does not move the focus away during an
    // edit.
    if (d->editing)
        return true;
    return QWidget::focusNextPrevChild(next);
}

void IMEContextWidget::inputMethodEvent(QInputMethodEvent* event)
{
    const auto target = d->target.lock();
    if (d->editing && !d->paused && target) {
        // An empty commit string with a replacement length of 2 must still reach the control,
        // since it replaces two characters with nothing. The commit goes before the pre-edit text,
        // the order in which Qt defines the event.
        if (!event->commitString().isEmpty() || event->replacementLength() > 0)
            target->Commit(event->commitString(), event->replacementStart(), event->replacementLength());
        target->SetPreedit(event->preeditString());
        event->accept();
        return;
    }
    event->ignore();
}

} // namespace kesp::ui::viewer
