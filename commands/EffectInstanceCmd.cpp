/*
 * Moves effects in and out of the lists of a layer or clip and plans the resets of picks that do
 * not fit the new owner. ListOf is the one place that chooses the list, so counting, finding,
 * inserting and removing agree on it. The list steps keep the list, the effect's record of its
 * owner, the dirtied frames and the posted messages in step with each other. The picker methods
 * change no list; they read the effect's picks and add property changes to the caller's plan.
 */
#include "commands/EffectInstanceCmd.h"

#include "commands/FrameDirtying.h"
#include "common/CommonModel.h"
#include "common/DataUtilities.h"
#include "common/InsertMsg.h"
#include "common/RemoveMsg.h"
#include "common/application/KespDocument.h"
#include "common/settings/DazezovFavoritesManager.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/VisualObject.h"

#include <boost/variant/get.hpp>

#include <optional>
#include <stdexcept>

namespace kesp::ui::common {

namespace {

using LayerPtr = std::shared_ptr<ledra::AbstractLayer>;
using ObjectPtr = std::shared_ptr<ledra::AbstractSequenceObject>;

} // namespace

// The category is read from the effect at each call, so it must be the same at removal as it was
// at insertion, or the effect is looked for in another list. Clips have no geometry list: a
// geometry effect on a clip lands in the ordinary one.
EffectInstanceCmd::EffectList& EffectInstanceCmd::ListOf(const EffectParent& parent,
                                                         const ledra::EffectInstance& effect)
{
    const int category = effect.EffectCategory();
    if (const auto* layer = boost::get<LayerPtr>(&parent)) {
        if (category == ledra::EffectInstance::CategoryGeometry)
            return (*layer)->GeometryDazezov();
        if (category == ledra::EffectInstance::CategoryBehavior)
            return (*layer)->BehaviorDazezov();
        return (*layer)->Dazezov();
    }
    const ObjectPtr& object = boost::get<ObjectPtr>(parent);
    if (category == ledra::EffectInstance::CategoryBehavior)
        return object->BehaviorDazezov();
    return object->Dazezov();
}

namespace {

// The effect records its owner by identifiers read at this moment, not by pointer. The last
// argument tells the two kinds of owner apart: 0 for a layer of a composite shot, 1 for a clip of
// the sequence.
void SetParent(ledra::EffectInstance& effect, const EffectParent& parent)
{
    if (const auto* layer = boost::get<LayerPtr>(&parent))
        effect.SetParent((*layer)->ID(), (*layer)->ParentCompositionID(), 0);
    else {
        const ObjectPtr& object = boost::get<ObjectPtr>(parent);
        effect.SetParent(object->ID(), object->ParentSequenceID(), 1);
    }
}

// Gives nothing when the effect lacks the property or the property holds something other than an
// identifier. Only the static value is read, so key frames do not count.
std::optional<qvtl::QvID> Picked(const ledra::EffectInstance& effect, const char* name)
{
    const auto& properties = *effect.Properties();
    if (!properties.HasProperty(name))
        return std::nullopt;
    const ledra::PropertyValue value = properties.StaticValue(name);
    const auto* id = boost::get<qvtl::QvID>(&value);
    return id ? std::optional<qvtl::QvID>(*id) : std::nullopt;
}

// The plan gets the null identifier as the new value and the present pick as the old one.
void PlanReset(ChildPlan& plan, const std::shared_ptr<ledra::EffectInstance>& effect, const char* name,
               const qvtl::QvID& old)
{
    plan.SetProperty(DataUtilities::PluginDataType(effect->PluginType()), boost::any(effect), name, QString(),
                     qvtl::QvID::Null(), old);
}

} // namespace

EffectInstanceCmd::EffectInstanceCmd(const std::shared_ptr<CommonModel>& model_, const EffectPtr& effect,
                                     const EffectParent& parent, std::size_t index_, const QString& text,
                                     QUndoCommand* parentCommand)
    : ListItemCmdT(model_, effect, parent, index_, text, parentCommand)
{
}

qvtl::QvID EffectInstanceCmd::ParentID(const EffectParent& parent)
{
    if (const auto* layer = boost::get<LayerPtr>(&parent))
        return (*layer)->ID();
    return boost::get<ObjectPtr>(parent)->ID();
}

std::size_t EffectInstanceCmd::EffectCount(const EffectParent& parent, const ledra::EffectInstance& effect)
{
    return ListOf(parent, effect).Count();
}

std::size_t EffectInstanceCmd::EffectIndex(const EffectParent& parent, const EffectPtr& effect)
{
    return FirstIndexOf(ListOf(parent, *effect), effect, "Effect was not found in its parent.");
}

// The list and the effect's owner are both set before anything is posted, so a receiver of the
// InsertMsg finds the effect in place. Without a model the lists still change, but no frames are
// dirtied, no message is posted and no recent effect is recorded.
void EffectInstanceCmd::InsertIntoParent(const EffectPtr& effect, const EffectParent& parent, std::size_t index,
                                         const std::shared_ptr<CommonModel>& model)
{
    ListOf(parent, *effect).Insert(index, effect);
    SetParent(*effect, parent);
    if (!model)
        return;
    FrameDirtying::HolderChanged(model, parent);
    InsertMsg message(DataUtilities::PluginDataType(effect->PluginType()), boost::any(effect), ParentID(parent), index);
    model->Notify(message);
    const auto document = model->Document();
    if (document && document->DazezovFavoritesManager())
        document->DazezovFavoritesManager()->AddRecent(effect->PluginID());
}

void EffectInstanceCmd::RemoveFromParent(const EffectPtr& effect, const EffectParent& parent,
                                         const std::shared_ptr<CommonModel>& model)
{
    EffectList& list = ListOf(parent, *effect);
    // The position is looked up afresh, since the list may have changed since the insertion: an
    // effect put in at index 2 is at index 1 once an earlier neighbour has gone.
    const std::size_t position = list.IndexOf(effect);
    if (position == EffectList::npos)
        return;
    list.Erase(position);
    if (model) {
        RemoveMsg message(DataUtilities::PluginDataType(effect->PluginType()), boost::any(effect), ParentID(parent),
                          position, 0);
        model->Notify(message);
        FrameDirtying::HolderChanged(model, parent);
    }
    // The owner is cleared last, so receivers of the RemoveMsg can still ask the effect where it
    // was.
    effect->ClearParent();
}

// A pick of the carrying layer is reset even when no project or shot can be found, because that
// test needs only the layer's own identifier. The other tests need the shot, and without one the
// picks stay as they are.
void EffectInstanceCmd::PlanLayerPickerResets(ChildPlan& plan, const std::shared_ptr<CommonModel>& model,
                                              const EffectPtr& effect, const ledra::AbstractLayer& layer)
{
    for (const char* name : effect->LayerPickerPropertyNames()) {
        const std::optional<qvtl::QvID> picked = Picked(*effect, name);
        if (!picked || picked->IsNull())
            continue;
        // An effect never picks the layer that carries it.
        if (*picked == layer.ID()) {
            PlanReset(plan, effect, name, *picked);
            continue;
        }
        const auto& project = model->Project();
        const auto shot = project ? layer.ParentComposition(project->Assets()) : nullptr;
        if (!shot)
            continue;
        const LayerPtr target = shot->FindLayerByID(*picked);
        if (!target) {
            PlanReset(plan, effect, name, *picked);
            continue;
        }
        // Only a picked grade layer depends on the layer order; any other layer the shot holds
        // remains a valid pick.
        if (target->Type() != ledra::LayerType_Grade)
            continue;
        // A grade layer works on what lies below it: the layer must not lie above it.
        const auto& layers = shot->Layers();
        const std::size_t gradeAt = layers.IndexOf(target);
        const std::size_t layerAt = layers.IndexOf([&layer](const LayerPtr& each) { return each.get() == &layer; });
        if (gradeAt == layers.npos || layerAt == layers.npos || layerAt > gradeAt)
            PlanReset(plan, effect, name, *picked);
    }
}

// Picks are compared with the masks the owner holds at the time of the call, so the plan must be
// made for the owner the effect will have. Null picks are passed over, as there is nothing to
// reset.
void EffectInstanceCmd::PlanMaskPickerResets(ChildPlan& plan, const EffectPtr& effect, const EffectParent& parent)
{
    const ledra::AbstractLayer::MaskList* layerMasks = nullptr;
    const ledra::VisualObject::MaskList* clipMasks = nullptr;
    if (const auto* layer = boost::get<LayerPtr>(&parent)) {
        layerMasks = &(*layer)->Masks();
    } else {
        const ObjectPtr& object = boost::get<ObjectPtr>(parent);
        // Clips that are not visual have no mask list to compare with, so nothing is planned for
        // them.
        if (object->Type() != ledra::AbstractSequenceObject::Visual)
            return;
        const auto* visual = dynamic_cast<const ledra::VisualObject*>(object.get());
        if (!visual)
            return;
        clipMasks = &visual->Masks();
    }
    for (const char* name : effect->MaskPickerPropertyNames()) {
        const std::optional<qvtl::QvID> picked = Picked(*effect, name);
        if (!picked || picked->IsNull() || *picked == ledra::PluginUIMaskPicker::TextPathsPickedID())
            continue;
        const auto named = [&picked](const std::shared_ptr<ledra::Mask>& mask) { return mask->ID() == *picked; };
        // Exactly one of the two list pointers is set here, because the branches above either set
        // one or return.
        const bool held =
            layerMasks ? layerMasks->IndexOf(named) != layerMasks->npos : clipMasks->IndexOf(named) != clipMasks->npos;
        if (!held)
            PlanReset(plan, effect, name, *picked);
    }
}

} // namespace kesp::ui::common
