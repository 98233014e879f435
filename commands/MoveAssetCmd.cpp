#include "commands/MoveAssetCmd.h"

#include "commands/ValidatedParent.h"
#include "common/CommonModel.h"
#include "common/DataUtilities.h"
#include "common/MoveMsg.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/project/Project.h"

#include <stdexcept>

namespace kesp::ui::common {

namespace {

constexpr int kFieldFolderAssets = 2500;

std::shared_ptr<ledra::BinFolder> OrRoot(const std::shared_ptr<CommonModel>& model,
                                         const std::shared_ptr<ledra::BinFolder>& folder)
{
    if (folder)
        return folder;
    const auto& project = model ? model->Project() : nullptr;
    if (!project)
        throw std::logic_error("The project is gone.");
    return project->Bin();
}

void CheckSource(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::AbstractAsset>& asset,
                 const std::shared_ptr<ledra::BinFolder>& source, std::size_t index)
{
    const auto& filed = OrRoot(model, source)->Assets();
    if (index >= filed.size())
        throw std::out_of_range("Index to remove asset is out of range.");
    if (!asset || filed[index] != asset)
        throw std::logic_error("Asset was not found at the source index in the previous parent bin folder.");
}

} // namespace

MoveAssetCmd::MoveAssetCmd(const std::shared_ptr<CommonModel>& model, std::shared_ptr<ledra::AbstractAsset> asset,
                           std::shared_ptr<ledra::BinFolder> sourceFolder, std::size_t sourceIndex,
                           std::shared_ptr<ledra::BinFolder> targetFolder)
    : CommonModelCmd(model, ValidatedParent(nullptr, [&] { CheckSource(model, asset, sourceFolder, sourceIndex); }))
    , m_asset(std::move(asset))
    , m_source(std::move(sourceFolder))
    , m_sourceIndex(sourceIndex)
    , m_target(std::move(targetFolder))
{
    setText(tr("Move Asset"));
}

void MoveAssetCmd::OnRedo() { MoveAsset(model, m_asset, m_source, m_sourceIndex, m_target, m_targetIndex); }

void MoveAssetCmd::OnUndo() { MoveAsset(model, m_asset, m_target, m_targetIndex, m_source, m_sourceIndex); }

void MoveAssetCmd::MoveAsset(const std::shared_ptr<CommonModel>& model,
                             const std::shared_ptr<ledra::AbstractAsset>& asset,
                             const std::shared_ptr<ledra::BinFolder>& fromFolder, std::size_t fromIndex,
                             const std::shared_ptr<ledra::BinFolder>& toFolder, std::size_t toIndex)
{
    const auto from = OrRoot(model, fromFolder);
    const auto to = OrRoot(model, toFolder);
    // A step that no longer finds its asset at the index changes nothing rather than another asset.
    const auto& filed = from->Assets();
    if (fromIndex >= filed.size() || filed[fromIndex] != asset)
        return;
    const qvtl::QvID oldParent = asset->ParentFolderID();
    from->RemoveAsset(asset->ID());
    to->InsertAsset(toIndex, asset); // names `to` as the parent folder (null for the root)
    MoveMsg message;
    message.type = DataUtilities::AssetDataType(asset->Type());
    message.id = asset->ID();
    message.object = asset;
    message.field = kFieldFolderAssets;
    message.oldParentID = oldParent;
    message.oldIndex = fromIndex;
    message.newParentID = to->ID();
    message.newIndex = toIndex;
    model->Notify(message);
}

} // namespace kesp::ui::common
