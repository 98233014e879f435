// Key-frame drags as one undoable step: passing over key frames, value-only edits, copies,
// control points computed once, path points travelling with their path, gestures ending.

#include "commands/CommandFixture.h"

#include "commands/MergeKeyFrameMovesCmd.h"
#include "engines/ledra/properties/KeyFrameHelper.h"

#include <QTest>
#include <QWidget>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

using ControlPoint = KeyFrame::TemporalControlPoint;

/// A key frame's state that a drag may change and its undo must bring back.
struct KeyState {
    int time;
    float value;
    ControlPoint in;
    ControlPoint out;
    // The comparison is exact, floats included: an undo has to restore the stored numbers, so a
    // handle that is merely recomputed to nearly the same value counts as a difference.
    bool operator==(const KeyState& o) const
    {
        return time == o.time && value == o.value && in == o.in && out == o.out;
    }
};

// The three keys are shared by all tests here. Commands reach the model through the base fixture's
// stack, and because the keys are also held as members they can be inspected while a drag has
// taken them off the list.
class KeyFrameMoves : public zdtest::CommandFixture {
protected:
    /// "opacity" keys at 0, 1000 and 2000 ms (linear, constant, smooth) with their handles set
    /// as the data model computes them.
    void SetUp() override
    {
        CommandFixture::SetUp();
        KeyFrameList& list = Keys();
        list.Add(a = KeyFrame::Create(0, PropertyValue(10.0f), KeyFrame::TemporalLinear));
        list.Add(b = KeyFrame::Create(1000, PropertyValue(50.0f), KeyFrame::TemporalConstant));
        list.Add(c = KeyFrame::Create(2000, PropertyValue(90.0f), KeyFrame::TemporalSmooth));
        // Handles are set in a second pass, once all three keys are listed, because they depend on
        // the neighbours. Computed inside the adding above, a's would not yet know b.
        for (const KeyFramePtr& key : {a, b, c}) {
            const auto points = KeyFrameHelper::CalculateTemporalControlPoints(key, list);
            key->SetTemporalIncomingControlPoint(points.first);
            key->SetTemporalOutgoingControlPoint(points.second);
        }
        // Drops whatever the set-up logged, so a test that takes the log later reads only the
        // messages of its own commands.
        log.Take();
    }
    KeyFrameList& Keys() { return Layer().KeyFrames("opacity"); }
    // Builds the command without pushing it, so a test can look at its records before the first
    // redo. It passes the key's present value, which leaves the time as the only change.
    MergeKeyFrameMovesCmd* Move(const KeyFramePtr& key, int time, const std::set<KeyFramePtr>& copies = {})
    {
        return new MergeKeyFrameMovesCmd(model, TypeAssetLayer, LayerObject(), "opacity", key, time, key->Value(),
                                         copies);
    }
    // Works only for keys holding a float, as "opacity" does; boost::get throws for a value of
    // another type.
    static KeyState StateOf(const KeyFramePtr& key)
    {
        return {key->Time(), boost::get<float>(key->Value()), key->TemporalIncomingControlPoint(),
                key->TemporalOutgoingControlPoint()};
    }
    // Reads the members and not the list, so a key that is covered and off the list is still
    // compared.
    std::vector<KeyState> States() { return {StateOf(a), StateOf(b), StateOf(c)}; }
    bool TimesUnique()
    {
        // The set swallows duplicates: times 0, 2000 and 2000 give a set of two against a count of
        // three, and the check fails.
        std::set<int> times;
        for (const KeyFramePtr& key : Keys())
            times.insert(key->Time());
        return static_cast<int>(times.size()) == Keys().Count();
    }
    void EndGesture()
    {
        // The widget is a local with no link to the model or the stack. The mouse release alone
        // ends the gesture, after which the next push opens a new entry instead of merging.
        QWidget widget;
        QTest::mouseRelease(&widget, Qt::LeftButton);
    }

    KeyFramePtr a, b, c;
};

} // namespace

