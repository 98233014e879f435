#pragma once

#include "engines/ledra/core/FrameBlockList.h"
#include "engines/ledra/render/AbstractRenderManager.h"
#include "qvtl/QvID.h"
#include "render/FrameQuality.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kesp::glarn {
class GlarnView;
struct FrameRequest;
} // namespace kesp::glarn

namespace kesp::ledra {
class AbstractPluginManager;
class CacheDBManager;
class EditorSequence;
class FontCache;
class MediaAsset;
class MediaPath;
class Project;
} // namespace kesp::ledra

namespace kesp::ui::common {
class KespRenderContext;
class KespSignals;
} // namespace kesp::ui::common

namespace kesp::ui::viewer {

class AbstractJob;
using GlarnJob = AbstractJob;
class CompositionProxy;
class ConcurrentRenderJob;
class GlarnThread;
class LayerProxy;
class RenderCache;
class RenderEditingViewJob;
class RenderExceptionReporter;
class SequenceProxy;

/// What the cancel decision knows of a posted viewer render.
struct ConcurrentRenderJobData {
    /// 0 sequence view, 1 composite-shot view, 2 layer view, 3 editing view.
    int viewKind = 0;
    /// Null for an editing view.
    qvtl::QvID timelineId = qvtl::QvID::Null();
    std::unordered_set<qvtl::QvID, qvtl::QvID::Hash> viewIds;
    bool hasBackgroundRender = false;
};

/// Whether a new viewer render must cancel the one in progress, given the last one posted
/// (null: none). A cache render gives way to any other render; other views or another
/// timeline cancel; the same views of the same timeline cancel unless a mouse button is held
/// or playback runs, so a drag or playback lets the frame in progress complete while the
/// newest request waits.
bool ShouldCancelRender(const ConcurrentRenderJobData* last, const ConcurrentRenderJobData& next, bool mouseButtonHeld,
                        bool playing);

/// The editor's one entry to rendering: turns every request into a job for the render thread,
/// decides when a newer viewer request cancels the frame in progress, and keeps the switch that
/// suspends viewer rendering. GUI thread only.
class RenderManager : public QObject, public ledra::AbstractRenderManager {
    Q_OBJECT

public:
    /// A manager of `thread` (made by the creator); without one every request is dropped.
    /// `cacheAvailable` says whether the timeline cache may be used while the editor runs.
    explicit RenderManager(std::shared_ptr<GlarnThread> thread = nullptr, bool cacheAvailable = false);
    /// A manager with a render thread of its own, made from the render thread's arguments
    /// (see `GlarnThread`); `engineLog` is the "GlarnLog" option.
    RenderManager(const std::shared_ptr<common::KespRenderContext>& renderContext,
                  const std::shared_ptr<ledra::FontCache>& fontCache, bool cacheAvailable, bool engineLog);
    ~RenderManager() override;

    const std::shared_ptr<GlarnThread>& Thread() const;
    /// Posts a job to the render thread; dropped (false) without one.
    bool AddJob(const std::shared_ptr<GlarnJob>& job) const { return PostJob(job); }

    /// The timeline cache front end.
    RenderCache& Cache() const;
    // The four setters below are what the document wires, in its order; they are virtual so
    // that the order can be observed.

    /// Gives the timeline cache its database: the paths the front end checks and shows.
    virtual void SetCacheDatabase(const std::shared_ptr<ledra::CacheDBManager>& database);

    /// Before the media files of a media asset are deleted: cancels the render in progress,
    /// waits for the render thread and has the render copy's media manager let go of (and
    /// delete) the asset's cached media files. Connected to the hub by `SetSignals`.
    void OnWillDeleteMediaFiles(const std::shared_ptr<ledra::MediaAsset>& mediaAsset);

    /// The save flow, after the project file was written under that name: the frames cached for
    /// the project are registered for the saved file (nothing when the cache is not available).
    void ProjectSaved(const std::wstring& projectFileName);

