// What the viewer's menus and playhead actions do: the view state they write, the cached frames
// they throw away (seen through the render cache's CacheFramesCleared), the notifications they
// post on the composite shot and the playhead moves, on a real composite-shot model.

#include "support/GLTestContext.h"
#include "support/QtTestEnvironment.h"
#include "support/ShotModelFixture.h"

#include "common/FieldChangeMsg.h"
#include "common/ShortcutsController.h"
#include "common/SignalSlotController.h"
#include "common/settings/EditionConstants.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/project/Project.h"
#include "render/RenderCache.h"
#include "render/RenderManager.h"
#include "render/TimelineProxies.h"
#include "viewer/FullScreenPreviewWidget.h"
#include "viewer/actions/PreviewSwitch.h"
#include "viewer/actions/ViewerActionRecords.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QColorDialog>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace kesp::ui::viewer;
using kesp::ledra::PanelRenderState;

namespace {

using Members = ViewerActions::Private;

/// The view fields (17xx) posted on the composite shot, in order.
class ViewFields : public kesp::ui::common::CommonModel::Observer {
public:
    explicit ViewFields(const std::shared_ptr<kesp::ui::common::CommonModel>& model) { SetObservedModel(model); }
    ~ViewFields() override { Detach(); }
    void OnMessage(const kesp::ui::common::Message& message) override
    {
        if (const auto* change = dynamic_cast<const kesp::ui::common::FieldChangeMsg*>(&message)) {
            if (change->type == 1404 && change->field >= 1700 && change->field < 1800)
                fields.push_back(change->field);
        }
    }
    std::vector<int> fields;
};

class HandlersTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        // The full-screen preview draws with OpenGL once shown.
        zdtest::SharedGLContext();
        document->SetShortcutsController(
            kesp::ui::common::ShortcutsController::Create(kesp::ui::common::kZavoraEdition, true));
        document->SetSignalSlotController(std::make_shared<kesp::ui::common::SignalSlotController>());
        document->SetRenderManager(std::make_shared<RenderManager>(nullptr, true));
        BuildShot(10, 40);
        owner = std::make_unique<QWidget>();
        actions = ViewerActions::Create(document, owner.get(), qvtl::QvID::Generate());
        actions->SetModel(model);
        proxy = MakeCompositionProxy(model, 0, nullptr);
        actions->SetTimelineProxy(proxy);
        fields = std::make_unique<ViewFields>(model);
        cleared = std::make_unique<QSignalSpy>(&document->RenderManager()->Cache(), &RenderCache::CacheFramesCleared);
    }
    void TearDown() override
    {
        cleared.reset();
        fields.reset();
        actions.reset();
        owner.reset();
    }
    const Members& M() const { return actions->Members(); }
    PanelRenderState::State& State() { return proxy->ActiveViewState(); }
    /// Chooses a menu item as a click on it would: the item triggers, its menu reports it.
    static void Choose(QAction* item) { item->trigger(); }
    void Reset()
    {
        fields->fields.clear();
        cleared->clear();
    }

    std::unique_ptr<QWidget> owner;
    std::shared_ptr<TimelineProxy> proxy;
    std::shared_ptr<ViewerActions> actions;
    std::unique_ptr<ViewFields> fields;
    std::unique_ptr<QSignalSpy> cleared;
};

} // namespace

