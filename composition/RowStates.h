#pragma once

#include "composition/CompositionModelPrivate.h"
#include "engines/ledra/assets/CompositionAsset.h"

#include <memory>

namespace kesp::ledra {
class AbstractLayer;
class AssetList;
class Model3DAnimationAssetInstance;
class Model3DAsset;
class Model3DMaterial;
class Model3DMaterialOverride;
} // namespace kesp::ledra

namespace kesp::pyxa {
class EmitterShape;
class ParticleTexture;
} // namespace kesp::pyxa

namespace kesp::ui::common {
class CommonModel;
namespace PluginHost {
class PropertyIndex;
}
} // namespace kesp::ui::common

namespace kesp::ui::composition {

// The states of the rows an object's factory built once: which are shown, their labels, their
// editors and whether they are enabled follow the object's current settings. Nothing is built
// or removed here. Rows are found by key in `index`; a row the index does not hold is skipped.
// With a model, every change is announced as a field change of the row (kind 2500); without one
// nothing is posted.

/// The rows of a layer by its type, dimension, alignment, asset (found in `assets`), light type,
/// geometry effects and the properties that switch rows.
void UpdateLayerItems(const std::shared_ptr<ledra::AbstractLayer>& layer,
                      const common::PluginHost::PropertyIndex& index, const ledra::AssetList& assets,
                      const std::shared_ptr<common::CommonModel>& model);

/// "loop" shown without custom playback, "playback" with it.
void UpdateAnimationInstanceItems(const std::shared_ptr<ledra::Model3DAnimationAssetInstance>& instance,
                                  const common::PluginHost::PropertyIndex& index,
                                  const std::shared_ptr<common::CommonModel>& model);

/// The override's own row by the material's override switch, its map rows by the material's
/// illumination model and the map sources. Nothing without `modelAsset` or material identifier;
/// std::invalid_argument "ID not found" (before any change) when the asset has no material of
/// the override's identifier.
void UpdateMaterialOverrideItems(const std::shared_ptr<ledra::Model3DAsset>& modelAsset,
                                 const std::shared_ptr<ledra::Model3DMaterialOverride>& materialOverride,
                                 const common::PluginHost::PropertyIndex& index,
                                 const std::shared_ptr<common::CommonModel>& model);

/// The grid rows of a shape by its type, "grid" and "boundary"; a point shape is left alone.
void UpdateEmitterShapeItems(const std::shared_ptr<pyxa::EmitterShape>& shape,
                             const common::PluginHost::PropertyIndex& index,
                             const std::shared_ptr<common::CommonModel>& model);

/// The frame-strategy, "layerID" and "installerIndex" rows by the texture's "source"; for a
/// layer source also the "blend" row of the particle system (or mobile emitter) above it, hidden
/// while the source layer is a 3D model layer of the model's composite shot.
void UpdateParticleTextureItems(const std::shared_ptr<pyxa::ParticleTexture>& texture,
                                const CompositionModel::Private& modelPrivate,
                                const common::PluginHost::PropertyIndex& index,
                                const std::shared_ptr<common::CommonModel>& model);

/// The first override of the material among the 3D model layers' instances, in list order;
/// empty when there is none.
std::shared_ptr<ledra::Model3DMaterialOverride> FindMaterialOverride(const qvtl::QvID& materialId,
                                                                     const ledra::CompositionAsset::LayerList& layers);

/// Whether the 3D model asset holding this very material (the last one in `assets` when several
/// do) has an instance on the composite shot's timeline.
bool IsMaterialModelOnTimeline(const std::shared_ptr<ledra::Model3DMaterial>& material,
                               const std::shared_ptr<ledra::CompositionAsset>& composition,
                               const ledra::AssetList& assets);

} // namespace kesp::ui::composition
