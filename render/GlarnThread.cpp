#include "render/GlarnThread.h"

#include "app/KespRenderContext.h"
#include "app/KespUserPref.h"
#include "app/ScopedComInit.h"
#include "engines/glarn/Glarn.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/ledra/project/Project.h"
#include "qvtl/gl/QvRenderContext.h"
#include "qvtl/gl/QvRenderContextSwitch.h"
#include "render/GlarnJob.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QThread>

#include <exception>
#include <stdexcept>
#include <string>

namespace kesp::ui::viewer {
namespace {

constexpr int kProgressStopMs = 250;
constexpr int kAutoCacheRepeatMs = 500;
/// The code a failed context switch of the render thread is reported with.
constexpr std::int32_t kContextFailureCode = 1282;

} // namespace

GlarnThread::GlarnThread(const std::shared_ptr<common::KespRenderContext>& renderContext,
                         const std::shared_ptr<ledra::FontCache>& fontCache, bool engineLog)
{
    qRegisterMetaType<RenderJobInfo>();
    qRegisterMetaType<qvtl::QvID>();
    qRegisterMetaType<FrameQuality>();

    QOpenGLContext* shared = renderContext ? renderContext->Context() : nullptr;
    auto context = std::make_unique<QOpenGLContext>();
    if (shared) {
        context->setFormat(shared->format());
        context->setShareContext(shared);
    }
    if (!shared || !context->create() || !QOpenGLContext::areSharing(context.get(), shared))
        throw std::runtime_error("Unable to Share GL Contexts");
    m_surface = std::make_unique<QOffscreenSurface>();
    m_surface->setFormat(context->format());
    m_surface->create();
    m_context = std::make_shared<qvtl::gl::QvRenderContext>(m_surface.get(), context.release(), true);

    {
        qvtl::gl::QvRenderContextSwitch toThreadContext(m_context);
        if (QOpenGLContext::currentContext() != m_context->Context())
            throw std::runtime_error("Unable to Share GL Contexts");
        m_engine = glarn::Glarn::Create(m_context, fontCache, QCoreApplication::organizationName().toStdString(),
                                        QCoreApplication::applicationName().toStdString(),
                                        common::KespUserPref::HardwareVideoDecodingEnabled(), false, engineLog);
    }

    connect(this, &GlarnThread::ReadyToAddPendingRenderJob, this, &GlarnThread::EndOfViewRender, Qt::QueuedConnection);
    connect(this, &GlarnThread::ReadyToHandleRenderException, this, &GlarnThread::HandleReports, Qt::QueuedConnection);
    m_progressStopTimer.setSingleShot(true);
    connect(&m_progressStopTimer, &QTimer::timeout, this, [this] {
        if ((m_playbackActive || !ForegroundRenderRunning()) && m_progressShown) {
            m_progressShown = false;
            emit RenderProgressStopped();
        }
    });
    connect(&m_autoCacheTimer, &QTimer::timeout, this, [this] {
        m_autoCacheTimer.setInterval(kAutoCacheRepeatMs);
        emit ReadyToAutoCache();
    });
}

GlarnThread::~GlarnThread()
{
    try {
        Cancel();
        Wait();
    } catch (...) {
        // The thread is stopped whatever the last jobs did.
    }
    Stop();
    {
        // The thread has handed its context back: the engine's objects are released in it.
        qvtl::gl::QvRenderContextSwitch toThreadContext(m_context);
        m_engine.reset();
    }
    m_context.reset();
    m_surface.reset();
}

void GlarnThread::Start()
{
    if (m_thread || !m_rendererReady || !m_offlineImageReady)
        return;
    m_thread.reset(QThread::create([this] { Body(); }));
    if (QOpenGLContext* context = m_context->Context()) {
        if (QOpenGLContext::currentContext() == context)
            context->doneCurrent();
        context->moveToThread(m_thread.get());
    }
    {
        std::lock_guard<std::mutex> lock(m_jobMutex);
        m_running = true;
    }
    m_thread->start();
}

void GlarnThread::SetPluginManager(const std::shared_ptr<ledra::AbstractPluginManager>& manager)
{
    m_pluginManager = manager;
    if (m_rendererReady)
        return;
    if (manager) {
        qvtl::gl::QvRenderContextSwitch toThreadContext(m_context);
        manager->SetRenderer(m_engine->Renderer());
    }
    m_rendererReady = true;
    Start();
}

void GlarnThread::SetOfflineMediaImage(const QImage& image)
{
    if (m_offlineImageReady)
        return;
    m_engine->SetOfflineMediaImage(image);
    m_offlineImageReady = true;
    Start();
}

void GlarnThread::SetProject(const std::shared_ptr<ledra::Project>& project)
{
    m_liveProject = project;
    m_renderProject = project ? ledra::Project::Copy(project, 31) : nullptr;
    m_idleAfterRender.store(false);
    m_autoCacheTimer.stop();
}

bool GlarnThread::IsRunning() const
{
    std::lock_guard<std::mutex> lock(m_jobMutex);
    return m_running;
}

bool GlarnThread::IsRenderThread() const { return m_thread && QThread::currentThread() == m_thread.get(); }

bool GlarnThread::AddJob(const std::shared_ptr<GlarnJob>& job)
{
    if (!job || !IsRunning())
        return false;
    if (job->Kind() == AbstractJob::Kind_ConcurrentRender) {
        if (m_busy.load()) {
            m_pending = job;
            UpdateRenderProgress();
            return true;
        }
        ApplyPendingAssetStates();
        m_pending.reset();
        const auto live = m_liveProject.lock();
        const auto viewJob = std::static_pointer_cast<ConcurrentRenderJob>(job);
        const bool accepted = live && m_renderProject && viewJob->Prepare(live, m_renderProject);
        if (!accepted) {
            UpdateRenderProgress();
            return false;
        }
        m_busy.store(true);
        m_idleAfterRender.store(false);
        m_autoCacheTimer.stop();
        int interval = m_autoCacheDelay;
        if (const auto background = viewJob->BackgroundRender()) {
            m_backgroundRunning.store(true);
            {
                std::lock_guard<std::mutex> lock(m_cacheMutex);
                m_backgroundInsertAllowed = true;
            }
            background->projectModified = m_projectModifiedTest && m_projectModifiedTest();
            if (background->kind == 0)
                interval = 0;
        } else {
            m_backgroundRunning.store(false);
        }
        m_autoCacheTimer.setInterval(interval);
    }
    {
        std::lock_guard<std::mutex> lock(m_jobMutex);
        if (!m_running)
            return false;
        m_jobs.push_back(job);
    }
    m_jobCondition.notify_all();
    UpdateRenderProgress();
    return true;
}

bool GlarnThread::Wait()
{
    if (!m_thread)
        return false;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_jobMutex);
            m_jobCondition.wait(lock, [this] { return !m_running || m_jobs.empty() || m_blockingCallPending.load(); });
            if (!m_running)
                return false;
        }
        // The end of a viewer render, error reports and the render thread's calls to this thread
        // are posted calls to this object; delivering them here lets a call the render thread
        // waits for complete and accepts the pending render, which is then waited for as well.
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        std::lock_guard<std::mutex> lock(m_jobMutex);
        if (!m_running)
            return false;
        if (m_jobs.empty() && !m_pending && !m_busy.load() && !m_blockingCallPending.load())
            return m_noFrame.load();
    }
}

