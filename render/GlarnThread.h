#pragma once

#include "common/QvIDMetaType.h"
#include "qvtl/QvID.h"
#include "qvtl/gl/QvGLexception.h"
#include "render/FrameQuality.h"
#include "render/RenderJobInfo.h"
#include "render/ViewKindState.h"

#include <QImage>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

class QThread;

namespace kesp::glarn {
class Glarn;
class GlarnCanvas;
} // namespace kesp::glarn

namespace kesp::ledra {
class AbstractPluginManager;
class FontCache;
class Project;
} // namespace kesp::ledra

namespace kesp::glarn {
class GlarnView;
}

namespace qvtl::gl {
class QvFrameBuffer;
class QvRenderContext;
class QvShaderProgramTable;
class QvTexture;
class QvVertexArrayObject;
class QvVertexBufferObject;
} // namespace qvtl::gl

namespace kesp::ui::common {
class KespRenderContext;
}

namespace kesp::ui::viewer {

class AbstractJob;
class ConcurrentRenderJob;
class EditingViewerRenderer;
class RenderLayerViewJob;
class RenderThreadContext;
class TimelineFrameCache;
struct RenderResource;
struct RenderResult;
struct ViewRenderState;
using GlarnJob = AbstractJob;

/// The editor's one render thread and what lives on it: the rendering engine, an OpenGL context
/// of its own whose objects are shared with every view, the job queue and the single slot of
/// the pending viewer render. Jobs run one after another in posting order; renders a caller
/// waits for are announced to the effect plug-in manager before and after; OpenGL and
/// out-of-memory errors of a job are reported on the GUI thread, in order.
///
/// The context and its off-screen surface are made on the GUI thread; the context moves to the
/// render thread when it starts and comes back when it ends, so the destructor can release the
/// engine's objects in it. All members are for the GUI thread unless said otherwise.
class GlarnThread : public QObject {
    Q_OBJECT

public:
    /// Makes the thread's context (sharing the application's) and the engine; the thread itself
    /// starts once both readiness steps are done. Throws std::runtime_error "Unable to Share GL
    /// Contexts" when the context cannot be made or does not share.
    GlarnThread(const std::shared_ptr<common::KespRenderContext>& renderContext,
                const std::shared_ptr<ledra::FontCache>& fontCache, bool engineLog);
    /// Cancels, waits, stops the thread and releases the engine's objects in its context.
    ~GlarnThread() override;

    /// Starts the thread when both readiness steps are done and it does not run yet.
    void Start();
    /// Readiness step: hands the engine's renderer to the effect plug-in manager (kept weakly;
    /// also told about blocking renders), then `Start`.
    void SetPluginManager(const std::shared_ptr<ledra::AbstractPluginManager>& manager);
    /// Readiness step: gives the engine the picture of offline media (once), then `Start`.
    void SetOfflineMediaImage(const QImage& image);
    /// True when the document's undo stack is not clean; read when a cache render is accepted.
    void SetProjectModifiedTest(std::function<bool()> test) { m_projectModifiedTest = std::move(test); }
    /// The project viewer renders are prepared from; the thread renders a private copy of it.
    void SetProject(const std::shared_ptr<ledra::Project>& project);

    /// Posts a job; false when it is dropped. Without a running thread every job is dropped.
    /// A viewer render posted while another runs waits in the single pending slot, replacing
    /// the one there; otherwise it is prepared against the render copy of the project, and
    /// dropped when it refuses.
    bool AddJob(const std::shared_ptr<GlarnJob>& job);
    /// Blocks until every posted job (and a pending viewer render) has run, serving the render
    /// thread's calls to the GUI thread meanwhile. False at once without a running thread,
    /// otherwise the no-frame flag of the last viewer render.
    bool Wait();
    /// Cancels the viewer render in progress: the engine's cancel flag is set now and cleared by
    /// a queued job; the pending viewer render is dropped. Without a viewer render running the
    /// flag stays as it is.
    void Cancel();
    /// Cancels only a cache render: a running one is cancelled, a pending one dropped; a
    /// foreground render and a pending foreground render are left alone.
    void CancelBackgroundRender();
    /// Ends the thread after the job it is running; later jobs are dropped.
    void Stop();

