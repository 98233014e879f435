/*
 * Runs one reference refresh for a whole batch of clips in just one direction of the undo stack:
 * m_afterRedo picks whether OnRedo or OnUndo calls Refresh, and the other does nothing.
 */
#include "commands/RefreshReferencesStep.h"

#include "commands/ClipReferences.h"
#include "common/CommonModel.h"
#include "engines/ledra/project/Project.h"

#include <utility>

namespace kesp::ui::common {

RefreshReferencesStep::RefreshReferencesStep(const std::shared_ptr<CommonModel>& model_,
                                             std::vector<std::shared_ptr<ledra::AbstractSequenceObject>> clips,
                                             bool afterRedo, QUndoCommand* parent)
    : CommonModelCmd(model_, parent)
    , m_clips(std::move(clips))
    , m_afterRedo(afterRedo)
{
}

void RefreshReferencesStep::OnRedo()
{
    if (m_afterRedo)
        Refresh();
}

void RefreshReferencesStep::OnUndo()
{
    // Qt undoes child commands from last to first, so a step placed ahead of the resizes gets its
    // turn here after them.
    if (!m_afterRedo)
        Refresh();
}

void RefreshReferencesStep::Refresh() const
{
    // The sequence is looked up on each run, while the clips are those held since construction.
    ClipReferences::RefreshLayerPickerReferences(model->Project()->Sequence(), m_clips, 2);
}

} // namespace kesp::ui::common
