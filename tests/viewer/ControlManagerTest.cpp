// The control manager: filters, routing of presses, moves, releases, clicks and keys, the hover
// tip through the real tip label, the playback block, the busy flag and the crosshair images.

#include "ControlFixture.h"

#include "support/QtTestEnvironment.h"
#include "support/ScriptedPlaybackDelegate.h"

#include "engines/kivo/CursorUtilities.h"
#include "qvtl/gl/QvRenderContext.h"
#include "qvtl/gl/QvTexture.h"
#include "timeline/CompositionPlaybackEngine.h"
#include "widgets/TipLabel.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

using namespace kesp::ui::viewer;
using zdtest::TestControl;

namespace {

} // namespace

// The tip label and the override cursor belong to the whole application, so each test has to
// remove what it left or the next one would start with it.
class ControlManagerTest : public zdtest::ControlFixture {
protected:
    void TearDown() override
    {
        if (auto* tip = kesp::ui::common::TipLabel::Instance())
            delete tip;
        // Reverted only when set, so that a test that never showed a cursor does not undo one it
        // does not own.
        if (kesp::ui::kivo::CursorUtilities::IsMouseCursorSet())
            kesp::ui::kivo::CursorUtilities::RevertMouseCursor();
    }
};

TEST_F(ControlManagerTest, ControlAtFiltersAndHitOrder)
{
    BuildLayers(2);
    auto low = AddControl(layers[1], 1002, 601, QRect(0, 0, 100, 100));
    // The rectangles overlap from 50 to 99 on both axes: (60, 60) hits both controls, (10, 10)
    // only the low one.
    auto high = AddControl(layers[0], 1002, 500, QRect(50, 50, 100, 100));
    EXPECT_EQ(manager->ControlAt(60, 60, 0), high) << "the smaller priority wins where both are hit";
    EXPECT_EQ(manager->ControlAt(10, 10, 0), low);
    EXPECT_EQ(manager->ControlAt(400, 400, 0), nullptr);

    high->setActive(false);
    // The filter removes the inactive control from the search, so the one beneath it answers.
    // Without the filter it is still found.
    EXPECT_EQ(manager->ControlAt(60, 60, ControlManager::FilterActive), low);
    EXPECT_EQ(manager->ControlAt(60, 60, 0), high);
    EXPECT_EQ(manager->ControlAt(60, 60, ControlManager::FilterSelected), nullptr);
    low->setSelected(true);
    // Filters combine as flags and a control must meet all of them. The low one is selected and
    // active, the high one is neither.
    EXPECT_EQ(manager->ControlAt(60, 60, ControlManager::FilterSelected | ControlManager::FilterActive), low);
    EXPECT_EQ(manager->ControlAt(60, 60, ControlManager::FilterSelectableByClick), nullptr);
    low->SetSelectableByClick(true);
    EXPECT_EQ(manager->ControlAt(60, 60, ControlManager::FilterSelectableByClick), low);
    // Both controls were registered as type 1002, yet asking for 1000 returns both.
    EXPECT_EQ(manager->ControlsOfType(1000, 0).size(), 2u);
    EXPECT_EQ(manager->ControlsOfType(1002, ControlManager::FilterActive).size(), 1u);

    manager->RemoveControlsForObject(layers[1]->ID());
    EXPECT_EQ(manager->ControlAt(10, 10, 0), nullptr);
    // The only owner left is the local variable, so neither the control list nor any other record
    // in the manager still holds it.
    EXPECT_EQ(low.use_count(), 1) << "the manager released its control";
}

