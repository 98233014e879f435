#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>

namespace kesp::ui::common {

/// Base of every long-running background job shown in a task list. Owns a state machine that
/// turns requests (Start, Suspend, Resume, Cancel) and the subclass's reports (HasStarted,
/// HasSuspended, ...) into state changes; each change is announced by StateHasChanged and
/// dispatched to the matching On... handler. GUI thread only; held by std::shared_ptr.
class AsyncTask : public QObject {
    Q_OBJECT
    Q_PROPERTY(State CurrentState READ CurrentState WRITE SetCurrentState)

public:
    enum State {
        State_Inactive = 0,
        State_Starting = 1,
        State_Started = 2,
        State_Suspending = 3,
        State_Suspended = 4,
        State_Resuming = 5,
        State_Canceling = 6,
        State_Cancelled = 7,
        State_Finishing = 8,
        State_Finished = 9,
        State_Error = 10,
    };
    Q_ENUM(State)

    AsyncTask();
    ~AsyncTask() override;

    AsyncTask(const AsyncTask&) = delete;
    AsyncTask& operator=(const AsyncTask&) = delete;

    virtual const QUuid& ID() const = 0;
    virtual const QString& Name() const = 0;
    virtual const QStringList& Warnings() const = 0;

    State CurrentState() const;
    /// The translated display name of a state; empty for a value outside the enumeration.
    static QString StateName(State state);

    /// True from Start until a final state (Finished, Cancelled) is reached.
    bool IsRunning() const;

    /// Starts the machine; the task is Starting (and OnStarting has run) when this returns.
    void Start();
    void Suspend();
    void Resume();

    quint8 ProgressValue() const;
    void SetProgressValue(quint8 percent);

public slots:
    /// Cancels a running task, or marks a task that never ran as Cancelled.
    void Cancel();

signals:
    void HasStarted();
    void HasSuspended();
    void HasResumed();
    void HasCancelled();
    void HasFinished();
    void Error();
    void StateHasChanged(kesp::ui::common::AsyncTask::State currentState);
    void ProgressValueChanged();
    void Warning(QString warningMsg);
    void WillFinish();

protected:
    virtual void OnStarting() = 0;
    virtual void OnFinishing() = 0;
    virtual void OnSuspending() = 0;
    virtual void OnResuming() = 0;
    virtual void OnCanceling() = 0;

public:
    /// Stores the state, emits StateHasChanged and runs the handler of the (re-read) state.
    /// Cancelled is terminal: nothing changes a cancelled task's state any more.
    virtual void SetCurrentState(State state);

signals:
    // Requests the task makes of its own machine.
    void SuspendSelf(QPrivateSignal);
    void ResumeSelf(QPrivateSignal);
    void CancelSelf(QPrivateSignal);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

using AsyncTaskPtr = std::shared_ptr<AsyncTask>;

} // namespace kesp::ui::common

Q_DECLARE_METATYPE(kesp::ui::common::AsyncTaskPtr)
