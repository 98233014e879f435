#include "render/GlarnThread.h"

#include "engines/glarn/Glarn.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/ledra/project/Project.h"
#include "render/GlarnJob.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>

#include <exception>

namespace kesp::ui::viewer {

GlarnThread::GlarnThread() = default;

GlarnThread::~GlarnThread() { Stop(); }

void GlarnThread::Stop()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_jobs.clear();
        m_wake.wakeAll();
        m_drained.wakeAll();
    }
    wait();
}

bool GlarnThread::AddJob(const std::shared_ptr<GlarnJob>& job)
{
    if (job && job->Kind() == AbstractJob::Kind_ConcurrentRender) {
        {
            QMutexLocker lock(&m_mutex);
            if (!m_running || m_stopping)
                return false;
        }
        if (m_busy.load()) {
            m_pending = job;
            return true;
        }
        m_pending.reset();
        const auto live = m_liveProject.lock();
        if (!live || !m_renderProject)
            return false;
        const auto viewJob = std::static_pointer_cast<ConcurrentRenderJob>(job);
        if (!viewJob->Prepare(live, m_renderProject))
            return false;
        m_busy.store(true);
        m_backgroundRunning.store(viewJob->BackgroundRender() != nullptr);
    }
    QMutexLocker lock(&m_mutex);
    if (!job || !m_running || m_stopping)
        return false;
    m_jobs.push_back(job);
    m_wake.wakeAll();
    return true;
}

bool GlarnThread::Wait()
{
    for (;;) {
        {
            QMutexLocker lock(&m_mutex);
            if (!m_running || m_stopping)
                return false;
            while (!m_jobs.empty() && m_running && !m_stopping)
                m_drained.wait(&m_mutex);
        }
        // The end of a viewer render is a queued call to this object; delivering it here
        // accepts the pending render, which is then waited for as well.
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        QMutexLocker lock(&m_mutex);
        if (m_jobs.empty() && !m_busy.load() && !m_pending)
            return m_noFrame.load();
    }
}

void GlarnThread::Cancel()
{
    {
        QMutexLocker lock(&m_mutex);
        if (!m_running || m_stopping)
            return;
    }
    m_noFrame.store(false);
    if (m_engine && !m_engine->IsRenderCancelled()) {
        m_engine->SetCancelRender(true);
        AddJob(std::make_shared<SetCancelRenderJob>(false));
    }
    m_pending.reset();
}

void GlarnThread::CancelBackgroundRender()
{
    {
        QMutexLocker lock(&m_mutex);
        if (!m_running || m_stopping)
            return;
    }
    if (m_backgroundRunning.load() && m_engine && !m_engine->IsRenderCancelled()) {
        m_engine->SetCancelRender(true);
        AddJob(std::make_shared<SetCancelRenderJob>(false));
    }
    const auto pending = std::static_pointer_cast<ConcurrentRenderJob>(m_pending);
    if (pending && pending->BackgroundRender())
        m_pending.reset();
}

void GlarnThread::SetProject(const std::shared_ptr<ledra::Project>& project)
{
    m_liveProject = project;
    m_renderProject = project ? ledra::Project::Copy(project, 31) : nullptr;
}

void GlarnThread::EndOfViewRender()
{
    if (m_pending) {
        const std::shared_ptr<GlarnJob> pending = std::move(m_pending);
        m_pending.reset();
        AddJob(pending);
    }
}

void GlarnThread::SetPluginManager(const std::shared_ptr<ledra::AbstractPluginManager>& manager)
{
    m_pluginManager = manager;
}

void GlarnThread::Dispatch(const std::shared_ptr<GlarnJob>& job)
{
    switch (job->Kind()) {
    case AbstractJob::Kind_Generic:
    case AbstractJob::Kind_Remove: job->Execute(m_engine); break;
    case AbstractJob::Kind_BlockingRender: {
        const auto manager = m_pluginManager.lock();
        if (manager)
            manager->BeginBlockingRender();
        // The end notification follows the render also when the render throws.
        struct End {
            std::shared_ptr<ledra::AbstractPluginManager> manager;
            ~End()
            {
                if (manager)
                    manager->EndBlockingRender();
            }
        } end{manager};
        job->Execute(m_engine);
        break;
    }
    case AbstractJob::Kind_ConcurrentRender: {
        // The end step runs also when the render throws: busy is cleared and the pending render
        // is accepted on the GUI thread.
        struct EndStep {
            GlarnThread* thread;
            ~EndStep()
            {
                thread->m_busy.store(false);
                thread->m_backgroundRunning.store(false);
                QMetaObject::invokeMethod(
                    thread, [t = thread] { t->EndOfViewRender(); }, Qt::QueuedConnection);
            }
        } endStep{this};
        auto& viewJob = static_cast<ConcurrentRenderJob&>(*job);
        RenderProjectScope scope(m_engine, viewJob.PluginManager(), viewJob.RenderProject());
        bool frame = false;
        try {
            frame = m_viewRenderer && m_viewRenderer(viewJob, m_engine);
        } catch (...) {
            m_noFrame.store(true);
            throw;
        }
        m_noFrame.store(!frame);
        break;
    }
    default: break;
    }
}

void GlarnThread::run()
{
    QMutexLocker lock(&m_mutex);
    m_running = true;
    for (;;) {
        while (m_jobs.empty() && !m_stopping)
            m_wake.wait(&m_mutex);
        if (m_stopping)
            break;
        std::shared_ptr<GlarnJob> job = m_jobs.front();
        lock.unlock();
        try {
            Dispatch(job);
        } catch (const qvtl::gl::QvGLexception& error) {
            Report(error);
        } catch (const std::bad_alloc& error) {
            Report(error);
        } catch (const std::exception& error) {
            // Anything else would end the program from this thread: the job is dropped.
            qWarning() << "A render job failed:" << error.what();
        } catch (...) {
            qWarning() << "A render job failed";
        }
        job.reset();
        lock.relock();
        if (!m_jobs.empty())
            m_jobs.pop_front();
        if (m_jobs.empty())
            m_drained.wakeAll();
    }
    m_running = false;
    m_drained.wakeAll();
}

void GlarnThread::Report(std::variant<qvtl::gl::QvGLexception, std::bad_alloc> error)
{
    QMutexLocker lock(&m_reportMutex);
    m_reports.push_back(std::move(error));
    if (m_reportPosted)
        return;
    m_reportPosted = true;
    QMetaObject::invokeMethod(
        this, [this] { HandleReports(); }, Qt::QueuedConnection);
}

void GlarnThread::HandleReports()
{
    QMutexLocker lock(&m_reportMutex);
    while (!m_reports.empty()) {
        const auto error = m_reports.front();
        lock.unlock();
        if (const auto* gl = std::get_if<qvtl::gl::QvGLexception>(&error))
            emit RenderException(*gl);
        else
            emit BadAllocException(std::get<std::bad_alloc>(error));
        lock.relock();
        m_reports.pop_front();
    }
    m_reportPosted = false;
}

} // namespace kesp::ui::viewer
