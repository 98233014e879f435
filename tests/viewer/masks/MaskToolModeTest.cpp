// The freehand mask tool in a real composition view under Xvfb, driven by mouse events: the first
// click makes the mask and its point as one undo step, later clicks append after the selected
// end or go before a selected first point, and only mode 1009 closes a path of three or more
// points on a click of its other end.

#include "../ViewFixture.h"

#include "common/CommandProcessor.h"
#include "common/SelectionChangedMsg.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/masks/MaskHandleControl.h"
#include "viewer/masks/MaskPointControl.h"
#include "viewer/tools/MaskToolMode.h"

#include <QApplication>
#include <QMouseEvent>
#include <QUndoStack>

using namespace kesp::ui::viewer;
namespace ledra = kesp::ledra;
using Point2 = qvtl::matl::QvPoint2_32f;
using Vector2 = qvtl::matl::QvVector2_32f;

namespace {

// Drives the tool with mouse events sent to the live view, then reads the result from the layer's
// first mask, the undo stack and the model's selection. Tests give canvas coordinates, and Send
// turns them into widget pixels. Start has to run first, because Tool, Send and the click helpers
// need a shown panel. The kx, ky, ox and oy fields stay an identity mapping until ClickTriangle
// measures them, and CanvasOf depends on them.
class MaskToolModeTest : public zdtest::ViewFixture {
protected:
    // A failed ASSERT returns from this helper but not from its caller, so tests wrap the call in
    // ASSERT_NO_FATAL_FAILURE. The final cast check means that Tool() is not null once Start has
    // succeeded.
    void Start(int mode)
    {
        ASSERT_NO_FATAL_FAILURE(ShowPanel());
        SelectLayers({layer});
        view->SetToolMode(mode, true);
        ASSERT_TRUE(dynamic_cast<MaskToolMode*>(view->CurrentToolMode().get()));
    }

    QUndoStack* Stack() const { return document->CommandProcessor().UndoStack(); }

    // Looked up afresh on each call and null when another kind of tool is current. The view keeps
    // ownership, so don't hold the pointer across a new Start.
    MaskToolMode* Tool() const { return dynamic_cast<MaskToolMode*>(view->CurrentToolMode().get()); }

    /// The tool reads this clock for its press timing.
    void HoldClock()
    {
        // The lambda reads the fixture's clock at each call, so adding to now lengthens a held
        // press without sleeping. The clock is set on the current tool object, so it has to be set
        // again after a Start that builds a new panel.
        Tool()->SetClock([this] { return now; });
    }

    void Send(QEvent::Type type, double x, double y, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Rounding to a whole pixel shifts a point by up to half a pixel, which is one canvas unit
        // at two units per pixel. Position checks therefore allow a tolerance instead of comparing
        // with the requested coordinates exactly.
        const QPoint at = WidgetPointOf(x, y).toPoint();
        QMouseEvent event(type, QPointF(at), QPointF(view->mapToGlobal(at)), button, buttons, modifiers);
        QApplication::sendEvent(view, &event);
        // sendEvent runs the handlers at once; this delivers what they queued, so the caller can
        // check the outcome straight after.
        QCoreApplication::processEvents();
    }
    void Press(double x, double y, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Send(QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton, modifiers);
    }
    void MoveTo(double x, double y, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // A move has no button of its own, but the left button is still reported as held, which
        // makes it a drag and not a hover.
        Send(QEvent::MouseMove, x, y, Qt::NoButton, Qt::LeftButton, modifiers);
    }
    void Release(double x, double y, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Qt reports the buttons held after the event, so a release names the left button as its
        // cause and lists none as down.
        Send(QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton, modifiers);
    }
    /// A click at the canvas point (x, y), as the window system sends it.
    void Click(double x, double y)
    {
        Press(x, y);
        Release(x, y);
    }
    void DoubleClick(double x, double y)
    {
        Press(x, y);
        Release(x, y);
        // Qt sends the double-click event in place of the second press, so the tool has already
        // handled one full ordinary click when it arrives.
        Send(QEvent::MouseButtonDblClick, x, y, Qt::LeftButton, Qt::LeftButton);
        Release(x, y);
    }

