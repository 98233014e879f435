// Input of the OpenGL view in a real panel: what reaches the tools, the temporary camera and
// hand tools, the rubber band, Escape, the drag of a selected layer's arrow from the press to
// the next rendered frame, and errors raised during input.

#include "ViewFixture.h"

#include "support/QtTestEnvironment.h"

#include "common/CommandProcessor.h"
#include "common/InsertMsg.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/kivo/CursorUtilities.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/project/Project.h"
#include "viewer/TimelineObject.h"
#include "viewer/camera/ActiveCameraController.h"
#include "viewer/camera/OrthoCameraController.h"
#include "viewer/controls/ArrowControl.h"
#include "viewer/controls/Control.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/selection/CanvasSelection.h"
#include "viewer/tools/ToolMode.h"
#include "viewer/view/RenderViewOverlayWidget.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QRubberBand>
#include <QToolButton>
#include <QUndoStack>

#include <typeinfo>

using namespace kesp::ui::viewer;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

// Drives a shown view with synthetic mouse, key, wheel and hover events and checks what follows:
// the installed and saved tool, the proxy's view state and camera, the selection, the undo stack,
// the HUD widgets and the pixels of grabbed frames. Document changes a test needs from the start
// are made before ShowPanel, which brings up the view the helpers read. Events are delivered
// synchronously, so most results are checked on the next line; the QTRY checks are for what needs
// the event loop. Presses are paired with releases, and pauses longer than the double-click
// interval keep one press from joining the next.
class ViewInputTest : public zdtest::ViewFixture {
protected:
    // Sends a move with the held buttons and modifiers given outright, which QTest::mouseMove has
    // no parameters for. As in Qt's own moves, the changed button is NoButton and the held ones go
    // in the last but one argument. sendEvent returns after the view has handled the event.
    void Move(const QPoint& at, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(QEvent::MouseMove, QPointF(at), QPointF(view->mapToGlobal(at)), Qt::NoButton, buttons,
                          modifiers);
        QCoreApplication::sendEvent(view, &event);
    }

    // Returns the position by value, so a copy taken before a drag still holds the old place
    // afterwards. boost::get throws if the property holds another type than a float point.
    Point3 Position() const { return boost::get<Point3>(layer->Properties()->StaticValue("position")); }

    // Looks among the current tool's controls of type 1007 for the arrow of one axis, 0 for X and
    // 1 for Y. The static cast relies on that type number being used for ArrowControl alone. Null
    // means that no such arrow exists yet, so callers poll for it after selecting the layer. A
    // current tool must be installed.
    std::shared_ptr<ArrowControl> Arrow(int axis) const
    {
        const auto manager = view->CurrentToolMode()->Manager();
        for (const auto& control : manager->ControlsOfType(1007, 0)) {
            auto arrow = std::static_pointer_cast<ArrowControl>(control);
            if (arrow->Axis() == axis)
                return arrow;
        }
        return nullptr;
    }

    // The document's undo stack; tests compare its count before and after a drag to see how many
    // entries the drag made.
    QUndoStack* Stack() const { return document->CommandProcessor().UndoStack(); }

    // Gives 0 when no tool is installed, so a comparison with an expected mode fails as a check
    // instead of dereferencing null.
    int Mode() const { return view->CurrentToolMode() ? view->CurrentToolMode()->Mode() : 0; }
};

} // namespace

TEST_F(ViewInputTest, APlainClickInstallsNothing)
{
    ShowPanel();
    // The spy is made after ShowPanel, so signals sent while the panel comes up are not counted.
    QSignalSpy changed(view, &OpenGLView::SignalToolModeChanged);
    const auto tool = view->CurrentToolMode();
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->Mode(), 1001);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    // Compares the tool itself and not its mode number, so putting in a fresh selection tool would
    // fail as well.
    EXPECT_EQ(view->CurrentToolMode(), tool);
    EXPECT_FALSE(view->SavedToolMode());
    EXPECT_EQ(changed.count(), 0);
}

// Follows one temporary tool through its life: the press only arms it, the first move installs it
// and saves the user's tool, later moves leave it in place, and the release brings the saved tool
// back. The signal count shows each change, so a second installation during the drag would be
// noticed.
TEST_F(ViewInputTest, AnAltDragOrbitsFromTheFirstMoveAndRestoresAtRelease)
{
    ShowPanel();
    view->SetViewType(kesp::ledra::PanelRenderState::ViewType_Perspective);
    QSignalSpy changed(view, &OpenGLView::SignalToolModeChanged);

    // An Alt click without a move installs nothing.
    QTest::mouseClick(view, Qt::LeftButton, Qt::AltModifier, QPoint(100, 100));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(Mode(), 1001);

    // The click above was at the same point; without the pause the next press could count as the
    // second half of a double click.
    QTest::qWait(QApplication::doubleClickInterval() * 2);
    QTest::mousePress(view, Qt::LeftButton, Qt::AltModifier, QPoint(100, 100));
    EXPECT_EQ(changed.count(), 0) << "pending until the first move";
    Move(QPoint(110, 104), Qt::LeftButton, Qt::AltModifier);
    ASSERT_EQ(changed.count(), 1);
    // The signal's first argument is the newly installed mode: the temporary tool here, and the
    // selection tool at the release below.
    EXPECT_EQ(changed[0][0].value<ViewerToolMode>(), ToolModeOrbitSelection);
    EXPECT_EQ(Mode(), 1011);
    ASSERT_TRUE(view->SavedToolMode());
    EXPECT_EQ(view->SavedToolMode()->Mode(), 1001);
    Move(QPoint(120, 108), Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(changed.count(), 1);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::AltModifier, QPoint(120, 108));
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed[1][0].value<ViewerToolMode>(), ToolModeSelection);
    EXPECT_EQ(Mode(), 1001);
    EXPECT_FALSE(view->SavedToolMode());
}

