/*
 * Rebuilds the child controls of one layer from what is selected in it. Each update drops the
 * children and then tries particle shapes, masks and effects, and the layer's own transform, in
 * that order; a step that answers true ends the rebuild. Field and property messages that can
 * change the outcome run the whole update again instead of patching single children. The
 * motion-path child is the exception, made once and added again when needed.
 */
#include "viewer/controls/Effect3DLayerControl.h"

#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/PropertyChangeMsg.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "render/TimelineProxy.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/ControlFactory.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/ObjectChildControls.h"
#include "viewer/controls/SelectedParts.h"
#include "viewer/masks/MaskBoundingBoxControl.h"
#include "viewer/masks/MaskOutlineControl.h"
#include "viewer/selection/CanvasSelection.h"

#include <boost/variant/get.hpp>

#include <algorithm>

namespace kesp::ui::viewer {

namespace {

constexpr int kDeflectorsGroup = 2106;
constexpr int kForcesGroup = 2107;

// A layer-type shape without a layer shows nothing to handle.
bool HasNoLayer(const ledra::PropertyManagerPtr& properties)
{
    if (!properties)
        return true;
    // The pointer form of boost::get answers null for a value of another type instead of raising,
    // so such a value counts as no layer.
    const auto* id = boost::get<qvtl::QvID>(&properties->StaticValue("layerID"));
    return !id || id->IsNull();
}

// Effects of category 3 (behaviour) have their own control and no quad of their own.
bool IsBehaviour(const std::shared_ptr<ledra::EffectInstance>& effect)
{
    return effect->EffectCategory() == ledra::EffectInstance::CategoryBehavior;
}

// Makes a new timeline object for the children, so the clip-window flag set here does not touch
// the one this control holds.
std::shared_ptr<TimelineObject> LayerHandle(const std::shared_ptr<ledra::AbstractLayer>& layer, bool clipWindow)
{
    auto handle = std::make_shared<TimelineObject>(TimelineObject::Object(layer));
    handle->SetClipWindow(clipWindow);
    return handle;
}

} // namespace

// The motion-path control is kept in a member, so it outlives RemoveAllChildren and the same
// instance returns with each rebuild.
Effect3DLayerControl::Effect3DLayerControl(const std::shared_ptr<TimelineObject>& object,
                                           const std::shared_ptr<ControlManager>& manager)
    : Control(manager, object, object->ID(), object->DataType(), 1016, 300)
    , m_motionPath(std::make_shared<MotionPathControl>(object, manager))
{
    SetExistViews({0, 1, 2, 3, 4, 5, 6, 7, 8});
    SetPickPreferred(true);
}

Effect3DLayerControl::~Effect3DLayerControl() = default;

void Effect3DLayerControl::update()
{
    const auto* held = std::get_if<std::shared_ptr<ledra::AbstractLayer>>(&Object()->GetObject());
    // Raised before any child is removed, so an object that is not a layer leaves the present
    // children in place.
    if (!held)
        throw boost::bad_get();
    const auto layer = *held;
    // The children go before the checks below, so a control whose manager, proxy or animation is
    // gone ends up with none.
    RemoveAllChildren();
    const auto manager = Manager();
    const auto proxy = TimelineProxy();
    if (!manager || !proxy || !Animation() || !Animation()->isAlive())
        return;
    // Selected particle parts take precedence over selected masks and effects, which in turn come
    // before the transform handles.
    if (AddParticleShapes(layer))
        return;
    if (Animation()->threeDFlag() == 1 && AddMasksAndEffects(layer))
        return;
    AddTransform(layer);
}

// Answers whether any particle part is selected, not whether a handle was added.
bool Effect3DLayerControl::AddParticleShapes(const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    const auto proxy = TimelineProxy();
    const auto model = proxy->Model();
    auto emitterShapes = SelectedEmitterShapesOfLayer(model, layer->ID());
    auto deflectors = SelectedDeflectorsOfLayer(model, layer->ID());
    auto forces = SelectedForcesOfLayer(model, layer->ID());
    const auto effectLayer = std::dynamic_pointer_cast<ledra::Effect3DLayer>(layer);
    const auto particles =
        effectLayer ? std::dynamic_pointer_cast<pyxa::Particle3DEffect>(effectLayer->Effect()) : nullptr;
    // Selecting the group stands for all its members, which join those selected one by one. Layers
    // whose effect is not a particle effect have no such groups.
    if (particles && HasSelectedChild(kDeflectorsGroup, layer->ID(), proxy))
        deflectors.insert(particles->Deflectors().begin(), particles->Deflectors().end());
    if (particles && HasSelectedChild(kForcesGroup, layer->ID(), proxy))
        forces.insert(particles->Forces().begin(), particles->Forces().end());
    if (emitterShapes.empty() && deflectors.empty() && forces.empty())
        return false;

    // Only objects the model holds get a handle; other models hold none.
    const auto shotModel = std::dynamic_pointer_cast<composition::CompositionModel>(model);
    const auto manager = Manager();
    // Both the presence and the kind must match. Without a composition model this is false for
    // every id, so no shape gets a handle.
    auto held = [&](const qvtl::QvID& id, int kind) { return shotModel && shotModel->ObjectKind(id) == kind; };
    auto add = [&](TimelineObject::Object part) {
        AddChild(std::make_shared<ParticleShapeControl>(std::make_shared<TimelineObject>(std::move(part)), manager));
    };
    for (const auto& shape : emitterShapes) {
        // A mobile emitter's shape gets no handle.
        if (!held(shape->ParentID(), common::TypeEmitter))
            continue;
        // A layer-type shape gets its handle only once its layerID is set; onPropertyChange
        // rebuilds when that property changes.
        if (shape->TypeCode() == pyxa::EmitterShapeLayer && HasNoLayer(shape->Properties()))
            continue;
        add(shape);
    }
    for (const auto& deflector : deflectors) {
        const auto shape = deflector ? deflector->Shape() : nullptr;
        if (!shape || (shape->TypeCode() == pyxa::DeflectorShapeLayer && HasNoLayer(shape->Properties())))
            continue;
        if (held(shape->ID(), common::TypeDeflectorShape))
            add(shape);
    }
    for (const auto& force : forces) {
        const auto shape = force ? force->Shape() : nullptr;
        // Global forces get no handle, and the remaining force types need no layer check.
        if (!shape || shape->TypeCode() == pyxa::ForceShapeGlobal)
            continue;
        if (held(shape->ID(), common::TypeForceShape))
            add(shape);
    }
    // True even if every selected part was passed over above; the layer then shows no children at
    // all, not its transform handles.
    return true;
}

bool Effect3DLayerControl::AddMasksAndEffects(const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    const auto proxy = TimelineProxy();
    const auto manager = Manager();
    const auto masks = SelectedMasksOfLayer(layer->ID(), proxy);
    const auto effects = SelectedDazezovOfLayer(layer->ID(), proxy);
    // The handle carries the clip window except when a single behaviour effect is the whole
    // selection. One mask alone gives true, one behaviour alone gives false.
    const bool oneBehaviour = masks.empty() && effects.size() == 1 && IsBehaviour(effects[0]);
    const auto handle = LayerHandle(layer, !oneBehaviour);
    if (masks.size() == 1) {
        // A mask selected together with effects leaves the choice to the transform handles.
        if (!effects.empty())
            return false;
        const auto& path = masks[0]->Path();
        // A path of fewer than two points gets no bounding box, yet the mask still counts as
        // handled and the transform handles stay away.
        if (path && path->Points().Count() >= 2)
            AddChild(MaskBoundingBoxControl::Create(masks[0], handle, manager));
        return true;
    }
    // Several masks get one outline for the layer, not a bounding box each.
    if (masks.size() >= 2 && effects.empty()) {
        AddChild(MaskOutlineControl::Create(handle, manager));
        AddChild(OutlineControl::Create(handle, manager));
        return true;
    }
    if (masks.empty() && effects.size() == 1) {
        if (!IsBehaviour(effects[0]))
            AddChild(ControlFactory::Create(1005, handle, manager));
        AddChild(Effect2DControl::Create(handle, manager, effects[0]));
        return true;
    }
    // std::all_of is true for an empty list, so the size test below is what rules out an empty
    // selection.
    const bool allBehaviour = std::all_of(effects.begin(), effects.end(), IsBehaviour);
    if (masks.empty() && effects.size() >= 2 && allBehaviour) {
        AddChild(ControlFactory::Create(1005, handle, manager));
        for (const auto& effect : effects)
            AddChild(std::make_shared<Effect2DControl>(handle, manager, effect));
    }
    // Mixed selections also end here, such as two masks with an effect, or two effects of which
    // one is no behaviour; update then adds the transform handles.
    return false;
}

void Effect3DLayerControl::AddTransform(const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    const auto proxy = TimelineProxy();
    const auto manager = Manager();
    const bool plane = layer->Dimensions() == ledra::LayerDimensions_3DPlane;
    // The property is looked up only for plane layers; for other layers the flag stays false.
    const bool clipSelected = plane && IsPropertySelected("clipWindow", layer->ID(), proxy);
    // One handle serves the quad, the gizmo and the origin, so they agree on the clip window.
    const auto handle = LayerHandle(layer, clipSelected);
    // The motion-path child joins while the view shows motion paths (1709 rebuilds the children).
    if (proxy && proxy->ActiveViewStateConst().showMotionPath)
        AddChild(m_motionPath);
    if (plane)
        AddChild(ControlFactory::Create(1005, handle, manager));
    auto gizmo = ControlFactory::Create(1021, handle, manager);
    auto origin = std::make_shared<OriginControl>(handle, manager);
    origin->SetHideWhileSiblingPressed(true);
    origin->SetSelectableByClick(true);
    AddChild(gizmo);
    AddChild(origin);
}

void Effect3DLayerControl::onFieldChange(const common::FieldChangeMsg& message)
{
    // Each of these fields causes a full rebuild, which replaces the children; other fields are
    // ignored.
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

void Effect3DLayerControl::onPropertyChange(const common::PropertyChangeMsg& message)
{
    // Only these two shape kinds are tested for a layer in AddParticleShapes, so only their
    // layerID can make a handle appear or vanish.
    if (message.type != common::TypeEmitterShape && message.type != common::TypeDeflectorShape)
        return;
    const auto proxy = TimelineProxy();
    const auto model = proxy ? proxy->Model() : nullptr;
    const auto row = model ? model->TreeItemForID(message.id) : nullptr;
    const auto top = row ? common::TreeItem::TopLevelItem(row) : nullptr;
    // The message names the shape, while this control knows its layer, so the shape's row is
    // followed up to its top-level row and the ids are compared. A missing proxy, model or row
    // leaves top null and the message is ignored.
    if (top && top->ID() == ObjectId() && message.property == "layerID")
        update();
}

} // namespace kesp::ui::viewer
