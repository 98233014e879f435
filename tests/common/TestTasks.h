#pragma once

#include "common/AsyncTask.h"

#include <QTimer>
#include <QUuid>

#include <vector>

namespace zdtest {

/// A task whose job reports nothing by itself: the test emits the reports. Records which
/// handlers ran.
class ManualTask : public kesp::ui::common::AsyncTask {
    Q_OBJECT
public:
    explicit ManualTask(const QString& name = QStringLiteral("manual")) : m_id(QUuid::createUuid()), m_name(name) {}

    const QUuid& ID() const override { return m_id; }
    const QString& Name() const override { return m_name; }
    const QStringList& Warnings() const override { return m_warnings; }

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
        : m_id(QUuid::createUuid()), m_name(name), m_steps(steps), m_failAt(failAt)
    {
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, &TimedTask::Tick);
        connect(this, &AsyncTask::Warning, this, [this](const QString& text) { m_warnings.append(text); });
    }

    const QUuid& ID() const override { return m_id; }
    const QString& Name() const override { return m_name; }
    const QStringList& Warnings() const override { return m_warnings; }

    int done = 0;

protected:
    void OnStarting() override { Later([this] { m_timer.start(); emit HasStarted(); }); }
    void OnFinishing() override { Later([this] { SetProgressValue(100); emit HasFinished(); }); }
    void OnSuspending() override { Later([this] { m_timer.stop(); emit HasSuspended(); }); }
    void OnResuming() override { Later([this] { m_timer.start(); emit HasResumed(); }); }
    void OnCanceling() override { Later([this] { m_timer.stop(); emit HasCancelled(); }); }

private:
    template <typename F>
    void Later(F f)
    {
        QMetaObject::invokeMethod(this, f, Qt::QueuedConnection);
    }

    void Tick()
    {
        if (done == m_failAt) {
            m_timer.stop();
            emit Warning(QStringLiteral("step %1 failed").arg(done));
            emit Error();
            return;
        }
        ++done;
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

} // namespace zdtest
