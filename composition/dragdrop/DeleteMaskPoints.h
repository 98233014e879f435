#pragma once

#include "qvtl/QvID.h"

#include <QHash>
#include <QList>

#include <memory>
#include <set>

namespace kesp::ledra {
class PathPoint;
} // namespace kesp::ledra

namespace kesp::ui::common {
class TimelineModel;
} // namespace kesp::ui::common

namespace kesp::ui::composition {

/// Deletes the path points as one step "Delete Mask Point(s)": a mask left without points is
/// removed instead, and a closed path left with two points or fewer is opened. `selection`
/// receives what to show selected afterwards: the masks that keep points (kind 1600) and the
/// layers of removed masks, or in an editing sequence their clips (1203). Points whose path or mask is gone are left
/// alone.
void DeleteMaskPoints(const std::shared_ptr<common::TimelineModel>& model,
                      const std::set<std::shared_ptr<ledra::PathPoint>>& points,
                      QHash<int, QList<qvtl::QvID>>& selection);

} // namespace kesp::ui::composition
