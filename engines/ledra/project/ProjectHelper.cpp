#include "engines/ledra/project/ProjectHelper.h"

#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"

#include <unordered_set>

namespace kesp::ledra {

namespace {

bool UsesModel(const Model3DLayer& layer, const qvtl::QvID& assetId)
{
    for (const auto& instance : layer.Model3DAssetInstances()) {
        if (!instance)
            continue;
        if (instance->AssetID() == assetId)
            return true;
        for (const auto& animation : instance->AnimationInstances())
            if (animation && animation->AssetID() == assetId)
                return true;
    }
    return false;
}

bool Search(const qvtl::QvID& assetId, const CompositionAsset& composition, const AssetList& assets,
            std::unordered_set<qvtl::QvID>& visited)
{
    if (!visited.insert(composition.ID()).second)
        return false;
    for (const auto& layer : composition.Layers()) {
        if (!layer)
            continue;
        if (layer->Type() == LayerType_Model3D && UsesModel(static_cast<const Model3DLayer&>(*layer), assetId))
            return true;
        if (layer->Type() != LayerType_Asset)
            continue;
        const qvtl::QvID& shown = static_cast<const AssetLayer&>(*layer).AssetID();
        if (shown == assetId)
            return true;
        const auto nested = std::dynamic_pointer_cast<CompositionAsset>(assets.GetByID(shown));
        if (nested && Search(assetId, *nested, assets, visited))
            return true;
    }
    return false;
}

} // namespace

bool ProjectHelper::HasInstanceOnTimeline(const std::shared_ptr<AbstractAsset>& asset,
                                          const std::shared_ptr<CompositionAsset>& composition, const AssetList& assets)
{
    if (!asset || !composition)
        return false;
    std::unordered_set<qvtl::QvID> visited;
    return Search(asset->ID(), *composition, assets, visited);
}

} // namespace kesp::ledra
