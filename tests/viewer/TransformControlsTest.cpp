/*
 * Drives the on-screen move arrows and rotation handles of layers through the factory, the control
 * manager, the selection and the undo stack, and checks what lands in the layer's properties. A
 * typical test builds layers, creates a control by its numeric code, registers and selects it,
 * then calls Refresh, which fills in the child gizmos. Arrows and handles are then looked up in
 * the manager and dragged with synthetic mouse states. The fixture's layers, proxy, manager and
 * document are shared state, so a test that drags several times measures from the position the
 * previous drag left. Results are judged by property values and by the number of undo entries.
 */
#include "ControlFixture.h"

#include "common/CommandProcessor.h"
#include "engines/glarn/GlarnSelect.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/core/Orientation3D.h"
#include "engines/ledra/core/Scale3D.h"
#include "engines/ledra/effects/Abstract3DEffect.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "viewer/TimelineObject.h"
#include "viewer/camera/CameraController.h"
#include "viewer/controls/ArrowControl.h"
#include "viewer/controls/ControlFactory.h"
#include "viewer/controls/PropertyModifier.h"
#include "viewer/controls/RotationHandleControl.h"
#include "viewer/selection/CanvasSelection.h"

#include <QTest>
#include <QUndoStack>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace kesp::ui::viewer;
using Point3 = qvtl::matl::QvPoint<3, float>;

// Codes as used below: 1002 is a layer's control and 1016 an effect layer's; 1005 is the quad,
// 1021 the gizmo and 1023 the origin. The gizmo holds 1020, whose children are rotation handles
// (1004), and 1019, whose children are arrows (1007). Axes are numbered 0, 1, 2 for X, Y, Z.
class TransformControlsTest : public zdtest::ControlFixture {
protected:
    // Registration and selection both come before Refresh, since the gizmo children appear only
    // for a selected object. The last argument of AddToSelection keeps what is already selected:
    // index 0 starts a new selection and higher indexes add to it. Tests may drop the returned
    // pointer, because the manager keeps the registered control alive.
    std::shared_ptr<Control> SelectedLayerControl(int index)
    {
        auto control = ControlFactory::Create(1002, ObjectOf(layers[index]), manager);
        manager->Register(control);
        AddToSelection(proxy, control->ObjectKind(), layers[index]->ID(), index > 0);
        manager->Refresh();
        return control;
    }
    // Keeps the order of the children, so comparisons against the result pin the order as well as
    // the set.
    static std::vector<int> Types(const std::shared_ptr<Control>& control)
    {
        std::vector<int> types;
        for (const auto& child : control->Children())
            types.push_back(child->ControlType());
        return types;
    }
    // Accepts a container of arrows or of rotation handles; a child of another kind adds nothing
    // to the list. Order is kept, as in Types.
    static std::vector<int> Axes(const std::shared_ptr<Control>& container)
    {
        std::vector<int> axes;
        for (const auto& child : container->Children()) {
            if (auto arrow = std::dynamic_pointer_cast<ArrowControl>(child))
                axes.push_back(arrow->Axis());
            if (auto handle = std::dynamic_pointer_cast<RotationHandleControl>(child))
                axes.push_back(handle->Axis());
        }
        return axes;
    }
    // Returns a copy, so a value taken before a drag stays as the starting point to compare with.
    // boost::get throws if the property holds another type.
    Point3 Position(int index) { return boost::get<Point3>(layers[index]->Properties()->StaticValue("position")); }
    QUndoStack* Stack() { return document->CommandProcessor().UndoStack(); }
    // Searches the manager afresh on every call and matches on the first layer's ID, so arrows of
    // other layers are passed over. It returns null when that layer has no arrow for the axis,
    // which is why callers assert the result first.
    std::shared_ptr<ArrowControl> ArrowOf(int axis)
    {
        for (const auto& control : manager->ControlsOfType(1007, 0)) {
            auto arrow = std::static_pointer_cast<ArrowControl>(control);
            if (arrow->Axis() == axis && arrow->ObjectId() == layers[0]->ID())
                return arrow;
        }
        return nullptr;
    }
    /// Drags from (x0, y0) by the steps between real QTest press and release.
    void Drag(const std::shared_ptr<Control>& control, int x0, int y0, const std::vector<QPoint>& steps)
    {
        // The control reads its coordinates from the MouseState, not from this widget. The widget
        // events only need a point inside the view, and (10, 10) lies within 100 by 100.
        view.resize(100, 100);
        MouseState mouse;
        mouse.Press(x0, y0, Qt::LeftButton, 0);
        QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        // A fatal assertion is allowed here because Drag returns void. It leaves Drag only, not
        // the test that called it.
        ASSERT_TRUE(control->mousePress(mouse));
        for (const QPoint& step : steps) {
            // The old position is saved before the step is added, so each mouseDrag sees exactly
            // one step as its difference. From 400 with steps of 2 and 2, the second call has
            // previousX 402 and x 404.
            mouse.previousX = mouse.x;
            mouse.previousY = mouse.y;
            mouse.x += step.x();
            mouse.y += step.y();
            control->mouseDrag(mouse);
        }
        // Press to release makes one gesture. The tests rely on this: many steps inside one Drag
        // give a single undo entry, while two Drags of the same arrow give two.
        QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    }
    // Receives the press and release events and is never shown. Being a QWidget, it needs the
    // QApplication to exist before the test object is constructed.
    QWidget view;
};

