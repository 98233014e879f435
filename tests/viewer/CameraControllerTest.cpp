/*
 * Drives the viewer's camera controllers with fixed navigation input and compares the resulting
 * camera, view state and undo stack with values worked out by hand. Input arrives as
 * Navigate(operation, a, b, phase), where phase 0 is the press, 1 a move and 2 the release;
 * depending on the controller it changes the proxy's camera, the view state or the properties of
 * the shot's camera layer. CreateCameraController chooses the controller from the view type in the
 * proxy's active view state, so that type is set before the call. The free cameras also publish
 * their pose in that state, from which a later controller rebuilds the camera. Further tests call
 * the zoom, orbit and rotation functions, the engine camera and the picking code directly.
 */
#include "ControlFixture.h"
#include "engines/glarn/Model3DCubeFile.h"
#include "support/TempFolder.h"

#include "common/CommandProcessor.h"

#include "engines/glarn/GlarnSelect.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlNode.h"
#include "viewer/camera/ActiveCameraController.h"
#include "viewer/camera/CameraController.h"
#include "viewer/camera/OrthoCameraController.h"
#include "viewer/controls/MouseState.h"
#include "viewer/geometry/ViewGeometry.h"
#include "viewer/tools/ToolMode.h"
#include "viewer/tools/ToolModeFactory.h"

#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <typeinfo>

using namespace kesp::ui::viewer;

// The step depends on the decade of the zoom and on the direction. Off the grid, the zoom is first
// brought back to it against the direction of travel: 0.95 with 2 steps becomes 0.9 and then 0.9 +
// 2 * 0.1 = 1.1, while 0.95 with -1 becomes 1.0 and then 0.9.
TEST(SteppedZoomTest, WheelLawTable)
{
    // Positive steps zoom in and negative ones zoom out; zoom is the value before the wheel turns
    // and expected the value after clamping.
    struct Case {
        double zoom;
        int steps;
        double expected;
    };
    const Case cases[] = {
        {1.0, 1, 2.0}, // at 1 the step is 1 when zooming in
        {1.0, -1, 0.9}, // and 0.1 when zooming out
        {0.1, -1, 0.09}, // at 0.1 zooming out steps by 0.01
        {0.1, 1, 0.2}, // zooming in by 0.1
        {10.0, 1, 20.0}, // at 10 the step is 10
        {10.0, -1, 9.0}, // and 1 zooming out
        {0.95, 2, 1.1}, // off the grid: floor, then the steps
        {0.95, -1, 0.9}, // ceil, then the steps
        {0.5, 0, 0.5}, // no steps keep the zoom
        {100.0, 0, 64.0}, // clamped even without steps
        {60.0, 1, 64.0}, // clamped above
        {0.02, -1, 0.015}, // and below
        {0.3 / 3.0, -1, 0.09} // a value a rounding error off 0.1 counts as 0.1
    };
    // Each row is clamped to the range from 0.015 to 64. From 60 a step of 10 would give 70, which
    // ends at 64.
    for (const Case& c : cases)
        EXPECT_NEAR(SteppedZoom(c.zoom, c.steps, 0.015, 64.0), c.expected, 1e-9) << c.zoom << " " << c.steps;
}

TEST(RotatedOrientationTest, TurnsTheRotationPartOnly)
{
    // A translated identity turned a quarter about X gives (pi/2, 0, 0).
    const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 50, -20, 7, 1};
    // The translation (50, -20, 7) sits in elements 12 to 14. If it leaked into the result, the
    // second and third angles would no longer be 0.
    const auto quarter = RotatedOrientation(moved, float(M_PI / 2), 0.0f);
    EXPECT_NEAR(quarter.x, M_PI / 2, 1e-5);
    EXPECT_NEAR(quarter.y, 0.0, 1e-5);
    EXPECT_NEAR(quarter.z, 0.0, 1e-5);

    // A matrix turned 0.3 about Z, then 0.2 about Y: Rz(0.3) * Ry(0.2), whose angles about X, Y, Z
    // follow from its elements: sin(a2) = m(0, 2).
    qvtl::matl::QvMatrix<4, 4, float> start;
    // The matrix class appends each turn on the right, so RotateZ followed later by RotateY gives
    // Rz * Ry. Swapping the two calls would describe a different orientation.
    start.RotateZ(0.3f);
    float elements[16];
    for (int i = 0; i < 16; ++i)
        elements[i] = start[i];
    // The two angles are turns about the matrix's own X and Y axes, added on top of the turn it
    // already has; here only Y turns, by 0.2.
    const auto turned = RotatedOrientation(elements, 0.0f, 0.2f);
    qvtl::matl::QvMatrix<4, 4, float> expected = start;
    expected.RotateY(0.2f);
    // For a matrix Rx(a1) * Ry(a2) * Rz(a3), element (0, 2) is sin(a2), (1, 2) is -sin(a1)cos(a2)
    // and (0, 1) is -cos(a2)sin(a3). Dividing by the matching cosine elements inside atan2 cancels
    // cos(a2), which works as long as cos(a2) is above 0.
    const double a2 = std::asin(expected(0, 2));
    const double a1 = std::atan2(-expected(1, 2), expected(2, 2));
    const double a3 = std::atan2(-expected(0, 1), expected(0, 0));
    EXPECT_NEAR(turned.y, a2, 1e-5);
    // The remainder lets the first angle differ by whole turns: a difference of 2 * pi becomes 0.
    EXPECT_NEAR(std::remainder(turned.x - a1, 2 * M_PI), 0.0, 1e-5);
    EXPECT_NEAR(turned.z, a3, 1e-5);
}

// Fixture for tests that build their own controller, either directly or through the factory, over
// a shot with one layer.
class CameraControllerTest : public zdtest::ControlFixture {
protected:
    void SetUp() override
    {
        // Overriding SetUp hides the base version, so it has to be called by hand, and before
        // BuildLayers adds to what it prepared.
        ControlFixture::SetUp();
        BuildLayers(1);
    }
};

// The operation numbers used throughout are 1 dolly, 2 pan, 3 zoom, 4 rotate, 5 hand, 6 wheel and
// 7 orbit. The base controller acts on none of them but still sends its signal once per call, so
// nine calls give nine signals, also for 0 and 8.
TEST_F(CameraControllerTest, NavigateSignalsForPhasesUpToTwoWhateverTheOperation)
{
    CameraController base(proxy);
    QSignalSpy spy(&base, &CameraController::SignalCameraChanged);
    // Declared with plain auto, this is a copy of the state. A reference would follow the live
    // state, and the comparisons below would compare it with itself.
    const auto before = proxy->ActiveViewStateConst();
    for (int operation : {0, 8, 1, 2, 3, 4, 5, 6, 7})
        base.Navigate(operation, 3, 4, 1);
    EXPECT_EQ(spy.count(), 9);
    EXPECT_EQ(proxy->ActiveViewStateConst().zoom, before.zoom) << "the base changes nothing";
    EXPECT_EQ(proxy->ActiveViewStateConst().panX, before.panX);

    // The view type is 3 although the controller is the flat one, because the signal carries the
    // type found in the state, not one tied to the controller class.
    proxy->ActiveViewState().viewType = 3;
    NoCameraController flat(proxy);
    QSignalSpy flatSpy(&flat, &CameraController::SignalCameraChanged);
    // One wheel step in phase 3: the zoom goes from 0.5 to 0.6, but phases above 2 send no signal,
    // so changing the state and announcing it are separate decisions.
    flat.Navigate(6, 1, 1, 3);
    EXPECT_EQ(flatSpy.count(), 0) << "phase 3 never signals";
    EXPECT_DOUBLE_EQ(proxy->ActiveViewStateConst().zoom, 0.6) << "but the zoom happened (0.5 by 0.1)";
    // Operation 0 in phase 2 changes nothing but is announced, which gives the spy its single
    // entry.
    flat.Navigate(0, 0, 0, 2);
    ASSERT_EQ(flatSpy.count(), 1);
    // The first argument of the first recorded signal; the spy stores it as a QVariant, so it is
    // converted back to the view type enum.
    EXPECT_EQ(flatSpy.at(0).at(0).value<kesp::ledra::PanelRenderState::ViewType>(),
              kesp::ledra::PanelRenderState::ViewType_Front);
}

TEST_F(CameraControllerTest, FlatControllerPansAndZoomsTheViewState)
{
    NoCameraController flat(proxy);
    // A reference to the live state, so the checks below see what the controller writes without
    // fetching it again.
    auto& state = proxy->ActiveViewState();
    state.panX = 10;
    state.panY = 10;
    // Cleared first, so that the flag found set afterwards can only come from the drag.
    proxy->SetDirty(false);
    // The horizontal move is added and the vertical one subtracted: from (10, 10) a move of (3, 4)
    // gives (13, 6).
    flat.Navigate(5, 3, 4, 1);
    EXPECT_EQ(state.panX, 13);
    EXPECT_EQ(state.panY, 6);
    EXPECT_TRUE(proxy->IsDirty());

    state.scaleToFit = true;
    // The zoom keeps its value of 0.5 with 0 steps; only the fit flag changes.
    flat.WheelZoom(0, 0, 1);
    EXPECT_FALSE(state.scaleToFit) << "even 0 steps clear the fit flag";
    EXPECT_DOUBLE_EQ(state.zoom, 0.5);
}

// The active camera's wheel lands on whole tenths from 0.1 to 8: 0.53 goes to 0.6, 7.95 plus three
// steps stops at 8.0, and 0.12 minus five steps stops at 0.1.
TEST_F(CameraControllerTest, ActiveCameraWheelStepsTenthsWithinItsBounds)
{
    ActiveCameraController active(proxy);
    auto& state = proxy->ActiveViewState();
    state.zoom = 0.53;
    active.WheelZoom(1, 1, 1);
    EXPECT_DOUBLE_EQ(state.zoom, 0.6);
    state.zoom = 7.95;
    active.WheelZoom(3, 3, 1);
    EXPECT_DOUBLE_EQ(state.zoom, 8.0);
    state.zoom = 0.12;
    active.WheelZoom(-5, -5, 1);
    EXPECT_DOUBLE_EQ(state.zoom, 0.1);
}

// Types 0, 1 and 2 have controllers of their own; every other type tried gets the orthographic
// one, including 42, which stands for an unknown value.
TEST_F(CameraControllerTest, FactoryChoosesByViewType)
{
    struct Case {
        int viewType;
        // Held by reference because std::type_info cannot be copied.
        const std::type_info& type;
    };
    const Case cases[] = {{0, typeid(NoCameraController)},          {1, typeid(ActiveCameraController)},
                          {2, typeid(PerspectiveCameraController)}, {3, typeid(OrthoCameraController)},
                          {8, typeid(OrthoCameraController)},       {9, typeid(OrthoCameraController)},
                          {42, typeid(OrthoCameraController)}};
    for (const Case& c : cases) {
        // The factory takes no type argument. It reads the view type from the proxy, so this has
        // to come first.
        proxy->ActiveViewState().viewType = c.viewType;
        auto controller = CreateCameraController(proxy);
        ASSERT_TRUE(controller);
        // typeid of a dereferenced pointer to a polymorphic class gives the dynamic type and is
        // compared exactly; unlike dynamic_cast, a class derived from the expected one would fail.
        EXPECT_EQ(typeid(*controller), c.type) << c.viewType;
        EXPECT_EQ(controller->Proxy(), proxy);
        // The two bounds are the same for each type, also for the active camera, although its own
        // wheel stays within 0.1 and 8.
        EXPECT_DOUBLE_EQ(controller->MinimumZoom(), 0.015);
        EXPECT_DOUBLE_EQ(controller->MaximumZoom(), 64.0);
    }
}

