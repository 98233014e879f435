/*
 * Repairs pasted composite shots and then lists their users of assets with the project's assets
 * through AssetInstanceUtilities. The repair runs in the constructor, before the first redo, so
 * that redo and undo work on shots already rid of users of missing assets. Both walk
 * m_compositions, which the constructor fills and whose shared pointers keep the shots alive as
 * long as the command exists.
 */
#include "commands/ConnectAssetInstancesCmd.h"

#include "commands/AssetInstanceUtilities.h"
#include "common/CommonModel.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/LayerPickers.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/project/Project.h"

#include <unordered_set>

namespace kesp::ui::common {

namespace {

/// Removes the users of missing assets from a pasted composite shot and clears the picks that
/// named removed layers.
void Repair(const ledra::AssetList& assets, ledra::CompositionAsset& composition)
{
    const auto missing = [&assets](const qvtl::QvID& id) { return !assets.GetByID(id); };
    std::unordered_set<qvtl::QvID> valid;
    auto& layers = composition.Layers();
    // Walking from the end keeps the indices still to come valid: erasing index 3 moves only the
    // entries behind it.
    for (std::size_t i = layers.Count(); i > 0; --i) {
        // The copied pointer keeps the layer alive after Erase, so its parent can still be
        // cleared.
        const auto layer = layers.At(i - 1);
        if (layer->Type() == ledra::LayerType_Asset && missing(static_cast<ledra::AssetLayer&>(*layer).AssetID())) {
            layers.Erase(i - 1);
            layer->ClearParentComposition();
        }
    }
    for (const auto& layer : layers) {
        valid.insert(layer->ID());
        if (layer->Type() != ledra::LayerType_Model3D)
            continue;
        auto& instances = static_cast<ledra::Model3DLayer&>(*layer).Model3DAssetInstances();
        for (std::size_t i = instances.Count(); i > 0; --i) {
            if (missing(instances.At(i - 1)->AssetID()))
                instances.Erase(i - 1);
        }
        // Animations are checked only on the instances that stayed, since an erased instance takes
        // its own along.
        for (const auto& instance : instances) {
            auto& animations = instance->AnimationInstances();
            for (std::size_t i = animations.Count(); i > 0; --i) {
                if (missing(animations.At(i - 1)->AssetID()))
                    animations.Erase(i - 1);
            }
        }
    }
    // This needs a pass of its own: a layer may pick one that comes later in the list, so the set
    // of valid identifiers must be complete first.
    for (const auto& layer : layers)
        ledra::ClearInvalidLayerPickerValues(*layer, valid);
}

} // namespace

ConnectAssetInstancesCmd::ConnectAssetInstancesCmd(const std::shared_ptr<CommonModel>& model,
                                                   const std::vector<qvtl::QvID>& compositeShotIDs)
    : CommonModelCmd(model, nullptr)
{
    setText(tr("Connect Asset Instances"));
    const auto& project = model->Project();
    if (!project)
        return;
    for (const qvtl::QvID& id : compositeShotIDs) {
        const auto asset = project->Assets().GetByID(id);
        if (!asset || asset->Type() != ledra::AssetType_Composition)
            continue;
        const auto composition = std::static_pointer_cast<ledra::CompositionAsset>(asset);
        Repair(project->Assets(), *composition);
        m_compositions.push_back(composition);
    }
}

void ConnectAssetInstancesCmd::OnRedo()
{
    for (const auto& composition : m_compositions)
        AssetInstanceUtilities::ConnectCompositionInstances(model->Project()->Assets(), composition);
}

void ConnectAssetInstancesCmd::OnUndo()
{
    for (const auto& composition : m_compositions)
        AssetInstanceUtilities::DisconnectCompositionInstances(model->Project()->Assets(), composition);
}

} // namespace kesp::ui::common
