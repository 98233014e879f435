#include "ControlFixture.h"

#include "common/SelectionChangedMsg.h"
#include "engines/glarn/GlarnSelect.h"
#include "viewer/camera/CameraController.h"
#include "viewer/selection/CanvasSelection.h"
#include "viewer/tools/CameraToolModes.h"
#include "viewer/tools/EditingToolModes.h"
#include "viewer/tools/SelectionToolMode.h"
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

class SelectionLog : public kesp::ui::common::CommonModel::Observer {
public:
    explicit SelectionLog(const std::shared_ptr<kesp::ui::common::CommonModel>& model) { SetObservedModel(model); }
    ~SelectionLog() override { Detach(); }
    void OnMessage(const kesp::ui::common::Message& message) override
    {
        if (dynamic_cast<const kesp::ui::common::SelectionChangedMsg*>(&message))
            ++sent;
    }
    int sent = 0;
};

/// Records every navigation it is asked for.
class RecordingController : public CameraController {
public:
    using CameraController::CameraController;
    void PanView(int dx, int dy, int phase) override { steps.emplace_back(5, dx, dy, phase); }
    void PanCamera(int dx, int dy, int phase) override { steps.emplace_back(2, dx, dy, phase); }
    void DollyCamera(int dx, int dy, int phase) override { steps.emplace_back(1, dx, dy, phase); }
    void Orbit(int dx, int dy, const float*, int phase) override { steps.emplace_back(7, dx, dy, phase); }
    std::vector<std::tuple<int, int, int, int>> steps;
};

/// A composite-shot proxy that answers as a layer viewer's.
class LayerKindProxy : public CompositionProxy {
public:
    using CompositionProxy::CompositionProxy;
    int ProxyType() const override { return 2; }
};

} // namespace

TEST(MouseStateTest, TheFirstPressHasNoDeltaAndALeftPressStartsANullBand)
{
    MouseState mouse;
    mouse.Press(10, 20, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(mouse.previousX, 10);
    EXPECT_EQ(mouse.previousY, 20);
    EXPECT_TRUE(mouse.hasPrevious);
    EXPECT_TRUE(mouse.leftDown);
    EXPECT_EQ(mouse.modifiers, int(Qt::ShiftModifier));

    mouse.Release(30, 40, Qt::LeftButton, 0);
    mouse.Press(100, 50, Qt::LeftButton, 0);
    EXPECT_EQ(mouse.previousX, 30) << "a later press measures from the previous position";
    EXPECT_EQ(mouse.previousY, 40);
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
    mouse.bandActive = true;
    mouse.Release(5, 5, Qt::LeftButton, 0);
    EXPECT_TRUE(mouse.bandWasActive);
    EXPECT_FALSE(mouse.bandActive);
    EXPECT_FALSE(mouse.leftDown);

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

class ToolModeTest : public zdtest::ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        BuildLayers(2);
        ResetRubberBandResult();
        document->Select().SetComposition(shot, 0, nullptr, 0);
        log = std::make_unique<SelectionLog>(model);
    }
    void TearDown() override { log.reset(); }

    std::shared_ptr<ToolMode> Make(int code, const std::shared_ptr<CameraController>& controller = nullptr)
    {
        return CreateToolMode(proxy, controller, code);
    }
    std::unique_ptr<SelectionLog> log;
};