TEST_F(ControlManagerTest, PressOnAPickedObjectWhoseControlDeclinesFallsThroughToAll)
{
    BuildLayers(2);
    auto picked = AddControl(layers[0], 1002, 500, QRect(0, 0, 100, 100));
    auto other = AddControl(layers[1], 1002, 601, QRect(0, 0, 100, 100));
    picked->takesPress = false;
    // The control of the picked layer is offered the press first and declines. The search over all
    // hit controls then asks it again, as its priority 500 comes before 601, and ends at the other
    // one.
    EXPECT_TRUE(manager->MousePress(At(10, 10), layers[0]->ID()));
    EXPECT_EQ(picked->presses, 2) << "asked as the picked object's control, then again among all";
    EXPECT_EQ(other->presses, 1);
    EXPECT_TRUE(other->IsPressed());
    EXPECT_TRUE(manager->IsPressed());

    // A pressed control stays the hovered one wherever the mouse goes.
    manager->MouseMove(At(700, 500));
    EXPECT_TRUE(other->IsHovered());
    EXPECT_FALSE(picked->IsHovered());
    EXPECT_TRUE(manager->MouseRelease(At(700, 500)));
    EXPECT_FALSE(other->IsPressed());
    EXPECT_FALSE(manager->IsPressed());
    EXPECT_EQ(other->releases, 1);

    manager->MouseMove(At(700, 500));
    EXPECT_FALSE(other->IsHovered());
}

TEST_F(ControlManagerTest, DragsGoToThePressedSelectedControlAndSiblingsHideUntilRelease)
{
    BuildLayers(1);
    // The empty rectangle keeps the parent from being hit, so the press below can only reach the
    // handle.
    auto parent = AddControl(layer, 1002, 601, QRect());
    parent->setSelected(true);
    // Built directly and not with AddControl, because it is to enter the manager through its
    // parent.
    auto handle = std::make_shared<TestControl>(manager, ObjectOf(layer), 1010, 605);
    handle->hit = QRect(0, 0, 50, 50);
    // Drags are passed to a pressed control that is also selected, so the handle needs its own
    // selected flag.
    handle->setSelected(true);
    auto sibling = std::make_shared<TestControl>(manager, ObjectOf(layer), 1011, 606);
    sibling->hit = QRect(100, 100, 50, 50);
    sibling->SetHideWhileSiblingPressed(true);
    parent->AddChild(handle);
    parent->AddChild(sibling);
    // A null ID means that no object was picked, so the press goes straight to the controls under
    // the mouse.
    ASSERT_TRUE(manager->MousePress(At(10, 10), qvtl::QvID::Null()));
    EXPECT_FALSE(sibling->isActive()) << "hidden while its sibling holds the press";
    EXPECT_TRUE(manager->MouseMove(At(20, 20)));
    EXPECT_EQ(handle->drags, 1);
    manager->MouseRelease(At(20, 20));
    EXPECT_TRUE(sibling->isActive()) << "active again after the release";
}

TEST_F(ControlManagerTest, PlaybackBlocksEveryRoute)
{
    BuildLayers(1);
    // Covers the whole view and wants keys, so nothing but the playback can keep an event from
    // reaching it.
    auto control = AddControl(layer, 1002, 601, QRect(0, 0, 800, 600));
    control->SetWantsKeys(true);
    auto script = std::make_shared<zdtest::PlaybackScript>();
    auto engine = std::make_shared<kesp::ui::common::CompositionPlaybackEngine>(
        std::make_unique<zdtest::ScriptedPlaybackDelegate>(script), shot);
    document->SetPlaybackEngine(engine);
    // Fatal if playback does not start, since the refusals below would then mean nothing.
    ASSERT_TRUE(engine->Play(false, 0, 0, 10, kesp::ui::common::PlaybackEngine::Forward, 1));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    EXPECT_FALSE(manager->MousePress(At(10, 10), layer->ID()));
    EXPECT_FALSE(manager->MouseMove(At(10, 10)));
    EXPECT_FALSE(manager->MouseRelease(At(10, 10)));
    EXPECT_FALSE(manager->MouseDoubleClick(At(10, 10)));
    EXPECT_FALSE(manager->MouseTripleClick(At(10, 10)));
    EXPECT_FALSE(manager->KeyPress(&key));
    EXPECT_FALSE(manager->KeyRelease(&key));
    // The manager's false answers alone would not show that the control was left alone. A sum of 0
    // shows that none of these handlers ran.
    EXPECT_EQ(control->presses + control->releases + control->doubleClicks + control->keys, 0);
    EXPECT_FALSE(control->IsHovered());
    EXPECT_FALSE(manager->IsPressed());

    engine->Stop();
    // The same events are accepted once playback stops, which proves that it was the cause.
    EXPECT_TRUE(manager->MousePress(At(10, 10), layer->ID()));
    EXPECT_TRUE(manager->MouseDoubleClick(At(10, 10)));
    EXPECT_TRUE(manager->KeyPress(&key));
}

