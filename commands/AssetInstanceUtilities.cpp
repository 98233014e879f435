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
#include <unordered_map>
#include <unordered_set>

namespace kesp::ui::common {

namespace {

const char* const kAlreadyListed = "The asset instance to insert is already in the asset's instance list.";
const char* const kNotListed = "The asset instance to remove is not in the asset's instance list.";

/// Whether the asset lists an instance with the identifier of `instance`; `index` is then its position.
bool FindListed(const ledra::AbstractAsset& asset, const ledra::AbstractAssetInstance& instance, std::size_t& index)
{
    index = 0;
    return asset.Instances().FindByID(index, instance.ID()) != nullptr;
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

/// The identifiers each asset of the pairs lists now, gathered once per asset.
using ListedIds = std::unordered_map<ledra::AbstractAsset*, std::unordered_set<qvtl::QvID>>;

ListedIds Listed(const std::vector<AssetInstanceUtilities::AssetInstancePair>& pairs)
{
    ListedIds listed;
    for (const auto& pair : pairs) {
        const auto [entry, added] = listed.try_emplace(pair.first.get());
        if (added)
            pair.first->Instances().ForEach([&ids = entry->second](const auto& each) { ids.insert(each->ID()); });
    }
    return listed;
}

/// Checks every pair first, then appends them all. Two pairs of one call with the same
/// identifier on the same asset count as listed.
void Connect(const std::vector<AssetInstanceUtilities::AssetInstancePair>& pairs)
{
    if (pairs.size() == 1) {
        std::size_t index = 0;
        if (FindListed(*pairs[0].first, *pairs[0].second, index))
            throw std::logic_error(kAlreadyListed);
    } else {
        ListedIds listed = Listed(pairs);
        for (const auto& [asset, instance] : pairs) {
            if (!listed[asset.get()].insert(instance->ID()).second)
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
    if (pairs.size() == 1) {
        if (!FindListed(*pairs[0].first, *pairs[0].second, index))
            throw std::logic_error(kNotListed);
        pairs[0].first->Instances().RemoveByIndex(index);
        return;
    }
    ListedIds listed = Listed(pairs);
    ListedIds removing;
    for (const auto& [asset, instance] : pairs) {
        if (!listed[asset.get()].count(instance->ID()) || !removing[asset.get()].insert(instance->ID()).second)
            throw std::logic_error(kNotListed);
    }
    // One pass per asset over its list (removing entry by entry would move the rest each time).
    for (const auto& entry : removing) {
        const auto& ids = entry.second;
        entry.first->Instances().RemoveIf([&ids](const auto& each) { return ids.count(each->ID()) != 0; });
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
