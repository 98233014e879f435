#pragma once

#include "commands/ChildPlan.h"
#include "commands/PublishPropertyCmd.h"

namespace kesp::ledra {
class AbstractLayer;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// Withdraws a published property of a composite shot and the properties linked to it
/// (children, withdrawn first). Undo publishes a fresh clone of the control the template held
/// when the command was built. A redo that finds nothing to withdraw leaves it inert for good.
class UnpublishPropertyCmd : public CommonModelCmd {
    Q_DECLARE_TR_FUNCTIONS(UnpublishPropertyCmd)

public:
    using NodePtr = PublishPropertyCmd::NodePtr;
    using ShotPtr = PublishPropertyCmd::ShotPtr;
    using RowPtr = PublishPropertyCmd::RowPtr;

    /// The row's property. A property row of an object other than a layer, mask or effect, or a
    /// field row of another object, gives a command that does nothing (and has no text). A row
    /// whose property is not published throws std::invalid_argument "The row is not published."
    /// before anything is built.
    UnpublishPropertyCmd(const std::shared_ptr<CommonModel>& model, const ShotPtr& compositeShot, const RowPtr& row,
                         QUndoCommand* parent);
    /// A property by itself (children of removals and moves); no text.
    UnpublishPropertyCmd(const std::shared_ptr<CommonModel>& model, const ShotPtr& compositeShot,
                         const ledra::CompositionTemplateProperty& property, QUndoCommand* parent);
    ~UnpublishPropertyCmd() override;

    void OnRedo() override;
    void OnUndo() override;

    /// Plans one child per published property of the layer's sub-object (a mask or an effect) in
    /// the template of the layer's composite shot, in publishing order; none when the layer
    /// belongs to no composite shot or nothing is published.
    static void PlanForSubObject(ChildPlan& plan, const std::shared_ptr<CommonModel>& model,
                                 const ledra::AbstractLayer& layer, const qvtl::QvID& subObjectId);
    /// The same for every published property of the layer and its sub-objects in `compositeShot`.
    static void PlanForLayer(ChildPlan& plan, const ShotPtr& compositeShot, const ledra::AbstractLayer& layer);

private:
    struct Plan {
        bool inert = false;
        ledra::CompositionTemplateProperty property;
        NodePtr node;
        std::vector<Plan> linked;
    };
    static Plan RowPlan(const std::shared_ptr<CommonModel>& model, const ShotPtr& compositeShot, const RowPtr& row,
                        std::set<TreeItem*>& seen);
    static Plan PropertyPlan(const ShotPtr& compositeShot, const ledra::CompositionTemplateProperty& property,
                             std::vector<ledra::CompositionTemplateProperty>& seen);
    UnpublishPropertyCmd(const std::shared_ptr<CommonModel>& model, const ShotPtr& compositeShot, const Plan& plan,
                         bool withText, QUndoCommand* parent);

    NodePtr m_node;
    ledra::CompositionTemplateProperty m_property;
    std::weak_ptr<ledra::CompositionAsset> m_compositeShot;
    bool m_active = true;
    bool m_inert = false;
    /// Where the property stood in the publishing order, for undo.
    std::size_t m_position = 0;
};

} // namespace kesp::ui::common
