/*
 * Drives a background job through its life cycle with a QStateMachine. Requests such as Suspend
 * and Cancel become private signals, the subclass answers with signals such as HasStarted or
 * HasSuspended, and both trigger the transitions set up in the constructor. Entering a state calls
 * SetCurrentState, which stores the value, announces it and runs the matching handler. While the
 * machine is not running, signals move nothing, so the requests set the state directly.
 */
#include "common/AsyncTask.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFinalState>
#include <QState>
#include <QStateMachine>

namespace kesp::ui::common {

struct AsyncTask::Private {
    // Kept apart from the machine's own configuration, because a task that was not started can
    // still become Cancelled or Error.
    State currentState = State_Inactive;
    QStateMachine machine;
    quint8 progressValue = 0;
};

AsyncTask::AsyncTask()
    : d(std::make_unique<Private>())
{
    // The static initializer runs the registrations once, when the first task is constructed.
    static const int registered = (qRegisterMetaType<AsyncTask::State>("kesp::ui::common::AsyncTask::State"),
                                   qRegisterMetaType<AsyncTaskPtr>("kesp::ui::common::AsyncTaskPtr"),
                                   qRegisterMetaType<AsyncTaskPtr>("AsyncTaskPtr"), 0);
    (void)registered;

    QStateMachine& machine = d->machine;
    auto* active = new QState(&machine);
    auto* starting = new QState(active);
    auto* started = new QState(active);
    auto* finishing = new QState(active);
    auto* suspending = new QState(active);
    auto* suspended = new QState(active);
    auto* resuming = new QState(active);
    auto* cancelGroup = new QState(&machine);
    auto* canceling = new QState(cancelGroup);
    auto* error = new QState(&machine);
    auto* finished = new QFinalState(&machine);
    auto* cancelled = new QFinalState(&machine);

    machine.setInitialState(active);
    active->setInitialState(starting);
    cancelGroup->setInitialState(canceling);

    const char* property = "CurrentState";
    // Entering one of these states writes the CurrentState property, whose setter is
    // SetCurrentState, so the On... handlers run from within the machine's step.
    starting->assignProperty(this, property, int(State_Starting));
    started->assignProperty(this, property, int(State_Started));
    finishing->assignProperty(this, property, int(State_Finishing));
    suspending->assignProperty(this, property, int(State_Suspending));
    suspended->assignProperty(this, property, int(State_Suspended));
    resuming->assignProperty(this, property, int(State_Resuming));
    canceling->assignProperty(this, property, int(State_Canceling));
    // QFinalState offers no property assignment, so the final states report through their entered
    // signal, as the error state does here too.
    connect(error, &QState::entered, this, [this] { SetCurrentState(State_Error); });
    connect(finished, &QState::entered, this, [this] { SetCurrentState(State_Finished); });
    connect(cancelled, &QState::entered, this, [this] { SetCurrentState(State_Cancelled); });

    // Work ends in two steps: WillFinish leads to Finishing, and HasFinished is heeded there. Sent
    // while still Started, HasFinished has no transition and changes nothing.
    starting->addTransition(this, &AsyncTask::HasStarted, started);
    started->addTransition(this, &AsyncTask::WillFinish, finishing);
    finishing->addTransition(this, &AsyncTask::HasFinished, finished);
    // Suspended's own transition takes precedence over the group's.
    active->addTransition(this, &AsyncTask::SuspendSelf, suspending);
    // Re-entering assigns the value already stored, which SetCurrentState ignores, so OnSuspending
    // does not run again.
    suspended->addTransition(this, &AsyncTask::SuspendSelf, suspended);
    suspending->addTransition(this, &AsyncTask::HasSuspended, suspended);
    suspended->addTransition(this, &AsyncTask::ResumeSelf, resuming);
    // Goes back to Started and not to Starting, so a resumed task does not run OnStarting a second
    // time.
    resuming->addTransition(this, &AsyncTask::HasResumed, started);
    active->addTransition(this, &AsyncTask::CancelSelf, canceling);
    canceling->addTransition(this, &AsyncTask::HasCancelled, cancelled);
    // Error is no final state: the machine keeps running there, so IsRunning stays true until the
    // task is cancelled. Cancelling from here skips Canceling, and OnCanceling does not run.
    error->addTransition(this, &AsyncTask::CancelSelf, cancelled);
    active->addTransition(this, &AsyncTask::Error, error);
    cancelGroup->addTransition(this, &AsyncTask::Error, error);
}

// Defined here because the unique_ptr needs the complete Private type to delete it.
AsyncTask::~AsyncTask() = default;

AsyncTask::State AsyncTask::CurrentState() const { return d->currentState; }

QString AsyncTask::StateName(State state)
{
    switch (state) {
    case State_Inactive: return tr("Ready");
    case State_Starting: return tr("Starting");
    case State_Started: return tr("Started");
    case State_Suspending: return tr("Suspending");
    case State_Suspended: return tr("Suspended");
    case State_Resuming: return tr("Resuming");
    case State_Canceling: return tr("Canceling");
    case State_Cancelled: return tr("Cancelled");
    case State_Finishing: return tr("Finishing");
    case State_Finished: return tr("Finished");
    case State_Error: return tr("Error");
    }
    return QString();
}

bool AsyncTask::IsRunning() const { return d->machine.isRunning(); }

void AsyncTask::Start()
{
    // Also true for a task waiting in Error. The Error signal moves a task that is still active
    // into the error state.
    if (d->machine.isRunning()) {
        emit Warning(QStringLiteral("Start called for active AsyncTask"));
        emit Error();
        return;
    }
    d->machine.start();
    // QStateMachine::start() posts its start as a meta-call; deliver it now so that the
    // task has entered Starting when this returns.
    QCoreApplication::sendPostedEvents(&d->machine, QEvent::MetaCall);
}

void AsyncTask::Suspend()
{
    if (d->machine.isRunning()) {
        // Answers at once when there is nothing to do, so a caller waiting for HasSuspended still
        // gets it.
        if (d->currentState == State_Suspended)
            emit HasSuspended();
        else
            emit SuspendSelf(QPrivateSignal());
        return;
    }
    // The stopped machine takes no transition on Error, so the state is set by hand; a cancelled
    // task stays Cancelled.
    emit Warning(QStringLiteral("Suspend called for inactive AsyncTask"));
    emit Error();
    SetCurrentState(State_Error);
}

void AsyncTask::Resume()
{
    if (d->machine.isRunning()) {
        if (d->currentState == State_Started)
            emit HasResumed();
        else
            emit ResumeSelf(QPrivateSignal());
        return;
    }
    emit Warning(QStringLiteral("Resume called for inactive AsyncTask"));
    emit Error();
    SetCurrentState(State_Error);
}

void AsyncTask::Cancel()
{
    if (d->machine.isRunning()) {
        emit CancelSelf(QPrivateSignal());
        return;
    }
    // Sent before the state changes, so its listeners still read the previous CurrentState.
    emit HasCancelled();
    SetCurrentState(State_Cancelled);
}

quint8 AsyncTask::ProgressValue() const { return d->progressValue; }

void AsyncTask::SetProgressValue(quint8 percent)
{
    if (percent == d->progressValue)
        return;
    d->progressValue = percent;
    emit ProgressValueChanged();
}

void AsyncTask::SetCurrentState(State state)
{
    if (d->currentState == State_Cancelled || d->currentState == state)
        return;
    d->currentState = state;
    emit StateHasChanged(state);

    // A listener of StateHasChanged may have changed the state meanwhile, so the stored value
    // picks the handler and not the argument.
    switch (d->currentState) {
    case State_Starting: OnStarting(); break;
    case State_Suspending: OnSuspending(); break;
    case State_Resuming: OnResuming(); break;
    case State_Canceling: OnCanceling(); break;
    case State_Finishing: OnFinishing(); break;
    default: break;
    }
}

} // namespace kesp::ui::common
