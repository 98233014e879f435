#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace kesp::ledra {
class AbstractAsset;
class AbstractAssetInstance;
class AbstractSequenceTrack;
class AssetList;
class CompositionAsset;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// Keeps the instance lists of the project's assets in step with the objects that use them:
/// clips, asset layers, 3D model instances and their animation instances.
///
/// An instance counts as listed when an entry with the same identifier is there; entries whose
/// object is gone never match. A pair whose asset is not in the project is skipped. Connecting
/// and disconnecting check every pair first and then change all of them or none.
class AssetInstanceUtilities {
public:
    using AssetInstancePair =
        std::pair<std::shared_ptr<ledra::AbstractAsset>, std::shared_ptr<ledra::AbstractAssetInstance>>;

    /// The (asset, instance) pairs of an instance: the instance itself, and for a 3D model
    /// instance each of its animation instances in list order. Pairs whose asset is not in
    /// `assets` are left out; another kind gives none.
    static std::vector<AssetInstancePair> InstanceAssetPairs(
        const ledra::AssetList& assets, const std::shared_ptr<ledra::AbstractAssetInstance>& instance);

    /// Appends each pair's instance to its asset's list. Throws std::logic_error "The asset
    /// instance to insert is already in the asset's instance list." (nothing changed) when one is
    /// listed already.
    static void ConnectInstance(const ledra::AssetList& assets,
                                const std::shared_ptr<ledra::AbstractAssetInstance>& instance);
    /// Takes each pair's instance out of its asset's list. Throws std::logic_error "The asset
    /// instance to remove is not in the asset's instance list." (nothing changed) when one is not.
    static void DisconnectInstance(const ledra::AssetList& assets,
                                   const std::shared_ptr<ledra::AbstractAssetInstance>& instance);

    /// Every clip of the track that shows an asset (text and grade clips are skipped).
    static void ConnectTrackInstances(const ledra::AssetList& assets, const ledra::AbstractSequenceTrack& track);
    static void DisconnectTrackInstances(const ledra::AssetList& assets, const ledra::AbstractSequenceTrack& track);

    /// Every asset layer and every 3D model instance of the composite shot, in layer order.
    static void ConnectCompositionInstances(const ledra::AssetList& assets,
                                            const std::shared_ptr<ledra::CompositionAsset>& composition);
    static void DisconnectCompositionInstances(const ledra::AssetList& assets,
                                               const std::shared_ptr<ledra::CompositionAsset>& composition);
};

} // namespace kesp::ui::common
