// Editing an over-life curve in a real window: mouse and key gestures on the graph, the context
// menu's actions and the panel's boxes, each ending in one undo step; the panel following the
// shot's selection.

#include "../composition/tools/ToolsShotFixture.h"
#include "../support/SentMouse.h"

#include "common/DataField.h"
#include "common/FieldChangeMsg.h"
#include "common/RemoveMsg.h"
#include "editors/LifeTimeGraph.h"
#include "editors/LifeTimeWidget.h"
#include "editors/OverlifeListModel.h"
#include "engines/kivo/DoubleScrubberSpinBox.h"
#include "engines/kivo/ElidedLabel.h"
#include "engines/kivo/IntegerScrubberSpinBox.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace kesp::ui::composition;
namespace ledra = kesp::ledra;
using zdtest::SendDrag;
using zdtest::SendMouse;

namespace {

using Point = ledra::KeyFrame::TemporalControlPoint;

// The value is a variant; boost::get throws if it holds anything but a float, which ends the test
// as a failure.
float ValueOf(const ledra::KeyFrame& keyFrame) { return boost::get<float>(keyFrame.Value()); }

// Drives a parentless graph with sent mouse events and reads the outcome from two places, the
// shot's own keyframe list and the undo stack. The tests put their keyframes into the list
// directly, which pushes nothing, so Stack().count() is the number of steps the gestures made.
class CurveEditingTest : public zdtest::ToolsShotFixture {
protected:
    void SetUp() override
    {
        ToolsShotFixture::SetUp();
        graph = std::make_unique<LifeTimeGraph>(nullptr);
        graph->resize(207, 157); // a 200 x 150 graph: life 5 per pixel, value 2/15 per pixel
        graph->show();
        graph->SetModel(model);
        graph->SetObject(OverlifeTarget(system));
    }
    ledra::KeyFrameList& Keys() { return system->Properties()->KeyFrames("speedOverlife"); }
    // Defaults to the linear type. The returned pointer stays on the same keyframe when a gesture
    // changes its location or takes it out of the list, where a look-up by location would no
    // longer find it.
    ledra::KeyFramePtr AddKey(int time, float value, int type = 1)
    {
        auto key = ledra::KeyFrame::Create(time, ledra::PropertyValue(value), type);
        Keys().Add(key);
        return key;
    }
    void Show() { graph->SetProperty("speedOverlife"); }
    /// The widget point at the centre of a keyframe's square.
    QPoint At(int location, float value) const { return graph->ToPixel(location, value) + QPoint(3, 3); }
    std::vector<int> Locations() { return Keys().Locations(); }
    // As Qt reports it, the held buttons include the button on its press and no longer on its
    // release. A left click on empty area adds a keyframe, one on a square selects that keyframe.
    void Click(const QPoint& at, Qt::MouseButton button = Qt::LeftButton)
    {
        SendMouse(graph.get(), QEvent::MouseButtonPress, at, button, button);
        SendMouse(graph.get(), QEvent::MouseButtonRelease, at, button, Qt::NoButton);
    }

