/*
 * Switches an asset layer to another asset by swapping identifiers. A plan of child commands is
 * worked out from the layer's present state and the new asset, then built under the command, so
 * the layer sheds what does not fit that asset. Redo and undo share one static routine and differ
 * only in the identifier they pass; it moves the layer's entry between the assets' instance lists,
 * sets the identifier and then tells the model.
 */
#include "commands/ReplaceLayerAssetCmd.h"

#include "commands/FrameDirtying.h"
#include "commands/RemoveEffectInstanceCmd.h"
#include "commands/RemoveMaskCmd.h"
#include "commands/RemoveTrackerCmd.h"
#include "commands/SetLayerDimensionsCmd.h"
#include "commands/SetParentLayerCmd.h"
#include "common/CommonModel.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/InsertMsg.h"
#include "common/RemoveMsg.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ListedInstance.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/tracking/Tracker.h"

namespace kesp::ui::common {

namespace {

// Whether the asset's instance list holds this very instance; an identifier that finds no asset
// gives false. The index found is not used here.
bool IsListed(const ledra::AssetList& assets, const qvtl::QvID& assetId,
              const std::shared_ptr<ledra::AbstractAssetInstance>& instance)
{
    const auto asset = assets.GetByID(assetId);
    std::size_t index = 0;
    return asset && ledra::FindListedInstance(asset->Instances(), index, instance.get());
}

} // namespace

// The plan is made before the base class is constructed, so a failure while planning attaches
// nothing to the parent. The asset is dereferenced here and must not be null.
ReplaceLayerAssetCmd::ReplaceLayerAssetCmd(const std::shared_ptr<CommonModel>& model_,
                                           const std::shared_ptr<ledra::CompositionAsset>& composition,
                                           const std::shared_ptr<ledra::AssetLayer>& layer,
                                           const std::shared_ptr<ledra::AbstractAsset>& asset, QUndoCommand* parent)
    : ReplaceLayerAssetCmd(model_, composition, layer, asset, parent, Children(model_, layer, *asset))
{
}

ChildPlan ReplaceLayerAssetCmd::Children(const std::shared_ptr<CommonModel>& model,
                                         const std::shared_ptr<ledra::AssetLayer>& assetLayer,
                                         const ledra::AbstractAsset& asset)
{
    const std::shared_ptr<ledra::AbstractLayer> layer = assetLayer;
    const boost::any object = layer;
    const int kind = DataUtilities::LayerDataType(layer->Type());
    ChildPlan plan;
    const auto removeEffects = [&](int pluginType) {
        const auto& effects = layer->Dazezov();
        for (std::size_t i = effects.Count(); i-- > 0;) {
            const auto effect = effects.At(i);
            if (effect->PluginType() != pluginType)
                continue;
            plan.Add([layer, effect](CommonModelCmd* parent) {
                new RemoveEffectInstanceCmd(parent->Model(), effect, layer, parent);
            });
        }
    };
    // An asset with sound only enters this block and not the last test; a silent picture does the
    // reverse; one with neither goes through both, unless it is a composition.
    if (!asset.HasVideo()) {
        if (!layer->IsVisible())
            plan.SetField(kind, object, FieldLayerVisibility, true);
        if (layer->Dimensions() != ledra::LayerDimensions_2D) {
            // The plan is computed now and captured by value, so the child is built from the
            // layer's state at planning time.
            const ChildPlan flat = SetLayerDimensionsCmd::PlanFor(model, layer, ledra::LayerDimensions_2D);
            plan.Add([flat](CommonModelCmd* parent) { new SetLayerDimensionsCmd(parent->Model(), parent, flat); });
        }
        if (!layer->ParentLayerID().IsNull()) {
            const ChildPlan keep = SetParentLayerCmd::PlanFor(model, layer, nullptr);
            plan.Add([layer, keep](CommonModelCmd* parent) {
                new SetParentLayerCmd(parent->Model(), layer, nullptr, parent, keep);
            });
        }
        const auto& trackers = layer->Trackers();
        // Last to first, since each removal notes its index when built and undo runs children in
        // reverse. With three trackers the noted indexes are 2, 1, 0, so undo inserts at 0, then
        // 1, then 2, each within the list; the other way round it would begin by inserting at 2
        // into an empty list.
        for (std::size_t i = trackers.Count(); i-- > 0;)
            plan.Add([layer, tracker = trackers.At(i)](CommonModelCmd* parent) {
                new RemoveTrackerCmd(parent->Model(), tracker, layer, parent);
            });
        const auto& masks = layer->Masks();
        for (const auto& effect : layer->Dazezov())
            DataUtilities::PluginDataType(effect->PluginType());
        for (std::size_t i = masks.Count(); i-- > 0;)
            plan.Add([layer, mask = masks.At(i)](CommonModelCmd* parent) {
                new RemoveMaskCmd(parent->Model(), mask, layer, parent);
            });
        removeEffects(ledra::EffectInstance::VisualEffect);
    }
    // A composition is exempt: the layer keeps its sound effects even when the composition reports
    // no audio.
    if (!asset.HasAudio() && asset.Type() != ledra::AssetType_Composition)
        removeEffects(ledra::EffectInstance::AudioEffect);
    return plan;
}

ReplaceLayerAssetCmd::ReplaceLayerAssetCmd(const std::shared_ptr<CommonModel>& model_,
                                           const std::shared_ptr<ledra::CompositionAsset>& composition,
                                           const std::shared_ptr<ledra::AssetLayer>& layer,
                                           const std::shared_ptr<ledra::AbstractAsset>& asset, QUndoCommand* parent,
                                           const ChildPlan& children)
    : CommonModelCmd(model_, parent)
    , m_composition(composition)
    , m_layer(layer)
    , m_newAsset(asset->ID())
    , m_oldAsset(layer->AssetID())
{
    setText(tr("Replace Layer Asset"));
    children.Build(this);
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
    // Must be asked before SetAssetID, because the old asset is found through the layer's current
    // identifier. A layer that was not listed is not listed under the new asset either.
    const bool listed = project && IsListed(project->Assets(), layer->AssetID(), instance);
    if (listed) {
        const auto old = project->Assets().GetByID(layer->AssetID());
        std::size_t index = 0;
        if (ledra::FindListedInstance(old->Instances(), index, instance.get()))
            old->Instances().RemoveByIndex(index);
    }
    layer->SetAssetID(assetId);
    if (listed) {
        if (const auto asset = project->Assets().GetByID(assetId))
            asset->Instances().Append(instance);
    }
    if (!model)
        return;
    // By now the asset has changed; for a layer outside the composition only the messages and the
    // frame dirtying are left out.
    const auto index = composition->Layers().IndexOf(layer->ID());
    if (index == ledra::CompositionAsset::LayerList::npos)
        return;
    // boost::any_cast matches exact types, so the layer goes in as a base class pointer, as it
    // does in Children.
    const boost::any object = std::shared_ptr<ledra::AbstractLayer>(layer);
    // The composition's layer list is untouched, so both messages carry the same index.
    RemoveMsg removed(TypeAssetLayer, object, composition->ID(), index, 0);
    model->Notify(removed);
    InsertMsg inserted(TypeAssetLayer, object, composition->ID(), index);
    model->Notify(inserted);
    FrameDirtying::LayerChanged(model, *layer);
}

} // namespace kesp::ui::common
