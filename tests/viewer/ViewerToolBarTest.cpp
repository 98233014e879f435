// The viewer's tool bar over real viewer actions in a shown panel: the form, the click-hold
// menus, the buttons that take the chosen tool, the reported tool modes and double clicks.

#include "support/SentMouse.h"
#include "support/ShotModelFixture.h"

#include "common/FieldChangeMsg.h"
#include "common/ShortcutsController.h"
#include "common/settings/EditionConstants.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "render/TimelineProxies.h"
#include "viewer/actions/ViewerActionRecords.h"
#include "viewer/panels/ViewerToolBar.h"

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace kesp::ui::viewer;

namespace {

// Wires a real tool bar to real viewer actions and logs the tool codes it reports, in order. The
// bar starts without actions: each test calls SetActions itself, so the state before that can be
// checked too.
class ToolBarTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        // The controller is set before the actions are created, because they are created from this
        // document.
        document->SetShortcutsController(
            kesp::ui::common::ShortcutsController::Create(kesp::ui::common::kZavoraEdition, true));
        BuildShot(10, 40);
        owner = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(owner.get());
        // The owner widget is the parent, so the bar is deleted with it and the raw pointer must
        // not be used after TearDown.
        bar = new ViewerToolBar(owner.get());
        layout->addWidget(bar);
        actions = ViewerActions::Create(document, owner.get(), qvtl::QvID::Generate());
        // The lambdas capture the fixture, and the connections end when the bar is destroyed,
        // which TearDown brings about while the fixture still exists.
        QObject::connect(bar, &ViewerToolBar::ToolModeChanged,
                         [this](ViewerToolMode code) { changed.push_back(code); });
        QObject::connect(bar, &ViewerToolBar::ToolModeButtonWasDoubleClicked,
                         [this](ViewerToolMode code) { doubleClicked.push_back(code); });
    }
    void TearDown() override
    {
        // The actions are released first, while the owner widget they were created with is still
        // there.
        actions.reset();
        owner.reset();
    }
    // Needed by tests that send mouse events, since popups and clicks want an exposed, active
    // window. An assertion failing here ends this helper but not the calling test.
    void Show()
    {
        owner->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(owner.get()));
        QApplication::setActiveWindow(owner.get());
    }
    // findChild searches the whole tree, so buttons inside the nested tool and option widgets are
    // found by name alone. An unknown name gives null.
    QToolButton* Button(const char* name) const { return bar->findChild<QToolButton*>(QString::fromLatin1(name)); }
    const ToolActions& Tools() const { return actions->Members().toolActions; }
    /// Presses and holds `button` until its menu opens, then clicks `entry` in the menu.
    static void ChooseFromHeldMenu(QToolButton* button, QAction* entry)
    {
        // An open menu runs its own event loop, so code after the press cannot reach it in time. A
        // timer started beforehand keeps firing inside that loop and does the click from there.
        auto* timer = new QTimer;
        // The guard turns null if the action is deleted while the timer is still polling.
        QPointer<QAction> guarded(entry);
        QObject::connect(timer, &QTimer::timeout, [timer, guarded] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // The press opens the menu only after a delay, so early ticks find no popup and simply
            // wait for the next one, 20 milliseconds later.
            if (!menu || !guarded || !menu->isVisible())
                return;
            // Stopped before the click, because the click can process events and a further tick
            // would click again. The timer has no parent and so has to delete itself.
            timer->stop();
            timer->deleteLater();
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(guarded).center());
        });
        timer->start(20);
        QTest::mousePress(button, Qt::LeftButton);
        // Waiting runs the event loop in which the delayed popup opens and the timer fires. The
        // checked entry is the sign that the choice went through.
        QTRY_VERIFY_WITH_TIMEOUT(guarded->isChecked(), 10000);
        // The popup may already have taken the button out of its pressed state, and then no
        // release is sent.
        if (button->isDown())
            QTest::mouseRelease(button, Qt::LeftButton);
    }

    /// What a double click delivers to a widget: press, release, double click, release.
    std::unique_ptr<QWidget> owner;
    ViewerToolBar* bar = nullptr;
    std::shared_ptr<ViewerActions> actions;
    std::vector<int> changed;
    std::vector<int> doubleClicked;
};

} // namespace