    std::unique_ptr<LifeTimeGraph> graph;
};

// A drag of 2 pixels is swallowed, one of 3 counts in full: 3 right is 500 + 3 * 5 = 515 and 3 up
// is 3 * 2 / 15 = 0.4. The whole offset is applied, not just the part beyond the dead zone.
TEST_F(CurveEditingTest, DraggingAKeyFrameOutOfTheDeadZoneMovesItInOneStep)
{
    struct Row {
        QPoint offset;
        int entries;
        int location;
        float value;
        // Child commands inside the one step: one when only the location changes, two when
        // location and value both do.
        int children;
    };
    // Widget x 103 is life 500; every pixel right is 5 life units, every pixel up 2/15.
    for (const Row row : {Row{{2, 0}, 0, 500, 0.0f, 0}, Row{{0, -2}, 0, 500, 0.0f, 0}, Row{{3, 0}, 1, 515, 0.0f, 1},
                          Row{{3, -3}, 1, 515, 0.4f, 2}}) {
        Stack().clear();
        while (!Keys().IsEmpty())
            Keys().Remove(Keys().Identifiers()[0]);
        AddKey(0, 0.0f);
        const auto middle = AddKey(500, 0.0f);
        AddKey(1000, 0.0f);
        Show();
        QSignalSpy selected(graph.get(), &LifeTimeGraph::SignalSelectedKeyFrameChanged);
        SendDrag(graph.get(), At(500, 0.0f), At(500, 0.0f) + row.offset, Qt::NoModifier, 1);
        ASSERT_EQ(Stack().count(), row.entries) << row.offset.x() << ',' << row.offset.y();
        EXPECT_EQ(middle->Time(), row.location);
        EXPECT_NEAR(ValueOf(*middle), row.value, 1e-5);
        EXPECT_EQ(Keys().Count(), 3) << "the keyframe is back in its list";
        EXPECT_EQ(graph->SelectedLocation(), row.location);
        if (row.entries == 0) {
            EXPECT_EQ(selected.count(), 1) << "the press selects; nothing else";
            continue;
        }
        EXPECT_EQ(Stack().text(0), "Move Keyframe");
        EXPECT_EQ(Stack().command(0)->childCount(), row.children);
        ASSERT_GE(selected.count(), 2);
        EXPECT_EQ(selected.last()[0].toInt(), row.location);
        Stack().undo();
        EXPECT_EQ(middle->Time(), 500);
        EXPECT_EQ(ValueOf(*middle), 0.0f);
    }
}

// Two keyframes cannot share a location, so a drop on 600 removes the one already there. Removal
// and move form a single step, and one undo brings both back.
TEST_F(CurveEditingTest, AKeyFrameDroppedOnAnothersColumnReplacesItInTheSameStep)
{
    AddKey(0, 0.0f);
    const auto moved = AddKey(500, 0.0f);
    const auto other = AddKey(600, 2.0f);
    AddKey(1000, 0.0f);
    Show();
    const QPoint from = At(500, 0.0f);
    SendMouse(graph.get(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    SendMouse(graph.get(), QEvent::MouseMove, QPoint(At(600, 0.0f).x(), from.y()), Qt::NoButton, Qt::LeftButton);
    // While dragged, the other keyframe is drawn in the invalid colour at its place.
    const QImage image = graph->grab().toImage();
    // ToPixel(600, 2) is (120, 60) and the square is 6 pixels wide from there, so (122, 62) lies
    // inside it. The dragged keyframe keeps value 0 at graph y 75 and does not cover this point.
    const QPoint mark = graph->ToPixel(600, 2.0f) + QPoint(2, 2);
    EXPECT_EQ(image.pixelColor(mark), graph->InvalidColor());
    SendMouse(graph.get(), QEvent::MouseButtonRelease, QPoint(At(600, 0.0f).x(), from.y()), Qt::LeftButton,
              Qt::NoButton);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), "Move Keyframe");
    EXPECT_EQ(Locations(), (std::vector<int>{0, 600, 1000}));
    // Either keyframe could sit at 600; only the ID tells which one survived.
    EXPECT_EQ(Keys().At(600)->ID(), moved->ID());
    Stack().undo();
    EXPECT_EQ(Locations(), (std::vector<int>{0, 500, 600, 1000}));
    EXPECT_EQ(Keys().At(600)->ID(), other->ID());
}

// Value 2 lies at graph y 75 - 2 * 7.5 = 60. Drops at y 63 and 56 take exactly 2; the drop at y
// 65, five pixels off, is already outside and keeps its own 10 - 65 * 2 / 15 = 1.33.
TEST_F(CurveEditingTest, AltSnapsToTheNearerNeighboursValueWithinFivePixels)
{
    struct Row {
        int offset;
        bool snapped;
    };
    for (const Row row : {Row{3, true}, Row{-4, true}, Row{5, false}}) {
        while (!Keys().IsEmpty())
            Keys().Remove(Keys().Identifiers()[0]);
        AddKey(0, 2.0f); // graph y 60
        const auto dragged = AddKey(500, 0.0f);
        // Value -4 lies at graph y 105, at least 40 pixels from each drop, so this neighbour
        // cannot be the source of a snap.
        AddKey(1000, -4.0f);
        Show();
        Stack().clear();
        // To life 100: the previous keyframe (0) is nearer than the next (1000).
        const QPoint to(3 + 20, 3 + 60 + row.offset);
        SendDrag(graph.get(), At(500, 0.0f), to, Qt::AltModifier, 3);
        ASSERT_EQ(Stack().count(), 1);
        EXPECT_EQ(dragged->Time(), 100);
        if (row.snapped)
            EXPECT_EQ(ValueOf(*dragged), 2.0f) << row.offset;
        else
            EXPECT_FLOAT_EQ(ValueOf(*dragged), graph->ValueAt(60 + row.offset)) << row.offset;
    }
}

TEST_F(CurveEditingTest, ClickingAddsALinearKeyAndDraggingPullsBezierHandles)
{
    AddKey(0, 0.0f);
    AddKey(1000, 0.0f);
    Show();
    QSignalSpy selected(graph.get(), &LifeTimeGraph::SignalSelectedKeyFrameChanged);
    // Graph point (60, 30) is life 60 * 5 = 300 and value 10 - 30 * 2 / 15 = 6. The 3 is the
    // margin between widget and graph.
    Click(QPoint(3 + 60, 3 + 30));
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), "Add Keyframe");
    ASSERT_TRUE(Keys().Exists(300));
    EXPECT_FLOAT_EQ(ValueOf(*Keys().At(300)), 6.0f);
    EXPECT_EQ(Keys().At(300)->TemporalType(), ledra::KeyFrame::TemporalLinear);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0][0].toInt(), 300);
    EXPECT_EQ(graph->SelectedLocation(), 300);

    // A press on empty area between two keyframes, dragged right and down: the outgoing handle
    // on the mouse, the incoming one mirrored.
    Click(QPoint(3 + 150, 3 + 140)); // clear the selection first (adds one at 750)
    Stack().clear();
    // 20 pixels right and 15 down make a handle of 20 * 5 = 100 life units and -15 * 2 / 15 = -2
    // in value. The neighbours at 300 and 750 are further away than 100, so neither handle is cut.
    SendDrag(graph.get(), QPoint(3 + 100, 3 + 30), QPoint(3 + 120, 3 + 45), Qt::NoModifier, 2);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), "Add Keyframe");
    const auto added = Keys().At(500);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->TemporalType(), ledra::KeyFrame::TemporalManualBezier);
    EXPECT_FLOAT_EQ(added->TemporalOutgoingControlPoint().x, 100.0f);
    EXPECT_FLOAT_EQ(added->TemporalOutgoingControlPoint().y, -2.0f);
    EXPECT_FLOAT_EQ(added->TemporalIncomingControlPoint().x, -100.0f);
    EXPECT_FLOAT_EQ(added->TemporalIncomingControlPoint().y, 2.0f);

    // Left of all keyframes: only the outgoing handle.
    Keys().Remove(Keys().At(0)->ID());
    // With 0 gone, 300 is the first keyframe. This click adds one at 195 * 5 = 975 and selects it;
    // the next press, at life 50, is then on empty area left of the whole curve.
    Click(QPoint(3 + 195, 3 + 5));
    Stack().clear();
    SendDrag(graph.get(), QPoint(3 + 10, 3 + 75), QPoint(3 + 30, 3 + 75), Qt::NoModifier, 2);
    ASSERT_TRUE(Keys().Exists(50));
    EXPECT_FALSE(Keys().At(50)->TemporalIncomingControlPoint().x != 0.0f);
    EXPECT_FLOAT_EQ(Keys().At(50)->TemporalOutgoingControlPoint().x, 100.0f);
}

