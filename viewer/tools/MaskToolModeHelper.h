#pragma once

#include "engines/ledra/core/LedraTypes.h"
#include "qvtl/matl/QvVector.h"

#include <memory>
#include <set>
#include <string_view>

namespace kesp::ledra {
class PathPoint;
class PropertyManager;
} // namespace kesp::ledra

namespace kesp::ui::common {
class CommonModel;
}

namespace kesp::ui::viewer {

/// A 2-component vector property ("leftHandle", "rightHandle") at a time (milliseconds).
/// Raises boost::bad_get when the property holds another type.
qvtl::matl::QvVector2_32f Vector2ValueAtTime(const ledra::PropertyManager& properties, std::string_view key,
                                             ledra::TimeMs time);

/// The mask tool's conversions of path points between linear, locked-curve and unlocked-curve,
/// each one undo step on the model (none when nothing changes). A point whose handle is zero
/// gets default tangents on becoming a curve point: both handles along the line between its
/// neighbours, a third of the way to each (10 units across for a point without neighbours).
namespace MaskToolModeHelper {

/// "Convert to Linear": every point that is not linear becomes linear with its handles reset to
/// their defaults. Whether anything changed.
bool ConvertToLinear(const std::shared_ptr<common::CommonModel>& model,
                     const std::set<std::shared_ptr<ledra::PathPoint>>& points);
/// "Convert to Locked Bezier": curve points, locked, the right handle turned opposite the left.
void ConvertToLockedBezier(const std::shared_ptr<common::CommonModel>& model,
                           const std::set<std::shared_ptr<ledra::PathPoint>>& points);
/// "Convert to Unlocked Bezier": curve points, unlocked.
void ConvertToUnlockedBezier(const std::shared_ptr<common::CommonModel>& model,
                             const std::set<std::shared_ptr<ledra::PathPoint>>& points);

} // namespace MaskToolModeHelper

} // namespace kesp::ui::viewer
