// The five mask shapes made from a drag: their points and tangents, the mapping of viewport
// pixels onto the mask's plane, the messages of a point-count change and the centred origin.

#include "../ControlFixture.h"

#include "common/DataType.h"
#include "common/InsertMsg.h"
#include "common/PropertyChangeMsg.h"
#include "common/RemoveMsg.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "viewer/masks/MaskShapeGenerator.h"
#include "viewer/tools/MaskToolModeHelper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace kesp::ui::viewer;
namespace ledra = kesp::ledra;
namespace common = kesp::ui::common;
using Point2 = qvtl::matl::QvPoint<2, float>;
using Point3 = qvtl::matl::QvPoint<3, float>;
using Vector2 = qvtl::matl::QvVector<2, float>;
using Matrix = qvtl::matl::QvMatrix<4, 4, float>;

namespace {

/// Every insert, remove and property message the model sends, in order.
class MessageLog : public common::CommonModel::Observer {
public:
    // Observation starts here, so messages sent while the fixture was built are not logged. The
    // destructor detaches again, which matters because a log is local to a test while the model
    // belongs to the fixture.
    explicit MessageLog(const std::shared_ptr<common::CommonModel>& model) { SetObservedModel(model); }
    ~MessageLog() override { Detach(); }
    // Messages of other types are dropped. The three kinds share one list, so their relative order
    // can be checked across kinds.
    void OnMessage(const common::Message& message) override
    {
        if (const auto* m = dynamic_cast<const common::InsertMsg*>(&message))
            entries.push_back({"insert", m->id, m->index, ""});
        else if (const auto* r = dynamic_cast<const common::RemoveMsg*>(&message))
            entries.push_back({"remove", r->id, r->index, ""});
        else if (const auto* p = dynamic_cast<const common::PropertyChangeMsg*>(&message))
            entries.push_back({"property", p->id, 0, p->property});
    }
    // The index is meaningful for inserts and removes only and is 0 for property entries; the
    // property name is empty except for those.
    struct Entry {
        std::string kind;
        qvtl::QvID id;
        uint64_t index;
        std::string property;
    };
    // Tests clear this just before the call under test, so that the entries can be indexed from 0.
    std::vector<Entry> entries;
};

// Puts one empty mask on a layer of a real model and lets each test run generators against it. All
// generators from Make write to this same mask, so a later Generate works on the points an earlier
// one left behind.
class MaskShapeGeneratorTest : public zdtest::ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        BuildLayers(1);
        mask = ledra::Mask::Create(layers[0]->ID(), L"Shape");
        layers[0]->Masks().PushBack(mask);
        // A copy of the shared defaults is taken before the test can change them. TearDown writes
        // it back, so values set in one test do not reach generators built in the next.
        defaults = MaskShapeDefaults::Shared();
    }
    void TearDown() override { MaskShapeDefaults::Shared() = defaults; }

    /// A drag in mask space over the box (x, y)-(x + w, y + h) from `press` to `current`.
    static MaskShapeDrag Fitted(float x, float y, float w, float h, Point2 press, Point2 current, int modifiers = 0)
    {
        MaskShapeDrag drag;
        drag.inObjectSpace = 1;
        drag.pressPoint = press;
        drag.currentPoint = current;
        drag.corners[0] = {x, y};
        drag.corners[1] = {x + w, y};
        drag.corners[2] = {x + w, y + h};
        drag.corners[3] = {x, y + h};
        drag.modifiers = modifiers;
        return drag;
    }
    // Leaves Generate to the caller, so that Params can be changed first.
    template <typename G>
    std::shared_ptr<G> Make(const MaskShapeDrag& drag)
    {
        auto generator = std::make_shared<G>(proxy);
        generator->SetMask(mask);
        generator->Drag() = drag;
        return generator;
    }
    // Returns a fresh snapshot of the path on each call, so the result follows a change in the
    // point count, while a vector kept from before still holds the old points.
    std::vector<std::shared_ptr<ledra::PathPoint>> Points() const
    {
        return {mask->Path()->Points().begin(), mask->Path()->Points().end()};
    }
    Point2 Position(int i) const
    {
        return boost::get<Point2>(Points()[static_cast<std::size_t>(i)]->Properties()->StaticValue("position"));
    }
    // Evaluated at frame 0 rather than read as a static value, unlike Position.
    Vector2 Handle(int i, const char* key) const
    {
        return Vector2ValueAtTime(*Points()[static_cast<std::size_t>(i)]->Properties(), key, 0);
    }

    std::shared_ptr<ledra::Mask> mask;
    MaskShapeDefaults defaults;
};