// While the list is empty the graph offers a pseudo keyframe at life 500 with the static value.
// The first edit turns it into a real one: a click leaves two keyframes, a drag of it leaves just
// the moved one.
TEST_F(CurveEditingTest, WithoutKeyFramesTheStaticValueBecomesAKeyFrame)
{
    Show();
    const float value = boost::get<float>(system->Properties()->StaticValue("speedOverlife"));
    // Graph x 40 is life 200. The keyframe made from the static value is not part of the step, so
    // undo takes back only the one at 200.
    Click(QPoint(3 + 40, 3 + 10));
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Locations(), (std::vector<int>{200, 500}));
    EXPECT_EQ(ValueOf(*Keys().At(500)), value);
    Stack().undo();
    EXPECT_EQ(Locations(), std::vector<int>{500}) << "the static keyframe stays";

    // Dragging the pseudo keyframe of an empty property moves it in one step.
    while (!Keys().IsEmpty())
        Keys().Remove(Keys().Identifiers()[0]);
    Show();
    Stack().clear();
    SendDrag(graph.get(), At(500, value), At(500, value) + QPoint(20, 0), Qt::NoModifier, 2);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), "Move Keyframe");
    EXPECT_EQ(Locations(), std::vector<int>{600});
}

TEST_F(CurveEditingTest, SmoothCornerAndResetFromTheMenuActions)
{
    struct Row {
        std::vector<int> keys;
        int selected;
        // Expected handle tips, relative to the keyframe. They follow the shorter gap to a
        // neighbour, with 100 as the most: 250 has gaps of 50 and 300 and gets 50 on both sides;
        // 200 is the first, so it gets no incoming handle, and its gap of 300 is cut to 100.
        Point in, out;
    };
    for (const Row& row : {Row{{200, 250, 550}, 250, {-50, 0}, {50, 0}}, Row{{200, 500, 1000}, 200, {0, 0}, {100, 0}},
                           Row{{0, 900, 1000}, 900, {-100, 0}, {100, 0}}}) {
        while (!Keys().IsEmpty())
            Keys().Remove(Keys().Identifiers()[0]);
        for (const int time : row.keys)
            AddKey(time, 0.0f);
        Show();
        Stack().clear();
        Click(At(row.selected, 0.0f));
        ASSERT_EQ(graph->SelectedLocation(), row.selected);
        graph->SmoothAction()->trigger();
        ASSERT_EQ(Stack().count(), 1);
        EXPECT_EQ(Stack().text(0), "Edit Keyframe");
        const auto key = Keys().At(row.selected);
        EXPECT_EQ(key->TemporalType(), ledra::KeyFrame::TemporalManualBezier);
        EXPECT_FLOAT_EQ(key->TemporalIncomingControlPoint().x, row.in.x) << row.selected;
        EXPECT_FLOAT_EQ(key->TemporalOutgoingControlPoint().x, row.out.x) << row.selected;
        EXPECT_FLOAT_EQ(key->TemporalOutgoingControlPoint().y, 0.0f);
    }
    // Row three has a neighbour only 100 away on each side; 900 is interior and smooth now.
    graph->CornerAction()->trigger();
    // The last row's keyframes and selection are still in place after the loop, so the corner
    // action has worked on 900.
    const auto key = Keys().At(900);
    EXPECT_EQ(key->TemporalType(), ledra::KeyFrame::TemporalLinear);
    EXPECT_TRUE(key->IsStraight());
    EXPECT_EQ(Stack().text(Stack().count() - 1), "Edit Keyframe");
    Stack().undo();
    EXPECT_EQ(key->TemporalType(), ledra::KeyFrame::TemporalManualBezier);
    EXPECT_FLOAT_EQ(key->TemporalOutgoingControlPoint().x, 100.0f);
}

