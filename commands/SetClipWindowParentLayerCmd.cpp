/*
 * Builds the whole parent change as child commands. Children works out the plan from the layer as
 * it stands when the command is constructed, and the private constructor sets the text and builds
 * that plan under itself. The derived classes narrow the layer type and otherwise pass everything
 * through.
 */
#include "commands/SetClipWindowParentLayerCmd.h"

#include "commands/SetParentLayerCmd.h"
#include "common/CommonModel.h"
#include "common/DataUtilities.h"
#include "engines/ledra/layers/ClipWindow.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/layers/LayerContainer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/project/Project.h"

namespace kesp::ui::common {

// Children runs as an argument of the delegated constructor, so the plan is complete before the
// command object exists. A null newParent means clearing the parent, and it picks the text as
// well.
SetClipWindowParentLayerCmd::SetClipWindowParentLayerCmd(const std::shared_ptr<CommonModel>& model_,
                                                         const std::shared_ptr<ledra::ClipWindowLayer>& layer,
                                                         const std::shared_ptr<ledra::AbstractLayer>& newParent)
    : SetClipWindowParentLayerCmd(model_, newParent != nullptr, Children(model_, layer, newParent))
{
}

SetClipWindowParentLayerCmd::SetClipWindowParentLayerCmd(const std::shared_ptr<CommonModel>& model_, bool set,
                                                         const ChildPlan& children)
    : CommonModelCmd(model_, nullptr)
{
    setText(set ? tr("Set Clip Window Parent Layer") : tr("Clear Clip Window Parent Layer"));
    children.Build(this);
}

ChildPlan SetClipWindowParentLayerCmd::Children(const std::shared_ptr<CommonModel>& model,
                                                const std::shared_ptr<ledra::ClipWindowLayer>& layer,
                                                const std::shared_ptr<ledra::AbstractLayer>& newParent)
{
    const auto& properties = *layer->Properties();
    const int kind = DataUtilities::LayerDataType(layer->Type());
    // boost::any_cast matches the exact stored type, so the pointer is converted to the base layer
    // type first; a stored ClipWindowLayer pointer would not cast back to an AbstractLayer
    // pointer.
    const boost::any object = std::shared_ptr<ledra::AbstractLayer>(layer);
    ChildPlan plan;
    plan.SetProperty(kind, object, "clipWindowParentLayerID", QString(),
                     newParent ? newParent->ID() : qvtl::QvID::Null(),
                     properties.StaticValue("clipWindowParentLayerID"));
    // The playhead time is taken with the project's assets when the model has a project and
    // without them otherwise.
    const auto& project = model->Project();
    const ledra::RelativeTime time =
        project ? layer->PlayheadRelativeTime(project->Assets()) : layer->PlayheadRelativeTime();
    // The old parent is read from the properties while they still hold the old ID, since the plan
    // has only been filled so far. It stays null when no parent is set or the layer has no
    // container.
    const qvtl::QvID oldId = ledra::ClipWindow::ParentLayerID(properties);
    const auto container = layer->ParentContainer();
    const auto oldParent = !oldId.IsNull() && container ? container->FindLayerByID(oldId) : nullptr;
    SetParentLayerCmd::PlanKeepClipWorldTransform(plan, project, time, layer, oldParent, newParent);
    return plan;
}

SetModel3DClipWindowParentLayerCmd::SetModel3DClipWindowParentLayerCmd(
    const std::shared_ptr<CommonModel>& model_, const std::shared_ptr<ledra::Model3DLayer>& layer,
    const std::shared_ptr<ledra::AbstractLayer>& newParent)
    : SetClipWindowParentLayerCmd(model_, layer, newParent)
{
}

SetEffect3DClipWindowParentLayerCmd::SetEffect3DClipWindowParentLayerCmd(
    const std::shared_ptr<CommonModel>& model_, const std::shared_ptr<ledra::Effect3DLayer>& layer,
    const std::shared_ptr<ledra::AbstractLayer>& newParent)
    : SetClipWindowParentLayerCmd(model_, layer, newParent)
{
}

} // namespace kesp::ui::common
