/*
 * Gives 3D model instances in composite shots their material overrides, by walking each shot's
 * layers and looking up every instance's model in the asset list. Instances that already have
 * overrides are passed over, so running it again does not disturb them.
 */
#include "projectio/ProjectUtilities.h"

#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"

namespace kesp::ui::common {
namespace {

void CompleteOverrides(const ledra::AssetList& assets, const ledra::CompositionAsset& composition)
{
    for (const auto& layer : composition.Layers()) {
        if (!layer || layer->Type() != ledra::LayerType_Model3D)
            continue;
        const auto& modelLayer = static_cast<const ledra::Model3DLayer&>(*layer);
        for (const auto& instance : modelLayer.Model3DAssetInstances()) {
            if (!instance || !instance->OverriddenModel3DMaterialList().IsEmpty())
                continue;
            const auto asset = assets.GetByID(instance->AssetID());
            // An instance whose ID is unknown or belongs to another asset type is skipped; the
            // type check also makes the cast below valid.
            if (!asset || asset->Type() != ledra::AssetType_Model3D)
                continue;
            const auto& model = static_cast<const ledra::Model3DAsset&>(*asset);
            // The override list is empty at this point, so the counts differ exactly when the
            // model has materials.
            if (model.Materials().size() != instance->OverriddenModel3DMaterialList().Count())
                instance->UpdateOverrideMaterialsList(model);
        }
    }
}

} // namespace

void ProjectUtilities::UpdateModel3DMaterialOverrides(const ledra::AssetList& assets,
                                                      const std::shared_ptr<ledra::CompositionAsset>& extra)
{
    for (const auto& asset : assets.All()) {
        if (asset && asset->Type() == ledra::AssetType_Composition)
            CompleteOverrides(assets, static_cast<const ledra::CompositionAsset&>(*asset));
    }
    // The models of this shot are looked up in `assets` too, so they must have been added there
    // beforehand.
    if (extra)
        CompleteOverrides(assets, *extra);
}

} // namespace kesp::ui::common
