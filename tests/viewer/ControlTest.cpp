// Object adapters and the control base: liveness and views, values at the object's own time,
// precedence order, children per view, axes and the projection of points behind the camera.

#include "ControlFixture.h"

#include "support/QtTestEnvironment.h"

#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/core/Scale3D.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/properties/PropertyValue.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/HitTests.h"
#include "viewer/controls/LayerAnimations.h"
#include "viewer/controls/PropertyModifier.h"

#include <cmath>

using namespace kesp::ui::viewer;
using Point3 = qvtl::matl::QvPoint<3, float>;

// Checks controls and their animation adapters without drawing anything. Each test builds layers,
// registers controls with the shared manager through AddControl and then changes a layer, the
// playhead or the view state. The same control is asked again after such a change, so the
// expectations rely on answers that follow the current state. The manager's sorted lists and hit
// tests show how single controls combine, while the free function AngleAroundPoint is tested on
// its own.
class ControlTest : public zdtest::ControlFixture { };

TEST_F(ControlTest, LayerIsAliveOnlyWithinItsFramesAndValuesAreAtItsOwnTime)
{
    BuildLayers(1);
    layer->SetStartFrame(10);
    // The end frame is exclusive: with 10 and 20 the layer lives on frames 10 to 19, and the rows
    // below probe both sides of each limit.
    layer->SetEndFrame(20);
    auto& keys = layer->Properties()->KeyFrames("position");
    keys.Add(kesp::ledra::KeyFrame::Create(0, kesp::ledra::PropertyValue(Point3{0, 0, 0}), 0));
    keys.Add(kesp::ledra::KeyFrame::Create(1000, kesp::ledra::PropertyValue(Point3{1000, 0, 0}), 0));
    // The rectangle covers the whole 800 x 600 view, so a miss at (400, 300) can only come from
    // the active filter and not from geometry.
    auto control = AddControl(layer, 1002, 601, QRect(0, 0, 800, 600));
    const auto animation = control->Animation();
    ASSERT_TRUE(std::dynamic_pointer_cast<LayerAnimation>(animation));

    struct Row {
        int frame;
        bool alive;
    };
    for (const Row& row : {Row{5, false}, Row{9, false}, Row{10, true}, Row{19, true}, Row{20, false}}) {
        model->SetPlayheadFrame(row.frame, false);
        EXPECT_EQ(animation->isAlive(), row.alive) << row.frame;
        EXPECT_EQ(control->isActive(), row.alive) << row.frame;
        EXPECT_EQ(manager->ControlAt(400, 300, ControlManager::FilterActive) != nullptr, row.alive) << row.frame;
    }
    // At frame 15 the layer's own time is 5 frames (200 ms) in, not the shot's 600 ms.
    model->SetPlayheadFrame(15, false);
    EXPECT_EQ(animation->currentTime(), layer->GlobalFrameToRelativeTime(15, 25.0));
    const auto value = boost::get<Point3>(animation->ValueAtTime("position"));
    const auto expected = boost::get<Point3>(layer->Properties()->ValueAtTime("position", animation->currentTime()));
    EXPECT_EQ(value, expected);
    // Guards against reading the property at the shot's time, 15 / 25 s = 600 ms. The two keys
    // differ, so a mix-up of the clocks shows in the value.
    EXPECT_NE(value, boost::get<Point3>(layer->Properties()->ValueAtTime("position", 600)));
}

TEST_F(ControlTest, TwoDimensionalLayersHideInViewsFromTheSide)
{
    BuildLayers(1);
    auto control = AddControl(layer, 1002, 601, QRect(0, 0, 800, 600));
    struct Row {
        int viewType;
        bool threeD;
        bool camera;
        bool shown;
    };
    // A 2D layer shows in views 0 and 1 whatever the camera flag. A 3D layer shows in view 3
    // without a camera, but in view 1 only with one: the sixth and seventh rows differ in nothing
    // else.
    const Row rows[] = {
        {0, false, false, true}, {3, false, false, false}, {2, false, false, false}, {1, false, false, true},
        {3, true, false, true},  {1, true, false, false},  {1, true, true, true},    {0, true, false, false},
    };
    for (const Row& row : rows) {
        layer->SetDimensions(row.threeD ? kesp::ledra::LayerDimensions_3DPlane : kesp::ledra::LayerDimensions_2D);
        proxy->ActiveViewState().viewType = row.viewType;
        // The adapter is told only whether the view type is above 1 and whether there is a camera,
        // not the type itself.
        EXPECT_EQ(control->Animation()->isShownInView(row.viewType > 1, row.camera), row.shown)
            << "view " << row.viewType << " 3D " << row.threeD << " camera " << row.camera;
    }
    layer->SetDimensions(kesp::ledra::LayerDimensions_2D);
    proxy->ActiveViewState().viewType = 3;
    EXPECT_FALSE(control->isActive()) << "a 2D layer has no controls in a Front view";
    proxy->ActiveViewState().viewType = 0;
    EXPECT_TRUE(control->isActive());
}

