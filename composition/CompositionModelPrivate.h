#pragma once

#include "common/IdentifierCache.h"
#include "common/StepEndCall.h"
#include "common/rows/PluginHost.h"
#include "common/rows/PropertyIndex.h"
#include "composition/CompositionModel.h"
#include "composition/layertimeline/LayerManager.h"

#include <QPointer>

#include <boost/any.hpp>

#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace kesp::ledra {
class Abstract3DEffect;
class AssetList;
class EffectInstance;
class Mask;
class Model3DAnimationAssetInstance;
class Model3DAssetInstance;
class Model3DMaterialOverride;
class Model3DTransformNode;
class MotionPath;
class PathPoint;
class Tracker;
class TrackingPoint;
} // namespace kesp::ledra

namespace kesp::pyxa {
class Deflector;
class DeflectorShape;
class EmitterShape;
class Force;
class ForceShape;
class ForceStrategy;
class FreeEmitterSystem;
class ParticleSystem;
class ParticleTexture;
class RootEmitterSystem;
} // namespace kesp::pyxa

namespace kesp::ui::common {
class CommonModel;
class TreeItem;
} // namespace kesp::ui::common

namespace kesp::ui::composition {

using common::CachedAt;
using common::Held;
using common::ObjectCache;
using common::UncachedKeyText;

/// The caches of one composite shot's objects and the operations that fill and empty them,
/// each with the object's row in the property tree. Each operation does one object; the
/// message handling calls them for every object of an insertion or removal.
struct CompositionModel::Private {
    /// The state bit of an expanded row.
    static constexpr uint32_t ExpandedBit = 0x4;

    std::shared_ptr<ledra::CompositionAsset> composition;
    QPointer<CompositionModel> model;
    /// Whether the tree model's batch for the running undo step is open.
    bool rowBatchOpen = false;
    /// Whether the open batch holds the expansion choice (`autoExpandDuringReset`) for its step.
    bool batchHoldsExpansion = false;
    /// Closes the batch when its step ends.
    std::unique_ptr<common::StepEndCall> rowBatchEnd;

    ObjectCache<ledra::AbstractLayer> layerCache;
    ObjectCache<ledra::Mask> maskCache;
    ObjectCache<ledra::PathPoint> pathPointCache;
    ObjectCache<ledra::Abstract3DEffect> effect3DCache;
    ObjectCache<ledra::MotionPath> motionPathCache;
    ObjectCache<pyxa::RootEmitterSystem> rootEmitterCache;
    ObjectCache<pyxa::EmitterShape> emitterShapeCache;
    ObjectCache<pyxa::DirectionStrategy> directionStrategyCache;
    ObjectCache<pyxa::ParticleSystem> particleSystemCache;
    ObjectCache<pyxa::Deflector> deflectorCache;
    ObjectCache<pyxa::Force> forceCache;
    ObjectCache<pyxa::ParticleTexture> particleTextureCache;
    ObjectCache<pyxa::FrameStrategy> frameStrategyCache;
    ObjectCache<pyxa::FreeEmitterSystem> freeEmitterCache;
    ObjectCache<pyxa::DeflectorShape> deflectorShapeCache;
    ObjectCache<pyxa::ForceShape> forceShapeCache;
    ObjectCache<pyxa::ForceStrategy> forceStrategyCache;
    ObjectCache<ledra::EffectInstance> effectInstanceCache;
    ObjectCache<ledra::Tracker> trackerCache;
    ObjectCache<ledra::TrackingPoint> trackingPointCache;
    ObjectCache<ledra::Model3DAssetInstance> modelInstanceCache;
    ObjectCache<ledra::Model3DTransformNode> modelTransformNodeCache;
    ObjectCache<ledra::Model3DAnimationAssetInstance> modelAnimationInstanceCache;
    ObjectCache<ledra::Model3DMaterialOverride> materialOverrideCache;

    std::shared_ptr<ledra::CameraLayer> activeCameraLayer;
    bool activeCameraDirty = true;
    /// The top row (kind, identifier) that the last row move of a running step selects once the
    /// step is done; a null identifier when none waits.
    std::pair<int, qvtl::QvID> movedTopRow{0, qvtl::QvID::Null()};
    /// Selects `movedTopRow` when its step ends.
    std::unique_ptr<common::StepEndCall> movedTopRowEnd;
    /// How often the shot was asked for its active camera (kept for diagnostics and tests).
    int activeCameraQueries = 0;
    bool viewerEdit = false;
    /// The panel's action collection, stored by the panel that shows the model.
    std::shared_ptr<CompositionActions> actions;
    /// The layer-bar drag edits, working through this model.
    LayerManager layerManager;
    /// What the plug-ins of the shot's effects reach the editor through.
    std::shared_ptr<common::PluginHost::PluginServices> pluginServices =
        std::make_shared<common::PluginHost::PluginServices>();
    /// The 3D models whose overrides named a material they lack, told once each.
    std::unordered_set<qvtl::QvID> warnedMaterialModels;