void GlarnThread::PostCancelClear()
{
    if (!m_engine->IsRenderCancelled()) {
        m_engine->SetCancelRender(true);
        AddJob(std::make_shared<SetCancelRenderJob>(false));
    }
}

void GlarnThread::Cancel()
{
    if (!IsRunning())
        return;
    m_noFrame.store(false);
    if (m_backgroundRunning.load()) {
        std::lock_guard<std::mutex> lock(m_cacheMutex);
        m_backgroundInsertAllowed = false;
    }
    PostCancelClear();
    m_pending.reset();
}

void GlarnThread::CancelBackgroundRender()
{
    if (!IsRunning())
        return;
    if (m_backgroundRunning.load()) {
        {
            std::lock_guard<std::mutex> lock(m_cacheMutex);
            m_backgroundInsertAllowed = false;
        }
        PostCancelClear();
    }
    if (m_pending && static_cast<ConcurrentRenderJob&>(*m_pending).BackgroundRender())
        m_pending.reset();
}

void GlarnThread::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_jobMutex);
        m_running = false;
        m_jobs.clear();
    }
    m_jobCondition.notify_all();
    if (m_thread)
        m_thread->wait();
}

void GlarnThread::UpdateRenderProgress()
{
    if (m_playbackActive || !ForegroundRenderRunning())
        return;
    if (m_progressStopTimer.isActive())
        m_progressStopTimer.stop();
    if (!m_progressShown) {
        m_progressShown = true;
        emit RenderProgressStarted();
    }
}

