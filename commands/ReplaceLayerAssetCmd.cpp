#include "commands/ReplaceLayerAssetCmd.h"

#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/InsertMsg.h"
#include "common/RemoveMsg.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"

namespace kesp::ui::common {

namespace {

bool IsListed(const ledra::AssetList& assets, const qvtl::QvID& assetId,
              const std::shared_ptr<ledra::AbstractAssetInstance>& instance)
{
    const auto asset = assets.GetByID(assetId);
    std::size_t index = 0;
    return asset && asset->Instances().Find(index, [&instance](const auto& each) { return each == instance; });
}

} // namespace

ReplaceLayerAssetCmd::ReplaceLayerAssetCmd(const std::shared_ptr<CommonModel>& model_,
                                           const std::shared_ptr<ledra::CompositionAsset>& composition,
                                           const std::shared_ptr<ledra::AssetLayer>& layer,
                                           const std::shared_ptr<ledra::AbstractAsset>& asset, QUndoCommand* parent)
    : CommonModelCmd(model_, parent)
    , m_composition(composition)
    , m_layer(layer)
    , m_newAsset(asset->ID())
    , m_oldAsset(layer->AssetID())
{
    setText(tr("Replace Layer Asset"));
}

ReplaceLayerAssetCmd::~ReplaceLayerAssetCmd()
{
    m_layer.reset();
    m_composition.reset();
}

void ReplaceLayerAssetCmd::OnRedo() { ReplaceAsset(model->Project(), m_composition, m_layer, m_newAsset, model); }

void ReplaceLayerAssetCmd::OnUndo() { ReplaceAsset(model->Project(), m_composition, m_layer, m_oldAsset, model); }

void ReplaceLayerAssetCmd::ReplaceAsset(const std::shared_ptr<ledra::Project>& project,
                                        const std::shared_ptr<ledra::CompositionAsset>& composition,
                                        const std::shared_ptr<ledra::AssetLayer>& layer, const qvtl::QvID& assetId,
                                        const std::shared_ptr<CommonModel>& model)
{
    const auto& instance = layer->AssetInstance();
    const bool listed = project && IsListed(project->Assets(), layer->AssetID(), instance);
    if (listed) {
        const auto old = project->Assets().GetByID(layer->AssetID());
        std::size_t index = 0;
        old->Instances().Find(index, [&instance](const auto& each) { return each == instance; });
        old->Instances().RemoveByIndex(index);
    }
    layer->SetAssetID(assetId);
    if (listed) {
        if (const auto asset = project->Assets().GetByID(assetId))
            asset->Instances().Append(instance);
    }
    if (!model)
        return;
    const auto index = composition->Layers().IndexOf(layer->ID());
    if (index == ledra::CompositionAsset::LayerList::npos)
        return;
    const boost::any object = std::shared_ptr<ledra::AbstractLayer>(layer);
    RemoveMsg removed(TypeAssetLayer, object, composition->ID(), index, 0);
    model->Notify(removed);
    InsertMsg inserted(TypeAssetLayer, object, composition->ID(), index);
    model->Notify(inserted);
}

} // namespace kesp::ui::common
