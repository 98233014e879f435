#pragma once

#include "commands/EffectInstanceCmd.h"

namespace kesp::ui::common {

/// Takes an effect from its layer or clip: redo (after the children that unpublish the
/// effect's properties published in the layer's composite shot) removes it, undo puts it back
/// at its position and records its plug-in as the most recent effect again. "Remove Effect".
class RemoveEffectInstanceCmd : public EffectInstanceCmd {
    Q_DECLARE_TR_FUNCTIONS(RemoveEffectInstanceCmd)

public:
    /// An effect that the owner does not hold throws std::logic_error "Effect was not found in
    /// its parent." before anything is built (it would otherwise act on the first effect).
    RemoveEffectInstanceCmd(const std::shared_ptr<CommonModel>& model, const EffectPtr& effect,
                            const std::shared_ptr<ledra::AbstractSequenceObject>& object);
    RemoveEffectInstanceCmd(const std::shared_ptr<CommonModel>& model, const EffectPtr& effect,
                            const std::shared_ptr<ledra::AbstractLayer>& layer, QUndoCommand* parent);

    void OnRedo() override;
    void OnUndo() override;

private:
    RemoveEffectInstanceCmd(const std::shared_ptr<CommonModel>& model, const EffectPtr& effect,
                            const EffectParent& owner, std::size_t index, const ChildPlan& children,
                            QUndoCommand* parent);
};

} // namespace kesp::ui::common
