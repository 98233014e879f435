#pragma once

#include "commands/EffectInstanceCmd.h"
#include "commands/MoveCmdT.h"

namespace kesp::ui::common {

/// Moves an effect within its owner's list or to another layer or clip: redo from the source
/// place to the target place, undo back. Children built first reset the pickers that make no
/// sense on the target and, from a layer, unpublish the effect's published properties. A move
/// records no recent effect. "Move Effect".
class MoveEffectInstanceCmd : public MoveCmdT<std::shared_ptr<ledra::EffectInstance>, EffectParent> {
    Q_DECLARE_TR_FUNCTIONS(MoveEffectInstanceCmd)

public:
    using EffectPtr = std::shared_ptr<ledra::EffectInstance>;

    /// The source index must hold the effect (std::logic_error "Effect was not found in its
    /// parent.") and the target index may be at most the target list's count once the effect has
    /// left (std::out_of_range "Index to move effect to is out of range.").
    MoveEffectInstanceCmd(const std::shared_ptr<CommonModel>& model, const EffectPtr& effect,
                          const std::shared_ptr<ledra::AbstractLayer>& source, std::size_t sourceIndex,
                          const std::shared_ptr<ledra::AbstractLayer>& target, std::size_t targetIndex);
    MoveEffectInstanceCmd(const std::shared_ptr<CommonModel>& model, const EffectPtr& effect,
                          const std::shared_ptr<ledra::AbstractSequenceObject>& source, std::size_t sourceIndex,
                          const std::shared_ptr<ledra::AbstractSequenceObject>& target, std::size_t targetIndex);

    void OnRedo() override;
    void OnUndo() override;

    /// Takes the effect at `fromIndex` out of the from-owner's list, appends it to the to-owner's
    /// (to-index equal to its count then) or inserts it at the to-index, gives it the new owner
    /// and posts a MoveMsg (field 3802).
    static void MoveBetweenParents(const EffectPtr& effect, const EffectParent& from, std::size_t fromIndex,
                                   const EffectParent& to, std::size_t toIndex,
                                   const std::shared_ptr<CommonModel>& model);

private:
    MoveEffectInstanceCmd(const std::shared_ptr<CommonModel>& model, const EffectPtr& effect,
                          const EffectParent& source, std::size_t sourceIndex, const EffectParent& target,
                          std::size_t targetIndex, const ChildPlan& children);
    static ChildPlan Children(const std::shared_ptr<CommonModel>& model, const EffectPtr& effect,
                              const EffectParent& source, std::size_t sourceIndex, const EffectParent& target,
                              std::size_t targetIndex);
};

} // namespace kesp::ui::common