TEST_F(ToolModeTest, FactoryBuildsTheTableAndNothingOutsideIt)
{
    for (int code : {1000, 1017, -1, -1001, 0})
        EXPECT_FALSE(Make(code)) << code;

    for (int code = 1001; code <= 1016; ++code) {
        auto tool = Make(code);
        ASSERT_TRUE(tool) << code;
        EXPECT_EQ(tool->Mode(), code);
        EXPECT_TRUE(tool->Manager());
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
    EXPECT_EQ(typeid(*rectangle), typeid(MaskShapeToolMode));
    EXPECT_EQ(typeid(*star), typeid(MaskShapeToolMode));
    EXPECT_EQ(typeid(*Make(1010)), typeid(MaskToolMode));
    EXPECT_EQ(typeid(*Make(1012)), typeid(OrbitToolMode));
    EXPECT_EQ(typeid(*Make(1016)), typeid(ZoomCameraToolMode));
    EXPECT_NE(Make(1001)->Manager(), Make(1001)->Manager()) << "every call builds a new tool";
    EXPECT_FALSE(std::static_pointer_cast<TextToolMode>(Make(1003))->IsEditing());
}

TEST_F(ToolModeTest, ControlMapsFollowTheProxyKind)
{
    const std::map<int, int> shotMap{{1500, 1002}, {1501, 1016}, {1502, 1038}, {1503, 1039},
                                     {1504, 1002}, {1505, 1018}, {1506, 1024}, {1507, 1003}};
    EXPECT_EQ(Make(1001)->DefaultControlTypes(), shotMap);
    EXPECT_EQ(Make(1002)->DefaultControlTypes(), shotMap);
    EXPECT_EQ(Make(1013)->DefaultControlTypes(), shotMap);
    EXPECT_EQ(SelectionControlTypes(0), (std::map<int, int>{{1203, 1001}}));
    EXPECT_EQ(SelectionControlTypes(2), (std::map<int, int>{{1500, 1002}}));
    EXPECT_TRUE(SelectionControlTypes(7).empty());
    EXPECT_TRUE(CameraToolControlTypes(0).empty());
    EXPECT_TRUE(CameraToolControlTypes(2).empty());
}

TEST_F(ToolModeTest, ABaseToolRefusesPressesAndLeavesTheWheel)
{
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
        tool->Refresh();
        return TestControl::mousePress(state);
    }
    void updateSelection() override { ++selectionUpdates; }
    ToolMode* tool = nullptr;
    int selectionUpdates = 0;
};

} // namespace

TEST_F(ToolModeTest, RefreshSignalsOnceEvenWhileTheManagerIsBusy)
{
    auto tool = Make(1001);
    auto control = std::make_shared<RefreshingControl>(tool->Manager(), ObjectOf(layers[0]), 1002, 5);
    control->hit = QRect(0, 0, 800, 600);
    control->tool = tool.get();
    tool->Manager()->Register(control);

    QSignalSpy spy(tool.get(), &ToolMode::RefreshView);
    tool->Refresh();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(control->selectionUpdates, 1);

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
    manager.reset();
    proxy.reset();
    EXPECT_THROW(tool->TimelineProxy(), std::bad_weak_ptr);
    MouseState mouse;
    EXPECT_THROW(tool->MousePress(mouse), std::bad_weak_ptr);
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
    tool->MousePress(mouse);
    log->sent = 0;
    mouse.x = 420;
    mouse.y = 350;
    mouse.bandActive = true;
    mouse.bandRect.setBottomRight(QPoint(419, 349));
    EXPECT_TRUE(tool->MouseMove(mouse));
    EXPECT_GT(log->sent, 0);
    // Its release selects nothing by click.
    mouse.Release(420, 350, Qt::LeftButton, 0);
    log->sent = 0;
    EXPECT_FALSE(tool->MouseRelease(mouse));
    EXPECT_EQ(log->sent, 0);

    // With a modifier held there is no band.
    ResetRubberBandResult();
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
    QSignalSpy repaint(tool.get(), &ToolMode::RefreshView);
    tool->MousePress(mouse);
    mouse.x = 500;
    mouse.y = 400;
    mouse.bandActive = true;
    mouse.bandRect = QRect(100, 100, 400, 300);
    log->sent = 0;
    EXPECT_FALSE(tool->MouseMove(mouse));
    EXPECT_EQ(control->drags, 1);
    EXPECT_EQ(log->sent, 0);
    EXPECT_GE(repaint.count(), 2);
    mouse.Release(500, 400, Qt::LeftButton, 0);
    EXPECT_TRUE(tool->MouseRelease(mouse));
}

TEST_F(ToolModeTest, SelectionToolRightClickOnAControlWithoutMenuFallsThrough)
{
    auto tool = Make(1001);
    auto control = std::make_shared<zdtest::TestControl>(tool->Manager(), ObjectOf(layers[0]), 1002, 5);
    control->hit = QRect(0, 0, 800, 600);
    tool->Manager()->Register(control);
    MouseState mouse;
    mouse.Press(400, 300, Qt::RightButton, 0);
    // The manager does not take a release whose press it did not see.
    mouse.Release(400, 300, Qt::RightButton, 0);
    log->sent = 0;
    EXPECT_FALSE(tool->MouseRelease(mouse));
    EXPECT_EQ(log->sent, 0) << "no click selection after a right press";

    // With no control at all, a right release answers false at once.
    auto bare = Make(1001);
    EXPECT_FALSE(bare->MouseRelease(mouse));
}