    /// Empties the 24 caches, and nothing else.
    void ClearCaches();
    /// The number of cached objects over all caches.
    std::size_t CachedCount() const;

    void CacheLayer(const std::shared_ptr<ledra::AbstractLayer>& layer, int row);
    void CacheTracker(const std::shared_ptr<ledra::Tracker>& tracker,
                      const std::shared_ptr<ledra::AbstractLayer>& layer, int row);
    void CacheTrackingPoint(const std::shared_ptr<ledra::TrackingPoint>& point,
                            const std::shared_ptr<ledra::Tracker>& tracker);
    void CacheMask(const std::shared_ptr<ledra::Mask>& mask, const std::shared_ptr<ledra::AbstractLayer>& layer,
                   int row);
    void CacheMotionPath(const std::shared_ptr<ledra::MotionPath>& path);
    void CachePathPoint(const std::shared_ptr<ledra::PathPoint>& point);
    /// Without a layer (a scope effect of the project) no row is built.
    void CacheEffectInstance(const std::shared_ptr<ledra::EffectInstance>& effect,
                             const std::shared_ptr<ledra::AbstractLayer>& layer, int row);
    void CacheRootEmitter(const std::shared_ptr<pyxa::RootEmitterSystem>& emitter,
                          const std::shared_ptr<ledra::Abstract3DEffect>& effect, int row);
    void CacheFreeEmitter(const std::shared_ptr<pyxa::FreeEmitterSystem>& emitter,
                          const std::shared_ptr<pyxa::RootEmitterSystem>& parent, int row);
    /// `underRoot`: the emitter is a root emitter (the row is then expanded with the preference).
    void CacheParticleSystem(const std::shared_ptr<pyxa::ParticleSystem>& system, const qvtl::QvID& emitter,
                             bool underRoot, int row);
    void CacheEmitterShape(const std::shared_ptr<pyxa::EmitterShape>& shape, const qvtl::QvID& emitter);
    void CacheDirectionStrategy(const std::shared_ptr<pyxa::DirectionStrategy>& trajectory, const qvtl::QvID& emitter);
    void CacheDeflector(const std::shared_ptr<pyxa::Deflector>& deflector,
                        const std::shared_ptr<ledra::Abstract3DEffect>& effect, int row);
    void CacheDeflectorShape(const std::shared_ptr<pyxa::DeflectorShape>& shape,
                             const std::shared_ptr<pyxa::Deflector>& deflector);
    void CacheForce(const std::shared_ptr<pyxa::Force>& force, const std::shared_ptr<ledra::Abstract3DEffect>& effect,
                    int row);
    void CacheForceShape(const std::shared_ptr<pyxa::ForceShape>& shape, const std::shared_ptr<pyxa::Force>& force);
    void CacheForceStrategy(const std::shared_ptr<pyxa::ForceStrategy>& strategy,
                            const std::shared_ptr<pyxa::Force>& force);
    void CacheParticleTexture(const std::shared_ptr<pyxa::ParticleTexture>& texture);
    void CacheFrameStrategy(const std::shared_ptr<pyxa::FrameStrategy>& strategy,
                            const std::shared_ptr<pyxa::ParticleTexture>& texture);
    void CacheModelInstance(const std::shared_ptr<ledra::Model3DAssetInstance>& instance, const qvtl::QvID& layer,
                            int row);
    void CacheModelTransformNode(const std::shared_ptr<ledra::Model3DTransformNode>& node,
                                 const std::shared_ptr<ledra::Model3DAssetInstance>& instance, int row);
    void CacheModelAnimationInstance(const std::shared_ptr<ledra::Model3DAnimationAssetInstance>& animation,
                                     const std::shared_ptr<ledra::Model3DAssetInstance>& instance, int row);
    void CacheMaterialOverride(const std::shared_ptr<ledra::Model3DMaterialOverride>& materialOverride,
                               const std::shared_ptr<ledra::Model3DAssetInstance>& instance, int row);

