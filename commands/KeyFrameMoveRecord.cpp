/*
 * Records what a drag does to one property's key frames, then plays it forwards and backwards. A
 * move is either recorded by the constructor and applied by Redo, or recorded and made at once by
 * MoveNow, with the handles left for FinishMoves. The maps pair an old side with a new side, so
 * Undo writes old values back instead of computing them. New handles are computed on first use,
 * once the key frames stand in their new layout, and reused by later redos. MergeFrom folds a
 * following step into this one and brings back key frames the drag has passed.
 */
#include "commands/KeyFrameMoveRecord.h"

#include "common/CommonModel.h"
#include "engines/ledra/properties/KeyFrameHelper.h"
#include "engines/ledra/properties/KeyFrameList.h"

namespace kesp::ui::common {

namespace {

/// Gives a key frame that is on no list a new time; only a list sets times, so a scratch one
/// holds it for the move.
void SetTimeOffList(const ledra::KeyFramePtr& keyFrame, int time)
{
    if (keyFrame->Time() == time)
        return;
    // The list lives only for this call; the caller's shared pointer keeps the key frame alive
    // when it goes.
    ledra::KeyFrameList scratch;
    scratch.Add(keyFrame);
    scratch.Move(keyFrame->ID(), time);
}

} // namespace

KeyFrameMoveRecord::KeyFrameMoveRecord(const std::shared_ptr<ledra::Project>& project, DataType kind,
                                       const boost::any& object, const std::string& property,
                                       const KeyFramePtr& keyFrame, int newTime, const ledra::PropertyValue& newValue,
                                       const std::set<KeyFramePtr>& copies)
    : PropertyReference(project, kind, object, property)
{
    RecordMove(KeyFrames(), keyFrame, newTime, newValue, copies);
}

KeyFrameMoveRecord::KeyFrameMoveRecord(const std::shared_ptr<ledra::Project>& project, DataType kind,
                                       const boost::any& object, const std::string& property)
    : PropertyReference(project, kind, object, property)
{
}

// Must run before the list changes: the old time, value and handles are read from the live key
// frames here. An unchanged time records no move, handles, covered key frame or copy, only a
// differing value.
KeyFrameMoveRecord::KeyFramePtr KeyFrameMoveRecord::RecordMove(const ledra::KeyFrameList& list,
                                                               const KeyFramePtr& keyFrame, int newTime,
                                                               const ledra::PropertyValue& newValue,
                                                               const std::set<KeyFramePtr>& copies)
{
    KeyFramePtr covered;
    const int oldTime = keyFrame->Time();
    if (newTime != oldTime) {
        // The map is keyed by address, and the shared pointer inside the entry keeps the key frame
        // alive, so the address cannot be reused while the entry exists.
        m_timeMoves.emplace(keyFrame.get(), TimeMove{keyFrame, oldTime, newTime});
        RecordControlPoints(keyFrame);
        // Both ends of the move matter: the neighbours at the old time lose this key frame and
        // those at the new time gain it, so the handles of either pair may change.
        RecordNeighbourControlPoints(list, oldTime);
        RecordNeighbourControlPoints(list, newTime);
        covered = RecordDisplacedKeyFrame(list, newTime);
        if (copies.count(keyFrame)) {
            const KeyFramePtr copy = ledra::KeyFrame::Copy(keyFrame, ledra::KeyFrame::CopyWithNewIdentifier);
            RecordControlPoints(copy);
            m_copies.insert(copy);
            const KeyFramePtr there = list.At(oldTime);
            // Another key frame already stands on the old time, so the copy starts out covered.
            // Filing it as displaced keeps Redo and MoveNow from inserting it on top of that one.
            if (there && there != keyFrame)
                m_displaced.emplace(oldTime, copy);
        }
    }
    if (!ValuesEqual(keyFrame->Value(), newValue))
        m_valueChanges.emplace(keyFrame.get(), ValueChange{keyFrame, keyFrame->Value(), newValue});
    return covered;
}

bool KeyFrameMoveRecord::MoveNow(const KeyFramePtr& keyFrame, int newTime, const ledra::PropertyValue& newValue,
                                 const std::set<KeyFramePtr>& copies, CommonModel& model)
{
    const ledra::KeyFrameList& list = KeyFrames();
    if (!list.Exists(keyFrame->ID()))
        return false;
    const int oldTime = keyFrame->Time();
    // The same steps as Redo's, for this key frame alone.
    if (const KeyFramePtr covered = RecordMove(list, keyFrame, newTime, newValue, copies);
        covered && list.Exists(covered->ID()))
        RemoveKeyFrame(covered, model);
    SetKeyFrameValue(keyFrame, newValue, model);
    MoveKeyFrame(keyFrame, newTime, model);
    if (newTime != oldTime && copies.count(keyFrame)) {
        // The set also holds copies from earlier moves. Those already on the list are skipped, and
        // so are those a later move has covered, since their displaced entry sits under their own
        // time.
        for (const KeyFramePtr& copy : m_copies) {
            if (!IsDisplaced(copy->Time(), copy->ID()) && !InList(copy))
                InsertKeyFrame(copy, model);
        }
    }
    return true;
}

void KeyFrameMoveRecord::FinishMoves(CommonModel& model)
{
    const ledra::KeyFrameList& list = KeyFrames();
    for (auto& [key, record] : m_controlPoints)
        ApplyControlPoints(record, list, model);
    NotifyObjectOfChange(ReasonRedo);
}

bool KeyFrameMoveRecord::InList(const KeyFramePtr& keyFrame) const { return KeyFrames().Exists(keyFrame->ID()); }

// The first record of a key frame wins. When several moves touch it, the old handles stay those
// from before the first one, which is what Undo has to restore.
void KeyFrameMoveRecord::RecordControlPoints(const KeyFramePtr& keyFrame)
{
    if (!keyFrame || m_controlPoints.count(keyFrame.get()))
        return;
    ControlPointRecord record;
    record.keyFrame = keyFrame;
    record.oldIncoming = keyFrame->TemporalIncomingControlPoint();
    record.oldOutgoing = keyFrame->TemporalOutgoingControlPoint();
    m_controlPoints.emplace(keyFrame.get(), record);
}

void KeyFrameMoveRecord::RecordNeighbourControlPoints(const ledra::KeyFrameList& list, int time)
{
    // The last key frame before `time` and the first after it, read in place.
    const std::vector<KeyFramePtr>& keyFrames = list.KeyFrames();
    const int atOrBefore = list.IndexAtOrBefore(time);
    int before = atOrBefore;
    // Key frames exactly at the time are stepped over, as several may share it. With key frames at
    // 0, 100 and 200 and a time of 100, the search starts at index 1 and settles on 0, while the
    // one after is index 2.
    while (before >= 0 && keyFrames[std::size_t(before)]->Time() == time)
        --before;
    if (before >= 0)
        RecordControlPoints(keyFrames[std::size_t(before)]);
    // An index of -1, with nothing at or before the time, makes the first key frame the one after.
    if (const std::size_t after = std::size_t(atOrBefore + 1); after < keyFrames.size())
        RecordControlPoints(keyFrames[after]);
}

KeyFrameMoveRecord::KeyFramePtr KeyFrameMoveRecord::RecordDisplacedKeyFrame(const ledra::KeyFrameList& list, int time)
{
    KeyFramePtr there = list.At(time);
    if (there) {
        RecordControlPoints(there);
        m_displaced.emplace(time, there);
    }
    return there;
}

// The time alone is not enough, because several key frames may have been covered at the same time.
bool KeyFrameMoveRecord::IsDisplaced(int time, const qvtl::QvID& id) const
{
    const auto range = m_displaced.equal_range(time);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second->ID() == id)
            return true;
    }
    return false;
}

