// The point and tangent handle controls of a mask on a real composition model: pictures drawn in
// the painter pass, hits where they were drawn, the click selection rules and the drag signals.

#include "../ControlFixture.h"

#include "commands/SetFieldCmd.h"
#include "common/CommandProcessor.h"
#include "common/FieldChangeMsg.h"
#include "common/SelectionChangedMsg.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/masks/MaskBezierControl.h"
#include "viewer/masks/MaskHandleControl.h"
#include "viewer/masks/MaskPointControl.h"
#include "viewer/masks/MaskPointControlMenu.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cmath>

using namespace kesp::ui::viewer;
namespace ledra = kesp::ledra;
using Point2 = qvtl::matl::QvPoint<2, float>;
using Point3 = qvtl::matl::QvPoint<3, float>;
using Vector2 = qvtl::matl::QvVector<2, float>;
using Selection = QHash<int, QList<qvtl::QvID>>;

// Lets a QVariant hold the point type, which reading the arguments recorded by QSignalSpy needs.
// It specialises a Qt template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(qvtl::matl::QvPoint2_32f)

namespace {

// Build makes one mask with a row of points and registers a control for each. Tests then call the
// controls directly with mouse states, or paint them into an image and ask for hits. Select
// changes the model only; where a test depends on a control's own selected state or its handles,
// it calls updateSelection afterwards.
class MaskPointControlTest : public zdtest::ControlFixture {
protected:
    void Build(int points, double ratio = 1.0)
    {
        BuildLayers(1, ratio);
        mask = MaskOf(layers[0], points);
        for (int i = 0; i < points; ++i) {
            auto p = mask->Path()->Points()[static_cast<std::size_t>(i)];
            p->Properties()->SetStaticValue("position", ledra::PropertyValue(Point2{i * 100.0f - 100.0f, 0.0f}));
        }
        model->Reset();
        for (int i = 0; i < points; ++i) {
            auto control = std::make_shared<MaskPointControl>(ObjectOf(layers[0]), manager, mask, Point(i));
            manager->Register(control);
            controls.push_back(control);
        }
    }
    // Looked up in the path at each call, so it needs a live mask and an index within the path.
    std::shared_ptr<ledra::PathPoint> Point(int i) const { return mask->Path()->Points()[static_cast<std::size_t>(i)]; }
    // Writes straight to the point: no undo step is pushed and no control is told. A test that
    // needs the handles shown calls updateSelection afterwards.
    void MakeCurve(int i, Vector2 left, Vector2 right, bool locked)
    {
        Point(i)->SetLinear(false);
        Point(i)->SetLocked(locked);
        Point(i)->Properties()->SetStaticValue("leftHandle", ledra::PropertyValue(left));
        Point(i)->Properties()->SetStaticValue("rightHandle", ledra::PropertyValue(right));
    }
    void Select(const Selection& selection)
    {
        kesp::ui::common::SelectionChangedMsg message(selection, 1000, qvtl::QvID::Null(), 0, 2);
        model->Notify(message);
    }
    /// Runs a painter pass over every point control and its children.
    QImage Paint()
    {
        // The image has the widget's size, so view positions from ViewOf can be used as pixel
        // positions in it.
        QImage image(proxy->WidgetWidth(), proxy->WidgetHeight(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        for (const auto& control : controls) {
            control->paintOverlay(painter, nullptr, control->ViewProjectionMatrix(false));
            for (const auto& child : control->Children())
                child->paintOverlay(painter, nullptr, child->ViewProjectionMatrix(false));
        }
        return image;
    }
    /// The device view point of a mask point.
    QPointF ViewOf(Point2 p)
    {
        const auto m = MaskBezierControl::MaskToWorld(*controls[0]->Animation(), *mask, 0, true);
        return controls[0]->ObjectToView(m.TransformPoint(Point3{p.x, p.y, 0.0f}));
    }
    QUndoStack* Stack() { return document->CommandProcessor().UndoStack(); }
    static kesp::ui::viewer::MouseState With(int x, int y, int modifiers)
    {
        auto state = At(x, y);
        state.modifiers = modifiers;
        return state;
    }

    std::shared_ptr<ledra::Mask> mask;
    // The control at index i belongs to Point(i); tests rely on the two orders matching.
    std::vector<std::shared_ptr<MaskPointControl>> controls;
};

TEST_F(MaskPointControlTest, RegistersAsAPathPointForTheMarquee)
{
    Build(2);
    const auto& c = controls[0];
    // The same number keys the points in the model's selection, so what the marquee picks up lands
    // in the entry the click rules use.
    EXPECT_EQ(c->ObjectKind(), 1602);
    EXPECT_EQ(c->ControlType(), 1032);
    EXPECT_EQ(c->Priority(), 303);
    EXPECT_EQ(c->ObjectId(), Point(0)->ID());
    EXPECT_TRUE(c->MarqueeSelectable());
    EXPECT_EQ(c->ExistViews(), (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(c->LeftHandle()->ControlType(), 1033);
    EXPECT_EQ(c->LeftHandle()->Priority(), 201);
    EXPECT_EQ(c->LeftHandle()->Key(), std::string("leftHandle"));
    EXPECT_EQ(c->RightHandle()->Key(), std::string("rightHandle"));
    // True although nothing has been selected: a handle does not depend on the selection for this.
    EXPECT_TRUE(c->LeftHandle()->isSelected());
    EXPECT_EQ(c->contextMenu(), c->contextMenu()) << "one menu, made on first use";
    EXPECT_NE(dynamic_cast<MaskPointControlMenu*>(c->contextMenu()), nullptr);
}

TEST_F(MaskPointControlTest, ClickSelectionFollowsShiftAndCtrl)
{
    Build(3);
    const qvtl::QvID m = mask->ID(), p0 = Point(0)->ID(), p1 = Point(1)->ID(), p2 = Point(2)->ID();
    const qvtl::QvID layerId = layers[0]->ID();
    struct Row {
        const char* what;
        Selection before;
        int clicked;
        int modifiers;
        Selection after;
    };
    // Each result gains the mask under 1600, while entries of other kinds stay. In the first row
    // the layer is kept and p0 and p2 give way to p1. Lists are compared in order, so a point
    // added with shift or ctrl must come last. When ctrl takes away the last point, the 1602 key
    // goes too instead of staying with an empty list.
    const Row rows[] = {
        {"plain click on an unselected point",
         {{1500, {layerId}}, {1602, {p0, p2}}},
         1,
         0,
         {{1500, {layerId}}, {1600, {m}}, {1602, {p1}}}},
        {"plain click on a selected point keeps the points", {{1602, {p0, p1}}}, 1, 0, {{1600, {m}}, {1602, {p0, p1}}}},
        {"shift adds", {{1602, {p0}}}, 2, Qt::ShiftModifier, {{1600, {m}}, {1602, {p0, p2}}}},
        {"shift on a selected point keeps it", {{1602, {p0}}}, 0, Qt::ShiftModifier, {{1600, {m}}, {1602, {p0}}}},
        {"ctrl removes", {{1602, {p0, p1}}}, 0, Qt::ControlModifier, {{1600, {m}}, {1602, {p1}}}},
        {"ctrl adds", {{1602, {p0}}}, 1, Qt::ControlModifier, {{1600, {m}}, {1602, {p0, p1}}}},
        {"ctrl on the only point drops the entry", {{1602, {p1}}}, 1, Qt::ControlModifier, {{1600, {m}}}},
        {"nothing selected", {}, 0, 0, {{1600, {m}}, {1602, {p0}}}},
    };
    for (const Row& row : rows) {
        Select(row.before);
        // Confirms that the row starts from its own selection and not from what the previous row
        // left behind.
        ASSERT_EQ(model->Selection(), row.before) << row.what;
        // The click is handed straight to the chosen control, so its position (0, 0) does not have
        // to lie on the point.
        EXPECT_TRUE(controls[static_cast<std::size_t>(row.clicked)]->claimsClick(With(0, 0, row.modifiers)))
            << row.what;
        EXPECT_EQ(model->Selection(), row.after) << row.what;
    }
}

TEST_F(MaskPointControlTest, HandlesShowWhileSelectedAndNotLinear)
{
    Build(2);
    // Point 0 becomes a curve and point 1 stays linear, which gives the test one point for each
    // side of the rule.
    MakeCurve(0, {-20, 0}, {20, 0}, true);
    auto& c = controls[0];
    c->UpdateHandles();
    EXPECT_TRUE(c->Children().empty()) << "not selected";
    Select({{1602, {Point(0)->ID()}}});
    c->updateSelection();
    ASSERT_EQ(c->Children().size(), 2u);
    EXPECT_EQ(c->Children()[0], c->LeftHandle());
    EXPECT_EQ(c->Children()[1], c->RightHandle());
    // Made linear through its field: the handles go at once, on the field's message as the
    // view hands it to its controls.
    kesp::ui::common::CommonModel::Push(model,
                                        new kesp::ui::common::SetFieldCmd(model, kesp::ui::common::TypePathPoint,
                                                                          boost::any(Point(0)), 3700, boost::any(true),
                                                                          boost::any(), nullptr));
    // The message is filled in by hand and sets no new value. The control has to read the point
    // itself, which is why the same message serves again after the undo and then brings the
    // handles back.
    kesp::ui::common::FieldChangeMsg linear;
    linear.type = 1602;
    linear.id = Point(0)->ID();
    linear.object = Point(0);
    linear.field = 3700;
    EXPECT_EQ(c->Children().size(), 2u) << "until the message comes";
    manager->OnFieldChange(linear);
    EXPECT_TRUE(c->Children().empty());
    Stack()->undo();
    manager->OnFieldChange(linear);
    EXPECT_EQ(c->Children().size(), 2u);
    // Another field of the point leaves the handles alone.
    Point(0)->SetLinear(true);
    // The point is linear now, but no message for field 3700 has said so. The handles staying
    // shows that the control reacts to the field named in the message, not to any change of the
    // point.
    linear.field = 3701;
    manager->OnFieldChange(linear);
    EXPECT_EQ(c->Children().size(), 2u);
    Point(0)->SetLinear(false);
    // A linear selected point has none.
    Select({{1602, {Point(1)->ID()}}});
    controls[1]->updateSelection();
    // Being selected is not enough: this point was never made a curve, so it stays without
    // children.
    EXPECT_TRUE(controls[1]->isSelected());
    EXPECT_TRUE(controls[1]->Children().empty());
}

TEST_F(MaskPointControlTest, PaintsThePointAndIsHitWhereItWasDrawn)
{
    Build(2);
    const QPointF at = ViewOf({-100, 0});
    // Before any paint the point is hit where it lies.
    EXPECT_TRUE(controls[0]->hitTest(int(at.x()), int(at.y())));
    const QImage plain = Paint();
    const QImage expectedPlain = QImage(":/images/images/mask-point-handle.png");
    // A null picture would mean the resources were not loaded, and the pixel checks below would
    // then fail for an unrelated reason.
    ASSERT_FALSE(expectedPlain.isNull());
    Select({{1602, {Point(0)->ID()}}});
    controls[0]->updateSelection();
    const QImage checked = Paint();
    const int x = int(at.x()), y = int(at.y());
    EXPECT_NE(plain.pixel(x, y), checked.pixel(x, y)) << "the checked picture while selected";
    // Pixel (8, 8) is the middle of the 16-pixel picture, which is drawn centred on the point. The
    // picture is converted to the format of the painted image so that both colours go through the
    // same premultiplication.
    EXPECT_EQ(checked.pixelColor(x, y),
              QImage(":/images/images/mask-point-handle-checked.png")
                  .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                  .pixelColor(8, 8));
    // The hit square is 16 pixels wide: 8 on either side hits, 9 misses.
    EXPECT_TRUE(controls[0]->hitTest(x + 8, y));
    EXPECT_TRUE(controls[0]->hitTest(x, y - 8));
    EXPECT_FALSE(controls[0]->hitTest(x + 9, y));
    EXPECT_FALSE(controls[0]->hitTest(x, y + 9));
    // The marquee asks a 10-pixel square around the drawn point.
    EXPECT_TRUE(controls[0]->intersectsRect(QRect(x + 4, y + 4, 20, 20)));
    EXPECT_FALSE(controls[0]->intersectsRect(QRect(x + 6, y + 6, 20, 20)));
}

TEST_F(MaskPointControlTest, AtRatioTwoTheSquaresScale)
{
    Build(1, 2.0);
    Paint();
    const QPointF at = ViewOf({-100, 0});
    const int x = int(at.x()), y = int(at.y());
    // 32 logical pixels around the drawn point, asked with device pixels.
    EXPECT_TRUE(controls[0]->hitTest(x + 32, y));
    EXPECT_FALSE(controls[0]->hitTest(x + 36, y));
    // The marquee square is 20 device pixels.
    EXPECT_TRUE(controls[0]->intersectsRect(QRect(x + 9, y, 10, 10)));
    EXPECT_FALSE(controls[0]->intersectsRect(QRect(x + 12, y, 10, 10)));
}

TEST_F(MaskPointControlTest, AHandleDrawsOnlyAwayFromItsPoint)
{
    Build(2);
    // The point has to be selected, or it would have no handle children to paint.
    Select({{1602, {Point(0)->ID()}}});
    struct Row {
        Vector2 left;
        bool drawn;
    };
    // At zoom 0.5 a mask unit is half a pixel: 4 units put the handle 2 pixels off, under a
    // quarter of the 16-pixel picture; 40 units 20 pixels off.
    for (const Row& row : {Row{{0, 0}, false}, Row{{4, 0}, false}, Row{{-40, 0}, true}}) {
        MakeCurve(0, row.left, {30, 0}, false);
        // MakeCurve tells nobody, so the control is asked to renew its handles before they are
        // counted.
        controls[0]->updateSelection();
        ASSERT_EQ(controls[0]->Children().size(), 2u);
        // Each row paints anew, because whether a handle can be hit follows from whether this pass
        // drew it.
        Paint();
        // Handle values are offsets from their point, which lies at x = -100, so the handle (-40,
        // 0) is found at -140.
        const QPointF h = ViewOf({-100 + row.left.x, row.left.y});
        // A handle that was not drawn must not be hit either; otherwise it would take presses
        // meant for the point beneath it.
        EXPECT_EQ(controls[0]->LeftHandle()->hitTest(int(h.x()), int(h.y())), row.drawn) << row.left.x;
    }
}

TEST_F(MaskPointControlTest, CtrlDragOfALockedHandleUnlocksItOnce)
{
    qRegisterMetaType<qvtl::matl::QvPoint2_32f>();
    Build(2);
    // The locked run expects one undo step for the unlocking, the unlocked run none. MakeCurve
    // sets up each run without touching the stack, so the counts stay comparable.
    for (const bool locked : {true, false}) {
        MakeCurve(0, {-40, 0}, {40, 0}, locked);
        const auto handle = controls[0]->RightHandle();
        // Minus one means that no signal has come yet, so only the first one records the stack's
        // size.
        int stackAtFirstSignal = -1;
        std::vector<bool> lockLengths;
        const int before = Stack()->count();
        // The lambda captures variables of this loop pass by reference, so the connection must not
        // outlive the pass.
        QObject::connect(handle.get(), &MaskHandleControl::PositionOnLayerWasChanged, handle.get(),
                         [&](Point2, Point2, bool lock) {
                             if (stackAtFirstSignal < 0)
                                 stackAtFirstSignal = Stack()->count();
                             lockLengths.push_back(lock);
                         });
        QSignalSpy begin(handle.get(), &MaskHandleControl::BeginEditing);
        QSignalSpy end(handle.get(), &MaskHandleControl::EndEditing);
        // The right handle is at offset 40 from the point at -100, hence -60.
        const QPointF at = ViewOf({-60, 0});
        ASSERT_TRUE(handle->mousePress(With(int(at.x()), int(at.y()), Qt::ControlModifier)));
        handle->mouseDrag(With(int(at.x()) + 5, int(at.y()), Qt::ControlModifier));
        handle->mouseDrag(With(int(at.x()) + 9, int(at.y()), Qt::ControlModifier));
        handle->mouseRelease(With(int(at.x()) + 9, int(at.y()), Qt::ControlModifier));
        // The unlocking must already be on the stack when the first position is reported, so that
        // a listener moving the handle finds the point unlocked.
        EXPECT_EQ(stackAtFirstSignal, before + (locked ? 1 : 0)) << locked;
        EXPECT_EQ(Stack()->count(), before + (locked ? 1 : 0)) << locked;
        EXPECT_FALSE(Point(0)->IsLocked());
        // One entry for each of the two drags: press and release report no position, and neither
        // drag asks for the handle to be kept locked.
        EXPECT_EQ(lockLengths, (std::vector<bool>{false, false}));
        EXPECT_EQ(begin.count(), 1);
        EXPECT_EQ(end.count(), 1);
        // Both passes use the same handle. Without this, the second pass would also call the first
        // pass's lambda, whose captured variables are gone.
        QObject::disconnect(handle.get(), &MaskHandleControl::PositionOnLayerWasChanged, nullptr, nullptr);
    }
}

// The right button is the menu's: a point leaves its press to the tool, which opens the
// point's menu on the release.
TEST_F(MaskPointControlTest, ARightPressIsLeftToTheToolsMenu)
{
    Build(2);
    auto& c = controls[0];
    const QPointF at = ViewOf({-100, 0});
    auto state = At(int(at.x()), int(at.y()));
    // Only the button differs between the two presses. The position is on the point both times, so
    // the refusal is due to the button and not to a miss.
    state.pressButton = Qt::RightButton;
    EXPECT_FALSE(c->mousePress(state));
    state.pressButton = Qt::LeftButton;
    EXPECT_TRUE(c->mousePress(state));
    EXPECT_NE(c->contextMenu(), nullptr);
}

TEST_F(MaskPointControlTest, APointDragReportsLayerPositionsAndAClickNothing)
{
    // The spies look up argument types by their registered names at run time, so this has to come
    // before they are made.
    qRegisterMetaType<qvtl::matl::QvPoint2_32f>();
    Build(2);
    auto& c = controls[0];
    QSignalSpy begin(c.get(), &MaskPointControl::BeginEditing);
    QSignalSpy moved(c.get(), &MaskPointControl::PositionOnLayerWasChanged);
    QSignalSpy end(c.get(), &MaskPointControl::EndEditing);
    const QPointF at = ViewOf({-100, 0});
    ASSERT_TRUE(c->mousePress(At(int(at.x()), int(at.y()))));
    c->mouseRelease(At(int(at.x()), int(at.y())));
    // BeginEditing waits for the first drag, not the press, so a plain click opens no edit that
    // would have to be closed again.
    EXPECT_EQ(begin.count() + moved.count() + end.count(), 0) << "a press and release without a move";

    ASSERT_TRUE(c->mousePress(At(int(at.x()), int(at.y()))));
    c->mouseDrag(At(int(at.x()) + 10, int(at.y())));
    c->mouseDrag(At(int(at.x()) + 20, int(at.y())));
    c->mouseRelease(At(int(at.x()) + 20, int(at.y())));
    EXPECT_EQ(begin.count(), 1);
    ASSERT_EQ(moved.count(), 2);
    EXPECT_EQ(end.count(), 1);
    // The first argument is where the press was, the second where the mouse is now. A listener can
    // work out the whole offset from any one signal without adding up steps.
    const auto press0 = moved[0][0].value<Point2>(), press1 = moved[1][0].value<Point2>();
    const auto move0 = moved[0][1].value<Point2>(), move1 = moved[1][1].value<Point2>();
    EXPECT_EQ(press0, press1) << "the press stays for the whole drag";
    // 10 view pixels at zoom 0.5 are 20 layer units.
    EXPECT_NEAR(move0.x - press0.x, 20.0f, 0.5f);
    EXPECT_NEAR(move1.x - press0.x, 40.0f, 0.5f);
    // The control only reports positions; turning them into commands is left to whoever listens.
    EXPECT_EQ(Stack()->count(), 0) << "the point changes nothing itself";
}

TEST_F(MaskPointControlTest, AGoneMaskIsNeitherDrawnNorHit)
{
    Build(2);
    // Worked out first, because ViewOf reads the mask that is about to go.
    const QPointF at = ViewOf({-100, 0});
    auto control = controls[0];
    layers[0]->Masks().Remove(mask);
    // Removing the mask from the layer leaves the fixture's own reference, which would keep it
    // alive. From here on Point() and ViewOf() must not be called.
    mask.reset();
    model->Reset();
    EXPECT_FALSE(control->hitTest(int(at.x()), int(at.y())));
    EXPECT_FALSE(control->mousePress(At(int(at.x()), int(at.y()))));
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    control->paintOverlay(painter, nullptr, control->ViewProjectionMatrix(false));
    // Ends the painting before the image is read.
    painter.end();
    // Zero is a fully transparent pixel, the value the image was filled with, so nothing was drawn
    // here.
    EXPECT_EQ(image.pixel(int(at.x()), int(at.y())), 0u);
    // Asked a second time because hits can follow the last painted place: a paint pass without a
    // mask must not leave one behind.
    EXPECT_FALSE(control->hitTest(int(at.x()), int(at.y())));
}

} // namespace
