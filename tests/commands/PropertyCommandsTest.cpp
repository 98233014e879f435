// Setting property values and folding the steps of an interactive edit into one undo entry.

#include "CommandFixture.h"

#include "commands/MergePropertyCmd.h"
#include "commands/SetPropertyCmd.h"
#include "common/CommandTransaction.h"
#include "common/TransactionCommand.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

using namespace kesp::ui::common;
using namespace kesp::ledra;
using zdtest::CommandFixture;

namespace {

// Step() pushes a mergeable command and ReleaseMouse() ends the gesture; the tests then count the
// entries on the stack to see which steps were folded together.
class PropertyCommands : public CommandFixture {
protected:
    /// One drag step on the layer at time `time` ms.
    void Step(const std::string& key, int time, const PropertyValue& value)
    {
        // The undo stack takes over the command and deletes it once it has been merged into the
        // one before, so a pointer to a step must not be kept after the push.
        Push(new MergePropertyCmd(model, TypeAssetLayer, LayerObject(), key, QStringLiteral("Opacity"), time, value));
    }
    // Nothing here connects the widget to the model. The release ends a gesture just by being
    // delivered through the application.
    void ReleaseMouse() { QTest::mouseRelease(&widget, Qt::LeftButton); }
    // Reads at 400 ms, the time the drag steps write to, so the same helper serves a static
    // property and one with a key frame at that time.
    float Opacity() const { return boost::get<float>(layer->Properties()->ValueAtTime("opacity", 400)); }

    QWidget widget;
};

using Lines = std::vector<std::string>;

} // namespace

TEST_F(PropertyCommands, SetPropertyCommandSetsAndRestoresTheStaticValue)
{
    Push(new SetPropertyCmd(model, TypeAssetLayer, LayerObject(), "opacity", QStringLiteral("Opacity"),
                            PropertyValue(25.0f), nullptr, false));
    EXPECT_EQ(Stack().text(0), QStringLiteral("Set Asset Layer Opacity"));
    EXPECT_EQ(boost::get<float>(Layer().StaticValue("opacity")), 25.0f);
    Stack().undo();
    EXPECT_EQ(boost::get<float>(Layer().StaticValue("opacity")), 100.0f);
    Stack().redo();
    EXPECT_EQ(boost::get<float>(Layer().StaticValue("opacity")), 25.0f);
    // Push, undo and redo each post one message for the property.
    EXPECT_EQ(log.Take(), (Lines{"Property 1500 opacity", "Property 1500 opacity", "Property 1500 opacity"}));

    // From a property row of the model: the text names the row's label (a 2D layer's rotation
    // row reads "Rotation").
    Push(new SetPropertyCmd(model, Row(layer->ID(), "rotationZ"), PropertyValue(45.0f), PropertyValue(0.0f), nullptr));
    // The text takes the label from the row, whereas the constructor used above is given the label
    // by its caller.
    EXPECT_EQ(Stack().text(1), QStringLiteral("Set Asset Layer Rotation"));
    EXPECT_EQ(boost::get<float>(Layer().StaticValue("rotationZ")), 45.0f);
}

TEST_F(PropertyCommands, UnknownKindsAndRowsFailToBuild)
{
    EXPECT_THROW(SetPropertyCmd(model, 4242, LayerObject(), "opacity", QString(), PropertyValue(1.0f),
                                PropertyValue(2.0f), nullptr),
                 std::invalid_argument);
    // This row is not added to the model, so the command finds no object behind it.
    auto loose = std::make_shared<TreeItem>(qvtl::QvID::Generate(), TypePropertyRow, QStringLiteral("x"));
    // std::invalid_argument derives from std::logic_error, so this check would accept either of
    // them.
    EXPECT_THROW(SetPropertyCmd(model, loose, PropertyValue(1.0f), PropertyValue(2.0f), nullptr), std::logic_error);
    EXPECT_EQ(Stack().count(), 0);
}

TEST_F(PropertyCommands, DragOnAStaticPropertyIsOneEntry)
{
    // The steps write 99, 98 and so on down to 80. Undo has to return to 100, the value before the
    // first step, and not to 81, the one before the last.
    for (int step = 1; step <= 20; ++step)
        Step("opacity", 400, PropertyValue(100.0f - step));
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Set Asset Layer Opacity"));
    EXPECT_EQ(Opacity(), 80.0f);
    EXPECT_TRUE(Layer().IsStatic("opacity"));

    Stack().undo();
    EXPECT_EQ(Opacity(), 100.0f);
    Stack().redo();
    EXPECT_EQ(Opacity(), 80.0f);
}

