#include "common/AssetUtilities.h"

#include "commands/InsertAssetCmd.h"
#include "common/CommonModel.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/project/Project.h"
#include "projectio/MediaHandler.h"

namespace kesp::ui::common {

namespace {

void PrepareMedia(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::MediaAsset>& asset,
                  int mediaMode)
{
    const auto document = model->Document();
    const auto handler = document ? document->MediaHandler() : nullptr;
    if (!handler)
        return;
    switch (mediaMode) {
    case 0: handler->LoadMedia(asset); break;
    case 1:
        handler->SetVFRCacheFile(asset);
        handler->ConformAudio(asset);
        handler->EnsureWaveformPreview(asset);
        break;
    default: break;
    }
}

} // namespace

void AssetUtilities::RegisterAsset(const std::shared_ptr<CommonModel>& model,
                                   const std::shared_ptr<ledra::BinFolder>& folder,
                                   const std::shared_ptr<ledra::AbstractAsset>& asset, int mediaMode, int nestedAssets)
{
    if (asset->Type() == ledra::AssetType_Media)
        PrepareMedia(model, std::static_pointer_cast<ledra::MediaAsset>(asset), mediaMode);
    std::size_t index = 0;
    if (!asset->IsHidden()) {
        const auto target = folder ? folder : model->Project()->Bin();
        index = target ? target->Assets().size() : 0;
    }
    CommonModel::Push(model, new InsertAssetCmd(model, asset, folder, index, nestedAssets));
}

} // namespace kesp::ui::common
