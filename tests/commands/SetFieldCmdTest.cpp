// The field command over every writable row of the field tables, and the light-type rule.

#include "common/FieldTableRows.h"

#include "CommandFixture.h"

#include "commands/SetFieldCmd.h"

using zdtest::CommandFixture;

namespace {

using Lines = std::vector<std::string>;

// Checks SetFieldCmd from three sides: a generic pass over the field table, the choice of the
// value that undo writes, and the rule that ties a light's type to its auto-orientation. The
// generic pass builds a command for a row, pushes it, and compares the field, the step's text and
// the logged messages after redo and undo. The light rows expect the orientation change as a child
// command, decided during construction, so the light must be in its starting state before the
// command is built. The remaining tests cover input that must throw without leaving a step.
class SetFieldCmdRows : public CommandFixture, public ::testing::WithParamInterface<FieldRow> { };

// Kind and field together tell the rows apart: kind 2400 with field 7001 gives Kind2400Field7001.
// Test names must not repeat within a suite.
std::string FieldRowName(const ::testing::TestParamInfo<FieldRow>& info)
{
    return "Kind" + std::to_string(info.param.kind) + "Field" + std::to_string(info.param.field);
}

std::vector<FieldRow> WritableRows()
{
    std::vector<FieldRow> rows = Rows();
    // A null text marks a row to leave out. The test also turns the text into a QString to compare
    // it with the step's name.
    rows.erase(std::remove_if(rows.begin(), rows.end(), [](const FieldRow& row) { return row.text == nullptr; }),
               rows.end());
    return rows;
}

} // namespace

TEST_P(SetFieldCmdRows, BuildsRedoesReadsBackAndUndoes)
{
    const FieldRow& row = GetParam();
    const boost::any object = row.make();
    // Read before the command exists, since undo is checked against this value.
    const boost::any before = DataUtilities::GetField(row.kind, object, row.field);
    const std::string message = "Field " + std::to_string(row.kind) + " " + std::to_string(row.field);
    // A tracker's type also shows or hides its second tracking point.
    const Lines expected = row.kind == 2400 && row.field == 7001 ? Lines{message, "Field 2401 8000"} : Lines{message};

    auto* command = new SetFieldCmd(model, row.kind, object, row.field, row.value, boost::any(), nullptr);
    // Until it is pushed the command has a generic text. The row's own text is expected on the
    // stack afterwards.
    EXPECT_EQ(command->text(), QStringLiteral("SetData"));
    EXPECT_EQ(command->ObjectID(), DataUtilities::ObjectID(row.kind, object));
    // The undo stack owns the command from here on, so the checks below go through Stack() and no
    // longer use the pointer.
    Push(command);
    EXPECT_EQ(Stack().text(0), QString::fromLatin1(row.text));
    EXPECT_TRUE(row.equal(DataUtilities::GetField(row.kind, object, row.field), row.value));
    // Take also empties the log, so the same expectation after undo sees just the messages of the
    // undo.
    EXPECT_EQ(log.Take(), expected);

    Stack().undo();
    EXPECT_TRUE(row.equal(DataUtilities::GetField(row.kind, object, row.field), before));
    EXPECT_EQ(log.Take(), expected);
    Stack().redo();
    EXPECT_TRUE(row.equal(DataUtilities::GetField(row.kind, object, row.field), row.value));
    EXPECT_EQ(Stack().text(0), QString::fromLatin1(row.text));
}

INSTANTIATE_TEST_SUITE_P(AllWritableRows, SetFieldCmdRows, ::testing::ValuesIn(WritableRows()), FieldRowName);

namespace {

class SetFieldCmdTest : public CommandFixture {
protected:
    // The field code casts to an exact type, so the light is wrapped as a base layer pointer and
    // not as its own class.
    boost::any LightObject() const { return std::shared_ptr<AbstractLayer>(light); }
    void SetOrientation(AutoOrient orientation) { light->SetAutoOrientation(orientation); }
};

} // namespace

TEST_F(SetFieldCmdTest, GivenOldValueIsWhatUndoWrites)
{
    const boost::any object = LayerObject();
    // The layer is not called "Earlier" at this point. Undo writes that name because it was passed
    // as the old value.
    Push(new SetFieldCmd(model, TypeAssetLayer, object, 3000, std::wstring(L"Renamed"), std::wstring(L"Earlier"),
                         nullptr));
    Stack().undo();
    EXPECT_EQ(layer->Name(), L"Earlier");

    // Without one, the value at construction, whatever happened before the undo.
    auto* command =
        new SetFieldCmd(model, TypeAssetLayer, object, 3000, std::wstring(L"Second"), boost::any(), nullptr);
    // The command was built while the name was "Earlier" and took that as its old value. This
    // direct change is therefore lost on undo.
    layer->SetName(L"Changed meanwhile");
    Push(command);
    Stack().undo();
    EXPECT_EQ(layer->Name(), L"Earlier");
}

