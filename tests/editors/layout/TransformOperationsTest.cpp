// The transform panel's group edits against placements worked out by hand: 100 x 100 pictures
// anchored at their lower left corner, so a picture at position (x, y) covers x..x+100, y..y+100.

#include "editors/layout/LayoutShotFixture.h"

#include "editors/layout/SelectionMeasurement.h"
#include "editors/layout/TransformOperations.h"

#include <cmath>
#include <vector>

using namespace kesp::ledra;
using namespace kesp::ui::common;
using zdtest::ExpectPoint;

namespace {

class TransformOperationsTest : public zdtest::LayoutShotFixture {
protected:
    void SetUp() override
    {
        LayoutShotFixture::SetUp();
        left = AddPicture(100, 100, {0, 0, 0});
        right = AddPicture(100, 100, {300, 0, 0});
    }

    SelectionMeasurement Measure(const std::vector<LayerPtr>& layers)
    {
        return MeasureSelection(*model, Entries(layers), 1);
    }

    LayerPtr left;
    LayerPtr right;
};

} // namespace

TEST_F(TransformOperationsTest, MirroringOneLayerFlipsItsScaleOnly)
{
    struct Case {
        const char* name;
        float rotation;
        int axis;
        double scaleX, scaleY;
    };
    // Turned by 60 degrees, the layer's own y axis lies nearer the screen's x axis.
    for (const Case& each : {Case{"vertical", 0, 1, -100, 100}, Case{"horizontal", 0, 0, 100, -100},
                             Case{"vertical, turned 60", 60, 1, 100, -100}}) {
        SCOPED_TRACE(each.name);
        Place(*left, {0, 0, 0}, each.rotation);
        left->Properties()->SetStaticValue("scale", Scale3D(100, 100, 100));
        const SelectionMeasurement measured = Measure({left});
        MirrorSelection(Timeline(), Entries({left}), measured.bounds.Centre(), each.axis);
        EndGesture();
        EXPECT_DOUBLE_EQ(ScaleOf(*left).x, each.scaleX);
        EXPECT_DOUBLE_EQ(ScaleOf(*left).y, each.scaleY);
        ExpectPoint(PositionOf(*left), 0, 0);
        EXPECT_FLOAT_EQ(RotationOf(*left), each.rotation);
    }
}

TEST_F(TransformOperationsTest, MirroringTwoSwapsThemAboutTheGroupCentreInOneUndoEntry)
{
    const SelectionMeasurement measured = Measure({left, right});
    const int before = Stack().index();
    MirrorSelection(Timeline(), Entries({left, right}), measured.bounds.Centre(), 1);
    EndGesture();
    // Centres 50 and 350 swap about 200; flipped, a picture's corner lies right of its centre.
    EXPECT_DOUBLE_EQ(ScaleOf(*left).x, -100);
    EXPECT_DOUBLE_EQ(ScaleOf(*right).x, -100);
    ExpectPoint(PositionOf(*left), 400, 0);
    ExpectPoint(PositionOf(*right), 100, 0);
    EXPECT_NEAR(RotationOf(*left), 0.0f, 1e-4f);
    EXPECT_EQ(Stack().index(), before + 1);
    EXPECT_TRUE(Stack().text(before).startsWith(QStringLiteral("Set ")));

    Stack().undo();
    ExpectPoint(PositionOf(*left), 0, 0);
    EXPECT_DOUBLE_EQ(ScaleOf(*right).x, 100);
}

TEST_F(TransformOperationsTest, TurningOneAddsToItsRotationAndTwoTurnTheirCentresClockwise)
{
    SelectionMeasurement measured = Measure({left});
    RotateSelection(Timeline(), Entries({left}), measured.bounds.Centre(), 90.0f);
    EndGesture();
    EXPECT_FLOAT_EQ(RotationOf(*left), 90.0f);
    ExpectPoint(PositionOf(*left), 0, 0);
    Stack().undo();

    measured = Measure({left, right});
    const int before = Stack().index();
    RotateSelection(Timeline(), Entries({left, right}), measured.bounds.Centre(), 90.0f);
    EndGesture();
    EXPECT_EQ(Stack().index(), before + 1);
    EXPECT_FLOAT_EQ(RotationOf(*left), 90.0f);
    EXPECT_FLOAT_EQ(RotationOf(*right), 90.0f);
    // About (200, 50), clockwise with y up: the left centre (50, 50) goes above to (200, 200),
    // the right one below to (200, -100). Turned clockwise, the corner lies at centre + (-50, 50).
    ExpectPoint(PositionOf(*left), 150, 250);
    ExpectPoint(PositionOf(*right), 150, -50);
}

