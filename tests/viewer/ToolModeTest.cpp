/*
 * Drives the viewer's tool modes with hand-built mouse states and checks where a gesture ends up:
 * at a control registered with the tool's manager, in the rubber-band selection or at the camera
 * controller. A gesture is a MouseState taken through Press, edits of its position fields and
 * Release, with the tool's own call following the state change, because tools read the button
 * flags, modifiers and band left in the state. Tools come from a factory by code, 1001 to 1016. An
 * observer counts selection messages and a recording controller notes navigation steps, so side
 * effects are compared along with return values.
 */
#include "ControlFixture.h"

#include "common/SelectionChangedMsg.h"
#include "engines/glarn/GlarnSelect.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/Scale3D.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/model3d/Model3DTransformNode.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "viewer/camera/CameraController.h"
#include "viewer/geometry/ViewGeometry.h"
#include "viewer/selection/CanvasSelection.h"
#include "viewer/tools/CameraToolModes.h"
#include "viewer/tools/EditingToolModes.h"
#include "viewer/tools/MaskShapeToolMode.h"
#include "viewer/tools/MaskToolMode.h"
#include "viewer/tools/SelectionToolMode.h"
#include "viewer/tools/TextToolMode.h"
#include "viewer/tools/ToolModeFactory.h"

#include <QKeyEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <typeinfo>
#include <vector>

using namespace kesp::ui::viewer;
using Selection = QHash<int, QList<qvtl::QvID>>;

namespace {

// Counts selection messages sent through the model. Detach belongs in this destructor: by the time
// the base destructor runs, OnMessage no longer dispatches to this class.
class SelectionLog : public kesp::ui::common::CommonModel::Observer {
public:
    explicit SelectionLog(const std::shared_ptr<kesp::ui::common::CommonModel>& model) { SetObservedModel(model); }
    ~SelectionLog() override { Detach(); }
    void OnMessage(const kesp::ui::common::Message& message) override
    {
        // The model sends other kinds of message too; the cast yields null for those and they are
        // not counted.
        if (dynamic_cast<const kesp::ui::common::SelectionChangedMsg*>(&message))
            ++sent;
    }
    int sent = 0;
};

/// Records every navigation it is asked for.
class RecordingController : public CameraController {
public:
    using CameraController::CameraController;
    // A step is stored as operation, dx, dy, phase. The operation number tells the overrides
    // apart: 1 dolly, 2 camera pan, 4 rotate, 5 view pan, 7 orbit. Phases are 0 for press, 1 for
    // move and 2 for release, so a camera pan by 3 and -2 during a drag is {2, 3, -2, 1}.
    void PanView(int dx, int dy, int phase) override { steps.emplace_back(5, dx, dy, phase); }
    void PanCamera(int dx, int dy, int phase) override { steps.emplace_back(2, dx, dy, phase); }
    void DollyCamera(int dx, int dy, int phase) override { steps.emplace_back(1, dx, dy, phase); }
    void RotateCamera(int dx, int dy, int phase) override { steps.emplace_back(4, dx, dy, phase); }
    // The pivot argument is dropped here; the pivot tests read it from the tool instead.
    void Orbit(int dx, int dy, const float*, int phase) override { steps.emplace_back(7, dx, dy, phase); }
    std::vector<std::tuple<int, int, int, int>> steps;
};

/// A composite-shot proxy that answers as a layer viewer's.
class LayerKindProxy : public CompositionProxy {
public:
    using CompositionProxy::CompositionProxy;
    // Type 2 selects the layer viewer's control map and rules, while everything else stays that of
    // a composite shot.
    int ProxyType() const override { return 2; }
};

} // namespace