TEST_F(TransformControlsTest, FactoryBuildsGizmosOfSelectedObjectsOnly)
{
    BuildLayers(2);
    layers[1]->SetDimensions(kesp::ledra::LayerDimensions_3DPlane);
    // Asked for directly with these codes, the factory returns null even though the layer exists.
    // Arrows (1007) and rotation handles (1004) come into being only as children of their
    // containers.
    for (int code : {1004, 1007, 1006, 1008, 1050, 1000})
        EXPECT_FALSE(ControlFactory::Create(code, ObjectOf(layers[0]), manager)) << code;

    // Nothing selected: empty containers.
    for (int code : {1019, 1020, 1021}) {
        // An unselected object still yields a container of the right type, not null; only its
        // children are missing.
        auto container = ControlFactory::Create(code, ObjectOf(layers[0]), manager);
        ASSERT_TRUE(container);
        EXPECT_EQ(container->ControlType(), code);
        EXPECT_TRUE(container->Children().empty()) << code;
    }

    // False starts the selection with the first layer and true adds the second, so both layers
    // count as selected when their gizmos are created below.
    AddToSelection(proxy, ObjectOf(layers[0])->DataType(), layers[0]->ID(), false);
    AddToSelection(proxy, ObjectOf(layers[1])->DataType(), layers[1]->ID(), true);
    auto flat = ControlFactory::Create(1021, ObjectOf(layers[0]), manager);
    // Fatal, because the next lines index both children. Rotation handles come before arrows, and
    // a flat layer gets one handle, about Z, and arrows for X and Y only.
    ASSERT_EQ(Types(flat), (std::vector<int>{1020, 1019}));
    EXPECT_EQ(Axes(flat->Children()[0]), std::vector<int>{2});
    EXPECT_EQ(Axes(flat->Children()[1]), (std::vector<int>{0, 1}));
    EXPECT_EQ(flat->Priority(), 607);
    EXPECT_TRUE(flat->HideWhileSiblingPressed());

    auto deep = ControlFactory::Create(1021, ObjectOf(layers[1]), manager);
    // A 3D layer has all three axes in both containers, but in different orders: the handles start
    // with Z, the arrows run X, Y, Z.
    EXPECT_EQ(Axes(deep->Children()[0]), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(Axes(deep->Children()[1]), (std::vector<int>{0, 1, 2}));
    for (const auto& arrow : deep->Children()[1]->Children()) {
        EXPECT_EQ(arrow->ControlType(), 1007);
        EXPECT_EQ(arrow->Priority(), 103);
        EXPECT_TRUE(arrow->HideWhileSiblingPressed());
    }

    // The layer control holds its gizmo and origin only while selected; its quad, by which a
    // click selects it, stays.
    auto control = SelectedLayerControl(0);
    EXPECT_EQ(Types(control), (std::vector<int>{1005, 1021, 1023}));
    ASSERT_EQ(control->Children()[0]->PropertyModifiers().size(), 1u);
    EXPECT_EQ(control->Children()[0]->PropertyModifiers()[0]->PropertyName(), "position");
    // This click leaves the layer unselected. The same control object is kept and Refresh takes
    // the gizmo and origin away from it, leaving the quad.
    ClickSelect(proxy, manager, At(5, 5));
    manager->Refresh();
    EXPECT_EQ(Types(control), std::vector<int>{1005});
}

// The shot's centre is view (400, 300) at zoom 0.5: one view pixel is two canvas units.
TEST_F(TransformControlsTest, ArrowHitsStrictlyWithinTenPixelsOfTheConeMiddle)
{
    BuildLayers(1);
    SelectedLayerControl(0);
    auto arrow = ArrowOf(0);
    ASSERT_TRUE(arrow);
    // The cone runs from 30 to 40 axis steps out, a step covering one pixel right and one down
    // (square root of two on the screen): its middle lies 35 steps out.
    const double middle = 400 + 35 * std::sqrt(2.0);
    const QPointF cone =
        arrow->ObjectToView(arrow->PointAlongAxis(arrow->ObjectPosition(), arrow->AxisVector(), 35.0f));
    EXPECT_NEAR(cone.x(), middle, 1e-3);
    EXPECT_NEAR(cone.y(), 300, 1e-3);
    // With the middle at 400 + 49.497 = 449.497, the nearest whole pixel is 449 and away is about
    // -0.5. Hit tests take whole pixels, so this leftover has to be allowed for in the probes
    // below.
    const int cx = int(std::lround(cone.x()));
    const double away = cx - cone.x();
    // Within 10 pixels of the middle hits, beyond misses.
    EXPECT_TRUE(arrow->hitTest(cx, 300));
    // Probe (449, 309) lies about 9.01 pixels from the middle, inside the limit.
    EXPECT_TRUE(arrow->hitTest(cx, 309));
    // The ceiling of 0.497 is 1, so the probe is at y = 311, about 11 pixels away. The added pixel
    // keeps the probe clear of the limit whichever way the middle was rounded.
    EXPECT_FALSE(arrow->hitTest(cx, 310 + int(std::ceil(std::abs(away)))));
    EXPECT_FALSE(arrow->hitTest(400, 300)) << "the shaft is not the handle";
    // The Y arrow points up the screen, where y shrinks: its middle is at 300 - 49.5 = 250.5,
    // probed at 251.
    EXPECT_TRUE(ArrowOf(1)->hitTest(400, int(std::lround(300 - 35 * std::sqrt(2.0)))));
}

TEST_F(TransformControlsTest, ArrowDragsAlongItsAxisAsOneUndoEntry)
{
    BuildLayers(1);
    SelectedLayerControl(0);
    const int before = Stack()->count();
    struct Case {
        int axis;
        QPoint step;
        float dx, dy;
    };
    // Steps are in view pixels and the expected moves in canvas units, twice as large. In the last
    // case a step of 3 right and 5 down on the Y arrow gives -10: the 3 is across the arrow and is
    // ignored, and down is against it.
    const Case cases[] = {
        {0, {10, 0}, 20, 0}, // along the X arrow
        {0, {-10, 0}, -20, 0}, // against it: back
        {0, {10, 7}, 20, 0}, // only the part along the arrow counts
        {0, {0, 0}, 0, 0}, // a zero step moves nothing
        {1, {0, -5}, 0, 10}, // Y points up the screen
        {1, {3, 5}, 0, -10},
    };
    int entries = 0;
    for (const Case& c : cases) {
        // The layer is not put back between cases, so each one compares with its own start and
        // takes the arrow and cone from the current position.
        const Point3 start = Position(0);
        auto arrow = ArrowOf(c.axis);
        ASSERT_TRUE(arrow);
        const QPointF cone =
            arrow->ObjectToView(arrow->PointAlongAxis(arrow->ObjectPosition(), arrow->AxisVector(), 35.0f));
        Drag(arrow, int(cone.x()), int(cone.y()), {c.step});
        EXPECT_NEAR(Position(0).x - start.x, c.dx, 1e-3) << c.axis << " " << c.step.x() << "," << c.step.y();
        EXPECT_NEAR(Position(0).y - start.y, c.dy, 1e-3) << c.axis << " " << c.step.x() << "," << c.step.y();
        EXPECT_EQ(Position(0).z, start.z);
        // Only a drag that moves the layer may leave an undo entry. Five of the six cases do; the
        // zero step must add none.
        if (c.dx != 0 || c.dy != 0)
            ++entries;
    }
    EXPECT_EQ(Stack()->count(), before + entries);

    // A whole drag of many steps is one entry, and undo takes it back.
    const Point3 start = Position(0);
    auto arrow = ArrowOf(0);
    const QPointF cone =
        arrow->ObjectToView(arrow->PointAlongAxis(arrow->ObjectPosition(), arrow->AxisVector(), 35.0f));
    // Ten steps of 2 pixels make 20 pixels, hence 40 units, and still one entry.
    Drag(arrow, int(cone.x()), int(cone.y()), std::vector<QPoint>(10, QPoint(2, 0)));
    EXPECT_NEAR(Position(0).x - start.x, 40, 1e-3);
    EXPECT_EQ(Stack()->count(), before + entries + 1);
    Stack()->undo();
    // Compared without a tolerance: undo has to bring back the stored value itself, not a
    // recomputed one.
    EXPECT_EQ(Position(0), start);
}

TEST_F(TransformControlsTest, TwoDimensionalRotationHandleWritesTheNegatedEulerAngle)
{
    BuildLayers(1);
    SelectedLayerControl(0);
    const auto handles = manager->ControlsOfType(1004, 0);
    ASSERT_EQ(handles.size(), 1u) << "a 2D layer has only the Z handle";
    auto handle = std::static_pointer_cast<RotationHandleControl>(handles[0]);
    EXPECT_EQ(handle->Axis(), 2);
    // The handle sits 50 axis steps left of the centre.
    const QPointF at = handle->ObjectToView(handle->HandlePosition());
    // Fifty steps of one pixel right and one down measure 70.7 pixels on the screen, which puts
    // the handle at about (329.3, 300).
    EXPECT_NEAR(at.x(), 400 - 50 * std::sqrt(2.0), 1e-3);
    EXPECT_NEAR(at.y(), 300, 1e-3);
    // A 12-pixel square: 6 to either side.
    EXPECT_TRUE(handle->hitTest(int(at.x()) + 5, 305));
    // The handle's x truncates to 329, so +7 gives 336, which is 6.7 pixels from the centre and
    // outside the half width of 6. The +5 probe above is 4.7 pixels away and hits.
    EXPECT_FALSE(handle->hitTest(int(at.x()) + 7, 300));
    EXPECT_FALSE(handle->hitTest(int(at.x()), 307));

    const int before = Stack()->count();
    // From nine o'clock to twelve o'clock on the screen, in two steps.
    const int r = int(std::lround(50 * std::sqrt(2.0)));
    Drag(handle, 400 - r, 300, {QPoint(r / 2, -r / 2), QPoint(r - r / 2, -(r - r / 2))});
    // A quarter turn clockwise on the screen must come out as +90 in rotationZ, so the sign of the
    // written angle is checked along with its size.
    EXPECT_NEAR(boost::get<float>(layers[0]->Properties()->StaticValue("rotationZ")), 90.0f, 1e-2);
    EXPECT_EQ(Stack()->count(), before + 1);
}

TEST_F(TransformControlsTest, ArrowsFollowTheControlsAlignment)
{
    BuildLayers(1);
    // Turned a quarter: in local alignment the X arrow points along the layer's turned X.
    layers[0]->Properties()->SetStaticValue("rotationZ", kesp::ledra::PropertyValue(90.0f));
    SelectedLayerControl(0);
    for (int alignment : {0, 1, 2}) {
        // No Refresh follows the change, so the arrow has to give its axis according to the
        // alignment in force when it is asked.
        proxy->ActiveViewState().controlsAlignment = alignment;
        auto arrow = ArrowOf(0);
        ASSERT_TRUE(arrow);
        const Control::Vector3 axis = arrow->AxisVector();
        const QPointF o = arrow->ObjectToView(arrow->ObjectPosition());
        const QPointF t = arrow->ObjectToView(arrow->PointAlongAxis(arrow->ObjectPosition(), axis, 35.0f));
        const double length = std::hypot(t.x() - o.x(), t.y() - o.y());
        // Scales the arrow's direction on the screen to 10 pixels and rounds it to whole pixels.
        // The step thus follows the arrow as drawn, whichever alignment is set.
        const QPoint along(int(std::lround(10 * (t.x() - o.x()) / length)),
                           int(std::lround(10 * (t.y() - o.y()) / length)));
        const auto start = Position(0);
        Drag(arrow, int(t.x()), int(t.y()), {along});
        const float dx = Position(0).x - start.x, dy = Position(0).y - start.y;
        // Ten pixels along the arrow are twenty units along its axis in the world.
        EXPECT_NEAR(std::hypot(dx, dy), 20.0, 0.5) << alignment;
        // This is the two-dimensional cross product of the move and the axis, which is zero when
        // they are parallel. Distance alone would not notice a move in the wrong direction.
        EXPECT_NEAR(dx * axis.y - dy * axis.x, 0.0, 0.5) << "along the arrow's own axis, alignment " << alignment;
        if (alignment == 0)
            EXPECT_GT(std::abs(dy), 19.0) << "the local X of a quarter-turned layer is the world's Y";
        else
            EXPECT_GT(std::abs(dx), 19.0) << "world and view alignment keep the world's X";
    }
}

TEST_F(TransformControlsTest, AThreeDimensionalLayerTurnedPastAFullTurnKeepsItsAnglesInRange)
{
    BuildLayers(1);
    layers[0]->SetDimensions(kesp::ledra::LayerDimensions_3DPlane);
    SelectedLayerControl(0);
    std::shared_ptr<RotationHandleControl> handle;
    // The manager holds only this one layer's handles, so the axis is enough to pick the right
    // one.
    for (const auto& control : manager->ControlsOfType(1004, 0))
        if (std::static_pointer_cast<RotationHandleControl>(control)->Axis() == 2)
            handle = std::static_pointer_cast<RotationHandleControl>(control);
    ASSERT_TRUE(handle);
    ASSERT_EQ(manager->ControlsOfType(1004, 0).size(), 3u) << "X, Y and Z handles";
    const QPointF centre = handle->ObjectToView(handle->ObjectPosition());
    const QPointF at = handle->ObjectToView(handle->HandlePosition());
    const double radius = std::hypot(at.x() - centre.x(), at.y() - centre.y());
    const double start = std::atan2(at.y() - centre.y(), at.x() - centre.x());
    // Round the centre one and a quarter turns in 50 steps.
    std::vector<QPoint> steps;
    QPoint previous(int(std::lround(at.x())), int(std::lround(at.y())));
    for (int i = 1; i <= 50; ++i) {
        // Each step turns 2.5 * pi / 50, which is 9 degrees; 50 steps make 450 degrees, one full
        // turn and 90 more.
        const double angle = start + i * (2.5 * M_PI / 50);
        const QPoint next(int(std::lround(centre.x() + radius * std::cos(angle))),
                          int(std::lround(centre.y() + radius * std::sin(angle))));
        // Steps are differences between rounded points, so the pointer is back on the rounded
        // circle after every step and rounding errors don't add up over the 50 steps.
        steps.push_back(next - previous);
        previous = next;
    }
    Drag(handle, int(std::lround(at.x())), int(std::lround(at.y())), steps);
    // For a 3D layer the Z handle writes the orientation property, where a 2D layer has rotationZ
    // written.
    const auto orientation =
        boost::get<kesp::ledra::Orientation3D>(layers[0]->Properties()->StaticValue("orientation"));
    // The range is half open: 0 is allowed and 360 must be stored as 0. The drag passes a full
    // turn, so angles that were simply summed would leave the range.
    for (float angle : {orientation.x, orientation.y, orientation.z}) {
        EXPECT_GE(angle, 0.0f);
        EXPECT_LT(angle, 360.0f);
    }
    // A quarter turn net about the screen's axis.
    const float z = orientation.z;
    // Either sense of the quarter turn is accepted. The 3 degrees of slack cover a pointer path
    // made of whole pixels.
    EXPECT_TRUE(std::abs(z - 90.0f) < 3.0f || std::abs(z - 270.0f) < 3.0f) << z;
}

TEST_F(TransformControlsTest, EffectLayerControlShowsItsTransformOnlyWithinItsFrames)
{
    BuildLayers(1);
    using namespace kesp::ledra;
    // Makes a 200 by 100 3D-plane layer living from start to end and puts it in the shot. The
    // caller must reset the model once the layers are added.
    auto addEffectLayer = [&](int start, int end) {
        auto effectLayer = Effect3DLayer::Create(L"Sparks", Abstract3DEffect::Create(qvtl::QvID::Generate(), L"Sparks"),
                                                 200, 100, start, end);
        effectLayer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
        effectLayer->SetDimensions(LayerDimensions_3DPlane);
        shot->Layers().PushBack(effectLayer);
        return effectLayer;
    };
    auto inside = addEffectLayer(0, 100);
    // Differs from the first layer only in its start. The frame being viewed lies before 50, so it
    // is inside the first range and outside this one.
    auto outside = addEffectLayer(50, 100);
    model->Reset();
    std::vector<std::shared_ptr<Control>> controls;
    // Both elements are cast to the same pointer type because a braced list in a range-for needs a
    // single element type.
    for (const auto& l :
         {std::static_pointer_cast<AbstractLayer>(inside), std::static_pointer_cast<AbstractLayer>(outside)}) {
        auto object = std::make_shared<TimelineObject>(TimelineObject::Object(l));
        auto control = ControlFactory::Create(1016, object, manager);
        ASSERT_TRUE(control);
        EXPECT_EQ(control->ControlType(), 1016);
        EXPECT_EQ(control->Priority(), 300);
        EXPECT_TRUE(control->PickPreferred());
        manager->Register(control);
        // False for the first layer and true for the second, so both end up selected. The empty
        // children of the second are then due to its frames and not to a missing selection.
        AddToSelection(proxy, object->DataType(), l->ID(), !controls.empty());
        controls.push_back(control);
    }
    manager->Refresh();
    EXPECT_EQ(Types(controls[0]), (std::vector<int>{1005, 1021, 1023})) << "a 3D plane: its quad, gizmo and origin";
    EXPECT_TRUE(controls[1]->Children().empty()) << "no children outside its frames";

    // A quad made on the clip window edits the clip window's position.
    auto clip =
        std::make_shared<TimelineObject>(TimelineObject::Object(std::static_pointer_cast<AbstractLayer>(inside)));
    // Set before the quad is created, since the factory picks the property to edit from the object
    // as it is at that moment.
    clip->SetClipWindow(true);
    auto quad = ControlFactory::Create(1005, clip, manager);
    ASSERT_EQ(quad->PropertyModifiers().size(), 1u);
    EXPECT_EQ(quad->PropertyModifiers()[0]->PropertyName(), "clipPosition");
    // Uses the same clip-window object as the quad, to show that the flag does not redirect this
    // kind of control.
    auto outline = ControlFactory::Create(1027, clip, manager);
    EXPECT_EQ(outline->PropertyModifiers()[0]->PropertyName(), "position") << "a text outline always edits position";
}

TEST_F(TransformControlsTest, AnArrowPointingAtTheCameraDragsDownTheScreen)
{
    BuildLayers(1);
    layers[0]->SetDimensions(kesp::ledra::LayerDimensions_3DPlane);
    proxy->ActiveViewState().viewType = 2;
    proxy->SetCamera(kesp::glarn::GlarnCamera::CreateDefaultCamera(800, 600, 1.0));
    SelectedLayerControl(0);
    auto arrow = ArrowOf(2);
    ASSERT_TRUE(arrow);
    const QPointF o = arrow->ObjectToView(arrow->ObjectPosition());
    const QPointF t = arrow->ObjectToView(arrow->PointAlongAxis(arrow->ObjectPosition(), arrow->AxisVector(), 40.0f));
    // The arrow's ends project to the same pixel, so the arrow has no direction on the screen to
    // drag along. The test is about the rule used in that case: down the screen counts as forward.
    ASSERT_NEAR(std::hypot(t.x() - o.x(), t.y() - o.y()), 0.0, 1e-3) << "Z looks straight at the camera";

    // The second pass starts where the first left the layer. Both moves stay on the line through
    // the eye, so x and y must remain exactly equal and the layer stays at the same screen point.
    for (int dy : {10, -10}) {
        const auto start = Position(0);
        Drag(arrow, int(std::lround(o.x())), int(std::lround(o.y())), {QPoint(0, dy)});
        EXPECT_EQ(Position(0).x, start.x);
        EXPECT_EQ(Position(0).y, start.y);
        if (dy > 0)
            EXPECT_GT(Position(0).z, start.z) << "down the screen is along +Z";
        else
            EXPECT_LT(Position(0).z, start.z) << "up the screen is back";
    }
}

TEST_F(TransformControlsTest, AnArrowStepThatWouldCrossTheNearPlaneWritesNothing)
{
    BuildLayers(1);
    layers[0]->SetDimensions(kesp::ledra::LayerDimensions_3DPlane);
    auto camera = kesp::glarn::GlarnCamera::CreateDefaultCamera(800, 600, 1.0);
    proxy->ActiveViewState().viewType = 2;
    proxy->SetCamera(camera);
    // Just in front of the near plane (the eye sits at z = +zoom looking along -z).
    const float z = static_cast<float>(camera->Zoom() - camera->NearClip() - 0.01);
    // The layer sits 0.01 from the near plane on the visible side, so nearly any move towards the
    // eye would cross it.
    layers[0]->Properties()->SetStaticValue("position", kesp::ledra::PropertyValue(Point3{0, 0, z}));
    SelectedLayerControl(0);
    auto arrow = ArrowOf(2);
    ASSERT_TRUE(arrow);
    const QPointF o = arrow->ObjectToView(arrow->ObjectPosition());
    const int before = Stack()->count();
    // The z arrow points straight at the eye, so it is dragged down the screen for +z: towards
    // the camera, through the near plane.
    Drag(arrow, int(std::lround(o.x())), int(std::lround(o.y())), {QPoint(0, 40)});
    // Exact equality, together with the unchanged entry count, shows that the step was dropped
    // whole and not shortened to stop at the plane.
    EXPECT_EQ(Position(0).z, z);
    EXPECT_EQ(Stack()->count(), before);
    // Away from the camera (-z) is fine.
    Drag(arrow, int(std::lround(o.x())), int(std::lround(o.y())), {QPoint(0, -40)});
    EXPECT_LT(Position(0).z, z);
}

TEST_F(TransformControlsTest, ASingularParentRaisesTheArrowsTextAndWritesNothing)
{
    BuildLayers(2);
    layers[1]->SetParentLayerID(layers[0]->ID());
    // A scale of zero on all axes gives the parent a matrix without an inverse, so a drag in the
    // world cannot be turned into a position in the parent's space.
    layers[0]->Properties()->SetStaticValue("scale", kesp::ledra::PropertyValue(kesp::ledra::Scale3D(0, 0, 0)));
    // Built by hand, not with SelectedLayerControl, which would pass true for layer 1 and add to
    // the selection instead of starting it.
    auto control = ControlFactory::Create(1002, ObjectOf(layers[1]), manager);
    manager->Register(control);
    AddToSelection(proxy, control->ObjectKind(), layers[1]->ID(), false);
    manager->Refresh();
    std::shared_ptr<ArrowControl> arrow;
    for (const auto& c : manager->ControlsOfType(1007, 0))
        if (std::static_pointer_cast<ArrowControl>(c)->Axis() == 0)
            arrow = std::static_pointer_cast<ArrowControl>(c);
    ASSERT_TRUE(arrow);
    const auto start = boost::get<Point3>(layers[1]->Properties()->StaticValue("position"));
    MouseState mouse;
    mouse.Press(400, 300, Qt::LeftButton, 0);
    mouse.x += 10;
    // Caught by hand because the message is compared too, which EXPECT_THROW does not do. An
    // exception of another type would escape and fail the test.
    try {
        arrow->mouseDrag(mouse);
        FAIL() << "a parent scaled to nothing cannot be inverted";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "You are trying to invert a matrix in ArrowControl that is not invertible.");
    }
    // The exception must come before anything is written, so the position is compared exactly.
    EXPECT_EQ(boost::get<Point3>(layers[1]->Properties()->StaticValue("position")), start);
}