TEST_F(KeyFrameMoves, ADragPassingOverAKeyTakesItOffWhileCoveredAndPutsItBackOnceOneUndoRestoresBoth)
{
    const std::vector<KeyState> before = States();
    const KeyState cBefore = StateOf(c);
    struct Step {
        int time;
        int count; // keys on the list after the step
        bool cShown;
    };
    // Each command is built from the state the previous push left. At 1400 b is between its
    // neighbours, at 2000 it lands on c, which leaves the list (two keys), and at 2400 it has
    // passed and c is listed again (three keys).
    for (const Step& step : {Step{1400, 3, true}, Step{2000, 2, false}, Step{2400, 3, true}}) {
        Push(Move(b, step.time));
        SCOPED_TRACE(step.time);
        EXPECT_EQ(b->Time(), step.time);
        EXPECT_EQ(Keys().Count(), step.count);
        // Looked up by identity, since at 2000 a search by time would find b and hide that c is
        // gone.
        EXPECT_EQ(Keys().Exists(c->ID()), step.cShown);
        EXPECT_TRUE(TimesUnique()) << "never two keys at one time";
    }
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Move Keyframe(s)"));
    // QUndoStack only tries to merge commands whose ids are equal and not -1, so the one entry
    // above depends on this id.
    EXPECT_EQ(Stack().command(0)->id(), 9);
    EXPECT_EQ(c->Time(), 2000);
    EXPECT_EQ(boost::get<float>(c->Value()), 90.0f) << "the passed key keeps its value";
    // c started with b at 1000 before it and nothing after. Now a at 0 is before it and b at 2400
    // after it, so its starting handles no longer fit.
    const auto points = KeyFrameHelper::CalculateTemporalControlPoints(c, Keys());
    EXPECT_EQ(c->TemporalIncomingControlPoint(), points.first) << "its handles follow its new neighbours";
    EXPECT_EQ(c->TemporalOutgoingControlPoint(), points.second);
    const std::vector<KeyState> after = States();

    Stack().undo();
    EXPECT_EQ(Keys().Count(), 3);
    EXPECT_TRUE(States() == before) << "times, values and control points come back";
    EXPECT_TRUE(StateOf(c) == cBefore);
    Stack().redo();
    EXPECT_TRUE(States() == after);
    EXPECT_TRUE(TimesUnique());
}

namespace {

/// One key's move within a step of a multi-key drag: which key (0 a, 1 b, 2 c), where to, and a
/// new value (negative keeps it); `copy` puts the key in the copy set.
struct KeyMove {
    int key;
    int time;
    // The test is "less than zero", so 0 counts as a new value, and a table row cannot set a
    // negative one.
    float value = -1.0f;
    bool copy = false;
};
struct CollidingDrag {
    const char* name;
    // The outer list holds the steps of the drag, the inner one the moves within a step, in the
    // order they are made. The order matters, as a later move can cover a key that an earlier one
    // just placed.
    std::vector<std::vector<KeyMove>> steps;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name;
// without it a failing parameter would be shown as raw bytes.
void PrintTo(const CollidingDrag& drag, std::ostream* os) { *os << drag.name; }

/// The list as the user sees it: each key frame by identity with its time, value and handles.
using ListContent = std::vector<std::pair<const KeyFrame*, KeyState>>;

} // namespace

class CollidingDrags : public KeyFrameMoves, public ::testing::WithParamInterface<CollidingDrag> {
protected:
    // Compares by address, so an undo that put equal but new key frames on the list would fail.
    // The pointers own nothing; the keys stay alive through the fixture's members and the commands
    // on the stack.
    ListContent Content()
    {
        ListContent keys;
        for (const KeyFramePtr& key : Keys())
            keys.emplace_back(key.get(), StateOf(key));
        return keys;
    }
    /// The list as two drags that make their own copies both leave it: a, b and c by identity,
    /// any other key frame (a copy) by its state alone.
    std::vector<std::pair<char, KeyState>> Named()
    {
        // Copies have no identity that two separate drags could share. In
        // "ACopyLeftBehindIsCovered" the copy b leaves at 1000 becomes '*' with its state, while
        // a, b and c keep their letters.
        std::vector<std::pair<char, KeyState>> keys;
        for (const KeyFramePtr& key : Keys())
            keys.emplace_back(key == a ? 'a' : key == b ? 'b' : key == c ? 'c' : '*', StateOf(key));
        return keys;
    }
};

TEST_P(CollidingDrags, UndoBringsBackTheVeryKeysTheDragStartedFromAndRedoTheListWhereItEnded)
{
    const ListContent before = Content();
    const KeyFramePtr keys[] = {a, b, c};
    // In "TwoKeysLandOnTheThird" the first step gives a 500 and b 1500. The second puts b on c's
    // 2000 and then a, with value 30, on the same time, so at most one of the three can still be
    // listed.
    for (const std::vector<KeyMove>& step : GetParam().steps) {
        for (const KeyMove& move : step) {
            const KeyFramePtr& key = keys[move.key];
            // A rule for the table: a row must not move a key that an earlier move has covered, as
            // a user could not grab it either.
            ASSERT_TRUE(Keys().Exists(key->ID())) << "a drag moves only the keys on the list";
            const PropertyValue value = move.value < 0 ? key->Value() : PropertyValue(move.value);
            Push(new MergeKeyFrameMovesCmd(model, TypeAssetLayer, LayerObject(), "opacity", key, move.time, value,
                                           move.copy ? std::set<KeyFramePtr>{key} : std::set<KeyFramePtr>{}));
            EXPECT_EQ(key->Time(), move.time);
            EXPECT_TRUE(TimesUnique()) << "never two keys at one time";
        }
    }
    ASSERT_EQ(Stack().count(), 1) << "one drag, one entry";
    const ListContent after = Content();
    // The second round catches an undo or redo that changes what the command recorded, which a
    // single pass would not show.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Stack().undo();
        EXPECT_TRUE(Content() == before) << "the same key frames with their times, values and handles";
        Stack().redo();
        EXPECT_TRUE(Content() == after) << "the list where the drag ended";
        EXPECT_TRUE(TimesUnique());
    }
    Stack().undo();
    EXPECT_TRUE(Content() == before);
}

