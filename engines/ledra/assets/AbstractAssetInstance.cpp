#include "engines/ledra/assets/AbstractAssetInstance.h"

#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/ListedInstance.h"
#include "engines/ledra/project/Project.h"

#include <stdexcept>

namespace kesp::ledra {

namespace {

/// Takes `instance` off the list of `asset`; false when the list did not hold it.
bool TakeOff(AbstractAsset& asset, const AbstractAssetInstance* instance)
{
    std::size_t index = 0;
    if (!FindListedInstance(asset.Instances(), index, instance))
        return false;
    asset.Instances().RemoveByIndex(index);
    return true;
}

} // namespace

void AbstractAssetInstance::UseAsset(const AbstractAsset&)
{
    throw std::logic_error("This instance cannot change its asset.");
}

void AbstractAssetInstance::ReplaceAsset(const Project& project, const std::shared_ptr<AbstractAssetInstance>& instance,
                                         const std::shared_ptr<AbstractAsset>& asset)
{
    if (!instance || !asset)
        throw std::invalid_argument("The instance and the asset are needed.");
    const std::shared_ptr<AbstractAsset> present = project.Assets().GetByID(instance->AssetID());
    // Change the asset first: a kind that cannot change leaves every list as it was.
    const qvtl::QvID presentId = instance->AssetID();
    instance->UseAsset(*asset);
    const bool listed = present && presentId != asset->ID() && TakeOff(*present, instance.get());
    if (!listed)
        return;
    std::size_t index = 0;
    if (!FindListedInstance(asset->Instances(), index, instance.get()))
        asset->Instances().Append(instance);
}

} // namespace kesp::ledra