// Runs a table of view type, button and modifiers against the tool expected while the button is
// down. A row that expects 1001 says the combination installs nothing. Since every row must end in
// the selection tool with nothing saved, the next one starts from the same state.
TEST_F(ViewInputTest, TemporaryCameraToolsInstallOnlyWhereTheProxyAcceptsThem)
{
    ShowPanel();
    struct Case {
        int viewType;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        // The mode expected after the press and one move, before the release.
        int during;
    };
    const Case cases[] = {
        {0, Qt::LeftButton, Qt::AltModifier, 1001}, // no orbit in the flat view
        {2, Qt::LeftButton, Qt::AltModifier, 1011},
        {2, Qt::LeftButton, Qt::AltModifier | Qt::ShiftModifier, 1011}, // Shift is ignored
        {1, Qt::LeftButton, Qt::AltModifier, 1011},
        {2, Qt::MiddleButton, Qt::AltModifier, 1013},
        {2, Qt::RightButton, Qt::AltModifier, 1014},
        {2, Qt::LeftButton, Qt::ControlModifier, 1013},
        {2, Qt::RightButton, Qt::ControlModifier, 1016},
        {2, Qt::MiddleButton, Qt::NoModifier, 1015},
        {2, Qt::MiddleButton, Qt::ControlModifier, 1001}, // no tool for this pair
        {0, Qt::LeftButton, Qt::NoModifier, 1001},
    };
    for (const Case& c : cases) {
        view->SetViewType(static_cast<kesp::ledra::PanelRenderState::ViewType>(c.viewType));
        QTest::qWait(QApplication::doubleClickInterval() * 2);
        QTest::mousePress(view, c.button, c.modifiers, QPoint(200, 200));
        // Needed before the mode is read: an orbit stays pending after the press and is installed
        // by the first move.
        Move(QPoint(210, 205), c.button, c.modifiers);
        // A plain expectation and not an assertion, so that a failing row still sends its release
        // and the remaining rows run with no button held.
        EXPECT_EQ(Mode(), c.during) << c.viewType << " " << c.button << " " << int(c.modifiers);
        QTest::mouseRelease(view, c.button, c.modifiers, QPoint(210, 205));
        EXPECT_EQ(Mode(), 1001) << c.viewType << " " << c.button;
        EXPECT_FALSE(view->SavedToolMode());
    }
}

// Unlike the Alt drags, the hand is installed by the press itself, with no move needed. The test
// runs the press twice, because there are two ways to end it: the release, and Escape with the
// button still down.
TEST_F(ViewInputTest, ARightPressOnEmptyCanvasPansWithTheHandUntilReleaseOrEscape)
{
    ShowPanel();
    QSignalSpy changed(view, &OpenGLView::SignalToolModeChanged);
    QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, QPoint(200, 200));
    EXPECT_EQ(Mode(), 1002) << "at once";
    EXPECT_EQ(changed.count(), 1);
    // Read after the press, so the comparison below covers the moves alone.
    const double panX = proxy->ActiveViewStateConst().panX;
    Move(QPoint(210, 200), Qt::RightButton);
    Move(QPoint(230, 200), Qt::RightButton);
    EXPECT_NE(proxy->ActiveViewStateConst().panX, panX) << "the hand pans";
    QTest::mouseRelease(view, Qt::RightButton, Qt::NoModifier, QPoint(230, 200));
    EXPECT_EQ(Mode(), 1001);
    EXPECT_EQ(changed.count(), 2);

    QTest::qWait(QApplication::doubleClickInterval() * 2);
    QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, QPoint(200, 200));
    EXPECT_EQ(Mode(), 1002);
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(Mode(), 1001);
    // The button comes up after Escape has already restored the tool; this late release must find
    // nothing more to restore and leave the selection tool in place.
    QTest::mouseRelease(view, Qt::RightButton, Qt::NoModifier, QPoint(200, 200));
    EXPECT_EQ(Mode(), 1001);
}

TEST_F(ViewInputTest, EscapeWithoutATemporaryToolClearsTheSelection)
{
    ShowPanel();
    AddToSelection(proxy, 1500, layer->ID(), false);
    // Asserted first, since the check after Escape would pass without proving anything if the
    // layer had never been selected.
    ASSERT_TRUE(IsObjectSelected(layer->ID(), 1500, proxy));
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(IsObjectSelected(layer->ID(), 1500, proxy));
}

// Checks the band's visibility and its exact rectangle during a left drag, then that the same
// widget stays hidden through a right drag. The pointer found here is used again after the
// release, which relies on the view hiding the band and not deleting it.
TEST_F(ViewInputTest, TheRubberBandShowsForLeftDragsOnEmptyCanvasOnly)
{
    ShowPanel();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    Move(QPoint(60, 50), Qt::LeftButton);
    Move(QPoint(80, 70), Qt::LeftButton);
    auto* band = view->findChild<QRubberBand*>();
    ASSERT_NE(band, nullptr);
    EXPECT_TRUE(band->isVisible());
    // The press was at (20, 20) and the pointer is at (80, 70). A width of 60 and a height of 50
    // cover x 20 to 79 and y 20 to 69, so the pixel under the pointer is left out.
    EXPECT_EQ(band->geometry(), QRect(20, 20, 60, 50)) << "from the press to the pixel before the pointer";
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(80, 70));
    EXPECT_FALSE(band->isVisible());

    // A right drag shows none.
    QTest::qWait(QApplication::doubleClickInterval() * 2);
    QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
    Move(QPoint(80, 70), Qt::RightButton);
    EXPECT_FALSE(band->isVisible());
    QTest::mouseRelease(view, Qt::RightButton, Qt::NoModifier, QPoint(80, 70));
}

// The main road: press the selected layer's X arrow, drag it, release; the layer moves by the
// distance on the screen as one undo entry, and the next rendered frame shows it moved.
TEST_F(ViewInputTest, DraggingASelectedLayersArrowMovesItAsOneUndoEntry)
{
    ShowPanel();
    AddToSelection(proxy, 1500, layer->ID(), false);
    // The arrow may appear only after the event loop has run following the selection, so this
    // polls. On a timeout the macro leaves the test before the null arrow is used.
    QTRY_VERIFY(Arrow(0) != nullptr);
    auto arrow = Arrow(0);
    // A point on the arrow to grab: 35 units along its axis from the object's position, mapped to
    // view coordinates. It is rounded below because the mouse functions take whole pixels.
    const QPointF cone =
        arrow->ObjectToView(arrow->PointAlongAxis(arrow->ObjectPosition(), arrow->AxisVector(), 35.0f));
    const QPoint start(int(std::lround(cone.x())), int(std::lround(cone.y())));
    // View pixels per canvas unit. A drag of 30 pixels at zoom 0.5, for instance, has to move the
    // layer by 60 units.
    const double zoom = proxy->ActiveViewStateConst().zoom;
    const Point3 before = Position();
    const int entries = Stack()->count();
    Render();
    view->update();
    // A frame from before the drag, to prove that the plane is drawn where it is expected; the
    // later colour checks mean something only against it.
    const QImage first = Frame();
    // Left of the centre, clear of the origin crosshair drawn on the layer's position.
    EXPECT_TRUE(Near(Pixel(first, WidgetPointOf(900, 540)), Qt::red));

    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, start);
    for (int step = 1; step <= 10; ++step)
        Move(start + QPoint(3 * step, 0), Qt::LeftButton);
    // Released at the point of the last of ten moves of 3 pixels, so the release adds no distance
    // to the 30.
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, start + QPoint(30, 0));

    // The tolerance is a twentieth of a view pixel, expressed in canvas units.
    EXPECT_NEAR(Position().x - before.x, 30.0 / zoom, 0.05 / zoom);
    EXPECT_NEAR(Position().y, before.y, 1e-4);
    EXPECT_EQ(Stack()->count(), entries + 1) << "one undo entry for the whole drag";
    // An error during input is swallowed by the view and only counted, so a drag that lost some of
    // its steps would show here.
    EXPECT_EQ(view->DroppedInputErrors(), 0);

    // The document has changed, so the picture is rendered again and the view asked to repaint
    // before the frame is grabbed.
    Render();
    view->update();
    const QImage moved = Frame();
    // The plane's left edge was at canvas x 860: 30 view pixels further right it is now.
    const double left = 860 + 30.0 / zoom;
    // Samples 6 view pixels on either side of the new edge. At zoom 0.5 the edge goes from 860 to
    // 920, and the samples lie at 932 and 908. The second point was inside the plane before the
    // drag, so black there shows that the plane has really moved.
    EXPECT_TRUE(Near(Pixel(moved, WidgetPointOf(left + 6 / zoom, 540)), Qt::red));
    EXPECT_TRUE(Near(Pixel(moved, WidgetPointOf(left - 6 / zoom, 540)), Qt::black));

    Stack()->undo();
    EXPECT_EQ(Position(), before);
}