TEST_F(CurveEditingTest, HandlesDroppedOnTheirKeyClearAndStayInsideTheGraph)
{
    AddKey(0, 0.0f);
    const auto middle = AddKey(500, 0.0f, 6);
    middle->SetTemporalIncomingControlPoint({-100.0f, 0.0f});
    middle->SetTemporalOutgoingControlPoint({100.0f, 0.0f});
    AddKey(1000, 0.0f);
    Show();
    Click(At(500, 0.0f));
    // The outgoing handle at life 600 sits at widget (123, 78); drop it on its keyframe.
    SendDrag(graph.get(), QPoint(123 + 2, 78 + 2), At(500, 0.0f), Qt::NoModifier, 3);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), "Edit Keyframe");
    EXPECT_TRUE(middle->IsStraight());
    EXPECT_EQ(middle->TemporalType(), ledra::KeyFrame::TemporalLinear);
    Stack().undo();
    EXPECT_FLOAT_EQ(middle->TemporalOutgoingControlPoint().x, 100.0f);

    // Dragged far above the top: the tip stops at value 10; the mirrored one too (shorter wins).
    Click(QPoint(3 + 190, 3 + 140));
    Click(At(500, 0.0f));
    Stack().clear();
    // The target is above the widget. The keyframe has value 0, so a tip at the upper bound of 10
    // is an offset of 10, and its mirror at -10 is just on the lower bound.
    SendDrag(graph.get(), QPoint(123 + 2, 78 + 2), QPoint(133, -40), Qt::NoModifier, 3);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_FLOAT_EQ(middle->TemporalOutgoingControlPoint().y, 10.0f);
    EXPECT_FLOAT_EQ(middle->TemporalIncomingControlPoint().y, -10.0f);
    EXPECT_FLOAT_EQ(middle->TemporalOutgoingControlPoint().x, -middle->TemporalIncomingControlPoint().x);
}

