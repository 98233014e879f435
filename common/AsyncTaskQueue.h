#pragma once

#include "common/AsyncTask.h"

#include <QObject>

#include <memory>
#include <set>
#include <vector>

namespace kesp::ui::common {

/// Runs asynchronous tasks in the order they were added, at most MaximumActiveTasks at a time,
/// and suspends, resumes and cancels them together. Drops a task as soon as it finishes or is
/// cancelled; the owner keeps its own reference to every task it adds. GUI thread only.
class AsyncTaskQueue : public QObject {
    Q_OBJECT
    Q_PROPERTY(State CurrentState READ CurrentState WRITE SetCurrentState)

public:
    enum State {
        State_Inactive = 0,
        State_Ready = 1,
        State_Canceling = 2,
        State_Suspending = 3,
        State_Suspended = 4,
        State_Resuming = 5,
    };
    Q_ENUM(State)

    /// The queue is Ready when the constructor returns.
    AsyncTaskQueue();
    ~AsyncTaskQueue() override;

    AsyncTaskQueue(const AsyncTaskQueue&) = delete;
    AsyncTaskQueue& operator=(const AsyncTaskQueue&) = delete;

    void Add(AsyncTaskPtr task);
    void Suspend();
    void Resume();
    void Cancel();

    /// The solo slot: when its task finishes the queue clears the slot, reports
    /// `AllTasksHaveFinished` and suspends itself; when it fails, the queue clears the slot and
    /// suspends itself without that report. Either way the other waiting tasks stay waiting.
    /// Waiting tasks still start in list order: the owner places the solo task first.
    void SetSoloTask(const AsyncTaskPtr& task);
    AsyncTaskPtr SoloTask() const;
    /// Moves a task of the queue to `index` of its list, the others keeping their order; false
    /// when the queue does not hold it.
    bool MoveTask(const AsyncTaskPtr& task, std::size_t index);

    /// The tasks whose current state is one of `states`, in queue order.
    std::vector<AsyncTaskPtr> TasksInStates(std::set<AsyncTask::State> states) const;

    quint8 MaximumActiveTasks() const;
    /// Takes effect at the next start step; 0 never starts a task.
    void SetMaximumActiveTasks(quint8 count);

    State CurrentState() const;
    void SetCurrentState(State state);

signals:
    void TaskWasAdded(kesp::ui::common::AsyncTaskPtr task);
    void AllTasksHaveFinished();
    void AllTasksHaveSuspended();
    void AllTasksHaveResumed();
    void AllTasksHaveCancelled();
    void StateHasChanged(kesp::ui::common::AsyncTaskQueue::State currentState);
    void TaskWillStart(kesp::ui::common::AsyncTaskPtr task);
    void TaskWillResume(kesp::ui::common::AsyncTaskPtr task);
    // Requests the queue makes of its own machine.
    void SuspendSelf(QPrivateSignal);
    void ResumeSelf(QPrivateSignal);
    void CancelSelf(QPrivateSignal);

private:
    void StartStep();
    void OnTaskStateChanged(AsyncTask* sender, AsyncTask::State state);
    void RemoveTask(const AsyncTaskPtr& task);
    bool AllTasksIn(const std::set<AsyncTask::State>& states) const;
    bool HasPendingTasks() const;
    void CheckSuspended();
    void CheckResumed();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
