#pragma once

#include "engines/ledra/properties/KeyFrame.h"
#include "qvtl/QvID.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>

#include <boost/any.hpp>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kesp::ledra {
class KeyFrameList;
class PropertyManager;
} // namespace kesp::ledra

namespace kesp::ui::common {

class CommonModel;
class TimelineModel;

/// The keyframe actions of the panels, timelines and on-canvas controls. Each editing action
/// turns the model's selection (property rows 2111, key frames 2300) into commands pushed inside
/// one transaction named after the action, closed on every way out; an action that changed
/// nothing leaves no undo entry. Selected rows and key frames the model's caches no longer hold
/// are skipped. GUI thread only.
class KeyFrameActions {
    Q_DECLARE_TR_FUNCTIONS(KeyFrameActions)

public:
    using Selection = QHash<int, QList<qvtl::QvID>>;
    using SpatialPoint = ledra::KeyFrame::SpatialControlPoint;

    /// A selected key frame with the property manager and name of its property.
    struct SelectedKeyFrame {
        ledra::KeyFramePtr keyFrame;
        std::shared_ptr<ledra::PropertyManager> properties;
        std::string key;
    };
    /// The selected key frames (kind 2300) whose property row the model's caches still hold, in
    /// the order of the selected set; the others are skipped.
    static std::vector<SelectedKeyFrame> SelectedKeyFrames(const TimelineModel& model);

    /// Per selected row that can be animated: removes the key frame at exactly the object's
    /// current time, or inserts one with the current value. Returns {2111: rows, 2300: inserted}.
    static Selection ToggleKeyFrames(const std::shared_ptr<TimelineModel>& model);
    /// On: a static row gets its first key frame (the static value at the current time). Off: an
    /// animated row loses every key frame and keeps its value at the current time.
    static Selection ToggleAnimation(const std::shared_ptr<TimelineModel>& model, bool on);
    /// Sets the type of the selected key frames and resets their handles to the type's defaults.
    static void SetTemporalType(const std::shared_ptr<TimelineModel>& model,
                                ledra::KeyFrame::KeyFrameTemporalType type);
    /// Manual Bezier key frames only; locking also mirrors the incoming handle onto the outgoing one.
    static void SetTemporalControlPointsLocked(const std::shared_ptr<TimelineModel>& model, bool locked);
    /// Spatial properties only; orientations never get Manual Bezier handles.
    static void SetSpatialType(const std::shared_ptr<TimelineModel>& model, ledra::KeyFrame::KeyFrameSpatialType type);
    /// Manual Bezier spatial key frames only.
    static void SetSpatialControlPointsLocked(const std::shared_ptr<TimelineModel>& model, bool locked);
    /// Removes the selected key frames; a property losing all of them stays at its current value.
    static void RemoveKeyFrames(const std::shared_ptr<TimelineModel>& model);
    /// Selects the nearest on-frame key frame after (or before) the playhead among the selected
    /// animated rows and moves the playhead there; false, with nothing changed, when none.
    static bool GoToAdjacentKeyFrame(const std::shared_ptr<TimelineModel>& model, bool next, Selection& selection);
    /// What the navigation actions can do for the selected rows: `toggle` when one of them can
    /// carry key frames, `previous` (`next`) when one of those has an on-frame key frame before
    /// (after) the playhead in its object's time. The scan stops once all three are true.
    struct Navigation {
        bool toggle = false;
        bool previous = false;
        bool next = false;
    };
    static Navigation NavigationOf(const TimelineModel& model);
    /// Moves the playhead onto the key frame's frame; returns that frame.
    static int MovePlayheadToKeyFrame(const std::shared_ptr<TimelineModel>& model, const ledra::KeyFramePtr& keyFrame);

    /// A visitor of DataUtilities::ForEachChild (kind, object, property manager) that multiplies
    /// the relative keyframe times of every animated property by `factor` (rounded half away
    /// from zero) through merged keyframe moves, moving them in an order in which none lands on
    /// one that has not moved yet (latest first when stretching, earliest first otherwise).
    static std::function<void(int, boost::any&, const std::shared_ptr<ledra::PropertyManager>&)>
    ScaleRelativeKeyFrameTimes(const std::shared_ptr<CommonModel>& model, double factor);

    /// The time snapped to the frame below, else above, when it lies closer than `tolerance`
    /// frames to it (strictly); otherwise unchanged.
    static int SnapToFrame(int milliseconds, double frameRate, float tolerance);
    /// Moves every key frame of the list by `offset` milliseconds, directly (no command, no message).
    static void OffsetKeyFrames(ledra::KeyFrameList& list, int offset);

    /// The default Manual Bezier spatial handles {incoming, outgoing} of a 2D point between its
    /// neighbours' values (z stays 0); the 3D form uses all three components.
    static std::pair<SpatialPoint, SpatialPoint> DefaultSpatialControlPoints2D(const SpatialPoint& previous,
                                                                               const SpatialPoint& current,
                                                                               const SpatialPoint& next);
    static std::pair<SpatialPoint, SpatialPoint> DefaultSpatialControlPoints3D(const SpatialPoint& previous,
                                                                               const SpatialPoint& current,
                                                                               const SpatialPoint& next);
    /// Whether a time (ms) lies off the frame grid of the rate.
    static bool IsOffFrame(int milliseconds, double frameRate);
    /// The first key frame after (before) `time` that lies on the frame grid; null when none.
    static ledra::KeyFramePtr NextOnFrameKeyFrame(const ledra::KeyFrameList& list, int time, double frameRate);
    static ledra::KeyFramePtr PreviousOnFrameKeyFrame(const ledra::KeyFrameList& list, int time, double frameRate);
};

} // namespace kesp::ui::common