TEST_F(ControlTest, BaseTransformAtTimeIsTheParentTransform)
{
    BuildLayers(1);
    // LayerAnimation overrides transformAtTime, so this subclass calls the AbstractObjectAnimation
    // version by name to reach the base behaviour.
    class ParentOnly : public LayerAnimation {
    public:
        using LayerAnimation::LayerAnimation;
        Matrix4f transformAtTime(int frame, int flags) const override
        {
            return AbstractObjectAnimation::transformAtTime(frame, flags);
        }
    };
    // An offset of the layer's own that must not appear in the result: the base version returns
    // the parent transform alone, whatever the frame or flags.
    layer->Properties()->SetStaticValue("position", kesp::ledra::PropertyValue(Point3{10, 20, 0}));
    ParentOnly animation(layer, project);
    for (int frame : {0, 7, 99})
        for (int flags : {0, 2, 4, 14})
            EXPECT_EQ(animation.transformAtTime(frame, flags), animation.parentTransform());
}

TEST_F(ControlTest, PrecedenceFollowsPriorityThenRowThenType)
{
    BuildLayers(6);
    // Controls with the full rectangle overlap completely, so only the sort order decides which
    // one a hit test finds. A negative compare means that the left control is asked first.
    auto row5 = AddControl(layers[5], 1002, 601, QRect(0, 0, 800, 600));
    auto row2 = AddControl(layers[2], 1002, 601, QRect(0, 0, 800, 600));
    ASSERT_EQ(row5->objectIndex(), 5);
    ASSERT_EQ(row2->objectIndex(), 2);
    EXPECT_LT(row5->compare(row2), 0) << "the larger row is asked first";
    EXPECT_GT(row2->compare(row5), 0);
    auto bigType = AddControl(layers[2], 1044, 601, QRect(0, 0, 800, 600));
    EXPECT_LT(bigType->compare(row2), 0) << "on one object the larger type first";
    // This control has the lowest row, 0, and the smallest type, 1001, yet comes first, because
    // priority 500 against 601 is compared before either.
    auto top = AddControl(layers[0], 1001, 500, QRect(0, 0, 800, 600));
    EXPECT_LT(top->compare(row5), 0) << "the smaller priority first";

    // An object without a row compares equal at the same priority.
    auto stray = kesp::ledra::AssetLayer::Create(plane->ID(), L"Stray", 0, 100, true, true);
    // The stray layer is never added to the shot, so it has no row and its index is -1. Its empty
    // rectangle also keeps it out of the hit test.
    auto strayControl = AddControl(stray, 1003, 601, QRect());
    EXPECT_EQ(strayControl->objectIndex(), -1);
    EXPECT_EQ(strayControl->compare(row5), 0);
    EXPECT_EQ(row5->compare(strayControl), 0);

    const auto hitOrder = manager->SortedControls(0);
    EXPECT_EQ(hitOrder.front(), top);
    EXPECT_EQ(manager->ControlAt(10, 10, 0), top);
    auto drawOrder = manager->SortedControls(1);
    std::reverse(drawOrder.begin(), drawOrder.end());
    // The control that is asked first is painted last, so the one lying on top is also the one
    // that takes the mouse.
    EXPECT_EQ(drawOrder, hitOrder) << "drawing order is the hit-test order reversed";
    // Positions are compared in pairs and not against a full expected list, because the stray
    // control compares equal to row5 and its own place is left open.
    const auto at = [&](const std::shared_ptr<Control>& c) {
        return std::find(hitOrder.begin(), hitOrder.end(), c) - hitOrder.begin();
    };
    EXPECT_LT(at(row5), at(row2));
    EXPECT_LT(at(bigType), at(row2));
}