void ExpectNear(Point2 a, Point2 b, float tolerance, const std::string& what)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
}

TEST_F(MaskShapeGeneratorTest, RectangleAndEllipseFollowTheBox)
{
    // Press and current point are both zero, so the result can come only from the four corners.
    auto rectangle = Make<MaskRectangleShapeGenerator>(Fitted(10, 20, 100, 50, {0, 0}, {0, 0}));
    ASSERT_TRUE(rectangle->Generate());
    ASSERT_EQ(Points().size(), 4u);
    EXPECT_TRUE(mask->Path()->IsClosed());
    // c0, c3, c2, c1.
    const Point2 rectangleExpected[4] = {{10, 20}, {10, 70}, {110, 70}, {110, 20}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Position(i), rectangleExpected[i]) << i;

    // The mask already has four points from the rectangle, so the count stays the same and the
    // ellipse has to overwrite both their positions and their tangents.
    auto ellipse = Make<MaskEllipseShapeGenerator>(Fitted(10, 20, 100, 50, {0, 0}, {0, 0}));
    ASSERT_TRUE(ellipse->Generate());
    // (4 / 3)(sqrt 2 - 1) of the half width (50) and half height (25).
    const float c = 0.552285f * 50.0f, h = 0.552285f * 25.0f;
    // The points run from the top middle over the right, bottom and left middles. The left handle
    // looks back along that path, so at the top it is (-c, 0), and the right handle is its exact
    // opposite.
    const struct {
        Point2 position;
        Vector2 left;
    } rows[4] = {{{60, 20}, {-c, 0}}, {{110, 45}, {0, -h}}, {{60, 70}, {c, 0}}, {{10, 45}, {0, h}}};
    for (int i = 0; i < 4; ++i) {
        ExpectNear(Position(i), rows[i].position, 1e-4f, "ellipse point " + std::to_string(i));
        EXPECT_NEAR(Handle(i, "leftHandle").x, rows[i].left.x, 1e-3f) << i;
        EXPECT_NEAR(Handle(i, "leftHandle").y, rows[i].left.y, 1e-3f) << i;
        EXPECT_NEAR(Handle(i, "rightHandle").x, -rows[i].left.x, 1e-3f) << i;
        EXPECT_NEAR(Handle(i, "rightHandle").y, -rows[i].left.y, 1e-3f) << i;
        EXPECT_FALSE(Points()[static_cast<std::size_t>(i)]->IsLinear());
    }
}