TEST_F(ViewInputTest, ARefusedStoredToolFallsBackToTheSelectionTool)
{
    // Stores mode 1011, the orbit tool of the Alt drags, which the flat view does not accept. It
    // has to be in the metadata before the panel is shown, because the view picks its first tool
    // while coming up.
    project->Metadata().SetIntegerValue(project->ID(), 4700, 1011);
    ShowPanel();
    EXPECT_EQ(Mode(), 1001);
}

// A damaged zoom makes the view matrix singular: the event's step is dropped with one warning
// and the view goes on.
TEST_F(ViewInputTest, AnErrorDuringInputDropsTheEventsStepAndWarnsOnce)
{
    ShowPanel();
    // Written straight into the proxy's state, past the checks an ordinary zoom step might make.
    proxy->ActiveViewState().zoom = 0.0;
    // Set up before the first bad event, as the warning is expected at once and not repeated for
    // the events that follow.
    zdtest::ExpectQtMessage expected(QStringLiteral("dropped after an error"));
    Move(QPoint(40, 40), Qt::NoButton);
    Move(QPoint(50, 40), Qt::NoButton);
    // An angle delta of 120 is one notch of an ordinary wheel in Qt's eighths of a degree. This is
    // the third event to fail, after the two moves, hence the count of 3 below.
    QWheelEvent wheel(QPointF(40, 40), QPointF(view->mapToGlobal(QPoint(40, 40))), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &wheel);
    EXPECT_EQ(view->DroppedInputErrors(), 3);
    EXPECT_EQ(proxy->ActiveViewStateConst().zoom, 0.0) << "the wheel step was dropped";
    // With a usable zoom again the next move must go through: the error count stays at 3, so the
    // view has not stayed in a failed state.
    proxy->ActiveViewState().zoom = 0.5;
    Move(QPoint(60, 40), Qt::NoButton);
    EXPECT_EQ(view->DroppedInputErrors(), 3);
}

TEST_F(ViewInputTest, TheCoordinateLabelsShowTheCanvasPointFromTheCentre)
{
    ShowPanel();
    // A canvas point 400 to the right of the centre (960, 540) and 200 below it. Canvas y grows
    // upwards, so the labels should read 400 and -200.
    const QPointF at = WidgetPointOf(960.0 + 400.0, 540.0 - 200.0);
    Move(at.toPoint(), Qt::NoButton);
    // One view pixel in canvas units. Rounding the point to whole pixels shifts it by up to half a
    // pixel on each axis, which this tolerance covers.
    const double step = 1.0 / proxy->ActiveViewStateConst().zoom;
    bool ok = false;
    EXPECT_NEAR(view->Overlay()->XLabel()->text().toDouble(&ok), 400.0, step);
    EXPECT_TRUE(ok);
    EXPECT_NEAR(view->Overlay()->YLabel()->text().toDouble(&ok), -200.0, step);
    // The text must be a bare number with exactly two decimals, such as 400.00, with an optional
    // minus and no unit.
    EXPECT_TRUE(view->Overlay()->XLabel()->text().contains(QRegularExpression("^-?\\d+\\.\\d\\d$")))
        << view->Overlay()->XLabel()->text().toStdString();
}

namespace {

// A control over a fixed view rectangle, with a context menu when asked.
class MenuControl : public kesp::ui::viewer::Control {
public:
    // Takes its id and data type from the object, so the manager treats it as a control of that
    // layer and can later remove it by the layer's id. The control type is left to the caller,
    // because the view decides by it which temporary tools a press may start.
    MenuControl(const std::shared_ptr<ControlManager>& manager,
                const std::shared_ptr<kesp::ui::viewer::TimelineObject>& object, int type, bool menu)
        : Control(manager, object, object->ID(), object->DataType(), type, 1)
        , m_withMenu(menu)
    {
        SetExistViews({0, 1, 2});
        SetDrawViews({0, 1, 2});
    }
    bool isActive() const override { return true; }
    // Covers x and y from 300 to 339 in view pixels. The tests press at (320, 320), well inside;
    // the coordinates need no mapping, so zoom and camera do not matter.
    bool hitTest(int x, int y) override { return QRect(300, 300, 40, 40).contains(x, y); }
    // Null stands for a control without a menu. Otherwise the menu is a member of the control, so
    // the pointer is valid only as long as the control lives.
    QMenu* contextMenu() override { return m_withMenu ? &m_menu : nullptr; }
    // Returning true claims the press, after which the manager counts as pressed.
    bool mousePress(const kesp::ui::viewer::MouseState&) override { return true; }
    bool mouseDrag(const kesp::ui::viewer::MouseState&) override { return true; }
    // Taking the release keeps the tool from opening the menu.
    bool mouseRelease(const kesp::ui::viewer::MouseState&) override { return true; }

private:
    bool m_withMenu;
    QMenu m_menu;
};

} // namespace

