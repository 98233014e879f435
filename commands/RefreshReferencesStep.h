#pragma once

#include "common/CommonModelCmd.h"

#include <memory>
#include <vector>

namespace kesp::ledra {
class AbstractSequenceObject;
}

namespace kesp::ui::common {

/// Refreshes the references of behaviour effects to many clips in one walk of the sequence,
/// after a redo of the steps that follow it (`afterRedo`) or after the undo of those before it.
/// Placed around clip resizes told not to refresh their own (a walk per clip would make an edit
/// of many clips quadratic in the sequence's clips).
class RefreshReferencesStep : public CommonModelCmd {
public:
    RefreshReferencesStep(const std::shared_ptr<CommonModel>& model,
                          std::vector<std::shared_ptr<ledra::AbstractSequenceObject>> clips, bool afterRedo,
                          QUndoCommand* parent);
    void OnRedo() override;
    void OnUndo() override;

private:
    void Refresh() const;

    std::vector<std::shared_ptr<ledra::AbstractSequenceObject>> m_clips;
    bool m_afterRedo;
};

} // namespace kesp::ui::common
