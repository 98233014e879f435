/*
 * Builds, copies, saves and reads the data of one tracked feature. The geometry lives in a
 * property manager, and both a new point and one read from XML get their properties from the same
 * definition, so the two cannot drift apart. Copying and reading leave the question of identifiers
 * and key frames to `ObjectXml`.
 */
#include "engines/ledra/tracking/TrackingPoint.h"

#include "engines/ledra/layers/ObjectXml.h"
#include "engines/ledra/xml/XmlHelper.h"

namespace kesp::ledra {

namespace {

using Point2 = qvtl::matl::QvPoint<2, float>;

} // namespace

// Runs directly for a new point and is handed on as a function when one is read. The keys are also
// what the tracking run looks up by name, so a renamed key has to be changed there as well.
void TrackingPoint::DefineProperties(PropertyManager& p)
{
    const int animated = PropertyManager::Flag_CanAnimate;
    const PropertyValueRange plane(PropertyValue(Point2{-100000.0f, -100000.0f}),
                                   PropertyValue(Point2{100000.0f, 100000.0f}));
    // Sizes start at 0, while offsets and positions may be negative.
    const PropertyValueRange sizes(PropertyValue(Point2{0.0f, 0.0f}), PropertyValue(Point2{100000.0f, 100000.0f}));
    p.CreateProperty("featureOffset", PropertyValue(Point2()), animated, &plane);
    // The one property here that is also flagged as spatial.
    p.CreateProperty("featurePosition", PropertyValue(Point2()), animated | PropertyManager::Flag_Spatial, &plane);
    p.CreateProperty("featureDimensions", PropertyValue(Point2()), animated, &sizes);
    p.CreateProperty("searchPosition", PropertyValue(Point2()), animated, &plane);
    p.CreateProperty("searchDimensions", PropertyValue(Point2()), animated, &sizes);
}

// The feature sits at (0, 0), the centre of the layer, because `featurePosition` keeps its
// default. Sizes are stored as static values, without key frames.
TrackingPointPtr TrackingPoint::Create(const qvtl::QvID& parentTrackerId, float featureSize, float searchMargin)
{
    TrackingPointPtr point(new TrackingPoint());
    point->m_parentTrackerId = parentTrackerId;
    point->m_properties = PropertyManager::Create();
    DefineProperties(*point->m_properties);
    point->m_properties->SetStaticValue("featureDimensions", PropertyValue(Point2{featureSize, featureSize}));
    // The margin applies on both sides: a feature of 20 with a margin of 10 is searched in 20 + 2
    // * 10 = 40 pixels.
    const float search = featureSize + 2.0f * searchMargin;
    point->m_properties->SetStaticValue("searchDimensions", PropertyValue(Point2{search, search}));
    return point;
}

// The options decide whether the identifier is kept and how the properties are copied. The parent
// tracker's identifier is taken over in either case, so a copy meant for another tracker needs
// `SetParentTrackerID` afterwards.
TrackingPointPtr TrackingPoint::Copy(const TrackingPoint& source, unsigned options)
{
    TrackingPointPtr point(new TrackingPoint());
    if (ObjectXml::KeepsIdentifiers(options))
        point->m_id = source.m_id;
    point->m_parentTrackerId = source.m_parentTrackerId;
    point->m_visible = source.m_visible;
    point->m_properties = ObjectXml::CopyProperties(*source.m_properties, options);
    return point;
}

// The parent's identifier stays as it is; the owner of the point has to set it when its own
// changes.
void TrackingPoint::RenewIdentifiers()
{
    m_id = qvtl::QvID::Generate();
    m_properties->RenewKeyFrameIdentifiers();
}

// Appends the element under `parent` and returns it. The names have to match those in
// `CreateFromXml`.
XmlNode TrackingPoint::Serialize(XmlNode& parent) const
{
    XmlNode element = parent.AppendElementNode(QStringLiteral("TrackingPoint"));
    XmlHelper::Append(element, QStringLiteral("ID"), m_id);
    XmlHelper::Append(element, QStringLiteral("ParentTrackerID"), m_parentTrackerId);
    XmlHelper::Append(element, QStringLiteral("Visible"), m_visible);
    ObjectXml::AppendProperties(element, *m_properties);
    return element;
}

TrackingPointPtr TrackingPoint::CreateFromXml(const XmlNode& element)
{
    ObjectXml::ExpectElement(element, QStringLiteral("TrackingPoint"));
    TrackingPointPtr point(new TrackingPoint());
    point->m_id = XmlHelper::ReadQvID(element, QStringLiteral("ID"));
    point->m_parentTrackerId = XmlHelper::ReadQvID(element, QStringLiteral("ParentTrackerID"));
    point->m_visible = XmlHelper::ReadBool(element, QStringLiteral("Visible"));
    // The definition is passed along so that the properties read are those a new point has.
    point->m_properties = ObjectXml::ReadProperties(element, typeid(TrackingPoint), &TrackingPoint::DefineProperties);
    return point;
}

} // namespace kesp::ledra
