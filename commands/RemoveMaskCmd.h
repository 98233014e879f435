#pragma once

#include "commands/MaskCmd.h"

namespace kesp::ui::common {

/// Takes a mask from its layer or visual clip: redo (after its children) removes it, undo puts
/// it back at the position it had when the command was built. The children reset the effects'
/// mask pickers that pick it and, for a layer, unpublish its published properties. "Remove Mask".
class RemoveMaskCmd : public MaskCmd {
    Q_DECLARE_TR_FUNCTIONS(RemoveMaskCmd)

public:
    /// A mask that the owner does not hold throws std::logic_error "Mask was not found in its
    /// parent." before anything is built.
    RemoveMaskCmd(const std::shared_ptr<CommonModel>& model, const MaskPtr& mask,
                  const std::shared_ptr<ledra::AbstractLayer>& layer, QUndoCommand* parent);
    RemoveMaskCmd(const std::shared_ptr<CommonModel>& model, const MaskPtr& mask,
                  const std::shared_ptr<ledra::AbstractSequenceObject>& object);

    void OnRedo() override;
    void OnUndo() override;

private:
    RemoveMaskCmd(const std::shared_ptr<CommonModel>& model, const MaskPtr& mask, const MaskParent& owner,
                  std::size_t index, const ChildPlan& children, QUndoCommand* parent);
    static ChildPlan Children(const std::shared_ptr<CommonModel>& model, const MaskParent& owner, const MaskPtr& mask);
};

} // namespace kesp::ui::common
