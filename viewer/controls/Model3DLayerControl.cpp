/*
 * Builds the on-canvas handles of a 3D model layer from what is selected, and outlines a selected
 * material override while painting. A rebuild clears the old children and override flags, then
 * looks for selected model instances, transform nodes and a material override in that order; with
 * the animation's 3D flag at 1 it also tries masks and effects, and failing all these it adds the
 * layer's own handles. The paint relies on the flag set by the rebuild: it renders the selected
 * triangles at canvas size, resolves them to a texture and blends that over the view.
 */
#include <GL/glew.h>

#include "viewer/controls/Model3DLayerControl.h"

#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/TimelineModel.h"
#include "common/application/KespDocument.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "engines/glarn/GlarnSelect.h"
#include "engines/glarn/view/GlarnCanvas.h"
#include "engines/glarn/view/GlarnView.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/model3d/Model3DMaterialOverride.h"
#include "engines/ledra/model3d/Model3DTransformNode.h"
#include "engines/ledra/project/Project.h"
#include "qvtl/gl/GLInfo.h"
#include "qvtl/gl/QvFrameBuffer.h"
#include "qvtl/gl/QvRenderBuffer.h"
#include "qvtl/gl/QvTexture.h"
#include "qvtl/gl/QvVertexArrayObject.h"
#include "render/CanvasTarget.h"
#include "render/TimelineProxy.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/ControlFactory.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/MotionPathControl.h"
#include "viewer/controls/ObjectChildControls.h"
#include "viewer/controls/OriginControl.h"
#include "viewer/controls/SelectedParts.h"
#include "viewer/geometry/ViewGeometry.h"
#include "viewer/masks/MaskBoundingBoxControl.h"
#include "viewer/masks/MaskOutlineControl.h"
#include "viewer/view/ViewDrawing.h"

#include <boost/any.hpp>
#include <boost/variant/get.hpp>

#include <algorithm>
#include <stdexcept>

