// Where a view ray meets an object's plane, against hits computed by hand, and the masks of a
// layer dragged together, each in its own plane, as one undo step.

#include "ControlFixture.h"

#include "common/CommandProcessor.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "viewer/controls/ControlFactory.h"
#include "viewer/controls/MouseState.h"
#include "viewer/controls/ObjectChildControls.h"
#include "viewer/masks/MaskOutlineControl.h"
#include "viewer/selection/CanvasSelection.h"

#include <QTest>
#include <QUndoStack>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace kesp::ui::viewer;
namespace ledra = kesp::ledra;
using Point2 = qvtl::matl::QvPoint<2, float>;
using Point3 = qvtl::matl::QvPoint<3, float>;
using Matrix4 = qvtl::matl::QvMatrix<4, 4, float>;

namespace {

// A matrix from its rows.
Matrix4 Rows(std::initializer_list<std::initializer_list<float>> rows)
{
    Matrix4 m;
    int r = 0;
    for (const auto& row : rows) {
        int c = 0;
        for (float v : row)
            m(r, c++) = v;
        ++r;
    }
    return m;
}

Matrix4 Translate(float x, float y, float z) { return Rows({{1, 0, 0, x}, {0, 1, 0, y}, {0, 0, 1, z}, {0, 0, 0, 1}}); }

TEST(IntersectViewRayWithPlaneTest, HitsAgainstHandComputedPoints)
{
    const int size[2] = {800, 600};
    // A 2D view: canvas units at half size about the view's centre.
    const Matrix4 flat = Rows({{0.5f, 0, 0, 400}, {0, 0.5f, 0, 300}, {0, 0, 1, 0}, {0, 0, 0, 1}});
    const auto camera = kesp::glarn::GlarnCamera::Create(Point3{0, 0, -1000}, Point3{0, 0, 0}, 1.0, 10000.0,
                                                         800.0 / 600.0, 0.8, 800, 600, 1.0);
    ASSERT_NEAR(camera->Position().z, -1000.0f, 1e-3f);
    // The identity as the world-to-pixel matrix puts the pixel (x, y) at the world point (x, y, 0).
    const Matrix4 identity;
    // Axis views: screen x is world z (left view) or screen y is world z (top view); the depth
    // row takes the viewing axis at a small scale.
    const Matrix4 left = Rows({{0, 0, 1, 400}, {0, 1, 0, 300}, {0.001f, 0, 0, 0}, {0, 0, 0, 1}});
    const Matrix4 top = Rows({{1, 0, 0, 400}, {0, 0, 1, 300}, {0, 0.001f, 0, 0}, {0, 0, 0, 1}});
    // Planes: z = 500; x = 10 (local x along world z); y = 20 (local y along world z).
    const Matrix4 zPlane = Translate(0, 0, 500);
    const Matrix4 xPlane = Rows({{0, 0, 1, 10}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}});
    const Matrix4 yPlane = Rows({{1, 0, 0, 0}, {0, 0, 1, 20}, {0, 1, 0, 0}, {0, 0, 0, 1}});
    const Matrix4 edgeOn = Rows({{0, 0, 1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}});