TEST(MouseStateTest, TheFirstPressHasNoDeltaAndALeftPressStartsANullBand)
{
    // A new state has no earlier position, so the first press also fills in the previous one. The
    // difference is then 0 and not a jump from the origin.
    MouseState mouse;
    mouse.Press(10, 20, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(mouse.previousX, 10);
    EXPECT_EQ(mouse.previousY, 20);
    EXPECT_TRUE(mouse.hasPrevious);
    EXPECT_TRUE(mouse.leftDown);
    EXPECT_EQ(mouse.modifiers, int(Qt::ShiftModifier));

    mouse.Release(30, 40, Qt::LeftButton, 0);
    // The release at (30, 40) becomes the previous position, so this press at (100, 50) shows a
    // travel of 70 and 10.
    mouse.Press(100, 50, Qt::LeftButton, 0);
    EXPECT_EQ(mouse.previousX, 30) << "a later press measures from the previous position";
    EXPECT_EQ(mouse.previousY, 40);
    // A QRect's right edge is left + width - 1, so an empty band at (100, 50) has its right at 99
    // and its bottom at 49. It is null but already anchored at the press point.
    EXPECT_TRUE(mouse.bandRect.isNull());
    EXPECT_EQ(mouse.bandRect.left(), 100);
    EXPECT_EQ(mouse.bandRect.top(), 50);
    EXPECT_EQ(mouse.bandRect.right(), 99);
    EXPECT_EQ(mouse.bandRect.bottom(), 49);
    EXPECT_EQ(mouse.pressX, 100);
}

TEST(MouseStateTest, OnlyALeftReleaseCopiesTheBandFlagAndALeftPressClearsIt)
{
    MouseState mouse;
    mouse.Press(0, 0, Qt::LeftButton, 0);
    // The flag is raised by hand, as no drag takes place here. The release moves it into
    // bandWasActive, which lets a tool handling that release still tell a band from a click.
    mouse.bandActive = true;
    mouse.Release(5, 5, Qt::LeftButton, 0);
    EXPECT_TRUE(mouse.bandWasActive);
    EXPECT_FALSE(mouse.bandActive);
    EXPECT_FALSE(mouse.leftDown);

    // A right click between two left gestures must leave the band's outcome alone; the next left
    // press begins a new gesture and clears it.
    mouse.Press(5, 5, Qt::RightButton, 0);
    EXPECT_TRUE(mouse.rightDown);
    mouse.Release(6, 6, Qt::RightButton, 0);
    EXPECT_TRUE(mouse.bandWasActive) << "a right release keeps it";
    EXPECT_FALSE(mouse.rightDown);
    EXPECT_EQ(mouse.releaseButton, int(Qt::RightButton));

    mouse.Press(6, 6, Qt::LeftButton, 0);
    EXPECT_FALSE(mouse.bandWasActive);
}

TEST(MouseStateTest, ButtonFlagsFollowTheirButtonOnly)
{
    struct Case {
        int button;
        bool left, right, middle;
    };
    // The back button raises none of the three flags, yet pressButton still records it. Later
    // tests use it as a press that no navigation tool should accept.
    for (const Case& c : {Case{Qt::LeftButton, true, false, false}, Case{Qt::RightButton, false, true, false},
                          Case{Qt::MiddleButton, false, false, true}, Case{Qt::BackButton, false, false, false}}) {
        MouseState mouse;
        mouse.Press(3, 4, c.button, Qt::ControlModifier);
        EXPECT_EQ(mouse.leftDown, c.left) << c.button;
        EXPECT_EQ(mouse.rightDown, c.right) << c.button;
        EXPECT_EQ(mouse.middleDown, c.middle) << c.button;
        EXPECT_EQ(mouse.pressButton, c.button);
        EXPECT_EQ(mouse.x, 3);
        mouse.Release(3, 4, c.button, 0);
        EXPECT_FALSE(mouse.leftDown || mouse.rightDown || mouse.middleDown);
    }
}

// Gives the tests a shot with two layers, a proxy showing it and a log of selection messages.
class ToolModeTest : public zdtest::ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        BuildLayers(2);
        // Starts without a band result from an earlier gesture. The selection test repeats this
        // before its later drags, so that they begin from the same state.
        ResetRubberBandResult();
        document->Select().SetComposition(shot, 0, nullptr, 0);
        // Created last, so that selection messages sent while the shot is being set up are not
        // counted.
        log = std::make_unique<SelectionLog>(model);
    }
    // Detaches the observer while the fixture's model still exists.
    void TearDown() override { log.reset(); }

    // Builds a new tool on the fixture's proxy, or returns null for an unknown code. Without a
    // controller the tool is still built but has nothing to navigate with.
    std::shared_ptr<ToolMode> Make(int code, const std::shared_ptr<CameraController>& controller = nullptr)
    {
        return CreateToolMode(proxy, controller, code);
    }
    std::unique_ptr<SelectionLog> log;
};

TEST_F(ToolModeTest, FactoryBuildsTheTableAndNothingOutsideIt)
{
    // 1000 and 1017 sit just outside the range at either end, and -1001 shows that the sign of a
    // code is not dropped.
    for (int code : {1000, 1017, -1, -1001, 0})
        EXPECT_FALSE(Make(code)) << code;

    for (int code = 1001; code <= 1016; ++code) {
        auto tool = Make(code);
        ASSERT_TRUE(tool) << code;
        EXPECT_EQ(tool->Mode(), code);
        EXPECT_TRUE(tool->Manager());
        // The hand opens at rest and closes while pressed, the text tool shows the I-beam in both
        // states, and the other codes keep the arrow.
        const Qt::CursorShape cursor = code == 1002 ? Qt::OpenHandCursor
            : code == 1003                          ? Qt::IBeamCursor
                                                    : Qt::ArrowCursor;
        const Qt::CursorShape pressed = code == 1002 ? Qt::ClosedHandCursor
            : code == 1003                           ? Qt::IBeamCursor
                                                     : Qt::ArrowCursor;
        EXPECT_EQ(tool->Cursor().shape(), cursor) << code;
        EXPECT_EQ(tool->PressedCursor().shape(), pressed) << code;
    }
    auto rectangle = Make(1004);
    auto star = Make(1008);
    // typeid of a dereferenced pointer gives the class of the object itself, so this sees which
    // class the factory chose although Make returns the base type.
    EXPECT_EQ(typeid(*rectangle), typeid(MaskShapeToolMode));
    EXPECT_EQ(typeid(*star), typeid(MaskShapeToolMode));
    EXPECT_EQ(typeid(*Make(1010)), typeid(MaskToolMode));
    EXPECT_EQ(typeid(*Make(1012)), typeid(OrbitToolMode));
    EXPECT_EQ(typeid(*Make(1016)), typeid(ZoomCameraToolMode));
    // Both temporary tools live until the comparison is done, so their managers cannot compare
    // equal through a reused address.
    EXPECT_NE(Make(1001)->Manager(), Make(1001)->Manager()) << "every call builds a new tool";
    EXPECT_FALSE(std::static_pointer_cast<TextToolMode>(Make(1003))->IsTextEditing());
}

