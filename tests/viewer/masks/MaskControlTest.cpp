// The control of one selected mask: its children follow the path, the box of the selected points
// stands 15 view pixels out at any zoom, and drags of points, handles, box handles and the box
// interior edit every selected point as one undo step each.

#include "../ControlFixture.h"

#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/PropertyChangeMsg.h"
#include "common/RemoveMsg.h"
#include "common/SelectionChangedMsg.h"
#include "engines/ledra/core/Scale3D.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "inspector/PropertyEditing.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/masks/MaskBezierControl.h"
#include "viewer/masks/MaskBoundingBoxHandleControl.h"
#include "viewer/masks/MaskControl.h"
#include "viewer/masks/MaskHandleControl.h"
#include "viewer/masks/MaskPointControl.h"
#include "viewer/tools/MaskToolModeHelper.h"

#include <QImage>
#include <QPainter>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace kesp::ui::viewer;
namespace ledra = kesp::ledra;
namespace common = kesp::ui::common;
using Point2 = qvtl::matl::QvPoint<2, float>;
using Point3 = qvtl::matl::QvPoint<3, float>;
using Vector2 = qvtl::matl::QvVector<2, float>;
using Selection = QHash<int, QList<qvtl::QvID>>;

namespace {

// Build comes first in every test, since the helpers use `mask` and `control`. Tests then either
// send messages and signals by hand or go through the mouse, and read the results back from the
// points' properties.
class MaskControlTest : public zdtest::ControlFixture {
protected:
    /// A mask of the given points on the only layer, its space the layer's centred plane.
    void Build(const std::vector<Point2>& positions, bool closed = true)
    {
        BuildLayers(1);
        mask = MaskOf(layers[0], 0);
        for (const Point2 p : positions)
            mask->Path()->Points().PushBack(ledra::PathPoint::Create(mask->Path()->ID(), p));
        mask->Path()->SetClosed(closed);
        // With position and anchor both zero, mask coordinates equal layer coordinates. The tests
        // rely on this when they pass the same numbers as points of the path and as points of the
        // layer plane.
        mask->Properties()->SetStaticValue("position", ledra::PropertyValue(Point2{0, 0}));
        mask->Properties()->SetStaticValue("anchorPoint", ledra::PropertyValue(Point2{0, 0}));
        model->Reset();
        control = std::make_shared<MaskControl>(ObjectOf(layers[0]), manager, mask);
        control->setActive(true);
    }
    std::shared_ptr<ledra::PathPoint> P(int i) const { return mask->Path()->Points()[static_cast<std::size_t>(i)]; }
    // Reads the static value, so it suits points without key frames; the animated test looks at
    // the key frame lists instead.
    Point2 Position(int i) const { return boost::get<Point2>(P(i)->Properties()->StaticValue("position")); }
    Vector2 HandleOf(int i, const char* key) const { return Vector2ValueAtTime(*P(i)->Properties(), key, 0); }
    // The order matters: the model has to know the new selection before the control is told to
    // update itself from it.
    void Select(const Selection& selection)
    {
        common::SelectionChangedMsg message(selection, 1000, qvtl::QvID::Null(), 0, 2);
        model->Notify(message);
        control->updateSelection();
    }
    // Replaces the selection rather than adding to it: selecting {2} after {0, 1} leaves one point
    // selected. The point IDs go in under the key 1602.
    void SelectPoints(std::initializer_list<int> indices)
    {
        QList<qvtl::QvID> ids;
        for (const int i : indices)
            ids << P(i)->ID();
        Select({{1602, ids}});
    }
    /// Device pixels of a point of the mask's space.
    QPointF ViewOf(Point2 p) const
    {
        const auto m = MaskBezierControl::MaskToWorld(*control->Animation(), *mask, 0, true);
        return control->ObjectToView(m.TransformPoint(Point3{p.x, p.y, 0.0f}));
    }
    QUndoStack* Stack() { return document->CommandProcessor().UndoStack(); }
    // Paints only the control, not its children. The box gets its margin here: before the first
    // paint the corners are the bare bounds of the selected points, and several tests depend on
    // that.
    void Paint()
    {
        QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        control->paintOverlay(painter, nullptr, control->ViewProjectionMatrix(false));
    }
    /// A press at a point of the mask's space, a move by (dx, dy) view pixels in two steps, a release.
    void DragBox(Point2 from, int dx, int dy)
    {
        const QPointF at = ViewOf(from);
        auto state = At(int(at.x()), int(at.y()));
        ASSERT_TRUE(control->mousePress(state));
        for (int step = 1; step <= 2; ++step) {
            state.x = int(at.x()) + dx * step / 2;
            state.y = int(at.y()) + dy * step / 2;
            control->mouseDrag(state);
        }
        control->mouseRelease(state);
    }
    /// Layer-plane points as the children report them: the mask's space here.
    static Point2 L(float x, float y) { return Point2{x, y}; }

