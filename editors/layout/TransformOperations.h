#pragma once

#include "editors/layout/SelectionMeasurement.h"
#include "engines/ledra/core/LedraTypes.h"

#include <memory>
#include <vector>

namespace kesp::ui::common {

class TimelineModel;

/// The transform panel's edits of the selection as one group. Each changes only "scale",
/// "rotationZ" and "position" through the property editing service, so one gesture is one undo
/// entry; parents are edited before their children, and a layer whose parent is also selected
/// is carried by it.

/// The number of parent layers above `layer`; a parent chain that closes a loop counts each
/// layer once.
int ParentDepth(const ledra::AbstractLayer& layer);

/// Mirrors vertically (axis 1, about a vertical line) or horizontally (axis 0). One layer flips
/// about its anchor point; several flip about `groupCentre` and keep the group's shape.
///   | A  B |   vertical   | B' A' |
void MirrorSelection(const std::shared_ptr<TimelineModel>& model, const std::vector<SelectionEntry>& entries,
                     const Point3f& groupCentre, int axis);

/// Turns by `degrees` (90 clockwise, -90 anticlockwise): one layer about its own anchor, several
/// also turn their centres about `groupCentre`.
void RotateSelection(const std::shared_ptr<TimelineModel>& model, const std::vector<SelectionEntry>& entries,
                     const Point3f& groupCentre, float degrees);

/// Moves and scales the group measured in `measured` so that its reference point lies at the
/// frame pixel (x, y) and its box is width by height. A side of no length scales by 1.
void ApplyPositionAndSize(const std::shared_ptr<TimelineModel>& model, const std::vector<SelectionEntry>& entries,
                          const SelectionMeasurement& measured, double x, double y, double width, double height);

/// Shares the box's factors among the object's own axes by how much each points along x or y
/// on screen; z is kept.
ledra::Scale3D ScaleForAxes(const ledra::Scale3D& scale, const ledra::Matrix4& matrix, double sx, double sy);

/// `worldPoint` taken into the space of `layer`'s parent; unchanged without a parent or when the
/// parent's transformation cannot be inverted.
Point3f IntoParentSpace(const ledra::AbstractLayer& layer, ledra::RelativeTime time,
                        const std::shared_ptr<ledra::Project>& project, const Point3f& worldPoint);

} // namespace kesp::ui::common
