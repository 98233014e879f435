// Delete on the editing sequence: mask points, clips and transitions, masks, effects or key
// frames, whichever the selection holds first; and removing every effect of clips.

#include "commands/KeyFrameActions.h"
#include "commands/RemoveEffectInstanceCmd.h"
#include "commands/RemoveMaskCmd.h"
#include "commands/SequenceObjectCommands.h"
#include "commands/TransitionCommands.h"
#include "common/CommandTransaction.h"
#include "common/DataType.h"
#include "common/PanelType.h"
#include "common/SelectionChangedMsg.h"
#include "common/rows/TimelineSelection.h"
#include "composition/dragdrop/DeleteMaskPoints.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/Transition.h"
#include "sequence/SequenceModel.h"
#include "sequence/SequenceTools.h"

#include <vector>

namespace kesp::ui::sequence {

namespace {

using common::CommonModel;
namespace CompositionTools = composition::CompositionTools;

/// The clip that a transition names on one side; empty for a null identifier.
SequenceTools::ClipPtr ClipOf(const SequenceTools::ModelPtr& model, const qvtl::QvID& id)
{
    return id.IsNull() ? nullptr : model->CachedSequenceObject(id);
}

// Both end clips are looked up at the moment of the call, so this has to run while they are still
// in the sequence. A fade has a null identifier on one side and passes an empty clip there.
void RemoveTransition(const SequenceTools::ModelPtr& model, const SequenceTools::TransitionPtr& transition)
{
    CommonModel::Push(model,
                      new common::RemoveTransitionCmd(model, transition, ClipOf(model, transition->FromObjectID()),
                                                      ClipOf(model, transition->ToObjectID())));
}

// Selected mask points count for Delete only while one of these two panels is active. From another
// panel the same selection is passed over and the later kinds are tried.
bool PointsPanelActive(const SequenceModel& model)
{
    const auto& project = model.Project();
    return CompositionTools::IsActivePanelType(project, common::PanelTypeViewer)
        || CompositionTools::IsActivePanelType(project, common::PanelTypeLayer);
}

} // namespace

// Handles one kind of object per call: the first kind found selected is removed and the method
// returns, so a selected mask survives while a clip is selected with it. With nothing selected,
// nothing is pushed.
void SequenceTools::RemoveSelection(const ModelPtr& model)
{
    if (PointsPanelActive(*model)) {
        const auto points = CompositionTools::SelectedPathPoints(*model);
        if (!points.empty()) {
            // Filled by DeleteMaskPoints. When it comes back with entries, they are posted as the
            // new selection.
            QHash<int, QList<qvtl::QvID>> remaining;
            composition::DeleteMaskPoints(model, points, remaining);
            if (!remaining.isEmpty()) {
                common::SelectionChangedMsg message(remaining, common::TypeNone, qvtl::QvID::Null(), 0, 0);
                model->Notify(message);
            }
            return;
        }
    }
    // Both sets are read before the first edit, because the clip branch below needs the selected
    // transitions as well.
    const ObjectSet clips = SelectedSequenceObjects(*model);
    const std::set<TransitionPtr> transitions = SelectedTransitions(*model);
    if (!clips.empty()) {
        const common::CommandTransaction step(model, tr("Remove Sequence Clip(s)"));
        // Transitions go before the clips, since RemoveTransition still has to find the clips on
        // either side.
        for (const TransitionPtr& transition : transitions)
            RemoveTransition(model, transition);
        for (const ClipPtr& clip : clips)
            common::SequenceObjectCommands::Remove(model, clip);
        return;
    }
    // Reached only when no clip is selected, so the clips around these transitions stay.
    if (!transitions.empty()) {
        const common::CommandTransaction step(model, tr("Remove Transition(s)"));
        for (const TransitionPtr& transition : transitions)
            RemoveTransition(model, transition);
        return;
    }
    if (const auto masks = CompositionTools::SelectedMasks(*model); !masks.empty()) {
        const common::CommandTransaction step(model, tr("Remove Mask(s)"));
        for (const auto& mask : masks) {
            // The command needs the object that holds the mask, which the mask knows only by its
            // parent identifier.
            const auto owner =
                model->ObjectAs<ledra::AbstractSequenceObject>(mask->ParentID(), common::TypeSequenceObject);
            CommonModel::Push(model, new common::RemoveMaskCmd(model, mask, owner));
        }
        return;
    }
    if (const auto effects = CompositionTools::SelectedEffectInstances(*model); !effects.empty()) {
        const common::CommandTransaction step(model, tr("Remove Effect(s)"));
        for (const auto& effect : effects)
            CommonModel::Push(
                model,
                new common::RemoveEffectInstanceCmd(model, effect, model->CachedSequenceObject(effect->ParentID())));
        return;
    }
    // Key frames come last, so they are deleted only when none of the kinds above is selected.
    if (!common::TimelineSelection::KeyFrames(*model).empty())
        common::KeyFrameActions::RemoveKeyFrames(model);
}

// Strips the effects from the given clips whatever is selected. One transaction spans all the
// clips, so a single undo brings the effects back.
void SequenceTools::RemoveDazezov(const ModelPtr& model, const ObjectSet& clips)
{
    const common::CommandTransaction step(model, tr("Remove Effect(s)"));
    for (const ClipPtr& clip : clips) {
        // Works on a copy of the list, because the pushed commands take effects out of the clip
        // and would upset a loop over its own list.
        const std::vector<std::shared_ptr<ledra::EffectInstance>> effects(clip->Dazezov().begin(),
                                                                          clip->Dazezov().end());
        for (const auto& effect : effects)
            CommonModel::Push(model, new common::RemoveEffectInstanceCmd(model, effect, clip));
    }
}

} // namespace kesp::ui::sequence
