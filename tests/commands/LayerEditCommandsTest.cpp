// Camera layer, text box and editing-sequence settings commands.

#include "StructureFixture.h"

#include "commands/LayerEditCommands.h"
#include "commands/ResizeObjectCmd.h"
#include "commands/SetFieldCmd.h"
#include "common/AssetInfo.h"
#include "common/CommandTransaction.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/text/TextBox.h"

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

/// Each child as "field" for a field change, "resize a..b" for a clip resize.
std::vector<std::string> Children(const QUndoCommand& command)
{
    std::vector<std::string> children;
    // Fields appear by number and in child order, so comparing the result checks both which
    // changes were made and their sequence. A child of another kind becomes "?" instead of being
    // skipped, so an unexpected step still makes a comparison fail.
    for (int i = 0; i < command.childCount(); ++i) {
        if (const auto* field = dynamic_cast<const SetFieldCmd*>(command.child(i)))
            children.push_back(std::to_string(field->Field()));
        else if (dynamic_cast<const ResizeObjectCmd*>(command.child(i)))
            children.push_back("resize");
        else
            children.push_back("?");
    }
    return children;
}

// The cast to SetFieldCmd is unchecked, so confirm with Children() first that the child at this
// index is a field change. Value must be the exact stored type: boost::any_cast does not convert,
// and asking for an int where a float is held throws.
template <class Value>
Value NewValue(const QUndoCommand& command, int index)
{
    return boost::any_cast<Value>(static_cast<const SetFieldCmd*>(command.child(index))->NewValue());
}

using LayerEditCommands = zdtest::StructureFixture;