TEST_F(MaskShapeGeneratorTest, APointCountChangeReplacesEveryPointAnnounced)
{
    MessageLog log(model);
    // The press point is the centre and the pointer gives the radius, here 10. With the default
    // settings this makes five points.
    auto polygon = Make<MaskPolygonShapeGenerator>(Fitted(0, 0, 0, 0, {0, 0}, {10, 0}));
    ASSERT_TRUE(polygon->Generate());
    ASSERT_EQ(Points().size(), 5u);
    std::vector<qvtl::QvID> before;
    for (const auto& point : Points())
        before.push_back(point->ID());
    log.entries.clear();
    polygon->Params().points = 6;
    ASSERT_TRUE(polygon->Generate());
    ASSERT_EQ(Points().size(), 6u);
    EXPECT_TRUE(mask->Path()->IsClosed());
    // Five removes and six inserts make the minimum of 11. More entries may follow, so the test
    // does not ask for an exact size, but it must have 11 before indexing them.
    ASSERT_GE(log.entries.size(), 11u);
    // Entry 0 removes index 4 and entry 4 removes index 0. Going from the end keeps every
    // announced index valid, since no remaining point shifts down.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(log.entries[static_cast<std::size_t>(i)].kind, "remove") << i;
        EXPECT_EQ(log.entries[static_cast<std::size_t>(i)].index, static_cast<uint64_t>(4 - i)) << "last first";
        EXPECT_EQ(log.entries[static_cast<std::size_t>(i)].id, before[static_cast<std::size_t>(4 - i)]);
    }
    for (int i = 0; i < 6; ++i) {
        // The inserts start at entry 5, directly after the five removes, and run forward: entry 5
        // announces index 0 and entry 10 announces index 5.
        const auto& entry = log.entries[static_cast<std::size_t>(5 + i)];
        EXPECT_EQ(entry.kind, "insert") << i;
        EXPECT_EQ(entry.index, static_cast<uint64_t>(i));
        EXPECT_EQ(entry.id, Points()[static_cast<std::size_t>(i)]->ID());
        EXPECT_EQ(std::count(before.begin(), before.end(), entry.id), 0) << "a new point";
    }
    // The same count keeps the points.
    const auto kept = Points()[0]->ID();
    // With six points already there, the second run reuses the point objects, so their identifiers
    // stay valid.
    ASSERT_TRUE(polygon->Generate());
    EXPECT_EQ(Points()[0]->ID(), kept);

    // A mask that belongs to nothing yet is rebuilt silently.
    auto loose = ledra::Mask::Create(qvtl::QvID::Null(), L"Loose");
    auto quiet = std::make_shared<MaskPolygonShapeGenerator>(proxy);
    quiet->SetMask(loose);
    quiet->Drag() = Fitted(0, 0, 0, 0, {0, 0}, {10, 0});
    log.entries.clear();
    ASSERT_TRUE(quiet->Generate());
    quiet->Params().points = 7;
    ASSERT_TRUE(quiet->Generate());
    EXPECT_EQ(loose->Path()->Points().Count(), 7u);
    // Only inserts and removes are ruled out; property messages are left open.
    for (const auto& entry : log.entries) {
        EXPECT_NE(entry.kind, "insert");
        EXPECT_NE(entry.kind, "remove");
    }
}

