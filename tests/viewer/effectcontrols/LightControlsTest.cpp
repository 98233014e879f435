// A point light's reach and a spot light's cone and target on real light layers, seen through the
// default camera of the perspective view: what they draw, read back from an offscreen target at
// points the test projects itself, and their drags as one undo step each.

#include <GL/glew.h>

#include "../ControlPaintFixture.h"

#include "common/CommandProcessor.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "viewer/controls/ControlFactory.h"
#include "viewer/controls/MouseState.h"
#include "viewer/effectcontrols/LightControls.h"
#include "viewer/selection/CanvasSelection.h"

#include <QUndoStack>

#include <boost/variant/get.hpp>

#include <cmath>
#include <functional>

using namespace kesp::ui::viewer;
namespace ledra = kesp::ledra;
using Point3 = qvtl::matl::QvPoint<3, float>;
using ledra::PropertyValue;

namespace {

constexpr double kPi = 3.14159265358979;

class LightControlsTest : public zdtest::ControlPaintFixture {
protected:
    void SetUp() override
    {
        ControlPaintFixture::SetUp();
        BuildLayers(1);
        camera = kesp::glarn::GlarnCamera::CreateDefaultCamera(1920, 1080, 1.0);
        proxy->ActiveViewState().viewType = 2;
        proxy->SetCamera(camera);
    }

    std::shared_ptr<ledra::LightLayer> AddLight(ledra::LightType type, const Point3& at)
    {
        auto light = ledra::LightLayer::Create(L"Light", type, 0, 100);
        light->SetParentComposition(shot->ID(), std::static_pointer_cast<ledra::LayerContainer>(shot));
        shot->Layers().PushBack(light);
        light->Properties()->SetStaticValue("position", PropertyValue(at));
        model->Reset();
        return light;
    }

    /// The light layer's control built as the viewer builds it, registered with the manager.
    std::shared_ptr<Control> Build(const std::shared_ptr<ledra::LightLayer>& light)
    {
        auto control = ControlFactory::Create(1039, ObjectOf(light), manager);
        manager->Register(control);
        return control;
    }

    static std::shared_ptr<Control> Find(const std::shared_ptr<Control>& root, int type)
    {
        if (!root)
            return nullptr;
        if (root->ControlType() == type)
            return root;
        for (const auto& child : root->Children())
            if (auto found = Find(child, type))
                return found;
        return nullptr;
    }

    void Select(const std::vector<std::shared_ptr<ledra::LightLayer>>& lights)
    {
        bool additive = false;
        for (const auto& light : lights) {
            AddToSelection(proxy, 1503, light->ID(), additive);
            additive = true;
        }
    }

    /// Where the default camera of a 1920 x 1080 shot shows a world point in the 800 x 600 view
    /// at zoom 0.5: the eye stands `Zoom` in front of z = 0, where one unit is one shot pixel, and
    /// the shot's centre is the view's centre.
    QPointF Expected(const Point3& world) const
    {
        const double zoom = camera->Zoom();
        const double scale = zoom / (zoom - world.z) * 0.5;
        return {400.0 + world.x * scale, 300.0 - world.y * scale};
    }

    static float Reach(const std::shared_ptr<ledra::LightLayer>& light)
    {
        return boost::get<float>(light->Properties()->StaticValue("reach"));
    }

    QUndoStack* Stack() const { return document->CommandProcessor().UndoStack(); }

    static bool Blue(const Rgba& p) { return p[3] > 60 && p[2] > 200 && p[0] < 120 && p[1] > 60 && p[1] < 200; }
    static bool White(const Rgba& p) { return p[3] > 60 && p[0] > 150 && p[1] > 150 && p[2] > 150; }
    static bool Lit(const Rgba& p) { return p[3] > 30; }

    /// Whether every point of a circle of the view passes the test (angles in degrees).
    bool OnCircle(const QPointF& centre, double radius, std::initializer_list<double> angles,
                  const std::function<bool(const Rgba&)>& test) const
    {
        for (double angle : angles) {
            const double a = angle * kPi / 180.0;
            if (!Near(centre.x() + std::cos(a) * radius, centre.y() - std::sin(a) * radius, test))
                return false;
        }
        return true;
    }

    std::shared_ptr<kesp::glarn::GlarnCamera> camera;
};

} // namespace

