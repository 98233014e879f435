// The panel's eight position nudges: the arrow keys (and Shift with them) move the selected mask
// points, else the selected layers, by 1 or 10 units with y up; before points of an animated
// mask shape move, the whole shape is keyed at the playhead.

#include "../tools/ToolsShotFixture.h"

#include "common/CommandProcessor.h"
#include "common/ShortcutsController.h"
#include "composition/actions/CompositionActions.h"
#include "composition/actions/EditActionSet.h"
#include "composition/actions/PositionNudge.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QKeySequence>
#include <QTest>
#include <QUndoStack>
#include <QWidget>

#include <boost/variant/get.hpp>

using namespace kesp::ui;
using namespace kesp::ui::common;
using namespace kesp::ledra;
using Point2 = qvtl::matl::QvPoint<2, float>;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

// Triggers the nudges on a shot with asset and text layers and a mask whose points can be moved,
// then reads the positions back from the properties. Undo counts show whether a nudge was one step
// or none.
class PositionNudgeTest : public zdtest::ToolsShotFixture {
protected:
    void SetUp() override
    {
        // Comes before the fixture's own SetUp and before the collection is created, which takes
        // its keys from the set. The collection in turn needs the shot that the fixture's SetUp
        // builds.
        document->SetShortcutsController(ShortcutsController::Create(5000, true));
        zdtest::ToolsShotFixture::SetUp();
        actions = composition::CompositionActions::Create(model, &panel, shot->ID());
        // Three different values, so that a swapped axis or a lost depth shows in the results.
        layer->Properties()->SetStaticValue("position", PropertyValue(Point3{10, 20, 7}));
    }
    void TearDown() override
    {
        // The collection is dropped before the fixture takes down the shot and model it works on.
        actions.reset();
        zdtest::ToolsShotFixture::TearDown();
    }
    // Takes the action by its place in the group, which the first test proves to be equal to its
    // data. A number outside the group gives null.
    QAction* Nudge(int data) const { return actions->EditActions().nudgeGroup->actions().value(data); }
    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }
    // Layers hold their position as a three-part point, while path points use two parts. Asking
    // the variant for the wrong type throws, which fails the test. Time 0 will do because the
    // layer's position is static.
    Point3 LayerPosition() const { return boost::get<Point3>(layer->Properties()->ValueAtTime("position", false, 0)); }
    // The time matters only once the point has key frames; a static position is the same at any
    // time.
    static Point2 PointPosition(const PathPoint& point, int time = 0)
    {
        return boost::get<Point2>(point.Properties()->ValueAtTime("position", false, time));
    }
    std::shared_ptr<PathPoint> PointOf(int mask, int index) const
    {
        return masks[size_t(mask)]->Path()->Points().At(size_t(index));
    }

    QWidget panel;
    std::shared_ptr<composition::CompositionActions> actions;
};

} // namespace

TEST_F(PositionNudgeTest, TheEightNudgesCarryTheirDataKeysAndOffsets)
{
    struct Row {
        const char* key;
        float dx, dy;
    };
    // Up raises y: the shot's y points up.
    const Row rows[] = {{"Left", -1, 0},        {"Right", 1, 0},        {"Up", 0, 1},        {"Down", 0, -1},
                        {"Shift+Left", -10, 0}, {"Shift+Right", 10, 0}, {"Shift+Up", 0, 10}, {"Shift+Down", 0, -10}};
    // Stops here on a wrong count, since the loop below goes through all eight.
    ASSERT_EQ(actions->EditActions().nudgeGroup->actions().size(), 8);
    EXPECT_FALSE(actions->EditActions().nudgeGroup->isExclusive());
    Select({{TypeAssetLayer, {layer->ID()}}});
    for (int data = 0; data < 8; ++data) {
        const Row& row = rows[data];
        SCOPED_TRACE(row.key);
        QAction* action = Nudge(data);
        ASSERT_TRUE(action);
        EXPECT_EQ(action->data().toInt(), data);
        EXPECT_TRUE(action->text().isEmpty());
        EXPECT_FALSE(action->isCheckable());
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(row.key)));
        EXPECT_EQ(action->shortcutContext(), Qt::WidgetWithChildrenShortcut);
        EXPECT_TRUE(panel.actions().contains(action));
        EXPECT_EQ(composition::NudgeOffset(data), std::make_pair(row.dx, row.dy));
        // Positions add up over the passes, so each one compares with the place the previous nudge
        // left behind. Left takes x from 10 to 9, and Right then brings it back to 10.
        const Point3 before = LayerPosition();
        action->trigger();
        // The layer's depth is kept.
        EXPECT_FLOAT_EQ(LayerPosition().x, before.x + row.dx);
        EXPECT_FLOAT_EQ(LayerPosition().y, before.y + row.dy);
        EXPECT_FLOAT_EQ(LayerPosition().z, 7.0f);
    }
    // Just outside the valid 0 to 7 on either side, the offset is zero and nothing is read past
    // the table.
    EXPECT_EQ(composition::NudgeOffset(8), std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(composition::NudgeOffset(-1), std::make_pair(0.0f, 0.0f));
}

