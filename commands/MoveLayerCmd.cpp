#include "commands/MoveLayerCmd.h"

#include "commands/ValidatedParent.h"
#include "common/CommonModel.h"
#include "common/DataUtilities.h"
#include "common/MoveMsg.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AbstractLayer.h"

#include <stdexcept>

namespace kesp::ui::common {

namespace {

void CheckMove(const std::shared_ptr<ledra::AbstractLayer>& layer,
               const std::shared_ptr<ledra::CompositionAsset>& source, uint64_t sourceIndex,
               const std::shared_ptr<ledra::CompositionAsset>& target, uint64_t targetIndex)
{
    if (sourceIndex >= source->Layers().Count() || source->Layers().At(sourceIndex) != layer)
        throw std::out_of_range("Layer to move is not at the source index.");
    const uint64_t room = target->Layers().Count() - (source == target ? 1 : 0);
    if (targetIndex > room)
        throw std::out_of_range("Index to move layer to is out of range.");
}

} // namespace

MoveLayerCmd::MoveLayerCmd(const std::shared_ptr<CommonModel>& model_,
                           const std::shared_ptr<ledra::AbstractLayer>& layer,
                           const std::shared_ptr<ledra::CompositionAsset>& source, uint64_t sourceIndex,
                           const std::shared_ptr<ledra::CompositionAsset>& target, uint64_t targetIndex,
                           QUndoCommand* parent)
    : CommonModelCmd(model_,
                     ValidatedParent(parent, [&] { CheckMove(layer, source, sourceIndex, target, targetIndex); }))
    , m_layer(layer)
    , m_source(source)
    , m_sourceIndex(sourceIndex)
    , m_target(target)
    , m_targetIndex(targetIndex)
{
    setText(tr("Move Layer"));
}

MoveLayerCmd::~MoveLayerCmd()
{
    m_target.reset();
    m_source.reset();
    m_layer.reset();
}

void MoveLayerCmd::OnRedo() { MoveLayer(m_layer, m_source, m_sourceIndex, m_target, m_targetIndex, model); }

void MoveLayerCmd::OnUndo() { MoveLayer(m_layer, m_target, m_targetIndex, m_source, m_sourceIndex, model); }

void MoveLayerCmd::MoveLayer(const std::shared_ptr<ledra::AbstractLayer>& layer,
                             const std::shared_ptr<ledra::CompositionAsset>& source, uint64_t sourceIndex,
                             const std::shared_ptr<ledra::CompositionAsset>& target, uint64_t targetIndex,
                             const std::shared_ptr<CommonModel>& model)
{
    source->Layers().Erase(sourceIndex);
    if (targetIndex == target->Layers().Count())
        target->Layers().PushBack(layer);
    else
        target->Layers().Insert(targetIndex, layer);
    layer->SetParentComposition(target->ID(), std::static_pointer_cast<ledra::LayerContainer>(target));
    if (!model)
        return;
    MoveMsg message;
    message.type = DataUtilities::LayerDataType(layer->Type());
    message.id = layer->ID();
    message.object = layer;
    message.field = 3010;
    message.oldParentID = source->ID();
    message.oldIndex = sourceIndex;
    message.newParentID = target->ID();
    message.newIndex = targetIndex;
    model->Notify(message);
}

} // namespace kesp::ui::common
