/*
 * Turns a change of a layer's dimensions into a list of child commands and builds them below one
 * undo command. The public constructor has PlanFor work out the whole list from the layer as it
 * stands, then hands it to the second constructor, which builds it. The static helpers add to the
 * same plan: ResetToDefault drops a property's animation and value, while FlattenPointZ and
 * ResetScaleZ both go through ChangeEverywhere. Entries are added in the order in which the
 * children are to be built, so moving a step in PlanFor changes the command.
 */
#include "commands/SetLayerDimensionsCmd.h"

#include "commands/RemoveAllKeyFramesCmd.h"
#include "commands/RemoveEffectInstanceCmd.h"
#include "commands/RemoveLayerCmd.h"
#include "commands/RemoveMaskCmd.h"
#include "common/DataField.h"
#include "common/DataUtilities.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <boost/variant/get.hpp>

namespace kesp::ui::common {

namespace {

using Point3 = qvtl::matl::QvPoint<3, float>;

int KindOf(const ledra::AbstractLayer& layer) { return DataUtilities::LayerDataType(layer.Type()); }

/// Plans the value `change` gives for the static value and for every keyframe, also where it
/// gives the same value.
template <class Value, class Change>
void ChangeEverywhere(ChildPlan& plan, const std::shared_ptr<ledra::AbstractLayer>& layer, const std::string& name,
                      Change change)
{
    const ledra::PropertyManager& properties = *layer->Properties();
    // A property at its default gets no children, so a scale never touched adds nothing to the
    // plan.
    if (properties.IsDefault(name))
        return;
    const boost::any object = layer;
    const ledra::PropertyValue old = properties.StaticValue(name);
    // The reference form of boost::get throws when the variant holds another type than Value. This
    // happens while planning, before any child exists.
    plan.SetProperty(KindOf(*layer), object, name, QString(), change(boost::get<Value>(old)), old);
    const ledra::KeyFrameList& keys = properties.KeyFrames(name);
    for (const qvtl::QvID& id : keys.Identifiers()) {
        const ledra::PropertyValue value = keys.GetByID(id)->Value();
        plan.SetKeyFrameValue(KindOf(*layer), object, name, id, change(boost::get<Value>(value)), value);
    }
}

} // namespace

// PlanFor runs as an argument of the delegated constructor, so before the base class is
// constructed. If it throws, no half-built command has been attached to the parent.
SetLayerDimensionsCmd::SetLayerDimensionsCmd(const std::shared_ptr<CommonModel>& model_,
                                             const std::shared_ptr<ledra::AbstractLayer>& layer,
                                             ledra::LayerDimensions dimensions, QUndoCommand* parent)
    : SetLayerDimensionsCmd(model_, parent, PlanFor(model_, layer, dimensions))
{
}

SetLayerDimensionsCmd::SetLayerDimensionsCmd(const std::shared_ptr<CommonModel>& model_, QUndoCommand* parent,
                                             const ChildPlan& plan)
    : CommonModelCmd(model_, parent)
{
    setText(tr("Set Layer Dimensions"));
    plan.Build(this);
}

// The layer must not be null. All values are read before any child has run, so a later step can't
// see the effect of an earlier one here.
ChildPlan SetLayerDimensionsCmd::PlanFor(const std::shared_ptr<CommonModel>& model,
                                         const std::shared_ptr<ledra::AbstractLayer>& layer,
                                         ledra::LayerDimensions dimensions)
{
    ChildPlan plan;
    const boost::any object = layer;
    const int kind = KindOf(*layer);
    const bool assetLayer = layer->Type() == ledra::LayerType_Asset;
    // A flat picture has no depth: its turns out of the plane and its depth go.
    if (dimensions == ledra::LayerDimensions_2D && assetLayer
        && static_cast<const ledra::AssetLayer&>(*layer).AssetHadVideo()) {
        // The Z rotation is not in the list: it turns the picture within its plane and keeps its
        // value and keyframes.
        for (const char* name : {"orientation", "rotationX", "rotationY"})
            ResetToDefault(plan, layer, name);
        ResetScaleZ(plan, layer);
        FlattenPointZ(plan, layer, "anchorPoint");
        FlattenPointZ(plan, layer, "position");
    }
    if (dimensions == ledra::LayerDimensions_3DUnrolled) {
        if (const auto composition = std::dynamic_pointer_cast<ledra::CompositionAsset>(layer->ParentContainer())) {
            // Worked out now and captured by value, so the nested plan lives as long as the entry
            // that builds it. A layer whose container is not a composition skips this step.
            const ChildPlan references = RemoveLayerCmd::PlanLayerReferences(model, composition, layer, {}, 1);
            plan.Add([references](CommonModelCmd* parent) { references.Build(parent); });
        }
        // Unrolled layers carry neither effects nor masks; the last goes first.
        const auto effects =
            std::vector<std::shared_ptr<ledra::EffectInstance>>(layer->Dazezov().begin(), layer->Dazezov().end());
        // With effects A, B, C the entries are C, B, A, so each removal takes the last one left.
        for (auto it = effects.rbegin(); it != effects.rend(); ++it) {
            DataUtilities::PluginDataType((*it)->PluginType());
            // The capture holds shared ownership of the layer and the effect, because the local
            // vector is gone when the plan is built. The new command belongs to the parent it is
            // given.
            plan.Add([layer, effect = *it](CommonModelCmd* parent) {
                new RemoveEffectInstanceCmd(parent->Model(), effect, layer, parent);
            });
        }
        const auto masks = std::vector<std::shared_ptr<ledra::Mask>>(layer->Masks().begin(), layer->Masks().end());
        for (auto it = masks.rbegin(); it != masks.rend(); ++it) {
            for (const auto& effect : layer->Dazezov())
                DataUtilities::PluginDataType(effect->PluginType());
            plan.Add([layer, mask = *it](CommonModelCmd* parent) {
                new RemoveMaskCmd(parent->Model(), mask, layer, parent);
            });
        }
    }
    if (dimensions == ledra::LayerDimensions_2D) {
        const ledra::AutoOrient alignment = layer->AutoOrientation();
        // The other alignment modes are kept when the layer becomes 2D.
        if (alignment == ledra::AutoOrient_TowardsActiveCamera || alignment == ledra::AutoOrient_TowardsTargetPosition
            || alignment == ledra::AutoOrient_TowardsLayer)
            plan.SetField(kind, object, FieldLayerAlignment, ledra::AutoOrient_None);
        if (layer->AutoOrientationAxis() == ledra::AutoOrientPathAxis_Z)
            plan.SetField(kind, object, FieldLayerAlignmentAxis, ledra::AutoOrientPathAxis_X);
    }
    DataUtilities::GetField(kind, object, FieldLayerDimensions);
    plan.SetField(kind, object, FieldLayerDimensions, dimensions);
    if (dimensions == ledra::LayerDimensions_3DPlane && assetLayer)
        plan.SetField(kind, object, FieldLayerAlignmentAxis, ledra::AutoOrientPathAxis_Z);
    return plan;
}

void SetLayerDimensionsCmd::ResetToDefault(ChildPlan& plan, const std::shared_ptr<ledra::AbstractLayer>& layer,
                                           const std::string& name)
{
    const ledra::PropertyManager& properties = *layer->Properties();
    if (properties.IsDefault(name))
        return;
    const boost::any object = layer;
    const int kind = KindOf(*layer);
    // The keyframes go first, so that the reset after them meets a static property. The name is
    // captured by value: the caller's string may be a temporary that ends with this call.
    if (!properties.IsStatic(name)) {
        plan.Add([kind, object, name](CommonModelCmd* parent) {
            auto* removal = new RemoveAllKeyFramesCmd(parent->Model(), parent);
            RemoveAllKeyFramesCmd::Build(removal, kind, object, name, 0, 0);
        });
    }
    plan.SetProperty(kind, object, name, QString(), properties.DefaultValue(name), properties.StaticValue(name));
}

void SetLayerDimensionsCmd::FlattenPointZ(ChildPlan& plan, const std::shared_ptr<ledra::AbstractLayer>& layer,
                                          const std::string& name)
{
    // X and Y pass through: (10, 20, 30) becomes (10, 20, 0), in a keyframe as in the static
    // value.
    ChangeEverywhere<Point3>(plan, layer, name, [](const Point3& p) { return Point3{p.x, p.y, 0.0f}; });
}

void SetLayerDimensionsCmd::ResetScaleZ(ChildPlan& plan, const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    // Scale is held in percent, so 100 is the neutral depth: (50, 80, 200) becomes (50, 80, 100).
    ChangeEverywhere<ledra::Scale3D>(plan, layer, "scale",
                                     [](const ledra::Scale3D& s) { return ledra::Scale3D(s.x, s.y, 100.0); });
}

} // namespace kesp::ui::common
