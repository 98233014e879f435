#pragma once

#include "engines/glarn/GlarnTextureCache.h"
#include "engines/glarn/Model3DAnimationCache.h"
#include "engines/glarn/Model3DGeometryCache.h"
#include "engines/glarn/render/Effect3DSprites.h"
#include "engines/glarn/render/EffectPasses.h"
#include "engines/glarn/render/FrameRequest.h"
#include "engines/glarn/render/LayerCompositor.h"
#include "engines/glarn/render/LensBlur.h"
#include "engines/glarn/render/Model3DPainter.h"
#include "engines/glarn/render/ShadowMaps.h"
#include "engines/glarn/render/TransitionMix.h"
#include "engines/glarn/text/GlarnGlyphPass.h"
#include "engines/glarn/text/GlarnTextLayout.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/glarn/view/GlarnCanvasCache.h"
#include "engines/glarn/view/GlarnView.h"
#include "engines/ledra/core/LedraTypes.h"
#include "engines/ledra/layers/TransformMath.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/zelk/ScopeEffects.h"
#include "qvtl/QvID.h"
#include "qvtl/matl/QvMatrix.h"

#include <QImage>

#include <array>
#include <atomic>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace kesp::glarn {
class ExportTarget;
}

namespace qvtl::gl {
class QvFrameBuffer;
class QvShaderProgramTable;
class QvTexture;
class QvVertexArrayObject;
class QvVertexBufferObject;
class QvRenderContext;
} // namespace qvtl::gl

namespace kesp::ledra {
class AbstractAsset;
class AbstractLayer;
class CompositionAsset;
class EditorSequence;
class FontCache;
class Mask;
class Model3DLayer;
class Model3DMaterial;
class Transition;
class VisualObject;
class Project;
struct VideoFramePixels;
} // namespace kesp::ledra

namespace kesp::zelk {
class PluginManager;
}

namespace kesp::glarn {

/// The rendering engine. It lives on the render thread and uses that thread's OpenGL context:
/// every call below needs it current, and the engine is destroyed with it current.
class Glarn {
public:
    /// `textureBudgetBytes`: what the reusable textures may take.
    explicit Glarn(std::int64_t textureBudgetBytes = 512ll * 1024 * 1024);
    ~Glarn();
    Glarn(const Glarn&) = delete;
    Glarn& operator=(const Glarn&) = delete;

    /// The engine of a render thread whose current context shares objects with `context`.
    /// `organisation` and `application` name the program; `log` turns the engine's log on.
    static std::shared_ptr<Glarn> Create(const std::weak_ptr<qvtl::gl::QvRenderContext>& context,
                                         const std::shared_ptr<ledra::FontCache>& fontCache,
                                         const std::string& organisation, const std::string& application,
                                         bool hardwareDecoding, bool reserved, bool log);

    // The project whose assets the layers show (the render thread's private copy).
    void SetProject(const std::shared_ptr<ledra::Project>& project);
    /// The form the render thread (false) and the export client (true) call; the flag changes
    /// nothing in what this engine draws.
    void SetProject(const std::shared_ptr<ledra::Project>& project, bool reserved);
    std::shared_ptr<ledra::Project> CurrentProject() const { return m_project; }
    /// The effect runtime whose profiler the effect passes report to (kept weakly; none: no
    /// profiling).
    void SetEffectRuntime(const std::weak_ptr<zelk::PluginManager>& runtime) { m_effectRuntime = runtime; }
    /// Where 3D effect layers get their sprites; without one they draw nothing.
    void SetEffect3DSpriteSource(Effect3DSpriteSource source) { m_spriteSource = std::move(source); }

    /// What `Render(view)` draws next: a composite shot or an editing sequence at a frame.
    int SetComposition(const std::shared_ptr<ledra::CompositionAsset>& composition, ledra::FrameNumber frame,
                       const std::shared_ptr<GlarnView>& view);
    int SetSequence(const std::shared_ptr<ledra::EditorSequence>& sequence, ledra::FrameNumber frame,
                    const std::shared_ptr<GlarnView>& view);
    /// Renders the view's timeline into its canvas with its options and camera.
    /// Render calls return 0, or 1 on failure or cancel.
    int Render(const std::shared_ptr<GlarnView>& view);