// Creating a controller is not passive: it drops or makes the proxy's free camera and replaces the
// engine view to suit the view type.
TEST_F(CameraControllerTest, TheFlatViewDropsTheCameraAndRecreatesTheViewAtTheTimelineSize)
{
    // A camera is put in first so that its removal by the flat controller can be seen.
    proxy->SetCamera(kesp::glarn::GlarnCamera::CreateDefaultCamera(800, 600, 1.0));
    const auto oldView = proxy->View();
    proxy->ActiveViewState().viewType = 0;
    auto controller = CreateCameraController(proxy);
    EXPECT_FALSE(proxy->Camera());
    ASSERT_TRUE(proxy->View());
    EXPECT_NE(proxy->View(), oldView);

    // The perspective view makes a camera of its own at the view's size.
    proxy->ActiveViewState().viewType = 2;
    auto perspective = CreateCameraController(proxy);
    EXPECT_TRUE(proxy->Camera());

    // The Active Camera view looks through the camera layer: the free camera goes.
    const auto perspectiveView = proxy->View();
    proxy->ActiveViewState().viewType = 1;
    auto active = CreateCameraController(proxy);
    EXPECT_FALSE(proxy->Camera());
    EXPECT_NE(proxy->View(), perspectiveView) << "the engine view is made again";
}

namespace {

using Point3 = qvtl::matl::QvPoint<3, float>;
// Radians per degree, so 45 * kDegree is about 0.785.
constexpr float kDegree = static_cast<float>(M_PI / 180.0);

// Compares component by component, so the tolerance bounds each axis and not the distance. A
// tolerance of 0 demands exact equality, which the tests use for values that must not be touched.
void ExpectNear(const Point3& actual, const Point3& expected, float tolerance, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Euler angles compared as turns: the first angle may come back a full turn away.
void ExpectAngles(const Point3& actual, const Point3& expected, const char* what)
{
    // std::remainder brings the difference into the range from -pi to pi, so angles a whole turn
    // apart count as equal. The middle angle is compared directly, without that allowance.
    EXPECT_NEAR(std::remainder(actual.x - expected.x, 2 * M_PI), 0.0, 1e-4) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4) << what;
    EXPECT_NEAR(std::remainder(actual.z - expected.z, 2 * M_PI), 0.0, 1e-4) << what;
}

// Builds Rx * Ry * Rz, since each call appends its turn on the right. This is the order in which
// the camera code reads its three Euler angles, so changing the order of the calls would make the
// expected orientations wrong.
qvtl::matl::QvMatrix<4, 4, float> Rotation(float x, float y, float z)
{
    qvtl::matl::QvMatrix<4, 4, float> m;
    m.RotateX(x);
    m.RotateY(y);
    m.RotateZ(z);
    return m;
}

} // namespace

// An unrotated pose at (0, 0, -1000) faces the origin here, so forward is +z, the opposite of
// GlarnCamera, which looks along its -z. The pivot is the origin in every row.
TEST(OrbitCameraPoseTest, AgainstHandValues)
{
    // 1000 * cos 45°, about 707.1: both horizontal coordinates after an eighth of a turn at
    // distance 1000.
    const float s45 = 1000.0f * std::sqrt(0.5f);
    // position, target and world describe the camera before the move, world being its rotation and
    // {} the identity. a is the turn about the vertical and b the turn upwards, both in radians;
    // hint is the last move, and flip goes in and comes back as newFlip.
    struct Case {
        const char* what;
        Point3 position;
        Point3 target;
        qvtl::matl::QvMatrix<4, 4, float> world;
        float a;
        float b;
        int flip;
        Point3 hint;
        Point3 newPosition;
        Point3 angles;
        int newFlip;
    };
    // For the upward turn the new position is (0, 1000 sin b, -1000 cos b). With b = 100° that is
    // (0, 984.8, 173.6): z has changed sign, so the camera has passed over the top, and the 180°
    // in the third angle goes with the flip.
    const Case cases[] = {
        {"a quarter turn's half about the vertical",
         {0, 0, -1000},
         {0, 0, 0},
         {},
         45 * kDegree,
         0,
         0,
         {},
         {-s45, 0, -s45},
         {0, 45 * kDegree, 0},
         0},
        {"up by 30°, looking down at the pivot",
         {0, 0, -1000},
         {0, 0, 0},
         {},
         0,
         30 * kDegree,
         0,
         {},
         {0, 500, -866.0254f},
         {30 * kDegree, 0, 0},
         0},
        {"the camera's roll is kept",
         {0, 0, -1000},
         {0, 0, 0},
         Rotation(0, 0, 10 * kDegree),
         45 * kDegree,
         0,
         0,
         {},
         {-s45, 0, -s45},
         {0, 45 * kDegree, 10 * kDegree},
         0},
        {"the line of sight swings from the target to the pivot",
         {0, 0, -1000},
         {1000, 0, 0},
         Rotation(0, 45 * kDegree, 0),
         0,
         0,
         0,
         {},
         {0, 0, -1000},
         {0, 0, 0},
         0},
        {"over the top the flip turns on",
         {0, 0, -1000},
         {0, 0, 0},
         {},
         0,
         100 * kDegree,
         0,
         {},
         {0, 984.8078f, 173.6482f},
         {100 * kDegree, 0, 180 * kDegree},
         1},
        {"flipped, the same drag carries on the same way",
         {0, 984.8078f, 173.6482f},
         {0, 0, 0},
         Rotation(100 * kDegree, 0, 180 * kDegree),
         0,
         10 * kDegree,
         1,
         {},
         {0, 939.6926f, 342.0201f},
         {110 * kDegree, 0, 180 * kDegree},
         1},
        {"straight above, the last move picks the side",
         {0, 1000, 0},
         {0, 0, 0},
         Rotation(90 * kDegree, 0, 0),
         0,
         10 * kDegree,
         0,
         {0, 10, 10},
         {0, 984.8078f, 173.6482f},
         {100 * kDegree, 0, 180 * kDegree},
         1},
    };
    for (const Case& c : cases) {
        // A copy for each row, because OrbitCameraPose both reads the flip and writes it back
        // through a reference.
        int flip = c.flip;
        Point3 newPosition;
        // Starts at values no row expects, so angles left unwritten would show up in the
        // comparison.
        Point3 angles{7, 8, 9};
        OrbitCameraPose(c.position, c.target, c.world.Data(), c.a, c.b, flip, c.hint, {0, 0, 0}, newPosition, angles);
        ExpectNear(newPosition, c.newPosition, 0.01f, c.what);
        EXPECT_EQ(flip, c.newFlip) << c.what;
        // Compared as rotations: several angle triples give the same one.
        const auto turned = Rotation(angles.x, angles.y, angles.z);
        // For example (100°, 0, 180°) and (-80°, 180°, 0) are the same rotation, so comparing the
        // triples themselves could fail on a correct result.
        auto expected = Rotation(c.angles.x, c.angles.y, c.angles.z);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(turned[i], expected[i], 1e-4) << c.what << " element " << i;
    }
}

// With the camera on its target there is no direction to measure a turn from, so the angles are
// not written at all and the caller's (7, 8, 9) survive. The position does not need that direction
// and still swings by 45°.
TEST(OrbitCameraPoseTest, AnOldPoseWithoutALineOfSightKeepsTheAngles)
{
    int flip = 0;
    Point3 newPosition;
    Point3 angles{7, 8, 9};
    const qvtl::matl::QvMatrix<4, 4, float> world;
    OrbitCameraPose({0, 0, -1000}, {0, 0, -1000}, world.Data(), 45 * kDegree, 0, flip, {}, {0, 0, 0}, newPosition,
                    angles);
    ExpectNear(newPosition, {-707.1068f, 0, -707.1068f}, 0.01f, "the position still turns");
    ExpectNear(angles, {7, 8, 9}, 0.0f, "the camera standing on its target gives no angles");

    // A position on the pivot stays where it is.
    OrbitCameraPose({0, 0, 0}, {0, 0, 100}, world.Data(), 45 * kDegree, 30 * kDegree, flip, {}, {0, 0, 0}, newPosition,
                    angles);
    // newPosition still held the result of the first call, so an exact zero proves that it was
    // written and that a radius of zero has no direction to turn in.
    ExpectNear(newPosition, {0, 0, 0}, 0.0f, "on the pivot");
}

// Pins down the conventions the controller tests rely on: the viewing direction, the meaning of
// the zoom and what each setter leaves alone.
TEST(FreeCameraTest, PoseAndProjection)
{
    const Point3 angles{0, 30 * kDegree, 0};
    // The arguments are position, angles in radians, near and far distance, aspect, vertical field
    // of view, and the width and height in pixels.
    auto camera = kesp::glarn::GlarnCamera::Create({10, 20, 500}, angles, 0.1, 100000.0, 800.0 / 600.0, 60 * kDegree,
                                                   800, 600, 1.0);
    ExpectNear(camera->Position(), {10, 20, 500}, 1e-3f, "position");
    ExpectAngles(camera->EulerAngles(), angles, "angles");
    // The camera looks along its own -z: Ry(30°) carries (0, 0, -1) to (-sin 30°, 0, -cos 30°).
    ExpectNear(camera->HeadingVector(), {-0.5f, 0, -0.8660254f}, 1e-5f, "heading");
    ExpectNear(camera->RightVector(), {0.8660254f, 0, -0.5f}, 1e-5f, "right");
    ExpectNear(camera->UpVector(), {0, 1, 0}, 1e-5f, "up");
    // The zoom is the focal length in pixels: half the height over the tangent of half the field
    // of view, 300 / tan 30° = 519.6. At that distance one world unit covers one pixel.
    EXPECT_NEAR(camera->Zoom(), 300.0 / std::tan(30 * M_PI / 180), 1e-3);
    const auto clip = camera->ClipEyeMatrix_64f();
    EXPECT_NEAR(clip(1, 1), 1.0 / std::tan(30 * M_PI / 180), 1e-6) << "60° vertically";
    // The horizontal scale is the vertical one divided by the aspect: 1.732 * 0.75 = 1.299.
    EXPECT_NEAR(clip(0, 0), clip(1, 1) * 0.75, 1e-9) << "the aspect 4:3";
    EXPECT_DOUBLE_EQ(camera->NearClip(), 0.1);
    EXPECT_DOUBLE_EQ(camera->FarClip(), 100000.0);

    // A point ahead at the zoom's distance and one unit up lands one pixel above the centre.
    const double d = camera->Zoom();
    // The camera's place plus 519.6 units along the heading plus one unit up, which is about
    // (-249.8, 21, 50). In eye coordinates that has to become (0, 1, -519.6).
    const Point3 ahead{static_cast<float>(10 - 0.5 * d), static_cast<float>(20 + 1),
                       static_cast<float>(500 - 0.8660254 * d)};
    const auto eye = camera->EyeMatrixView().TransformPoint(ahead);
    EXPECT_NEAR(eye.x, 0.0, 1e-2);
    EXPECT_NEAR(eye.y, 1.0, 1e-3);
    EXPECT_NEAR(eye.z, -d, 1e-2) << "the eye looks along its -z";

    // Position and angles are independent: setting one must keep the other, which is checked in
    // both directions.
    camera->UpdatePosition({0, 0, 0});
    ExpectAngles(camera->EulerAngles(), angles, "moving keeps the turn");
    camera->SetEulerAngles({0, 0, 0});
    ExpectNear(camera->Position(), {0, 0, 0}, 1e-5f, "turning keeps the place");
    ExpectNear(camera->HeadingVector(), {0, 0, -1}, 1e-6f, "unturned it looks along -z");
    // A focal length of 0 has no usable projection, so the call leaves the previous zoom in force.
    camera->SetZoom(0.0);
    EXPECT_NEAR(camera->Zoom(), 300.0 / std::tan(30 * M_PI / 180), 1e-3) << "a zoom of 0 is refused";
}