void KeyFrameMoveRecord::Recompute(ControlPointRecord& record, const ledra::KeyFrameList& list,
                                   CommonModel& model) const
{
    // The old handles go back first so that the calculation starts from the state before the drag.
    // Otherwise each merged step would build on the result of the step before.
    record.keyFrame->SetTemporalIncomingControlPoint(record.oldIncoming);
    record.keyFrame->SetTemporalOutgoingControlPoint(record.oldOutgoing);
    const auto points = ledra::KeyFrameHelper::CalculateTemporalControlPoints(record.keyFrame, list);
    record.newIncoming = points.first;
    record.newOutgoing = points.second;
    record.recompute = false;
    SetTemporalIncomingControlPoint(record.keyFrame, record.newIncoming, model);
    SetTemporalOutgoingControlPoint(record.keyFrame, record.newOutgoing, model);
}

void KeyFrameMoveRecord::ApplyControlPoints(ControlPointRecord& record, const ledra::KeyFrameList& list,
                                            CommonModel& model) const
{
    // A record skipped here keeps its recompute flag, so its handles are still computed if a later
    // call finds the key frame on the list.
    if (!list.Exists(record.keyFrame->ID()))
        return;
    if (record.recompute) {
        Recompute(record, list, model);
        return;
    }
    SetTemporalIncomingControlPoint(record.keyFrame, record.newIncoming, model);
    SetTemporalOutgoingControlPoint(record.keyFrame, record.newOutgoing, model);
}