void GlarnThread::PlaybackStarted()
{
    m_playbackActive = true;
    if (m_progressShown) {
        m_progressShown = false;
        emit RenderProgressStopped();
    }
}

void GlarnThread::PlaybackStopped()
{
    m_playbackActive = false;
    UpdateRenderProgress();
}

void GlarnThread::SetAutoCacheEnabled(bool enabled)
{
    if (enabled == m_autoCacheEnabled)
        return;
    m_autoCacheEnabled = enabled;
    CancelBackgroundRender();
    if (!enabled) {
        m_autoCacheTimer.stop();
        return;
    }
    m_autoCacheTimer.setInterval(m_autoCacheDelay);
    if (m_idleAfterRender.load())
        m_autoCacheTimer.start();
}

void GlarnThread::SetAutoCacheDelay(int milliseconds)
{
    if (milliseconds == m_autoCacheDelay)
        return;
    m_autoCacheDelay = milliseconds;
    CancelBackgroundRender();
    m_autoCacheTimer.setInterval(milliseconds);
}

void GlarnThread::RecordAssetState(const qvtl::QvID& assetId, int operation)
{
    m_pendingAssetStates[assetId].push_back(operation);
    ApplyPendingAssetStates();
}

bool GlarnThread::ApplyPendingAssetStates()
{
    if (m_busy.load())
        return true;
    if (m_renderProject) {
        for (const auto& [assetId, operations] : m_pendingAssetStates) {
            const auto asset = m_renderProject->Assets().GetByID(assetId);
            if (!asset)
                continue;
            for (const int operation : operations) {
                if (operation == 0)
                    asset->Sleep();
                else if (operation == 1)
                    asset->Wake();
            }
        }
    }
    m_pendingAssetStates.clear();
    return false;
}

void GlarnThread::CallOnGuiThread(const std::function<void()>& call)
{
    m_blockingCallPending.store(true);
    {
        // Taken so that a GUI thread about to wait in `Wait` sees the flag.
        std::lock_guard<std::mutex> lock(m_jobMutex);
    }
    m_jobCondition.notify_all();
    QMetaObject::invokeMethod(
        this,
        [this, &call] {
            m_blockingCallPending.store(false);
            call();
        },
        Qt::BlockingQueuedConnection);
}

// ------------------------------------------------------------------------------ render thread

void GlarnThread::Body()
{
    std::string failure;
    {
        common::ScopedComInit com;
        if (!com.Succeeded()) {
            failure = "COM not initialized";
        } else {
            try {
                m_context->MakeCurrent();
            } catch (const std::exception& error) {
                failure = error.what();
            }
        }
        if (failure.empty())
            RunQueue();
    }
    if (!failure.empty()) {
        // Without its context the thread can run nothing: it counts as stopped, so that jobs are
        // dropped and `Wait` returns instead of waiting for ever.
        {
            std::lock_guard<std::mutex> lock(m_jobMutex);
            m_running = false;
            m_jobs.clear();
        }
        m_busy.store(false);
        m_backgroundRunning.store(false);
        m_jobCondition.notify_all();
        Report(qvtl::gl::QvGLexception(failure, kContextFailureCode));
    }
    // The context goes back to the GUI thread, where the destructor releases the engine in it.
    if (QOpenGLContext* context = m_context->Context()) {
        if (QOpenGLContext::currentContext() == context)
            context->doneCurrent();
        context->moveToThread(thread());
    }
}

