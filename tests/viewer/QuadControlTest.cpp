// The quad of a layer and its corner handles on real layers in a real view: moves, scales and
// turns written through the real undo stack, outlines cut at hovered handles, and quads that
// cross or lie behind the camera's near plane.

#include "ControlFixture.h"

#include "common/CommandProcessor.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/core/Scale3D.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/ControlFactory.h"
#include "viewer/controls/PropertyModifier.h"
#include "viewer/controls/QuadControl.h"
#include "viewer/controls/QuadHandleControl.h"
#include "viewer/selection/CanvasSelection.h"

#include <QTest>
#include <QUndoStack>
#include <QWidget>

#include <cmath>
#include <stdexcept>

using namespace kesp::ui::viewer;
using kesp::ledra::PropertyValue;
using kesp::ledra::Scale3D;
using Point2 = qvtl::matl::QvPoint<2, float>;
using Point3 = qvtl::matl::QvPoint<3, float>;

// Presses, drags and hit-tests quads and their corner handles, then reads the outcome back from
// layer properties, the undo stack and the outline's segments. Build comes first in each test: it
// fills layers and small and sets the zoom that the projections depend on. SelectedQuad then
// selects a layer and registers a control for it. Drag feeds view points to that control, and
// those points come from the control's own projection, through ViewOf or CornerViewPoint, so no
// screen position is written down by hand.
class QuadControlTest : public zdtest::ControlFixture {
protected:
    // Layers of a 100 x 50 picture, seen at zoom 4 (one view pixel is a quarter object pixel).
    void Build(int count)
    {
        BuildLayers(count);
        // Both sizes are even, so the corners around the layer's origin fall on whole numbers, 50
        // and 25 to either side, and can be compared exactly.
        small = kesp::ledra::SolidAsset::Create(L"Small", kesp::ledra::KespColor(0.0f, 1.0f, 0.0f, 1.0f, false), 100,
                                                50, 1.0);
        project->Assets().All().PushBack(small);
        // All layers share this one asset, so changing small later changes the picture of each of
        // them.
        for (const auto& l : layers)
            l->SetAssetID(small->ID());
        proxy->ActiveViewState().zoom = 4.0;
    }
    std::shared_ptr<QuadControl> SelectedQuad(int index)
    {
        // The last argument is false for index 0 and true after it. With true the rows selected
        // earlier stay selected, so a test with several layers calls this with 0, 1, 2 in that
        // order.
        AddToSelection(proxy, ObjectOf(layers[index])->DataType(), layers[index]->ID(), index > 0);
        // The cast is not checked at run time. It holds because type 1005 is the quad's own
        // control type.
        auto quad =
            std::static_pointer_cast<QuadControl>(ControlFactory::Create(1005, ObjectOf(layers[index]), manager));
        manager->Register(quad);
        quad->updateSelection();
        return quad;
    }
    // lround takes halves away from zero, so 2.5 gives 3 and -2.5 gives -3. A plain cast to int
    // would cut towards zero and shift points by up to a pixel.
    static QPoint Rounded(const QPointF& p) { return QPoint(int(std::lround(p.x())), int(std::lround(p.y()))); }
    // The view point of a pixel of the object's picture (counted from the picture's corner).
    QPoint ViewOf(const std::shared_ptr<Control>& control, float x, float y)
    {
        // For the 100 x 50 picture the origin is (-50, -25), so (50, 25) becomes (0, 0) in object
        // space, the picture's centre, before the world transform and the projection.
        const Point2 o = QuadHandleControl::PictureOrigin(control->Animation().get());
        return Rounded(
            control->ObjectToView(control->Animation()->worldTransform().TransformPoint(Point3{o.x + x, o.y + y, 0})));
    }
    // A picture pixel in the object's space.
    static Point2 InSpace(const std::shared_ptr<Control>& control, float x, float y)
    {
        // Same offset as in ViewOf but with no transform or rounding: (150, 75) becomes (100, 50).
        const Point2 o = QuadHandleControl::PictureOrigin(control->Animation().get());
        return Point2{o.x + x, o.y + y};
    }
    // boost::get throws when the stored type differs, so each of these readers is tied to the
    // exact value type of its property.
    Point3 Position(int index) { return boost::get<Point3>(layers[index]->Properties()->StaticValue("position")); }
    Scale3D ScaleOf(int index) { return boost::get<Scale3D>(layers[index]->Properties()->StaticValue("scale")); }
    float RotationOf(int index) { return boost::get<float>(layers[index]->Properties()->StaticValue("rotationZ")); }
    QUndoStack* Stack() { return document->CommandProcessor().UndoStack(); }