TEST_F(PositionNudgeTest, AnArrowKeyInThePanelMovesTheSelectedLayersAsOneUndoStep)
{
    // A widget inside the panel has the focus, as the panel's tree would.
    QWidget inside(&panel);
    // Without a focus policy that allows it, this child could not stand in for the panel's tree as
    // the widget that receives the key.
    inside.setFocusPolicy(Qt::StrongFocus);
    panel.show();
    // The keys work only in the active window with the focus inside the panel, so the panel is
    // shown and activated before the child gets the focus.
    QApplication::setActiveWindow(&panel);
    inside.setFocus();
    // Layers of two kinds, to show that a nudge covers the whole selection and not just one kind.
    Select({{TypeAssetLayer, {layer->ID()}}, {TypeTextLayer, {text->ID()}}});
    const auto textBefore = boost::get<Point3>(text->Properties()->ValueAtTime("position", false, 0));
    // Shift with the right arrow moves by 10, so the asset layer goes from x 10 to 20 and the text
    // layer by the same amount.
    QTest::keyClick(&inside, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_FLOAT_EQ(LayerPosition().x, 20.0f);
    EXPECT_FLOAT_EQ(boost::get<Point3>(text->Properties()->ValueAtTime("position", false, 0)).x, textBefore.x + 10);
    // Both layers moved, yet there is only one step, so a single undo returns them together.
    ASSERT_EQ(Stack().count(), 1);
    Stack().undo();
    EXPECT_FLOAT_EQ(LayerPosition().x, 10.0f);
}

TEST_F(PositionNudgeTest, SelectedPointsMoveInsteadOfTheLayersAndAStaticShapeGetsNoKeyFrame)
{
    const auto point = PointOf(0, 1);
    const Point2 before = PointPosition(*point);
    // The layer is selected along with the point, so the test can see which of the two the nudge
    // prefers.
    Select({{TypeAssetLayer, {layer->ID()}}, {TypePathPoint, {point->ID()}}});
    // Number 2 is Up, which adds 1 to y and leaves x alone.
    Nudge(2)->trigger();
    EXPECT_FLOAT_EQ(PointPosition(*point).x, before.x);
    EXPECT_FLOAT_EQ(PointPosition(*point).y, before.y + 1);
    // The layer stays, nothing is keyed on a static shape.
    EXPECT_FLOAT_EQ(LayerPosition().x, 10.0f);
    EXPECT_TRUE(masks[0]->Properties()->IsStatic("motionPath"));
    // Moving the point changes its static value. A key frame here would turn a still shape into an
    // animated one.
    EXPECT_TRUE(point->Properties()->IsStatic("position"));
    EXPECT_EQ(Stack().count(), 1);
    Stack().undo();
    EXPECT_FLOAT_EQ(PointPosition(*point).y, before.y);
}

TEST_F(PositionNudgeTest, OnAnAnimatedShapeEveryPointAndThePathAreKeyedBeforeTheSelectedOneMoves)
{
    // The shape is keyed at 0 and 1000 ms only; the playhead lies between them.
    auto& path = masks[0]->Properties()->KeyFrames("motionPath");
    // The path gets its own key frames besides those of the points, because both together make the
    // shape animated.
    path.Add(KeyFrame::Create(0, masks[0]->Properties()->StaticValue("motionPath"), 1));
    path.Add(KeyFrame::Create(1000, masks[0]->Properties()->StaticValue("motionPath"), 1));
    // The points start at x 0, 10 and 20, and each rises from y 0 to 100 over the second. A point
    // between the keys thus has a y that neither key holds.
    for (int i = 0; i < 3; ++i) {
        auto& keys = PointOf(0, i)->Properties()->KeyFrames("position");
        keys.Add(KeyFrame::Create(0, PropertyValue(Point2{float(i) * 10, 0}), 1));
        keys.Add(KeyFrame::Create(1000, PropertyValue(Point2{float(i) * 10, 100}), 1));
    }
    // The key frames were written straight to the properties, past the model, so it is reset
    // before it is asked for times.
    model->Reset();
    model->SetPlayheadFrame(10, false);
    // Despite its name this is the playhead in the mask's own time, the same scale as the key
    // frames at 0 and 1000.
    const int frame = model->ObjectPlayheadTime(masks[0]->ID());
    // The playhead must lie strictly between the keys. On one of them a key would already exist,
    // and the test could not tell whether the nudge had added it.
    ASSERT_GT(frame, 0);
    ASSERT_LT(frame, 1000);
    const auto moved = PointOf(0, 2);
    const Point2 before = PointPosition(*moved, frame);
    // The interpolated height of a point that is not selected. Keying it at the playhead must
    // store just this value, so the point doesn't jump.
    const float firstY = PointPosition(*PointOf(0, 0), frame).y;
    Select({{TypePathPoint, {moved->ID()}}});
    Nudge(1)->trigger();

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& properties = *PointOf(0, i)->Properties();
        // The handles had no key frames before, only the position did. All three are keyed, so the
        // complete shape is held at this time and not just the place of each point.
        for (const char* key : {"position", "leftHandle", "rightHandle"})
            EXPECT_TRUE(properties.KeyFrames(key).Exists(frame)) << key;
    }
    EXPECT_TRUE(path.Exists(frame));
    EXPECT_FLOAT_EQ(PointPosition(*moved, frame).x, before.x + 1);
    // The unselected points keep their place at the playhead and their key frames elsewhere.
    EXPECT_FLOAT_EQ(PointPosition(*PointOf(0, 0), frame).y, firstY);
    // The later key still holds 100, so the nudge added a key at the playhead without touching the
    // others.
    EXPECT_FLOAT_EQ(PointPosition(*PointOf(0, 1), 1000).y, 100.0f);

    // A second nudge keys nothing more.
    Nudge(1)->trigger();
    // The two original keys and the one added by the first nudge. The second nudge finds that key
    // and changes its value instead of adding a fourth.
    EXPECT_EQ(PointOf(0, 0)->Properties()->KeyFrames("position").Count(), 3);
    EXPECT_EQ(path.Count(), 3);
    // Both nudges went into the same key, so their offsets add up.
    EXPECT_FLOAT_EQ(PointPosition(*moved, frame).x, before.x + 2);
}

TEST_F(PositionNudgeTest, NothingSelectedOrNothingChangedPushesNothing)
{
    // With nothing selected there is nothing to move, and an empty step would leave the user an
    // undo that does nothing.
    Nudge(0)->trigger();
    EXPECT_EQ(Stack().count(), 0);
    Select({{TypeAssetLayer, {layer->ID()}}});
    // Data outside the table moves nothing.
    QAction stray;
    // 9 lies past the last nudge. A layer is selected this time, so the zero offset alone keeps
    // the stack empty.
    stray.setData(9);
    actions->NudgePosition(&stray);
    EXPECT_EQ(Stack().count(), 0);
    EXPECT_FLOAT_EQ(LayerPosition().x, 10.0f);
}