namespace kesp::ui::viewer {

namespace {

constexpr int kModelInstance = common::TypeModel3DInstance;
constexpr int kTransformNode = common::TypeModel3DTransformNode;

// Lets a rebuild start with no override flagged, so one that has lost its selection is no longer
// outlined.
void ClearOverrideHighlight(const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    const auto modelLayer = std::dynamic_pointer_cast<ledra::Model3DLayer>(layer);
    if (!modelLayer)
        return;
    for (const auto& instance : modelLayer->Model3DAssetInstances()) {
        for (const auto& override : instance->OverriddenModel3DMaterialList())
            override->SetIsSelected(false);
    }
}

bool IsBehaviour(const std::shared_ptr<ledra::EffectInstance>& effect)
{
    return effect->EffectCategory() == ledra::EffectInstance::CategoryBehavior;
}

std::shared_ptr<TimelineObject> LayerHandle(const std::shared_ptr<ledra::AbstractLayer>& layer, bool clipWindow)
{
    auto handle = std::make_shared<TimelineObject>(TimelineObject::Object(layer));
    handle->SetClipWindow(clipWindow);
    return handle;
}

} // namespace

// Children are built only after make_shared has returned, when a shared_ptr already owns the
// control. The constructor by itself leaves the control without children.
std::shared_ptr<Control> Model3DLayerControl::Create(const std::shared_ptr<TimelineObject>& object,
                                                     const std::shared_ptr<ControlManager>& manager)
{
    auto control = std::make_shared<Model3DLayerControl>(object, manager);
    control->update();
    return control;
}

Model3DLayerControl::Model3DLayerControl(const std::shared_ptr<TimelineObject>& object,
                                         const std::shared_ptr<ControlManager>& manager)
    : Control(manager, object, object->ID(), object->DataType(), 1003, 621)
{
    SetExistViews({0, 1, 2, 4, 3, 8, 7, 5, 6});
    SetPickPreferred(true);
}

Model3DLayerControl::~Model3DLayerControl() { m_motionPathControls.clear(); }

// Keeps the control in a map, so its state outlasts a rebuild that removes it from the children. A
// new handle gets an empty slot from operator[], which is filled through the reference.
std::shared_ptr<MotionPathControl> Model3DLayerControl::MotionPathControlFor(
    const std::shared_ptr<TimelineObject>& handle)
{
    auto& control = m_motionPathControls[handle];
    if (!control)
        control = std::make_shared<MotionPathControl>(handle, Manager());
    return control;
}

// An object that is not a layer raises before anything is removed, so the present children stay.
// Removal comes before the check for a manager, proxy and live animation, so a control lacking one
// of these ends up empty.
void Model3DLayerControl::update()
{
    const auto* held = std::get_if<std::shared_ptr<ledra::AbstractLayer>>(&Object()->GetObject());
    if (!held)
        throw boost::bad_get();
    const auto layer = *held;
    RemoveAllChildren();
    if (!Manager() || !TimelineProxy() || !Animation() || !Animation()->isAlive())
        return;
    ClearOverrideHighlight(layer);
    // The first match wins. Selected instances or nodes stop the chain before
    // UpdateMaterialOverrideSelection, so in that case no override is flagged and the paint
    // outlines nothing.
    const bool handled =
        BuildInstanceControls(layer) || BuildTransformNodeControls(layer) || UpdateMaterialOverrideSelection(layer);
    const bool plane = Animation()->threeDFlag() == 1;
    // Tried even when the step above has added controls, so both sets can be present. The layer's
    // own handles appear only when neither step claims the selection.
    const bool done = plane && BuildMaskAndEffectControls(layer);
    if (!handled && !done)
        BuildLayerControls(layer);
    if (layer->Dimension() == ledra::LayerDimensions_3DPlane)
        AddChild(ControlFactory::Create(1005, LayerHandle(layer, true), Manager()));
}

// The gate checks that this layer has an instance selected. Past it the method returns true even
// if the loop skips every instance for want of a row, and the layer's own handles then stay away.
bool Model3DLayerControl::BuildInstanceControls(const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    const auto proxy = TimelineProxy();
    const auto instances = SelectedModel3DInstances(proxy);
    const bool gate = IsKindSelectedInLayer(kModelInstance, layer->ID(), proxy);
    if (instances.empty() || !gate)
        return false;
    const auto model = proxy->Model();
    const bool paths = proxy->ActiveViewStateConst().showMotionPath;
    for (const auto& instance : instances) {
        if (!model->TreeItemForID(instance->ID()))
            continue;
        auto handle = std::make_shared<TimelineObject>(TimelineObject::Object(instance));
        if (paths)
            AddChild(MotionPathControlFor(handle));
        AddChild(ControlFactory::Create(1021, handle, Manager()));
        AddChild(std::make_shared<OriginControl>(handle, Manager()));
    }
    return true;
}

// Works like BuildInstanceControls, except that the gate is a selected row under "models" for this
// layer.
bool Model3DLayerControl::BuildTransformNodeControls(const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    const auto proxy = TimelineProxy();
    const auto nodes = SelectedModel3DTransformNodes(proxy);
    if (nodes.empty() || !IsRowSelectedUnder("models", layer->ID(), proxy))
        return false;
    const auto model = proxy->Model();
    const bool paths = proxy->ActiveViewStateConst().showMotionPath;
    for (const auto& node : nodes) {
        if (!model->TreeItemForID(node->ID()))
            continue;
        auto handle = std::make_shared<TimelineObject>(TimelineObject::Object(node));
        if (paths)
            AddChild(MotionPathControlFor(handle));
        AddChild(ControlFactory::Create(1021, handle, Manager()));
        AddChild(std::make_shared<OriginControl>(handle, Manager()));
    }
    return true;
}

// Runs only when no instance or node claimed the selection. The scene is handed over even when no
// override is found; the result tells update() whether an override replaces the layer's handles.
bool Model3DLayerControl::UpdateMaterialOverrideSelection(const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    Q_UNUSED(layer);
    const auto override = SelectedMaterialOverride(TimelineProxy());
    if (override)
        override->SetIsSelected(true);
    HandSceneToSelection();
    return override != nullptr;
}

// Reads the playhead, camera and floor-plane state at the time of the call, so the second call,
// from the paint, picks up changes since the rebuild. Proxy type 1 hands over the shot's
// composition, type 0 the project's sequence, other types nothing.
void Model3DLayerControl::HandSceneToSelection() const
{
    const auto proxy = TimelineProxy();
    const auto document = proxy ? proxy->Document() : nullptr;
    const auto timeline = proxy ? std::dynamic_pointer_cast<common::TimelineModel>(proxy->Model()) : nullptr;
    if (!document || !timeline)
        return;
    if (proxy->ProxyType() == 1) {
        const auto shot = std::dynamic_pointer_cast<composition::CompositionModel>(timeline);
        if (shot)
            document->Select().SetComposition(shot->Composition(), timeline->PlayheadFrame(), proxy->Camera(),
                                              proxy->ActiveViewStateConst().showFloorPlane ? 1 : 0);
    } else if (proxy->ProxyType() == 0 && document->Project()) {
        document->Select().SetSequence(document->Project()->Sequence(), timeline->PlayheadFrame());
    }
}

// Returning false lets update() fall back to the layer's handles. That happens for masks together
// with effects, and for several effects that are not all behaviours: two behaviours and one effect
// of another category add nothing here.
bool Model3DLayerControl::BuildMaskAndEffectControls(const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    const auto proxy = TimelineProxy();
    const auto manager = Manager();
    const auto masks = SelectedMasksOfLayer(layer->ID(), proxy);
    const auto effects = SelectedDazezovOfLayer(layer->ID(), proxy);
    // The clip-window flag is off only for a lone behaviour without masks; two or more behaviours
    // get it on.
    const bool oneBehaviour = masks.empty() && effects.size() == 1 && IsBehaviour(effects[0]);
    const auto handle = LayerHandle(layer, !oneBehaviour);
    if (masks.size() == 1) {
        if (!effects.empty())
            return false;
        // A path with 0 or 1 points gets no bounding box, yet the method still returns true, so
        // this step keeps the layer's handles hidden for that mask too.
        const auto& path = masks[0]->Path();
        if (path && path->Points().Count() >= 2)
            AddChild(MaskBoundingBoxControl::Create(masks[0], handle, manager));
        return true;
    }
    if (masks.size() >= 2) {
        if (!effects.empty())
            return false;
        AddChild(MaskOutlineControl::Create(handle, manager));
        AddChild(OutlineControl::Create(handle, manager));
        return true;
    }
    // No masks are selected from here on. A single effect gets its control whatever its category,
    // several only if they are all behaviours.
    if (effects.size() == 1) {
        AddChild(Effect2DControl::Create(handle, manager, effects[0]));
        return true;
    }
    if (effects.size() >= 2 && std::all_of(effects.begin(), effects.end(), IsBehaviour)) {
        for (const auto& effect : effects)
            AddChild(Effect2DControl::Create(handle, manager, effect));
        return true;
    }
    return false;
}

// The fallback when nothing within the layer has claimed the selection. The clip-window flag needs
// both a 3D plane and a selected row under "clipWindow".
void Model3DLayerControl::BuildLayerControls(const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    const auto proxy = TimelineProxy();
    const bool plane = layer->Dimension() == ledra::LayerDimensions_3DPlane;
    const auto handle = LayerHandle(layer, plane && IsRowSelectedUnder("clipWindow", layer->ID(), proxy));
    if (proxy->ActiveViewStateConst().showMotionPath) {
        // Looked up under the control's own object, not the new handle. The path control can be
        // reused between rebuilds, so its selected state is brought up to date here.
        auto path = MotionPathControlFor(Object());
        path->setSelected(isSelected());
        AddChild(path);
    }
    AddChild(ControlFactory::Create(1021, handle, Manager()));
    auto origin = std::make_shared<OriginControl>(handle, Manager());
    origin->SetHideWhileSiblingPressed(true);
    origin->SetSelectableByClick(true);
    AddChild(origin);
}

// The field number alone decides; the object the message concerns is not compared with this layer.
// Fields not listed here leave the children as they are.
void Model3DLayerControl::onFieldChange(const common::FieldChangeMsg& message)
{
    switch (message.field) {
    case 1709:
    case 3001:
    case 3005:
    case 3006:
    case 3007:
    case 3010: update(); break;
    default: break;
    }
}

void Model3DLayerControl::onPropertyChange(const common::PropertyChangeMsg&) { }

// The lines are drawn at canvas size and then scaled with the view, so the width grows as the zoom
// shrinks: 0.5 gives 4, while 1 and above give 2. The lower clamp prevents a division by zero; a
// zoom of 0 gives 20000.
float Model3DLayerControl::HighlightLineWidth(double zoom)
{
    const float clamped = std::min(1.0f, std::max(0.0001f, static_cast<float>(zoom)));
    return 2.0f / clamped;
}

// Treats the two render buffers and the texture as a set: if one is missing or of another size,
// all three are replaced and the result is true. The resolve blit depends on their equal sizes.
bool Model3DLayerControl::EnsureHighlightObjects(CanvasTarget& target, int sampleMode, int colourFormat, int width,
                                                 int height)
{
    // Both sizes are compared whatever the format: a canvas that only narrows must not resolve
    // at its old width.
    const auto fits = [&](const auto& object) {
        return object && object->Width() == width && object->Height() == height;
    };
    if (fits(target.extraColour) && fits(target.depth) && fits(target.extraTexture))
        return false;
    const auto mode = static_cast<qvtl::gl::QvAntialiasingMode>(sampleMode);
    target.extraColour.reset();
    target.depth.reset();
    target.extraTexture.reset();
    target.extraColour = std::make_shared<qvtl::gl::QvRenderBuffer>(mode, colourFormat, width, height);
    target.depth = std::make_shared<qvtl::gl::QvRenderBuffer>(mode, GL_DEPTH_COMPONENT32F, width, height);
    target.extraTexture =
        std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA, width, height, GL_RGBA, GL_UNSIGNED_BYTE);
    return true;
}

