#pragma once

#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/observe/ListChangeObserver.h"

#include <memory>

namespace kesp::ledra {

class XmlSink;

class MotionPath;
using MotionPathPtr = std::shared_ptr<MotionPath>;

/// An ordered list of path points: the shape of a mask (type 0) or a free curve (type 1).
///
///   <MotionPath> <ID/> <ParentID/> <Type/> <Closed/> <Points> <PathPoint/>... </Points> </MotionPath>
class MotionPath {
public:
    enum PathType : int { MaskShape = 0, Curve = 1 };
    using PointList = ListChangeObserver<PathPointPtr>;

    static MotionPathPtr Create(PathType type, const qvtl::QvID& parentId);
    /// An independent copy with copies of every point (fresh identifiers with option 0).
    static MotionPathPtr Copy(const MotionPath& source, unsigned options);
    static MotionPathPtr Copy(const std::shared_ptr<const MotionPath>& source, unsigned options)
    {
        return Copy(*source, options);
    }
    /// Gives the path and its points fresh identifiers in place, as `Copy` with option 0 gives
    /// its copy (the points name the path as theirs); for a path nothing refers to yet.
    void RenewIdentifiers();
    static MotionPathPtr CreateFromXml(const XmlNode& element);
    XmlNode Serialize(XmlNode& parent) const;
    /// The same element written to `sink`.
    void Write(XmlSink& sink) const;

    const qvtl::QvID& ID() const { return m_id; }
    /// The object that owns the path (a mask's identifier for a mask shape).
    const qvtl::QvID& ParentID() const { return m_parentId; }
    void SetParentID(const qvtl::QvID& id) { m_parentId = id; }
    PathType Type() const { return m_type; }
    bool IsClosed() const { return m_closed; }
    void SetClosed(bool closed) { m_closed = closed; }

    /// The points in path order. Points added here should carry this path's identifier as
    /// their parent (`PathPoint::Create(path->ID(), ...)`).
    PointList& Points() { return m_points; }
    const PointList& Points() const { return m_points; }

private:
    MotionPath() = default;

    qvtl::QvID m_id;
    qvtl::QvID m_parentId = qvtl::QvID::Null();
    PathType m_type = MaskShape;
    bool m_closed = true;
    PointList m_points;
};

} // namespace kesp::ledra