    /// Removes the object's row and erases it; std::runtime_error "Item is not cached" when the
    /// cache does not hold it (the row is gone by then).
    template <typename T>
    void Uncache(const qvtl::QvID& id, ObjectCache<T>& cache)
    {
        RemoveTreeItem(id);
        if (cache.erase(id) == 0)
            throw std::runtime_error("Item is not cached");
    }
    /// The mask's row is kept for the undo of the running step, as a removed layer's is.
    void UncacheMask(const qvtl::QvID& id);
    /// The texture's object row with the rows it owns beside it.
    void UncacheParticleTexture(const qvtl::QvID& id);
    void UncacheMotionPath(const qvtl::QvID& id);
    void UncachePathPoint(const qvtl::QvID& id);
    void UncacheEffectInstance(const std::shared_ptr<ledra::EffectInstance>& effect);
    /// Removes the object's row, remembering how it and the registered rows below it were
    /// expanded, so that the row the undo brings back opens as it was.
    void RemoveTreeItem(const qvtl::QvID& id);
    /// Gives a new row, and the registered rows below it, the expansion remembered for their
    /// identifiers when they went, and forgets it.
    void RestoreRemovedExpansion(const std::shared_ptr<common::TreeItem>& row);
    /// The expansion bits of removed rows by identifier; emptied with the caches.
    std::unordered_map<qvtl::QvID, uint32_t, common::PluginHost::RowIDHash> removedExpansion;
    /// The rows of the layers and masks the latest row-removing undo step took out, by object,
    /// kept for its undo: the object comes back as the same object, so its rows are put back in
    /// place of building them again. Rows of the other objects below a layer (effects, trackers)
    /// are not kept; they are built again as they are cached. Emptied with the caches, by a
    /// later step that removes layers or masks and when the language changes.
    std::unordered_map<qvtl::QvID, std::shared_ptr<common::TreeItem>> removedLayerRows;
    /// The undo step that kept `removedLayerRows`, and the number of the running one.
    uint64_t removedLayerRowsStep = 0;
    uint64_t rowStep = 0;
    /// Empties `removedLayerRows` when the application's language changes: their labels are of
    /// the old one.
    QPointer<QObject> languageWatch;
    /// Keeps the removed layer or mask row for the undo of the running step (see
    /// `removedLayerRows`).
    void KeepRemovedLayerRow(int kind, const std::shared_ptr<common::TreeItem>& row);
    /// The kept row of the layer or mask, made to look as one built new, and forgotten; none
    /// when none is kept.
    std::shared_ptr<common::TreeItem> TakeRemovedLayerRow(const qvtl::QvID& id);
    /// After registering an object's rows: their animatable, undo and publishing flags for the
    /// object and each of its sub-objects.
    void RefreshRows(int kind, const boost::any& object);
    /// False for a mask, effect or tracking point the model has not cached: its rows are not
    /// built yet. True for every other kind.
    bool HasCachedRows(int kind, const boost::any& object) const;

    /// The "AutoExpandControlPanelItems" preference, read once for a whole Reset or while an
    /// `ExpansionChoiceHold` lives (-1: read it on each use). An undo step's batch keeps it from
    /// its first use on, so a step that builds no rows never opens the settings.
    mutable int autoExpandDuringReset = -1;
    bool AutoExpand() const;

    /// The rows the last Reset built: the next one gives the index room for as many at once,
    /// even when a new panel has dropped them before it.
    std::size_t rowsBuilt = 0;
    /// While Reset builds the shot's rows: the root they go under, not yet in the views.
    std::shared_ptr<common::TreeItem> buildingRoot;

    /// The current project's assets (an empty list without a project).
    const ledra::AssetList& Assets() const;
    /// The model as the row updates announce through; std::bad_weak_ptr when it is gone.
    std::shared_ptr<common::CommonModel> LockedModel() const;
    /// Warns once per 3D model asset that an override's material is missing from it.
    void WarnMaterialNotFound(const qvtl::QvID& modelAssetId);
    /// Hands the model's plug-in services to the effect's plug-in user interface, when it has one.
    void LinkPluginServices(const ledra::EffectInstance& effect) const;

private:
    struct Placement;
    template <typename T>
    void CacheWithRow(ObjectCache<T>& cache, const char* kindName, int kind, const std::shared_ptr<T>& object,
                      const Placement& placement);
    std::shared_ptr<common::TreeItem> GroupRow(const qvtl::QvID& owner, const char* group) const;
    std::shared_ptr<common::TreeItem> ObjectRow(const qvtl::QvID& id) const;
    CompositionModel& Model() const;
};

} // namespace kesp::ui::composition
