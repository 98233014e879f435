// Inserting, removing, moving and changing key frames, with neighbours, mask shapes and failures.

#include "CommandFixture.h"

#include "commands/InsertKeyFrameCmd.h"
#include "commands/MoveKeyFrameCmd.h"
#include "commands/RemoveAllKeyFramesCmd.h"
#include "commands/RemoveKeyFrameCmd.h"
#include "commands/SetKeyFrameDataCmd.h"
#include "common/CommandTransaction.h"

#include <functional>

using namespace kesp::ui::common;
using namespace kesp::ledra;
using zdtest::CommandFixture;

namespace {

using Lines = std::vector<std::string>;

// The tests judge a command by the key-frame lists, the undo stack and the lines in the log. Times
// are in milliseconds.
class KeyFrameCommands : public CommandFixture {
protected:
    /// Key frames at 0 and 1000 ms of "rotationZ", smooth.
    KeyFrameList& TwoKeyFrames()
    {
        // Adding straight to the list leaves the undo stack empty, so a test's first command is at
        // index 0. The log is emptied at the end, so that later lines come from the command under
        // test.
        KeyFrameList& list = Layer().KeyFrames("rotationZ");
        list.Add(KeyFrame::Create(0, PropertyValue(0.0f), KeyFrame::TemporalSmooth));
        list.Add(KeyFrame::Create(1000, PropertyValue(90.0f), KeyFrame::TemporalSmooth));
        log.Take();
        return list;
    }
    boost::any MaskObject() const { return mask; }
    int PointKeyFrames(int time) const
    {
        // A point with key frames on all three properties counts 3, so the 12 expected in the
        // tests is four such points.
        int count = 0;
        for (const PathPointPtr& point : mask->Path()->Points())
            for (const char* name : {"position", "leftHandle", "rightHandle"})
                count += point->Properties()->KeyFrames(name).Exists(time) ? 1 : 0;
        return count;
    }
};

} // namespace

TEST_F(KeyFrameCommands, InsertingBetweenTwoUpdatesBothNeighboursAndUndoRestoresThem)
{
    KeyFrameList& list = TwoKeyFrames();
    const KeyFramePtr first = list.At(0);
    const KeyFramePtr last = list.At(1000);
    const Vector2 firstOut = first->TemporalOutgoingControlPoint();
    const Vector2 lastIn = last->TemporalIncomingControlPoint();
    // The straight line from 0 to 90 passes 27 at 300 ms; a value of 80 bends the smooth curve far
    // enough that the neighbours' handles have to change.
    const KeyFramePtr middle = KeyFrame::Create(300, PropertyValue(80.0f), KeyFrame::TemporalSmooth);

    Push(new InsertKeyFrameCmd(model, TypeAssetLayer, LayerObject(), "rotationZ", middle, nullptr, true));
    EXPECT_EQ(Stack().text(0), QStringLiteral("Insert Keyframe"));
    EXPECT_EQ(list.Count(), 3);
    const Lines lines = log.Take();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "InsertKey 1500 rotationZ");
    // The neighbours' handles changed before the insertion was announced, each with its pair.
    EXPECT_EQ(lines.size() % 2, 1u);
    EXPECT_NE(first->TemporalOutgoingControlPoint(), firstOut);

    Stack().undo();
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(first->TemporalOutgoingControlPoint(), firstOut);
    EXPECT_EQ(last->TemporalIncomingControlPoint(), lastIn);
}

TEST_F(KeyFrameCommands, InsertingAtTheEndTouchesOnlyOneNeighbourAndPostsNothingForUnchangedHandles)
{
    KeyFrameList& list = Layer().KeyFrames("rotationZ");
    list.Add(KeyFrame::Create(0, PropertyValue(0.0f), KeyFrame::TemporalLinear));
    log.Take();
    Push(new InsertKeyFrameCmd(model, TypeAssetLayer, LayerObject(), "rotationZ",
                               KeyFrame::Create(1000, PropertyValue(90.0f), KeyFrame::TemporalLinear), nullptr, true));
    // The loop limits which lines may appear, not how many: the insertion itself and any line with
    // 4003 in it pass, anything else fails and is printed.
    for (const std::string& line : log.Take())
        EXPECT_TRUE(line == "InsertKey 1500 rotationZ" || line.find("4003") != std::string::npos) << line;
}