TEST_F(ToolModeTest, ControlMapsFollowTheProxyKind)
{
    // Maps an object's data type to the type of control built for it. Two kinds may share one: the
    // asset layer (1500) and the grade layer (1504) both get 1002.
    const std::map<int, int> shotMap{{1500, 1002}, {1501, 1016}, {1502, 1038}, {1503, 1039},
                                     {1504, 1002}, {1505, 1018}, {1506, 1024}, {1507, 1003}};
    EXPECT_EQ(Make(1001)->DefaultControlTypes(), shotMap);
    EXPECT_EQ(Make(1002)->DefaultControlTypes(), shotMap);
    EXPECT_EQ(Make(1013)->DefaultControlTypes(), shotMap);
    // The argument is the proxy type. A sequence (0) has controls for clips (1203) only, a layer
    // viewer (2) for asset layers (1500) only, and an unknown type such as 7 gives an empty map
    // rather than an error.
    EXPECT_EQ(SelectionControlTypes(0), (std::map<int, int>{{1203, 1001}}));
    EXPECT_EQ(SelectionControlTypes(2), (std::map<int, int>{{1500, 1002}}));
    EXPECT_TRUE(SelectionControlTypes(7).empty());
    EXPECT_TRUE(CameraToolControlTypes(0).empty());
    EXPECT_TRUE(CameraToolControlTypes(2).empty());
}

TEST_F(ToolModeTest, ABaseToolRefusesPressesAndLeavesTheWheel)
{
    // No control is registered with this tool, so nothing can take the events. The answer false
    // leaves them free for whoever comes next.
    auto tool = Make(1004);
    MouseState mouse;
    mouse.Press(10, 10, Qt::LeftButton, 0);
    EXPECT_FALSE(tool->MousePress(mouse));
    EXPECT_FALSE(tool->MouseMove(mouse));
    EXPECT_FALSE(tool->MouseRelease(mouse));
    EXPECT_FALSE(tool->MouseTripleClick(mouse));
    EXPECT_FALSE(tool->MouseWheel(mouse, 1));
    EXPECT_FALSE(Make(1002)->MouseWheel(mouse, 1)) << "the hand tool leaves the wheel to the view";
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    EXPECT_FALSE(tool->KeyPress(&key)) << "no controls take the key";
}

namespace {

/// A control whose press asks its tool to refresh while the manager routes the press.
class RefreshingControl : public zdtest::TestControl {
public:
    using TestControl::TestControl;
    bool mousePress(const MouseState& state) override
    {
        // Asks for the refresh before the base class counts the press, so the request arrives
        // while the manager is still routing the event.
        tool->Refresh();
        return TestControl::mousePress(state);
    }
    // Counts the updates, which shows whether a refresh reached the controls or merely sent the
    // signal.
    void updateSelection() override { ++selectionUpdates; }
    // Not owned; the test sets it before the first press, and the tool must outlive the control's
    // use of it.
    ToolMode* tool = nullptr;
    int selectionUpdates = 0;
};

} // namespace