TEST_F(MaskShapeGeneratorTest, PolygonAnglesRadiusAndRoundness)
{
    struct Row {
        const char* what;
        Point2 current;
        int modifiers;
        int roundness;
        Point2 first;
    };
    // The pointer at (30, 40) lies 50 from the centre. With Shift the radius stays 50 and only the
    // direction changes, and since y grows downwards, straight up is (0, -50).
    const Row rows[] = {
        {"the first vertex under the pointer", {30, 40}, 0, 0, {30, 40}},
        {"Shift puts it straight up", {30, 40}, 0x02000000, 0, {0, -50}},
        {"radius 0 puts every point at the centre", {0, 0}, 0, 0, {0, 0}},
        {"round", {30, 40}, 0, 20, {30, 40}},
        {"negative roundness", {30, 40}, 0, -20, {30, 40}},
    };
    for (const Row& row : rows) {
        auto polygon = Make<MaskPolygonShapeGenerator>(Fitted(0, 0, 0, 0, {0, 0}, row.current, row.modifiers));
        polygon->Params().roundness = row.roundness;
        ASSERT_TRUE(polygon->Generate()) << row.what;
        ASSERT_EQ(Points().size(), 5u);
        ExpectNear(Position(0), row.first, 1e-3f, row.what);
        // Valid because each row presses at the origin, which makes a point's distance from the
        // origin its distance from the centre.
        const float r = std::hypot(row.current.x, row.current.y);
        for (int i = 0; i < 5; ++i) {
            const Point2 p = Position(i);
            EXPECT_NEAR(std::hypot(p.x, p.y), r, 1e-3f) << row.what << " " << i;
            const Vector2 left = Handle(i, "leftHandle");
            const Vector2 right = Handle(i, "rightHandle");
            EXPECT_EQ(Points()[static_cast<std::size_t>(i)]->IsLinear(), row.roundness == 0) << row.what;
            // The radius turned a quarter turn, scaled by roundness / 2 / 100 / points x 3.
            const float u = row.roundness * 0.5f / 100.0f / 5.0f * 3.0f;
            EXPECT_NEAR(left.x, p.y * u, 1e-3f) << row.what;
            EXPECT_NEAR(left.y, -p.x * u, 1e-3f) << row.what;
            EXPECT_NEAR(right.x, -p.y * u, 1e-3f) << row.what;
            EXPECT_NEAR(right.y, p.x * u, 1e-3f) << row.what;
        }
        // Consecutive vertices a fifth of a turn apart.
        const Point2 a = Position(0), b = Position(1);
        // At radius 0 the vertices coincide and have no angle. In the other rows the first two
        // vertices do not straddle the jump of atan2 at half a turn, so a plain difference is
        // enough.
        if (r > 0.0f) {
            EXPECT_NEAR(std::atan2(b.y, b.x) - std::atan2(a.y, a.x), 2.0 * M_PI / 5.0, 1e-3) << row.what;
        }
    }
    // Negative roundness reverses the handles of the positive one.
    auto plus = Make<MaskPolygonShapeGenerator>(Fitted(0, 0, 0, 0, {0, 0}, {30, 40}));
    plus->Params().roundness = 20;
    plus->Generate();
    // Copied before the second run, because that run keeps the five points and rewrites their
    // handles in place.
    const Vector2 forward = Handle(2, "rightHandle");
    plus->Params().roundness = -20;
    plus->Generate();
    EXPECT_NEAR(Handle(2, "rightHandle").x, -forward.x, 1e-4f);
    EXPECT_NEAR(Handle(2, "rightHandle").y, -forward.y, 1e-4f);
}

TEST_F(MaskShapeGeneratorTest, StarRatioPlacesTheInnerPoints)
{
    struct Row {
        int ratio;
        float inner;
    };
    // The drag from (5, 5) to (55, 5) gives an outer radius of 50, and the ratio is a percentage
    // of it: 50 puts the inner points at 25, and 0 puts them on the centre.
    for (const Row row : {Row{0, 0.0f}, Row{50, 25.0f}, Row{100, 50.0f}}) {
        auto star = Make<MaskStarShapeGenerator>(Fitted(0, 0, 0, 0, {5, 5}, {55, 5}));
        star->Params().ratio = row.ratio;
        ASSERT_TRUE(star->Generate());
        ASSERT_EQ(Points().size(), 10u);
        for (int i = 0; i < 10; ++i) {
            const Point2 p = Position(i);
            // Even indices are the outer tips and odd ones the inner points, which is why five
            // tips give ten points.
            const float expected = i % 2 == 0 ? 50.0f : row.inner;
            EXPECT_NEAR(std::hypot(p.x - 5, p.y - 5), expected, 1e-3f) << row.ratio << " point " << i;
            // A regular 2n-gon at ratio 100: a tenth of a turn between neighbours.
            const float angle = std::atan2(p.y - 5, p.x - 5);
            // Inner points at ratio 0 sit on the centre and have no direction to compare.
            if (expected > 0.0f) {
                // Angles are brought into the range of atan2: point 7 at 252 degrees becomes -108.
                // The difference is reduced once more below, because point 5 lies at half a turn,
                // where rounding can flip the sign.
                const double want = std::remainder(i * 2.0 * M_PI / 10.0, 2.0 * M_PI);
                EXPECT_NEAR(std::remainder(angle - want, 2.0 * M_PI), 0.0, 1e-3) << i;
            }
            EXPECT_TRUE(Points()[static_cast<std::size_t>(i)]->IsLinear());
        }
    }
    // Outer and inner points take their own roundness; u divides by the star's point count.
    auto star = Make<MaskStarShapeGenerator>(Fitted(0, 0, 0, 0, {0, 0}, {50, 0}));
    star->Params().outerRoundness = 10;
    star->Params().innerRoundness = 0;
    ASSERT_TRUE(star->Generate());
    EXPECT_FALSE(Points()[0]->IsLinear());
    EXPECT_TRUE(Points()[1]->IsLinear());
    // Point 0 lies at (50, 0), so its quarter-turned handle points along y. With u = 0.03 that
    // gives 1.5; dividing by the ten path points instead of the five tips would give half of it.
    EXPECT_NEAR(Handle(0, "rightHandle").y, 50.0f * (10 * 0.5f / 100.0f / 5.0f * 3.0f), 1e-4f);
}

