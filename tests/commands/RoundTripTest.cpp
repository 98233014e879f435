// For every kind of command: redo, undo and redo again leave the same serialised layers, and
// undo leaves them as they were before the command.

#include "CommandFixture.h"

#include "commands/InsertKeyFrameCmd.h"
#include "commands/MergeKeyFrameMovesCmd.h"
#include "commands/MergePropertyCmd.h"
#include "commands/MoveKeyFrameCmd.h"
#include "commands/RemoveAllKeyFramesCmd.h"
#include "commands/RemoveKeyFrameCmd.h"
#include "commands/ResetPropertiesCmd.h"
#include "commands/ResetPropertyValueCmd.h"
#include "commands/SetFieldCmd.h"
#include "commands/SetKeyFrameDataCmd.h"
#include "commands/SetPropertyCmd.h"
#include "commands/SetStaticPropertyValueCmd.h"
#include "common/PropertyReference.h"

#include <functional>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

using Point3 = qvtl::matl::QvPoint<3, float>;

// Runs one shared undo and redo check over a table of commands. A row pairs a name with a function
// that pushes one or more commands through the fixture, and the test body compares the layers' XML
// from before the push, after it, and at both ends of the undo stack. SetUp first gives the layer
// key frames and an opacity, and the light an orientation, so the rows have state to change. The
// class is declared ahead because a row's function takes the fixture, while the fixture is
// parameterised by the row.
class RoundTrip;

struct CommandRow {
    // Becomes the last part of the test's name, so it must be unique among the rows and made of
    // letters and digits.
    const char* name;
    std::function<void(RoundTrip&)> push;
};

// The using-declarations make these fixture members public here, because the rows' lambdas are not
// members of the class and reach them through a reference.
class RoundTrip : public zdtest::CommandFixture, public ::testing::WithParamInterface<CommandRow> {
public:
    using CommandFixture::Layer;
    using CommandFixture::layer;
    using CommandFixture::light;
    using CommandFixture::mask;
    using CommandFixture::model;
    using CommandFixture::Push;

    boost::any Object() const { return LayerObject(); }
    boost::any MaskObject() const { return mask; }
    /// The layer's key frame of "rotationZ" at 1000 ms (of three at 0, 1000 and 2000).
    KeyFramePtr Middle() { return Layer().KeyFrames("rotationZ").At(1000); }

    void SetUp() override
    {
        // The base goes first: the project, layer, light and model used below are the fixture's.
        CommandFixture::SetUp();
        const PropertyReference rotation(project, TypeAssetLayer, LayerObject(), "rotationZ");
        // The values are time / 20, so the three frames hold 0, 50 and 100 and no two look alike
        // in the XML.
        for (int time : {0, 1000, 2000})
            rotation.InsertKeyFrame(KeyFrame::Create(time, PropertyValue(time / 20.0f), KeyFrame::TemporalSmooth),
                                    *model);
        // Gives the SetFieldWithLightRule row an orientation to clear: turning the light into an
        // ambient one then changes two fields, and undo has to bring both back.
        light->SetAutoOrientation(AutoOrient_TowardsTargetPosition);
        // Differs from the 10 and 5 that the opacity rows write, so their change shows in the XML.
        Layer().SetStaticValue("opacity", PropertyValue(70.0f));
    }
};

} // namespace

