/*
 * Keeps, for one composite shot, a cache of its objects by identifier together with the property
 * tree rows that show them. Most objects come in through a method that fills a Placement and hands
 * it to CacheWithRow, which builds or reuses the row, registers it in the row index and inserts it
 * in the tree; some objects are cached without a row. Parents must be cached before their
 * children, because a child looks up its parent's row in that index. Removal remembers which
 * object rows were expanded and may keep a layer's or mask's rows, so that an undo can bring them
 * back as they were.
 */
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/PanelType.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "common/settings/KespUserPref.h"
#include "composition/CompositionModelPrivate.h"
#include "composition/RowStates.h"
#include "composition/groups/EditorBuilders.h"
#include "composition/groups/PropertyGroupFactory.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/effects/Abstract3DEffect.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/model3d/Model3DMaterialOverride.h"
#include "engines/ledra/model3d/Model3DTransformNode.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/tracking/Tracker.h"
#include "engines/ledra/tracking/TrackingPoint.h"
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

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>

#include <functional>

namespace kesp::ui::composition {

using common::TreeItem;

// Tells CacheWithRow where a new row goes and what differs from the usual steps. The functions in
// `build` and `prepare` mostly capture their method's parameters and locals by reference, so a
// Placement must not be kept beyond the call that uses it.
struct CompositionModel::Private::Placement {
    /// The row the new row goes under; an empty row raises the kind's "has no parent row".
    std::shared_ptr<TreeItem> parent;
    /// The position under the parent; -1 appends.
    int position = -1;
    /// Expanded when "AutoExpandControlPanelItems" is on.
    bool expand = false;
    /// The owner identifier of a row that sits directly under its owner's row.
    qvtl::QvID owner = qvtl::QvID::Null();
    /// Runs after the row is registered and marked, before it is inserted.
    std::function<void(const std::shared_ptr<TreeItem>&)> prepare;
    /// Registers after inserting instead of before.
    bool registerLast = false;
    /// Builds the row in place of the factory of its kind.
    std::function<std::shared_ptr<TreeItem>()> build;
};

// Gives the methods here a reference they need not test; without a model they fail with
// std::bad_weak_ptr.
CompositionModel& CompositionModel::Private::Model() const
{
    if (!model)
        throw std::bad_weak_ptr();
    return *model;
}

// autoExpandDuringReset has three states: negative for not read yet, 0 for no, and otherwise yes.
// While batchHoldsExpansion is set, the first call stores the preference there, so a batch of many
// rows reads it once and treats them alike. The stored answer is used for as long as it is not
// negative, even if the preference changes.
bool CompositionModel::Private::AutoExpand() const
{
    if (autoExpandDuringReset >= 0)
        return autoExpandDuringReset != 0;
    const bool expand = common::KespUserPref::AutoExpandControlPanelItems();
    if (batchHoldsExpansion)
        autoExpandDuringReset = expand ? 1 : 0;
    return expand;
}

// Without a document or project the result is a shared empty list. It is static because the method
// returns a reference, which callers may hold while they work.
const ledra::AssetList& CompositionModel::Private::Assets() const
{
    static const ledra::AssetList none;
    const auto document = Model().Document();
    const auto project = document ? document->Project() : nullptr;
    return project ? project->Assets() : none;
}

// The Update functions get this pointer where the rows may already be in a view. Where rows are
// still being prepared they get nullptr instead, and the states are set without being announced.
std::shared_ptr<common::CommonModel> CompositionModel::Private::LockedModel() const
{
    return std::static_pointer_cast<common::CommonModel>(Model().shared_from_this());
}

// An empty result has a meaning for the callers: a layer that has a row but lacks the group keeps
// the object without a row, while elsewhere the empty parent makes CacheWithRow throw.
std::shared_ptr<TreeItem> CompositionModel::Private::GroupRow(const qvtl::QvID& owner, const char* group) const
{
    return Model().Rows().FindByKey(PropertyGroupFactory::GroupKey(owner, group));
}

std::shared_ptr<TreeItem> CompositionModel::Private::ObjectRow(const qvtl::QvID& id) const
{
    return Model().Rows().FindByID(id);
}

// Drops the objects and the remembered rows and expansion, but leaves the property tree, the row
// index and the set of models already warned about untouched. A new cache has to be added both
// here and in CachedCount.
void CompositionModel::Private::ClearCaches()
{
    removedExpansion.clear();
    removedLayerRows.clear();
    layerCache.clear();
    maskCache.clear();
    pathPointCache.clear();
    effect3DCache.clear();
    motionPathCache.clear();
    rootEmitterCache.clear();
    emitterShapeCache.clear();
    directionStrategyCache.clear();
    particleSystemCache.clear();
    deflectorCache.clear();
    forceCache.clear();
    particleTextureCache.clear();
    frameStrategyCache.clear();
    freeEmitterCache.clear();
    deflectorShapeCache.clear();
    forceShapeCache.clear();
    forceStrategyCache.clear();
    effectInstanceCache.clear();
    trackerCache.clear();
    trackingPointCache.clear();
    modelInstanceCache.clear();
    modelTransformNodeCache.clear();
    modelAnimationInstanceCache.clear();
    materialOverrideCache.clear();
}

// Counts objects, not rows: those cached without a row are included, while kept rows and
// remembered expansion are not. Directly after ClearCaches it is 0.
std::size_t CompositionModel::Private::CachedCount() const
{
    return layerCache.size() + maskCache.size() + pathPointCache.size() + effect3DCache.size() + motionPathCache.size()
        + rootEmitterCache.size() + emitterShapeCache.size() + directionStrategyCache.size()
        + particleSystemCache.size() + deflectorCache.size() + forceCache.size() + particleTextureCache.size()
        + frameStrategyCache.size() + freeEmitterCache.size() + deflectorShapeCache.size() + forceShapeCache.size()
        + forceStrategyCache.size() + effectInstanceCache.size() + trackerCache.size() + trackingPointCache.size()
        + modelInstanceCache.size() + modelTransformNodeCache.size() + modelAnimationInstanceCache.size()
        + materialOverrideCache.size();
}

// The order of the steps matters. Both checks come before anything is changed, so a duplicate or a
// missing parent leaves cache and tree as they were. The row is then built, cached, registered,
// given its expansion and prepared, and inserted only at the end, so that it reaches the views
// complete.
template <typename T>
void CompositionModel::Private::CacheWithRow(ObjectCache<T>& cache, const char* kindName, int kind,
                                             const std::shared_ptr<T>& object, const Placement& placement)
{
    const qvtl::QvID id = object->ID();
    if (cache.count(id) != 0)
        throw std::runtime_error(std::string(kindName) + " is already cached");
    // A missing parent row is a broken tree: nothing is cached then.
    if (!placement.parent)
        throw std::runtime_error(std::string(kindName) + " has no parent row");
    CompositionModel& owner = Model();
    const boost::any held = object;
    // Building comes before the cache entry, so a factory that throws leaves the object uncached.
    std::shared_ptr<TreeItem> row =
        placement.build ? placement.build() : PropertyGroupFactory::CreateItem(kind, held, &Assets());
    cache.emplace(id, object);
    if (!placement.owner.IsNull()) {
        row->SetOwnerID(placement.owner);
        row->SetItemFlags(PropertyGroupFactory::OwnedRowFlags);
    }
    // `prepare` functions find the new rows through the index, for example with GroupRow, so
    // registration normally comes first. A placement with registerLast must not have a `prepare`
    // that looks the new rows up.
    if (!placement.registerLast) {
        owner.Rows().Add(row);
        RefreshRows(kind, held);
    }
    if (placement.expand && AutoExpand())
        row->SetStateFlags(ExpandedBit, true);
    if (placement.prepare)
        placement.prepare(row);
    // Comes after the preference and `prepare`, so that the remembered state wins. With automatic
    // expansion on, a row that was closed when it was removed is opened above and closed again
    // here.
    RestoreRemovedExpansion(row);
    // A negative position becomes the number of children: under a parent with three rows the new
    // one goes to position 3, after the last.
    owner.PropertyTreeModel().InsertItem(
        placement.parent,
        placement.position < 0 ? static_cast<int>(placement.parent->Children().size()) : placement.position, row);
    if (placement.registerLast) {
        owner.Rows().Add(row);
        RefreshRows(kind, held);
    }
}

void CompositionModel::Private::CacheLayer(const std::shared_ptr<ledra::AbstractLayer>& layer, int row)
{
    const int kind = common::DataUtilities::LayerDataType(layer->Type());
    Placement placement;
    // While a root is being built, the layers go under it instead of the root item of the tree
    // model.
    placement.parent = buildingRoot ? buildingRoot : Model().PropertyTreeModel().RootItem();
    placement.position = row;
    placement.prepare = [this, &layer](const std::shared_ptr<TreeItem>&) {
        // The rows are in no view yet: their states are set without announcing them.
        UpdateLayerItems(layer, Model().Rows(), Assets(), nullptr);
        // The layer's own row is not opened, as placement.expand stays false; the preference only
        // opens the groups listed below.
        if (!AutoExpand())
            return;
        std::vector<const char*> groups{"properties", "transform"};
        switch (layer->Type()) {
        case ledra::LayerType_Camera: groups = {"properties", "lens", "transform"}; break;
        case ledra::LayerType_Light: groups = {"properties", "light", "transform"}; break;
        case ledra::LayerType_Model3D: groups = {"properties", "worldTransform", "models"}; break;
        default: break;
        }
        // A group name with no row for this layer is skipped, so the lists may name groups that
        // some layers of a type do not have.
        for (const char* group : groups)
            if (const auto groupRow = GroupRow(layer->ID(), group))
                groupRow->SetStateFlags(ExpandedBit, true);
    };
    // Rows kept from an earlier removal take the place of a new build. They still pass through
    // CacheWithRow, so they are registered, refreshed and prepared like new ones.
    std::shared_ptr<TreeItem> kept = TakeRemovedLayerRow(layer->ID());
    if (kept)
        placement.build = [&kept] { return std::move(kept); };
    CacheWithRow(layerCache, "Layer", kind, layer, placement);
}

// Three cases follow from the lookup. With a "tracks" group the tracker gets a row there; with
// only the layer's row it is cached alone; with neither, CacheWithRow throws, because the layer
// should have been cached first.
void CompositionModel::Private::CacheTracker(const std::shared_ptr<ledra::Tracker>& tracker,
                                             const std::shared_ptr<ledra::AbstractLayer>& layer, int row)
{
    Placement placement;
    placement.parent = GroupRow(layer->ID(), "tracks");
    // A layer whose rows show no tracks (a still picture's, a grade layer's) keeps its trackers
    // without rows.
    if (!placement.parent && ObjectRow(layer->ID())) {
        // emplace leaves an existing entry alone and reports it through `second`, so a duplicate
        // throws without replacing the cached tracker.
        if (!trackerCache.emplace(tracker->ID(), tracker).second)
            throw std::runtime_error("Tracker is already cached");
        return;
    }
    placement.position = row;
    placement.prepare = [&tracker](const std::shared_ptr<TreeItem>& item) {
        item->SetName(QString::fromStdWString(tracker->Name()), nullptr);
        item->SetItemFlags(PropertyGroupFactory::ObjectRowFlags);
    };
    CacheWithRow(trackerCache, "Tracker", common::TypeTracker, tracker, placement);
}

// The tracker has to be cached first: its row, or its entry in trackerCache when it has no row,
// decides how the point is kept. No position is set, so points appear in the order in which they
// are cached.
void CompositionModel::Private::CacheTrackingPoint(const std::shared_ptr<ledra::TrackingPoint>& point,
                                                   const std::shared_ptr<ledra::Tracker>& tracker)
{
    Placement placement;
    placement.parent = ObjectRow(tracker->ID());
    // The points of a tracker kept without a row have none either.
    if (!placement.parent && trackerCache.count(tracker->ID()) != 0) {
        if (!trackingPointCache.emplace(point->ID(), point).second)
            throw std::runtime_error("TrackingPoint is already cached");
        return;
    }
    placement.owner = tracker->ID();
    placement.prepare = [&point, &tracker](const std::shared_ptr<TreeItem>& item) {
        // The number in the name comes from comparing with the tracker's primary point by pointer,
        // not from the order of the rows; any other point is named as the second.
        const bool primary = tracker->PrimaryTrackingPoint() == point;
        item->SetName(primary ? QCoreApplication::translate("CompositionModel", "Tracking Point 1")
                              : QCoreApplication::translate("CompositionModel", "Tracking Point 2"),
                      nullptr);
        item->SetVisible(point->IsVisible(), nullptr);
    };
    CacheWithRow(trackingPointCache, "TrackingPoint", common::TypeTrackingPoint, point, placement);
}

// Follows the same three cases as CacheTracker, but may reuse the mask's row from an earlier
// removal. TakeRemovedLayerRow is called only after the case without rows has returned.
void CompositionModel::Private::CacheMask(const std::shared_ptr<ledra::Mask>& mask,
                                          const std::shared_ptr<ledra::AbstractLayer>& layer, int row)
{
    Placement placement;
    placement.parent = GroupRow(layer->ID(), "masks");
    // Cameras, lights and point layers show no masks: theirs are kept without rows.
    if (!placement.parent && ObjectRow(layer->ID())) {
        if (!maskCache.emplace(mask->ID(), mask).second)
            throw std::runtime_error("Mask is already cached");
        return;
    }
    placement.position = row;
    std::shared_ptr<TreeItem> kept = TakeRemovedLayerRow(mask->ID());
    if (kept) {
        // The removal let go of the links its rows held to the mask row (the mask row's own
        // stay): they are made again, as a build makes them.
        for (const std::shared_ptr<TreeItem>& linked : kept->LinkedItems()) {
            kept->UnlinkItem(linked);
            kept->LinkItem(linked);
        }
        placement.build = [&kept] { return std::move(kept); };
    }
    CacheWithRow(maskCache, "Mask", common::TypeMask, mask, placement);
}

namespace {

/// Whether every row the row links to lies below it.
bool LinksStayInside(const std::shared_ptr<TreeItem>& row)
{
    // Climbs from each linked row until it meets `row` or runs out of parents. A link to a
    // grandchild is met after two steps; a link into another layer climbs past the top, ends empty
    // and gives false. A row without links gives true.
    for (const std::shared_ptr<TreeItem>& linked : row->LinkedItems()) {
        std::shared_ptr<TreeItem> up = linked->Parent();
        while (up && up != row)
            up = up->Parent();
        if (!up)
            return false;
    }
    return true;
}

} // namespace

// The row is fetched first, because after Uncache it can no longer be counted on to be in the
// index; the shared pointer keeps it alive meanwhile. It is offered for reuse only if it really
// has left its parent.
void CompositionModel::Private::UncacheMask(const qvtl::QvID& id)
{
    const std::shared_ptr<TreeItem> row = ObjectRow(id);
    Uncache(id, maskCache);
    // A row linked to rows elsewhere in the tree is built again when the mask comes back.
    if (row && !row->Parent() && LinksStayInside(row))
        KeepRemovedLayerRow(common::TypeMask, row);
}

// Motion paths have an entry in their cache but no row is built here, so no parent is needed and a
// duplicate is the only failure.
void CompositionModel::Private::CacheMotionPath(const std::shared_ptr<ledra::MotionPath>& path)
{
    if (!motionPathCache.emplace(path->ID(), path).second)
        throw std::runtime_error("MotionPath is already cached");
}

void CompositionModel::Private::CachePathPoint(const std::shared_ptr<ledra::PathPoint>& point)
{
    if (!pathPointCache.emplace(point->ID(), point).second)
        throw std::runtime_error("PathPoint is already cached");
}

// Builds no row, although the texture can have one: CacheFrameStrategy and UncacheParticleTexture
// look it up by the texture's identifier.
void CompositionModel::Private::CacheParticleTexture(const std::shared_ptr<pyxa::ParticleTexture>& texture)
{
    if (!particleTextureCache.emplace(texture->ID(), texture).second)
        throw std::runtime_error("ParticleTexture is already cached");
}

// An effect ends up in one of three ways: without a layer it is a scope effect and has no row, on
// a layer without a fitting group it has none either, and otherwise it goes through CacheWithRow.
void CompositionModel::Private::CacheEffectInstance(const std::shared_ptr<ledra::EffectInstance>& effect,
                                                    const std::shared_ptr<ledra::AbstractLayer>& layer, int row)
{
    // Checked up front because the plain emplace calls below would pass over a duplicate in
    // silence.
    if (effectInstanceCache.count(effect->ID()) != 0)
        throw std::runtime_error("EffectInstance is already cached");
    if (!layer) {
        // A scope effect of the project: cached without a row, and handed the plug-in services
        // only when the viewer shows this shot.
        effectInstanceCache.emplace(effect->ID(), effect);
        if (Model().IsRecordedTimeline())
            LinkPluginServices(*effect);
        return;
    }
    const char* group = nullptr;
    switch (effect->EffectCategory()) {
    case ledra::EffectInstance::CategoryVisual: group = "dazezov"; break;
    case ledra::EffectInstance::CategoryGeometry: group = "geometry"; break;
    case ledra::EffectInstance::CategoryBehavior: group = "behaviors"; break;
    default: break;
    }
    // A layer whose rows have no group for the category (geometry effects of a layer other
    // than a text layer) keeps the effect without a row, as for effects of another category.
    if (group && !GroupRow(layer->ID(), group) && ObjectRow(layer->ID()))
        group = nullptr;
    if (!group) {
        // No group shows effects of another category on a layer: cached without a row.
        effectInstanceCache.emplace(effect->ID(), effect);
        return;
    }
    Placement placement;
    // This lookup is empty only when the layer has no row at all, since a missing group under an
    // existing row has been dealt with above. CacheWithRow then throws.
    placement.parent = GroupRow(layer->ID(), group);
    placement.position = row;
    placement.expand = true;
    // The kind comes from the plug-in's type, so the factory builds the row for that type and not
    // for effects in general.
    const int kind = common::DataUtilities::PluginDataType(effect->PluginType());
    CacheWithRow(effectInstanceCache, "EffectInstance", kind, effect, placement);

    CompositionModel& owner = Model();
    if (owner.OwnerRow()) {
        if (const auto document = owner.Document())
            if (const auto& controller = document->SignalSlotController()) {
                // Once this change has reached every view: bringing the panel forward moves the
                // focus, and a view that takes it asks its model about rows this change is still
                // adding.
                QMetaObject::invokeMethod(
                    controller.get(),
                    [hub = std::weak_ptr<common::SignalSlotController>(controller)] {
                        // The queued call holds only a weak pointer, so that it does not keep the
                        // controller alive while it waits; if the controller has gone by then,
                        // nothing is emitted.
                        if (const auto locked = hub.lock()) {
                            emit locked->SignalOpenPanelFromType(static_cast<int32_t>(common::PanelTypeControls));
                            emit locked->SignalSetPanelActive(common::PanelTypeControls);
                        }
                    },
                    Qt::QueuedConnection);
            }
    }
    // Reached only by effects that got a row; the branches without a row have returned before.
    LinkPluginServices(*effect);
    // A text layer's material rows follow whether it has geometry effects.
    if (layer->Type() == ledra::LayerType_Text)
        UpdateLayerItems(layer, owner.Rows(), Assets(), LockedModel());
}

void CompositionModel::Private::CacheRootEmitter(const std::shared_ptr<pyxa::RootEmitterSystem>& emitter,
                                                 const std::shared_ptr<ledra::Abstract3DEffect>& effect, int row)
{
    Placement placement;
    placement.parent = GroupRow(effect->ID(), "rootEmitters");
    placement.position = row;
    placement.expand = true;
    CacheWithRow(rootEmitterCache, "RootEmitter", common::TypeEmitter, emitter, placement);
}

void CompositionModel::Private::CacheFreeEmitter(const std::shared_ptr<pyxa::FreeEmitterSystem>& emitter,
                                                 const std::shared_ptr<pyxa::RootEmitterSystem>& parent, int row)
{
    Placement placement;
    placement.parent = GroupRow(parent->ID(), "freeEmitters");
    placement.position = row;
    placement.expand = true;
    CacheWithRow(freeEmitterCache, "FreeEmitter", common::TypeMobileEmitter, emitter, placement);
}

// `emitter` may name a root or a free emitter, as both are looked up through their
// "particleSystems" group. Only systems under a root emitter are opened by the preference.
void CompositionModel::Private::CacheParticleSystem(const std::shared_ptr<pyxa::ParticleSystem>& system,
                                                    const qvtl::QvID& emitter, bool underRoot, int row)
{
    Placement placement;
    placement.parent = GroupRow(emitter, "particleSystems");
    placement.position = row;
    placement.expand = underRoot;
    CacheWithRow(particleSystemCache, "ParticleSystem", common::TypeParticleSystem, system, placement);
}

// The shape takes position 0 below the emitter's row and the trajectory position 1, so caching the
// shape first gives that order. Both carry the emitter as their owner.
void CompositionModel::Private::CacheEmitterShape(const std::shared_ptr<pyxa::EmitterShape>& shape,
                                                  const qvtl::QvID& emitter)
{
    Placement placement;
    placement.parent = ObjectRow(emitter);
    placement.position = 0;
    placement.owner = emitter;
    // The shape of a mobile emitter is not attached to a layer.
    const bool mobile = placement.parent && placement.parent->Kind() == common::TypeMobileEmitter;
    placement.build = [&shape, mobile] { return common::PropertyGroupFactory::Particle3DShapeGroup(shape, mobile); };
    placement.prepare = [this, &shape](const std::shared_ptr<TreeItem>&) {
        UpdateEmitterShapeItems(shape, Model().Rows(), nullptr);
    };
    CacheWithRow(emitterShapeCache, "EmitterShape", common::TypeEmitterShape, shape, placement);
}

void CompositionModel::Private::CacheDirectionStrategy(const std::shared_ptr<pyxa::DirectionStrategy>& trajectory,
                                                       const qvtl::QvID& emitter)
{
    Placement placement;
    placement.parent = ObjectRow(emitter);
    placement.position = 1;
    placement.owner = emitter;
    CacheWithRow(directionStrategyCache, "DirectionStrategy", common::TypeEmitterTrajectory, trajectory, placement);
}

void CompositionModel::Private::CacheDeflector(const std::shared_ptr<pyxa::Deflector>& deflector,
                                               const std::shared_ptr<ledra::Abstract3DEffect>& effect, int row)
{
    Placement placement;
    placement.parent = GroupRow(effect->ID(), "deflectors");
    placement.position = row;
    placement.expand = true;
    CacheWithRow(deflectorCache, "Deflector", common::TypeDeflector, deflector, placement);
}

// The shape sits directly under the deflector's row rather than in a group, so the deflector must
// be cached before it.
void CompositionModel::Private::CacheDeflectorShape(const std::shared_ptr<pyxa::DeflectorShape>& shape,
                                                    const std::shared_ptr<pyxa::Deflector>& deflector)
{
    Placement placement;
    placement.parent = ObjectRow(deflector->ID());
    placement.position = 1;
    placement.owner = deflector->ID();
    CacheWithRow(deflectorShapeCache, "DeflectorShape", common::TypeDeflectorShape, shape, placement);
}

void CompositionModel::Private::CacheForce(const std::shared_ptr<pyxa::Force>& force,
                                           const std::shared_ptr<ledra::Abstract3DEffect>& effect, int row)
{
    Placement placement;
    placement.parent = GroupRow(effect->ID(), "forces");
    placement.position = row;
    placement.expand = true;
    CacheWithRow(forceCache, "Force", common::TypeForce, force, placement);
}

void CompositionModel::Private::CacheForceShape(const std::shared_ptr<pyxa::ForceShape>& shape,
                                                const std::shared_ptr<pyxa::Force>& force)
{
    Placement placement;
    placement.parent = ObjectRow(force->ID());
    placement.position = 1;
    placement.owner = force->ID();
    CacheWithRow(forceShapeCache, "ForceShape", common::TypeForceShape, shape, placement);
}

// Position 2 follows the force's shape, which CacheForceShape puts at position 1 under the same
// row; the shape is therefore to be cached first.
void CompositionModel::Private::CacheForceStrategy(const std::shared_ptr<pyxa::ForceStrategy>& strategy,
                                                   const std::shared_ptr<pyxa::Force>& force)
{
    Placement placement;
    placement.parent = ObjectRow(force->ID());
    placement.position = 2;
    placement.owner = force->ID();
    CacheWithRow(forceStrategyCache, "ForceStrategy", common::TypeForceType, strategy, placement);
}

// The strategy's row is a sibling of the texture's row, not a child: it goes under the parent of
// that row, and only the owner identifier ties it to the texture. A texture without a row leaves
// the parent empty, and CacheWithRow throws.
void CompositionModel::Private::CacheFrameStrategy(const std::shared_ptr<pyxa::FrameStrategy>& strategy,
                                                   const std::shared_ptr<pyxa::ParticleTexture>& texture)
{
    const std::shared_ptr<TreeItem> textureRow = ObjectRow(texture->ID());
    Placement placement;
    placement.parent = textureRow ? textureRow->Parent() : nullptr;
    placement.position = 2;
    placement.owner = texture->ID();
    placement.prepare = [this, &texture](const std::shared_ptr<TreeItem>&) {
        UpdateParticleTextureItems(texture, *this, Model().Rows(), LockedModel());
    };
    CacheWithRow(frameStrategyCache, "FrameStrategy", common::TypeTextureFrame, strategy, placement);
}

void CompositionModel::Private::CacheModelInstance(const std::shared_ptr<ledra::Model3DAssetInstance>& instance,
                                                   const qvtl::QvID& layer, int row)
{
    Placement placement;
    placement.parent = GroupRow(layer, "models");
    placement.position = row;
    placement.expand = true;
    CacheWithRow(modelInstanceCache, "ModelInstance", common::TypeModel3DInstance, instance, placement);
}

// The one placement that registers its rows after inserting them. It can do so because it has no
// `prepare` that would need to find them in the index.
void CompositionModel::Private::CacheModelTransformNode(const std::shared_ptr<ledra::Model3DTransformNode>& node,
                                                        const std::shared_ptr<ledra::Model3DAssetInstance>& instance,
                                                        int row)
{
    Placement placement;
    placement.parent = ObjectRow(instance->ID());
    placement.position = row;
    placement.owner = instance->ID();
    placement.registerLast = true;
    CacheWithRow(modelTransformNodeCache, "ModelTransformNode", common::TypeModel3DTransformNode, node, placement);
}

// Needs the model instance's rows, since its parent is that instance's "animations" group. The
// animation's rows are brought up to date before they are inserted, hence the nullptr for the
// model.
void CompositionModel::Private::CacheModelAnimationInstance(
    const std::shared_ptr<ledra::Model3DAnimationAssetInstance>& animation,
    const std::shared_ptr<ledra::Model3DAssetInstance>& instance, int row)
{
    Placement placement;
    placement.parent = GroupRow(instance->ID(), "animations");
    placement.position = row;
    placement.expand = true;
    placement.prepare = [this, &animation](const std::shared_ptr<TreeItem>&) {
        UpdateAnimationInstanceItems(animation, Model().Rows(), nullptr);
    };
    CacheWithRow(modelAnimationInstanceCache, "ModelAnimationInstance", common::TypeModel3DAnimationInstance, animation,
                 placement);
}

void CompositionModel::Private::CacheMaterialOverride(
    const std::shared_ptr<ledra::Model3DMaterialOverride>& materialOverride,
    const std::shared_ptr<ledra::Model3DAssetInstance>& instance, int row)
{
    Placement placement;
    placement.parent = GroupRow(instance->ID(), "overriddenMaterials");
    placement.position = row;
    placement.prepare = [this, &materialOverride](const std::shared_ptr<TreeItem>&) {
        // An override without a model asset, or one whose asset is not a 3D model, passes an empty
        // pointer on to the update.
        const qvtl::QvID& assetId = materialOverride->Model3DAssetID();
        const auto modelAsset =
            assetId.IsNull() ? nullptr : std::dynamic_pointer_cast<ledra::Model3DAsset>(Assets().GetByID(assetId));
        // By now the override is cached and its row registered. An exception let through here
        // would leave both in place with no row in the tree, so the expected one is caught.
        try {
            UpdateMaterialOverrideItems(modelAsset, materialOverride, Model().Rows(), nullptr);
        } catch (const std::invalid_argument&) {
            // The model was imported again with other materials. The override keeps the rows as
            // built; the user is told once per model, and the row is still inserted.
            WarnMaterialNotFound(assetId);
        }
    };
    CacheWithRow(materialOverrideCache, "Model3DMaterialOverride", common::TypeModel3DMaterialOverride,
                 materialOverride, placement);
}

// Expects the path to be cached and throws otherwise, whereas UncachePathPoint accepts an unknown
// identifier without complaint.
void CompositionModel::Private::UncacheMotionPath(const qvtl::QvID& id)
{
    if (motionPathCache.erase(id) == 0)
        throw std::runtime_error("Item is not cached");
}

void CompositionModel::Private::UncachePathPoint(const qvtl::QvID& id) { pathPointCache.erase(id); }

// Undoes CacheEffectInstance for effects with and without rows. An effect with a parent loses its
// row through RemoveTreeItem, which remembers its expansion; one without a parent has at most an
// index entry to remove. Neither the erase nor the lookup of the layer fails when nothing is
// found.
void CompositionModel::Private::UncacheEffectInstance(const std::shared_ptr<ledra::EffectInstance>& effect)
{
    if (!effect->ParentID().IsNull()) {
        const auto layer = layerCache.find(effect->ParentID());
        if (layer != layerCache.end() && layer->second->Type() == ledra::LayerType_Text)
            UpdateLayerItems(layer->second, Model().Rows(), Assets(), LockedModel());
        RemoveTreeItem(effect->ID());
    } else if (const auto row = ObjectRow(effect->ID())) {
        Model().Rows().Remove(row);
    }
    effectInstanceCache.erase(effect->ID());
    pluginServices->Remove(effect->ID());
}

// Effects whose UI services are missing or of another class are left alone, as the cast then gives
// an empty pointer.
void CompositionModel::Private::LinkPluginServices(const ledra::EffectInstance& effect) const
{
    if (const auto services = std::dynamic_pointer_cast<common::PluginHost::UIServices>(effect.UIServices()))
        services->SetCurrentObject(pluginServices);
}

// Looks at the caches, not at the rows: a mask kept without a row also answers true. Kinds not
// listed answer true as well, so RefreshRows goes on with them.
bool CompositionModel::Private::HasCachedRows(int kind, const boost::any& object) const
{
    switch (kind) {
    case common::TypeMask: return maskCache.count(common::DataUtilities::ObjectID(kind, object)) != 0;
    case common::TypeAnyEffect: return effectInstanceCache.count(common::DataUtilities::ObjectID(kind, object)) != 0;
    case common::TypeTrackingPoint: return trackingPointCache.count(common::DataUtilities::ObjectID(kind, object)) != 0;
    default: return true;
    }
}

// When a layer is cached before its masks, the visit reaches masks that are not in maskCache and
// skips them; CacheMask later comes through here for each one it gives a row. The object's own
// kind is let through without that test.
void CompositionModel::Private::RefreshRows(int kind, const boost::any& object)
{
    common::PluginHost::PropertyIndex& index = Model().Rows();
    const ledra::CompositionTemplate* publishing = composition ? &composition->Template() : nullptr;
    boost::any held = object;
    common::DataUtilities::ForEachChild(
        kind, held,
        [&](common::DataType childKind, boost::any& child, const std::shared_ptr<ledra::PropertyManager>& manager) {
            // A mask, effect or tracking point below the object that is not cached yet has no
            // rows: they are built, and refreshed, when it is cached after its parent.
            if (childKind != kind && !HasCachedRows(childKind, child))
                return;
            common::PluginHost::PropertyIndex::RefreshTemplateRowFlags(index, publishing, childKind, child, manager);
        });
}

void CompositionModel::Private::UncacheParticleTexture(const qvtl::QvID& id)
{
    // The texture's property rows are siblings of its object row, owned by the texture.
    CompositionModel& owner = Model();
    const std::shared_ptr<TreeItem> row = owner.Rows().FindByID(id);
    if (const auto parent = row ? row->Parent() : nullptr) {
        // The rows are collected first because RemoveItem alters the list of children that the
        // loop walks. The tests on owner and kind spare the property rows of other owners under
        // the same parent.
        std::vector<std::shared_ptr<TreeItem>> owned;
        for (const auto& child : parent->Children())
            if (child != row && child->OwnerID() == id && child->Kind() == common::TypePropertyRow)
                owned.push_back(child);
        for (const auto& each : owned) {
            owner.PropertyTreeModel().RemoveItem(each);
            owner.Rows().Remove(each);
        }
    }
    Uncache(id, particleTextureCache);
}

namespace {

// Covers expansion in both the tree and the timeline, so remembering and restoring treat the two
// states together.
constexpr uint32_t ExpansionBits = TreeItem::StateExpanded | TreeItem::StateExpandedInTimeline;

/// Calls `visit` for the row and every row below it, without recursing on the tree's depth.
/// The walk holds plain pointers: the visit changes no child list, and the caller holds the top.
template <typename Visit>
void EachRow(TreeItem* top, Visit&& visit)
{
    // Rows come off the end of the list, so a parent is visited before its children but the
    // children from last to first: A with children B and C gives A, C, B. A visit must not depend
    // on the order of siblings.
    std::vector<TreeItem*> pending{top};
    while (!pending.empty()) {
        TreeItem* row = pending.back();
        pending.pop_back();
        visit(*row);
        for (const auto& child : row->Children())
            pending.push_back(child.get());
    }
}

} // namespace

// The expansion is gathered while the rows are still registered, then the row leaves the tree and
// the index. An identifier without a row is ignored, which lets objects cached without one pass
// through.
void CompositionModel::Private::RemoveTreeItem(const qvtl::QvID& id)
{
    CompositionModel& owner = Model();
    const std::shared_ptr<TreeItem> row = owner.Rows().FindByID(id);
    if (!row)
        return;
    // Only object rows come back with the same identifier (the others are given a new one each
    // time they are built): theirs is the expansion kept for an undo.
    const auto& byID = owner.Rows().byID;
    EachRow(row.get(), [&](const TreeItem& each) {
        if (each.ID().IsNull() || each.RowKindOf() != TreeItem::RowObject)
            return;
        const auto* registered = byID.Find(each.ID());
        // Another row may be registered under the same identifier, so only the row the index
        // really holds is remembered. A closed row is stored too, with the value 0, so that it
        // comes back closed even if new rows are opened automatically.
        if (registered && registered->value.get() == &each)
            removedExpansion.insert_or_assign(each.ID(), each.State() & ExpansionBits);
    });
    owner.PropertyTreeModel().RemoveItem(row);
    owner.Rows().Remove(row);
}

namespace {

/// Runs `changed` on each language change the application hears.
class LanguageWatch : public QObject {
public:
    LanguageWatch(QObject* parent, std::function<void()> changed)
        : QObject(parent)
        , m_changed(std::move(changed))
    {
        // Installed on the application object, the filter sees events for other objects too. The
        // application must already exist, which KeepRemovedLayerRow checks before it creates the
        // watch.
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The comparison with the application leaves out language changes delivered to single
        // widgets, so the function is not run again for each of them. Returning false lets every
        // event travel on.
        if (event->type() == QEvent::LanguageChange && watched == QCoreApplication::instance())
            m_changed();
        return false;
    }

private:
    std::function<void()> m_changed;
};

} // namespace

// Keeps rows of the latest step only. If step 7 removed two layers, both stay available until a
// removal in step 8 empties the store and starts again with its own rows.
void CompositionModel::Private::KeepRemovedLayerRow(int kind, const std::shared_ptr<TreeItem>& row)
{
    // Only an undo step can bring the layer or mask back; the rows of 3D effect and model
    // layers hold rows of objects below the layer among their own, and are built again.
    if (!rowBatchOpen || kind == common::TypeEffect3DLayer || kind == common::TypeModel3DLayer)
        return;
    // Created with the first kept row and then reused; the model is its parent and deletes it.
    // Kept rows carry texts from the time they were built, so after a language change they are
    // dropped and built anew.
    if (!languageWatch) {
        if (!QCoreApplication::instance())
            return;
        languageWatch = new LanguageWatch(&Model(), [this] { removedLayerRows.clear(); });
    }
    if (removedLayerRowsStep != rowStep) {
        removedLayerRows.clear();
        removedLayerRowsStep = rowStep;
    }
    removedLayerRows.insert_or_assign(row->ID(), row);
}

// Hands out a kept row at most once. A layer removed in step 7 and brought back in step 8 gets its
// old row, while one that returns within step 7 gets an empty pointer and a new build.
std::shared_ptr<TreeItem> CompositionModel::Private::TakeRemovedLayerRow(const qvtl::QvID& id)
{
    // A step that takes a layer out and puts it back (a move) may change it in between: its rows
    // are built again.
    if (removedLayerRows.empty() || removedLayerRowsStep == rowStep)
        return nullptr;
    const auto it = removedLayerRows.find(id);
    if (it == removedLayerRows.end())
        return nullptr;
    std::shared_ptr<TreeItem> row = std::move(it->second);
    removedLayerRows.erase(it);
    // A row that has a parent again is in use in a tree and must not be inserted a second time.
    // Its entry has already been erased, so it is not offered later either.
    if (row->Parent())
        return nullptr;
    // A new row is closed and shown by both filters: the expansion is given back as for a new
    // row (the remembered one of the object rows, the preference's for the groups).
    EachRow(row.get(), [](TreeItem& each) {
        each.SetStateFlags(ExpansionBits, false);
        each.SetStateFlags(TreeItem::StateAcceptedInTree | TreeItem::StateAcceptedInTimeline, true);
    });
    return row;
}

void CompositionModel::Private::RestoreRemovedExpansion(const std::shared_ptr<TreeItem>& row)
{
    if (removedExpansion.empty())
        return;
    // Only object rows are remembered (see RemoveTreeItem); the property, field and group rows
    // below them, most of a new subtree, are not looked up.
    EachRow(row.get(), [&](TreeItem& each) {
        if (each.RowKindOf() != TreeItem::RowObject)
            return;
        const auto it = removedExpansion.find(each.ID());
        if (it == removedExpansion.end())
            return;
        // Both bits are cleared before the remembered ones are set, because setting alone could
        // not close a row: with a remembered value of 0 the second call changes nothing. The entry
        // is then erased, so one removal is restored once.
        each.SetStateFlags(ExpansionBits, false);
        each.SetStateFlags(it->second, true);
        removedExpansion.erase(it);
    });
}

} // namespace kesp::ui::composition

namespace kesp::ui::composition {

void CompositionModel::Private::WarnMaterialNotFound(const qvtl::QvID& modelAssetId)
{
    // The set accepts each model identifier once, so a model with ten stale overrides gives one
    // message. ClearCaches does not empty the set, so clearing the caches alone does not repeat
    // it.
    if (!warnedMaterialModels.insert(modelAssetId).second)
        return;
    qWarning().noquote() << QCoreApplication::translate(
        "CompositionModel",
        "A material override names a material that its 3D model no longer has; its rows "
        "are shown as they were built.")
                         << QString::fromStdString(modelAssetId.ToStdString());
}

} // namespace kesp::ui::composition