// One gesture may change more than the keyframe it is aimed at, because neighbouring handles are
// adjusted to fit. These side effects belong to the same undo step.
TEST_F(CurveEditingTest, ANeighboursHandleIsShortenedByAMoveAndTheLastLosesItsOutgoingOnDelete)
{
    const auto first = AddKey(0, 0.0f, 6);
    first->SetTemporalOutgoingControlPoint({400.0f, 0.0f});
    const auto moved = AddKey(800, 0.0f);
    AddKey(1000, 0.0f);
    Show();
    // Move 800 to 300: the first keyframe's handle of 400 would reach past it.
    SendDrag(graph.get(), At(800, 0.0f), At(300, 0.0f), Qt::NoModifier, 3);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(moved->Time(), 300);
    // The handle may reach as far as the next keyframe but not beyond: 300 - 0 = 300.
    EXPECT_FLOAT_EQ(first->TemporalOutgoingControlPoint().x, 300.0f);
    Stack().undo();
    EXPECT_FLOAT_EQ(first->TemporalOutgoingControlPoint().x, 400.0f);
    EXPECT_EQ(moved->Time(), 800);

    // Delete the last of three: the new last (800, smooth) loses its outgoing handle.
    Stack().clear();
    moved->SetTemporalType(6);
    moved->SetTemporalIncomingControlPoint({-100.0f, 0.0f});
    moved->SetTemporalOutgoingControlPoint({100.0f, 0.0f});
    Show();
    Click(At(1000, 0.0f));
    graph->DeleteAction()->trigger();
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), "Delete Keyframe");
    EXPECT_EQ(Locations(), (std::vector<int>{0, 800}));
    EXPECT_FALSE(moved->TemporalOutgoingControlPoint().x != 0.0f);
    EXPECT_EQ(graph->SelectedLocation(), -1);
    Stack().undo();
    EXPECT_EQ(Locations(), (std::vector<int>{0, 800, 1000}));
    EXPECT_FLOAT_EQ(moved->TemporalOutgoingControlPoint().x, 100.0f);

    // With two left "Delete" works; with one it does nothing.
    Click(At(0, 0.0f));
    graph->DeleteAction()->trigger();
    EXPECT_EQ(Keys().Count(), 2);
    Click(At(800, 0.0f));
    graph->DeleteAction()->trigger();
    // Only 1000 is left now. The last keyframe cannot be deleted, so this action never takes a
    // curve back to an empty list.
    ASSERT_EQ(Keys().Count(), 1);
    Click(At(1000, 0.0f));
    const int entries = Stack().count();
    graph->DeleteAction()->trigger();
    EXPECT_EQ(Keys().Count(), 1);
    EXPECT_EQ(Stack().count(), entries);
}

// Sending the context menu event does not return until the menu is closed, so a timer has to read
// and close it from inside the menu's own event loop. The list and the flag carry the findings
// out.
TEST_F(CurveEditingTest, TheContextMenuOfALinearKeyAndEscape)
{
    AddKey(0, 0.0f);
    AddKey(500, 0.0f);
    Show();
    QStringList shown;
    bool deleteEnabled = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Null until the menu is up; the next tick, 10 ms later, tries again.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        poll.stop();
        for (QAction* action : menu->actions())
            if (action->isVisible()) {
                shown << (action->isSeparator() ? QStringLiteral("|") : action->text());
                if (action == graph->DeleteAction())
                    deleteEnabled = action->isEnabled();
            }
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    poll.start(10);
    SendMouse(graph.get(), QEvent::MouseButtonPress, At(500, 0.0f), Qt::RightButton, Qt::RightButton);
    // Sent by hand between press and release, since sent mouse events do not create a context menu
    // event by themselves.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, At(500, 0.0f), graph->mapToGlobal(At(500, 0.0f)));
    QApplication::sendEvent(graph.get(), &menuEvent);
    SendMouse(graph.get(), QEvent::MouseButtonRelease, At(500, 0.0f), Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(shown, (QStringList{"Convert To Smooth", "|", "Delete"}));
    EXPECT_TRUE(deleteEnabled);
    // After the menu the actions are all back, so the shortcut keeps working.
    EXPECT_TRUE(graph->CornerAction()->isVisible());
    // Qt does not fire the shortcut of a hidden or disabled action, so whatever is turned off for
    // the menu has to be turned on again.
    EXPECT_TRUE(graph->CornerAction()->isEnabled());
    // The next press only closes the menu's gesture: no keyframe is added.
    QSignalSpy selected(graph.get(), &LifeTimeGraph::SignalSelectedKeyFrameChanged);
    Click(QPoint(3 + 100, 3 + 20));
    EXPECT_EQ(Stack().count(), 0);
    EXPECT_EQ(selected.count(), 0);
    EXPECT_EQ(Keys().Count(), 2);
}

TEST_F(CurveEditingTest, TheDeleteKeyDeletesWhileTheGraphHasFocus)
{
    AddKey(0, 0.0f);
    AddKey(500, 0.0f);
    AddKey(1000, 0.0f);
    Show();
    graph->activateWindow();
    // The shortcut depends on the active window and the focus, and activation is asynchronous, so
    // the test has to wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(graph.get()));
    graph->setFocus();
    Click(At(500, 0.0f));
    QTest::keyClick(graph.get(), Qt::Key_Delete);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), "Delete Keyframe");
    EXPECT_EQ(Locations(), (std::vector<int>{0, 1000}));
}