    struct Case {
        const char* what;
        int viewType;
        Point2 at;
        double ratio;
        bool withCamera;
        Matrix4 object, clipEye;
        bool hit;
        Point3 expected;
    };
    const Case cases[] = {
        // p = (450, 350): canvas (100, 100), less the object's (100, 50).
        {"2D", 0, {450, 250}, 1.0, false, Translate(100, 50, 0), flat, true, {0, 50, 0}},
        // At ratio 2 the view is 1200 device pixels high: p = (450, 950), canvas (100, 1300).
        {"2D at ratio 2", 0, {450, 250}, 2.0, false, Translate(100, 50, 0), flat, true, {0, 1250, 0}},
        // From (0, 0, -1000) through (40, 500, 0): z = 500 is reached 1.5 times as far.
        {"perspective", 2, {40, 100}, 1.0, true, zPlane, identity, true, {60, 750, 0}},
        {"the active camera's view", 1, {40, 100}, 1.0, true, zPlane, identity, true, {60, 750, 0}},
        {"front view: a ray along z", 3, {40, 100}, 1.0, true, zPlane, identity, true, {40, 500, 0}},
        // p = (450, 350): world (x, 50, 50) on x = 10, local (50, 50, 0).
        {"left view: a ray along x", 5, {450, 250}, 1.0, true, xPlane, left, true, {50, 50, 0}},
        {"right view", 6, {450, 250}, 1.0, true, xPlane, left, true, {50, 50, 0}},
        // p = (450, 350): world (50, y, 50) on y = 20, local (50, 50, 0).
        {"top view: a ray along y", 7, {450, 250}, 1.0, true, yPlane, top, true, {50, 50, 0}},
        {"bottom view", 8, {450, 250}, 1.0, true, yPlane, top, true, {50, 50, 0}},
        // The ray from (0, 0, -1000) through (0, 400, 0) lies in the plane x = 0.
        {"edge-on", 2, {0, 200}, 1.0, true, edgeOn, identity, false, {}},
        {"parallel beside the plane", 3, {40, 100}, 1.0, true, xPlane, identity, false, {}},
        {"view 0 with a camera", 0, {40, 100}, 1.0, true, zPlane, identity, false, {}},
        {"an unknown view", 9, {40, 100}, 1.0, true, zPlane, identity, false, {}},
    };
    for (const Case& c : cases) {
        Point3 out{-1, -1, -1};
        const bool hit = IntersectViewRayWithPlane(c.viewType, c.at, size, c.ratio, c.withCamera ? camera : nullptr,
                                                   c.object, c.clipEye, out);
        EXPECT_EQ(hit, c.hit) << c.what;
        if (!hit || !c.hit)
            continue;
        EXPECT_NEAR(out.x, c.expected.x, 1e-2f) << c.what;
        EXPECT_NEAR(out.y, c.expected.y, 1e-2f) << c.what;
        EXPECT_NEAR(out.z, c.expected.z, 1e-2f) << c.what;
    }
}

class MaskDragTest : public zdtest::ControlFixture {
protected:
    QUndoStack* Stack() { return document->CommandProcessor().UndoStack(); }
    static Point2 PositionOf(const std::shared_ptr<ledra::Mask>& mask)
    {
        return boost::get<Point2>(mask->Properties()->StaticValue("position"));
    }
    /// A closed rectangle path of straight sides, half sizes hx and hy about the mask's origin.
    static void AddRectanglePath(const std::shared_ptr<ledra::Mask>& mask, float hx, float hy)
    {
        for (const Point2& p : {Point2{-hx, -hy}, Point2{hx, -hy}, Point2{hx, hy}, Point2{-hx, hy}})
            mask->Path()->Points().PushBack(ledra::PathPoint::Create(mask->Path()->ID(), p));
        mask->Path()->SetClosed(true);
    }
};

TEST_F(MaskDragTest, TwoMasksInDifferentPlanesMoveTogetherAsOneUndoStep)
{
    BuildLayers(1);
    auto flatMask = ledra::Mask::Create(layer->ID(), L"Flat");
    auto tilted = ledra::Mask::Create(layer->ID(), L"Tilted");
    // The second mask's plane is turned 60 degrees about x: a move along the layer's y is a
    // quarter as long once measured in that plane and carried back (cos^2 60).
    const float c = 0.5f, s = std::sqrt(3.0f) / 2.0f;
    tilted->Properties()->SetStaticValue(
        "extraTransform", ledra::PropertyValue(Rows({{1, 0, 0, 0}, {0, c, -s, 0}, {0, s, c, 0}, {0, 0, 0, 1}})));
    AddRectanglePath(flatMask, 50, 50);
    AddRectanglePath(tilted, 50, 50);
    layer->Masks().PushBack(flatMask);
    layer->Masks().PushBack(tilted);
    model->Reset();
    AddToSelection(proxy, 1600, flatMask->ID(), false);
    AddToSelection(proxy, 1600, tilted->ID(), true);
    auto control =
        std::dynamic_pointer_cast<MaskOutlineControl>(ControlFactory::Create(1034, ObjectOf(layer), manager));
    ASSERT_TRUE(control);
    EXPECT_EQ(control->ControlType(), 1034);
    EXPECT_EQ(control->Priority(), 613);
    manager->Register(control);

    const Point2 flat0 = PositionOf(flatMask), tilted0 = PositionOf(tilted);
    const int entries = Stack()->count();
    QWidget view;
    view.resize(100, 100);
    MouseState mouse;
    mouse.Press(400, 300, Qt::LeftButton, 0);
    ASSERT_TRUE(control->hitTest(400, 300)) << "the layer's centre";
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    ASSERT_TRUE(control->mousePress(mouse));
    for (int step = 1; step <= 5; ++step) {
        mouse.previousX = mouse.x;
        mouse.previousY = mouse.y;
        mouse.x = 400 + 4 * step;
        mouse.y = 300 + 2 * step;
        control->mouseDrag(mouse);
    }
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    control->mouseRelease(mouse);

    // 20 x 10 view pixels at zoom 0.5 are 40 x 20 units of the layer.
    const Point2 flat1 = PositionOf(flatMask), tilted1 = PositionOf(tilted);
    EXPECT_NEAR(std::fabs(flat1.x - flat0.x), 40.0f, 1e-2f);
    EXPECT_NEAR(std::fabs(flat1.y - flat0.y), 20.0f, 1e-2f);
    EXPECT_NEAR(tilted1.x - tilted0.x, flat1.x - flat0.x, 1e-2f) << "along the turning axis: the same";
    EXPECT_NEAR(tilted1.y - tilted0.y, (flat1.y - flat0.y) * 0.25f, 1e-2f) << "measured in its own plane";
    EXPECT_EQ(Stack()->count(), entries + 1) << "one undo step for the whole drag";
    Stack()->undo();
    EXPECT_EQ(PositionOf(flatMask), flat0);
    EXPECT_EQ(PositionOf(tilted), tilted0);

    // A mask whose plane is flattened to nothing stays where it is.
    tilted->Properties()->SetStaticValue(
        "extraTransform", ledra::PropertyValue(Rows({{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}})));
    control->SetPressPoint(Point3{0, 0, 0});
    control->RecordStartStates();
    control->SetUndoable(false);
    control->ApplyDrag(model, Point3{10, 10, 0});
    EXPECT_EQ(PositionOf(tilted), tilted0);
    EXPECT_NEAR(PositionOf(flatMask).x, flat0.x + 10.0f, 1e-3f) << "a live move without an undo entry";
    EXPECT_EQ(Stack()->count(), entries + 1);
}

