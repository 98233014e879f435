#include "ControlFixture.h"

#include "engines/glarn/view/GlarnCamera.h"
#include "viewer/camera/CameraController.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <typeinfo>

using namespace kesp::ui::viewer;

TEST(SteppedZoomTest, WheelLawTable)
{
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
    for (const Case& c : cases)
        EXPECT_NEAR(SteppedZoom(c.zoom, c.steps, 0.015, 64.0), c.expected, 1e-9) << c.zoom << " " << c.steps;
}

TEST(RotatedOrientationTest, TurnsTheRotationPartOnly)
{
    // A translated identity turned a quarter about X gives (pi/2, 0, 0).
    const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 50, -20, 7, 1};
    const auto quarter = RotatedOrientation(moved, float(M_PI / 2), 0.0f);
    EXPECT_NEAR(quarter.x, M_PI / 2, 1e-5);
    EXPECT_NEAR(quarter.y, 0.0, 1e-5);
    EXPECT_NEAR(quarter.z, 0.0, 1e-5);

    // A matrix turned 0.3 about Z, then 0.2 about Y: Rz(0.3) * Ry(0.2), whose angles about X, Y, Z
    // follow from its elements: sin(a2) = m(0, 2).
    qvtl::matl::QvMatrix<4, 4, float> start;
    start.RotateZ(0.3f);
    float elements[16];
    for (int i = 0; i < 16; ++i)
        elements[i] = start[i];
    const auto turned = RotatedOrientation(elements, 0.0f, 0.2f);
    qvtl::matl::QvMatrix<4, 4, float> expected = start;
    expected.RotateY(0.2f);
    const double a2 = std::asin(expected(0, 2));
    const double a1 = std::atan2(-expected(1, 2), expected(2, 2));
    const double a3 = std::atan2(-expected(0, 1), expected(0, 0));
    EXPECT_NEAR(turned.y, a2, 1e-5);
    EXPECT_NEAR(std::remainder(turned.x - a1, 2 * M_PI), 0.0, 1e-5);
    EXPECT_NEAR(turned.z, a3, 1e-5);
}

class CameraControllerTest : public zdtest::ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        BuildLayers(1);
    }
};

TEST_F(CameraControllerTest, NavigateSignalsForPhasesUpToTwoWhateverTheOperation)
{
    CameraController base(proxy);
    QSignalSpy spy(&base, &CameraController::SignalCameraChanged);
    const auto before = proxy->ActiveViewStateConst();
    for (int operation : {0, 8, 1, 2, 3, 4, 5, 6, 7})
        base.Navigate(operation, 3, 4, 1);
    EXPECT_EQ(spy.count(), 9);
    EXPECT_EQ(proxy->ActiveViewStateConst().zoom, before.zoom) << "the base changes nothing";
    EXPECT_EQ(proxy->ActiveViewStateConst().panX, before.panX);

    proxy->ActiveViewState().viewType = 3;
    NoCameraController flat(proxy);
    QSignalSpy flatSpy(&flat, &CameraController::SignalCameraChanged);
    flat.Navigate(6, 1, 1, 3);
    EXPECT_EQ(flatSpy.count(), 0) << "phase 3 never signals";
    EXPECT_DOUBLE_EQ(proxy->ActiveViewStateConst().zoom, 0.6) << "but the zoom happened (0.5 by 0.1)";
    flat.Navigate(0, 0, 0, 2);
    ASSERT_EQ(flatSpy.count(), 1);
    EXPECT_EQ(flatSpy.at(0).at(0).value<kesp::ledra::PanelRenderState::ViewType>(),
              kesp::ledra::PanelRenderState::ViewType_Front);
}

TEST_F(CameraControllerTest, FlatControllerPansAndZoomsTheViewState)
{
    NoCameraController flat(proxy);
    auto& state = proxy->ActiveViewState();
    state.panX = 10;
    state.panY = 10;
    proxy->SetDirty(false);
    flat.Navigate(5, 3, 4, 1);
    EXPECT_EQ(state.panX, 13);
    EXPECT_EQ(state.panY, 6);
    EXPECT_TRUE(proxy->IsDirty());

    state.scaleToFit = true;
    flat.WheelZoom(0, 0, 1);
    EXPECT_FALSE(state.scaleToFit) << "even 0 steps clear the fit flag";
    EXPECT_DOUBLE_EQ(state.zoom, 0.5);
}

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

TEST_F(CameraControllerTest, FactoryChoosesByViewType)
{
    struct Case {
        int viewType;
        const std::type_info& type;
    };
    const Case cases[] = {{0, typeid(NoCameraController)},          {1, typeid(ActiveCameraController)},
                          {2, typeid(PerspectiveCameraController)}, {3, typeid(OrthoCameraController)},
                          {8, typeid(OrthoCameraController)},       {9, typeid(OrthoCameraController)},
                          {42, typeid(OrthoCameraController)}};
    for (const Case& c : cases) {
        proxy->ActiveViewState().viewType = c.viewType;
        auto controller = CreateCameraController(proxy);
        ASSERT_TRUE(controller);
        EXPECT_EQ(typeid(*controller), c.type) << c.viewType;
        EXPECT_EQ(controller->Proxy(), proxy);
        EXPECT_DOUBLE_EQ(controller->MinimumZoom(), 0.015);
        EXPECT_DOUBLE_EQ(controller->MaximumZoom(), 64.0);
    }
}

TEST_F(CameraControllerTest, TheFlatViewDropsTheCameraAndRecreatesTheViewAtTheTimelineSize)
{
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
}
