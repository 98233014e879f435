/*
 * Turns the moving edges of a dragged transition into messages for the viewer and, at the release,
 * into field commands. UpdateResize stores each new pair of edges and may switch the viewer to its
 * editing mode. CommitResize runs ApplyResize inside a transaction, then posts the normal mode and
 * resets the fields. The operation and the edges at the press must be set before the first update,
 * because viewer data and commands are both worked out against them.
 */
#include "sequence/drag/TransitionManager.h"

#include "commands/SetFieldCmd.h"
#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/EditingViewerData.h"
#include "common/FieldChangeMsg.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/Transition.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceModel.h"

#include <boost/any.hpp>

#include <exception>

namespace kesp::ui::sequence {

namespace {

constexpr int kVisualTransition = 2;

void PostViewerMode(SequenceModel& model, int mode)
{
    common::FieldChangeMsg message;
    message.type = common::TypeEditingViewerState;
    message.id = model.Project() ? model.Project()->ID() : qvtl::QvID::Null();
    message.object = mode;
    message.field = 9100;
    message.marker = 1;
    message.broadcast = true;
    model.Notify(message);
}

} // namespace

void TransitionManager::UpdateResize(int newStart, int newEnd)
{
    const std::shared_ptr<SequenceModel> owner(model);
    start = newStart;
    end = newEnd;
    // The flag lets the editing mode go out once per drag and tells CommitResize whether there is
    // a mode to put back. A transition of another plugin type, or a switched-off preference,
    // leaves it false, and the method returns before any viewer data is built.
    if (!viewerModePosted && transition && transition->PluginType() == kVisualTransition
        && common::KespUserPref::EditingViewerActivated()) {
        PostViewerMode(*owner, viewer::ViewerModeEditing);
        viewerModePosted = true;
    }
    if (!viewerModePosted || !transition)
        return;
    const int edgeAtPress = operation == 15 || operation == 17 ? pressEnd : pressStart;
    if (const auto data =
            SequenceCommon::TransitionDragViewerData(*owner, *transition, operation, newStart, newEnd, edgeAtPress))
        SequenceCommon::PostEditingViewerData(*owner, *data);
}

void TransitionManager::ApplyResize()
{
    const std::shared_ptr<SequenceModel> owner(model);
    if (!transition || (start == pressStart && end == pressEnd))
        return;
    // The relative start shifts by the same number of frames as the start edge, and just when
    // there is an object on both sides. Pressed at 100 and 130 with the start dragged to 95, it
    // changes by -5 and the length becomes 35.
    const boost::any object(transition);
    if (start != pressStart && !transition->FromObjectID().IsNull() && !transition->ToObjectID().IsNull())
        common::CommonModel::Push(
            owner,
            new common::SetFieldCmd(owner, common::TypeTransition, object, common::FieldTransitionRelativeStartFrame,
                                    static_cast<int>(transition->RelativeStartFrame()) + (start - pressStart),
                                    boost::any(), nullptr));
    common::CommonModel::Push(owner,
                              new common::SetFieldCmd(owner, common::TypeTransition, object,
                                                      common::FieldTransitionLength, end - start, boost::any(),
                                                      nullptr));
}

void TransitionManager::CommitResize()
{
    const std::shared_ptr<SequenceModel> owner(model);
    // A failed command leaves the step with what was done; the viewer and the drag state are
    // put back either way before the failure goes on to the caller.
    std::exception_ptr failure;
    if (operation == 14 || operation == 15) {
        // The transaction's scope is this block, so the step has ended before the viewer message
        // and the reset.
        try {
            const common::CommandTransaction step(owner, tr("Resize Transition"));
            ApplyResize();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (viewerModePosted)
        PostViewerMode(*owner, viewer::ViewerModeNormal);
    // ApplyResize reads these fields, so they are cleared after it has run.
    transition.reset();
    operation = 10;
    pressStart = pressEnd = start = end = -1;
    viewerModePosted = false;
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace kesp::ui::sequence