// Fixture for the free perspective camera, with the controller made by the factory as the viewer
// would get it.
class PerspectiveControllerTest : public zdtest::ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        BuildLayers(1);
        proxy->ActiveViewState().viewType = 2;
        controller = CreateCameraController(proxy);
        perspective = dynamic_cast<PerspectiveCameraController*>(controller.get());
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use both
        // pointers without checking them.
        ASSERT_TRUE(perspective);
        ASSERT_TRUE(proxy->Camera());
    }

    // Fetches the camera from the proxy at each call. Resize and SetCamera can replace the camera,
    // so a reference kept across them could outlive its object.
    kesp::glarn::GlarnCamera& Camera() { return *proxy->Camera(); }

    // The view point (y down) where the world point appears.
    QPointF ViewPointOf(const Point3& world)
    {
        // Projects to -1..1, scales that to canvas pixels (0 becomes half the canvas width), then
        // carries the canvas point into the view.
        const auto clip =
            ViewProjectionOf(*proxy, false).TransformPoint(qvtl::matl::QvPoint<3, double>{world.x, world.y, world.z});
        const auto view = ViewParametersOf(*proxy);
        const qvtl::matl::QvPoint<3, double> canvas{(clip.x + 1.0) * 0.5 * view.canvasWidth,
                                                    (clip.y + 1.0) * 0.5 * view.canvasHeight, 0.0};
        const auto viewport = CanvasToViewMatrix(view).TransformPoint(canvas);
        // The projection counts y upwards while mouse positions count it downwards, hence the
        // subtraction from the view height.
        return {viewport.x, view.viewHeight - viewport.y};
    }

    std::shared_ptr<CameraController> controller;
    // Points into the object owned by controller. It becomes invalid when a test assigns a new
    // controller, so only tests that keep the first one may use it.
    PerspectiveCameraController* perspective = nullptr;
};

TEST_F(PerspectiveControllerTest, TheStartingCameraFacesTheShotWithSixtyDegrees)
{
    // At this distance half the shot's height, 540 units, spans half of the 60° field: 540 / tan
    // 30° = 935.3.
    const float distance = static_cast<float>(540.0 / std::tan(30 * M_PI / 180));
    ExpectNear(Camera().Position(), {0, 0, distance}, 1e-2f, "on the viewer's side, the shot's height fills the view");
    ExpectNear(Camera().HeadingVector(), {0, 0, -1}, 1e-6f, "looking along -z at the shot");
    ExpectAngles(Camera().EulerAngles(), {0, 0, 0}, "straight on");
    EXPECT_NEAR(Camera().FieldOfView(), 1.0471976, 1e-7);
    EXPECT_DOUBLE_EQ(Camera().NearClip(), 0.1);
    EXPECT_DOUBLE_EQ(Camera().FarClip(), 100000.0);
    EXPECT_NEAR(Camera().Aspect(), 800.0 / 600.0, 1e-12);
    EXPECT_EQ(Camera().Width(), 800);
    EXPECT_EQ(Camera().Height(), 600);
}

// The rows share one camera and move it one after another, so each checks the difference to its
// own starting position. For the free camera one pixel is one unit, both for pan and for dolly.
TEST_F(PerspectiveControllerTest, MovesTable)
{
    struct Case {
        const char* what;
        int operation;
        int a;
        int b;
        int phase;
        Point3 move;
    };
    // Moving the mouse right sends the camera left, and moving it down sends the camera up, which
    // makes the scene follow the mouse. The dolly reads only the vertical part: the 7 in (7, -20)
    // has no effect.
    const Case cases[] = {
        {"pan: the scene follows the mouse", 2, 10, 5, 1, {-10, 5, 0}},
        {"the hand tool pans the camera as well", 5, -4, 0, 1, {4, 0, 0}},
        {"dolly: dragging up flies forward", 1, 7, -20, 1, {0, 0, -20}},
        {"dolly: dragging down flies back", 1, 0, 30, 1, {0, 0, 30}},
        {"zoom drags do not move the camera", 3, 0, 50, 1, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Point3 before = Camera().Position();
        proxy->SetDirty(false);
        controller->Navigate(c.operation, c.a, c.b, c.phase);
        const Point3 after = Camera().Position();
        ExpectNear({after.x - before.x, after.y - before.y, after.z - before.z}, c.move, 1e-3f, c.what);
        // Expected for each row, also for the zoom drag that leaves the position alone.
        EXPECT_TRUE(proxy->IsDirty()) << c.what;
    }
}

TEST_F(PerspectiveControllerTest, ZoomAndRotateDrags)
{
    const double zoom = Camera().Zoom();
    controller->Navigate(3, 0, 100, 0);
    controller->Navigate(3, 0, 100, 2);
    EXPECT_DOUBLE_EQ(Camera().Zoom(), zoom) << "only the drag phase zooms";
    // The factor is 1 plus 0.001 for each pixel downwards: 100 pixels give 1.1. For -5000 it would
    // be -4, so the result is held at 0.0002 and never reaches zero or turns negative.
    controller->Navigate(3, 0, 100, 1);
    EXPECT_NEAR(Camera().Zoom(), zoom * 1.1, 1e-9);
    controller->Navigate(3, 0, -5000, 1);
    EXPECT_NEAR(Camera().Zoom(), 0.0002, 1e-12) << "never below 0.0002";

    // 90 pixels to the right turn the view 9° about its own up axis: Ry(9°) carries the view's
    // -z to the left, so the scene moves right with the mouse.
    const Point3 position = Camera().Position();
    // The press fixes the orientation the drag starts from, and the moves add up from there: (50 +
    // 40) pixels at 0.1° make 9°. The release ends the drag.
    controller->Navigate(4, 0, 0, 0);
    controller->Navigate(4, 50, 0, 1);
    controller->Navigate(4, 40, 0, 1);
    controller->Navigate(4, 0, 0, 2);
    ExpectNear(Camera().HeadingVector(), {-std::sin(9 * kDegree), 0, -std::cos(9 * kDegree)}, 1e-5f, "yawed 9°");
    ExpectNear(Camera().Position(), position, 1e-3f, "turning in place");
    // A new press starts from the turned view: 100 pixels down pitch it by 10°.
    controller->Navigate(4, 0, 0, 0);
    controller->Navigate(4, 0, 100, 1);
    // Pitching after the yaw happens about the camera's own sideways axis, so the pitch goes on
    // the right of the 9° turn: Ry(9°) * Rx(10°).
    const auto expected = [] {
        auto m = Rotation(0, 9 * kDegree, 0);
        m.RotateX(10 * kDegree);
        return m;
    }();
    const auto turned = Camera().RotationMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(turned[i], expected[i], 1e-5) << i;
}

TEST_F(PerspectiveControllerTest, TheWheelFliesTowardsThePointUnderTheCursor)
{
    // Over empty background there is no target: the wheel flies along the heading.
    layer->SetDimension(kesp::ledra::LayerDimensions_3DPlane);
    // A point in the shot's plane but outside the layer's picture, so the ray through it meets
    // nothing.
    const QPointF empty = ViewPointOf({300, -200, 0});
    // The target is given in whole view pixels, y down, as a mouse event would give it, so the
    // projected point is rounded first.
    perspective->SetZoomTarget(static_cast<int>(std::lround(empty.x())), static_cast<int>(std::lround(empty.y())));
    EXPECT_FALSE(perspective->HasZoomTarget()) << "beside the 3D layer";
    const Point3 start = Camera().Position();
    // One step is 120 units. Without a target they go along the heading, here straight down the z
    // axis.
    controller->Navigate(6, 1, 1, 1);
    ExpectNear(Camera().Position(), {start.x, start.y, start.z - 120}, 1e-2f, "along the heading");

    // The point of a 3D layer's picture under the cursor becomes the target.
    const Point3 spot{60, -30, 0};
    const QPointF at = ViewPointOf(spot);
    perspective->SetZoomTarget(static_cast<int>(std::lround(at.x())), static_cast<int>(std::lround(at.y())));
    ASSERT_TRUE(perspective->HasZoomTarget());
    const Point3 target = perspective->ZoomTarget();
    EXPECT_NEAR(target.z, 0.0f, 0.05f);
    EXPECT_NEAR(target.x, spot.x, 2.5f) << "within the rounding to a whole view pixel";
    EXPECT_NEAR(target.y, spot.y, 2.5f);

    // Taken again after the first flight, because both the length and the direction of the next
    // step are measured from here.
    const Point3 before = Camera().Position();
    QSignalSpy spy(controller.get(), &CameraController::SignalCameraChanged);
    controller->Navigate(6, 2, 2, 1);
    EXPECT_EQ(spy.count(), 1);
    const Point3 after = Camera().Position();
    const Point3 step{after.x - before.x, after.y - before.y, after.z - before.z};
    EXPECT_NEAR(std::sqrt(step.x * step.x + step.y * step.y + step.z * step.z), 240.0f, 1e-2f) << "120 per step";
    const Point3 towards{target.x - before.x, target.y - before.y, target.z - before.z};
    const float length = std::sqrt(towards.x * towards.x + towards.y * towards.y + towards.z * towards.z);
    // The unit vector towards the target times 240, that is two steps of 120. The flight is a pure
    // shift, so the target moves away from the middle of the picture unless it was there already.
    ExpectNear(step, {towards.x * 240 / length, towards.y * 240 / length, towards.z * 240 / length}, 1e-2f,
               "along the line to the target");
    ExpectAngles(Camera().EulerAngles(), {0, 0, 0}, "the wheel does not turn the camera");

    // Turned to look away from the shot, no ray meets the layer: the wheel flies along the view.
    Camera().SetEulerAngles({0, 180 * kDegree, 0});
    // The centre of the 800 x 600 view, which is the ray straight along the heading.
    perspective->SetZoomTarget(400, 300);
    EXPECT_FALSE(perspective->HasZoomTarget());
    const Point3 back = Camera().Position();
    // After the half turn the heading is +z, so a step out, against the heading, lowers z by 120.
    controller->Navigate(6, -1, -1, 1);
    ExpectNear(Camera().Position(), {back.x, back.y, back.z - 120}, 1e-2f, "one step out, against the heading");
}

TEST_F(PerspectiveControllerTest, OrbitKeepsLookingAtThePivotAndResizeKeepsThePose)
{
    const float d = Camera().Position().z;
    const float pivot[3] = {0, 0, 0};
    // The camera goes from (0, 0, d) to (0.707 d, 0, 0.707 d) and turns along with it, so it goes
    // on facing the pivot.
    perspective->Orbit(150, 0, pivot, 1); // 150 · 0.3° = 45°
    ExpectNear(Camera().Position(), {d * std::sqrt(0.5f), 0, d * std::sqrt(0.5f)}, 0.05f, "swung about the pivot");
    ExpectNear(Camera().HeadingVector(), {-std::sqrt(0.5f), 0, -std::sqrt(0.5f)}, 1e-4f, "facing it");

    // About another pivot: the same distance to it, the same angle to the line of sight to it.
    const float elsewhere[3] = {200, 50, 0};
    // Both lambdas read the camera when they are called, so the same expression gives the value
    // before and after the orbit.
    auto toPivot = [&] {
        const Point3 p = Camera().Position();
        return Point3{elsewhere[0] - p.x, elsewhere[1] - p.y, elsewhere[2] - p.z};
    };
    // The cosine of the angle between the heading and the line to the pivot: 1 would be looking
    // straight at it. Orbiting a pivot that is off the line of sight must keep this value and must
    // not swing the view onto the pivot.
    auto sight = [&] {
        const Point3 v = toPivot();
        const Point3 h = Camera().HeadingVector();
        return (h.x * v.x + h.y * v.y + h.z * v.z) / std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    };
    const Point3 v0 = toPivot();
    const float sight0 = sight();
    perspective->Orbit(-40, 25, elsewhere, 1);
    const Point3 v1 = toPivot();
    EXPECT_NEAR(std::sqrt(v1.x * v1.x + v1.y * v1.y + v1.z * v1.z), std::sqrt(v0.x * v0.x + v0.y * v0.y + v0.z * v0.z),
                0.05f);
    // A camera that stood still would keep the distance and the angle too, so the movement is
    // checked on its own.
    EXPECT_GT(std::abs(v1.x - v0.x) + std::abs(v1.y - v0.y), 10.0f) << "it moved";
    EXPECT_NEAR(sight(), sight0, 1e-5f);

    // Moves the zoom off its default, so that the check after the resize can tell a kept zoom from
    // a recomputed one.
    controller->Navigate(3, 0, 100, 1);
    const Point3 position = Camera().Position();
    const Point3 angles = Camera().EulerAngles();
    const auto oldView = proxy->View();
    controller->Resize(400, 300);
    EXPECT_NE(proxy->View(), oldView) << "the engine view is recreated";
    ExpectNear(Camera().Position(), position, 1e-2f, "a new size keeps the place");
    ExpectAngles(Camera().EulerAngles(), angles, "and the turn");
    // The zoom is in pixels and therefore scales with the height: 150 / tan 30° * 1.1 = 285.8 for
    // the 300 pixel view. What is kept is the picture, not the number.
    EXPECT_NEAR(Camera().Zoom(), 150.0 / std::tan(30 * M_PI / 180) * 1.1, 1e-3) << "and the zoom drag";
    EXPECT_EQ(Camera().Height(), 300);

    // Another kind of camera in the proxy: the pose the view state keeps comes back.
    const Point3 kept = Camera().Position();
    proxy->SetCamera(kesp::glarn::GlarnCamera::CreateDefaultCamera(800, 600, 1.0));
    // A pan by 0 pixels moves nothing, but it makes the controller look at the proxy's camera,
    // notice that it is not a perspective one and rebuild it from the view state.
    controller->Navigate(2, 0, 0, 1);
    ASSERT_GT(Camera().FieldOfView(), 0.0);
    ExpectNear(Camera().Position(), kept, 1e-2f, "the kept pose");

    // A view state that never had a camera: the starting pose.
    proxy->ActiveViewState().cameraZoom = 0.0;
    // A cameraZoom of 0 marks a state without a stored pose, since real zooms stay at 0.0002 or
    // above. The starting distance comes from the shot's height of 1080, so it is unchanged
    // although the view is now 300 pixels high.
    proxy->SetCamera(kesp::glarn::GlarnCamera::CreateDefaultCamera(800, 600, 1.0));
    controller->Navigate(2, 0, 0, 1);
    ASSERT_GT(Camera().FieldOfView(), 0.0);
    ExpectNear(Camera().Position(), {0, 0, static_cast<float>(540.0 / std::tan(30 * M_PI / 180))}, 1e-2f,
               "starting pose");
}

TEST_F(PerspectiveControllerTest, TheCameraToolsFlyTheFreeCamera)
{
    // Each tool's press, one move of (+30, -20) and release, through the real controller.
    auto drag = [&](int code) {
        // A new tool for each drag, so no tool state carries over; the camera does carry over, and
        // each expectation below builds on the drags before it.
        auto tool = CreateToolMode(proxy, controller, code);
        MouseState mouse;
        mouse.Press(100, 100, Qt::LeftButton, 0);
        tool->MousePress(mouse);
        // The previous position is set by hand, because the tool works on the difference: 130 -
        // 100 = 30 and 80 - 100 = -20.
        mouse.previousX = 100;
        mouse.previousY = 100;
        mouse.x = 130;
        mouse.y = 80;
        tool->MouseMove(mouse);
        mouse.Release(130, 80, Qt::LeftButton, 0);
        tool->MouseRelease(mouse);
    };
    const float d = Camera().Position().z;
    drag(ToolModePanCamera);
    // 30 pixels right move the camera 30 units left, and 20 pixels up move it 20 units down.
    ExpectNear(Camera().Position(), {-30, -20, d}, 1e-2f, "pan: the scene follows the mouse");
    drag(ToolModeDollyCamera);
    ExpectNear(Camera().Position(), {-30, -20, d - 20}, 1e-2f, "dolly: up is forward, along -z");
    const double zoom = Camera().Zoom();
    drag(ToolModeZoomCamera);
    EXPECT_NEAR(Camera().Zoom(), zoom * (1.0 - 0.02), 1e-9) << "zoom: up widens by 0.1 % a pixel";
    drag(ToolModeRotateCamera);
    // Within one drag the pitch is applied before the yaw: -20 pixels give Rx(-2°), 30 pixels give
    // Ry(3°), and the product is Rx * Ry.
    const auto expected = [] {
        qvtl::matl::QvMatrix<4, 4, float> m;
        m.RotateX(-2 * kDegree);
        m.RotateY(3 * kDegree);
        return m;
    }();
    const auto turned = Camera().RotationMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(turned[i], expected[i], 1e-5) << "rotate: 0.1° a pixel, element " << i;
    ExpectNear(Camera().Position(), {-30, -20, d - 20}, 1e-2f, "rotate turns in place");
    // The orbit tool swings the camera about the origin, keeping the angle between its view and
    // its line of sight to the origin.
    auto sightAngle = [&] {
        // The cosine of the angle between the heading and the line to the origin. That line is -p,
        // which is where the minus sign comes from.
        const Point3 p = Camera().Position();
        const Point3 h = Camera().HeadingVector();
        const float r = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        return -(h.x * p.x + h.y * p.y + h.z * p.z) / r;
    };
    const Point3 before = Camera().Position();
    const float angle = sightAngle();
    drag(ToolModeOrbitPoint);
    const Point3 p = Camera().Position();
    // Guards against an orbit that does nothing, which would meet the two checks below without
    // effort.
    EXPECT_GT(std::abs(p.x - before.x) + std::abs(p.y - before.y), 10.0f) << "the camera moved";
    EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z),
                std::sqrt(before.x * before.x + before.y * before.y + before.z * before.z), 0.05f)
        << "at the same distance from the pivot";
    EXPECT_NEAR(sightAngle(), angle, 1e-5f) << "turned with its line of sight";
}

