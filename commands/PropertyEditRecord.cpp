/*
 * Works out a property edit when it is built, so that applying or reverting it means writing
 * stored values. An edit is either static, with no key frames recorded, or keyed, with inserted
 * key frames, changed values and neighbour handles. Redo writes the new side and Undo the old one.
 * Merge folds a later step, already applied to the model, into this record, so that a series of
 * steps undoes in one go.
 */
#include "commands/PropertyEditRecord.h"

#include "commands/FrameDirtying.h"
#include "engines/ledra/properties/KeyFrameHelper.h"
#include "engines/ledra/properties/KeyFrameList.h"

namespace kesp::ui::common {

// m_reference must stay declared before m_valueBefore, which is read through it.
PropertyEditRecord::PropertyEditRecord(const std::shared_ptr<ledra::Project>& project, int kind,
                                       const boost::any& object, const std::string& key, int time,
                                       const ledra::PropertyValue& value,
                                       std::optional<ledra::KeyFrame::KeyFrameTemporalType> temporalType,
                                       bool forceKeyFrame)
    : m_reference(project, static_cast<DataType>(kind), object, key)
    , m_valueBefore(m_reference.ValueAtTime(time))
    , m_newValue(value)
{
    using ledra::KeyFrameHelper;
    // forceKeyFrame gives a static property a key frame, but not one that cannot be animated.
    // Returning with both collections empty is what marks the edit as static.
    if (!m_reference.CanAnimate() || (!forceKeyFrame && m_reference.IsStatic()))
        return;
    ledra::KeyFrameList& list = m_reference.KeyFrames();
    ledra::KeyFramePtr edited;
    if (list.Exists(time)) {
        edited = list.At(time);
        m_changed.emplace(edited, std::make_pair(m_valueBefore, m_newValue));
    } else {
        edited = ledra::KeyFrame::Create(time, m_newValue, temporalType.value_or(list.DefaultTemporalType()));
        m_inserted.insert(edited);
    }
    ledra::KeyFramePtr previous, next;
    list.AdjacentKeyFrames(time, previous, next);
    const auto own = KeyFrameHelper::CalculateTemporalControlPoints(edited, previous, next);
    edited->SetTemporalIncomingControlPoint(own.first);
    edited->SetTemporalOutgoingControlPoint(own.second);
    if (previous && m_neighbours.count(previous) == 0) {
        ledra::KeyFramePtr beforePrevious, ignored;
        // A new key frame is not in the list until Redo, so edited is passed by hand. With key
        // frames at 0, 1000 and 3000 and an insert at 2000, previous is 1000 and beforePrevious 0.
        list.AdjacentKeyFrames(previous->Time(), beforePrevious, ignored);
        const auto after = KeyFrameHelper::CalculateTemporalControlPoints(previous, beforePrevious, edited);
        m_neighbours.emplace(previous,
                             NeighbourPoints{previous->TemporalIncomingControlPoint(),
                                             previous->TemporalOutgoingControlPoint(), after.first, after.second});
    }
    if (next && m_neighbours.count(next) == 0) {
        ledra::KeyFramePtr ignored, afterNext;
        list.AdjacentKeyFrames(next->Time(), ignored, afterNext);
        const auto after = KeyFrameHelper::CalculateTemporalControlPoints(next, edited, afterNext);
        m_neighbours.emplace(next,
                             NeighbourPoints{next->TemporalIncomingControlPoint(), next->TemporalOutgoingControlPoint(),
                                             after.first, after.second});
    }
}

void PropertyEditRecord::Redo(CommonModel& model) const
{
    if (IsStaticEdit()) {
        m_reference.SetStaticValue(m_newValue, model);
        FrameDirtying::ObjectChanged(&model, m_reference.kind, m_reference.object);
        return;
    }
    // Insertion comes first because a merged record can hold one key frame as both inserted and
    // changed: inserted with 20 and later set to 30, it goes in with 20 and then gets 30.
    for (const ledra::KeyFramePtr& keyFrame : m_inserted)
        m_reference.InsertKeyFrame(keyFrame, model);
    for (const auto& [keyFrame, values] : m_changed)
        m_reference.SetKeyFrameValue(keyFrame, values.second, model);
    for (const auto& [keyFrame, points] : m_neighbours) {
        m_reference.SetTemporalIncomingControlPoint(keyFrame, points.incomingAfter, model);
        m_reference.SetTemporalOutgoingControlPoint(keyFrame, points.outgoingAfter, model);
    }
    FrameDirtying::ObjectChanged(&model, m_reference.kind, m_reference.object);
}

void PropertyEditRecord::Undo(CommonModel& model) const
{
    if (IsStaticEdit()) {
        m_reference.SetStaticValue(m_valueBefore, model);
        FrameDirtying::ObjectChanged(&model, m_reference.kind, m_reference.object);
        return;
    }
    // Values go back before the removal, so an inserted key frame leaves with its first value,
    // ready for the next Redo.
    for (const auto& [keyFrame, values] : m_changed)
        m_reference.SetKeyFrameValue(keyFrame, values.first, model);
    for (const ledra::KeyFramePtr& keyFrame : m_inserted)
        m_reference.RemoveKeyFrame(keyFrame, model);
    const ledra::KeyFrameList& list = m_reference.KeyFrames();
    for (const auto& [keyFrame, points] : m_neighbours) {
        // After a merge a neighbour can itself be an inserted key frame, which the loop above has
        // just removed.
        if (!list.Exists(keyFrame->ID()))
            continue;
        m_reference.SetTemporalIncomingControlPoint(keyFrame, points.incomingBefore, model);
        m_reference.SetTemporalOutgoingControlPoint(keyFrame, points.outgoingBefore, model);
    }
    FrameDirtying::ObjectChanged(&model, m_reference.kind, m_reference.object);
}

// m_valueBefore is left alone: steps 10 to 20 and 20 to 30 merge into 10 to 30. Both records must
// concern the same property, which is not tested here.
void PropertyEditRecord::Merge(const PropertyEditRecord& newer, CommonModel& model)
{
    m_newValue = newer.m_newValue;
    m_inserted.insert(newer.m_inserted.begin(), newer.m_inserted.end());
    for (const auto& [keyFrame, values] : newer.m_changed) {
        // A key frame already known keeps its first old value and takes over just the newer new
        // value.
        const auto it = m_changed.find(keyFrame);
        if (it == m_changed.end())
            m_changed.emplace(keyFrame, values);
        else
            it->second.second = values.second;
    }
    const ledra::KeyFrameList& list = m_reference.KeyFrames();
    for (const auto& [keyFrame, points] : newer.m_neighbours) {
        const auto it = m_neighbours.find(keyFrame);
        if (it == m_neighbours.end()) {
            m_neighbours.emplace(keyFrame, points);
            continue;
        }
        NeighbourPoints& mine = it->second;
        // The original handles are put back without a message, so the calculation gets the key
        // frame as it was before the first step. It works on the live list, which must already
        // hold the newer step's key frames.
        keyFrame->SetTemporalIncomingControlPoint(mine.incomingBefore);
        keyFrame->SetTemporalOutgoingControlPoint(mine.outgoingBefore);
        const auto after = ledra::KeyFrameHelper::CalculateTemporalControlPoints(keyFrame, list);
        mine.incomingAfter = after.first;
        mine.outgoingAfter = after.second;
        m_reference.SetTemporalIncomingControlPoint(keyFrame, mine.incomingAfter, model);
        m_reference.SetTemporalOutgoingControlPoint(keyFrame, mine.outgoingAfter, model);
    }
}

std::vector<ledra::KeyFramePtr> PropertyEditRecord::KeyFrames() const
{
    // A key frame in both collections is listed once. Within each group the order is that of the
    // pointers, not of time.
    std::vector<ledra::KeyFramePtr> keyFrames(m_inserted.begin(), m_inserted.end());
    for (const auto& entry : m_changed)
        if (m_inserted.count(entry.first) == 0)
            keyFrames.push_back(entry.first);
    return keyFrames;
}

} // namespace kesp::ui::common