TEST_F(MaskShapeGeneratorTest, RoundedRectangleRadius)
{
    const Point2 c0{0, 0}, c1{100, 0}, c2{100, 40}, c3{0, 40};
    auto rounded = Make<MaskRoundedRectShapeGenerator>(Fitted(0, 0, 100, 40, {0, 0}, {0, 0}));
    EXPECT_EQ(rounded->Params().radius, 25);
    // Half the short side (20) caps the radius of 25.
    ASSERT_TRUE(rounded->Generate());
    ASSERT_EQ(Points().size(), 8u);
    // Unlike the plain rectangle, the rounded one starts along the top edge: point 0 is (20, 0)
    // and point 2 is already on the right side. With the radius capped at half of 40, the two
    // points of that side meet at (100, 20).
    ExpectNear(Position(0), {20, 0}, 1e-4f, "c0 + v");
    ExpectNear(Position(2), {100, 20}, 1e-4f, "c1 + (0, v)");
    ExpectNear(Position(3), {100, 20}, 1e-4f, "the short side's points coincide");
    // About 11.05, the handle length for a quarter circle of radius 20. It points from (20, 0)
    // back towards the corner, while the handle along the straight edge stays zero.
    const float p = 20.0f * 4.0f * 0.41421356f / 3.0f;
    EXPECT_NEAR(Handle(0, "leftHandle").x, -p, 1e-3f);
    EXPECT_EQ(Handle(0, "rightHandle"), (Vector2{0, 0}));

    // A radius of zero falls back to the four-point rectangle, including its order c0, c3, c2, c1,
    // so the path runs the other way round than with a radius.
    rounded->Params().radius = 0;
    ASSERT_TRUE(rounded->Generate());
    ASSERT_EQ(Points().size(), 4u);
    EXPECT_EQ(Position(0), c0);
    EXPECT_EQ(Position(1), c3);
    EXPECT_EQ(Position(2), c2);
    EXPECT_EQ(Position(3), c1);

    // A negative radius is not treated like zero: the eight points remain, but the offset and the
    // handles are zero.
    rounded->Params().radius = -5;
    ASSERT_TRUE(rounded->Generate());
    ASSERT_EQ(Points().size(), 8u);
    for (int i = 0; i < 8; i += 2) {
        // Pairs 7-0, 1-2, 3-4, 5-6 meet at the corners with zero handles.
        EXPECT_EQ(Position((i + 7) % 8), Position(i)) << i;
        EXPECT_EQ(Handle(i, "leftHandle"), (Vector2{0, 0}));
    }
}

