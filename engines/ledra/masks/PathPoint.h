#pragma once

#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/xml/XmlNode.h"
#include "qvtl/QvID.h"
#include "qvtl/matl/QvPoint.h"

#include <memory>

namespace kesp::ledra {

class XmlSink;

class PathPoint;
using PathPointPtr = std::shared_ptr<PathPoint>;

/// A point of a motion path. Its properties are "position" (a 2D point) and "leftHandle" and
/// "rightHandle" (2D vectors relative to the position).
///
///   <PathPoint> <ID/> <ParentPathID/> <Linear/> <Locked/> <PropertyManager/> </PathPoint>
class PathPoint {
public:
    static PathPointPtr Create(const qvtl::QvID& parentPathId, const qvtl::matl::QvPoint<2, float>& position);
    /// A point at (x, y) of the path `parentPathId` (null for a point not yet in a path).
    static PathPointPtr Create(float x, float y, const qvtl::QvID& parentPathId)
    {
        return Create(parentPathId, qvtl::matl::QvPoint<2, float>{x, y});
    }
    /// An independent copy; option 0 gives it (and its key frames) fresh identifiers.
    static PathPointPtr Copy(const PathPoint& source, unsigned options);
    static PathPointPtr Copy(const std::shared_ptr<const PathPoint>& source, unsigned options)
    {
        return Copy(*source, options);
    }
    /// Gives the point and its key frames fresh identifiers in place, as `Copy` with option 0
    /// gives its copy; for a point nothing refers to yet (one just read).
    void RenewIdentifiers();
    static PathPointPtr CreateFromXml(const XmlNode& element);
    XmlNode Serialize(XmlNode& parent) const;
    /// The same element written to `sink`.
    void Write(XmlSink& sink) const;

    const qvtl::QvID& ID() const { return m_id; }
    const qvtl::QvID& ParentPathID() const { return m_parentPathId; }
    void SetParentPathID(const qvtl::QvID& id) { m_parentPathId = id; }
    /// Linear points have no handles: the path runs straight through them.
    bool IsLinear() const { return m_linear; }
    void SetLinear(bool linear) { m_linear = linear; }
    /// Locked handles move together, mirrored.
    bool IsLocked() const { return m_locked; }
    void SetLocked(bool locked) { m_locked = locked; }

    const PropertyManagerPtr& Properties() const { return m_properties; }

private:
    PathPoint() = default;
    static void DefineProperties(PropertyManager& properties, const qvtl::matl::QvPoint<2, float>& position);

    qvtl::QvID m_id;
    qvtl::QvID m_parentPathId = qvtl::QvID::Null();
    bool m_linear = true;
    bool m_locked = true;
    PropertyManagerPtr m_properties;
};

} // namespace kesp::ledra
