#include "commands/AssetInstanceUtilities.h"

#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"

#include <stdexcept>

namespace kesp::ui::common {

namespace {

const char* const kAlreadyListed = "The asset instance to insert is already in the asset's instance list.";
const char* const kNotListed = "The asset instance to remove is not in the asset's instance list.";

/// Whether the asset lists an instance with the identifier of `instance`; `index` is then its position.
bool FindListed(const ledra::AbstractAsset& asset, const ledra::AbstractAssetInstance& instance, std::size_t& index)
{
    index = 0;
    const qvtl::QvID id = instance.ID();
    return asset.Instances().Find(index, [&id](const auto& each) { return each->ID() == id; }) != nullptr;
}

void AddPair(const ledra::AssetList& assets, const std::shared_ptr<ledra::AbstractAssetInstance>& instance,
             std::vector<AssetInstanceUtilities::AssetInstancePair>& pairs)
{
    if (!instance)
        return;
    if (auto asset = assets.GetByID(instance->AssetID()))
        pairs.emplace_back(std::move(asset), instance);
}

/// The instances a track's clips hold, text and grade clips skipped.
std::vector<std::shared_ptr<ledra::AbstractAssetInstance>> TrackInstances(const ledra::AbstractSequenceTrack& track)
{
    std::vector<std::shared_ptr<ledra::AbstractAssetInstance>> instances;
    for (const auto& clip : track.Objects()) {
        if (!clip || clip->SourceKind() != ledra::AbstractSequenceObject::Content_Asset)
            continue;
        if (clip->Type() != ledra::AbstractSequenceObject::Visual
            && clip->Type() != ledra::AbstractSequenceObject::Audio)
            continue;
        if (auto instance = clip->AssetInstance())
            instances.push_back(std::move(instance));
    }
    return instances;
}

/// The asset layers' and the 3D model instances' entries of a composite shot, in layer order.
std::vector<std::shared_ptr<ledra::AbstractAssetInstance>> CompositionInstances(
    const std::shared_ptr<ledra::CompositionAsset>& composition)
{
    std::vector<std::shared_ptr<ledra::AbstractAssetInstance>> instances;
    if (!composition)
        return instances;
    for (const auto& layer : composition->Layers()) {
        if (layer->Type() == ledra::LayerType_Asset) {
            instances.push_back(static_cast<const ledra::AssetLayer&>(*layer).AssetInstance());
        } else if (layer->Type() == ledra::LayerType_Model3D) {
            for (const auto& model : static_cast<const ledra::Model3DLayer&>(*layer).Model3DAssetInstances())
                instances.push_back(model->AssetInstance());
        }
    }
    return instances;
}

std::vector<AssetInstanceUtilities::AssetInstancePair> AllPairs(
    const ledra::AssetList& assets, const std::vector<std::shared_ptr<ledra::AbstractAssetInstance>>& instances)
{
    std::vector<AssetInstanceUtilities::AssetInstancePair> pairs;
    for (const auto& instance : instances) {
        auto more = AssetInstanceUtilities::InstanceAssetPairs(assets, instance);
        pairs.insert(pairs.end(), more.begin(), more.end());
    }
    return pairs;
}

/// Checks every pair first, then appends them all.
void Connect(const std::vector<AssetInstanceUtilities::AssetInstancePair>& pairs)
{
    std::size_t index = 0;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (FindListed(*pairs[i].first, *pairs[i].second, index))
            throw std::logic_error(kAlreadyListed);
        // Two pairs with the same identifier on the same asset would list it twice.
        for (std::size_t j = 0; j < i; ++j) {
            if (pairs[j].first == pairs[i].first && pairs[j].second->ID() == pairs[i].second->ID())
                throw std::logic_error(kAlreadyListed);
        }
    }
    for (const auto& [asset, instance] : pairs)
        asset->Instances().Append(instance);
}

/// Checks every pair first, then removes them all.
void Disconnect(const std::vector<AssetInstanceUtilities::AssetInstancePair>& pairs)
{
    std::size_t index = 0;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (!FindListed(*pairs[i].first, *pairs[i].second, index))
            throw std::logic_error(kNotListed);
        for (std::size_t j = 0; j < i; ++j) {
            if (pairs[j].first == pairs[i].first && pairs[j].second->ID() == pairs[i].second->ID())
                throw std::logic_error(kNotListed);
        }
    }
    for (const auto& [asset, instance] : pairs) {
        if (FindListed(*asset, *instance, index))
            asset->Instances().RemoveByIndex(index);
    }
}

} // namespace

std::vector<AssetInstanceUtilities::AssetInstancePair> AssetInstanceUtilities::InstanceAssetPairs(
    const ledra::AssetList& assets, const std::shared_ptr<ledra::AbstractAssetInstance>& instance)
{
    std::vector<AssetInstancePair> pairs;
    if (!instance)
        return pairs;
    const int kind = instance->InstanceKind();
    if (kind < 0 || kind > 4)
        return pairs;
    AddPair(assets, instance, pairs);
    if (kind == 3) {
        for (const auto& animation : instance->DependentInstances())
            AddPair(assets, animation, pairs);
    }
    return pairs;
}

void AssetInstanceUtilities::ConnectInstance(const ledra::AssetList& assets,
                                             const std::shared_ptr<ledra::AbstractAssetInstance>& instance)
{
    Connect(InstanceAssetPairs(assets, instance));
}

void AssetInstanceUtilities::DisconnectInstance(const ledra::AssetList& assets,
                                                const std::shared_ptr<ledra::AbstractAssetInstance>& instance)
{
    Disconnect(InstanceAssetPairs(assets, instance));
}

void AssetInstanceUtilities::ConnectTrackInstances(const ledra::AssetList& assets,
                                                   const ledra::AbstractSequenceTrack& track)
{
    Connect(AllPairs(assets, TrackInstances(track)));
}

void AssetInstanceUtilities::DisconnectTrackInstances(const ledra::AssetList& assets,
                                                      const ledra::AbstractSequenceTrack& track)
{
    Disconnect(AllPairs(assets, TrackInstances(track)));
}

void AssetInstanceUtilities::ConnectCompositionInstances(const ledra::AssetList& assets,
                                                         const std::shared_ptr<ledra::CompositionAsset>& composition)
{
    Connect(AllPairs(assets, CompositionInstances(composition)));
}

void AssetInstanceUtilities::DisconnectCompositionInstances(const ledra::AssetList& assets,
                                                            const std::shared_ptr<ledra::CompositionAsset>& composition)
{
    Disconnect(AllPairs(assets, CompositionInstances(composition)));
}

} // namespace kesp::ui::common
