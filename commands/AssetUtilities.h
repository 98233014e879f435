#pragma once

#include <memory>

namespace kesp::ledra {
class AbstractAsset;
class AbstractAssetInstance;
class AssetList;
class BinFolder;
} // namespace kesp::ledra

namespace kesp::ui::common {

class CommonModel;

/// Keeps the instance lists of the project's assets in step with the layers and clips that use
/// them.
class AssetUtilities {
public:
    /// Appends the instance to the instance list of the asset it uses. An asset that is not in
    /// `assets` (an asset not yet in the project) is left alone. Throws std::logic_error "The
    /// asset instance to insert is already in the asset's instance list." when it is there.
    static void AddAssetInstance(const ledra::AssetList& assets,
                                 const std::shared_ptr<ledra::AbstractAssetInstance>& instance);
    /// Takes the instance out of that list; an asset not in `assets` is left alone. Throws std::logic_error "The asset
    /// instance to remove is not in the asset's instance list." when the asset does not list it.
    static void RemoveAssetInstance(const ledra::AssetList& assets,
                                    const std::shared_ptr<ledra::AbstractAssetInstance>& instance);

    /// Brings a new asset into the project: a media asset is first prepared by the document's
    /// media handler (`mediaMode` 0 loads it, 1 attaches its caches to an open asset, any other
    /// value prepares nothing), then one "Insert Asset" command appends it to `folder` (null: the
    /// project's root bin folder). Inside an open transaction the insertion joins it. Undo takes
    /// the asset out again but leaves its media prepared.
    static void RegisterAsset(const std::shared_ptr<CommonModel>& model,
                              const std::shared_ptr<ledra::BinFolder>& folder,
                              const std::shared_ptr<ledra::AbstractAsset>& asset, int mediaMode, int nestedAssets);
};

} // namespace kesp::ui::common