// Ties picking to the camera conventions by working out the layer's pixel with plain trigonometry
// rather than with the camera's own matrices, so an error shared by both would not cancel out.
TEST_F(CameraControllerTest, ThePickingEngineSeesThroughAFreeCameraWhereItsPoseSaysItLooks)
{
    layer->SetDimensions(kesp::ledra::LayerDimensions_3DPlane);
    layer->Properties()->SetStaticValue("position", kesp::ledra::PropertyValue(Point3{300, 100, -400}));
    // At (0, 0, 1000), turned 0.3 rad about the vertical, 60° high over a 1920 x 1080 canvas.
    const float yaw = 0.3f;
    auto camera = kesp::glarn::GlarnCamera::Create({0, 0, 1000}, {0, yaw, 0}, 0.1, 100000.0, 1920.0 / 1080.0,
                                                   60 * kDegree, 1920, 1080, 1.0);
    // By hand: the layer's centre seen from the camera, right = (cos, 0, -sin), up = y,
    // heading = (-sin, 0, -cos) (the camera looks along its -z); the focal length is 540 / tan 30°
    // pixels.
    const double rx = 300, ry = 100, rz = -1400;
    // The dot product with the camera's right axis, about 700.3; the depth below is the one with
    // the heading, about 1248.8. With a focal length of 935.3 the centre lands near (1484, 615) on
    // the canvas, y upwards.
    const double across = rx * std::cos(yaw) - rz * std::sin(yaw);
    const double depth = -rx * std::sin(yaw) - rz * std::cos(yaw);
    const double focal = 540.0 / std::tan(30 * M_PI / 180);
    const double x = 960 + focal * across / depth;
    const double y = 540 + focal * ry / depth;
    // Selection takes a polygon, not a point, so the click is widened to a square of 4 x 4 pixels.
    auto around = [](double cx, double cy) {
        return std::vector<qvtl::matl::QvPoint<2, double>>{
            {cx - 2, cy - 2}, {cx - 2, cy + 2}, {cx + 2, cy + 2}, {cx + 2, cy - 2}};
    };
    auto select = kesp::glarn::GlarnSelect::Create(project);
    select->SetComposition(shot, 0, camera, 0);
    std::vector<qvtl::QvID> ids;
    select->Select(proxy->View(), around(x, y), ids);
    EXPECT_EQ(ids, std::vector<qvtl::QvID>{layer->ID()}) << x << ", " << y;
    // The picture is about 130 x 65 pixels: 110 to either side, or 60 above, is off it.
    for (const auto& [dx, dy] : std::vector<std::pair<double, double>>{{110, 0}, {-110, 0}, {0, 60}}) {
        // Emptied before each probe, so that the hit from the first selection cannot be mistaken
        // for a new one.
        ids.clear();
        select->Select(proxy->View(), around(x + dx, y + dy), ids);
        EXPECT_TRUE(ids.empty()) << dx << ", " << dy;
    }
}

namespace {

Point3 FromState(const std::array<float, 3>& p) { return {p[0], p[1], p[2]}; }

} // namespace

// The pose in the view state must follow the camera after every operation, because that copy is
// what a new controller starts from.
TEST_F(PerspectiveControllerTest, EveryChangeIsPublishedInTheViewStateWithThePreviousPosition)
{
    struct Case {
        const char* what;
        int operation;
        int a;
        int b;
        bool moves;
    };
    const Case cases[] = {
        {"pan", 2, 10, 5, true},       {"dolly", 1, 0, -20, true}, {"zoom", 3, 0, 50, false},
        {"rotate", 4, 30, -10, false}, {"wheel", 6, 1, 1, true},   {"orbit", 7, 60, 20, true},
    };
    // A reference, so it shows the state after each Navigate call, while lastBefore in the loop is
    // a copy from before the call.
    const auto& state = proxy->ActiveViewStateConst();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Point3 before = Camera().Position();
        const auto lastBefore = state.lastCameraPosition;
        controller->Navigate(c.operation, c.a, c.b, 1);
        ExpectNear(FromState(state.cameraPosition), Camera().Position(), 1e-4f, "position");
        EXPECT_DOUBLE_EQ(state.cameraZoom, Camera().Zoom());
        ExpectAngles(FromState(state.cameraAngles), Camera().EulerAngles(), "angles");
        if (c.moves) {
            // Moves store the place they left. A rotation has to leave the stored place as it was;
            // for the zoom row nothing is claimed about it.
            ExpectNear(FromState(state.lastCameraPosition), before, 1e-4f, "the position before the move");
        } else if (c.operation == 4) {
            EXPECT_EQ(state.lastCameraPosition, lastBefore) << "turning in place remembers nothing";
        }
    }
}

