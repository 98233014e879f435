#pragma once

#include "commands/ChildPlan.h"
#include "common/CommonModelCmd.h"
#include "engines/ledra/core/LedraTypes.h"

#include <QCoreApplication>

#include <memory>

namespace kesp::ledra {
class AbstractLayer;
class ClipWindowLayer;
class Model3DTransformNode;
class Project;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// Sets or clears the parent layer of a layer, or the layer a 3D model's transform node is
/// attached to. Built at the current time, a layer's command also rewrites the layer's position,
/// scale and rotation (children of the command) so that it keeps its place in the world.
class SetParentLayerCmd : public CommonModelCmd {
    Q_DECLARE_TR_FUNCTIONS(SetParentLayerCmd)

public:
    /// A null `parentLayer` clears the link ("Clear Parent Layer").
    SetParentLayerCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::AbstractLayer>& layer,
                      const std::shared_ptr<ledra::AbstractLayer>& parentLayer, QUndoCommand* parent);
    /// The transform node's "parentLayerID" property names its layer. Children keep the node's
    /// place in the world when the model shows it (the layer whose rows hold the node, at that
    /// layer's playhead); an owning object that is not a layer throws boost::bad_any_cast.
    SetParentLayerCmd(const std::shared_ptr<CommonModel>& model,
                      const std::shared_ptr<ledra::Model3DTransformNode>& node,
                      const std::shared_ptr<ledra::AbstractLayer>& parentLayer);
    ~SetParentLayerCmd() override;

    void OnRedo() override;
    void OnUndo() override;

    /// Sets the parent layer (null clears it) and posts a FieldChangeMsg (field 3004) with a
    /// model.
    static void SetLayerParent(const std::shared_ptr<ledra::AbstractLayer>& layer,
                               const std::shared_ptr<ledra::AbstractLayer>& parentLayer,
                               const std::shared_ptr<CommonModel>& model);
    /// Sets the node's "parentLayerID" to the layer's identifier (null for none) and posts a
    /// PropertyChangeMsg with a model.
    static void SetNodeParent(const std::shared_ptr<ledra::Model3DTransformNode>& node,
                              const std::shared_ptr<ledra::AbstractLayer>& parentLayer,
                              const std::shared_ptr<CommonModel>& model);
    /// Builds under `parent` the children that keep the layer's world position, scale and
    /// orientation at `time` (owner-local) when its parent changes from `oldParent` to
    /// `newParent` (either may be null). A keyframed property has every keyframe moved by the
    /// same offset (scaled by the same ratio), so the animation keeps its shape.
    static void KeepWorldTransform(const std::shared_ptr<ledra::Project>& project, ledra::RelativeTime time,
                                   const std::shared_ptr<ledra::AbstractLayer>& layer,
                                   const std::shared_ptr<ledra::AbstractLayer>& oldParent,
                                   const std::shared_ptr<ledra::AbstractLayer>& newParent, CommonModelCmd* parent);
    /// The same children as a plan, for commands that must know them before they exist. Throws
    /// boost::bad_get for a transform property of an unexpected value type.
    static void PlanKeepWorldTransform(ChildPlan& plan, const std::shared_ptr<ledra::Project>& project,
                                       ledra::RelativeTime time, const std::shared_ptr<ledra::AbstractLayer>& layer,
                                       const std::shared_ptr<ledra::AbstractLayer>& oldParent,
                                       const std::shared_ptr<ledra::AbstractLayer>& newParent);
    /// The same for the clip window of a 3D effect or 3D model layer ("clipPosition",
    /// "clipScale", "clipOrientation").
    static void PlanKeepClipWorldTransform(ChildPlan& plan, const std::shared_ptr<ledra::Project>& project,
                                           ledra::RelativeTime time,
                                           const std::shared_ptr<ledra::ClipWindowLayer>& layer,
                                           const std::shared_ptr<ledra::AbstractLayer>& oldParent,
                                           const std::shared_ptr<ledra::AbstractLayer>& newParent);
    /// The same for a transform node of the 3D model layer `owningLayer`: attached to
    /// `newParent` (null: back in its model's parent chain).
    static void PlanKeepNodeWorldTransform(ChildPlan& plan, const std::shared_ptr<ledra::Project>& project,
                                           ledra::RelativeTime time,
                                           const std::shared_ptr<ledra::AbstractLayer>& owningLayer,
                                           const std::shared_ptr<ledra::Model3DTransformNode>& node,
                                           const std::shared_ptr<ledra::AbstractLayer>& newParent);
    /// The compensation of a parent change of `layer` to `parentLayer` at the layer's playhead.
    static ChildPlan PlanFor(const std::shared_ptr<CommonModel>& model,
                             const std::shared_ptr<ledra::AbstractLayer>& layer,
                             const std::shared_ptr<ledra::AbstractLayer>& parentLayer);
    /// With the compensation worked out already (PlanFor).
    SetParentLayerCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::AbstractLayer>& layer,
                      const std::shared_ptr<ledra::AbstractLayer>& parentLayer, QUndoCommand* parent,
                      const ChildPlan& plan);

private:
    struct NodePlan;
    static NodePlan PlanNode(const std::shared_ptr<CommonModel>& model,
                             const std::shared_ptr<ledra::Model3DTransformNode>& node,
                             const std::shared_ptr<ledra::AbstractLayer>& parentLayer);
    SetParentLayerCmd(const std::shared_ptr<CommonModel>& model,
                      const std::shared_ptr<ledra::Model3DTransformNode>& node,
                      const std::shared_ptr<ledra::AbstractLayer>& parentLayer, const NodePlan& plan);

    std::shared_ptr<ledra::AbstractLayer> m_layer;
    std::shared_ptr<ledra::Model3DTransformNode> m_node;
    std::shared_ptr<ledra::AbstractLayer> m_newParent;
    std::shared_ptr<ledra::AbstractLayer> m_oldParent;
};

} // namespace kesp::ui::common
