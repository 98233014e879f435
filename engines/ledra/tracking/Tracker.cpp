/*
 * Builds, copies, renews and stores a tracker with its two tracking points. Each point is given
 * the identifier of its tracker, so that identifier has to be final before it is handed on, an
 * order that Create, Copy and RenewIdentifiers keep. Every path that makes a tracker assigns both
 * points, and the other methods dereference them without a null test. CreateFromXml reads back by
 * name what Serialize wrote.
 */
#include "engines/ledra/tracking/Tracker.h"

#include "engines/ledra/layers/ObjectXml.h"
#include "engines/ledra/xml/XmlHelper.h"

namespace kesp::ledra {

namespace {

// Bounds a stored enum number to 0..last, with last included, so the cast at the call cannot go
// past the enumerator given there. An enumerator added after that one is rejected until the call
// names the new last one.
int ReadCode(const XmlNode& element, const QString& name, int last)
{
    const XmlNode node = XmlHelper::RequiredChild(element, name);
    const int value = XmlHelper::ToInt(node);
    if (value < 0 || value > last)
        XmlHelper::ThrowInvalidValue(node);
    return value;
}

// Goes down two levels: the holder's name tells primary from secondary, and the TrackingPoint
// element inside has the same name for both.
TrackingPointPtr ReadPoint(const XmlNode& element, const QString& name)
{
    const XmlNode holder = XmlHelper::RequiredChild(element, name);
    return TrackingPoint::CreateFromXml(XmlHelper::RequiredChild(holder, QStringLiteral("TrackingPoint")));
}

} // namespace

TrackerPtr Tracker::Create(const qvtl::QvID& parentLayerId, const std::wstring& name, float featureSize,
                           float searchMargin)
{
    TrackerPtr tracker(new Tracker());
    tracker->m_parentLayerId = parentLayerId;
    tracker->m_name = name;
    tracker->m_primary = TrackingPoint::Create(tracker->m_id, featureSize, searchMargin);
    tracker->m_secondary = TrackingPoint::Create(tracker->m_id, featureSize, searchMargin);
    // The secondary point exists from the start and is only hidden, so copying and storing need no
    // case for a missing one.
    tracker->m_secondary->SetVisible(false);
    return tracker;
}

// Builds on the other overload with a zero margin, then gives each point its position and a square
// search area, searchSize on both sides. Visibility is not touched, so the secondary point stays
// hidden although it has a position.
TrackerPtr Tracker::Create(const qvtl::QvID& parentLayerId, const std::wstring& name,
                           const qvtl::matl::QvPoint<2, float>& primary, const qvtl::matl::QvPoint<2, float>& secondary,
                           float featureSize, float searchSize)
{
    using Point2 = qvtl::matl::QvPoint<2, float>;
    TrackerPtr tracker = Create(parentLayerId, name, featureSize, 0.0f);
    const auto place = [&](const TrackingPointPtr& point, const Point2& at) {
        point->Properties()->SetStaticValue("featurePosition", PropertyValue(at));
        point->Properties()->SetStaticValue("searchDimensions", PropertyValue(Point2{searchSize, searchSize}));
    };
    place(tracker->m_primary, primary);
    place(tracker->m_secondary, secondary);
    return tracker;
}

TrackerPtr Tracker::Copy(const Tracker& source, unsigned options)
{
    TrackerPtr tracker(new Tracker());
    // Otherwise m_id stays as the constructor left it.
    if (ObjectXml::KeepsIdentifiers(options))
        tracker->m_id = source.m_id;
    tracker->m_parentLayerId = source.m_parentLayerId;
    tracker->m_name = source.m_name;
    tracker->m_type = source.m_type;
    tracker->m_method = source.m_method;
    tracker->m_purpose = source.m_purpose;
    tracker->m_destinationLayerId = source.m_destinationLayerId;
    tracker->m_transformationOptions = source.m_transformationOptions;
    tracker->m_primary = TrackingPoint::Copy(*source.m_primary, options);
    tracker->m_secondary = TrackingPoint::Copy(*source.m_secondary, options);
    // TrackingPoint::Copy is given no tracker identifier, so the copied points are tied to this
    // tracker here, once m_id is settled above.
    tracker->m_primary->SetParentTrackerID(tracker->m_id);
    tracker->m_secondary->SetParentTrackerID(tracker->m_id);
    return tracker;
}

void Tracker::RenewIdentifiers()
{
    m_id = qvtl::QvID::Generate();
    // The list copies the shared pointers, not the points, so the changes reach the tracker's own
    // points; m_id is renewed first because the loop hands it on.
    for (const TrackingPointPtr& point : {m_primary, m_secondary}) {
        point->RenewIdentifiers();
        point->SetParentTrackerID(m_id);
    }
}

XmlNode Tracker::Serialize(XmlNode& parent) const
{
    XmlNode element = parent.AppendElementNode(QStringLiteral("Tracker"));
    XmlHelper::Append(element, QStringLiteral("ID"), m_id);
    XmlHelper::Append(element, QStringLiteral("ParentLayerID"), m_parentLayerId);
    XmlHelper::Append(element, QStringLiteral("Name"), m_name);
    XmlHelper::Append(element, QStringLiteral("Type"), static_cast<int>(m_type));
    XmlHelper::Append(element, QStringLiteral("Method"), static_cast<int>(m_method));
    XmlHelper::Append(element, QStringLiteral("Purpose"), static_cast<int>(m_purpose));
    XmlHelper::Append(element, QStringLiteral("DestinationLayerID"), m_destinationLayerId);
    XmlHelper::Append(element, QStringLiteral("TransformationOptions"), m_transformationOptions);
    XmlNode primary = element.AppendElementNode(QStringLiteral("PrimaryTrackingPoint"));
    m_primary->Serialize(primary);
    XmlNode secondary = element.AppendElementNode(QStringLiteral("SecondaryTrackingPoint"));
    m_secondary->Serialize(secondary);
    return element;
}

TrackerPtr Tracker::CreateFromXml(const XmlNode& element)
{
    ObjectXml::ExpectElement(element, QStringLiteral("Tracker"));
    TrackerPtr tracker(new Tracker());
    tracker->m_id = XmlHelper::ReadQvID(element, QStringLiteral("ID"));
    tracker->m_parentLayerId = XmlHelper::ReadQvID(element, QStringLiteral("ParentLayerID"));
    tracker->m_name = XmlHelper::ReadWString(element, QStringLiteral("Name"));
    // DoublePoints, TemplateMatch and Transform are the highest codes accepted for their elements;
    // a larger or negative one throws.
    tracker->m_type = static_cast<TrackerType>(ReadCode(element, QStringLiteral("Type"), DoublePoints));
    tracker->m_method = static_cast<TrackerMethod>(ReadCode(element, QStringLiteral("Method"), TemplateMatch));
    tracker->m_purpose = static_cast<TrackerPurpose>(ReadCode(element, QStringLiteral("Purpose"), Transform));
    tracker->m_destinationLayerId = XmlHelper::ReadQvID(element, QStringLiteral("DestinationLayerID"));
    tracker->m_transformationOptions = XmlHelper::ReadUInt(element, QStringLiteral("TransformationOptions"));
    tracker->m_primary = ReadPoint(element, QStringLiteral("PrimaryTrackingPoint"));
    tracker->m_secondary = ReadPoint(element, QStringLiteral("SecondaryTrackingPoint"));
    return tracker;
}

} // namespace kesp::ledra