TEST_F(ToolModeTest, RefreshSignalsOnceEvenWhileTheManagerIsBusy)
{
    auto tool = Make(1001);
    auto control = std::make_shared<RefreshingControl>(tool->Manager(), ObjectOf(layers[0]), 1002, 5);
    // The hit area covers the whole 800 x 600 view, so a press anywhere in it lands on this
    // control.
    control->hit = QRect(0, 0, 800, 600);
    control->tool = tool.get();
    tool->Manager()->Register(control);

    QSignalSpy spy(tool.get(), &ToolMode::RefreshView);
    tool->Refresh();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(control->selectionUpdates, 1);

    // Clearing the spy resets only the signal count. selectionUpdates stays at 1 from the first
    // refresh, so the 1 expected after the press means that no further update took place.
    spy.clear();
    MouseState mouse;
    mouse.Press(100, 100, Qt::LeftButton, 0);
    EXPECT_TRUE(tool->MousePress(mouse));
    EXPECT_EQ(control->presses, 1);
    EXPECT_EQ(control->selectionUpdates, 1) << "nothing refreshed while busy";
    // The refresh from inside the press, then the press's own repaint.
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(ToolModeTest, AToolOutlivesItsProxy)
{
    auto tool = Make(1001);
    // Both of the fixture's references go, which ends the proxy. The tool holds it weakly, so
    // asking for it throws bad_weak_ptr instead of returning null.
    manager.reset();
    proxy.reset();
    EXPECT_THROW(tool->TimelineProxy(), std::bad_weak_ptr);
    MouseState mouse;
    EXPECT_THROW(tool->MousePress(mouse), std::bad_weak_ptr);
    // Destruction must manage without the proxy: an exception leaving a destructor would normally
    // end the program.
    EXPECT_NO_THROW(tool.reset());
}

// The shot's centre is view (400, 300); a layer is 100 x 50 view pixels at zoom 0.5.
TEST_F(ToolModeTest, SelectionToolBandsAndClicksOnlyWhenNothingElseTookTheDrag)
{
    auto tool = Make(1001);
    EXPECT_TRUE(tool->AcceptsRubberBand());
    MouseState mouse;

    // A plain band over the top layer selects it.
    mouse.Press(300, 250, Qt::LeftButton, 0);
    // The tool has to see the press first, since that is when it learns whether a control takes
    // the drag.
    tool->MousePress(mouse);
    // Reset after the press, so that the count below covers the move alone.
    log->sent = 0;
    mouse.x = 420;
    mouse.y = 350;
    mouse.bandActive = true;
    // The press left a null band at (300, 250). With its last pixel at (419, 349) it measures 120
    // x 100 and covers the shot's centre at (400, 300).
    mouse.bandRect.setBottomRight(QPoint(419, 349));
    EXPECT_TRUE(tool->MouseMove(mouse));
    EXPECT_GT(log->sent, 0);
    // Its release selects nothing by click.
    mouse.Release(420, 350, Qt::LeftButton, 0);
    log->sent = 0;
    // The state's Release came first and turned bandActive into bandWasActive. That is how the
    // tool knows this release ends a band and is not a click.
    EXPECT_FALSE(tool->MouseRelease(mouse));
    EXPECT_EQ(log->sent, 0);

    // With a modifier held there is no band.
    ResetRubberBandResult();
    // The press stores Shift in the state, where the move finds it. The band is active and not
    // empty, so the modifier is what holds the selection back.
    mouse.Press(300, 250, Qt::LeftButton, Qt::ShiftModifier);
    mouse.bandActive = true;
    mouse.bandRect = QRect(300, 250, 500, 100);
    log->sent = 0;
    EXPECT_FALSE(tool->MouseMove(mouse));
    EXPECT_EQ(log->sent, 0);
    mouse.Release(420, 350, Qt::LeftButton, 0);

    // A drag begun on a control goes to the control, never to the band.
    auto control = std::make_shared<zdtest::TestControl>(tool->Manager(), ObjectOf(layers[1]), 1002, 5);
    control->hit = QRect(0, 0, 800, 600);
    tool->Manager()->Register(control);
    ResetRubberBandResult();
    mouse.Press(100, 100, Qt::LeftButton, 0);
    // Placed before the press, so that the repaints of both the press and the move are counted,
    // hence at least 2.
    QSignalSpy repaint(tool.get(), &ToolMode::RefreshView);
    tool->MousePress(mouse);
    mouse.x = 500;
    mouse.y = 400;
    mouse.bandActive = true;
    mouse.bandRect = QRect(100, 100, 400, 300);
    log->sent = 0;
    // False here means that no band selection was made, not that the drag was lost: the control's
    // drag counter shows where it went.
    EXPECT_FALSE(tool->MouseMove(mouse));
    EXPECT_EQ(control->drags, 1);
    EXPECT_EQ(log->sent, 0);
    EXPECT_GE(repaint.count(), 2);
    mouse.Release(500, 400, Qt::LeftButton, 0);
    // True, because the control that took the press also gets the release.
    EXPECT_TRUE(tool->MouseRelease(mouse));
}

TEST_F(ToolModeTest, SelectionToolRightClickOnAControlWithoutMenuFallsThrough)
{
    auto tool = Make(1001);
    auto control = std::make_shared<zdtest::TestControl>(tool->Manager(), ObjectOf(layers[0]), 1002, 5);
    control->hit = QRect(0, 0, 800, 600);
    tool->Manager()->Register(control);
    MouseState mouse;
    // Changes the state only; the tool is not told of this press, so its manager has no pressed
    // control when the release arrives.
    mouse.Press(400, 300, Qt::RightButton, 0);
    // The manager does not take a release whose press it did not see.
    mouse.Release(400, 300, Qt::RightButton, 0);
    log->sent = 0;
    EXPECT_FALSE(tool->MouseRelease(mouse));
    EXPECT_EQ(log->sent, 0) << "no click selection after a right press";

    // With no control at all, a right release answers false at once.
    auto bare = Make(1001);
    // The state is reused and still names the right button as the one released.
    EXPECT_FALSE(bare->MouseRelease(mouse));
}

TEST_F(ToolModeTest, SelectionToolInALayerViewNeitherBandsNorClicks)
{
    // Repeats the fixture's view geometry, 800 x 600 at zoom 0.5, on a proxy of type 2. The
    // gestures match those that select in a composite shot, so the proxy type makes the
    // difference.
    auto layerProxy = std::make_shared<LayerKindProxy>(model, 0, nullptr);
    layerProxy->SetWidgetSize(800, 600);
    // Has to come before the canvas update below, which works on the view made here.
    layerProxy->RecreateView(800, 600, 1);
    layerProxy->View()->Canvas()->Update(1920, 1080, 1);
    layerProxy->ActiveViewState().zoom = 0.5;
    auto tool = CreateToolMode(layerProxy, nullptr, 1001);
    EXPECT_EQ(tool->DefaultControlTypes(), (std::map<int, int>{{1500, 1002}}));
    MouseState mouse;
    mouse.Press(300, 250, Qt::LeftButton, 0);
    tool->MousePress(mouse);
    log->sent = 0;
    mouse.x = 420;
    mouse.y = 350;
    mouse.bandActive = true;
    mouse.bandRect = QRect(300, 250, 120, 100);
    EXPECT_FALSE(tool->MouseMove(mouse));
    // Lowered before the release so that bandWasActive stays false. Otherwise the missing click
    // selection could be put down to the band instead of the proxy type.
    mouse.bandActive = false;
    mouse.Release(420, 350, Qt::LeftButton, 0);
    EXPECT_FALSE(tool->MouseRelease(mouse));
    EXPECT_EQ(log->sent, 0);
}

// The lock is 0 while undecided, 1 for free movement, 2 for horizontal and 3 for vertical. It is
// decided at the first move after a press and kept until the next press.
TEST_F(ToolModeTest, HandToolShiftHoldsTheFirstAxisUntilTheNextPress)
{
    auto controller = std::make_shared<RecordingController>(proxy);
    auto tool = std::static_pointer_cast<HandToolMode>(Make(1002, nullptr));
    MouseState mouse;
    mouse.Press(0, 0, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(tool->MousePress(mouse)) << "accepted even without a controller";
    mouse.x = 10;
    EXPECT_FALSE(tool->MouseMove(mouse)) << "nothing to pan with";

    // The controller can be attached after the tool was built; the tool uses it from the next
    // press on.
    tool->SetCameraController(controller);
    mouse.Press(0, 0, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(tool->MousePress(mouse));
    EXPECT_EQ(tool->AxisLock(), 0);
    // Carries the last position over as the previous one, so the travel is measured from call to
    // call.
    auto moveTo = [&](int x, int y) {
        mouse.previousX = mouse.x;
        mouse.previousY = mouse.y;
        mouse.x = x;
        mouse.y = y;
        return tool->MouseMove(mouse);
    };
    EXPECT_TRUE(moveTo(5, 2));
    // The travel is 1 across and 28 down, yet the controller gets (1, 0): the first move, (5, 2),
    // was mostly horizontal and has already locked that axis.
    EXPECT_TRUE(moveTo(6, 30));
    EXPECT_EQ(tool->AxisLock(), 2);
    mouse.Release(6, 30, Qt::LeftButton, 0);
    EXPECT_TRUE(tool->MouseRelease(mouse));
    using Step = std::tuple<int, int, int, int>;
    // The press and the release pass zero travel; they just mark the start and the end of the pan.
    EXPECT_EQ(controller->steps, (std::vector<Step>{{5, 0, 0, 0}, {5, 5, 0, 1}, {5, 1, 0, 1}, {5, 0, 0, 2}}));

    // The next press decides again: vertical first, and without Shift free.
    controller->steps.clear();
    mouse.Press(0, 0, Qt::LeftButton, Qt::ShiftModifier);
    tool->MousePress(mouse);
    moveTo(1, 4);
    EXPECT_EQ(tool->AxisLock(), 3);
    // Pressed again without a release in between, which is why the steps below hold no phase 2.
    // The press alone is enough to drop the vertical lock.
    mouse.Press(0, 0, Qt::LeftButton, 0);
    tool->MousePress(mouse);
    moveTo(3, 4);
    EXPECT_EQ(tool->AxisLock(), 1);
    EXPECT_EQ(controller->steps, (std::vector<Step>{{5, 0, 0, 0}, {5, 0, 4, 1}, {5, 0, 0, 0}, {5, 3, 4, 1}}));

    // Without a held button the move is not the tool's.
    mouse.Release(3, 4, Qt::LeftButton, 0);
    // The state's Release has cleared leftDown, and without a held button the tool ignores
    // movement.
    EXPECT_FALSE(moveTo(9, 9));
    // The controller going away leaves the tool idle.
    controller.reset();
    mouse.Press(0, 0, Qt::LeftButton, 0);
    // The tool does not keep the controller alive. The press is still accepted, but with nothing
    // to finish, the release answers false.
    EXPECT_TRUE(tool->MousePress(mouse));
    mouse.Release(0, 0, Qt::LeftButton, 0);
    EXPECT_FALSE(tool->MouseRelease(mouse));
}

TEST_F(ToolModeTest, CameraToolsNavigateInThreePhases)
{
    auto controller = std::make_shared<RecordingController>(proxy);
    // The recorder's overrides emit nothing, so the three signals expected per drag cannot come
    // from the navigation calls themselves.
    QSignalSpy changed(controller.get(), &CameraController::SignalCameraChanged);
    using Step = std::tuple<int, int, int, int>;
    // Pairs a tool code with the operation it should call: 1013 pans the camera, 1014 dollies and
    // 1011 orbits.
    for (const auto& [code, operation] : std::vector<std::pair<int, int>>{{1013, 2}, {1014, 1}, {1011, 7}}) {
        controller->steps.clear();
        changed.clear();
        auto tool = Make(code, controller);
        MouseState mouse;
        mouse.Press(10, 10, Qt::LeftButton, 0);
        EXPECT_TRUE(tool->MousePress(mouse));
        // The move goes from (10, 10) to (13, 8): 3 to the right and -2 in y, which is up the
        // screen.
        mouse.previousX = 10;
        mouse.previousY = 10;
        mouse.x = 13;
        mouse.y = 8;
        EXPECT_TRUE(tool->MouseMove(mouse));
        mouse.Release(13, 8, Qt::LeftButton, 0);
        EXPECT_TRUE(tool->MouseRelease(mouse));
        // Dragging up: the orbit receives a positive vertical amount, the others a negative one.
        const int vertical = operation == 7 ? 2 : -2;
        EXPECT_EQ(controller->steps,
                  (std::vector<Step>{{operation, 0, 0, 0}, {operation, 3, vertical, 1}, {operation, 0, 0, 2}}))
            << code;
        EXPECT_EQ(changed.count(), 3) << code;
    }
}

TEST_F(ToolModeTest, PanAndRotateLockTheAxisAtTheFirstMoveOfADrag)
{
    auto controller = std::make_shared<RecordingController>(proxy);
    using Step = std::tuple<int, int, int, int>;
    // Holds travel, not a position. The modifiers belong to the move, because Shift may be pressed
    // or let go in the middle of a drag.
    struct Move {
        int dx, dy;
        int modifiers;
    };
    struct Case {
        const char* what;
        int code;
        std::vector<Move> moves;
        // The travel the controller should receive, one pair per move.
        std::vector<std::pair<int, int>> passed;
    };
    const int shift = Qt::ShiftModifier;
    // In the vertical case the first move (2, -5) is longer in y, so it passes (0, -5). The next,
    // (40, 1), passes (0, 1) although Shift is no longer held: the lock outlasts the key.
    const Case cases[] = {
        {"Shift at the first move locks to horizontal",
         1013,
         {{5, 2, shift}, {0, 40, shift}, {3, 3, 0}},
         {{5, 0}, {0, 0}, {3, 0}}},
        {"mostly vertical locks to vertical", 1015, {{2, -5, shift}, {40, 1, 0}}, {{0, -5}, {0, 1}}},
        {"equal travel counts as horizontal", 1013, {{4, -4, shift}, {1, 9, shift}}, {{4, 0}, {1, 0}}},
        {"no Shift at the first move: free, whatever comes later",
         1015,
         {{5, 2, 0}, {0, 40, shift}},
         {{5, 2}, {0, 40}}},
        {"the dolly has no lock", 1014, {{5, 2, shift}, {0, 40, shift}}, {{5, 2}, {0, 40}}},
    };
    for (const Case& c : cases) {
        // One tool serves both drags, so a lock left over from the first would show in the second.
        auto tool = Make(c.code, controller);
        // Two drags: a press decides anew.
        for (int drag = 0; drag < 2; ++drag) {
            controller->steps.clear();
            MouseState mouse;
            // Pressed without Shift, which shows that the modifier is read at the first move and
            // not at the press.
            mouse.Press(100, 100, Qt::LeftButton, 0);
            ASSERT_TRUE(tool->MousePress(mouse));
            for (const Move& move : c.moves) {
                mouse.previousX = mouse.x;
                mouse.previousY = mouse.y;
                mouse.x += move.dx;
                mouse.y += move.dy;
                mouse.modifiers = move.modifiers;
                EXPECT_TRUE(tool->MouseMove(mouse));
            }
            mouse.Release(mouse.x, mouse.y, Qt::LeftButton, 0);
            EXPECT_TRUE(tool->MouseRelease(mouse));
            // The table mixes pan, rotate and dolly, so the operation is taken from the first
            // recorded step. This test judges the travel, not which operation was called.
            const int operation = std::get<0>(controller->steps.front());
            std::vector<Step> expected{{operation, 0, 0, 0}};
            for (const auto& [x, y] : c.passed)
                expected.emplace_back(operation, x, y, 1);
            expected.emplace_back(operation, 0, 0, 2);
            EXPECT_EQ(controller->steps, expected) << c.what << ", drag " << drag;
        }
    }
}

TEST_F(ToolModeTest, CameraToolsIgnoreOtherButtonsAndAnExpiredController)
{
    for (int code : {1011, 1012, 1013, 1014, 1015, 1016}) {
        auto controller = std::make_shared<RecordingController>(proxy);
        auto tool = Make(code, controller);
        MouseState mouse;
        // The back button sets none of the left, right and middle flags, so the tool sees no
        // button to navigate with.
        mouse.Press(10, 10, Qt::BackButton, 0);
        EXPECT_FALSE(tool->MousePress(mouse)) << code << ": no navigation button down";
        mouse.Release(10, 10, Qt::BackButton, 0);
        EXPECT_FALSE(tool->MouseRelease(mouse)) << code;
        EXPECT_TRUE(controller->steps.empty()) << code;
        // Ends the controller, since the tool refers to it only weakly. The steps had to be
        // checked before this point.
        controller.reset();
        mouse.Press(10, 10, Qt::LeftButton, 0);
        // Unlike the hand tool, a camera tool refuses the press when it has no controller.
        EXPECT_FALSE(tool->MousePress(mouse)) << code << ": the controller has gone";
        mouse.x = 20;
        EXPECT_FALSE(tool->MouseMove(mouse)) << code;
        mouse.Release(20, 10, Qt::LeftButton, 0);
        EXPECT_FALSE(tool->MouseRelease(mouse)) << code;
    }
}

TEST_F(ToolModeTest, TheOrbitPivotIsTheSelectionCentreOrThePointUnderThePress)
{
    using Point3 = OrbitToolMode::Point3;
    auto controller = std::make_shared<RecordingController>(proxy);
    // Sets the two things the pivot depends on: whether the layer is 3D, and where it stands.
    auto place = [&](int index, const Point3& position, bool threeD) {
        layers[index]->SetDimension(threeD ? kesp::ledra::LayerDimensions_3DPlane : kesp::ledra::LayerDimensions_2D);
        layers[index]->Properties()->SetStaticValue("position", position);
    };
    // Builds a new tool for each press, so a pivot from an earlier one cannot carry over.
    auto pivotOfPress = [&](int code, int x, int y) {
        auto tool = std::static_pointer_cast<OrbitToolMode>(Make(code, controller));
        MouseState mouse;
        mouse.Press(x, y, Qt::LeftButton, Qt::AltModifier);
        EXPECT_TRUE(tool->MousePress(mouse));
        return tool->Pivot();
    };
    // Half a unit is tight enough to catch a miss by one view pixel, which is two units at zoom
    // 0.5.
    auto expectPoint = [](const Point3& actual, const Point3& expected, const char* what) {
        EXPECT_NEAR(actual.x, expected.x, 0.5f) << what;
        EXPECT_NEAR(actual.y, expected.y, 0.5f) << what;
        EXPECT_NEAR(actual.z, expected.z, 0.5f) << what;
    };

    // Only 2D layers selected: nothing counts.
    place(0, {0, 0, 0}, false);
    place(1, {100, 50, 0}, false);
    SelectObject(proxy, layers[0]->ID(), false);
    // The last argument adds to the selection; with false, as in the line above, the object
    // replaces it.
    SelectObject(proxy, layers[1]->ID(), true);
    expectPoint(pivotOfPress(1011, 400, 300), {0, 0, 0}, "2D layers: the origin");
    // Both 3D: their mean.
    place(0, {-40, 20, 100}, true);
    // Both layers are still selected from above. The mean is ((-40 + 100) / 2, (20 + 50) / 2, (100
    // - 300) / 2) = (30, 35, -100).
    place(1, {100, 50, -300}, true);
    expectPoint(pivotOfPress(1011, 400, 300), {30, 35, -100}, "the mean of the selected 3D layers");
    place(1, {100, 50, -300}, false);
    expectPoint(pivotOfPress(1011, 400, 300), {-40, 20, 100}, "a 2D layer does not count");

    // 1012: the scene point under the press; over background the origin.
    place(0, {0, 0, 0}, true);
    place(1, {0, 0, 0}, false);
    const auto view = ViewParametersOf(*proxy);
    // The view shows the 1920 x 1080 canvas at zoom 0.5 about the view's centre, and the default
    // camera shows the shot's plane as the flat canvas: the canvas centre is the world origin.
    const QPoint onLayer(400 + 30 / 2, 300 - 20 / 2);
    // The points here assume this width. onLayer is (415, 290), 15 view pixels right of the centre
    // and 10 above it, which at zoom 0.5 are 30 and 20 units. View y runs down and world y up, so
    // the y expected is +20.
    EXPECT_EQ(view.viewWidth, 800);
    expectPoint(pivotOfPress(1012, onLayer.x(), onLayer.y()), {30, 20, 0}, "the point of the 3D layer");
    // 300 view pixels right and 200 up are 600 and 400 units from the centre, well outside the 200
    // x 100 layer.
    expectPoint(pivotOfPress(1012, 700, 100), {0, 0, 0}, "background: the origin");
}

// The orbit's selection centre counts each selected object at its position point, whatever its
// anchor: a 3D layer at c - A(c) (c the asset's centre, A the anchor move, its x through the
// pixel aspect ratio), a 3D model layer at its own one or at those of its selected parts.
TEST_F(ToolModeTest, TheSelectionCentreTakesAnchorsAspectAndModelPartsIntoAccount)
{
    using namespace kesp::ledra;
    using Point3 = OrbitToolMode::Point3;
    auto controller = std::make_shared<RecordingController>(proxy);
    // A 3D layer of the 200 x 100 plane, its anchor off the corner, scaled twice.
    layers[0]->SetDimension(LayerDimensions_3DPlane);
    layers[0]->Properties()->SetStaticValue("anchorPoint", Point3{30, 10, 0});
    layers[0]->Properties()->SetStaticValue("position", Point3{100, 50, 20});
    // Scale is given in percent, so 200 is the factor 2 in the worked figures below.
    layers[0]->Properties()->SetStaticValue("scale", Scale3D(200.0, 200.0, 200.0));
    // The same on a plane of pixel aspect ratio 2, at the origin.
    auto wide = SolidAsset::Create(L"Wide", KespColor(0.0f, 1.0f, 0.0f, 1.0f, false), 200, 100, 2.0);
    // The asset joins the project before the layer refers to it, because the layer stores only its
    // identifier.
    project->Assets().All().PushBack(wide);
    layers[1]->SetAssetID(wide->ID());
    layers[1]->SetDimension(LayerDimensions_3DPlane);
    layers[1]->Properties()->SetStaticValue("anchorPoint", Point3{30, 10, 0});
    layers[1]->Properties()->SetStaticValue("position", Point3{0, 0, 0});
    layers[1]->Properties()->SetStaticValue("scale", Scale3D(200.0, 200.0, 200.0));
    // A 3D model layer with one model: a root node and a child node, each with an anchor.
    auto modelLayer = Model3DLayer::Create(L"Model", 100, 100, 0, 100);
    modelLayer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    // With the position below, this puts the model layer's origin at (-200 - 5, 0 - 6, 0 - 7) =
    // (-205, -6, -7), the offset used in the expected points.
    modelLayer->Properties()->SetStaticValue("anchorPoint", Point3{5, 6, 7});
    modelLayer->Properties()->SetStaticValue("position", Point3{-200, 0, 0});
    auto instance = Model3DAssetInstance::Create(qvtl::QvID::Generate(), L"Model", qvtl::QvID::Generate(), L"Root");
    const auto root = instance->TransformNode();
    // The anchor's x equals the position's, so the two cancel and the root node moves its content
    // by (0, 20, 0) only.
    root->Properties()->SetStaticValue("anchorPoint", Point3{4, 0, 0});
    root->Properties()->SetStaticValue("position", Point3{4, 20, 0});
    auto child = Model3DTransformNode::Create(qvtl::QvID::Generate(), L"Group");
    child->Properties()->SetStaticValue("anchorPoint", Point3{1, 2, 3});
    child->Properties()->SetStaticValue("position", Point3{11, 2, 3});
    root->AppendChildNode(child);
    modelLayer->Model3DAssetInstances().PushBack(instance);
    shot->Layers().PushBack(modelLayer);
    // The layers and nodes were changed directly in the engine objects, so the model is rebuilt
    // before anything is selected through it.
    model->Reset();

    // Worked out by hand: the layer's world is position + 2 (p - anchor); the wide plane's
    // c - A(c) is (100 - (100 - 30) / 2, 10, 0) = (65, 10, 0); the model layer's world is
    // (-205, -6, -7) + p, the root node's places p at (4, 20, 0) + (p - (4, 0, 0)) and the
    // child's at (11, 2, 3) + (p - (1, 2, 3)).
    const Point3 plain{100, 50, 20};
    // From the world formula above: 2 * (65 - 30) = 70 in x and 2 * (10 - 10) = 0 in y. With
    // square pixels the result would be the layer's position, (0, 0, 0).
    const Point3 aspect{70, 0, 0};
    const Point3 modelItself{-200, 0, 0};
    // The root node's anchor point lands on its position (4, 20, 0), which the layer's offset
    // takes to (-201, 14, -7).
    const Point3 rootPart{-205 + 4, -6 + 20, -7};
    // The child's anchor point lands on (11, 2, 3), the root node moves it to (11, 22, 3), and the
    // layer's offset takes it to (-194, 16, -4).
    const Point3 childPart{-205 + 4 + 11 - 4, -6 + 20 + 2, -7 + 3};
    struct Case {
        std::vector<qvtl::QvID> selected;
        // The points that should enter the mean. There may be more of them than selected objects,
        // since a node also brings in its model.
        std::vector<Point3> counted;
        const char* what;
    };
    const Case cases[] = {
        {{layers[0]->ID()}, {plain}, "the position point, not the scaled anchor's corner"},
        {{layers[1]->ID()}, {aspect}, "the anchor's x through the pixel aspect ratio"},
        {{modelLayer->ID()}, {modelItself}, "a model layer without selected parts"},
        // A row under a model counts its model as selected too.
        {{child->ID()}, {rootPart, childPart}, "a selected node, and its model through its root node"},
        {{instance->ID()}, {rootPart}, "a selected model through its root node"},
        {{instance->ID(), child->ID(), layers[0]->ID()}, {rootPart, childPart, plain}, "each part once"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first object replaces the selection and the later ones add to it, so no case
        // inherits the selection of the one before.
        for (std::size_t i = 0; i < c.selected.size(); ++i)
            SelectObject(proxy, c.selected[i], i > 0);
        // The plain mean of the counted points. For the child alone it lies between (-201, 14, -7)
        // and (-194, 16, -4), at (-197.5, 15, -5.5).
        Point3 expected{0, 0, 0};
        for (const Point3& p : c.counted) {
            expected.x += p.x / c.counted.size();
            expected.y += p.y / c.counted.size();
            expected.z += p.z / c.counted.size();
        }
        auto tool = std::static_pointer_cast<OrbitToolMode>(Make(1011, controller));
        MouseState mouse;
        // For code 1011 the pivot comes from the selection, so the point pressed plays no part in
        // the expected value.
        mouse.Press(400, 300, Qt::LeftButton, Qt::AltModifier);
        EXPECT_TRUE(tool->MousePress(mouse));
        const Point3 pivot = tool->Pivot();
        // Much tighter than in the test before, because no view pixel is turned into a scene point
        // here.
        EXPECT_NEAR(pivot.x, expected.x, 1e-3f);
        EXPECT_NEAR(pivot.y, expected.y, 1e-3f);
        EXPECT_NEAR(pivot.z, expected.z, 1e-3f);
    }
}