TEST_F(TransformControlsTest, TheHandleSquareFollowsEachViewsOwnRatio)
{
    // A square sized once per process would keep the first ratio's size; each view has its own.
    for (double ratio : {1.0, 2.0, 1.5}) {
        BuildLayers(1, ratio);
        SelectedLayerControl(0);
        auto handle = std::static_pointer_cast<RotationHandleControl>(manager->ControlsOfType(1004, 0).at(0));
        const QPointF at = handle->ObjectToView(handle->HandlePosition());
        // The square's side is cut to a whole number of pixels: 12, 24 and 18 for the three
        // ratios, giving half widths of 6, 12 and 9.
        const double half = 0.5 * int(12 * ratio);
        // Floor with -0.5 keeps this probe at least half a pixel inside the edge, and ceil with
        // +0.5 keeps the next one at least half a pixel outside, so rounding cannot tip either
        // result.
        EXPECT_TRUE(handle->hitTest(int(std::floor(at.x() + half - 0.5)), int(at.y()))) << ratio;
        EXPECT_FALSE(handle->hitTest(int(std::ceil(at.x() + half + 0.5)), int(at.y()))) << ratio;
        // Lets go of this pass's manager before BuildLayers sets up the next one with another
        // ratio.
        manager.reset();
    }
}