    void PlaybackStarted();
    void PlaybackStopped();
    void SetAutoCacheEnabled(bool enabled);
    void SetAutoCacheDelay(int milliseconds);
    /// The idle time, in milliseconds, after which the background cache render starts.
    int AutoCacheDelay() const { return m_autoCacheDelay; }

    /// Records that the media handler put an image asset to sleep (0) or woke it (1); the render
    /// copy follows when no viewer render is busy.
    void RecordAssetState(const qvtl::QvID& assetId, int operation);
    /// Replays the recorded sleeps and wakes on the render copy; true (nothing changed) while a
    /// viewer render is busy.
    bool ApplyPendingAssetStates();

    /// Asks the render copy's media manager to delete the cached media files of the copy's media
    /// asset of that identifier. GUI thread, while no viewer render runs (false otherwise, or
    /// when the copy has no such asset).
    bool RemoveCachedMediaFiles(const qvtl::QvID& mediaAssetId);
    /// The render thread's copy of the project; touched on the GUI thread only while no viewer
    /// render runs.
    const std::shared_ptr<ledra::Project>& RenderCopy() const { return m_renderProject; }

    /// True on the render thread (any thread).
    bool IsRenderThread() const;
    /// Runs `call` on the GUI thread and returns when it has run (at once when called there).
    /// Served also while the GUI thread is blocked in `Wait`.
    void CallOnGuiThread(const std::function<void()>& call);

    bool IsRunning() const;
    bool IsBusy() const { return m_busy.load(); }
    bool IsBackgroundRunning() const { return m_backgroundRunning.load(); }
    bool IsProgressShown() const { return m_progressShown; }
    /// The engine; used on the render thread only, except for the calls that say otherwise.
    const std::shared_ptr<glarn::Glarn>& Engine() const { return m_engine; }
    /// The render thread's own context (on the GUI thread while the thread does not run).
    const std::shared_ptr<qvtl::gl::QvRenderContext>& RenderContext() const { return m_context; }

    /// The view's published frame when its texture is exactly width x height and it comes from an
    /// editing view exactly when `editingView` is true; else empty. Any thread. The texture is only
    /// read: the render thread never draws into a published one.
    std::shared_ptr<RenderResult> GetRenderResult(const qvtl::QvID& viewId, int width, int height,
                                                  bool editingView) const;
    /// Copies the view's latest frame into `targetTexture` through the caller's frame buffer (one
    /// copy of the texels; what the frame leaves uncovered, or the whole target without a frame,
    /// is opaque black), and gives its times (zero when there is no frame). The shader table,
    /// vertex array and buffer are not needed by the copy and kept for the callers. GUI thread,
    /// with a context sharing the thread's current.
    void CopyRenderResult(const qvtl::QvID& viewId, int width, int height, bool editingView,
                          qvtl::gl::QvFrameBuffer& frameBuffer, const qvtl::gl::QvShaderProgramTable& shaders,
                          const qvtl::gl::QvVertexArrayObject& vertexArray,
                          const qvtl::gl::QvVertexBufferObject& vertexBuffer,
                          const std::shared_ptr<qvtl::gl::QvTexture>& targetTexture, std::int64_t& setupMs,
                          std::int64_t& renderMs) const;
    /// Shows the view's latest frame in `canvas` without a pass over its texels: when the frame is
    /// exactly the size of the canvas's texture (and from an editing view exactly when
    /// `editingView` is true), the canvas shares the published texture, which the render thread
    /// never draws into again while anyone else holds it; otherwise the canvas is opaque black, in
    /// a texture of its own. Gives the frame's times (zero without one). GUI thread, with a
    /// context sharing the thread's current; the caller finishes its reads of the canvas before
    /// the next call lets go of the texture shown so far.
    void ShowRenderResult(const qvtl::QvID& viewId, bool editingView, glarn::GlarnCanvas& canvas,
                          qvtl::gl::QvFrameBuffer& frameBuffer, std::int64_t& setupMs, std::int64_t& renderMs) const;
    /// Makes or releases the frame cache's hardware coders.
    void SetHardwareVideoDecoding(bool enabled);
    void SetHardwareVideoEncoding(bool enabled);
    /// Runs `use` on the frame-cache front under the cache mutex.
    void WithFrameCache(const std::function<void(TimelineFrameCache&)>& use);
    /// The frames rendered for a view since its first render or the last reset.
    std::int32_t RenderedFrameCount(const qvtl::QvID& viewId) const;
    void ResetRenderedFrameCount(const qvtl::QvID& viewId);