TEST_F(ControlTest, ChildrenMissingFromTheViewAreDroppedUnderAnUnselectedParent)
{
    BuildLayers(1);
    auto parent = AddControl(layer, 1002, 601, QRect());
    auto onlyIn3D = std::make_shared<zdtest::TestControl>(manager, ObjectOf(layer), 1010, 605);
    // The child exists in view types 2 and 3 only, and the view is left at the type the fixture
    // gave it, where the child is missing.
    onlyIn3D->SetExistViews({2, 3});
    ASSERT_FALSE(parent->isSelected());
    parent->AddChild(onlyIn3D);
    EXPECT_TRUE(parent->Children().empty());
    EXPECT_EQ(manager->SortedControls(0).size(), 1u) << "a dropped child is not registered";

    // The view has not changed. Selecting the parent is enough for the same child to be kept and
    // registered, which takes the manager's list from one control to two.
    parent->setSelected(true);
    parent->AddChild(onlyIn3D);
    ASSERT_EQ(parent->Children().size(), 1u);
    EXPECT_EQ(manager->SortedControls(0).size(), 2u);

    parent->RemoveAllChildren();
    EXPECT_EQ(manager->SortedControls(0).size(), 1u) << "removed children are unregistered";
}

TEST_F(ControlTest, AxesFollowTheAlignmentAndKeepTheLastGoodOne)
{
    BuildLayers(1);
    auto control = AddControl(layer, 1002, 601, QRect());
    layer->Properties()->SetStaticValue("rotationZ", kesp::ledra::PropertyValue(90.0f));
    // Alignment 1 uses the world's axes, so the layer's 90 degree turn has no effect and x stays
    // exactly (1, 0, 0).
    proxy->ActiveViewState().controlsAlignment = 1;
    const auto world = control->AxisX(true);
    EXPECT_EQ(world.x, 1.0f);
    EXPECT_EQ(world.y, 0.0f);
    EXPECT_EQ(world.z, 0.0f);

    proxy->ActiveViewState().controlsAlignment = 0;
    const auto local = control->AxisX(false);
    // Only the axis line is checked, not its sign, so either direction of turn passes.
    EXPECT_NEAR(std::fabs(local.y), 1.0f, 1e-5f) << "the local x axis turns with the layer";
    EXPECT_NEAR(local.x, 0.0f, 1e-5f);

    // Collapsing the layer's x scale leaves the x axis degenerate: the last one is kept.
    layer->Properties()->SetStaticValue("scale", kesp::ledra::PropertyValue(kesp::ledra::Scale3D(0.0, 100.0, 100.0)));
    // Relies on the AxisX(false) call above, which left a good axis to fall back on. The
    // comparison is exact because the stored axis is returned, not a recalculated one.
    const auto kept = control->AxisX(false);
    EXPECT_EQ(kept.x, local.x);
    EXPECT_EQ(kept.y, local.y);
    EXPECT_EQ(kept.z, local.z);
}

TEST_F(ControlTest, PointsBehindTheCameraLandFarOutside)
{
    BuildLayers(1);
    layer->SetDimensions(kesp::ledra::LayerDimensions_3DPlane);
    auto control = AddControl(layer, 1002, 601, QRect());
    // The default camera sits at z = +zoom looking along -z.
    const float zoom = static_cast<float>(kesp::glarn::GlarnCamera::DefaultZoom(1080));
    const QPointF inFront = control->ObjectToView(Point3{100, 50, 0});
    // From the view's centre (400, 300), 100 units right at half size give x = 450, and 50 units
    // up give y = 275, since view y runs downwards.
    EXPECT_NEAR(inFront.x(), 400 + 100 * 0.5, 1e-2) << "on the picture plane one unit is one canvas pixel";
    EXPECT_NEAR(inFront.y(), 300 - 50 * 0.5, 1e-2);
    // This point is as far behind the eye as the picture plane is in front of it. A plain
    // perspective divide would mirror it to x = 350, in the middle of the view, so it has to be
    // thrown far outside instead.
    const QPointF behind = control->ObjectToView(Point3{100, 50, 2 * zoom});
    EXPECT_GT(std::fabs(behind.x() - 400), 1000.0 * 800) << behind.x();
    EXPECT_TRUE(control->IsBehindCamera(Point3{100, 50, 2 * zoom}));
    EXPECT_FALSE(control->IsBehindCamera(Point3{100, 50, 0}));
    // The near plane is asked of the view's own camera or a camera layer; the default camera
    // answers nothing, so every point counts as in front.
    EXPECT_TRUE(control->IsInFrontOfNearPlane(Point3{0, 0, 2 * zoom}));
    // Giving the view a camera of its own changes the answer for the very same point, from in
    // front to behind the near plane.
    proxy->SetCamera(kesp::glarn::GlarnCamera::CreateDefaultCamera(1920, 1080, 1.0));
    EXPECT_FALSE(control->IsInFrontOfNearPlane(Point3{0, 0, 2 * zoom}));
    EXPECT_TRUE(control->IsInFrontOfNearPlane(Point3{0, 0, 0}));
    Point3 nearEnd{0, 0, 2 * zoom}, farEnd{0, 0, 0};
    // Both ends are passed by reference and cut in place. Only the end behind the plane moves, so
    // the far end must still be exactly zero.
    ASSERT_TRUE(control->ClipLineSegment(nearEnd, farEnd));
    EXPECT_NEAR(nearEnd.z, zoom - 1.0f, 1e-2f) << "cut at the near plane, one unit in front of the eye";
    EXPECT_EQ(farEnd.z, 0.0f);
}

