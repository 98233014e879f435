/*
 * Builds and runs the removal of one mask from a layer or a visual clip. Both public constructors
 * work out the mask's index and a plan of child commands first and hand them to the private
 * constructor, which turns the plan into children. Redo and undo then work with the stored item,
 * owner and index.
 */
#include "commands/RemoveMaskCmd.h"

#include "commands/UnpublishPropertyCmd.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/masks/Mask.h"

#include <boost/variant/get.hpp>

namespace kesp::ui::common {

// Index and plan are constructor arguments, so a failure in either throws before this command is
// attached to the parent.
RemoveMaskCmd::RemoveMaskCmd(const std::shared_ptr<CommonModel>& model_, const MaskPtr& mask,
                             const std::shared_ptr<ledra::AbstractLayer>& layer, QUndoCommand* parent)
    : RemoveMaskCmd(model_, mask, layer, MaskIndex(layer, mask), Children(model_, layer, mask), parent)
{
}

RemoveMaskCmd::RemoveMaskCmd(const std::shared_ptr<CommonModel>& model_, const MaskPtr& mask,
                             const std::shared_ptr<ledra::AbstractSequenceObject>& object)
    : RemoveMaskCmd(model_, mask, object, MaskIndex(object, mask), Children(model_, object, mask), nullptr)
{
}

RemoveMaskCmd::RemoveMaskCmd(const std::shared_ptr<CommonModel>& model_, const MaskPtr& mask, const MaskParent& owner,
                             std::size_t index_, const ChildPlan& children, QUndoCommand* parent)
    : MaskCmd(model_, mask, owner, index_, tr("Remove Mask"), parent)
{
    children.Build(this);
}

ChildPlan RemoveMaskCmd::Children(const std::shared_ptr<CommonModel>& model, const MaskParent& owner,
                                  const MaskPtr& mask)
{
    ChildPlan plan;
    PlanPickerResets(plan, owner, mask);
    // The pointer form of get yields null for a clip, so the unpublishing step is planned for
    // layers only.
    if (const auto* layer = boost::get<std::shared_ptr<ledra::AbstractLayer>>(&owner))
        UnpublishPropertyCmd::PlanForSubObject(plan, model, **layer, mask->ID());
    return plan;
}

void RemoveMaskCmd::OnRedo() { RemoveFromParent(item, parentObject, model); }

void RemoveMaskCmd::OnUndo() { InsertIntoParent(item, parentObject, index, model); }

} // namespace kesp::ui::common
