/*
 * Keeps the ordered points of a path and moves them between memory and XML. The path owns the link
 * to its points: whenever it copies, renews or reads them, it writes its own identifier into each
 * one as parent. Its own identifier therefore has to be settled before the points are handled.
 */
#include "engines/ledra/masks/MotionPath.h"

#include "engines/ledra/layers/ObjectXml.h"
#include "engines/ledra/xml/XmlHelper.h"
#include "engines/ledra/xml/XmlParseException.h"
#include "engines/ledra/xml/XmlSink.h"

namespace kesp::ledra {

MotionPathPtr MotionPath::Create(PathType type, const qvtl::QvID& parentId)
{
    MotionPathPtr path(new MotionPath());
    path->m_type = type;
    path->m_parentId = parentId;
    // A mask shape starts closed and a curve starts open; SetClosed can change either later.
    path->m_closed = type == MaskShape;
    return path;
}

MotionPathPtr MotionPath::Copy(const MotionPath& source, unsigned options)
{
    MotionPathPtr path(new MotionPath());
    if (ObjectXml::KeepsIdentifiers(options))
        path->m_id = source.m_id;
    path->m_parentId = source.m_parentId;
    path->m_type = source.m_type;
    path->m_closed = source.m_closed;
    for (const PathPointPtr& point : source.m_points) {
        PathPointPtr copy = PathPoint::Copy(*point, options);
        // Replaces the source path's identifier that PathPoint::Copy carried over, which would be
        // wrong once this path has a fresh one.
        copy->SetParentPathID(path->m_id);
        path->m_points.PushBack(copy);
    }
    return path;
}

void MotionPath::RenewIdentifiers()
{
    m_id = qvtl::QvID::Generate();
    for (const PathPointPtr& point : m_points) {
        point->RenewIdentifiers();
        point->SetParentPathID(m_id);
    }
    // The points changed their identifiers while already in the list, so its index is brought up
    // to date after the loop.
    m_points.Reindex();
}

XmlNode MotionPath::Serialize(XmlNode& parent) const { return WriteTree(*this, parent); }

void MotionPath::Write(XmlSink& sink) const
{
    sink.Start("MotionPath");
    XmlHelper::Append(sink, "ID", m_id);
    XmlHelper::Append(sink, "ParentID", m_parentId);
    XmlHelper::Append(sink, "Type", static_cast<int>(m_type));
    XmlHelper::Append(sink, "Closed", m_closed);
    sink.Start("Points");
    for (const PathPointPtr& point : m_points)
        point->Write(sink);
    sink.End();
    sink.End();
}

MotionPathPtr MotionPath::CreateFromXml(const XmlNode& element)
{
    ObjectXml::ExpectElement(element, QStringLiteral("MotionPath"));
    MotionPathPtr path(new MotionPath());
    // The children are found in one pass and read in the order look-ups by name would.
    const auto [id, parent, typeNode, closed, points] =
        element.ChildNodes({"ID", "ParentID", "Type", "Closed", "Points"});
    // Each node is checked for presence just before it is converted, so problems surface in this
    // order.
    XmlHelper::ExpectNode(id, QStringLiteral("ID"));
    path->m_id = XmlHelper::ToQvID(id);
    XmlHelper::ExpectNode(parent, QStringLiteral("ParentID"));
    path->m_parentId = XmlHelper::ToQvID(parent);
    XmlHelper::ExpectNode(typeNode, QStringLiteral("Type"));
    const int type = XmlHelper::ToInt(typeNode);
    // Checked before the cast, so m_type holds only 0 or 1; a stored 2 is rejected here.
    if (type != MaskShape && type != Curve)
        XmlHelper::ThrowInvalidValue(typeNode);
    path->m_type = static_cast<PathType>(type);
    XmlHelper::ExpectNode(closed, QStringLiteral("Closed"));
    path->m_closed = XmlHelper::ToBool(closed);
    XmlHelper::ExpectNode(points, QStringLiteral("Points"));
    for (XmlNode child = points.FirstChildNode(); !child.IsNull(); child = child.NextSiblingNode()) {
        PathPointPtr point = PathPoint::CreateFromXml(child);
        // The path's own identifier wins over whatever ParentPathID the point was stored with. An
        // empty Points element simply leaves a path without points.
        point->SetParentPathID(path->m_id);
        path->m_points.PushBack(point);
    }
    return path;
}

} // namespace kesp::ledra