TEST_F(TransformControlsTest, ArrowsDragAlongTheirAxisUnderATurnedAndScaledParentInACameraView)
{
    using namespace kesp::ledra;
    BuildLayers(2);
    for (const auto& l : layers)
        l->SetDimensions(LayerDimensions_3DPlane);
    layers[1]->SetParentLayerID(layers[0]->ID());
    auto& parent = *layers[0]->Properties();
    parent.SetStaticValue("position", PropertyValue(Point3{100, -50, 200}));
    parent.SetStaticValue("rotationZ", PropertyValue(30.0f));
    parent.SetStaticValue("orientation", PropertyValue(Orientation3D(20, 10, 0)));
    // Uneven scaling on top of a rotation means that equal steps in the parent's space are neither
    // equal nor parallel in the world. A drag that skipped the conversion would fail the direction
    // checks below.
    parent.SetStaticValue("scale", PropertyValue(Scale3D(200, 50, 100)));
    layers[1]->Properties()->SetStaticValue("position", PropertyValue(Point3{40, 30, 0}));
    layers[1]->Properties()->SetStaticValue("rotationY", PropertyValue(15.0f));
    // The free perspective view, turned so that no world axis looks straight at it.
    proxy->ActiveViewState().viewType = 2;
    auto controller = CreateCameraController(proxy);
    proxy->Camera()->SetEulerAngles({0.2f, 0.35f, 0.0f});
    auto control = ControlFactory::Create(1002, ObjectOf(layers[1]), manager);
    manager->Register(control);
    AddToSelection(proxy, control->ObjectKind(), layers[1]->ID(), false);
    manager->Refresh();
    // Does for the second layer what ArrowOf does for the first.
    auto arrowOf = [&](int axis) {
        for (const auto& c : manager->ControlsOfType(1007, 0)) {
            auto arrow = std::static_pointer_cast<ArrowControl>(c);
            if (arrow->Axis() == axis && arrow->ObjectId() == layers[1]->ID())
                return arrow;
        }
        // An empty pointer of the full type, not nullptr, because all returns of a lambda without
        // a declared return type must agree.
        return std::shared_ptr<ArrowControl>();
    };
    auto length = [](const Point3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); };

    for (int alignment : {0, 1, 2}) {
        proxy->ActiveViewState().controlsAlignment = alignment;
        for (int axis : {0, 1, 2}) {
            auto arrow = arrowOf(axis);
            ASSERT_TRUE(arrow) << alignment << " " << axis;
            const Control::Vector3 a = arrow->AxisVector();
            const Point3 p = arrow->ObjectPosition();
            const QPointF o = arrow->ObjectToView(p);
            const QPointF t = arrow->ObjectToView(arrow->PointAlongAxis(p, a, 40.0f));
            double nx = t.x() - o.x(), ny = t.y() - o.y();
            const double nl = std::hypot(nx, ny);
            // Below this length the arrow is a point on the screen and dividing by it would give
            // no usable direction.
            if (nl < 1e-5) {
                // Looking straight down the axis: the arrow drags down the screen.
                nx = 0.0;
                ny = 1.0;
            } else {
                nx /= nl;
                ny /= nl;
            }
            const QPointF cone = arrow->ObjectToView(arrow->PointAlongAxis(p, a, 35.0f));
            Point3 moved[3];
            // Forty pixels is the reference; 80 tests that travel grows in proportion, and -40
            // that it reverses.
            const int steps[3] = {40, 80, -40};
            for (int i = 0; i < 3; ++i) {
                // The index is used because count() includes undone entries. After an undo the
                // next push replaces the undone entry, so the count would stay the same, while the
                // index goes up by one on each drag and back down on undo.
                const int before = Stack()->index();
                // The pixel length is laid along the arrow's screen direction: with a direction of
                // (0.6, 0.8), 40 becomes a step of (24, 32).
                Drag(arrow, int(std::lround(cone.x())), int(std::lround(cone.y())),
                     {QPoint(int(std::lround(steps[i] * nx)), int(std::lround(steps[i] * ny)))});
                // Measured with ObjectPosition, which is in the same space as the axis. The
                // position property is relative to the turned and scaled parent and could not be
                // compared with it.
                const Point3 after = arrow->ObjectPosition();
                moved[i] = Point3{after.x - p.x, after.y - p.y, after.z - p.z};
                EXPECT_EQ(Stack()->index(), before + 1) << "one undo entry";
                // Undone inside the loop so that all three drags start from p; the axis, cone and
                // screen direction computed above would otherwise no longer fit.
                Stack()->undo();
                const Point3 back = arrow->ObjectPosition();
                EXPECT_NEAR(length({back.x - p.x, back.y - p.y, back.z - p.z}), 0.0f, 1e-3f) << "undo";
            }
            const std::string what = "alignment " + std::to_string(alignment) + " axis " + std::to_string(axis);
            for (int i = 0; i < 3; ++i) {
                const Point3& d = moved[i];
                // Fatal, because these lengths are divisors further down and a zero move would
                // have no direction to check.
                ASSERT_GT(length(d), 1.0f) << what;
                const Point3 cross{d.y * a.z - d.z * a.y, d.z * a.x - d.x * a.z, d.x * a.y - d.y * a.x};
                // The cross product vanishes for parallel vectors. Bounding it relative to the
                // move's length makes the check independent of how far the layer went; for an axis
                // of length one it allows about 0.11 degrees.
                EXPECT_LT(length(cross), 2e-3f * length(d)) << "the world step lies along the arrow's axis, " << what;
                // The cross product cannot tell forward from back, so the sign of the dot product
                // does.
                const float along = d.x * a.x + d.y * a.y + d.z * a.z;
                if (steps[i] > 0)
                    EXPECT_GT(along, 0.0f) << "along the arrow, " << what;
                else
                    EXPECT_LT(along, 0.0f) << "against it, back, " << what;
            }
            // The slack is for rounding to whole pixels: along a diagonal, 40 becomes 28 and 80
            // becomes 57 per coordinate, a ratio of 2.04 instead of 2.
            EXPECT_NEAR(length(moved[1]) / length(moved[0]), 2.0f, 0.1f) << "twice the step, twice as far, " << what;
            EXPECT_NEAR(length(moved[2]) / length(moved[0]), 1.0f, 0.05f) << what;
        }
    }
}