    /// One layer's own content (an asset layer's asset or a text layer's text), untransformed and
    /// centred, over `background` (straight), into `canvas` at its asset size (modes 0, 1 and 19;
    /// mode 9 and layers without content of their own return 1).
    int RenderLayer(const std::shared_ptr<ledra::AbstractLayer>& layer,
                    const std::shared_ptr<ledra::CompositionAsset>& composition, ledra::FrameNumber frame,
                    const std::shared_ptr<GlarnCanvas>& canvas, const RenderOptions& options,
                    const std::shared_ptr<GlarnCamera>& camera, const std::array<float, 4>& background, int mode,
                    int downsample, const qvtl::QvID& id, bool flag);
    /// A clip of the editing sequence at sequence frame `frame`: its content alone, centred and
    /// untransformed, over transparent black, into `canvas` at its asset size (or into `texture`
    /// at the texture's size).
    int RenderVisualObject(const std::shared_ptr<ledra::VisualObject>& object, ledra::FrameNumber frame,
                           const std::shared_ptr<GlarnCanvas>& canvas, const RenderOptions& options, int downsample);
    int RenderVisualObject(const std::shared_ptr<ledra::VisualObject>& object, ledra::FrameNumber frame,
                           const std::shared_ptr<qvtl::gl::QvTexture>& texture, const RenderOptions& options,
                           int downsample);
    /// The render thread's texture form: the clip at an asset size of width x height, filling
    /// (width / d) x (height / d) of `texture` from its origin with d the options' downsample.
    /// `idSet`, `id` and `flag` name the request; this slice draws the same whatever they are.
    int RenderVisualObject(const std::shared_ptr<ledra::VisualObject>& object, ledra::FrameNumber frame,
                           const std::shared_ptr<qvtl::gl::QvTexture>& texture, int width, int height,
                           const RenderOptions& options, int idSet, const qvtl::QvID& id, bool flag);
    /// The sequence's frame `frame` as the viewer shows it (every track, transitions and grade
    /// clips), into `canvas` at the sequence's size over the options' background.
    int RenderSequence(const std::shared_ptr<ledra::EditorSequence>& sequence, ledra::FrameNumber frame,
                       const std::shared_ptr<GlarnCanvas>& canvas, const RenderOptions& options);
    /// An asset at its frame `frame`, centred, over transparent black, at the canvas's asset size.
    int RenderAsset(const std::shared_ptr<ledra::AbstractAsset>& asset, ledra::FrameNumber frame,
                    const std::shared_ptr<GlarnCanvas>& canvas, const RenderOptions& options, int downsample);
    /// An export starts: what writes frames into requests' own buffers (`FrameRequest::buffer`)
    /// is made now and kept until `EndExport`, so that no frame allocates. Needs the context.
    void BeginExport();
    /// Releases what `BeginExport` made; a deferred frame not yet delivered is dropped (its
    /// buffer is not written). Needs the context.
    void EndExport();
    /// Delivers the frame a deferred request (`FrameRequest::deferred`) left waiting into its
    /// buffer; false when none waits. Needs the context.
    bool CollectExportFrame();
    /// Bytes a request's own buffer needs for a frame of `width` x `height` in `channelOrder`
    /// at 8 bits a channel; 0 for an unknown order or an empty size.
    static std::uint64_t FrameBufferSize(int width, int height, int channelOrder)
    {
        return FrameRequest::FrameBufferSize(width, height, channelOrder);
    }
    /// Renders a frame for the caller's memory (see `FrameRequest`); `second`, when given, is
    /// served from the same render. A request with its own buffer gets the frame placed by its
    /// scale mode, in its order, depth and alpha, written by the GPU (`ExportTarget`). Returns 1, delivering nothing,
    /// for a size of 0 or one above the largest texture.
    int RenderFrame(const std::shared_ptr<ledra::CompositionAsset>& composition, ledra::FrameNumber frame,
                    FrameRequest& request, FrameRequest* second);
    int RenderFrame(const std::shared_ptr<ledra::EditorSequence>& sequence, ledra::FrameNumber frame,
                    FrameRequest& request, FrameRequest* second);

    /// The cancel flag, safe from any thread: a render that finds it set stops before its next
    /// layer and returns 1. It stays set until cleared with `SetCancelRender(false)`.
    void SetCancelRender(bool cancel) { m_cancel.store(cancel); }
    void CancelRender() { m_cancel.store(true); }
    bool IsRenderCancelled() const { return m_cancel.load(); }
    /// How many layers the render in progress (or the last one) has drawn so far.
    int LayersDrawn() const { return m_layersDrawn.load(); }

    /// Drops decoded pictures and reusable textures.
    void ClearInternalCaches();
    /// Forgets the pixels read from the file at `path`, so that the next render reads it again.
    void RemovePixelData(const std::wstring& path);
    /// What an offline or unreadable asset shows (any thread).
    void SetOfflineMediaImage(const QImage& image);
    QImage OfflineMediaImage() const;
    void SetHardwareVideoDecodingEnabled(bool enabled) { m_hardwareDecoding = enabled; }
    bool HardwareVideoDecodingEnabled() const { return m_hardwareDecoding; }
    /// Whether a media asset's ready proxy is drawn where its clip or layer asks for it: on by
    /// default, as the editor's viewers draw; a render for an export or a pre-render that did
    /// not ask for proxy media turns it off, and its sources are drawn. A composite shot's ready
    /// pre-render stands in for the shot whatever this says.
    void SetUseProxies(bool useProxies) { m_useProxies = useProxies; }
    bool UseProxies() const { return m_useProxies; }
    void StartPlayback() { m_playing = true; }
    void StopPlayback() { m_playing = false; }
    /// Playback of a sequence or composite shot at `downsample` starts or stops; renders draw the
    /// same either way. `flag` tells whether the scopes follow the frames while it plays.
    void StartPlayback(const std::shared_ptr<ledra::Project>& project,
                       const std::shared_ptr<ledra::EditorSequence>& sequence, int downsample, bool flag);
    void StartPlayback(const std::shared_ptr<ledra::Project>& project,
                       const std::shared_ptr<ledra::CompositionAsset>& composition, int downsample, bool flag);
    void StopPlayback(int downsample);
    bool IsPlaying() const { return m_playing; }
    int PlaybackDownsample() const { return m_playbackDownsample; }

