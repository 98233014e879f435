#pragma once

#include "commands/MaskCmd.h"

namespace kesp::ui::common {

/// Adds a mask to a layer or a visual clip at an index: redo inserts it, undo takes it out from
/// wherever it is then. "Add Mask".
class InsertMaskCmd : public MaskCmd {
    Q_DECLARE_TR_FUNCTIONS(InsertMaskCmd)

public:
    /// An index past the owner's mask count throws std::out_of_range "Index to insert mask is
    /// out of range." before anything is built.
    InsertMaskCmd(const std::shared_ptr<CommonModel>& model, const MaskPtr& mask, const MaskParent& parent,
                  std::size_t index);

    void OnRedo() override;
    void OnUndo() override;
};

/// Adds a mask after the owner's last one (as they are when the command is built).
class AppendMaskCmd : public InsertMaskCmd {
public:
    AppendMaskCmd(const std::shared_ptr<CommonModel>& model, const MaskPtr& mask,
                  const std::shared_ptr<ledra::AbstractLayer>& layer);
    AppendMaskCmd(const std::shared_ptr<CommonModel>& model, const MaskPtr& mask,
                  const std::shared_ptr<ledra::AbstractSequenceObject>& object);
};

} // namespace kesp::ui::common
