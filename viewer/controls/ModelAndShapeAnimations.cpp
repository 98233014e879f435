/*
 * Turns the engine's transforms into the matrices that place 3D model nodes, model instances and
 * particle shapes on the viewer canvas. Each class hands the base class a handle on its engine
 * object and keeps a weak pointer to that object. The matrix methods lock the node or shape, the
 * layer and the project on each call, and give an identity matrix when the layer, node or shape is
 * gone. A layer's matrix goes on the left of the object's own. Nodes carry the layer's part inside
 * their local matrix, while shapes keep it apart and join the two in worldTransform.
 */
#include "viewer/controls/ModelAndShapeAnimations.h"

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/model3d/Model3DTransformNode.h"
#include "engines/ledra/project/Project.h"
#include "engines/pyxa/parts/DeflectorShape.h"
#include "engines/pyxa/parts/EmitterShape.h"
#include "engines/pyxa/parts/ForceShape.h"
#include "viewer/TimelineObject.h"

#include <boost/variant/get.hpp>

namespace kesp::ui::viewer {

namespace {

// The pointer's static type picks the alternative of the handle's object variant, and
// MotionPathControl::HasBehaviors later asks for that alternative by type. Pass the concrete
// engine type here, not a base pointer.
template <class T>
std::shared_ptr<TimelineObject> HandleOf(const std::shared_ptr<T>& object)
{
    return std::make_shared<TimelineObject>(TimelineObject::Object(object));
}

std::shared_ptr<ledra::CompositionAsset> ShotOf(const std::shared_ptr<ledra::AbstractLayer>& layer,
                                                const std::shared_ptr<ledra::Project>& project)
{
    // The constructor runs this before anything else has tested the pointers. A null result leaves
    // m_composition empty, so lock() later hands null to the node's methods.
    if (!layer || !project)
        return nullptr;
    return layer->ParentComposition(project->Assets());
}

} // namespace

// 3D model nodes and instances.

Model3DTransformNodeAnimation::Model3DTransformNodeAnimation(const std::shared_ptr<ledra::Model3DTransformNode>& node,
                                                             const std::shared_ptr<ledra::AbstractLayer>& layer,
                                                             const std::shared_ptr<ledra::Project>& project)
    : Model3DTransformNodeAnimation(HandleOf(node), node, layer, project)
{
}

// The handle comes separately from the node so that an instance can appear under its own handle
// while its root node supplies the matrices.
Model3DTransformNodeAnimation::Model3DTransformNodeAnimation(const std::shared_ptr<TimelineObject>& handle,
                                                             const std::shared_ptr<ledra::Model3DTransformNode>& node,
                                                             const std::shared_ptr<ledra::AbstractLayer>& layer,
                                                             const std::shared_ptr<ledra::Project>& project)
    : LayerAnimation(handle, layer, project)
    , m_node(node)
    , m_composition(ShotOf(layer, project))
{
}

bool Model3DTransformNodeAnimation::isShownInView(bool nonCameraView, bool hasCamera) const
{
    return ShownAsClipWindow(nonCameraView, hasCamera);
}

int Model3DTransformNodeAnimation::threeDFlag() const { return ClipWindowDimension(); }

AbstractObjectAnimation::Matrix4f Model3DTransformNodeAnimation::transformAtTime(int time, int flags) const
{
    const auto project = LockedProject();
    const auto node = Node();
    const auto layer = Layer();
    // The flags are bits: 2 asks for a matrix at all, 1 goes to all three factors, 8 only to the
    // layer's parent chain. So 3 passes flag as true and 8 as false, 10 does the reverse, and 9
    // gives identity because bit 2 is missing. The time is used as passed, without LayerTime.
    if (!(flags & 2) || !node || !layer)
        return Matrix4f();
    const bool flag = (flags & 1) != 0;
    // Matrix products do not commute, so the factors must stay in this order, outermost first. The
    // node's own placement is left out, as it is in parentTransform.
    Matrix4f result =
        layer->ParentTransformationAtTime(time, project, flag, true, qvtl::QvID::Null(), nullptr, (flags & 8) != 0);
    result *= layer->TransformationAtTime(time, flag);
    result *= node->ParentTransformationAtTime(time, project, m_composition.lock(), *layer, flag);
    return result;
}

AbstractObjectAnimation::Matrix4f Model3DTransformNodeAnimation::parentTransform() const
{
    const auto project = LockedProject();
    const auto node = Node();
    const auto layer = Layer();
    if (!node || !layer)
        return Matrix4f();
    const ledra::RelativeTime t = LayerTime(*layer, *project);
    Matrix4f result = LayerWorld(*layer, t, project);
    result *= node->ParentTransformationAtTime(t, project, m_composition.lock(), *layer, true);
    return result;
}

// Not relative to parentTransform: both start with the layer's world matrix, so multiplying the
// two would apply the layer twice. The node's parents are not in this result either.
AbstractObjectAnimation::Matrix4f Model3DTransformNodeAnimation::localTransform() const
{
    const auto project = LockedProject();
    const auto node = Node();
    const auto layer = Layer();
    if (!node || !layer)
        return Matrix4f();
    const ledra::RelativeTime t = LayerTime(*layer, *project);
    Matrix4f result = LayerWorld(*layer, t, project);
    result *= node->TransformationAtTime(t, false);
    return result;
}

// The engine walks the whole chain here; the result is not built from parentTransform and
// localTransform, which each hold only a part of it.
AbstractObjectAnimation::Matrix4f Model3DTransformNodeAnimation::worldTransform() const
{
    const auto project = LockedProject();
    const auto node = Node();
    const auto layer = Layer();
    if (!node || !layer)
        return Matrix4f();
    const ledra::RelativeTime t = LayerTime(*layer, *project);
    Matrix4f result = node->WorldTransformationAtTime(t, project, m_composition.lock(), *layer, true, true, true);
    result *= node->AnchorPointOrientationMatrix(t);
    return result;
}

// The same matrix that worldTransform multiplies in last, taken at the same layer time, so the two
// have to change together.
AbstractObjectAnimation::Matrix4f Model3DTransformNodeAnimation::anchorOrientation() const
{
    const auto project = LockedProject();
    const auto node = Node();
    const auto layer = Layer();
    if (!node || !layer)
        return Matrix4f();
    return node->AnchorPointOrientationMatrix(LayerTime(*layer, *project));
}

// The root node is fetched once, at construction. A null instance gives a null node, and the
// inherited matrix methods then return identity.
Model3DAssetInstanceAnimation::Model3DAssetInstanceAnimation(
    const std::shared_ptr<ledra::Model3DAssetInstance>& instance, const std::shared_ptr<ledra::AbstractLayer>& layer,
    const std::shared_ptr<ledra::Project>& project)
    : Model3DTransformNodeAnimation(HandleOf(instance), instance ? instance->TransformNode() : nullptr, layer, project)
    , m_instance(instance)
{
}

// Particle shapes.

bool ParticleShapeAnimationBase::isAlive() const
{
    const auto project = LockedProject();
    const auto layer = Layer();
    // The layer is tested first, so a missing one answers false before it is dereferenced. A layer
    // that is switched off hides its shapes even at a time when it is alive.
    return layer && layer->IsVisible() && LayerAlive(*layer, *project);
}

bool ParticleShapeAnimationBase::isShownInView(bool nonCameraView, bool hasCamera) const
{
    return ShownAsClipWindow(nonCameraView, hasCamera);
}

// Both arguments are ignored: the answer is for the playhead, whatever time is asked for. The call
// is virtual, so an emitter answers with its own parentTransform.
AbstractObjectAnimation::Matrix4f ParticleShapeAnimationBase::transformAtTime(int, int) const
{
    return parentTransform();
}

AbstractObjectAnimation::Matrix4f ParticleShapeAnimationBase::OwnerWorld() const
{
    const auto project = LockedProject();
    const auto layer = Layer();
    return layer ? LayerWorld(*layer, LayerTime(*layer, *project), project) : Matrix4f();
}

AbstractObjectAnimation::Matrix4f ParticleShapeAnimationBase::parentTransform() const { return OwnerWorld(); }

// Starts from OwnerWorld rather than the virtual parentTransform, so an emitter's "layerID"
// changes its parentTransform but not the first factor here.
AbstractObjectAnimation::Matrix4f ParticleShapeAnimationBase::worldTransform() const
{
    Matrix4f result = OwnerWorld();
    result *= localTransform();
    return result;
}

EmitterShapeAnimation::EmitterShapeAnimation(const std::shared_ptr<ledra::AbstractLayer>& layer,
                                             const std::shared_ptr<pyxa::EmitterShape>& shape,
                                             const std::shared_ptr<ledra::Project>& project)
    : ParticleShapeAnimationBase(HandleOf(shape), layer, project)
    , m_shape(shape)
{
}

AbstractObjectAnimation::Matrix4f EmitterShapeAnimation::parentTransform() const
{
    const auto project = LockedProject();
    const auto layer = Layer();
    const auto shape = ShapeObject();
    if (!layer || !shape)
        return Matrix4f();
    const ledra::RelativeTime t = LayerTime(*layer, *project);
    const auto& properties = shape->Properties();
    // The pointer form of boost::get gives null when the value holds another type, where the
    // reference form would throw. Absent properties, a missing "layerID" and a value of another
    // type thus all end in the fallback below.
    const qvtl::QvID* named = properties && properties->HasProperty("layerID")
        ? boost::get<qvtl::QvID>(&properties->StaticValue("layerID"))
        : nullptr;
    if (named && !named->IsNull()) {
        const auto shot = CompositionOf(*layer, *project);
        if (const auto source = shot ? shot->FindLayerByID(*named) : nullptr) {
            // The named layer is evaluated at t, which was worked out from the owning layer, not
            // from the named one.
            Matrix4f result =
                source->ParentTransformationAtTime(t, project, true, true, qvtl::QvID::Null(), nullptr, true);
            result *= source->TransformationAtTime(t, true);
            return result;
        }
    }
    return LayerWorld(*layer, t, project);
}

AbstractObjectAnimation::Matrix4f EmitterShapeAnimation::localTransform() const
{
    const auto project = LockedProject();
    const auto layer = Layer();
    const auto shape = ShapeObject();
    if (!layer || !shape)
        return Matrix4f();
    return shape->TransformationAtTime(project, layer, static_cast<double>(LayerTime(*layer, *project)), true);
}

DeflectorShapeAnimation::DeflectorShapeAnimation(const std::shared_ptr<ledra::AbstractLayer>& layer,
                                                 const std::shared_ptr<pyxa::DeflectorShape>& shape,
                                                 const std::shared_ptr<ledra::Project>& project)
    : ParticleShapeAnimationBase(HandleOf(shape), layer, project)
    , m_shape(shape)
{
}

AbstractObjectAnimation::Matrix4f DeflectorShapeAnimation::localTransform() const
{
    const auto project = LockedProject();
    const auto layer = Layer();
    const auto shape = ShapeObject();
    if (!layer || !shape)
        return Matrix4f();
    return shape->TransformationAtTime(project, layer, static_cast<double>(LayerTime(*layer, *project)));
}

ForceShapeAnimation::ForceShapeAnimation(const std::shared_ptr<ledra::AbstractLayer>& layer,
                                         const std::shared_ptr<pyxa::ForceShape>& shape,
                                         const std::shared_ptr<ledra::Project>& project)
    : ParticleShapeAnimationBase(HandleOf(shape), layer, project)
    , m_shape(shape)
{
}

// The force's matrix depends on the time alone, but the layer must still exist because LayerTime
// is worked out from it.
AbstractObjectAnimation::Matrix4f ForceShapeAnimation::localTransform() const
{
    const auto project = LockedProject();
    const auto layer = Layer();
    const auto shape = ShapeObject();
    if (!layer || !shape)
        return Matrix4f();
    return shape->TransformationAtTime(static_cast<double>(LayerTime(*layer, *project)));
}

} // namespace kesp::ui::viewer