// The playhead actions move the model's playhead within its frames (100 here).
TEST_F(HandlersTest, PlayheadActions)
{
    model->SetInPoint(20);
    model->SetOutPoint(60);
    struct Case {
        const char* name;
        QPointer<QAction> PlaybackActions::*member;
        int from;
        int expected; // -1: the model's next edit point, -2: its previous one
    };
    const Case cases[] = {
        {"back 10 from 4", &PlaybackActions::jumpBackward10Action, 4, 0},
        {"back 10 from 50", &PlaybackActions::jumpBackward10Action, 50, 40},
        {"previous from 0", &PlaybackActions::previousFrameAction, 0, 0},
        {"previous from 50", &PlaybackActions::previousFrameAction, 50, 49},
        {"next from 50", &PlaybackActions::nextFrameAction, 50, 51},
        {"next from 99", &PlaybackActions::nextFrameAction, 99, 99},
        {"forward 10 from 95", &PlaybackActions::jumpForward10Action, 95, 99},
        {"to end", &PlaybackActions::playheadToEndAction, 50, 99},
        {"to start", &PlaybackActions::playheadToStartAction, 50, 0},
        {"to in", &PlaybackActions::playheadToInPointAction, 50, 20},
        {"to out", &PlaybackActions::playheadToOutPointAction, 10, 60},
        {"next edit", &PlaybackActions::nextEditPointAction, 0, -1},
        {"previous edit", &PlaybackActions::previousEditPointAction, 50, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model->SetPlayheadFrame(c.from, false);
        ASSERT_EQ(model->PlayheadFrame(), c.from);
        const int expected = c.expected == -1 ? model->NextEditPoint(c.from)
            : c.expected == -2                ? model->PreviousEditPoint(c.from)
                                              : c.expected;
        (M().playbackActions.*c.member)->trigger();
        EXPECT_EQ(model->PlayheadFrame(), expected);
        EXPECT_FALSE(model->IsBusy());
    }
    // The edit points of the layer from 10 to 40 are reached.
    model->SetPlayheadFrame(0, false);
    M().playbackActions.nextEditPointAction->trigger();
    EXPECT_EQ(model->PlayheadFrame(), 10);
}

// A navigation already holding the model's guard: the edit-point step still moves the playhead
// and leaves the guard to its holder.
TEST_F(HandlersTest, NextEditPointUnderAHeldGuard)
{
    model->SetPlayheadFrame(0, false);
    {
        kesp::ui::common::TimelineModel::ReentrancyGuard held(model);
        ASSERT_TRUE(model->IsBusy());
        M().playbackActions.nextEditPointAction->trigger();
        EXPECT_EQ(model->PlayheadFrame(), 10);
        EXPECT_TRUE(model->IsBusy());
    }
    EXPECT_FALSE(model->IsBusy());
}

TEST_F(HandlersTest, InAndOutPointsAtThePlayhead)
{
    model->SetPlayheadFrame(30, false);
    M().playbackActions.setInPointAction->trigger();
    EXPECT_EQ(model->InPoint(), 30);
    model->SetPlayheadFrame(70, false);
    M().playbackActions.setOutPointAction->trigger();
    EXPECT_EQ(model->OutPoint(), 71) << "the out point is exclusive: the frame at the playhead is in";
}

// The layout menu: the current layout again clears nothing, another one clears the shot's
// cached frames once, Reset Layout always clears them; each posts 1705.
TEST_F(HandlersTest, LayoutChoices)
{
    const ViewLayoutActions& l = M().layoutActions;
    struct Case {
        const char* name;
        std::function<QAction*()> item;
        int layout;
        int clears;
    };
    const Case cases[] = {
        {"2", [&] { return l.layout2Action.data(); }, 2, 1},
        {"2 again", [&] { return l.layout2Action.data(); }, 2, 0},
        {"reset", [&] { return l.resetLayoutAction.data(); }, 2, 1},
        {"reset again", [&] { return l.resetLayoutAction.data(); }, 2, 1},
        {"4", [&] { return l.layout4Action.data(); }, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        Choose(c.item());
        EXPECT_EQ(proxy->PanelState().Layout(), c.layout);
        EXPECT_EQ(cleared->count(), c.clears);
        EXPECT_EQ(fields->fields, std::vector<int>{1705});
        EXPECT_TRUE(l.menu->title().endsWith(QString::number(c.layout)));
    }
    // Reset Layout gives the views of the layout fresh states.
    State().zoom = 3.0;
    State().colorChannel = 4;
    Choose(l.resetLayoutAction);
    EXPECT_EQ(State().zoom, 1.0);
    EXPECT_EQ(State().colorChannel, 0);

    // Data that is not a number counts as 0, the layout "2D".
    QAction odd(QStringLiteral("odd"));
    odd.setData(QStringLiteral("two"));
    Reset();
    emit l.menu->triggered(&odd);
    EXPECT_EQ(proxy->PanelState().Layout(), 0);
    EXPECT_EQ(cleared->count(), 1);
    EXPECT_TRUE(l.layout2DAction->isChecked());
    EXPECT_EQ(l.menu->title(), QStringLiteral("View: 2D"));
}

// Channel and floor plane: a change in a camera view (types 0 and 1) clears the cached frames,
// the same value again or a perspective view clears nothing.
TEST_F(HandlersTest, ChannelAndFloorPlaneClearOnlyWhatTheyChange)
{
    const ColorChannelActions& ch = M().viewOptions.colorChannels;
    struct Case {
        const char* name;
        int viewType;
        std::function<void()> choose;
        int clears;
        std::vector<int> posted;
    };
    const Case cases[] = {
        {"alpha in 2D", 0, [&] { Choose(ch.alphaAction); }, 1, {1707}},
        {"alpha again", 0, [&] { Choose(ch.alphaAction); }, 0, {1707}},
        {"red in the active camera", 1, [&] { Choose(ch.redAction); }, 1, {1707}},
        {"blue in perspective", 2, [&] { Choose(ch.blueAction); }, 0, {1707}},
        {"floor plane on in perspective", 2, [&] { M().viewOptions.floorPlaneAction->trigger(); }, 0, {1709}},
        {"floor plane off in 2D", 0, [&] { M().viewOptions.floorPlaneAction->trigger(); }, 1, {1709}},
        {"floor plane on in the active camera", 1, [&] { M().viewOptions.floorPlaneAction->trigger(); }, 1, {1709}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        State().viewType = c.viewType;
        Reset();
        c.choose();
        EXPECT_EQ(cleared->count(), c.clears);
        EXPECT_EQ(fields->fields, c.posted);
    }
    EXPECT_EQ(State().colorChannel, 5);
    EXPECT_TRUE(ch.blueAction->isChecked());
    EXPECT_TRUE(State().showFloorPlane);
    EXPECT_TRUE(M().viewOptions.floorPlaneAction->isChecked());
}

// The flags of the options menu, the alignment menu, and the notifications they post.
TEST_F(HandlersTest, OptionFlagsAndAlignment)
{
    const ViewOptionsActions& o = M().viewOptions;
    struct Case {
        QPointer<QAction> ViewOptionsActions::*member;
        bool PanelRenderState::State::*flag;
    };
    const Case cases[] = {
        {&ViewOptionsActions::checkerboardBackgroundAction, &PanelRenderState::State::showCheckerboard},
        {&ViewOptionsActions::showMotionTrackingPathsAction, &PanelRenderState::State::showMotionTrackingPaths},
        {&ViewOptionsActions::showMotionPathAction, &PanelRenderState::State::showMotionPath},
        {&ViewOptionsActions::showEffectControlsAction, &PanelRenderState::State::showEffectControls},
        {&ViewOptionsActions::billboardParticlesAction, &PanelRenderState::State::billboardParticles},
    };
    for (const Case& c : cases) {
        QAction* action = o.*c.member;
        SCOPED_TRACE(action->text().toStdString());
        Reset();
        action->trigger();
        EXPECT_TRUE(State().*c.flag);
        action->trigger();
        EXPECT_FALSE(State().*c.flag);
        EXPECT_EQ(fields->fields, (std::vector<int>{1709, 1709}));
        EXPECT_EQ(cleared->count(), 0);
    }
    Reset();
    Choose(o.controlsAlignment.viewAction);
    EXPECT_EQ(State().controlsAlignment, 2);
    EXPECT_EQ(fields->fields, std::vector<int>{1706});
    State().controlsAlignment = 1;
    proxy->NotifyTimelineFieldChanged(1710);
    EXPECT_TRUE(o.controlsAlignment.worldAction->isChecked());
}

// A bit depth chosen in a four-view layout whose views all show a camera clears the cache once
// per view; the linear item stores the same depth as the plain one, marked as the user's.
TEST_F(HandlersTest, BitDepthChoiceOverFourViews)
{
    PanelRenderState& panel = proxy->PanelState();
    panel.SetLayout(4);
    for (unsigned i = 0; i < 4; ++i)
        panel.ViewState(panel.ViewStateForPosition(4, i)).viewType = static_cast<int>(i % 2);
    project->Settings().SetUseLinearColor(true);
    proxy->NotifyTimelineFieldChanged(1710);
    const ColorBitDepthActions& b = M().viewOptions.colorBitDepth;
    Reset();
    Choose(b.float32LinearAction);
    EXPECT_EQ(cleared->count(), 4);
    EXPECT_EQ(fields->fields, std::vector<int>{1708});
    for (unsigned i = 0; i < 4; ++i) {
        const PanelRenderState::State& state = panel.ViewState(panel.ViewStateForPosition(4, i));
        EXPECT_EQ(state.renderOptions.bitDepth, 1002);
        EXPECT_TRUE(state.bitDepthOverridden);
    }
    int overridden = 1000;
    EXPECT_TRUE(panel.BitDepthWasOverridden(overridden));
    EXPECT_EQ(overridden, 1002);

    // The plain 32-bit item gives the same depth: nothing changes, nothing is cleared.
    Reset();
    Choose(b.float32Action);
    EXPECT_EQ(cleared->count(), 0);
    EXPECT_EQ(panel.ViewState(panel.ViewStateForPosition(4, 0)).renderOptions.bitDepth, 1002);

    // A perspective view keeps its frames.
    panel.ViewState(panel.ViewStateForPosition(4, 1)).viewType = 2;
    Reset();
    Choose(b.integer8Action);
    EXPECT_EQ(cleared->count(), 3);

    // The project's depth changes: every view takes it, the user's choice is forgotten and no
    // cached frame is thrown away.
    project->Settings().SetColorBitDepth(kesp::ledra::BPC_16BitFloat);
    Reset();
    kesp::ui::common::FieldChangeMsg change;
    change.type = 1100;
    change.field = 1101;
    actions->OnMessage(change);
    EXPECT_EQ(cleared->count(), 0);
    for (unsigned i = 0; i < 4; ++i) {
        const PanelRenderState::State& state = panel.ViewState(panel.ViewStateForPosition(4, i));
        EXPECT_EQ(state.renderOptions.bitDepth, 1001);
        EXPECT_FALSE(state.bitDepthOverridden);
    }
    EXPECT_TRUE(b.float16LinearAction->isChecked());
    EXPECT_FALSE(panel.BitDepthWasOverridden(overridden));

    // A proxy bound to a panel whose depth the user chose shows that choice.
    Choose(b.float32LinearAction);
    b.integer8Action->setChecked(true);
    actions->SetTimelineProxy(proxy);
    EXPECT_TRUE(b.float32LinearAction->isChecked());
}

// A sub-menu item chosen with the mouse runs its own menu's handler, then the options menu's.
TEST_F(HandlersTest, SubMenuItemChosenWithTheMouse)
{
    const ViewOptionsActions& o = M().viewOptions;
    owner->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(owner.get()));
    o.optionsMenu->popup(owner->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(o.optionsMenu));
    o.optionsMenu->setActiveAction(o.colorChannels.menu->menuAction());
    QTest::keyClick(o.optionsMenu, Qt::Key_Right);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(o.colorChannels.menu));
    Reset();
    QTest::mouseClick(o.colorChannels.menu, Qt::LeftButton, Qt::NoModifier,
                      o.colorChannels.menu->actionGeometry(o.colorChannels.alphaAction).center());
    EXPECT_EQ(fields->fields, (std::vector<int>{1707, 1709}));
    EXPECT_EQ(State().colorChannel, 2);
    QTRY_VERIFY(!o.optionsMenu->isVisible());
}

// The background colour: a cancelled dialog keeps it, a chosen colour is stored opaque; both
// post 1709.
TEST_F(HandlersTest, BackgroundColorDialog)
{
    // The dialog may ask for the focus before the X server maps it.
    zdtest::ExpectQtMessage unmappedFocus(QStringLiteral("major code: 42 (SetInputFocus)"));
    // Qt's own dialog, whatever the desktop offers, so the timer can answer it.
    const bool nativeDialogsOff = QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs);
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    owner->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(owner.get()));
    const auto answer = [](bool accept) {
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer, accept] {
            auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            timer->stop();
            timer->deleteLater();
            if (accept) {
                dialog->setCurrentColor(QColor(255, 0, 51, 10));
                dialog->accept();
            } else {
                dialog->reject();
            }
        });
        timer->start(10);
    };
    const kesp::ledra::KespColor before(0.25f, 0.5f, 0.75f, 1.0f, false);
    State().renderOptions.backgroundColor = before;
    Reset();
    answer(false);
    M().viewOptions.backgroundColorAction->trigger();
    EXPECT_EQ(State().renderOptions.backgroundColor, before);
    EXPECT_EQ(fields->fields, std::vector<int>{1709});

    Reset();
    answer(true);
    M().viewOptions.backgroundColorAction->trigger();
    EXPECT_EQ(State().renderOptions.backgroundColor, kesp::ledra::KespColor(1.0f, 0.0f, 0.2f, 1.0f, false));
    EXPECT_EQ(fields->fields, std::vector<int>{1709});
    const QImage swatch = M().viewOptions.backgroundColorAction->icon().pixmap(16, 16).toImage();
    EXPECT_EQ(swatch.pixelColor(8, 8), QColor(255, 0, 51));
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, nativeDialogsOff);
}