TEST_P(CollidingDrags, AStepMadeAsOneCommandLeavesTheListAsTheSameMovesMadeOneByOne)
{
    const ListContent before = Content();
    const KeyFramePtr keys[] = {a, b, c};
    // Reads the value at the time of the call. No step in the table names a key twice, so
    // collecting a step's values up front gives the same as reading them between the moves.
    const auto valueOf = [](const KeyFramePtr& key, const KeyMove& move) {
        return move.value < 0 ? key->Value() : PropertyValue(move.value);
    };
    // The moves one command each, as the reference: the list after each step, then after the undo.
    std::vector<std::vector<std::pair<char, KeyState>>> steps;
    for (const std::vector<KeyMove>& step : GetParam().steps) {
        for (const KeyMove& move : step) {
            const KeyFramePtr& key = keys[move.key];
            Push(new MergeKeyFrameMovesCmd(model, TypeAssetLayer, LayerObject(), "opacity", key, move.time,
                                           valueOf(key, move),
                                           move.copy ? std::set<KeyFramePtr>{key} : std::set<KeyFramePtr>{}));
        }
        steps.push_back(Named());
    }
    Stack().undo();
    ASSERT_TRUE(Content() == before);
    // The second run must be a drag of its own. Clearing the stack deletes the reference commands,
    // which is why the reference was kept as letters and states and not as pointers.
    EndGesture();
    Stack().clear();

    for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
        SCOPED_TRACE(i);
        std::vector<MergeKeyFrameMovesCmd::Move> moves;
        for (const KeyMove& move : GetParam().steps[i]) {
            const KeyFramePtr& key = keys[move.key];
            MergeKeyFrameMovesCmd::Move made;
            made.keyFrame = key;
            made.newTime = move.time;
            made.newValue = valueOf(key, move);
            if (move.copy)
                made.copies.insert(key);
            moves.push_back(made);
        }
        // One target property serves all the moves, and the command has to settle collisions
        // between its own moves just as the separate commands did one after another.
        Push(new MergeKeyFrameMovesCmd(model, {{TypeAssetLayer, LayerObject(), "opacity"}}, moves));
        // Compared by Named() because this run makes copies of its own, whose addresses differ
        // from those of the reference run.
        EXPECT_TRUE(Named() == steps[i]) << "the same key frames at the same times, values and handles";
        EXPECT_TRUE(TimesUnique()) << "never two keys at one time";
    }
    ASSERT_EQ(Stack().count(), 1) << "one drag, one entry";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Stack().undo();
        EXPECT_TRUE(Content() == before);
        Stack().redo();
        EXPECT_TRUE(Named() == steps.back());
    }
}