    /// A real press and release around the control's press, move steps and release.
    void Drag(const std::shared_ptr<Control>& control, const QPoint& from, const std::vector<QPoint>& to,
              int modifiers = 0)
    {
        // Gives the widget room for the fixed point (10, 10). That point has nothing to do with
        // from: the control gets its coordinates from mouse alone.
        view.resize(100, 100);
        MouseState mouse;
        mouse.Press(from.x(), from.y(), Qt::LeftButton, modifiers);
        QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        // A failed ASSERT leaves only this helper, so the calling test still runs its own checks
        // after a refused press.
        ASSERT_TRUE(control->mousePress(mouse));
        for (const QPoint& point : to) {
            // The steps are chained: each one starts where the one before ended, and the first
            // starts at the press.
            mouse.previousX = mouse.x;
            mouse.previousY = mouse.y;
            mouse.x = point.x();
            mouse.y = point.y();
            mouse.modifiers = modifiers;
            control->mouseDrag(mouse);
        }
        QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    }

    // Kept as a member so that a test can resize the picture while layers are using it.
    std::shared_ptr<kesp::ledra::SolidAsset> small;
    QWidget view;
};

TEST_F(QuadControlTest, ConstructionGivesFourLinkedHandlesAndTheViewRules)
{
    Build(1);
    auto quad = SelectedQuad(0);
    EXPECT_EQ(quad->ControlType(), 1005);
    EXPECT_EQ(quad->Priority(), 500);
    EXPECT_EQ(quad->ExistViews(), (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(quad->DrawViews(), (std::set<int>{2, 3, 4, 5, 6, 7, 8})) << "no faint outline through the active camera";
    EXPECT_TRUE(quad->PickPreferred());
    // The handles become children because the layer is selected. Handles() itself does not depend
    // on that.
    ASSERT_EQ(quad->Children().size(), 4u);
    for (int corner = 0; corner < 4; ++corner) {
        const auto& handle = quad->Handles()[corner];
        EXPECT_EQ(handle->Corner(), corner);
        // The corners run around the rectangle, so two steps on is the diagonal one: corner 3
        // faces (3 + 2) % 4 = 1.
        EXPECT_EQ(handle->Opposite(), quad->Handles()[(corner + 2) % 4]);
        EXPECT_EQ(handle->ControlType(), 1006);
        EXPECT_EQ(handle->Priority(), 301);
    }
    // The renderer centres the picture on the layer's origin: the corners lie around it.
    const Point2 corners[4] = {{-50, -25}, {50, -25}, {50, 25}, {-50, 25}};
    for (int corner = 0; corner < 4; ++corner) {
        EXPECT_EQ(quad->Handles()[corner]->CornerPoint().x, corners[corner].x);
        EXPECT_EQ(quad->Handles()[corner]->CornerPoint().y, corners[corner].y);
    }
    ASSERT_EQ(quad->PropertyModifiers().size(), 1u);
    EXPECT_EQ(quad->PropertyModifiers()[0]->PropertyName(), "position");
    // One handle carries both properties because the same corner turns the object with Alt and
    // scales it without.
    EXPECT_EQ(quad->Handles()[0]->PropertyModifiers()[0]->PropertyName(), "rotationZ");
    EXPECT_EQ(quad->Handles()[0]->PropertyModifiers()[1]->PropertyName(), "scale");
}

TEST_F(QuadControlTest, HitTestsCoverTheRectangleAndTheHandleSquares)
{
    Build(1);
    auto quad = SelectedQuad(0);
    const QPoint centre = ViewOf(quad, 50, 25);
    EXPECT_TRUE(quad->hitTest(centre.x(), centre.y()));
    // x = 110 is 10 picture pixels beyond the right edge, about 40 view pixels at zoom 4, so
    // rounding cannot bring the point back inside.
    const QPoint outside = ViewOf(quad, 110, 25);
    EXPECT_FALSE(quad->hitTest(outside.x(), outside.y()));
    const auto& handle = quad->Handles()[2];
    const Point2 c = handle->CornerViewPoint();
    // The square reaches 3 pixels to each side. Cutting c to whole pixels can shift the point by
    // almost one, so 2 stays inside and 5 stays outside either way.
    EXPECT_TRUE(handle->hitTest(int(c.x) + 2, int(c.y) + 2)) << "the hit square is 6 pixels wide";
    EXPECT_FALSE(handle->hitTest(int(c.x) + 5, int(c.y)));
}

TEST_F(QuadControlTest, TheSelectedOutlineStopsAtAHoveredHandlesSquare)
{
    Build(1);
    auto quad = SelectedQuad(0);
    const Point2 corner = quad->Handles()[0]->CornerViewPoint();
    Point2 start, end;
    // Edge 0 -> 1 is horizontal on screen.
    ASSERT_TRUE(quad->EdgeSegment(0, 1, false, start, end));
    EXPECT_NEAR(start.x, corner.x, 1e-3f);
    // With the flag set, the segment starts at the border of the handle's square, which is centred
    // on the whole pixel of the corner. Half of 4 gives the distance of 2.
    ASSERT_TRUE(quad->EdgeSegment(0, 1, true, start, end));
    EXPECT_NEAR(std::fabs(start.x - std::floor(corner.x)), 2.0f, 1e-3f) << "the small square: 4 pixels wide";
    quad->Handles()[0]->SetHovered(true);
    ASSERT_TRUE(quad->EdgeSegment(0, 1, true, start, end));
    EXPECT_NEAR(std::fabs(start.x - std::floor(corner.x)), 3.0f, 1e-3f) << "the hovered square: 6 pixels wide";
    // Four edges with two end points each. Hovering shortens an edge but does not remove it.
    EXPECT_EQ(quad->BuildEdgeBatch(true).Count(), 8u);
}

TEST_F(QuadControlTest, DraggingInsideMovesEverySelectedObjectOnceAsOneUndoEntry)
{
    Build(3);
    // Makes the third layer take the 3D path while the other two keep the plain 2D step.
    layers[2]->SetDimensions(kesp::ledra::LayerDimensions_3DPlane);
    std::vector<std::shared_ptr<QuadControl>> quads;
    for (int i = 0; i < 3; ++i)
        quads.push_back(SelectedQuad(i));
    // A second quad of the first object: it is still moved once per event.
    auto twin = std::static_pointer_cast<QuadControl>(ControlFactory::Create(1005, ObjectOf(layers[0]), manager));
    manager->Register(twin);
    twin->updateSelection();
    Point3 starts[3];
    for (int i = 0; i < 3; ++i)
        starts[i] = Position(i);
    const int before = Stack()->count();
    const QPoint from = ViewOf(quads[0], 50, 25);
    // Describes the same single step that Drag will send. The deltas are taken before the drag,
    // while the quad still stands at its starting place.
    MouseState probe;
    probe.previousX = from.x();
    probe.previousY = from.y();
    probe.x = from.x() + 40;
    probe.y = from.y() + 20;
    const auto delta2D = quads[0]->DragDelta2D(probe);
    // The pressed quad measures both steps; the 3D object takes the world step.
    const auto delta3D =
        quads[0]->DragDelta3D(from.x(), from.y(), from.x() + 40, from.y() + 20, quads[0]->ObjectPosition());
    Drag(quads[0], from, {from + QPoint(40, 20)});
    // Four quads on three objects take part, yet the stack grows by one.
    EXPECT_EQ(Stack()->count(), before + 1);
    for (int i = 0; i < 2; ++i) {
        // For the first object this also covers the twin: moved once per quad, it would end at
        // twice delta2D.
        EXPECT_NEAR(Position(i).x, starts[i].x + delta2D.x, 1e-3f) << i;
        EXPECT_NEAR(Position(i).y, starts[i].y + delta2D.y, 1e-3f) << i;
    }
    EXPECT_NEAR(Position(2).x, starts[2].x + delta3D.x, 1e-3f);
    EXPECT_NEAR(Position(2).y, starts[2].y + delta3D.y, 1e-3f);
    EXPECT_NEAR(Position(2).z, starts[2].z + delta3D.z, 1e-3f);
    // Guards the checks above, which would also pass if the step were zero and nothing had moved.
    EXPECT_NE(delta2D.x, 0.0f);
    Stack()->undo();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Position(i), starts[i]);
    // A press outside the rectangle and its handles is not taken.
    MouseState away;
    // 100 picture pixels past the right edge and 150 past the bottom one, well clear of the handle
    // squares too.
    const QPoint far = ViewOf(quads[0], 200, 200);
    away.Press(far.x(), far.y(), Qt::LeftButton, 0);
    EXPECT_FALSE(quads[0]->mousePress(away));
}

TEST_F(QuadControlTest, CornerDragsScaleByTheFactorsOfTheTable)
{
    struct Row {
        const char* what;
        int modifiers;
        Scale3D start;
        // Where corner 2 is dragged to, in picture pixels. The corner itself starts at (100, 50).
        Point2 target;
        // The expected scale in percent, not the factor.
        double sx, sy;
        bool cornerZeroStays;
    };
    // Each factor is the target's distance from the reference over the press's distance. About the
    // centre (50, 25), x gives (150 - 50) / (100 - 50) = 2, so 200. Against corner 0 it is 150 /
    // 100 = 1.5. In the uniform row x gives 60 / 50 = 1.2, and both axes end at 100 * 1.2 = 120,
    // although y started at 50. Dragged to (0, 0), the distance is -50 over 50, so -100.
    const Row rows[] = {
        {"about the centre", 0, {100, 100, 100}, {150, 75}, 200, 200, false},
        {"against the opposite corner", Qt::ControlModifier, {100, 100, 100}, {150, 75}, 150, 150, true},
        {"uniform", Qt::ShiftModifier, {100, 50, 100}, {110, 60}, 120, 120, false},
        {"past the reference mirrors", 0, {100, 100, 100}, {0, 0}, -100, -100, false},
    };
    for (const Row& row : rows) {
        Build(1);
        // Must come before the points are computed, since the projection of corner and target uses
        // the current scale.
        layers[0]->Properties()->SetStaticValue("scale", PropertyValue(row.start));
        auto quad = SelectedQuad(0);
        const auto handle = quad->Handles()[2];
        const Point3 startPosition = Position(0);
        const Point2 zero = quad->Handles()[0]->CornerViewPoint();
        const QPoint from = Rounded(QPointF(handle->CornerViewPoint().x, handle->CornerViewPoint().y));
        const QPoint to = ViewOf(handle, row.target.x, row.target.y);
        const int before = Stack()->count();
        // The halfway step shows that factors are measured from the press and do not pile up: in
        // the first row it gives 1.5, and multiplying that by the final 2 would end at 300. In the
        // mirror row the halfway point is the centre itself, so the scale passes through about 0
        // and has to recover.
        Drag(handle, from, {from + (to - from) / 2, to}, row.modifiers);
        EXPECT_EQ(Stack()->count(), before + 1) << row.what;
        // Points are whole view pixels, so the scale is only near the exact value. For 200 the
        // tolerance is 2.5.
        EXPECT_NEAR(ScaleOf(0).x, row.sx, std::fabs(row.sx) * 0.01 + 0.5) << row.what;
        EXPECT_NEAR(ScaleOf(0).y, row.sy, std::fabs(row.sy) * 0.01 + 0.5) << row.what;
        EXPECT_EQ(ScaleOf(0).z, row.start.z) << row.what;
        if (row.cornerZeroStays) {
            // Scaling works around the layer's origin, so 1.5 alone would push corner 0 from x =
            // -50 to -75. Holding it in place means the drag must shift the position as well.
            const Point2 now = quad->Handles()[0]->CornerViewPoint();
            EXPECT_NEAR(now.x, zero.x, 1.0f) << row.what;
            EXPECT_NEAR(now.y, zero.y, 1.0f) << row.what;
        } else {
            EXPECT_EQ(Position(0), startPosition) << row.what;
        }
        // Build runs again for the next row, so this row's manager and proxy are let go first.
        manager.reset();
        proxy.reset();
    }
}

TEST_F(QuadControlTest, APressOnTheReferenceLineKeepsThatFactorAtOne)
{
    Build(1);
    auto quad = SelectedQuad(0);
    auto handle = quad->Handles()[2];
    const QPoint from = Rounded(QPointF(handle->CornerViewPoint().x, handle->CornerViewPoint().y));
    MouseState press;
    press.Press(from.x(), from.y(), Qt::LeftButton, 0);
    // The press fixes the point that later factors are measured from, so ScaleFactors can be asked
    // without any drag.
    ASSERT_TRUE(handle->mousePress(press));
    double f[3];
    // The press is at (50, 25) from the centre and the target at (100, 50), so both factors are 2.
    // The tolerance covers the rounding of the press to a whole pixel.
    handle->ScaleFactors(false, InSpace(handle, 150, 75), f);
    EXPECT_NEAR(f[0], 2.0, 0.02);
    EXPECT_NEAR(f[1], 2.0, 0.02);
    EXPECT_EQ(f[2], 1.0);

    // A picture of width 0: corner 2 lies on the centre's x, and so does the press.
    small->SetWidth(0);
    // Read again because the corner moved when the width changed.
    const QPoint onLine = Rounded(QPointF(handle->CornerViewPoint().x, handle->CornerViewPoint().y));
    press.Press(onLine.x(), onLine.y(), Qt::LeftButton, 0);
    ASSERT_TRUE(handle->mousePress(press));
    // The case needs exactly 0: the X factor would divide by this distance, and even a tiny
    // remainder would give a huge factor instead.
    ASSERT_EQ(handle->PressPoint().x, 0.0f);
    handle->ScaleFactors(false, InSpace(handle, 150, 75), f);
    EXPECT_EQ(f[0], 1.0) << "no X factor from a press on the reference";
    EXPECT_NEAR(f[1], 2.0, 0.02);
}

TEST_F(QuadControlTest, TwoLayersScaleTogetherFromOneHandle)
{
    Build(2);
    auto first = SelectedQuad(0);
    auto second = SelectedQuad(1);
    const auto handle = first->Handles()[1];
    const QPoint from = Rounded(QPointF(handle->CornerViewPoint().x, handle->CornerViewPoint().y));
    // Corner 1 goes from (50, -25) to (100, -50) as seen from the centre, which is factor 2 on
    // both axes.
    const QPoint to = ViewOf(handle, 150, -25);
    const int before = Stack()->count();
    Drag(handle, from, {to});
    EXPECT_EQ(Stack()->count(), before + 1);
    // The second layer has no pressed handle but takes the same factors, within the same undo
    // entry.
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(ScaleOf(i).x, 200.0, 2.0) << i;
        EXPECT_NEAR(ScaleOf(i).y, 200.0, 2.0) << i;
    }
}