    /// Set once: a second hub is ignored while the first lives.
    virtual void SetSignals(const std::shared_ptr<common::KespSignals>& hub);
    /// Set once: a second manager is ignored while the first lives; handed to the render thread.
    virtual void SetPluginManager(const std::shared_ptr<ledra::AbstractPluginManager>& manager);
    /// Cancels and waits for the render thread, posts a remove-all job, registers the project's
    /// changed-frame receivers and hands the render thread the project.
    virtual void SetProject(const std::shared_ptr<ledra::Project>& project);
    /// Keeps the reporter of the render thread's errors as long as the manager and connects the
    /// render thread's error signals to it.
    void SetExceptionReporter(std::shared_ptr<RenderExceptionReporter> reporter);
    const std::shared_ptr<RenderExceptionReporter>& ExceptionReporter() const;

    // Viewer renders: never block. With rendering switched off only the sequence view still
    // posts; the others post nothing, and a later `RequestRenderIfPending` asks the views again.
    void RenderSequenceView(const qvtl::QvID& sequenceId, int frame, const std::shared_ptr<SequenceProxy>& view);
    void RenderCompositionView(const qvtl::QvID& compositionId, int frame,
                               const std::vector<std::shared_ptr<CompositionProxy>>& views);
    void RenderLayerView(const qvtl::QvID& compositionId, const qvtl::QvID& layerId, int frame, int downsample,
                         const std::shared_ptr<LayerProxy>& view);
    /// The sequence viewer's editing view (the frames its proxy's editing data asks for). Its
    /// job lives with the viewer: a template so that only the callers need the job's type.
    template <typename EditingJob = RenderEditingViewJob>
    void RenderEditingView(const std::shared_ptr<SequenceProxy>& view)
    {
        if (HoldViewRender())
            return;
        auto job = std::make_shared<EditingJob>(JobPluginManager(), view);
        PostViewRender(job, job->ViewKind(), job->viewId);
    }
    /// Cache renders (mode 0 automatic, 1 manual): the identifier of the new caching request,
    /// null when rendering is switched off (nothing posted).
    qvtl::QvID RenderSequenceViewForCache(const qvtl::QvID& sequenceId, int frame,
                                          const std::shared_ptr<SequenceProxy>& view, int cacheMode);
    qvtl::QvID RenderCompositionViewForCache(const qvtl::QvID& compositionId, int frame,
                                             const std::shared_ptr<CompositionProxy>& view, int cacheMode);

    // Blocking renders: GUI thread only; return when the render thread's queue is empty.
    /// The engine's answer (1: nothing rendered).
    int RenderSequenceSnapshot(const std::shared_ptr<ledra::EditorSequence>& sequence, int frame,
                               const glarn::FrameRequest& request);
    int RenderCompositionSnapshot(const std::shared_ptr<ledra::CompositionAsset>& composition, int frame,
                                  const glarn::FrameRequest& request);
    /// The 3D model dialog's preview: the dialog's model layer of its shot, from the dialog's own
    /// project, into the dialog's engine view (frame 0).
    void RenderModelViewer(const std::shared_ptr<ledra::Project>& dialogProject,
                           const std::shared_ptr<ledra::CompositionAsset>& composition,
                           const std::shared_ptr<ledra::AbstractLayer>& layer,
                           const std::shared_ptr<glarn::GlarnView>& view);

    // ledra::AbstractRenderManager
    bool IsRenderThread() const override;
    void RenderFrameTexture(const std::shared_ptr<ledra::CompositionAsset>& composition,
                            const std::shared_ptr<ledra::AbstractLayer>& layer, ledra::FrameNumber frame,
                            const std::shared_ptr<qvtl::gl::QvTexture>& texture, ledra::Downsample downsample,
                            const qvtl::QvID& id, bool flag) override;
    void RenderFrameTexture(const std::shared_ptr<ledra::VisualObject>& object, ledra::FrameNumber frame,
                            const std::shared_ptr<qvtl::gl::QvTexture>& texture, ledra::Downsample downsample) override;
    void RenderFrameTexture(const std::shared_ptr<ledra::AbstractAsset>& asset, ledra::FrameNumber frame,
                            const std::shared_ptr<qvtl::gl::QvTexture>& texture, ledra::Downsample downsample,
                            const qvtl::QvID& id, bool flag) override;
    bool IsRenderingEnabled() const override;
    void SetRenderingEnabled(bool enabled) override;
    void RequestRenderIfPending() override;

