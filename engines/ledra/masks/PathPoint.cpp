/*
 * Handles one point of a path: its identity and flags are plain fields, while its position and two
 * handles are properties that can be animated. Creation, copying and reading each supply the
 * PropertyManager that writing and renewing then use unchecked. The link to the path is only
 * stored here; MotionPath keeps it correct when it copies, renews or reads its points.
 */
#include "engines/ledra/masks/PathPoint.h"

#include "engines/ledra/layers/ObjectXml.h"
#include "engines/ledra/xml/XmlHelper.h"
#include "engines/ledra/xml/XmlSink.h"

namespace kesp::ledra {

void PathPoint::DefineProperties(PropertyManager& properties, const qvtl::matl::QvPoint<2, float>& position)
{
    const int flags =
        PropertyManager::Flag_AffectsOutput | PropertyManager::Flag_RequestRender | PropertyManager::Flag_CanAnimate;
    // Position alone is marked spatial. The handles are vectors, not points, and start at zero
    // length.
    properties.CreateProperty("position", PropertyValue(position), flags | PropertyManager::Flag_Spatial);
    properties.CreateProperty("leftHandle", PropertyValue(qvtl::matl::QvVector<2, float>()), flags);
    properties.CreateProperty("rightHandle", PropertyValue(qvtl::matl::QvVector<2, float>()), flags);
}

PathPointPtr PathPoint::Create(const qvtl::QvID& parentPathId, const qvtl::matl::QvPoint<2, float>& position)
{
    PathPointPtr point(new PathPoint());
    point->m_parentPathId = parentPathId;
    point->m_properties = PropertyManager::Create();
    // The property is defined with the origin as its default and then given its real value. A
    // point created at (5, 7) thus has the default (0, 0) and the static value (5, 7), and the
    // default is the same for every point made here.
    DefineProperties(*point->m_properties, qvtl::matl::QvPoint<2, float>());
    point->m_properties->SetStaticValue("position", PropertyValue(position));
    return point;
}

PathPointPtr PathPoint::Copy(const PathPoint& source, unsigned options)
{
    PathPointPtr point(new PathPoint());
    if (ObjectXml::KeepsIdentifiers(options))
        point->m_id = source.m_id;
    // Still the source's path; a caller that puts the copy into another path has to set the
    // parent, as MotionPath::Copy does.
    point->m_parentPathId = source.m_parentPathId;
    point->m_linear = source.m_linear;
    point->m_locked = source.m_locked;
    point->m_properties = ObjectXml::CopyProperties(*source.m_properties, options);
    return point;
}

void PathPoint::RenewIdentifiers()
{
    // Renews the point and its key frames but leaves the parent path alone, so
    // MotionPath::RenewIdentifiers sets that right after this call.
    m_id = qvtl::QvID::Generate();
    m_properties->RenewKeyFrameIdentifiers();
}

XmlNode PathPoint::Serialize(XmlNode& parent) const { return WriteTree(*this, parent); }

void PathPoint::Write(XmlSink& sink) const
{
    // The elements go out in the order in which CreateFromXml checks them.
    sink.Start("PathPoint");
    XmlHelper::Append(sink, "ID", m_id);
    XmlHelper::Append(sink, "ParentPathID", m_parentPathId);
    XmlHelper::Append(sink, "Linear", m_linear);
    XmlHelper::Append(sink, "Locked", m_locked);
    m_properties->Write(sink);
    sink.End();
}

PathPointPtr PathPoint::CreateFromXml(const XmlNode& element)
{
    ObjectXml::ExpectElement(element, QStringLiteral("PathPoint"));
    PathPointPtr point(new PathPoint());
    // A path holds many points: each one's children are found in one pass, the first of each
    // name as a look-up by name finds it, and read in the order the look-ups would.
    const auto [id, parentPath, linear, locked, properties] =
        element.ChildNodes({"ID", "ParentPathID", "Linear", "Locked", "PropertyManager"});
    XmlHelper::ExpectNode(id, QStringLiteral("ID"));
    point->m_id = XmlHelper::ToQvID(id);
    XmlHelper::ExpectNode(parentPath, QStringLiteral("ParentPathID"));
    point->m_parentPathId = XmlHelper::ToQvID(parentPath);
    XmlHelper::ExpectNode(linear, QStringLiteral("Linear"));
    point->m_linear = XmlHelper::ToBool(linear);
    XmlHelper::ExpectNode(locked, QStringLiteral("Locked"));
    point->m_locked = XmlHelper::ToBool(locked);
    // The node found in the single pass is handed over directly, whereas a mask passes its whole
    // element along with its property definitions.
    point->m_properties = ObjectXml::ReadPropertyManager(properties);
    return point;
}

} // namespace kesp::ledra
