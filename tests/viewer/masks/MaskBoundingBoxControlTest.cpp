// The bounding box of a selected mask: a drag inside it or on its origin moves the mask as one
// undo step, exactly Shift on the origin moves the anchor point too; its eight handles scale
// and rotate the mask by the modifiers held, each drag one undo step.

#include "../ControlFixture.h"

#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/PropertyChangeMsg.h"
#include "engines/ledra/core/Scale3D.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/masks/MaskBoundingBoxControl.h"
#include "viewer/masks/MaskBoundingBoxHandleControl.h"
#include "viewer/masks/MaskOriginControl.h"

#include <QCursor>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace kesp::ui::viewer;
namespace ledra = kesp::ledra;
using Point2 = qvtl::matl::QvPoint<2, float>;
using Point3 = qvtl::matl::QvPoint<3, float>;
// This stands at global scope because Qt's macro specialises a Qt template, which can't be done
// inside the anonymous namespace below. The signal spies in the last test need it to hand out the
// layer points as typed values.
Q_DECLARE_METATYPE(qvtl::matl::QvPoint2_32f)

namespace {

// `box` is null until Build has run, and most helpers dereference it, so each test calls Build
// first. Tests that loop over rows call it again for every row and so start each one from the same
// mask.
class MaskBoundingBoxControlTest : public zdtest::ControlFixture {
protected:
    // Builds a mask with the box (-40, -20) to (40, 20) on a single layer, then the control under
    // test. `ratio` is the device pixel ratio. The values are written straight to the properties,
    // so the undo stack is still empty when a test starts its drag.
    void Build(double ratio = 1.0)
    {
        BuildLayers(1, ratio);
        mask = MaskOf(layers[0], 0);
        // The order matters: index 2 is the corner (40, 20), which the stale-box test moves later.
        for (const Point2 p : {Point2{-40, -20}, Point2{40, -20}, Point2{40, 20}, Point2{-40, 20}})
            mask->Path()->Points().PushBack(ledra::PathPoint::Create(mask->Path()->ID(), p));
        // With the anchor at (0, 0), a mask point p lies at the layer point p + (30, -40). The
        // corner (40, 20) is therefore at (70, -20) and the corner (-40, -20) at (-10, -60), the
        // numbers used throughout the tests below.
        mask->Properties()->SetStaticValue("position", ledra::PropertyValue(Point2{30, -40}));
        mask->Properties()->SetStaticValue("anchorPoint", ledra::PropertyValue(Point2{0, 0}));
        model->Reset();
        box = MaskBoundingBoxControl::Create(mask, ObjectOf(layers[0]), manager);
    }
    // Takes a point of the layer, not of the mask: add the mask's position first. The result keeps
    // its fraction; callers cut it to a whole pixel, which is why checks after a drag allow some
    // tolerance.
    QPointF ViewOfLayerPoint(Point2 p)
    {
        return box->ObjectToView(box->Animation()->worldTransform().TransformPoint(Point3{p.x, p.y, 0.0f}));
    }
    // Fits only properties that hold a Point2, such as "position" and "anchorPoint". boost::get
    // throws on another type, so the scale and the rotation are read with their own types.
    Point2 Value(const char* key) { return boost::get<Point2>(mask->Properties()->StaticValue(key)); }
    QUndoStack* Stack() { return document->CommandProcessor().UndoStack(); }
    // Draws the box, its origin and the handles into a throwaway image. The picture is never
    // looked at; the call matters because handles can be hit only after drawing and a stale box is
    // recomputed while painting.
    void Paint()
    {
        QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        box->paintOverlay(painter, nullptr, box->ViewProjectionMatrix(false));
        box->Origin()->paintOverlay(painter, nullptr, box->ViewProjectionMatrix(false));
        for (const auto& handle : box->Handles())
            handle->paintOverlay(painter, nullptr, box->ViewProjectionMatrix(false));
    }
    kesp::ledra::Scale3D Scale() { return boost::get<ledra::Scale3D>(mask->Properties()->StaticValue("scale")); }
    // Looks a handle up by its location number, which is not its index: Handles()[0] has location
    // 3. Locations run from 0 to 7; any other number gives nullptr, which the callers would
    // dereference.
    std::shared_ptr<MaskBoundingBoxHandleControl> Handle(int location)
    {
        for (const auto& handle : box->Handles())
            if (handle->HandleLocation() == location)
                return handle;
        return nullptr;
    }
    /// Drags `control` from a layer point by (dx, dy) view pixels in two moves.
    void Drag(Control& control, Point2 from, int dx, int dy, int modifiers)
    {
        const QPointF at = ViewOfLayerPoint(from);
        auto state = At(int(at.x()), int(at.y()));
        state.modifiers = modifiers;
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on to its
        // own checks.
        ASSERT_TRUE(control.mousePress(state));
        // Two moves check that one drag stays one undo step and that offsets don't add up. For dx
        // = 10 the moves stand 5 and 10 pixels from the press; adding both would give 15. At step
        // 2 the division is exact, so the drag ends at precisely (dx, dy).
        for (int step = 1; step <= 2; ++step) {
            state.x = int(at.x()) + dx * step / 2;
            state.y = int(at.y()) + dy * step / 2;
            control.mouseDrag(state);
        }
        control.mouseRelease(state);
    }

