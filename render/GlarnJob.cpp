/*
 * Carries render work to the engine on the render thread in three forms. Commands and removals
 * hand the values stored at construction to one engine call. Blocking renders lock their weak
 * references, put the live project on the engine through a scope object, draw, and wait for OpenGL
 * to finish before the scope ends. Viewer renders go through Prepare instead, which records the
 * state of the views and then copies the live project into a separate render project. Project
 * objects are held weakly, so a waiting job keeps none of them alive and has to cope with a lock
 * that returns null.
 */
#include <GL/glew.h>

#include "render/GlarnJob.h"

#include "engines/glarn/Glarn.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/glarn/view/GlarnCanvas.h"
#include "engines/glarn/view/GlarnView.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VisualObject.h"
#include "engines/zelk/PluginManager.h"
#include "qvtl/gl/QvTexture.h"
#include "render/TimelineProxies.h"

#include <boost/any.hpp>

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>
#include <exception>

namespace kesp::ui::viewer {

namespace {

// The copy the render thread renders: assets, layers and everything they hold.
constexpr unsigned kRenderCopyOptions = 31;

} // namespace

// The single gate for a null engine: the Run overrides below dereference the engine without
// checking it, so they must be reached through here.
void AbstractJob::Execute(const std::shared_ptr<glarn::Glarn>& engine)
{
    if (engine)
        Run(engine);
}

// Does nothing by default because viewer renders do not override it: calling Execute on one of
// them has no effect, as their work starts with Prepare.
void AbstractJob::Run(const std::shared_ptr<glarn::Glarn>& /*engine*/) { }

// A switch added to the view options reaches the engine only if it is copied here as well;
// otherwise the engine's own default stands.
glarn::RenderOptions EngineRenderOptions(const ledra::PanelRenderState::RenderOptions& options)
{
    glarn::RenderOptions result;
    result.downsample = options.downsample;
    result.bitDepth = options.bitDepth;
    const ledra::KespColor& background = options.backgroundColor;
    result.backgroundColor = {static_cast<float>(background.R(false)), static_cast<float>(background.G(false)),
                              static_cast<float>(background.B(false)), static_cast<float>(background.A())};
    result.motionBlur = options.motionBlur;
    result.depthOfField = options.depthOfField;
    result.shadows = options.shadows;
    result.reflections = options.reflections;
    result.twoDEffects = options.twoDEffects;
    result.lights = options.lights;
    return result;
}

// Sets three fields and leaves the quality switches as the options type initialises them.
// ViewRenderState uses the result as its default member value, and TextureRenderOptions builds on
// it, so a change here reaches both.
ledra::PanelRenderState::RenderOptions DefaultViewRenderOptions()
{
    ledra::PanelRenderState::RenderOptions options;
    options.downsample = 2;
    options.bitDepth = 1000;
    options.backgroundColor = ledra::KespColor(0.0f, 0.0f, 0.0f, 1.0f, false);
    return options;
}

// Called from Prepare, while the proxy may still be read. What it returns is held by value or as a
// private copy, so later changes to the proxy do not reach a prepared job.
ViewRenderState ViewRenderState::FromProxy(TimelineProxy& proxy)
{
    ViewRenderState state;
    ledra::PanelRenderState& panel = proxy.PanelState();
    // The identifier depends on both the layout and the active position, and it has to be known
    // before the view's options can be looked up.
    state.viewId = panel.ViewStateForPosition(panel.Layout(), proxy.ActivePosition());
    const ledra::PanelRenderState::State& view = panel.ViewState(state.viewId);
    state.renderOptions = view.renderOptions;
    // Without an engine view the defaults remain: inactive, downsample 2 and a size of 0 by 0.
    if (const auto& engineView = proxy.View()) {
        state.active = engineView->IsActive();
        state.downsample = engineView->DownsampleValue();
        const auto& canvas = engineView->Canvas();
        // The size comes from the canvas texture, so a canvas that has no texture yet also leaves
        // width and height at 0.
        if (canvas && canvas->Texture()) {
            state.width = static_cast<std::uint32_t>(canvas->Texture()->Width());
            state.height = static_cast<std::uint32_t>(canvas->Texture()->Height());
        }
    }
    // Copied rather than shared, so that moving the camera in the GUI cannot change a frame while
    // it renders. The field stays null when the proxy has no camera.
    if (proxy.Camera())
        state.camera = proxy.Camera()->Copy();
    return state;
}

BlockingRenderJob::BlockingRenderJob(const std::shared_ptr<ledra::AbstractPluginManager>& pluginManager,
                                     const std::shared_ptr<ledra::Project>& liveProject)
    : m_pluginManager(pluginManager)
    , m_liveProject(liveProject)
{
}

ConcurrentRenderJob::ConcurrentRenderJob(const std::shared_ptr<ledra::AbstractPluginManager>& pluginManager)
    : m_pluginManager(pluginManager)
{
}

bool ConcurrentRenderJob::Render(GlarnThread& /*thread*/, const ViewRenderState& /*state*/,
                                 RenderResource& /*resource*/)
{
    return false;
}

// The Prepare overrides call this last, after every check that can refuse the job, so a refused
// job leaves the render project untouched.
void ConcurrentRenderJob::TakeProject(const std::shared_ptr<ledra::Project>& liveProject,
                                      const std::shared_ptr<ledra::Project>& renderProject)
{
    // Shared ownership lets the queued lambda below carry the replaced content. Once this function
    // returns, the lambda holds the last reference, and its reset frees the content on the
    // application object's thread.
    auto replaced = std::make_shared<ledra::Project::ReplacedContent>(
        renderProject->TakeCopyKeepingReplaced(*liveProject, kRenderCopyOptions));
    // Held weakly: whoever owns the render project must keep it alive until the render ends, or
    // RenderProject() returns null.
    m_renderProject = renderProject;
    // What the new copy replaced is let go on a later turn of the event loop, while the render
    // thread works on the new copy, rather than on the way from the edit to its request.
    if (QCoreApplication* const application = QCoreApplication::instance()) {
        // When nothing of substance was replaced no event is queued, and the holder is simply
        // destroyed on return. The same happens when there is no application object.
        if (!replaced->assets.empty() || replaced->bin || replaced->sequence)
            QMetaObject::invokeMethod(
                application, [replaced]() mutable { replaced.reset(); }, Qt::QueuedConnection);
    }
}

RenderProjectScope::RenderProjectScope(const std::shared_ptr<glarn::Glarn>& engine,
                                       const std::shared_ptr<ledra::AbstractPluginManager>& pluginManager,
                                       const std::shared_ptr<ledra::Project>& project)
    : m_engine(engine)
    , m_pluginManager(pluginManager)
    , m_project(project)
{
    // Locked once, so the engine and the manager are given the same project, or both null if it is
    // already gone.
    const auto locked = m_project.lock();
    if (engine) {
        engine->SetProject(locked, false);
        // The cast gives null for a missing manager or one of another type, and the engine then
        // gets no effect runtime. The destructor clears the project but does not touch this
        // setting.
        engine->SetEffectRuntime(std::dynamic_pointer_cast<zelk::PluginManager>(pluginManager));
    }
    if (pluginManager)
        pluginManager->SetProject(locked, false);
}

RenderProjectScope::~RenderProjectScope()
{
    // The scope holds the engine and the manager weakly, so each is locked again here and skipped
    // if it was destroyed during the render.
    if (const auto engine = m_engine.lock())
        engine->SetProject(nullptr, false);
    if (const auto pluginManager = m_pluginManager.lock()) {
        // Destructors are noexcept by default, so an exception escaping from this call would end
        // the program through std::terminate, even where the render itself had succeeded.
        try {
            pluginManager->SetProject(nullptr, false);
        } catch (...) {
            // Leaving the scope never throws; the manager keeps its project until the next render.
        }
    }
}

// ----------------------------------------------------------------------------- engine commands

SetPlaybackJob::SetPlaybackJob(int mode, const std::shared_ptr<ledra::Project>& project,
                               const std::shared_ptr<ledra::EditorSequence>& sequence,
                               const std::shared_ptr<ledra::CompositionAsset>& composition, int downsample, bool flag)
    : m_mode(mode)
    , m_project(project)
    , m_sequence(sequence)
    , m_composition(composition)
    , m_downsample(downsample)
    , m_flag(flag)
{
}

// The type of the second argument picks the StartPlayback overload: the sequence for mode 0, the
// composition for mode 1. Objects that expired since the job was built are passed as null.
// Stopping uses only the downsample, and any other mode does nothing.
void SetPlaybackJob::Run(const std::shared_ptr<glarn::Glarn>& engine)
{
    if (m_mode == 0)
        engine->StartPlayback(m_project.lock(), m_sequence.lock(), m_downsample, m_flag);
    else if (m_mode == 1)
        engine->StartPlayback(m_project.lock(), m_composition.lock(), m_downsample, m_flag);
    else if (m_mode == 2)
        engine->StopPlayback(m_downsample);
}

void SetCancelRenderJob::Run(const std::shared_ptr<glarn::Glarn>& engine) { engine->SetCancelRender(cancel); }

void SetEffect3DSpriteSourceJob::Run(const std::shared_ptr<glarn::Glarn>& engine)
{
    engine->SetEffect3DSpriteSource(source);
}

void SetDefaultEnvironmentMapJob::Run(const std::shared_ptr<glarn::Glarn>& engine)
{
    engine->SetDefaultEnvironmentMap(path);
}

void SetHardwareVideoDecodingJob::Run(const std::shared_ptr<glarn::Glarn>& engine)
{
    engine->SetHardwareVideoDecodingEnabled(enabled);
}

void RemoveModel3DAnimationAssetJob::Run(const std::shared_ptr<glarn::Glarn>& engine)
{
    engine->RemoveModel3DAnimationAsset(assetId);
}

// The identifier and the batch count were fixed when the job was built, so the removal works
// without the asset object, which may no longer exist.
void RemoveModel3DAssetJob::Run(const std::shared_ptr<glarn::Glarn>& engine)
{
    engine->RemoveModel3DAsset(assetId, geometryBatchCount);
}

void RemovePixelDataJob::Run(const std::shared_ptr<glarn::Glarn>& engine) { engine->RemovePixelData(path.PathName()); }

void RemoveAllJob::Run(const std::shared_ptr<glarn::Glarn>& engine) { engine->ClearInternalCaches(); }

// --------------------------------------------------------------------------- blocking renders

RenderFrameTextureJob::RenderFrameTextureJob(const std::shared_ptr<ledra::AbstractPluginManager>& pluginManager,
                                             const std::shared_ptr<ledra::Project>& liveProject, const Target& target)
    : BlockingRenderJob(pluginManager, liveProject)
    , m_mode(target.mode)
    , m_frame(target.frame)
    , m_texture(target.texture)
    , m_downsample(target.downsample)
    , m_id(target.id)
    , m_flag(target.flag)
{
    // Keeps only the references its mode needs. The others stay empty and lock to null, and a mode
    // outside 1 to 3 keeps none, so Run draws nothing for it.
    if (m_mode == 1) {
        m_composition = target.composition;
        m_layer = target.layer;
    } else if (m_mode == 2) {
        m_visualObject = target.visualObject;
    } else if (m_mode == 3) {
        m_asset = target.asset;
    }
}

ledra::PanelRenderState::RenderOptions RenderFrameTextureJob::TextureRenderOptions()
{
    ledra::PanelRenderState::RenderOptions options = DefaultViewRenderOptions();
    options.motionBlur = options.depthOfField = options.shadows = true;
    options.reflections = options.twoDEffects = options.lights = true;
    return options;
}

void RenderFrameTextureJob::Run(const std::shared_ptr<glarn::Glarn>& engine)
{
    // Has to be a named local declared before any drawing: a temporary would clear the project
    // again at once. It is destroyed after glFinish, so the project stays set for the whole
    // render.
    RenderProjectScope scope(engine, m_pluginManager.lock(), m_liveProject.lock());
    const auto texture = m_texture.lock();
    // Tells the engine whether an identifier was given: 0 for a null m_id, 1 for any other.
    const int idSet = m_id.IsNull() ? 0 : 1;
    const auto frame = static_cast<ledra::FrameNumber>(m_frame);
    ledra::PanelRenderState::RenderOptions options = TextureRenderOptions();
    if (m_mode == 1 || m_mode == 3) {
        std::shared_ptr<glarn::GlarnCanvas> canvas;
        if (texture) {
            canvas = glarn::GlarnCanvas::Create(texture);
            canvas->Update(texture->Width(), texture->Height(), m_downsample);
        }
        // A layer is rendered even when the texture has expired, with a null canvas, while the
        // asset and clip branches are skipped in that case.
        if (m_mode == 1) {
            // Replaces the view default: with a target downsample of 1, the options go from 2 to 1
            // and agree with the value passed separately below.
            options.downsample = m_downsample;
            engine->RenderLayer(m_layer.lock(), m_composition.lock(), frame, canvas, EngineRenderOptions(options),
                                nullptr, {0.0f, 0.0f, 0.0f, 0.0f}, idSet, m_downsample, m_id, m_flag);
        } else if (canvas) {
            engine->RenderAsset(m_asset.lock(), frame, canvas, EngineRenderOptions(options), m_downsample);
        }
    } else if (m_mode == 2 && texture) {
        // Clips are drawn straight into the texture without a canvas, so its size is passed
        // explicitly.
        options.downsample = m_downsample;
        engine->RenderVisualObject(m_visualObject.lock(), frame, texture, texture->Width(), texture->Height(),
                                   EngineRenderOptions(options), idSet, m_id, m_flag);
    }
    // A caller is waiting for this job. glFinish returns only when the issued commands have
    // completed, so the pixels are ready once Run ends.
    glFlush();
    glFinish();
}

RenderSnapshotJob::RenderSnapshotJob(const std::shared_ptr<ledra::AbstractPluginManager>& pluginManager,
                                     const std::shared_ptr<ledra::Project>& liveProject, int mode,
                                     const std::shared_ptr<ledra::EditorSequence>& sequence,
                                     const std::shared_ptr<ledra::CompositionAsset>& composition, int frame,
                                     const glarn::FrameRequest& request)
    : BlockingRenderJob(pluginManager, liveProject)
    , m_mode(mode)
    , m_sequence(sequence)
    , m_composition(composition)
    , m_frame(frame)
    , m_request(request)
{
}

void RenderSnapshotJob::Run(const std::shared_ptr<glarn::Glarn>& engine)
{
    RenderProjectScope scope(engine, m_pluginManager.lock(), m_liveProject.lock());
    // Set before any branch, so an expired sequence or composition, or an unknown mode, reports 1,
    // meaning that nothing was rendered.
    m_result = 1;
    if (m_mode == 1) {
        // The local shared pointer keeps the sequence alive until RenderFrame returns.
        if (const auto sequence = m_sequence.lock())
            m_result = engine->RenderFrame(sequence, m_frame, m_request, nullptr);
    } else if (m_mode == 2) {
        if (const auto composition = m_composition.lock())
            m_result = engine->RenderFrame(composition, m_frame, m_request, nullptr);
    }
    glFlush();
    glFinish();
}

RenderModelViewerJob::RenderModelViewerJob(const std::shared_ptr<ledra::AbstractPluginManager>& pluginManager,
                                           const std::shared_ptr<ledra::Project>& liveProject,
                                           const std::shared_ptr<ledra::CompositionAsset>& composition,
                                           const std::shared_ptr<ledra::AbstractLayer>& layer,
                                           const std::shared_ptr<glarn::GlarnView>& view)
    : BlockingRenderJob(pluginManager, liveProject)
    , m_composition(composition)
    , m_layer(layer)
    , m_view(view)
{
}

void RenderModelViewerJob::Run(const std::shared_ptr<glarn::Glarn>& engine)
{
    RenderProjectScope scope(engine, m_pluginManager.lock(), m_liveProject.lock());
    // Locked once and held to the end, so the calls that switch dialog mode on and off receive the
    // same layer even if its owner lets go of it meanwhile.
    const auto layer = m_layer.lock();
    engine->SetRenderInModel3DDialog(true, layer);
    // If the view has gone, drawing is skipped but dialog mode is still switched off below.
    // Otherwise the layer is drawn at frame 0 with the view's own canvas, options and camera.
    if (const auto view = m_view.lock()) {
        engine->RenderLayer(layer, m_composition.lock(), 0, view->Canvas(), view->Options(), view->ViewCamera(),
                            view->Options().backgroundColor, 9, 2, qvtl::QvID::Null(), true);
    }
    glFlush();
    glFinish();
    engine->SetRenderInModel3DDialog(false, layer);
}

// ----------------------------------------------------------------------------- viewer renders

RenderSequenceViewJob::RenderSequenceViewJob(const std::shared_ptr<ledra::AbstractPluginManager>& pluginManager,
                                             const qvtl::QvID& sequenceId, int frame,
                                             const std::shared_ptr<SequenceProxy>& proxy)
    : ConcurrentRenderJob(pluginManager)
    , sequenceId(sequenceId)
    , frame(frame)
    , viewId([&proxy] {
        // Runs in the initialiser list because viewId is const. It records the view at
        // construction, while Prepare looks it up again, so the two differ if the active position
        // changes in between. A null proxy gives a null identifier, and Prepare later refuses the
        // job.
        if (!proxy)
            return qvtl::QvID::Null();
        ledra::PanelRenderState& panel = proxy->PanelState();
        return panel.ViewStateForPosition(panel.Layout(), proxy->ActivePosition());
    }())
    , m_proxy(proxy)
{
}

bool RenderSequenceViewJob::Prepare(const std::shared_ptr<ledra::Project>& liveProject,
                                    const std::shared_ptr<ledra::Project>& renderProject)
{
    // The job names its sequence by identifier, so it is refused if the live project has since
    // lost that sequence or switched to another.
    if (!liveProject || !renderProject || !liveProject->Sequence() || liveProject->Sequence()->ID() != sequenceId)
        return false;
    const auto proxy = m_proxy.lock();
    if (!proxy)
        return false;
    m_views.push_back(ViewRenderState::FromProxy(*proxy));
    // The state is captured by now, so the job lets go of the proxy. A second Prepare on the same
    // job would therefore be refused.
    m_proxy.reset();
    TakeProject(liveProject, renderProject);
    return true;
}

RenderCompositionViewJob::RenderCompositionViewJob(const std::shared_ptr<ledra::AbstractPluginManager>& pluginManager,
                                                   const qvtl::QvID& compositionId, int frame,
                                                   const std::vector<std::shared_ptr<CompositionProxy>>& proxies)
    : ConcurrentRenderJob(pluginManager)
    , compositionId(compositionId)
    , frame(frame)
{
    m_viewIds.reserve(proxies.size());
    for (const auto& proxy : proxies) {
        if (!proxy)
            continue;
        ledra::PanelRenderState& panel = proxy->PanelState();
        // This is a set while m_proxies is a list: three proxies of which two show the same view
        // give two identifiers but three views to render.
        m_viewIds.insert(panel.ViewStateForPosition(panel.Layout(), proxy->ActivePosition()));
        m_proxies.push_back(proxy);
    }
}

RenderCompositionViewJob::RenderCompositionViewJob(const std::shared_ptr<ledra::AbstractPluginManager>& pluginManager,
                                                   const qvtl::QvID& compositionId, int frame,
                                                   const std::shared_ptr<CompositionProxy>& proxy, int backgroundKind)
    : RenderCompositionViewJob(pluginManager, compositionId, frame,
                               std::vector<std::shared_ptr<CompositionProxy>>{proxy})
{
    // Delegation has already filled the proxy list from a one-element vector; only the background
    // record is added here. BackgroundRender() shares it, so the poster and the job see the same
    // object.
    m_background = std::make_shared<ConcurrentBackgroundRender>(backgroundKind);
}

bool RenderCompositionViewJob::Prepare(const std::shared_ptr<ledra::Project>& liveProject,
                                       const std::shared_ptr<ledra::Project>& renderProject)
{
    // The cast also refuses an identifier that now belongs to an asset of another type, not just
    // one that is missing.
    if (!liveProject || !renderProject
        || !std::dynamic_pointer_cast<ledra::CompositionAsset>(liveProject->Assets().GetByID(compositionId)))
        return false;
    // Collected in a local first, because one expired proxy refuses the whole job: if the second
    // of three is gone, the state already read from the first is discarded and the members stay
    // unchanged.
    std::vector<ViewRenderState> views;
    views.reserve(m_proxies.size());
    for (const auto& weak : m_proxies) {
        const auto proxy = weak.lock();
        if (!proxy)
            return false;
        views.push_back(ViewRenderState::FromProxy(*proxy));
    }
    m_views = std::move(views);
    m_proxies.clear();
    TakeProject(liveProject, renderProject);
    return true;
}

RenderLayerViewJob::RenderLayerViewJob(const std::shared_ptr<ledra::AbstractPluginManager>& pluginManager,
                                       const qvtl::QvID& layerId, const qvtl::QvID& compositionId, int frame,
                                       int downsample, const std::shared_ptr<LayerProxy>& proxy)
    : ConcurrentRenderJob(pluginManager)
    , layerId(layerId)
    , compositionId(compositionId)
    , frame(frame)
    , downsample(downsample)
    , m_proxy(proxy)
{
}

bool RenderLayerViewJob::Prepare(const std::shared_ptr<ledra::Project>& liveProject,
                                 const std::shared_ptr<ledra::Project>& renderProject)
{
    if (!liveProject || !renderProject)
        return false;
    const auto composition =
        std::dynamic_pointer_cast<ledra::CompositionAsset>(liveProject->Assets().GetByID(compositionId));
    // The layer is searched for inside its composition, so deleting either one, or moving the
    // layer elsewhere, before the job is prepared refuses it.
    if (!composition || !composition->FindLayerByID(layerId))
        return false;
    const auto proxy = m_proxy.lock();
    if (!proxy)
        return false;
    // Reached only after every check has passed, so a refused job never holds a view. The
    // downsample recorded here is the engine view's, separate from the job's own downsample field.
    m_views.push_back(ViewRenderState::FromProxy(*proxy));
    m_proxy.reset();
    TakeProject(liveProject, renderProject);
    return true;
}

} // namespace kesp::ui::viewer