TEST_F(QuadControlTest, AltTurnsAboutThePositionInTheObjectsPlane)
{
    Build(1);
    auto quad = SelectedQuad(0);
    const auto handle = quad->Handles()[0];
    const QPoint press = Rounded(QPointF(handle->CornerViewPoint().x, handle->CornerViewPoint().y));
    const Point3 p = Position(0);
    // The view point at an offset along the object's own x and y axes from its position.
    const auto along = [&](float ox, float oy) {
        const auto world = handle->Animation()->worldTransform();
        const Point3 origin = world.TransformPoint(Point3{0, 0, 0});
        const Point3 axis = world.TransformPoint(Point3{ox, oy, 0});
        return Rounded(
            handle->ObjectToView(Point3{p.x + axis.x - origin.x, p.y + axis.y - origin.y, p.z + axis.z - origin.z}));
    };
    struct Row {
        const char* what;
        Point2 from, to;
        // Degrees, with the sign opposite to the growth of the angle from x towards y. From (-40,
        // -2) at -177.1 to (-40, 2) at 177.1 the angle grows by 354.3, so the change is -354.3 and
        // not the short way of 5.7. A step that starts on the pivot has no angle to start from and
        // turns nothing.
        float change;
    };
    // (0, 0) stands for the position itself.
    const Row rows[] = {
        {"a quarter turn from x towards y", {40, 0}, {0, 40}, -90.0f},
        {"through the pivot", {0, 0}, {0, 40}, 0.0f},
        {"across the back", {-40, -2}, {-40, 2}, -354.3f},
    };
    for (const Row& row : rows) {
        // Reset before the points are computed, as the rotation left by the last row would turn
        // the axes that along uses.
        layers[0]->Properties()->SetStaticValue("rotationZ", PropertyValue(0.0f));
        const QPoint from = along(row.from.x, row.from.y);
        const QPoint to = along(row.to.x, row.to.y);
        const int entries = Stack()->count();
        view.resize(100, 100);
        MouseState mouse;
        mouse.Press(press.x(), press.y(), Qt::LeftButton, Qt::AltModifier);
        QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        ASSERT_TRUE(handle->mousePress(mouse));
        EXPECT_FALSE(handle->ScaleMode());
        // The turn is measured from the previous point to the current one, so the step can start
        // elsewhere than at the pressed corner.
        mouse.previousX = from.x();
        mouse.previousY = from.y();
        mouse.x = to.x();
        mouse.y = to.y();
        mouse.modifiers = 0; // letting go of Alt keeps turning
        handle->mouseDrag(mouse);
        QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        EXPECT_NEAR(RotationOf(0), row.change, std::fabs(row.change) * 0.02f + 0.5f) << row.what;
        // At most one, because the row through the pivot changes nothing and need not add an
        // entry.
        EXPECT_LE(Stack()->count(), entries + 1) << row.what;
    }
}

