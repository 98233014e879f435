/*
 * Adds points to a motion path and takes them out, as two undoable commands that mirror each
 * other. Both share one pair of list functions: the redo of one is the undo of the other, with the
 * same point, path and index. Each list function changes the path first, then notifies the model
 * and marks the path as changed.
 */
#include "commands/PathPointCommands.h"

#include "commands/FrameDirtying.h"
#include "commands/ValidatedParent.h"
#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/InsertMsg.h"
#include "common/RemoveMsg.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"

#include <stdexcept>

namespace kesp::ui::common {

void PathPointList::Insert(const PointPtr& point, const PathPtr& motionPath, std::size_t index,
                           const std::shared_ptr<CommonModel>& model)
{
    motionPath->Points().Insert(index, point);
    point->SetParentPathID(motionPath->ID());
    // Without a model the list and the parent ID still change, just with no message. Listeners are
    // told after both, so they find the point in place.
    if (model) {
        InsertMsg message(TypePathPoint, point, motionPath->ID(), index);
        message.id = point->ID();
        model->Notify(message);
        FrameDirtying::ObjectChanged(model.get(), TypeMotionPath, boost::any(motionPath));
    }
}

void PathPointList::Remove(const PointPtr& point, const PathPtr& motionPath, std::size_t index,
                           const std::shared_ptr<CommonModel>& model)
{
    // A step that no longer finds its point at the index changes nothing rather than another point.
    if (index >= motionPath->Points().Count() || motionPath->Points().At(index) != point)
        return;
    motionPath->Points().Erase(index);
    if (model) {
        RemoveMsg message(TypePathPoint, point, motionPath->ID(), index, 1);
        message.id = point->ID();
        model->Notify(message);
        FrameDirtying::ObjectChanged(model.get(), TypeMotionPath, boost::any(motionPath));
    }
    // Cleared last, so the point still names its path while the message is handled.
    point->SetParentPathID(qvtl::QvID::Null());
}

InsertPathPointCmd::InsertPathPointCmd(const std::shared_ptr<CommonModel>& model_, const PathPointList::PointPtr& point,
                                       const PathPointList::PathPtr& motionPath, std::size_t index_)
    : InsertCmdT(
        model_, point, motionPath,
        [&] {
            // An index equal to the count appends: a path of 4 points takes 4 and refuses 5. This
            // runs while the base-class arguments are evaluated, so a throw comes before any part
            // of the command exists.
            if (index_ > motionPath->Points().Count())
                throw std::out_of_range("Index to insert path point is out of range.");
            return index_;
        }(),
        tr("Insert Path Point"))
{
}

void InsertPathPointCmd::OnRedo() { PathPointList::Insert(item, parentObject, index, model); }

void InsertPathPointCmd::OnUndo() { PathPointList::Remove(item, parentObject, index, model); }

// The caller gives no index: the base class gets the path's list to find the point in, and undo
// puts it back at that place.
RemovePathPointCmd::RemovePathPointCmd(const std::shared_ptr<CommonModel>& model_, const PathPointList::PointPtr& point,
                                       const PathPointList::PathPtr& motionPath)
    : RemoveCmdT(model_, point, motionPath, motionPath->Points(), tr("Remove Path Point"))
{
}

void RemovePathPointCmd::OnRedo() { PathPointList::Remove(item, parentObject, index, model); }

void RemovePathPointCmd::OnUndo() { PathPointList::Insert(item, parentObject, index, model); }

} // namespace kesp::ui::common
