/*
 * Checks how cubic Bezier segments and whole mask paths become straight pieces, a bounding quad
 * and a zoom-dependent tolerance. The tests first drive single segments with hand-made control
 * points, then build paths through a shared helper and pass them to the path functions. Flattened
 * output is a flat list in which two neighbouring entries are the start and end of one piece, so a
 * size is usually twice the number of pieces. The last test compares a reader that keeps its
 * property references with a fresh read by name, while the two points change under it step by
 * step.
 */
#include "viewer/masks/MaskCurve.h"

#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

using kesp::ledra::MotionPath;
using kesp::ledra::PathPoint;
using kesp::ledra::PropertyValue;
using kesp::ui::viewer::BezierSegment;
using kesp::ui::viewer::MaskPolyline;
using Point = qvtl::matl::QvPoint2_32f;
using Vector = qvtl::matl::QvVector2_32f;

namespace {

// The handles are offsets from the position, not points of their own. The defaults give a plain
// corner, so a bare {{10, 0}} is a linear point with zero handles, and a curved point has to pass
// false as its last member.
struct PointSpec {
    Point position;
    Vector left{};
    Vector right{};
    bool linear = true;
};

// The path gets a freshly generated ID, and its points are created with that ID before they are
// appended. The handles are written even for linear points, so a test can combine the flag and the
// handle values freely.
std::shared_ptr<MotionPath> MakePath(const std::vector<PointSpec>& specs, bool closed)
{
    auto path = MotionPath::Create(MotionPath::MaskShape, qvtl::QvID::Generate());
    path->SetClosed(closed);
    for (const auto& spec : specs) {
        auto point = PathPoint::Create(path->ID(), spec.position);
        point->SetLinear(spec.linear);
        point->Properties()->SetStaticValue("leftHandle", PropertyValue(spec.left));
        point->Properties()->SetStaticValue("rightHandle", PropertyValue(spec.right));
        path->Points().PushBack(point);
    }
    return path;
}

// The distinct joints of a polyline: inner joints come twice, zero-length pieces are allowed.
size_t Pieces(const MaskPolyline& line) { return line.size() / 2; }

} // namespace

TEST(MaskCurveTest, ChordDistanceMeasuresToTheNearestChordPoint)
{
    const BezierSegment s{{0, 0}, {0, 0}, {0, 0}, {10, 0}};
    struct Row {
        Point q;
        float distance;
    };
    // The rows cover the beside, before and beyond cases. (5, 3) lies above the chord and is 3
    // away; (-3, 4) lies before its start, so the distance runs to (0, 0) and is 5; (13, 4) lies
    // past the end and measures 5 from (10, 0). The distance to the infinite line would give 4 for
    // those two.
    for (const Row& row : {Row{{5, 3}, 3}, Row{{-3, 4}, 5}, Row{{13, 4}, 5}, Row{{10, -2}, 2}, Row{{0, 0}, 0}})
        EXPECT_NEAR(s.ChordDistance(row.q), row.distance, 1e-5f) << row.q.x << ", " << row.q.y;
    // A chord of no length measures from its one point.
    const BezierSegment dot{{2, 2}, {2, 2}, {2, 2}, {2, 2}};
    // The offset from (2, 2) is (3, 4), hence 5. A projection onto this chord would have to divide
    // by a squared length of zero, so the case needs its own answer.
    EXPECT_NEAR(dot.ChordDistance({5, 6}), 5.0f, 1e-5f);
}

TEST(MaskCurveTest, FlattenStaysWithinTheTolerance)
{
    const BezierSegment s{{0, 0}, {0, 100}, {100, 100}, {100, 0}};
    for (const float tolerance : {10.0f, 1.0f, 0.5f}) {
        MaskPolyline line;
        s.Flatten(line, tolerance, 0);
        // Fatal on failure, because front() and back() below need a list that is not empty.
        ASSERT_GE(line.size(), 2u);
        EXPECT_EQ(line.size() % 2, 0u);
        EXPECT_EQ(line.front(), s.p0);
        EXPECT_EQ(line.back(), s.p3);
        // Every inner joint lies on the curve; pieces join up.
        for (size_t i = 1; i + 1 < line.size(); i += 2)
            EXPECT_EQ(line[i], line[i + 1]);
        // The curve's top, at t = 0.5, is (50, 75): some joint lies within the tolerance of it.
        float nearest = 1e9f;
        for (const auto& p : line)
            nearest = std::min(nearest, std::hypot(p.x - 50.0f, p.y - 75.0f));
        // The joints need not fall exactly on t = 0.5, so twice the tolerance is allowed: at
        // tolerance 0.5 a joint must lie within 1 unit of the top.
        EXPECT_LE(nearest, tolerance * 2) << tolerance;
    }
    MaskPolyline coarse, fine;
    s.Flatten(coarse, 10, 0);
    s.Flatten(fine, 0.5f, 0);
    EXPECT_LT(coarse.size(), fine.size());
    // At depth 100 the segment is its chord.
    MaskPolyline deep;
    // The last argument is the depth already reached. Starting at 100 stops the splitting at once,
    // so the two end points come out although the curve is far from its chord for a tolerance of
    // 0.5.
    s.Flatten(deep, 0.5f, 100);
    EXPECT_EQ(deep, (MaskPolyline{s.p0, s.p3}));
}

