// Keeping the transitions of the editing sequence consistent with its clips.

#include "commands/SetFieldCmd.h"
#include "commands/TransitionCommands.h"
#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/Transition.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceModel.h"
#include "sequence/SequenceTools.h"

#include <boost/any.hpp>

#include <cstdlib>

namespace kesp::ui::sequence {

namespace {

using common::CommonModel;

void SetTransitionField(const SequenceTools::ModelPtr& model, const SequenceTools::TransitionPtr& transition, int field,
                        int value)
{
    CommonModel::Push(model,
                      new common::SetFieldCmd(model, common::TypeTransition, boost::any(transition), field, value,
                                              boost::any(), nullptr));
}

} // namespace

void SequenceTools::ReinsertTransition(const ModelPtr& model, const TransitionPtr& transition, const ClipPtr& toClip,
                                       const ClipPtr& fromClip)
{
    if (!transition)
        return;
    const common::CommandTransaction step(model, tr("Reinsert Transition"));
    CommonModel::Push(model, new common::InsertTransitionCmd(model, transition, fromClip, toClip));
    const int length = static_cast<int>(fromClip->Length());
    const int relativeStart = transition->RelativeStartFrame();
    const int transitionLength = static_cast<int>(transition->Length());
    if (toClip) {
        // The part before the cut no longer fits: start at the clip's start, keep the end.
        if (length < std::abs(relativeStart)) {
            SetTransitionField(model, transition, common::FieldTransitionRelativeStartFrame, -length);
            SetTransitionField(model, transition, common::FieldTransitionLength,
                               transitionLength + relativeStart + length);
        }
    } else if (length < transitionLength) {
        SetTransitionField(model, transition, common::FieldTransitionLength, length);
    }
}

void SequenceTools::RemoveDirtyTransitions(const ModelPtr& model, const QList<ClipPtr>& clips)
{
    const common::CommandTransaction step(model, tr("Remove Dirty Transitions"));
    const ledra::EditorSequence& sequence = *model->Sequence();
    for (const ClipPtr& clip : clips) {
        ClipPtr previous;
        ClipPtr next;
        SequenceCommon::AdjacentObjects(sequence, clip, previous, next);
        if (const TransitionPtr incoming = clip->IncomingTransition(); incoming && !incoming->FromObjectID().IsNull()) {
            if (!previous || previous->ID() != incoming->FromObjectID())
                CommonModel::Push(model,
                                  new common::RemoveTransitionCmd(
                                      model, incoming, model->SequenceObject(incoming->FromObjectID()), clip));
        }
        if (const TransitionPtr outgoing = clip->OutgoingTransition(); outgoing && !outgoing->ToObjectID().IsNull()) {
            if (!next || next->ID() != outgoing->ToObjectID())
                CommonModel::Push(model,
                                  new common::RemoveTransitionCmd(model, outgoing, clip,
                                                                  model->SequenceObject(outgoing->ToObjectID())));
        }
    }
}

} // namespace kesp::ui::sequence
