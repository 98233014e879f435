/*
 * Runs the render engine on a thread of its own and hands finished frames to the GUI thread's
 * views. AddJob queues work and RunQueue executes it in order; a view render goes through
 * RenderConcurrentJob and RenderView, and Publish swaps its texture into the results that
 * ShowRenderResult and CopyRenderResult read. One view render is in flight at a time: m_busy marks
 * it, the newest further request waits in m_pending, and EndOfViewRender queues that one from the
 * GUI thread. The thread starts after both SetPluginManager and SetOfflineMediaImage were called;
 * the OpenGL context moves to it and returns when it ends.
 */
#include <GL/glew.h>

#include "render/GlarnThread.h"

#include "common/application/ScopedComInit.h"
#include "common/graphics/KespRenderContext.h"
#include "common/settings/KespUserPref.h"
#include "engines/glarn/Glarn.h"
#include "engines/glarn/view/GlarnView.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/media/MediaManager.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/ledra/project/Project.h"
#include "qvtl/gl/GLDrawing.h"
#include "qvtl/gl/GLInfo.h"
#include "qvtl/gl/QvContextTurns.h"
#include "qvtl/gl/QvFrameBuffer.h"
#include "qvtl/gl/QvRenderContext.h"
#include "qvtl/gl/QvRenderContextSwitch.h"
#include "qvtl/gl/QvShaderProgramTable.h"
#include "qvtl/gl/QvTexture.h"
#include "qvtl/gl/QvVertexArrayObject.h"
#include "qvtl/gl/QvVertexBufferObject.h"
#include "render/GlarnJob.h"
#include "render/RenderResource.h"
#include "render/RenderResult.h"
#include "render/RenderThreadContext.h"
#include "render/TimelineFrameCache.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <exception>
#include <stdexcept>
#include <string>
#include <thread>

namespace kesp::ui::viewer {
namespace {

// Grace time between the end of a render and the progress stop signal. A foreground render that
// starts within it stops the timer, so a run of short renders shows as one stretch of progress.
constexpr int kProgressStopMs = 250;
// Pause between repeated auto-cache signals once the first one has fired after the configured
// delay.
constexpr int kAutoCacheRepeatMs = 500;
// Upper bound for the time RunQueue polls an empty queue before it sleeps on the condition
// variable.
constexpr int kQueueWatchMicroseconds = 300;
/// The code a failed context switch of the render thread is reported with.
constexpr std::int32_t kContextFailureCode = 1282;
/// What the engine's render calls answer when they draw nothing (failure or cancel).
constexpr int kEngineFailure = 1;
/// The engine's bit-depth value of every view.
constexpr int kViewBitDepth = 1000;

} // namespace

// Runs on the thread that will own this object, the GUI thread. The engine and both frame buffers
// are created here with the render context current; the context changes threads later, in Start. A
// failure throws, so no half-built object remains.
GlarnThread::GlarnThread(const std::shared_ptr<common::KespRenderContext>& renderContext,
                         const std::shared_ptr<ledra::FontCache>& fontCache, bool engineLog)
{
    // Queued signals store their arguments in an event, which needs these types known to Qt's
    // meta-type system before the first emission.
    qRegisterMetaType<RenderJobInfo>();
    qRegisterMetaType<qvtl::QvID>();
    qRegisterMetaType<FrameQuality>();
    // The error types travel under the names the signals give them.
    qRegisterMetaType<TimelineCacheFindError>("kesp::ui::viewer::TimelineCacheFindError");
    qRegisterMetaType<TimelineCacheInsertError>("kesp::ui::viewer::TimelineCacheInsertError");

    m_threadContext = std::make_unique<RenderThreadContext>(renderContext ? renderContext->Context() : nullptr);
    m_context = m_threadContext->Record();
    {
        qvtl::gl::QvRenderContextSwitch toThreadContext(m_context);
        if (!m_threadContext->IsCurrent())
            throw std::runtime_error("Unable to Share GL Contexts");
        // A driver whose contexts must not draw at once makes the render thread's jobs and the
        // GUI thread's drawing take turns from here on.
        if (const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER)))
            qvtl::gl::QvContextTurns::UseForRenderer(renderer);
        qvtl::gl::QvContextTurns::WatchApplicationEvents();
        // Taken after UseForRenderer, which decides from the driver's name whether turns are
        // needed at all.
        qvtl::gl::QvContextTurns::Turn turn;
        m_copyFrameBuffer = qvtl::gl::QvFrameBuffer::Create();
        m_readFrameBuffer = qvtl::gl::QvFrameBuffer::Create();
        m_engine = glarn::Glarn::Create(m_context, fontCache, QCoreApplication::organizationName().toStdString(),
                                        QCoreApplication::applicationName().toStdString(),
                                        common::KespUserPref::HardwareVideoDecodingEnabled(), false, engineLog);
    }

    m_frameCache = std::make_unique<TimelineFrameCache>(common::KespUserPref::HardwareVideoDecodingEnabled(),
                                                        common::KespUserPref::HardwareVideoEncodingEnabled());

    // Both signals are emitted on the render thread. The queued connection runs the slots on the
    // GUI thread, and as posted calls they can also be delivered by Wait.
    connect(this, &GlarnThread::ReadyToAddPendingRenderJob, this, &GlarnThread::EndOfViewRender, Qt::QueuedConnection);
    connect(this, &GlarnThread::ReadyToHandleRenderException, this, &GlarnThread::HandleReports, Qt::QueuedConnection);
    m_progressStopTimer.setSingleShot(true);
    connect(&m_progressStopTimer, &QTimer::timeout, this, [this] {
        // Tested again at the timeout, because the state may have changed since the timer was
        // started. During playback the progress ends even with a render running.
        if ((m_playbackActive || !ForegroundRenderRunning()) && m_progressShown) {
            m_progressShown = false;
            emit RenderProgressStopped();
        }
    });
    connect(&m_autoCacheTimer, &QTimer::timeout, this, [this] {
        // The first shot comes after the interval set by AddJob or the setters, later ones at the
        // repeat interval. With a delay of 2000 ms the signal comes at 2000, 2500, 3000 ms and so
        // on, until a new view render stops the timer.
        m_autoCacheTimer.setInterval(kAutoCacheRepeatMs);
        emit ReadyToAutoCache();
    });
}