TEST(MaskCurveTest, FlattenOfBrokenOrHugePointsIsTheChordAndEveryFlattenIsBounded)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The third segment is finite, but squaring 3e30 gives about 9e30 times 1e30, beyond the
    // largest float, so distances computed in float overflow. NaN is a separate hazard: ordered
    // comparisons with it are false, so a flatness test cannot be relied on to end the splitting.
    for (const BezierSegment& s :
         {BezierSegment{{0, 0}, {nan, 5}, {10, 10}, {10, 0}}, BezierSegment{{0, 0}, {0, 5}, {inf, 10}, {10, 0}},
          BezierSegment{{0, 0}, {0, 3e30f}, {10, -3e30f}, {10, 0}}}) {
        MaskPolyline line;
        s.Flatten(line, 1, 0);
        ASSERT_EQ(line.size(), 2u);
        EXPECT_EQ(line[0], s.p0);
        EXPECT_EQ(line[1], s.p3);
    }
    // A tolerance no piece can meet would split to depth 100; the points stop at the cap.
    const auto start = std::chrono::steady_clock::now();
    MaskPolyline line;
    // With tolerance 0 the depth limit alone would be no protection, as halving down to depth 100
    // could mean 2^100 pieces. The cap on the number of points has to end the work.
    BezierSegment{{0, 0}, {0, 100}, {100, 100}, {100, 0}}.Flatten(line, 0, 0);
    EXPECT_LE(line.size(), BezierSegment::kMaxPoints);
    // More than half the cap must be used, which shows that the splitting really ran up to the
    // limit and did not fall back to the chord.
    EXPECT_GT(line.size(), BezierSegment::kMaxPoints / 2);
    // Reaching the cap must not cut the curve short: the last point is still the segment's end.
    EXPECT_EQ(line.back(), (Point{100, 0}));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(MaskCurveTest, FlattenMaskPathCountsSegmentsByTheClosedFlag)
{
    const std::vector<PointSpec> square{{{0, 0}}, {{10, 0}}, {{10, 10}}, {{0, 10}}};
    struct Row {
        std::vector<PointSpec> points;
        bool closed;
        // A segment contributes two points. The open square has 3 segments and gives 6, the closed
        // one has 4 and gives 8. A lone point has no segment even when closed, and the coinciding
        // pair is the exception to the pairing, with a single point.
        size_t expectedPoints;
    };
    const std::vector<Row> rows{
        {{}, true, 0},
        {{{{3, 3}}}, true, 0},
        // Two points at the same place give that place once.
        {{{{3, 3}}, {{3, 3}}}, false, 1},
        {square, false, 2 * 3},
        {square, true, 2 * 4},
    };
    for (const Row& row : rows) {
        MaskPolyline line;
        kesp::ui::viewer::FlattenMaskPath(*MakePath(row.points, row.closed), 0, line, 1);
        EXPECT_EQ(line.size(), row.expectedPoints) << row.points.size() << " closed " << row.closed;
    }
    MaskPolyline closed;
    kesp::ui::viewer::FlattenMaskPath(*MakePath(square, true), 0, closed, 1);
    // Entries 6 and 7 are the start and end of the fourth piece, the one that exists because the
    // path is closed.
    EXPECT_EQ(closed[6], (Point{0, 10}));
    EXPECT_EQ(closed[7], (Point{0, 0})) << "the last segment closes to the first point";
}

