#pragma once

#include "engines/ledra/core/LedraTypes.h"
#include "engines/ledra/layers/TransformMath.h"

#include <memory>

namespace kesp::ledra {

class AbstractLayer;
class CompositionAsset;
class Project;

/// The world point a layer's alignment turns its -z towards at `time` (ms of the layer): its
/// "target" ("towards target"), or the origin of its alignment layer in `shot` ("towards a
/// layer"). False for the other alignments, for a layer that is gone, or for a point that is not
/// a number.
bool AlignmentPoint(const AbstractLayer& layer, double time, const std::shared_ptr<Project>& project,
                    const CompositionAsset* shot, qvtl::matl::QvPoint<3, float>& point);

/// `world` turned about its own position so that its -z looks at `point`, its scale kept (its
/// x axis level where it can be). Unchanged when the point lies on its position.
Matrix4 TurnedTowards(const Matrix4& world, const qvtl::matl::QvPoint<3, float>& point);

/// The layer's world placement at `time` with its alignment applied.
Matrix4 AlignedWorldTransformation(const AbstractLayer& layer, double time, const std::shared_ptr<Project>& project,
                                   const CompositionAsset* shot);

} // namespace kesp::ledra