// Keys a, b, c start at 0, 1000 and 2000 ms.
INSTANTIATE_TEST_SUITE_P(
    KeyFrameMoves, CollidingDrags,
    ::testing::Values(
        CollidingDrag{"TwoKeysLandOnTheThird", {{{0, 500}, {1, 1500}}, {{1, 2000}, {0, 2000, 30.0f}}}},
        CollidingDrag{"ThreeKeysOnOneTime", {{{2, 1600}, {1, 1000}}, {{2, 0}, {1, 0, 70.0f}}}},
        CollidingDrag{"ACoveredKeyTheDragMovedStaysCovered", {{{1, 2000}}, {{0, 1000}}, {{0, 2000}}}},
        CollidingDrag{"KeysPassOverEachOther", {{{0, 1000}, {2, 1000}}, {{2, 0}}, {{0, 2000}}}},
        CollidingDrag{"AnUncoveredKeyMovesOnAndCoversAnother", {{{1, 1500}, {2, 1500}}, {{2, 500}}, {{1, 0}}}},
        CollidingDrag{"ACopyLeftBehindIsCovered", {{{1, 2000, -1.0f, true}}, {{0, 1000}}, {{0, 1400}}, {{0, 1000}}}},
        CollidingDrag{"TwoSelectedKeysPassOverAThird",
                      {{{1, 2000}, {0, 1000}}, {{1, 3000}, {0, 2000}}, {{1, 4000}, {0, 3000}}}},
        CollidingDrag{
            "TwoCopiedKeysStepOverTheirCopies",
            {{{1, 2000, -1.0f, true}, {0, 1000, -1.0f, true}}, {{1, 2500}, {0, 1500}}, {{1, 3000}, {0, 2000}}}}),
    [](const ::testing::TestParamInfo<CollidingDrag>& info) { return std::string(info.param.name); });

TEST_F(KeyFrameMoves, AValueOnlyEditRecordsNoTimeMoveNorControlPointsAndPostsTheValueField)
{
    auto* command = new MergeKeyFrameMovesCmd(model, TypeAssetLayer, LayerObject(), "opacity", b, PropertyValue(70.0f));
    ASSERT_EQ(command->Records().size(), 1u);
    // The records are filled by the constructor, so they can be read before the command is pushed.
    const KeyFrameMoveRecord& record = command->Records().begin()->second;
    EXPECT_TRUE(record.TimeMoves().empty());
    EXPECT_TRUE(record.ControlPointRecords().empty());
    EXPECT_TRUE(record.DisplacedKeyFrames().empty());
    EXPECT_EQ(record.ValueChanges().size(), 1u);
    Push(command);
    EXPECT_EQ(boost::get<float>(b->Value()), 70.0f);
    const std::vector<std::string> lines = log.Take();
    // Whole lines are searched for at any position, so further messages and their order are left
    // open.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "KeyField 1500 opacity 4001"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Field 2300 4001"), lines.end());
    Stack().undo();
    EXPECT_EQ(boost::get<float>(b->Value()), 50.0f);
}

TEST_F(KeyFrameMoves, TheOwnTimeAndValueLeaveEveryRecordEmpty)
{
    const std::vector<KeyState> before = States();
    auto* command = Move(b, 1000);
    // Even a move that changes nothing has a record for its property; only the lists inside it are
    // empty.
    const KeyFrameMoveRecord& record = command->Records().begin()->second;
    EXPECT_TRUE(record.TimeMoves().empty());
    EXPECT_TRUE(record.ValueChanges().empty());
    EXPECT_TRUE(record.ControlPointRecords().empty());
    EXPECT_TRUE(record.DisplacedKeyFrames().empty());
    EXPECT_TRUE(record.InsertedCopies().empty());
    Push(command);
    Stack().undo();
    Stack().redo();
    EXPECT_TRUE(States() == before);
    // The log covers the push, the undo and the redo together, so none of the three may announce a
    // key-frame change.
    for (const std::string& line : log.Take())
        EXPECT_EQ(line.find("Key"), std::string::npos) << "no key-frame message: " << line;
}