TEST_F(ControlManagerTest, BusyIsRestoredWhenAControlRaises)
{
    BuildLayers(1);
    auto control = AddControl(layer, 1002, 601, QRect(0, 0, 800, 600));
    control->throwOnPress = true;
    EXPECT_FALSE(manager->IsBusy());
    // The exception travels through the manager to the caller, so the busy flag has to be restored
    // while the stack unwinds and not by a line after the call.
    EXPECT_THROW(manager->MousePress(At(10, 10), qvtl::QvID::Null()), std::runtime_error);
    EXPECT_FALSE(manager->IsBusy());
}

TEST_F(ControlManagerTest, TipShowsAfterHoverAndAnyPressHidesIt)
{
    BuildLayers(1);
    // One minute is far longer than the test runs, so the label cannot vanish by expiring and only
    // the press can hide it.
    kesp::ui::common::TipLabel::SetExpireInterval(60000);
    QWidget view;
    view.resize(800, 600);
    proxy->SetWidget(&view);
    auto control = AddControl(layer, 1002, 601, QRect(0, 0, 100, 100));
    control->SetToolTip(QStringLiteral("Move the layer"));
    control->tipAt = QPointF(40, 30);
    QElapsedTimer clock;
    // Started before the move, so the measured time contains the whole delay.
    clock.start();
    EXPECT_FALSE(manager->MouseMove(At(10, 10))) << "hovering never consumes the move";
    EXPECT_TRUE(control->IsHovered());
    // Keeps the event loop running while it waits, which the tip's delay needs in order to end.
    QTRY_VERIFY_WITH_TIMEOUT(kesp::ui::common::TipLabel::Instance() != nullptr, 5000);
    // The limit of 290 leaves 10 ms for a timer that fires slightly early.
    EXPECT_GE(clock.elapsed(), 290) << "the tip waits 300 ms";
    auto* tip = kesp::ui::common::TipLabel::Instance();
    EXPECT_EQ(tip->text(), QStringLiteral("Move the layer"));
    EXPECT_TRUE(tip->isVisible());

    manager->MousePress(At(10, 10), qvtl::QvID::Null());
    // The label may be deleted or merely hidden; both count as gone.
    QTRY_VERIFY_WITH_TIMEOUT(
        !kesp::ui::common::TipLabel::Instance() || !kesp::ui::common::TipLabel::Instance()->isVisible(), 5000);

    // A press before the delay ends keeps the tip from showing at all.
    manager->MouseRelease(At(10, 10));
    // Removes the old label, so that finding an instance later could only mean a new tip was
    // shown.
    delete kesp::ui::common::TipLabel::Instance();
    manager->MouseMove(At(12, 12));
    manager->MousePress(At(12, 12), qvtl::QvID::Null());
    // Longer than the 300 ms delay, so a tip still pending would have appeared by now.
    QTest::qWait(500);
    EXPECT_EQ(kesp::ui::common::TipLabel::Instance(), nullptr);
    // The widget is a local variable, so the proxy has to let go of it before the function ends.
    proxy->SetWidget(nullptr);
}

TEST_F(ControlManagerTest, CrosshairsUseTheDoubleResolutionImagesAboveRatioOne)
{
    BuildLayers(1, 1.0);
    ASSERT_TRUE(manager->Texture(0));
    ASSERT_TRUE(manager->Texture(1));
    EXPECT_EQ(manager->Texture(0)->Width(), 16);
    // Released before BuildLayers makes a new proxy, so the old manager goes while the proxy it
    // was made for is still there.
    manager.reset();
    BuildLayers(1, 2.0);
    EXPECT_EQ(manager->Texture(0)->Width(), 32);
    EXPECT_EQ(manager->Texture(1)->Width(), 32);
}

