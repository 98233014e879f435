#pragma once

#include "engines/ledra/core/LedraTypes.h"
#include "engines/ledra/properties/PropertyValue.h"
#include "qvtl/matl/QvVector.h"

#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace kesp::ledra {
class AbstractLayer;
class AbstractSequenceObject;
class MotionPath;
class PathPoint;
class Project;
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

/// The mask tools' services for path points: the segment search, smooth handles, undoable
/// property edits and the conversions between linear, locked-curve and unlocked-curve points,
/// each conversion one undo step on the model.
namespace MaskToolModeHelper {

/// The fraction of the segment's length, in steps of 0.001 from 0 to 0.999, at which the segment
/// from `a` to `b` (a's right handle, b's left handle) at `frame` comes nearest to (x, y); the
/// first of equally near samples. The length is measured along 1000 even steps of the cubic.
float ClosestParameter(const ledra::PathPoint& a, const ledra::PathPoint& b, float x, float y, ledra::TimeMs frame);

/// Whether a clip may take a new mask now: it lies on an unlocked video track of the project's
/// sequence, the sequence's playhead is on one of its frames, and a media clip's asset has video.
bool IsMaskTargetClip(const std::shared_ptr<ledra::Project>& project,
                      const std::shared_ptr<ledra::AbstractSequenceObject>& clip);
/// The first clip, in the order of the tracks (the selection's order within a track), that
/// IsMaskTargetClip accepts; null for none.
std::shared_ptr<ledra::AbstractSequenceObject> FirstMaskTargetClip(
    const std::shared_ptr<ledra::Project>& project,
    const std::set<std::shared_ptr<ledra::AbstractSequenceObject>>& clips);
/// Whether a layer may take a new mask now: unlocked, in a composite shot whose playhead is on
/// one of its frames, showing a picture and taking masks.
bool IsMaskTargetLayer(const std::shared_ptr<ledra::Project>& project,
                       const std::shared_ptr<ledra::AbstractLayer>& layer);
/// The first layer, in the composite shot's order, that IsMaskTargetLayer accepts; null for none.
std::shared_ptr<ledra::AbstractLayer> FirstMaskTargetLayer(
    const std::shared_ptr<ledra::Project>& project, const std::set<std::shared_ptr<ledra::AbstractLayer>>& layers);

/// Gives the point handles from its neighbours at `time` (the path wraps when closed; a missing
/// neighbour is the other mirrored through the point; a lone point gets 150 units each way):
/// both handles on one line parallel to the chord between the neighbours, together half its
/// length, in the ratio of the distances to them. Written with SetPointProperty, left first.
void SmoothHandles(const ledra::MotionPath& path, const std::shared_ptr<ledra::PathPoint>& point,
                   const std::shared_ptr<common::CommonModel>& model, ledra::TimeMs time);
/// An undoable edit of one property of a path point: the static value when it is not animated,
/// else the same value written into every key frame.
void SetPointProperty(const std::shared_ptr<common::CommonModel>& model, const std::shared_ptr<ledra::PathPoint>& point,
                      const std::string& name, const ledra::PropertyValue& value);
/// An undoable reset of one property of a path point: its default value when it is not
/// animated, else all its key frames removed.
void ResetPointProperty(const std::shared_ptr<common::CommonModel>& model,
                        const std::shared_ptr<ledra::PathPoint>& point, const std::string& name);

/// "Convert to Linear": every point that is not linear becomes linear with its handles reset.
/// Whether a point's type changed.
bool ConvertToLinear(const std::shared_ptr<common::CommonModel>& model,
                     const std::set<std::shared_ptr<ledra::PathPoint>>& points);
/// "Convert to Locked Bezier": curve points (zero handles smoothed), locked, the right handle
/// turned opposite the left at its own length. Whether a point's type changed.
bool ConvertToLockedBezier(const std::shared_ptr<common::CommonModel>& model,
                           const std::set<std::shared_ptr<ledra::PathPoint>>& points);
/// "Convert to Unlocked Bezier": curve points (zero handles smoothed), unlocked. Whether a
/// point's type changed.
bool ConvertToUnlockedBezier(const std::shared_ptr<common::CommonModel>& model,
                             const std::set<std::shared_ptr<ledra::PathPoint>>& points);

} // namespace MaskToolModeHelper

} // namespace kesp::ui::viewer
