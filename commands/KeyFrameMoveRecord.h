#pragma once

#include "common/PropertyReference.h"
#include "engines/ledra/properties/KeyFrame.h"

#include <map>
#include <memory>
#include <set>
#include <string>

namespace kesp::ui::common {

class CommonModel;

/// What one drag does to the key frames of one property: the key frame moved in time, value
/// edits, key frames taken off because the moved one landed on their time, the temporal control
/// points of the moved key frame and its neighbours, and copies left at the old time. Every key
/// frame is held by shared pointer, so one taken off its list stays alive here.
///
///   | A |   | B |        drag A over B, then on        |   | B | A |
///   displaced {B}   ->   A stands at B's time   ->     B is back, A passed it
class KeyFrameMoveRecord : public PropertyReference {
public:
    using KeyFramePtr = ledra::KeyFramePtr;
    using ControlPoint = ledra::KeyFrame::TemporalControlPoint;

    struct ValueChange {
        KeyFramePtr keyFrame;
        ledra::PropertyValue oldValue;
        ledra::PropertyValue newValue;
    };
    struct TimeMove {
        KeyFramePtr keyFrame;
        int oldTime = 0;
        int newTime = 0;
    };
    /// The new points are computed once, from the layout after the move, while `recompute` is set.
    struct ControlPointRecord {
        KeyFramePtr keyFrame;
        bool recompute = true;
        ControlPoint oldIncoming{};
        ControlPoint oldOutgoing{};
        ControlPoint newIncoming{};
        ControlPoint newOutgoing{};
    };

    /// Records moving `keyFrame` to `newTime` (owner-local milliseconds) with `newValue`; a key
    /// frame of `copies` leaves a copy at its old time. Changes nothing yet.
    KeyFrameMoveRecord(const std::shared_ptr<ledra::Project>& project, DataType kind, const boost::any& object,
                       const std::string& property, const KeyFramePtr& keyFrame, int newTime,
                       const ledra::PropertyValue& newValue, const std::set<KeyFramePtr>& copies);

    void Redo(CommonModel& model);
    void Undo(CommonModel& model);
    /// Keeps this record's old side and takes the next record's new side; both records' changes
    /// have been applied already, so a key frame the drag has just passed comes back at once.
    void MergeFrom(const KeyFrameMoveRecord& next, CommonModel& model);
    /// Whether a displaced entry under `time` carries the key frame with that identifier.
    bool IsDisplaced(int time, const qvtl::QvID& id) const;

    const std::multimap<int, KeyFramePtr>& DisplacedKeyFrames() const { return m_displaced; }
    const std::map<const ledra::KeyFrame*, ValueChange>& ValueChanges() const { return m_valueChanges; }
    const std::map<const ledra::KeyFrame*, TimeMove>& TimeMoves() const { return m_timeMoves; }
    const std::map<const ledra::KeyFrame*, ControlPointRecord>& ControlPointRecords() const { return m_controlPoints; }
    const std::set<KeyFramePtr>& InsertedCopies() const { return m_copies; }

private:
    bool InList(const KeyFramePtr& keyFrame) const;
    void RecordControlPoints(const KeyFramePtr& keyFrame);
    void RecordNeighbourControlPoints(int time);
    void RecordDisplacedKeyFrame(int time);
    /// Writes the old points into the key frame, recomputes the new ones and sets them.
    void Recompute(ControlPointRecord& record, CommonModel& model) const;
    /// Computes the new points on first use, then sets them; nothing for a key frame off the list.
    void ApplyControlPoints(ControlPointRecord& record, CommonModel& model) const;
    void RestoreDisplacedKeyFrame(int time, const qvtl::QvID& id, CommonModel& model);

    std::multimap<int, KeyFramePtr> m_displaced;
    std::map<const ledra::KeyFrame*, ValueChange> m_valueChanges;
    std::map<const ledra::KeyFrame*, TimeMove> m_timeMoves;
    std::map<const ledra::KeyFrame*, ControlPointRecord> m_controlPoints;
    std::set<KeyFramePtr> m_copies;
};

} // namespace kesp::ui::common