TEST_F(PropertyCommands, DragOnAnAnimatedPropertyInsertsOneKeyFrameAndKeepsNeighboursSmooth)
{
    KeyFrameList& list = Layer().KeyFrames("opacity");
    list.Add(KeyFrame::Create(0, PropertyValue(0.0f), KeyFrame::TemporalSmooth));
    list.Add(KeyFrame::Create(1000, PropertyValue(100.0f), KeyFrame::TemporalSmooth));
    // Copies taken before the drag: a frame inserted between two smooth ones may reshape the curve
    // on their facing sides, and undo has to bring exactly these points back.
    const Vector2 firstOutBefore = list.AtIndex(0)->TemporalOutgoingControlPoint();
    const Vector2 lastInBefore = list.AtIndex(1)->TemporalIncomingControlPoint();

    for (int step = 1; step <= 20; ++step)
        Step("opacity", 400, PropertyValue(static_cast<float>(10 * step)));
    ASSERT_EQ(Stack().count(), 1);
    // Twenty steps at 400 ms leave the two old frames and one new one. The first step inserts it
    // and the later ones change its value, 10 up to 200.
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(boost::get<float>(list.At(400)->Value()), 200.0f);
    const auto* command = static_cast<const MergePropertyCmd*>(Stack().command(0));
    ASSERT_EQ(command->InsertedKeyFrames().size(), 1u);
    // Compares pointers: the command records the very frame that sits in the list.
    EXPECT_EQ(command->InsertedKeyFrames().front(), list.At(400));

    Stack().undo();
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.AtIndex(0)->TemporalOutgoingControlPoint(), firstOutBefore);
    EXPECT_EQ(list.AtIndex(1)->TemporalIncomingControlPoint(), lastInBefore);
    Stack().redo();
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(boost::get<float>(list.At(400)->Value()), 200.0f);
}

TEST_F(PropertyCommands, ReleasingTheMouseStartsANewEntry)
{
    Step("opacity", 400, PropertyValue(90.0f));
    Step("opacity", 400, PropertyValue(80.0f));
    ReleaseMouse();
    Step("opacity", 400, PropertyValue(70.0f));
    Step("opacity", 400, PropertyValue(60.0f));
    // The release splits the steps into 90, 80 and 70, 60. The first undo therefore lands on 80,
    // the last value of the first gesture, and the second on 100.
    ASSERT_EQ(Stack().count(), 2);
    Stack().undo();
    EXPECT_EQ(Opacity(), 80.0f);
    Stack().undo();
    EXPECT_EQ(Opacity(), 100.0f);
}

TEST_F(PropertyCommands, StepsInsideATransactionRunAtOnceAndNeverMerge)
{
    {
        // The transaction becomes a single stack entry when the scope closes, so the count is
        // checked after the brace.
        CommandTransaction transaction(model, QStringLiteral("Nudge"));
        Step("opacity", 400, PropertyValue(90.0f));
        Step("opacity", 400, PropertyValue(80.0f));
        // The value is already 80 while the transaction is open, so its commands take effect when
        // pushed and not when it closes.
        EXPECT_EQ(Opacity(), 80.0f);
    }
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Nudge"));
    EXPECT_EQ(Stack().command(0)->childCount(), 2);
    // A later step outside cannot fold into the transaction.
    Step("opacity", 400, PropertyValue(70.0f));
    EXPECT_EQ(Stack().count(), 2);
    Stack().undo();
    Stack().undo();
    EXPECT_EQ(Opacity(), 100.0f);
}

TEST_F(PropertyCommands, TwoPropertiesDraggedTogetherAreTwoRecordsOfOneEntry)
{
    // The steps alternate between the two keys, so a merge that looked just at the most recent
    // property would fold nothing.
    for (int step = 1; step <= 3; ++step) {
        Step("opacity", 400, PropertyValue(100.0f - step));
        Step("rotationZ", 400, PropertyValue(static_cast<float>(step)));
    }
    ASSERT_EQ(Stack().count(), 1);
    // One record for each property, each keeping its own value from before the drag; the single
    // undo restores both.
    EXPECT_EQ(static_cast<const MergePropertyCmd*>(Stack().command(0))->RecordCount(), 2u);
    Stack().undo();
    EXPECT_EQ(boost::get<float>(Layer().StaticValue("rotationZ")), 0.0f);
    EXPECT_EQ(Opacity(), 100.0f);
}

