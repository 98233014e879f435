#pragma once

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <deque>
#include <memory>

namespace kesp::glarn {
class Glarn;
}

namespace kesp::ui::viewer {

class AbstractJob;
using GlarnJob = AbstractJob;

/// The render thread: runs posted jobs one after another, in the order they were posted.
class GlarnThread : public QThread {
    Q_OBJECT

public:
    GlarnThread();
    /// Stops the thread; jobs not yet run are dropped.
    ~GlarnThread() override;

    /// Ends the thread after the job it is running; later jobs are dropped. GUI thread.
    void Stop();
    /// Posts a job (any thread). A job posted while the thread does not run is dropped: false.
    bool AddJob(const std::shared_ptr<GlarnJob>& job);
    /// The engine the jobs run on (set before the thread starts).
    void SetEngine(const std::shared_ptr<glarn::Glarn>& engine) { m_engine = engine; }

protected:
    void run() override;

private:
    QMutex m_mutex;
    QWaitCondition m_wake;
    std::deque<std::shared_ptr<GlarnJob>> m_jobs;
    std::shared_ptr<glarn::Glarn> m_engine;
    bool m_running = false;
    bool m_stopping = false;
};

} // namespace kesp::ui::viewer