TEST_F(MaskShapeGeneratorTest, TheZoomScalesADraggedRadiusNotAFittedOne)
{
    proxy->ActiveViewState().zoom = 2.0;
    // Fitted: 25 mask units whatever the zoom.
    auto fitted = Make<MaskRoundedRectShapeGenerator>(Fitted(0, 0, 400, 400, {0, 0}, {0, 0}));
    ASSERT_TRUE(fitted->Generate());
    ExpectNear(Position(0), {25, 0}, 1e-4f, "fitted");

    // Dragged: 25 pixels at zoom 2 are 50 view pixels, which map back to 25 units on the plane.
    Matrix target;
    auto dragged = std::make_shared<MaskRoundedRectShapeGenerator>(proxy);
    dragged->SetMask(mask);
    // A dragged shape needs Initialize first, since its corners are viewport pixels and have to be
    // mapped onto the mask's plane. The first argument is false, so this runs without a camera.
    ASSERT_TRUE(dragged->Initialize(false, target, 0, 0));
    MaskShapeDrag drag;
    drag.corners[0] = {100, 100};
    drag.corners[1] = {500, 100};
    drag.corners[2] = {500, 500};
    drag.corners[3] = {100, 500};
    dragged->Drag() = drag;
    ASSERT_TRUE(dragged->Generate());
    const Point2 a = Position(7), b = Position(0);
    // Point 7 is c0 + (0, v), point 0 is c0 + (v, 0): both v from the corner.
    Point2 corner{0, 0};
    // UnprojectPoint converts its argument in place, so from here on the corner is in mask units
    // like the two points. Comparing distances from it keeps the check independent of where the
    // view places the origin.
    ASSERT_TRUE(dragged->UnprojectPoint(corner = Point2{100, 100}));
    EXPECT_NEAR(std::hypot(b.x - corner.x, b.y - corner.y), 25.0f, 0.05f);
    EXPECT_NEAR(std::hypot(a.x - corner.x, a.y - corner.y), 25.0f, 0.05f);
}

TEST_F(MaskShapeGeneratorTest, LastUsedValuesAreSharedByNewGenerators)
{
    // Set before any generator is built, because the constructors pick the values up. The star
    // still has five points, so its count does not follow the polygon's 8.
    MaskShapeDefaults::Shared().polygonPoints = 8;
    MaskShapeDefaults::Shared().starRatio = 30;
    MaskShapeDefaults::Shared().roundedRectRadius = 12;
    EXPECT_EQ(MaskPolygonShapeGenerator(proxy).Params().points, 8);
    EXPECT_EQ(MaskStarShapeGenerator(proxy).Params().ratio, 30);
    EXPECT_EQ(MaskStarShapeGenerator(proxy).Params().points, 5);
    EXPECT_EQ(MaskRoundedRectShapeGenerator(proxy).Params().radius, 12);
}

TEST_F(MaskShapeGeneratorTest, CenterOriginSetsAnchorThenPosition)
{
    MessageLog log(model);
    auto rectangle = std::make_shared<MaskRectangleShapeGenerator>(proxy);
    rectangle->SetMask(mask);
    ASSERT_TRUE(rectangle->Initialize(false, Matrix(), 0, 0));
    // Only two opposite corners are filled in, which is enough here: their midpoint is (200, 150).
    MaskShapeDrag drag;
    drag.corners[0] = {100, 100};
    drag.corners[2] = {300, 200};
    rectangle->Drag() = drag;
    log.entries.clear();
    ASSERT_TRUE(rectangle->CenterOrigin());
    // Exactly two messages, anchor before position, both for the mask itself.
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[0].property, "anchorPoint");
    EXPECT_EQ(log.entries[1].property, "position");
    EXPECT_EQ(log.entries[0].id, mask->ID());
    // The expected value is the pixel midpoint mapped onto the plane. It is compared exactly, and
    // anchor and position must receive the same point.
    Point2 centre{200, 150};
    ASSERT_TRUE(rectangle->UnprojectPoint(centre));
    EXPECT_EQ(boost::get<Point2>(mask->Properties()->StaticValue("anchorPoint")), centre);
    EXPECT_EQ(boost::get<Point2>(mask->Properties()->StaticValue("position")), centre);

    // With a camera in a view that casts no ray, nothing is mapped and nothing changes.
    proxy->ActiveViewState().viewType = 0;
    auto star = std::make_shared<MaskStarShapeGenerator>(proxy);
    star->SetMask(mask);
    ASSERT_TRUE(star->Initialize(true, Matrix(), 200, 100));
    // Makes sure that a camera exists, so the refusal below comes from the view type and not from
    // a missing camera.
    ASSERT_TRUE(star->Camera());
    log.entries.clear();
    EXPECT_FALSE(star->CenterOrigin());
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(boost::get<Point2>(mask->Properties()->StaticValue("position")), centre);
}

