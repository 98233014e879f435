/*
 * Answers usage questions by walking layers, clips and materials afresh on each call, keeping no
 * results and changing nothing. Both timeline questions rest on one recursive search through a
 * composite shot's layers, which looks up the asset each asset layer names and descends when that
 * is itself a composite shot. A set of shot identifiers, made per question and handed down the
 * recursion, ends cycles. Assets are matched by identifier, materials by pointer.
 */
#include "engines/ledra/project/ProjectHelper.h"

#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/sequence/VideoTrack.h"

#include <algorithm>

#include <unordered_set>

namespace kesp::ledra {

namespace {

// An animation instance names an asset of its own, so a model instance can match through its
// animations even when its own asset is a different one.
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
    // Insertion fails for a shot already entered: with A showing B and B showing A, the second
    // arrival at A returns false. That loses no match, because the first visit to A still examines
    // the rest of its layers.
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
        // The identifier was compared before this lookup, so a layer that names the asset directly
        // counts even if the list lacks it; the list is needed only for descending. The cast gives
        // null for assets that are not composite shots.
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

bool ProjectHelper::HasInstanceOnTimeline(const std::shared_ptr<AbstractAsset>& asset,
                                          const std::shared_ptr<EditorSequence>& sequence, const AssetList& assets)
{
    if (!asset || !sequence)
        return false;
    // Shared by all clips and tracks: a shot shown by ten clips is searched for the first one
    // only, since the answer for this asset would be the same.
    std::unordered_set<qvtl::QvID> visited;
    const auto shows = [&](const AbstractSequenceTrack& track) {
        for (const auto& clip : track.Objects().Items()) {
            const auto instance = clip ? clip->AssetInstance() : nullptr;
            if (!instance)
                continue;
            if (instance->AssetID() == asset->ID())
                return true;
            const auto nested = std::dynamic_pointer_cast<CompositionAsset>(assets.GetByID(instance->AssetID()));
            if (nested && Search(asset->ID(), *nested, assets, visited))
                return true;
        }
        return false;
    };
    for (const auto& track : sequence->VideoTracks())
        if (track && shows(*track))
            return true;
    for (const auto& track : sequence->AudioTracks())
        if (track && shows(*track))
            return true;
    return false;
}

std::shared_ptr<AbstractAsset> ProjectHelper::MaterialOwner(const std::shared_ptr<Model3DMaterial>& material,
                                                            const AssetList& assets)
{
    std::shared_ptr<AbstractAsset> owner;
    if (!material)
        return owner;
    for (const auto& asset : assets.All()) {
        if (!asset || asset->Type() != AssetType_Model3D)
            continue;
        const auto& materials = static_cast<const Model3DAsset&>(*asset).Materials();
        // Compares pointers, so an equal copy of the material does not count. The loop runs on
        // after a match: with holders at positions 2 and 5, the one at 5 is returned.
        if (std::find(materials.begin(), materials.end(), material) != materials.end())
            owner = asset;
    }
    return owner;
}

} // namespace kesp::ledra