    /// Forgets the geometry read from the model's file and its uploaded buffers, so that the next
    /// render reads the file again. The animation cache stays empty (animation is later work).
    void RemoveModel3DAsset(const qvtl::QvID& asset, std::uint64_t batches);
    /// The geometry of the 3D models drawn so far.
    Model3DGeometryCache& Model3DGeometries() { return m_modelGeometries; }
    void RemoveModel3DAnimationAsset(const qvtl::QvID& asset);
    Model3DAnimationCache& GetModel3DAnimationCache() { return m_animationCache; }
    /// The environment map 3D layers reflect when they have none of their own (drawn later).
    void SetDefaultEnvironmentMap(const std::wstring& path) { m_environmentMap = path; }
    const std::wstring& DefaultEnvironmentMap() const { return m_environmentMap; }
    /// Marks renders made for the 3D model dialog's viewer of `layer` (mode 9 of `RenderLayer`).
    void SetRenderInModel3DDialog(bool inDialog, const std::shared_ptr<ledra::AbstractLayer>& layer);
    bool IsRenderInModel3DDialog() const { return m_inModelDialog; }
    /// Brings the video scopes up to date with `texture`, the frame the viewer shows: its pixels
    /// are read back and every scope effect of `SetScopeEffects` computes its counts over them
    /// (`zelk::ScopeEffects::Evaluate`). Nothing happens without scope effects or while playing
    /// without scope updates. Returns how many scopes were brought up to date.
    int RenderScopes(const std::shared_ptr<qvtl::gl::QvTexture>& texture);
    /// The scope effects that `RenderScopes` evaluates: those of the project that are switched on.
    void SetScopeEffects(std::vector<zelk::ScopeEffects::Scope> scopes) { m_scopeEffects = std::move(scopes); }
    /// Whether the scopes follow the frames during playback (the flag of `StartPlayback`).
    bool ScopesDuringPlayback() const { return m_scopesDuringPlayback; }

    /// The vertex array and the four-vertex buffer (x, y, s, t floats each) that the render
    /// thread draws its quads with, made on first use in the current context.
    const std::shared_ptr<qvtl::gl::QvVertexArrayObject>& VertexArrayObject();
    const std::shared_ptr<qvtl::gl::QvVertexBufferObject>& VertexBufferObject();

    GlarnCanvasCache& CanvasCache() { return m_canvasCache; }

    /// The object effect plug-ins draw through, handed to the plug-in manager (any thread).
    std::shared_ptr<ledra::AbstractPluginRenderer> Renderer() const { return m_renderer; }

    /// The engine's shader-program table, of the same layout as the editor's, built in the
    /// current context on first use.
    const std::shared_ptr<qvtl::gl::QvShaderProgramTable>& Shaders();

    /// A texture of that size and formats from the engine's reusable textures (see
    /// `GlarnTextureCache`): holding `pixels` (rows of `rowBytes` bytes) when given; `keep`
    /// keeps a newly made texture for reuse.
    std::shared_ptr<qvtl::gl::QvTexture> CreateTextureFromLFUCache(int width, int height, int internalFormat,
                                                                   unsigned int format, unsigned int type, int rowBytes,
                                                                   const void* pixels, bool keep);

    /// Draws `source` into `target` over the rectangle from the target's origin to (width,
    /// height) with program `shaderType` of `Shaders()`, sampling the source at its texture
    /// coordinates times `scale`. With `clear` the whole target is first cleared to `colour`;
    /// with `blend` the draw blends premultiplied over what is there, else it replaces it.
    void CopyTexture(bool clear, int width, int height, const std::shared_ptr<qvtl::gl::QvTexture>& target,
                     const std::shared_ptr<qvtl::gl::QvTexture>& source, int shaderType,
                     const std::array<float, 4>& colour, bool blend, const std::array<float, 2>& scale);

    /// Whether the cached-frame paths mark the frames they touch (a developer aid; off).
    bool ShowEncodeDecodeDebugSquares() const { return m_showDebugSquares; }
    void SetShowEncodeDecodeDebugSquares(bool show) { m_showDebugSquares = show; }

    /// Fills the square of `size` texels at `position` (from the texture's origin) with
    /// `colour`.
    void RenderDebugSquare(const std::array<int, 2>& position, int size, const std::array<float, 4>& colour,
                           const std::shared_ptr<qvtl::gl::QvTexture>& texture);

