/*
 * Both public constructors compute the effect's index and the child plan as arguments to the
 * private constructor, so an exception there leaves nothing attached to a parent command. The
 * layer form plans children that unpublish properties; the sequence-object form passes an empty
 * plan and no parent. Redo and undo then work from the item, owner and index stored at
 * construction.
 */
#include "commands/RemoveEffectInstanceCmd.h"

#include "commands/UnpublishPropertyCmd.h"
#include "common/DataUtilities.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"

namespace kesp::ui::common {

namespace {

ChildPlan Unpublishing(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::EffectInstance>& effect,
                       const ledra::AbstractLayer& layer)
{
    // The returned kind is dropped: the call stands first so that an exception from it leaves
    // before a plan is begun.
    DataUtilities::PluginDataType(effect->PluginType());
    ChildPlan plan;
    UnpublishPropertyCmd::PlanForSubObject(plan, model, layer, effect->ID());
    return plan;
}

} // namespace

// The comma expression makes the same PluginDataType call as the layer form, drops its result and
// yields an empty plan. Its order relative to EffectIndex is unspecified, so neither may depend on
// the other.
RemoveEffectInstanceCmd::RemoveEffectInstanceCmd(const std::shared_ptr<CommonModel>& model_, const EffectPtr& effect,
                                                 const std::shared_ptr<ledra::AbstractSequenceObject>& object)
    : RemoveEffectInstanceCmd(model_, effect, object, EffectIndex(object, effect),
                              (DataUtilities::PluginDataType(effect->PluginType()), ChildPlan()), nullptr)
{
}

RemoveEffectInstanceCmd::RemoveEffectInstanceCmd(const std::shared_ptr<CommonModel>& model_, const EffectPtr& effect,
                                                 const std::shared_ptr<ledra::AbstractLayer>& layer,
                                                 QUndoCommand* parent)
    : RemoveEffectInstanceCmd(model_, effect, layer, EffectIndex(layer, effect), Unpublishing(model_, effect, *layer),
                              parent)
{
}

RemoveEffectInstanceCmd::RemoveEffectInstanceCmd(const std::shared_ptr<CommonModel>& model_, const EffectPtr& effect,
                                                 const EffectParent& owner, std::size_t index_,
                                                 const ChildPlan& children, QUndoCommand* parent)
    : EffectInstanceCmd(model_, effect, owner, index_, tr("Remove Effect"), parent)
{
    // Children take this command as their parent, so they can be built only once the base exists.
    children.Build(this);
}

void RemoveEffectInstanceCmd::OnRedo() { RemoveFromParent(item, parentObject, model); }

void RemoveEffectInstanceCmd::OnUndo() { InsertIntoParent(item, parentObject, index, model); }

} // namespace kesp::ui::common