TEST(MaskCurveTest, FlattenMaskPathCurvesOnlyWhereTheHandlesDiffer)
{
    // Handles on point 1 only: the segments into and out of it curve, the others stay straight.
    std::vector<PointSpec> specs{{{0, 0}}, {{50, 0}, {-20, 20}, {20, 20}, false}, {{100, 0}}};
    MaskPolyline line;
    kesp::ui::viewer::FlattenMaskPath(*MakePath(specs, false), 0, line, 0.5f);
    // Three open points make two segments, which would be two pieces if both were straight. A
    // larger number proves that a segment was split, although the outer points are linear.
    EXPECT_GT(Pieces(line), 2u);
    // Equal right and left handles on both ends of a segment make it straight although not linear.
    std::vector<PointSpec> same{{{0, 0}, {}, {5, 5}, false}, {{50, 0}, {5, 5}, {}, false}};
    MaskPolyline straight;
    kesp::ui::viewer::FlattenMaskPath(*MakePath(same, false), 0, straight, 0.5f);
    // The first point's right handle and the second's left handle are both (5, 5), so one pair is
    // expected, without inner joints.
    EXPECT_EQ(straight, (MaskPolyline{{0, 0}, {50, 0}}));
}

TEST(MaskCurveTest, BoundingQuadHoldsTheCurve)
{
    // No points means no corners, rather than a box of size zero at the origin.
    EXPECT_TRUE(kesp::ui::viewer::MaskPathBoundingQuad(*MakePath({}, true), 0).corners.empty());
    const auto box =
        kesp::ui::viewer::MaskPathBoundingQuad(*MakePath({{{10, 20}}, {{50, 20}}, {{50, 60}}, {{10, 60}}}, true), 0);
    ASSERT_EQ(box.corners.size(), 4u);
    EXPECT_EQ(box.corners[0], (Point{10, 20}));
    EXPECT_EQ(box.corners[1], (Point{50, 20}));
    EXPECT_EQ(box.corners[2], (Point{50, 60}));
    EXPECT_EQ(box.corners[3], (Point{10, 60}));
    EXPECT_EQ(box.angle, 0.0f);
    // A bulge of the open curve: (0,0) to (100,0) with handles 40 up reaches y = 30 at t = 0.5,
    // the cubic's peak (y = 120 t (1 - t)); the width 100 and height 30 stay whole.
    const auto bulge = kesp::ui::viewer::MaskPathBoundingQuad(
        *MakePath({{{0, 0}, {}, {10, 40}, false}, {{100, 0}, {-10, 40}, {}, false}}, false), 0);
    ASSERT_EQ(bulge.corners.size(), 4u);
    EXPECT_NEAR(bulge.corners[0].x, 0.0f, 1e-3f);
    EXPECT_NEAR(bulge.corners[2].x, 100.0f, 1e-3f);
    // The x limits are the path's own end points and are held to 0.001. The peak in y is checked
    // more loosely: anything from 29.49 to 30.51 passes.
    EXPECT_NEAR(bulge.corners[0].y, 0.0f, 0.51f);
    EXPECT_NEAR(bulge.corners[2].y, 30.0f, 0.51f);
}

TEST(MaskCurveTest, ToleranceFollowsTheZoomWithinItsRange)
{
    struct Row {
        double zoom;
        float tolerance;
    };
    // The expected value is 1 / zoom held between 0.5 and 10. Zoom 0.05 would give 20 and is cut
    // to 10, 0.2 gives 5, and 4 would give 0.25 and is raised to 0.5. Zoom 0 must give the upper
    // limit.
    for (const Row& row : {Row{0.05, 10}, Row{0.1, 10}, Row{0.2, 5}, Row{1, 1}, Row{1.5, 1 / 1.5f}, Row{2, 0.5f},
                           Row{4, 0.5f}, Row{0, 10}})
        EXPECT_FLOAT_EQ(kesp::ui::viewer::MaskCurveTolerance(row.zoom), row.tolerance) << row.zoom;
}