// The second argument tells a preview (false) from a commit (true). Three previews and one commit
// make a single step, which leads from 250, the place before the first preview, to 400.
TEST_F(CurveEditingTest, PanelEditsPreviewAndCommitOnceWithoutTheSignal)
{
    AddKey(0, 0.0f);
    const auto key = AddKey(250, 1.0f);
    AddKey(1000, 0.0f);
    Show();
    Click(At(250, 1.0f));
    QSignalSpy selected(graph.get(), &LifeTimeGraph::SignalSelectedKeyFrameChanged);
    for (const int location : {300, 350, 400})
        graph->SetSelectedKeyFrameLocation(location, false);
    EXPECT_EQ(Stack().count(), 0);
    EXPECT_EQ(Keys().Count(), 2) << "previewed out of the list";
    // The commit repeats the last previewed location. It still has to push the step and put the
    // keyframe back into the list, though the location is the same as in the preview.
    graph->SetSelectedKeyFrameLocation(400, true);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), "Move Keyframe");
    EXPECT_EQ(key->Time(), 400);
    EXPECT_EQ(Keys().Count(), 3);
    graph->SetSelectedKeyFrameValue(1.5f, false);
    graph->SetSelectedKeyFrameValue(2.0f, true);
    ASSERT_EQ(Stack().count(), 2);
    EXPECT_EQ(Stack().text(1), "Move Keyframe");
    EXPECT_EQ(ValueOf(*key), 2.0f);
    // Edits made through these setters are not reported back to their caller; the signal is for
    // changes that start in the graph or on the undo stack.
    EXPECT_EQ(selected.count(), 0);

    // Undo reports the selected keyframe's old place; undoing its insert clears the selection.
    Stack().undo();
    // The steps go in reverse: first the value returns to 1, then the location to 250. The last
    // report carries both.
    Stack().undo();
    ASSERT_GE(selected.count(), 1);
    EXPECT_EQ(selected.last()[0].toInt(), 250);
    EXPECT_FLOAT_EQ(selected.last()[1].toFloat(), 1.0f);
    Stack().clear();
    Click(QPoint(3 + 150, 3 + 20));
    ASSERT_EQ(graph->SelectedLocation(), 750);
    selected.clear();
    Stack().undo();
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0][0].toInt(), -1);
    EXPECT_EQ(graph->SelectedLocation(), -1);
}

