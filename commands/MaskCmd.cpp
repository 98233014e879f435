/*
 * Edits the mask list of a layer or a visual clip through one set of static functions, with a
 * small dispatcher that resolves the owner variant to its list. Inserting and removing keep three
 * things in step: the list, the mask's parent ID, and the model's listeners with the cached
 * frames. Removing does not touch the effects that pick the mask; their resets are planned
 * separately, by comparing mask IDs.
 */
#include "commands/MaskCmd.h"

#include "commands/FrameDirtying.h"
#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/InsertMsg.h"
#include "common/RemoveMsg.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/VisualObject.h"

#include <boost/variant/get.hpp>

#include <stdexcept>

namespace kesp::ui::common {

namespace {

using LayerPtr = std::shared_ptr<ledra::AbstractLayer>;
using ObjectPtr = std::shared_ptr<ledra::AbstractSequenceObject>;

// Sequence objects without masks fail the cast and throw, and so does an empty pointer, because a
// dynamic_cast of null gives null.
ledra::VisualObject& Visual(const ObjectPtr& object)
{
    auto* visual = dynamic_cast<ledra::VisualObject*>(object.get());
    if (!visual)
        throw std::invalid_argument("The object has no masks.");
    return *visual;
}

/// Calls `act` with the owner's mask list.
template <class Act>
auto WithMasks(const MaskParent& parent, Act&& act)
{
    // The pointer form of get returns null when the variant holds the clip instead of throwing.
    // The return type is deduced, so `act` must return the same type for both kinds of owner.
    if (const auto* layer = boost::get<LayerPtr>(&parent))
        return act((*layer)->Masks());
    return act(Visual(boost::get<ObjectPtr>(parent)).Masks());
}

template <class List>
void PlanResetsIn(ChildPlan& plan, const List& effects, const qvtl::QvID& maskId)
{
    for (const auto& effect : effects) {
        const int kind = DataUtilities::PluginDataType(effect->PluginType());
        const auto& properties = *effect->Properties();
        for (const char* name : effect->MaskPickerPropertyNames()) {
            // An effect may name a picker that its property manager does not hold; that name is
            // skipped before its value is read.
            if (!properties.HasProperty(name))
                continue;
            const ledra::PropertyValue value = properties.StaticValue(name);
            // Null when the property holds something other than an ID, which leaves that property
            // out of the plan.
            const auto* id = boost::get<qvtl::QvID>(&value);
            if (id && !id->IsNull() && *id == maskId)
                plan.SetProperty(kind, boost::any(effect), name, QString(), qvtl::QvID::Null(), value);
        }
    }
}

} // namespace

// Leaves the owner as an empty layer pointer, the variant's first alternative, and sets no undo
// text. The list functions dereference the owner, so parentObject has to be filled before it is
// handed to them.
MaskCmd::MaskCmd(const std::shared_ptr<CommonModel>& model_, const MaskPtr& mask, std::size_t index_,
                 QUndoCommand* parent_)
    : ListItemCmdT(model_, mask, MaskParent(), index_, QString(), parent_)
{
}

MaskCmd::MaskCmd(const std::shared_ptr<CommonModel>& model_, const MaskPtr& mask, const MaskParent& parent,
                 std::size_t index_, const QString& text, QUndoCommand* parent_)
    : ListItemCmdT(model_, mask, parent, index_, text, parent_)
{
}

// Works for every sequence object, including one without masks, because it does not go through the
// visual cast.
qvtl::QvID MaskCmd::ParentID(const MaskParent& parent)
{
    if (const auto* layer = boost::get<LayerPtr>(&parent))
        return (*layer)->ID();
    return boost::get<ObjectPtr>(parent)->ID();
}

std::size_t MaskCmd::MaskCount(const MaskParent& parent)
{
    return WithMasks(parent, [](const auto& masks) { return std::size_t(masks.Count()); });
}

std::size_t MaskCmd::MaskIndex(const MaskParent& parent, const MaskPtr& mask)
{
    return WithMasks(
        parent, [&mask](const auto& masks) { return FirstIndexOf(masks, mask, "Mask was not found in its parent."); });
}

void MaskCmd::InsertIntoParent(const MaskPtr& mask, const MaskParent& parent, std::size_t index,
                               const std::shared_ptr<CommonModel>& model)
{
    WithMasks(parent, [&](auto& masks) {
        masks.Insert(index, mask);
        return 0;
    });
    // The parent ID is set before the message goes out, so receivers find the mask both in the
    // list and with its owner. Without a model the function ends after this step, with no message
    // and no frames dropped.
    const qvtl::QvID parentId = ParentID(parent);
    mask->SetParentID(parentId);
    if (!model)
        return;
    InsertMsg message(TypeMask, boost::any(mask), parentId, index);
    model->Notify(message);
    FrameDirtying::HolderChanged(model, parent);
}

void MaskCmd::RemoveFromParent(const MaskPtr& mask, const MaskParent& parent, const std::shared_ptr<CommonModel>& model)
{
    const bool removed = WithMasks(parent, [&](auto& masks) {
        // Looked up now because other edits may have shifted the list: a mask stored at index 2
        // sits at 1 once the first mask is gone.
        const auto position = masks.IndexOf(mask);
        if (position == masks.npos)
            return false;
        masks.Erase(position);
        if (model) {
            // At this point the mask is out of the list but still carries its owner's ID, which is
            // cleared after the message.
            RemoveMsg message(TypeMask, boost::any(mask), ParentID(parent), position, 0);
            model->Notify(message);
        }
        return true;
    });
    // A mask that was not in the list keeps the parent ID it has.
    if (removed)
        mask->SetParentID(qvtl::QvID::Null());
    if (removed)
        FrameDirtying::HolderChanged(model, parent);
}

void MaskCmd::PlanPickerResets(ChildPlan& plan, const MaskParent& parent, const MaskPtr& mask)
{
    if (const auto* layer = boost::get<LayerPtr>(&parent)) {
        PlanResetsIn(plan, (*layer)->Dazezov(), mask->ID());
        PlanResetsIn(plan, (*layer)->BehaviorDazezov(), mask->ID());
        PlanResetsIn(plan, (*layer)->GeometryDazezov(), mask->ID());
        return;
    }
    const ObjectPtr& object = boost::get<ObjectPtr>(parent);
    PlanResetsIn(plan, object->Dazezov(), mask->ID());
    // Behaviour effects of a clip are read only if the clip supports them; geometry effects are
    // looked at for layers alone.
    if (object->SupportsBehaviorDazezov())
        PlanResetsIn(plan, object->BehaviorDazezov(), mask->ID());
}

} // namespace kesp::ui::common