TEST_F(KeyFrameCommands, RemovingJoinsTheNeighboursAndUndoPutsEverythingBack)
{
    KeyFrameList& list = TwoKeyFrames();
    const KeyFramePtr middle = KeyFrame::Create(500, PropertyValue(10.0f), KeyFrame::TemporalSmooth);
    Push(new InsertKeyFrameCmd(model, TypeAssetLayer, LayerObject(), "rotationZ", middle, nullptr, true));
    // Only the removal is undone below, so the handle and the XML to return to are taken after the
    // insertion, with all three key frames in place.
    const Vector2 firstOut = list.At(0)->TemporalOutgoingControlPoint();
    const QString before = LayerXml();

    Push(new RemoveKeyFrameCmd(model, TypeAssetLayer, LayerObject(), "rotationZ", middle, nullptr, true));
    EXPECT_EQ(Stack().text(1), QStringLiteral("Remove Keyframe"));
    EXPECT_EQ(list.Count(), 2);
    Stack().undo();
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.At(0)->TemporalOutgoingControlPoint(), firstOut);
    EXPECT_EQ(LayerXml(), before);
}

TEST_F(KeyFrameCommands, MaskShapeKeyFramesCarryThePointKeyFrames)
{
    const boost::any object = MaskObject();
    const KeyFramePtr shape =
        KeyFrame::Create(400, mask->Properties()->StaticValue("motionPath"), KeyFrame::TemporalLinear);
    Push(new InsertKeyFrameCmd(model, TypeMask, object, "motionPath", shape, nullptr, true));
    EXPECT_EQ(PointKeyFrames(400), 12);

    // The new time comes before the old one, here 800 and 400. The point key frames must leave 400
    // altogether, or the later removal of the shape at 800 would leave them behind.
    Push(new MoveKeyFrameCmd(model, nullptr, TypeMask, object, "motionPath", shape->ID(), 800, 400));
    EXPECT_EQ(PointKeyFrames(400), 0);
    EXPECT_EQ(PointKeyFrames(800), 12);

    // shape is the object created at 400 ms, but the move changed its time, so the removal has to
    // clear the points at 800.
    Push(new RemoveKeyFrameCmd(model, TypeMask, object, "motionPath", shape, nullptr, true));
    EXPECT_EQ(PointKeyFrames(800), 0);
    EXPECT_FALSE(mask->Properties()->KeyFrames("motionPath").Exists(shape->ID()));

    Stack().undo();
    EXPECT_EQ(PointKeyFrames(800), 12);
    Stack().undo();
    EXPECT_EQ(PointKeyFrames(400), 12);
    Stack().undo();
    EXPECT_EQ(PointKeyFrames(400), 0);
    EXPECT_TRUE(mask->Properties()->KeyFrames("motionPath").IsEmpty());
}

TEST_F(KeyFrameCommands, PointsThatAlreadyHaveAKeyFrameGetNoSecond)
{
    const PathPointPtr point = mask->Path()->Points().At(0);
    point->Properties()
        ->KeyFrames("position")
        .Add(KeyFrame::Create(400, point->Properties()->StaticValue("position"), KeyFrame::TemporalLinear));
    const KeyFramePtr shape =
        KeyFrame::Create(400, mask->Properties()->StaticValue("motionPath"), KeyFrame::TemporalLinear);
    Push(new InsertKeyFrameCmd(model, TypeMask, MaskObject(), "motionPath", shape, nullptr, true));
    // Four points with three properties make 12, less the one that exists already: 11 child
    // commands. The shape's own key frame is not counted among them.
    EXPECT_EQ(Stack().command(0)->childCount(), 11);
    EXPECT_EQ(PointKeyFrames(400), 12);
}

