#pragma once

#include "qvtl/gl/QvGLexception.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <deque>
#include <memory>
#include <new>
#include <variant>

namespace kesp::glarn {
class Glarn;
}

namespace kesp::ledra {
class AbstractPluginManager;
}

namespace kesp::ui::viewer {

class AbstractJob;
using GlarnJob = AbstractJob;

/// The render thread: runs posted jobs one after another, in the order they were posted, on its
/// engine. Renders a caller waits for are announced to the effect plug-in manager before and
/// after; OpenGL and out-of-memory errors of a job are reported on the GUI thread, in order.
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
    /// Blocks until every posted job has run; false at once when the thread does not run.
    /// Otherwise the no-frame flag of the last view render (false until view renders exist).
    bool Wait();

    /// The engine the jobs run on (set before the thread starts).
    void SetEngine(const std::shared_ptr<glarn::Glarn>& engine) { m_engine = engine; }
    /// The effect plug-in manager told about blocking renders (kept weakly).
    void SetPluginManager(const std::shared_ptr<ledra::AbstractPluginManager>& manager);

signals:
    void RenderException(const qvtl::gl::QvGLexception& exception);
    void BadAllocException(const std::bad_alloc& exception);

protected:
    void run() override;

private:
    void Dispatch(const std::shared_ptr<GlarnJob>& job);
    void Report(std::variant<qvtl::gl::QvGLexception, std::bad_alloc> error);
    void HandleReports();

    QMutex m_mutex;
    QWaitCondition m_wake;
    QWaitCondition m_drained;
    std::deque<std::shared_ptr<GlarnJob>> m_jobs;
    std::shared_ptr<glarn::Glarn> m_engine;
    std::weak_ptr<ledra::AbstractPluginManager> m_pluginManager;
    bool m_running = false;
    bool m_stopping = false;
    bool m_noFrame = false;

    QMutex m_reportMutex;
    std::deque<std::variant<qvtl::gl::QvGLexception, std::bad_alloc>> m_reports;
    bool m_reportPosted = false;
};

} // namespace kesp::ui::viewer
