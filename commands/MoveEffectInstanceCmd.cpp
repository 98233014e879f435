#include "commands/MoveEffectInstanceCmd.h"

#include "commands/FrameDirtying.h"
#include "commands/UnpublishPropertyCmd.h"
#include "common/CommonModel.h"
#include "common/DataUtilities.h"
#include "common/MoveMsg.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"

#include <boost/variant/get.hpp>

#include <stdexcept>

namespace kesp::ui::common {

namespace {

using LayerPtr = std::shared_ptr<ledra::AbstractLayer>;
using ObjectPtr = std::shared_ptr<ledra::AbstractSequenceObject>;

} // namespace

MoveEffectInstanceCmd::MoveEffectInstanceCmd(const std::shared_ptr<CommonModel>& model_, const EffectPtr& effect,
                                             const LayerPtr& source_, std::size_t sourceIndex_, const LayerPtr& target_,
                                             std::size_t targetIndex_)
    : MoveEffectInstanceCmd(model_, effect, source_, sourceIndex_, target_, targetIndex_,
                            Children(model_, effect, source_, sourceIndex_, target_, targetIndex_))
{
}

MoveEffectInstanceCmd::MoveEffectInstanceCmd(const std::shared_ptr<CommonModel>& model_, const EffectPtr& effect,
                                             const ObjectPtr& source_, std::size_t sourceIndex_,
                                             const ObjectPtr& target_, std::size_t targetIndex_)
    : MoveEffectInstanceCmd(model_, effect, source_, sourceIndex_, target_, targetIndex_,
                            Children(model_, effect, source_, sourceIndex_, target_, targetIndex_))
{
}

MoveEffectInstanceCmd::MoveEffectInstanceCmd(const std::shared_ptr<CommonModel>& model_, const EffectPtr& effect,
                                             const EffectParent& source_, std::size_t sourceIndex_,
                                             const EffectParent& target_, std::size_t targetIndex_,
                                             const ChildPlan& children)
    : MoveCmdT(model_, effect, source_, sourceIndex_, target_, targetIndex_, tr("Move Effect"))
{
    children.Build(this);
}

ChildPlan MoveEffectInstanceCmd::Children(const std::shared_ptr<CommonModel>& model, const EffectPtr& effect,
                                          const EffectParent& source, std::size_t sourceIndex,
                                          const EffectParent& target, std::size_t targetIndex)
{
    DataUtilities::PluginDataType(effect->PluginType());
    const auto& from = EffectInstanceCmd::ListOf(source, *effect);
    if (sourceIndex >= from.Count() || from.At(sourceIndex) != effect)
        throw std::logic_error("Effect was not found in its parent.");
    const bool same = EffectInstanceCmd::ParentID(source) == EffectInstanceCmd::ParentID(target);
    if (targetIndex > EffectInstanceCmd::ListOf(target, *effect).Count() - (same ? 1 : 0))
        throw std::out_of_range("Index to move effect to is out of range.");
    ChildPlan plan;
    if (const auto* layer = boost::get<LayerPtr>(&target))
        EffectInstanceCmd::PlanLayerPickerResets(plan, model, effect, **layer);
    EffectInstanceCmd::PlanMaskPickerResets(plan, effect, target);
    if (const auto* layer = boost::get<LayerPtr>(&source))
        UnpublishPropertyCmd::PlanForSubObject(plan, model, **layer, effect->ID());
    return plan;
}

void MoveEffectInstanceCmd::OnRedo() { MoveBetweenParents(item, source, sourceIndex, target, targetIndex, model); }

void MoveEffectInstanceCmd::OnUndo() { MoveBetweenParents(item, target, targetIndex, source, sourceIndex, model); }

void MoveEffectInstanceCmd::MoveBetweenParents(const EffectPtr& effect, const EffectParent& from, std::size_t fromIndex,
                                               const EffectParent& to, std::size_t toIndex,
                                               const std::shared_ptr<CommonModel>& model)
{
    EffectInstanceCmd::ListOf(from, *effect).Erase(fromIndex);
    auto& list = EffectInstanceCmd::ListOf(to, *effect);
    if (toIndex == list.Count())
        list.PushBack(effect);
    else
        list.Insert(toIndex, effect);
    if (const auto* layer = boost::get<LayerPtr>(&to))
        effect->SetParent((*layer)->ID(), (*layer)->ParentCompositionID(), 0);
    else
        effect->SetParent(boost::get<ObjectPtr>(to)->ID(), boost::get<ObjectPtr>(to)->ParentSequenceID(), 1);
    if (!model)
        return;
    MoveMsg message;
    message.type = DataUtilities::PluginDataType(effect->PluginType());
    message.id = effect->ID();
    message.object = effect;
    message.field = 3802;
    message.oldParentID = EffectInstanceCmd::ParentID(from);
    message.oldIndex = fromIndex;
    message.newParentID = EffectInstanceCmd::ParentID(to);
    message.newIndex = toIndex;
    model->Notify(message);
    FrameDirtying::HolderChanged(model, from);
    if (!(from == to))
        FrameDirtying::HolderChanged(model, to);
}

} // namespace kesp::ui::common
