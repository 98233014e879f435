#pragma once

#include "qvtl/QvID.h"

#include <QHash>
#include <QList>

#include <memory>
#include <set>

namespace kesp::ledra {
class PathPoint;
} // namespace kesp::ledra

namespace kesp::ui::composition {

class CompositionModel;

/// Deletes the path points as one step "Delete Mask Point(s)": a mask left without points is
/// removed instead. `selection` receives the masks that keep points (kind 1600), to be shown
/// selected afterwards.
void DeleteMaskPoints(const std::shared_ptr<CompositionModel>& model,
                      const std::set<std::shared_ptr<ledra::PathPoint>>& points,
                      QHash<int, QList<qvtl::QvID>>& selection);

} // namespace kesp::ui::composition