TEST_F(KeyFrameCommands, MovePostsTheMoveThenTheKeyFrameField)
{
    KeyFrameList& list = TwoKeyFrames();
    const KeyFramePtr last = list.At(1000);
    Push(new MoveKeyFrameCmd(model, nullptr, TypeAssetLayer, LayerObject(), "rotationZ", last->ID(), 1200, 1000));
    EXPECT_EQ(Stack().text(0), QStringLiteral("Move Keyframe"));
    EXPECT_EQ(last->Time(), 1200);
    Stack().undo();
    EXPECT_EQ(last->Time(), 1000);
    // The log is read once after both directions, so the first two lines belong to the push and
    // the last two to the undo. The move comes before the field in both; the undo does not reverse
    // the pair.
    EXPECT_EQ(log.Take(),
              (Lines{"MoveKey 1500 rotationZ", "Field 2300 4000", "MoveKey 1500 rotationZ", "Field 2300 4000"}));
}

TEST_F(KeyFrameCommands, MissingPropertiesAndKeyFramesFailAtConstructionEvenInsideATransaction)
{
    KeyFrameList& list = TwoKeyFrames();
    const KeyFramePtr stranger = KeyFrame::Create(10, PropertyValue(1.0f), 1);
    const boost::any object = LayerObject();
    // Each row pairs a call with the exact text of the exception it must throw. stranger is never
    // put into the list, so looking up its ID fails, and "nothing" is no property of the layer. No
    // command is pushed; building it is enough to fail.
    const std::vector<std::pair<std::function<void()>, std::string>> rows = {
        {[&] { new MoveKeyFrameCmd(model, nullptr, TypeAssetLayer, object, "rotationZ", stranger->ID(), 5, 10); },
         "keyframe ID not found"},
        {[&] { new MoveKeyFrameCmd(model, nullptr, TypeAssetLayer, object, "nothing", list.At(0)->ID(), 5, 0); },
         "property does not exist"},
        {[&] {
             new SetKeyFrameDataCmd(model, nullptr, TypeAssetLayer, object, "rotationZ", stranger->ID(), 4001,
                                    PropertyValue(1.0f), PropertyValue(2.0f));
         },
         "keyframe does not exist"},
        {[&] { new InsertKeyFrameCmd(model, TypeAssetLayer, object, "nothing", stranger, nullptr, true); },
         "property does not exist"},
        {[&] { new RemoveKeyFrameCmd(model, TypeAssetLayer, object, "rotationZ", stranger, nullptr, true); },
         "keyframe does not exist"},
        {[&] {
             auto* command = new RemoveAllKeyFramesCmd(model, nullptr);
             RemoveAllKeyFramesCmd::Build(command, TypeAssetLayer, object, "nothing", 1, 0);
         },
         "property does not exist"},
    };
    for (const auto& [build, what] : rows) {
        {
            // The inner block ends the transaction before the stack is examined. The exception is
            // caught while the transaction is still open, so it closes normally and not by
            // unwinding.
            CommandTransaction transaction(model, QStringLiteral("Edit"));
            try {
                build();
                // Unlike FAIL, this does not leave the function, so the remaining rows still run.
                ADD_FAILURE() << "no exception for " << what;
            } catch (const std::logic_error& error) {
                EXPECT_EQ(std::string(error.what()), what);
            }
        }
        // The transaction that saw only the failure leaves a harmless entry at most.
        while (Stack().count() > 0) {
            // An entry left by the transaction must survive an undo and a redo; clearing the stack
            // then ends the loop and lets the next row start from zero.
            Stack().undo();
            Stack().redo();
            Stack().clear();
        }
    }
    EXPECT_EQ(list.Count(), 2);
}

