#pragma once

#include "qvtl/QvID.h"

#include <unordered_map>

#include <memory>
#include <string>

namespace kesp::ledra {
class PathPoint;
}

namespace kesp::ui::common {

class TimelineModel;

/// Moves the relative keyframes of an object and of everything below it when the object's
/// content moves: first as a live preview while a drag runs (keyframes moved directly, without
/// undo), then as a commit (one MoveKeyFrameCmd per keyframe, from its time before the drag).
/// Each preview is measured from the times the keyframes had when the drag began, so previews
/// never add up. Keyframes on the frame grid stay on it; keyframes between frames keep their
/// offset. One per timeline model.
class KeyFrameTimeShifter {
public:
    enum class Mode { Preview, Commit };

    void Bind(const std::weak_ptr<TimelineModel>& model) { m_model = model; }
    bool IsBound() const { return !m_model.expired(); }

    /// Shifts every relative keyframe of the object and of everything below it by `offset`
    /// milliseconds. std::bad_weak_ptr when the model is gone; nothing when the model has no row
    /// of the object. A commit pushes its commands on the model one by one (inside whatever
    /// transaction the caller holds).
    void ShiftObjectKeyFrames(const qvtl::QvID& objectId, int offset, Mode mode);
    /// Shifts the keyframes of every property of one path point from their start times, without
    /// frame rounding; offset 0 puts them back and forgets them.
    void ShiftPathPointKeyFrames(const ledra::PathPoint& point, int offset);
    /// The time of the frame nearest to `ms`.
    static int QuantizeToFrame(int ms, double frameRate, double msPerFrame);

    /// Forgets the times recorded by previews (a drag that ended where it began).
    void ForgetStartTimes() { m_starts.clear(); }
    /// Keyframe to its time before the current drag.
    const std::unordered_map<qvtl::QvID, int>& StartTimes() const { return m_starts; }

private:
    void Shift(const std::shared_ptr<TimelineModel>& model, int kind, const qvtl::QvID& objectId,
               const std::string& name, int offset, Mode mode);

    std::weak_ptr<TimelineModel> m_model;
    std::unordered_map<qvtl::QvID, int> m_starts;
};

} // namespace kesp::ui::common