    std::shared_ptr<ledra::PathPoint> PointAt(std::size_t index) const
    {
        return layer->Masks()[0]->Path()->Points()[index];
    }
    Vector2 HandleOf(std::size_t index, const char* key) const
    {
        // boost::get throws if the property holds another type, so the key has to name a vector
        // property such as "leftHandle" or "rightHandle".
        return boost::get<Vector2>(PointAt(index)->Properties()->StaticValue(key));
    }

    /// Three corner points clicked at canvas (-60, 30), (60, 30) and (0, -30); from where they
    /// landed, the mapping from mask positions back to canvas points.
    void ClickTriangle()
    {
        Click(-60, 30);
        Click(60, 30);
        Click(0, -30);
        ASSERT_EQ(layer->Masks().size(), 1u);
        ASSERT_EQ(layer->Masks()[0]->Path()->Points().Count(), 3u);
        const Point2 a = PositionOf(0), b = PositionOf(1), c = PositionOf(2);
        // Points 0 and 1 were clicked 120 canvas units apart in x, and points 0 and 2 are -60
        // apart in y, which gives one scale per axis. The offsets are the mask position of canvas
        // (0, 0). With a.x = 100 and b.x = 220, kx is 1 and ox is 160, so CanvasOf maps mask x 160
        // back to 0. This holds for scaling and shifting, not for a rotated layer.
        kx = (b.x - a.x) / 120.0;
        ky = (c.y - a.y) / -60.0;
        ox = a.x + 60.0 * kx;
        oy = a.y - 30.0 * ky;
    }
    /// The triangle closed by a click on its first point in mode 1009, its middle point selected.
    void CloseTriangle()
    {
        ASSERT_NO_FATAL_FAILURE(Start(1009));
        ASSERT_NO_FATAL_FAILURE(ClickTriangle());
        Click(-60, 30);
        ASSERT_TRUE(layer->Masks()[0]->Path()->IsClosed());
        // The middle point is neither end of the path, so the tests that follow start with a
        // selected point that is not the first or last.
        SelectPoint(1);
    }
    // Inverse of the mapping measured in ClickTriangle, so it gives real canvas points only after
    // that has run.
    QPointF CanvasOf(const Point2& mask) const { return {(mask.x - ox) / kx, (mask.y - oy) / ky}; }

    Point2 PositionOf(std::size_t index) const
    {
        return boost::get<Point2>(layer->Masks()[0]->Path()->Points()[index]->Properties()->StaticValue("position"));
    }

    void SelectPoint(std::size_t index)
    {
        const auto& mask = layer->Masks()[0];
        QHash<int, QList<qvtl::QvID>> selection;
        // The message carries the whole selection, so the owning mask is listed under 1600 next to
        // its point under 1602; with the point alone the mask would not count as selected.
        selection[1600] << mask->ID();
        selection[1602] << mask->Path()->Points()[index]->ID();
        kesp::ui::common::SelectionChangedMsg message(selection, 1000, qvtl::QvID::Null(), 0, 2);
        model->Notify(message);
        QCoreApplication::processEvents();
    }

    // Milliseconds returned by the clock that HoldClock installs. It is never reset between the
    // cases of a loop; only the difference since the press matters.
    qint64 now = 1000;
    double kx = 1, ky = 1, ox = 0, oy = 0;
};

// Point of a cubic Bezier curve at u from 0 to 1, with p1 and p2 as absolute control points. At u
// = 0.5 the weights are 1/8, 3/8, 3/8 and 1/8. The sum is done in double and narrowed to float at
// the end.
Point2 Cubic(const Point2& p0, const Point2& p1, const Point2& p2, const Point2& p3, double u)
{
    const double v = 1.0 - u;
    const double w0 = v * v * v, w1 = 3 * v * v * u, w2 = 3 * v * u * u, w3 = u * u * u;
    return {float(w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x), float(w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y)};
}

// Handles are stored as offsets from their point, while Cubic wants absolute positions; this
// converts one to the other.
Point2 Plus(const Point2& p, const Vector2& v) { return {p.x + v.x, p.y + v.y}; }

} // namespace