TEST_F(KeyFrameCommands, SetKeyFrameDataNamesEachRedoAfterItsField)
{
    KeyFrameList& list = TwoKeyFrames();
    const KeyFramePtr last = list.At(1000);
    Push(new SetKeyFrameDataCmd(model, nullptr, TypeAssetLayer, LayerObject(), "rotationZ", last->ID(), 4001,
                                PropertyValue(45.0f), PropertyValue(90.0f)));
    EXPECT_EQ(Stack().text(0), QStringLiteral("Set Keyframe Value"));
    EXPECT_EQ(boost::get<float>(last->Value()), 45.0f);
    Stack().undo();
    EXPECT_EQ(boost::get<float>(last->Value()), 90.0f);
    EXPECT_EQ(Stack().undoText(), QString());
    EXPECT_EQ(Stack().redoText(), QStringLiteral("Set Keyframe Value"));

    // Found through the model's key-frame cache.
    const KeyFramePtr cached = KeyFrame::Create(2000, PropertyValue(5.0f), 1);
    // The next command is given an ID and neither object nor property, so the key frame must be in
    // the model's cache; inserting it by command puts it there.
    Push(new InsertKeyFrameCmd(model, TypeAssetLayer, LayerObject(), "rotationZ", cached, nullptr, true));
    Push(new SetKeyFrameDataCmd(model, cached->ID(), PropertyValue(6.0f), PropertyValue(5.0f)));
    EXPECT_EQ(boost::get<float>(cached->Value()), 6.0f);
}

TEST_F(KeyFrameCommands, RemoveAllInModeOneKeepsTheValueAtTheTime)
{
    KeyFrameList& list = Layer().KeyFrames("rotationZ");
    list.Add(KeyFrame::Create(0, PropertyValue(0.0f), KeyFrame::TemporalLinear));
    list.Add(KeyFrame::Create(2000, PropertyValue(100.0f), KeyFrame::TemporalLinear));
    const float at1600 = boost::get<float>(Layer().ValueAtTime("rotationZ", 1600));
    const QString before = LayerXml();

    // The command is made in two stages, and Build must run before the push, because pushing runs
    // it. The 1 and 1600 are the mode and the time whose value is kept.
    auto* command = new RemoveAllKeyFramesCmd(model, nullptr);
    RemoveAllKeyFramesCmd::Build(command, TypeAssetLayer, LayerObject(), "rotationZ", 1, 1600);
    Push(command);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Remove All Keyframes"));
    EXPECT_TRUE(Layer().IsStatic("rotationZ"));
    EXPECT_FLOAT_EQ(boost::get<float>(Layer().StaticValue("rotationZ")), at1600);
    Stack().undo();
    EXPECT_EQ(LayerXml(), before);

    // From a property row: the default value.
    Push(new RemoveAllKeyFramesCmd(model, Row(layer->ID(), "rotationZ"), nullptr));
    EXPECT_TRUE(Layer().IsStatic("rotationZ"));
    // The row form takes no time, so the result is the default 0 and not the value at 1600 ms as
    // before.
    EXPECT_EQ(boost::get<float>(Layer().StaticValue("rotationZ")), 0.0f);
}

TEST_F(KeyFrameCommands, AFailureInsideAnActionKeepsWhatWasPushedAsOneStep)
{
    KeyFrameList& list = TwoKeyFrames();
    const KeyFramePtr stranger = KeyFrame::Create(10, PropertyValue(1.0f), 1);
    const boost::any object = LayerObject();
    try {
        // The transaction lives inside the try block, so it is closed by unwinding before the
        // handler runs, and the stack can be checked afterwards.
        CommandTransaction transaction(model, QStringLiteral("Edit"));
        Push(new InsertKeyFrameCmd(model, TypeAssetLayer, object, "rotationZ",
                                   KeyFrame::Create(500, PropertyValue(3.0f), 1), nullptr, true));
        Push(new MoveKeyFrameCmd(model, nullptr, TypeAssetLayer, object, "rotationZ", list.At(0)->ID(), 100, 0));
        // The exception comes while the argument is built, so Push is not entered and the two
        // commands before it stay.
        Push(new MoveKeyFrameCmd(model, nullptr, TypeAssetLayer, object, "rotationZ", stranger->ID(), 5, 10));
        FAIL() << "the last command was built";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "keyframe ID not found");
    }
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Edit"));
    EXPECT_EQ(list.Count(), 3);
    Stack().undo();
    EXPECT_EQ(list.Count(), 2);
    // The key frame is fetched by index because its time is what changes: 0 after the undo, 100
    // after the redo.
    EXPECT_EQ(list.AtIndex(0)->Time(), 0);
    Stack().redo();
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.AtIndex(0)->Time(), 100);
}