    GlarnTextureCache& TextureCache() { return m_textures; }

    /// The heights (ascent plus descent, in box pixels) of the box's laid-out lines, top line
    /// first, through the engine's text layouts and font cache; false when the box lays out no
    /// line. Render thread, with the engine's context current.
    bool GetTextBoxLineHeightsInCurrentContext(const ledra::TextBox& box, std::vector<float>& heights);
    /// Draws the box's laid-out text into the bound frame buffer over the current viewport:
    /// box-plane points (pixels, y up) go through projection x model, the glyphs blend
    /// premultiplied over what is there. False when nothing is drawn.
    bool RenderTextUsingCurrentContext(const qvtl::matl::QvMatrix4_32f& projection,
                                       const qvtl::matl::QvMatrix4_32f& model, const ledra::TextBox& box);

private:
    using Matrix4dT = qvtl::matl::QvMatrix<4, 4, double>;
    struct Target;
    struct PixelData;
    /// What an asset shows at a frame: its source and size in its own pixels.
    struct Content {
        LayerCompositor::Source source;
        double width = 0;
        double height = 0;
        double par = 1.0;
        double centreX = 0; // where the picture's centre lies in the layer's plane
        double centreY = 0;
        std::shared_ptr<GlarnCanvas> keep; // a nested shot's canvas, alive while drawn
    };
    /// False when the render was cancelled inside a nested shot.
    /// With `subFrame`, a nested shot is drawn at the fraction of `assetFrame` too (a sub-frame
    /// sample of a blurred layer); else at its whole frame.
    bool AssetContent(const std::shared_ptr<ledra::AbstractAsset>& asset, double assetFrame,
                      const std::shared_ptr<GlarnCanvas>& outer, int depth, Content& content, bool subFrame = false);
    int DrawAlone(const std::shared_ptr<ledra::AbstractAsset>& asset, double assetFrame,
                  const std::shared_ptr<GlarnCanvas>& canvas, const std::array<float, 4>& background, float opacity);
    /// Clears `canvas` to `background` and draws `content` centred and untransformed over it.
    int DrawContentAlone(const Content& content, const std::shared_ptr<GlarnCanvas>& canvas,
                         const std::array<float, 4>& background, float opacity);
    /// Renders the shot's frame into `canvas`. With motion blur on (the options' switch and the
    /// shot's setting) and a blurred layer moving across the open shutter, the frame is the
    /// average of N sub-frame samples summed in float and rounded once into the canvas.
    int RenderCompositionInto(const ledra::CompositionAsset& composition, ledra::FrameNumber frame,
                              const std::shared_ptr<GlarnCanvas>& canvas, const RenderOptions& options,
                              const std::shared_ptr<GlarnCamera>& viewCamera, const std::array<float, 4>& background,
                              int depth, double shift = 0.0);
    /// Rounds the mean of `samples` sub-frame samples into `canvas` once: `drawStill(c)` may draw
    /// into the float canvas c what every sample starts from (1 when it drew, 0 when there is
    /// nothing, -1 when cancelled); `drawSample(i, c, overStill)` draws sample i into c (over that
    /// picture with `overStill`, else clearing it first; false when cancelled). The samples are
    /// summed in float with weight 1 / N. False when cancelled.
    template <class DrawStill, class DrawSample>
    bool AverageSamples(const std::shared_ptr<GlarnCanvas>& canvas, int samples, DrawStill drawStill,
                        DrawSample drawSample);
    /// Clears the target's canvas to `background` (with `clear`) and draws the shot's layers
    /// `first` to `end` (exclusive) of the drawing order over it; false when cancelled.
    bool DrawLayers(const ledra::CompositionAsset& composition, ledra::FrameNumber frame, const Target& target,
                    const std::array<float, 4>& background, int depth, std::size_t first = 0,
                    std::size_t end = std::size_t(-1), bool clear = true);
    /// The samples of the open shutter at `frame` (0 when nothing is blurred there), and the
    /// offsets of their times from the frame's own time, in milliseconds of the shot.
    int MotionBlurSamples(const ledra::CompositionAsset& composition, ledra::FrameNumber frame,
                          const RenderOptions& options, const Target& target, std::vector<double>& offsets);
    /// The camera a blurred 3D layer is seen through `offset` ms after `frame` (the view's camera when it has one).
    std::shared_ptr<GlarnCamera> SampleCamera(const ledra::CompositionAsset& composition, ledra::FrameNumber frame,
                                              double offset, const Target& target) const;
    bool Cancelled(const FrameRequest* request) const;
    /// One layer of a shot's drawing order: a layer of the shot itself, or an inner layer of a
    /// "3D Unrolled" layer's nested shot placed in the shot's 3D space.
    struct DrawItem;
    /// Adds the inner layers of the nested shot that `layer` (of `composition`, at `frame`, read
    /// `shift` ms later) unrolls to `run`, each with its eye depth; `prefix` places the layer's
    /// own space in the outer shot's world and `chain` names the shots unrolled on the way;
    /// `sampled`: a layer unrolling this one is blurred, so its inner layers are seen through a
    /// sub-frame sample's camera. Unrolled inner layers recurse; a shot reaching itself or nesting beyond the bound
    /// adds nothing.
    void UnrollInto(const ledra::CompositionAsset& composition, const ledra::AbstractLayer& layer,
                    ledra::FrameNumber frame, double shift, const Matrix4dT& prefix,
                    const std::vector<qvtl::QvID>& chain, bool sampled, int depth, const Target& target,
                    std::vector<std::pair<double, DrawItem>>& run,
                    const std::vector<LayerCompositor::Light>& outerLights);
    /// The nested shot a layer unrolls (an asset layer of a composite shot stored as "3D
    /// Unrolled"); null for every other layer, which draws as it is (a "3D Plane" at most).
    const ledra::CompositionAsset* UnrolledShot(const ledra::AbstractLayer& layer) const;
    /// Draws a 3D effect layer's sprites as quads facing the eye, farthest first.
    void DrawEffect3DLayer(const ledra::CompositionAsset& composition, const ledra::AbstractLayer& layer,
                           ledra::FrameNumber frame, const Target& target, double offset);
    /// Draws a layer's content; false when the render was cancelled inside (nested shots).
    bool DrawLayer(const ledra::CompositionAsset& composition, const ledra::AbstractLayer& layer,
                   ledra::FrameNumber frame, const Target& target, int depth);
    /// The same with the layer read `offset` milliseconds after the frame's time.
    bool DrawLayerAt(const ledra::CompositionAsset& composition, const ledra::AbstractLayer& layer,
                     ledra::FrameNumber frame, const Target& target, int depth, double offset);
    /// Where and how a layer or clip is drawn.
    struct Placement {
        ledra::Matrix4 world;
        bool threeD = false;
        float opacity = 1.0f;
        int blendMode = 0;
        std::vector<std::shared_ptr<ledra::Mask>> masks;
        ledra::RelativeTime time = 0;
    };
    /// An asset or text layer's content (its effects run) and placement read `offset` ms after
    /// the frame's time; no content (a width of 0) for other layers. False when cancelled.
    bool LayerSurface(const ledra::CompositionAsset& composition, const ledra::AbstractLayer& layer,
                      ledra::FrameNumber frame, const Target& target, int depth, double offset, Content& content,
                      Placement& placement);
    /// The target an unrolled inner layer is drawn in and the offset it is read at.
    Target ItemTarget(const DrawItem& item, const Target& target, double& offset) const;
    /// Draws the shadow maps of the target's lights that cast shadows over the casters of the
    /// drawing order (and the shot's hidden layers that cast all the same) into `shadowed`'s
    /// lights and maps. False when cancelled; with nothing to cast `shadowed` is left as it is.
    bool CastShadows(const ledra::CompositionAsset& composition, ledra::FrameNumber frame,
                     const std::vector<DrawItem>& order, const Target& target, int depth, Target& shadowed);
    /// Calls `visit(asset, geometry, buffers, placed)` for every mesh of every readable instance
    /// of the layer, placed in the world by `world` at `time` (buffers uploaded as needed).
    template <class Visit>
    void ForEachPlacedMesh(const ledra::Model3DLayer& layer, const ledra::Matrix4& world, ledra::RelativeTime time,
                           Visit visit);
    /// The meshes of a 3D model layer placed by `placement`, as shadow casters.
    void ModelCasters(const ledra::AbstractLayer& layer, ledra::RelativeTime time, const Placement& placement,
                      std::vector<ShadowMaps::Caster>& casters);
    /// The placement at the layer's time `time`; the matrix and opacity are read `offset`
    /// milliseconds later (a sub-frame sample).
    Placement LayerPlacement(const ledra::AbstractLayer& layer, ledra::RelativeTime time, double offset = 0.0) const;
    /// `placement` of an inner layer of an unrolled shot moved into the outer shot's world by the
    /// target's prefix (an inner 2D layer flat on its shot's z = 0 plane); unchanged otherwise.
    static void PlaceInOuterSpace(const Target& target, Placement& placement);
    /// The clip matrix of the unit quad placed in the layer's space by `quad` and in the world by `placement`.
    static Matrix4dT ContentClip(const Placement& placement, const Matrix4dT& quad, const Target& target);
    /// The width and height a layer's picture covers in its own space (0 without one).
    std::array<double, 2> LayerContentSize(const ledra::CompositionAsset& composition,
                                           const ledra::AbstractLayer& layer);
    /// Draws the meshes of every instance of a 3D model layer unlit, depth-tested among
    /// themselves in a buffer of their own, and composites that over the canvas as the layer.
    void DrawModel3DLayer(const ledra::CompositionAsset& composition, const ledra::AbstractLayer& layer,
                          ledra::FrameNumber frame, const Target& target, int depth, double offset);
    /// Draws the content placed; with `lighting`, lit by it.
    bool DrawContent(const Placement& placement, const Content& content, const Target& target, ledra::FrameNumber frame,
                     std::unique_ptr<LayerCompositor::Lighting> lighting = nullptr);
    /// The active camera's depth of field into `target` (off without a camera that has it on,
    /// or with values that give no blur).
    void LensOf(const ledra::CompositionAsset& composition, ledra::FrameNumber frame, Target& target) const;
    /// Draws a 3D layer's content blurred by the target's lens; false, drawing nothing, when it
    /// is in focus (discs under half a pixel) or reaches behind the eye.
    bool DrawOutOfFocus(const Placement& placement, const Content& content, const Matrix4dT& quad,
                        const Matrix4dT& clip, const Target& target, ledra::FrameNumber frame,
                        const LayerCompositor::Lighting* lighting);
    /// How the layer read at `time` (ms of the layer) is lit in the target: null when it is drawn
    /// unlit (not a lit layer, no lights, no camera, or flattened into an unrolled shot).
    std::unique_ptr<LayerCompositor::Lighting> LightingFor(const ledra::AbstractLayer& layer, double time,
                                                           const Target& target) const;
    /// Runs the layer's picture effects over its content at `time` (see `EffectPasses`).
    /// A grade clip adjusts what the tracks below it drew: its enabled picture effects run on the
    /// canvas, and the result goes over the ungraded pixels with the clip's opacity, blend mode
    /// and masks (replacing them when opaque, normal and unmasked). Without such an effect
    /// nothing changes.
    void ApplyGradeClip(const ledra::VisualObject& clip, ledra::RelativeTime time, const Target& target,
                        ledra::FrameNumber frame);
    void ApplyLayerEffects(const ledra::AbstractLayer& layer, ledra::RelativeTime time, Content& content,
                           const Target& target);
    /// Runs a sequence clip's enabled picture effects over its content at `time` (ms of the clip).
    void ApplyClipEffects(const ledra::VisualObject& clip, ledra::RelativeTime time, Content& content,
                          const Target& target);
    /// Runs `effects` in list order over the picture of `content` (a layer's or a sequence clip's),
    /// which then shows their result; `time` is relative to the layer or clip.
    void ApplyEffects(const std::vector<std::shared_ptr<ledra::EffectInstance>>& effects, ledra::RelativeTime time,
                      Content& content, const Target& target);
    /// Fills `content` with a painted image as a texture, drawn at width x height whatever the
    /// image's own size; false when nothing was painted.
    bool PaintedContent(const QImage& painted, double width, double height, Content& content);
    /// The box's laid-out text painted at `scale` pixels per box pixel (within the texture
    /// limits), placed where the box plane puts it; false when nothing is drawn.
    bool TextContent(const ledra::TextBox& box, double scale, Content& content);
    /// A clip's content at a sequence frame (read `offset` ms later); false when cancelled inside.
    bool ClipContent(const ledra::VisualObject& clip, ledra::FrameNumber frame, double rate, int width, int height,
                     const std::shared_ptr<GlarnCanvas>& canvas, Content& content, double offset = 0.0);
    /// Renders the sequence's frame into `canvas`. With the options' motion-blur switch on and a
    /// clip with its own motion blur moving across the open shutter, the frame is the average of
    /// sub-frame samples (the shot settings' defaults: 180 degrees open from -90, up to 20
    /// samples, adaptive).
    int RenderSequenceInto(const ledra::EditorSequence& sequence, ledra::FrameNumber frame,
                           const std::shared_ptr<GlarnCanvas>& canvas, const RenderOptions& options,
                           const std::array<float, 4>& background);
    /// Clears the target's canvas and draws the clips bottom track up; blurred clips of a sub-frame
    /// sample are read at its time. False when cancelled.
    bool DrawClips(const ledra::EditorSequence& sequence, ledra::FrameNumber frame, const Target& target,
                   const std::array<float, 4>& background);
    /// The video transition of the clip that covers `frame`, if any (its incoming or outgoing one).
    static const ledra::Transition* VideoTransitionAt(const ledra::VisualObject& clip, ledra::FrameNumber frame);
    /// Draws both sides of a transition at `frame`, each alone into a canvas of its own (a
    /// missing side stays transparent), mixes them as the transition's plug-in does ("Wipe"
    /// wipes, any other dissolves; see `TransitionMix`) and composites the mix normally into the
    /// target. False when cancelled.
    bool DrawTransition(const ledra::Transition& transition, ledra::FrameNumber frame, double rate,
                        const Target& target, int width, int height);
    /// The samples of the clips' shutter at `frame` (0 when no blurred clip moves), with their
    /// offsets from the frame's time in ms.
    int ClipMotionBlurSamples(const ledra::EditorSequence& sequence, ledra::FrameNumber frame, const Target& target,
                              std::vector<double>& offsets);
    /// Where and how a clip is drawn at its time `time`, read `offset` ms later.
    Placement ClipPlacement(const ledra::VisualObject& clip, ledra::RelativeTime time, double offset) const;
    int DeliverFrame(const std::shared_ptr<GlarnCanvas>& canvas, FrameRequest& request);
    /// Draws one frame of `width` x `height` with `draw` into the frame canvas and delivers it to
    /// `request` and then `second`; 1 when a request is invalid or the canvas cannot be made.
    template <class Draw>
    int RenderFrameWith(int width, int height, FrameRequest& request, FrameRequest* second, Draw draw);
    /// Points `view` at `composition` or `sequence` (the other one empty) at `frame`; 1 without a view.
    static int ShowOnView(const std::shared_ptr<GlarnView>& view,
                          const std::shared_ptr<ledra::CompositionAsset>& composition,
                          const std::shared_ptr<ledra::EditorSequence>& sequence, ledra::FrameNumber frame);
    std::shared_ptr<PixelData> ImagePixels(const std::wstring& path);
    /// Starts reading, each on a thread of its own, the pictures that the shot's layers and the
    /// shots nested in it show and `ImagePixels` has not read yet (a few of them): an export's
    /// first frame then waits for them side by side rather than one after another.
    void ReadPicturesAhead(const ledra::CompositionAsset& composition);
    /// Fills `shading` from the material (its maps read through `ImagePixels`, each one used
    /// put into `held`); a map whose file cannot be read is left out.
    void ShadeWith(const ledra::Model3DMaterial& material, Model3DPainter::Shading& shading,
                   std::vector<std::shared_ptr<PixelData>>& held);
    /// The picture a layer reflects and refracts, held while it is drawn.
    struct Environment {
        std::shared_ptr<qvtl::gl::QvTexture> texture; ///< null: none
        std::array<float, 2> extent{1.0f, 1.0f}; ///< the part of the texture the picture fills
        bool topDown = true; ///< whether the texture's first row is the picture's top
        std::shared_ptr<PixelData> pixels; ///< the default map's
        std::shared_ptr<GlarnCanvas> keep; ///< a nested shot's canvas
    };
    /// What `layer` of `composition` reflects at `frame` while the render's reflections switch
    /// is on, by its "environmentMapType": 1001 the shot itself (`ShotEnvironment`), 1002 the picture of the layer of
    /// the shot that "environmentMapLayerID" names (an asset or text layer, shown or hidden, with its effects run,
    /// while the frame is in its time), 1003 the default environment map; nothing for 1000 and any other value, or when
    /// there is no such picture. False when the render was cancelled inside the named layer.
    bool EnvironmentOf(const ledra::CompositionAsset& composition, const ledra::AbstractLayer& layer,
                       ledra::FrameNumber frame, const Target& target, int depth, double offset,
                       Environment& environment);
    /// The shot at `frame` as `layer` reflects it, through the shot's camera, into a picture whose
    /// longer side is at most the project's reflection map size: the layers that cast
    /// reflections ("castReflections"; hidden ones only with "castReflectionsIfLayerDisabled"),
    /// `layer` itself left out, without motion blur. Layers drawn meanwhile reflect no shot
    /// (nothing within a reflection of the shot reflects it again). False when cancelled.
    bool ShotEnvironment(const ledra::CompositionAsset& composition, const ledra::AbstractLayer& layer,
                         ledra::FrameNumber frame, const Target& target, int depth, double offset,
                         Environment& environment);
    /// Whether some material of the model layer's assets mirrors or refracts its environment.
    bool TakesEnvironment(const ledra::AbstractLayer& layer) const;
    /// Whether DrawLayers draws `layer` of `composition`: shown, or while the shot is drawn as
    /// a reflection (`m_reflectionShot`), by its reflection switches.
    bool DrawnInShot(const ledra::CompositionAsset& composition, const ledra::AbstractLayer& layer) const;
    std::shared_ptr<qvtl::gl::QvTexture> OfflineTexture();
    void BindTarget(const std::shared_ptr<qvtl::gl::QvTexture>& target);
    /// How `DrawTextureQuad` combines the source with the target.
    enum class QuadBlend { Replace, Over, Add };
    /// `CopyTexture` with the source's colour added `weight` times (QuadBlend::Add).
    void DrawTextureQuad(bool clear, int width, int height, const std::shared_ptr<qvtl::gl::QvTexture>& target,
                         const std::shared_ptr<qvtl::gl::QvTexture>& source, int shaderType,
                         const std::array<float, 4>& colour, QuadBlend blend, float weight,
                         const std::array<float, 2>& scale);
    void ReleaseTarget();

