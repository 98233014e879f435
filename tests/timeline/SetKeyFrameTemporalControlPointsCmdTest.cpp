// Bezier handle drags as one undoable step: the key becomes Manual Bezier, locked handles turn
// together, undo restores type, handles and influences, gestures end at a mouse release.

#include "commands/CommandFixture.h"

#include "engines/ledra/properties/KeyFrameHelper.h"
#include "timeline/graph/SetKeyFrameTemporalControlPointsCmd.h"

#include <QTest>
#include <QWidget>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

using ControlPoint = KeyFrame::TemporalControlPoint;

// Runs the control point command against three keys on a layer's "opacity" list and checks the key
// frames, the undo stack and the change log. SetUp places the keys on a straight line and gives
// them calculated handles, so each test starts from Linear keys in a known state. Tests either
// push a command, to see its effect, merging and undo, or only construct one, to read the handles
// it worked out. A drag has no object of its own here: it is a run of pushes that EndGesture
// closes.
class ControlPointDrags : public zdtest::CommandFixture {
protected:
    void SetUp() override
    {
        CommandFixture::SetUp();
        KeyFrameList& list = Keys();
        // The assignment inside the call keeps the key in a member, so tests can read it directly
        // after a command has changed it.
        list.Add(a = KeyFrame::Create(0, PropertyValue(10.0f), KeyFrame::TemporalLinear));
        list.Add(b = KeyFrame::Create(1000, PropertyValue(50.0f), KeyFrame::TemporalLinear));
        list.Add(c = KeyFrame::Create(2000, PropertyValue(90.0f), KeyFrame::TemporalLinear));
        // A second loop, since the handles are calculated from the list and the neighbours must
        // already be in it.
        for (const KeyFramePtr& key : {a, b, c}) {
            const auto points = KeyFrameHelper::CalculateTemporalControlPoints(key, list);
            key->SetTemporalIncomingControlPoint(points.first);
            key->SetTemporalOutgoingControlPoint(points.second);
        }
        // Discards the lines logged during set-up, so that a test sees only what its own command
        // announces.
        log.Take();
    }
    KeyFrameList& Keys() { return Layer().KeyFrames("opacity"); }
    // Returns a bare pointer: the caller must push the command or delete it.
    SetKeyFrameTemporalControlPointsCmd* Set(const KeyFramePtr& key, ControlPoint in, ControlPoint out)
    {
        return new SetKeyFrameTemporalControlPointsCmd(model, TypeAssetLayer, LayerObject(), "opacity", key, in, out);
    }
    // The widget is a throwaway with no tie to the commands, so the release has to be noticed
    // wherever in the application it lands.
    void EndGesture()
    {
        QWidget widget;
        QTest::mouseRelease(&widget, Qt::LeftButton);
    }

    KeyFramePtr a, b, c;
};

} // namespace

TEST_F(ControlPointDrags, AHandleDragMakesALinearKeyManualBezierAndUndoRestoresTypePointsAndInfluences)
{
    // Copied before the push, because the command changes the key itself.
    const ControlPoint in = b->TemporalIncomingControlPoint();
    const ControlPoint out = b->TemporalOutgoingControlPoint();
    const float inInfluence = b->TemporalIncomingInfluence();
    const float outInfluence = b->TemporalOutgoingInfluence();
    const ControlPoint newOut{200.0f, 30.0f};
    Push(Set(b, in, newOut));

    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Set Keyframe Control Point(s)"));
    // QUndoStack only offers a command for merging to one with the same id, and never when the id
    // is -1.
    EXPECT_EQ(Stack().command(0)->id(), 10);
    EXPECT_EQ(b->TemporalType(), KeyFrame::TemporalManualBezier);
    EXPECT_EQ(b->TemporalIncomingControlPoint(), in);
    EXPECT_EQ(b->TemporalOutgoingControlPoint(), newOut);
    // The outgoing side is measured towards the next key: c at 2000 less b at 1000 gives the 1000
    // passed here.
    EXPECT_FLOAT_EQ(b->TemporalOutgoingInfluence(),
                    KeyFrameHelper::CalculateTemporalInfluence(c, 1000, outInfluence, newOut));
    const std::vector<std::string> lines = log.Take();
    // The whole list is compared, so order counts and an extra line, such as one for the untouched
    // incoming handle, would fail.
    EXPECT_EQ(lines,
              (std::vector<std::string>{"KeyField 1500 opacity 4004", "Field 2300 4004", "KeyField 1500 opacity 4003",
                                        "Field 2300 4003"}))
        << "the type and the changed handle are announced; the influences change silently";

    Stack().undo();
    EXPECT_EQ(b->TemporalType(), KeyFrame::TemporalLinear);
    EXPECT_EQ(b->TemporalIncomingControlPoint(), in);
    EXPECT_EQ(b->TemporalOutgoingControlPoint(), out);
    // Compared exactly, not as EXPECT_FLOAT_EQ does above: undo must bring back the very same
    // influence.
    EXPECT_EQ(b->TemporalIncomingInfluence(), inInfluence);
    EXPECT_EQ(b->TemporalOutgoingInfluence(), outInfluence);
}