TEST_F(MaskToolModeTest, TheFirstClickMakesMaskAndPointAsOneStep)
{
    ASSERT_NO_FATAL_FAILURE(Start(1009));
    // The count before the click is also the zero-based index of the next step, which is why
    // text(entries) below names the new one.
    const int entries = Stack()->count();
    Click(-40, 20);
    ASSERT_EQ(layer->Masks().size(), 1u);
    const auto mask = layer->Masks()[0];
    ASSERT_EQ(mask->Path()->Points().Count(), 1u);
    EXPECT_FALSE(mask->Path()->IsClosed());
    EXPECT_TRUE(mask->Path()->Points()[0]->IsLinear()) << "a click leaves a corner point";
    ASSERT_EQ(Stack()->count(), entries + 1);
    EXPECT_EQ(Stack()->text(entries), QStringLiteral("Add Mask Point"));
    EXPECT_EQ(model->Selection().value(1602), QList<qvtl::QvID>{mask->Path()->Points()[0]->ID()});
    EXPECT_EQ(model->Selection().value(1600), QList<qvtl::QvID>{mask->ID()});

    Stack()->undo();
    EXPECT_TRUE(layer->Masks().empty()) << "undo takes the point and the mask";
}

TEST_F(MaskToolModeTest, PointsGoAfterTheSelectedEndOrBeforeASelectedFirstPoint)
{
    ASSERT_NO_FATAL_FAILURE(Start(1009));
    Click(-40, 20);
    Click(40, 20);
    ASSERT_EQ(layer->Masks().size(), 1u) << "later clicks add to the current mask";
    ASSERT_EQ(layer->Masks()[0]->Path()->Points().Count(), 2u);
    // Both positions are copied before the next click, since an insertion at the front shifts the
    // indices.
    const Point2 first = PositionOf(0), second = PositionOf(1);
    EXPECT_LT(first.x, second.x) << "appended after the selected last point";
    // Clicks land on whole view pixels, two canvas units apart at this zoom.
    EXPECT_NEAR(second.x - first.x, 80.0f, 4.5f);

    SelectPoint(0);
    Click(0, -30);
    ASSERT_EQ(layer->Masks()[0]->Path()->Points().Count(), 3u);
    // The old first point now answers to index 1. The click at x = 0 lies 40 units right of the
    // one at -40, so the new point at index 0 is expected at first.x + 40.
    EXPECT_NEAR(PositionOf(1).x, first.x, 1e-3f) << "the new point went before the first";
    EXPECT_NEAR(PositionOf(0).x, first.x + 40.0f, 4.5f);
}