TEST_F(TransformOperationsTest, ASelectedChildIsCarriedByItsSelectedParent)
{
    right->SetParentLayerID(left->ID());
    // In its parent's space, whose origin is the parent picture's centre (50, 50), the child's
    // corner sits 300 to the right: world 350..450 x 50..150.
    SelectionMeasurement measured = Measure({right, left});
    MirrorSelection(Timeline(), Entries({right, left}), measured.bounds.Centre(), 1);
    EndGesture();
    ExpectPoint(PositionOf(*right), 300, 0);
    EXPECT_DOUBLE_EQ(ScaleOf(*right).x, 100);
    Stack().undo();

    RotateSelection(Timeline(), Entries({right, left}), measured.bounds.Centre(), 90.0f);
    EndGesture();
    EXPECT_FLOAT_EQ(RotationOf(*right), 0.0f);
    Stack().undo();

    // A size edit moves the child within its parent but leaves its scale to the parent's.
    measured = Measure({right, left});
    ApplyPositionAndSize(Timeline(), Entries({right, left}), measured, measured.x, measured.y, measured.width * 2,
                         measured.height);
    EndGesture();
    EXPECT_DOUBLE_EQ(ScaleOf(*left).x, 200);
    EXPECT_DOUBLE_EQ(ScaleOf(*right).x, 100);
    // The box 0..450 doubles about its centre 225: the world centres 50 and 400 go to -125 and
    // 575. The parent's corner lands at -225; the child's centre, 800 right of that corner in
    // the world, is 400 right of it in the parent's space halved by its 200 % scale, 350 from the
    // parent's centre: the child's corner stays at 300.
    ExpectPoint(PositionOf(*left), -225, 0);
    ExpectPoint(PositionOf(*right), 300, 0);
}

TEST_F(TransformOperationsTest, PositionAndSizeEditsMoveAndScaleTheGroup)
{
    struct Case {
        const char* name;
        double dx, widthFactor;
        float leftX, rightX;
        double scaleX;
    };
    // Doubling the 400-wide box about its centre 200 takes the centres 50 and 350 to -100 and 500.
    for (const Case& each : {Case{"new X", 50, 1, 50, 350, 100}, Case{"double width", 0, 2, -200, 400, 200}}) {
        SCOPED_TRACE(each.name);
        const SelectionMeasurement measured = Measure({left, right});
        const int before = Stack().index();
        ApplyPositionAndSize(Timeline(), Entries({left, right}), measured, measured.x + each.dx, measured.y,
                             measured.width * each.widthFactor, measured.height);
        EndGesture();
        EXPECT_EQ(Stack().index(), before + 1);
        ExpectPoint(PositionOf(*left), each.leftX, 0);
        ExpectPoint(PositionOf(*right), each.rightX, 0);
        EXPECT_DOUBLE_EQ(ScaleOf(*left).x, each.scaleX);
        EXPECT_DOUBLE_EQ(ScaleOf(*left).y, 100);
        Stack().undo();
    }
}

TEST_F(TransformOperationsTest, UnchangedPlacementPushesNothing)
{
    const SelectionMeasurement measured = Measure({left, right});
    const int before = Stack().index();
    ApplyPositionAndSize(Timeline(), Entries({left, right}), measured, measured.x, measured.y, measured.width,
                         measured.height);
    EndGesture();
    EXPECT_EQ(Stack().index(), before);
}

TEST_F(TransformOperationsTest, ASizeEditKeepsTheStaticDepthOfThePosition)
{
    left->Properties()->SetStaticValue("position", zdtest::Point3{0, 0, 7});
    const SelectionMeasurement measured = Measure({left, right});
    ApplyPositionAndSize(Timeline(), Entries({left, right}), measured, measured.x + 10, measured.y, measured.width,
                         measured.height);
    EndGesture();
    EXPECT_FLOAT_EQ(PositionOf(*left).z, 7.0f);
    ExpectPoint(PositionOf(*left), 10, 0);
}

TEST_F(TransformOperationsTest, ALoneTurnedLayerIsResizedInItsOwnFrame)
{
    Place(*left, {0, 0, 0}, 90.0f);
    const SelectionMeasurement measured = Measure({left});
    EXPECT_NEAR(measured.width, 100.0, 1e-3);
    ApplyPositionAndSize(Timeline(), Entries({left}), measured, measured.x, measured.y, 200, measured.height);
    EndGesture();
    EXPECT_NEAR(ScaleOf(*left).x, 200.0, 1e-3);
    EXPECT_NEAR(ScaleOf(*left).y, 100.0, 1e-3);
    // The centre stays where it was measured.
    const SelectionMeasurement after = Measure({left});
    EXPECT_NEAR(after.x, measured.x, 1e-2);
    EXPECT_NEAR(after.y, measured.y, 1e-2);
    EXPECT_NEAR(after.width, 200.0, 1e-2);
}