    /// What the viewer renders of that kind keep from one render to the next; null before the
    /// first. Render thread (any thread while no viewer render runs).
    ViewKindState* KindState(int viewKind) const;
    /// Keeps `state` for the renders of that kind, in place of what was kept. Render thread, with
    /// its context current.
    void SetKindState(int viewKind, std::unique_ptr<ViewKindState> state);
    /// The frame buffers of the thread's context that copy canvases into render resources.
    /// Render thread.
    qvtl::gl::QvFrameBuffer& CopyFrameBuffer() const { return *m_copyFrameBuffer; }
    qvtl::gl::QvFrameBuffer& ReadFrameBuffer() const { return *m_readFrameBuffer; }

    /// The editing view's renderer, made by its first render; read only while no viewer render
    /// runs (tests). A template so that only its callers need the renderer's type.
    template <typename Renderer = EditingViewerRenderer>
    const Renderer& EditingRenderer() const
    {
        return static_cast<const Renderer&>(*KindState(3));
    }

    /// Test seam: renders the views of a viewer job instead of the built-in view renders; true
    /// when a frame was produced. Runs on the render thread inside the job's project scope.
    using ViewRenderer = std::function<bool(ConcurrentRenderJob& job, const std::shared_ptr<glarn::Glarn>& engine)>;
    void SetViewRenderer(ViewRenderer renderer) { m_viewRenderer = std::move(renderer); }

signals:
    void ReadyToAutoCache();
    void ReadyToManualCache(const qvtl::QvID& backgroundRenderId, kesp::ui::viewer::TimelineCacheInsertError error);
    void CacheError(kesp::ui::viewer::TimelineCacheFindError error);
    void RenderProgressStarted();
    void RenderProgressStopped();
    /// Render thread, after each foreground view render that produced a frame.
    void RenderCompleted(const qvtl::QvID& viewId, bool isCachedFrame);
    void RenderException(const qvtl::gl::QvGLexception& exception);
    void BadAllocException(const std::bad_alloc& exception);
    /// Render thread, after a frame was stored in the frame cache.
    void CacheFrameInserted(const qvtl::QvID& timelineId, int frame, const kesp::ui::viewer::FrameQuality& quality);

    // Connected queued to this object.
    void ReadyToAddPendingRenderJob(const kesp::ui::viewer::RenderJobInfo& info, QPrivateSignal);
    void ReadyToHandleRenderException(QPrivateSignal);

private:
    void Body();
    void RunQueue();
    void Dispatch(const std::shared_ptr<GlarnJob>& job);
    void RenderConcurrentJob(ConcurrentRenderJob& job);
    void EndConcurrentJob(const RenderJobInfo& info);
    void PruneViews(const std::vector<ViewRenderState>& views);
    std::pair<TimelineCacheFindError, TimelineCacheInsertError> RenderView(ConcurrentRenderJob& job,
                                                                           const ViewRenderState& state);
    std::shared_ptr<glarn::GlarnView> GetView(const ViewRenderState& state);
    bool RenderTimelineView(ConcurrentRenderJob& job, const std::shared_ptr<glarn::GlarnView>& view,
                            RenderResource& resource);
    bool RenderLayerView(RenderLayerViewJob& job, const std::shared_ptr<glarn::GlarnView>& view,
                         RenderResource& resource);
    void CopyCanvas(const glarn::GlarnView& view, RenderResource& resource);
    void Publish(const qvtl::QvID& viewId, int viewKind, RenderResource& resource);
    /// Under the result mutex: the resource's texture becomes the view's published one.
    void Swap(const qvtl::QvID& viewId, int viewKind, RenderResource& resource);
    /// Under the result mutex: as `GetRenderResult`.
    std::shared_ptr<RenderResult> FindResult(const qvtl::QvID& viewId, int width, int height, bool editingView) const;
    void Report(std::variant<qvtl::gl::QvGLexception, std::bad_alloc> error);
    void HandleReports();
    void EndOfViewRender(const RenderJobInfo& info);
    void UpdateRenderProgress();
    bool ForegroundRenderRunning() const { return m_busy.load() && !m_backgroundRunning.load(); }
    void PostCancelClear();