// The order matters: cancel and drain the jobs, join the thread, then release the OpenGL objects
// with the context current on this thread, and drop the context itself last.
GlarnThread::~GlarnThread()
{
    try {
        Cancel();
        Wait();
    } catch (...) {
        // The thread is stopped whatever the last jobs did.
    }
    // Returns after the thread has ended. Handing the context back is the last step of Body, so
    // the switch below can make it current here.
    Stop();
    {
        // The thread has handed its context back: the engine's objects are released in it.
        qvtl::gl::QvContextTurns::Turn turn;
        qvtl::gl::QvRenderContextSwitch toThreadContext(m_context);
        m_resources.clear();
        m_views.clear();
        {
            std::lock_guard<std::mutex> lock(m_resultMutex);
            m_results.clear();
        }
        m_kindStates.clear();
        m_readFrameBuffer.reset();
        m_copyFrameBuffer.reset();
        m_engine.reset();
    }
    m_frameCache.reset();
    m_context.reset();
    m_threadContext.reset();
}

// Called by both setters and does nothing until both gates are open. m_thread stays set after
// Stop, so a stopped thread is not started a second time.
void GlarnThread::Start()
{
    if (m_thread || !m_rendererReady || !m_offlineImageReady)
        return;
    m_thread.reset(QThread::create([this] { Body(); }));
    // The context is handed over before the thread runs, since Body makes it current as its first
    // OpenGL step.
    m_threadContext->MoveTo(m_thread.get());
    {
        std::lock_guard<std::mutex> lock(m_jobMutex);
        // Set before the thread starts: RunQueue leaves its loop as soon as it finds m_running
        // false.
        m_running = true;
    }
    m_thread->start();
}

// Each call replaces the manager used to announce renders, which is held weakly. The first call
// also passes the engine's renderer to it and opens one of the two gates of Start; a null manager
// opens the gate as well.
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

// The first image is the one that counts. It goes straight to the engine without a job, which is
// possible because the thread cannot have started before this gate opens.
void GlarnThread::SetOfflineMediaImage(const QImage& image)
{
    if (m_offlineImageReady)
        return;
    m_engine->SetOfflineMediaImage(image);
    m_offlineImageReady = true;
    Start();
}

// Keeps the live project weakly and makes a copy for the render thread, so that edits to the live
// project do not change what a running render reads. A null project leaves no copy, and AddJob
// then refuses view renders.
void GlarnThread::SetProject(const std::shared_ptr<ledra::Project>& project)
{
    m_liveProject = project;
    m_renderProject = project ? ledra::Project::Copy(project, 31) : nullptr;
    {
        std::lock_guard<std::mutex> lock(m_cacheMutex);
        // The render thread looks up and inserts frames under the same lock, so the reset cannot
        // fall into the middle of either.
        m_frameCache->ResetForProject(project);
    }
    // Auto caching starts again only after a render has ended from here on.
    m_idleAfterRender.store(false);
    m_autoCacheTimer.stop();
}

bool GlarnThread::IsRunning() const
{
    std::lock_guard<std::mutex> lock(m_jobMutex);
    return m_running;
}

bool GlarnThread::IsRenderThread() const { return m_thread && QThread::currentThread() == m_thread.get(); }

// Called on the GUI thread. True means the job was queued or, for a view render during another
// one, kept as pending. False means a null job, a stopped thread, or a view render that Prepare
// refused. Jobs of other kinds go straight to the queue, whether or not a view render is running.
bool GlarnThread::AddJob(const std::shared_ptr<GlarnJob>& job)
{
    if (!job || !IsRunning())
        return false;
    if (job->Kind() == AbstractJob::Kind_ConcurrentRender) {
        if (m_busy.load()) {
            // The newest request wins. If B and then C arrive while A renders, C replaces B, and B
            // is never drawn; EndOfViewRender queues C when A is done.
            m_pending = job;
            UpdateRenderProgress();
            return true;
        }
        // No view render uses the project copy now, so sleep and wake requests held back during
        // the last one reach it before Prepare works on it.
        ApplyPendingAssetStates();
        // The last render may have cleared m_busy while its queued EndOfViewRender has not run
        // yet. An older request still waiting then must go, or it would be drawn after this newer
        // one.
        m_pending.reset();
        const auto live = m_liveProject.lock();
        const auto viewJob = std::static_pointer_cast<ConcurrentRenderJob>(job);
        // Prepare gets the live project and the copy together, here on the GUI thread and before
        // m_busy is set. When it refuses, m_busy stays false and nothing is queued.
        const bool accepted = live && m_renderProject && viewJob->Prepare(live, m_renderProject);
        if (!accepted) {
            UpdateRenderProgress();
            return false;
        }
        std::vector<std::shared_ptr<ledra::EffectInstance>> scopes;
        for (const auto& scope : live->ScopeDazezov())
            if (scope && scope->Enabled())
                scopes.push_back(scope);
        viewJob->SetScopeEffects(zelk::ScopeEffects::ScopesOf(scopes));
        // Must be set before the job is pushed. The render thread clears the flag at the job's
        // end, and setting it afterwards could overwrite that and leave the object busy with
        // nothing running.
        m_busy.store(true);
        m_idleAfterRender.store(false);
        m_autoCacheTimer.stop();
        // The wait before auto caching goes on after this render. With a delay of 2000 ms a
        // foreground render is followed by 2000 ms of quiet; a background render of kind 0 sets 0,
        // so the next auto-cache signal follows as soon as the event loop allows.
        int interval = m_autoCacheDelay;
        if (const auto background = viewJob->BackgroundRender()) {
            m_backgroundRunning.store(true);
            {
                std::lock_guard<std::mutex> lock(m_cacheMutex);
                // A cancel of an earlier background render may have switched inserting off; each
                // new one starts with it allowed.
                m_backgroundInsertAllowed = true;
            }
            // Read on the GUI thread and carried along in the job, where RenderView passes it to
            // InsertFrame. Without a test function the project counts as unmodified.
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
        // Checked once more under the lock that guards the queue: the thread may have stopped
        // since the check at the top.
        if (!m_running)
            return false;
        m_jobs.push_back(job);
        // Ends the polling in RunQueue. The release order pairs with the acquire load there.
        m_queueChanged.store(true, std::memory_order_release);
    }
    m_jobCondition.notify_all();
    UpdateRenderProgress();
    return true;
}

// Blocks the GUI thread until the queue, the running view render, the pending one and any call
// posted by the render thread are done. Returns m_noFrame, so true means the last view render gave
// no frame; false is also the answer when there is no running thread. Must be called on this
// object's own thread, because posted events are delivered there.
bool GlarnThread::Wait()
{
    if (!m_thread)
        return false;
    // The jobs waited for draw in their turns.
    qvtl::gl::QvContextTurns::Pause pause;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_jobMutex);
            // A render thread blocked in CallOnGuiThread keeps its job in the queue, so the queue
            // would not drain by itself. The third condition wakes this thread to run the call;
            // without it both would wait for each other.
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
        // An empty queue alone is not enough. Delivering the end of one render may just have
        // queued the pending one, in which case the loop goes round again.
        if (m_jobs.empty() && !m_pending && !m_busy.load() && !m_blockingCallPending.load())
            return m_noFrame.load();
    }
}