void KeyFrameMoveRecord::Redo(CommonModel& model)
{
    // Covered key frames go first; the moved ones then travel with nothing under their new
    // times but one another, so no step replaces a key frame.
    for (const auto& [time, keyFrame] : m_displaced) {
        // Copies are left to the loop over the copies below, which inserts just the uncovered
        // ones.
        if (!m_copies.count(keyFrame) && InList(keyFrame))
            RemoveKeyFrame(keyFrame, model);
    }
    for (const auto& [key, change] : m_valueChanges) {
        if (InList(change.keyFrame))
            SetKeyFrameValue(change.keyFrame, change.newValue, model);
        else
            change.keyFrame->SetValue(change.newValue);
    }
    for (const auto& [key, move] : m_timeMoves) {
        if (InList(move.keyFrame))
            MoveKeyFrame(move.keyFrame, move.newTime, model);
        else
            SetTimeOffList(move.keyFrame, move.newTime);
    }
    for (const KeyFramePtr& copy : m_copies) {
        if (!IsDisplaced(copy->Time(), copy->ID()) && !InList(copy))
            InsertKeyFrame(copy, model);
    }
    const ledra::KeyFrameList& list = KeyFrames();
    for (auto& [key, record] : m_controlPoints)
        ApplyControlPoints(record, list, model);
    NotifyObjectOfChange(ReasonRedo);
}

void KeyFrameMoveRecord::Undo(CommonModel& model)
{
    // Copies stand at the old times, so they must go before the moved key frames return there.
    for (const KeyFramePtr& copy : m_copies) {
        if (InList(copy))
            RemoveKeyFrame(copy, model);
    }
    // Every key frame on the list goes back to its old time first (two may share a time for a
    // while); only then are the covered ones put back, each at its own old time, which none of
    // the others holds any more. A key frame that went in before the moves were undone would
    // replace one standing on its time.
    for (const auto& [key, move] : m_timeMoves) {
        if (InList(move.keyFrame))
            MoveKeyFrame(move.keyFrame, move.oldTime, model);
    }
    for (const auto& [time, keyFrame] : m_displaced) {
        if (m_copies.count(keyFrame) || InList(keyFrame))
            continue;
        // A covered key frame that had moved too still carries its new time. It needs its old one
        // before insertion, or it would go in at the wrong place.
        if (const auto move = m_timeMoves.find(keyFrame.get()); move != m_timeMoves.end())
            SetTimeOffList(keyFrame, move->second.oldTime);
        InsertKeyFrame(keyFrame, model);
    }
    for (const auto& [key, change] : m_valueChanges) {
        if (InList(change.keyFrame))
            SetKeyFrameValue(change.keyFrame, change.oldValue, model);
        else
            change.keyFrame->SetValue(change.oldValue);
    }
    for (const auto& [key, record] : m_controlPoints) {
        if (InList(record.keyFrame)) {
            SetTemporalIncomingControlPoint(record.keyFrame, record.oldIncoming, model);
            SetTemporalOutgoingControlPoint(record.keyFrame, record.oldOutgoing, model);
        } else {
            // A key frame off the list (a removed copy) is told nothing.
            record.keyFrame->SetTemporalIncomingControlPoint(record.oldIncoming);
            record.keyFrame->SetTemporalOutgoingControlPoint(record.oldOutgoing);
        }
    }
    NotifyObjectOfChange(ReasonUndo);
}

