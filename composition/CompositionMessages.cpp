// The composition model's handling of insertions and removals: caching before the observers
// see an insertion and announcing the inserted object's children after them; announcing a
// removed object's children before the observers see it and uncaching it after them.

#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/MessageCascade.h"
#include "common/MoveMsg.h"
#include "common/PropertyChangeMsg.h"
#include "common/RemoveMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "common/settings/KespUserPref.h"
#include "composition/CompositionModelPrivate.h"
#include "composition/RowStates.h"
#include "engines/ledra/effects/Abstract3DEffect.h"
#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/effects/Curves2DInstanceData.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/model3d/Model3DMaterialOverride.h"
#include "engines/ledra/model3d/Model3DTransformNode.h"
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

#include <QTimer>
#include <QUndoStack>

#include <vector>

namespace kesp::ui::composition {

using namespace common;

namespace {

template <typename List>
auto Items(const List& list)
{
    // The cascades work on a copy without nulls. Notifying may change the project's list, and
    // iterating that list directly would then be invalid. Positions counted over the result skip
    // the null entries.
    std::vector<typename List::value_type> items;
    for (const auto& item : list)
        if (item)
            items.push_back(item);
    return items;
}

// A range test: it holds only as long as the layer kinds lie side by side in the enumeration with
// no other kind among them. A new layer kind has to be placed between these two ends. The same
// goes for the effect kinds below.
bool IsLayerKind(int kind) { return kind >= TypeAssetLayer && kind <= TypeModel3DLayer; }
bool IsEffectKind(int kind) { return kind >= TypeVisualEffect && kind <= TypeBehaviorEffect; }

// The texture of a particle system, mobile emitter or muzzle flash, then its frame strategy.
void InsertTexture(MessageCascade& cascade, const std::shared_ptr<pyxa::ParticleTexture>& texture,
                   const qvtl::QvID& owner)
{
    if (!texture)
        return;
    // The texture must come first: when the frame strategy is inserted, BeforeNotify looks up its
    // texture in the texture cache by this ID.
    cascade.Insert(TypeParticleTexture, texture, owner, 0);
    cascade.Insert(TypeTextureFrame, texture->FrameStrategy(), texture->ID(), 2);
}

// The curves of a Curves effect; null for any other effect.
std::shared_ptr<ledra::Curves2DInstanceData> CurvesOf(const boost::any& object)
{
    const auto effect = Held<ledra::EffectInstance>(object);
    // The plug-in ID is checked before the instance data is touched. The cast still gives null if
    // the data is of another class, and callers treat that like an effect without curves.
    if (!effect || effect->PluginID() != ledra::BuiltIn2DPluginQvID::Curves2DPluginID)
        return nullptr;
    return std::dynamic_pointer_cast<ledra::Curves2DInstanceData>(effect->EffectInstanceData());
}

void RemoveFrameThenTexture(MessageCascade& cascade, const std::shared_ptr<pyxa::ParticleTexture>& texture,
                            const qvtl::QvID& owner)
{
    if (!texture)
        return;
    // The reverse of InsertTexture: the frame strategy goes while its texture is still cached.
    cascade.Remove(TypeTextureFrame, texture->FrameStrategy(), texture->ID(), 2);
    cascade.Remove(TypeParticleTexture, texture, owner, 0);
}

} // namespace

// Called at the start of BeforeNotify for all messages. The first message of a step opens the
// batch, later ones return at the first test, and CloseRowBatch ends it when the step is done.
// Without a document, or with no step to attach to, rows change one by one.
void CompositionModel::OpenRowBatch()
{
    if (d->rowBatchOpen)
        return;
    const auto document = Document();
    if (!document)
        return;
    // The call object is made once and armed again for later steps. It is owned by this model's
    // private part, so the captured `this` goes with it.
    if (!d->rowBatchEnd)
        d->rowBatchEnd = std::make_unique<common::StepEndCall>([this] { CloseRowBatch(); }, nullptr);
    // Arming comes before opening: a batch that nothing will close would hold back the tree's
    // changes for good.
    if (!d->rowBatchEnd->ArmFor(document->CommandProcessor()))
        return;
    d->rowBatchOpen = true;
    ++d->rowStep;
    // Every row the step builds asks whether to open it: the settings are read once for the
    // step, not once per object (a step that copies many layers builds thousands of rows), and
    // only when a row asks (an edit of a value builds none).
    if (d->autoExpandDuringReset < 0)
        d->batchHoldsExpansion = true;
    // The batch notes whether the expansion setting was still unread, shown by a negative value,
    // when it opened. Only then is it the batch's business to forget the setting at the end.
    PropertyTreeModel().BeginBatch();
}

// Runs at the end of the step. The test makes a call without an open batch harmless, so EndBatch
// stays paired with BeginBatch.
void CompositionModel::CloseRowBatch()
{
    if (!d->rowBatchOpen)
        return;
    // The flag drops before EndBatch, so code reached from there does not take the old batch for
    // an open one.
    d->rowBatchOpen = false;
    // Back to -1 means unread, so the next step reads the settings afresh and a change of the
    // preference takes effect. A value that someone else already held when the batch opened is
    // left alone.
    if (d->batchHoldsExpansion) {
        d->batchHoldsExpansion = false;
        d->autoExpandDuringReset = -1;
    }
    PropertyTreeModel().EndBatch();
}

// The first half of a notification, ahead of the observers. Insertions are cached here so that
// observers can look the object up; removals send the children away first; moves and field changes
// bring the rows up to date. AfterNotify does the rest once the observers are done.
void CompositionModel::BeforeNotify(const Message& message)
{
    // Comes before everything else, so that all rows built or removed on behalf of this message
    // fall into the batch.
    OpenRowBatch();
    if (message.Type() == MsgSelectionChanged) {
        // The selection is combined with the previous one first, so that the base class and
        // every observer see the combined selection. Notify hands its own message here.
        CombineSelection(const_cast<SelectionChangedMsg&>(static_cast<const SelectionChangedMsg&>(message)));
        TimelineModel::BeforeNotify(message);
        return;
    }
    // The base class goes first here as in AfterNotify, so the code below works on top of what it
    // has done.
    TimelineModel::BeforeNotify(message);
    switch (message.Type()) {
    case MsgInsert: {
        const auto& insert = static_cast<const InsertMsg&>(message);
        // The kind tells which type the object is held as; the two must agree for Held to deliver
        // the object.
        const int kind = insert.type;
        const boost::any& object = insert.object;
        Private& p = *d;
        // All layer kinds are cached alike as AbstractLayer, so they are dealt with before the
        // switch. Their children are not looked at yet: InsertChildren announces them from
        // AfterNotify.
        if (IsLayerKind(kind)) {
            // A new camera may become the active one.
            if (kind == TypeCameraLayer)
                p.activeCameraDirty = true;
            p.CacheLayer(Held<ledra::AbstractLayer>(object), static_cast<int>(insert.index));
            return;
        }
        switch (kind) {
        // The parent is looked up by its ID and therefore has to be known already. That is why
        // InsertChildren announces a parent before its children.
        case TypeMask:
            p.CacheMask(Held<ledra::Mask>(object), ObjectAs<ledra::AbstractLayer>(insert.parentId, TypeNone),
                        static_cast<int>(insert.index));
            break;
        case TypePathPoint: p.CachePathPoint(Held<ledra::PathPoint>(object)); break;
        case TypeMotionPath: p.CacheMotionPath(Held<ledra::MotionPath>(object)); break;
        // The parent of an emitter, deflector or force is the 3D effect. It has no insertion
        // message of its own: InsertEffect3D puts it into the cache before it announces these
        // children.
        case TypeEmitter:
            p.CacheRootEmitter(Held<pyxa::RootEmitterSystem>(object),
                               ObjectAs<ledra::Abstract3DEffect>(insert.parentId, TypeEffect3D),
                               static_cast<int>(insert.index));
            break;
        case TypeEmitterShape:
        case TypeEmitterTrajectory:
        case TypeParticleSystem: {
            // Shapes, trajectories and particle systems occur under root emitters and under mobile
            // ones, and the message gives only the parent's ID. The kind of the parent's row tells
            // them apart; without a row the parent is taken for a mobile emitter.
            const auto parentRow = Rows().FindByID(insert.parentId);
            const bool underRoot = parentRow && parentRow->Kind() == TypeEmitter;
            // The parent is looked up as the kind its row names, so a wrong parent fails here.
            if (underRoot)
                ObjectAs<pyxa::RootEmitterSystem>(insert.parentId, TypeNone);
            else
                ObjectAs<pyxa::FreeEmitterSystem>(insert.parentId, TypeNone);
            if (kind == TypeEmitterShape)
                p.CacheEmitterShape(Held<pyxa::EmitterShape>(object), insert.parentId);
            else if (kind == TypeEmitterTrajectory)
                p.CacheDirectionStrategy(Held<pyxa::DirectionStrategy>(object), insert.parentId);
            else
                p.CacheParticleSystem(Held<pyxa::ParticleSystem>(object), insert.parentId, underRoot,
                                      static_cast<int>(insert.index));
            break;
        }
        case TypeDeflector:
            p.CacheDeflector(Held<pyxa::Deflector>(object),
                             ObjectAs<ledra::Abstract3DEffect>(insert.parentId, TypeEffect3D),
                             static_cast<int>(insert.index));
            break;
        case TypeForce:
            p.CacheForce(Held<pyxa::Force>(object), ObjectAs<ledra::Abstract3DEffect>(insert.parentId, TypeEffect3D),
                         static_cast<int>(insert.index));
            break;
        case TypeParticleTexture: p.CacheParticleTexture(Held<pyxa::ParticleTexture>(object)); break;
        case TypeTextureFrame:
            // The parent is read from the texture cache directly, which InsertTexture has filled
            // just before by sending the texture first.
            p.CacheFrameStrategy(Held<pyxa::FrameStrategy>(object), CachedAt(p.particleTextureCache, insert.parentId));
            break;
        case TypeMobileEmitter:
            p.CacheFreeEmitter(Held<pyxa::FreeEmitterSystem>(object),
                               ObjectAs<pyxa::RootEmitterSystem>(insert.parentId, TypeNone),
                               static_cast<int>(insert.index));
            break;
        case TypeDeflectorShape:
            p.CacheDeflectorShape(Held<pyxa::DeflectorShape>(object),
                                  ObjectAs<pyxa::Deflector>(insert.parentId, TypeNone));
            break;
        case TypeForceShape:
            p.CacheForceShape(Held<pyxa::ForceShape>(object), ObjectAs<pyxa::Force>(insert.parentId, TypeNone));
            break;
        case TypeForceType:
            p.CacheForceStrategy(Held<pyxa::ForceStrategy>(object), ObjectAs<pyxa::Force>(insert.parentId, TypeNone));
            break;
        case TypeVisualEffect:
        case TypeAudioEffect:
        case TypeAnyEffect:
        case TypeGeometryEffect:
        case TypeBehaviorEffect: {
            const auto effect = Held<ledra::EffectInstance>(object);
            p.CacheEffectInstance(effect, ObjectAs<ledra::AbstractLayer>(insert.parentId, TypeNone),
                                  static_cast<int>(insert.index));
            break;
        }
        // A scope effect belongs to no layer, hence the null parent and the fixed position.
        case TypeScopeEffect: p.CacheEffectInstance(Held<ledra::EffectInstance>(object), nullptr, 0); break;
        case TypeTracker:
            p.CacheTracker(Held<ledra::Tracker>(object), ObjectAs<ledra::AbstractLayer>(insert.parentId, TypeNone),
                           static_cast<int>(insert.index));
            break;
        case TypeTrackingPoint:
            // Asked by kind: a tracker kept without a row is found in its cache all the same.
            p.CacheTrackingPoint(Held<ledra::TrackingPoint>(object),
                                 ObjectAs<ledra::Tracker>(insert.parentId, TypeTracker));
            break;
        case TypeModel3DInstance:
            p.CacheModelInstance(Held<ledra::Model3DAssetInstance>(object), insert.parentId,
                                 static_cast<int>(insert.index));
            break;
        // Transform nodes, animations and material overrides have the model instance as their
        // parent in the message, even a node that lies below another node. InsertChildren passes
        // the instance's ID for this reason.
        case TypeModel3DTransformNode:
            p.CacheModelTransformNode(Held<ledra::Model3DTransformNode>(object),
                                      CachedAt(p.modelInstanceCache, insert.parentId), static_cast<int>(insert.index));
            break;
        case TypeModel3DAnimationInstance:
            p.CacheModelAnimationInstance(Held<ledra::Model3DAnimationAssetInstance>(object),
                                          CachedAt(p.modelInstanceCache, insert.parentId),
                                          static_cast<int>(insert.index));
            break;
        case TypeModel3DMaterialOverride:
            p.CacheMaterialOverride(Held<ledra::Model3DMaterialOverride>(object),
                                    CachedAt(p.modelInstanceCache, insert.parentId), static_cast<int>(insert.index));
            break;
        default: break;
        }
        return;
    }
    case MsgRemove: {
        const auto& remove = static_cast<const RemoveMsg&>(message);
        // A layer's row leaves the tree before the objects below the layer go: the views hear
        // of one removed row, not of one per mask, effect and tracker row under it. The row
        // stays in the index until the layer itself is uncached.
        if (IsLayerKind(remove.type))
            if (const auto row = Rows().FindByID(Held<ledra::AbstractLayer>(remove.object)->ID())) {
                // The local shared pointer keeps the row alive after it has left the tree, so it
                // can be handed on to KeepRemovedLayerRow.
                PropertyTreeModel().RemoveItem(row);
                d->KeepRemovedLayerRow(remove.type, row);
            }
        // The children's removals are complete before the observers hear of this one. Since a
        // child's removal passes through here as well, the deepest objects go first, while their
        // parents are still cached.
        RemoveChildren(remove.type, remove.object);
        return;
    }
    case MsgMove: MoveRow(static_cast<const MoveMsg&>(message)); return;
    case MsgFieldChange: FieldChangedBefore(static_cast<const FieldChangeMsg&>(message)); return;
    default: return;
    }
}

// The second half of a notification, after the observers. An inserted object is now known to
// everyone, so its children can follow; a removed one is needed by no observer any more, so it can
// leave the cache.
void CompositionModel::AfterNotify(const Message& message)
{
    TimelineModel::AfterNotify(message);
    switch (message.Type()) {
    case MsgInsert: {
        const auto& insert = static_cast<const InsertMsg&>(message);
        // The children go out as messages of their own and come back here, which carries the
        // insertion downwards: a mask announces its path, and the path announces its points.
        InsertChildren(insert.type, insert.object);
        break;
    }
    case MsgRemove: {
        const auto& remove = static_cast<const RemoveMsg&>(message);
        // Only now, because an observer may still look up the removed object by its ID while it
        // handles the message.
        Uncache(remove.type, remove.object);
        break;
    }
    case MsgFieldChange: FieldChangedAfter(static_cast<const FieldChangeMsg&>(message)); break;
    case MsgPropertyChange: PropertyChangedAfter(static_cast<const PropertyChangeMsg&>(message)); break;
    default: break;
    }
}

// Announces the direct children of an object that has just been cached. Children lower down follow
// from the children's own messages, so a case must not list them, or they would be inserted twice.
// Kinds without a case have nothing to announce.
void CompositionModel::InsertChildren(int kind, const boost::any& object)
{
    MessageCascade cascade(*this);
    if (IsLayerKind(kind)) {
        const auto layer = Held<ledra::AbstractLayer>(object);
        const qvtl::QvID id = layer->ID();
        cascade.KeyFramesInserted(kind, object);
        cascade.InsertEffects(Items(layer->BehaviorDazezov()), id);
        cascade.InsertEffects(Items(layer->GeometryDazezov()), id, TypeGeometryEffect);
        cascade.InsertAll(TypeTracker, Items(layer->Trackers()), id);
        cascade.InsertAll(TypeMask, Items(layer->Masks()), id);
        // The casts here rely on the kind alone: the message's kind must match the real class of
        // the layer, as static_pointer_cast does not check it.
        if (kind == TypeEffect3DLayer)
            InsertEffect3D(std::static_pointer_cast<ledra::Effect3DLayer>(layer)->Effect());
        if (kind == TypeModel3DLayer)
            cascade.InsertAll(TypeModel3DInstance,
                              Items(std::static_pointer_cast<ledra::Model3DLayer>(layer)->Model3DAssetInstances()), id);
        cascade.InsertEffects(Items(layer->Dazezov()), id);
        // A layer inserted as locked gets the message that locking it would send, and
        // FieldChangedBefore then disables its row and all rows below. It has to come last: rows
        // added after it would stay enabled.
        if (layer->IsLocked()) {
            FieldChangeMsg locked;
            locked.type = kind;
            locked.id = id;
            locked.object = object;
            locked.field = 3003;
            locked.marker = 1;
            Notify(locked);
        }
        return;
    }
    switch (kind) {
    // The mask has key frames of its own; the points of its path are left to the path's own case.
    case TypeMask: {
        const auto mask = Held<ledra::Mask>(object);
        cascade.KeyFramesInserted(kind, object);
        cascade.Insert(TypeMotionPath, mask->Path(), mask->ID(), 0);
        break;
    }
    // These kinds end the chain: besides their key frames they have nothing to announce.
    case TypePathPoint:
    case TypeEmitterShape:
    case TypeEmitterTrajectory:
    case TypeTextureFrame:
    case TypeDeflectorShape:
    case TypeForceShape:
    case TypeForceType:
    case TypeTrackingPoint:
    case TypeModel3DTransformNode: cascade.KeyFramesInserted(kind, object); break;
    // A path has no key frames of its own to announce; they belong to its points.
    case TypeMotionPath: {
        const auto path = Held<ledra::MotionPath>(object);
        cascade.InsertAll(TypePathPoint, Items(path->Points()), path->ID());
        break;
    }
    // Shape and trajectory come before the particle systems and mobile emitters. RemoveChildren
    // takes the same objects away in the opposite order, so the two cases should be changed
    // together.
    case TypeEmitter: {
        const auto emitter = Held<pyxa::RootEmitterSystem>(object);
        cascade.KeyFramesInserted(kind, object);
        cascade.Insert(TypeEmitterShape, emitter->Shape(), emitter->ID(), 0);
        cascade.Insert(TypeEmitterTrajectory, emitter->DirectionStrategy(), emitter->ID(), 0);
        cascade.InsertAll(TypeParticleSystem, Items(emitter->ParticleSystems()), emitter->ID());
        cascade.InsertAll(TypeMobileEmitter, Items(emitter->FreeEmitterSystems()), emitter->ID());
        break;
    }
    case TypeParticleSystem: {
        const auto system = Held<pyxa::ParticleSystem>(object);
        cascade.KeyFramesInserted(kind, object);
        InsertTexture(cascade, system->Texture(), system->ID());
        break;
    }
    case TypeDeflector: {
        const auto deflector = Held<pyxa::Deflector>(object);
        cascade.KeyFramesInserted(kind, object);
        cascade.Insert(TypeDeflectorShape, deflector->Shape(), deflector->ID(), 0);
        break;
    }
    case TypeForce: {
        const auto force = Held<pyxa::Force>(object);
        cascade.KeyFramesInserted(kind, object);
        cascade.Insert(TypeForceShape, force->Shape(), force->ID(), 0);
        cascade.Insert(TypeForceType, force->Strategy(), force->ID(), 0);
        break;
    }
    // The frame strategy is not announced from here, because InsertTexture sends it right after
    // the texture; a second message would insert it again.
    case TypeParticleTexture: cascade.KeyFramesInserted(TypeParticleTexture, object); break;
    // Built like a root emitter, except that it has a texture of its own and no further mobile
    // emitters below it.
    case TypeMobileEmitter: {
        const auto emitter = Held<pyxa::FreeEmitterSystem>(object);
        cascade.KeyFramesInserted(kind, object);
        cascade.Insert(TypeEmitterShape, emitter->Shape(), emitter->ID(), 0);
        cascade.Insert(TypeEmitterTrajectory, emitter->DirectionStrategy(), emitter->ID(), 0);
        InsertTexture(cascade, emitter->Texture(), emitter->ID());
        cascade.InsertAll(TypeParticleSystem, Items(emitter->ParticleSystems()), emitter->ID());
        break;
    }
    case TypeVisualEffect:
    case TypeAudioEffect:
    case TypeGeometryEffect:
    case TypeBehaviorEffect:
        cascade.KeyFramesInserted(kind, object);
        // Only a Curves effect gets past this test. Its curves are sent as motion paths, with the
        // number of the curve as position, and the path case then adds their points.
        if (const auto curves = CurvesOf(object))
            for (int number = 0; number < ledra::Curves2DInstanceData::CurveCount; ++number)
                cascade.Insert(TypeMotionPath, curves->CurvePath(number), Held<ledra::EffectInstance>(object)->ID(),
                               std::size_t(number));
        break;
    // Both points are announced whatever the tracker's type. FieldChangedAfter shows or hides the
    // second one when the type changes, so its rows have to exist even while it is hidden.
    case TypeTracker: {
        const auto tracker = Held<ledra::Tracker>(object);
        cascade.Insert(TypeTrackingPoint, tracker->PrimaryTrackingPoint(), tracker->ID(), 0);
        cascade.Insert(TypeTrackingPoint, tracker->SecondaryTrackingPoint(), tracker->ID(), 1);
        break;
    }
    case TypeModel3DInstance: {
        const auto instance = Held<ledra::Model3DAssetInstance>(object);
        const qvtl::QvID id = instance->ID();
        cascade.InsertAll(TypeModel3DMaterialOverride, Items(instance->OverriddenModel3DMaterialList()), id);
        cascade.InsertAll(TypeModel3DAnimationInstance, Items(instance->AnimationInstances()), id);
        // The root node takes position 0 and its direct children follow from 1: with two children
        // the positions are 0, 1 and 2. All of them name the instance as parent, because
        // BeforeNotify looks the parent up among the model instances.
        if (const auto& root = instance->TransformNode()) {
            cascade.Insert(TypeModel3DTransformNode, root, id, 0);
            const auto children = Items(root->ChildNodes());
            for (std::size_t i = 0; i < children.size(); ++i)
                cascade.Insert(TypeModel3DTransformNode, children[i], id, i + 1);
        }
        break;
    }
    case TypeModel3DAnimationInstance:
        cascade.KeyFramesInserted(kind, object);
        // The fresh rows get the state that fits the animation's settings; PropertyChangedAfter
        // calls the same function when "customPlayback" changes later.
        UpdateAnimationInstanceItems(Held<ledra::Model3DAnimationAssetInstance>(object), Rows(), nullptr);
        break;
    default: break;
    }
}

// Stands in for the insertion message that a 3D effect does not get: it caches the effect, then
// announces its key frames and children. Reached from the insertion of an effect layer; a layer
// without an effect needs nothing.
void CompositionModel::InsertEffect3D(const std::shared_ptr<ledra::Abstract3DEffect>& effect)
{
    if (!effect)
        return;
    // emplace leaves an existing entry alone and reports it. A second insertion of the same effect
    // therefore stops here instead of announcing its children twice. Uncache drops the entry
    // together with the layer.
    if (!d->effect3DCache.emplace(effect->ID(), effect).second)
        throw std::runtime_error("Effect3D is already cached");
    MessageCascade cascade(*this);
    cascade.KeyFramesInserted(TypeEffect3D, effect);
    // The type ID picks the branch and the cast confirms the class. An effect of another type, or
    // one whose class does not fit its ID, gets its key frames announced and no children.
    if (effect->TypeID() == pyxa::EffectGUID::Particle3DEffect) {
        if (const auto particles = std::dynamic_pointer_cast<pyxa::Particle3DEffect>(effect)) {
            // The effect's ID is the parent of all three lists, and BeforeNotify finds the effect
            // under it thanks to the entry made above.
            cascade.InsertAll(TypeEmitter, Items(particles->RootEmitterSystems()), effect->ID());
            cascade.InsertAll(TypeDeflector, Items(particles->Deflectors()), effect->ID());
            cascade.InsertAll(TypeForce, Items(particles->Forces()), effect->ID());
        }
    } else if (effect->TypeID() == pyxa::EffectGUID::MuzzleFlash3DEffect) {
        if (const auto flash = std::dynamic_pointer_cast<pyxa::MuzzleFlash3DEffect>(effect))
            InsertTexture(cascade, flash->Texture(), effect->ID());
    }
}

// The counterpart of InsertChildren, run before the observers see the removal of the object
// itself. The object and its lists are still intact here, so the children can be read from it.
// Their messages pass through BeforeNotify and AfterNotify, which uncaches them.
void CompositionModel::RemoveChildren(int kind, const boost::any& object)
{
    MessageCascade cascade(*this);
    if (IsLayerKind(kind)) {
        // The removed camera may have been the active one.
        if (kind == TypeCameraLayer)
            d->activeCameraDirty = true;
        const auto layer = Held<ledra::AbstractLayer>(object);
        const qvtl::QvID id = layer->ID();
        cascade.RemoveEffects(Items(layer->BehaviorDazezov()), id, TypeBehaviorEffect);
        cascade.RemoveEffects(Items(layer->GeometryDazezov()), id, TypeGeometryEffect);
        cascade.RemoveEffects(Items(layer->Dazezov()), id);
        cascade.RemoveAll(TypeTracker, Items(layer->Trackers()), id);
        cascade.RemoveAll(TypeMask, Items(layer->Masks()), id);
        if (kind == TypeEffect3DLayer) {
            // The 3D effect gets no removal message, so its key frames and children are sent from
            // here. The effect itself stays cached until Uncache handles the layer, so its
            // children can still find it while they go.
            if (const auto& effect = std::static_pointer_cast<ledra::Effect3DLayer>(layer)->Effect()) {
                cascade.KeyFramesRemoved(TypeEffect3D, effect);
                if (effect->TypeID() == pyxa::EffectGUID::Particle3DEffect) {
                    if (const auto particles = std::dynamic_pointer_cast<pyxa::Particle3DEffect>(effect)) {
                        // The reverse of the order in InsertEffect3D: forces, deflectors, then
                        // emitters.
                        cascade.RemoveAll(TypeForce, Items(particles->Forces()), effect->ID());
                        cascade.RemoveAll(TypeDeflector, Items(particles->Deflectors()), effect->ID());
                        cascade.RemoveAll(TypeEmitter, Items(particles->RootEmitterSystems()), effect->ID());
                    }
                } else if (effect->TypeID() == pyxa::EffectGUID::MuzzleFlash3DEffect) {
                    if (const auto flash = std::dynamic_pointer_cast<pyxa::MuzzleFlash3DEffect>(effect)) {
                        // A muzzle flash goes texture first, then its frame strategy.
                        if (const auto& texture = flash->Texture()) {
                            cascade.Remove(TypeParticleTexture, texture, effect->ID(), 0);
                            cascade.Remove(TypeTextureFrame, texture->FrameStrategy(), texture->ID(), 2);
                        }
                    }
                }
            }
        }
        if (kind == TypeModel3DLayer)
            cascade.RemoveAll(TypeModel3DInstance,
                              Items(std::static_pointer_cast<ledra::Model3DLayer>(layer)->Model3DAssetInstances()), id);
        // The layer's own key frames go last, after all its children; the cases below send the
        // object's key frames first.
        cascade.KeyFramesRemoved(kind, object);
        return;
    }
    switch (kind) {
    case TypeMask: {
        const auto mask = Held<ledra::Mask>(object);
        cascade.KeyFramesRemoved(kind, object);
        cascade.Remove(TypeMotionPath, mask->Path(), mask->ID(), 0);
        break;
    }
    // Nothing hangs below these as far as messages go. A texture's frame strategy is removed by
    // the texture's owner, which keeps it from being removed twice.
    case TypePathPoint:
    case TypeEmitterShape:
    case TypeEmitterTrajectory:
    case TypeParticleTexture:
    case TypeTextureFrame:
    case TypeDeflectorShape:
    case TypeForceShape:
    case TypeForceType:
    case TypeTrackingPoint:
    case TypeModel3DTransformNode:
    case TypeModel3DAnimationInstance: cascade.KeyFramesRemoved(kind, object); break;
    case TypeMotionPath: {
        const auto path = Held<ledra::MotionPath>(object);
        cascade.RemoveAll(TypePathPoint, Items(path->Points()), path->ID());
        break;
    }
    // The opposite order of the insertion: mobile emitters, particle systems, trajectory, shape.
    // The mobile emitters in turn send away their own systems, texture and shape before they are
    // uncached.
    case TypeEmitter: {
        const auto emitter = Held<pyxa::RootEmitterSystem>(object);
        cascade.KeyFramesRemoved(kind, object);
        cascade.RemoveAll(TypeMobileEmitter, Items(emitter->FreeEmitterSystems()), emitter->ID());
        cascade.RemoveAll(TypeParticleSystem, Items(emitter->ParticleSystems()), emitter->ID());
        cascade.Remove(TypeEmitterTrajectory, emitter->DirectionStrategy(), emitter->ID(), 0);
        cascade.Remove(TypeEmitterShape, emitter->Shape(), emitter->ID(), 0);
        break;
    }
    case TypeParticleSystem: {
        const auto system = Held<pyxa::ParticleSystem>(object);
        cascade.KeyFramesRemoved(kind, object);
        RemoveFrameThenTexture(cascade, system->Texture(), system->ID());
        break;
    }
    case TypeDeflector: {
        const auto deflector = Held<pyxa::Deflector>(object);
        cascade.KeyFramesRemoved(kind, object);
        cascade.Remove(TypeDeflectorShape, deflector->Shape(), deflector->ID(), 0);
        break;
    }
    case TypeForce: {
        const auto force = Held<pyxa::Force>(object);
        cascade.KeyFramesRemoved(kind, object);
        cascade.Remove(TypeForceType, force->Strategy(), force->ID(), 0);
        cascade.Remove(TypeForceShape, force->Shape(), force->ID(), 0);
        break;
    }
    // Again the insertion backwards, with the frame strategy ahead of the texture.
    case TypeMobileEmitter: {
        const auto emitter = Held<pyxa::FreeEmitterSystem>(object);
        cascade.KeyFramesRemoved(kind, object);
        cascade.RemoveAll(TypeParticleSystem, Items(emitter->ParticleSystems()), emitter->ID());
        RemoveFrameThenTexture(cascade, emitter->Texture(), emitter->ID());
        cascade.Remove(TypeEmitterTrajectory, emitter->DirectionStrategy(), emitter->ID(), 0);
        cascade.Remove(TypeEmitterShape, emitter->Shape(), emitter->ID(), 0);
        break;
    }
    case TypeVisualEffect:
    case TypeAudioEffect:
    case TypeAnyEffect:
    case TypeGeometryEffect:
    case TypeBehaviorEffect:
        cascade.KeyFramesRemoved(kind, object);
        // The loop tests the number and then lowers it, so the body sees the last curve first and
        // number 0 last: a count of 3 would give 2, 1, 0. The positions are the ones the curves
        // were inserted with.
        if (const auto curves = CurvesOf(object))
            for (int number = ledra::Curves2DInstanceData::CurveCount; number-- > 0;)
                cascade.Remove(TypeMotionPath, curves->CurvePath(number), Held<ledra::EffectInstance>(object)->ID(),
                               std::size_t(number));
        break;
    case TypeTracker: {
        const auto tracker = Held<ledra::Tracker>(object);
        // The second point goes first, so the first one still holds position 0 when its turn
        // comes.
        cascade.Remove(TypeTrackingPoint, tracker->SecondaryTrackingPoint(), tracker->ID(), 1);
        cascade.Remove(TypeTrackingPoint, tracker->PrimaryTrackingPoint(), tracker->ID(), 0);
        break;
    }
    case TypeModel3DInstance: {
        const auto instance = Held<ledra::Model3DAssetInstance>(object);
        const qvtl::QvID id = instance->ID();
        // The nodes go from the last child to the root, with the positions of the insertion: two
        // children give 2, 1 and then 0. Removing from the end leaves the positions of the
        // remaining nodes valid.
        if (const auto& root = instance->TransformNode()) {
            const auto children = Items(root->ChildNodes());
            // The index is unsigned, so it is compared before it is lowered; a test for i >= 0
            // would never end. With no children the body is not entered.
            for (std::size_t i = children.size(); i-- > 0;)
                cascade.Remove(TypeModel3DTransformNode, children[i], id, i + 1);
            cascade.Remove(TypeModel3DTransformNode, root, id, 0);
        }
        cascade.RemoveAll(TypeModel3DAnimationInstance, Items(instance->AnimationInstances()), id);
        cascade.RemoveAll(TypeModel3DMaterialOverride, Items(instance->OverriddenModel3DMaterialList()), id);
        break;
    }
    default: break;
    }
}

// Drops one object from its cache after the observers are done with it. Children need no attention
// here, since RemoveChildren has already sent them through the same path. An entry left behind
// would keep being found by its ID after the removal.
void CompositionModel::Uncache(int kind, const boost::any& object)
{
    Private& p = *d;
    if (IsLayerKind(kind)) {
        const auto layer = Held<ledra::AbstractLayer>(object);
        p.Uncache(layer->ID(), p.layerCache);
        // The 3D effect was cached by InsertEffect3D without a message, so no message removes it
        // and it has to leave with its layer. Otherwise inserting the layer again, for example by
        // an undo, would throw there.
        if (kind == TypeEffect3DLayer)
            if (const auto& effect = std::static_pointer_cast<ledra::Effect3DLayer>(layer)->Effect())
                p.Uncache(effect->ID(), p.effect3DCache);
        return;
    }
    // The effect kinds share one function and are handled ahead of the switch, as the layers are.
    if (IsEffectKind(kind)) {
        p.UncacheEffectInstance(Held<ledra::EffectInstance>(object));
        return;
    }
    switch (kind) {
    // Masks, paths, path points and textures are dropped through functions of their own; the other
    // kinds below only need their ID taken out of one cache.
    case TypeMask: p.UncacheMask(Held<ledra::Mask>(object)->ID()); break;
    case TypePathPoint: p.UncachePathPoint(Held<ledra::PathPoint>(object)->ID()); break;
    case TypeMotionPath: p.UncacheMotionPath(Held<ledra::MotionPath>(object)->ID()); break;
    // The type given to Held and the cache have to belong to the same kind, and both must match
    // what BeforeNotify used when it cached the object.
    case TypeEmitter: p.Uncache(Held<pyxa::RootEmitterSystem>(object)->ID(), p.rootEmitterCache); break;
    case TypeEmitterShape: p.Uncache(Held<pyxa::EmitterShape>(object)->ID(), p.emitterShapeCache); break;
    case TypeEmitterTrajectory: p.Uncache(Held<pyxa::DirectionStrategy>(object)->ID(), p.directionStrategyCache); break;
    case TypeParticleSystem: p.Uncache(Held<pyxa::ParticleSystem>(object)->ID(), p.particleSystemCache); break;
    case TypeDeflector: p.Uncache(Held<pyxa::Deflector>(object)->ID(), p.deflectorCache); break;
    case TypeForce: p.Uncache(Held<pyxa::Force>(object)->ID(), p.forceCache); break;
    case TypeParticleTexture: p.UncacheParticleTexture(Held<pyxa::ParticleTexture>(object)->ID()); break;
    case TypeTextureFrame: p.Uncache(Held<pyxa::FrameStrategy>(object)->ID(), p.frameStrategyCache); break;
    case TypeMobileEmitter: p.Uncache(Held<pyxa::FreeEmitterSystem>(object)->ID(), p.freeEmitterCache); break;
    case TypeDeflectorShape: p.Uncache(Held<pyxa::DeflectorShape>(object)->ID(), p.deflectorShapeCache); break;
    case TypeForceShape: p.Uncache(Held<pyxa::ForceShape>(object)->ID(), p.forceShapeCache); break;
    case TypeForceType: p.Uncache(Held<pyxa::ForceStrategy>(object)->ID(), p.forceStrategyCache); break;
    case TypeTracker: p.Uncache(Held<ledra::Tracker>(object)->ID(), p.trackerCache); break;
    case TypeTrackingPoint: p.Uncache(Held<ledra::TrackingPoint>(object)->ID(), p.trackingPointCache); break;
    case TypeModel3DInstance: p.Uncache(Held<ledra::Model3DAssetInstance>(object)->ID(), p.modelInstanceCache); break;
    case TypeModel3DTransformNode:
        p.Uncache(Held<ledra::Model3DTransformNode>(object)->ID(), p.modelTransformNodeCache);
        break;
    case TypeModel3DAnimationInstance:
        p.Uncache(Held<ledra::Model3DAnimationAssetInstance>(object)->ID(), p.modelAnimationInstanceCache);
        break;
    case TypeModel3DMaterialOverride:
        p.Uncache(Held<ledra::Model3DMaterialOverride>(object)->ID(), p.materialOverrideCache);
        break;
    default: break;
    }
}

} // namespace kesp::ui::composition
