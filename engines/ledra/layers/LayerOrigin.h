#pragma once

#include "engines/ledra/core/LedraTypes.h"
#include "engines/ledra/layers/TransformMath.h"

#include <memory>

namespace kesp::ledra {

class AbstractLayer;
class Project;

/// The layer's origin (anchor) transformation at an owner-local time: the move that takes its
/// "anchorPoint" to its own origin (identity for a layer without one). Its world placement
/// times the inverse of this maps the origin to the layer's position point.
Matrix4 LayerOriginAtTime(const AbstractLayer& layer, RelativeTime time, const std::shared_ptr<Project>& project);

} // namespace kesp::ledra
