/*
 * Provides three tasks that drive AsyncTask through its states in tests. In each, an On... handler
 * receives the request and a Has... signal confirms it; what differs is who sends the confirmation
 * and when. ManualTask leaves it to the test, TimedTask queues it on the event loop, and
 * WorkerTask emits it directly, except that a cancel is confirmed only once its thread has ended.
 */
#pragma once

#include "common/AsyncTask.h"

#include <QFutureWatcher>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <QtConcurrent>

#include <atomic>
#include <vector>

namespace zdtest {

/// A task whose job reports nothing by itself: the test emits the reports. Records which
/// handlers ran.
class ManualTask : public kesp::ui::common::AsyncTask {
    Q_OBJECT
public:
    explicit ManualTask(const QString& name = QStringLiteral("manual"))
        : m_id(QUuid::createUuid())
        , m_name(name)
    {
    }

    const QUuid& ID() const override { return m_id; }
    const QString& Name() const override { return m_name; }
    const QStringList& Warnings() const override { return m_warnings; }

    // Holds the handlers in call order with repeats kept, so a test can compare the whole
    // sequence.
    std::vector<State> handled;

protected:
    void OnStarting() override { handled.push_back(State_Starting); }
    void OnFinishing() override { handled.push_back(State_Finishing); }
    void OnSuspending() override { handled.push_back(State_Suspending); }
    void OnResuming() override { handled.push_back(State_Resuming); }
    void OnCanceling() override { handled.push_back(State_Canceling); }

private:
    QUuid m_id;
    QString m_name;
    QStringList m_warnings;
};

/// A task whose job runs in the event loop: every step is confirmed later through a queued
/// call, as a child process or worker thread would. The work takes `steps` timer ticks and
/// fails at step `failAt` when that is not negative.
class TimedTask : public kesp::ui::common::AsyncTask {
    Q_OBJECT
public:
    explicit TimedTask(const QString& name, int steps = 3, int failAt = -1)
        : m_id(QUuid::createUuid())
        , m_name(name)
        , m_steps(steps)
        , m_failAt(failAt)
    {
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, &TimedTask::Tick);
        // The task listens to its own signal, so a warning emitted in Tick also shows up in
        // Warnings().
        connect(this, &AsyncTask::Warning, this, [this](const QString& text) { m_warnings.append(text); });
    }

    const QUuid& ID() const override { return m_id; }
    const QString& Name() const override { return m_name; }
    const QStringList& Warnings() const override { return m_warnings; }

    // Counts completed steps only; after a failure it still equals failAt.
    int done = 0;

protected:
    void OnStarting() override
    {
        Later([this] {
            m_timer.start();
            emit HasStarted();
        });
    }
    void OnFinishing() override
    {
        Later([this] {
            SetProgressValue(100);
            emit HasFinished();
        });
    }
    void OnSuspending() override
    {
        Later([this] {
            // The timer runs on until this queued call is delivered, so a tick may still come
            // between the request and its confirmation.
            m_timer.stop();
            emit HasSuspended();
        });
    }
    void OnResuming() override
    {
        Later([this] {
            m_timer.start();
            emit HasResumed();
        });
    }
    void OnCanceling() override
    {
        Later([this] {
            m_timer.stop();
            emit HasCancelled();
        });
    }

private:
    template <typename F>
    void Later(F f)
    {
        // Passing this as the context drops the call if the task is destroyed before the event
        // loop delivers it.
        QMetaObject::invokeMethod(this, f, Qt::QueuedConnection);
    }

    void Tick()
    {
        // Tested before the step is counted: failAt 0 fails on the first tick, failAt 2 lets two
        // steps pass and fails on the third. The default -1 never matches, as done starts at 0.
        if (done == m_failAt) {
            m_timer.stop();
            emit Warning(QStringLiteral("step %1 failed").arg(done));
            emit Error();
            return;
        }
        ++done;
        // Dividing by one more than the step count keeps progress below 100 until OnFinishing sets
        // it: 3 steps give 25, 50 and 75.
        SetProgressValue(quint8(done * 100 / (m_steps + 1)));
        if (done == m_steps) {
            m_timer.stop();
            emit WillFinish();
        }
    }

    QUuid m_id;
    QString m_name;
    QStringList m_warnings;
    QTimer m_timer;
    int m_steps;
    int m_failAt;
};

/// A task whose job runs on a worker thread; the thread's end reaches the task through the
/// watcher's queued signal. Counts how many jobs run at the same time across all such tasks.
class WorkerTask : public kesp::ui::common::AsyncTask {
    Q_OBJECT
public:
    explicit WorkerTask(const QString& name, int milliseconds = 20)
        : m_id(QUuid::createUuid())
        , m_name(name)
        , m_milliseconds(milliseconds)
    {
        connect(&m_watcher, &QFutureWatcher<bool>::finished, this, [this] {
            workerThreadDiffers = m_watcher.result();
            // Read after the job has ended, so a cancel that arrives while the job is returning
            // still ends as cancelled.
            if (m_stop)
                emit HasCancelled();
            else
                emit WillFinish();
        });
    }

    const QUuid& ID() const override { return m_id; }
    const QString& Name() const override { return m_name; }
    const QStringList& Warnings() const override { return m_warnings; }

    static std::atomic<int> running;
    // Nothing in this class lowers the peak, so a test that wants its own figure has to store 0
    // first.
    static std::atomic<int> mostRunning;
    bool workerThreadDiffers = false;

protected:
    void OnStarting() override
    {
        QThread* gui = QThread::currentThread();
        // The job uses members through this, so the task must outlive it.
        m_watcher.setFuture(QtConcurrent::run([this, gui] {
            const int now = ++running;
            int seen = mostRunning.load();
            // A failed exchange reloads seen, so the loop ends once another thread has stored a
            // higher peak. With now 2 and seen 1, if another job stores 3 first, seen becomes 3
            // and the 3 stays.
            while (now > seen && !mostRunning.compare_exchange_weak(seen, now)) { }
            // Sleeping one millisecond at a time lets a cancel take effect after about one sleep
            // instead of the whole duration.
            for (int i = 0; i < m_milliseconds && !m_stop; ++i)
                QThread::msleep(1);
            --running;
            return QThread::currentThread() != gui;
        }));
        // The job's end arrives through the event loop, so HasStarted comes before WillFinish even
        // for a job of 0 milliseconds.
        emit HasStarted();
    }
    void OnFinishing() override { emit HasFinished(); }
    void OnSuspending() override { emit HasSuspended(); }
    void OnResuming() override { emit HasResumed(); }
    // Only raises the flag; the watcher's handler emits HasCancelled once the thread has returned.
    void OnCanceling() override { m_stop = true; }

private:
    QUuid m_id;
    QString m_name;
    QStringList m_warnings;
    int m_milliseconds;
    // Atomic because the task's thread writes it while the worker reads it.
    std::atomic<bool> m_stop{false};
    QFutureWatcher<bool> m_watcher;
};

inline std::atomic<int> WorkerTask::running{0};
inline std::atomic<int> WorkerTask::mostRunning{0};

} // namespace zdtest
