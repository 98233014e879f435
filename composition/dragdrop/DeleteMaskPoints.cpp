/*
 * Deletes chosen mask points by first grouping them by path and then deciding for each path
 * whether the points or the whole mask must go. Every change is pushed as a command inside one
 * transaction, and the selection table is filled along the way with what remains to be shown.
 */
#include "composition/dragdrop/DeleteMaskPoints.h"

#include "commands/PathPointCommands.h"
#include "commands/RemoveMaskCmd.h"
#include "commands/SetFieldCmd.h"
#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/TimelineModel.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"

#include <QCoreApplication>

#include <map>
#include <vector>

namespace kesp::ui::composition {

namespace {

// Turns a failed cast into null, so that callers can skip an identifier that does not lead to an
// object of the wanted type. Other exceptions pass through.
template <typename T>
std::shared_ptr<T> ObjectOrNull(const common::TimelineModel& model, const qvtl::QvID& id)
{
    try {
        return model.ObjectAs<T>(id, common::TypeNone);
    } catch (const boost::bad_any_cast&) {
        return nullptr;
    }
}

ledra::MotionPathPtr PathOf(const common::TimelineModel& model, const ledra::PathPoint& point)
{
    try {
        return model.ObjectAs<ledra::MotionPath>(point.ParentPathID(), common::TypeMotionPath);
    } catch (const boost::bad_any_cast&) {
        return nullptr;
    }
}

} // namespace

void DeleteMaskPoints(const std::shared_ptr<common::TimelineModel>& model,
                      const std::set<std::shared_ptr<ledra::PathPoint>>& points,
                      QHash<int, QList<qvtl::QvID>>& selection)
{
    using namespace common;
    // The points of each path, paths in the order they are first met.
    std::vector<ledra::MotionPathPtr> paths;
    // A map sorts by pointer, so the order in which the paths were met has to be kept in the
    // separate list.
    std::map<ledra::MotionPathPtr, std::vector<ledra::PathPointPtr>> pointsOf;
    for (const ledra::PathPointPtr& point : points) {
        const auto path = point ? PathOf(*model, *point) : nullptr;
        if (!path)
            continue;
        // Must be tested before the append below, because operator[] creates the entry and the
        // path would then never be listed.
        if (!pointsOf.count(path))
            paths.push_back(path);
        pointsOf[path].push_back(point);
    }
    const std::shared_ptr<CommonModel> self = model;
    const CommandTransaction step(self, QCoreApplication::translate("CompositionTools", "Delete Mask Point(s)"));
    for (const ledra::MotionPathPtr& path : paths) {
        const auto mask = ObjectOrNull<ledra::Mask>(*model, path->ParentID());
        if (!mask)
            continue;
        // The points come from a set, so none is counted twice. On a path of 4 points, choosing
        // all 4 removes the mask, while choosing 3 removes those and keeps the mask with one
        // point.
        if (pointsOf[path].size() >= path->Points().size()) {
            if (model->ModelKind() == CommonModel::ModelEditingSequence) {
                // A clip's mask: the clip is shown selected instead.
                const auto clip = ObjectOrNull<ledra::AbstractSequenceObject>(*model, mask->ParentID());
                if (!clip)
                    continue;
                CommonModel::Push(self, new RemoveMaskCmd(self, mask, clip));
                auto& clips = selection[TypeVisualClip];
                // Several masks of one clip may go in the same step, and the clip is to be listed
                // once.
                if (!clips.contains(clip->ID()))
                    clips.append(clip->ID());
                continue;
            }
            const auto owner = ObjectOrNull<ledra::AbstractLayer>(*model, mask->ParentID());
            CommonModel::Push(self, new RemoveMaskCmd(self, mask, owner, nullptr));
            // The layer of a removed mask is shown selected instead.
            if (owner) {
                // The key follows the type of the layer, so layers of different types land in
                // separate lists of the selection.
                auto& layers = selection[DataUtilities::LayerDataType(owner->Type())];
                if (!layers.contains(owner->ID()))
                    layers.append(owner->ID());
            }
            continue;
        }
        // The test for closed paths below reads the path after these pushes and so counts what is
        // left: a closed path of 5 points that loses 3 has 2 and is opened, one that loses 2 keeps
        // 3 and stays closed.
        for (const ledra::PathPointPtr& point : pointsOf[path])
            CommonModel::Push(self, new RemovePathPointCmd(self, point, path));
        // A closed path needs three points to enclose anything.
        if (path->IsClosed() && path->Points().size() <= 2)
            CommonModel::Push(self,
                              new SetFieldCmd(self, TypeMotionPath, boost::any(path), FieldPathClosed,
                                              boost::any(false), boost::any(), nullptr));
        selection[TypeMask].append(mask->ID());
    }
}

} // namespace kesp::ui::composition
