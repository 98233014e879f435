#pragma once

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <deque>
#include <memory>

namespace kesp::ui::viewer {

class GlarnJob;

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

protected:
    void run() override;

private:
    QMutex m_mutex;
    QWaitCondition m_wake;
    std::deque<std::shared_ptr<GlarnJob>> m_jobs;
    bool m_running = false;
    bool m_stopping = false;
};

} // namespace kesp::ui::viewer
