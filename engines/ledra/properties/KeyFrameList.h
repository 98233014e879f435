#pragma once

#include "engines/ledra/properties/KeyFrame.h"

#include <functional>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace kesp::ledra {

/// The keyframes of one property in time order, indexed by identifier. Add, Remove, Set and Move
/// change the list at once and post no message. Lookups by time are O(log n), by identifier O(1).
/// Moving keyframes one by one may let two of them share a time for a while (as when a whole
/// list is shifted); such keyframes keep the order in which they arrived and none is lost.
class KeyFrameList {
public:
    /// Kinds of spatial data the keyframes hold.
    enum SpatialDataKind : int {
        SpatialData_None = 0,
        SpatialData_2D = 1,
        SpatialData_3D = 2,
        SpatialData_Orientation = 3,
    };

    KeyFrameList() = default;
    /// valueType: the PropertyValue alternative the property holds.
    explicit KeyFrameList(int valueType, bool timesRelative = true);
    KeyFrameList(const KeyFrameList&) = delete;
    KeyFrameList& operator=(const KeyFrameList&) = delete;

    bool IsEmpty() const { return m_keyFrames.empty(); }
    int Count() const { return static_cast<int>(m_keyFrames.size()); }

    /// The keyframe at exactly this time, or null.
    KeyFramePtr At(TimeMs time) const;
    /// The keyframe at a position in time order (0 is the first); null when out of range.
    KeyFramePtr AtIndex(int index) const;
    bool Exists(TimeMs time) const;
    /// Whether the keyframe is in the list; its time is written to *time when given.
    bool Exists(const qvtl::QvID& id, int* time = nullptr) const;
    KeyFramePtr GetByID(const qvtl::QvID& id) const;
    /// Position in time order, -1 when absent.
    int IndexOf(const qvtl::QvID& id) const;

    std::vector<int> Locations() const;
    std::vector<qvtl::QvID> Identifiers() const;
    /// The keyframes in time order.
    const std::vector<KeyFramePtr>& KeyFrames() const { return m_keyFrames; }
    std::vector<KeyFramePtr>::const_iterator begin() const { return m_keyFrames.begin(); }
    std::vector<KeyFramePtr>::const_iterator end() const { return m_keyFrames.end(); }

    /// First and last keyframes; null for an empty list.
    KeyFramePtr FirstByTime() const;
    KeyFramePtr LastByTime() const;
    /// The nearest keyframes strictly before and strictly after the time; null where there is none.
    void AdjacentKeyFrames(TimeMs time, KeyFramePtr& before, KeyFramePtr& after) const;
    /// The keyframe nearest the time (the earlier one on a tie); null for an empty list.
    KeyFramePtr NearestToTime(TimeMs time) const;
    /// Index of the last keyframe at or before the time, -1 when the time is before the first.
    int IndexAtOrBefore(TimeMs time) const;

    /// Visits every keyframe in time order. A callback that returns bool stops the walk on false.
    template <typename Callback>
    void ForEach(Callback&& callback) const
    {
        const std::vector<KeyFramePtr> snapshot = m_keyFrames;
        for (const KeyFramePtr& keyFrame : snapshot) {
            if constexpr (std::is_same_v<std::invoke_result_t<Callback&, const KeyFramePtr&>, bool>) {
                if (!callback(keyFrame))
                    return;
            } else {
                callback(keyFrame);
            }
        }
    }

    /// Adds a keyframe. A keyframe with the same identifier and one at the same time are replaced by it.
    void Add(const KeyFramePtr& keyFrame);
    /// Makes room for `count` keyframes in all, so that adding that many grows nothing on the way
    /// (a reader that knows how many keys it brings).
    void Reserve(std::size_t count);
    /// Sets the value at a time: changes the keyframe there or adds one of the default temporal type.
    KeyFramePtr Set(TimeMs time, const PropertyValue& value);
    /// Removes a keyframe; false when it is not in the list.
    bool Remove(const qvtl::QvID& id);
    void Clear();
    /// Gives a keyframe a new time; false when it is not in the list.
    bool Move(const qvtl::QvID& id, TimeMs time);

    KeyFrame::KeyFrameTemporalType DefaultTemporalType() const { return m_defaultTemporalType; }
    void SetDefaultTemporalType(KeyFrame::KeyFrameTemporalType type)
    {
        m_defaultTemporalType = type;
        ChangePropertyEditRevision();
    }

    /// The PropertyValue alternative of the property.
    int ValueType() const { return m_valueType; }
    void SetValueType(int valueType)
    {
        m_valueType = valueType;
        ChangePropertyEditRevision();
    }
    /// Whether values can change gradually between keyframes (numbers, colours, scales,
    /// orientations, points, vectors); other values hold until the next keyframe.
    bool CanTemporallyInterpolate() const;
    SpatialDataKind SpatialDataType() const;
    SpatialDataKind SpatialType() const { return SpatialDataType(); }
    /// Whether times count from the owner's start.
    bool AreTimesRelative() const { return m_timesRelative; }
    void SetTimesRelative(bool relative)
    {
        m_timesRelative = relative;
        ChangePropertyEditRevision();
    }

    /// Replaces the content by copies of another list's keyframes (option as KeyFrame::Copy).
    void CopyFrom(const KeyFrameList& other, int option);
    /// Gives every keyframe a fresh identifier in place, as a copy with option 0 would.
    void RenewIdentifiers();

private:
    std::size_t UpperBound(TimeMs time) const;
    std::size_t LowerBound(TimeMs time) const;
    void InsertSorted(const KeyFramePtr& keyFrame);
    void EraseAt(std::size_t index);

    std::vector<KeyFramePtr> m_keyFrames;
    std::vector<TimeMs> m_times; // m_times[i] == m_keyFrames[i]->Time()
    std::unordered_map<qvtl::QvID, KeyFramePtr, qvtl::QvID::Hash> m_byId;
    KeyFrame::KeyFrameTemporalType m_defaultTemporalType = KeyFrame::TemporalLinear;
    int m_valueType = PropertyValueType_Float;
    bool m_timesRelative = true;
};

} // namespace kesp::ledra
