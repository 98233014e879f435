// A layer's alignment turns its world placement: towards its target, towards another layer's
// origin, towards the shot's active camera and along the way it moves, each axis checked here
// against the direction worked out from the layers' positions.
#include "engines/ledra/layers/LayerAlignment.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/layers/PointLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kesp::ledra;

namespace {

using Point3 = qvtl::matl::QvPoint<3, float>;

constexpr float kTolerance = 1e-4f;

struct Alignment : ::testing::Test {
    void SetUp() override
    {
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        project = Project::Create(settings);
        composition = CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(composition);
    }
    template <class Layer>
    std::shared_ptr<Layer> Add(std::shared_ptr<Layer> layer, const Point3& position)
    {
        layer->Properties()->SetStaticValue("position", PropertyValue(position));
        layer->SetParentCompositionID(composition->ID());
        composition->Layers().PushBack(layer);
        return layer;
    }
    std::shared_ptr<LightLayer> Spot(const Point3& position)
    {
        return Add(LightLayer::Create(L"Spot", LightType_Spot, 0, 100), position);
    }
    /// The layer moving from `from` at 0 ms to `to` at 1000 ms.
    static void Move(AbstractLayer& layer, const Point3& from, const Point3& to)
    {
        auto& keys = layer.Properties()->KeyFrames("position");
        keys.Add(KeyFrame::Create(0, PropertyValue(from), KeyFrame::TemporalLinear));
        keys.Add(KeyFrame::Create(1000, PropertyValue(to), KeyFrame::TemporalLinear));
    }
    Matrix4 Aligned(const AbstractLayer& layer, double time = 500.0) const
    {
        return AlignedWorldTransformation(layer, time, project, composition.get());
    }

