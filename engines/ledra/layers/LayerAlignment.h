#pragma once

#include "engines/ledra/core/Enumerations.h"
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

/// `world` turned about its own position so that its axis `axis` (+x, +y, or -z, the way a
/// camera or a light faces) runs along `direction`, its scale kept and, where it can be, its x
/// axis (y axis when that one runs along) level. A 2D placement (`flat`) turns in its own plane
/// only, its x or y axis along the direction's x and y. Unchanged for a direction of no length.
Matrix4 TurnedAlong(const Matrix4& world, const qvtl::matl::QvPoint<3, float>& direction, AutoOrientPathAxis axis,
                    bool flat = false);

/// `world`, the layer's world placement at `time` (ms of the layer) in `shot`, with its
/// alignment applied: "towards target" and "towards a layer" turn its -z towards that point;
/// "towards the active camera" turns a 3D layer (not a camera or a light) as the shot's active
/// camera would look at its origin, its front (+z) to the camera; "along the motion path" turns
/// its alignment axis along the way its origin moves at that moment. Unchanged where the
/// alignment has no point or no way.
Matrix4 AlignedWorld(const AbstractLayer& layer, const Matrix4& world, double time,
                     const std::shared_ptr<Project>& project, const CompositionAsset* shot);

/// As above in the layer's own shot, found in the project's assets; `world` itself for a layer
/// without alignment.
Matrix4 AlignedWorld(const AbstractLayer& layer, const Matrix4& world, double time,
                     const std::shared_ptr<Project>& project);

/// The layer's world placement at `time` with its alignment applied.
Matrix4 AlignedWorldTransformation(const AbstractLayer& layer, double time, const std::shared_ptr<Project>& project,
                                   const CompositionAsset* shot);

} // namespace kesp::ledra
