#pragma once

#include "engines/ledra/core/LedraTypes.h"
#include "engines/ledra/properties/PropertyValue.h"
#include "qvtl/matl/QvPoint.h"
#include "viewer/effectcontrols/RotatedRect.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kesp::ledra {
class KeyFrameList;
class MotionPath;
class PathPoint;
} // namespace kesp::ledra

namespace kesp::ui::viewer {

using MaskPolyline = std::vector<qvtl::matl::QvPoint2_32f>;

/// One stretch of a mask's curve from point A to the next point B: p0 A's position, p1 p0 plus
/// A's right handle, p2 B's position plus B's left handle, p3 B's position (mask coordinates).
struct BezierSegment {
    qvtl::matl::QvPoint2_32f p0, p1, p2, p3;

    /// The most points one segment appends: beyond it the curve is left as coarse as it is.
    static constexpr std::size_t kMaxPoints = 65536;
    static constexpr int kMaxDepth = 100;

    /// The segment between two path points at a time (milliseconds).
    static BezierSegment Between(const ledra::PathPoint& a, const ledra::PathPoint& b, ledra::TimeMs time);
    /// The same, with whether it runs straight (IsStraightSegment) from the same reads.
    static BezierSegment Between(const ledra::PathPoint& a, const ledra::PathPoint& b, ledra::TimeMs time,
                                 bool& straight);

    /// The distance from q to the chord p0-p3.
    float ChordDistance(const qvtl::matl::QvPoint2_32f& q) const;
    /// Appends the polyline of the segment: the first and last point of every piece flat within
    /// `tolerance` (inner joints therefore twice), splitting in halves down to depth 100 and to
    /// at most kMaxPoints points. A segment with a non-finite or huge control point is its chord.
    /// Callers pass depth 0.
    void Flatten(MaskPolyline& points, float tolerance, int depth) const;

private:
    void FlattenWithin(MaskPolyline& points, float tolerance, int depth, std::size_t& spareSplits) const;
};

/// Reads one segment's values as BezierSegment::Between does, without looking its four
/// properties up by name at each call: the static values and keyframe lists found at the first
/// read are read through directly while no property manager's set of properties has changed
/// (ledra::PropertySetRevision). Animated values are interpolated as before. GUI thread only.
class BezierSegmentReading {
public:
    /// BezierSegment::Between(a, b, time, straight).
    BezierSegment Read(const ledra::PathPoint& a, const ledra::PathPoint& b, ledra::TimeMs time, bool& straight);
    /// How many times the properties were looked up by name.
    std::size_t LookUps() const { return m_lookUps; }

private:
    /// One point's half of the segment: its position and one handle.
    struct Source {
        const ledra::PathPoint* point = nullptr;
        const ledra::PropertyValue* position = nullptr;
        const ledra::KeyFrameList* positionKeys = nullptr;
        const ledra::PropertyValue* handle = nullptr;
        const ledra::KeyFrameList* handleKeys = nullptr;
    };
    static void LookUp(Source& source, const ledra::PathPoint& point, const char* handleKey);
    static bool Static(const Source& source);

    Source m_a, m_b;
    std::uint64_t m_revision = 0;
    std::size_t m_lookUps = 0;
};

/// The flattening tolerance of a view zoom: 1 / max(zoom, 0.1), kept within [0.5, 10] mask units.
float MaskCurveTolerance(double zoom);

/// Appends the polyline of a whole mask path at a time: nothing for fewer than two points; per
/// segment A's position alone when A and B lie together, the flattened curve when either point
/// has handles that differ, else the straight line A, B. An open path of n points gives n - 1
/// segments, a closed one n.
void FlattenMaskPath(const ledra::MotionPath& path, ledra::TimeMs time, MaskPolyline& points, float tolerance);

/// The bounding rectangle of the path's curve at a time, angle 0: corners (-,-), (+,-), (+,+),
/// (-,+) about its centre, its width and height truncated to whole units. Without points, an
/// empty rectangle with no corners.
RotatedRect MaskPathBoundingQuad(const ledra::MotionPath& path, ledra::TimeMs time);

/// The segment runs straight: both points are linear, or A's right handle equals B's left
/// handle under NearlyEqual.
bool IsStraightSegment(const ledra::PathPoint& a, const ledra::PathPoint& b, ledra::TimeMs time);

} // namespace kesp::ui::viewer