TEST_F(TransformOperationsTest, ScaleForAxesSharesTheFactorsByTheAxesOnScreen)
{
    struct Case {
        const char* name;
        float rotation;
        double scaleX, scaleY;
    };
    // Unturned the x factor goes to the x scale; a quarter turn hands it to the y scale.
    for (const Case& each : {Case{"unturned", 0, 200, 300}, Case{"quarter turn", 90, 300, 200}}) {
        SCOPED_TRACE(each.name);
        Matrix4 m = Matrix4::Identity();
        m.RotateZ(TransformMath::TurnRadians(each.rotation));
        const Scale3D scaled = ScaleForAxes(Scale3D(100, 100, 50), m, 2.0, 3.0);
        EXPECT_NEAR(scaled.x, each.scaleX, 1e-4);
        EXPECT_NEAR(scaled.y, each.scaleY, 1e-4);
        EXPECT_DOUBLE_EQ(scaled.z, 50);
    }
}

TEST_F(TransformOperationsTest, ParentDepthCountsTheParentChain)
{
    EXPECT_EQ(ParentDepth(*left), 0);
    right->SetParentLayerID(left->ID());
    EXPECT_EQ(ParentDepth(*right), 1);
    // A loop counts each layer once and ends.
    left->SetParentLayerID(right->ID());
    EXPECT_EQ(ParentDepth(*right), 1);
}

TEST_F(TransformOperationsTest, TheMatrixRulesTheEditsStandOn)
{
    // Axis normalising: a turn is read from a matrix whatever its scale, mirror or translation;
    // an axis scaled to nothing counts as the unit axis.
    struct AxisCase {
        const char* name;
        double scaleX, scaleY;
        float degrees;
        float x0, x1, y0, y1; // the first two rows of the first two columns expected
    };
    const float c30 = std::cos(30.0f * 3.14159265f / 180.0f);
    const std::vector<AxisCase> axes = {
        {"plain", 100, 100, 0, 1, 0, 0, 1},
        {"scaled and turned", 200, 300, 30, c30, -0.5f, 0.5f, c30},
        {"mirrored keeps its sign", -100, 100, 0, -1, 0, 0, 1},
        {"x scaled to nothing", 0, 250, 0, 1, 0, 0, 1},
    };
    for (const AxisCase& each : axes) {
        SCOPED_TRACE(each.name);
        left->Properties()->SetStaticValue("scale", PropertyValue(Scale3D(each.scaleX, each.scaleY, 100.0)));
        left->Properties()->SetStaticValue("rotationZ", PropertyValue(each.degrees));
        left->Properties()->SetStaticValue("position", PropertyValue(zdtest::Point3{40, -70, 0}));
        const Matrix4 r = RotationOnly(left->TransformationAtTime(0, false));
        // A positive angle turns clockwise on screen: x goes to (cos, -sin).
        EXPECT_NEAR(r(0, 0), each.x0, 1e-5);
        EXPECT_NEAR(r(1, 0), each.x1, 1e-5);
        EXPECT_NEAR(r(0, 1), each.y0, 1e-5);
        EXPECT_NEAR(r(1, 1), each.y1, 1e-5);
        for (int row = 0; row < 3; ++row)
            EXPECT_FLOAT_EQ(r(row, 3), 0.0f) << "translation left in row " << row;
        EXPECT_FLOAT_EQ(r(3, 3), 1.0f);
    }
    left->Properties()->SetStaticValue("rotationZ", PropertyValue(0.0f));
    left->Properties()->SetStaticValue("position", PropertyValue(zdtest::Point3{10, 0, 0}));
    left->Properties()->SetStaticValue("anchorPoint", PropertyValue(zdtest::Point3{0, 0, 0}));

    // Inversion: a world point goes into a parent's space through the inverted parent, and a
    // singular parent is never inverted: the point stays as it is.
    right->SetParentLayerID(left->ID());
    struct ParentCase {
        const char* name;
        double scale;
        float x, y;
    };
    const std::vector<ParentCase> parents = {
        {"twice the size", 200, (110.0f - 10.0f) / 2.0f, 25.0f},
        {"its own size", 100, 100.0f, 50.0f},
        {"scaled to nothing", 0, 110.0f, 50.0f},
    };
    for (const ParentCase& each : parents) {
        SCOPED_TRACE(each.name);
        left->Properties()->SetStaticValue("scale", PropertyValue(Scale3D(each.scale, each.scale, 100.0)));
        const zdtest::Point3 inParent = IntoParentSpace(*right, 0, project, {110, 50, 0});
        EXPECT_FLOAT_EQ(inParent.x, each.x);
        EXPECT_FLOAT_EQ(inParent.y, each.y);
        EXPECT_TRUE(std::isfinite(inParent.z));
    }

    // Divide: a point goes through the homogeneous divide unless w is zero.
    Matrix4 perspective = Matrix4::Identity();
    perspective(3, 2) = 0.5f;
    ExpectPoint(perspective.TransformPoint(zdtest::Point3{4, 6, 2}), 2, 3);
    ExpectPoint(perspective.TransformPoint(zdtest::Point3{4, 6, 0}), 4, 6);
    perspective(3, 3) = 0.0f;
    ExpectPoint(perspective.TransformPoint(zdtest::Point3{4, 6, 0}), 4, 6);
}