// Puts one control at a time under the pointer and checks which tool the press and a first move
// bring. The outcome depends on the control's type, on whether it has a context menu, and on the
// button, so the table changes these separately: type 1006 stops the orbit of the left button but
// not the tool of the middle one.
TEST_F(ViewInputTest, PressesOnSomeControlsStartNoTemporaryTool)
{
    ShowPanel();
    view->SetViewType(kesp::ledra::PanelRenderState::ViewType_Perspective);
    struct Case {
        int type;
        bool menu;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        int during;
    };
    const Case cases[] = {
        {1002, true, Qt::RightButton, Qt::NoModifier, 1001}, // a context menu claims the right press
        {1002, false, Qt::RightButton, Qt::NoModifier, 1002}, // without one the hand comes
        {1006, false, Qt::LeftButton, Qt::AltModifier, 1001}, // no orbit from these with the left button
        {1032, false, Qt::LeftButton, Qt::AltModifier, 1001},
        {1006, false, Qt::MiddleButton, Qt::AltModifier, 1013}, // but with the middle one
        {1050, false, Qt::MiddleButton, Qt::AltModifier, 1001}, // 1047 to 1054 with any button
        {1002, false, Qt::LeftButton, Qt::AltModifier, 1011},
    };
    const auto object = std::make_shared<kesp::ui::viewer::TimelineObject>(
        kesp::ui::viewer::TimelineObject::Object(std::static_pointer_cast<kesp::ledra::AbstractLayer>(layer)));
    for (const Case& c : cases) {
        // Fetched anew for each row, as the manager belongs to the current tool and tools have
        // been exchanged in between.
        const auto manager = view->CurrentToolMode()->Manager();
        auto control = std::make_shared<MenuControl>(manager, object, c.type, c.menu);
        manager->Register(control);
        QTest::qWait(QApplication::doubleClickInterval() * 2);
        QTest::mousePress(view, c.button, c.modifiers, QPoint(320, 320));
        Move(QPoint(325, 322), c.button, c.modifiers);
        EXPECT_EQ(Mode(), c.during) << c.type << " " << c.button << " " << c.menu;
        QTest::mouseRelease(view, c.button, c.modifiers, QPoint(325, 322));
        EXPECT_EQ(Mode(), 1001);
        // The row's control is taken out again. A leftover would still cover (320, 320), and the
        // menu control of the first row could then answer the press of the second.
        manager->UnregisterWeak(control);
        manager->RemoveControlsForObject(layer->ID());
    }
}

// Sends the model's insert message while the control manager believes a button is down. Whether
// the control is built at the message or put off until the press ends is left open; it must be
// there once the press is over.
TEST_F(ViewInputTest, ALayerInsertedDuringAPressGetsItsControl)
{
    ShowPanel();
    const auto manager = view->CurrentToolMode()->Manager();
    auto extra = kesp::ledra::AssetLayer::Create(plane->ID(), L"Extra", 0, 100, true, true);
    extra->SetParentComposition(shot->ID(), std::static_pointer_cast<kesp::ledra::LayerContainer>(shot));
    // The layer joins the shot before the message goes out, so whoever handles the message finds
    // it in place.
    shot->Layers().PushBack(extra);
    // Sets the pressed state directly, without a mouse event, so no tool or control takes part.
    manager->SetPressed(true);
    kesp::ui::common::InsertMsg inserted(1500, std::static_pointer_cast<kesp::ledra::AbstractLayer>(extra), shot->ID(),
                                         1);
    model->Notify(inserted);
    manager->SetPressed(false);
    bool found = false;
    // Searches by object id, since the layer from the fixture can have a control of this type too.
    for (const auto& control : manager->ControlsOfType(1000, 0))
        found = found || control->ObjectId() == extra->ID();
    EXPECT_TRUE(found);
}

namespace {

// A selected control of a text layer over a fixed view rectangle that counts triple clicks.
class TextControl : public kesp::ui::viewer::Control {
public:
    // Uses the fixed type 1024 and exists only in view 0, which is enough because its test never
    // changes the view type.
    TextControl(const std::shared_ptr<ControlManager>& manager,
                const std::shared_ptr<kesp::ui::viewer::TimelineObject>& object)
        : Control(manager, object, object->ID(), object->DataType(), 1024, 1)
    {
        SetExistViews({0});
        SetDrawViews({0});
    }
    bool isActive() const override { return true; }
    // Always selected, so the test need not go through the selection to have its clicks delivered
    // here.
    bool isSelected() const override { return true; }
    bool hitTest(int x, int y) override { return QRect(300, 300, 40, 40).contains(x, y); }
    bool mousePress(const kesp::ui::viewer::MouseState&) override { return true; }
    bool mouseRelease(const kesp::ui::viewer::MouseState&) override { return true; }
    // Counts the call and then returns true through the comma operator, so the event is reported
    // as taken.
    bool mouseTripleClick(const kesp::ui::viewer::MouseState&) override { return ++tripleClicks, true; }
    int tripleClicks = 0;
};

} // namespace

// Goes through two tools. A double click on empty canvas must change nothing, one on the text
// layer's control installs tool 1003, and three quick clicks in that tool must arrive as a single
// triple click.
TEST_F(ViewInputTest, ADoubleClickOnATextLayerTakesTheTextToolAndThreeClicksReachItAsATripleClick)
{
    auto text = kesp::ledra::TextLayer::Create(L"Text", 200, 50, 0, 100);
    text->SetParentComposition(shot->ID(), std::static_pointer_cast<kesp::ledra::LayerContainer>(shot));
    shot->Layers().Insert(0, text);
    // The layer was added to the shot directly, without a message, so the model is rebuilt before
    // the panel is shown.
    model->Reset();
    ShowPanel();
    const auto object = std::make_shared<kesp::ui::viewer::TimelineObject>(
        kesp::ui::viewer::TimelineObject::Object(std::static_pointer_cast<kesp::ledra::AbstractLayer>(text)));
    ASSERT_EQ(object->DataType(), 1506);
    // Sends a double click in the order Qt delivers it: press, release, double click in place of
    // the second press, release.
    auto doubleClick = [&](const QPoint& at) {
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at);
        QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(at), QPointF(view->mapToGlobal(at)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &twice);
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at);
    };
    auto control = std::make_shared<TextControl>(view->CurrentToolMode()->Manager(), object);
    view->CurrentToolMode()->Manager()->Register(control);
    doubleClick(QPoint(100, 100));
    EXPECT_EQ(Mode(), 1001) << "empty canvas: nothing";
    // Separates this double click from the one on empty canvas, so the clicks of both are not
    // counted together.
    QTest::qWait(QApplication::doubleClickInterval() * 2);
    doubleClick(QPoint(320, 320));
    ASSERT_EQ(Mode(), 1003);

    // The tool has changed, so the control is registered again with the manager of the new one;
    // the control made earlier went to the selection tool's manager.
    auto inText = std::make_shared<TextControl>(view->CurrentToolMode()->Manager(), object);
    view->CurrentToolMode()->Manager()->Register(inText);
    QTest::qWait(QApplication::doubleClickInterval() * 2);
    // No pause between the clicks: they must follow within the double-click interval to be counted
    // together. A count of exactly 1 also rules out a triple click reported on every later click.
    for (int click = 0; click < 3; ++click)
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(320, 320));
    EXPECT_EQ(inText->tripleClicks, 1);
}

TEST_F(ViewInputTest, ADragBegunOnAPressedControlShowsNoRubberBand)
{
    ShowPanel();
    const auto object = std::make_shared<kesp::ui::viewer::TimelineObject>(
        kesp::ui::viewer::TimelineObject::Object(std::static_pointer_cast<kesp::ledra::AbstractLayer>(layer)));
    const auto manager = view->CurrentToolMode()->Manager();
    auto control = std::make_shared<MenuControl>(manager, object, 1002, false);
    manager->Register(control);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(320, 320));
    // Makes sure the control took the press; otherwise the missing band would say nothing about
    // pressed controls.
    ASSERT_TRUE(manager->IsPressed());
    // Already outside the control's rectangle, which ends at 339, so the drag stays with the
    // pressed control even when the pointer has left it.
    Move(QPoint(360, 350), Qt::LeftButton);
    Move(QPoint(400, 380), Qt::LeftButton);
    auto* band = view->findChild<QRubberBand*>();
    // No band at all is as good as a hidden one, since the view may not have created it.
    EXPECT_TRUE(!band || !band->isVisible());
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(400, 380));
}

