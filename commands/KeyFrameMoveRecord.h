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
    /// A record of no move yet, for moves made one after another by MoveNow.
    KeyFrameMoveRecord(const std::shared_ptr<ledra::Project>& project, DataType kind, const boost::any& object,
                       const std::string& property);

    /// Records one more move of a key frame of this property, as the constructor does, against
    /// the list as the earlier moves left it, and makes it at once (the covered key frame taken
    /// off, the value and the time set, the copy left), posting their messages. The temporal
    /// control points wait for FinishMoves, so that each key frame's are computed once however
    /// many of the moves touch it. False, and nothing done, for a key frame off the list.
    bool MoveNow(const KeyFramePtr& keyFrame, int newTime, const ledra::PropertyValue& newValue,
                 const std::set<KeyFramePtr>& copies, CommonModel& model);
    /// Computes and sets the control points the moves made by MoveNow touched, and tells the
    /// owning object once.
    void FinishMoves(CommonModel& model);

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

    bool InList(const KeyFramePtr& keyFrame) const;

private:
    /// Records the move; returns the key frame it covers at `newTime`, if any.
    KeyFramePtr RecordMove(const ledra::KeyFrameList& list, const KeyFramePtr& keyFrame, int newTime,
                           const ledra::PropertyValue& newValue, const std::set<KeyFramePtr>& copies);
    void RecordControlPoints(const KeyFramePtr& keyFrame);
    void RecordNeighbourControlPoints(const ledra::KeyFrameList& list, int time);
    KeyFramePtr RecordDisplacedKeyFrame(const ledra::KeyFrameList& list, int time);
    /// Writes the old points into the key frame, recomputes the new ones and sets them.
    void Recompute(ControlPointRecord& record, const ledra::KeyFrameList& list, CommonModel& model) const;
    /// Computes the new points on first use, then sets them; nothing for a key frame off the list.
    void ApplyControlPoints(ControlPointRecord& record, const ledra::KeyFrameList& list, CommonModel& model) const;
    void RestoreDisplacedKeyFrame(int time, const qvtl::QvID& id, CommonModel& model);

    std::multimap<int, KeyFramePtr> m_displaced;
    std::map<const ledra::KeyFrame*, ValueChange> m_valueChanges;
    std::map<const ledra::KeyFrame*, TimeMove> m_timeMoves;
    std::map<const ledra::KeyFrame*, ControlPointRecord> m_controlPoints;
    std::set<KeyFramePtr> m_copies;
};

} // namespace kesp::ui::common
