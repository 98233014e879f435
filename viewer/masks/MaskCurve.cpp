/*
 * Turns the points and handles of a mask path at one time into cubic segments, and those into
 * polylines or a bounding rectangle. FlattenMaskPath and MaskPathBoundingQuad walk the path and
 * get each segment's control points and straight flag from BezierSegment::Between. Flatten halves
 * a curved segment until its pieces are flat enough or a limit stops it. BezierSegmentReading
 * serves repeated reads of one segment through kept pointers, renewed when the property set
 * revision or either point changes.
 */
#include "viewer/masks/MaskCurve.h"

#include "common/NearlyEqual.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/properties/PropertySetRevision.h"
#include "viewer/tools/MaskToolModeHelper.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kesp::ui::viewer {

namespace {

using Point = qvtl::matl::QvPoint2_32f;

// Beyond this a coordinate's square overflows a float and no flatness test can succeed.
constexpr float kHugeCoordinate = 1e18f;

Point PositionAt(const ledra::PathPoint& point, ledra::TimeMs time)
{
    const ledra::PropertyValue value = point.Properties()->ValueAtTime("position", false, time);
    return boost::get<Point>(value);
}

bool NearlyEqualPoints(const Point& a, const Point& b)
{
    return common::NearlyEqual(a.x, b.x) && common::NearlyEqual(a.y, b.y);
}

/// A segment runs straight when both its points are linear or A's right handle equals B's left.
template <typename Vector>
bool Straight(const ledra::PathPoint& a, const ledra::PathPoint& b, const Vector& right, const Vector& left)
{
    // Handles are offsets from their own points, so two zero handles compare equal and make a
    // straight line even when the points are not marked linear.
    return (a.IsLinear() && b.IsLinear())
        || (common::NearlyEqual(right.x, left.x) && common::NearlyEqual(right.y, left.y));
}

Point Mid(const Point& a, const Point& b) { return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f}; }

bool Usable(const Point& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= kHugeCoordinate
        && std::fabs(p.y) <= kHugeCoordinate;
}

/// Calls visit(A, B) for every segment of the path in order: consecutive points, and the last to
/// the first when the path is closed. Nothing for fewer than two points.
template <typename Visit>
void ForEachSegment(const ledra::MotionPath& path, Visit&& visit)
{
    const auto& points = path.Points();
    const std::size_t count = points.size();
    if (count < 2)
        return;
    // A closed path of 3 points has 3 segments, and the last pairs index 2 with (2 + 1) % 3 = 0.
    const std::size_t segments = path.IsClosed() ? count : count - 1;
    for (std::size_t i = 0; i < segments; ++i)
        visit(*points[i], *points[(i + 1) % count]);
}

} // namespace

BezierSegment BezierSegment::Between(const ledra::PathPoint& a, const ledra::PathPoint& b, ledra::TimeMs time)
{
    bool straight = false;
    return Between(a, b, time, straight);
}

BezierSegment BezierSegment::Between(const ledra::PathPoint& a, const ledra::PathPoint& b, ledra::TimeMs time,
                                     bool& straight)
{
    const Point p0 = PositionAt(a, time);
    const Point p3 = PositionAt(b, time);
    const auto right = Vector2ValueAtTime(*a.Properties(), "rightHandle", time);
    const auto left = Vector2ValueAtTime(*b.Properties(), "leftHandle", time);
    straight = Straight(a, b, right, left);
    return {p0, {p0.x + right.x, p0.y + right.y}, {p3.x + left.x, p3.y + left.y}, p3};
}

BezierSegment BezierSegmentReading::Read(const ledra::PathPoint& a, const ledra::PathPoint& b, ledra::TimeMs time,
                                         bool& straight)
{
    const std::uint64_t revision = ledra::PropertySetRevision();
    if (revision != m_revision || m_a.point != &a || m_b.point != &b) {
        ++m_lookUps;
        LookUp(m_a, a, "rightHandle");
        LookUp(m_b, b, "leftHandle");
        m_revision = revision;
    }
    // The keyframe lists are asked at each read, so one keyframe on any of the four properties
    // sends the whole segment through interpolation.
    if (!Static(m_a) || !Static(m_b))
        return BezierSegment::Between(a, b, time, straight);
    const Point p0 = boost::get<Point>(*m_a.position);
    const Point p3 = boost::get<Point>(*m_b.position);
    const auto right = boost::get<qvtl::matl::QvVector2_32f>(*m_a.handle);
    const auto left = boost::get<qvtl::matl::QvVector2_32f>(*m_b.handle);
    straight = Straight(a, b, right, left);
    return {p0, {p0.x + right.x, p0.y + right.y}, {p3.x + left.x, p3.y + left.y}, p3};
}

void BezierSegmentReading::LookUp(Source& source, const ledra::PathPoint& point, const char* handleKey)
{
    // Nothing is kept from a lookup that fails: the next read tries again, and Between reports it.
    source = Source();
    const ledra::PropertyManager& properties = *point.Properties();
    const ledra::PropertyValue& position = properties.StaticValue("position");
    const ledra::KeyFrameList& positionKeys = properties.KeyFrames("position");
    const ledra::PropertyValue& handle = properties.StaticValue(handleKey);
    const ledra::KeyFrameList& handleKeys = properties.KeyFrames(handleKey);
    // Set in one step after all four look-ups, so a non-null point means the other pointers are
    // set too; Static relies on it.
    source = {&point, &position, &positionKeys, &handle, &handleKeys};
}

bool BezierSegmentReading::Static(const Source& source)
{
    return source.point && source.positionKeys->IsEmpty() && source.handleKeys->IsEmpty();
}