TEST_F(ControlManagerTest, DestructionWithoutItsContextSkipsTheGLCleanUp)
{
    BuildLayers(1);
    AddControl(layer, 1002, 601, QRect());
    int attempts = 0;
    // Every attempt to make a context current now fails and is counted.
    qvtl::gl::QvRenderContext::SetMakeCurrentFunctionForTesting([&](QOpenGLContext*, QSurface*) {
        ++attempts;
        return false;
    });
    {
        // The inner block limits the expected message to the destruction of the manager.
        zdtest::ExpectQtMessage expected(QStringLiteral("GL clean-up skipped"));
        EXPECT_NO_THROW(manager.reset());
    }
    // Put back before the checks, so that the tear-down and later tests can use OpenGL again.
    qvtl::gl::QvRenderContext::SetMakeCurrentFunctionForTesting(nullptr);
    // Shows that the manager did try to make its context current and did not just leave the
    // clean-up out.
    EXPECT_GT(attempts, 0);
    zdtest::SharedGLContext();
}

TEST_F(ControlManagerTest, HoveredControlsShowTheirCursorUntilTheMouseLeaves)
{
    BuildLayers(2);
    auto withCursor = AddControl(layers[0], 1002, 500, QRect(0, 0, 100, 100));
    withCursor->SetCursor(QCursor(Qt::SizeAllCursor));
    AddControl(layers[1], 1002, 601, QRect(200, 200, 100, 100));
    manager->MouseMove(At(10, 10));
    // Fatal, because overrideCursor returns null when no cursor is set and the next line reads
    // through it.
    ASSERT_TRUE(kesp::ui::kivo::CursorUtilities::IsMouseCursorSet());
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::SizeAllCursor);
    // Moves straight from one control to another, so the cursor must also go when the mouse never
    // leaves all controls.
    manager->MouseMove(At(250, 250));
    EXPECT_FALSE(kesp::ui::kivo::CursorUtilities::IsMouseCursorSet()) << "a control without a cursor shows the default";
    manager->MouseMove(At(10, 10));
    manager->MouseMove(At(700, 500));
    EXPECT_FALSE(kesp::ui::kivo::CursorUtilities::IsMouseCursorSet()) << "nothing under the mouse";

    // A press on the picked object's control sets its cursor; the release reverts it.
    ASSERT_TRUE(manager->MousePress(At(10, 10), layers[0]->ID()));
    EXPECT_TRUE(kesp::ui::kivo::CursorUtilities::IsMouseCursorSet());
    manager->MouseRelease(At(10, 10));
    EXPECT_FALSE(kesp::ui::kivo::CursorUtilities::IsMouseCursorSet());
}

TEST_F(ControlManagerTest, KeysGoToActiveControlsChildrenFirstAndOnlyToThoseThatWantThem)
{
    BuildLayers(1);
    auto parent = AddControl(layer, 1002, 601, QRect(0, 0, 100, 100));
    parent->setSelected(true);
    // Has no hit rectangle, so it can receive keys but no clicks.
    auto child = std::make_shared<TestControl>(manager, ObjectOf(layer), 1010, 605);
    parent->AddChild(child);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    EXPECT_FALSE(manager->KeyPress(&key)) << "nobody wants keys";
    EXPECT_EQ(parent->keys + child->keys, 0);
    child->SetWantsKeys(true);
    parent->SetWantsKeys(true);
    EXPECT_TRUE(manager->KeyPress(&key));
    EXPECT_EQ(child->keys, 1) << "children are asked first";
    EXPECT_EQ(parent->keys, 0);
    // The child still wants keys and is not touched here, yet it gets none either: an inactive
    // parent keeps them from its children.
    parent->setActive(false);
    EXPECT_FALSE(manager->KeyPress(&key)) << "inactive controls take no keys";

    parent->setActive(true);
    // Only the parent has a rectangle at this point, so exactly one of the two counters rises.
    EXPECT_TRUE(manager->MouseDoubleClick(At(10, 10)));
    EXPECT_EQ(parent->doubleClicks + child->doubleClicks, 1);
    EXPECT_FALSE(parent->IsPressed()) << "pressed only while the click is handled";
    EXPECT_FALSE(child->IsPressed());
}
