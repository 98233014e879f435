#pragma once

#include "common/EditingViewerData.h"
#include "engines/glarn/render/Effect3DSprites.h"
#include "engines/glarn/render/FrameRequest.h"
#include "engines/glarn/view/RenderOptions.h"
#include "engines/ledra/media/MediaPath.h"
#include "engines/ledra/view/PanelRenderState.h"
#include "engines/zelk/ScopeEffects.h"
#include "qvtl/QvID.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace kesp::glarn {
class Glarn;
class GlarnCamera;
class GlarnView;
} // namespace kesp::glarn

namespace kesp::ledra {
class AbstractAsset;
class AbstractLayer;
class AbstractPluginManager;
class CompositionAsset;
class EditorSequence;
class Project;
class VisualObject;
} // namespace kesp::ledra

namespace qvtl::gl {
class QvTexture;
}

namespace kesp::ui::viewer {

class CompositionProxy;
class GlarnThread;
class LayerProxy;
class SequenceProxy;
class TimelineProxy;
struct RenderResource;

/// Work posted to the render thread. Built on the GUI thread, run once on the render thread.
/// Kinds: 0 engine command, 1 removal of engine-side data, 2 render a caller waits for, 3 render
/// of viewer views.
class AbstractJob {
public:
    enum Kind { Kind_Generic = 0, Kind_Remove = 1, Kind_BlockingRender = 2, Kind_ConcurrentRender = 3 };
    virtual ~AbstractJob() = default;
    virtual int Kind() const = 0;
    /// Kinds 0 to 2: runs the job on the render thread's engine; without an engine it does nothing.
    void Execute(const std::shared_ptr<glarn::Glarn>& engine);

protected:
    /// The job's work; `engine` is never null here.
    virtual void Run(const std::shared_ptr<glarn::Glarn>& engine);
};

/// The landed name of the job base.
using GlarnJob = AbstractJob;

class GenericJob : public AbstractJob {
public:
    int Kind() const override { return Kind_Generic; }
};

class RemoveJob : public AbstractJob {
public:
    int Kind() const override { return Kind_Remove; }
};

/// A render whose caller waits in `GlarnThread::Wait`; the effect plug-in manager is told before
/// and after it.
class BlockingRenderJob : public AbstractJob {
public:
    BlockingRenderJob(const std::shared_ptr<ledra::AbstractPluginManager>& pluginManager,
                      const std::shared_ptr<ledra::Project>& liveProject);
    int Kind() const override { return Kind_BlockingRender; }
    std::shared_ptr<ledra::AbstractPluginManager> PluginManager() const { return m_pluginManager.lock(); }

protected:
    std::weak_ptr<ledra::AbstractPluginManager> m_pluginManager;
    std::weak_ptr<ledra::Project> m_liveProject;
};

/// The render options a new view, the editing view and blocking renders start from.
ledra::PanelRenderState::RenderOptions DefaultViewRenderOptions();

/// The engine's render options filled field by field from a view's.
glarn::RenderOptions EngineRenderOptions(const ledra::PanelRenderState::RenderOptions& options);

/// One view to render, as the render thread sees it.
struct ViewRenderState {
    qvtl::QvID viewId = qvtl::QvID::Null();
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int downsample = 2;
    ledra::PanelRenderState::RenderOptions renderOptions = DefaultViewRenderOptions();
    bool active = false;
    std::shared_ptr<glarn::GlarnCamera> camera;

    /// The state of a proxy's active view: its identifier and options, the size of its engine
    /// view's canvas, its downsample and a private copy of its camera.
    static ViewRenderState FromProxy(TimelineProxy& proxy);
};

/// One frame-cache render, shared by the job and its poster.
struct ConcurrentBackgroundRender {
    explicit ConcurrentBackgroundRender(int kind)
        : kind(kind)
    {
    }
    const qvtl::QvID id = qvtl::QvID::Generate();
    /// 0 automatic caching, 1 manual caching.
    const int kind;
    bool projectModified = false;
};

/// A render of one or more viewer views. At most one runs and at most one waits; `Prepare` on
/// the GUI thread copies the live project into the render thread's private copy.
class ConcurrentRenderJob : public AbstractJob {
public:
    explicit ConcurrentRenderJob(const std::shared_ptr<ledra::AbstractPluginManager>& pluginManager);
    int Kind() const override { return Kind_ConcurrentRender; }
    /// 0 sequence view, 1 composite-shot view, 2 layer view, 3 editing view.
    virtual int ViewKind() const = 0;
    /// False refuses the job (it is dropped, rendering nothing).
    virtual bool Prepare(const std::shared_ptr<ledra::Project>& liveProject,
                         const std::shared_ptr<ledra::Project>& renderProject) = 0;
    virtual std::shared_ptr<ConcurrentBackgroundRender> BackgroundRender() const { return nullptr; }
    /// Renders one of the job's views into `resource` for a kind the render thread does not render
    /// itself (the editing view); false when nothing was rendered. Render thread, with its
    /// context current.
    virtual bool Render(GlarnThread& thread, const ViewRenderState& state, RenderResource& resource);
    /// Takes back what `Prepare` applied to the render copy; run when the job's render ends, also
    /// by an exception. Render thread (or GUI thread while no render runs).
    virtual void UndoEdits() { }