TEST_F(QuadControlTest, ASingularMatrixSkipsTheTurningStepAndTheDragGoesOn)
{
    Build(1);
    layers[0]->SetDimensions(kesp::ledra::LayerDimensions_3DPlane);
    // A z scale of 0 makes the determinant of the 3D world matrix 0, so it has no inverse.
    layers[0]->Properties()->SetStaticValue("scale", PropertyValue(Scale3D(100, 100, 0)));
    auto quad = SelectedQuad(0);
    const auto handle = quad->Handles()[0];
    const QPoint press = Rounded(QPointF(handle->CornerViewPoint().x, handle->CornerViewPoint().y));
    MouseState mouse;
    mouse.Press(press.x(), press.y(), Qt::LeftButton, Qt::AltModifier);
    ASSERT_TRUE(handle->mousePress(mouse));
    mouse.x += 30;
    mouse.y += 10;
    const float before = RotationOf(0);
    try {
        // Called directly to see the exception itself; mouseDrag below keeps it from its caller
        // and still reports the event as taken.
        handle->RotateDrag(mouse);
        ADD_FAILURE() << "a singular world matrix raises";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(),
                     "You are trying to invert a matrix applying z-rotation in QuadHandleControl that "
                     "is not invertible.");
    }
    EXPECT_TRUE(handle->mouseDrag(mouse)) << "the routing sees no error";
    // Compared exactly: the skipped step must leave no partial turn behind.
    EXPECT_EQ(RotationOf(0), before);
    const QPoint inside = ViewOf(quad, 50, 25);
    // Only the absence of an exception is checked; either answer is accepted.
    EXPECT_NO_THROW(quad->hitTest(inside.x(), inside.y())) << "a hit test on a flattened object answers";
}