void KeyFrameMoveRecord::MergeFrom(const KeyFrameMoveRecord& next, CommonModel& model)
{
    // Entries are added after existing ones of the same time, so the last entry under a time is
    // the one covered most recently. RestoreDisplacedKeyFrame relies on this order.
    for (const auto& entry : next.m_displaced)
        m_displaced.insert(entry);
    for (const auto& [key, change] : next.m_valueChanges) {
        // If the key frame is already known, its old side stays and only the new side is replaced:
        // a value going from 1 to 2 and then from 2 to 3 becomes one change from 1 to 3.
        const auto [it, added] = m_valueChanges.emplace(key, change);
        if (!added)
            it->second.newValue = change.newValue;
    }
    // Counted after the next record's entries went in, so that a smaller number later can only
    // mean that a key frame was restored.
    const std::size_t displaced = m_displaced.size();
    for (const auto& [key, move] : next.m_timeMoves) {
        const auto [it, added] = m_timeMoves.emplace(key, move);
        if (!added)
            it->second.newTime = move.newTime;
        // The key frame has just left this time, so whatever it covered there can return. Moves
        // from 0 to 100 and from 100 to 200 merge into 0 to 200, and the key frame covered at 100
        // comes back.
        RestoreDisplacedKeyFrame(move.oldTime, move.keyFrame->ID(), model);
    }
    // The next step's redo has just computed and applied the points for the list as it stands;
    // only a key frame put back here changes the neighbours they were computed from.
    const bool restored = m_displaced.size() != displaced;
    const ledra::KeyFrameList& list = KeyFrames();
    for (const auto& [key, record] : next.m_controlPoints) {
        const auto [it, added] = m_controlPoints.emplace(key, record);
        if (added || !list.Exists(it->second.keyFrame->ID()))
            continue;
        if (restored || record.recompute) {
            // This works on the older record, whose old handles date from before the whole drag,
            // and not on the next record's.
            Recompute(it->second, list, model);
        } else {
            it->second.newIncoming = record.newIncoming;
            it->second.newOutgoing = record.newOutgoing;
            it->second.recompute = false;
        }
    }
    m_copies.insert(next.m_copies.begin(), next.m_copies.end());
}

void KeyFrameMoveRecord::RestoreDisplacedKeyFrame(int time, const qvtl::QvID& id, CommonModel& model)
{
    const auto range = m_displaced.equal_range(time);
    if (range.first == range.second)
        return;
    auto chosen = m_displaced.end();
    if (KeyFrames().Exists(id)) {
        // The mover is still on the list, so it uncovers the key frame it covered last at this
        // time.
        chosen = std::prev(range.second);
    } else {
        // The mover has itself been covered and is off the list, so only its own entry under this
        // time can be restored; without one, nothing happens.
        for (auto it = range.first; it != range.second; ++it) {
            if (it->second->ID() == id)
                chosen = it;
        }
        if (chosen == m_displaced.end())
            return;
    }
    // Copied out of the map because the entry is erased before the key frame is used again.
    const KeyFramePtr keyFrame = chosen->second;
    // A key frame that moved in the same step may stand there now; the covered one then stays
    // off until that one passes too.
    if (!InList(keyFrame) && KeyFrames().At(keyFrame->Time()))
        return;
    m_displaced.erase(chosen);
    if (!InList(keyFrame))
        InsertKeyFrame(keyFrame, model);
    // The restored key frame may have changes of its own in the merged record. It gets their new
    // side, and its handles are computed last, from its final place and value.
    if (const auto move = m_timeMoves.find(keyFrame.get()); move != m_timeMoves.end())
        MoveKeyFrame(keyFrame, move->second.newTime, model);
    if (const auto change = m_valueChanges.find(keyFrame.get()); change != m_valueChanges.end())
        SetKeyFrameValue(keyFrame, change->second.newValue, model);
    if (const auto record = m_controlPoints.find(keyFrame.get()); record != m_controlPoints.end())
        Recompute(record->second, KeyFrames(), model);
}

} // namespace kesp::ui::common
