/*
 * Checks where shapes are placed at a given time by sending points through the matrix they return.
 * The origin shows the movement alone; a point one unit along x also shows scale and rotation.
 * Emitter and deflector shapes get null for both pointer arguments, so the expected results follow
 * from the shape's own properties alone.
 */
#include "PyxaTestObjects.h"

#include <gtest/gtest.h>

using namespace pyxatest;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

// Single-precision matrix products of values below 1000 stay well within this.
constexpr float kTolerance = 1e-3f;

void ExpectPoint(const Point3& actual, float x, float y, float z)
{
    EXPECT_NEAR(actual.x, x, kTolerance);
    EXPECT_NEAR(actual.y, y, kTolerance);
    EXPECT_NEAR(actual.z, z, kTolerance);
}

TEST(ShapeTransformationTest, APlacedShapeMovesScalesAndTurnsAtTheTimeAsked)
{
    auto shape = EmitterShape::Create(EmitterShapeCube);
    auto& properties = *shape->Properties();
    // Scale is in percent, so 200 doubles x and 100 leaves y and z as they are.
    properties.SetStaticValue("scale", kesp::ledra::Scale3D(200.0, 100.0, 100.0));
    properties.SetStaticValue("rotationZ", 90.0f);
    properties.KeyFrames("position").Add(kesp::ledra::KeyFrame::Create(0, Point3{0, 0, 0}, 1));
    properties.KeyFrames("position").Add(kesp::ledra::KeyFrame::Create(1000, Point3{100, 200, 300}, 1));

    // The point (1, 0, 0) goes to (2, 0, 0) by scaling, to (0, -2, 0) by turning and to (100, 198,
    // 300) by moving. Any other order of the steps gives another point.
    const auto at1000 = shape->TransformationAtTime(nullptr, nullptr, 1000.0, true);
    ExpectPoint(at1000.TransformPoint(Point3{}), 100, 200, 300);
    // x is doubled first, then turned a quarter clockwise about z onto -y.
    ExpectPoint(at1000.TransformPoint(Point3{1, 0, 0}), 100, 198, 300);
    // The same shape asked for an earlier time must return to its first key frame.
    ExpectPoint(shape->TransformationAtTime(nullptr, nullptr, 0.0, true).TransformPoint(Point3{}), 0, 0, 0);
}

TEST(ShapeTransformationTest, ShapesWithoutAPlacementAreWhereTheirLayerIs)
{
    auto layerShape = EmitterShape::Create(EmitterShapeLayer);
    ExpectPoint(layerShape->TransformationAtTime(nullptr, nullptr, 0.0, true).TransformPoint(Point3{5, 6, 7}), 5, 6, 7);
    auto layerDeflector = DeflectorShape::Create(DeflectorShapeLayer);
    ExpectPoint(layerDeflector->TransformationAtTime(nullptr, nullptr, 0.0).TransformPoint(Point3{5, 6, 7}), 5, 6, 7);
}

TEST(ShapeTransformationTest, AGlobalForceIsPlacedAtItsCentre)
{
    auto global = ForceShape::Create(ForceShapeGlobal);
    // A global force keeps its place in "center", a cuboid in "position"; both must end up as the
    // matrix's movement.
    global->Properties()->SetStaticValue("center", Point3{1, 2, 3});
    ExpectPoint(global->TransformationAtTime(0.0).TransformPoint(Point3{}), 1, 2, 3);
    auto cuboid = ForceShape::Create(ForceShapeCuboid);
    cuboid->Properties()->SetStaticValue("position", Point3{-4, 0, 9});
    ExpectPoint(cuboid->TransformationAtTime(0.0).TransformPoint(Point3{}), -4, 0, 9);
    EXPECT_TRUE(cuboid->Properties()->IsSpatial("position"));
    EXPECT_FALSE(ParticleSystem::Create(L"p")->Properties()->IsSpatial("centerOfMass"));
}

} // namespace
