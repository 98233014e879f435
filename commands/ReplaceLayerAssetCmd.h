#pragma once

#include "commands/ChildPlan.h"
#include "common/CommonModelCmd.h"
#include "qvtl/QvID.h"

#include <QCoreApplication>

#include <memory>

namespace kesp::ledra {
class AbstractAsset;
class AssetLayer;
class CompositionAsset;
class Project;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// Makes an asset layer show another asset: redo the new asset, undo the one it showed when the
/// command was built. The layer's entry moves from the old asset's instance list to the new one's.
/// Children built first fit the layer to what the new asset has: without video the layer is made
/// visible, 2D and unparented and loses its trackers, masks and picture effects; without sound
/// (and not a composite shot) it loses its sound effects.
class ReplaceLayerAssetCmd : public CommonModelCmd {
    Q_DECLARE_TR_FUNCTIONS(ReplaceLayerAssetCmd)

public:
    ReplaceLayerAssetCmd(const std::shared_ptr<CommonModel>& model,
                         const std::shared_ptr<ledra::CompositionAsset>& composition,
                         const std::shared_ptr<ledra::AssetLayer>& layer,
                         const std::shared_ptr<ledra::AbstractAsset>& asset, QUndoCommand* parent);
    ~ReplaceLayerAssetCmd() override;

    void OnRedo() override;
    void OnUndo() override;

    /// Replaces the layer's asset (its instance-list entry follows when it was listed); with a
    /// model and while the composite shot holds the layer, posts a RemoveMsg and then an
    /// InsertMsg for the layer at its index, so views rebuild it in place.
    static void ReplaceAsset(const std::shared_ptr<ledra::Project>& project,
                             const std::shared_ptr<ledra::CompositionAsset>& composition,
                             const std::shared_ptr<ledra::AssetLayer>& layer, const qvtl::QvID& assetId,
                             const std::shared_ptr<CommonModel>& model);

private:
    ReplaceLayerAssetCmd(const std::shared_ptr<CommonModel>& model,
                         const std::shared_ptr<ledra::CompositionAsset>& composition,
                         const std::shared_ptr<ledra::AssetLayer>& layer,
                         const std::shared_ptr<ledra::AbstractAsset>& asset, QUndoCommand* parent,
                         const ChildPlan& children);
    static ChildPlan Children(const std::shared_ptr<CommonModel>& model,
                              const std::shared_ptr<ledra::AssetLayer>& layer, const ledra::AbstractAsset& asset);

    std::shared_ptr<ledra::CompositionAsset> m_composition;
    std::shared_ptr<ledra::AssetLayer> m_layer;
    qvtl::QvID m_newAsset;
    qvtl::QvID m_oldAsset;
};

} // namespace kesp::ui::common