// Two views of one panel: a press marks its view the active one, and at most one view of the
// layout offers the Active Camera.
TEST_F(ViewInputTest, TheActiveViewAndTheActiveCameraAcrossAPanelsViews)
{
    ShowPanel(800, 600, 2);
    OpenGLView* first = panel->Views()[0];
    OpenGLView* second = panel->Views()[1];
    ASSERT_TRUE(first && second);
    // Lets both views finish their pending resize before positions and active states are examined.
    QTRY_VERIFY(!first->IsResizePending() && !second->IsResizePending());
    EXPECT_EQ(panel->ActiveView(), first);
    EXPECT_TRUE(first->IsActiveInLayout());
    EXPECT_FALSE(second->IsActiveInLayout());

    // Pressed near the corner, on empty canvas, so the change of active view comes from the press
    // alone and no control is involved.
    QTest::mouseClick(second, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(panel->ActiveView(), second);
    EXPECT_EQ(panel->ActiveProxy(), second->Proxy());
    EXPECT_TRUE(second->IsActiveInLayout());
    EXPECT_FALSE(first->IsActiveInLayout());
    EXPECT_TRUE(second->Overlay()->CameraButton()->property("active-camera").toBool());
    EXPECT_FALSE(first->Overlay()->CameraButton()->property("active-camera").toBool());

    // The first view shows the Active Camera: the second may no longer.
    emit first->Overlay()->CameraButton()->ViewTypeChanged(kesp::ledra::PanelRenderState::ViewType_ActiveCamera);
    // Choosing a camera entry makes its view the active one too, with no click in the view itself.
    EXPECT_EQ(panel->ActiveView(), first);
    EXPECT_EQ(first->Proxy()->ActiveViewStateConst().viewType, 1);
    EXPECT_EQ(first->Overlay()->CameraButton()->ViewType(), 1);
    EXPECT_TRUE(first->Overlay()->CameraButton()->ActiveCameraAction()->isEnabled());
    EXPECT_FALSE(second->Overlay()->CameraButton()->ActiveCameraAction()->isEnabled());
    EXPECT_EQ(second->Proxy()->ActiveViewStateConst().viewType, 0) << "each position has its own state";

    emit first->Overlay()->CameraButton()->ViewTypeChanged(kesp::ledra::PanelRenderState::ViewType_NoCamera);
    // Once the first view gives up the Active Camera, the second may offer it again.
    EXPECT_TRUE(second->Overlay()->CameraButton()->ActiveCameraAction()->isEnabled());
}

// Samples one pixel of the Y arrow in four states: stopped, playing with the option off, stopped
// again, and playing with it on. The option is a stored user preference that outlives the panel,
// so it is set at the start and put back to off at the end.
TEST_F(ViewInputTest, ControlsAreDrawnButNotDuringPlaybackUnlessAsked)
{
    kesp::ui::common::KespUserPref::SetValue("Options", "ShowControlDuringPlayback", false);
    ShowPanel();
    Render();
    AddToSelection(proxy, 1500, layer->ID(), false);
    QTRY_VERIFY(Arrow(1) != nullptr);
    auto arrow = Arrow(1);
    // The Y arrow's cone lies above the plane, over the shot's black.
    const QPointF cone =
        arrow->ObjectToView(arrow->PointAlongAxis(arrow->ObjectPosition(), arrow->AxisVector(), 35.0f));
    // Marks the proxy dirty before each grab so that the frame is drawn for the state just set and
    // an earlier picture is not reused.
    auto coneColour = [&] {
        proxy->SetDirty(true);
        const QImage frame = Frame();
        return frame.pixelColor(int(std::lround(cone.x())), int(std::lround(cone.y())));
    };
    const QColor shown = coneColour();
    EXPECT_FALSE(Near(shown, Qt::black)) << shown.name().toStdString();
    view->StartPlaybackTimings();
    EXPECT_TRUE(Near(coneColour(), Qt::black)) << "no controls while playing";
    view->SetPlaying(false);
    // Compared with the colour first seen and not merely with black, so the arrow itself must be
    // back.
    EXPECT_TRUE(Near(coneColour(), shown));
    kesp::ui::common::KespUserPref::SetValue("Options", "ShowControlDuringPlayback", true);
    view->StartPlaybackTimings();
    EXPECT_TRUE(Near(coneColour(), shown)) << "asked for during playback";
    view->SetPlaying(false);
    kesp::ui::common::KespUserPref::SetValue("Options", "ShowControlDuringPlayback", false);
}

// The quad of a selected layer in the real view: drawn blue along the plane's edge in the
// overlay pass, and a drag started inside it moves the layer as one undo entry.
TEST_F(ViewInputTest, DraggingInsideASelectedLayersQuadMovesIt)
{
    ShowPanel();
    AddToSelection(proxy, 1500, layer->ID(), false);
    const auto manager = view->CurrentToolMode()->Manager();
    // Waits for the quad control of the new selection before drawing; nothing would outline the
    // plane without it.
    QTRY_VERIFY(!manager->ControlsOfType(1005, 0).empty());
    const double zoom = proxy->ActiveViewStateConst().zoom;
    Render();
    view->update();
    const QImage drawn = Frame();
    // The plane spans canvas 860..1060 x 490..590; its top edge runs through canvas y 590.
    bool blue = false;
    // Looks two pixel rows up and down from the edge, as rounding can shift the line a little.
    // Blue must exceed 150 and lie more than 40 above red, which neither the red plane nor the
    // black background meets.
    for (int dy = -2; dy <= 2; ++dy) {
        const QColor c = drawn.pixelColor(WidgetPointOf(930, 590).toPoint() + QPoint(0, dy));
        blue = blue || (c.blue() > 150 && c.blue() > c.red() + 40);
    }
    EXPECT_TRUE(blue) << "the selection outline on the top edge";

    const Point3 before = Position();
    const int entries = Stack()->count();
    // Inside the quad, left of and below the centre, away from the arrows and the handles.
    const QPoint start = WidgetPointOf(900, 520).toPoint();
    // Five moves of (-4, 2) add up to (-20, 10). Screen y grows downwards and canvas y upwards, so
    // at zoom 0.5 the layer goes by -40 in x and -20 in y.
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, start);
    for (int step = 1; step <= 5; ++step)
        Move(start + QPoint(-4 * step, 2 * step), Qt::LeftButton);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, start + QPoint(-20, 10));
    EXPECT_NEAR(Position().x - before.x, -20.0 / zoom, 0.05 / zoom);
    EXPECT_NEAR(Position().y - before.y, -10.0 / zoom, 0.05 / zoom) << "down the screen is down the canvas";
    EXPECT_EQ(Stack()->count(), entries + 1);
    EXPECT_EQ(view->DroppedInputErrors(), 0);
}