// On a picture whose pixels are drawn twice as wide as high, a mask moves by half as many of
// the picture's pixels across as the pointer moves units, so that it stays under the pointer.
TEST_F(MaskDragTest, OnWidePixelsTheMaskStaysUnderThePointer)
{
    BuildLayers(1);
    auto wide = ledra::SolidAsset::Create(L"Wide", ledra::KespColor(1.0f, 0.0f, 0.0f, 1.0f, false), 200, 100, 2.0);
    project->Assets().All().PushBack(wide);
    layer->SetAssetID(wide->ID());
    auto mask = ledra::Mask::Create(layer->ID(), L"Mask");
    AddRectanglePath(mask, 98, 40);
    layer->Masks().PushBack(mask);
    model->Reset();
    AddToSelection(proxy, 1600, mask->ID(), false);
    auto control =
        std::dynamic_pointer_cast<MaskOutlineControl>(ControlFactory::Create(1034, ObjectOf(layer), manager));
    ASSERT_TRUE(control);
    manager->Register(control);
    // The mask spans 196 picture pixels across, 392 units drawn, 196 view pixels at zoom 0.5:
    // 95 pixels from the centre lies inside, 105 more than the hit circle's 5 outside.
    EXPECT_TRUE(control->hitTest(400 + 95, 300));
    EXPECT_FALSE(control->hitTest(400 + 105, 300));
    const Point2 before = PositionOf(mask);
    QWidget view;
    view.resize(100, 100);
    MouseState mouse;
    mouse.Press(400, 300, Qt::LeftButton, 0);
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    ASSERT_TRUE(control->mousePress(mouse));
    mouse.x = 420;
    mouse.y = 310;
    control->mouseDrag(mouse);
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    control->mouseRelease(mouse);
    // 20 x 10 view pixels are 40 x 20 units: 20 picture pixels across, 20 down.
    const Point2 after = PositionOf(mask);
    EXPECT_NEAR(after.x - before.x, 20.0f, 1e-2f);
    EXPECT_NEAR(after.y - before.y, -20.0f, 1e-2f);
}

TEST_F(MaskDragTest, NoMaskSelectedGivesAnInactiveOutlineControl)
{
    BuildLayers(1);
    layer->Masks().PushBack(ledra::Mask::Create(layer->ID(), L"Mask"));
    model->Reset();
    AddToSelection(proxy, 1500, layer->ID(), false);
    const auto control = ControlFactory::Create(1034, ObjectOf(layer), manager);
    ASSERT_TRUE(control);
    control->setActive(true);
    EXPECT_FALSE(control->isActive()) << "nothing to outline or drag";
}

} // namespace