TEST_F(ControlPointDrags, LockedHandlesFollowTheDataModelsLockRuleAndAZeroDragChangesNothing)
{
    struct Case {
        const char* name;
        KeyFramePtr key;
        bool changeIncoming;
        // Signed time from the key to its neighbour on the side opposite the dragged handle: for
        // b, 2000 - 1000 = 1000 when the incoming one moves and 0 - 1000 = -1000 when the outgoing
        // one does; 0 when there is no such neighbour.
        int neighbourDelta;
    };
    b->SetTemporalType(KeyFrame::TemporalManualBezier);
    b->SetTemporalControlPointsLocked(true);
    c->SetTemporalType(KeyFrame::TemporalManualBezier);
    c->SetTemporalControlPointsLocked(true);
    for (const Case& row :
         {Case{"incoming, next key 1 s on", b, true, 1000}, Case{"outgoing, previous key 1 s back", b, false, -1000},
          Case{"incoming of the last key: no next key", c, true, 0}}) {
        SCOPED_TRACE(row.name);
        const ControlPoint in = row.key->TemporalIncomingControlPoint();
        const ControlPoint out = row.key->TemporalOutgoingControlPoint();
        const ControlPoint moved{-150.0f, -12.0f};
        const ControlPoint movedOut{150.0f, 12.0f};
        // The handle that is not dragged is passed with its current value; the command must tell
        // from this which one moved and turn the other.
        auto* command = row.changeIncoming ? Set(row.key, moved, out) : Set(row.key, in, movedOut);
        const ControlPoint expectedIn = row.changeIncoming
            ? moved
            : KeyFrameHelper::CalculateLockedTemporalControlPoint(row.neighbourDelta, movedOut, in);
        const ControlPoint expectedOut = row.changeIncoming
            ? KeyFrameHelper::CalculateLockedTemporalControlPoint(row.neighbourDelta, moved, out)
            : movedOut;
        EXPECT_EQ(command->NewIncoming(), expectedIn);
        EXPECT_EQ(command->NewOutgoing(), expectedOut);
        // Never pushed, so the test still owns it and the key keeps its handles for the checks and
        // rows that follow.
        delete command;

        std::unique_ptr<SetKeyFrameTemporalControlPointsCmd> still(Set(row.key, in, out));
        EXPECT_EQ(still->NewIncoming(), in) << "a drag by nothing changes neither handle";
        EXPECT_EQ(still->NewOutgoing(), out);
    }
}

// Merging needs both the same key and no release in between: the first push on a starts an entry
// without any release, the second one only because of it.
TEST_F(ControlPointDrags, StepsOfOneDragMergeTwoDragsGiveTwoEntriesAnotherKeyStartsItsOwn)
{
    Push(Set(b, b->TemporalIncomingControlPoint(), ControlPoint{100.0f, 5.0f}));
    Push(Set(b, b->TemporalIncomingControlPoint(), ControlPoint{150.0f, 8.0f}));
    EXPECT_EQ(Stack().count(), 1) << "two steps of one drag";
    EXPECT_EQ(b->TemporalOutgoingControlPoint(), (ControlPoint{150.0f, 8.0f}));
    Push(Set(a, a->TemporalIncomingControlPoint(), ControlPoint{100.0f, 5.0f}));
    EXPECT_EQ(Stack().count(), 2) << "another key frame";
    EndGesture();
    Push(Set(a, a->TemporalIncomingControlPoint(), ControlPoint{120.0f, 5.0f}));
    EXPECT_EQ(Stack().count(), 3) << "a new drag after the release";

    // Three undos for four pushes: the first takes a from 120 back to 100, the second makes it
    // Linear again, and the third must revert both steps on b. Were only the last step undone, b
    // would stay Manual Bezier at {100, 5}.
    Stack().undo();
    Stack().undo();
    Stack().undo();
    EXPECT_EQ(b->TemporalType(), KeyFrame::TemporalLinear);
    EXPECT_EQ(a->TemporalType(), KeyFrame::TemporalLinear);
    // With b Linear again and the keys where SetUp put them, recalculating yields the handle it
    // started with.
    EXPECT_EQ(b->TemporalOutgoingControlPoint(), KeyFrameHelper::CalculateTemporalControlPoints(b, Keys()).second);
}