TEST_P(RoundTrip, RedoUndoRedoLeavesIdenticalObjects)
{
    const QString before = LayerXml();
    GetParam().push(*this);
    // At least one rather than exactly one, because some rows push several commands and the check
    // does not depend on how many steps they end up as.
    ASSERT_GE(Stack().count(), 1);
    const QString after = LayerXml();
    // Without this, a command that does nothing would pass the equality checks below.
    EXPECT_NE(after, before) << "the command changed nothing";
    // Goes down to the bottom of the stack, so a row with several steps is undone whole before the
    // comparison.
    while (Stack().canUndo())
        Stack().undo();
    EXPECT_EQ(LayerXml(), before);
    while (Stack().canRedo())
        Stack().redo();
    EXPECT_EQ(LayerXml(), after);
    // This second undo starts from what redo produced, so it catches a redo that disturbs the old
    // values the command keeps.
    while (Stack().canUndo())
        Stack().undo();
    EXPECT_EQ(LayerXml(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, RoundTrip,
    ::testing::Values(
        CommandRow{"SetProperty",
                   [](RoundTrip& t) {
                       t.Push(new SetPropertyCmd(t.model, TypeAssetLayer, t.Object(), "opacity", QString(),
                                                 PropertyValue(10.0f), nullptr, false));
                   }},
        CommandRow{"MergedDragOnKeyFrames",
                   [](RoundTrip& t) {
                       // Values 0 to 4 at the same 500 ms, between the frames at 0 and 1000. The
                       // last push leaves 4.
                       for (int step = 0; step < 5; ++step)
                           t.Push(new MergePropertyCmd(t.model, TypeAssetLayer, t.Object(), "rotationZ", QString(), 500,
                                                       PropertyValue(float(step))));
                   }},
        CommandRow{"ForcedKeyFrame",
                   [](RoundTrip& t) {
                       t.Push(new InsertAndMergePropertyCmd(t.model, TypeAssetLayer, t.Object(), "position", QString(),
                                                            300, PropertyValue(Point3{1, 2, 3}),
                                                            KeyFrame::TemporalConstant));
                   }},
        CommandRow{"InsertMaskShapeKeyFrame",
                   [](RoundTrip& t) {
                       // Reuses the mask's current static shape as the frame's value, so the value
                       // has the type the property already holds.
                       t.Push(new InsertKeyFrameCmd(
                           t.model, TypeMask, t.MaskObject(), "motionPath",
                           KeyFrame::Create(400, t.mask->Properties()->StaticValue("motionPath"), 1), nullptr, true));
                   }},
        CommandRow{"RemoveKeyFrame",
                   [](RoundTrip& t) {
                       t.Push(new RemoveKeyFrameCmd(t.model, TypeAssetLayer, t.Object(), "rotationZ", t.Middle(),
                                                    nullptr, true));
                   }},
        CommandRow{"MoveKeyFrame",
                   [](RoundTrip& t) {
                       // The frame is named by its ID. Going from 1000 to 1500 keeps it between
                       // its neighbours at 0 and 2000.
                       t.Push(new MoveKeyFrameCmd(t.model, nullptr, TypeAssetLayer, t.Object(), "rotationZ",
                                                  t.Middle()->ID(), 1500, 1000));
                   }},
        CommandRow{"SetKeyFrameData",
                   [](RoundTrip& t) {
                       // The last argument is what the frame holds now, the 50 from SetUp.
                       t.Push(new SetKeyFrameDataCmd(t.model, nullptr, TypeAssetLayer, t.Object(), "rotationZ",
                                                     t.Middle()->ID(), 4001, PropertyValue(99.0f),
                                                     t.Middle()->Value()));
                   }},
        CommandRow{"RemoveAllKeyFrames",
                   [](RoundTrip& t) {
                       // The command starts empty and Build fills it, so Build has to come before
                       // Push, which runs it. Of the three frames, just the one at 1000 lies
                       // between 1 and 1600.
                       auto* command = new RemoveAllKeyFramesCmd(t.model, nullptr);
                       RemoveAllKeyFramesCmd::Build(command, TypeAssetLayer, t.Object(), "rotationZ", 1, 1600);
                       t.Push(command);
                   }},
        CommandRow{"SetFieldWithLightRule",
                   [](RoundTrip& t) {
                       // boost::any gives back exactly the type put in, hence the conversion to
                       // the base layer pointer and the explicit LightType.
                       t.Push(new SetFieldCmd(t.model, TypeLightLayer, std::shared_ptr<AbstractLayer>(t.light), 3301,
                                              LightLayer::LightType(LightType_Ambient), boost::any(), nullptr));
                   }},
        CommandRow{"ResetProperties",
                   [](RoundTrip& t) {
                       // Covers a property with key frames and one with a static value in a single
                       // command.
                       t.Push(new ResetPropertiesCmd(t.model, {{t.layer->ID(), {"rotationZ", "opacity"}}}, std::nullopt,
                                                     nullptr));
                   }},
        CommandRow{"ResetPropertyValue",
                   [](RoundTrip& t) {
                       t.Push(new ResetPropertyValueCmd(t.model, std::weak_ptr<AbstractLayer>(t.layer), "rotationZ"));
                   }},
        CommandRow{"SetStaticPropertyValue",
                   [](RoundTrip& t) {
                       t.Push(new SetStaticPropertyValueCmd(t.model, std::weak_ptr<AbstractLayer>(t.layer), "opacity",
                                                            PropertyValue(5.0f)));
                   }},
        CommandRow{"MergedKeyFrameMoves",
                   [](RoundTrip& t) {
                       // The frame is looked up again for each push. It stays at index 1
                       // throughout, since 1100, 1200 and 1300 all lie between the neighbours at 0
                       // and 2000.
                       for (int time : {1100, 1200, 1300})
                           t.Push(new kesp::ui::common::MergeKeyFrameMovesCmd(
                               t.model, TypeAssetLayer, t.Object(), "rotationZ",
                               t.Layer().KeyFrames("rotationZ").AtIndex(1), time, PropertyValue(1.0f), {}));
                   }}),
    [](const ::testing::TestParamInfo<CommandRow>& info) { return std::string(info.param.name); });