TEST_F(CurveEditingTest, ARightPressDuringADragOrANewPropertyNeverLosesTheKeyFrame)
{
    AddKey(0, 0.0f);
    const auto key = AddKey(500, 0.0f);
    AddKey(1000, 0.0f);
    Show();
    SendMouse(graph.get(), QEvent::MouseButtonPress, At(500, 0.0f), Qt::LeftButton, Qt::LeftButton);
    SendMouse(graph.get(), QEvent::MouseMove, At(600, 0.0f), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(Keys().Count(), 2);
    // A second button arrives while the keyframe is still out of the list. The drag has to end
    // with the keyframe put back, and only once: three keyframes, one step.
    SendMouse(graph.get(), QEvent::MouseButtonPress, At(600, 0.0f), Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    SendMouse(graph.get(), QEvent::MouseButtonRelease, At(600, 0.0f), Qt::LeftButton, Qt::RightButton);
    EXPECT_EQ(Keys().Count(), 3);
    EXPECT_EQ(key->Time(), 600);
    EXPECT_EQ(Stack().count(), 1);

    // A drag cut short by another property puts the keyframe back unchanged.
    SendMouse(graph.get(), QEvent::MouseButtonPress, At(600, 0.0f), Qt::LeftButton, Qt::LeftButton);
    // 700 is only a preview: without a release there is no commit, so the keyframe goes back to
    // 600, where the first drag left it.
    SendMouse(graph.get(), QEvent::MouseMove, At(700, 0.0f), Qt::NoButton, Qt::LeftButton);
    graph->SetProperty("scaleOverlife");
    EXPECT_EQ(Keys().Count(), 3);
    EXPECT_EQ(key->Time(), 600);
    graph->SetProperty("speedOverlife");
    graph->SetSelectedKeyFrameLocation(100, false);
    graph->SetObject(OverlifeTarget(system));
    EXPECT_EQ(Keys().Count(), 3);
}

// The panel in a window, following the shot's selection.
class LifeTimePanelTest : public zdtest::ToolsShotFixture {
protected:
    void SetUp() override
    {
        ToolsShotFixture::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(400, 700);
        panel = new LifeTimeWidget(qvtl::QvID::Generate(), window.get());
        panel->resize(309, 600);
        // isVisible() is true only if the parents are visible too, so the window is shown before a
        // test asks the panel.
        window->show();
        panel->SetModel(model);
        panel->show();
        graph = panel->findChild<LifeTimeGraph*>("lifeTimeGraph");
        list = panel->findChild<QListView*>("listView");
        life = panel->findChild<kesp::ui::kivo::DoubleScrubberSpinBox*>("doubleSpinBoxLife");
        value = panel->findChild<kesp::ui::kivo::IntegerScrubberSpinBox*>("spinBoxPropertyValue");
        pages = panel->findChild<QStackedWidget*>("stackedWidgetContents");
    }
    void TearDown() override
    {
        // The panel goes with its window, before the base fixture takes down what the panel was
        // working on. The raw pointers to it dangle from here on.
        window.reset();
        ToolsShotFixture::TearDown();
    }
    QString Breadcrumb() { return panel->findChild<kesp::ui::kivo::ElidedLabel*>("labelBreadcrumb")->text(); }
    QString Current() { return list->selectionModel()->selectedIndexes().value(0).data().toString(); }
    // An ASSERT needs a function that returns void, and on failure it leaves only this one; the
    // calling test goes on.
    void Choose(const QString& label)
    {
        // By default match() compares the start of the text and stops at the first hit, so the
        // size is 0 or 1.
        const auto rows = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, label);
        ASSERT_EQ(rows.size(), 1);
        list->selectionModel()->select(rows[0], QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current);
    }

    std::unique_ptr<QWidget> window;
    LifeTimeWidget* panel = nullptr;
    LifeTimeGraph* graph = nullptr;
    QListView* list = nullptr;
    kesp::ui::kivo::DoubleScrubberSpinBox* life = nullptr;
    kesp::ui::kivo::IntegerScrubberSpinBox* value = nullptr;
    QStackedWidget* pages = nullptr;
};

// The panel wants exactly one object with curves: one system or one mobile emitter. Several
// systems, a system with an emitter it does not belong to, or a layer hide it.
TEST_F(LifeTimePanelTest, TheSelectionDecidesWhatIsShown)
{
    using kesp::ui::common::TypeMobileEmitter;
    using kesp::ui::common::TypeParticleSystem;
    struct Row {
        const char* name;
        Selection selection;
        bool shown;
        QString object;
    };
    const Row rows[] = {
        {"one system", {{TypeParticleSystem, {system->ID()}}}, true, "System"},
        {"the system of a mobile emitter", {{TypeParticleSystem, {mobileSystem->ID()}}}, true, "Mobile system"},
        {"a mobile emitter", {{TypeMobileEmitter, {mobile->ID()}}}, true, "Mobile"},
        {"a system with a foreign mobile emitter",
         {{TypeParticleSystem, {system->ID()}}, {TypeMobileEmitter, {mobile->ID()}}},
         false,
         ""},
        {"two systems", {{TypeParticleSystem, {system->ID(), mobileSystem->ID()}}}, false, ""},
        {"a layer", {{kesp::ui::common::TypeAssetLayer, {layer->ID()}}}, false, ""},
    };
    for (const Row& row : rows) {
        // Start from a fresh panel each time: an empty selection keeps what is shown.
        Select({});
        // From the second row on, the two-system selection below has hidden the panel, and the
        // empty one leaves it hidden. What isVisible() answers is then the effect of this row
        // alone.
        Select(row.selection);
        EXPECT_EQ(panel->isVisible(), row.shown) << row.name;
        if (row.shown) {
            EXPECT_TRUE(Breadcrumb().endsWith("> " + row.object)) << row.name << ' ' << Breadcrumb().toStdString();
        }
        // Another object than the one shown, so that every row starts fresh.
        Select({{TypeParticleSystem, {system->ID(), mobileSystem->ID()}}});
    }
}

TEST_F(LifeTimePanelTest, OneSystemShowsItsFirstCurveAndAnEmptySelectionKeepsIt)
{
    Select({{kesp::ui::common::TypeParticleSystem, {system->ID()}}});
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(Breadcrumb(), QString("%1 > Particles > System").arg(QString::fromStdWString(shot->Name())));
    EXPECT_EQ(Current(), "Acceleration (X)");
    EXPECT_EQ(pages->currentWidget()->objectName(), "graphContainer");
    EXPECT_FALSE(life->isEnabled());
    EXPECT_FALSE(value->isEnabled());
    EXPECT_EQ(life->text(), "0.0 %");
    EXPECT_EQ(value->text(), "100 %");

    Choose("Alpha");
    EXPECT_EQ(pages->currentWidget()->objectName(), "lifeTimeColor");
    // The minimum height is dropped while the gradient page is up and is back at 150 or more with
    // a curve, so the hidden graph does not dictate the panel's height.
    EXPECT_EQ(graph->minimumHeight(), 0);
    Choose("Scale");
    EXPECT_EQ(pages->currentWidget()->objectName(), "graphContainer");
    EXPECT_EQ(panel->findChild<QLabel*>("labelPropertyName")->text(), "Scale:");
    EXPECT_GE(graph->minimumHeight(), 150);

    // Ticks and the property survive an empty selection; two systems hide, and stay hidden.
    auto* rows = list->model();
    rows->setData(rows->match(rows->index(0, 0), Qt::DisplayRole, "Speed")[0], Qt::Checked, Qt::CheckStateRole);
    Select({});
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(Current(), "Scale");
    EXPECT_EQ(rows->match(rows->index(0, 0), Qt::DisplayRole, "Speed")[0].data(Qt::CheckStateRole).toInt(),
              Qt::Checked);
    Select({{kesp::ui::common::TypeParticleSystem, {system->ID(), mobileSystem->ID()}}});
    EXPECT_FALSE(panel->isVisible());
    Select({});
    // An empty selection changes nothing in either state: a shown panel stays open and a hidden
    // one stays closed.
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(LifeTimePanelTest, TheBoxesShowAndEditTheSelectedKeyFrame)
{
    auto& keys = system->Properties()->KeyFrames("accelerationOverlifeX");
    keys.Add(ledra::KeyFrame::Create(0, ledra::PropertyValue(0.0f), 1));
    // The box cuts instead of rounding: 1.237 is 123.7 % and is shown as 123 %, not 124 %.
    const auto key = ledra::KeyFrame::Create(250, ledra::PropertyValue(1.237f), 1);
    keys.Add(key);
    keys.Add(ledra::KeyFrame::Create(1000, ledra::PropertyValue(0.0f), 1));
    Select({{kesp::ui::common::TypeParticleSystem, {system->ID()}}});
    ASSERT_EQ(Current(), "Acceleration (X)");
    SendMouse(graph, QEvent::MouseButtonPress, graph->ToPixel(250, 1.237f) + QPoint(3, 3), Qt::LeftButton,
              Qt::LeftButton);
    SendMouse(graph, QEvent::MouseButtonRelease, graph->ToPixel(250, 1.237f) + QPoint(3, 3), Qt::LeftButton,
              Qt::NoButton);
    ASSERT_EQ(graph->SelectedLocation(), 250);
    EXPECT_TRUE(life->isEnabled());
    EXPECT_EQ(life->text(), "25.0 %");
    EXPECT_EQ(value->text(), "123 %");

    life->setValue(40.0);
    // setValue() only previews: 40 % of 1000 is life 400, visible in the graph but not yet on the
    // stack.
    EXPECT_EQ(Stack().count(), 0);
    EXPECT_EQ(graph->SelectedLocation(), 400) << "previewed";
    emit life->editingFinished();
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), "Move Keyframe");
    EXPECT_EQ(key->Time(), 400);

    // The value box: each step previews, the release commits once.
    value->setValue(150);
    value->setValue(170);
    EXPECT_EQ(Stack().count(), 1);
    // The release stands for the end of the scrub. The two previews before it share this one step,
    // and 170 % is stored as 1.7.
    emit value->MouseReleased();
    ASSERT_EQ(Stack().count(), 2);
    EXPECT_FLOAT_EQ(boost::get<float>(key->Value()), 1.7f);

    // A preset button replaces the curve in one step.
    panel->findChild<QToolButton*>("toolButtonPreset2")->click();
    ASSERT_EQ(Stack().count(), 3);
    EXPECT_EQ(Stack().text(2), "Set Preset");
    EXPECT_EQ(keys.Locations(), (std::vector<int>{0, 1000}));
}

