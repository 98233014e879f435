#pragma once

#include <memory>

namespace kesp::ledra {
class AbstractAssetInstance;
class AssetList;
} // namespace kesp::ledra

namespace kesp::ui::common {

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
};

} // namespace kesp::ui::common
