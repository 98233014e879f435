#pragma once

#include "qvtl/gl/QvGLexception.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <new>
#include <variant>

namespace kesp::glarn {
class Glarn;
}

namespace kesp::ledra {
class AbstractPluginManager;
class Project;
} // namespace kesp::ledra

namespace kesp::ui::viewer {

class AbstractJob;
class ConcurrentRenderJob;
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
    /// Posts a job. A job posted while the thread does not run is dropped: false. A viewer
    /// render (GUI thread) posted while another runs waits in the single pending slot, replacing
    /// the one there; otherwise it is prepared against the render copy of the project, and
    /// dropped when it refuses.
    bool AddJob(const std::shared_ptr<GlarnJob>& job);
    /// Blocks until every posted job (and a pending viewer render) has run; false at once when
    /// the thread does not run. Otherwise the no-frame flag of the last viewer render.
    bool Wait();
    /// Cancels the render in progress: the engine's cancel flag is set now and cleared by a
    /// queued job; the pending viewer render is dropped.
    void Cancel();
    /// Cancels only a cache render: a running one is cancelled, a pending one dropped; a
    /// foreground render and a pending foreground render are left alone.
    void CancelBackgroundRender();
    /// The project viewer renders are prepared from; the thread renders a private copy of it.
    void SetProject(const std::shared_ptr<ledra::Project>& project);

    /// Renders the views of a viewer job on the render thread; true when a frame was produced.
    using ViewRenderer = std::function<bool(ConcurrentRenderJob& job, const std::shared_ptr<glarn::Glarn>& engine)>;
    void SetViewRenderer(ViewRenderer renderer) { m_viewRenderer = std::move(renderer); }
    bool IsBusy() const { return m_busy.load(); }
    bool IsBackgroundRunning() const { return m_backgroundRunning.load(); }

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
    void EndOfViewRender();

    QMutex m_mutex;
    QWaitCondition m_wake;
    QWaitCondition m_drained;
    std::deque<std::shared_ptr<GlarnJob>> m_jobs;
    std::shared_ptr<glarn::Glarn> m_engine;
    std::weak_ptr<ledra::AbstractPluginManager> m_pluginManager;
    bool m_running = false;
    bool m_stopping = false;
    std::atomic<bool> m_noFrame{false};
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_backgroundRunning{false};
    std::shared_ptr<GlarnJob> m_pending;
    std::weak_ptr<ledra::Project> m_liveProject;
    std::shared_ptr<ledra::Project> m_renderProject;
    ViewRenderer m_viewRenderer;

    QMutex m_reportMutex;
    std::deque<std::variant<qvtl::gl::QvGLexception, std::bad_alloc>> m_reports;
    bool m_reportPosted = false;
};

} // namespace kesp::ui::viewer
