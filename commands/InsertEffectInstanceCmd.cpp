/*
 * Adds an effect to a layer or clip as one undoable step. Both public constructors let Children
 * check the arguments and collect the picker resets in a plan, then hand that plan to the
 * protected constructor, which turns it into child commands of this one. Redo and undo afterwards
 * only insert the effect at the stored index or take it out. The append variant differs just in
 * using the list's count as index.
 */
#include "commands/InsertEffectInstanceCmd.h"

#include "common/DataUtilities.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"

#include <boost/variant/get.hpp>

#include <stdexcept>

namespace kesp::ui::common {

InsertEffectInstanceCmd::InsertEffectInstanceCmd(const std::shared_ptr<CommonModel>& model_, const EffectPtr& effect,
                                                 const std::shared_ptr<ledra::AbstractLayer>& layer, std::size_t index_)
    : InsertEffectInstanceCmd(model_, effect, layer, index_, Children(model_, effect, layer, index_))
{
}

InsertEffectInstanceCmd::InsertEffectInstanceCmd(const std::shared_ptr<CommonModel>& model_, const EffectPtr& effect,
                                                 const std::shared_ptr<ledra::AbstractSequenceObject>& object,
                                                 std::size_t index_)
    : InsertEffectInstanceCmd(model_, effect, object, index_, Children(model_, effect, object, index_))
{
}

InsertEffectInstanceCmd::InsertEffectInstanceCmd(const std::shared_ptr<CommonModel>& model_, const EffectPtr& effect,
                                                 const EffectParent& parent, std::size_t index_,
                                                 const ChildPlan& children)
    : EffectInstanceCmd(model_, effect, parent, index_, tr("Add Effect"), nullptr)
{
    // The children need this command as their parent, so they can be built only once the base
    // class is constructed.
    children.Build(this);
}

ChildPlan InsertEffectInstanceCmd::Children(const std::shared_ptr<CommonModel>& model, const EffectPtr& effect,
                                            const EffectParent& parent, std::size_t index)
{
    // The result is dropped: the call is made for its exception, which must come before a command
    // exists.
    DataUtilities::PluginDataType(effect->PluginType());
    // The count itself is allowed and appends: with 3 effects in the category, index 3 passes and
    // 4 throws.
    if (index > EffectCount(parent, *effect))
        throw std::out_of_range("Index to insert effect is out of range.");
    ChildPlan plan;
    // For a clip, boost::get on the pointer gives null, so the layer picker resets are skipped and
    // only the mask ones are planned.
    if (const auto* layer = boost::get<std::shared_ptr<ledra::AbstractLayer>>(&parent))
        PlanLayerPickerResets(plan, model, effect, **layer);
    PlanMaskPickerResets(plan, effect, parent);
    return plan;
}

void InsertEffectInstanceCmd::OnRedo() { InsertIntoParent(item, parentObject, index, model); }

void InsertEffectInstanceCmd::OnUndo() { RemoveFromParent(item, parentObject, model); }

AppendEffectInstanceCmd::AppendEffectInstanceCmd(const std::shared_ptr<CommonModel>& model_, const EffectPtr& effect,
                                                 const std::shared_ptr<ledra::AbstractLayer>& layer)
    : InsertEffectInstanceCmd(model_, effect, layer, EffectCount(layer, *effect))
{
}

AppendEffectInstanceCmd::AppendEffectInstanceCmd(const std::shared_ptr<CommonModel>& model_, const EffectPtr& effect,
                                                 const std::shared_ptr<ledra::AbstractSequenceObject>& object)
    : InsertEffectInstanceCmd(model_, effect, object, EffectCount(object, *effect))
{
}

} // namespace kesp::ui::common
