/*
 * Turns the editor's render requests into jobs for one render thread and passes that thread's
 * signals on to the GUI side. Viewer and cache renders go through PostConcurrent, which compares
 * the request with the last one, may cancel, and posts without waiting. Snapshots, textures, the
 * model preview and the playback stop go through RunBlocking, which cancels, posts and waits. A
 * viewer request that is held back or displaced survives only as one pending flag, which
 * RequestRenderIfPending turns into a RequestRender signal on the hub. The hub, plug-in manager
 * and project are held weakly and locked at each use.
 */
#include "render/RenderManager.h"

#include "common/KespSignals.h"
#include "engines/glarn/Glarn.h"
#include "engines/glarn/render/FrameRequest.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/cache/CacheDBManager.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "render/GlarnJob.h"
#include "render/GlarnThread.h"
#include "render/RenderCache.h"
#include "render/RenderExceptionReporter.h"
#include "render/TimelineFrameCache.h"
#include "render/TimelineProxies.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>

namespace kesp::ui::viewer {

namespace {

/// Watches every mouse move of the application for whether a button is held; consumes nothing.
class FilterObject : public QObject {
public:
    // Installed on the application object, the filter sees events before their receivers do,
    // whichever widget they are meant for. Without an application object nothing is installed and
    // mouseButtonHeld stays false.
    explicit FilterObject(QObject* parent)
        : QObject(parent)
    {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The flag changes on moves only: a press or release by itself leaves the old value until
        // the next move.
        if (event->type() == QEvent::MouseMove)
            mouseButtonHeld = QGuiApplication::mouseButtons() != Qt::NoButton;
        return QObject::eventFilter(watched, event);
    }

