/*
 * Adds layer and clip instances to, and removes them from, the instance list of the asset they
 * refer to. Both operations find the asset through the instance's AssetID, so that ID must be the
 * same at removal as it was at insertion. A null instance or an unlisted asset is ignored, whereas
 * a list that disagrees with the request throws before anything is changed.
 */
#include "common/AssetUtilities.h"

#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/ListedInstance.h"

#include <stdexcept>

namespace kesp::ui::common {

namespace {

bool FindInstance(const ledra::AbstractAsset& asset, const ledra::AbstractAssetInstance* instance, std::size_t& index)
{
    // The index is meaningful after a true result, when RemoveAssetInstance uses it to erase the
    // entry.
    index = 0;
    return ledra::FindListedInstance(asset.Instances(), index, instance);
}

/// The asset `instance` belongs to; null without an instance or when `assets` does not hold it.
std::shared_ptr<ledra::AbstractAsset> OwningAsset(const ledra::AssetList& assets,
                                                  const ledra::AbstractAssetInstance* instance)
{
    return instance ? assets.GetByID(instance->AssetID()) : nullptr;
}

} // namespace

void AssetUtilities::AddAssetInstance(const ledra::AssetList& assets,
                                      const std::shared_ptr<ledra::AbstractAssetInstance>& instance)
{
    const auto asset = OwningAsset(assets, instance.get());
    if (!asset)
        return;
    std::size_t index = 0;
    // Checked before appending, so one removal is enough to undo one insertion.
    if (FindInstance(*asset, instance.get(), index))
        throw std::logic_error("The asset instance to insert is already in the asset's instance list.");
    asset->Instances().Append(instance);
}

void AssetUtilities::RemoveAssetInstance(const ledra::AssetList& assets,
                                         const std::shared_ptr<ledra::AbstractAssetInstance>& instance)
{
    const auto asset = OwningAsset(assets, instance.get());
    if (!asset)
        return;
    std::size_t index = 0;
    if (!FindInstance(*asset, instance.get(), index))
        throw std::logic_error("The asset instance to remove is not in the asset's instance list.");
    asset->Instances().RemoveByIndex(index);
}

} // namespace kesp::ui::common