// The mapping of viewport pixels -----------------------------------------------------------------

TEST(MaskShapeMappingTest, IntersectRayPlaneCases)
{
    const Point3 origin{0, 0, 0}, up{0, 0, 1};
    struct Row {
        const char* what;
        Point3 p0, p1;
        int result;
        Point3 hit;
    };
    // The second point only gives a direction and does not end the ray: from (0, 0, 2) through (1,
    // 0, 1) the hit is two steps away at (2, 0, 0). Result 1 is a single hit, 4 a start point
    // already on the plane, which is returned unchanged, and 0 no hit. The height 0.0005 still
    // counts as on the plane.
    const Row rows[] = {
        {"a ray through the plane", {1, 2, 5}, {1, 2, 4}, 1, {1, 2, 0}},
        {"an oblique ray", {0, 0, 2}, {1, 0, 1}, 1, {2, 0, 0}},
        {"a ray in the plane", {3, 0, 0}, {4, 0, 0}, 4, {3, 0, 0}},
        {"a parallel ray off the plane", {0, 0, 1}, {1, 0, 1}, 0, {0, 0, 0}},
        {"no direction, on the plane", {2, 2, 0.0005f}, {2, 2, 0.0005f}, 4, {2, 2, 0.0005f}},
        {"no direction, off the plane", {2, 2, 1}, {2, 2, 1}, 0, {0, 0, 0}},
    };
    for (const Row& row : rows) {
        Point3 hit{0, 0, 0};
        EXPECT_EQ(IntersectRayPlane(row.p0, row.p1, origin, up, hit), row.result) << row.what;
        // With result 0 there is no hit to compare, so the zeros in those rows are not checked.
        if (row.result != 0) {
            EXPECT_NEAR(hit.x, row.hit.x, 1e-5f) << row.what;
            EXPECT_NEAR(hit.y, row.hit.y, 1e-5f) << row.what;
            EXPECT_NEAR(hit.z, row.hit.z, 1e-5f) << row.what;
        }
    }
}

TEST(MaskShapeMappingTest, FlatTargetsMapThroughBothInversesInEveryView)
{
    // World to device pixels: scale 2, then a shift; the target's plane sits at (10, 20).
    Matrix view;
    view(0, 0) = 2.0f;
    view(1, 1) = 2.0f;
    view(0, 3) = 5.0f;
    view(1, 3) = 7.0f;
    Matrix object;
    object(0, 3) = 10.0f;
    object(1, 3) = 20.0f;
    const int size[2] = {400, 300};
    // Without a camera no ray is cast, so the view type must make no difference. Types 0 and 9,
    // which are refused when a camera is present, work here too.
    for (int viewType = 0; viewType <= 9; ++viewType) {
        Point2 result;
        ASSERT_TRUE(ViewportToObjectPoint(viewType, {45, 60}, size, 1.5, nullptr, object, view, result)) << viewType;
        // y' = 300 x 1.5 - 60 = 390; x = (45 - 5) / 2 - 10, y = (390 - 7) / 2 - 20.
        EXPECT_NEAR(result.x, 10.0f, 1e-4f) << viewType;
        EXPECT_NEAR(result.y, 171.5f, 1e-4f) << viewType;
    }
    // The top row maps through y' = height x ratio.
    Point2 top;
    ASSERT_TRUE(ViewportToObjectPoint(1, {5, 0}, size, 2.0, nullptr, Matrix(), Matrix(), top));
    EXPECT_EQ(top, (Point2{5, 600}));
    // A target scaled to nothing has no plane: no point, rather than non-finite values.
    Matrix flattened;
    // A zero scale in x makes the matrix singular, so it has no inverse to map through.
    flattened(0, 0) = 0.0f;
    Point2 none{1, 1};
    EXPECT_FALSE(ViewportToObjectPoint(1, {5, 5}, size, 1.0, nullptr, flattened, view, none));
}