// Every entry of the camera button gives the view its camera; each view type keeps its own, so
// Perspective, Front and Perspective again come back to where each was left.
TEST_F(ViewInputTest, EachViewTypeOfTheCameraButtonKeepsItsOwnCamera)
{
    using kesp::ledra::PanelRenderState;
    ShowPanel(800, 600);
    QTRY_VERIFY(!view->IsResizePending());
    auto* button = view->Overlay()->CameraButton();
    // Compares the exact dynamic type, so a controller of a derived class does not pass as its
    // base. A missing controller gives false and is not dereferenced.
    const auto controllerIs = [&](const std::type_info& type) {
        const auto* controller = view->Controller().get();
        return controller && typeid(*controller) == type;
    };

    emit button->ViewTypeChanged(PanelRenderState::ViewType_Perspective);
    ASSERT_TRUE(proxy->Camera());
    EXPECT_GT(proxy->Camera()->FieldOfView(), 0.0);
    EXPECT_TRUE(controllerIs(typeid(kesp::ui::viewer::PerspectiveCameraController)));
    // Moves the camera away from its starting pose; without this, a view type that merely reset
    // its camera would pass the later check.
    view->Controller()->Navigate(2, 40, -25, 1);
    // A copy of the position, as the proxy's camera is exchanged by the view type changes that
    // follow.
    const auto perspective = proxy->Camera()->Position();

    // Steps through the enum by number and so relies on Front to Bottom being consecutive values.
    for (int type = PanelRenderState::ViewType_Front; type <= PanelRenderState::ViewType_Bottom; ++type) {
        emit button->ViewTypeChanged(static_cast<PanelRenderState::ViewType>(type));
        ASSERT_TRUE(proxy->Camera()) << type;
        EXPECT_TRUE(proxy->Camera()->IsOrthographic()) << type;
        EXPECT_TRUE(controllerIs(typeid(kesp::ui::viewer::OrthoCameraController))) << type;
        EXPECT_EQ(proxy->ActiveViewStateConst().viewType, type);
    }
    emit button->ViewTypeChanged(PanelRenderState::ViewType_Front);
    view->Controller()->Navigate(2, 10, 0, 1);
    const auto front = proxy->Camera()->Position();
    // A step of 10 to the right takes the camera 10 to the left, so the content follows the
    // pointer. The check is against -10 itself, which also shows that none of the perspective move
    // has reached this camera.
    EXPECT_NEAR(front.x, -10.0f, 1e-3f) << "the Front view's own pan";

    emit button->ViewTypeChanged(PanelRenderState::ViewType_Perspective);
    // An assertion that a perspective camera is in place again before its position is compared.
    ASSERT_GT(proxy->Camera()->FieldOfView(), 0.0);
    EXPECT_NEAR(proxy->Camera()->Position().x, perspective.x, 1e-3f) << "the perspective pose is back";
    EXPECT_NEAR(proxy->Camera()->Position().y, perspective.y, 1e-3f);
    EXPECT_NEAR(proxy->Camera()->Position().z, perspective.z, 1e-3f);
    emit button->ViewTypeChanged(PanelRenderState::ViewType_Front);
    EXPECT_NEAR(proxy->Camera()->Position().x, front.x, 1e-3f) << "and so is the Front view's";

    emit button->ViewTypeChanged(PanelRenderState::ViewType_ActiveCamera);
    EXPECT_FALSE(proxy->Camera()) << "the Active Camera view looks through the shot's camera";
    EXPECT_TRUE(controllerIs(typeid(kesp::ui::viewer::ActiveCameraController)));
}

// The camera drag buttons by view type, shot dimension and the active camera's state.
TEST_F(ViewInputTest, TheCameraDragButtonsFollowTheViewType)
{
    using kesp::ledra::PanelRenderState;
    ShowPanel(800, 600);
    QTRY_VERIFY(!view->IsResizePending());
    auto* overlay = view->Overlay();
    enum Camera { None, Unlocked, Locked };
    // A shot with a camera layer counts as 3D.
    struct Case {
        // The numeric view type, cast to the enum in the loop; 0 is the flat view and 1 the Active
        // Camera.
        int viewType;
        Camera camera;
        // Indexed like the overlay's DragButton(i), from 0 to 3. Shown and enabled are separate,
        // because a button can be visible but disabled: with a locked active camera all four stay
        // in sight and none can be used.
        std::array<bool, 4> shown;
        std::array<bool, 4> enabled;
        const char* zoomIcon;
    };
    const std::array<bool, 4> all{true, true, true, true};
    const std::array<bool, 4> none{false, false, false, false};
    // Buttons 1 and 2 only, for the orthographic views, which offer neither of the outer two.
    const std::array<bool, 4> panZoom{false, true, true, false};
    const Case cases[] = {
        {0, Unlocked, none, none, "camera-zoom"},     {1, Unlocked, all, all, "camera-fov"},
        {1, Locked, all, none, "camera-fov"},         {1, None, none, none, "camera-fov"},
        {2, Unlocked, all, all, "camera-fov"},        {2, None, none, all, "camera-fov"},
        {3, None, panZoom, panZoom, "camera-zoom"},   {7, Unlocked, panZoom, panZoom, "camera-zoom"},
        {8, Locked, panZoom, panZoom, "camera-zoom"},
    };
    std::shared_ptr<kesp::ledra::CameraLayer> camera;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "view type " << c.viewType << ", camera " << c.camera);
        // Takes out the camera of the row before, so the shot has one camera at most and a row
        // with None really has none.
        if (camera) {
            shot->Layers().Remove(camera);
            camera.reset();
        }
        if (c.camera != None) {
            camera = kesp::ledra::CameraLayer::Create(L"Camera", 0, 100);
            camera->SetParentComposition(shot->ID(), std::static_pointer_cast<kesp::ledra::LayerContainer>(shot));
            shot->Layers().PushBack(camera);
            camera->SetLocked(c.camera == Locked);
        }
        // The layers were changed directly, so the model is rebuilt before the view type is
        // chosen.
        model->Reset();
        emit overlay->CameraButton()->ViewTypeChanged(static_cast<PanelRenderState::ViewType>(c.viewType));
        // Called outright because some neighbouring rows differ only in the camera: the three rows
        // with view type 1 would not bring a change of view type to refresh the buttons.
        overlay->UpdateButtons();
        EXPECT_EQ(overlay->CameraButton()->isVisible(), c.camera != None) << "the camera button in 3D shots";
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(overlay->DragButton(i)->isVisible(), c.shown[i]) << "button " << i;
            EXPECT_EQ(overlay->DragButton(i)->isEnabled(), c.enabled[i]) << "button " << i;
        }
        EXPECT_EQ(overlay->DragButton(2)->property("icon-image").toString(), QString::fromLatin1(c.zoomIcon));
    }
    EXPECT_EQ(overlay->DragButton(1)->property("tool-mode").value<kesp::ui::viewer::ViewerToolMode>(),
              kesp::ui::viewer::ToolModePanCamera);
    EXPECT_EQ(overlay->DragButton(0)->toolTip(), QStringLiteral("Dolly"));
}