TEST_F(LayerEditCommands, CameraFieldsOnePerDifference)
{
    // These values match the rows below, so each row differs from the camera only in what its
    // label names.
    camera->SetNearClip(0.1f);
    camera->SetFarClip(1000.f);
    struct Row {
        const char* what;
        CameraLayerInfo info;
        std::vector<std::string> children;
    };
    // Clip distances are compared with a tolerance, names exactly. 0.1000001 is about one
    // millionth away from 0.1 and gives no child, while "camera" against "Camera" does.
    const std::vector<Row> rows = {
        {"same", {L"Camera", 0.1f, 1000.f}, {}},
        {"near within fuzz", {L"Camera", 0.1000001f, 1000.f}, {}},
        {"case of the name", {L"camera", 0.1f, 1000.f}, {"3000"}},
        {"all", {L"Lens", 0.2f, 500.f}, {"3000", "3202", "3203"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The command is built but never pushed, so the camera stays unchanged and every row is
        // compared with the same starting state.
        EditCameraLayerCmd command(model, camera, row.info);
        EXPECT_EQ(command.text(), QStringLiteral("Edit Camera Layer"));
        EXPECT_EQ(Children(command), row.children);
    }
    // The tolerance is relative, so it shrinks to nothing at zero: 0.00001 is a tiny distance but
    // still counts as a change from 0.
    camera->SetNearClip(0.f);
    EXPECT_EQ(Children(EditCameraLayerCmd(model, camera, {L"Camera", 0.00001f, 1000.f})),
              std::vector<std::string>{"3202"});

    const QString before = ProjectXml();
    Push(new EditCameraLayerCmd(model, camera, {L"Lens", 0.5f, 10.f}));
    EXPECT_EQ(camera->Name(), L"Lens");
    EXPECT_EQ(camera->FarClip(), 10.f);
    const QString after = ProjectXml();
    Stack().undo();
    EXPECT_EQ(ProjectXml(), before);
    Stack().redo();
    EXPECT_EQ(ProjectXml(), after);

    // A light is not a camera layer, so the constructor itself must throw. The open transaction
    // shows the refusal happening in the middle of an edit.
    CommandTransaction transaction(model, QStringLiteral("Edit"));
    EXPECT_THROW(new EditCameraLayerCmd(model, light, {}), std::invalid_argument);
}

TEST_F(LayerEditCommands, ATextBoxKeepsItsLeftAndTopEdges)
{
    const auto box = TextBox::Create();
    // The box spans -50..150 by -100..100, so it is 200 by 200 and off-centre horizontally. With
    // unequal left and right distances, a resize about the centre would give other numbers than
    // one that holds an edge.
    box->SetMinX(-50.f);
    box->SetMaxX(150.f);
    box->SetMinY(-100.f);
    box->SetMaxY(100.f);
    EXPECT_TRUE(Children(EditTextLayerCmd(model, box, {200.f, 200.f})).empty());
    EditTextLayerCmd wider(model, box, {300.f, 200.f});
    EXPECT_EQ(wider.text(), QStringLiteral("Edit Text Box"));
    ASSERT_EQ(Children(wider), std::vector<std::string>{"3402"});
    // The left edge stays at -50, so a width of 300 puts the right edge at -50 + 300 = 250.
    EXPECT_EQ(NewValue<float>(wider, 0), 250.f);
    EditTextLayerCmd lower(model, box, {200.f, 50.f});
    ASSERT_EQ(Children(lower), std::vector<std::string>{"3403"});
    // The top edge is the larger y, 100, and it is the one that stays. A height of 50 therefore
    // moves the lower edge to 100 - 50 = 50. Measuring from the lower edge would have given -50.
    EXPECT_EQ(NewValue<float>(lower, 0), 50.f);
}

/// A sequence of 300 frames at 30 per second: on V1 a plane clip 30..60 that shows its asset from
/// frame 12 and a text clip 60..90 sharing a transition.
class SequenceSettings : public zdtest::StructureFixture {
protected:
    void SetUp() override
    {
        StructureFixture::SetUp();
        sequence = project->Sequence();
        sequence->Settings().SetFrameRate(30.0);
        sequence->Settings().SetFrameCount(300);
        // The out point equals the frame count and the current frame is the last one, so retiming
        // is tested at the very end of the sequence. The in point of 7 does not divide evenly at
        // the rates used below, which exposes the rounding.
        sequence->SetInPoint(7);
        sequence->SetOutPoint(300);
        sequence->SetCurrentFrame(299);
        // Empties the sequence of tracks first, so the children listed by the tests come only from
        // the two clips and the transition added below. The front track is fetched anew on each
        // pass because the removal changes the list.
        while (!sequence->VideoTracks().empty())
            sequence->RemoveTrack(sequence->VideoTracks().front()->ID());
        while (!sequence->AudioTracks().empty())
            sequence->RemoveTrack(sequence->AudioTracks().front()->ID());
        track = VideoTrack::Create(L"V1");
        sequence->InsertVideoTrack(0, track);
        picture = AssetVisualObject::Create(solid);
        picture->SetFrames(30, 60);
        picture->AssetInstance()->SetInstanceStart(12);
        track->InsertObject(picture);
        solid->Instances().Append(picture->AssetInstance());
        words = TextVisualObject::Create();
        words->SetFrames(60, 90);
        track->InsertObject(words);
        // Length 10 with a relative start of -5. Neither scales to a whole number at 25 frames per
        // second, so both show how they are rounded.
        shared = Transition::Create(qvtl::QvID(), Transition::VideoTransition, 10, -5);
        track->AddTransition(shared, picture, words);
    }
    // Works on a copy, so the sequence keeps its rate. The frame count in the copy stays the old
    // one too; a new length has to come from the command.
    AudioVideoSettings With(double rate) const
    {
        AudioVideoSettings settings = sequence->Settings();
        settings.SetFrameRate(rate);
        return settings;
    }

    std::shared_ptr<EditorSequence> sequence;
    std::shared_ptr<VideoTrack> track;
    std::shared_ptr<AbstractSequenceObject> picture, words;
    std::shared_ptr<Transition> shared;
};

TEST_F(SequenceSettings, SameSettingsMakeNoChildren)
{
    // Passing the sequence's own settings back must be recognised as no change at all, including
    // for clips and transitions.
    EditSequenceCmd command(model, sequence->Settings());
    EXPECT_EQ(command.text(), QStringLiteral("Edit Editor Settings"));
    EXPECT_TRUE(Children(command).empty());
}

TEST_F(SequenceSettings, ThirtyToTwentyFiveRetimesEverythingOnce)
{
    // The text clip follows the picture clip; each step refreshes that pick as the clip's own
    // (it picks something) and as a pick of the picture clip.
    const auto follower = MakeEffect(EffectInstance::BehaviorEffect, {"target"});
    Pick(follower, "target", picture->ID());
    words->BehaviorDazezov().PushBack(follower);
    std::vector<int> reasons;
    follower->SetLayerPickerRefreshHandler(
        [&](const EffectInstance&, const std::string&, int reason) { reasons.push_back(reason); });
    // Every frame number scales by 25/30. Length 300 becomes 250, the in point 7 gives 5.83 and is
    // cut to 5, the current frame 299 gives 249.17 and becomes 249, and the clip 30..60 becomes
    // 25..50. The asset start 12 becomes 10, and the transition's 10 and -5 become 8 and -4.
    auto* command = new EditSequenceCmd(model, With(25.0));
    // Length, in, out, current, rate, two clips (resize and the asset clip's start), the shared
    // transition once.
    // ("?": the steps that refresh the references to the clips after undo and after redo.)
    EXPECT_EQ(Children(*command),
              (std::vector<std::string>{"1205", "1201", "1202", "1203", "1204", "?", "resize", "2253", "resize", "2301",
                                        "2300", "?"}));
    const QString before = ProjectXml();
    Push(command);
    EXPECT_EQ(sequence->Settings().FrameCount(), 250);
    EXPECT_EQ(sequence->InPoint(), 5);
    EXPECT_EQ(sequence->OutPoint(), 250);
    EXPECT_EQ(sequence->CurrentFrame(), 249);
    EXPECT_EQ(picture->StartFrame(), 25);
    EXPECT_EQ(picture->EndFrame(), 50);
    EXPECT_EQ(picture->AssetInstance()->InstanceStart(), 10);
    EXPECT_EQ(shared->Length(), 8);
    EXPECT_EQ(shared->RelativeStartFrame(), -4);
    // Pushing the command runs it once, which gives two refreshes, both with reason 2. The undo
    // below adds two more, hence the size of 4.
    EXPECT_EQ(reasons, (std::vector<int>{2, 2}));
    const QString after = ProjectXml();
    Stack().undo();
    EXPECT_EQ(reasons.size(), 4u);
    EXPECT_EQ(ProjectXml(), before);
    Stack().redo();
    EXPECT_EQ(ProjectXml(), after);
}

TEST_F(SequenceSettings, ARateThatKeepsTheLengthKeepsThePoints)
{
    // At 29.97 the length is 300 x 0.999 = 299.7, which rounds back to 300. The points are then
    // left alone, even though the in point 7 would scale to 6.993 and be cut to 6. Clips and the
    // transition are still retimed.
    EditSequenceCmd command(model, With(29.97));
    EXPECT_EQ(Children(command),
              (std::vector<std::string>{"1204", "?", "resize", "2253", "resize", "2301", "2300", "?"}));

    // A longer sequence: the in point truncates, the out point goes to the nearest frame.
    sequence->Settings().SetFrameCount(3000);
    sequence->SetInPoint(7);
    sequence->SetOutPoint(7);
    sequence->SetCurrentFrame(0);
    // 3000 frames become 2997, so this time the points are scaled. Both start at 7 and scale to
    // 6.993, but the in point is cut to 6 while the out point rounds to 7 and needs no child. The
    // current frame 0 stays 0.
    EditSequenceCmd longer(model, With(29.97));
    ASSERT_EQ(Children(longer).at(1), "1201");
    EXPECT_EQ(NewValue<int>(longer, 1), 6);
    EXPECT_EQ(Children(longer).at(2), "1204"); // the out point stays 7
}

TEST_F(SequenceSettings, OnlyTheCustomAspectGivesOneChild)
{
    AudioVideoSettings settings = sequence->Settings();
    // Adding to the present value guarantees a difference whatever the default is. The rate is
    // unchanged, so nothing gets retimed.
    settings.SetCustomPixelAspectRatio(settings.CustomPixelAspectRatioValue() + 0.25);
    EXPECT_EQ(Children(EditSequenceCmd(model, settings)), std::vector<std::string>{"1217"});
}

// A recorded size matches a box within a relative 1e-5 in each dimension, so 0 matches only 0.
TEST(SizeNearlyEqualTest, EachSideWithinARelativeHundredThousandth)
{
    // For 100, a width of 100.0001 is off by one part in a million and matches, while 100.01 is
    // off by one in ten thousand and does not. The row with -50 shows that the sign does not
    // matter: 0.0004 is 8 millionths of 50.
    const struct {
        float recordedWidth, recordedHeight, boxWidth, boxHeight;
        bool equal;
    } rows[] = {
        {100.0f, 40.0f, 100.0001f, 40.0f, true}, {100.0f, 40.0f, 100.01f, 40.0f, false},
        {100.0f, 40.0f, 100.0f, 40.01f, false},  {0.0f, 40.0f, 0.00001f, 40.0f, false},
        {0.0f, 0.0f, 0.0f, 0.0f, true},          {-50.0f, 40.0f, -50.0004f, 40.0f, true},
    };
    for (const auto& row : rows) {
        const auto box = TextBox::Create();
        // With both minimum edges at 0, the maximum edges equal the width and height under test. A
        // negative width simply puts the right edge left of the minimum.
        box->SetMinX(0.0f);
        box->SetMaxX(row.boxWidth);
        box->SetMinY(0.0f);
        box->SetMaxY(row.boxHeight);
        EXPECT_EQ(SizeNearlyEqual(TextBoxInfo{row.recordedWidth, row.recordedHeight}, *box), row.equal)
            << row.recordedWidth << " x " << row.recordedHeight << " against " << row.boxWidth << " x "
            << row.boxHeight;
    }
}

// Without a plane the settings are empty: no name, 0 x 0, square pixels.
TEST(SolidAssetInfoTest, WithoutAPlaneTheSettingsAreEmpty)
{
    // The pointer is null, so the constructor must fall back to defaults without reading from the
    // plane.
    const SolidAssetInfo none{std::shared_ptr<SolidAsset>()};
    EXPECT_TRUE(none.name.empty());
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.height, 0);
    EXPECT_EQ(none.pixelAspectRatio, PAR_Square);
    EXPECT_TRUE(none.color == KespColor());
}

} // namespace