    bool mouseButtonHeld = false;
};

// Builds the record the next request is compared with. The set is taken by value so that a
// temporary from the caller is moved in and not copied.
ConcurrentRenderJobData Describe(int viewKind, const qvtl::QvID& timelineId,
                                 std::unordered_set<qvtl::QvID, qvtl::QvID::Hash> viewIds, bool background)
{
    ConcurrentRenderJobData data;
    data.viewKind = viewKind;
    data.timelineId = timelineId;
    data.viewIds = std::move(viewIds);
    data.hasBackgroundRender = background;
    return data;
}

// Asks the proxy's panel which view state sits at the active position of its current layout. A
// null proxy gives the null identifier, so two requests without a proxy compare as the same view.
qvtl::QvID ViewIdOf(const std::shared_ptr<TimelineProxy>& proxy)
{
    if (!proxy)
        return qvtl::QvID::Null();
    ledra::PanelRenderState& panel = proxy->PanelState();
    return panel.ViewStateForPosition(panel.Layout(), proxy->ActivePosition());
}

} // namespace

// The order of the checks matters: mouse and playback count only in the last one, so a change of
// view or timeline cancels even in the middle of a drag. Example: the last request is kind 0,
// timeline T, views {A}, and the next is the same. With the button held the result is false; with
// the button up and playback off it is true.
bool ShouldCancelRender(const ConcurrentRenderJobData* last, const ConcurrentRenderJobData& next, bool mouseButtonHeld,
                        bool playing)
{
    if (!last)
        return false;
    // This works in one direction only. A cache render that follows a viewer render, or another
    // cache render, is judged by the checks below like any other request.
    if (last->hasBackgroundRender && !next.hasBackgroundRender)
        return true;
    if (last->viewKind != next.viewKind || last->timelineId != next.timelineId
        || last->viewIds.size() != next.viewIds.size())
        return true;
    // The sizes are equal here, so finding each old identifier in the new set proves the two sets
    // equal. {A, B} against {A, C} cancels because B is missing; {A} against {A, B} was already
    // caught by the size.
    for (const qvtl::QvID& id : last->viewIds) {
        if (!next.viewIds.count(id))
            return true;
    }
    return !mouseButtonHeld && !playing;
}

// The weak pointers keep nothing alive. For the hub and the plug-in manager, an expired pointer is
// also what lets the setter accept a new one.
struct RenderManager::Private {
    std::weak_ptr<common::KespSignals> signalHub;
    std::weak_ptr<ledra::AbstractPluginManager> pluginManager;
    std::weak_ptr<ledra::Project> project;
    std::shared_ptr<RenderExceptionReporter> reporter;
    // Null in a manager without a render thread, so each use checks it first.
    std::shared_ptr<GlarnThread> thread;
    std::unique_ptr<RenderCache> cache;
    // The manager owns the filter as its QObject parent; the QPointer only observes it and reads
    // null once it is destroyed.
    QPointer<FilterObject> filter;
    // The last request that went through PostConcurrent, null after SetProject. Blocking jobs do
    // not change it.
    std::shared_ptr<ConcurrentRenderJobData> lastConcurrent;
    // One flag stands for any number of dropped requests. It records no view and no frame, so the
    // views have to ask again themselves.
    bool renderRequestPending = false;
    bool renderingEnabled = true;
    bool playing = false;
};

RenderManager::RenderManager(std::shared_ptr<GlarnThread> thread, bool cacheAvailable)
    : d(std::make_unique<Private>())
{
    // Made before the early return below, because Cache() dereferences this pointer even in a
    // manager without a thread.
    d->cache = std::make_unique<RenderCache>(*this, cacheAvailable);
    d->thread = std::move(thread);
    d->filter = new FilterObject(this);
    // A queued connection copies its arguments through the meta-type system, so these types are
    // registered before the connections below are made.
    qRegisterMetaType<ledra::FrameNumber>("ledra::FrameNumber");
    qRegisterMetaType<FrameQuality>("FrameQuality");
    if (!d->thread)
        return;
    GlarnThread* renderThread = d->thread.get();
    // With the manager as context object, a signal emitted on another thread is delivered in the
    // manager's thread, and the connection ends with the manager, so the captured pointer is not
    // used after that.
    connect(renderThread, &GlarnThread::ReadyToManualCache, this,
            [this](const qvtl::QvID& id, TimelineCacheInsertError error) { emit ReadyToManualCache(id, error); });
    // The hub is looked up when the signal arrives, not when it is connected. If it is unset or
    // gone by then, the request is dropped.
    connect(renderThread, &GlarnThread::ReadyToAutoCache, this, [this] {
        if (const auto hub = d->signalHub.lock())
            emit hub->RequestTimelineAutoCache();
    });
    // Only codes that have a text are passed on: code 1 emits the message, code 0 emits an empty
    // string, and code 2 emits nothing.
    connect(renderThread, &GlarnThread::CacheError, this, [this](TimelineCacheFindError code) {
        QString text;
        if (CacheErrorText(code, text))
            emit CacheError(text);
    });
    connect(renderThread, &GlarnThread::RenderProgressStarted, this, &RenderManager::RenderProgressStarted);
    connect(renderThread, &GlarnThread::RenderProgressStopped, this, &RenderManager::RenderProgressStopped);
    // Queued explicitly: even an emission on the manager's own thread is delivered later from the
    // event loop and not inside the emitter's call.
    connect(renderThread, &GlarnThread::RenderCompleted, this, &RenderManager::RenderCompleted, Qt::QueuedConnection);
    connect(renderThread, &GlarnThread::CacheFrameInserted, this, &RenderManager::OnCacheFrameInserted,
            Qt::QueuedConnection);
}

RenderManager::RenderManager(const std::shared_ptr<common::KespRenderContext>& renderContext,
                             const std::shared_ptr<ledra::FontCache>& fontCache, bool cacheAvailable, bool engineLog)
    : RenderManager(std::make_shared<GlarnThread>(renderContext, fontCache, engineLog), cacheAvailable)
{
}

void RenderManager::OnCacheFrameInserted(const qvtl::QvID& timelineId, int frame, const FrameQuality& quality)
{
    // Only frames of the quality the timeline views show are news to them.
    ledra::FrameBlockList frames;
    frames.AddFrame(frame);
    // The signal arrives queued, so the frame may have been removed again in the meantime. The
    // store is asked once more before the views are told.
    if (quality == d->cache->Quality() && HasCachedFrames(timelineId, frames, quality))
        emit d->cache->CacheFrameInserted(timelineId, frame);
}

// The explicit reset keeps this order independent of how the members of Private are declared, and
// it runs while the rest of the manager's state is still whole.
RenderManager::~RenderManager()
{
    // The render cache goes before the render thread.
    d->cache.reset();
}

RenderCache& RenderManager::Cache() const { return *d->cache; }

void RenderManager::SetCacheDatabase(const std::shared_ptr<ledra::CacheDBManager>& database)
{
    if (database && d->thread) {
        // The first live database stays with the frame files.
        d->thread->WithFrameCache([&database](TimelineFrameCache& cache) { cache.Files().SetDatabase(database); });
    }
    // A null database changes nothing, so paths set earlier stay. The paths reach the front end
    // even in a manager without a render thread.
    if (database)
        d->cache->SetPaths(QString::fromStdWString(database->DatabaseFilePath()),
                           QString::fromStdWString(database->CacheFolderPath()));
}

const std::shared_ptr<GlarnThread>& RenderManager::Thread() const { return d->thread; }

void RenderManager::SetSignals(const std::shared_ptr<common::KespSignals>& hub)
{
    // Once the first hub is destroyed its connections are gone with it, so a successor can be
    // wired without any slot running twice.
    if (!hub || !d->signalHub.expired())
        return;
    d->signalHub = hub;
    // The cache front end is itself the receiver of these two signals, so the connections end when
    // the destructor resets it.
    connect(hub.get(), &common::KespSignals::DownsampleResolutionChanged, d->cache.get(),
            &RenderCache::OnDownsampleResolutionChanged);
    connect(hub.get(), &common::KespSignals::RenderQualityChanged, d->cache.get(),
            &RenderCache::OnRenderQualityChanged);
    connect(hub.get(), &common::KespSignals::SetHardwareVideoDecodingEnabled, this,
            &RenderManager::SetHardwareVideoDecodingEnabled);
    connect(hub.get(), &common::KespSignals::SetHardwareVideoEncodingEnabled, this,
            &RenderManager::SetHardwareVideoEncodingEnabled);
    connect(hub.get(), &common::KespSignals::WillDeleteMediaFiles, this, &RenderManager::OnWillDeleteMediaFiles);
}

void RenderManager::OnWillDeleteMediaFiles(const std::shared_ptr<ledra::MediaAsset>& mediaAsset)
{
    if (!mediaAsset)
        return;
    // The render copy belongs to the render thread while it renders: it is touched only after
    // the thread has finished what it was doing.
    CancelRender();
    WaitForRenderThread();
    if (d->thread)
        d->thread->RemoveCachedMediaFiles(mediaAsset->ID());
}

void RenderManager::SetPluginManager(const std::shared_ptr<ledra::AbstractPluginManager>& manager)
{
    if (!manager || !d->pluginManager.expired())
        return;
    d->pluginManager = manager;
    if (d->thread)
        d->thread->SetPluginManager(manager);
}

// Cancelling and waiting come first so that the render in progress has ended before the project is
// exchanged, and the remove-all job is posted ahead of the hand-over. A null project is accepted:
// no callbacks are registered and the render thread is handed null.
void RenderManager::SetProject(const std::shared_ptr<ledra::Project>& project)
{
    CancelRender();
    WaitForRenderThread();
    PostJob(std::make_shared<RemoveAllJob>());
    if (d->thread && d->thread->Engine())
        d->thread->Engine()->GetModel3DAnimationCache().Clear();
    if (project) {
        RenderCache* cache = d->cache.get();
        // Sequences and composite shots both end in RemoveDirtyFrames, each under its own
        // identifier, because the cache is keyed by timeline and does not need to know which kind
        // it is.
        project->SetDirtySequenceFramesCallback([cache](const auto& sequence, const ledra::FrameBlockList& frames) {
            cache->RemoveDirtyFrames(sequence->ID(), frames);
        });
        project->SetDirtyCompositionFramesCallback([cache](const auto& shot, const ledra::FrameBlockList& frames) {
            cache->RemoveDirtyFrames(shot->ID(), frames);
        });
    }
    d->project = project;
    if (d->thread)
        d->thread->SetProject(project);
    // The new project starts without history: with no last request, ShouldCancelRender answers
    // false for the first view, and a request left over from the previous project is forgotten.
    d->lastConcurrent.reset();
    d->renderRequestPending = false;
}

void RenderManager::SetExceptionReporter(std::shared_ptr<RenderExceptionReporter> reporter)
{
    d->reporter = std::move(reporter);
    if (d->reporter && d->thread)
        d->reporter->Connect(*d->thread);
}

const std::shared_ptr<RenderExceptionReporter>& RenderManager::ExceptionReporter() const { return d->reporter; }

bool RenderManager::PostJob(const std::shared_ptr<GlarnJob>& job) const { return d->thread && d->thread->AddJob(job); }

void RenderManager::CancelRender()
{
    if (d->thread)
        d->thread->Cancel();
}

// Without a thread the answer is false, so RunBlocking then asks for no new viewer frame.
bool RenderManager::WaitForRenderThread() { return d->thread && d->thread->Wait(); }

void RenderManager::PostConcurrent(const std::shared_ptr<ConcurrentRenderJob>& job, const ConcurrentRenderJobData& data)
{
    // While a track runs, the playhead moves every frame: the frame in progress completes as it
    // does during playback.
    if (ShouldCancelRender(d->lastConcurrent.get(), data, MouseButtonHeld(),
                           d->playing || Cache().TrackingInProgress()))
        CancelRender();
    // Replaced only after the decision above, which needs the previous record. It is replaced
    // whatever PostJob answers.
    d->lastConcurrent = std::make_shared<ConcurrentRenderJobData>(data);
    PostJob(job);
}

void RenderManager::RenderSequenceView(const qvtl::QvID& sequenceId, int frame,
                                       const std::shared_ptr<SequenceProxy>& view)
{
    // The sequence view still renders while rendering is switched off; the views ask again
    // once it is back on.
    if (!d->renderingEnabled)
        d->renderRequestPending = true;
    auto job = std::make_shared<RenderSequenceViewJob>(d->pluginManager.lock(), sequenceId, frame, view);
    PostConcurrent(job, Describe(0, sequenceId, {job->viewId}, false));
}

qvtl::QvID RenderManager::RenderSequenceViewForCache(const qvtl::QvID& sequenceId, int frame,
                                                     const std::shared_ptr<SequenceProxy>& view, int cacheMode)
{
    // Unlike a held viewer render, a refused cache render does not set the pending flag. The null
    // identifier is the caller's only notice.
    if (!d->renderingEnabled)
        return qvtl::QvID::Null();
    auto job = std::make_shared<RenderSequenceViewJob>(d->pluginManager.lock(), sequenceId, frame, view);
    auto background = std::make_shared<ConcurrentBackgroundRender>(cacheMode);
    // Attached before the post, since the render thread may start on the job as soon as it is
    // queued. The background part also holds the identifier returned below.
    job->SetBackgroundRender(background);
    PostConcurrent(job, Describe(0, sequenceId, {job->viewId}, true));
    return background->id;
}

void RenderManager::RenderCompositionView(const qvtl::QvID& compositionId, int frame,
                                          const std::vector<std::shared_ptr<CompositionProxy>>& views)
{
    if (!d->renderingEnabled) {
        d->renderRequestPending = true;
        return;
    }
    auto job = std::make_shared<RenderCompositionViewJob>(d->pluginManager.lock(), compositionId, frame, views);
    // The job supplies the identifiers of all its views. Going from two views to one changes the
    // size of the set, so the frame in progress is cancelled even during a drag.
    PostConcurrent(job, Describe(1, compositionId, job->ViewIds(), false));
}

qvtl::QvID RenderManager::RenderCompositionViewForCache(const qvtl::QvID& compositionId, int frame,
                                                        const std::shared_ptr<CompositionProxy>& view, int cacheMode)
{
    if (!d->renderingEnabled)
        return qvtl::QvID::Null();
    auto job =
        std::make_shared<RenderCompositionViewJob>(d->pluginManager.lock(), compositionId, frame, view, cacheMode);
    PostConcurrent(job, Describe(1, compositionId, job->ViewIds(), true));
    // The job makes its background part itself from cacheMode. If it has none, the null identifier
    // says that there is no caching request to follow.
    return job->BackgroundRender() ? job->BackgroundRender()->id : qvtl::QvID::Null();
}

void RenderManager::RenderLayerView(const qvtl::QvID& compositionId, const qvtl::QvID& layerId, int frame,
                                    int downsample, const std::shared_ptr<LayerProxy>& view)
{
    if (!d->renderingEnabled) {
        d->renderRequestPending = true;
        return;
    }
    auto job =
        std::make_shared<RenderLayerViewJob>(d->pluginManager.lock(), layerId, compositionId, frame, downsample, view);
    // The record names the shot and the view but not the layer. Another layer of the same shot in
    // the same view therefore counts as the same view, and during a drag the frame in progress may
    // finish.
    PostConcurrent(job, Describe(2, compositionId, {ViewIdOf(view)}, false));
}

void RenderManager::ProjectSaved(const std::wstring& projectFileName)
{
    if (!d->thread || !Cache().IsAvailable())
        return;
    d->thread->WithFrameCache(
        [&projectFileName](TimelineFrameCache& cache) { cache.Files().ProjectSaved(projectFileName); });
}

// More than a query: with rendering switched off, the call itself records the request.
bool RenderManager::HoldViewRender()
{
    if (d->renderingEnabled)
        return false;
    d->renderRequestPending = true;
    return true;
}

std::shared_ptr<ledra::AbstractPluginManager> RenderManager::JobPluginManager() const
{
    return d->pluginManager.lock();
}

// The timeline is always null here, so two such requests differ only in their kind and view
// identifier when the cancel decision compares them.
void RenderManager::PostViewRender(const std::shared_ptr<ConcurrentRenderJob>& job, int viewKind,
                                   const qvtl::QvID& viewId)
{
    PostConcurrent(job, Describe(viewKind, qvtl::QvID::Null(), {viewId}, false));
}

// The cancel comes first so that the job does not have to wait for a whole viewer frame. The wait
// reports something other than the post, namely whether a viewer frame was lost, so the post's
// answer is kept separately. Example: a snapshot interrupts a viewer frame, the wait returns true,
// the flag is set and RequestRender goes out at once; with rendering switched off, the flag stays
// set until a later call.
bool RenderManager::RunBlocking(const std::shared_ptr<GlarnJob>& job)
{
    CancelRender();
    const bool posted = PostJob(job);
    if (WaitForRenderThread()) {
        // A viewer frame was lost to this render: the views ask again.
        d->renderRequestPending = true;
        RequestRenderIfPending();
    }
    return posted;
}

int RenderManager::RenderSequenceSnapshot(const std::shared_ptr<ledra::EditorSequence>& sequence, int frame,
                                          const glarn::FrameRequest& request)
{
    auto job = std::make_shared<RenderSnapshotJob>(d->pluginManager.lock(), d->project.lock(), 1, sequence, nullptr,
                                                   frame, request);
    // The result is read only after the wait, when the render thread is done with the job. If the
    // post was refused, the job never ran and Result() is still its initial value.
    RunBlocking(job);
    return job->Result();
}

int RenderManager::RenderCompositionSnapshot(const std::shared_ptr<ledra::CompositionAsset>& composition, int frame,
                                             const glarn::FrameRequest& request)
{
    // The same job type as for a sequence, with kind 2 and the composition in place of the
    // sequence, which is null.
    auto job = std::make_shared<RenderSnapshotJob>(d->pluginManager.lock(), d->project.lock(), 2, nullptr, composition,
                                                   frame, request);
    RunBlocking(job);
    return job->Result();
}

void RenderManager::RenderModelViewer(const std::shared_ptr<ledra::Project>& dialogProject,
                                      const std::shared_ptr<ledra::CompositionAsset>& composition,
                                      const std::shared_ptr<ledra::AbstractLayer>& layer,
                                      const std::shared_ptr<glarn::GlarnView>& view)
{
    RunBlocking(
        std::make_shared<RenderModelViewerJob>(d->pluginManager.lock(), dialogProject, composition, layer, view));
}

bool RenderManager::IsRenderThread() const
{
    // IsRunning is asked before the thread comparison, so without a running render thread the
    // answer is false on whichever thread asks.
    return d->thread && d->thread->IsRunning() && d->thread->IsRenderThread();
}

void RenderManager::RenderFrameTexture(const std::shared_ptr<ledra::CompositionAsset>& composition,
                                       const std::shared_ptr<ledra::AbstractLayer>& layer, ledra::FrameNumber frame,
                                       const std::shared_ptr<qvtl::gl::QvTexture>& texture,
                                       ledra::Downsample downsample, const qvtl::QvID& id, bool flag)
{
    // The value -1 stands for no frame and must be stopped here: the cast to an unsigned 32-bit
    // number below would turn it into frame 4294967295.
    if (frame == -1)
        return;
    RenderFrameTextureJob::Target target;
    // The mode goes with the source fields that are filled in: 1 for a composition and layer, 2
    // for a visual object, 3 for an asset. Fields of the other sources keep their defaults.
    target.mode = 1;
    target.composition = composition;
    target.layer = layer;
    target.frame = static_cast<std::uint32_t>(frame);
    target.texture = texture;
    target.downsample = downsample;
    target.id = id;
    target.flag = flag;
    RunBlocking(std::make_shared<RenderFrameTextureJob>(d->pluginManager.lock(), d->project.lock(), target));
}

void RenderManager::RenderFrameTexture(const std::shared_ptr<ledra::VisualObject>& object, ledra::FrameNumber frame,
                                       const std::shared_ptr<qvtl::gl::QvTexture>& texture,
                                       ledra::Downsample downsample)
{
    if (frame == -1)
        return;
    RenderFrameTextureJob::Target target;
    // This form has no identifier and no flag, so both keep the defaults of Target.
    target.mode = 2;
    target.visualObject = object;
    target.frame = static_cast<std::uint32_t>(frame);
    target.texture = texture;
    target.downsample = downsample;
    RunBlocking(std::make_shared<RenderFrameTextureJob>(d->pluginManager.lock(), d->project.lock(), target));
}

void RenderManager::RenderFrameTexture(const std::shared_ptr<ledra::AbstractAsset>& asset, ledra::FrameNumber frame,
                                       const std::shared_ptr<qvtl::gl::QvTexture>& texture,
                                       ledra::Downsample downsample, const qvtl::QvID& id, bool flag)
{
    if (frame == -1)
        return;
    RenderFrameTextureJob::Target target;
    target.mode = 3;
    target.asset = asset;
    target.frame = static_cast<std::uint32_t>(frame);
    target.texture = texture;
    target.downsample = downsample;
    target.id = id;
    target.flag = flag;
    RunBlocking(std::make_shared<RenderFrameTextureJob>(d->pluginManager.lock(), d->project.lock(), target));
}

bool RenderManager::IsRenderingEnabled() const { return d->renderingEnabled; }

// Only flips the switch. Turning rendering back on does not make the views ask again;
// RequestRenderIfPending has to be called for that.
void RenderManager::SetRenderingEnabled(bool enabled) { d->renderingEnabled = enabled; }

void RenderManager::RequestRenderIfPending()
{
    if (!d->renderingEnabled || !d->renderRequestPending)
        return;
    // Without a hub the flag is left set, so the request is not lost and a later call can still
    // deliver it.
    const auto hub = d->signalHub.lock();
    if (!hub)
        return;
    // Cleared before the signal goes out: a directly connected receiver may set the flag again
    // during the emit, and clearing it afterwards would lose that new request.
    d->renderRequestPending = false;
    emit hub->RequestRender();
}

// The mode is 0 with a sequence and 1 with a composite shot; 2 is the stop that StopPlayback
// posts. The start neither cancels nor waits, whereas the stop does both through RunBlocking.
void RenderManager::StartPlayback(int mode, const std::shared_ptr<ledra::EditorSequence>& sequence,
                                  const std::shared_ptr<ledra::CompositionAsset>& composition, int downsample,
                                  bool flag)
{
    // A start during playback is dropped whole, even for another sequence or shot. Changing what
    // plays requires StopPlayback first.
    if (d->playing)
        return;
    d->playing = true;
    if (d->thread)
        d->thread->PlaybackStarted();
    PostJob(std::make_shared<SetPlaybackJob>(mode, d->project.lock(), sequence, composition, downsample, flag));
}

void RenderManager::StartSequencePlayback(const std::shared_ptr<ledra::EditorSequence>& sequence, int downsample,
                                          bool flag)
{
    StartPlayback(0, sequence, nullptr, downsample, flag);
}

void RenderManager::StartCompositionPlayback(const std::shared_ptr<ledra::CompositionAsset>& composition,
                                             int downsample, bool flag)
{
    StartPlayback(1, nullptr, composition, downsample, flag);
}

void RenderManager::StopPlayback(int downsample)
{
    if (!d->playing)
        return;
    // Cleared before RunBlocking, which may emit RequestRender. View requests that arrive during
    // that call are then judged as paused ones and not as part of playback.
    d->playing = false;
    if (d->thread)
        d->thread->PlaybackStopped();
    RunBlocking(std::make_shared<SetPlaybackJob>(2, d->project.lock(), nullptr, nullptr, downsample, false));
}

bool RenderManager::IsPlaying() const { return d->playing; }

// The Begin and Start methods share one playing flag, so mixing them still gives a single
// playback. The updateScopes argument travels on as the job's flag.
void RenderManager::BeginSequencePlayback(const std::shared_ptr<ledra::EditorSequence>& sequence, int downsample,
                                          bool updateScopes)
{
    StartSequencePlayback(sequence, downsample, updateScopes);
}

void RenderManager::BeginCompositionPlayback(const std::shared_ptr<ledra::CompositionAsset>& composition,
                                             int downsample, bool updateScopes)
{
    StartCompositionPlayback(composition, downsample, updateScopes);
}

void RenderManager::EndPlayback(int pausedDownsample) { StopPlayback(pausedDownsample); }

void RenderManager::SetHardwareVideoDecodingEnabled(bool enabled)
{
    PostJob(std::make_shared<SetHardwareVideoDecodingJob>(enabled));
    if (d->thread)
        d->thread->SetHardwareVideoDecoding(enabled);
}

void RenderManager::SetHardwareVideoEncodingEnabled(bool enabled)
{
    if (d->thread)
        d->thread->SetHardwareVideoEncoding(enabled);
}

void RenderManager::ResetRenderedFrameCount(const qvtl::QvID& viewId)
{
    if (d->thread)
        d->thread->ResetRenderedFrameCount(viewId);
}

// Posted without cancelling or waiting, so the render thread may still hold the asset's data when
// this returns.
void RenderManager::RemoveModel3DAsset(const qvtl::QvID& assetId, std::uint64_t geometryBatchCount) const
{
    PostJob(std::make_shared<RemoveModel3DAssetJob>(assetId, geometryBatchCount));
}

void RenderManager::RemovePixelData(const ledra::MediaPath& path) const
{
    PostJob(std::make_shared<RemovePixelDataJob>(path));
}

bool RenderManager::HasCachedFrames(const qvtl::QvID& timelineId, const ledra::FrameBlockList& frames,
                                    const FrameQuality& quality) const
{
    // One held frame is enough: asked for frames 10 to 20 with only 15 in the store, the answer is
    // true. An empty list is answered without touching the store.
    return !frames.IsEmpty() && !CachedFrames(timelineId, frames, quality).IsEmpty();
}

ledra::FrameBlockList RenderManager::CachedFrames(const qvtl::QvID& timelineId, const ledra::FrameBlockList& frames,
                                                  const FrameQuality& quality) const
{
    ledra::FrameBlockList cached;
    if (!d->thread || frames.IsEmpty())
        return cached;
    // The callback fills the local list by reference and the list is returned right afterwards, so
    // this relies on WithFrameCache running the callback before it returns.
    d->thread->WithFrameCache([&](TimelineFrameCache& cache) {
        // The index goes from timeline to quality to the held frames, and a miss at either level
        // leaves the result empty. Example: asked for frames 1 to 10 with 5 to 20 held, the result
        // is 5 to 10.
        const auto& index = cache.Files().Index();
        const auto timeline = index.find(timelineId);
        if (timeline == index.end())
            return;
        const auto entry = timeline->second.find(quality);
        if (entry != timeline->second.end())
            cached = frames.Intersection(entry->second.frames);
    });
    return cached;
}

std::vector<std::pair<FrameQuality, ledra::FrameBlockList>> RenderManager::RemoveCachedFrames(
    const qvtl::QvID& timelineId, const ledra::FrameBlockList& frames, const FrameQuality* quality)
{
    std::vector<std::pair<FrameQuality, ledra::FrameBlockList>> removed;
    if (!d->thread || frames.IsEmpty())
        return removed;
    d->thread->WithFrameCache([&](TimelineFrameCache& cache) {
        // Memory and files are both cleared, but the returned list comes from the files alone: a
        // frame held only in memory is dropped without being reported.
        if (quality) {
            cache.MemoryCache().RemoveFrames(timelineId, frames, *quality);
            const ledra::FrameBlockList gone = cache.Files().RemoveFrames(timelineId, frames, *quality);
            // With a single quality the result has at most one pair, and none when the files held
            // nothing, so callers do not meet an empty frame list here.
            if (!gone.IsEmpty())
                removed.emplace_back(*quality, gone);
        } else {
            cache.MemoryCache().RemoveFramesAllQualities(timelineId, frames);
            removed = cache.Files().RemoveFramesAllQualities(timelineId, frames);
        }
    });
    return removed;
}

void RenderManager::CancelBackgroundRender()
{
    if (d->thread)
        d->thread->CancelBackgroundRender();
}

bool RenderManager::MouseButtonHeld() const { return d->filter && d->filter->mouseButtonHeld; }

bool RenderManager::RenderRequestPending() const { return d->renderRequestPending; }

void RenderManager::SetRenderRequestPending(bool pending) { d->renderRequestPending = pending; }

bool RenderManager::CacheErrorText(int code, QString& text)
{
    // The bool separates a known code with an empty text from an unknown one: 0 returns true and
    // clears the text, while 7 returns false and leaves the caller's text as it was.
    switch (code) {
    case 0: text.clear(); return true;
    case 1: text = tr("Cached frame cannot be decoded with the current settings."); return true;
    default: return false;
    }
}

} // namespace kesp::ui::viewer
