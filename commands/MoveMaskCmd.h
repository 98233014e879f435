#pragma once

#include "commands/MaskCmd.h"
#include "commands/MoveCmdT.h"

namespace kesp::ui::common {

/// Moves a mask within a layer's masks or to another layer: redo from the source place to the
/// target place, undo back. The mask's properties published in the source layer's composite
/// shot are unpublished first (children). "Move Mask".
class MoveMaskCmd : public MoveCmdT<std::shared_ptr<ledra::Mask>, MaskParent> {
    Q_DECLARE_TR_FUNCTIONS(MoveMaskCmd)

public:
    /// The source index must hold the mask (std::logic_error "Mask was not found in its
    /// parent.") and the target index may be at most the target's mask count once the mask has
    /// left (std::out_of_range "Index to move mask to is out of range.").
    MoveMaskCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::Mask>& mask,
                const std::shared_ptr<ledra::AbstractLayer>& source, std::size_t sourceIndex,
                const std::shared_ptr<ledra::AbstractLayer>& target, std::size_t targetIndex);
    /// The same between visual clips of the editing sequence (nothing is published there).
    MoveMaskCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::Mask>& mask,
                const std::shared_ptr<ledra::AbstractSequenceObject>& source, std::size_t sourceIndex,
                const std::shared_ptr<ledra::AbstractSequenceObject>& target, std::size_t targetIndex);

    void OnRedo() override;
    void OnUndo() override;

    /// Takes the mask at `fromIndex` out of the from-owner's masks, appends it to the to-owner's
    /// (to-index equal to their count) or inserts it at the to-index, posts a MoveMsg (field
    /// 3502) and then gives the mask its new owner.
    static void MoveBetweenParents(const std::shared_ptr<ledra::Mask>& mask, const MaskParent& from,
                                   std::size_t fromIndex, const MaskParent& to, std::size_t toIndex,
                                   const std::shared_ptr<CommonModel>& model);

private:
    MoveMaskCmd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::Mask>& mask,
                const std::shared_ptr<ledra::AbstractLayer>& source, std::size_t sourceIndex,
                const std::shared_ptr<ledra::AbstractLayer>& target, std::size_t targetIndex,
                const ChildPlan& children);
};

} // namespace kesp::ui::common