    GlarnTextureCache m_textures;
    Model3DGeometryCache m_modelGeometries;
    std::unique_ptr<Model3DPainter> m_modelPainter;
    /// The 3D model layers' own frame buffer, its colour texture and depth buffer (of the
    /// texture's size), and their vertex array.
    unsigned int m_modelFrameBuffer = 0;
    std::shared_ptr<qvtl::gl::QvTexture> m_modelColour;
    unsigned int m_modelDepth = 0;
    unsigned int m_modelVertexArray = 0;
    std::shared_ptr<qvtl::gl::QvShaderProgramTable> m_shaders;
    std::shared_ptr<qvtl::gl::QvFrameBuffer> m_frameBuffer;
    std::shared_ptr<qvtl::gl::QvVertexArrayObject> m_vertexArray;
    std::shared_ptr<qvtl::gl::QvVertexBufferObject> m_quad;
    bool m_showDebugSquares = false;

    std::weak_ptr<qvtl::gl::QvRenderContext> m_context;
    std::shared_ptr<ledra::FontCache> m_fontCache;
    std::unique_ptr<GlarnTextLayoutCache> m_textLayouts;
    std::shared_ptr<ledra::Project> m_project;
    /// The last project set, whose pictures `m_pixels` holds.
    std::weak_ptr<ledra::Project> m_pixelsProject;
    std::unique_ptr<LayerCompositor> m_compositor;
    std::unique_ptr<GlarnGlyphPass> m_glyphPass;
    std::unique_ptr<EffectPasses> m_effects;
    std::unique_ptr<TransitionMix> m_transitionMix;
    std::weak_ptr<zelk::PluginManager> m_effectRuntime;
    Effect3DSpriteSource m_spriteSource;
    class ShotAroundEffect;
    GlarnCanvasCache m_canvasCache;
    std::shared_ptr<GlarnCanvas> m_frameCanvas;
    std::unique_ptr<ExportTarget> m_exportTarget;
    std::atomic<bool> m_cancel{false};
    std::atomic<int> m_layersDrawn{0};
    const FrameRequest* m_request = nullptr;
    bool m_hardwareDecoding = false;
    bool m_useProxies = true;
    bool m_playing = false;
    int m_playbackDownsample = 1;
    bool m_scopesDuringPlayback = false;
    std::vector<zelk::ScopeEffects::Scope> m_scopeEffects;
    std::vector<std::uint8_t> m_scopePixels;
    Model3DAnimationCache m_animationCache;
    std::wstring m_environmentMap;
    /// While `ShotEnvironment` draws a shot: the shot and the layer reflecting it.
    const ledra::CompositionAsset* m_reflectionShot = nullptr;
    const ledra::AbstractLayer* m_reflectingLayer = nullptr;
    bool m_inModelDialog = false;
    mutable std::mutex m_offlineMutex;
    QImage m_offlineImage;
    qint64 m_offlineSerial = 0;
    qint64 m_offlineTextureSerial = -1;
    std::shared_ptr<qvtl::gl::QvTexture> m_offlineTexture;
    std::shared_ptr<ledra::AbstractPluginRenderer> m_renderer = std::make_shared<ledra::AbstractPluginRenderer>();
    std::map<std::wstring, std::shared_ptr<PixelData>> m_pixels;
    /// Pictures being read by `ReadPicturesAhead`, by path, until `ImagePixels` takes them.
    std::map<std::wstring, std::future<QImage>> m_picturesAhead;
    /// Whether the export in progress has started reading its shot's pictures.
    bool m_picturesStarted = false;
    std::vector<qvtl::QvID> m_nesting;
    /// The motion-blur switch of the render in progress, for the nested shots it draws.
    bool m_motionBlurSwitch = true;
    /// The lights switch of the render in progress, for the nested shots it draws.
    bool m_lightsSwitch = true;
    bool m_reflectionsSwitch = true;
    bool m_shadowsSwitch = true;
    std::unique_ptr<ShadowMaps> m_shadowMaps;
    std::unique_ptr<LensBlur> m_lensBlur;
    /// The sprites' quads of an effect layer's draw, kept from draw to draw so that a frame of
    /// many sprites reuses their memory.
    struct EffectQuads;
    std::unique_ptr<EffectQuads> m_effectQuads;
    /// A decoded video frame (null pixels when the read failed); `opaque` when every pixel's
    /// alpha is one.
    struct DecodedFrame {
        std::shared_ptr<ledra::VideoFramePixels> pixels;
        bool opaque = false;
    };
    struct ShownFrame {
        int index = -1;
        std::shared_ptr<qvtl::gl::QvTexture> texture;
        /// What `texture` was filled from, and the buffer of the frame shown before it, which
        /// the next frame is decoded into once nothing else holds it.
        std::shared_ptr<ledra::VideoFramePixels> pixels;
        std::shared_ptr<ledra::VideoFramePixels> spare;
        bool opaque = false;
        /// While exporting: the frame after the shown one, being decoded on its own thread.
        int aheadIndex = -1;
        std::future<DecodedFrame> ahead;
    };
    std::unordered_map<qvtl::QvID, ShownFrame> m_videoFrames;
};

} // namespace kesp::glarn
