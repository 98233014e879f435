#pragma once

#include "commands/InsertCmdT.h"
#include "commands/RemoveCmdT.h"

#include <QCoreApplication>

#include <memory>

namespace kesp::ledra {
class MotionPath;
class PathPoint;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// The list bodies of the path-point commands: a motion path's points.
class PathPointList {
public:
    using PointPtr = std::shared_ptr<ledra::PathPoint>;
    using PathPtr = std::shared_ptr<ledra::MotionPath>;

    /// Inserts the point at `index`, makes the path its parent and posts an insert message (1602).
    static void Insert(const PointPtr& point, const PathPtr& motionPath, std::size_t index,
                       const std::shared_ptr<CommonModel>& model);
    /// Takes the entry at `index` out, posts a remove message (flag 1), then clears the point's
    /// parent path.
    static void Remove(const PointPtr& point, const PathPtr& motionPath, std::size_t index,
                       const std::shared_ptr<CommonModel>& model);
};

/// "Insert Path Point": one point into a motion path at an index.
class InsertPathPointCmd : public InsertCmdT<PathPointList::PointPtr, PathPointList::PathPtr> {
    Q_DECLARE_TR_FUNCTIONS(InsertPathPointCmd)

public:
    /// Throws std::out_of_range "Index to insert path point is out of range." for an index past
    /// the point count (nothing built).
    InsertPathPointCmd(const std::shared_ptr<CommonModel>& model, const PathPointList::PointPtr& point,
                       const PathPointList::PathPtr& motionPath, std::size_t index);

    void OnRedo() override;
    void OnUndo() override;
};

/// "Remove Path Point": one point out of its motion path.
class RemovePathPointCmd : public RemoveCmdT<PathPointList::PointPtr, PathPointList::PathPtr> {
    Q_DECLARE_TR_FUNCTIONS(RemovePathPointCmd)

public:
    /// Throws std::logic_error "Item was not found in its parent's list." for a point that the
    /// path does not hold (nothing built).
    RemovePathPointCmd(const std::shared_ptr<CommonModel>& model, const PathPointList::PointPtr& point,
                       const PathPointList::PathPtr& motionPath);

    void OnRedo() override;
    void OnUndo() override;
};

} // namespace kesp::ui::common