// A drag on the HUD's Pan button pans the view's camera through the Pan tool, the pointer hidden
// and held at the overlay's centre, and gives back the user's tool and the pointer on release.
TEST_F(ViewInputTest, ADragOnTheHudsPanButtonPansTheCameraAndRestoresToolAndPointer)
{
    using kesp::ledra::PanelRenderState;
    // Done before the model is rebuilt and the panel shown, so the view comes up with the layer
    // already in 3D.
    layer->SetDimension(kesp::ledra::LayerDimensions_3DPlane);
    model->Reset();
    ShowPanel(800, 600);
    QTRY_VERIFY(!view->IsResizePending());
    auto* overlay = view->Overlay();
    emit overlay->CameraButton()->ViewTypeChanged(PanelRenderState::ViewType_Front);
    QToolButton* pan = overlay->DragButton(1);
    ASSERT_TRUE(pan->isVisible() && pan->isEnabled());
    const int userTool = view->CurrentToolMode()->Mode();
    const QPoint start = pan->mapToGlobal(QPoint(12, 12));
    QCursor::setPos(start);
    // The window system may move the pointer with a delay, so the test waits until it reports the
    // start position. That is the place the release has to restore.
    QTRY_COMPARE(QCursor::pos(), start);
    const auto before = proxy->Camera()->Position();
    // QRect's right and bottom are the last pixels inside, so for an 800 by 600 overlay the centre
    // is (399, 299) and not (400, 300). The halves are cut in the same way as the overlay is
    // expected to do it, since the pointer is compared exactly.
    const QPoint centre = overlay->mapToGlobal(QPoint((overlay->rect().left() + overlay->rect().right()) / 2,
                                                      (overlay->rect().top() + overlay->rect().bottom()) / 2));

    QTest::mousePress(pan, Qt::LeftButton, Qt::NoModifier, QPoint(12, 12));
    EXPECT_TRUE(overlay->IsDragging());
    ASSERT_TRUE(QGuiApplication::overrideCursor());
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor) << "the pointer is hidden";
    QTRY_COMPARE(QCursor::pos(), centre);
    EXPECT_EQ(view->CurrentToolMode()->Mode(), kesp::ui::viewer::ToolModePanCamera);

    // No travel: no move reaches the tool.
    auto move = [&] {
        // The local position stays at (12, 12) while the global one is read from the real pointer.
        // Travel can therefore come only from the global position, measured against the overlay's
        // centre.
        QMouseEvent event(QEvent::MouseMove, QPointF(12, 12), QPointF(QCursor::pos()), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(pan, &event);
    };
    move();
    // The pointer still rests on the centre, so the travel is zero and the camera must not change
    // at all, hence the exact comparison.
    EXPECT_EQ(proxy->Camera()->Position().x, before.x);
    // 10 pixels to the right: the Front view's camera goes 10 to the left at zoom 1.
    QCursor::setPos(centre + QPoint(10, 0));
    QTRY_COMPARE(QCursor::pos(), centre + QPoint(10, 0));
    move();
    EXPECT_NEAR(proxy->Camera()->Position().x, before.x - 10.0f, 1e-3f);
    // After each move the pointer is put back, so the next travel is again measured from the
    // centre and the screen edge never stops a drag.
    QTRY_COMPARE(QCursor::pos(), centre); // held at the centre

    QTest::mouseRelease(pan, Qt::LeftButton, Qt::NoModifier, QPoint(12, 12));
    EXPECT_FALSE(overlay->IsDragging());
    EXPECT_EQ(view->CurrentToolMode()->Mode(), userTool) << "the user's tool is back";
    // The saved tool must be given up along with the temporary one, or a later release could
    // restore it a second time.
    EXPECT_FALSE(view->SavedToolMode());
    EXPECT_FALSE(kesp::ui::kivo::CursorUtilities::IsCursorHidden());
    QTRY_COMPARE(QCursor::pos(), start); // back where the drag began
}

// The HUD's places: the camera button top left and the drag buttons in a column top right, both
// inside the one-pixel frame; the status labels one above another bottom left.
TEST_F(ViewInputTest, TheHudsWidgetsSitInTheirCornersInsideTheFrame)
{
    using kesp::ledra::PanelRenderState;
    // A shot with a camera layer counts as 3D.
    const auto camera = kesp::ledra::CameraLayer::Create(L"Camera", 0, 100);
    camera->SetParentComposition(shot->ID(), std::static_pointer_cast<kesp::ledra::LayerContainer>(shot));
    shot->Layers().PushBack(camera);
    model->Reset();
    ShowPanel(800, 600);
    auto* overlay = view->Overlay();
    emit overlay->CameraButton()->ViewTypeChanged(PanelRenderState::ViewType_Perspective);
    overlay->UpdateButtons();
    // This and the next two statements bring up all three status labels, as the stacking can be
    // checked only when each takes up its space.
    view->SetOverlayMessage(QStringLiteral("A message"));
    emit renderManager->CacheError(QStringLiteral("The disk cache is full"));
    overlay->DazezovDisabledLabel()->show();
    QTRY_VERIFY(overlay->DragButton(3)->isVisible());
    QTRY_COMPARE(overlay->geometry(), QRect(0, 0, 800, 600));
    // Hiding and showing widgets only posts a layout request. Delivering it now makes the
    // geometries read below the final ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    EXPECT_EQ(overlay->CameraButton()->geometry().topLeft(), QPoint(1, 1));
    for (int i = 0; i < 4; ++i) {
        const QRect r = overlay->DragButton(i)->geometry();
        // In an 800 pixel wide view the column starts at x 775 and ends at 798, leaving 799 to the
        // frame. The tops are at 1, 25, 49 and 73, without gaps.
        EXPECT_EQ(r, QRect(800 - 1 - 24, 1 + 24 * i, 24, 24)) << "button " << i;
    }
    const QWidget* labels[] = {overlay->MessageLabel(), overlay->CacheErrorLabel(), overlay->DazezovDisabledLabel()};
    EXPECT_EQ(labels[0]->geometry().left(), 1);
    // QRect's bottom is the last row inside: the view's is 599, which holds the frame, so the
    // lowest label ends at 598.
    EXPECT_EQ(labels[2]->geometry().bottom(), 600 - 2) << "on the frame's inner edge";
    // Each label's last row is directly followed by the first row of the next, so there is neither
    // a gap nor an overlap.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(labels[i]->geometry().bottom() + 1, labels[i + 1]->geometry().top()) << "label " << i;
    // Checked by class name here; the static cast to ElidedLabel at the end of the test depends on
    // it.
    EXPECT_TRUE(overlay->MessageLabel()->inherits("kesp::ui::kivo::ElidedLabel"));
    EXPECT_EQ(overlay->MessageLabel()->property("special-style").toString(), QStringLiteral("hud-label"));

    // A long message is cut short with an ellipsis rather than widening the view.
    view->SetOverlayMessage(QString(400, QLatin1Char('m')));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(view->size(), QSize(800, 600));
    EXPECT_LE(overlay->MessageLabel()->geometry().right(), 800);
    EXPECT_TRUE(
        static_cast<kesp::ui::kivo::ElidedLabel*>(overlay->MessageLabel())->ElidedText().endsWith(QChar(0x2026)));
}

