// View geometry: view, canvas, eye and object points against a CPU reference of the same
// formulas, the ray-plane tolerances and the errors of singular matrices.

#include "support/GLTestContext.h"
#include "support/QtTestEnvironment.h"
#include "support/ShotModelFixture.h"

#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/glarn/view/GlarnCanvas.h"
#include "engines/glarn/view/GlarnView.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/TransformMath.h"
#include "render/TimelineProxies.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/geometry/ViewGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

using namespace kesp::ui::viewer;
using Matrix4f = qvtl::matl::QvMatrix4_32f;

namespace {

// The canvas point of a view point by the closed form: the canvas point centre + anchor lands on
// the view centre moved by pan, and zoom (times the aspect ratio on x) scales about it.
std::array<double, 2> ReferenceCanvasPoint(double x, double y, const ViewParameters& v)
{
    // View points count y down from the top and canvas points count it up, so y is flipped first:
    // in a view 600 high, y = 600 becomes 0, the bottom edge.
    const double viewportY = v.viewHeight - y;
    // The aspect ratio is narrowed to float before it scales, as the view matrix does.
    const double sx = static_cast<float>(v.pixelAspect) * v.zoom;
    const double sy = v.zoom;
    // This is the view transform solved for the canvas point, so pan is taken off in view pixels
    // before the division by the scale, while the anchor is added in canvas pixels after it. With
    // zoom 1.5, a pan of 33 shifts the result by -22 canvas pixels, and an anchor of 100 shifts it
    // by the full 100.
    return {v.canvasWidth * 0.5 + v.zoomAnchor[0] + (x - v.viewWidth * 0.5 - v.pan[0]) / sx,
            v.canvasHeight * 0.5 + v.zoomAnchor[1] + (viewportY - v.viewHeight * 0.5 - v.pan[1]) / sy};
}

// An 800 x 600 view over a 1920 x 1080 canvas, the sizes behind the literal results in the tests
// below. A zoom or aspect of 0 is accepted and gives a view matrix without an inverse, which the
// error test relies on.
ViewParameters Parameters(float zoom, double aspect, float panX = 0, float panY = 0, float ax = 0, float ay = 0)
{
    ViewParameters v;
    v.viewWidth = 800;
    v.viewHeight = 600;
    v.canvasWidth = 1920;
    v.canvasHeight = 1080;
    v.pan[0] = panX;
    v.pan[1] = panY;
    v.zoom = zoom;
    v.pixelAspect = aspect;
    v.zoomAnchor[0] = ax;
    v.zoomAnchor[1] = ay;
    return v;
}

// The text of the runtime_error that f raises, or an empty string when it returns normally. An
// exception not derived from runtime_error passes through and fails the calling test.
std::string ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return {};
}

// An object with a fixed world matrix and source size.
class FixedAnimation : public AbstractObjectAnimation {
public:
    // The size defaults to 0 x 0 because only the tracker test passes a source size; the mapping
    // tests depend on the world matrix and the 3D flag.
    FixedAnimation(const std::shared_ptr<TimelineObject>& object, const std::shared_ptr<kesp::ledra::Project>& project,
                   Matrix4f world, bool threeD, int width = 0, int height = 0)
        : AbstractObjectAnimation(object, project)
        , m_world(world)
        , m_3d(threeD)
        , m_width(width)
        , m_height(height)
    {
    }
    bool isAlive() const override { return true; }
    bool isShownInView(bool, bool) const override { return true; }
    int threeDFlag() const override { return m_3d ? 1 : 0; }
    int sourceWidth() const override { return m_width; }
    int sourceHeight() const override { return m_height; }
    // A default matrix is the identity, so the local and world transforms can both be m_world
    // without contradicting each other.
    Matrix4f parentTransform() const override { return Matrix4f(); }
    Matrix4f localTransform() const override { return m_world; }
    Matrix4f worldTransform() const override { return m_world; }
    int currentTime() const override { return 0; }

private:
    Matrix4f m_world;
    bool m_3d;
    int m_width;
    int m_height;
};

} // namespace

struct MapRow {
    const char* what;
    ViewParameters view;
    double x, y;
};

