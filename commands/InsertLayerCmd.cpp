/*
 * Puts a layer into a composition's layer list and takes it out again, keeping the layer's parent
 * reference and the asset links in step. The work is done by two static steps that take all they
 * need as arguments; redo and undo call them with the stored members and add the dirtying of the
 * layer's frames. Both steps collect the asset instances through the same helper, so what
 * insertion connects, removal disconnects. Removal goes by index, so undo needs the layer to be
 * where redo put it.
 */
#include "commands/InsertLayerCmd.h"

#include "commands/AssetInstanceUtilities.h"
#include "commands/FrameDirtying.h"
#include "commands/ValidatedParent.h"
#include "common/CommonModel.h"
#include "common/DataUtilities.h"
#include "common/InsertMsg.h"
#include "common/RemoveMsg.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/project/Project.h"

#include <stdexcept>

namespace kesp::ui::common {

namespace {

/// The asset instances through which a layer uses assets.
std::vector<std::shared_ptr<ledra::AbstractAssetInstance>> InstancesOf(const ledra::AbstractLayer& layer)
{
    std::vector<std::shared_ptr<ledra::AbstractAssetInstance>> instances;
    // The type test is what makes the static casts valid. A layer of another type gives an empty
    // list, so nothing is linked or unlinked for it.
    if (layer.Type() == ledra::LayerType_Asset) {
        instances.push_back(static_cast<const ledra::AssetLayer&>(layer).AssetInstance());
    } else if (layer.Type() == ledra::LayerType_Model3D) {
        for (const auto& each : static_cast<const ledra::Model3DLayer&>(layer).Model3DAssetInstances())
            instances.push_back(each->AssetInstance());
    }
    return instances;
}

// Fixes the type held by the boost::any to a pointer to the base class. A reader of the message
// has to cast to exactly that type, as boost::any does not convert to a concrete layer's pointer.
boost::any LayerObject(const std::shared_ptr<ledra::AbstractLayer>& layer) { return layer; }

} // namespace

InsertLayerCmd::InsertLayerCmd(const std::shared_ptr<CommonModel>& model_,
                               const std::shared_ptr<ledra::AbstractLayer>& layer_,
                               const std::shared_ptr<ledra::CompositionAsset>& composition_, uint64_t index_)
    : InsertLayerCmd(model_,
                     ValidatedParent(nullptr,
                                     [&] {
                                         // The composition is used here already, so it must not be
                                         // null. With 4 layers, index 4 passes and 5 throws.
                                         if (index_ > composition_->Layers().Count())
                                             throw std::out_of_range("Index to insert layer is out of range.");
                                     }),
                     layer_, composition_, index_)
{
    setText(tr("Insert Layer"));
}

// Makes no range check and sets no text; both are up to the constructor that calls it.
InsertLayerCmd::InsertLayerCmd(const std::shared_ptr<CommonModel>& model_, QUndoCommand* parent,
                               const std::shared_ptr<ledra::AbstractLayer>& layer_,
                               const std::shared_ptr<ledra::CompositionAsset>& composition_, uint64_t index_)
    : CommonModelCmd(model_, parent)
    , layer(layer_)
    , composition(composition_)
    , index(index_)
    , covered(FrameDirtying::CoveredBy(parent))
{
}

InsertLayerCmd::~InsertLayerCmd()
{
    // The composition is let go before the layer, an order that holds here however the members are
    // declared.
    composition.reset();
    layer.reset();
}

void InsertLayerCmd::OnRedo()
{
    InsertLayer(layer, composition, index, model->Project(), 1, model);
    DirtyLayerFrames();
}

void InsertLayerCmd::OnUndo()
{
    // Must run before the removal, which ends by clearing the layer's composition. Redo does it
    // after the insertion for the same reason: in both cases the layer is in its shot when its
    // frames are dirtied.
    DirtyLayerFrames();
    RemoveLayer(layer, composition, index, model->Project(), model);
}

void InsertLayerCmd::DirtyLayerFrames() const
{
    if (!covered)
        FrameDirtying::LayerChanged(model, *layer);
}

void InsertLayerCmd::InsertLayer(const std::shared_ptr<ledra::AbstractLayer>& layer,
                                 const std::shared_ptr<ledra::CompositionAsset>& composition, uint64_t index,
                                 const std::shared_ptr<ledra::Project>& project, int link,
                                 const std::shared_ptr<CommonModel>& model)
{
    layer->SetParentComposition(composition->ID(), std::static_pointer_cast<ledra::LayerContainer>(composition));
    composition->Layers().Insert(index, layer);
    // With another `link` value or no project the layer is still inserted and announced, but its
    // asset instances stay unconnected.
    if (link == 1 && project) {
        for (const auto& instance : InstancesOf(*layer))
            AssetInstanceUtilities::ConnectInstance(project->Assets(), instance);
    }
    if (model) {
        // Posted last, when the list and the asset links are already up to date.
        InsertMsg message(DataUtilities::LayerDataType(layer->Type()), LayerObject(layer), composition->ID(), index);
        message.broadcast = true;
        model->Notify(message);
    }
}

void InsertLayerCmd::RemoveLayer(const std::shared_ptr<ledra::AbstractLayer>& layer,
                                 const std::shared_ptr<ledra::CompositionAsset>& composition, uint64_t index,
                                 const std::shared_ptr<ledra::Project>& project,
                                 const std::shared_ptr<CommonModel>& model)
{
    // Erases by position without comparing the entry with `layer`, so the caller must pass the
    // index at which the layer stands now.
    composition->Layers().Erase(index);
    if (project) {
        for (const auto& instance : InstancesOf(*layer))
            AssetInstanceUtilities::DisconnectInstance(project->Assets(), instance);
    }
    if (model) {
        RemoveMsg message(DataUtilities::LayerDataType(layer->Type()), LayerObject(layer), composition->ID(), index, 0);
        message.broadcast = true;
        model->Notify(message);
    }
    // Stays behind the message, so that a listener can still ask the layer for the composition it
    // is leaving.
    layer->ClearParentComposition();
}

} // namespace kesp::ui::common