// Without a bound proxy, or once the shot has gone, the handlers change nothing and nothing
// escapes them.
TEST_F(HandlersTest, NoProxyOrAGoneShot)
{
    auto unbound = ViewerActions::Create(document, owner.get(), qvtl::QvID::Generate());
    const Members& m = unbound->Members();
    Reset();
    Choose(m.viewOptions.colorChannels.alphaAction);
    Choose(m.layoutActions.layout3Action);
    Choose(m.viewOptions.colorBitDepth.float16Action);
    m.viewOptions.floorPlaneAction->trigger();
    m.playbackActions.nextFrameAction->trigger();
    EXPECT_TRUE(fields->fields.empty());
    EXPECT_EQ(cleared->count(), 0);
    EXPECT_EQ(proxy->PanelState().Layout(), 0);
}

// Set Screen: "None" switches the preview off and unchecks Full Screen Preview, a screen
// switches it on and checks it; the action itself switches it too. Needs a preview widget that
// can be switched.
TEST_F(HandlersTest, SetScreenSwitchesThePreview)
{
    if (!PreviewSwitch::IsAvailable())
        GTEST_SKIP() << "the preview widget of this build has no switch";
    zdtest::ExpectQtMessage unmappedFocus(QStringLiteral("major code: 42 (SetInputFocus)"));
    auto* preview = new kesp::ui::common::FullScreenPreviewWidget(document, nullptr);
    document->SetFullScreenPreview(preview);
    actions = ViewerActions::Create(document, owner.get(), qvtl::QvID::Generate());
    actions->SetModel(model);
    actions->SetTimelineProxy(proxy);
    const ViewOptionsActions& o = M().viewOptions;
    ASSERT_NE(o.setScreenMenu, nullptr);
    const QList<QAction*> items = o.setScreenMenu->actions();
    QAction* none = items.at(0);
    QAction* first = items.at(2);

    // Chosen in the options menu's chain, as a click in the sub-menu reports it.
    Reset();
    first->setChecked(true);
    emit o.optionsMenu->triggered(first);
    EXPECT_TRUE(PreviewSwitch::IsEnabled(preview));
    EXPECT_EQ(PreviewSwitch::ScreenIndex(preview), 0);
    EXPECT_TRUE(o.fullScreenPreviewAction->isChecked());
    EXPECT_TRUE(o.fullScreenPreviewAction->isEnabled());
    EXPECT_EQ(fields->fields, std::vector<int>{1709});

    none->setChecked(true);
    emit o.optionsMenu->triggered(none);
    EXPECT_FALSE(PreviewSwitch::IsEnabled(preview));
    EXPECT_FALSE(o.fullScreenPreviewAction->isChecked());

    // The action switches the preview; the widget's answer keeps the check in step.
    PreviewSwitch::SetScreen(preview, 0);
    o.fullScreenPreviewAction->trigger();
    EXPECT_TRUE(PreviewSwitch::IsEnabled(preview));
    EXPECT_TRUE(o.fullScreenPreviewAction->isChecked());
    o.fullScreenPreviewAction->trigger();
    EXPECT_FALSE(PreviewSwitch::IsEnabled(preview));
    EXPECT_FALSE(o.fullScreenPreviewAction->isChecked());
    actions.reset();
    document->SetFullScreenPreview(nullptr);
    // The preview kept the last screen chosen in the preferences: leave them as found.
    kesp::ui::common::KespUserPref::SetValue(QStringLiteral("Options"), QStringLiteral("FullScreenPreviewScreen"), -1);
}
