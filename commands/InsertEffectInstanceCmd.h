#pragma once

#include "commands/EffectInstanceCmd.h"

namespace kesp::ui::common {

/// Adds an effect to a layer or a clip at an index of the list of its category: redo (after the
/// children that reset the pickers that make no sense on the new owner) inserts it and records
/// its plug-in as the most recent effect; undo takes it out. "Add Effect".
class InsertEffectInstanceCmd : public EffectInstanceCmd {
    Q_DECLARE_TR_FUNCTIONS(InsertEffectInstanceCmd)

public:
    /// An index past the list's count throws std::out_of_range "Index to insert effect is out of
    /// range.", an effect of a plug-in type without object kind std::invalid_argument "Unknown
    /// plugin type", both before anything is built.
    InsertEffectInstanceCmd(const std::shared_ptr<CommonModel>& model, const EffectPtr& effect,
                            const std::shared_ptr<ledra::AbstractLayer>& layer, std::size_t index);
    InsertEffectInstanceCmd(const std::shared_ptr<CommonModel>& model, const EffectPtr& effect,
                            const std::shared_ptr<ledra::AbstractSequenceObject>& object, std::size_t index);

    void OnRedo() override;
    void OnUndo() override;

protected:
    InsertEffectInstanceCmd(const std::shared_ptr<CommonModel>& model, const EffectPtr& effect,
                            const EffectParent& parent, std::size_t index, const ChildPlan& children);
    static ChildPlan Children(const std::shared_ptr<CommonModel>& model, const EffectPtr& effect,
                              const EffectParent& parent, std::size_t index);
};

/// Adds an effect after the last one of its category's list (as it is when the command is
/// built).
class AppendEffectInstanceCmd : public InsertEffectInstanceCmd {
public:
    AppendEffectInstanceCmd(const std::shared_ptr<CommonModel>& model, const EffectPtr& effect,
                            const std::shared_ptr<ledra::AbstractLayer>& layer);
    AppendEffectInstanceCmd(const std::shared_ptr<CommonModel>& model, const EffectPtr& effect,
                            const std::shared_ptr<ledra::AbstractSequenceObject>& object);
};

} // namespace kesp::ui::common
