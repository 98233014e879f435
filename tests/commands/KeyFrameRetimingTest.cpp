// Relative keyframes follow their object: a drag previews the shift without undo, the commit
// makes it one move command per keyframe; a change of speed scales the times.

#include "CommandFixture.h"

#include "commands/KeyFrameActions.h"
#include "commands/MoveKeyFrameCmd.h"
#include "common/CommandTransaction.h"
#include "common/DataUtilities.h"
#include "common/KeyFrameTimeShifter.h"

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

// Shifts and scales keyframe times on a fixture layer and checks the resulting times together with
// the undo stack. A test fills a keyframe list directly, calls the model's time shifter or the
// scaling action, and reads the times back through Times. A preview changes the times at once and
// leaves the stack alone, while the moves returned by a commit go to PushKeyFrameMoves, which
// makes them undoable. The shifter keeps the start times between preview and commit, so calls for
// one drag depend on each other.
class KeyFrameRetiming : public zdtest::CommandFixture {
protected:
    KeyFrameList& Rotation() { return Layer().KeyFrames("rotationZ"); }
    void Keys(KeyFrameList& list, std::initializer_list<int> times)
    {
        for (int time : times)
            list.Add(KeyFrame::Create(time, PropertyValue(float(time)), KeyFrame::TemporalLinear));
    }
    std::vector<int> Times(const KeyFrameList& list) const
    {
        std::vector<int> times;
        for (const auto& key : list)
            times.push_back(key->Time());
        return times;
    }
    KeyFrameTimeShifter& Shifter() { return model->TimeShifter(); }
};

TEST_F(KeyFrameRetiming, PreviewsDoNotAddUpAndTheCommitIsOneMovePerKeyFrame)
{
    Keys(Rotation(), {0, 1000});
    Shifter().ShiftObjectKeyFrames(layer->ID(), 200, KeyFrameTimeShifter::Mode::Preview);
    EXPECT_EQ(Times(Rotation()), (std::vector<int>{200, 1200}));
    // 80 ms are two frames at 25 frames per second: on the grid, no rounding.
    Shifter().ShiftObjectKeyFrames(layer->ID(), 80, KeyFrameTimeShifter::Mode::Preview);
    // The second preview counts from the times before the drag, not from the first preview: 0 + 80
    // and 1000 + 80, not 280 and 1280.
    EXPECT_EQ(Times(Rotation()), (std::vector<int>{80, 1080}));
    EXPECT_EQ(Stack().count(), 0);
    {
        // Two keyframes give two move commands; the transaction joins them into the one entry
        // counted below. It has to close before the count is read, hence the inner block.
        CommandTransaction transaction(model, QStringLiteral("Move Layer"));
        PushKeyFrameMoves(model, Shifter().ShiftObjectKeyFrames(layer->ID(), 80, KeyFrameTimeShifter::Mode::Commit));
    }
    EXPECT_EQ(Times(Rotation()), (std::vector<int>{80, 1080}));
    EXPECT_EQ(Stack().count(), 1);
    EXPECT_TRUE(Shifter().StartTimes().empty());
    // Undo must lead back to the times before the first preview, although the list already showed
    // 80 and 1080 when the commit ran.
    Stack().undo();
    EXPECT_EQ(Times(Rotation()), (std::vector<int>{0, 1000}));
    Stack().redo();
    EXPECT_EQ(Times(Rotation()), (std::vector<int>{80, 1080}));
}

TEST_F(KeyFrameRetiming, OnGridKeyFramesSnapOffGridOnesKeepTheirOffset)
{
    struct Row {
        int time;
        int offset;
        int expected;
    };
    // A frame lasts 40 ms. 1000 is on the grid, so 1013 and 987 both snap back to 1000, and 1020,
    // halfway to the next frame, goes up to 1040. 1010 is off the grid and keeps its distance:
    // 1023.
    for (const Row& row : {Row{1000, 13, 1000}, Row{1010, 13, 1023}, Row{1000, 20, 1040}, Row{1000, -13, 1000}}) {
        Rotation().Clear();
        Keys(Rotation(), {row.time});
        // A commit without a preview moves from the current time.
        PushKeyFrameMoves(model,
                          Shifter().ShiftObjectKeyFrames(layer->ID(), row.offset, KeyFrameTimeShifter::Mode::Commit));
        EXPECT_EQ(Times(Rotation()), std::vector<int>{row.expected}) << row.time << " + " << row.offset;
    }
}