    // Set-up and engine.
    bool m_rendererReady = false;
    bool m_offlineImageReady = false;
    std::unique_ptr<RenderThreadContext> m_threadContext;
    std::shared_ptr<qvtl::gl::QvRenderContext> m_context;
    std::shared_ptr<glarn::Glarn> m_engine;
    /// Made in the thread's context (frame buffers are not shared between contexts).
    std::shared_ptr<qvtl::gl::QvFrameBuffer> m_copyFrameBuffer;
    std::shared_ptr<qvtl::gl::QvFrameBuffer> m_readFrameBuffer;
    /// By view kind; released in the thread's context (the editing view's previews hold
    /// canvases).
    std::unordered_map<int, std::unique_ptr<ViewKindState>> m_kindStates;
    std::unique_ptr<QThread> m_thread;
    std::weak_ptr<ledra::AbstractPluginManager> m_pluginManager;
    std::weak_ptr<ledra::Project> m_liveProject;
    std::shared_ptr<ledra::Project> m_renderProject;
    std::function<bool()> m_projectModifiedTest;
    std::unordered_map<qvtl::QvID, std::vector<int>, qvtl::QvID::Hash> m_pendingAssetStates;
    ViewRenderer m_viewRenderer;

    // Queue, under the job mutex.
    mutable std::mutex m_jobMutex;
    std::condition_variable m_jobCondition;
    std::deque<std::shared_ptr<GlarnJob>> m_jobs;
    bool m_running = false;
    /// Set with every job queued and with the stop: the render thread watches it for a moment
    /// after a job before it sleeps.
    std::atomic<bool> m_queueChanged{false};

    // Viewer renders.
    std::shared_ptr<GlarnJob> m_pending;
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_backgroundRunning{false};
    std::atomic<bool> m_idleAfterRender{false};
    std::atomic<bool> m_noFrame{false};
    std::atomic<bool> m_blockingCallPending{false};
    bool m_playbackActive = false;
    bool m_progressShown = false;
    QTimer m_progressStopTimer;
    QTimer m_autoCacheTimer;
    bool m_autoCacheEnabled = false;
    int m_autoCacheDelay = 0;

    // Frame cache.
    std::mutex m_cacheMutex;
    std::unique_ptr<TimelineFrameCache> m_frameCache;
    bool m_backgroundInsertAllowed = false;

    // Per-view tables: results and counts under their mutexes, the rest for the render thread.
    mutable std::mutex m_resultMutex;
    std::unordered_map<qvtl::QvID, std::shared_ptr<RenderResult>, qvtl::QvID::Hash> m_results;
    mutable std::mutex m_countMutex;
    std::unordered_map<qvtl::QvID, std::int32_t, qvtl::QvID::Hash> m_counts;
    std::unordered_map<qvtl::QvID, std::shared_ptr<glarn::GlarnView>, qvtl::QvID::Hash> m_views;
    std::unordered_map<qvtl::QvID, std::shared_ptr<RenderResource>, qvtl::QvID::Hash> m_resources;

    // Error reports.
    std::mutex m_exceptionMutex;
    std::deque<std::variant<qvtl::gl::QvGLexception, std::bad_alloc>> m_exceptions;
    bool m_reportPosted = false;
};

} // namespace kesp::ui::viewer

Q_DECLARE_METATYPE(kesp::ui::viewer::FrameQuality)