// A segment read through the references kept from its first read always equals a fresh read
// by name, through every change of values, keyframes, linear flags or property sets; names are
// looked up again only after some manager's set of properties changed.
TEST(MaskCurveTest, AKeptSegmentReadingEqualsAFreshOneThroughEveryChange)
{
    using kesp::ui::viewer::BezierSegmentReading;
    // One change to the points and what the next reading should cost. The steps run in order on
    // the same two points and their effects add up, so moving or removing one alters the state the
    // later ones start from.
    struct Step {
        const char* what;
        std::function<void(PathPoint& a, PathPoint& b)> change;
        bool looksUpAgain;
        kesp::ledra::TimeMs time = 0;
    };
    const std::vector<Step> steps = {
        {"nothing", [](PathPoint&, PathPoint&) {}, false},
        {"another time", [](PathPoint&, PathPoint&) {}, false, 400},
        {"B's position",
         [](PathPoint&, PathPoint& b) {
             b.Properties()->SetStaticValue("position", PropertyValue(Point{50, 5}));
         },
         false},
        {"A's right handle",
         [](PathPoint& a, PathPoint&) {
             a.Properties()->SetStaticValue("rightHandle", PropertyValue(Vector{0, 9}));
         },
         false},
        {"A's right handle equal to B's left: straight",
         [](PathPoint& a, PathPoint& b) {
             a.Properties()->SetStaticValue("rightHandle", b.Properties()->StaticValue("leftHandle"));
         },
         false},
        {"A made linear", [](PathPoint& a, PathPoint&) { a.SetLinear(true); }, false},
        {"keyframes on B's left handle through its list",
         [](PathPoint&, PathPoint& b) {
             // The list is changed through a reference, past the property manager's own setters.
             // Its values must still show up in the next reading, without a new look-up.
             auto& list = b.Properties()->KeyFrames("leftHandle");
             list.Set(0, PropertyValue(Vector{-4, 0}));
             list.Set(1000, PropertyValue(Vector{-14, 20}));
         },
         false},
        {"animated, halfway", [](PathPoint&, PathPoint&) {}, false, 500},
        {"the keyframes cleared through the list",
         [](PathPoint&, PathPoint& b) { b.Properties()->KeyFrames("leftHandle").Clear(); }, false, 500},
        {"a property made on another manager",
         [](PathPoint&, PathPoint&) { PathPoint::Create(1.0f, 1.0f, qvtl::QvID::Null()); }, true},
        {"B's properties replaced by a copy of A's",
         [](PathPoint& a, PathPoint& b) { b.Properties()->TakeCopyOf(*a.Properties(), 0); }, true},
        {"A's position redefined in place",
         [](PathPoint& a, PathPoint&) {
             // Creating a property under an existing name counts as a change of the set, unlike
             // writing a value to it, so the kept references have to be renewed.
             a.Properties()->CreateProperty("position", PropertyValue(Point{7, 8}));
         },
         true},
    };
    const auto path = MakePath({{{0, 0}, {}, {3, 4}, false}, {{40, 0}, {-3, 4}, {}, false}}, false);
    // Plain references into the path's points; the path stays in scope for the whole test and
    // keeps them valid.
    PathPoint& a = *path->Points()[0];
    PathPoint& b = *path->Points()[1];
    BezierSegmentReading reading;
    bool straight = true;
    reading.Read(a, b, 0, straight);
    // The first reading counts as one look-up for both points together, not one per property. The
    // loop relies on this when it expects a rise of at most 1.
    ASSERT_EQ(reading.LookUps(), 1u);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const std::size_t before = reading.LookUps();
        step.change(a, b);
        const BezierSegment kept = reading.Read(a, b, step.time, straight);
        EXPECT_EQ(reading.LookUps(), before + (step.looksUpAgain ? 1 : 0));
        // Starts as the opposite of the kept result, so the comparison below fails unless the
        // fresh read really sets the flag.
        bool freshStraight = !straight;
        const BezierSegment fresh = BezierSegment::Between(a, b, step.time, freshStraight);
        EXPECT_EQ(straight, freshStraight);
        for (const auto& [p, q] :
             {std::pair{kept.p0, fresh.p0}, {kept.p1, fresh.p1}, {kept.p2, fresh.p2}, {kept.p3, fresh.p3}}) {
            EXPECT_EQ(p.x, q.x);
            EXPECT_EQ(p.y, q.y);
        }
    }
    // A property gone is reported as a read by name reports it, and read again once it is back.
    b.Properties()->RemoveProperty("leftHandle");
    EXPECT_THROW(reading.Read(a, b, 0, straight), std::invalid_argument);
    b.Properties()->CreateProperty("leftHandle", PropertyValue(Vector{-1, 1}));
    // Read back instead of written as a constant, because the earlier steps moved B and then
    // replaced its properties.
    const float bx = boost::get<Point>(b.Properties()->StaticValue("position")).x;
    EXPECT_EQ(reading.Read(a, b, 0, straight).p2.x, bx - 1.0f);
}
