/*
 * Turns the removal of an asset into commands pushed on the common model, the asset itself first.
 * When that asset is a composite shot whose template publishes properties, the shot's layers are
 * then walked and a further removal is pushed for everything the walk collected. The walk ends
 * before the first of these further pushes, so it doesn't run while the collected assets are being
 * taken out. Commands are built one at a time, just before their push, so a bin position is looked
 * up after the earlier pushes.
 */
#include "commands/AssetCommands.h"

#include "commands/RemoveAssetCmd.h"
#include "common/CommonModel.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/project/Project.h"

#include <algorithm>
#include <set>
#include <vector>

namespace kesp::ui::common::AssetCommands {
namespace {

using AssetPtr = std::shared_ptr<ledra::AbstractAsset>;

/// The assets a composite shot's layers use, in the order they are met (asset layers, then each
/// 3D model instance's model and animations); nested composite shots are walked too. In
/// exclusive mode only hidden assets without instances elsewhere are taken at the first level.
void CollectUsedAssets(const ledra::AssetList& assets, const ledra::CompositionAsset& composition, bool exclusive,
                       std::set<AssetPtr>& seen, std::vector<AssetPtr>& found)
{
    // Candidates are only listed here, repeats included; the second loop decides which of them
    // count.
    std::vector<AssetPtr> used;
    for (const auto& layer : composition.Layers()) {
        if (!layer)
            continue;
        if (layer->Type() == ledra::LayerType_Asset) {
            used.push_back(assets.GetByID(static_cast<const ledra::AssetLayer&>(*layer).AssetID()));
        } else if (layer->Type() == ledra::LayerType_Model3D) {
            for (const auto& instance : static_cast<const ledra::Model3DLayer&>(*layer).Model3DAssetInstances()) {
                used.push_back(assets.GetByID(instance->AssetID()));
                for (const auto& animation : instance->AnimationInstances())
                    used.push_back(assets.GetByID(animation->AssetID()));
            }
        }
    }
    for (const AssetPtr& asset : used) {
        // `seen` is shared by the whole recursion and filled before a nested shot is entered, so
        // an asset met twice is listed once and shots that lead back to each other still end the
        // walk.
        if (!asset || seen.count(asset))
            continue;
        if (exclusive && !(asset->IsHidden() && asset->Instances().Count() == 0))
            continue;
        seen.insert(asset);
        found.push_back(asset);
        if (asset->Type() == ledra::AssetType_Composition)
            CollectUsedAssets(assets, static_cast<const ledra::CompositionAsset&>(*asset), false, seen, found);
    }
}

// A hidden asset gets a command without a folder; any other carries its bin folder and its
// position there.
RemoveAssetCmd* BuildCommand(const std::shared_ptr<CommonModel>& model, const AssetPtr& asset)
{
    if (asset->IsHidden())
        return new RemoveAssetCmd(model, asset, nullptr, 0);
    const std::shared_ptr<ledra::BinFolder>& root = model->Project()->Bin();
    std::shared_ptr<ledra::BinFolder> folder;
    if (!asset->ParentFolderID().IsNull())
        folder = root->FindFolderByID(asset->ParentFolderID());
    // A null parent ID and an ID that finds no folder both end at the root bin.
    if (!folder)
        folder = root;
    const auto& filed = folder->Assets();
    // In a folder holding A, B and C, asset C gives 2; an asset that isn't listed gives 3, the
    // folder's size.
    const std::size_t index = std::find(filed.begin(), filed.end(), asset) - filed.begin();
    return new RemoveAssetCmd(model, asset, folder, index);
}

} // namespace

void Remove(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::AbstractAsset>& asset)
{
    if (!asset)
        return;
    CommonModel::Push(model, BuildCommand(model, asset));
    if (asset->Type() != ledra::AssetType_Composition)
        return;
    const auto& composition = static_cast<const ledra::CompositionAsset&>(*asset);
    if (!composition.Template().HasPublishedProperties())
        return;
    std::set<AssetPtr> seen;
    std::vector<AssetPtr> found;
    // Runs after the shot's own removal was pushed, so the instance counts tested in the walk are
    // read after that push.
    CollectUsedAssets(model->Project()->Assets(), composition, true, seen, found);
    for (const AssetPtr& used : found)
        CommonModel::Push(model, BuildCommand(model, used));
}

} // namespace kesp::ui::common::AssetCommands