// The render cache's error shows in the second status label while it has a text.
TEST_F(ViewInputTest, TheCacheErrorLabelShowsTheRenderCachesError)
{
    ShowPanel(800, 600);
    auto* label = view->Overlay()->CacheErrorLabel();
    // isHidden asks for the label's own state, whatever its parents are doing.
    EXPECT_TRUE(label->isHidden());
    emit renderManager->CacheError(QStringLiteral("The disk cache is full"));
    EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(label->text(), QStringLiteral("The disk cache is full"));
    emit renderManager->CacheError(QString());
    EXPECT_TRUE(label->isHidden());
}

// The frame lies on the overlay's outermost pixels at ratio 1, in the active border colour while
// the view is its layout's active one; the inside is left untouched.
TEST_F(ViewInputTest, TheFrameIsDrawnInTheBorderColourOnTheOutermostPixels)
{
    ShowPanel(200, 120);
    auto* overlay = view->Overlay();
    // The loops below count one image pixel per logical pixel, which holds only without a higher
    // device ratio.
    ASSERT_LE(overlay->devicePixelRatioF(), 1.0);
    const QColor active(86, 104, 115);
    const QColor inactive(27, 27, 27);
    view->SetActiveBorderColor(active);
    view->SetBorderColor(inactive);
    for (const bool isActive : {true, false}) {
        SCOPED_TRACE(isActive ? "active" : "inactive");
        view->SetActiveInLayout(isActive);
        QImage image(overlay->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Passing DrawWindowBackground alone leaves out the children, so no button or label can
        // cover the pixels being checked.
        overlay->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        // rgb() gives full alpha and pixel() includes the alpha, so a half-transparent frame would
        // count as wrong too.
        const QRgb expected = (isActive ? active : inactive).rgb();
        const int w = image.width();
        const int h = image.height();
        // Adds up the mismatches, so a bad frame gives one failure with a number and not hundreds.
        // At 200 by 120 this makes 640 comparisons, the corners being counted twice.
        int wrong = 0;
        for (int x = 0; x < w; ++x)
            wrong += (image.pixel(x, 0) != expected) + (image.pixel(x, h - 1) != expected);
        for (int y = 0; y < h; ++y)
            wrong += (image.pixel(0, y) != expected) + (image.pixel(w - 1, y) != expected);
        EXPECT_EQ(wrong, 0) << "every pixel of the four edges";
        EXPECT_NE(image.pixel(1, 1), expected) << "one pixel wide";
        EXPECT_NE(image.pixel(w - 2, h - 2), expected) << "one pixel wide";
    }
}

// With mouse coordinates asked for, the read-out shows while the mouse is over the view; during a
// camera drag through the HUD entering and leaving change nothing.
TEST_F(ViewInputTest, TheReadOutShowsWhileTheMouseIsOverTheViewButNotDuringAHudDrag)
{
    using kesp::ledra::PanelRenderState;
    ShowPanel(800, 600);
    auto* overlay = view->Overlay();
    auto* readOut = overlay->CoordinateLabel();
    // Delivers a bare enter or leave event straight to the overlay, so the result does not depend
    // on where the real pointer is.
    const auto send = [&](QEvent::Type type) {
        QEvent event(type);
        QCoreApplication::sendEvent(overlay, &event);
    };
    kesp::ui::common::KespUserPref::SetValue("Options", "ShowMouseCoordinates", false);
    send(QEvent::Enter);
    EXPECT_TRUE(readOut->isHidden()) << "not asked for";

    // Changed while the view is open: the next enter event must already follow the new value.
    kesp::ui::common::KespUserPref::SetValue("Options", "ShowMouseCoordinates", true);
    send(QEvent::Enter);
    EXPECT_FALSE(readOut->isHidden());
    send(QEvent::Leave);
    EXPECT_TRUE(readOut->isHidden());

    // The Front view is chosen because its Pan button is visible and enabled, which the drags
    // below need.
    emit overlay->CameraButton()->ViewTypeChanged(PanelRenderState::ViewType_Front);
    QToolButton* pan = overlay->DragButton(1);
    ASSERT_TRUE(pan->isVisible() && pan->isEnabled());
    QTest::mousePress(pan, Qt::LeftButton, Qt::NoModifier, QPoint(12, 12));
    ASSERT_TRUE(overlay->IsDragging());
    send(QEvent::Enter);
    EXPECT_TRUE(readOut->isHidden()) << "entering during a drag";
    QTest::mouseRelease(pan, Qt::LeftButton, Qt::NoModifier, QPoint(12, 12));
    send(QEvent::Enter);
    EXPECT_FALSE(readOut->isHidden());
    // Puts the read-out into a known visible state, so that the check after the leave event is
    // about the drag alone.
    readOut->show();
    QTest::mousePress(pan, Qt::LeftButton, Qt::NoModifier, QPoint(12, 12));
    send(QEvent::Leave);
    EXPECT_FALSE(readOut->isHidden()) << "leaving during a drag";
    QTest::mouseRelease(pan, Qt::LeftButton, Qt::NoModifier, QPoint(12, 12));
    kesp::ui::common::KespUserPref::SetValue("Options", "ShowMouseCoordinates", false);
}

// A click on the overlay's empty area reaches the view beneath; one on a status label stays there.
TEST_F(ViewInputTest, ClicksOnTheEmptyOverlayReachTheViewButNotThoseOnALabel)
{
    ShowPanel(800, 600);
    auto* overlay = view->Overlay();
    view->SetOverlayMessage(QStringLiteral("A message"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ASSERT_TRUE(overlay->MessageLabel()->isVisible());
    // Counts the presses that arrive at the view. The filter returns false, so the view still
    // handles each event as usual.
    struct Counter : QObject {
        int presses = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            presses += event->type() == QEvent::MouseButtonPress;
            return false;
        }
    } counter;
    view->installEventFilter(&counter);
    QTest::mouseClick(overlay, Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
    EXPECT_EQ(counter.presses, 1) << "the empty overlay";
    // The total must stay at 1: the label takes this press, and the view beneath does not get it
    // as well.
    QTest::mouseClick(overlay->MessageLabel(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(counter.presses, 1) << "the label keeps it";
    // The counter lives on the stack, so it is detached before it goes out of scope.
    view->removeEventFilter(&counter);
}