TEST_F(MaskToolModeTest, OnlyModeFreehandMaskClosesAPathOfThreeOrMorePoints)
{
    struct Case {
        const char* what;
        int mode;
        int points;
        bool closes;
    };
    const Case cases[] = {
        {"mask tool, three points", 1009, 3, true},
        {"mask tool, two points", 1009, 2, false},
        {"path tool, three points", 1010, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(Start(c.mode));
        const double xs[] = {-60, 60, 0};
        const double ys[] = {30, 30, -30};
        for (int i = 0; i < c.points; ++i)
            Click(xs[i], ys[i]);
        ASSERT_EQ(layer->Masks().size(), 1u);
        const auto mask = layer->Masks()[0];
        ASSERT_EQ(mask->Path()->Points().Count(), std::size_t(c.points));
        const int entries = Stack()->count();
        // Repeats the first click's coordinates while the last added point is the selected end, so
        // the click lands on the other end of the path.
        Click(xs[0], ys[0]);
        EXPECT_EQ(mask->Path()->IsClosed(), c.closes);
        if (c.closes) {
            EXPECT_EQ(Stack()->count(), entries + 1);
            EXPECT_EQ(Stack()->text(entries), QStringLiteral("Set Path Closed"));
            EXPECT_EQ(mask->Path()->Points().Count(), std::size_t(c.points));
        }
        // The next case starts from a plane without masks.
        while (Stack()->canUndo())
            Stack()->undo();
        // All cases share one layer, so a mask left over here would make the next case add to it
        // instead of starting a new one.
        ASSERT_TRUE(layer->Masks().empty());
        // Start shows a panel again for the next case. Clearing the pointer after the delete keeps
        // the fixture from using or deleting the old panel a second time.
        delete panel;
        panel = nullptr;
    }
}

TEST_F(MaskToolModeTest, AHeldPressPullsTheNewPointsHandleOrMovesAShiftCornerPoint)
{
    struct Case {
        const char* what;
        qint64 hold;
        double dx;
        Qt::KeyboardModifiers modifiers;
        bool linear;
        bool handlePulled;
        bool pointMoved;
    };
    // At this zoom a view pixel is two canvas units: dx 30 is 15 pixels, 50 is 25.
    const Case cases[] = {
        {"held 100 ms, dragged far: nothing moves", 100, 120, Qt::NoModifier, false, false, false},
        {"held, dragged 15 pixels: a corner point", 250, 30, Qt::NoModifier, true, false, false},
        {"held, dragged 25 pixels: the right handle follows", 250, 50, Qt::NoModifier, false, true, false},
        {"Shift, held, dragged 25 pixels: the corner point moves", 250, 50, Qt::ShiftModifier, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(Start(1009));
        HoldClock();
        Press(-40, 20, c.modifiers);
        ASSERT_EQ(layer->Masks().size(), 1u);
        // Read before any movement, as the reference for whether the drag moved the point itself.
        const Point2 pressed = PositionOf(0);
        // The clock moves on before the first move event, so the tool sees the full hold time as
        // soon as dragging begins. The 100 ms case stays too short to drag even at 120 units,
        // while 250 ms is long enough.
        now += c.hold;
        MoveTo(-40 + c.dx / 2, 20, c.modifiers);
        MoveTo(-40 + c.dx, 20, c.modifiers);
        // Checked while the button is still down, because it concerns the control being dragged:
        // its right handle must keep the left one at equal length.
        if (c.handlePulled) {
            const auto controls = Tool()->Manager()->MaskPointControlsFor(PointAt(0)->ID());
            ASSERT_EQ(controls.size(), 1u);
            const auto* control = dynamic_cast<MaskPointControl*>(controls.front().get());
            ASSERT_TRUE(control && control->RightHandle());
            EXPECT_TRUE(control->RightHandle()->LocksLengths());
        }
        Release(-40 + c.dx, 20, c.modifiers);
        const auto point = PointAt(0);
        // The short hold ends with a point that is not linear although both its handles are zero,
        // so the linear flag and the handle lengths are checked separately.
        EXPECT_EQ(point->IsLinear(), c.linear);
        const Vector2 right = HandleOf(0, "rightHandle"), left = HandleOf(0, "leftHandle");
        if (c.handlePulled) {
            // The expected handle is the drag distance from the point, here 50 units, with kx
            // still 1 because this test never calls ClickTriangle.
            EXPECT_NEAR(right.x, c.dx * kx, 4.5);
            EXPECT_NEAR(right.y, 0.0f, 4.5f);
            EXPECT_NEAR(left.x, -right.x, 1e-3f) << "the left handle stays opposite at the same length";
            EXPECT_NEAR(left.y, -right.y, 1e-3f);
        } else {
            EXPECT_EQ(right, (Vector2{0, 0}));
            EXPECT_EQ(left, (Vector2{0, 0}));
        }
        if (c.pointMoved)
            EXPECT_NEAR(PositionOf(0).x - pressed.x, c.dx * kx, 4.5);
        else
            EXPECT_EQ(PositionOf(0), pressed);
        while (Stack()->canUndo())
            Stack()->undo();
        delete panel;
        panel = nullptr;
    }
}

TEST_F(MaskToolModeTest, APressOnASegmentInsertsAPointThatKeepsTheCurve)
{
    ASSERT_NO_FATAL_FAILURE(Start(1010));
    ASSERT_NO_FATAL_FAILURE(ClickTriangle());
    const auto mask = layer->Masks()[0];
    const Point2 a = PositionOf(0), b = PositionOf(1);

    // A straight segment: the point lands on the line after its start, one step.
    int entries = Stack()->count();
    // Halfway along the segment from (-60, 30) to (60, 30). Both ends were clicked on the same
    // pixel row, so the y check can be tight while x keeps the pixel tolerance.
    Click(0, 30);
    ASSERT_EQ(mask->Path()->Points().Count(), 4u);
    ASSERT_EQ(Stack()->count(), entries + 1);
    EXPECT_EQ(Stack()->text(entries), QStringLiteral("Add Bezier Point"));
    EXPECT_NEAR(PositionOf(1).x, (a.x + b.x) / 2, 4.5f);
    EXPECT_NEAR(PositionOf(1).y, a.y, 1e-3f) << "on the line";
    EXPECT_EQ(model->Selection().value(1602), QList<qvtl::QvID>{PointAt(1)->ID()});
    Stack()->undo();
    ASSERT_EQ(mask->Path()->Points().Count(), 3u);

    // A curved segment: the halves draw the old curve, the neighbours' handles scaled.
    const Vector2 out{0, 40}, in{0, 40};
    // The handles are written straight to the properties, after the undo above, so the single undo
    // at the end of the test must come back to exactly these values.
    for (auto [index, key, value] : {std::tuple{0u, "rightHandle", out}, std::tuple{1u, "leftHandle", in}}) {
        PointAt(index)->SetLinear(false);
        PointAt(index)->Properties()->SetStaticValue(key, ledra::PropertyValue(value));
    }
    Frame();
    // The two control points weigh 3/8 each at the middle, so handles of 40 lift the curve by 0.75
    // * 40 = 30 units above the straight line between a and b.
    const Point2 onCurve = Cubic(a, Plus(a, out), Plus(b, in), b, 0.5);
    const QPointF at = CanvasOf(onCurve);
    // index() and not count(): the step undone above is still counted until the next push discards
    // it, so count() would not grow with this click.
    entries = Stack()->index();
    Click(at.x(), at.y());
    ASSERT_EQ(mask->Path()->Points().Count(), 4u);
    ASSERT_EQ(Stack()->index(), entries + 1);
    EXPECT_EQ(Stack()->text(entries), QStringLiteral("Add Bezier Point"));
    const Vector2 scaled = HandleOf(0, "rightHandle");
    // Splitting a cubic at t shortens the start handle to t times its length and the end handle to
    // 1 - t times. At t = 0.5 both go from 40 to 20. The real t is read back from the result,
    // since pixel rounding moves the click a little off the middle.
    const double t = scaled.y / out.y;
    EXPECT_GT(t, 0.3);
    EXPECT_LT(t, 0.7);
    EXPECT_NEAR(HandleOf(2, "leftHandle").y, (1 - t) * in.y, 1e-3);
    const Point2 n = PositionOf(1);
    // Compares both halves with the old curve at 21 places. Parameter u of the left half is u * t
    // on the old curve, and u of the right half is t + u * (1 - t); with t = 0.5 and u = 0.5 those
    // are 0.25 and 0.75.
    for (int i = 0; i <= 20; ++i) {
        const double u = i / 20.0;
        const Point2 left = Cubic(a, Plus(a, scaled), Plus(n, HandleOf(1, "leftHandle")), n, u);
        const Point2 expectedLeft = Cubic(a, Plus(a, out), Plus(b, in), b, u * t);
        EXPECT_NEAR(left.x, expectedLeft.x, 1e-3);
        EXPECT_NEAR(left.y, expectedLeft.y, 1e-3);
        const Point2 right = Cubic(n, Plus(n, HandleOf(1, "rightHandle")), Plus(b, HandleOf(2, "leftHandle")), b, u);
        const Point2 expectedRight = Cubic(a, Plus(a, out), Plus(b, in), b, t + u * (1 - t));
        EXPECT_NEAR(right.x, expectedRight.x, 1e-3);
        EXPECT_NEAR(right.y, expectedRight.y, 1e-3);
    }
    EXPECT_FALSE(PointAt(1)->IsLinear()) << "a click without moving keeps the split handles";
    Stack()->undo();
    EXPECT_EQ(mask->Path()->Points().Count(), 3u);
    // One undo has to restore the neighbour's shortened handle as well as remove the point.
    EXPECT_EQ(HandleOf(0, "rightHandle"), out);
}

TEST_F(MaskToolModeTest, AShiftPressOnACurvedSegmentPullsTheLockedPointsHandle)
{
    ASSERT_NO_FATAL_FAILURE(Start(1010));
    ASSERT_NO_FATAL_FAILURE(ClickTriangle());
    const Point2 a = PositionOf(0), b = PositionOf(1);
    const Vector2 out{0, 40}, in{0, 40};
    PointAt(0)->SetLinear(false);
    PointAt(0)->Properties()->SetStaticValue("rightHandle", ledra::PropertyValue(out));
    PointAt(1)->SetLinear(false);
    PointAt(1)->Properties()->SetStaticValue("leftHandle", ledra::PropertyValue(in));
    Frame();
    HoldClock();
    const QPointF at = CanvasOf(Cubic(a, Plus(a, out), Plus(b, in), b, 0.5));
    const int entries = Stack()->count();
    Press(at.x(), at.y(), Qt::ShiftModifier);
    ASSERT_EQ(layer->Masks()[0]->Path()->Points().Count(), 4u);
    // Shift makes the inserted point locked yet still curved, unlike the Shift press that starts a
    // new point, which leaves a corner.
    EXPECT_TRUE(PointAt(1)->IsLocked());
    EXPECT_FALSE(PointAt(1)->IsLinear());
    now += 250;
    MoveTo(at.x() + 20, at.y(), Qt::ShiftModifier);
    MoveTo(at.x() + 50, at.y(), Qt::ShiftModifier);
    Release(at.x() + 50, at.y(), Qt::ShiftModifier);
    // A lower bound, because the number of handle steps recorded during the drag is not fixed
    // here; only the order of the first three is checked.
    ASSERT_GE(Stack()->count(), entries + 3);
    EXPECT_EQ(Stack()->text(entries), QStringLiteral("Add Bezier Point"));
    EXPECT_EQ(Stack()->text(entries + 1), QStringLiteral("Set Path Point leftHandle"));
    EXPECT_EQ(Stack()->text(entries + 2), QStringLiteral("Set Path Point rightHandle"));
    // The handle is pulled out from the point to the pointer, the left one opposite.
    const Vector2 right = HandleOf(1, "rightHandle");
    // Measured from the point to the pointer, so the handle length left by the split is replaced
    // and not added to. kx turns the 50 canvas units into mask units.
    EXPECT_NEAR(right.x, 50 * kx, 4.5);
    EXPECT_NEAR(right.y, 0.0f, 4.5f);
    EXPECT_NEAR(HandleOf(1, "leftHandle").x, -right.x, 1e-3f);
}

TEST_F(MaskToolModeTest, TheClosingSegmentInsertsAfterTheLastPoint)
{
    ASSERT_NO_FATAL_FAILURE(Start(1009));
    ASSERT_NO_FATAL_FAILURE(ClickTriangle());
    Click(-60, 30);
    const auto mask = layer->Masks()[0];
    ASSERT_TRUE(mask->Path()->IsClosed());
    // Kept as shared pointers so that identity can be compared after the insertion; positions
    // alone would not show that the existing points kept their indices.
    const auto first = PointAt(0), last = PointAt(2);
    const Point2 a = PositionOf(0), c = PositionOf(2);
    // The middle between the last point at (0, -30) and the first at (-60, 30), a segment that
    // exists only because the path is closed.
    Click(-30, 0);
    ASSERT_EQ(mask->Path()->Points().Count(), 4u);
    EXPECT_EQ(PointAt(0), first);
    EXPECT_EQ(PointAt(2), last);
    EXPECT_NEAR(PositionOf(3).x, (a.x + c.x) / 2, 4.5f) << "the new point is the last, on the closing segment";
    EXPECT_NEAR(PositionOf(3).y, (a.y + c.y) / 2, 4.5f);
}

TEST_F(MaskToolModeTest, ABandBesideAClosedMaskSelectsThePointsInsideItOnEveryMove)
{
    ASSERT_NO_FATAL_FAILURE(CloseTriangle());
    const auto mask = layer->Masks()[0];

    // A click beside the closed mask lets the points go; the mask stays selected.
    Click(-150, 100);
    EXPECT_FALSE(model->Selection().contains(1602));
    EXPECT_EQ(model->Selection().value(1600), QList<qvtl::QvID>{mask->ID()}) << "the mask stays selected";
    Press(-150, 100);
    MoveTo(0, 0);
    // The band now spans the whole triangle, from (-150, 100) to (150, -100).
    MoveTo(150, -100);
    EXPECT_TRUE(Tool()->AcceptsRubberBand());
    EXPECT_EQ(model->Selection().value(1602).size(), 3);
    // The band shrinks to x from -150 to -20 and y from 0 to 100. Of the three points only (-60,
    // 30) lies inside; (60, 30) is too far right and (0, -30) is below.
    MoveTo(-20, 0);
    EXPECT_EQ(model->Selection().value(1602), QList<qvtl::QvID>{PointAt(0)->ID()}) << "moving back shrinks it";
    Release(-20, 0);
    EXPECT_EQ(mask->Path()->Points().Count(), 3u) << "a band adds no point";
    EXPECT_EQ(model->Selection().value(1600), QList<qvtl::QvID>{mask->ID()});
}

TEST_F(MaskToolModeTest, DoubleClicksSelectAllPointsOrTheOwningLayer)
{
    ASSERT_NO_FATAL_FAILURE(CloseTriangle());
    const auto mask = layer->Masks()[0];

    DoubleClick(60, 30);
    EXPECT_EQ(model->Selection().value(1600), QList<qvtl::QvID>{mask->ID()});
    // The list is compared in path order, so the order of the IDs matters as well as their number.
    EXPECT_EQ(model->Selection().value(1602),
              (QList<qvtl::QvID>{PointAt(0)->ID(), PointAt(1)->ID(), PointAt(2)->ID()}));
    EXPECT_EQ(mask->Path()->Points().Count(), 3u);

    DoubleClick(-200, 150);
    const QHash<int, QList<qvtl::QvID>> expected{{1500, {layer->ID()}}};
    // Comparing the whole selection also proves that the mask and point entries are gone.
    EXPECT_EQ(model->Selection(), expected);
    EXPECT_EQ(mask->Path()->Points().Count(), 3u);
}

TEST_F(MaskToolModeTest, APointAddedToAnAnimatedPathGetsEveryKeyFrameOfThePath)
{
    ASSERT_NO_FATAL_FAILURE(Start(1009));
    Click(-40, 20);
    ASSERT_EQ(layer->Masks().size(), 1u);
    const auto mask = layer->Masks()[0];
    auto& path = mask->Properties()->KeyFrames("motionPath");
    const auto shape = mask->Properties()->StaticValue("motionPath");
    // Two keys with the same shape make the path animated without changing how it looks, so the
    // expected positions do not depend on time.
    path.Set(0, shape);
    path.Set(50, shape);
    // Frame 20 lies between the keys, so a point keyed just at the playhead would fail the check
    // for keys at 0 and 50.
    model->SetPlayheadFrame(20, false);
    QCoreApplication::processEvents();
    Click(40, 20);
    ASSERT_EQ(mask->Path()->Points().Count(), 2u);
    const auto point = PointAt(1);
    const Point2 at = PositionOf(1);
    for (const char* key : {"position", "leftHandle", "rightHandle"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(point->Properties()->KeyFrames(key).Locations(), (std::vector<int>{0, 50}));
    }
    for (int time : {0, 50}) {
        // Every key must hold the value the point was created with, otherwise the new point would
        // drift between frames.
        EXPECT_EQ(boost::get<Point2>(point->Properties()->ValueAtTime("position", false, time)), at);
        EXPECT_EQ(boost::get<Vector2>(point->Properties()->ValueAtTime("rightHandle", false, time)), (Vector2{0, 0}));
    }
    EXPECT_TRUE(PointAt(0)->Properties()->IsStatic("position")) << "points already there are left alone";
}