TEST_F(TransformControlsTest, ASingularParentRaisesTheHandlesTextAndWritesNothing)
{
    BuildLayers(2);
    layers[1]->SetParentLayerID(layers[0]->ID());
    layers[0]->Properties()->SetStaticValue("scale", kesp::ledra::PropertyValue(kesp::ledra::Scale3D(0, 0, 0)));
    auto control = ControlFactory::Create(1002, ObjectOf(layers[1]), manager);
    manager->Register(control);
    AddToSelection(proxy, control->ObjectKind(), layers[1]->ID(), false);
    manager->Refresh();
    const auto handles = manager->ControlsOfType(1004, 0);
    ASSERT_EQ(handles.size(), 1u);
    auto handle = std::static_pointer_cast<RotationHandleControl>(handles[0]);
    const QPointF at = handle->ObjectToView(handle->HandlePosition());
    const float start = boost::get<float>(layers[1]->Properties()->StaticValue("rotationZ"));
    const int before = Stack()->count();
    view.resize(100, 100);
    MouseState mouse;
    // The gesture is spelled out here instead of calling Drag, because mouseDrag throws and the
    // release after it must still be sent.
    mouse.Press(int(std::lround(at.x())), int(std::lround(at.y())), Qt::LeftButton, 0);
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    ASSERT_TRUE(handle->mousePress(mouse));
    mouse.previousX = mouse.x;
    mouse.previousY = mouse.y;
    mouse.y -= 20;
    try {
        handle->mouseDrag(mouse);
        // Records the failure without returning, so the release below runs whether or not the
        // exception came.
        ADD_FAILURE() << "a parent scaled to nothing leaves no axis to turn about";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "You are trying to invert an invertible matrix changing RotationHandleControl.");
    }
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(boost::get<float>(layers[1]->Properties()->StaticValue("rotationZ")), start);
    EXPECT_EQ(Stack()->count(), before);
}