// The pose has to survive twice: first while other view types replace or drop the camera, then
// through the XML form of the panel state.
TEST_F(PerspectiveControllerTest, ShowingAnotherViewTypeOrReopeningRestoresThePose)
{
    controller->Navigate(2, 40, -25, 1);
    controller->Navigate(4, 50, 30, 0);
    controller->Navigate(3, 0, 120, 1);
    // Copied as values, because the camera they come from is about to be replaced.
    const Point3 position = Camera().Position();
    const Point3 angles = Camera().EulerAngles();
    const double zoom = Camera().Zoom();

    // The ASSERT macros return only from the lambda, so a missing camera ends this check and not
    // the whole test.
    auto expectPose = [&](const char* what) {
        ASSERT_TRUE(proxy->Camera());
        ASSERT_GT(Camera().FieldOfView(), 0.0) << what;
        ExpectNear(Camera().Position(), position, 1e-3f, what);
        ExpectAngles(Camera().EulerAngles(), angles, what);
        EXPECT_NEAR(Camera().Zoom(), zoom, 1e-6 * zoom) << what;
    };

    // Perspective, the flat view (which drops the view's camera), Front, then Perspective again.
    for (int type : {0, 3, 2}) {
        proxy->ActiveViewState().viewType = type;
        // Each assignment destroys the previous controller, so the perspective pointer from SetUp
        // must not be used in this test from here on.
        controller = CreateCameraController(proxy);
    }
    expectPose("back from the flat and the front view");

    // Saved and reopened: the state read back from the file, no camera in the view yet.
    kesp::ledra::XmlDocument document;
    // The state is written below the root under a name and read back under the same name. The view
    // type 2 left by the loop has to survive too, since the factory depends on it.
    kesp::ledra::XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
    proxy->PanelState().Serialize(root, QStringLiteral("PanelRenderState"));
    proxy->PanelState() =
        kesp::ledra::PanelRenderState::CreateFromXml(root.ChildNode(QStringLiteral("PanelRenderState")));
    // With the camera gone, the restored view state is the only place the pose can come from.
    proxy->SetCamera(nullptr);
    controller = CreateCameraController(proxy);
    expectPose("after save and reopen");
}

// A width or height of 0 gives no valid aspect, so such a resize is ignored: the same camera
// object stays, still 800 pixels wide, until the pane opens again.
TEST_F(PerspectiveControllerTest, ACollapsedPaneKeepsItsCamera)
{
    const auto camera = proxy->Camera();
    for (const QSize size : {QSize(0, 300), QSize(400, 0), QSize(0, 0)}) {
        controller->Resize(size.width(), size.height());
        EXPECT_EQ(proxy->Camera(), camera) << size.width() << " x " << size.height();
        EXPECT_EQ(Camera().Width(), 800);
    }
}

namespace {

Point3 Plus(const Point3& a, const Point3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Point3 Times(const Point3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }

// Device pixel (x to the right, y down) where a world point appears through the camera, from the
// camera's projection and eye matrices.
QPointF ScreenPointOf(const kesp::glarn::GlarnCamera& camera, const Point3& world)
{
    // World to eye to -1..1, then to pixels: on a view 800 wide an x of 0 lands at 400. The y axis
    // is turned over because device pixels count downwards.
    const auto eye = camera.EyeMatrixView().TransformPoint(world);
    const auto clip = camera.ClipEyeMatrix_64f().TransformPoint(qvtl::matl::QvPoint<3, double>{eye.x, eye.y, eye.z});
    return {(clip.x + 1.0) * 0.5 * camera.Width(), camera.Height() - (clip.y + 1.0) * 0.5 * camera.Height()};
}

} // namespace

// Fixture for the six axis views. No controller exists after SetUp; a test calls Show first, as
// often as it needs another view.
class OrthoControllerTest : public zdtest::ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        BuildLayers(1);
    }

    void Show(int viewType)
    {
        // Resets the whole state, so that the pose and zoom published by the previous view type
        // are not taken over by the next one.
        proxy->ActiveViewState() = kesp::ledra::PanelRenderState::State();
        proxy->ActiveViewState().viewType = viewType;
        controller = CreateCameraController(proxy);
        ASSERT_TRUE(dynamic_cast<OrthoCameraController*>(controller.get()));
        ASSERT_TRUE(proxy->Camera() && proxy->Camera()->IsOrthographic());
    }
    kesp::glarn::GlarnCamera& Camera() { return *proxy->Camera(); }

    std::shared_ptr<CameraController> controller;
};