TEST_F(KeyFrameMoves, AKeyOfTheCopySetMovesAndLeavesACopyThatUndoRemoves)
{
    // The dragged key stays the same object and goes to 1400, while a new one takes its place at
    // 1000. The list then holds 0, 1000, 1400 and 2000.
    Push(Move(b, 1400, {b}));
    EXPECT_EQ(b->Time(), 1400);
    ASSERT_EQ(Keys().Count(), 4);
    // At() on a key-frame list takes a time. The pointer is kept so that the copy's ID can still
    // be asked for once the undo has taken it off the list.
    const KeyFramePtr copy = Keys().At(1000);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->ID(), b->ID());
    EXPECT_EQ(boost::get<float>(copy->Value()), 50.0f);
    EXPECT_EQ(copy->TemporalType(), KeyFrame::TemporalConstant);
    Stack().undo();
    EXPECT_EQ(Keys().Count(), 3);
    EXPECT_FALSE(Keys().Exists(copy->ID()));
    EXPECT_EQ(b->Time(), 1000);
    Stack().redo();
    EXPECT_TRUE(Keys().Exists(copy->ID())) << "redo puts the same copy back";
    EXPECT_EQ(Keys().Count(), 4);
}

TEST_F(KeyFrameMoves, ControlPointsOfTheKeyAndItsNeighboursAreComputedOnceOnTheFirstRedo)
{
    c->SetTemporalType(KeyFrame::TemporalSmooth);
    auto* command = Move(c, 1600);
    const KeyFrameMoveRecord& record = command->Records().begin()->second;
    // The moved key and its neighbours around the old and the new time: b before both, and c
    // itself after 1600; a is next to neither.
    std::set<const KeyFrame*> recorded;
    for (const auto& [key, entry] : record.ControlPointRecords()) {
        recorded.insert(key);
        EXPECT_TRUE(entry.recompute) << "nothing is computed before the first redo";
    }
    EXPECT_EQ(recorded, (std::set<const KeyFrame*>{b.get(), c.get()}));
    Push(command);
    // Pushing runs the first redo. The pointer is still valid because the stack was empty; a
    // command merged into an earlier entry would have been deleted by the stack.
    for (const auto& [key, entry] : command->Records().begin()->second.ControlPointRecords())
        EXPECT_FALSE(entry.recompute);
    const auto points = KeyFrameHelper::CalculateTemporalControlPoints(c, Keys());
    EXPECT_EQ(c->TemporalIncomingControlPoint(), points.first);
    EXPECT_EQ(c->TemporalOutgoingControlPoint(), points.second);
    const KeyState moved = StateOf(c);
    Stack().undo();
    // Spoil the handles: a redo replays the recorded points instead of computing afresh.
    c->SetTemporalIncomingControlPoint(ControlPoint{7.0f, 7.0f});
    Stack().redo();
    // Had the redo skipped the handles, the incoming one would still be the spoiled 7, 7.
    EXPECT_TRUE(StateOf(c) == moved);
}