    std::shared_ptr<Project> project;
    std::shared_ptr<CompositionAsset> composition;
};

/// Column c of m at unit length.
Point3 Axis(const Matrix4& m, int c)
{
    const float l = std::sqrt(m(0, c) * m(0, c) + m(1, c) * m(1, c) + m(2, c) * m(2, c));
    return {m(0, c) / l, m(1, c) / l, m(2, c) / l};
}

Point3 Unit(const Point3& p)
{
    const float l = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    return {p.x / l, p.y / l, p.z / l};
}

::testing::AssertionResult Along(const Point3& axis, const Point3& expected)
{
    const Point3 e = Unit(expected);
    if (std::fabs(axis.x - e.x) < kTolerance && std::fabs(axis.y - e.y) < kTolerance
        && std::fabs(axis.z - e.z) < kTolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "axis (" << axis.x << ", " << axis.y << ", " << axis.z << "), wanted ("
                                         << e.x << ", " << e.y << ", " << e.z << ")";
}

/// The three axes are at right angles and right-handed, and the placement stays where it was.
void ExpectTurnOnly(const Matrix4& turned, const Point3& position)
{
    const Point3 x = Axis(turned, 0), y = Axis(turned, 1), z = Axis(turned, 2);
    EXPECT_NEAR(x.x * y.x + x.y * y.y + x.z * y.z, 0.0f, kTolerance);
    EXPECT_NEAR(x.x * z.x + x.y * z.y + x.z * z.z, 0.0f, kTolerance);
    EXPECT_TRUE(Along(z, {x.y * y.z - x.z * y.y, x.z * y.x - x.x * y.z, x.x * y.y - x.y * y.x}));
    EXPECT_NEAR(turned(0, 3), position.x, kTolerance);
    EXPECT_NEAR(turned(1, 3), position.y, kTolerance);
    EXPECT_NEAR(turned(2, 3), position.z, kTolerance);
}

bool Same(const Matrix4& a, const Matrix4& b)
{
    for (int i = 0; i < 16; ++i) {
        if (!(std::fabs(a[i] - b[i]) < kTolerance))
            return false;
    }
    return true;
}

} // namespace

// "Towards target" and "towards a layer" aim the facing axis, -z, at the point.
TEST_F(Alignment, TargetAndLayerAimTheFacingAxis)
{
    const Point3 at{100, 50, 200};
    auto light = Spot(at);
    light->SetAutoOrientation(AutoOrient_TowardsTargetPosition);
    light->Properties()->SetStaticValue("target", PropertyValue(Point3{130, 10, 200}));
    Matrix4 m = Aligned(*light);
    EXPECT_TRUE(Along(Axis(m, 2), {-30, 40, 0}));
    ExpectTurnOnly(m, at);

    auto other = Add(PointLayer::Create(L"Other", 0, 100), Point3{100, 50, -300});
    light->SetAutoOrientation(AutoOrient_TowardsLayer);
    light->SetAutoOrientationLayerID(other->ID());
    m = Aligned(*light);
    EXPECT_TRUE(Along(Axis(m, 2), {0, 0, 1}));
    ExpectTurnOnly(m, at);
}

// "Along the motion path" runs the chosen axis (x, y, or the facing -z) along the way the layer
// moves at that moment; a flat layer turns in its own plane.
TEST_F(Alignment, AlongThePathTheChosenAxisFollowsTheWay)
{
    struct Row {
        const char* name;
        AutoOrientPathAxis axis;
        Point3 way;
        bool flat;
        int column;
        float sign; // +1 the axis itself, -1 the facing -z
        Point3 expected;
    };
    const Row rows[] = {
        {"z along x", AutoOrientPathAxis_Z, {1000, 0, 0}, false, 2, -1, {1, 0, 0}},
        {"z along a slope", AutoOrientPathAxis_Z, {300, -400, 0}, false, 2, -1, {3, -4, 0}},
        {"x along y", AutoOrientPathAxis_X, {0, 500, 0}, false, 0, 1, {0, 1, 0}},
        {"x along a diagonal", AutoOrientPathAxis_X, {200, 0, -200}, false, 0, 1, {1, 0, -1}},
        {"y along x", AutoOrientPathAxis_Y, {800, 0, 0}, false, 1, 1, {1, 0, 0}},
        {"flat x", AutoOrientPathAxis_X, {300, 300, 900}, true, 0, 1, {1, 1, 0}},
        {"flat y", AutoOrientPathAxis_Y, {-500, 0, 0}, true, 1, 1, {-1, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto layer = Add(AssetLayer::Create(qvtl::QvID::Generate(), L"Plane", 0, 100, true, false), Point3{});
        layer->SetDimension(row.flat ? LayerDimensions_2D : LayerDimensions_3DPlane);
        layer->SetAutoOrientation(AutoOrient_AlongMotionPath);
        layer->SetAutoOrientationAxis(row.axis);
        Move(*layer, {10, 20, 30}, {10 + row.way.x, 20 + row.way.y, 30 + row.way.z});
        const Matrix4 unturned = layer->WorldTransformationAtFractionalTime(500.0, project);
        const Matrix4 m = Aligned(*layer);
        const Point3 axis = Axis(m, row.column);
        EXPECT_TRUE(Along({axis.x * row.sign, axis.y * row.sign, axis.z * row.sign}, row.expected));
        ExpectTurnOnly(m, {unturned(0, 3), unturned(1, 3), unturned(2, 3)});
        if (row.flat) {
            EXPECT_TRUE(Along(Axis(m, 2), {0, 0, 1}));
        }
    }
}

// "Towards the active camera" turns a 3D layer as the camera looking at its origin would be:
// its front, +z, to the camera. A flat layer and a layer in a shot without a camera stay.
TEST_F(Alignment, ThreeDLayerFacesTheActiveCamera)
{
    const Point3 at{300, -100, 0};
    auto layer = Add(AssetLayer::Create(qvtl::QvID::Generate(), L"Plane", 0, 100, true, false), at);
    layer->SetDimension(LayerDimensions_3DPlane);
    layer->SetAutoOrientation(AutoOrient_TowardsActiveCamera);
    const Matrix4 unturned = layer->WorldTransformationAtFractionalTime(500.0, project);
    EXPECT_TRUE(Same(Aligned(*layer), unturned)) << "no camera";

    auto camera = Add(CameraLayer::Create(L"Camera", 0, 100), Point3{0, 0, 1000});
    Move(*camera, {0, 0, 1000}, {0, 400, 1000}); // at 500 ms at (0, 200, 1000)
    const Point3 origin{unturned(0, 3), unturned(1, 3), unturned(2, 3)};
    const Matrix4 m = Aligned(*layer);
    EXPECT_TRUE(Along(Axis(m, 2), {0 - origin.x, 200 - origin.y, 1000 - origin.z}));
    ExpectTurnOnly(m, origin);
    // Its x axis stays level.
    EXPECT_NEAR(Axis(m, 0).y, 0.0f, kTolerance);

    layer->SetDimension(LayerDimensions_2D);
    EXPECT_TRUE(Same(Aligned(*layer), layer->WorldTransformationAtFractionalTime(500.0, project))) << "flat";
}

// A target on the layer's own position, a target that is not a number, a layer at rest on its
// path and a gone alignment layer leave the placement as it was, with no NaN.
TEST_F(Alignment, NoPointOrNoWayLeavesThePlacement)
{
    const Point3 at{100, 50, 200};
    auto light = Spot(at);
    const Matrix4 unturned = light->WorldTransformationAtFractionalTime(500.0, project);
    light->SetAutoOrientation(AutoOrient_TowardsTargetPosition);
    light->Properties()->SetStaticValue("target", PropertyValue(at));
    EXPECT_TRUE(Same(Aligned(*light), unturned)) << "target on the position";
    const float nan = std::numeric_limits<float>::quiet_NaN();
    light->Properties()->SetStaticValue("target", PropertyValue(Point3{nan, 0, 0}));
    EXPECT_TRUE(Same(Aligned(*light), unturned)) << "target not a number";
    light->SetAutoOrientation(AutoOrient_TowardsLayer);
    light->SetAutoOrientationLayerID(qvtl::QvID::Generate());
    EXPECT_TRUE(Same(Aligned(*light), unturned)) << "gone layer";
    light->SetAutoOrientation(AutoOrient_AlongMotionPath);
    EXPECT_TRUE(Same(Aligned(*light), unturned)) << "at rest";
    Move(*light, at, {at.x + 100, at.y, at.z});
    EXPECT_TRUE(Same(Aligned(*light, 1500.0), light->WorldTransformationAtFractionalTime(1500.0, project)))
        << "at rest after the last key";
}

// A child follows its parent as the parent is drawn: an aligned parent's turn carries the child
// round with it, at whole and at fractional milliseconds.
TEST_F(Alignment, AChildFollowsItsAlignedParentsTurn)
{
    const Point3 at{100, 50, 200};
    auto light = Spot(at);
    light->SetAutoOrientation(AutoOrient_TowardsTargetPosition);
    light->Properties()->SetStaticValue("target", PropertyValue(Point3{130, 10, 200}));
    // 100 units straight ahead of the light (its -z) and 20 to its right.
    auto child = Add(PointLayer::Create(L"Child", 0, 100), Point3{20, 0, -100});
    child->SetParentLayerID(light->ID());
    // Ahead is (30, -40, 0) / 50; the level x axis across that heading and the world's up is +z.
    const Point3 expected{at.x + 100 * 0.6f, at.y - 100 * 0.8f, at.z + 20};
    for (double time : {500.0, 500.25}) {
        SCOPED_TRACE(time);
        const Point3 origin = child->WorldTransformationAtFractionalTime(time, project).TransformPoint(Point3{0, 0, 0});
        EXPECT_NEAR(origin.x, expected.x, 1e-3f);
        EXPECT_NEAR(origin.y, expected.y, 1e-3f);
        EXPECT_NEAR(origin.z, expected.z, 1e-3f);
    }
    const Point3 atWhole = child->WorldTransformationAtTime(500, project, true).TransformPoint(Point3{0, 0, 0});
    EXPECT_NEAR(atWhole.x, expected.x, 1e-3f);
    EXPECT_NEAR(atWhole.y, expected.y, 1e-3f);

    // A parent aimed at its own child takes the child where its unturned placement puts it, and
    // the answer comes back.
    light->SetAutoOrientation(AutoOrient_TowardsLayer);
    light->SetAutoOrientationLayerID(child->ID());
    const Matrix4 m = child->WorldTransformationAtFractionalTime(500.0, project);
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite(m.Data()[i]));
}