TEST_F(QuadControlTest, NearPlaneClippingAndAQuadWhollyBehindTheCamera)
{
    Build(1);
    layers[0]->SetDimensions(kesp::ledra::LayerDimensions_3DPlane);
    // Turns the picture's y axis into the depth, so edges 0-1 and 2-3 each lie at one depth and
    // edges 1-2 and 3-0 run from one depth to the other.
    layers[0]->Properties()->SetStaticValue("rotationX", PropertyValue(90.0f));
    auto camera = kesp::glarn::GlarnCamera::CreateDefaultCamera(800, 600, 1.0);
    proxy->ActiveViewState().viewType = 2;
    proxy->ActiveViewState().zoom = 0.5;
    proxy->SetCamera(camera);
    auto quad = SelectedQuad(0);
    // Put the rectangle across the near plane: corners 0, 1 on one side, 2, 3 on the other.
    const auto depthOf = [&](int corner) { return quad->Handles()[corner]->CornerWorldPoint().z; };
    // The eye stands at z = +zoom looking along -z: behind the near plane is the larger z.
    const float eye = static_cast<float>(camera->Zoom());
    const float middle = (depthOf(0) + depthOf(2)) * 0.5f;
    Point3 p = Position(0);
    // The plane lies at z = eye - near clip. Shifting by the difference to the middle depth puts
    // the quad's centre on it, with half the picture's height on either side.
    p.z += eye - static_cast<float>(camera->NearClip()) - middle;
    layers[0]->Properties()->SetStaticValue("position", PropertyValue(p));
    // Read from the corners instead of assumed, so the checks hold for either sense of rotation.
    const bool zeroBehind = depthOf(0) > depthOf(2);
    Point2 a, b;
    EXPECT_EQ(quad->EdgeSegment(0, 1, false, a, b), !zeroBehind);
    EXPECT_EQ(quad->EdgeSegment(2, 3, false, a, b), zeroBehind);
    EXPECT_TRUE(quad->EdgeSegment(1, 2, false, a, b)) << "clipped at the plane";
    EXPECT_TRUE(quad->EdgeSegment(3, 0, false, a, b));
    // One edge is dropped whole and two are clipped, which leaves three segments of two points.
    EXPECT_EQ(quad->BuildEdgeBatch(false).Count(), 6u);
    // One visible part is enough for the quad to count as in front and stay active.
    EXPECT_TRUE(quad->isInFrontOfCamera());
    EXPECT_TRUE(quad->isActive());

    // The quad is only 50 deep, so 1000 carries all four corners past the plane.
    p.z += 1000.0f;
    layers[0]->Properties()->SetStaticValue("position", PropertyValue(p));
    EXPECT_FALSE(quad->isInFrontOfCamera());
    EXPECT_FALSE(quad->isActive()) << "wholly behind: inactive";
    EXPECT_EQ(quad->BuildEdgeBatch(false).Count(), 0u);
    for (const auto& handle : quad->Handles())
        EXPECT_FALSE(handle->isInFrontOfCamera());
}
