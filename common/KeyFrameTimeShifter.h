#pragma once

#include "qvtl/QvID.h"

#include <boost/any.hpp>

#include <unordered_map>

#include <memory>
#include <string>
#include <vector>

namespace kesp::ledra {
class PathPoint;
}

namespace kesp::ui::common {

class TimelineModel;

/// One keyframe that a commit moves: the property that holds it and its times before and after,
/// in the owner's milliseconds.
struct KeyFrameMove {
    int kind = 0;
    boost::any object;
    std::string property;
    qvtl::QvID keyFrameId;
    int newTime = 0;
    int oldTime = 0;
};

/// Moves the relative keyframes of an object and of everything below it when the object's
/// content moves: first as a live preview while a drag runs (keyframes moved directly, without
/// undo), then as a commit (one move per keyframe, from its time before the drag, which the
/// caller makes undoable).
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
    /// of the object. A preview hands back nothing. A commit puts the keyframes of mask paths'
    /// points back where the drag began and hands back the moves, in walk order, that the caller
    /// pushes as commands (PushKeyFrameMoves) inside whatever transaction it holds; the keyframes
    /// move only then.
    std::vector<KeyFrameMove> ShiftObjectKeyFrames(const qvtl::QvID& objectId, int offset, Mode mode);
    /// Shifts the keyframes of every property of one path point from their start times, without
    /// frame rounding; offset 0 puts them back and forgets them.
    void ShiftPathPointKeyFrames(const ledra::PathPoint& point, int offset);
    /// The time of the frame nearest to `ms`.
    static int QuantizeToFrame(int ms, double frameRate, double msPerFrame);
    /// Where a key frame at `start` goes when its list moves `offset` ms: a key on a frame lands
    /// on the frame nearest its new time, any other moves exactly.
    static int ShiftedTime(int start, int offset, double frameRate, double msPerFrame);

    /// Forgets the times recorded by previews (a drag that ended where it began).
    void ForgetStartTimes() { m_starts.clear(); }
    /// Keyframe to its time before the current drag.
    const std::unordered_map<qvtl::QvID, int>& StartTimes() const { return m_starts; }

private:
    void Shift(const std::shared_ptr<TimelineModel>& model, int kind, const qvtl::QvID& objectId,
               const std::string& name, int offset, Mode mode, std::vector<KeyFrameMove>& moves);

    std::weak_ptr<TimelineModel> m_model;
    std::unordered_map<qvtl::QvID, int> m_starts;
};

} // namespace kesp::ui::common