TEST_F(LifeTimePanelTest, LockingRenamingAndRemovingFollowTheModel)
{
    Select({{kesp::ui::common::TypeParticleSystem, {system->ID()}}});
    ASSERT_TRUE(panel->isVisible());
    particleLayer->SetLocked(true);
    kesp::ui::common::FieldChangeMsg locked;
    locked.type = kesp::ui::common::TypeAnyLayer;
    locked.id = particleLayer->ID();
    locked.object = boost::any(particleLayer);
    locked.field = 3003;
    model->Notify(locked);
    EXPECT_FALSE(panel->isEnabled());
    particleLayer->SetLocked(false);
    // The same message works in both directions: it names the layer and the field but holds no
    // lock state, so the panel has to read that from the layer itself.
    model->Notify(locked);
    EXPECT_TRUE(panel->isEnabled());

    particleLayer->SetName(L"Sparks");
    kesp::ui::common::FieldChangeMsg renamed = locked;
    renamed.field = kesp::ui::common::FieldLayerName;
    model->Notify(renamed);
    EXPECT_TRUE(Breadcrumb().contains("> Sparks >"));

    kesp::ui::common::RemoveMsg removed(kesp::ui::common::TypeParticleSystem, system->ID(), boost::any(system));
    // Only the message is sent; nothing here takes the system out of the shot. The notice alone
    // has to hide the panel.
    model->Notify(removed);
    EXPECT_FALSE(panel->isVisible());
}

} // namespace