TEST_F(SetFieldCmdTest, UnknownFieldsAndWrongObjectsFailToBuild)
{
    EXPECT_THROW(SetFieldCmd(model, TypeAssetLayer, LayerObject(), 99999, 1, boost::any(), nullptr),
                 std::invalid_argument);
    EXPECT_THROW(SetFieldCmd(model, TypeAssetLayer, boost::any(mask), 3000, std::wstring(L"x"), boost::any(), nullptr),
                 boost::bad_any_cast);
    // Passing an old value does not get round the type check: a mask given as a light still
    // throws.
    EXPECT_THROW(SetFieldCmd(model, TypeLightLayer, boost::any(mask), 3301, LightLayer::LightType(LightType_Ambient),
                             std::wstring(L"x"), nullptr),
                 boost::bad_any_cast);
    EXPECT_EQ(Stack().count(), 0);
}

// One case of the light rule. The orientation goes from before to after on redo and back on undo,
// and addsChild says whether that takes a child command.
struct LightRow {
    const char* name;
    LightType type;
    AutoOrient before;
    bool addsChild;
    AutoOrient after;
};

class LightTypeRule : public SetFieldCmdTest, public ::testing::WithParamInterface<LightRow> { };

TEST_P(LightTypeRule, ChangesAutoOrientationInTheSameStep)
{
    const LightRow& row = GetParam();
    // Has to precede the construction below, where the command decides whether it needs the child.
    SetOrientation(row.before);
    const LightType oldType = light->LightSourceType();
    auto* command = new SetFieldCmd(model, TypeLightLayer, LightObject(), 3301, LightLayer::LightType(row.type),
                                    boost::any(), nullptr);
    EXPECT_EQ(command->childCount(), row.addsChild ? 1 : 0);
    Push(command);
    // The child is part of its parent, so a single undo reverts both the type and the orientation.
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Set Light Layer Type"));
    EXPECT_EQ(light->LightSourceType(), row.type);
    EXPECT_EQ(light->AutoOrientation(), row.after);
    // On redo the orientation, field 3011, is announced before the type, field 3301. Undo runs the
    // other way round.
    const Lines both = row.addsChild ? Lines{"Field 1503 3011", "Field 1503 3301"} : Lines{"Field 1503 3301"};
    EXPECT_EQ(log.Take(), both);

    Stack().undo();
    EXPECT_EQ(light->LightSourceType(), oldType);
    EXPECT_EQ(light->AutoOrientation(), row.before);
    const Lines back = row.addsChild ? Lines{"Field 1503 3301", "Field 1503 3011"} : Lines{"Field 1503 3301"};
    EXPECT_EQ(log.Take(), back);
}

INSTANTIATE_TEST_SUITE_P(Rows, LightTypeRule,
                         ::testing::Values(LightRow{"AmbientClearsTargetOrientation", LightType_Ambient,
                                                    AutoOrient_TowardsTargetPosition, true, AutoOrient_None},
                                           LightRow{"PointClearsLayerOrientation", LightType_Point,
                                                    AutoOrient_TowardsLayer, true, AutoOrient_None},
                                           LightRow{"PointWithoutOrientation", LightType_Point, AutoOrient_None, false,
                                                    AutoOrient_None},
                                           LightRow{"DirectionalGetsTargetOrientation", LightType_Directional,
                                                    AutoOrient_None, true, AutoOrient_TowardsTargetPosition},
                                           LightRow{"DirectionalKeepsLayerOrientation", LightType_Directional,
                                                    AutoOrient_TowardsLayer, false, AutoOrient_TowardsLayer},
                                           LightRow{"SpotNeverChangesIt", LightType_Spot, AutoOrient_AlongMotionPath,
                                                    false, AutoOrient_AlongMotionPath}),
                         [](const ::testing::TestParamInfo<LightRow>& info) { return std::string(info.param.name); });

TEST_F(SetFieldCmdTest, AValueOfTheWrongTypeChangesNothingAndLeavesNoStep)
{
    const boost::any object = LayerObject();
    // boost::any accepts the int without complaint, so the mismatch with the wide string shows up
    // as a failed cast. The macro spans both construction and push, so either may throw.
    EXPECT_THROW(Push(new SetFieldCmd(model, TypeAssetLayer, object, 3000, 42, boost::any(), nullptr)),
                 boost::bad_any_cast);
    // The failed command must leave no trace: the name, the stack and the log are as before.
    EXPECT_EQ(layer->Name(), L"Layer");
    EXPECT_EQ(Stack().count(), 0);
    EXPECT_TRUE(log.Take().empty());
}