TEST_F(PropertyCommands, ForcedKeyFrameUsesTheGivenTypeAndFallsBackToStaticWhenNotAnimatable)
{
    Push(new InsertAndMergePropertyCmd(model, TypeAssetLayer, LayerObject(), "opacity", QString(), 200,
                                       PropertyValue(40.0f), KeyFrame::TemporalConstant));
    ASSERT_EQ(Layer().KeyFrames("opacity").Count(), 1);
    EXPECT_EQ(Layer().KeyFrames("opacity").At(200)->TemporalType(), KeyFrame::TemporalConstant);
    // Ends the gesture, so that the next command is not taken as a further step of this one.
    ReleaseMouse();

    // A linked flag cannot carry key frames, so the command sets the static value and the given
    // time and type have no effect.
    Push(new InsertAndMergePropertyCmd(model, TypeAssetLayer, LayerObject(), "scaleLinked", QString(), 200,
                                       PropertyValue(false), KeyFrame::TemporalConstant));
    EXPECT_TRUE(Layer().IsStatic("scaleLinked"));
    EXPECT_FALSE(boost::get<bool>(Layer().StaticValue("scaleLinked")));
}

TEST_F(PropertyCommands, MessagesOfAKeyFrameStepComeInsertFirstThenValueThenNeighbours)
{
    KeyFrameList& list = Layer().KeyFrames("rotationZ");
    list.Add(KeyFrame::Create(0, PropertyValue(0.0f), KeyFrame::TemporalSmooth));
    list.Add(KeyFrame::Create(1000, PropertyValue(90.0f), KeyFrame::TemporalSmooth));
    log.Take();
    Push(new MergePropertyCmd(model, TypeAssetLayer, LayerObject(), "rotationZ", QString(), 400, PropertyValue(80.0f)));
    const Lines lines = log.Take();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "InsertKey 1500 rotationZ");
    // After the insertion the log has to consist of pairs: KeyField at odd indices, Field at the
    // even index that follows. rfind with position 0 tests for a prefix, and "400" matches the
    // field numbers 4000 to 4009.
    for (std::size_t i = 1; i < lines.size(); i += 2) {
        EXPECT_EQ(lines[i].rfind("KeyField 1500 rotationZ 400", 0), 0u) << lines[i];
        // Stops the test if the last pair is incomplete, before the index below runs past the end.
        ASSERT_LT(i + 1, lines.size());
        EXPECT_EQ(lines[i + 1].rfind("Field 2300 400", 0), 0u) << lines[i + 1];
    }
}

TEST_F(PropertyCommands, HeldArrowKeyStepsStayOneEntryUntilTheKeyIsReleased)
{
    for (int step = 1; step <= 5; ++step) {
        Step("opacity", 400, PropertyValue(100.0f - step));
        // The final `true` marks the release as an auto-repeat, which a held key produces between
        // its steps. Neither it nor the release of a key that is not an arrow may end the gesture.
        QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(&widget, &repeat);
        QTest::keyRelease(&widget, Qt::Key_A);
    }
    EXPECT_EQ(Stack().count(), 1);
    // A real release of the arrow key ends the gesture, so the step after it opens a second entry.
    QTest::keyRelease(&widget, Qt::Key_Down);
    Step("opacity", 400, PropertyValue(50.0f));
    EXPECT_EQ(Stack().count(), 2);
}

TEST_F(PropertyCommands, TheMergeSwitchDecidesWhetherGestureStepsFold)
{
    CommandProcessor& processor = document->CommandProcessor();
    EXPECT_TRUE(processor.MergeEnabled());
    struct Case {
        bool merging;
        int id;
        int entries;
    };
    // With merging off the command reports the id -1, which QUndoStack does not merge, so three
    // steps stay three entries. The first and last rows use the same setting, so MergeId has to
    // equal 7.
    for (const Case& each : {Case{true, MergePropertyCmd::MergeId, 1}, Case{false, -1, 3}, Case{true, 7, 1}}) {
        SCOPED_TRACE(each.merging);
        processor.SetMergeEnabled(each.merging);
        // Clearing drops the entries without undoing them, so opacity keeps the 47 of the round
        // before. The steps write absolute values, so each round still ends at 50 - 3 = 47.
        Stack().clear();
        for (int step = 1; step <= 3; ++step)
            Step("opacity", 400, PropertyValue(50.0f - step));
        EXPECT_EQ(Stack().count(), each.entries);
        EXPECT_EQ(Stack().command(0)->id(), each.id);
        EXPECT_EQ(Opacity(), 47.0f);
        ReleaseMouse();
    }
}
