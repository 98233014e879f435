/*
 * Creates, copies and compares keyframes. A new keyframe starts with cleared handles and
 * influences that come from its temporal type; both forms of Copy go through the copy constructor,
 * so they carry over handles, influences and locks as well.
 */
#include "engines/ledra/properties/KeyFrame.h"

#include <stdexcept>

namespace kesp::ledra {

KeyFrame::KeyFrame(TimeMs time, const PropertyValue& value, KeyFrameTemporalType temporalType)
    : m_time(time)
    , m_value(value)
    , m_temporalType(temporalType)
    , m_incomingInfluence(DefaultTemporalIncomingInfluence(temporalType))
    , m_outgoingInfluence(DefaultTemporalOutgoingInfluence(temporalType))
{
}

KeyFramePtr KeyFrame::Create(TimeMs time, const PropertyValue& value, KeyFrameTemporalType temporalType)
{
    return std::make_shared<KeyFrame>(time, value, temporalType);
}

KeyFramePtr KeyFrame::Copy(const KeyFrameConstPtr& keyFrame, int option)
{
    if (!keyFrame)
        throw std::invalid_argument("KeyFrame::Copy: no keyframe");
    auto copy = std::make_shared<KeyFrame>(*keyFrame);
    // The copy constructor has duplicated the identifier too, so it is replaced here. Any option
    // other than CopyKeepIdentifier, not just 0, leads to a fresh one.
    if (option != CopyKeepIdentifier)
        copy->m_id = qvtl::QvID::Generate();
    return copy;
}

KeyFramePtr KeyFrame::Copy(TimeMs time, const KeyFrameConstPtr& keyFrame, int option)
{
    KeyFramePtr copy = Copy(keyFrame, option);
    // Written directly because the new copy belongs to no list yet, so no list order can be upset.
    copy->m_time = time;
    return copy;
}

// A third of the segment for every type, the same length that KeyFrameHelper gives its calculated
// handles.
float KeyFrame::DefaultTemporalIncomingInfluence(KeyFrameTemporalType) { return 100.0f / 3.0f; }

float KeyFrame::DefaultTemporalOutgoingInfluence(KeyFrameTemporalType) { return 100.0f / 3.0f; }

bool KeyFrame::IsStraight() const
{
    // Looks at stored handles only: a smooth keyframe whose handles were never set also counts as
    // straight.
    const TemporalControlPoint none{};
    return m_temporalIn == none && m_temporalOut == none;
}

bool KeyFrame::HasSameData(const KeyFrame& other) const
{
    return m_time == other.m_time && PropertyValuesEqual(m_value, other.m_value)
        && m_temporalType == other.m_temporalType && m_spatialType == other.m_spatialType
        && m_temporalIn == other.m_temporalIn && m_temporalOut == other.m_temporalOut
        && m_incomingInfluence == other.m_incomingInfluence && m_outgoingInfluence == other.m_outgoingInfluence
        && m_temporalLocked == other.m_temporalLocked && m_spatialIn == other.m_spatialIn
        && m_spatialOut == other.m_spatialOut && m_spatialLocked == other.m_spatialLocked;
}

} // namespace kesp::ledra