TEST(ViewGeometry, MapPointAgainstTheClosedForm)
{
    // The view points are chosen so that each term counts in some row: the centre cancels the
    // scale, the corners bring in zoom and the y flip, and the later rows add pan, anchor and an
    // aspect other than 1.
    const MapRow rows[] = {
        {"centre at zoom 0.5", Parameters(0.5f, 1.0), 400, 300},
        {"bottom-left corner", Parameters(0.5f, 1.0), 0, 600},
        {"top-right corner, zoom 2", Parameters(2.0f, 1.0), 800, 0},
        {"pan and anchor", Parameters(1.5f, 1.0, 33, -12, 100, -40), 123, 456},
        {"pixel aspect 2", Parameters(0.5f, 2.0), 700, 100},
        {"pixel aspect 0.9 with pan", Parameters(0.75f, 0.9, -50, 20), 10, 590},
    };
    for (const MapRow& row : rows) {
        const auto p = MapPoint(row.x, row.y, row.view);
        const auto r = ReferenceCanvasPoint(row.x, row.y, row.view);
        // The matrix path runs through an inverse in double of float factors: 1e-6 pixels.
        EXPECT_NEAR(p.x, r[0], 1e-6) << row.what;
        EXPECT_NEAR(p.y, r[1], 1e-6) << row.what;
    }
    const auto centre = MapPoint(400, 300, Parameters(0.5f, 1.0));
    EXPECT_DOUBLE_EQ(centre.x, 960.0);
    EXPECT_DOUBLE_EQ(centre.y, 540.0);
    // Worked by hand, independently of the reference: 960 - 400 / 0.5 = 160 and 540 - 300 / 0.5 =
    // -60. The negative y shows that points outside the canvas are not clamped to it.
    const auto corner = MapPoint(0, 600, Parameters(0.5f, 1.0));
    EXPECT_DOUBLE_EQ(corner.x, 160.0);
    EXPECT_DOUBLE_EQ(corner.y, -60.0);
}

TEST(ViewGeometry, PixelAspectHalvesHorizontalCanvasDistancesOnly)
{
    // The two view points are 100 pixels apart on each axis. At zoom 0.5 that is 200 canvas pixels
    // in x with aspect 1, but 100 with aspect 2, where the x scale is 0.5 * 2 = 1; the y distance
    // is -200 in both cases.
    const auto a1 = MapPoint(400, 300, Parameters(0.5f, 1.0));
    const auto b1 = MapPoint(500, 400, Parameters(0.5f, 1.0));
    const auto a2 = MapPoint(400, 300, Parameters(0.5f, 2.0));
    const auto b2 = MapPoint(500, 400, Parameters(0.5f, 2.0));
    EXPECT_DOUBLE_EQ(b2.x - a2.x, (b1.x - a1.x) / 2);
    EXPECT_DOUBLE_EQ(b2.y - a2.y, b1.y - a1.y);
}

TEST(ViewGeometry, SingularViewMatricesRaiseTheirTexts)
{
    const std::string mapError = "You are trying to invert a matrix in MapPoint that is not invertible.";
    // A zoom of 0 clears both scale entries, while an aspect of 0 clears only the x one; either is
    // enough to make the matrix singular.
    EXPECT_EQ(ErrorOf([] { MapPoint(1, 2, Parameters(0.0f, 1.0)); }), mapError);
    EXPECT_EQ(ErrorOf([] { MapPoint(1, 2, Parameters(1.0f, 0.0)); }), mapError);
    // MapPoint's error comes first, then the clip-eye matrix's.
    ViewMatrix singular;
    // A ViewMatrix starts as the identity, so clearing its z scale alone makes it singular.
    singular[10] = 0.0;
    // Both matrices are singular in this call, so the text returned tells which inversion is
    // attempted first. The next call repairs only the view parameters and so reaches the second
    // error.
    EXPECT_EQ(ErrorOf([&] { UnprojectPoint(1, 2, 0, Parameters(0.0f, 1.0), singular); }), mapError);
    EXPECT_EQ(ErrorOf([&] { UnprojectPoint(1, 2, 0, Parameters(1.0f, 1.0), singular); }),
              "Clip eye matrix could not be inverted.");
}