// The camera stands a million units back, against its heading, so that scene content lies in front
// of it. In an orthographic view this distance does not affect the size of the picture.
TEST_F(OrthoControllerTest, EachViewLooksAlongItsAxisFromFarBack)
{
    struct Case {
        int viewType;
        Point3 heading;
        Point3 right;
        Point3 up;
    };
    // For instance view 7 looks down the y axis with x to the right, so -z points up on the
    // screen; view 8 looks up from below, with x reversed.
    const Case cases[] = {
        {3, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  {4, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
        {5, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},   {6, {-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {7, {0, -1, 0}, {1, 0, 0}, {0, 0, -1}}, {8, {0, 1, 0}, {-1, 0, 0}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewType);
        Show(c.viewType);
        ExpectNear(Camera().HeadingVector(), c.heading, 1e-6f, "heading");
        ExpectNear(Camera().RightVector(), c.right, 1e-6f, "right");
        ExpectNear(Camera().UpVector(), c.up, 1e-6f, "up");
        // The tolerance of a whole unit is small against 1e6, where neighbouring float values are
        // already 0.0625 apart.
        ExpectNear(Camera().Position(), Times(c.heading, -1e6f), 1.0f, "far back on the axis");
        EXPECT_DOUBLE_EQ(Camera().Zoom(), 1.0);
        EXPECT_EQ(Camera().Width(), 800);
        // At zoom 1 a world unit is a view pixel, the origin at the view's centre.
        const QPointF centre = ScreenPointOf(Camera(), {0, 0, 0});
        EXPECT_NEAR(centre.x(), 400.0, 1e-3);
        EXPECT_NEAR(centre.y(), 300.0, 1e-3);
        // At zoom 1 the pixel is 400 + 100 = 500 across; 50 units up give 300 - 50 = 250, because
        // y counts downwards.
        EXPECT_NEAR(ScreenPointOf(Camera(), Times(c.right, 100.0f)).x(), 500.0, 1e-3) << "100 units right";
        EXPECT_NEAR(ScreenPointOf(Camera(), Times(c.up, 50.0f)).y(), 250.0, 1e-3) << "50 units up";
        // A point far beyond the origin, 1.9 million units from the camera, still has to count as
        // in front of the near plane.
        const auto eye = Camera().EyeMatrixView().TransformPoint(Times(c.heading, 900000.0f));
        EXPECT_TRUE(Camera().IsInFrontNearClipPlane(Times(c.heading, 900000.0f))) << eye.z;
    }
}

TEST_F(OrthoControllerTest, PanTable)
{
    struct Case {
        int viewType;
        double zoom;
        int dx, dy;
        Point3 move;
    };
    // The camera moves by the mouse distance divided by the zoom, against the view's right axis
    // and along its up axis. Row {6, 2.0, 10, 4}: right is (0, 0, -1), so 10 / 2 gives +5 in z,
    // and 4 / 2 gives +2 in y.
    const Case cases[] = {
        {3, 2.0, 10, 0, {-5, 0, 0}},  {3, 1.0, 0, 10, {0, 10, 0}},  {4, 1.0, 10, 4, {10, 4, 0}},
        {5, 1.0, 10, 4, {0, 4, -10}}, {6, 2.0, 10, 4, {0, 2, 5}},   {7, 1.0, 0, 10, {0, 0, -10}},
        {7, 1.0, 6, 0, {-6, 0, 0}},   {8, 1.0, 6, 10, {6, 0, -10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.viewType << " " << c.dx << "," << c.dy);
        Show(c.viewType);
        Camera().SetZoom(c.zoom);
        const Point3 before = Camera().Position();
        const QPointF origin = ScreenPointOf(Camera(), {0, 0, 0});
        controller->Navigate(2, c.dx, c.dy, 1);
        ExpectNear(Camera().Position(), Plus(before, c.move), 1e-2f, "moved");
        const auto& state = proxy->ActiveViewStateConst();
        // Compared exactly: the previous position is stored as it was, not worked out again.
        EXPECT_EQ(state.lastCameraPosition, (std::array<float, 3>{before.x, before.y, before.z}));
        ExpectNear(Point3{state.cameraPosition[0], state.cameraPosition[1], state.cameraPosition[2]},
                   Camera().Position(), 1e-3f, "published");
        const QPointF after = ScreenPointOf(Camera(), {0, 0, 0});
        // The scene's origin shifts on the screen by the mouse move itself, whatever the zoom,
        // because the division by the zoom cancels in the projection.
        EXPECT_NEAR(after.x() - origin.x(), c.dx, 1e-2) << "the picture follows the mouse";
        EXPECT_NEAR(after.y() - origin.y(), c.dy, 1e-2);
        // The second pan, with the hand operation, adds the same move again, so the total from the
        // start is doubled.
        controller->Navigate(5, c.dx, c.dy, 1);
        ExpectNear(Camera().Position(), Plus(before, Times(c.move, 2.0f)), 2e-2f, "the hand pans the same");
    }
}

// The wheel multiplies by 1.1 or 0.9 rather than stepping on a grid, so one step in and one out
// end at 0.99, not at 1.
TEST_F(OrthoControllerTest, ZoomWheelAndTheOperationsItIgnores)
{
    Show(3);
    controller->Navigate(6, 1, 1, 1);
    EXPECT_NEAR(Camera().Zoom(), 1.1, 1e-12);
    controller->Navigate(6, -1, -1, 1);
    EXPECT_NEAR(Camera().Zoom(), 0.99, 1e-12);
    EXPECT_NEAR(proxy->ActiveViewStateConst().cameraZoom, 0.99, 1e-12) << "published";
    // Dragging up zooms in here, while the perspective controller zooms in when dragging down. The
    // factor is 1.1 for 100 pixels up and 0.9 for 100 down.
    controller->Navigate(3, 0, -100, 1);
    EXPECT_NEAR(Camera().Zoom(), 0.99 * 1.1, 1e-9) << "dragging up zooms in";
    controller->Navigate(1, 0, 100, 1);
    EXPECT_NEAR(Camera().Zoom(), 0.99 * 1.1 * 0.9, 1e-9) << "dolly is zoom";
    controller->Navigate(3, 0, 100000, 1);
    EXPECT_DOUBLE_EQ(Camera().Zoom(), 0.0002) << "never below 0.0002";

    const Point3 position = Camera().Position();
    const Point3 angles = Camera().EulerAngles();
    // A copy, so the comparison at the end sets the state before the ignored operations against
    // the one after them.
    const auto state = proxy->ActiveViewStateConst();
    controller->Navigate(4, 30, 40, 0);
    controller->Navigate(4, 30, 40, 1);
    controller->Navigate(7, 30, 40, 1);
    ExpectNear(Camera().Position(), position, 0.0f, "rotate and orbit do nothing");
    ExpectAngles(Camera().EulerAngles(), angles, "rotate and orbit do nothing");
    EXPECT_EQ(proxy->ActiveViewStateConst().cameraPosition, state.cameraPosition);
}

TEST_F(OrthoControllerTest, AWheelStepKeepsTheScenePointUnderTheCursor)
{
    struct Case {
        int viewType;
        QPoint cursor;
        int steps;
    };
    const Case cases[] = {{3, {100, 80}, 1}, {3, {700, 550}, -1}, {7, {620, 130}, 1}, {5, {400, 300}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewType);
        Show(c.viewType);
        // Away from the start: zoomed and panned, so the anchor and the offset matter.
        controller->Navigate(6, 1, 1, 1);
        controller->Navigate(2, 37, -21, 1);
        // The zoom adds up over three rounds, so an anchor that drifts a little with every step
        // would show.
        for (int round = 0; round < 3; ++round) {
            // The scene point under the cursor, from the camera's matrices.
            qvtl::matl::QvMatrix<4, 4, double> toScreen = Camera().ClipEyeMatrix_64f();
            qvtl::matl::QvMatrix<4, 4, double> eye;
            // The eye matrix has float elements and the clip matrix double ones, so it is copied
            // element by element before the product.
            for (int i = 0; i < 16; ++i)
                eye[i] = Camera().EyeMatrixView()[i];
            toScreen *= eye;
            toScreen.Invert();
            // Cursor x = 100 gives -0.75; y is turned over first, so 80 gives 2 * 520 / 600 - 1 =
            // 0.733.
            const double ndcX = 2.0 * c.cursor.x() / 800.0 - 1.0;
            const double ndcY = 2.0 * (600.0 - c.cursor.y()) / 600.0 - 1.0;
            // Depth 0 is an arbitrary choice: in an orthographic view every point on the line
            // under the cursor appears at the same pixel.
            const auto scene = toScreen.TransformPoint(qvtl::matl::QvPoint<3, double>{ndcX, ndcY, 0.0});
            const Point3 point{float(scene.x), float(scene.y), float(scene.z)};

            // The target has to be set before the wheel step that uses it, as the cursor position
            // is not part of Navigate.
            controller->SetZoomTarget(c.cursor.x(), c.cursor.y());
            controller->Navigate(6, c.steps, c.steps, 1);
            const QPointF after = ScreenPointOf(Camera(), point);
            EXPECT_NEAR(after.x(), c.cursor.x(), 0.5) << "round " << round;
            EXPECT_NEAR(after.y(), c.cursor.y(), 0.5) << "round " << round;
        }
    }
}

TEST_F(OrthoControllerTest, TheViewStateBringsThePoseBackAndACollapsedPaneKeepsItsCamera)
{
    Show(7);
    controller->Navigate(6, 1, 1, 1);
    controller->SetZoomTarget(120, 90);
    controller->Navigate(6, 1, 1, 1);
    controller->Navigate(2, 15, 25, 1);
    // One scene point stands in for the whole pose: its pixel depends on the position as well as
    // on the zoom.
    const QPointF where = ScreenPointOf(Camera(), {30, 0, 40});
    const auto camera = proxy->Camera();
    for (const QSize size : {QSize(0, 300), QSize(400, 0)}) {
        controller->Resize(size.width(), size.height());
        EXPECT_EQ(proxy->Camera(), camera);
    }
    // Removing the camera forces the new controller to rebuild it from the view state.
    proxy->SetCamera(nullptr);
    controller = CreateCameraController(proxy);
    ASSERT_TRUE(proxy->Camera() && proxy->Camera()->IsOrthographic());
    const QPointF back = ScreenPointOf(Camera(), {30, 0, 40});
    EXPECT_NEAR(back.x(), where.x(), 1e-3);
    EXPECT_NEAR(back.y(), where.y(), 1e-3);

    // A damaged state (a value that is not finite) starts the view afresh.
    proxy->ActiveViewState().cameraPosition[1] = std::numeric_limits<float>::quiet_NaN();
    proxy->SetCamera(nullptr);
    controller = CreateCameraController(proxy);
    // The one broken coordinate discards the stored pose instead of being patched. The top view
    // looks along -y, so it starts at (0, 1e6, 0).
    ExpectNear(Camera().Position(), {0, 1e6f, 0}, 1.0f, "the top view's start");
}

// Fixture for looking through the shot's camera layer. Navigation here edits the layer's
// properties through undoable commands, so the tests check properties and the undo stack instead
// of a free camera.
class ActiveCameraTest : public zdtest::ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        BuildLayers(1);
        camera = kesp::ledra::CameraLayer::Create(L"Camera", 0, 100);
        // The layer learns its composition before it is put into the layer list.
        camera->SetParentComposition(shot->ID(), std::static_pointer_cast<kesp::ledra::LayerContainer>(shot));
        shot->Layers().PushBack(camera);
        // The layer was added behind the model's back; after the reset the proxy has to find it,
        // which the next line confirms.
        model->Reset();
        ASSERT_TRUE(proxy->ActiveCameraLayer());
        proxy->ActiveViewState().viewType = 1;
        proxy->ActiveViewState().zoom = 1.0;
        controller = CreateCameraController(proxy);
        ASSERT_TRUE(dynamic_cast<ActiveCameraController*>(controller.get()));
    }

    // Gives the camera layer a full known pose. In the modes used here, 4 aims at the target, 5 at
    // a chosen layer and 0 uses the layer's own rotations, which are in degrees.
    void Place(int mode, const Point3& position, const Point3& target, const Point3& rotations = {0, 0, 0})
    {
        camera->SetAutoOrientation(static_cast<kesp::ledra::AutoOrient>(mode));
        auto& p = *camera->Properties();
        p.SetStaticValue("position", position);
        p.SetStaticValue("target", target);
        p.SetStaticValue("rotationX", rotations.x);
        p.SetStaticValue("rotationY", rotations.y);
        p.SetStaticValue("rotationZ", rotations.z);
    }
    // The values are read at time 0. boost::get throws when the property holds another type, so a
    // wrong key type ends the test instead of giving a false number.
    Point3 PointOf(const char* key) const { return boost::get<Point3>(camera->Properties()->ValueAtTime(key, 0)); }
    float FloatOf(const char* key) const { return boost::get<float>(camera->Properties()->ValueAtTime(key, 0)); }
    Point3 Rotations() const { return {FloatOf("rotationX"), FloatOf("rotationY"), FloatOf("rotationZ")}; }

    // One drag: the press, the moves, the release, then the mouse button up as the application
    // sees it, which ends the undo entry.
    void Drag(int operation, std::initializer_list<QPoint> moves)
    {
        // Press, moves and release make up one gesture. Phase 1 moves are differences, so several
        // of them add up.
        controller->Navigate(operation, 0, 0, 0);
        for (const QPoint& move : moves)
            controller->Navigate(operation, move.x(), move.y(), 1);
        controller->Navigate(operation, 0, 0, 2);
        // The release goes to a throwaway widget only so that the application sees it. Without it
        // the entry would stay open and the next drag might join it, which would upset the counts.
        QWidget widget;
        QTest::mouseRelease(&widget, Qt::LeftButton);
    }
    void Orbit(const Point3& pivot, std::initializer_list<QPoint> moves)
    {
        const float centre[3] = {pivot.x, pivot.y, pivot.z};
        controller->Orbit(0, 0, centre, 0);
        for (const QPoint& move : moves)
            controller->Orbit(move.x(), move.y(), centre, 1);
        controller->Orbit(0, 0, centre, 2);
        QWidget widget;
        QTest::mouseRelease(&widget, Qt::LeftButton);
    }
    QUndoStack* Stack() { return document->CommandProcessor().UndoStack(); }

    // A reference of the test's own, which keeps the layer alive after a test has removed it from
    // the shot.
    std::shared_ptr<kesp::ledra::CameraLayer> camera;
    std::shared_ptr<CameraController> controller;
};

// Pan moves one unit per pixel even at 5000 units out, while the dolly speeds up with the
// distance: 10 pixels give 50 units there but 10 units at 500.
TEST_F(ActiveCameraTest, PanAndDollyPerAutoOrientMode)
{
    struct Case {
        int mode;
        int operation;
        QPoint move;
        Point3 position;
        Point3 target;
    };
    const Point3 p{0, 0, 5000};
    const Point3 q{0, 0, 0};
    const Case cases[] = {
        // Looking at the target: both move by the same vector; the dolly runs along the line to it.
        {4, 2, {10, 4}, {-10, 4, 5000}, {-10, 4, 0}},
        {4, 1, {0, -10}, {0, 0, 4950}, q},
        // Turned by its own rotations (none here, so along -z): only the position moves.
        {0, 2, {10, 4}, {-10, 4, 5000}, q},
        {0, 1, {0, -10}, {0, 0, 4950}, q},
        {1, 2, {10, 4}, {-10, 4, 5000}, q},
        {2, 1, {0, -10}, {0, 0, 4950}, q},
        {5, 2, {-6, 0}, {6, 0, 5000}, q},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " operation " << c.operation);
        Place(c.mode, p, q);
        const int before = Stack()->index();
        Drag(c.operation, {c.move});
        ExpectNear(PointOf("position"), c.position, 1e-2f, "position");
        ExpectNear(PointOf("target"), c.target, 1e-2f, "target");
        EXPECT_EQ(Stack()->index(), before + 1) << "one undo entry";
        // The index of a QUndoStack points behind the last command done, so the latest entry is at
        // index - 1.
        EXPECT_EQ(Stack()->text(Stack()->index() - 1), QStringLiteral("Set Camera Layer Position"));
        EXPECT_EQ(proxy->ActiveViewStateConst().lastCameraPosition, (std::array<float, 3>{0, 0, 5000}))
            << "the position before the move is kept";
        // A single undo must restore position and target together, which shows that both were
        // written into the same entry.
        Stack()->undo();
        ExpectNear(PointOf("position"), p, 0.0f, "undo");
        ExpectNear(PointOf("target"), q, 0.0f, "undo");
    }

    // The dolly is faster far from the origin: near it, a pixel is a unit.
    Place(0, {0, 0, 500}, q);
    // Two moves of 4 and 6 pixels within one gesture add up to 10 units: 500 - 10 = 490.
    Drag(1, {{0, -4}, {0, -6}});
    ExpectNear(PointOf("position"), {0, 0, 490}, 1e-3f, "10 pixels up at 500: 10 units");
}

TEST_F(ActiveCameraTest, RotatePerAutoOrientMode)
{
    // No auto-orient: 90 pixels to the right yaw by 9° from the press, however the moves split it.
    Place(0, {100, 0, 5000}, {0, 0, 0}, {0, 20, 0});
    // 30 + 45 + 15 = 90 pixels at 0.1° make 9°. The layer stores its angles with the opposite sign
    // to the view's turn, so 20 becomes 11.
    Drag(4, {{30, 0}, {45, 0}, {15, 0}});
    ExpectNear(Rotations(), {0, 20 - 9, 0}, 1e-3f, "yawed by 9°, written negated");
    ExpectNear(PointOf("position"), {100, 0, 5000}, 0.0f, "turning in place");
    Stack()->undo();
    ExpectNear(Rotations(), {0, 20, 0}, 0.0f, "undo");

    // 30 pixels down pitch by 3°.
    Place(0, {100, 0, 5000}, {0, 0, 0});
    Drag(4, {{0, 30}});
    ExpectNear(Rotations(), {-3, 0, 0}, 1e-3f, "pitched");

    // Looking at the target: the camera swings around it at 0.2° a pixel, the target stays.
    Place(4, {0, 0, 5000}, {0, 0, 0}, {1, 2, 3});
    // Aimed at its target, the camera cannot turn freely, as the aim fixes its orientation. The
    // same operation therefore moves the position: 90 * 0.2° = 18° around the target.
    Drag(4, {{90, 0}});
    const Point3 swung = PointOf("position");
    EXPECT_NEAR(std::hypot(swung.x, swung.z), 5000.0f, 0.05f) << "as far from the target";
    // Measured from the z axis, where the camera started; the absolute value leaves the side of
    // the swing open.
    EXPECT_NEAR(std::atan2(std::abs(swung.x), swung.z) * 180 / M_PI, 18.0, 1e-3) << "18° for 90 pixels";
    ExpectNear(PointOf("target"), {0, 0, 0}, 0.0f, "the target stays");
    ExpectNear(Rotations(), {1, 2, 3}, 0.0f, "the rotations stay");

    // Along the motion path or towards the camera: no rotate and no orbit.
    for (int mode : {1, 2}) {
        // In these two modes the camera's pose is decided elsewhere, so a drag must not even leave
        // an empty undo entry.
        Place(mode, {0, 0, 5000}, {0, 0, 0}, {1, 2, 3});
        const int before = Stack()->count();
        Drag(4, {{40, 10}});
        Orbit({50, 0, 0}, {{40, 10}});
        EXPECT_EQ(Stack()->count(), before) << mode;
        ExpectNear(PointOf("position"), {0, 0, 5000}, 0.0f, "nothing moved");
    }
}

TEST_F(ActiveCameraTest, OrbitPaths)
{
    // Towards the target, or towards a chosen layer: around the pivot, aiming at it.
    for (int mode : {4, 5}) {
        SCOPED_TRACE(mode);
        Place(mode, {0, 0, 1000}, {0, 0, 0});
        camera->SetAutoOrientationLayerID(mode == 5 ? layer->ID() : qvtl::QvID::Null());
        const Point3 pivot{0, 0, 200};
        // 150 pixels at 0.2° make 30°, slower than the free camera's 0.3° a pixel. The radius is
        // the distance to the pivot, 1000 - 200 = 800.
        Orbit(pivot, {{150, 0}});
        const Point3 p = PointOf("position");
        EXPECT_NEAR(std::hypot(p.x, p.z - 200.0f), 800.0f, 0.05f) << "as far from the pivot";
        EXPECT_NEAR(std::atan2(std::abs(p.x), p.z - 200.0f) * 180 / M_PI, 30.0, 1e-3) << "0.2° a pixel";
        // The target is moved onto the pivot, also in mode 5, where the camera aims at a layer and
        // not at the target.
        ExpectNear(PointOf("target"), pivot, 0.0f, "aims at the pivot");
        EXPECT_EQ(Stack()->text(Stack()->index() - 1), QStringLiteral("Set Camera Layer Position"));
    }

    // Turned by its own rotations (or towards no chosen layer): around the pivot, facing it the
    // same way; the target stays.
    for (int mode : {0, 5}) {
        SCOPED_TRACE(mode);
        Place(mode, {0, 0, 1000}, {7, 8, 9});
        // Without a chosen layer, mode 5 has nothing to aim at and must behave like mode 0:
        // position and rotations change, the target does not.
        camera->SetAutoOrientationLayerID(qvtl::QvID::Null());
        proxy->ActiveViewState().orbitPivot = {0, 0, 0};
        const int before = Stack()->index();
        Orbit({0, 0, 0}, {{150, 0}});
        EXPECT_EQ(Stack()->index(), before + 1) << "one entry for the position and the rotations";
        const Point3 p = PointOf("position");
        EXPECT_NEAR(std::hypot(p.x, p.z), 1000.0f, 0.05f);
        EXPECT_NEAR(std::atan2(std::abs(p.x), p.z) * 180 / M_PI, 30.0, 1e-3);
        // Still facing the origin: turned by 30° about y the other way round (negated angles).
        EXPECT_NEAR(std::abs(FloatOf("rotationY")), 30.0f, 1e-2f);
        // The product is negative exactly when the signs differ: at x = 500 the stored angle is
        // -30.
        EXPECT_LT(FloatOf("rotationY") * p.x, 0.0f) << "the layer's angle is the negated turn";
        ExpectNear(PointOf("target"), {7, 8, 9}, 0.0f, "the target stays");
        Stack()->undo();
        ExpectNear(Rotations(), {0, 0, 0}, 0.0f, "undo");
        ExpectNear(PointOf("position"), {0, 0, 1000}, 0.0f, "undo");
    }
}

namespace {

// Where a camera placed at `position` and aimed at `target` must look, worked out from the aim:
// its -z runs from the position to the target, its x axis is level (the heading crossed with the
// world's up), and the target sits straight ahead at its distance.
void ExpectAimedAt(const kesp::glarn::GlarnCamera& engineCamera, const Point3& position, const Point3& target)
{
    const Point3 d{target.x - position.x, target.y - position.y, target.z - position.z};
    const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const Point3 heading{d.x / distance, d.y / distance, d.z / distance};
    // The horizontal share of the heading. It is 0 for a camera aimed straight up or down, where
    // the division below has no result, so callers must aim to the side.
    const float level = std::hypot(heading.x, heading.z);
    // The heading crossed with (0, 1, 0), scaled to length 1: a heading of (0, 0, -1) gives (1, 0,
    // 0).
    const Point3 right{-heading.z / level, 0, heading.x / level};
    const auto& eye = engineCamera.EyeMatrixView();
    // The rows of the eye matrix are the camera's axes in world coordinates: row 0 is its right,
    // and row 2 points backwards, so it is the negated heading.
    ExpectNear({eye(0, 0), eye(0, 1), eye(0, 2)}, right, 1e-4f, "the x axis is level");
    ExpectNear({eye(2, 0), eye(2, 1), eye(2, 2)}, {-heading.x, -heading.y, -heading.z}, 1e-4f,
               "the -z axis runs to the target");
    // From (300, 400, 500) to (10, 20, 30) the distance is about 670.4, so the target must come
    // out at (0, 0, -670.4).
    ExpectNear(eye.TransformPoint(target), {0, 0, -distance}, 0.05f, "the target straight ahead");
    ExpectNear(eye.TransformPoint(position), {0, 0, 0}, 1e-2f, "the eye at the position");
    const Point3 clip = engineCamera.ClipEyeMatrix().TransformPoint(eye.TransformPoint(target));
    EXPECT_NEAR(clip.x, 0.0f, 1e-4f) << "the target in the middle of the picture";
    EXPECT_NEAR(clip.y, 0.0f, 1e-4f) << "the target in the middle of the picture";
}

} // namespace

TEST_F(ActiveCameraTest, ThePictureIsSeenFromTheCameraAimedAtItsTarget)
{
    // Builds a new engine camera from the layer at every call, so it shows the properties as they
    // are after the last Place or Orbit.
    const auto looking = [&] { return kesp::glarn::GlarnCamera::Create(320, 240, 1.0f, camera, project, 0); };
    // Away from the axes, above and to the side of its target.
    Place(4, {300, 400, 500}, {10, 20, 30});
    {
        SCOPED_TRACE("placed");
        ExpectAimedAt(*looking(), {300, 400, 500}, {10, 20, 30});
    }

    // Swung 30° around the target by an orbit: still looking at it.
    Place(4, {0, 0, 800}, {0, 0, 0});
    Orbit({0, 0, 0}, {{150, 0}});
    // The orbited position is read back and used as the expectation, so this part checks the aim
    // and leaves the exact path to the orbit tests.
    const Point3 p = PointOf("position");
    ASSERT_NEAR(std::atan2(std::abs(p.x), p.z) * 180 / M_PI, 30.0, 1e-3);
    ExpectNear(PointOf("target"), {0, 0, 0}, 0.0f, "the target stays");
    {
        SCOPED_TRACE("orbited");
        ExpectAimedAt(*looking(), p, {0, 0, 0});
    }
}

// A pan of an aimed camera slides it along the picture's own axes: right and up of the view
// through it, worked out from the aim (heading to the point, level x axis), wherever it looks.
TEST_F(ActiveCameraTest, APanOfAnAimedCameraSlidesAlongThePicturesAxes)
{
    const auto cross = [](const Point3& a, const Point3& b) {
        return Point3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    // Divides by the length, so the vector must not be zero; the cases keep camera and aim apart
    // and never aim vertically.
    const auto unit = [](const Point3& a) {
        const float l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
        return Point3{a.x / l, a.y / l, a.z / l};
    };
    auto& layerProperties = *layer->Properties();
    layerProperties.SetStaticValue("position", Point3{-200, 50, 100});
    // The aim is the layer's local origin carried into the world, which need not equal its
    // position property, as the anchor point also enters the transformation.
    const Point3 layerOrigin = layer->WorldTransformationAtFractionalTime(0, project).TransformPoint(Point3{0, 0, 0});
    struct Case {
        int mode;
        Point3 position;
        Point3 target;
        bool towardsLayer;
        QPoint move;
    };
    const Case cases[] = {
        {4, {5000, 0, 0}, {0, 0, 0}, false, {10, 4}}, // looking along -x
        {4, {300, 400, 500}, {10, 20, 30}, false, {-7, 12}}, // from above and to the side
        {5, {0, 300, 900}, {0, 0, 0}, true, {8, -5}}, // towards a layer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " at " << c.position.x << ", " << c.position.y << ", "
                                        << c.position.z);
        Place(c.mode, c.position, c.target);
        camera->SetAutoOrientationLayerID(c.towardsLayer ? layer->ID() : qvtl::QvID::Null());
        const Point3 aim = c.towardsLayer ? layerOrigin : c.target;
        const Point3 heading = unit({aim.x - c.position.x, aim.y - c.position.y, aim.z - c.position.z});
        const Point3 right = unit(cross(heading, {0, 1, 0}));
        const Point3 up = cross(right, heading);
        const float dx = static_cast<float>(c.move.x());
        const float dy = static_cast<float>(c.move.y());
        // Against the right axis by dx and along the up axis by dy. First row: the heading is (-1,
        // 0, 0), right is (0, 0, -1) and up is (0, 1, 0), so the move (10, 4) shifts the camera by
        // (0, 4, 10).
        const Point3 shift{-right.x * dx + up.x * dy, -right.y * dx + up.y * dy, -right.z * dx + up.z * dy};
        Drag(2, {c.move});
        ExpectNear(PointOf("position"), {c.position.x + shift.x, c.position.y + shift.y, c.position.z + shift.z}, 1e-2f,
                   "position");
        // In mode 4 the target has to move too, or the pan would turn the camera. In mode 5 the
        // aim belongs to the layer, so the target property is left alone.
        if (c.mode == 4)
            ExpectNear(PointOf("target"), {c.target.x + shift.x, c.target.y + shift.y, c.target.z + shift.z}, 1e-2f,
                       "the target goes along");
        else
            ExpectNear(PointOf("target"), c.target, 0.0f, "the target stays");
        Stack()->undo();
        ExpectNear(PointOf("position"), c.position, 0.0f, "undo");
    }
}

// A dolly of a camera aimed at a layer runs straight ahead of the picture, along the line from
// the camera to that layer's origin, whatever its own rotations say.
TEST_F(ActiveCameraTest, ADollyOfACameraAimedAtALayerRunsTowardsThatLayer)
{
    layer->Properties()->SetStaticValue("position", Point3{-200, 50, 100});
    const Point3 aim = layer->WorldTransformationAtFractionalTime(0, project).TransformPoint(Point3{0, 0, 0});
    struct Case {
        Point3 position;
        Point3 rotations;
        int dy;
    };
    // The second row gives the camera rotations of its own, which have to be ignored while it is
    // aimed at a layer.
    const Case cases[] = {
        {{0, 300, 900}, {0, 0, 0}, -10}, // forwards
        {{400, -100, 300}, {10, 40, 0}, 6}, // backwards, turned its own way
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.position.x << ", " << c.position.y << ", " << c.position.z);
        Place(5, c.position, {0, 0, 0}, c.rotations);
        camera->SetAutoOrientationLayerID(layer->ID());
        const Point3 d{aim.x - c.position.x, aim.y - c.position.y, aim.z - c.position.z};
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // Near the origin a pixel is a unit; dragging up moves forwards.
        const float step = -static_cast<float>(c.dy) / length;
        Drag(1, {{0, c.dy}});
        ExpectNear(PointOf("position"),
                   {c.position.x + d.x * step, c.position.y + d.y * step, c.position.z + d.z * step}, 1e-2f,
                   "along the line to the layer");
        ExpectNear(PointOf("target"), {0, 0, 0}, 0.0f, "the target stays");
        Stack()->undo();
        ExpectNear(PointOf("position"), c.position, 0.0f, "undo");
    }
}

// Dragging up enlarges the zoom, by 10 % for 100 pixels: 1000 becomes 1100. The limits come from
// the property's range, not from constants in the controller.
TEST_F(ActiveCameraTest, ZoomStaysInItsRangeAndAnUnchangedValueWritesNothing)
{
    Place(4, {0, 0, 5000}, {0, 0, 0});
    camera->Properties()->SetRange("zoom", 500.0f, 2000.0f);
    camera->Properties()->SetStaticValue("zoom", 1000.0f);
    Drag(3, {{0, -100}});
    EXPECT_NEAR(FloatOf("zoom"), 1100.0f, 1e-2f) << "dragging up zooms in";
    Drag(3, {{0, -5000}});
    EXPECT_FLOAT_EQ(FloatOf("zoom"), 2000.0f) << "held at the range's top";
    Drag(3, {{0, 5000}});
    EXPECT_FLOAT_EQ(FloatOf("zoom"), 500.0f) << "and at its bottom";
    // At the lower limit another drag down is clamped back to 500, and a drag of 0 pixels keeps it
    // as well. Both leave the value as it is, so neither may add an undo entry.
    const int before = Stack()->count();
    Drag(3, {{0, 100}});
    Drag(3, {{0, 0}});
    EXPECT_EQ(Stack()->count(), before) << "a value that stays writes nothing";
}

TEST_F(ActiveCameraTest, APressAloneWritesNothingAndNoCameraChangesNothing)
{
    Place(0, {0, 0, 5000}, {0, 0, 0});
    const int before = Stack()->count();
    for (int operation : {1, 2, 3, 4}) {
        // An empty list makes the gesture a press directly followed by its release.
        Drag(operation, {});
    }
    Orbit({0, 0, 0}, {});
    EXPECT_EQ(Stack()->count(), before);

    // A shot without a camera: nothing changes, the camera signal is still sent.
    shot->Layers().Remove(camera);
    // The layer was removed from the shot directly, so the model is reset again before the proxy
    // is asked for its camera.
    model->Reset();
    ASSERT_FALSE(proxy->ActiveCameraLayer());
    QSignalSpy spy(controller.get(), &CameraController::SignalCameraChanged);
    for (int operation : {1, 2, 3, 4, 7})
        controller->Navigate(operation, 10, 10, 1);
    // One signal for each of the five operations, although none of them finds a layer to change.
    EXPECT_EQ(spy.count(), 5);
    EXPECT_EQ(Stack()->count(), before);

    // The wheel and the hand move the picture, in tenths within [0.1, 8].
    struct Case {
        double zoom;
        int steps;
        double expected;
    };
    // The last zoom is 0.30000000000000004 in floating point. Rounding it up to tenths without a
    // margin would give 0.4 and end at 0.3 instead of 0.2.
    const Case cases[] = {{1.0, 1, 1.1},
                          {1.0, -1, 0.9},
                          {0.55, 1, 0.6},
                          {0.55, -1, 0.5},
                          {0.1, -1, 0.1},
                          {8.0, 1, 8.0},
                          {0.1 + 0.1 + 0.1, -1, 0.2}};
    for (const Case& c : cases) {
        proxy->ActiveViewState().zoom = c.zoom;
        // Set again for each row, so the flag must be cleared even where the zoom is already at
        // its limit and does not change.
        proxy->ActiveViewState().scaleToFit = true;
        controller->Navigate(6, c.steps, c.steps, 1);
        EXPECT_NEAR(proxy->ActiveViewStateConst().zoom, c.expected, 1e-12) << c.zoom << " " << c.steps;
        EXPECT_FALSE(proxy->ActiveViewStateConst().scaleToFit);
    }
}

// Fixture for picking a world point under a canvas pixel. A row names a point in the scene, and
// the helper finds the pixel to click, so the rows stay free of pixel arithmetic.
class ClickIntersectTest : public zdtest::ControlFixture {
protected:
    struct Case {
        const char* what;
        Point3 world;
        bool hit;
        Point3 expected;
    };

    // Clicks where each case's world point appears through the default camera (canvas point, y
    // up) and compares what the pick finds.
    void ExpectPicks(std::initializer_list<Case> cases)
    {
        auto& select = document->Select();
        // No camera is passed in, and the points are projected through the default camera of the
        // same 1920 x 1080 canvas, so the two have to agree.
        select.SetComposition(shot, 0, nullptr, 0);
        const auto camera = kesp::glarn::GlarnCamera::CreateDefaultCamera(1920, 1080, 1.0);
        const auto clip = camera->ClipEyeMatrix_64f();
        for (const Case& c : cases) {
            const auto eye = camera->EyeMatrixView().TransformPoint(c.world);
            const auto ndc = clip.TransformPoint(qvtl::matl::QvPoint<3, double>{eye.x, eye.y, eye.z});
            // From -1..1 to canvas pixels, half of 1920 and of 1080 being 960 and 540. The y axis
            // is not turned over because the canvas counts upwards. Rounding to a whole pixel is
            // why the hit is compared with a tolerance of a unit.
            const QPoint at(int(std::lround((ndc.x + 1) * 960)), int(std::lround((ndc.y + 1) * 540)));
            Point3 point{1, 2, 3};
            // The point is compared only for a hit; for a miss just the return value counts.
            EXPECT_EQ(select.ClickIntersect(proxy->View(), at.x(), at.y(), point), c.hit) << c.what;
            if (c.hit)
                ExpectNear(point, c.expected, 1.0f, c.what);
        }
    }
};

TEST_F(ClickIntersectTest, TheNearestThreeDimensionalPictureUnderACanvasPoint)
{
    // Two 200 x 100 pictures facing the default camera: one on the shot's plane, one 300 units
    // nearer the viewer and 50 to the right; a 2D layer is never hit.
    BuildLayers(3);
    // Sets the dimension along with the position, since the same picture is found or passed over
    // depending on whether its layer is 3D.
    auto place = [&](int index, const Point3& position, bool threeD) {
        layers[index]->SetDimension(threeD ? kesp::ledra::LayerDimensions_3DPlane : kesp::ledra::LayerDimensions_2D);
        layers[index]->Properties()->SetStaticValue("position", position);
    };
    place(0, {0, 0, 0}, true);
    place(1, {50, 0, 300}, true);
    place(2, {-500, 300, 0}, false);
    ExpectPicks({
        {"only the far picture there", {-80, 20, 0}, true, {-80, 20, 0}},
        {"both there: the nearer one", {60, -10, 300}, true, {60, -10, 300}},
        {"the 2D layer is not a 3D picture", {-500, 300, 0}, false, {}},
        {"background", {600, 400, 0}, false, {}},
    });
}

// Over a 3D model the point is where the ray meets its nearest triangle: the cube's front face,
// moved and scaled with its layer, in front of a picture behind it.
TEST_F(ClickIntersectTest, TheNearestModelTriangleUnderACanvasPoint)
{
    using kesp::ledra::Scale3D;
    BuildLayers(1);
    layers[0]->SetDimension(kesp::ledra::LayerDimensions_3DPlane);
    // Behind the cube, and 200 units wide, so it reaches from x = -400 to -200 and sticks out on
    // both sides of the scaled cube.
    layers[0]->Properties()->SetStaticValue("position", Point3{-300, 0, -100});
    zdtest::TempFolder folder;
    const QString path = folder.Path("cube.gltf");
    constexpr float h = 120.0f;
    // h is half the cube's edge: unscaled it would reach 120 units from its centre, at 50 % it
    // reaches 60.
    ASSERT_TRUE(zdtest::WriteCubeFile(path, h, {1, 0, 0, 1}, {0, 0, 1, 1}));
    const auto asset = zdtest::CubeAsset(path);
    project->Assets().All().PushBack(asset);
    const auto cube = zdtest::CubeLayer(asset);
    cube->SetParentComposition(shot->ID(), std::static_pointer_cast<kesp::ledra::LayerContainer>(shot));
    // The cube is placed before the picture in the layer list; its nearness, not the list, is what
    // the expected points express.
    shot->Layers().Insert(0, cube);
    // Placed at (-300, 0, 0) with half its size: the front face lies at z = h / 2 over
    // x in -300 ± h / 2, y in ± h / 2.
    cube->Properties()->SetStaticValue("anchorPoint", Point3{0, 0, 0});
    cube->Properties()->SetStaticValue("position", Point3{-300, 0, 0});
    cube->Properties()->SetStaticValue("scale", Scale3D(50.0, 50.0, 50.0));
    model->Reset();
    const float z = h / 2;
    // The face covers x from -360 to -240 and y from -60 to 60. The third point, x = -210, is
    // beside it but on the picture. The fourth, (-200, 100), lies inside an unscaled cube and off
    // the picture, so a hit there would mean that the scale was ignored.
    ExpectPicks({
        {"the front face, inside its first triangle", {-300 + 40, -30, z}, true, {-300 + 40, -30, z}},
        {"the front face, inside its second triangle", {-300 - 40, 30, z}, true, {-300 - 40, 30, z}},
        {"the picture behind, beside the cube", {-300 + 90, 30, -100}, true, {-300 + 90, 30, -100}},
        {"where the unscaled cube would be: background", {-300 + 100, 100, z}, false, {}},
        {"background", {400, 300, 0}, false, {}},
    });
}