TEST_F(KeyFrameMoves, AManyStepDragReplaysTheHandlesOfTheListWhereItEnds)
{
    // Smooth keys take their handles from both neighbours, so every step changes them.
    a->SetTemporalType(KeyFrame::TemporalSmooth);
    b->SetTemporalType(KeyFrame::TemporalSmooth);
    // Computes what the handles should be for the list as it stands now, in list order, to be held
    // against what the keys really store.
    const auto fresh = [this] {
        std::vector<std::pair<ControlPoint, ControlPoint>> points;
        for (const KeyFramePtr& key : Keys())
            points.push_back(KeyFrameHelper::CalculateTemporalControlPoints(key, Keys()));
        return points;
    };
    const auto stored = [this] {
        std::vector<std::pair<ControlPoint, ControlPoint>> points;
        for (const KeyFramePtr& key : Keys())
            points.emplace_back(key->TemporalIncomingControlPoint(), key->TemporalOutgoingControlPoint());
        return points;
    };
    // The times go forth and back but stay between a at 0 and c at 2000, so no key is covered and
    // only the handles are in question.
    for (const int time : {1200, 1500, 1800, 1300, 600, 400}) {
        Push(Move(b, time));
        SCOPED_TRACE(time);
        EXPECT_TRUE(stored() == fresh());
    }
    ASSERT_EQ(Stack().count(), 1);
    // Taken with b at 400. A merged entry that had kept the points of its first step would replay
    // the handles that belong to 1200.
    const auto after = stored();
    Stack().undo();
    Stack().redo();
    EXPECT_EQ(b->Time(), 400);
    EXPECT_TRUE(stored() == after) << "the merged entry replays the handles of the last step";
}

TEST_F(KeyFrameMoves, AMaskShapeKeyTakesEachPathPointKeyAtItsOldTimeUnderItsOwnRecord)
{
    const boost::any object = mask;
    const KeyFramePtr shape = KeyFrame::Create(400, mask->Properties()->StaticValue("motionPath"), 1);
    mask->Properties()->KeyFrames("motionPath").Add(shape);
    // Points 0 and 2 carry keys at 400 on all three properties; points 1 and 3 at 200 only.
    const auto& points = mask->Path()->Points();
    // Gives the path two kinds of points: the keys of 0 and 2 share the shape key's time and must
    // travel with it, those of 1 and 3 must not be touched.
    for (int i = 0; i < 4; ++i) {
        for (const char* name : {"position", "leftHandle", "rightHandle"}) {
            PropertyManager& properties = *points.At(i)->Properties();
            properties.KeyFrames(name).Add(KeyFrame::Create(i % 2 == 0 ? 400 : 200, properties.StaticValue(name), 1));
        }
    }
    auto* command = new MergeKeyFrameMovesCmd(model, TypeMask, object, "motionPath", shape, 480, shape->Value(), {});
    // Seven in all: one for the shape, and two points times three properties.
    EXPECT_EQ(command->Records().size(), 1u + 2 * 3) << "the shape's record and one per moved point property";
    Push(command);
    for (int i = 0; i < 4; ++i) {
        for (const char* name : {"position", "leftHandle", "rightHandle"}) {
            const KeyFrameList& list = points.At(i)->Properties()->KeyFrames(name);
            EXPECT_TRUE(list.Exists(i % 2 == 0 ? 480 : 200)) << i << " " << name;
            // One key each shows that the point keys were moved and not copied to the new time.
            EXPECT_EQ(list.Count(), 1);
        }
    }
    EXPECT_EQ(shape->Time(), 480);
    Stack().undo();
    for (int i = 0; i < 4; i += 2)
        EXPECT_TRUE(points.At(i)->Properties()->KeyFrames("position").Exists(400));
    EXPECT_EQ(shape->Time(), 400);
}

TEST_F(KeyFrameMoves, AfterTheReleaseTheNextDragIsANewEntryAndAMissingKeyIsRefusedWhenBuilt)
{
    Push(Move(b, 1200));
    Push(Move(b, 1300));
    EXPECT_EQ(Stack().count(), 1);
    EndGesture();
    Push(Move(b, 1500));
    EXPECT_EQ(Stack().count(), 2);
    // The first undo stops at 1300, where the first drag ended, and only the second goes back to
    // the start at 1000.
    Stack().undo();
    EXPECT_EQ(b->Time(), 1300);
    Stack().undo();
    EXPECT_EQ(b->Time(), 1000);
    // The new key is not on the "opacity" list, so the constructor throws and no command exists to
    // push. The count still includes the two undone entries; a push at this point would have
    // dropped them and left one.
    EXPECT_THROW(Move(KeyFrame::Create(40, PropertyValue(1.0f), 1), 80), std::logic_error);
    EXPECT_EQ(Stack().count(), 2) << "nothing was pushed";
}