// Checks the bar twice: as built, with no actions, and again after SetActions has given each
// button its tool, icon and tip.
TEST_F(ToolBarTest, Form)
{
    EXPECT_EQ(bar->objectName(), QStringLiteral("ViewerToolbar"));
    EXPECT_EQ(bar->layout()->objectName(), QStringLiteral("verticalLayout_3"));
    EXPECT_EQ(bar->layout()->contentsMargins(), QMargins(4, 4, 4, 4));
    EXPECT_EQ(bar->layout()->spacing(), 0);
    // A null iconImage marks the two mask buttons, which have no icon until an action supplies
    // one. autoExclusive separates the tools, of which one is checked at a time, from the options,
    // which toggle independently.
    struct Row {
        const char* name;
        const char* parent;
        const char* iconImage;
        bool autoExclusive;
    };
    const Row rows[] = {
        {"toolButtonPointer", "widgetToolModes", "pointer", true},
        {"toolButtonHand", "widgetToolModes", "hand", true},
        {"toolButtonText", "widgetToolModes", "font", true},
        {"toolButtonMaskShape", "widgetToolModes", nullptr, true},
        {"toolButtonMaskPen", "widgetToolModes", nullptr, true},
        {"toolButtonCameraOrbit", "widgetToolModes", "camera-orbit", true},
        {"toolButtonGrid", "widgetOptions", "grid", false},
        {"toolButtonVectorPath", "widgetOptions", "vector-path", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QToolButton* button = Button(row.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->parentWidget()->objectName(), QString::fromLatin1(row.parent));
        // A property that was never set converts to an empty string, which is what a null
        // iconImage expects.
        EXPECT_EQ(button->property("icon-image").toString(),
                  row.iconImage ? QString::fromLatin1(row.iconImage) : QString());
        EXPECT_EQ(button->autoExclusive(), row.autoExclusive);
        EXPECT_TRUE(button->isCheckable());
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(button->arrowType(), Qt::LeftArrow);
        EXPECT_TRUE(button->property("icon-only").toBool());
        EXPECT_TRUE(button->property("no-background").toBool());
        EXPECT_EQ(button->defaultAction(), nullptr) << "no actions before SetActions";
    }
    EXPECT_EQ(Button("toolButtonCameraOrbit")->property("orbit"), QVariant(1011));
    EXPECT_EQ(Button("toolButtonCameraOrbit")->popupMode(), QToolButton::DelayedPopup);

    bar->SetActions(actions);
    const ToolActions& t = Tools();
    EXPECT_EQ(Button("toolButtonPointer")->defaultAction(), t.selectionToolAction);
    EXPECT_EQ(Button("toolButtonHand")->defaultAction(), t.translateToolAction);
    EXPECT_EQ(Button("toolButtonText")->defaultAction(), t.textToolAction);
    // The order is that of the menu entries, and the first one, the rectangle, is the button's
    // tool to begin with.
    EXPECT_EQ(Button("toolButtonMaskShape")->actions(),
              (QList<QAction*>{t.rectangleMaskToolAction, t.roundedRectMaskToolAction, t.ellipseMaskToolAction,
                               t.polygonMaskToolAction, t.starMaskToolAction}));
    EXPECT_EQ(Button("toolButtonMaskShape")->defaultAction(), t.rectangleMaskToolAction);
    EXPECT_EQ(Button("toolButtonMaskShape")->property("icon-image"), QVariant(QStringLiteral("mask-square-menu")));
    // The first line names the current tool with its shortcut; the other two are hints about the
    // button. The star, which shows no shortcut, later gives the same text with just its first
    // line changed.
    EXPECT_EQ(Button("toolButtonMaskShape")->toolTip(),
              QStringLiteral("Rectangle Mask (R)\nDouble Click to Fill the Selection\nClick-Hold for More Shapes"));
    EXPECT_EQ(Button("toolButtonMaskPen")->actions(),
              (QList<QAction*>{t.freehandMaskToolAction, t.freehandPathToolAction}));
    EXPECT_EQ(Button("toolButtonMaskPen")->property("icon-image"), QVariant(QStringLiteral("pen-menu")));
    EXPECT_EQ(Button("toolButtonCameraOrbit")->defaultAction(), t.orbitSelectedLayersToolAction);
    EXPECT_EQ(Button("toolButtonGrid")->defaultAction(), actions->Members().viewOptions.floorPlaneAction);
    EXPECT_EQ(Button("toolButtonVectorPath")->defaultAction(), actions->Members().viewOptions.showMotionPathAction);
    // Handing over the actions sets up the buttons but must not be reported as a change of tool.
    EXPECT_TRUE(changed.empty());
}

// Star Mask chosen from the mask-shape button's click-hold menu becomes the button's tool; a
// later switch to the selection tool is reported once and keeps the star on the button.
TEST_F(ToolBarTest, ClickHoldMenuChoosesTheButtonsTool)
{
    bar->SetActions(actions);
    Show();
    QToolButton* shape = Button("toolButtonMaskShape");
    const ToolActions& t = Tools();
    ChooseFromHeldMenu(shape, t.starMaskToolAction);
    EXPECT_TRUE(t.starMaskToolAction->isChecked());
    EXPECT_EQ(shape->property("icon-image"), QVariant(QStringLiteral("mask-star-menu")));
    EXPECT_EQ(shape->defaultAction(), t.starMaskToolAction);
    EXPECT_EQ(shape->toolTip(),
              QStringLiteral("Star Mask\nDouble Click to Fill the Selection\nClick-Hold for More Shapes"));
    // One choice from the menu gives one report, although the press, the popup and the click all
    // pass through the button.
    EXPECT_EQ(changed, std::vector<int>{1008});

    changed.clear();
    QTest::mouseClick(Button("toolButtonPointer"), Qt::LeftButton);
    EXPECT_TRUE(t.selectionToolAction->isChecked());
    // Unchecking the star as the selection tool takes over must not add a report of its own.
    EXPECT_EQ(changed, std::vector<int>{1001});
    EXPECT_EQ(shape->property("icon-image"), QVariant(QStringLiteral("mask-star-menu")));
    EXPECT_EQ(shape->defaultAction(), t.starMaskToolAction);

    // A plain click on the button triggers its current tool; a change made elsewhere (a key,
    // the view) reaches the bar too.
    changed.clear();
    // The click triggers the star, the button's default action, and not the rectangle the button
    // began with.
    QTest::mouseClick(shape, Qt::LeftButton);
    EXPECT_EQ(changed, std::vector<int>{1008});
    // The tool is changed through the actions, without touching the bar. The pen button must still
    // take over the path tool and its icon.
    actions->CheckTool(1010);
    EXPECT_EQ(Button("toolButtonMaskPen")->defaultAction(), t.freehandPathToolAction);
    EXPECT_EQ(Button("toolButtonMaskPen")->property("icon-image"), QVariant(QStringLiteral("freehand-path-menu")));
    // The log was emptied before the click, so it holds 1008 from the click and 1010 from the
    // call.
    EXPECT_EQ(changed, (std::vector<int>{1008, 1010}));
}

// The orbit button follows the last orbit tool.
TEST_F(ToolBarTest, OrbitButtonFollowsTheLastOrbitTool)
{
    bar->SetActions(actions);
    QToolButton* orbit = Button("toolButtonCameraOrbit");
    const ToolActions& t = Tools();
    // Tools are switched through the actions, so this test sends no mouse events and does not need
    // the window shown.
    actions->CheckTool(1012);
    EXPECT_EQ(orbit->property("orbit"), QVariant(1012));
    EXPECT_EQ(orbit->defaultAction(), t.orbitClickedPointToolAction);
    actions->CheckTool(1011);
    EXPECT_EQ(orbit->property("orbit"), QVariant(1011));
    EXPECT_EQ(orbit->defaultAction(), t.orbitSelectedLayersToolAction);
    actions->CheckTool(1012);
    // 1002 is not an orbit tool, so the button keeps 1012 and a later click on it returns to that
    // orbit.
    actions->CheckTool(1002);
    EXPECT_EQ(orbit->property("orbit"), QVariant(1012));
    EXPECT_EQ(orbit->defaultAction(), t.orbitClickedPointToolAction);
    // Each switch is reported once, including the last one, which leaves the orbit button
    // unchanged.
    EXPECT_EQ(changed, (std::vector<int>{1012, 1011, 1012, 1002}));
}

// A double click on a tool button reports its tool and still clicks it; the option buttons are
// not watched.
TEST_F(ToolBarTest, DoubleClicks)
{
    bar->SetActions(actions);
    Show();
    const ToolActions& t = Tools();
    // The button shows the ellipse, the last shape chosen, while the selection tool is on.
    actions->CheckTool(1005);
    // Selecting 1005 first puts the ellipse on the button, and 1001 then moves the active tool
    // away. The double click thus has a real change to report.
    actions->CheckTool(1001);
    ASSERT_EQ(Button("toolButtonMaskShape")->defaultAction(), t.ellipseMaskToolAction);
    changed.clear();
    int ellipseTriggered = 0;
    QObject::connect(t.ellipseMaskToolAction, &QAction::triggered, [&] { ++ellipseTriggered; });
    zdtest::DoubleClick(Button("toolButtonMaskShape"));
    EXPECT_EQ(doubleClicked, std::vector<int>{1005});
    // A double click can trigger the action more than once, so just a lower bound is checked. The
    // mode still changes once, from 1001 to 1005, which is why the log below holds a single entry.
    EXPECT_GE(ellipseTriggered, 1);
    EXPECT_TRUE(t.ellipseMaskToolAction->isChecked());
    EXPECT_EQ(changed, std::vector<int>{1005});

    doubleClicked.clear();
    zdtest::DoubleClick(Button("toolButtonGrid"));
    EXPECT_TRUE(doubleClicked.empty());

    // A tool button without a default action reports nothing.
    ViewerToolBar bare;
    std::vector<int> bareClicks;
    QObject::connect(&bare, &ViewerToolBar::ToolModeButtonWasDoubleClicked,
                     [&](ViewerToolMode code) { bareClicks.push_back(code); });
    zdtest::DoubleClick(bare.findChild<QToolButton*>(QStringLiteral("toolButtonPointer")));
    EXPECT_TRUE(bareClicks.empty());
}

// A button shows and hides with its tool.
TEST_F(ToolBarTest, HidingAnActionHidesItsButton)
{
    bar->SetActions(actions);
    Show();
    const ToolActions& t = Tools();
    t.textToolAction->setVisible(false);
    // isHidden tells whether the button itself was hidden, so the answer does not depend on the
    // state of its parents.
    EXPECT_TRUE(Button("toolButtonText")->isHidden());
    t.textToolAction->setVisible(true);
    EXPECT_FALSE(Button("toolButtonText")->isHidden());
    // Makes the star the button's tool. Hiding that one action then hides the whole button,
    // although the other shapes are still visible.
    actions->CheckTool(1008);
    t.starMaskToolAction->setVisible(false);
    EXPECT_TRUE(Button("toolButtonMaskShape")->isHidden());
    t.rectangleMaskToolAction->setVisible(false);
    EXPECT_TRUE(Button("toolButtonMaskShape")->isHidden()) << "the star is still its tool";
}

// A tool the view can no longer use gives way to the selection tool, and the bar reports it.
TEST_F(ToolBarTest, UnsupportedToolSwitchesTheViewsToSelection)
{
    auto camera = kesp::ledra::CameraLayer::Create(L"Camera", 0, 100);
    // The camera is told its parent before it is inserted, so it already belongs to the shot when
    // it appears among the layers.
    camera->SetParentComposition(shot->ID(), std::static_pointer_cast<kesp::ledra::LayerContainer>(shot));
    shot->Layers().Insert(0, camera);
    bar->SetActions(actions);
    actions->SetModel(model);
    auto proxy = MakeCompositionProxy(model, 0, nullptr);
    actions->SetTimelineProxy(proxy);
    actions->CheckTool(1003);
    // Choosing 1003 was itself reported, so the log is emptied to leave the fallback alone.
    changed.clear();
    // The view type is written straight into the state, and the matching 1704 message is then
    // delivered by hand. The actions re-examine the current tool when they receive it.
    proxy->ActiveViewState().viewType = 2;
    kesp::ui::common::FieldChangeMsg message;
    message.field = 1704;
    actions->OnMessage(message);
    EXPECT_TRUE(Tools().selectionToolAction->isChecked());
    // The fallback happens in the actions, and the bar passes it on like a switch made by the
    // user: one report, with the code of the selection tool.
    EXPECT_EQ(changed, std::vector<int>{1001});
}
