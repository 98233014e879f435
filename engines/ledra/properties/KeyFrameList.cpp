/*
 * Binary searches run over m_times, a plain array of times kept in step with m_keyFrames, so a
 * search by time never dereferences a keyframe; m_byId leads from an identifier to its keyframe,
 * whose position is then found through its time. Every insertion or removal has to update all
 * three containers together, or positions and look-ups stop matching. Changes to the list's
 * content end by moving the global edit revision. Add replaces what stands at the same time, while
 * Move lets keyframes share one.
 */
#include "engines/ledra/properties/KeyFrameList.h"

#include <algorithm>
#include <stdexcept>

namespace kesp::ledra {

KeyFrameList::KeyFrameList(int valueType, bool timesRelative)
    : m_valueType(valueType)
    , m_timesRelative(timesRelative)
{
}

// Index of the first keyframe later than the time, or the count when there is none. With times 0,
// 100, 200, time 100 gives 2, where LowerBound gives 1.
std::size_t KeyFrameList::UpperBound(TimeMs time) const
{
    return static_cast<std::size_t>(std::upper_bound(m_times.begin(), m_times.end(), time) - m_times.begin());
}

std::size_t KeyFrameList::LowerBound(TimeMs time) const
{
    return static_cast<std::size_t>(std::lower_bound(m_times.begin(), m_times.end(), time) - m_times.begin());
}

KeyFramePtr KeyFrameList::At(TimeMs time) const
{
    const std::size_t i = LowerBound(time);
    return (i < m_times.size() && m_times[i] == time) ? m_keyFrames[i] : nullptr;
}

KeyFramePtr KeyFrameList::AtIndex(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_keyFrames[static_cast<std::size_t>(index)];
}

bool KeyFrameList::Exists(TimeMs time) const
{
    const std::size_t i = LowerBound(time);
    return i < m_times.size() && m_times[i] == time;
}

// When the identifier is absent, *time is left as it was.
bool KeyFrameList::Exists(const qvtl::QvID& id, int* time) const
{
    auto it = m_byId.find(id);
    if (it == m_byId.end())
        return false;
    if (time)
        *time = it->second->Time();
    return true;
}

KeyFramePtr KeyFrameList::GetByID(const qvtl::QvID& id) const
{
    auto it = m_byId.find(id);
    return it == m_byId.end() ? nullptr : it->second;
}

// The map gives the keyframe but not its position, so its time is searched for and the few
// keyframes sharing that time are compared by pointer. This works only while m_times agrees with
// each keyframe's own time.
int KeyFrameList::IndexOf(const qvtl::QvID& id) const
{
    auto it = m_byId.find(id);
    if (it == m_byId.end())
        return -1;
    const KeyFramePtr& keyFrame = it->second;
    // Among the keyframes at its time, find this one.
    for (std::size_t i = LowerBound(keyFrame->Time()); i < m_keyFrames.size() && m_times[i] == keyFrame->Time(); ++i) {
        if (m_keyFrames[i] == keyFrame)
            return static_cast<int>(i);
    }
    return -1;
}

std::vector<int> KeyFrameList::Locations() const { return std::vector<int>(m_times.begin(), m_times.end()); }

std::vector<qvtl::QvID> KeyFrameList::Identifiers() const
{
    std::vector<qvtl::QvID> ids;
    ids.reserve(m_keyFrames.size());
    for (const KeyFramePtr& keyFrame : m_keyFrames)
        ids.push_back(keyFrame->ID());
    return ids;
}

KeyFramePtr KeyFrameList::FirstByTime() const { return m_keyFrames.empty() ? nullptr : m_keyFrames.front(); }

KeyFramePtr KeyFrameList::LastByTime() const { return m_keyFrames.empty() ? nullptr : m_keyFrames.back(); }

// Using both bounds skips every keyframe at the time itself: with 0, 100, 200 and time 100, lower
// is 1 and upper 2, giving the keyframes at 0 and 200.
void KeyFrameList::AdjacentKeyFrames(TimeMs time, KeyFramePtr& before, KeyFramePtr& after) const
{
    const std::size_t lower = LowerBound(time);
    const std::size_t upper = UpperBound(time);
    before = lower > 0 ? m_keyFrames[lower - 1] : nullptr;
    after = upper < m_keyFrames.size() ? m_keyFrames[upper] : nullptr;
}

KeyFramePtr KeyFrameList::NearestToTime(TimeMs time) const
{
    if (m_keyFrames.empty())
        return nullptr;
    const std::size_t i = LowerBound(time);
    if (i == m_keyFrames.size())
        return m_keyFrames.back();
    if (i == 0)
        return m_keyFrames.front();
    // Widened before subtracting, so that times far apart do not overflow a narrower type. With
    // keyframes at 0 and 100, time 50 ties and takes the first, time 60 compares 60 with 40 and
    // takes the second.
    const long long toBefore = static_cast<long long>(time) - m_times[i - 1];
    const long long toAfter = static_cast<long long>(m_times[i]) - time;
    return toBefore <= toAfter ? m_keyFrames[i - 1] : m_keyFrames[i];
}

// With times 0, 100, 200, time 150 gives 2 - 1 = 1, and a time before 0 gives 0 - 1 = -1.
int KeyFrameList::IndexAtOrBefore(TimeMs time) const { return static_cast<int>(UpperBound(time)) - 1; }

// Places the keyframe after any at the same time and replaces none, which keeps arrival order for
// Move.
void KeyFrameList::InsertSorted(const KeyFramePtr& keyFrame)
{
    const std::size_t i = UpperBound(keyFrame->Time());
    m_keyFrames.insert(m_keyFrames.begin() + static_cast<std::ptrdiff_t>(i), keyFrame);
    m_times.insert(m_times.begin() + static_cast<std::ptrdiff_t>(i), keyFrame->Time());
    m_byId[keyFrame->ID()] = keyFrame;
    ChangePropertyEditRevision();
}

void KeyFrameList::EraseAt(std::size_t index)
{
    // The identifier is read through m_keyFrames, so the map entry must go before the array
    // element does. The index must be in range.
    m_byId.erase(m_keyFrames[index]->ID());
    m_keyFrames.erase(m_keyFrames.begin() + static_cast<std::ptrdiff_t>(index));
    m_times.erase(m_times.begin() + static_cast<std::ptrdiff_t>(index));
    ChangePropertyEditRevision();
}

void KeyFrameList::Add(const KeyFramePtr& keyFrame)
{
    if (!keyFrame)
        throw std::invalid_argument("KeyFrameList::Add: no keyframe");
    // The identifier is entered at once; one the list already holds first takes its old
    // keyframe out.
    if (!m_byId.try_emplace(keyFrame->ID(), keyFrame).second) {
        // The failed try_emplace left the map pointing at the old keyframe, which Remove needs to
        // find its position. Entering the new one first would make IndexOf return -1 and leave the
        // old one in the arrays.
        Remove(keyFrame->ID());
        m_byId.insert_or_assign(keyFrame->ID(), keyFrame);
    }
    const std::size_t i = LowerBound(keyFrame->Time());
    if (i < m_times.size() && m_times[i] == keyFrame->Time())
        EraseAt(i);
    const std::size_t at = UpperBound(keyFrame->Time());
    m_keyFrames.insert(m_keyFrames.begin() + static_cast<std::ptrdiff_t>(at), keyFrame);
    m_times.insert(m_times.begin() + static_cast<std::ptrdiff_t>(at), keyFrame->Time());
    ChangePropertyEditRevision();
}

void KeyFrameList::Reserve(std::size_t count)
{
    m_keyFrames.reserve(count);
    m_times.reserve(count);
    m_byId.reserve(count);
}

KeyFramePtr KeyFrameList::Set(TimeMs time, const PropertyValue& value)
{
    // An existing keyframe keeps its identifier and temporal type; only its value changes.
    if (KeyFramePtr existing = At(time)) {
        existing->SetValue(value);
        return existing;
    }
    KeyFramePtr keyFrame = KeyFrame::Create(time, value, m_defaultTemporalType);
    InsertSorted(keyFrame);
    return keyFrame;
}

bool KeyFrameList::Remove(const qvtl::QvID& id)
{
    const int index = IndexOf(id);
    if (index < 0)
        return false;
    EraseAt(static_cast<std::size_t>(index));
    return true;
}

void KeyFrameList::Clear()
{
    m_keyFrames.clear();
    m_times.clear();
    m_byId.clear();
    ChangePropertyEditRevision();
}

bool KeyFrameList::Move(const qvtl::QvID& id, TimeMs time)
{
    const int index = IndexOf(id);
    if (index < 0)
        return false;
    // This copy of the pointer keeps the keyframe alive while it is out of the list.
    KeyFramePtr keyFrame = m_keyFrames[static_cast<std::size_t>(index)];
    if (keyFrame->Time() == time)
        return true;
    // Erased under the old time, then retimed, then inserted, so that m_times never disagrees with
    // the keyframe.
    EraseAt(static_cast<std::size_t>(index));
    keyFrame->m_time = time;
    InsertSorted(keyFrame);
    return true;
}

bool KeyFrameList::CanTemporallyInterpolate() const
{
    switch (m_valueType) {
    case PropertyValueType_Int:
    case PropertyValueType_UnsignedInt:
    case PropertyValueType_Float:
    case PropertyValueType_Double:
    case PropertyValueType_Scale3D:
    case PropertyValueType_Orientation3D:
    case PropertyValueType_Color:
    case PropertyValueType_Point2:
    case PropertyValueType_Point3:
    case PropertyValueType_Vector2:
    case PropertyValueType_Vector3: return true;
    default: return false;
    }
}

// Vectors and scales interpolate in time yet count as having no spatial data.
KeyFrameList::SpatialDataKind KeyFrameList::SpatialDataType() const
{
    switch (m_valueType) {
    case PropertyValueType_Point2: return SpatialData_2D;
    case PropertyValueType_Point3: return SpatialData_3D;
    case PropertyValueType_Orientation3D: return SpatialData_Orientation;
    default: return SpatialData_None;
    }
}

void KeyFrameList::CopyFrom(const KeyFrameList& other, int option)
{
    if (&other == this)
        return;
    Clear();
    m_defaultTemporalType = other.m_defaultTemporalType;
    m_valueType = other.m_valueType;
    m_timesRelative = other.m_timesRelative;
    m_keyFrames.reserve(other.m_keyFrames.size());
    // Appending without a search relies on the other list being in time order already.
    for (const KeyFramePtr& keyFrame : other.m_keyFrames) {
        KeyFramePtr copy = KeyFrame::Copy(keyFrame, option);
        m_keyFrames.push_back(copy);
        m_times.push_back(copy->Time());
        m_byId[copy->ID()] = copy;
    }
    ChangePropertyEditRevision();
}

// Times and order stay, so only the map is rebuilt; its old keys would no longer match the
// keyframes. An empty list leaves the revision alone.
void KeyFrameList::RenewIdentifiers()
{
    if (m_keyFrames.empty())
        return;
    m_byId.clear();
    for (const KeyFramePtr& keyFrame : m_keyFrames) {
        keyFrame->m_id = qvtl::QvID::Generate();
        m_byId[keyFrame->m_id] = keyFrame;
    }
    ChangePropertyEditRevision();
}

} // namespace kesp::ledra