TEST_F(TransformControlsTest, AHandleStepWhoseRayMissesTheRotationPlaneIsSkipped)
{
    BuildLayers(1);
    layers[0]->SetDimensions(kesp::ledra::LayerDimensions_3DPlane);
    proxy->ActiveViewState().viewType = 2;
    proxy->SetCamera(kesp::glarn::GlarnCamera::CreateDefaultCamera(800, 600, 1.0));
    SelectedLayerControl(0);
    std::shared_ptr<RotationHandleControl> handle;
    for (const auto& control : manager->ControlsOfType(1004, 0))
        if (std::static_pointer_cast<RotationHandleControl>(control)->Axis() == 0)
            handle = std::static_pointer_cast<RotationHandleControl>(control);
    ASSERT_TRUE(handle);
    // The X handle turns in the layer's YZ plane, which the camera sees edge on: every ray off
    // the centre column passes beside it.
    const QPointF at = handle->ObjectToView(handle->HandlePosition());
    const auto start = boost::get<kesp::ledra::Orientation3D>(layers[0]->Properties()->StaticValue("orientation"));
    const int before = Stack()->count();
    // The handle lies in the edge-on plane and so starts on the centre column. The steps take the
    // pointer 10, 20 and then 17 pixels to the right of it, never back onto it, so no step has a
    // point on the plane to turn towards.
    Drag(handle, int(std::lround(at.x())), int(std::lround(at.y())), {QPoint(10, 0), QPoint(10, 5), QPoint(-3, 8)});
    const auto end = boost::get<kesp::ledra::Orientation3D>(layers[0]->Properties()->StaticValue("orientation"));
    // Exact comparison, since a skipped step must not write even an equivalent set of angles.
    EXPECT_EQ(end.x, start.x);
    EXPECT_EQ(end.y, start.y);
    EXPECT_EQ(end.z, start.z);
    EXPECT_EQ(Stack()->count(), before) << "nothing written";

    // The Z handle's plane faces the camera: the same kind of drag turns the layer.
    std::shared_ptr<RotationHandleControl> z;
    for (const auto& control : manager->ControlsOfType(1004, 0))
        if (std::static_pointer_cast<RotationHandleControl>(control)->Axis() == 2)
            z = std::static_pointer_cast<RotationHandleControl>(control);
    ASSERT_TRUE(z);
    const QPointF zAt = z->ObjectToView(z->HandlePosition());
    Drag(z, int(std::lround(zAt.x())), int(std::lround(zAt.y())), {QPoint(10, -20), QPoint(10, -20)});
    const auto turned = boost::get<kesp::ledra::Orientation3D>(layers[0]->Properties()->StaticValue("orientation"));
    EXPECT_NE(turned.z, start.z);
    // Still counted from before, as the X handle's drag added nothing; the two steps on the Z
    // handle make one entry.
    EXPECT_EQ(Stack()->count(), before + 1);
}
