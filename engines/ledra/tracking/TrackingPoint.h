#pragma once

#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/xml/XmlNode.h"
#include "qvtl/QvID.h"

#include <memory>

namespace kesp::ledra {

class TrackingPoint;
using TrackingPointPtr = std::shared_ptr<TrackingPoint>;

/// One tracked feature of a tracker. Its properties hold 2D float points: "featureOffset",
/// "featurePosition" (relative to the centre of the layer), "featureDimensions",
/// "searchPosition" (relative to the feature position) and "searchDimensions".
///
///   <TrackingPoint> <ID/> <ParentTrackerID/> <Visible/> <PropertyManager/> </TrackingPoint>
class TrackingPoint {
public:
    /// A point with a feature of `featureSize` square pixels, centred, and a search area of
    /// `featureSize + 2 * searchMargin` pixels around it.
    static TrackingPointPtr Create(const qvtl::QvID& parentTrackerId, float featureSize, float searchMargin);
    static TrackingPointPtr Copy(const TrackingPoint& source, unsigned options);
    static TrackingPointPtr Copy(const std::shared_ptr<const TrackingPoint>& source, unsigned options)
    {
        return Copy(*source, options);
    }
    /// Gives the point and its key frames fresh identifiers in place, as `Copy` with option 0
    /// gives its copy; for a point nothing refers to yet (one just read).
    void RenewIdentifiers();
    static TrackingPointPtr CreateFromXml(const XmlNode& element);
    XmlNode Serialize(XmlNode& parent) const;

    const qvtl::QvID& ID() const { return m_id; }
    const qvtl::QvID& ParentTrackerID() const { return m_parentTrackerId; }
    void SetParentTrackerID(const qvtl::QvID& id) { m_parentTrackerId = id; }
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    const PropertyManagerPtr& Properties() const { return m_properties; }

private:
    TrackingPoint() = default;
    static void DefineProperties(PropertyManager& properties);

    qvtl::QvID m_id;
    qvtl::QvID m_parentTrackerId = qvtl::QvID::Null();
    bool m_visible = true;
    PropertyManagerPtr m_properties;
};

} // namespace kesp::ledra
