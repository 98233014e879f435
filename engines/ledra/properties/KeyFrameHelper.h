#pragma once

#include "engines/ledra/properties/KeyFrame.h"

#include <utility>

namespace kesp::ledra {

class KeyFrameList;

/// The interpolation of keyframes and the handle computations built on it. All are pure functions.
///
/// Between two keyframes a value follows a cubic Bézier curve in (time, value) whose inner control
/// points are the outgoing handle of the first keyframe and the incoming handle of the second. For
/// values of several components the curve gives the distance travelled along the straight change
/// between the two values (a point may also follow a spatial Bézier path). Handles come from the
/// temporal type: linear (a third of the segment along the chord), smooth (a third of the segment
/// along the slope through both neighbours), smooth in or out (flat on that side), manual Bézier
/// (the stored handles). A constant keyframe holds its value until the next one. The curve passes
/// exactly through every keyframe; before the first and after the last the value holds.
class KeyFrameHelper {
public:
    using TemporalControlPoint = KeyFrame::TemporalControlPoint;
    using SpatialControlPoint = KeyFrame::SpatialControlPoint;
    /// {incoming, outgoing}
    using TemporalControlPoints = std::pair<TemporalControlPoint, TemporalControlPoint>;

    /// The value of a non-empty list at a time. With linearColor, colours are mixed in linear light.
    static PropertyValue ValueAtTime(const KeyFrameList& list, TimeMs time, bool linearColor);
    /// The same at a fractional millisecond (sub-frame samples): the curves are continuous in time.
    static PropertyValue ValueAtTime(const KeyFrameList& list, double time, bool linearColor);

    /// The handles the keyframe's temporal type gives it between its neighbours in the list.
    static TemporalControlPoints CalculateTemporalControlPoints(const KeyFrameConstPtr& keyFrame,
                                                                const KeyFrameList& list);
    /// The same with the neighbours given (either may be null).
    static TemporalControlPoints CalculateTemporalControlPoints(const KeyFrameConstPtr& keyFrame,
                                                                const KeyFrameConstPtr& previous,
                                                                const KeyFrameConstPtr& next);
    /// The handles a keyframe of the given type would get at a time of the list (manual Bézier
    /// gets the smooth handles as its starting shape). Zero handles for an empty list.
    static TemporalControlPoints CalculateDefaultTemporalControlPoints(TimeMs time, KeyFrame::KeyFrameTemporalType type,
                                                                       const KeyFrameList& list);
    /// The handle opposite a changed one when the two are locked: the changed handle's slope mirrored
    /// to the other side, keeping the other handle's length in time (a third of neighbourDelta when it
    /// had none). neighbourDelta is the signed time from the keyframe to the neighbour on the other side, 0 for none.
    static TemporalControlPoint CalculateLockedTemporalControlPoint(int neighbourDelta,
                                                                    const TemporalControlPoint& changed,
                                                                    const TemporalControlPoint& other);
    /// The influence (percent of the time to the neighbour) of a handle; the current influence without a neighbour.
    static float CalculateTemporalInfluence(const KeyFrameConstPtr& neighbour, TimeMs time, float currentInfluence,
                                            const TemporalControlPoint& controlPoint);
    /// The spatial handle opposite a changed one when the two are locked: pointing the other way,
    /// keeping the other handle's length (the changed handle's length when the other had none).
    static SpatialControlPoint CalculateLockedSpatialControlPoint(const SpatialControlPoint& changed,
                                                                  const SpatialControlPoint& other);
};

} // namespace kesp::ledra
