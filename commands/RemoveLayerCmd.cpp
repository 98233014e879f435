/*
 * Removing a layer also has to clear what other layers hold that names it, so the work is split
 * into planning and building. The planning functions walk the shot and collect the changes in a
 * ChildPlan without creating commands; the constructor that takes a plan checks the index and
 * builds the children under itself. All reference planning, for one layer or several, ends in
 * PlanReferencesTo, which sorts the references it finds into one plan per target. Redo and undo
 * then handle just the layer itself.
 */
#include "commands/RemoveLayerCmd.h"

#include "commands/SetParentLayerCmd.h"
#include "commands/UnpublishPropertyCmd.h"
#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/ModelManager.h"
#include "common/TimelineModel.h"
#include "common/application/KespDocument.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/effects/EffectTypes.h"

#include <boost/variant/get.hpp>

#include <stdexcept>
#include <string_view>
#include <tuple>
#include <unordered_map>

namespace kesp::ui::common {

namespace {

// Turns the list's npos into an exception, so that value never reaches the command as an index.
uint64_t LayerIndex(const ledra::CompositionAsset& composition, const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    const auto index = composition.Layers().IndexOf(layer);
    if (index == ledra::CompositionAsset::LayerList::npos)
        throw std::logic_error("Layer was not found in the parent composition.");
    return index;
}

/// `index` when the shot's list holds the layer there.
uint64_t CheckedLayerIndex(const ledra::CompositionAsset& composition,
                           const std::shared_ptr<ledra::AbstractLayer>& layer, uint64_t index)
{
    // The bound is tested first, so At is not called with an index past the end. A stale index
    // fails here even if the layer sits elsewhere in the list.
    if (index >= composition.Layers().Count() || composition.Layers().At(index) != layer)
        throw std::logic_error("Layer was not found in the parent composition.");
    return index;
}

/// The layer-reference fields of a layer, by its type.
std::vector<int> ReferenceFields(const ledra::AbstractLayer& layer)
{
    // Field 3013 is read on each layer, and three types add one of their own: an Effect3D layer
    // gives {3013, 9801}, a type not listed below gives {3013}.
    std::vector<int> fields{3013};
    switch (layer.Type()) {
    case ledra::LayerType_Effect3D: fields.push_back(9801); break;
    case ledra::LayerType_Camera: fields.push_back(3204); break;
    case ledra::LayerType_Model3D: fields.push_back(9901); break;
    default: break;
    }
    return fields;
}

/// The label of the property's row, empty when the model has no such row.
QString RowLabel(const std::shared_ptr<CommonModel>& model, const qvtl::QvID& objectId, const std::string& key)
{
    // Rows exist on a TimelineModel; with another kind of model the label stays empty and the
    // change is still planned.
    const auto timeline = std::dynamic_pointer_cast<TimelineModel>(model);
    if (!timeline)
        return QString();
    const auto row = timeline->Rows().FindByKey(TreeItem::MakePropertyKey(objectId, key));
    return row ? row->Label() : QString();
}

} // namespace

// The index and the plan are both computed before the delegated constructor starts, so a failure
// in either creates no command.
RemoveLayerCmd::RemoveLayerCmd(const std::shared_ptr<CommonModel>& model_,
                               const std::shared_ptr<ledra::AbstractLayer>& layer_,
                               const std::shared_ptr<ledra::CompositionAsset>& composition_,
                               const std::unordered_set<qvtl::QvID>& skipped, QUndoCommand* parent)
    : RemoveLayerCmd(model_, layer_, composition_, parent, LayerIndex(*composition_, layer_),
                     PlanRemoval(model_, composition_, layer_, skipped))
{
}

// The given index is checked in the delegated constructor, which means the planning walk has
// already run when a wrong index throws.
RemoveLayerCmd::RemoveLayerCmd(const std::shared_ptr<CommonModel>& model_,
                               const std::shared_ptr<ledra::AbstractLayer>& layer_,
                               const std::shared_ptr<ledra::CompositionAsset>& composition_,
                               const std::unordered_set<qvtl::QvID>& skipped, QUndoCommand* parent, uint64_t index_)
    : RemoveLayerCmd(model_, layer_, composition_, parent, index_, PlanRemoval(model_, composition_, layer_, skipped))
{
}

ChildPlan RemoveLayerCmd::PlanRemoval(const std::shared_ptr<CommonModel>& model,
                                      const std::shared_ptr<ledra::CompositionAsset>& composition,
                                      const std::shared_ptr<ledra::AbstractLayer>& layer,
                                      const std::unordered_set<qvtl::QvID>& skipped)
{
    // References come first in the plan and unpublishing second; PlanRemovals keeps the same
    // order.
    ChildPlan plan = PlanLayerReferences(model, composition, layer, skipped, 0);
    UnpublishPropertyCmd::PlanForLayer(plan, composition, *layer);
    return plan;
}

// CheckedLayerIndex runs as a base argument, so a mismatch throws before the base is constructed.
// The plan carries property values read while planning, so it should be built before those
// properties change.
RemoveLayerCmd::RemoveLayerCmd(const std::shared_ptr<CommonModel>& model_,
                               const std::shared_ptr<ledra::AbstractLayer>& layer_,
                               const std::shared_ptr<ledra::CompositionAsset>& composition_, QUndoCommand* parent,
                               uint64_t index_, const ChildPlan& references)
    : InsertLayerCmd(model_, parent, layer_, composition_, CheckedLayerIndex(*composition_, layer_, index_))
{
    setText(tr("Remove Layer"));
    references.Build(this);
}

void RemoveLayerCmd::OnRedo()
{
    // Frames are marked while the layer is still in the shot; undo marks them after reinserting
    // it, for the same reason.
    DirtyLayerFrames();
    RemoveLayer(layer, composition, index, model->Project(), model);
}

void RemoveLayerCmd::OnUndo()
{
    InsertLayer(layer, composition, index, model->Project(), 1, model);
    DirtyLayerFrames();
}

void RemoveLayerCmd::ClearLayerReferences(const std::shared_ptr<ledra::CompositionAsset>& composition,
                                          const std::shared_ptr<ledra::AbstractLayer>& layer,
                                          const std::unordered_set<qvtl::QvID>& skipped, int selector,
                                          CommonModelCmd* parent)
{
    // The model comes from the parent command, which therefore must not be null.
    PlanLayerReferences(parent->Model(), composition, layer, skipped, selector).Build(parent);
}

ChildPlan RemoveLayerCmd::PlanLayerReferences(const std::shared_ptr<CommonModel>& model,
                                              const std::shared_ptr<ledra::CompositionAsset>& composition,
                                              const std::shared_ptr<ledra::AbstractLayer>& layer,
                                              const std::unordered_set<qvtl::QvID>& skipped, int selector)
{
    // A single target mapped to slot 0 lets this share the walk used for several layers. With no
    // references found the returned plan is empty.
    std::vector<ChildPlan> plans(1);
    PlanReferencesTo(model, composition, {{layer->ID(), 0}}, skipped, selector, plans);
    return std::move(plans.front());
}

std::vector<ChildPlan> RemoveLayerCmd::PlanRemovals(const std::shared_ptr<CommonModel>& model,
                                                    const std::shared_ptr<ledra::CompositionAsset>& composition,
                                                    const std::vector<std::shared_ptr<ledra::AbstractLayer>>& layers,
                                                    const std::unordered_set<qvtl::QvID>& skipped)
{
    std::unordered_map<qvtl::QvID, std::size_t> targets;
    targets.reserve(layers.size());
    for (std::size_t i = 0; i < layers.size(); ++i) {
        // For layers A, B, A the third emplace fails because A already maps to 0. Were it let
        // through, references to A would all go to plan 0 and plan 2 would lack them.
        if (!targets.emplace(layers[i]->ID(), i).second)
            throw std::logic_error("A layer is removed twice.");
    }
    std::vector<ChildPlan> plans(layers.size());
    PlanReferencesTo(model, composition, targets, skipped, 0, plans);
    // Runs after the walk so that each plan lists its cleared references ahead of its unpublishing
    // children.
    for (std::size_t i = 0; i < layers.size(); ++i)
        UnpublishPropertyCmd::PlanForLayer(plans[i], composition, *layers[i]);
    return plans;
}

// `plans` must already have a slot for every index in `targets`. The walk keeps raw pointers to
// its elements, so the vector must not be resized in here.
void RemoveLayerCmd::PlanReferencesTo(const std::shared_ptr<CommonModel>& model,
                                      const std::shared_ptr<ledra::CompositionAsset>& composition,
                                      const std::unordered_map<qvtl::QvID, std::size_t>& targets,
                                      const std::unordered_set<qvtl::QvID>& skipped, int selector,
                                      std::vector<ChildPlan>& plans)
{
    // Leaves before the document is looked up, so an empty shot or an empty target set does not
    // throw for a missing document.
    if (composition->Layers().IsEmpty() || targets.empty())
        return;
    const auto document = model->Document();
    // A missing document or model manager gives the same exception type as a shot that has no
    // model.
    if (!document || !document->ModelManager())
        throw std::out_of_range("invalid map<K, T> key");
    const auto& compositionModel = document->ModelManager()->At(composition->ID());

    // The plan of the target `value` names, unless that is `other` itself: a layer's own
    // references go with it.
    const auto planFor = [&](const qvtl::QvID& other, const ledra::PropertyValue& value) -> ChildPlan* {
        // The pointer form of boost::get returns null when the variant holds another type, so
        // values that are not identifiers are passed over without an exception.
        const auto* id = boost::get<qvtl::QvID>(&value);
        // Most references are unset: those need no look-up.
        if (!id || id->IsNull() || *id == other)
            return nullptr;
        const auto found = targets.find(*id);
        return found == targets.end() ? nullptr : &plans[found->second];
    };
    // The same filter for identifiers that come from getters and fields instead of property
    // values.
    const auto planOfID = [&](const qvtl::QvID& other, const qvtl::QvID& id) -> ChildPlan* {
        if (id.IsNull() || id == other)
            return nullptr;
        const auto found = targets.find(id);
        return found == targets.end() ? nullptr : &plans[found->second];
    };

    // One walk of the shot: each target's children come in the order of the layers that hold
    // the references, as a walk per target would make them.
    for (const auto& other : composition->Layers()) {
        const qvtl::QvID& otherId = other->ID();
        // Being a target does not exempt a layer as a holder: if A and B are both removed and A's
        // parent is B, plan B still gets a child clearing A's link unless A is in `skipped`.
        if (skipped.count(otherId))
            continue;
        // For one holder the children are added in a fixed order: parent link, identifier
        // properties, reference fields, tracker destinations.
        if (selector == 0) {
            if (ChildPlan* plan = planOfID(otherId, other->ParentLayerID())) {
                // The nested plan is computed now, from the shot's present state; the lambda only
                // creates the command when the plan is built. It captures by value because it
                // outlives this loop.
                const ChildPlan keep = SetParentLayerCmd::PlanFor(model, other, nullptr);
                plan->Add([model, other, keep](CommonModelCmd* parent) {
                    // No owner is named here because a QUndoCommand created with a parent is
                    // deleted by that parent.
                    new SetParentLayerCmd(model, other, nullptr, parent, keep);
                });
            }
        }

        // Layer pickers: with selector 0 every identifier property of the layer and of what
        // lies below it, and the reference fields; with selector 1 the pickers that refuse
        // unrolled layers.
        if (selector == 0) {
            boost::any object = other;
            DataUtilities::ForEachChild(
                DataUtilities::LayerDataType(other->Type()), object,
                [&](DataType kind, boost::any& each, const std::shared_ptr<ledra::PropertyManager>& properties) {
                    // Children without a property manager have no identifier properties to read.
                    if (!properties)
                        return;
                    // Only a static identifier can name a layer: the walk reads the identifier
                    // properties the manager lists, each in place, and copies a name only for a
                    // reference it plans to clear.
                    std::vector<std::tuple<ChildPlan*, std::string, ledra::PropertyValue>> found;
                    properties->ForEachIdentifierProperty([&](std::string_view name, int,
                                                              const ledra::PropertyValue& value,
                                                              const ledra::KeyFrameList& keyFrames) {
                        if (!keyFrames.IsEmpty())
                            return;
                        if (ChildPlan* plan = planFor(otherId, value))
                            found.emplace_back(plan, std::string(name), value);
                    });
                    if (found.empty())
                        return;
                    // The identifier and the announced kind are worked out once per object, and
                    // only after the object proved to hold a reference to a target.
                    const qvtl::QvID id = DataUtilities::ObjectID(kind, each);
                    // An effect is announced with the kind of its plug-in type.
                    const int announced = kind == TypeAnyEffect
                        ? int(DataUtilities::PluginDataType(
                            boost::any_cast<std::shared_ptr<ledra::EffectInstance>>(each)->PluginType()))
                        : int(kind);
                    for (const auto& [plan, name, value] : found)
                        plan->SetProperty(announced, each, name, RowLabel(compositionModel, id, name),
                                          qvtl::QvID::Null(), value);
                });
            const boost::any layerObject = other;
            const int kind = DataUtilities::LayerDataType(other->Type());
            for (int field : ReferenceFields(*other)) {
                // The cast throws boost::bad_any_cast when the field holds something other than an
                // identifier, so ReferenceFields must list identifier fields that the layer's type
                // has.
                const auto held = boost::any_cast<qvtl::QvID>(DataUtilities::GetField(kind, layerObject, field));
                if (ChildPlan* plan = planOfID(otherId, held))
                    plan->SetField(kind, layerObject, field, qvtl::QvID::Null());
            }
        } else if (other->Type() == ledra::LayerType_Effect3D) {
            // The type test in the branch condition is what makes this static_cast valid. With a
            // nonzero selector, layers of other types contribute nothing.
            const auto& effect = static_cast<const ledra::Effect3DLayer&>(*other).Effect();
            std::vector<pyxa::LayerPickerEntry> entries;
            if (effect)
                pyxa::EffectTypes::LayerPickerPropertyNames(*effect, selector, entries);
            for (const auto& entry : entries) {
                // An entry gives an identifier and property names, so the object and its kind are
                // resolved through the shot's model.
                const int kind = compositionModel->ObjectKind(entry.id);
                const boost::any object = compositionModel->Object(entry.id, kind);
                const auto properties = DataUtilities::PropertyManager(kind, object);
                if (!properties)
                    continue;
                for (const char* name : entry.names) {
                    const ledra::PropertyValue value = properties->StaticValue(name);
                    // planFor drops null values, values of other types and references to the
                    // holding layer, so a picker left unset adds no child.
                    if (ChildPlan* plan = planFor(otherId, value))
                        plan->SetProperty(kind, object, name, RowLabel(compositionModel, entry.id, name),
                                          qvtl::QvID::Null(), value);
                }
            }
        }

        // Each tracker is tested separately: if a layer has two trackers and one points to a
        // target, one child is added. A tracker whose destination is its own layer is left alone.
        if (selector == 0 && other->HasTrackers()) {
            for (const auto& tracker : other->Trackers()) {
                if (ChildPlan* plan = planOfID(otherId, tracker->DestinationLayerID()))
                    plan->SetField(TypeTracker, boost::any(tracker), 7004, qvtl::QvID::Null());
            }
        }
    }
}

} // namespace kesp::ui::common