float BezierSegment::ChordDistance(const Point& q) const
{
    float dx = p3.x - p0.x, dy = p3.y - p0.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // A chord with almost no length keeps its tiny dx and dy, which avoids dividing by zero. With
    // p0 equal to p3, t is 0 and the result is the distance to p0.
    if (!(std::fabs(dx) <= 1e-5f && std::fabs(dy) <= 1e-5f)) {
        dx /= length;
        dy /= length;
    }
    const Point m = Mid(p0, p3);
    // t is the signed distance along the chord from its middle. For p0 (0, 0), p3 (10, 0) and q
    // (12, 0), t is 7, past length / 2 = 5, so the distance is 2, from p3.
    const float t = (q.x - m.x) * dx + (q.y - m.y) * dy;
    Point nearest;
    if (t <= -length / 2)
        nearest = p0;
    else if (t < length / 2)
        nearest = {m.x + t * dx, m.y + t * dy};
    else
        nearest = p3;
    return std::hypot(nearest.x - q.x, nearest.y - q.y);
}

void BezierSegment::Flatten(MaskPolyline& points, float tolerance, int depth) const
{
    // One check serves the whole recursion, since midpoints of usable points are usable. A NaN
    // would fail the flatness comparisons and use up the split budget.
    if (!Usable(p0) || !Usable(p1) || !Usable(p2) || !Usable(p3)) {
        points.push_back(p0);
        points.push_back(p3);
        return;
    }
    // Every split adds one piece of two points.
    std::size_t spareSplits = kMaxPoints / 2 - 1;
    FlattenWithin(points, tolerance, depth, spareSplits);
}

void BezierSegment::FlattenWithin(MaskPolyline& points, float tolerance, int depth, std::size_t& spareSplits) const
{
    // A cubic stays within the hull of its control points, so when both inner ones are near the
    // chord the curve is too. A tolerance of 0 is never met, and the depth and split limits end
    // the recursion.
    const bool flat = tolerance > ChordDistance(p1) && tolerance > ChordDistance(p2);
    if (flat || depth >= kMaxDepth || spareSplits == 0) {
        points.push_back(p0);
        points.push_back(p3);
        return;
    }
    --spareSplits;
    // De Casteljau's halving: (0, 0), (0, 8), (8, 8), (8, 0) gives a (0, 4), b (4, 8), c (8, 4),
    // ab (2, 6), bc (6, 6) and onCurve (4, 6).
    const Point a = Mid(p0, p1), b = Mid(p1, p2), c = Mid(p2, p3);
    const Point ab = Mid(a, b), bc = Mid(b, c);
    const Point onCurve = Mid(ab, bc);
    // The first half goes first to keep the points in path order. Both halves share one budget;
    // once it is spent, the remaining pieces are appended as chords, so the polyline still ends at
    // p3.
    BezierSegment{p0, a, ab, onCurve}.FlattenWithin(points, tolerance, depth + 1, spareSplits);
    BezierSegment{onCurve, bc, c, p3}.FlattenWithin(points, tolerance, depth + 1, spareSplits);
}

float MaskCurveTolerance(double zoom)
{
    // Zoom 0.5 gives 2, and zoom 4 gives 0.25, raised to 0.5. The floor of 0.1 also covers zero
    // and negative zooms, which give 10.
    const double tolerance = 1.0 / std::max(zoom, 0.1);
    return static_cast<float>(std::clamp(tolerance, 0.5, 10.0));
}

bool IsStraightSegment(const ledra::PathPoint& a, const ledra::PathPoint& b, ledra::TimeMs time)
{
    bool straight = false;
    BezierSegment::Between(a, b, time, straight);
    return straight;
}

void FlattenMaskPath(const ledra::MotionPath& path, ledra::TimeMs time, MaskPolyline& points, float tolerance)
{
    ForEachSegment(path, [&](const ledra::PathPoint& a, const ledra::PathPoint& b) {
        bool straight = false;
        const BezierSegment s = BezierSegment::Between(a, b, time, straight);
        if (NearlyEqualPoints(s.p0, s.p3)) {
            points.push_back(s.p0);
        } else if (!straight) {
            s.Flatten(points, tolerance, 0);
        } else {
            // Joints repeat between segments: a straight A, B, C gives A, B, B, C.
            points.push_back(s.p0);
            points.push_back(s.p3);
        }
    });
}

RotatedRect MaskPathBoundingQuad(const ledra::MotionPath& path, ledra::TimeMs time)
{
    const auto& points = path.Points();
    if (points.size() == 0)
        return {};
    QPainterPath curve;
    const Point first = PositionAt(*points[0], time);
    curve.moveTo(first.x, first.y);
    ForEachSegment(path, [&](const ledra::PathPoint& a, const ledra::PathPoint& b) {
        bool straight = false;
        const BezierSegment s = BezierSegment::Between(a, b, time, straight);
        if (NearlyEqualPoints(s.p0, s.p3) || straight)
            curve.lineTo(s.p3.x, s.p3.y);
        else
            curve.cubicTo(s.p1.x, s.p1.y, s.p2.x, s.p2.y, s.p3.x, s.p3.y);
    });
    // boundingRect covers the curve itself; controlPointRect would also take in handles that stick
    // out beyond it.
    const QRectF bounds = curve.boundingRect();
    const Point centre{static_cast<float>(bounds.x() + bounds.width() / 2),
                       static_cast<float>(bounds.y() + bounds.height() / 2)};
    return MakeRotatedRect(centre, static_cast<int>(bounds.width()), static_cast<int>(bounds.height()));
}

} // namespace kesp::ui::viewer
