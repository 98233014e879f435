#pragma once

#include "engines/ledra/core/LedraTypes.h"
#include "engines/ledra/properties/PropertySetRevision.h"
#include "engines/ledra/properties/PropertyValue.h"
#include "qvtl/QvID.h"
#include "qvtl/matl/QvVector.h"

#include <memory>

namespace kesp::ledra {

class KeyFrame;
class KeyFrameList;
using KeyFramePtr = std::shared_ptr<KeyFrame>;
using KeyFrameConstPtr = std::shared_ptr<const KeyFrame>;

/// One keyframe of a property: a time (owner-local whole milliseconds), a value, how the value
/// travels to the next keyframe (temporal type) and through space (spatial type, for positions),
/// with Bézier handles for both. A temporal handle is an offset (time in ms, value) from the
/// keyframe; for values of several components the value part is a distance along the change to
/// the neighbouring keyframe. A cleared handle reads (0, 0).
/// The time of a keyframe in a list is changed through KeyFrameList::Move only.
class KeyFrame {
public:
    enum KeyFrameTemporalType : int {
        TemporalLinear = 1,
        TemporalConstant = 2,
        TemporalSmooth = 3,
        TemporalSmoothIn = 4,
        TemporalSmoothOut = 5,
        TemporalManualBezier = 6,
    };
    enum KeyFrameSpatialType : int {
        SpatialNone = -1,
        SpatialLinear = 1,
        SpatialAutoBezier = 2,
        SpatialManualBezier = 3,
    };
    /// Options of Copy.
    enum CopyOption : int {
        CopyWithNewIdentifier = 0,
        CopyKeepIdentifier = 1,
    };

    using TemporalControlPoint = qvtl::matl::QvVector<2, float>;
    using SpatialControlPoint = qvtl::matl::QvVector<3, float>;

    /// A new keyframe with a fresh identifier, linear in space.
    static KeyFramePtr Create(TimeMs time, const PropertyValue& value, KeyFrameTemporalType temporalType);
    /// A number that names no temporal type (0, say) makes a linear keyframe: a project holding
    /// another could be written but not read again.
    static KeyFramePtr Create(TimeMs time, const PropertyValue& value, int temporalType)
    {
        return Create(time, value, TemporalTypeOf(temporalType));
    }
    /// The temporal type a number names; linear when it names none.
    static KeyFrameTemporalType TemporalTypeOf(int type)
    {
        return type >= TemporalLinear && type <= TemporalManualBezier ? static_cast<KeyFrameTemporalType>(type)
                                                                      : TemporalLinear;
    }
    /// An independent copy with all data; option 0 gives it a fresh identifier, 1 keeps the identifier.
    static KeyFramePtr Copy(const KeyFrameConstPtr& keyFrame, int option);
    /// The same at another time.
    static KeyFramePtr Copy(TimeMs time, const KeyFrameConstPtr& keyFrame, int option);

    /// The influence (percent of the segment's duration) of a new handle of a temporal type.
    static float DefaultTemporalIncomingInfluence(KeyFrameTemporalType type);
    static float DefaultTemporalOutgoingInfluence(KeyFrameTemporalType type);

    const qvtl::QvID& ID() const { return m_id; }
    TimeMs Time() const { return m_time; }

    const PropertyValue& Value() const { return m_value; }
    void SetValue(const PropertyValue& value)
    {
        m_value = value;
        ChangePropertyEditRevision();
    }

    KeyFrameTemporalType TemporalType() const { return m_temporalType; }
    void SetTemporalType(KeyFrameTemporalType type)
    {
        m_temporalType = type;
        ChangePropertyEditRevision();
    }
    void SetTemporalType(int type)
    {
        m_temporalType = TemporalTypeOf(type);
        ChangePropertyEditRevision();
    }
    /// The value holds until the next keyframe.
    bool IsHold() const { return m_temporalType == TemporalConstant; }

    const TemporalControlPoint& TemporalIncomingControlPoint() const { return m_temporalIn; }
    const TemporalControlPoint& TemporalOutgoingControlPoint() const { return m_temporalOut; }
    void SetTemporalIncomingControlPoint(const TemporalControlPoint& point)
    {
        m_temporalIn = point;
        ChangePropertyEditRevision();
    }
    void SetTemporalOutgoingControlPoint(const TemporalControlPoint& point)
    {
        m_temporalOut = point;
        ChangePropertyEditRevision();
    }
    void ClearTemporalIncomingControlPoint()
    {
        m_temporalIn = TemporalControlPoint{};
        ChangePropertyEditRevision();
    }
    void ClearTemporalOutgoingControlPoint()
    {
        m_temporalOut = TemporalControlPoint{};
        ChangePropertyEditRevision();
    }
    float TemporalIncomingInfluence() const { return m_incomingInfluence; }
    float TemporalOutgoingInfluence() const { return m_outgoingInfluence; }
    void SetTemporalIncomingInfluence(float influence)
    {
        m_incomingInfluence = influence;
        ChangePropertyEditRevision();
    }
    void SetTemporalOutgoingInfluence(float influence)
    {
        m_outgoingInfluence = influence;
        ChangePropertyEditRevision();
    }
    bool AreTemporalControlPointsLocked() const { return m_temporalLocked; }
    void SetTemporalControlPointsLocked(bool locked)
    {
        m_temporalLocked = locked;
        ChangePropertyEditRevision();
    }
    /// True when neither temporal handle is set (a corner keyframe).
    bool IsStraight() const;

    KeyFrameSpatialType SpatialType() const { return m_spatialType; }
    void SetSpatialType(KeyFrameSpatialType type)
    {
        m_spatialType = type;
        ChangePropertyEditRevision();
    }
    void SetSpatialType(int type)
    {
        m_spatialType = static_cast<KeyFrameSpatialType>(type);
        ChangePropertyEditRevision();
    }
    bool IsSpatialLinear() const { return m_spatialType == SpatialLinear || m_spatialType == SpatialNone; }
    const SpatialControlPoint& SpatialIncomingControlPoint() const { return m_spatialIn; }
    const SpatialControlPoint& SpatialOutgoingControlPoint() const { return m_spatialOut; }
    void SetSpatialIncomingControlPoint(const SpatialControlPoint& point)
    {
        m_spatialIn = point;
        ChangePropertyEditRevision();
    }
    void SetSpatialOutgoingControlPoint(const SpatialControlPoint& point)
    {
        m_spatialOut = point;
        ChangePropertyEditRevision();
    }
    bool AreSpatialControlPointsLocked() const { return m_spatialLocked; }
    void SetSpatialControlPointsLocked(bool locked)
    {
        m_spatialLocked = locked;
        ChangePropertyEditRevision();
    }

    /// All data equal except the identifier.
    bool HasSameData(const KeyFrame& other) const;

    KeyFrame(TimeMs time, const PropertyValue& value, KeyFrameTemporalType temporalType);
    KeyFrame(const KeyFrame&) = default;
    KeyFrame& operator=(const KeyFrame&) = delete;

private:
    friend class KeyFrameList;
    friend class PropertyManager;

    qvtl::QvID m_id;
    TimeMs m_time;
    PropertyValue m_value;
    KeyFrameTemporalType m_temporalType;
    KeyFrameSpatialType m_spatialType = SpatialLinear;
    TemporalControlPoint m_temporalIn{};
    TemporalControlPoint m_temporalOut{};
    float m_incomingInfluence;
    float m_outgoingInfluence;
    bool m_temporalLocked = false;
    SpatialControlPoint m_spatialIn{};
    SpatialControlPoint m_spatialOut{};
    bool m_spatialLocked = false;
};

} // namespace kesp::ledra
