/*
 * Runs a list of tasks in order, with a limit on how many are active at once, and suspends,
 * resumes or cancels them together. Public requests become signals to a state machine, whose
 * states call SetCurrentState to pass the request on to the tasks. The tasks' StateHasChanged
 * signals come back through OnTaskStateChanged, which removes ended tasks, starts waiting ones and
 * emits the AllTasksHave... signals that let the machine move on. Those signals thus serve both as
 * news for listeners and as the queue's own transitions.
 */
#include "common/AsyncTaskQueue.h"

#include <QCoreApplication>
#include <QEvent>
#include <QState>
#include <QStateMachine>

#include <algorithm>

namespace kesp::ui::common {

namespace {

using S = AsyncTask::State;

const std::set<S> kWaiting{AsyncTask::State_Inactive};
// States that take up one of the active places; a suspended task keeps its place.
const std::set<S> kActive{AsyncTask::State_Starting,  AsyncTask::State_Started,  AsyncTask::State_Suspending,
                          AsyncTask::State_Suspended, AsyncTask::State_Resuming, AsyncTask::State_Canceling,
                          AsyncTask::State_Finishing};
// The waiting and the active states together: tasks that still have work ahead of them.
const std::set<S> kPending{AsyncTask::State_Inactive,   AsyncTask::State_Starting,  AsyncTask::State_Started,
                           AsyncTask::State_Suspending, AsyncTask::State_Suspended, AsyncTask::State_Resuming,
                           AsyncTask::State_Canceling,  AsyncTask::State_Finishing};
// Adds Error to the pending states, because a failed task stays in the list until it is cancelled.
const std::set<S> kToCancel{AsyncTask::State_Inactive,   AsyncTask::State_Starting,  AsyncTask::State_Started,
                            AsyncTask::State_Suspending, AsyncTask::State_Suspended, AsyncTask::State_Resuming,
                            AsyncTask::State_Canceling,  AsyncTask::State_Finishing, AsyncTask::State_Error};
// Leaves out Inactive on purpose: Suspend on a task that is not running would put it into Error.
const std::set<S> kToSuspend{AsyncTask::State_Starting,  AsyncTask::State_Started,   AsyncTask::State_Resuming,
                             AsyncTask::State_Canceling, AsyncTask::State_Cancelled, AsyncTask::State_Finishing};
// States that do not hold up the suspension of the queue; a waiting task counts, since it has
// nothing to stop.
const std::set<S> kSettledSuspending{AsyncTask::State_Inactive, AsyncTask::State_Suspended, AsyncTask::State_Cancelled,
                                     AsyncTask::State_Finished, AsyncTask::State_Error};
// The same for resuming, with Started in place of Suspended.
const std::set<S> kSettledResuming{AsyncTask::State_Inactive, AsyncTask::State_Started, AsyncTask::State_Cancelled,
                                   AsyncTask::State_Finished, AsyncTask::State_Error};

} // namespace

struct AsyncTaskQueue::Private {
    // The order of the list is the order in which waiting tasks are started.
    std::vector<AsyncTaskPtr> tasks;
    quint8 maximumActiveTasks = 3;
    State currentState = State_Inactive;
    QStateMachine machine;
    // True while StartStep may run; it is lowered for the length of its loop.
    bool startGuard = true;
    // Held weakly, so being the solo task does not keep a task alive.
    std::weak_ptr<AsyncTask> solo;
};

AsyncTaskQueue::AsyncTaskQueue()
    : d(std::make_unique<Private>())
{
    static const int registered = (qRegisterMetaType<AsyncTaskQueue::State>("kesp::ui::common::AsyncTaskQueue::State"),
                                   qRegisterMetaType<AsyncTaskPtr>("kesp::ui::common::AsyncTaskPtr"), 0);
    (void)registered;

    QStateMachine& machine = d->machine;
    auto* group = new QState(&machine);
    auto* ready = new QState(group);
    auto* suspending = new QState(group);
    auto* suspended = new QState(group);
    auto* resuming = new QState(group);
    auto* cancelGroup = new QState(&machine);
    auto* canceling = new QState(cancelGroup);

    machine.setInitialState(group);
    group->setInitialState(ready);
    cancelGroup->setInitialState(canceling);

    const char* property = "CurrentState";
    ready->assignProperty(this, property, int(State_Ready));
    suspending->assignProperty(this, property, int(State_Suspending));
    suspended->assignProperty(this, property, int(State_Suspended));
    resuming->assignProperty(this, property, int(State_Resuming));
    canceling->assignProperty(this, property, int(State_Canceling));

    // Suspended's own transition takes precedence over the group's.
    group->addTransition(this, &AsyncTaskQueue::SuspendSelf, suspending);
    suspended->addTransition(this, &AsyncTaskQueue::SuspendSelf, suspended);
    suspending->addTransition(this, &AsyncTaskQueue::AllTasksHaveSuspended, suspended);
    suspended->addTransition(this, &AsyncTaskQueue::ResumeSelf, resuming);
    resuming->addTransition(this, &AsyncTaskQueue::AllTasksHaveResumed, ready);
    group->addTransition(this, &AsyncTaskQueue::CancelSelf, canceling);
    canceling->addTransition(this, &AsyncTaskQueue::AllTasksHaveCancelled, ready);

    // The machine has no final state and runs as long as the queue does. Delivering the posted
    // start here makes the queue Ready by the time the constructor returns.
    machine.start();
    QCoreApplication::sendPostedEvents(&machine, QEvent::MetaCall);
}

AsyncTaskQueue::~AsyncTaskQueue()
{
    // Tasks are shared and may outlive the queue; cutting the connections first keeps their state
    // changes from reaching a queue whose members are being destroyed.
    for (const AsyncTaskPtr& task : d->tasks)
        disconnect(task.get(), nullptr, this, nullptr);
}

void AsyncTaskQueue::Add(AsyncTaskPtr task)
{
    if (!task)
        return;
    d->tasks.push_back(task);
    // The connection captures the bare pointer, because a shared one stored in the task's own
    // connection would keep the task alive. It is direct, so the queue reacts inside the task's
    // state change, before the task's handler runs.
    AsyncTask* raw = task.get();
    connect(
        raw, &AsyncTask::StateHasChanged, this, [this, raw](AsyncTask::State state) { OnTaskStateChanged(raw, state); },
        Qt::DirectConnection);
    // Announced before StartStep, so listeners know the task before TaskWillStart names it.
    emit TaskWasAdded(task);
    StartStep();
}

void AsyncTaskQueue::Suspend()
{
    // In this state no further task will report, so the answer is given immediately.
    if (d->currentState == State_Suspended)
        emit AllTasksHaveSuspended();
    else
        emit SuspendSelf(QPrivateSignal());
}

void AsyncTaskQueue::Resume()
{
    if (d->currentState == State_Ready)
        emit AllTasksHaveResumed();
    else
        emit ResumeSelf(QPrivateSignal());
}

void AsyncTaskQueue::Cancel() { emit CancelSelf(QPrivateSignal()); }

void AsyncTaskQueue::SetSoloTask(const AsyncTaskPtr& task) { d->solo = task; }

AsyncTaskPtr AsyncTaskQueue::SoloTask() const { return d->solo.lock(); }

bool AsyncTaskQueue::MoveTask(const AsyncTaskPtr& task, std::size_t index)
{
    auto found = std::find(d->tasks.begin(), d->tasks.end(), task);
    if (found == d->tasks.end())
        return false;
    // Copied because the erase invalidates `found`. The index counts in the list without the task:
    // moving A in A, B, C to index 1 gives B, A, C, and an index past the end puts it last.
    const AsyncTaskPtr kept = *found;
    d->tasks.erase(found);
    d->tasks.insert(d->tasks.begin() + std::ptrdiff_t(std::min(index, d->tasks.size())), kept);
    return true;
}

std::vector<AsyncTaskPtr> AsyncTaskQueue::TasksInStates(std::set<AsyncTask::State> states) const
{
    // The result is a copy in list order, so callers can walk through it while the tasks'
    // reactions erase entries from the list.
    std::vector<AsyncTaskPtr> result;
    for (const AsyncTaskPtr& task : d->tasks) {
        if (states.count(task->CurrentState()))
            result.push_back(task);
    }
    return result;
}

quint8 AsyncTaskQueue::MaximumActiveTasks() const { return d->maximumActiveTasks; }

// Takes effect at the next StartStep: raising it starts nothing by itself, and lowering it stops
// no running task.
void AsyncTaskQueue::SetMaximumActiveTasks(quint8 count) { d->maximumActiveTasks = count; }

AsyncTaskQueue::State AsyncTaskQueue::CurrentState() const { return d->currentState; }

void AsyncTaskQueue::SetCurrentState(State state)
{
    if (state == d->currentState)
        return;
    d->currentState = state;
    emit StateHasChanged(state);

    switch (state) {
    case State_Ready: StartStep(); break;
    case State_Canceling:
        // With no task left to report back, the signal is sent here to take the machine back to
        // Ready. Otherwise the last removal in OnTaskStateChanged sends it.
        if (d->tasks.empty()) {
            emit AllTasksHaveCancelled();
        } else {
            for (const AsyncTaskPtr& task : TasksInStates(kToCancel))
                task->Cancel();
        }
        break;
    case State_Suspending: {
        // An empty result means that no task will answer, so the queue reports the suspension
        // itself.
        const std::vector<AsyncTaskPtr> toSuspend = TasksInStates(kToSuspend);
        if (toSuspend.empty()) {
            emit AllTasksHaveSuspended();
        } else {
            for (const AsyncTaskPtr& task : toSuspend)
                task->Suspend();
        }
        break;
    }
    case State_Resuming: {
        const std::vector<AsyncTaskPtr> suspendedTasks = TasksInStates({AsyncTask::State_Suspended});
        if (suspendedTasks.empty()) {
            // Nothing to resume but tasks waiting: they are started while the queue is still
            // Resuming, and their Started reports then lead through CheckResumed to Ready.
            if (TasksInStates(kWaiting).empty())
                emit AllTasksHaveResumed();
            else
                StartStep();
        } else {
            // Waiting tasks are not started here; entering Ready runs StartStep for them.
            for (const AsyncTaskPtr& task : suspendedTasks) {
                emit TaskWillResume(task);
                task->Resume();
            }
        }
        break;
    }
    case State_Inactive:
    case State_Suspended: break;
    }
}

void AsyncTaskQueue::StartStep()
{
    if ((d->currentState != State_Ready && d->currentState != State_Resuming) || !d->startGuard)
        return;
    // Start changes the task's state before it returns and so can come back here through
    // OnTaskStateChanged. The nested call returns at the guard, and the loop below goes on filling
    // places.
    d->startGuard = false;

    std::vector<AsyncTaskPtr> waiting = TasksInStates(kWaiting);
    std::vector<AsyncTaskPtr> active = TasksInStates(kActive);
    while (!waiting.empty() && active.size() < d->maximumActiveTasks) {
        const AsyncTaskPtr task = waiting.front();
        waiting.erase(waiting.begin());
        emit TaskWillStart(task);
        task->Start();
        // Counted afresh, because a task may have ended or failed during Start and given its place
        // back. With a limit of 3 and five waiting tasks that keep running, three start and two
        // wait.
        active = TasksInStates(kActive);
    }

    d->startGuard = true;
}

void AsyncTaskQueue::OnTaskStateChanged(AsyncTask* sender, AsyncTask::State state)
{
    auto found = std::find_if(d->tasks.begin(), d->tasks.end(),
                              [sender](const AsyncTaskPtr& task) { return task->ID() == sender->ID(); });
    if (found == d->tasks.end())
        return;
    // Keeps a pointer of its own, since `found` does not survive the erase in RemoveTask.
    const AsyncTaskPtr task = *found;

    // The solo task ran alone: the queue stops after it, the others waiting.
    if (task == d->solo.lock() && (state == AsyncTask::State_Finished || state == AsyncTask::State_Error)) {
        // Cleared first, so the task is handled as solo once. A finished one leaves the list and
        // AllTasksHaveFinished is sent even though others wait; a failed one stays listed. A
        // cancelled solo task takes the ordinary path below.
        d->solo.reset();
        if (state == AsyncTask::State_Finished) {
            RemoveTask(task);
            emit AllTasksHaveFinished();
        }
        Suspend();
        return;
    }

    switch (state) {
    case AsyncTask::State_Started:
        if (d->currentState == State_Resuming)
            CheckResumed();
        break;
    case AsyncTask::State_Suspended:
        if (d->currentState == State_Suspending)
            CheckSuspended();
        break;
    case AsyncTask::State_Cancelled:
        RemoveTask(task);
        switch (d->currentState) {
        case State_Canceling:
        case State_Suspended:
            // A suspended queue stays suspended when its last task is cancelled, as the signal has
            // a transition from Canceling alone.
            if (d->tasks.empty())
                emit AllTasksHaveCancelled();
            break;
        // The cancelled task may have been the last one the suspension was waiting for.
        case State_Suspending: CheckSuspended(); break;
        case State_Ready:
        case State_Resuming:
            if (d->tasks.empty())
                emit AllTasksHaveCancelled();
            StartStep();
            break;
        case State_Inactive: break;
        }
        break;
    case AsyncTask::State_Finished:
        RemoveTask(task);
        // Failed tasks are not pending, so those left in the list do not hold back this signal.
        if (!HasPendingTasks())
            emit AllTasksHaveFinished();
        else
            StartStep();
        break;
    case AsyncTask::State_Error:
        switch (d->currentState) {
        case State_Canceling:
            // Outside Canceling a failed task stays in the list, without occupying an active
            // place. Here it must go, or the list would not become empty and the cancellation
            // would not end.
            RemoveTask(task);
            if (d->tasks.empty())
                emit AllTasksHaveCancelled();
            break;
        case State_Suspending: CheckSuspended(); break;
        case State_Resuming:
            // Error counts as settled, so a failure during resuming can be what completes it.
            CheckResumed();
            if (!HasPendingTasks())
                emit AllTasksHaveFinished();
            break;
        case State_Ready:
            if (!HasPendingTasks())
                emit AllTasksHaveFinished();
            else
                StartStep();
            break;
        case State_Suspended:
        case State_Inactive: break;
        }
        break;
    default: break;
    }
}

void AsyncTaskQueue::RemoveTask(const AsyncTaskPtr& task)
{
    auto it = std::find(d->tasks.begin(), d->tasks.end(), task);
    if (it == d->tasks.end())
        return;
    // From here on the queue hears nothing more from the task, even if others still hold it.
    disconnect(task.get(), nullptr, this, nullptr);
    d->tasks.erase(it);
}

bool AsyncTaskQueue::AllTasksIn(const std::set<AsyncTask::State>& states) const
{
    // True for an empty list, so a queue whose last task was just removed counts as settled.
    return std::all_of(d->tasks.begin(), d->tasks.end(),
                       [&states](const AsyncTaskPtr& task) { return states.count(task->CurrentState()) != 0; });
}

bool AsyncTaskQueue::HasPendingTasks() const { return !TasksInStates(kPending).empty(); }

void AsyncTaskQueue::CheckSuspended()
{
    // Called after each relevant report: with one task Suspended and another still Suspending
    // nothing is sent, and the second task's report brings the signal.
    if (AllTasksIn(kSettledSuspending))
        emit AllTasksHaveSuspended();
}

void AsyncTaskQueue::CheckResumed()
{
    if (AllTasksIn(kSettledResuming))
        emit AllTasksHaveResumed();
}

} // namespace kesp::ui::common
