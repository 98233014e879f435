#include "composition/dragdrop/DeleteMaskPoints.h"

#include "commands/PathPointCommands.h"
#include "commands/RemoveMaskCmd.h"
#include "common/CommandTransaction.h"
#include "common/DataType.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"

#include <QCoreApplication>

#include <map>
#include <vector>

namespace kesp::ui::composition {

void DeleteMaskPoints(const std::shared_ptr<CompositionModel>& model,
                      const std::set<std::shared_ptr<ledra::PathPoint>>& points,
                      QHash<int, QList<qvtl::QvID>>& selection)
{
    using namespace common;
    // The points of each path, paths in the order they are first met.
    std::vector<ledra::MotionPathPtr> paths;
    std::map<ledra::MotionPathPtr, std::vector<ledra::PathPointPtr>> pointsOf;
    for (const ledra::PathPointPtr& point : points) {
        const auto path = model->ObjectAs<ledra::MotionPath>(point->ParentPathID(), TypeMotionPath);
        if (!pointsOf.count(path))
            paths.push_back(path);
        pointsOf[path].push_back(point);
    }
    const std::shared_ptr<CommonModel> self = model;
    const CommandTransaction step(self, QCoreApplication::translate("CompositionTools", "Delete Mask Point(s)"));
    for (const ledra::MotionPathPtr& path : paths) {
        const auto mask = model->ObjectAs<ledra::Mask>(path->ParentID(), TypeNone);
        if (pointsOf[path].size() >= path->Points().size()) {
            CommonModel::Push(self,
                              new RemoveMaskCmd(self, mask,
                                                model->ObjectAs<ledra::AbstractLayer>(mask->ParentID(), TypeNone),
                                                nullptr));
            continue;
        }
        for (const ledra::PathPointPtr& point : pointsOf[path])
            CommonModel::Push(self, new RemovePathPointCmd(self, point, path));
        selection[TypeMask].append(mask->ID());
    }
}

} // namespace kesp::ui::composition