// Raises the engine's cancel flag at once, from the GUI thread, and queues a job that lowers it.
// Since jobs run in order, the render in progress sees the flag and a render queued after the
// clearing job does not. With the flag already raised, its clearing job has been queued before and
// no second one is added.
void GlarnThread::PostCancelClear()
{
    if (!m_engine->IsRenderCancelled()) {
        m_engine->SetCancelRender(true);
        AddJob(std::make_shared<SetCancelRenderJob>(false));
    }
}

// Stops the running view render and forgets the pending one. It does not wait; the callers that
// need an end call Wait afterwards.
void GlarnThread::Cancel()
{
    if (!IsRunning())
        return;
    // Clears the outcome of an earlier render, so that Wait after a cancel with nothing running
    // returns false.
    m_noFrame.store(false);
    // With no viewer render running or waiting there is nothing to stop; raising the flag would
    // only cost the render thread a turn to clear it before the next render.
    if (!m_busy.load()) {
        m_pending.reset();
        return;
    }
    if (m_backgroundRunning.load()) {
        std::lock_guard<std::mutex> lock(m_cacheMutex);
        // The render may already be past the point where it notices the cancel flag. Inserting
        // happens under the same lock and tests this value, so once this block is left a cancelled
        // frame no longer enters the cache.
        m_backgroundInsertAllowed = false;
    }
    PostCancelClear();
    m_pending.reset();
}

// Cancels background work and leaves foreground renders alone, whether running or pending.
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
    // The cast relies on AddJob, which stores nothing but view renders in m_pending.
    if (m_pending && static_cast<ConcurrentRenderJob&>(*m_pending).BackgroundRender())
        m_pending.reset();
}

// Drops the queued jobs, lets the running one finish and joins the thread. May be called without a
// thread, as the destructor does when Start never got through.
void GlarnThread::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_jobMutex);
        m_running = false;
        m_jobs.clear();
        m_queueChanged.store(true, std::memory_order_release);
    }
    m_jobCondition.notify_all();
    if (m_thread) {
        // A turn held by this thread is given up for the wait: the running job may need one, and
        // Body takes one to hand the context back.
        qvtl::gl::QvContextTurns::Pause pause;
        m_thread->wait();
    }
}

// Announces progress once per stretch of foreground renders. If a render ends at 0 ms and the next
// is added at 100 ms, the 250 ms stop timer is cancelled here and neither a stop nor a new start
// is signalled.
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

// Hides the progress immediately, without the grace time. While playback is active,
// UpdateRenderProgress returns before it can show it again.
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
    // A foreground render still running when playback ends is announced now.
    UpdateRenderProgress();
}

// Both switching on and switching off cancel a background render in progress. Off also stops the
// timer.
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
    // Starts at once only if the last view render has ended. Otherwise EndOfViewRender starts the
    // timer when it does.
    if (m_idleAfterRender.load())
        m_autoCacheTimer.start();
}

void GlarnThread::SetAutoCacheDelay(int milliseconds)
{
    if (milliseconds == m_autoCacheDelay)
        return;
    m_autoCacheDelay = milliseconds;
    CancelBackgroundRender();
    // On a running timer this restarts the wait with the new length; on a stopped one it just
    // stores it.
    m_autoCacheTimer.setInterval(milliseconds);
}

// Acts on the project copy, so it refuses while a view render may be reading it. False means
// nothing was removed, either because of that or because there is no project, no media manager, or
// no media asset with this id.
bool GlarnThread::RemoveCachedMediaFiles(const qvtl::QvID& mediaAssetId)
{
    if (!m_renderProject || m_busy.load())
        return false;
    const auto asset = std::dynamic_pointer_cast<ledra::MediaAsset>(m_renderProject->Assets().GetByID(mediaAssetId));
    const auto& manager = m_renderProject->MediaManager();
    if (!asset || !manager)
        return false;
    manager->RemoveCachedMediaFiles(asset);
    return true;
}

// Notes one operation, 0 for sleep and 1 for wake, and applies it at once if no view render runs.
// Otherwise AddJob or EndOfViewRender applies it later.
void GlarnThread::RecordAssetState(const qvtl::QvID& assetId, int operation)
{
    m_pendingAssetStates[assetId].push_back(operation);
    ApplyPendingAssetStates();
}