TEST_F(KeyFrameRetiming, AbsoluteAndStaticPropertiesStay)
{
    Keys(Rotation(), {0, 1000});
    // Keyframes with absolute times do not follow the layer, so the commit yields no move and the
    // stack gets no empty entry.
    Rotation().SetTimesRelative(false);
    PushKeyFrameMoves(model, Shifter().ShiftObjectKeyFrames(layer->ID(), 400, KeyFrameTimeShifter::Mode::Commit));
    EXPECT_EQ(Times(Rotation()), (std::vector<int>{0, 1000}));
    EXPECT_EQ(Stack().count(), 0);
}

TEST_F(KeyFrameRetiming, MaskPathPointsFollowTheirShapeKeyFrames)
{
    mask->Properties()
        ->KeyFrames("motionPath")
        .Add(KeyFrame::Create(400, mask->Properties()->StaticValue("motionPath"), KeyFrame::TemporalLinear));
    const auto& point = mask->Path()->Points().At(0);
    point->Properties()
        ->KeyFrames("position")
        .Add(KeyFrame::Create(400, point->Properties()->StaticValue("position"), KeyFrame::TemporalLinear));
    // The keyframes above were added behind the model's back; the reset lets it pick them up
    // before the shift.
    model->Reset();

    Shifter().ShiftObjectKeyFrames(layer->ID(), 120, KeyFrameTimeShifter::Mode::Preview);
    EXPECT_EQ(Times(point->Properties()->KeyFrames("position")), std::vector<int>{520});
    {
        CommandTransaction transaction(model, QStringLiteral("Move Layer"));
        PushKeyFrameMoves(model, Shifter().ShiftObjectKeyFrames(layer->ID(), 120, KeyFrameTimeShifter::Mode::Commit));
    }
    EXPECT_EQ(Times(mask->Properties()->KeyFrames("motionPath")), std::vector<int>{520});
    EXPECT_EQ(Times(point->Properties()->KeyFrames("position")), std::vector<int>{520});
    EXPECT_TRUE(Shifter().StartTimes().empty());
    Stack().undo();
    EXPECT_EQ(Times(point->Properties()->KeyFrames("position")), std::vector<int>{400});
}

TEST_F(KeyFrameRetiming, ScalingNeverLandsOnAKeyFrameThatHasNotMoved)
{
    struct Row {
        double factor;
        std::vector<int> expected;
    };
    // Targets collide with keyframes still waiting: at 2.0, 100 goes to 200 while 200 has yet to
    // reach 400; at 0.5, 200 goes to 100 while 100 has yet to reach 50. One fixed order of moves
    // cannot serve both rows.
    for (const Row& row : {Row{2.0, {0, 200, 400}}, Row{0.5, {0, 50, 100}}}) {
        Rotation().Clear();
        Keys(Rotation(), {0, 100, 200});
        model->Reset();
        boost::any object = LayerObject();
        {
            CommandTransaction transaction(model, QStringLiteral("Edit Speed/Duration"));
            DataUtilities::ForEachChild(TypeAssetLayer, object,
                                        KeyFrameActions::ScaleRelativeKeyFrameTimes(model, row.factor));
        }
        EXPECT_EQ(Times(Rotation()), row.expected) << row.factor;
        Stack().undo();
        EXPECT_EQ(Times(Rotation()), (std::vector<int>{0, 100, 200})) << row.factor;
        Stack().clear();
    }
}

} // namespace
