#include "commands/SetLayerDimensionsCmd.h"

#include "commands/RemoveAllKeyFramesCmd.h"
#include "commands/RemoveLayerCmd.h"
#include "common/DataUtilities.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AbstractLayer.h"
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
    if (properties.IsDefault(name))
        return;
    const boost::any object = layer;
    const ledra::PropertyValue old = properties.StaticValue(name);
    plan.SetProperty(KindOf(*layer), object, name, QString(), change(boost::get<Value>(old)), old);
    const ledra::KeyFrameList& keys = properties.KeyFrames(name);
    for (const qvtl::QvID& id : keys.Identifiers()) {
        const ledra::PropertyValue value = keys.GetByID(id)->Value();
        plan.SetKeyFrameValue(KindOf(*layer), object, name, id, change(boost::get<Value>(value)), value);
    }
}

} // namespace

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

ChildPlan SetLayerDimensionsCmd::PlanFor(const std::shared_ptr<CommonModel>& model,
                                         const std::shared_ptr<ledra::AbstractLayer>& layer,
                                         ledra::LayerDimensions dimensions)
{
    ChildPlan plan;
    if (dimensions == ledra::LayerDimensions_3DUnrolled) {
        if (const auto composition = std::dynamic_pointer_cast<ledra::CompositionAsset>(layer->ParentContainer())) {
            const ChildPlan references = RemoveLayerCmd::PlanLayerReferences(model, composition, layer, {}, 1);
            plan.Add([references](CommonModelCmd* parent) { references.Build(parent); });
        }
    }
    if (dimensions == ledra::LayerDimensions_2D && layer->Type() == ledra::LayerType_Asset) {
        for (const char* name : {"orientation", "rotationX", "rotationY"})
            ResetToDefault(plan, layer, name);
        ResetScaleZ(plan, layer);
        FlattenPointZ(plan, layer, "anchorPoint");
        FlattenPointZ(plan, layer, "position");
    }
    const boost::any object = layer;
    DataUtilities::GetField(KindOf(*layer), object, 3007);
    plan.SetField(KindOf(*layer), object, 3007, dimensions);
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
    ChangeEverywhere<Point3>(plan, layer, name, [](const Point3& p) { return Point3{p.x, p.y, 0.0f}; });
}

void SetLayerDimensionsCmd::ResetScaleZ(ChildPlan& plan, const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    ChangeEverywhere<ledra::Scale3D>(plan, layer, "scale",
                                     [](const ledra::Scale3D& s) { return ledra::Scale3D(s.x, s.y, 100.0); });
}

} // namespace kesp::ui::common
