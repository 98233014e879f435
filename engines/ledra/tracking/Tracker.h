#pragma once

#include "engines/ledra/tracking/TrackingPoint.h"

#include <memory>
#include <string>

namespace kesp::ledra {

class Tracker;
using TrackerPtr = std::shared_ptr<Tracker>;

/// A motion tracker of a layer: one or two tracking points and what the tracked motion drives.
///
///   <Tracker> <ID/> <ParentLayerID/> <Name/> <Type/> <Method/> <Purpose/> <DestinationLayerID/>
///     <TransformationOptions/> <PrimaryTrackingPoint><TrackingPoint/></PrimaryTrackingPoint>
///     <SecondaryTrackingPoint><TrackingPoint/></SecondaryTrackingPoint> </Tracker>
class Tracker {
public:
    enum TrackerType : int { SinglePoint = 0, DoublePoints = 1 };
    enum TrackerMethod : int { OpticalFlow = 0, TemplateMatch = 1 };
    enum TrackerPurpose : int { Stabilize = 0, Transform = 1 };
    /// Bits of `TransformationOptions`.
    enum TransformationOption : unsigned { ApplyPositionX = 1, ApplyPositionY = 2, ApplyRotation = 4, ApplyScale = 8 };

    /// A single-point tracker; both points are made, the secondary one hidden.
    static TrackerPtr Create(const qvtl::QvID& parentLayerId, const std::wstring& name, float featureSize,
                             float searchMargin);
    /// A single-point tracker whose primary feature sits at `primary` and whose hidden secondary
    /// one at `secondary` (both relative to the centre of the layer), each a square of
    /// `featureSize` pixels searched in a square of `searchSize` pixels.
    static TrackerPtr Create(const qvtl::QvID& parentLayerId, const std::wstring& name,
                             const qvtl::matl::QvPoint<2, float>& primary,
                             const qvtl::matl::QvPoint<2, float>& secondary, float featureSize, float searchSize);
    static TrackerPtr Copy(const Tracker& source, unsigned options);
    static TrackerPtr Copy(const std::shared_ptr<const Tracker>& source, unsigned options)
    {
        return Copy(*source, options);
    }
    /// Gives the tracker and its points fresh identifiers in place, as `Copy` with option 0
    /// gives its copy; for a tracker nothing refers to yet (one just read).
    void RenewIdentifiers();
    static TrackerPtr CreateFromXml(const XmlNode& element);
    XmlNode Serialize(XmlNode& parent) const;

    const qvtl::QvID& ID() const { return m_id; }
    /// The tracked layer.
    const qvtl::QvID& ParentLayerID() const { return m_parentLayerId; }
    void SetParentLayerID(const qvtl::QvID& id) { m_parentLayerId = id; }
    const std::wstring& Name() const { return m_name; }
    void SetName(const std::wstring& name) { m_name = name; }
    TrackerType Type() const { return m_type; }
    void SetType(TrackerType type) { m_type = type; }
    TrackerMethod Method() const { return m_method; }
    void SetMethod(TrackerMethod method) { m_method = method; }
    TrackerPurpose Purpose() const { return m_purpose; }
    void SetPurpose(TrackerPurpose purpose) { m_purpose = purpose; }
    /// The layer that a transform tracker drives; null when none.
    const qvtl::QvID& DestinationLayerID() const { return m_destinationLayerId; }
    void SetDestinationLayerID(const qvtl::QvID& id) { m_destinationLayerId = id; }
    void ClearDestinationLayerID() { m_destinationLayerId = qvtl::QvID::Null(); }
    unsigned TransformationOptions() const { return m_transformationOptions; }
    void SetTransformationOptions(unsigned options) { m_transformationOptions = options; }

    const TrackingPointPtr& PrimaryTrackingPoint() const { return m_primary; }
    const TrackingPointPtr& SecondaryTrackingPoint() const { return m_secondary; }

private:
    Tracker() = default;

    qvtl::QvID m_id;
    qvtl::QvID m_parentLayerId = qvtl::QvID::Null();
    std::wstring m_name;
    TrackerType m_type = SinglePoint;
    TrackerMethod m_method = OpticalFlow;
    TrackerPurpose m_purpose = Stabilize;
    qvtl::QvID m_destinationLayerId = qvtl::QvID::Null();
    unsigned m_transformationOptions = ApplyPositionX | ApplyPositionY;
    TrackingPointPtr m_primary;
    TrackingPointPtr m_secondary;
};

} // namespace kesp::ledra