TEST_F(LightControlsTest, TheReachIsACircleThroughItsHandle)
{
    struct Case {
        float reach;
        Point3 at;
    };
    for (const Case& c : {Case{200.0f, {100, 50, 0}}, Case{400.0f, {-200, -100, 0}}, Case{0.0f, {60, 40, 0}}}) {
        PaintInto(800, 600);
        auto light = AddLight(ledra::LightType_Point, c.at);
        light->Properties()->SetStaticValue("reach", PropertyValue(c.reach));
        Select({light});
        const auto reach = std::dynamic_pointer_cast<PointLightReachControl>(Find(Build(light), 1043));
        ASSERT_TRUE(reach);
        EXPECT_EQ(reach->Priority(), 105);
        EXPECT_FLOAT_EQ(reach->Reach(), c.reach);
        // A step to the right on screen is the world's +x here: the handle lies `reach` to the right.
        const QPointF centre = Expected(c.at);
        const QPointF handle = reach->HandlePosition();
        EXPECT_NEAR(handle.x(), Expected(Point3{c.at.x + c.reach, c.at.y, 0}).x(), 0.5) << c.reach;
        EXPECT_NEAR(handle.y(), centre.y(), 0.5) << c.reach;
        reach->paintGL();
        const double radius = c.reach * 0.5;
        if (radius > 0) {
            EXPECT_TRUE(OnCircle(centre, radius, {45, 90, 135, 180, 225, 270, 315}, Blue)) << c.reach;
            EXPECT_FALSE(Near(centre.x() + (radius - 6) * 0.7071, centre.y() - (radius - 6) * 0.7071, Lit));
            EXPECT_FALSE(Near(centre.x() + (radius + 6) * 0.7071, centre.y() - (radius + 6) * 0.7071, Lit));
        }
        // The hit square is 20 pixels around the handle.
        EXPECT_TRUE(reach->hitTest(int(handle.x()) + 9, int(handle.y()) - 9));
        EXPECT_FALSE(reach->hitTest(int(handle.x()) + 12, int(handle.y())));
    }
}

TEST_F(LightControlsTest, DraggingOneReachRaisesEverySelectedPointLightInOneStep)
{
    auto first = AddLight(ledra::LightType_Point, {0, 0, 0});
    auto second = AddLight(ledra::LightType_Point, {-300, 100, 0});
    first->Properties()->SetStaticValue("reach", PropertyValue(200.0f));
    second->Properties()->SetStaticValue("reach", PropertyValue(300.0f));
    Select({first, second});
    Build(first);
    Build(second);
    const auto reach = std::dynamic_pointer_cast<PointLightReachControl>(Find(Build(first), 1043));
    ASSERT_TRUE(reach);
    const QPointF handle = reach->HandlePosition();
    const int before = Stack()->count();

    // Five view pixels outwards at zoom 0.5 are ten units of reach.
    MouseState state = At(int(std::lround(handle.x())), int(std::lround(handle.y())));
    ASSERT_TRUE(reach->mousePress(state));
    for (int step = 1; step <= 5; ++step) {
        state.previousX = state.x;
        state.x = int(std::lround(handle.x())) + step;
        state.leftDown = true;
        EXPECT_TRUE(reach->mouseDrag(state));
    }
    EXPECT_NEAR(Reach(first), 210.0f, 0.05f);
    EXPECT_NEAR(Reach(second), 310.0f, 0.05f);
    ASSERT_EQ(Stack()->count(), before + 1);
    EXPECT_TRUE(Stack()->text(Stack()->index() - 1).endsWith(QStringLiteral("Reach")))
        << Stack()->text(Stack()->index() - 1).toStdString();
    Stack()->undo();
    EXPECT_FLOAT_EQ(Reach(first), 200.0f);
    EXPECT_FLOAT_EQ(Reach(second), 300.0f);
}

TEST_F(LightControlsTest, TheConeAtFortyAndTwoHundredFiftyPixelsAlongTheAxis)
{
    PaintInto(800, 600);
    auto light = AddLight(ledra::LightType_Spot, {0, 0, 0});
    light->Properties()->SetStaticValue("spotlightAngle", PropertyValue(90.0f));
    Select({light});
    const auto cone = std::dynamic_pointer_cast<SpotLightControl>(Find(Build(light), 1040));
    ASSERT_TRUE(cone);
    EXPECT_EQ(cone->Priority(), 616);
    EXPECT_NEAR(cone->HalfAngle(), kPi / 4, 1e-5);
    const auto direction = cone->Direction();
    EXPECT_NEAR(direction.z, -1.0f, 1e-6f);

    // The axis points lie where a step of 40 (250) pixels right and down spans at the light,
    // 2 x 40 x sqrt(2) (2 x 250 x sqrt(2)) units away; a 90 degree cone is as wide as it is deep.
    const double nearDepth = 2 * 40 * std::sqrt(2.0), farDepth = 2 * 250 * std::sqrt(2.0);
    Point3 a, b;
    cone->AxisPoints(a, b);
    EXPECT_NEAR(a.z, -nearDepth, 0.05);
    EXPECT_NEAR(b.z, -farDepth, 0.2);
    const QPointF centre = Expected(Point3{0, 0, 0});
    const double nearRadius = Expected(Point3{float(nearDepth), 0, float(-nearDepth)}).x() - centre.x();
    const double farRadius = Expected(Point3{float(farDepth), 0, float(-farDepth)}).x() - centre.x();

    cone->paintGL();
    EXPECT_TRUE(OnCircle(centre, nearRadius, {30, 60, 120, 150, 210, 240, 300, 330}, Blue));
    EXPECT_TRUE(OnCircle(centre, farRadius, {30, 60, 120, 150, 210, 240, 300, 330}, Blue));
    // The four lines run from the light to the far circle.
    EXPECT_TRUE(OnCircle(centre, (nearRadius + farRadius) / 2, {0, 90, 180, 270}, Blue));
    EXPECT_FALSE(Near(centre.x() + (nearRadius + farRadius) / 2 * 0.7071,
                      centre.y() - (nearRadius + farRadius) / 2 * 0.7071, Lit));

    // Unselected: the near circle and the lines to it, in white.
    Clear();
    cone->setSelected(false);
    cone->paintGL();
    EXPECT_TRUE(OnCircle(centre, nearRadius, {30, 120, 210, 300}, White));
    EXPECT_TRUE(OnCircle(centre, nearRadius / 2, {0, 90, 180, 270}, White));
    EXPECT_FALSE(OnCircle(centre, farRadius, {30}, Lit)) << "no far circle while unselected";
    EXPECT_FALSE(OnCircle(centre, (nearRadius + farRadius) / 2, {0}, Lit)) << "the lines end at the near circle";
}

