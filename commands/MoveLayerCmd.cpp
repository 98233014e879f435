#include "commands/MoveLayerCmd.h"

#include "commands/ChildPlan.h"
#include "commands/FrameDirtying.h"
#include "commands/ValidatedParent.h"
#include "common/CommonModel.h"
#include "common/DataUtilities.h"
#include "common/MoveMsg.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <boost/variant/get.hpp>

#include <algorithm>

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

struct MoveLayerCmd::Move {
    std::shared_ptr<ledra::AbstractLayer> layer;
    std::shared_ptr<ledra::CompositionAsset> source;
    uint64_t sourceIndex = 0;
    std::shared_ptr<ledra::CompositionAsset> target;
    uint64_t targetIndex = 0;
    ChildPlan children;
};

MoveLayerCmd::MoveLayerCmd(const std::shared_ptr<CommonModel>& model_,
                           const std::shared_ptr<ledra::AbstractLayer>& layer,
                           const std::shared_ptr<ledra::CompositionAsset>& target, uint64_t targetIndex)
    : MoveLayerCmd(model_, PlanMove(model_, layer, target, targetIndex))
{
}

MoveLayerCmd::MoveLayerCmd(const std::shared_ptr<CommonModel>& model_, const Move& move)
    : CommonModelCmd(model_, nullptr)
    , m_layer(move.layer)
    , m_source(move.source)
    , m_sourceIndex(move.sourceIndex)
    , m_target(move.target)
    , m_targetIndex(move.targetIndex)
{
    setText(tr("Move Layer"));
    move.children.Build(this);
}

MoveLayerCmd::Move MoveLayerCmd::PlanMove(const std::shared_ptr<CommonModel>& model,
                                          const std::shared_ptr<ledra::AbstractLayer>& layer,
                                          const std::shared_ptr<ledra::CompositionAsset>& target, uint64_t targetIndex)
{
    Move move;
    move.layer = layer;
    move.target = target;
    const auto& project = model->Project();
    move.source = project ? layer->ParentComposition(project->Assets()) : nullptr;
    const auto found = move.source ? move.source->Layers().IndexOf(layer) : ledra::CompositionAsset::LayerList::npos;
    if (found == ledra::CompositionAsset::LayerList::npos)
        throw std::logic_error("Layer was not found in the source composition.");
    move.sourceIndex = found;
    if (targetIndex > target->Layers().Count())
        throw std::out_of_range("Index to insert layer is out of range.");
    // Within one composite shot the layer leaves the list first: the count itself appends.
    move.targetIndex =
        move.source == target ? std::min<uint64_t>(targetIndex, target->Layers().Count() - 1) : targetIndex;

    const auto& source = *move.source;
    const auto indexIn = [&source](const qvtl::QvID& id) {
        const auto at = source.Layers().IndexOf(id);
        if (at == ledra::CompositionAsset::LayerList::npos)
            throw std::logic_error("index invalid");
        return uint64_t(at);
    };
    const auto picked = [](const ledra::EffectInstance& effect, const char* name) {
        const auto& properties = *effect.Properties();
        if (!properties.HasProperty(name))
            return qvtl::QvID::Null();
        const ledra::PropertyValue value = properties.StaticValue(name);
        const auto* id = boost::get<qvtl::QvID>(&value);
        return id ? *id : qvtl::QvID::Null();
    };
    const auto clear = [&move](const std::shared_ptr<ledra::EffectInstance>& effect, const char* name,
                               const qvtl::QvID& old) {
        move.children.SetProperty(DataUtilities::PluginDataType(effect->PluginType()), boost::any(effect), name,
                                  QString(), qvtl::QvID::Null(), old);
    };
    // Grade-layer picks use the target index as given, against positions in the source list.
    const int type = layer->Type();
    if (type == ledra::LayerType_Asset || type == ledra::LayerType_Text) {
        for (const auto& effect : layer->Dazezov()) {
            for (const char* name : effect->LayerPickerPropertyNames()) {
                const qvtl::QvID id = picked(*effect, name);
                if (id.IsNull())
                    continue;
                const auto named = source.FindLayerByID(id);
                if (named && named->Type() == ledra::LayerType_Grade && targetIndex >= indexIn(id))
                    clear(effect, name, id);
            }
        }
    } else if (type == ledra::LayerType_Grade) {
        for (const auto& other : source.Layers()) {
            const int otherType = other->Type();
            if (otherType != ledra::LayerType_Asset && otherType != ledra::LayerType_Grade
                && otherType != ledra::LayerType_Text)
                continue;
            for (const auto& effect : other->Dazezov()) {
                for (const char* name : effect->LayerPickerPropertyNames()) {
                    if (picked(*effect, name) == layer->ID() && indexIn(effect->ParentID()) >= targetIndex)
                        clear(effect, name, layer->ID());
                }
            }
        }
    }
    return move;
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
    // The layer's span changes in the shot it leaves and in the one it joins (the same shot when
    // only the order changes).
    if (model)
        FrameDirtying::LayerChanged(model, *layer);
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
    if (source != target)
        FrameDirtying::LayerChanged(model, *layer);
}

} // namespace kesp::ui::common