    /// Playback: the start posts its job once until playback stops; a stop while not playing
    /// does nothing, otherwise it cancels, posts the stop and waits.
    void StartSequencePlayback(const std::shared_ptr<ledra::EditorSequence>& sequence, int downsample, bool flag);
    void StartCompositionPlayback(const std::shared_ptr<ledra::CompositionAsset>& composition, int downsample,
                                  bool flag);
    void StopPlayback(int downsample);
    bool IsPlaying() const;
    /// The viewers' playback: playback mode on (once) with a playback job of the editing sequence
    /// or of a composite shot at the playback downsample, with the scopes-update flag; off again
    /// with the paused downsample. Each does nothing when the mode is already so.
    void BeginSequencePlayback(const std::shared_ptr<ledra::EditorSequence>& sequence, int downsample,
                               bool updateScopes);
    void BeginCompositionPlayback(const std::shared_ptr<ledra::CompositionAsset>& composition, int downsample,
                                  bool updateScopes);
    void EndPlayback(int pausedDownsample);

    /// The hardware video decoder (a job for the engine, and the cached-frame decoder) and
    /// encoder (cached frames) switches.
    void SetHardwareVideoDecodingEnabled(bool enabled);
    void SetHardwareVideoEncodingEnabled(bool enabled);
    /// Sets the count of frames rendered for the view to 0.
    void ResetRenderedFrameCount(const qvtl::QvID& viewId);
    void RemoveModel3DAsset(const qvtl::QvID& assetId, std::uint64_t geometryBatchCount) const;
    void RemovePixelData(const ledra::MediaPath& path) const;

    /// Whether the frame store holds any of these frames of the timeline in that quality.
    bool HasCachedFrames(const qvtl::QvID& timelineId, const ledra::FrameBlockList& frames,
                         const FrameQuality& quality) const;
    /// The frames of the list that the frame store holds in that quality.
    virtual ledra::FrameBlockList CachedFrames(const qvtl::QvID& timelineId, const ledra::FrameBlockList& frames,
                                               const FrameQuality& quality) const;
    /// Drops frames of the timeline from the frame store, in one quality or (null) in all;
    /// per quality, the frames that were held.
    virtual std::vector<std::pair<FrameQuality, ledra::FrameBlockList>> RemoveCachedFrames(
        const qvtl::QvID& timelineId, const ledra::FrameBlockList& frames, const FrameQuality* quality);
    /// Cancels a running cache render and drops a pending one.
    virtual void CancelBackgroundRender();

    /// Whether a mouse button was held at the last mouse move anywhere in the application.
    bool MouseButtonHeld() const;
    /// Whether a dropped viewer request waits for `RequestRenderIfPending`.
    bool RenderRequestPending() const;
    /// Sets or clears that flag (a caller that cancelled a viewer render keeps its request).
    void SetRenderRequestPending(bool pending);

    /// The text of a frame-cache lookup error (0: empty; 1: the decoder rejects the frame);
    /// other codes have none (the bool is false).
    static bool CacheErrorText(int code, QString& text);

signals:
    void CacheError(const QString& message);
    void RenderProgressStarted();
    void RenderProgressStopped();
    void RenderCompleted(const qvtl::QvID& viewId, bool isCachedFrame);
    void ReadyToManualCache(const qvtl::QvID& backgroundRenderID, int cacheError);

protected:
    // The render thread as the manager uses it; tests observe the requests here.
    virtual bool PostJob(const std::shared_ptr<GlarnJob>& job) const;
    virtual void CancelRender();
    /// True when a viewer frame was lost meanwhile.
    virtual bool WaitForRenderThread();

private:
    void OnCacheFrameInserted(const qvtl::QvID& timelineId, int frame, const FrameQuality& quality);
    void PostConcurrent(const std::shared_ptr<ConcurrentRenderJob>& job, const ConcurrentRenderJobData& data);
    /// With rendering switched off: true, and the views ask again once it is back on.
    bool HoldViewRender();
    /// The plug-in manager the jobs are made with.
    std::shared_ptr<ledra::AbstractPluginManager> JobPluginManager() const;
    /// Posts a foreground render of one view of a job made outside the services.
    void PostViewRender(const std::shared_ptr<ConcurrentRenderJob>& job, int viewKind, const qvtl::QvID& viewId);
    bool RunBlocking(const std::shared_ptr<GlarnJob>& job);
    void StartPlayback(int mode, const std::shared_ptr<ledra::EditorSequence>& sequence,
                       const std::shared_ptr<ledra::CompositionAsset>& composition, int downsample, bool flag);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::viewer