TEST(ViewGeometry, UnprojectPointInvertsTheClipEyeMatrix)
{
    // A clip-eye matrix scaling eye x by 1/960, y by 1/540 and shifting z: the canvas centre at
    // depth 0.5 is the eye origin's depth, the canvas corner the eye corner.
    ViewMatrix clipEye;
    clipEye[0] = 1.0 / 960;
    clipEye[5] = 1.0 / 540;
    // Eye z maps to clip z as 0.5 * z + 0.25. Depth 0.5 is clip z 0, giving eye z -0.5, and depth
    // 1 is clip z 1, giving 1.5.
    clipEye[10] = 0.5;
    clipEye[14] = 0.25;
    const auto v = Parameters(0.5f, 1.0);
    const auto centre = UnprojectPoint(400, 300, 0.5, v, clipEye);
    EXPECT_NEAR(centre.x, 0.0, 1e-9);
    EXPECT_NEAR(centre.y, 0.0, 1e-9);
    EXPECT_NEAR(centre.z, -0.5, 1e-9);
    const auto corner = UnprojectPoint(0, 600, 1.0, v, clipEye);
    const auto canvas = MapPoint(0, 600, v);
    // The canvas point (160, -60) is normalised to -1..1 over the canvas and then scaled back to
    // eye units: (320 / 1920 - 1) * 960 = -800, and likewise -600 in y.
    EXPECT_NEAR(corner.x, (2 * canvas.x / 1920 - 1) * 960, 1e-9);
    EXPECT_NEAR(corner.y, (2 * canvas.y / 1080 - 1) * 540, 1e-9);
    EXPECT_NEAR(corner.z, 1.5, 1e-9);
}

// One segment as start xyz then end xyz, with the expected result: 0 for no hit, 1 for a single
// point, 2 for a segment lying in the plane. The hit is compared only when the result is not 0.
struct SegmentRow {
    const char* what;
    float segment[6];
    int result;
    float hit[3];
};