TEST_F(ToolModeTest, SelectionToolInALayerViewNeitherBandsNorClicks)
{
    auto layerProxy = std::make_shared<LayerKindProxy>(model, 0, nullptr);
    layerProxy->SetWidgetSize(800, 600);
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
    mouse.bandActive = false;
    mouse.Release(420, 350, Qt::LeftButton, 0);
    EXPECT_FALSE(tool->MouseRelease(mouse));
    EXPECT_EQ(log->sent, 0);
}

TEST_F(ToolModeTest, HandToolShiftHoldsTheFirstAxisUntilTheNextPress)
{
    auto controller = std::make_shared<RecordingController>(proxy);
    auto tool = std::static_pointer_cast<HandToolMode>(Make(1002, nullptr));
    MouseState mouse;
    mouse.Press(0, 0, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(tool->MousePress(mouse)) << "accepted even without a controller";
    mouse.x = 10;
    EXPECT_FALSE(tool->MouseMove(mouse)) << "nothing to pan with";

    tool->SetCameraController(controller);
    mouse.Press(0, 0, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(tool->MousePress(mouse));
    EXPECT_EQ(tool->AxisLock(), 0);
    auto moveTo = [&](int x, int y) {
        mouse.previousX = mouse.x;
        mouse.previousY = mouse.y;
        mouse.x = x;
        mouse.y = y;
        return tool->MouseMove(mouse);
    };
    EXPECT_TRUE(moveTo(5, 2));
    EXPECT_TRUE(moveTo(6, 30));
    EXPECT_EQ(tool->AxisLock(), 2);
    mouse.Release(6, 30, Qt::LeftButton, 0);
    EXPECT_TRUE(tool->MouseRelease(mouse));
    using Step = std::tuple<int, int, int, int>;
    EXPECT_EQ(controller->steps, (std::vector<Step>{{5, 0, 0, 0}, {5, 5, 0, 1}, {5, 1, 0, 1}, {5, 0, 0, 2}}));

    // The next press decides again: vertical first, and without Shift free.
    controller->steps.clear();
    mouse.Press(0, 0, Qt::LeftButton, Qt::ShiftModifier);
    tool->MousePress(mouse);
    moveTo(1, 4);
    EXPECT_EQ(tool->AxisLock(), 3);
    mouse.Press(0, 0, Qt::LeftButton, 0);
    tool->MousePress(mouse);
    moveTo(3, 4);
    EXPECT_EQ(tool->AxisLock(), 1);
    EXPECT_EQ(controller->steps, (std::vector<Step>{{5, 0, 0, 0}, {5, 0, 4, 1}, {5, 0, 0, 0}, {5, 3, 4, 1}}));

    // Without a held button the move is not the tool's.
    mouse.Release(3, 4, Qt::LeftButton, 0);
    EXPECT_FALSE(moveTo(9, 9));
    // The controller going away leaves the tool idle.
    controller.reset();
    mouse.Press(0, 0, Qt::LeftButton, 0);
    EXPECT_TRUE(tool->MousePress(mouse));
    mouse.Release(0, 0, Qt::LeftButton, 0);
    EXPECT_FALSE(tool->MouseRelease(mouse));
}

TEST_F(ToolModeTest, CameraToolsNavigateInThreePhases)
{
    auto controller = std::make_shared<RecordingController>(proxy);
    QSignalSpy changed(controller.get(), &CameraController::SignalCameraChanged);
    using Step = std::tuple<int, int, int, int>;
    for (const auto& [code, operation] : std::vector<std::pair<int, int>>{{1013, 2}, {1014, 1}, {1011, 7}}) {
        controller->steps.clear();
        changed.clear();
        auto tool = Make(code, controller);
        MouseState mouse;
        mouse.Press(10, 10, Qt::LeftButton, 0);
        EXPECT_TRUE(tool->MousePress(mouse));
        mouse.previousX = 10;
        mouse.previousY = 10;
        mouse.x = 13;
        mouse.y = 8;
        EXPECT_TRUE(tool->MouseMove(mouse));
        mouse.Release(13, 8, Qt::LeftButton, 0);
        EXPECT_TRUE(tool->MouseRelease(mouse));
        EXPECT_EQ(controller->steps,
                  (std::vector<Step>{{operation, 0, 0, 0}, {operation, 3, -2, 1}, {operation, 0, 0, 2}}))
            << code;
        EXPECT_EQ(changed.count(), 3) << code;
    }
}