    std::shared_ptr<ledra::Project> RenderProject() const { return m_renderProject.lock(); }
    const std::vector<ViewRenderState>& Views() const { return m_views; }
    std::shared_ptr<ledra::AbstractPluginManager> PluginManager() const { return m_pluginManager.lock(); }
    /// The live project's scope effects that were switched on when the job was handed over
    /// (taken on the GUI thread); the frame of the active view is evaluated by them.
    const std::vector<zelk::ScopeEffects::Scope>& ScopeEffects() const { return m_scopeEffects; }
    void SetScopeEffects(std::vector<zelk::ScopeEffects::Scope> scopes) { m_scopeEffects = std::move(scopes); }

protected:
    /// Copies the live project into the render copy and keeps the copy (weakly).
    void TakeProject(const std::shared_ptr<ledra::Project>& liveProject,
                     const std::shared_ptr<ledra::Project>& renderProject);

    std::weak_ptr<ledra::Project> m_renderProject;
    std::vector<ViewRenderState> m_views;
    std::weak_ptr<ledra::AbstractPluginManager> m_pluginManager;
    std::vector<zelk::ScopeEffects::Scope> m_scopeEffects;
};

/// The project an engine renders, set on the engine and on the plug-in manager for the length
/// of a render and cleared again when it ends, also by an exception.
class RenderProjectScope {
public:
    RenderProjectScope(const std::shared_ptr<glarn::Glarn>& engine,
                       const std::shared_ptr<ledra::AbstractPluginManager>& pluginManager,
                       const std::shared_ptr<ledra::Project>& project);
    ~RenderProjectScope();
    RenderProjectScope(const RenderProjectScope&) = delete;
    RenderProjectScope& operator=(const RenderProjectScope&) = delete;

private:
    std::weak_ptr<glarn::Glarn> m_engine;
    std::weak_ptr<ledra::AbstractPluginManager> m_pluginManager;
    std::weak_ptr<ledra::Project> m_project;
};

// ----------------------------------------------------------------------------- engine commands

class SetPlaybackJob : public GenericJob {
public:
    /// 0 sequence, 1 composite shot, 2 stop.
    SetPlaybackJob(int mode, const std::shared_ptr<ledra::Project>& project,
                   const std::shared_ptr<ledra::EditorSequence>& sequence,
                   const std::shared_ptr<ledra::CompositionAsset>& composition, int downsample, bool flag);

protected:
    void Run(const std::shared_ptr<glarn::Glarn>& engine) override;

private:
    int m_mode;
    std::weak_ptr<ledra::Project> m_project;
    std::weak_ptr<ledra::EditorSequence> m_sequence;
    std::weak_ptr<ledra::CompositionAsset> m_composition;
    int m_downsample;
    bool m_flag;
};

class SetCancelRenderJob : public GenericJob {
public:
    explicit SetCancelRenderJob(bool cancel)
        : cancel(cancel)
    {
    }

protected:
    void Run(const std::shared_ptr<glarn::Glarn>& engine) override;

public:
    const bool cancel;
};

/// Makes the engine draw 3D effect layers with the sprites of `source`.
class SetEffect3DSpriteSourceJob : public GenericJob {
public:
    explicit SetEffect3DSpriteSourceJob(glarn::Effect3DSpriteSource source)
        : source(std::move(source))
    {
    }

protected:
    void Run(const std::shared_ptr<glarn::Glarn>& engine) override;

public:
    const glarn::Effect3DSpriteSource source;
};

class SetDefaultEnvironmentMapJob : public GenericJob {
public:
    explicit SetDefaultEnvironmentMapJob(std::wstring path)
        : path(std::move(path))
    {
    }

protected:
    void Run(const std::shared_ptr<glarn::Glarn>& engine) override;

public:
    const std::wstring path;
};

class SetHardwareVideoDecodingJob : public GenericJob {
public:
    explicit SetHardwareVideoDecodingJob(bool enabled)
        : enabled(enabled)
    {
    }

protected:
    void Run(const std::shared_ptr<glarn::Glarn>& engine) override;

public:
    const bool enabled;
};

// ------------------------------------------------------------------------------------ removals

/// Drops what the render thread keeps of a 3D model's animation asset.
class RemoveModel3DAnimationAssetJob : public RemoveJob {
public:
    explicit RemoveModel3DAnimationAssetJob(const qvtl::QvID& assetId)
        : assetId(assetId)
    {
    }

protected:
    void Run(const std::shared_ptr<glarn::Glarn>& engine) override;

public:
    const qvtl::QvID assetId;
};

/// Drops what the render thread keeps of a 3D model asset.
class RemoveModel3DAssetJob : public RemoveJob {
public:
    RemoveModel3DAssetJob(const qvtl::QvID& assetId, std::uint64_t geometryBatchCount)
        : assetId(assetId)
        , geometryBatchCount(geometryBatchCount)
    {
    }

protected:
    void Run(const std::shared_ptr<glarn::Glarn>& engine) override;

public:
    const qvtl::QvID assetId;
    const std::uint64_t geometryBatchCount;
};

/// Drops the decoded pixels the render thread keeps of one media path.
class RemovePixelDataJob : public RemoveJob {
public:
    explicit RemovePixelDataJob(ledra::MediaPath path)
        : path(std::move(path))
    {
    }

protected:
    void Run(const std::shared_ptr<glarn::Glarn>& engine) override;

public:
    const ledra::MediaPath path;
};

/// Clears the renderer's own caches; renders nothing.
class RemoveAllJob : public RemoveJob {
public:
protected:
    void Run(const std::shared_ptr<glarn::Glarn>& engine) override;
};

// --------------------------------------------------------------------------- blocking renders

/// A layer (mode 1), a clip (mode 2) or an asset (mode 3) rendered into a texture.
class RenderFrameTextureJob : public BlockingRenderJob {
public:
    struct Target {
        int mode = 1;
        std::shared_ptr<ledra::CompositionAsset> composition;
        std::shared_ptr<ledra::AbstractLayer> layer;
        std::shared_ptr<ledra::AbstractAsset> asset;
        std::shared_ptr<ledra::VisualObject> visualObject;
        std::uint32_t frame = 0;
        std::shared_ptr<qvtl::gl::QvTexture> texture;
        int downsample = 1;
        qvtl::QvID id = qvtl::QvID::Null();
        bool flag = false;
    };
    RenderFrameTextureJob(const std::shared_ptr<ledra::AbstractPluginManager>& pluginManager,
                          const std::shared_ptr<ledra::Project>& liveProject, const Target& target);

protected:
    void Run(const std::shared_ptr<glarn::Glarn>& engine) override;

public:
    /// The render options of texture renders: the view defaults with every quality switch on.
    static ledra::PanelRenderState::RenderOptions TextureRenderOptions();

private:
    int m_mode;
    std::weak_ptr<ledra::CompositionAsset> m_composition;
    std::weak_ptr<ledra::AbstractLayer> m_layer;
    std::weak_ptr<ledra::AbstractAsset> m_asset;
    std::weak_ptr<ledra::VisualObject> m_visualObject;
    std::uint32_t m_frame;
    std::weak_ptr<qvtl::gl::QvTexture> m_texture;
    int m_downsample;
    qvtl::QvID m_id;
    bool m_flag;
};

/// A frame of the editing sequence (mode 1) or a composite shot (mode 2) for the caller's memory.
class RenderSnapshotJob : public BlockingRenderJob {
public:
    RenderSnapshotJob(const std::shared_ptr<ledra::AbstractPluginManager>& pluginManager,
                      const std::shared_ptr<ledra::Project>& liveProject, int mode,
                      const std::shared_ptr<ledra::EditorSequence>& sequence,
                      const std::shared_ptr<ledra::CompositionAsset>& composition, int frame,
                      const glarn::FrameRequest& request);

protected:
    void Run(const std::shared_ptr<glarn::Glarn>& engine) override;

public:
    /// The engine's answer (1 when nothing was rendered); read after the job ran.
    int Result() const { return m_result; }

private:
    int m_mode;
    std::weak_ptr<ledra::EditorSequence> m_sequence;
    std::weak_ptr<ledra::CompositionAsset> m_composition;
    int m_frame;
    glarn::FrameRequest m_request;
    int m_result = 1;
};

/// The 3D model dialog's preview of a model layer.
class RenderModelViewerJob : public BlockingRenderJob {
public:
    RenderModelViewerJob(const std::shared_ptr<ledra::AbstractPluginManager>& pluginManager,
                         const std::shared_ptr<ledra::Project>& liveProject,
                         const std::shared_ptr<ledra::CompositionAsset>& composition,
                         const std::shared_ptr<ledra::AbstractLayer>& layer,
                         const std::shared_ptr<glarn::GlarnView>& view);

protected:
    void Run(const std::shared_ptr<glarn::Glarn>& engine) override;

private:
    std::weak_ptr<ledra::CompositionAsset> m_composition;
    std::weak_ptr<ledra::AbstractLayer> m_layer;
    std::weak_ptr<glarn::GlarnView> m_view;
};

// ----------------------------------------------------------------------------- viewer renders

class RenderSequenceViewJob : public ConcurrentRenderJob {
public:
    RenderSequenceViewJob(const std::shared_ptr<ledra::AbstractPluginManager>& pluginManager,
                          const qvtl::QvID& sequenceId, int frame, const std::shared_ptr<SequenceProxy>& proxy);
    int ViewKind() const override { return 0; }
    bool Prepare(const std::shared_ptr<ledra::Project>& liveProject,
                 const std::shared_ptr<ledra::Project>& renderProject) override;
    std::shared_ptr<ConcurrentBackgroundRender> BackgroundRender() const override { return m_background; }
    void SetBackgroundRender(const std::shared_ptr<ConcurrentBackgroundRender>& background)
    {
        m_background = background;
    }
    const qvtl::QvID sequenceId;
    const int frame;
    const qvtl::QvID viewId;

private:
    std::weak_ptr<SequenceProxy> m_proxy;
    std::shared_ptr<ConcurrentBackgroundRender> m_background;
};

class RenderCompositionViewJob : public ConcurrentRenderJob {
public:
    RenderCompositionViewJob(const std::shared_ptr<ledra::AbstractPluginManager>& pluginManager,
                             const qvtl::QvID& compositionId, int frame,
                             const std::vector<std::shared_ptr<CompositionProxy>>& proxies);
    /// A cache render (background kind 0 automatic, 1 manual) of one proxy's view.
    RenderCompositionViewJob(const std::shared_ptr<ledra::AbstractPluginManager>& pluginManager,
                             const qvtl::QvID& compositionId, int frame, const std::shared_ptr<CompositionProxy>& proxy,
                             int backgroundKind);
    int ViewKind() const override { return 1; }
    bool Prepare(const std::shared_ptr<ledra::Project>& liveProject,
                 const std::shared_ptr<ledra::Project>& renderProject) override;
    std::shared_ptr<ConcurrentBackgroundRender> BackgroundRender() const override { return m_background; }
    const qvtl::QvID compositionId;
    const int frame;
    const std::unordered_set<qvtl::QvID, qvtl::QvID::Hash>& ViewIds() const { return m_viewIds; }

private:
    std::unordered_set<qvtl::QvID, qvtl::QvID::Hash> m_viewIds;
    std::vector<std::weak_ptr<CompositionProxy>> m_proxies;
    std::shared_ptr<ConcurrentBackgroundRender> m_background;
};

class RenderLayerViewJob : public ConcurrentRenderJob {
public:
    RenderLayerViewJob(const std::shared_ptr<ledra::AbstractPluginManager>& pluginManager, const qvtl::QvID& layerId,
                       const qvtl::QvID& compositionId, int frame, int downsample,
                       const std::shared_ptr<LayerProxy>& proxy);
    int ViewKind() const override { return 2; }
    bool Prepare(const std::shared_ptr<ledra::Project>& liveProject,
                 const std::shared_ptr<ledra::Project>& renderProject) override;
    const qvtl::QvID layerId;
    const qvtl::QvID compositionId;
    const int frame;
    const int downsample;

private:
    std::weak_ptr<LayerProxy> m_proxy;
};

} // namespace kesp::ui::viewer
