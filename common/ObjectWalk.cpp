/*
 * Visits an object and everything below it, depth first, handing each one to a visitor with its
 * kind code and its property manager. Walk reports the object and then calls WalkChildren, which
 * picks the child lists by kind and sends each child through Child back into Walk. The kind code
 * decides which class is expected inside the boost::any, so code and holder must match at every
 * step. Nothing is stored between calls; the visitor and the call stack carry the whole state.
 */
#include "common/ObjectWalk.h"

#include "engines/ledra/effects/Abstract3DEffect.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/model3d/Model3DTransformNode.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/tracking/Tracker.h"
#include "engines/ledra/tracking/TrackingPoint.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/effects/MuzzleFlash3DEffect.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/objects/Force.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/ParticleTexture.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"
#include "engines/pyxa/parts/DeflectorShape.h"
#include "engines/pyxa/parts/DirectionStrategy.h"
#include "engines/pyxa/parts/EmitterShape.h"
#include "engines/pyxa/parts/ForceShape.h"
#include "engines/pyxa/parts/ForceStrategy.h"
#include "engines/pyxa/parts/FrameStrategy.h"

namespace kesp::ui::common {

namespace {

/// The held object (null when the handle holds a null pointer); boost::bad_any_cast for another holder.
template <typename T>
std::shared_ptr<T> Held(const boost::any& object)
{
    // The cast wants exactly this pointer type: a holder of a shared pointer to a derived class
    // throws too, although the pointer itself would convert to the base.
    return boost::any_cast<std::shared_ptr<T>>(object);
}

/// Walks one child under its declared class; a missing (null) child is passed over.
template <typename T>
void Child(int type, const std::shared_ptr<T>& child, const DataUtilities::ChildVisitor& visitor)
{
    if (!child)
        return;
    // The holder gets the pointer type the caller declared, not the object's run-time class. That
    // type must be the one WalkChildren asks Held for under the same kind, such as a pointer to
    // Abstract3DEffect for TypeEffect3D.
    boost::any held = child;
    ObjectWalk::Walk(type, held, visitor);
}

template <typename List>
void Children(int type, const List& list, const DataUtilities::ChildVisitor& visitor)
{
    // Keeps the order of the list and finishes one child's whole subtree before starting the next.
    for (const auto& child : list)
        Child(type, child, visitor);
}

void MasksAndEffects(const kesp::ledra::AbstractLayer& layer, const DataUtilities::ChildVisitor& visitor)
{
    Children(TypeMask, layer.Masks(), visitor);
    // Effects are passed as TypeAnyEffect whatever their plug-in type, so a visitor that needs the
    // exact kind has to ask the effect itself.
    Children(TypeAnyEffect, layer.Dazezov(), visitor);
}

void WalkEffect3D(const std::shared_ptr<kesp::ledra::Abstract3DEffect>& effect,
                  const DataUtilities::ChildVisitor& visitor)
{
    // The type identifier picks the particle library's class; an effect read while that library
    // had not registered its kinds is of the base class and has no children to show.
    const qvtl::QvID& typeId = effect->TypeID();
    if (typeId == pyxa::EffectGUID::Particle3DEffect) {
        // The identifier alone does not prove the class, so the cast is checked and a mismatch
        // simply ends with no children.
        const auto particles = std::dynamic_pointer_cast<pyxa::Particle3DEffect>(effect);
        if (!particles)
            return;
        Children(TypeEmitter, particles->RootEmitterSystems(), visitor);
        Children(TypeDeflector, particles->Deflectors(), visitor);
        Children(TypeForce, particles->Forces(), visitor);
    } else if (typeId == pyxa::EffectGUID::MuzzleFlash3DEffect) {
        if (const auto flash = std::dynamic_pointer_cast<pyxa::MuzzleFlash3DEffect>(effect))
            Child(TypeParticleTexture, flash->Texture(), visitor);
    }
}

// Serves both root and free emitter systems, which need only offer Shape and DirectionStrategy.
// The direction strategy is reported as TypeEmitterTrajectory.
template <typename Emitter>
void EmitterParts(const Emitter& emitter, const DataUtilities::ChildVisitor& visitor)
{
    Child(TypeEmitterShape, emitter.Shape(), visitor);
    Child(TypeEmitterTrajectory, emitter.DirectionStrategy(), visitor);
}

// Both points of every tracker, primary first.
void TrackingPoints(const kesp::ledra::AbstractLayer& layer, const DataUtilities::ChildVisitor& visitor)
{
    if (!layer.HasTrackers())
        return;
    for (const kesp::ledra::TrackerPtr& tracker : layer.Trackers()) {
        // The tracker is dereferenced here, before Child could pass over a null. Its two points
        // need no such test, as Child skips a missing one.
        if (!tracker)
            continue;
        Child(TypeTrackingPoint, tracker->PrimaryTrackingPoint(), visitor);
        Child(TypeTrackingPoint, tracker->SecondaryTrackingPoint(), visitor);
    }
}

// The children of a layer of kind `type`, in the order the layer panels show them.
void WalkLayerChildren(int type, const kesp::ledra::AbstractLayer& layer, const DataUtilities::ChildVisitor& visitor)
{
    using namespace kesp::ledra;
    switch (type) {
    case TypeAssetLayer:
    case TypeGradeLayer:
        // Tracking points come before masks and effects. An asset layer with one tracker holding
        // both points, one mask and two effects leads to six visits: the layer, primary point,
        // secondary point, mask and the two effects.
        TrackingPoints(layer, visitor);
        MasksAndEffects(layer, visitor);
        break;
    case TypeEffect3DLayer:
        // The cast relies on the kind code: the caller has checked only that the holder contains
        // an AbstractLayer, so TypeEffect3DLayer must be passed for an Effect3DLayer object and no
        // other. The same holds for Model3DLayer below.
        Child(TypeEffect3D, static_cast<const Effect3DLayer&>(layer).Effect(), visitor);
        MasksAndEffects(layer, visitor);
        break;
    case TypeTextLayer:
        // A text layer has three effect lists, all reported as TypeAnyEffect; only their order,
        // general, then geometry, then behavior, sets them apart for the visitor.
        MasksAndEffects(layer, visitor);
        Children(TypeAnyEffect, layer.GeometryDazezov(), visitor);
        Children(TypeAnyEffect, layer.BehaviorDazezov(), visitor);
        break;
    case TypeModel3DLayer:
        for (const auto& instance : static_cast<const Model3DLayer&>(layer).Model3DAssetInstances()) {
            if (!instance)
                continue;
            // The instance itself is not handed to the visitor, only its transform node with all
            // nodes below it, followed by its animations.
            Child(TypeModel3DTransformNode, instance->TransformNode(), visitor);
            Children(TypeModel3DAnimationInstance, instance->AnimationInstances(), visitor);
        }
        break;
    default: break;
    }
}

} // namespace

// Decides which kinds reach the visitor. A new kind has to be added here to be seen, and in
// WalkChildren as well if it has children. Each kind that WalkChildren handles is listed here, so
// a kind that is not reported leads to no visits at all.
bool ObjectWalk::IsReported(int type)
{
    switch (type) {
    case TypeAudioTrack:
    case TypeVisualClip:
    case TypeAudioClip:
    case TypeTransition:
    case TypeSequenceObject:
    case TypeModel3DAnimationAsset:
    case TypeAssetLayer:
    case TypeEffect3DLayer:
    case TypeCameraLayer:
    case TypeLightLayer:
    case TypeGradeLayer:
    case TypePointLayer:
    case TypeTextLayer:
    case TypeModel3DLayer:
    case TypeAnyLayer:
    case TypeMask:
    case TypePathPoint:
    case TypeEffect3D:
    case TypeMotionPath:
    case TypeEmitter:
    case TypeEmitterShape:
    case TypeEmitterTrajectory:
    case TypeParticleSystem:
    case TypeDeflector:
    case TypeForce:
    case TypeParticleTexture:
    case TypeTextureFrame:
    case TypeMobileEmitter:
    case TypeClipWindowGroup:
    case TypeDeflectorShape:
    case TypeForceShape:
    case TypeForceType:
    case TypeVisualEffect:
    case TypeAudioEffect:
    case TypeAnyEffect:
    case TypeGeometryEffect:
    case TypeBehaviorEffect:
    case TypeTrackingPoint:
    case TypeModel3DInstance:
    case TypeModel3DTransformNode:
    case TypeModel3DAnimationInstance: return true;
    default: return false;
    }
}

void ObjectWalk::Walk(int type, boost::any& object, const DataUtilities::ChildVisitor& visitor)
{
    if (IsReported(type)) {
        // The manager look-up checks the holder type before the visitor sees the object; kinds
        // without a manager are checked through their identifier.
        std::shared_ptr<kesp::ledra::PropertyManager> properties = DataUtilities::PropertyManager(type, object);
        // The results of these look-ups are dropped; they are made only so that a wrong holder
        // throws before the visitor runs. TypeAnyLayer is checked by a direct cast instead of
        // through its identifier.
        if (type == TypeAnyLayer)
            Held<kesp::ledra::AbstractLayer>(object);
        else if (!properties)
            DataUtilities::ObjectID(type, object);
        // The manager may be null here, for kinds that have none, so a visitor must test it before
        // use.
        visitor(static_cast<DataType>(type), object, properties);
    }
    // Runs after the visitor has returned, so a parent is seen before its children, and the
    // children are read from the object as the visitor left it.
    WalkChildren(type, object, visitor);
}

// Visits what lies below the object but not the object itself. A holder with a null pointer has no
// children, while one of another type throws boost::bad_any_cast for the kinds handled here. Kinds
// without a case, among them TypeAnyLayer, TypeAnyEffect and the camera, light and point layers,
// end the walk.
void ObjectWalk::WalkChildren(int type, const boost::any& object, const DataUtilities::ChildVisitor& visitor)
{
    using namespace kesp::ledra;
    switch (type) {
    case TypeVisualClip:
    case TypeAudioClip: {
        // Visual and audio clips are both held as pointers to AbstractSequenceObject, so one case
        // serves the two.
        const auto clip = Held<AbstractSequenceObject>(object);
        if (!clip)
            break;
        Children(TypeAnyEffect, clip->Dazezov(), visitor);
        break;
    }
    case TypeAssetLayer:
    case TypeGradeLayer:
    case TypeEffect3DLayer:
    case TypeTextLayer:
    case TypeModel3DLayer:
        if (const auto layer = Held<AbstractLayer>(object))
            WalkLayerChildren(type, *layer, visitor);
        break;
    case TypeEffect3D:
        if (const auto effect = Held<Abstract3DEffect>(object))
            WalkEffect3D(effect, visitor);
        break;
    case TypeModel3DTransformNode:
        // Child nodes come back here under the same kind, so the whole node tree is covered by
        // recursion. The nodes must not form a cycle, as the walk ends only at nodes without
        // children.
        if (const auto node = Held<Model3DTransformNode>(object))
            Children(TypeModel3DTransformNode, node->ChildNodes(), visitor);
        break;
    case TypeEmitter: {
        const auto emitter = Held<pyxa::RootEmitterSystem>(object);
        if (!emitter)
            break;
        // Shape and trajectory come first, then the particle systems, then the mobile emitters. An
        // emitter with both parts and two particle systems, each with a texture and its frame
        // strategy, gives nine visits: emitter, shape, trajectory, then twice system, texture and
        // frame.
        EmitterParts(*emitter, visitor);
        Children(TypeParticleSystem, emitter->ParticleSystems(), visitor);
        Children(TypeMobileEmitter, emitter->FreeEmitterSystems(), visitor);
        break;
    }
    case TypeParticleSystem:
        if (const auto system = Held<pyxa::ParticleSystem>(object))
            Child(TypeParticleTexture, system->Texture(), visitor);
        break;
    case TypeDeflector:
        if (const auto deflector = Held<pyxa::Deflector>(object))
            Child(TypeDeflectorShape, deflector->Shape(), visitor);
        break;
    case TypeForce: {
        const auto force = Held<pyxa::Force>(object);
        if (!force)
            break;
        Child(TypeForceShape, force->Shape(), visitor);
        Child(TypeForceType, force->Strategy(), visitor);
        break;
    }
    case TypeParticleTexture:
        // Textures arrive here from particle systems, mobile emitters and muzzle flashes alike, so
        // the frame strategy is reported right after its texture in all three.
        if (const auto texture = Held<pyxa::ParticleTexture>(object))
            Child(TypeTextureFrame, texture->FrameStrategy(), visitor);
        break;
    case TypeMobileEmitter: {
        const auto emitter = Held<pyxa::FreeEmitterSystem>(object);
        if (!emitter)
            break;
        EmitterParts(*emitter, visitor);
        // Unlike a root emitter, a mobile emitter has a texture of its own, which is visited
        // before its particle systems and the textures they hold.
        Child(TypeParticleTexture, emitter->Texture(), visitor);
        Children(TypeParticleSystem, emitter->ParticleSystems(), visitor);
        break;
    }
    default: break;
    }
}

} // namespace kesp::ui::common