TEST(ViewGeometry, IntersectSegmentPlaneTolerances)
{
    // The plane z = 0.
    const float plane[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // s is the fraction along the segment where the plane is met. From z = 1 to -1 it is 1 / 2,
    // giving (2, 1, 0); from z = 1 to 2 it is -1, before the start. The row that stops short ends
    // about 2e-6 above the plane, so the tolerance past s = 1 must be smaller than that.
    const SegmentRow rows[] = {
        {"ends on the plane, s = 1", {2, 3, 1, 2, 3, 0}, 1, {2, 3, 0}},
        {"crosses half way", {0, 0, 1, 4, 2, -1}, 1, {2, 1, 0}},
        {"starts on the plane, s = 0", {5, 5, 0, 5, 5, 3}, 1, {5, 5, 0}},
        {"stops short, s = 1.000002", {0, 0, 1, 0, 0, 1.0f - 1.0f / 1.000002f}, 0, {}},
        {"beyond the start", {0, 0, 1, 0, 0, 2}, 0, {}},
        {"parallel above", {0, 0, 1, 5, 0, 1}, 0, {}},
        {"in the plane", {1, 2, 0, 3, 4, 0}, 2, {1, 2, 0}},
    };
    for (const SegmentRow& row : rows) {
        // Six floats are needed because an in-plane segment returns both its ends, the start in
        // the first three and the end in the last three.
        float out[6] = {-7, -7, -7, -7, -7, -7};
        EXPECT_EQ(IntersectSegmentPlane(row.segment, plane, out), row.result) << row.what;
        if (row.result != 0) {
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(out[i], row.hit[i], 1e-6f) << row.what;
        }
        if (row.result == 2) {
            for (int i = 3; i < 6; ++i)
                EXPECT_EQ(out[i], row.segment[i]) << row.what;
        }
    }
}

TEST(ViewGeometry, FlatViewRayMeetsThePictureHalfWay)
{
    // The z row stays that of the identity, so eye z equals clip z and the plane z = 0 lies midway
    // through the clip range -1..1.
    ViewMatrix flat;
    flat[0] = 1.0 / 960;
    flat[5] = 1.0 / 540;
    const auto v = Parameters(0.5f, 1.0);
    const float plane[9] = {0, 0, 0, 100, 0, 0, 100, 100, 0};
    float out[3] = {};
    ASSERT_TRUE(IntersectViewRay(0.0f, 600.0f, plane, v, flat, false, out));
    // The view's bottom-left corner is canvas point (160, -60), which is (-800, -600) from the
    // canvas centre. The hit lies outside the three points that define the plane, so they do not
    // bound it.
    EXPECT_NEAR(out[0], -800.0f, 1e-3f);
    EXPECT_NEAR(out[1], -600.0f, 1e-3f);
    EXPECT_NEAR(out[2], 0.0f, 1e-6f);

    // Collinear points make no plane: false, out untouched.
    const float line[9] = {0, 0, 0, 1, 1, 0, 2, 2, 0};
    float untouched[3] = {9, 9, 9};
    EXPECT_FALSE(IntersectViewRay(0.0f, 600.0f, line, v, flat, false, untouched));
    EXPECT_EQ(untouched[2], 9.0f);
}

class ObjectMappingTest : public zdtest::ShotModelFixture {
protected:
    // A failed assertion here ends the set-up before the proxy exists, and the test body is then
    // not run. The view has to be recreated before its canvas can be sized to the shot.
    void SetUp() override
    {
        auto context = zdtest::SharedGLContext();
        ASSERT_TRUE(kesp::glarn::GlarnOpenGLInfo::InitializeOpenGLInfo(0));
        document->SetRenderContext(context);
        BuildShot(0, 100);
        auto settings = shot->Settings();
        settings.SetWidth(1920);
        settings.SetHeight(1080);
        shot->SetSettings(settings);
        proxy = MakeCompositionProxy(model, 0, nullptr);
        proxy->SetWidgetSize(800, 600);
        proxy->RecreateView(800, 600, 1);
        proxy->View()->Canvas()->Update(1920, 1080, 1);
        // Together with the 800 x 600 widget this matches Parameters(0.5f, 1.0): one view pixel
        // covers two canvas pixels.
        proxy->ActiveViewState().zoom = 0.5;
        object = std::make_shared<TimelineObject>(
            TimelineObject::Object(std::shared_ptr<kesp::ledra::AbstractLayer>(layer)));
    }
    std::shared_ptr<AbstractObjectAnimation> Animation(const Matrix4f& world, bool threeD = false, int w = 0, int h = 0)
    {
        return std::make_shared<FixedAnimation>(object, project, world, threeD, w, h);
    }
    std::shared_ptr<TimelineProxy> proxy;
    std::shared_ptr<TimelineObject> object;
};

TEST_F(ObjectMappingTest, ViewPointsBecomeObjectPoints)
{
    // The view centre shows the canvas centre, the eye origin; a layer moved by (100, 50) sees
    // it at (-100, -50) of its own.
    const Matrix4f moved = kesp::ledra::TransformMath::Translation(100, 50, 0);
    float out[2] = {};
    ASSERT_TRUE(ViewToTimelineObject(proxy, Animation(moved), 400, 300, out));
    EXPECT_NEAR(out[0], -100.0f, 1e-3f);
    EXPECT_NEAR(out[1], -50.0f, 1e-3f);
    // One view pixel right and up is two canvas pixels at zoom 0.5.
    ASSERT_TRUE(ViewToTimelineObject(proxy, Animation(Matrix4f()), 410, 290, out));
    // 10 view pixels / 0.5 = 20. The view's y fell from 300 to 290, which is upwards, so the
    // object's y is positive too.
    EXPECT_NEAR(out[0], 20.0f, 1e-3f);
    EXPECT_NEAR(out[1], 20.0f, 1e-3f);
    // The explicit-matrix form agrees.
    float explicitOut[2] = {};
    ASSERT_TRUE(ViewToTimelineObject(proxy, moved.Data(), 400, 300, false, explicitOut));
    EXPECT_NEAR(explicitOut[0], -100.0f, 1e-3f);
    // The z-offset form lands on the moved plane.
    float out3[3] = {};
    // The offset is along the object's own z, so the hit reads 25 there although the world matrix
    // has no z translation.
    ASSERT_TRUE(ViewToTimelineObject(proxy, Animation(moved, true), 400, 300, out3, 25.0f));
    EXPECT_NEAR(out3[2], 25.0f, 1e-2f);
}

TEST_F(ObjectMappingTest, ObjectScaledToZeroAnswersFalseWithoutRaising)
{
    // A zero x scale leaves the world matrix without an inverse. Unlike a singular view matrix in
    // MapPoint, this is reported by the return value.
    const Matrix4f collapsed = kesp::ledra::TransformMath::Scaling(0, 1, 1);
    float out[2] = {7, 7};
    bool hit = true;
    EXPECT_NO_THROW(hit = ViewToTimelineObject(proxy, Animation(collapsed), 400, 300, out));
    EXPECT_FALSE(hit);
    EXPECT_NO_THROW(hit = ViewToTimelineObject(proxy, collapsed.Data(), 400, 300, false, out));
    EXPECT_FALSE(hit);
}

TEST_F(ObjectMappingTest, TrackerPositionAndCentreAreInverses)
{
    // The odd width pins the integer halving: 101 / 2 is 50, not 50.5. The position is then 70 -
    // 50 - 3 = 17, and 10.5 - 32 + 4 = -17.5 in y. These values are exact in float, so the way
    // back can be compared for equality.
    auto animation = Animation(Matrix4f(), false, 101, 64);
    const float point[2] = {70.0f, 10.5f};
    const float offset[2] = {3.0f, -4.0f};
    float value[2];
    TrackerFeaturePosition(animation, point, offset, value);
    EXPECT_EQ(value[0], 70.0f - 50 - 3);
    EXPECT_EQ(value[1], 10.5f - 32 + 4);
    float back[2];
    TrackerFeatureCenter(animation, value, offset, back);
    EXPECT_EQ(back[0], point[0]);
    EXPECT_EQ(back[1], point[1]);
}

TEST_F(ObjectMappingTest, ViewStatesKeepTheirAnchorAlignmentAndPickFlag)
{
    auto& state = proxy->ActiveViewState();
    state.zoomAnchorX = 12.5;
    state.zoomAnchorY = -4.0;
    state.scaleToFit = false;
    state.controlsAlignment = 2;
    state.pickFlag = 3;
    const auto copy = std::static_pointer_cast<kesp::ledra::CompositionAsset>(shot->Copy(nullptr, 31));
    const auto& panel = copy->PanelState();
    // The state is looked up in the copied shot through its own layout and position, so the values
    // read must have been carried over by the copy.
    const auto& read = panel.ViewState(panel.ViewStateForPosition(panel.Layout(), 0));
    EXPECT_EQ(read.zoomAnchorX, 12.5);
    EXPECT_EQ(read.zoomAnchorY, -4.0);
    EXPECT_FALSE(read.scaleToFit);
    EXPECT_EQ(read.controlsAlignment, 2);
    EXPECT_EQ(read.pickFlag, 3);
    // The anchor moves the canvas point shown at the view's centre.
    const auto centre = MapPoint(400, 300, ViewParametersOf(*proxy));
    EXPECT_DOUBLE_EQ(centre.x, 960 + 12.5);
    EXPECT_DOUBLE_EQ(centre.y, 540 - 4.0);
}

TEST(ViewGeometry, CanvasToViewMatrixIsTheProductOfItsSteps)
{
    using M = ViewMatrix;
    // A default ViewMatrix is the identity and is stored by columns, which puts the translation in
    // elements 12 and 13.
    auto translate = [](double x, double y) {
        M t;
        t[12] = x;
        t[13] = y;
        return t;
    };
    // Values such as 0.1f, 0.7f and 0.015f have no exact binary form, and 1e4f is far larger than
    // the rest, so a change in precision or in the order of the operations can show up in the
    // comparison.
    const float pans[][2] = {{0, 0}, {33.25f, -12.5f}, {-7, 1e4f}};
    const float anchors[][2] = {{0, 0}, {100, -40}, {0.1f, 0.7f}};
    for (const auto& pan : pans)
        for (const auto& anchor : anchors)
            for (double aspect : {1.0, 0.9, 2.0})
                for (float zoom : {0.5f, 1.5f, 0.015f}) {
                    // The factors apply to a canvas point from last to first: canvas centre to the
                    // origin, anchor off, scale, pan, then out to the view's centre. Scaling
                    // before the anchor is removed would measure the anchor in view pixels. The
                    // odd sizes make the halves fractional, 400.5 for 801, so an integer halving
                    // would fail.
                    M expected = translate(801 * 0.5f, 599 * 0.5f);
                    expected *= translate(pan[0], pan[1]);
                    M s;
                    s[0] = static_cast<float>(aspect) * zoom;
                    s[5] = zoom;
                    expected *= s;
                    expected *= translate(-anchor[0], -anchor[1]);
                    expected *= translate(1919 * -0.5f, 1081 * -0.5f);
                    // The matrices must be equal with no tolerance, so even a rearrangement that
                    // is the same algebraically can fail here through rounding.
                    EXPECT_EQ(CanvasToViewMatrix(801, 599, 1919, 1081, pan, zoom, aspect, anchor), expected);
                }
}