TEST_F(LightControlsTest, TheConeAngleStopsShortOfAHalfTurn)
{
    auto light = AddLight(ledra::LightType_Spot, {0, 0, 0});
    Select({light});
    const auto cone = std::dynamic_pointer_cast<SpotLightControl>(Find(Build(light), 1040));
    ASSERT_TRUE(cone);
    for (const auto& [angle, half] :
         std::vector<std::pair<float, double>>{{60.0f, 30.0}, {179.9f, 89.95}, {180.0f, 89.95}, {270.0f, 89.95}}) {
        light->Properties()->SetStaticValue("spotlightAngle", PropertyValue(angle));
        EXPECT_NEAR(cone->HalfAngle(), half * kPi / 180.0, 1e-5) << angle;
    }
}

TEST_F(LightControlsTest, OnlyALightTurnedTowardsItsTargetHasATargetControl)
{
    auto light = AddLight(ledra::LightType_Spot, {0, 0, 0});
    Select({light});
    struct Case {
        ledra::AutoOrient mode;
        std::vector<int> children;
    };
    for (const Case& c :
         {Case{ledra::AutoOrient_None, {1023, 1019}}, Case{ledra::AutoOrient_AlongMotionPath, {1023, 1019}},
          Case{ledra::AutoOrient_TowardsTargetPosition, {1023, 1019, 1041}}}) {
        light->SetAutoOrientation(c.mode);
        const auto cone = Find(Build(light), 1040);
        ASSERT_TRUE(cone);
        EXPECT_EQ(zdtest::ChildTypes(cone), c.children) << int(c.mode);
        EXPECT_EQ(cone->ExistViews(), (std::set<int>{2, 3, 4, 5, 6, 7, 8}));
        EXPECT_EQ(cone->DrawViews(), (std::set<int>{2, 3, 4, 5, 6, 7, 8}));
    }
}

TEST_F(LightControlsTest, DraggingTheTargetMovesItInTheViewPlaneInOneStep)
{
    auto light = AddLight(ledra::LightType_Spot, {0, 0, 0});
    light->SetAutoOrientation(ledra::AutoOrient_TowardsTargetPosition);
    const Point3 start{100, -50, -500};
    light->Properties()->SetStaticValue("target", PropertyValue(start));
    Select({light});
    const auto target = std::dynamic_pointer_cast<SpotLightTargetControl>(Find(Build(light), 1041));
    ASSERT_TRUE(target);
    EXPECT_EQ(target->Priority(), 106);
    const QPointF at = Expected(start);
    EXPECT_TRUE(target->hitTest(int(at.x()), int(at.y())));
    EXPECT_FALSE(target->hitTest(int(at.x()) + 15, int(at.y())));
    const int before = Stack()->count();

    MouseState state = At(int(std::lround(at.x())), int(std::lround(at.y())));
    ASSERT_TRUE(target->mousePress(state));
    state.leftDown = true;
    state.x += 20;
    state.y += 10;
    EXPECT_TRUE(target->mouseDrag(state));
    // 20 right and 10 down at the target's depth, where a unit spans zoom / (zoom + 500) / 2 pixels.
    const double zoom = camera->Zoom();
    const double perUnit = zoom / (zoom + 500.0) * 0.5;
    const Point3 moved = boost::get<Point3>(light->Properties()->StaticValue("target"));
    const double dx = (std::lround(at.x()) + 20 - at.x()) / perUnit,
                 dy = -(std::lround(at.y()) + 10 - at.y()) / perUnit;
    EXPECT_NEAR(moved.x, start.x + dx, 0.5);
    EXPECT_NEAR(moved.y, start.y + dy, 0.5);
    EXPECT_NEAR(moved.z, start.z, 0.5);
    ASSERT_EQ(Stack()->count(), before + 1);
    EXPECT_TRUE(Stack()->text(Stack()->index() - 1).endsWith(QStringLiteral("Target")));
    Stack()->undo();
    EXPECT_TRUE(boost::get<Point3>(light->Properties()->StaticValue("target")) == start);
}