TEST_F(MaskShapeGeneratorTest, WithACameraRaysMeetTheFrontOfThePlaneOnly)
{
    auto generator = std::make_shared<MaskRectangleShapeGenerator>(proxy);
    generator->SetMask(mask);
    // Set before Initialize, as the camera is created for the active view.
    proxy->ActiveViewState().viewType = 1;
    ASSERT_TRUE(generator->Initialize(true, Matrix(), 0, 0));
    const auto camera = generator->Camera();
    ASSERT_TRUE(camera);
    const int size[2] = {proxy->WidgetWidth(), proxy->WidgetHeight()};
    const Matrix& vp = generator->ViewProjection();
    // The plane z = 0 facing the camera: a pixel maps, and back through the matrix to that pixel.
    Point2 hit;
    ASSERT_TRUE(ViewportToObjectPoint(1, {400, 300}, size, 1.0, camera, Matrix(), vp, hit));
    // The round trip checks the result without repeating the ray arithmetic. The matrix yields y
    // counted from the bottom, hence the widget height of 600 minus the row.
    const Point3 back = vp.TransformPoint(Point3{hit.x, hit.y, 0.0f});
    EXPECT_NEAR(back.x, 400.0f, 0.05f);
    EXPECT_NEAR(back.y, 600.0f - 300.0f, 0.05f);
    // View 0 and views above 8 cast no ray.
    for (const int viewType : {0, 9})
        EXPECT_FALSE(ViewportToObjectPoint(viewType, {400, 300}, size, 1.0, camera, Matrix(), vp, hit)) << viewType;
    // The same plane turned round (its normal away from the camera) is seen from behind.
    Matrix flipped;
    // Negating x and z is a half turn about the y axis. The plane stays at z = 0 and the ray still
    // meets it, so only the direction of the normal can cause the refusal.
    flipped(0, 0) = -1.0f;
    flipped(2, 2) = -1.0f;
    EXPECT_FALSE(ViewportToObjectPoint(1, {400, 300}, size, 1.0, camera, flipped, vp, hit));
}

TEST(MaskShapeMappingTest, NormalMatrixIsTheInverseTranspose)
{
    Matrix m;
    m(0, 0) = 2.0f;
    m(1, 1) = 4.0f;
    // The shear makes the test decisive: for a purely diagonal matrix the inverse and its
    // transpose are the same. Here n(1, 0) must be -0.125 and n(0, 1) must be 0.
    m(0, 1) = 1.0f;
    m(0, 3) = 9.0f;
    const Matrix n = NormalMatrix(m);
    // n^T x m = identity on the 3 x 3 block; no translation.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Indexing n as (k, r) multiplies by its transpose. For r = 0 and c = 1 the sum is 0.5
            // x 1 - 0.125 x 4 = 0.
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k)
                sum += n(k, r) * m(k, c);
            EXPECT_NEAR(sum, r == c ? 1.0f : 0.0f, 1e-6f) << r << c;
        }
    // The translation of 9 in the source must not carry over, since a normal is a direction.
    EXPECT_EQ(n(0, 3), 0.0f);
    EXPECT_EQ(n(3, 3), 1.0f);
}

} // namespace