    std::shared_ptr<ledra::Mask> mask;
    std::shared_ptr<MaskBoundingBoxControl> box;
};

TEST_F(MaskBoundingBoxControlTest, HoldsTheOriginAndTheCurvesBounds)
{
    Build();
    ASSERT_TRUE(box->Origin());
    // The eight handles come first, then the origin.
    ASSERT_EQ(box->Children().size(), 9u);
    EXPECT_EQ(box->Children()[8], box->Origin());
    // The corners are in the mask's own space, so the mask's position (30, -40) doesn't show in
    // them. The size is asserted first because the next lines index the list.
    ASSERT_EQ(box->Box().corners.size(), 4u);
    EXPECT_EQ(box->Box().corners[0], (Point2{-40, -20}));
    EXPECT_EQ(box->Box().corners[2], (Point2{40, 20}));
    // Inside the box (the mask's (0, 0) lies at the layer point (30, -40)) hits; outside misses.
    const QPointF inside = ViewOfLayerPoint({30, -40});
    // The box ends at layer x = 70, so this point is 60 layer units beyond its right edge.
    const QPointF outside = ViewOfLayerPoint({130, -40});
    EXPECT_TRUE(box->hitTest(int(inside.x()), int(inside.y())));
    EXPECT_FALSE(box->hitTest(int(outside.x()), int(outside.y())));
}

TEST_F(MaskBoundingBoxControlTest, DraggingInsideMovesTheMaskInOneStep)
{
    Build();
    // 10 view pixels at zoom 0.5 are 20 layer units; y points down on screen and up on the layer.
    Drag(*box, {30, -40}, 10, -6, 0);
    // x: 30 + 10 / 0.5 = 50. y: 6 pixels up are 12 layer units up, so -40 + 12 = -28.
    EXPECT_NEAR(Value("position").x, 50.0f, 0.6f);
    EXPECT_NEAR(Value("position").y, -28.0f, 0.6f);
    EXPECT_EQ(Value("anchorPoint"), (Point2{0, 0}));
    ASSERT_EQ(Stack()->count(), 1);
    Stack()->undo();
    // Exact equality, unlike the checks above: undo puts the stored value back instead of
    // computing it from pixels.
    EXPECT_EQ(Value("position"), (Point2{30, -40}));
}

TEST_F(MaskBoundingBoxControlTest, TheOriginMovesTheAnchorWithExactlyShift)
{
    struct Row {
        const char* what;
        int modifiers;
        Point2 anchor;
    };
    // With Shift, position and anchor both move by 20, so the mask itself stays in place: its
    // point (0, 0) lies at 0 - 20 + 50 = 30, as before. The last row shows that Shift must be the
    // only modifier held, since adding Control brings back the plain move.
    const Row rows[] = {
        {"no modifier moves the mask", 0, {0, 0}},
        {"Shift moves the anchor too", Qt::ShiftModifier, {20, 0}},
        {"Shift and Control move the mask", Qt::ShiftModifier | Qt::ControlModifier, {0, 0}},
    };
    for (const Row& row : rows) {
        Build();
        Paint();
        Drag(*box->Origin(), {30, -40}, 10, 0, row.modifiers);
        EXPECT_NEAR(Value("position").x, 50.0f, 0.6f) << row.what;
        EXPECT_NEAR(Value("position").y, -40.0f, 0.6f) << row.what;
        EXPECT_NEAR(Value("anchorPoint").x, row.anchor.x, 0.6f) << row.what;
        EXPECT_NEAR(Value("anchorPoint").y, row.anchor.y, 0.6f) << row.what;
        // The Shift row changes two properties, and even then both changes must be undone
        // together.
        EXPECT_EQ(Stack()->count(), 1) << row.what << ": one undo step";
        // Lets go of the old box before the next Build replaces the layers. Without this the old
        // control would live until Build assigns the new one, after the layers have already been
        // rebuilt.
        box.reset();
    }
}

TEST_F(MaskBoundingBoxControlTest, EightHandlesGoRoundTheBoxWithTheirCursorsAndTooltip)
{
    Build();
    // The mask's box runs from (-40, -20) to (40, 20); corners (-,-), (+,-), (+,+), (-,+).
    struct Row {
        int location;
        Point2 position;
        Qt::CursorShape cursor;
    };
    // Listed in creation order. Locations 0 to 3 are the corners, counterclockwise from (-, -)
    // with y up; 4 to 7 are the middles of the bottom, top, left and right edges. Opposite corners
    // share a diagonal cursor.
    const Row rows[] = {
        {3, {-40, 20}, Qt::SizeFDiagCursor},  {5, {0, 20}, Qt::SizeVerCursor},     {2, {40, 20}, Qt::SizeBDiagCursor},
        {7, {40, 0}, Qt::SizeHorCursor},      {1, {40, -20}, Qt::SizeFDiagCursor}, {4, {0, -20}, Qt::SizeVerCursor},
        {0, {-40, -20}, Qt::SizeBDiagCursor}, {6, {-40, 0}, Qt::SizeHorCursor},
    };
    ASSERT_EQ(box->Handles().size(), 8u);
    ASSERT_EQ(box->Children().size(), 9u);
    const QString tip = QStringLiteral(
        "<html><head/><body><p style='white-space:pre'><i>Selection handle</i><br><b>[No modifier]</b> Uniform scale "
        "from center.<br><b>[Shift]</b> Freeform scale from center.<br><b>[Control]</b> Uniform scale from the "
        "opposite handle.<br><b>[Control + Shift]</b> Freeform scale from the opposite handle.<br><b>[Alt]</b> "
        "Rotate around center.</p></body></html>");
    for (std::size_t i = 0; i < 8; ++i) {
        const auto& handle = box->Handles()[i];
        EXPECT_EQ(box->Children()[i], handle) << "handle " << i << " is a child in creation order";
        EXPECT_EQ(handle->HandleLocation(), rows[i].location) << i;
        // Positions are in the mask's space and already right before the first paint, whereas a
        // hit needs the handle to have been drawn.
        EXPECT_EQ(handle->Position(), rows[i].position) << rows[i].location;
        ASSERT_TRUE(handle->Cursor()) << rows[i].location;
        EXPECT_EQ(handle->Cursor()->shape(), rows[i].cursor) << rows[i].location;
        EXPECT_EQ(handle->ToolTip(), tip);
        EXPECT_EQ(handle->ObjectKind(), ObjectOf(layers[0])->DataType());
    }
    // A handle is hit only once drawn, inside a 20-pixel square round where it was drawn.
    const auto corner = Handle(2);
    const QPointF at = ViewOfLayerPoint({70, -20});
    EXPECT_FALSE(corner->hitTest(int(at.x()), int(at.y())));
    Paint();
    EXPECT_NEAR(corner->toolTipPosition().x(), at.x(), 1.0);
    EXPECT_NEAR(corner->toolTipPosition().y(), at.y(), 1.0);
    // The square reaches 10 pixels to each side. Cutting `at` to whole pixels can shift the probe
    // by almost one pixel, so 9 stays inside and 12 stays outside whatever the fraction was.
    EXPECT_TRUE(corner->hitTest(int(at.x()) + 9, int(at.y()) - 9));
    EXPECT_FALSE(corner->hitTest(int(at.x()) + 12, int(at.y())));
}

TEST_F(MaskBoundingBoxControlTest, HandleMovesScaleAndRotateByTheModifiers)
{
    // The mask's (0, 0) lies at the layer point "position"; press and move are layer points, the
    // expected values worked out by hand from the box centre, the handle and the opposite point.
    const int none = 0, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier, alt = Qt::AltModifier;
    // Scales are in percent and the rotation in degrees. `anchor` replaces the anchor point that
    // Build has set; `press` and `move` go to the control as they are, without passing through
    // view pixels.
    struct Row {
        const char* what;
        int location;
        int modifiers;
        Point2 anchor;
        Point2 press;
        Point2 move;
        double scaleX, scaleY;
        Point2 position;
        float rotation;
    };
    // The scale is the move's distance from the fixed point over the press's. From the centre (30,
    // -40), the first row goes from (40, 20) to (80, 40), a factor of 2. With Control the fixed
    // point is the opposite corner (-10, -60): (80, 40) becomes (120, 60), a factor of 1.5, and
    // the position must move to (50, -30) so that 50 - 1.5 * 40 = -10 and -30 - 1.5 * 20 = -60
    // still hold.
    const Row rows[] = {
        {"corner, uniform from the centre", 2, none, {0, 0}, {70, -20}, {110, 0}, 200, 200, {30, -40}, 0},
        {"corner, free from the centre", 2, shift, {0, 0}, {70, -20}, {110, -10}, 200, 150, {30, -40}, 0},
        {"corner, uniform from the opposite corner", 2, ctrl, {0, 0}, {70, -20}, {110, 0}, 150, 150, {50, -30}, 0},
        {"corner, free from the opposite corner",
         2,
         ctrl | shift,
         {0, 0},
         {70, -20},
         {110, -20},
         150,
         100,
         {50, -40},
         0},
        {"corner through the opposite side", 2, none, {0, 0}, {70, -20}, {-10, -60}, -100, -100, {30, -40}, 0},
        {"edge, y only from the centre", 5, none, {0, 0}, {30, -20}, {30, 0}, 100, 200, {30, -40}, 0},
        {"edge, y only freely", 5, shift, {0, 0}, {30, -20}, {50, 0}, 100, 200, {30, -40}, 0},
        {"edge, both axes from the opposite edge", 5, ctrl, {0, 0}, {30, -20}, {30, 0}, 150, 150, {30, -30}, 0},
        {"edge, y only from the opposite edge", 5, ctrl | shift, {0, 0}, {30, -20}, {30, 0}, 100, 150, {30, -30}, 0},
        {"side edge, x only", 7, none, {0, 0}, {70, -40}, {90, -30}, 150, 100, {30, -40}, 0},
        // Anchor (10, 0): the mask's (x, y) lies at (x + 20, y - 40); the centre (0, 0) stays at
        // (20, -40) while the mask turns a quarter counterclockwise.
        {"rotation about the centre", 2, alt, {10, 0}, {60, -20}, {0, 0}, 100, 100, {20, -30}, -90},
        {"another combination does nothing", 2, alt | shift, {0, 0}, {70, -20}, {110, 0}, 100, 100, {30, -40}, 0},
    };
    for (const Row& row : rows) {
        Build();
        // Set before BeginEdit so that the edit starts from the row's anchor. In the rotation row
        // the anchor is 10 units right of the centre; a quarter turn puts it 10 units above, which
        // moves the position from (30, -40) to (20, -30).
        mask->Properties()->SetStaticValue("anchorPoint", ledra::PropertyValue(row.anchor));
        box->BeginEdit();
        // Called directly, so no pixel rounding comes in and the checks can be tight. The values
        // must already stand after this call, with no EndEdit before they are read.
        box->OnBoundingBoxHandleMoved(row.location, row.press, row.move, Qt::KeyboardModifiers(row.modifiers));
        EXPECT_NEAR(Scale().x, row.scaleX, 1e-3) << row.what;
        EXPECT_NEAR(Scale().y, row.scaleY, 1e-3) << row.what;
        EXPECT_NEAR(Value("position").x, row.position.x, 1e-3f) << row.what;
        EXPECT_NEAR(Value("position").y, row.position.y, 1e-3f) << row.what;
        EXPECT_NEAR(boost::get<float>(mask->Properties()->StaticValue("rotationZ")), row.rotation, 1e-3f) << row.what;
        box.reset();
    }
}

TEST_F(MaskBoundingBoxControlTest, DraggingAHandleIsOneUndoStepAndAClickIsNone)
{
    Build();
    Paint();
    const auto corner = Handle(2);
    // A press and release without a move changes nothing.
    const QPointF at = ViewOfLayerPoint({70, -20});
    corner->mousePress(At(int(at.x()), int(at.y())));
    corner->mouseRelease(At(int(at.x()), int(at.y())));
    EXPECT_EQ(Stack()->count(), 0);
    // Control: scaling from corner 0, which stays where it was.
    Drag(*corner, {70, -20}, 20, -10, Qt::ControlModifier);
    // 20 pixels are 40 layer units: measured from corner 0 the press is at (80, 40) and the end at
    // (120, 60), giving 150 percent. Whole pixels make this inexact, hence the tolerance of 2.
    EXPECT_NEAR(Scale().x, 150.0, 2.0);
    EXPECT_NEAR(Scale().y, 150.0, 2.0);
    const Point2 position = Value("position");
    // The factor 1.5 * scale / 150 is just scale / 100, so this computes where the mask's corner
    // (-40, -20) lies on the layer: about 50 - 60 = -10 here, and -30 - 30 = -60 in the next line.
    EXPECT_NEAR(position.x + 1.5f * Scale().x / 150.0f * -40.0f, -10.0f, 1.5f);
    EXPECT_NEAR(position.y + 1.5f * Scale().y / 150.0f * -20.0f, -60.0f, 1.5f);
    ASSERT_EQ(Stack()->count(), 1);
    // Control changed both scale and position, and a single undo must bring back the two of them.
    Stack()->undo();
    EXPECT_EQ(Value("position"), (Point2{30, -40}));
    EXPECT_NEAR(Scale().x, 100.0, 1e-9);
    EXPECT_NEAR(Scale().y, 100.0, 1e-9);
}

TEST_F(MaskBoundingBoxControlTest, AZeroScaleSwitchesTheBoxOffAtOnce)
{
    Build();
    ASSERT_TRUE(box->isActive());
    kesp::ui::common::PropertyChangeMsg message;
    message.type = kesp::ui::common::TypeMask;
    message.id = mask->ID();
    // The message names the property but carries no value, so the same one serves for both changes
    // below; the control has to read the current scale itself.
    message.property = "scale";
    // A zero on one axis flattens the mask, so its transformation has no inverse and view points
    // can't be mapped back into it. Setting the property alone tells the box nothing; the message
    // does.
    mask->Properties()->SetStaticValue("scale", ledra::PropertyValue(ledra::Scale3D(0.0, 100.0, 100.0)));
    box->onPropertyChange(message);
    EXPECT_FALSE(box->isActive());
    EXPECT_FALSE(Handle(2)->isActive()) << "the handles go with it";
    // A usable scale brings the box back through the same message, with no call to setActive.
    mask->Properties()->SetStaticValue("scale", ledra::PropertyValue(ledra::Scale3D(50.0, 100.0, 100.0)));
    box->onPropertyChange(message);
    EXPECT_TRUE(box->isActive());
    // Switched on from outside, a box that cannot be inverted stays off.
    mask->Properties()->SetStaticValue("scale", ledra::PropertyValue(ledra::Scale3D(50.0, 0.0, 100.0)));
    box->setActive(true);
    EXPECT_FALSE(box->isActive());
}

TEST_F(MaskBoundingBoxControlTest, OnlyAPointsPositionMarksTheBoxStale)
{
    Build();
    Paint();
    const auto point = mask->Path()->Points()[2];
    // Written behind the box's back, so a changed corner below can only come from a message that
    // marked the box stale.
    point->Properties()->SetStaticValue("position", ledra::PropertyValue(Point2{60, 30}));
    kesp::ui::common::PropertyChangeMsg message;
    message.type = kesp::ui::common::TypePathPoint;
    message.id = point->ID();
    message.property = "rightHandle";
    // The paint after this message would show the new corner had the box been marked by mistake.
    box->onPropertyChange(message);
    Paint();
    EXPECT_EQ(box->Box().corners[2], (Point2{40, 20})) << "a handle change leaves the box";
    message.property = "position";
    box->onPropertyChange(message);
    EXPECT_EQ(Handle(2)->Position(), (Point2{40, 20})) << "recomputed at the next paint";
    Paint();
    EXPECT_EQ(box->Box().corners[2], (Point2{60, 30}));
    EXPECT_EQ(Handle(2)->Position(), (Point2{60, 30})) << "the handles share the box";
    // The right edge now runs from y = -20 to y = 30 at x = 60, so its middle is (60, 5): moving
    // one corner moves the edge handles too.
    EXPECT_EQ(Handle(7)->Position(), (Point2{60, 5}));
}

TEST_F(MaskBoundingBoxControlTest, AtRatioTwoTheHandleSquareIsFortyPixels)
{
    Build(2.0);
    Paint();
    const QPointF at = ViewOfLayerPoint({70, -20});
    // 20 logical pixels on either side at ratio 2 are 40 device pixels.
    EXPECT_TRUE(Handle(2)->hitTest(int(at.x()) + 38, int(at.y())));
    EXPECT_TRUE(Handle(2)->hitTest(int(at.x()), int(at.y()) - 38));
    EXPECT_FALSE(Handle(2)->hitTest(int(at.x()) + 46, int(at.y())));
}

TEST_F(MaskBoundingBoxControlTest, AHandleReportsItsDragFromTheFirstMove)
{
    // The signal's argument types must be registered before the spies are made, or the spies can't
    // record those arguments.
    qRegisterMetaType<qvtl::matl::QvPoint2_32f>();
    qRegisterMetaType<Qt::KeyboardModifiers>();
    Build();
    Paint();
    const auto handle = Handle(4);
    QSignalSpy begin(handle.get(), &MaskBoundingBoxHandleControl::BeginEditing);
    QSignalSpy moved(handle.get(), &MaskBoundingBoxHandleControl::PositionOnLayerWasChanged);
    QSignalSpy end(handle.get(), &MaskBoundingBoxHandleControl::EndEditing);
    // Location 4 is the middle of the bottom edge, (0, -20) in the mask and (30, -60) on the
    // layer.
    const QPointF at = ViewOfLayerPoint({30, -60});
    EXPECT_TRUE(handle->mousePress(At(int(at.x()), int(at.y()))));
    EXPECT_TRUE(handle->mouseRelease(At(int(at.x()), int(at.y()))));
    // Counts can't be negative, so a sum of zero means that none of the three signals was sent.
    EXPECT_EQ(begin.count() + moved.count() + end.count(), 0) << "a click reports nothing";
    handle->mousePress(At(int(at.x()), int(at.y())));
    auto state = At(int(at.x()), int(at.y()) + 10);
    // Alt is set only after the press, so the modifiers checked below must come from the move.
    state.modifiers = Qt::AltModifier;
    handle->mouseDrag(state);
    // The second move at the same place is reported as well: two position signals, but one
    // BeginEditing.
    handle->mouseDrag(state);
    handle->mouseRelease(state);
    EXPECT_EQ(begin.count(), 1);
    ASSERT_EQ(moved.count(), 2);
    // Argument 0 is the location, 2 the moved point and 3 the modifiers.
    EXPECT_EQ(moved[0][0].toInt(), 4);
    EXPECT_EQ(moved[0][3].value<Qt::KeyboardModifiers>(), Qt::KeyboardModifiers(Qt::AltModifier));
    // The layer's y points up, so 10 pixels down mean -60 - 20 = -80. One pixel is 2 layer units
    // here, hence the wide tolerance.
    const auto move = moved[0][2].value<qvtl::matl::QvPoint2_32f>();
    EXPECT_NEAR(move.y, -80.0f, 1.5f) << "10 pixels down at zoom 0.5";
    EXPECT_EQ(end.count(), 1);
}

} // namespace