// Spare A is first the target of the triangles, then the destination of the resolve with spare B
// as its source; the overlay framebuffer is bound again at the end. The early returns all come
// before the first framebuffer bind.
void Model3DLayerControl::paintSelected()
{
    using qvtl::gl::CheckGLError;
    const auto* held = std::get_if<std::shared_ptr<ledra::AbstractLayer>>(&Object()->GetObject());
    const auto layer = held ? std::dynamic_pointer_cast<ledra::Model3DLayer>(*held) : nullptr;
    const auto proxy = TimelineProxy();
    const auto manager = Manager();
    const auto document = proxy ? proxy->Document() : nullptr;
    if (!layer || !manager || !document || !proxy->Target() || !proxy->View() || !proxy->View()->Canvas())
        return;
    // Without a selected material override the pass would outline nothing.
    const auto& instances = layer->Model3DAssetInstances();
    const bool anySelected = std::any_of(instances.begin(), instances.end(), [](const auto& instance) {
        const auto& overrides = instance->OverriddenModel3DMaterialList();
        return std::any_of(overrides.begin(), overrides.end(),
                           [](const auto& override) { return override->IsSelected(); });
    });
    if (!anySelected)
        return;
    // The resources are held weakly; the locked pointers keep them alive until the paint returns.
    const auto& resources = manager->DrawResources();
    const auto overlay = resources.multisampleFrameBuffer.lock();
    const auto spareA = resources.controlFrameBuffer.lock();
    const auto spareB = resources.spareFrameBuffer.lock();
    const auto vertexArray = resources.vertexArray.lock();
    const auto vertexCache = resources.vertexCache.lock();
    document->CreateShaderProgramTable();
    const auto& shaders = document->ShaderProgramTable();
    if (!overlay || !spareA || !spareB || !vertexArray || !vertexCache || !shaders)
        return;
    const int canvasWidth = static_cast<int>(proxy->View()->Canvas()->AssetWidth());
    const int canvasHeight = static_cast<int>(proxy->View()->Canvas()->AssetHeight());
    if (canvasWidth <= 0 || canvasHeight <= 0)
        return;
    const ViewParameters parameters = ViewParametersOf(*proxy);
    const int viewWidth = parameters.viewWidth;
    const int viewHeight = parameters.viewHeight;
    const ViewMatrix canvasToView = CanvasToViewMatrix(parameters);
    const auto projection = proxy->CanvasProjectionMatrix(0);
    CanvasTarget& target = *proxy->Target();
    const auto& format = proxy->ViewMultisampleFormat();
    EnsureHighlightObjects(target, format.sampleMode, format.colourInternalFormat, canvasWidth, canvasHeight);

    // Draw the selected triangles at the canvas size into spare A's multisampled buffers.
    glBindFramebuffer(overlay->BoundTarget() ? overlay->BoundTarget() : GL_FRAMEBUFFER, 0);
    CheckGLError();
    overlay->SetBoundTarget(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, spareA->Name());
    CheckGLError();
    spareA->SetBoundTarget(GL_FRAMEBUFFER);
    spareA->AttachRenderBuffer(target.depth, GL_DEPTH_ATTACHMENT);
    spareA->AttachRenderBuffer(target.extraColour, GL_COLOR_ATTACHMENT0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    CheckGLError();
    glViewport(0, 0, canvasWidth, canvasHeight);
    CheckGLError();
    // Handed over again because the playhead or camera may have moved since the last rebuild.
    HandSceneToSelection();
    document->Select().RenderSelectedWireFrameTriangles(projection, shaders, vertexArray, layer,
                                                        HighlightLineWidth(proxy->ActiveViewStateConst().zoom));
    CheckGLError();
    spareA->Detach(GL_COLOR_ATTACHMENT0);
    // The depth buffer has to go before the single-sampled texture is attached to spare A:
    // attachments with different sample counts make a framebuffer incomplete.
    spareA->Detach(GL_DEPTH_ATTACHMENT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    CheckGLError();

    // Resolve into the highlight texture.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, spareB->Name());
    spareB->SetBoundTarget(GL_READ_FRAMEBUFFER);
    spareB->AttachRenderBuffer(target.extraColour, GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, spareA->Name());
    spareA->SetBoundTarget(GL_DRAW_FRAMEBUFFER);
    spareA->AttachColorTexture(target.extraTexture);
    CheckGLError();
    // Source and destination use the same rectangle, as a multisample resolve requires;
    // EnsureHighlightObjects has made the buffer and texture equal in size.
    const int w = target.extraTexture->Width();
    const int h = target.extraTexture->Height();
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    CheckGLError();
    spareB->Detach(GL_COLOR_ATTACHMENT0);
    spareA->Detach(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    CheckGLError();
    spareA->SetBoundTarget(GL_FRAMEBUFFER);
    spareB->SetBoundTarget(GL_FRAMEBUFFER);

    // Lay it over the view.
    glBindFramebuffer(GL_FRAMEBUFFER, overlay->Name());
    CheckGLError();
    glViewport(0, 0, viewWidth, viewHeight);
    CheckGLError();
    ViewMatrix matrix;
    // Canvas coordinates go to view pixels through canvasToView, then to clip space through this
    // projection. The quad below can therefore be given in canvas units.
    matrix.Ortho(0.0f, float(viewWidth), 0.0f, float(viewHeight), 0.0f, 1.0f);
    matrix *= canvasToView;
    float m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<float>(matrix[i]);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    CheckGLError();
    DrawTextureQuad(target.extraTexture->Name(), 0.0f, 0.0f, float(canvasWidth), float(canvasHeight), 1.0f, 1.0f, m,
                    *shaders, *vertexArray, *vertexCache);
    // The overlay framebuffer and the view's viewport stay set, so drawing that follows lands in
    // the overlay; blending is left off.
    glDisable(GL_BLEND);
    CheckGLError();
}

} // namespace kesp::ui::viewer