    std::shared_ptr<ledra::Mask> mask;
    std::shared_ptr<MaskControl> control;
};

TEST_F(MaskControlTest, ChildrenFollowThePathAndItsClosedFlag)
{
    // The path is closed by default here, yet without points it gets no box handles either.
    Build({});
    EXPECT_TRUE(control->Children().empty()) << "no points, no children";
    EXPECT_EQ(control->ControlType(), 1030);
    EXPECT_EQ(control->Priority(), 501);
    EXPECT_EQ(control->ObjectKind(), 1600);
    ASSERT_TRUE(control->Cursor());
    EXPECT_EQ(control->Cursor()->shape(), Qt::SizeAllCursor);

    Build({{0, 0}, {50, 0}, {50, 50}}, false);
    // Points (1032) and curves (1031) alternate along the path: three points with two curves
    // between them.
    EXPECT_EQ(zdtest::ChildTypes(control), (std::vector<int>{1032, 1031, 1032, 1031, 1032}))
        << "an open path: n - 1 curves and no box handles";
    // Keeping this pointer holds the old control alive, so a new one can't be given the same
    // address and the later comparison is reliable.
    const auto first = control->Children()[0];

    // Closing the path rebuilds: the closing curve and the eight box handles appear.
    mask->Path()->SetClosed(true);
    // SetClosed is called on the path directly, so the control hears of it only through this
    // message. The message doesn't carry the flag, which is why the same one works for closing and
    // for opening again.
    common::FieldChangeMsg closed;
    closed.type = common::TypeMotionPath;
    closed.id = mask->Path()->ID();
    closed.object = mask->Path();
    closed.field = 3600;
    control->onFieldChange(closed);
    std::vector<int> expected{1032, 1031, 1032, 1031, 1032, 1031};
    // 1036 is the type of the eight box handles, which come after all points and curves. With
    // three points and three curves they start at index 6.
    expected.insert(expected.end(), 8, 1036);
    EXPECT_EQ(zdtest::ChildTypes(control), expected);
    EXPECT_NE(control->Children()[0], first) << "new point controls";
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(control->Children()[6 + i], control->BoxHandles()[i]) << "the same handles, in their order";
    const auto closing = std::dynamic_pointer_cast<MaskBezierControl>(control->Children()[5]);
    ASSERT_TRUE(closing);
    // The closing curve runs from the last point back to the first, and its order of ends follows
    // the direction of the path.
    EXPECT_EQ(closing->FirstPoint(), P(2));
    EXPECT_EQ(closing->SecondPoint(), P(0));

    mask->Path()->SetClosed(false);
    control->onFieldChange(closed);
    EXPECT_EQ(zdtest::ChildTypes(control), (std::vector<int>{1032, 1031, 1032, 1031, 1032})) << "opened again";
}

TEST_F(MaskControlTest, TheBoxBoundsTheSelectedPoints)
{
    Build({{0, 0}, {5, 5}, {40, -20}});
    SelectPoints({0, 1});
    // Nothing has been painted yet, so the corners are the plain bounds, listed from (min, min)
    // counterclockwise with y up. The point (40, -20) isn't selected and must not widen them.
    const RotatedRect box = control->Box();
    ASSERT_EQ(box.corners.size(), 4u);
    EXPECT_EQ(box.corners[0], (Point2{0, 0}));
    EXPECT_EQ(box.corners[1], (Point2{5, 0}));
    EXPECT_EQ(box.corners[2], (Point2{5, 5}));
    EXPECT_EQ(box.corners[3], (Point2{0, 5}));
    const QPointF inside = ViewOf({2.5f, 2.5f});
    // The box is only 5 units wide, so the pixel is rounded to the nearest instead of being cut
    // off.
    EXPECT_TRUE(control->hitTest(int(std::lround(inside.x())), int(std::lround(inside.y()))));

    // One selected point: no box, nothing drawn and no press on the box.
    SelectPoints({2});
    // A single point has no extent to scale or turn. Even a press exactly on it misses the
    // control, which leaves the place to the point's own control.
    EXPECT_TRUE(control->Box().IsEmpty());
    const QPointF at = ViewOf({40, -20});
    EXPECT_FALSE(control->hitTest(int(at.x()), int(at.y())));
}

TEST_F(MaskControlTest, TheBoxStandsFifteenViewPixelsOutAtEveryZoom)
{
    for (const double zoom : {0.25, 1.0, 4.0}) {
        Build({{-20, -10}, {20, -10}, {20, 10}, {-20, 10}});
        // Set before the paint, since the margin is worked out for the zoom in use when the box is
        // drawn.
        proxy->ActiveViewState().zoom = zoom;
        SelectPoints({0, 1, 2, 3});
        Paint();
        const RotatedRect box = control->Box();
        ASSERT_EQ(box.corners.size(), 4u) << zoom;
        const QPointF corner = ViewOf(box.corners[0]);
        const QPointF point = ViewOf({-20, -10});
        // Absolute values, because the view's y runs against the layer's. The corner read from the
        // box already includes the margin, while the point is the bare (-20, -10).
        EXPECT_NEAR(std::fabs(corner.x() - point.x()), 15.0, 0.05) << zoom;
        EXPECT_NEAR(std::fabs(corner.y() - point.y()), 15.0, 0.05) << zoom;
        EXPECT_EQ(Position(0), (Point2{-20, -10})) << "the points stay";
        // The margin is kept in layer units, so it shrinks as the zoom grows: 60 at zoom 0.25, 15
        // at 1 and 3.75 at 4.
        EXPECT_NEAR(box.margin * zoom, 15.0, 1e-3) << zoom;
    }
}

TEST_F(MaskControlTest, AZeroScaleSwitchesTheControlOff)
{
    Build({{0, 0}, {5, 5}});
    ASSERT_TRUE(control->isActive());
    mask->Properties()->SetStaticValue("scale", ledra::PropertyValue(ledra::Scale3D(0.0, 100.0, 100.0)));
    common::PropertyChangeMsg message;
    message.type = common::TypeMask;
    message.id = mask->ID();
    message.object = mask;
    message.property = "scale";
    control->onPropertyChange(message);
    EXPECT_FALSE(control->isActive());
    // Activation from outside must not get round the check, since mouse points can't be mapped
    // into a mask flattened on one axis.
    control->setActive(true);
    EXPECT_FALSE(control->isActive()) << "stays off while the transformation cannot be inverted";
}

TEST_F(MaskControlTest, MessagesMarkTheBoxAndRebuild)
{
    // `dirty` means that the box is computed anew when next read, `rebuilt` that the children are
    // replaced. The rows show that a rebuild comes with a marked box, but a marked box doesn't
    // need a rebuild.
    struct Row {
        const char* what;
        std::function<void(MaskControl&, const ledra::Mask&)> send;
        bool dirty;
        bool rebuilt;
    };
    // Names the path's first point, which is also the one the loop below moves.
    const auto pointMessage = [](const ledra::Mask& m, const char* key) {
        common::PropertyChangeMsg message;
        message.type = common::TypePathPoint;
        message.object = m.Path()->Points()[0];
        message.id = m.Path()->Points()[0]->ID();
        message.property = key;
        return message;
    };
    const auto maskMessage = [](const ledra::Mask& m, const char* key) {
        common::PropertyChangeMsg message;
        message.type = common::TypeMask;
        message.id = m.ID();
        message.property = key;
        return message;
    };
    const auto field = [](int number, const qvtl::QvID& id) {
        common::FieldChangeMsg message;
        message.field = number;
        message.id = id;
        return message;
    };
    // Position, scale, rotation and the playhead change where the box lies; opacity and a point's
    // handle don't. The closed flag rebuilds the children even though its value is the same as
    // before, because the message alone is the trigger.
    const Row rows[] = {
        {"a point's position",
         [&](MaskControl& c, const ledra::Mask& m) { c.onPropertyChange(pointMessage(m, "position")); }, true, false},
        {"a point's handle",
         [&](MaskControl& c, const ledra::Mask& m) { c.onPropertyChange(pointMessage(m, "leftHandle")); }, false,
         false},
        {"the mask's scale", [&](MaskControl& c, const ledra::Mask& m) { c.onPropertyChange(maskMessage(m, "scale")); },
         true, false},
        {"the mask's rotation",
         [&](MaskControl& c, const ledra::Mask& m) { c.onPropertyChange(maskMessage(m, "rotationZ")); }, true, false},
        {"the mask's opacity",
         [&](MaskControl& c, const ledra::Mask& m) { c.onPropertyChange(maskMessage(m, "opacity")); }, false, false},
        {"the playhead", [&](MaskControl& c, const ledra::Mask&) { c.onFieldChange(field(2609, qvtl::QvID::Null())); },
         true, false},
        {"another field", [&](MaskControl& c, const ledra::Mask&) { c.onFieldChange(field(3701, qvtl::QvID::Null())); },
         false, false},
        {"the path's closed flag",
         [&](MaskControl& c, const ledra::Mask& m) { c.onFieldChange(field(3600, m.Path()->ID())); }, true, true},
        {"a point inserted",
         [&](MaskControl& c, const ledra::Mask& m) {
             // The point is never added to the path. The message's parent ID, equal to this
             // path's, is enough to cause the rebuild.
             auto extra = ledra::PathPoint::Create(m.Path()->ID(), Point2{1, 1});
             c.onInsert(common::InsertMsg(common::TypePathPoint, extra, m.Path()->ID(), 3));
         },
         true, true},
        {"a point removed",
         [&](MaskControl& c, const ledra::Mask& m) {
             // The point is still in the path when the message arrives, so the bounds checked
             // below still include it.
             c.onRemove(common::RemoveMsg(common::TypePathPoint, m.Path()->Points()[0], m.Path()->ID(), 0, 0));
         },
         true, true},
        {"a point of another path inserted",
         [&](MaskControl& c, const ledra::Mask&) {
             // Same type of message as above, but the parent is a freshly made ID, so a control
             // that looked only at the type would rebuild wrongly.
             auto other = ledra::PathPoint::Create(qvtl::QvID::Generate(), Point2{1, 1});
             c.onInsert(common::InsertMsg(common::TypePathPoint, other, other->ParentPathID(), 0));
         },
         false, false},
    };
    for (const Row& row : rows) {
        Build({{0, 0}, {10, 10}, {20, 0}});
        SelectPoints({0, 1});
        // Besides checking the start, this read makes the control compute its box now. Without it
        // a box still to be computed would pick up the moved point later and every row would look
        // dirty.
        ASSERT_EQ(control->Box().corners[0], (Point2{0, 0}));
        // Held until the end of the row, so that a new control can't reuse the address and pass
        // for the old one.
        const auto first = control->Children()[0];
        // Moved behind the control's back: only a marked box sees it.
        P(0)->Properties()->SetStaticValue("position", ledra::PropertyValue(Point2{-4, -4}));
        row.send(*control, *mask);
        // The selected points are now (-4, -4) and (10, 10). A marked box starts at (-4, -4),
        // while an unmarked one still shows (0, 0).
        EXPECT_EQ(control->Box().corners[0] == (Point2{-4, -4}), row.dirty) << row.what;
        EXPECT_EQ(control->Children()[0] != first, row.rebuilt) << row.what;
    }
}

TEST_F(MaskControlTest, APressOnAnAnimatedPathKeysEveryPointAtOnce)
{
    for (const bool animated : {false, true}) {
        Build({{0, 0}, {10, 10}, {20, 0}});
        if (animated) {
            // Gives the mask's path a key frame and so makes it animated. This puts a command on
            // the undo stack, which is cleared so that entry 0 below comes from the press.
            common::PropertyEditing::SetValueWithLabel(model, mask, "motionPath", 0, "Path");
            Stack()->clear();
            ASSERT_FALSE(mask->Properties()->IsStatic("motionPath"));
        }
        SelectPoints({0, 1});
        // The middle of the two selected points, so the press lands in the box. There is no move:
        // the press alone has to set the key frames.
        const QPointF at = ViewOf({5, 5});
        ASSERT_TRUE(control->mousePress(At(int(at.x()), int(at.y()))));
        control->mouseRelease(At(int(at.x()), int(at.y())));
        if (!animated) {
            EXPECT_EQ(Stack()->count(), 0) << "a static path gets no key frame";
            EXPECT_TRUE(P(0)->Properties()->KeyFrames("position").IsEmpty());
            continue;
        }
        // Point 2 isn't selected and still gets its keys, for both handles as well as the
        // position. An animated path is keyed as a whole, so at time 0 no point may lack a value.
        for (int i = 0; i < 3; ++i)
            for (const char* key : {"position", "leftHandle", "rightHandle"})
                EXPECT_TRUE(P(i)->Properties()->KeyFrames(key).Exists(0)) << i << " " << key;
        EXPECT_TRUE(mask->Properties()->KeyFrames("motionPath").Exists(0));
        ASSERT_GE(Stack()->count(), 1);
        EXPECT_TRUE(Stack()->text(0).contains("Position(s)")) << Stack()->text(0).toStdString();
    }
}

TEST_F(MaskControlTest, ADragMovesEverySelectedPointInOneStep)
{
    Build({{0, 0}, {10, 10}, {20, 0}});
    SelectPoints({0, 2});
    // The point control of point 0 reports a drag of (8, -6) on the layer plane.
    const auto point = control->PointControls()[0].lock();
    ASSERT_TRUE(point);
    emit point->BeginEditing();
    emit point->PositionOnLayerWasChanged(L(0, 0), L(4, -3));
    // Both moves are measured from the press at (0, 0), so the second replaces the first. The
    // points end at an offset of (8, -6), not at the sum (12, -9).
    emit point->PositionOnLayerWasChanged(L(0, 0), L(8, -6));
    emit point->EndEditing();
    EXPECT_EQ(Position(0), (Point2{8, -6}));
    // The unmoved point 2 was at (20, 0), and 20 + 8 = 28: every selected point takes the same
    // offset as the dragged one.
    EXPECT_EQ(Position(2), (Point2{28, -6}));
    EXPECT_EQ(Position(1), (Point2{10, 10})) << "an unselected point stays";
    ASSERT_EQ(Stack()->count(), 1);
    EXPECT_TRUE(Stack()->text(0).contains("Position")) << Stack()->text(0).toStdString();
    Stack()->undo();
    EXPECT_EQ(Position(0), (Point2{0, 0}));
    EXPECT_EQ(Position(2), (Point2{20, 0}));

    // The box interior drags the same way.
    DragBox({10, 0}, 20, 0);
    // Pixels give no exact end position, so the test checks that the points keep their distance of
    // 20 and, next, that they really moved.
    EXPECT_NEAR(Position(0).x, Position(2).x - 20.0f, 1e-4f);
    EXPECT_GT(Position(0).x, 1.0f);
    // Still one, not two: pushing a command after an undo drops the undone command from the stack.
    EXPECT_EQ(Stack()->count(), 1);
}

TEST_F(MaskControlTest, APointSelectedAfterTheStartIsLeftAlone)
{
    Build({{0, 0}, {10, 10}, {20, 0}});
    SelectPoints({0});
    // The set of points to move is fixed here. The selection changes before the first move, yet
    // point 1 must stay at (10, 10) while point 0 goes to (5, 5).
    control->BeginEdit();
    SelectPoints({0, 1});
    control->MoveSelection(L(0, 0), L(5, 5));
    control->EndEdit();
    EXPECT_EQ(Position(0), (Point2{5, 5}));
    EXPECT_EQ(Position(1), (Point2{10, 10}));
}

TEST_F(MaskControlTest, ALockedPointsOppositeHandleTurnsWithTheDraggedOne)
{
    for (const bool locked : {true, false}) {
        Build({{0, 0}, {10, 10}, {20, 0}});
        P(1)->SetLinear(false);
        P(1)->SetLocked(locked);
        // Handles are stored relative to their point. With the point at (10, 10) the left handle
        // ends at (5, 10). The lengths 5 and 10 differ so that the test can tell turning the
        // opposite handle from copying the dragged one.
        P(1)->Properties()->SetStaticValue("leftHandle", ledra::PropertyValue(Vector2{-5, 0}));
        P(1)->Properties()->SetStaticValue("rightHandle", ledra::PropertyValue(Vector2{10, 0}));
        SelectPoints({1});
        const auto point = control->PointControls()[1].lock();
        ASSERT_TRUE(point && point->LeftHandle());
        const auto handle = point->LeftHandle();
        emit handle->BeginEditing();
        // The left handle's end moves from (5, 10) to (10, 5): the handle becomes (0, -5).
        emit handle->PositionOnLayerWasChanged(L(5, 10), L(10, 5), false);
        emit handle->EndEditing();
        // The new end minus the point: (10, 5) - (10, 10) = (0, -5). When locked, the right handle
        // must point the other way with its length of 10, which gives (0, 10).
        EXPECT_EQ(HandleOf(1, "leftHandle"), (Vector2{0, -5})) << locked;
        if (locked)
            EXPECT_EQ(HandleOf(1, "rightHandle"), (Vector2{0, 10})) << "opposite, its own length";
        else
            EXPECT_EQ(HandleOf(1, "rightHandle"), (Vector2{10, 0})) << "unlocked: alone";
        ASSERT_EQ(Stack()->count(), 1) << locked;
        EXPECT_TRUE(Stack()->text(0).contains("Handle(s)"));
    }
}

TEST_F(MaskControlTest, BoxHandleModifiers)
{
    // Points at the corners of (-20, -10)-(20, 10); the box without its margin (none drawn yet).
    const int none = 0, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier, alt = Qt::AltModifier;
    // Corners 2 and 0 lie across from each other, so the two results together show both the factor
    // and the point that stayed fixed.
    struct Row {
        const char* what;
        int location;
        int modifiers;
        Point2 press, move;
        Point2 corner2; // where the point at (20, 10) goes
        Point2 corner0; // and the point at (-20, -10)
    };
    // From the centre (0, 0), a press at (20, 10) moved to (40, 20) doubles everything. With
    // Control the corner (-20, -10) stays: (40, 20) becomes (80, 40), again a factor of 2, so
    // corner 2 lands at (60, 30). In the row near the centre, y would scale by 8 / 0.5 = 16, so
    // that axis is left alone. In the quarter turn (20, 0) goes to (0, 20), which takes (20, 10)
    // to (-10, 20).
    const Row rows[] = {
        {"uniform from the centre", 2, none, {20, 10}, {40, 20}, {40, 20}, {-40, -20}},
        {"free from the centre", 2, shift, {20, 10}, {40, 10}, {40, 10}, {-40, -10}},
        {"Shift within 1 unit of the centre leaves that axis", 2, shift, {20, 0.5f}, {40, 8}, {40, 10}, {-40, -10}},
        {"uniform from the opposite corner", 2, ctrl, {20, 10}, {60, 30}, {60, 30}, {-20, -10}},
        {"free from the opposite corner", 2, ctrl | shift, {20, 10}, {60, 10}, {60, 10}, {-20, -10}},
        {"an edge scales one axis", 5, none, {0, 10}, {0, 20}, {20, 20}, {-20, -20}},
        {"an edge from the opposite edge, by its location", 5, ctrl | shift, {0, 10}, {7, 30}, {20, 30}, {-20, -10}},
        {"a quarter turn about the centre", 2, alt, {20, 0}, {0, 20}, {-10, 20}, {10, -20}},
        {"Alt from the centre rotates nothing", 2, alt, {0, 0}, {0, 20}, {20, 10}, {-20, -10}},
        {"an unlisted combination does nothing", 2, alt | shift, {20, 10}, {40, 20}, {20, 10}, {-20, -10}},
    };
    for (const Row& row : rows) {
        Build({{-20, -10}, {20, -10}, {20, 10}, {-20, 10}});
        P(2)->SetLinear(false);
        P(2)->Properties()->SetStaticValue("rightHandle", ledra::PropertyValue(Vector2{4, 2}));
        SelectPoints({0, 1, 2, 3});
        // No paint comes before this, so the box has no margin and the corner handle stands
        // exactly at (20, 10), as the rows assume.
        control->BeginEdit();
        control->OnBoundingBoxHandleMoved(row.location, row.press, row.move, Qt::KeyboardModifiers(row.modifiers));
        EXPECT_NEAR(Position(2).x, row.corner2.x, 1e-3f) << row.what;
        EXPECT_NEAR(Position(2).y, row.corner2.y, 1e-3f) << row.what;
        EXPECT_NEAR(Position(0).x, row.corner0.x, 1e-3f) << row.what;
        EXPECT_NEAR(Position(0).y, row.corner0.y, 1e-3f) << row.what;
        control->EndEdit();
        // Rows that change nothing may leave the stack empty. When there is an entry, the four
        // moved points must share it.
        if (Stack()->count() == 0)
            continue;
        ASSERT_EQ(Stack()->count(), 1) << row.what;
    }
    // The handles scale with the points; the labels name each key.
    Build({{-20, -10}, {20, -10}, {20, 10}, {-20, 10}});
    P(2)->SetLinear(false);
    P(2)->Properties()->SetStaticValue("rightHandle", ledra::PropertyValue(Vector2{4, 2}));
    P(2)->Properties()->SetStaticValue("leftHandle", ledra::PropertyValue(Vector2{-2, 0}));
    // Two opposite corners are enough to span the same box as all four points, so the centre is
    // still (0, 0). The reversed order of the indices makes no difference to the bounds.
    SelectPoints({2, 0});
    control->BeginEdit();
    control->OnBoundingBoxHandleMoved(2, L(20, 10), L(40, 20), Qt::NoModifier);
    control->EndEdit();
    // Handles are vectors, so they take the factor 2 without any shift: (4, 2) becomes (8, 4) and
    // (-2, 0) becomes (-4, 0).
    EXPECT_EQ(HandleOf(2, "rightHandle"), (Vector2{8, 4}));
    EXPECT_EQ(HandleOf(2, "leftHandle"), (Vector2{-4, 0}));
    ASSERT_EQ(Stack()->count(), 1);
    // One undo brings back the position and the handle together.
    Stack()->undo();
    EXPECT_EQ(Position(2), (Point2{20, 10}));
    EXPECT_EQ(HandleOf(2, "rightHandle"), (Vector2{4, 2}));
}

TEST_F(MaskControlTest, ABoxWithoutCornersIgnoresHandleMoves)
{
    Build({{-20, -10}, {20, -10}});
    SelectPoints({0});
    control->BeginEdit();
    // With one selected point there is no centre and no opposite corner to scale from, so the move
    // must be ignored, and EndEdit must not leave an empty undo step behind.
    control->OnBoundingBoxHandleMoved(2, L(20, 10), L(40, 20), Qt::NoModifier);
    control->EndEdit();
    EXPECT_EQ(Position(0), (Point2{-20, -10}));
    EXPECT_EQ(Stack()->count(), 0);
}

} // namespace