// Replays the noted operations on the project copy. Returns true if they must still wait for a
// running render and false once the list is empty. An asset the copy does not hold is skipped and
// its entries are dropped with the rest.
bool GlarnThread::ApplyPendingAssetStates()
{
    if (m_busy.load())
        return true;
    if (m_renderProject) {
        for (const auto& [assetId, operations] : m_pendingAssetStates) {
            const auto asset = m_renderProject->Assets().GetByID(assetId);
            if (!asset)
                continue;
            // The order within one asset is kept: sleep followed by wake leaves it awake. Values
            // other than 0 and 1 are ignored.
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

// Runs the call on the GUI thread and returns when it is finished. That is why the lambda may hold
// the call by reference.
void GlarnThread::CallOnGuiThread(const std::function<void()>& call)
{
    if (QThread::currentThread() == thread()) {
        // Already on the GUI thread: waiting for its own event loop would never end.
        call();
        return;
    }
    // The GUI thread may need a turn to run the call.
    qvtl::gl::QvContextTurns::Pause pause;
    // Set before the lock is taken and before the notification, so Wait either finds it in its
    // condition or is woken by the notification.
    m_blockingCallPending.store(true);
    {
        // Taken so that a GUI thread about to wait in `Wait` sees the flag.
        std::lock_guard<std::mutex> lock(m_jobMutex);
    }
    m_jobCondition.notify_all();
    // This object lives on the GUI thread, so the lambda runs there, from the event loop or from
    // Wait.
    QMetaObject::invokeMethod(
        this,
        [this, &call] {
            // The flag stands for a call not yet delivered, so it is lowered as soon as the call
            // begins.
            m_blockingCallPending.store(false);
            call();
        },
        Qt::BlockingQueuedConnection);
}

// ------------------------------------------------------------------------------ render thread

void GlarnThread::Body()
{
    // Doubles as the success flag: as long as it is empty, COM is set up and the context is
    // current, and the queue may run.
    std::string failure;
    {
        common::ScopedComInit com;
        if (!com.Succeeded()) {
            failure = "COM not initialized";
        } else {
            try {
                // Covers making the context current and no more. RunQueue takes a turn of its own
                // for each job.
                qvtl::gl::QvContextTurns::Turn turn;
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
    qvtl::gl::QvContextTurns::Turn turn;
    // Runs on the render thread as its last step, which is what lets the destructor take the
    // context after joining.
    m_threadContext->MoveTo(thread());
}

// The loop of the render thread. The mutex is held while the queue is looked at and released while
// a job runs, so the GUI thread can add jobs meanwhile. Exceptions end the job, not the thread.
void GlarnThread::RunQueue()
{
    std::unique_lock<std::mutex> lock(m_jobMutex);
    for (;;) {
        m_jobCondition.wait(lock, [this] { return !m_running || !m_jobs.empty(); });
        if (!m_running)
            break;
        // The job stays at the front while it runs. An empty queue thus also means that no job is
        // executing, which Wait depends on.
        std::shared_ptr<GlarnJob> job = m_jobs.front();
        lock.unlock();
        try {
            // A job's OpenGL work is one turn.
            qvtl::gl::QvContextTurns::Turn turn;
            Dispatch(job);
        } catch (const qvtl::gl::QvGLexception& error) {
            // OpenGL and memory errors are passed on to the GUI thread as signals. Other
            // exceptions are written to the log.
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
        // Stop may have cleared the queue while the job ran, so the front is compared before it is
        // removed.
        if (!m_jobs.empty() && m_jobs.front() == job)
            m_jobs.pop_front();
        // The change flag is lowered under the same lock under which AddJob raises it, so a job
        // added afterwards is not missed.
        const bool drained = m_jobs.empty();
        // A stop leaves the flag raised, so that the watch below ends at once.
        if (drained && m_running)
            m_queueChanged.store(false, std::memory_order_relaxed);
        lock.unlock();
        if (drained)
            m_jobCondition.notify_all();
        // Let go before the polling and the sleep, so that an idle thread does not hold on to what
        // the last job refers to.
        job.reset();
        if (drained) {
            // The next job of an edit or a drag usually follows within the GUI thread's turn on
            // this one's result: watching the queue for that long spares waking a sleeping thread.
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(kQueueWatchMicroseconds);
            // A job added 100 microseconds after the last one is picked up without sleeping. One
            // that comes after 400 finds the thread on the condition variable, whose predicate
            // tests the queue itself, so nothing is lost between the two.
            while (!m_queueChanged.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
        }
        lock.lock();
    }
}

// The kind decides both the route and the casts. Generic, remove and blocking jobs execute
// themselves with the engine; view renders take the path through RenderConcurrentJob. Other kinds
// do nothing.
void GlarnThread::Dispatch(const std::shared_ptr<GlarnJob>& job)
{
    switch (job->Kind()) {
    case AbstractJob::Kind_Generic:
    case AbstractJob::Kind_Remove: job->Execute(m_engine); break;
    case AbstractJob::Kind_BlockingRender: {
        // Locked once for the whole job, so the begin and the end notification reach the same
        // manager and it stays alive in between.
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

void GlarnThread::EndConcurrentJob(const RenderJobInfo& info)
{
    // Cleared before the signal is emitted. EndOfViewRender hands the pending job to AddJob, which
    // would only park it again if the flag were still set.
    m_busy.store(false);
    m_backgroundRunning.store(false);
    m_idleAfterRender.store(true);
    emit ReadyToAddPendingRenderJob(info, QPrivateSignal());
}

// Draws the views of one job and makes sure its end is reported. The two guard objects are
// destroyed in reverse order: the edits on the project copy are undone first and m_busy is cleared
// second. The GUI thread therefore does not start preparing the copy for the next job while it
// still carries this job's edit.
void GlarnThread::RenderConcurrentJob(ConcurrentRenderJob& job)
{
    RenderJobInfo info;
    const auto background = job.BackgroundRender();
    if (background) {
        info.hasBackgroundRender = true;
        info.backgroundKind = background->kind;
        info.backgroundRenderId = background->id;
    }
    // The end step runs also when a render throws: busy is cleared and the pending render is
    // accepted on the GUI thread.
    struct EndStep {
        GlarnThread* thread;
        const RenderJobInfo& info;
        ~EndStep() { thread->EndConcurrentJob(info); }
    } endStep{this, info};
    // The edit an editing view applied to the render copy is taken back whatever happens.
    struct UndoStep {
        ConcurrentRenderJob& job;
        ~UndoStep() { job.UndoEdits(); }
    } undoStep{job};
    // Another kind of view takes the engine's attention: what the other kinds keep goes (the
    // editing previews).
    for (const auto& [kind, state] : m_kindStates) {
        if (kind != job.ViewKind() && state)
            state->OtherKindRendered();
    }
    try {
        // An installed view renderer takes over the whole job, including its views. Its answer is
        // true for a drawn frame, hence the negation.
        if (m_viewRenderer) {
            RenderProjectScope scope(m_engine, job.PluginManager(), job.RenderProject());
            m_noFrame.store(!m_viewRenderer(job, m_engine));
            return;
        }
        // Skipped for background jobs: pruning by their views would throw away the frames and
        // counts of shown views they do not list.
        if (!background)
            PruneViews(job.Views());
        for (const ViewRenderState& view : job.Views()) {
            // A later view without an error must not wipe out an earlier error, so zeros are not
            // stored. Insert errors of 0, 3 and 0 from three views are reported as 3.
            const auto [findError, insertError] = RenderView(job, view);
            if (insertError != 0)
                info.insertError = insertError;
            if (findError != 0)
                info.findError = findError;
        }
    } catch (...) {
        // The guards above still run while the exception travels on to RunQueue, which reports or
        // logs it.
        m_noFrame.store(true);
        throw;
    }
}

// Forgets everything kept for views the job no longer lists. After a job with views A and B, one
// with B alone drops A's engine view, resource, result and count, and a query for A's result then
// finds nothing.
void GlarnThread::PruneViews(const std::vector<ViewRenderState>& views)
{
    auto kept = [&views](const qvtl::QvID& id) {
        return std::any_of(views.begin(), views.end(),
                           [&id](const ViewRenderState& view) { return view.viewId == id; });
    };
    auto prune = [&kept](auto& table) {
        for (auto it = table.begin(); it != table.end();)
            it = kept(it->first) ? std::next(it) : table.erase(it);
    };
    prune(m_views);
    prune(m_resources);
    {
        // Results and counts are also read by other threads and need their locks. The two tables
        // above are used by the render thread while it runs.
        std::lock_guard<std::mutex> lock(m_resultMutex);
        prune(m_results);
    }
    std::lock_guard<std::mutex> lock(m_countMutex);
    prune(m_counts);
}

namespace {

/// The scope effects that evaluate the frame of `state`: the job's, for the active view or the
/// only one.
std::vector<zelk::ScopeEffects::Scope> ScopesOf(const ConcurrentRenderJob& job, const ViewRenderState& state)
{
    // With A active and B not, A gets the job's scopes and B an empty list. A single view gets
    // them even when it is not active.
    if (!state.active && job.Views().size() != 1)
        return {};
    return job.ScopeEffects();
}

} // namespace

// Draws one view and returns the cache errors, where 0 means none. Kinds 0 (sequence) and 1
// (composition) try the frame cache first, kind 2 is a single layer, and others render themselves.
// Foreground frames are published to the view; background frames go into the cache.
std::pair<TimelineCacheFindError, TimelineCacheInsertError> GlarnThread::RenderView(ConcurrentRenderJob& job,
                                                                                    const ViewRenderState& state)
{
    TimelineCacheFindError findError = 0;
    TimelineCacheInsertError insertError = 0;
    const auto background = job.BackgroundRender();
    const int width = static_cast<int>(state.width);
    const int height = static_cast<int>(state.height);
    auto& resource = m_resources[state.viewId];
    // Remembered to detect new storage after Create or Fit. The pointers are compared and not
    // dereferenced.
    const qvtl::gl::QvTexture* texture = resource ? resource->texture.get() : nullptr;
    const qvtl::gl::QvRenderBuffer* renderBuffer = resource ? resource->renderBuffer.get() : nullptr;
    if (!resource)
        resource = RenderResource::Create(width, height);
    else
        resource->Fit(width, height);
    // Storage made just now is complete before the frame is drawn into it; a resource kept from
    // the frame before needs no round trip through the driver.
    if (resource->texture.get() != texture || resource->renderBuffer.get() != renderBuffer) {
        glFlush();
        glFinish();
    }
    const int kind = job.ViewKind();
    bool rendered = false;
    bool isCachedFrame = false;
    if (kind == 0 || kind == 1) {
        qvtl::QvID timelineId = qvtl::QvID::Null();
        int frame = 0;
        if (kind == 0) {
            const auto& sequenceJob = static_cast<RenderSequenceViewJob&>(job);
            timelineId = sequenceJob.sequenceId;
            frame = sequenceJob.frame;
        } else {
            const auto& shotJob = static_cast<RenderCompositionViewJob&>(job);
            timelineId = shotJob.compositionId;
            frame = shotJob.frame;
        }
        const FrameQuality quality = FrameQualityOf(state.renderOptions);
        std::shared_ptr<RenderResource> cached;
        // A view with a camera of its own shows what no cached frame holds.
        if (kind == 0 || !state.camera) {
            std::lock_guard<std::mutex> lock(m_cacheMutex);
            // The lock covers the lookup. The frame found is held by a shared pointer and used
            // after the lock is released.
            findError = m_frameCache->FindFrame(timelineId, frame, quality, *m_engine, cached);
        }
        if (cached && cached->texture) {
            // For a background render a cached frame means the work is already done: it counts as
            // rendered, and nothing is inserted again.
            if (!background) {
                {
                    RenderProjectScope scope(m_engine, job.PluginManager(), job.RenderProject());
                    m_engine->SetScopeEffects(ScopesOf(job, state));
                    m_engine->RenderScopes(cached->texture);
                    glFlush();
                    glFinish();
                }
                // Nothing was rendered, so both times are reported as 0 instead of keeping those
                // of an earlier frame.
                resource->setupMs = 0;
                resource->renderMs = 0;
                // The frame changes owner without a copy. This has to follow RenderScopes, which
                // still reads it through the cached resource.
                std::swap(resource->texture, cached->texture);
                isCachedFrame = true;
            }
            rendered = true;
        } else {
            // Stays null for a foreground render, which makes the notifications below do nothing.
            // A background render is announced to the plugin manager like a blocking one.
            std::shared_ptr<ledra::AbstractPluginManager> manager;
            if (background)
                manager = job.PluginManager();
            struct Notify {
                std::shared_ptr<ledra::AbstractPluginManager> manager;
                explicit Notify(std::shared_ptr<ledra::AbstractPluginManager> m)
                    : manager(std::move(m))
                {
                    if (manager)
                        manager->BeginBlockingRender();
                }
                ~Notify()
                {
                    if (manager)
                        manager->EndBlockingRender();
                }
            } notify(manager);
            const auto view = GetView(state);
            rendered = view && RenderTimelineView(job, view, *resource);
            if (rendered && !background) {
                m_engine->SetScopeEffects(ScopesOf(job, state));
                m_engine->RenderScopes(resource->texture);
            }
            if (rendered && background) {
                bool inserted = false;
                {
                    std::lock_guard<std::mutex> lock(m_cacheMutex);
                    // Read under the lock that the cancel methods hold while they clear it. A
                    // cancelled background frame may be fully drawn and is still not stored.
                    if (m_backgroundInsertAllowed) {
                        insertError = m_frameCache->InsertFrame(*m_engine, background->projectModified, timelineId,
                                                                frame, quality, *resource);
                        inserted = true;
                    }
                }
                // Emitted after the lock is released: a directly connected slot that uses the
                // frame cache would otherwise lock the same mutex again on this thread.
                if (inserted && insertError == 0)
                    emit CacheFrameInserted(timelineId, frame, quality);
            }
        }
    } else if (kind == 2) {
        const auto view = GetView(state);
        rendered = view && RenderLayerView(static_cast<RenderLayerViewJob&>(job), view, *resource);
    } else {
        // A kind that renders itself (the editing view).
        rendered = job.Render(*this, state, *resource);
    }

    // Background renders leave the published result, the frame count and m_noFrame untouched. With
    // several foreground views, m_noFrame ends up with the outcome of the last one.
    if (!background) {
        if (rendered) {
            // Comes before the signal, so that a receiver asking for the result finds this frame.
            // Afterwards the resource holds a different texture.
            Publish(state.viewId, kind, *resource);
            {
                std::lock_guard<std::mutex> lock(m_countMutex);
                ++m_counts[state.viewId];
            }
            m_noFrame.store(false);
            emit RenderCompleted(state.viewId, isCachedFrame);
        } else {
            m_noFrame.store(true);
        }
    }
    return {findError, insertError};
}

// Returns the engine view kept for this id, or a new one when its texture no longer fits. Null
// means it could not be created, and the frame then counts as not rendered.
std::shared_ptr<glarn::GlarnView> GlarnThread::GetView(const ViewRenderState& state)
{
    const int width = static_cast<int>(state.width);
    const int height = static_cast<int>(state.height);
    auto& view = m_views[state.viewId];
    // A missing view, canvas or texture counts as not fitting. The downsample factor is not
    // compared, because it is passed to the canvas on each call below.
    const auto fits = [&](const std::shared_ptr<glarn::GlarnView>& v) {
        const auto texture = v && v->Canvas() ? v->Canvas()->Texture() : nullptr;
        return texture && texture->Width() == width && texture->Height() == height
            && texture->InternalFormat() == glarn::GlarnCanvas::InternalFormatOf(kViewBitDepth);
    };
    if (!fits(view)) {
        view = glarn::GlarnView::Create(width, height, state.downsample, kViewBitDepth);
        glFlush();
        glFinish();
        if (!view) {
            // The empty entry is removed, which also invalidates the reference to it, so the
            // function returns without using it again.
            m_views.erase(state.viewId);
            return nullptr;
        }
    }
    // Set for each frame, since a reused view still has the size, options, active state and camera
    // of the one before.
    view->Canvas()->Update(width, height, state.downsample);
    view->Options() = EngineRenderOptions(state.renderOptions);
    view->SetActive(state.active);
    view->SetViewCamera(state.camera);
    return view;
}

namespace {

/// Two textures of the same target, size and internal format.
bool SameShape(const qvtl::gl::QvTexture& a, const qvtl::gl::QvTexture& b)
{
    return a.Target() == b.Target() && a.Width() == b.Width() && a.Height() == b.Height()
        && a.InternalFormat() == b.InternalFormat();
}

// Whole milliseconds, cut off rather than rounded: 1.9 ms gives 1.
std::int64_t ElapsedMs(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

// Draws a sequence or composition frame into the resource, in two engine steps: set the frame,
// then render it. Where the shapes match the engine draws directly into the resource's texture;
// otherwise CopyCanvas brings the frame over. False means the engine answered failure or cancel at
// either step.
bool GlarnThread::RenderTimelineView(ConcurrentRenderJob& job, const std::shared_ptr<glarn::GlarnView>& view,
                                     RenderResource& resource)
{
    RenderProjectScope scope(m_engine, job.PluginManager(), job.RenderProject());
    // Read after the scope has been entered, which is given the job's project copy.
    const auto project = m_engine->CurrentProject();
    std::shared_ptr<ledra::CompositionAsset> shot;
    if (job.ViewKind() == 1 && project) {
        shot = std::dynamic_pointer_cast<ledra::CompositionAsset>(
            project->Assets().GetByID(static_cast<RenderCompositionViewJob&>(job).compositionId));
    }
    const auto start = std::chrono::steady_clock::now();
    int answer = kEngineFailure;
    if (job.ViewKind() == 0) {
        answer = m_engine->SetSequence(project ? project->Sequence() : nullptr,
                                       static_cast<RenderSequenceViewJob&>(job).frame, view);
    } else {
        answer = m_engine->SetComposition(shot, static_cast<RenderCompositionViewJob&>(job).frame, view);
    }
    if (answer == kEngineFailure)
        return false;
    // Both times count from the same start, so the render time includes the setup. A setup of 5 ms
    // followed by 20 ms of drawing gives 5 and 25.
    resource.setupMs = ElapsedMs(start);
    // The engine draws straight into the resource's texture when it has the canvas's shape; the
    // canvas gets its own texture back after the render.
    const auto& canvas = view->Canvas();
    const auto own = canvas->Texture();
    const bool direct = canvas->Downsample() == 1 && SameShape(*own, *resource.texture);
    if (direct)
        canvas->SetTexture(resource.texture);
    int rendered = kEngineFailure;
    try {
        rendered = m_engine->Render(view);
    } catch (...) {
        // The canvas outlives this frame. If it kept the resource's texture, the next render would
        // draw into a texture that may be published by then.
        if (direct && canvas->Texture() == resource.texture)
            canvas->SetTexture(own);
        throw;
    }
    // The canvas may hold another texture after the render than the one lent to it. The frame is
    // then not in the resource and takes the copying path.
    const bool intoResource = direct && canvas->Texture() == resource.texture;
    if (intoResource) {
        // With an asset size of 1920 by 1080, a top right corner of (1920, 1080) means the full
        // frame is already in place. A corner of (960, 540) covers a quarter of it, so the
        // textures trade places and CopyCanvas stretches that part.
        const auto topRight = canvas->TopRight();
        if (topRight[0] == canvas->AssetWidth() && topRight[1] == canvas->AssetHeight()
            && resource.texture->Width() == canvas->AssetWidth()
            && resource.texture->Height() == canvas->AssetHeight()) {
            // The frame fills the texture as the view shows it: nothing to copy.
            canvas->SetTexture(own);
            glFlush();
            glFinish();
            resource.renderMs = ElapsedMs(start);
            return rendered != kEngineFailure;
        }
        // A frame that fills only part of the texture is stretched over the view from the canvas,
        // which keeps the texture it was drawn in; the resource takes the canvas's.
        resource.texture = own;
    }
    if (rendered == kEngineFailure)
        return false;
    resource.renderMs = ElapsedMs(start);
    CopyCanvas(*view, resource);
    return true;
}

// Draws one layer of a composition on its own, without the frame cache. A composition or layer
// missing from the project copy throws; RunQueue logs it, and the render counts as giving no
// frame.
bool GlarnThread::RenderLayerView(RenderLayerViewJob& job, const std::shared_ptr<glarn::GlarnView>& view,
                                  RenderResource& resource)
{
    RenderProjectScope scope(m_engine, job.PluginManager(), job.RenderProject());
    const auto project = m_engine->CurrentProject();
    const auto shot = project
        ? std::dynamic_pointer_cast<ledra::CompositionAsset>(project->Assets().GetByID(job.compositionId))
        : nullptr;
    const auto layer = shot ? shot->FindLayerByID(job.layerId) : nullptr;
    if (!layer)
        throw std::invalid_argument("ID not found");
    const auto start = std::chrono::steady_clock::now();
    // There is no separate setup step for a layer, so this comes out as about 0 and the render
    // time covers the whole work.
    resource.setupMs = ElapsedMs(start);
    const glarn::RenderOptions& options = view->Options();
    if (m_engine->RenderLayer(layer, shot, job.frame, view->Canvas(), options, view->ViewCamera(),
                              options.backgroundColor, 19, job.downsample, qvtl::QvID::Null(), true)
        == kEngineFailure)
        return false;
    resource.renderMs = ElapsedMs(start);
    CopyCanvas(*view, resource);
    return true;
}

// Returns null for a kind without a state. The table keeps ownership, so the pointer is good until
// SetKindState replaces the entry.
ViewKindState* GlarnThread::KindState(int viewKind) const
{
    const auto found = m_kindStates.find(viewKind);
    return found == m_kindStates.end() ? nullptr : found->second.get();
}

void GlarnThread::SetKindState(int viewKind, std::unique_ptr<ViewKindState> state)
{
    m_kindStates[viewKind] = std::move(state);
}

// Brings the canvas's frame into the resource's texture and waits for the driver to finish, so the
// texture is complete when it is published. A full-size frame is blitted; one that fills part of
// the canvas is drawn stretched, with a corner of (960, 540) in a 1920 by 1080 texture giving the
// factors 0.5 and 0.5.
void GlarnThread::CopyCanvas(const glarn::GlarnView& view, RenderResource& resource)
{
    const auto& canvas = view.Canvas();
    const auto& source = canvas->Texture();
    const auto& target = resource.texture;
    const auto topRight = canvas->TopRight();
    const int width = canvas->AssetWidth();
    const int height = canvas->AssetHeight();
    if (topRight[0] == width && topRight[1] == height && target->Width() == width && target->Height() == height) {
        // A frame of the target's own size: the draw below would copy every texel unchanged over
        // the cleared target, which one blit does in a single pass.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_readFrameBuffer->Name());
        m_readFrameBuffer->SetBoundTarget(GL_READ_FRAMEBUFFER);
        // Source and target are attached at the same time, which is why there are two frame
        // buffers.
        m_readFrameBuffer->AttachColorTexture(source);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_copyFrameBuffer->Name());
        m_copyFrameBuffer->SetBoundTarget(GL_DRAW_FRAMEBUFFER);
        m_copyFrameBuffer->AttachColorTexture(target);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        qvtl::gl::CheckGLError();
        // Detached while the frame buffers are still bound, so that neither keeps hold of a
        // texture that is passed on after this.
        m_copyFrameBuffer->Detach(GL_COLOR_ATTACHMENT0);
        m_readFrameBuffer->Detach(GL_COLOR_ATTACHMENT0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    } else {
        // The canvas holds the frame in its lower left part, up to TopRight; it fills the
        // viewport of the canvas's asset size in the cleared target.
        m_engine->CopyTexture(true, width, height, target, source, qvtl::gl::QvShaderProgramTable::TextureRGBA,
                              {0.0f, 0.0f, 0.0f, 0.0f}, true,
                              {static_cast<float>(topRight[0]) / static_cast<float>(source->Width()),
                               static_cast<float>(topRight[1]) / static_cast<float>(source->Height())});
    }
    glFlush();
    glFinish();
}

void GlarnThread::Publish(const qvtl::QvID& viewId, int viewKind, RenderResource& resource)
{
    {
        // Held just for the swap, which keeps the GUI thread's wait short. Replacing a shared
        // texture happens after the lock is released.
        std::lock_guard<std::mutex> lock(m_resultMutex);
        Swap(viewId, viewKind, resource);
    }
    // The frame published before may still be on a view's screen: the next render draws into a
    // texture nobody shows.
    resource.TakeUnsharedTexture();
}

// Expects m_resultMutex to be held. Exchanges the textures of result and resource, so publishing
// copies no texels.
void GlarnThread::Swap(const qvtl::QvID& viewId, int viewKind, RenderResource& resource)
{
    auto& result = m_results[viewId];
    if (!result) {
        result = std::make_shared<RenderResult>();
        glFlush();
        glFinish();
    }
    result->setupMs = resource.setupMs;
    result->renderMs = resource.renderMs;
    result->viewKind = viewKind;
    const auto& texture = resource.texture;
    // The resource gets the result's old texture for its next frame, so that one must have the
    // same shape. When a view grows from 1280 by 720 to 1920 by 1080, a new large texture is made
    // here and goes to the resource, while the result takes the frame.
    if (!result->texture || result->texture->Width() != texture->Width()
        || result->texture->Height() != texture->Height()
        || result->texture->InternalFormat() != texture->InternalFormat()) {
        result->texture =
            std::make_shared<qvtl::gl::QvTexture>(texture->Target(), texture->InternalFormat(), texture->Width(),
                                                  texture->Height(), texture->Format(), texture->Type());
    }
    std::swap(result->texture, resource.texture);
}

// Stores the error for the GUI thread and posts one HandleReports for as many errors as gather
// before it runs: three errors in quick succession are delivered by a single posted call. The
// signal is emitted outside the lock.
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

// ------------------------------------------------------------------------------ results (GUI)

namespace {

/// Clears `texture` to opaque black through `frameBuffer`.
void ClearToBlack(qvtl::gl::QvFrameBuffer& frameBuffer, const std::shared_ptr<qvtl::gl::QvTexture>& texture)
{
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer.Name());
    frameBuffer.SetBoundTarget(GL_FRAMEBUFFER);
    frameBuffer.AttachColorTexture(texture);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    frameBuffer.Detach(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

} // namespace

// The returned object is the table's own entry, not a copy: the next Publish for this view changes
// its texture and times.
std::shared_ptr<RenderResult> GlarnThread::GetRenderResult(const qvtl::QvID& viewId, int width, int height,
                                                           bool editingView) const
{
    std::lock_guard<std::mutex> lock(m_resultMutex);
    return FindResult(viewId, width, height, editingView);
}

// Expects m_resultMutex to be held; the mutex cannot be locked twice by one thread. Returns null
// unless the frame has exactly the requested size and its kind agrees with the caller, 3 being the
// editing view. A 1280 by 720 frame is thus not offered to a view already resized to 1920 by 1080.
std::shared_ptr<RenderResult> GlarnThread::FindResult(const qvtl::QvID& viewId, int width, int height,
                                                      bool editingView) const
{
    const auto it = m_results.find(viewId);
    if (it == m_results.end() || !it->second->texture)
        return nullptr;
    const auto& result = it->second;
    if (result->texture->Width() != width || result->texture->Height() != height
        || (result->viewKind == 3) != editingView)
        return nullptr;
    return result;
}

// Shows the newest frame by letting the canvas share its texture, without copying. With no
// matching frame both times stay 0 and the canvas turns black; a canvas without a texture is left
// as it is.
void GlarnThread::ShowRenderResult(const qvtl::QvID& viewId, bool editingView, glarn::GlarnCanvas& canvas,
                                   qvtl::gl::QvFrameBuffer& frameBuffer, std::int64_t& setupMs,
                                   std::int64_t& renderMs) const
{
    setupMs = 0;
    renderMs = 0;
    const auto& texture = canvas.Texture();
    if (!texture)
        return;
    std::shared_ptr<qvtl::gl::QvTexture> shown;
    {
        std::lock_guard<std::mutex> lock(m_resultMutex);
        if (const auto result = FindResult(viewId, texture->Width(), texture->Height(), editingView)) {
            // This reference keeps the texture alive after the lock is released, even if the next
            // Publish takes it out of the result.
            shown = result->texture;
            setupMs = result->setupMs;
            renderMs = result->renderMs;
        }
    }
    if (shown) {
        canvas.SetTexture(std::move(shown));
        return;
    }
    // Without a frame the canvas is black, in a texture of its own: a frame it shared is only read.
    if (texture.use_count() > 1) {
        canvas.SetTexture(std::make_shared<qvtl::gl::QvTexture>(texture->Target(), texture->InternalFormat(),
                                                                texture->Width(), texture->Height(), texture->Format(),
                                                                texture->Type()));
    }
    ClearToBlack(frameBuffer, canvas.Texture());
}

// Copies the newest frame into a texture of the caller, unlike ShowRenderResult, which shares it.
// Needs a current OpenGL context, and returns after the copy has finished.
void GlarnThread::CopyRenderResult(const qvtl::QvID& viewId, int width, int height, bool editingView,
                                   qvtl::gl::QvFrameBuffer& frameBuffer, const qvtl::gl::QvShaderProgramTable& shaders,
                                   const qvtl::gl::QvVertexArrayObject& vertexArray,
                                   const qvtl::gl::QvVertexBufferObject& vertexBuffer,
                                   const std::shared_ptr<qvtl::gl::QvTexture>& targetTexture, std::int64_t& setupMs,
                                   std::int64_t& renderMs) const
{
    setupMs = 0;
    renderMs = 0;
    // The frame's texture is taken under the lock: the render thread swaps a result's texture
    // there, and the texture held here is one its next render does not draw into.
    std::shared_ptr<qvtl::gl::QvTexture> frame;
    {
        std::lock_guard<std::mutex> lock(m_resultMutex);
        if (const auto result = FindResult(viewId, width, height, editingView)) {
            frame = result->texture;
            setupMs = result->setupMs;
            renderMs = result->renderMs;
        }
    }
    // The copy covers what both sizes have in common. A view of 800 by 600 and a target of 1024 by
    // 600 give 800 by 600; since 800 is less than 1024 the target is cleared first, and its right
    // 224 columns stay black.
    const int copyWidth = std::min(width, targetTexture->Width());
    const int copyHeight = std::min(height, targetTexture->Height());
    // Without a frame the target is black; a frame that leaves part of it uncovered shows over black.
    if (!frame || copyWidth < targetTexture->Width() || copyHeight < targetTexture->Height())
        ClearToBlack(frameBuffer, targetTexture);
    if (!frame)
        return;
    // The frame has the view's size: one copy of its texels into the target, no draw.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frameBuffer.Name());
    frameBuffer.SetBoundTarget(GL_READ_FRAMEBUFFER);
    frameBuffer.AttachColorTexture(frame);
    glBindTexture(targetTexture->Target(), targetTexture->Name());
    // Reads from the frame attached to the read frame buffer and writes level 0 of the bound
    // target, starting at the lower left corner of both.
    glCopyTexSubImage2D(targetTexture->Target(), 0, 0, 0, 0, 0, copyWidth, copyHeight);
    glBindTexture(targetTexture->Target(), 0);
    // Only level 0 was written, so smaller mipmap levels made earlier no longer match it.
    targetTexture->SetMipmapsCurrent(false);
    qvtl::gl::CheckGLError();
    glFlush();
    glFinish();
    frameBuffer.Detach(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

void GlarnThread::SetHardwareVideoDecoding(bool enabled)
{
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    m_frameCache->SetHardwareVideoDecoding(enabled);
}

void GlarnThread::SetHardwareVideoEncoding(bool enabled)
{
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    m_frameCache->SetHardwareVideoEncoding(enabled);
}

// Gives the caller the frame cache under its lock. The function must not call methods here that
// lock it too, such as SetProject or CancelBackgroundRender, because the mutex is not recursive. A
// render that needs the cache waits until it returns.
void GlarnThread::WithFrameCache(const std::function<void(TimelineFrameCache&)>& use)
{
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    use(*m_frameCache);
}

// A view without an entry is left alone, since RenderedFrameCount reports 0 for it anyway.
void GlarnThread::ResetRenderedFrameCount(const qvtl::QvID& viewId)
{
    std::lock_guard<std::mutex> lock(m_countMutex);
    const auto it = m_counts.find(viewId);
    if (it != m_counts.end())
        it->second = 0;
}

std::int32_t GlarnThread::RenderedFrameCount(const qvtl::QvID& viewId) const
{
    std::lock_guard<std::mutex> lock(m_countMutex);
    const auto it = m_counts.find(viewId);
    return it == m_counts.end() ? 0 : it->second;
}

// ------------------------------------------------------------------------------ GUI thread slots

void GlarnThread::HandleReports()
{
    // Released around each emission, so that the render thread can report further errors while the
    // slots run. Those are appended and handled by this same loop.
    std::unique_lock<std::mutex> lock(m_exceptionMutex);
    while (!m_exceptions.empty()) {
        const auto error = m_exceptions.front();
        lock.unlock();
        if (const auto* gl = std::get_if<qvtl::gl::QvGLexception>(&error))
            emit RenderException(*gl);
        else
            emit BadAllocException(std::get<std::bad_alloc>(error));
        lock.lock();
        // Removed after its signal was delivered. New errors are added at the back, so the front
        // is still the one just handled.
        m_exceptions.pop_front();
    }
    // Lowered under the lock with the list empty. The next error therefore posts a new call.
    m_reportPosted = false;
}

// Runs on the GUI thread after a view render has ended, with or without success. Held-back asset
// states go first, then the cache signals, then the pending render, and last the timers, which
// depend on whether that render was accepted.
void GlarnThread::EndOfViewRender(const RenderJobInfo& info)
{
    ApplyPendingAssetStates();
    if (info.hasBackgroundRender && info.backgroundKind == 1)
        emit ReadyToManualCache(info.backgroundRenderId, info.insertError);
    // Emitted after each view render, also with 0 when the lookup had no error.
    emit CacheError(info.findError);
    if (m_pending) {
        // Taken out of the member first, because AddJob itself writes m_pending: it clears it, or
        // stores the job there again if another render has become busy.
        const std::shared_ptr<GlarnJob> pending = std::move(m_pending);
        m_pending.reset();
        AddJob(pending);
    }
    // AddJob resets the idle flag when it accepts a render, so auto caching waits for that one to
    // end. The interval was already chosen when the finished job was added.
    if (m_autoCacheEnabled && m_idleAfterRender.load())
        m_autoCacheTimer.start();
    // A timer already running is left alone, so the grace time counts from the first end of a
    // render and not from the latest.
    if ((m_playbackActive || !ForegroundRenderRunning()) && !m_progressStopTimer.isActive())
        m_progressStopTimer.start(kProgressStopMs);
}

} // namespace kesp::ui::viewer