TEST_F(ControlTest, SizesScaleWithTheDevicePixelRatio)
{
    struct Row {
        double ratio;
        int hit;
        int marker;
        float handle;
    };
    for (const Row& row :
         {Row{1.0, 6, 16, 4.0f}, Row{1.25, 7, 20, 5.0f}, Row{1.5, 9, 24, 6.0f}, Row{2.0, 12, 32, 8.0f}}) {
        BuildLayers(1, row.ratio);
        auto control = AddControl(layer, 1002, 601, QRect());
        // The hit size is a whole number cut off, not rounded: 6 * 1.25 = 7.5 gives 7. The handle
        // size keeps its fraction as a float.
        EXPECT_EQ(control->HandleHitSize(), row.hit) << row.ratio;
        EXPECT_EQ(control->MarkerSize(), row.marker) << row.ratio;
        EXPECT_FLOAT_EQ(control->HandleSize(), row.handle) << row.ratio;
        // The loop calls BuildLayers again for the next ratio, so this round's control is released
        // first and then the manager it was registered with.
        control.reset();
        manager.reset();
    }
}

TEST(AngleAroundPointTest, TurnsFromAToBUnwrapped)
{
    using P = qvtl::matl::QvPoint<2, float>;
    constexpr float pi = 3.14159265f;
    struct Row {
        P centre, a, b;
        float angle;
    };
    // The third row has points at different distances, so only direction counts. The fourth steps
    // across the negative x axis and gives about -6.281, almost a full turn. The last two have a
    // point on the centre or about a millionth from it, where no direction exists and the angle is
    // 0.
    const Row rows[] = {
        {{0, 0}, {1, 0}, {0, 1}, pi / 2},
        {{0, 0}, {0, 1}, {1, 0}, -pi / 2},
        {{5, 5}, {6, 5}, {5, 15}, pi / 2},
        {{0, 0}, {-1, 0.001f}, {-1, -0.001f}, std::atan2(-0.001f, -1.0f) - std::atan2(0.001f, -1.0f)},
        {{0, 0}, {0, 0}, {1, 1}, 0},
        {{2, 2}, {3, 3}, {2.000001f, 2}, 0},
    };
    for (const Row& row : rows)
        EXPECT_NEAR(AngleAroundPoint(row.centre, row.a, row.b), row.angle, 1e-5f);
    // The short way round would be about 0.002. A result beyond pi shows that the plain difference
    // of the two angles is returned.
    EXPECT_GT(std::fabs(AngleAroundPoint(P{0, 0}, P{-1, 0.001f}, P{-1, -0.001f})), pi) << "not wrapped into one turn";
}

TEST_F(ControlTest, CanvasToViewScaleFollowsTheCanvasAndThePixelAspect)
{
    BuildLayers(1);
    auto control = AddControl(layer, 1002, 601, QRect());
    struct Row {
        int canvasWidth, canvasHeight;
        double par;
        float x, y;
    };
    // The y scale follows the canvas height, 540 / 1080 = 0.5, and x is that scale divided by the
    // pixel aspect, 1 / 2 = 0.5 in the third row. The last row halves only the width and nothing
    // changes, so the width does not enter.
    for (const Row& row : {Row{1920, 1080, 1.0, 1.0f, 1.0f}, Row{960, 540, 1.0, 0.5f, 0.5f},
                           Row{1920, 1080, 2.0, 0.5f, 1.0f}, Row{960, 1080, 1.0, 1.0f, 1.0f}}) {
        // `settings` is a copy, so the new aspect reaches the shot only through SetSettings, which
        // must come before the scale is read.
        auto settings = shot->Settings();
        settings.SetPixelAspectRatio(row.par == 1.0 ? kesp::ledra::PAR_Square : kesp::ledra::PAR_Custom);
        settings.SetCustomPixelAspectRatio(row.par);
        shot->SetSettings(settings);
        proxy->View()->Canvas()->Update(row.canvasWidth, row.canvasHeight, 1);
        const auto scale = control->CanvasToViewScale();
        EXPECT_FLOAT_EQ(scale.x, row.x) << row.canvasWidth << " x " << row.canvasHeight << " par " << row.par;
        EXPECT_FLOAT_EQ(scale.y, row.y) << row.canvasWidth << " x " << row.canvasHeight << " par " << row.par;
    }
}