void GlarnThread::RunQueue()
{
    std::unique_lock<std::mutex> lock(m_jobMutex);
    for (;;) {
        m_jobCondition.wait(lock, [this] { return !m_running || !m_jobs.empty(); });
        if (!m_running)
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
        lock.lock();
        if (!m_jobs.empty() && m_jobs.front() == job)
            m_jobs.pop_front();
        const bool drained = m_jobs.empty();
        lock.unlock();
        if (drained)
            m_jobCondition.notify_all();
        job.reset();
        lock.lock();
    }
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
    case AbstractJob::Kind_ConcurrentRender: RenderConcurrentJob(static_cast<ConcurrentRenderJob&>(*job)); break;
    default: break;
    }
}

void GlarnThread::RenderConcurrentJob(ConcurrentRenderJob& job)
{
    RenderJobInfo info;
    if (const auto background = job.BackgroundRender()) {
        info.hasBackgroundRender = true;
        info.backgroundKind = background->kind;
        info.backgroundRenderId = background->id;
    }
    // The end step runs also when the render throws: busy is cleared and the pending render is
    // accepted on the GUI thread.
    struct EndStep {
        GlarnThread* thread;
        const RenderJobInfo& info;
        ~EndStep() { thread->EndConcurrentJob(info); }
    } endStep{this, info};
    bool frame = false;
    try {
        RenderProjectScope scope(m_engine, job.PluginManager(), job.RenderProject());
        frame = m_viewRenderer && m_viewRenderer(job, m_engine);
    } catch (...) {
        m_noFrame.store(true);
        throw;
    }
    m_noFrame.store(!frame);
}

void GlarnThread::EndConcurrentJob(const RenderJobInfo& info)
{
    m_busy.store(false);
    m_backgroundRunning.store(false);
    m_idleAfterRender.store(true);
    emit ReadyToAddPendingRenderJob(info, QPrivateSignal());
}

void GlarnThread::Report(std::variant<qvtl::gl::QvGLexception, std::bad_alloc> error)
{
    {
        std::lock_guard<std::mutex> lock(m_exceptionMutex);
        m_exceptions.push_back(std::move(error));
        if (m_reportPosted)
            return;
        m_reportPosted = true;
    }
    emit ReadyToHandleRenderException(QPrivateSignal());
}

// ------------------------------------------------------------------------------ GUI thread slots

void GlarnThread::HandleReports()
{
    std::unique_lock<std::mutex> lock(m_exceptionMutex);
    while (!m_exceptions.empty()) {
        const auto error = m_exceptions.front();
        lock.unlock();
        if (const auto* gl = std::get_if<qvtl::gl::QvGLexception>(&error))
            emit RenderException(*gl);
        else
            emit BadAllocException(std::get<std::bad_alloc>(error));
        lock.lock();
        m_exceptions.pop_front();
    }
    m_reportPosted = false;
}

void GlarnThread::EndOfViewRender(const RenderJobInfo& info)
{
    ApplyPendingAssetStates();
    if (info.hasBackgroundRender && info.backgroundKind == 1)
        emit ReadyToManualCache(info.backgroundRenderId, info.insertError);
    emit CacheError(info.findError);
    if (m_pending) {
        const std::shared_ptr<GlarnJob> pending = std::move(m_pending);
        m_pending.reset();
        AddJob(pending);
    }
    if (m_autoCacheEnabled && m_idleAfterRender.load())
        m_autoCacheTimer.start();
    if ((m_playbackActive || !ForegroundRenderRunning()) && !m_progressStopTimer.isActive())
        m_progressStopTimer.start(kProgressStopMs);
}

} // namespace kesp::ui::viewer
