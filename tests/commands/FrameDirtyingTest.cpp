// The settings edit commands tell the project which rendered frames they made stale, through
// the project's dirty-frame receivers (the render caches' in the editor).

#include "StructureFixture.h"

#include "support/EncodedFrames.h"

#include "commands/AssetEditCommands.h"
#include "commands/ClipCommands.h"
#include "commands/EffectInstanceCmd.h"
#include "commands/InsertEffectInstanceCmd.h"
#include "commands/InsertKeyFrameCmd.h"
#include "commands/InsertLayerCmd.h"
#include "commands/InsertMaskCmd.h"
#include "commands/LayerEditCommands.h"
#include "commands/ModelInstanceCommands.h"
#include "commands/MoveKeyFrameCmd.h"
#include "commands/MoveLayerCmd.h"
#include "commands/PathPointCommands.h"
#include "commands/RelinkAssetCmd.h"
#include "commands/RemoveAssetCmd.h"
#include "commands/RemoveKeyFrameCmd.h"
#include "commands/RemoveLayerCmd.h"
#include "commands/RemoveTrackCmd.h"
#include "commands/SequenceTiming.h"
#include "commands/SetFieldCmd.h"
#include "commands/SetParentLayerCmd.h"
#include "commands/SetPropertyCmd.h"
#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "engines/ledra/cache/CacheDBManager.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/media/MediaPath.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/project/CopyOptions.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/text/TextBox.h"
#include "render/EncodedFrameCacheItem.h"
#include "render/GlarnThread.h"
#include "render/RenderCache.h"
#include "render/RenderManager.h"
#include "render/TimelineFrameCache.h"
#include "support/GLTestContext.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <functional>
#include <sstream>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

using Lines = std::vector<std::string>;

/// Heard frames as "<timeline name> start+count ..." lines.
class FrameDirtying : public zdtest::StructureFixture {
protected:
    // Builds the scene by hand on top of the base fixture and leaves no heard lines behind, so the
    // first Take() of a test holds just what the test's own edits reported. A test that needs more
    // content adds it directly to the lists and then resets the model before it pushes a command.
    void SetUp() override
    {
        StructureFixture::SetUp();
        // Fixes the length that a drop of the whole sequence reports: 300 frames come out as
        // "Sequence 0+300".
        project->Sequence()->Settings().SetFrameCount(300);
        // The shot's name is read when the receiver runs, not when it is set. A command that
        // renames a shot is therefore heard under the new name after a redo and under the old one
        // after an undo.
        project->SetDirtyCompositionFramesCallback(
            [this](const std::shared_ptr<CompositionAsset>& shot, const FrameBlockList& frames) {
                heard.push_back(Line(QString::fromStdWString(shot->Name()), frames));
            });
        project->SetDirtySequenceFramesCallback(
            [this](const std::shared_ptr<EditorSequence>&, const FrameBlockList& frames) {
                heard.push_back(Line(QStringLiteral("Sequence"), frames));
            });
        // The plane shows in the shot over frames 20 to 80 and in the sequence over 100 to 150.
        here = SolidLayer(L"Here");
        here->SetStartFrame(20);
        here->SetEndFrame(80);
        AddLinked(here);
        track = VideoTrack::Create(L"V1");
        project->Sequence()->InsertVideoTrack(0, track);
        ShownOn(track, solid, 100, 150);
        // Files the solid in the bin, because the removal tests hand RemoveAssetCmd the bin and
        // position 0 for it.
        project->Bin()->AppendAsset(solid);
        // The layer, track and clip above went straight into their lists without a command, so the
        // model is reset to pick them up. The clear comes last, so nothing reported while the
        // scene was built can leak into a test.
        model->Reset();
        heard.clear();
    }
    // Writes blocks as start and count, where the count is end minus start and the end frame
    // itself is not included: a layer from 20 to 80 gives "Shot 20+60". A list without blocks
    // gives the bare timeline name.
    static std::string Line(const QString& timeline, const FrameBlockList& frames)
    {
        std::ostringstream line;
        line << timeline.toStdString();
        for (const auto& block : frames)
            line << ' ' << block.start << '+' << block.count;
        return line.str();
    }
    // Hands over the heard lines and leaves the list empty in one step, so each call covers what
    // happened since the call before. Two edits without a Take() between them would be checked as
    // one.
    std::vector<std::string> Take() { return std::exchange(heard, {}); }
    /// What was heard, sorted: for edits whose parts may run in any order.
    Lines TakeSorted()
    {
        // Sorts whole lines as text; the blocks inside a line keep the order they were reported
        // in. That is why expected lists for this method are written alphabetically: "Other"
        // before "Sequence" before "Shot", and "100+50" before "100+70".
        Lines lines = Take();
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    /// A layer of the shot showing the asset over start to end, listed by the asset, as a loaded
    /// project has it.
    static std::shared_ptr<AssetLayer> ShownIn(const std::shared_ptr<CompositionAsset>& shot,
                                               const std::shared_ptr<AbstractAsset>& asset, FrameNumber start,
                                               FrameNumber end, const std::wstring& name)
    {
        // Use is recorded from both sides: the shot's layer list holds the layer, and the asset's
        // instance list holds the layer's instance. Both are filled here because no command runs
        // that would do it. With one side missing, the project's answer from its lists and the
        // walk through the timelines would differ.
        const auto layer = AssetLayer::Create(asset->ID(), name, start, end, true, false);
        layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
        shot->Layers().PushBack(layer);
        asset->Instances().Append(layer->AssetInstance());
        return layer;
    }
    /// A clip of the track showing the asset over start to end, listed by the asset.
    static std::shared_ptr<AssetVisualObject> ShownOn(const std::shared_ptr<VideoTrack>& on,
                                                      const std::shared_ptr<AbstractAsset>& asset, FrameNumber start,
                                                      FrameNumber end)
    {
        // As in ShownIn, the clip goes onto the track and its instance into the asset's list. The
        // frames are set before the insertion, so the track receives a clip that already has its
        // place.
        const auto clip = AssetVisualObject::Create(asset);
        clip->SetFrames(start, end);
        on->InsertObject(clip);
        asset->Instances().Append(clip->AssetInstance());
        return clip;
    }
    static Lines UsersLines(const Project::AssetUsers& users)
    {
        // Gives the users as the same text that the receivers produce, shots first in the order
        // given and the sequence last. Because the lines are not sorted, two results are equal
        // only if they also name the shots in the same order.
        Lines lines;
        for (const auto& [shot, spans] : users.shots)
            lines.push_back(Line(QString::fromStdWString(shot->Name()), spans));
        if (!users.sequence.IsEmpty())
            lines.push_back(Line(QStringLiteral("Sequence"), users.sequence));
        return lines;
    }
    /// The layers and clips that show the asset, found below every shot and video track.
    Lines UsersByWalk(const qvtl::QvID& asset) const
    {
        // Fills the same structure the project returns, but from the contents of the timelines,
        // without looking at an asset's instance list. That makes it an independent check on the
        // lists the commands must maintain.
        Project::AssetUsers users;
        for (const auto& each : project->Assets().GetByType(AssetType_Composition)) {
            const auto shot = std::static_pointer_cast<CompositionAsset>(each);
            FrameBlockList spans;
            for (const auto& layer : shot->Layers()) {
                // Layers of another kind fail the cast and are passed over. A 3D model layer that
                // plays the asset is looked for by ModelUsersByWalk instead.
                const auto used = std::dynamic_pointer_cast<AssetLayer>(layer);
                if (used && used->AssetID() == asset)
                    spans.AddBlock(layer->StartFrame(), layer->EndFrame() - layer->StartFrame());
            }
            // A shot that does not show the asset is left out altogether; otherwise its bare name
            // would appear as a line of its own.
            if (!spans.IsEmpty())
                users.shots.emplace_back(shot, spans);
        }
        for (const auto& videoTrack : project->Sequence()->VideoTracks())
            for (const auto& object : videoTrack->Objects())
                if (const auto clip = std::dynamic_pointer_cast<AssetVisualObject>(object);
                    clip && clip->AssetID() == asset)
                    users.sequence.AddBlock(clip->StartFrame(), clip->EndFrame() - clip->StartFrame());
        return UsersLines(users);
    }
    /// The project's users of every asset (and of the removed solid) are those the walk finds.
    void ExpectUsersAsTheWalkFinds(const char* when) const
    {
        // An ASSERT in a helper leaves just the helper, and the test that called it runs on. The
        // trace text tells which step of the test a failure belongs to.
        SCOPED_TRACE(when);
        ASSERT_TRUE(project->UsersListed()); // the document's project answers from its lists
        // The solid is put in explicitly since a removal takes it out of the project's assets, and
        // its users must be checked then too. While it is still in the project it is simply
        // checked twice.
        std::vector<qvtl::QvID> assets{solid->ID()};
        for (const auto& each : project->Assets().All())
            assets.push_back(each->ID());
        for (const auto& asset : assets)
            EXPECT_EQ(UsersLines(project->UsersOf(asset)), UsersByWalk(asset));
    }

    // Lines in the order the receivers were called. Tests that compare Take() directly rely on
    // that order.
    std::vector<std::string> heard;
    // The layer "Here" of the shot, showing the solid over frames 20 to 80. Most edits in the
    // tests below aim at it, hence the many expected "Shot 20+60" lines.
    std::shared_ptr<AssetLayer> here;
    // Video track "V1", at position 0 of the sequence. After SetUp its one clip is the solid's,
    // from 100 to 150, so At(0) and front() yield that clip until a test adds others.
    std::shared_ptr<VideoTrack> track;
};

using Lines = std::vector<std::string>;

// Follows an asset edit to both kinds of user. The solid has no frames of its own to report; the
// layer and the clip that show it supply the two lines. Undo must report them again, because
// frames rendered after the edit are stale once the old colour is back.
TEST_F(FrameDirtying, AnAssetEditDropsTheFramesThatShowItAfterEveryRedoAndUndo)
{
    SolidAssetInfo info(solid);
    info.color = KespColor(0.0f, 1.0f, 0.0f, 1.0f, false);
    Push(new EditSolidAssetCmd(model, solid, info));
    const Lines expected = {"Shot 20+60", "Sequence 100+50"};
    EXPECT_EQ(Take(), expected);
    Stack().undo();
    EXPECT_EQ(Take(), expected);
    Stack().redo();
    EXPECT_EQ(Take(), expected);
}

TEST_F(FrameDirtying, ACompositeShotEditDropsItsOwnFramesAndThoseThatShowIt)
{
    // The other shot nests the first over frames 5 to 15.
    ShownIn(other, composition, 5, 15, L"Nested");
    CompositionAssetInfo info(composition);
    info.name = L"Renamed";
    Push(new EditCompositionAssetCmd(model, composition, info));
    // The shot's own 250 frames come first, then the layer that nests it. The new name in the line
    // shows that the receiver is called after the edit has been applied; the undo below is heard
    // under the old name for the same reason.
    EXPECT_EQ(Take(), (Lines{"Renamed 0+250", "Other 5+10"}));
    Stack().undo();
    EXPECT_EQ(Take(), (Lines{"Shot 0+250", "Other 5+10"}));
}

// Covers edits of things that are not assets, where the frames come from the layer concerned: the
// camera layer itself, and the layer that owns the edited text box. The whole span of the layer is
// dropped, 30 to 90 giving 30+60 and 10 to 40 giving 10+30.
TEST_F(FrameDirtying, CameraAndTextBoxEditsDropTheirLayersFrames)
{
    camera->SetStartFrame(30);
    camera->SetEndFrame(90);
    Push(new EditCameraLayerCmd(model, camera,
                                CameraLayerInfo{L"Renamed camera", camera->NearClip(), camera->FarClip()}));
    EXPECT_EQ(Take(), Lines{"Shot 30+60"});
    Stack().undo();
    EXPECT_EQ(Take(), Lines{"Shot 30+60"});

    const auto text = TextLayer::Create(L"Title", 200.f, 50.f, 10, 40);
    text->SetParentComposition(composition->ID(), std::static_pointer_cast<LayerContainer>(composition));
    composition->Layers().PushBack(text);
    model->Reset();
    // The command is given the text box and not its layer, so the layer has to be found from the
    // box. That works because the text layer was put into the shot beforehand.
    Push(new EditTextLayerCmd(model, text->Text(), TextBoxInfo{text->Text()->Width() + 10.f, text->Text()->Height()}));
    EXPECT_EQ(Take(), Lines{"Shot 10+30"});
    Stack().undo();
    EXPECT_EQ(Take(), Lines{"Shot 10+30"});
    // A box no layer of the project shows drops nothing.
    Push(new EditTextLayerCmd(model, TextBox::Create(), TextBoxInfo{500.f, 500.f}));
    // Differs on purpose from an effect that nothing holds, which the "a part no layer or clip
    // holds" case below expects to drop everything.
    EXPECT_TRUE(Take().empty());
}

TEST_F(FrameDirtying, SequenceSettingsDropTheWholeSequenceAtItsLengthEachTime)
{
    // Works on a copy of the settings, so the sequence keeps its old rate until the command runs.
    AudioVideoSettings settings = project->Sequence()->Settings();
    settings.SetFrameRate(settings.FrameRate() * 2); // doubles the length
    Push(new EditSequenceCmd(model, settings));
    // The length is measured after each step. At 25 fps the 300 frames last 12 seconds, which
    // makes 600 frames at 50 fps; after the undo the sequence is 300 frames long again, and that
    // is the span reported.
    EXPECT_EQ(Take(), Lines{"Sequence 0+600"});
    Stack().undo();
    EXPECT_EQ(Take(), Lines{"Sequence 0+300"});
}

// A conform re-times every clip and transition: each step drops every frame up to the end of
// the sequence or of its clips, whichever lies later, both as they were and as they become.
TEST_F(FrameDirtying, AConformDropsWhatTheClipsCoverBeforeAndAfterEachStep)
{
    // Starts exactly where the fixture's clip ends, at 150, so that the two can share a
    // transition. The transition is 10 frames long and begins 5 before the joint, which places it
    // over 145 to 155.
    const auto later = ShownOn(track, solid, 150, 280);
    track->AddTransition(Transition::Create(qvtl::QvID::Generate(), Transition::VideoTransition, 10, -5),
                         track->Objects().FirstByTime(), later);
    model->Reset();
    FrameBlockList dropped;
    // Replaces the fixture's sequence receiver, so sequence frames no longer reach the heard
    // lines. A conform may report in several calls with overlapping blocks; gathering them into
    // one list lets the test ask which frames were covered, whatever the split.
    project->SetDirtySequenceFramesCallback(
        [&dropped](const std::shared_ptr<EditorSequence>&, const FrameBlockList& frames) { dropped.Add(frames); });
    // Checks frames 0 up to but not including the given end. Frames dropped beyond it do not fail
    // the check, so this asks for enough to be dropped and not for an exact span.
    const auto covers = [&dropped](FrameNumber end) {
        for (FrameNumber frame = 0; frame < end; ++frame)
            if (!dropped.Contains(frame))
                return false;
        return true;
    };
    // The sequence is 300 frames at 25 fps; its last clip ends at 280.
    const struct {
        // Worked through for 12.5 fps: the last clip's end goes from 280 to 140 and the length
        // from 300 to 150. The redo must cover up to 280, where the clip used to end, and the undo
        // up to 300, the length that returns. At 50 fps the redo must cover the new length of 600,
        // which lies past the clip's new end at 560.
        double rate;
        FrameNumber clipEnd;
        FrameNumber redone; ///< the later of the new length and the clips' ends, old and new
        FrameNumber undone; ///< the later of the old length and the clips' ends, old and new
    } rows[] = {{50.0, 560, 600, 600}, {12.5, 140, 280, 300}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rate);
        // Each row counts on starting from 25 fps, which the last undo of the row before restores.
        // If that failed, the clip ends in the table would no longer apply, so the test stops
        // here.
        ASSERT_DOUBLE_EQ(project->Sequence()->Settings().FrameRate(), 25.0);
        dropped = FrameBlockList();
        {
            // The inner braces end the transaction before anything is checked. It gathers the
            // commands of the conform into one step, so the single undo below takes back the new
            // rate and the re-timed clips together.
            const CommandTransaction step(model, QStringLiteral("Set Editor Settings"));
            kesp::ui::sequence::SequenceTiming::ConformToFrameRate(model, project->Sequence(), row.rate);
        }
        // Makes sure the clips were really re-timed before coverage is judged; a conform that left
        // them alone could otherwise pass on the length of the sequence.
        ASSERT_EQ(later->EndFrame(), row.clipEnd);
        EXPECT_TRUE(covers(row.redone));
        dropped = FrameBlockList();
        Stack().undo();
        ASSERT_EQ(later->EndFrame(), 280);
        EXPECT_TRUE(covers(row.undone));
        dropped = FrameBlockList();
        Stack().redo();
        EXPECT_TRUE(covers(row.redone));
        Stack().undo();
    }
}

// The users must be found while they still hang on the asset: after a removal neither the lists
// nor the walk finds a user of the solid. Even so, each redo and undo has to report the same two
// spans.
TEST_F(FrameDirtying, RemovingAnAssetDropsTheFramesOfItsUsersWhileTheyAreThere)
{
    Push(new RemoveAssetCmd(model, solid, project->Bin(), 0));
    const Lines expected = {"Shot 20+60", "Sequence 100+50"};
    EXPECT_EQ(Take(), expected);
    ExpectUsersAsTheWalkFinds("after the removal");
    Stack().undo();
    EXPECT_EQ(Take(), expected);
    ExpectUsersAsTheWalkFinds("after the undo");
    Stack().redo();
    EXPECT_EQ(Take(), expected);
}

// One removal gives one line with the blocks in time order, even though the clips were added out
// of order. Touching clips at 40 to 50 and 50 to 60 join into 40+20, while gaps such as 20 to 40
// stay out, so frames that showed nothing of the track are kept.
TEST_F(FrameDirtying, RemovingATrackDropsTheFramesOfEachOfItsClipsWhereverTheyLie)
{
    // Clips apart before, between and after the one of the fixture, added out of their order;
    // two touching clips make one block.
    ShownOn(track, solid, 200, 210);
    ShownOn(track, solid, 10, 20);
    ShownOn(track, solid, 40, 50);
    ShownOn(track, solid, 50, 60);
    model->Reset();
    // Throws away whatever was reported while the extra clips were set up.
    Take();
    Push(new RemoveTrackCmd(model, track, project->Sequence()));
    const Lines expected = {"Sequence 10+10 40+20 100+50 200+10"};
    EXPECT_EQ(Take(), expected);
    Stack().undo();
    EXPECT_EQ(Take(), expected);
}

// Removes the solid from several places at once and checks three things after each step: the
// frames reported, the contents of shots and tracks, and the links between clips and transitions.
// The second redo and undo show that the command can restore the same state more than once.
TEST_F(FrameDirtying, RemovingAnAssetOfSeveralShotsAndTracksDropsEachUsersFramesAndUndoPutsThemBack)
{
    // A second layer in the first shot, one in the other shot, two clips on a second track.
    const auto later = SolidLayer(L"Later");
    later->SetStartFrame(90);
    later->SetEndFrame(110);
    AddLinked(later);
    ShownIn(other, solid, 5, 15, L"Nested");
    const auto second = VideoTrack::Create(L"V2");
    project->Sequence()->InsertVideoTrack(1, second);
    std::vector<std::shared_ptr<AbstractSequenceObject>> joined;
    // The clips are kept in time order, so joined[0], joined[1] and joined[2] can be named as the
    // ends of the two transitions here and in the checks after the undo.
    for (const auto& [start, end] : {std::pair{10, 30}, std::pair{200, 220}, std::pair{240, 260}})
        joined.push_back(ShownOn(second, solid, start, end));
    // The second track's clips share a transition, which goes with them and comes back on undo.
    const auto transition = Transition::Create(qvtl::QvID(), Transition::VideoTransition, 4, -2);
    second->AddTransition(transition, joined[0], joined[1]);
    const auto last = Transition::Create(qvtl::QvID(), Transition::VideoTransition, 4, -2);
    second->AddTransition(last, joined[1], joined[2]);
    model->Reset();
    heard.clear();
    // Pairs each clip's identifier with its start, in the order of the track's list. Comparing two
    // such lists therefore catches a clip that returns with another identity, at another time or
    // at another position.
    const auto clipsOf = [](const std::shared_ptr<VideoTrack>& of) {
        std::vector<std::pair<qvtl::QvID, FrameNumber>> clips;
        for (const auto& each : of->Objects())
            clips.emplace_back(each->ID(), each->StartFrame());
        return clips;
    };
    const QString layersBefore = Snapshot();
    const auto firstBefore = clipsOf(track);
    const auto secondBefore = clipsOf(second);

    // The users' spans and the transitions' frames (the clips they join and their joints, in one
    // list), in whatever order the clips go and come back.
    const Lines expected = {"Other 5+10", "Sequence 10+20 100+50 200+20 240+20", "Sequence 10+22 200+22 240+20",
                            "Shot 20+60 90+20"};
    // The longer sequence line is made of the transitions' frames. The first joins 10 to 30 with
    // 200 to 220 and itself covers 28 to 32, so its first block reaches 32: 10+22. The second
    // starts from 200 to 220 and covers 218 to 222, giving 200+22, and leads to 240+20. The
    // fixture's clip has no transition and appears just in the users' line.
    Push(new RemoveAssetCmd(model, solid, project->Bin(), 0));
    EXPECT_EQ(TakeSorted(), expected);
    // The solid was the only thing shown on either track and in the other shot, so all three must
    // end up empty.
    EXPECT_TRUE(track->Objects().Items().empty());
    EXPECT_TRUE(second->Objects().Items().empty());
    EXPECT_EQ(other->Layers().Count(), 0u);
    EXPECT_TRUE(second->Transitions().empty());
    ExpectUsersAsTheWalkFinds("after the removal");
    Stack().undo();
    EXPECT_EQ(TakeSorted(), expected);
    EXPECT_EQ(Snapshot(), layersBefore);
    EXPECT_EQ(clipsOf(track), firstBefore);
    EXPECT_EQ(clipsOf(second), secondBefore);
    // The same transition objects must come back in their old order, not equal copies; shared
    // pointers compare by address.
    EXPECT_EQ(second->Transitions(), (std::vector<std::shared_ptr<Transition>>{transition, last}));
    EXPECT_TRUE(track->Transitions().empty());
    // The link is stored at both ends: a transition knows its two clips, and each clip knows its
    // incoming and outgoing transition. The undo has to restore both directions. The middle clip
    // is the telling one, since it ends one transition and begins the other.
    EXPECT_EQ(transition->FromObject(), joined[0]);
    EXPECT_EQ(transition->ToObject(), joined[1]);
    EXPECT_EQ(joined[0]->OutgoingTransition(), transition);
    EXPECT_EQ(joined[1]->IncomingTransition(), transition);
    EXPECT_EQ(joined[1]->OutgoingTransition(), last);
    EXPECT_EQ(joined[2]->IncomingTransition(), last);
    ExpectUsersAsTheWalkFinds("after the undo");
    Stack().redo();
    EXPECT_EQ(TakeSorted(), expected);
    Stack().undo();
    EXPECT_EQ(TakeSorted(), expected);
    EXPECT_EQ(Snapshot(), layersBefore);
}

// A clip that stays can still change its picture, because it loses the transition that led into
// it. Its frames must be dropped although it does not show the removed asset.
TEST_F(FrameDirtying, RemovingAnAssetDropsTheFramesOfAClipOfAnotherAssetThatItsClipsTransitionLeadsTo)
{
    // The fixture's clip (100 to 150) leads through a transition over 148 to 152 to a clip of the
    // other shot (150 to 170), which stays: the transition goes, and what it covered shows anew.
    project->Bin()->AppendAsset(other);
    const auto clip = track->Objects().Items().front();
    const auto next = ShownOn(track, other, 150, 170);
    const auto transition = Transition::Create(qvtl::QvID(), Transition::VideoTransition, 4, -2);
    track->AddTransition(transition, clip, next);
    model->Reset();
    heard.clear();

    // "100+50" is the solid's own clip. "100+70" comes from the transition: 100 to 150, 148 to 152
    // and 150 to 170 run into each other and merge into one block from 100 to 170.
    const Lines expected = {"Sequence 100+50", "Sequence 100+70", "Shot 20+60"};
    Push(new RemoveAssetCmd(model, solid, project->Bin(), 0));
    EXPECT_EQ(TakeSorted(), expected);
    EXPECT_EQ(track->Objects().Items(), (std::vector<std::shared_ptr<AbstractSequenceObject>>{next}));
    // The clip that stays must not keep pointing at a transition the track no longer has; the undo
    // below has to set that pointer again.
    EXPECT_EQ(next->IncomingTransition(), nullptr);
    EXPECT_TRUE(track->Transitions().empty());
    Stack().undo();
    EXPECT_EQ(TakeSorted(), expected);
    EXPECT_EQ(track->Transitions(), (std::vector<std::shared_ptr<Transition>>{transition}));
    EXPECT_EQ(clip->OutgoingTransition(), transition);
    EXPECT_EQ(next->IncomingTransition(), transition);
    Stack().redo();
    EXPECT_EQ(TakeSorted(), expected);
    Stack().undo();
    EXPECT_EQ(TakeSorted(), expected);
}

// A shot is an asset with frames of its own, so its removal adds a third line, "Other 0+250", to
// those of the layer and the clip that show it.
TEST_F(FrameDirtying, RemovingACompositeShotDropsItsOwnFramesAndThoseThatShowItAfterEveryStep)
{
    // The other shot shows in the first shot over frames 30 to 40 and in the sequence over 200 to 220.
    const auto shown = ShownIn(composition, other, 30, 40, L"Shown");
    ShownOn(track, other, 200, 220);
    project->Bin()->AppendAsset(other);
    // The other shot must have a model of its own before the test begins, so the steps below run
    // with one present.
    ASSERT_TRUE(document->ModelManager()->At(other->ID()));
    model->Reset();
    heard.clear();
    // The name is written out in full because the test fixture is also called FrameDirtying and
    // would be found first. The call changes nothing; it reports what an edit of the shot would
    // drop, and this is the yardstick for the removal.
    kesp::ui::common::FrameDirtying::AssetChanged(model, other->ID());
    const Lines expected = {"Other 0+250", "Sequence 200+20", "Shot 30+10"};
    ASSERT_EQ(TakeSorted(), expected);

    // The solid was filed in the bin earlier, so the shot's position is looked up instead of
    // assumed. It is worked out before the command runs, while the shot is still in the bin.
    const auto& filed = project->Bin()->Assets();
    Push(new RemoveAssetCmd(model, other, project->Bin(),
                            std::size_t(std::find(filed.begin(), filed.end(), other) - filed.begin())));
    EXPECT_EQ(TakeSorted(), expected);
    EXPECT_EQ(composition->FindLayerByID(shown->ID()), nullptr);
    EXPECT_EQ(track->Objects().Count(), 1u) << "the solid's clip stays";
    Stack().undo();
    EXPECT_EQ(TakeSorted(), expected);
    // The very same layer must be back in the shot, found by its identifier and equal by pointer.
    EXPECT_EQ(composition->FindLayerByID(shown->ID()), shown);
    Stack().redo();
    EXPECT_EQ(TakeSorted(), expected);
    Stack().undo();
    EXPECT_EQ(TakeSorted(), expected);
    // What the removal found when it was made is what an edit of the shot finds now.
    kesp::ui::common::FrameDirtying::AssetChanged(model, other->ID());
    EXPECT_EQ(TakeSorted(), expected);
}

// Guards the answer from the lists: an entry in an asset's instance list is not enough to count as
// a user. The layer or clip must also still be in its timeline, or frames that no longer show the
// asset would be dropped.
TEST_F(FrameDirtying, AListedLayerOrClipNoLongerInItsTimelineShowsNothing)
{
    // Both stay listed by the solid while they are out of the shot and off the track.
    const auto clip = track->Objects().At(0);
    // Taken out directly and not by a command, so the solid's list is left as it was. The clip
    // stays alive through the local pointer, the layer through the fixture's.
    composition->Layers().Remove(here->ID());
    track->RemoveObject(clip);
    EXPECT_EQ(UsersLines(project->UsersOf(solid->ID())), Lines{});
    ExpectUsersAsTheWalkFinds("taken out");
    project->DirtyAssetFrames(solid->ID());
    EXPECT_EQ(Take(), Lines{});
}

// A new path means another picture, so the frames of the layers showing the image go stale both
// when the relink is made and when it is undone.
TEST_F(FrameDirtying, ARelinkDropsTheFramesOfTheAsset)
{
    const auto image = ImageAsset::Create(L"/media/old.png");
    project->Assets().All().PushBack(image);
    // Frames 40 to 45 do not reach past the end of "Here" at 80, so a drop of the wrong layer's
    // span would show as 20+60 instead of 40+5.
    ShownIn(composition, image, 40, 45, L"Still");
    RelinkFile entry;
    entry.asset = image;
    entry.path = MediaPath::CreateFilePath(image->Filename());
    Push(new RelinkAssetCmd(model, entry, MediaPath::CreateFilePath(L"/media/new.png")));
    EXPECT_EQ(Take(), Lines{"Shot 40+5"});
    Stack().undo();
    EXPECT_EQ(Take(), Lines{"Shot 40+5"});
}

// A 3D model asset is not shown by a layer directly. It has instances, and a 3D model layer holds
// them, so the path to the frames runs from the asset over its instance to the layer and its span,
// 60 to 70.
TEST_F(FrameDirtying, A3DModelEditDropsTheFramesOfTheLayersHoldingIt)
{
    const auto robot = Model3DAsset::Create(L"/media/robot.fbx");
    robot->AppendMaterial(Model3DMaterial::Create(L"Body"));
    project->Assets().All().PushBack(robot);
    const auto models = Model3DLayer::Create(L"Models", 640, 360, 60, 70);
    models->SetParentComposition(composition->ID(), std::static_pointer_cast<LayerContainer>(composition));
    composition->Layers().PushBack(models);
    const auto instance = Model3DAssetInstance::Create(*robot);
    // These two identifiers and the entry in the robot's instance list are what lead from the
    // asset back to the layer. They are set by hand because the instance is not inserted by a
    // command here.
    instance->SetParentCompositionID(composition->ID());
    instance->SetParentLayerID(models->ID());
    models->Model3DAssetInstances().PushBack(instance);
    robot->Instances().Append(instance->AssetInstance());
    model->Reset();
    // The change is made on a copy that keeps the robot's identifiers, and the command receives
    // both: the asset to edit and the state it should take on.
    const auto edited = std::static_pointer_cast<Model3DAsset>(robot->Copy(nullptr, CopyOption_KeepIdentifiers));
    edited->Materials()[0]->SetOpacity(50.0f);
    Push(new EditModel3DAssetCmd(model, robot, edited));
    EXPECT_EQ(Take(), Lines{"Shot 60+10"});
    Stack().undo();
    EXPECT_EQ(Take(), Lines{"Shot 60+10"});

    // An animation that a model instance plays.
    const auto walk = Model3DAnimationAsset::Create(L"/media/walk.fbx");
    project->Assets().All().PushBack(walk);
    // One step longer than before: the animation's instance names the model instance as its
    // parent, and that one names the layer. The expected span is still the layer's, 60+10, even
    // though the edit changes nothing but the animation's name.
    const auto playing = Model3DAnimationAssetInstance::Create(walk->ID(), L"Walk");
    playing->SetParentCompositionID(composition->ID());
    playing->SetParentInstanceID(instance->ID());
    instance->AnimationInstances().PushBack(playing);
    walk->Instances().Append(playing->AssetInstance());
    AnimationAssetInfo info(walk);
    info.name = L"Run";
    Push(new EditAnimationAssetCmd(model, walk, info));
    EXPECT_EQ(Take(), Lines{"Shot 60+10"});
}

} // namespace

namespace {

// Declared ahead because the cases below take a reference to the fixture, while the fixture in
// turn returns a list of cases.
class FrameDirtyingEdit;

/// One edit made through the generic commands: what it dirties on its first run and redo, and
/// what on its undo.
struct EditCase {
    // Shown in the failure trace, since the tests themselves carry just an index.
    const char* name;
    // Called inside the running test, after SetUp, so it may first add layers, effects or key
    // frames to the project. It returns the command without having run it.
    std::function<AbstractCommand*(FrameDirtyingEdit&)> make;
    // Compared line by line in the order heard, so a move between shots names the shot left before
    // the shot entered, and its undo the reverse. An empty list means the edit must drop nothing.
    Lines redo;
    Lines undo;
};

// The test parameter is an index into Cases(). The lambdas are written inside a static member of
// this class, which is what lets them reach the protected helpers and the fixture's fields.
class FrameDirtyingEdit : public FrameDirtying, public ::testing::WithParamInterface<std::size_t> {
public:
    static std::vector<EditCase> Cases();

protected:
    // boost::any gives a value back only as the exact type it was stored as. The pointer is
    // therefore turned into one to the base layer before it is wrapped.
    boost::any HereObject() const { return std::shared_ptr<AbstractLayer>(here); }
    /// A 3D model layer of the shot over frames 60 to 70.
    std::shared_ptr<Model3DLayer> ModelLayer() const
    {
        // Each call appends a new layer to the shot, so a case calls this once and keeps the
        // result if it needs the layer again.
        const auto layer = Model3DLayer::Create(L"Models", 640, 360, 60, 70);
        layer->SetParentComposition(composition->ID(), std::static_pointer_cast<LayerContainer>(composition));
        composition->Layers().PushBack(layer);
        return layer;
    }
    /// An instance of a 3D model asset of the project, in no layer yet.
    std::shared_ptr<Model3DAssetInstance> RobotInstance() const
    {
        // The asset is added to the project, but the new instance gets no parent and no entry in
        // the asset's list. A case that places the instance by hand must set its parents itself.
        const auto robot = Model3DAsset::Create(L"/media/robot.fbx");
        project->Assets().All().PushBack(robot);
        return Model3DAssetInstance::Create(*robot);
    }
    /// A key frame of "here" at 1000 ms.
    KeyFramePtr HereKeyFrame() const
    {
        // Puts the key frame on "rotationZ" right away, so the cases that move, remove or edit a
        // key frame have one that really exists in the layer. Each call adds another.
        const auto existing = KeyFrame::Create(1000, PropertyValue(30.0f), KeyFrame::TemporalLinear);
        here->Properties()->KeyFrames("rotationZ").Add(existing);
        return existing;
    }
};

// The position of a row is its test parameter. Building the list touches no project, since the
// lambdas do their work later; that allows it to be built while tests are still being registered.
std::vector<EditCase> FrameDirtyingEdit::Cases()
{
    using F = FrameDirtyingEdit;
    return {
        {"static value",
         [](F& f) {
             return new SetPropertyCmd(f.model, TypeAssetLayer, f.HereObject(), "rotationZ", QStringLiteral("Rotation"),
                                       PropertyValue(45.0f), nullptr, false);
         },
         {"Shot 20+60"},
         {"Shot 20+60"}},
        {"key frame insert",
         [](F& f) {
             // One key frame changes the values between its neighbours as well, and the
             // expectation is the layer's whole span, not a range worked out around 2000 ms.
             return new InsertKeyFrameCmd(f.model, TypeAssetLayer, f.HereObject(), "rotationZ",
                                          KeyFrame::Create(2000, PropertyValue(90.0f), KeyFrame::TemporalLinear),
                                          nullptr, true);
         },
         {"Shot 20+60"},
         {"Shot 20+60"}},
        {"key frame move",
         [](F& f) {
             // The last argument is the time the key frame has now, 1000 ms as HereKeyFrame() set
             // it; the one before it is the time it moves to.
             return new MoveKeyFrameCmd(f.model, nullptr, TypeAssetLayer, f.HereObject(), "rotationZ",
                                        f.HereKeyFrame()->ID(), 2000, 1000);
         },
         {"Shot 20+60"},
         {"Shot 20+60"}},
        {"key frame remove",
         [](F& f) {
             return new RemoveKeyFrameCmd(f.model, TypeAssetLayer, f.HereObject(), "rotationZ", f.HereKeyFrame(),
                                          nullptr, true);
         },
         {"Shot 20+60"},
         {"Shot 20+60"}},
        {"key frame field",
         [](F& f) {
             // The object edited is the key frame itself, so the layer whose frames go stale has
             // to be found from it.
             return new SetFieldCmd(f.model, TypeKeyFrame, boost::any(f.HereKeyFrame()), 4004,
                                    boost::any(KeyFrame::TemporalConstant), boost::any(), nullptr);
         },
         {"Shot 20+60"},
         {"Shot 20+60"}},
        {"layer end field (old and new span)",
         [](F& f) {
             // The end moves from 80 to 120. The frames from 80 to 120 change because the layer
             // appears there, or disappears there on undo, so both directions must drop the union
             // of 20 to 80 and 20 to 120: 20+100.
             return new SetFieldCmd(f.model, TypeAssetLayer, f.HereObject(), FieldLayerEnd, 120, boost::any(), nullptr);
         },
         {"Shot 20+100"},
         {"Shot 20+100"}},
        {"layer name field (no picture change)",
         [](F& f) {
             // The counterpart to the case above: the same command on the same layer, but a field
             // that does not affect the picture. The command has to tell fields apart instead of
             // dropping frames for each one.
             return new SetFieldCmd(f.model, TypeAssetLayer, f.HereObject(), FieldLayerName, std::wstring(L"Renamed"),
                                    boost::any(), nullptr);
         },
         {},
         {}},
        {"layer insert",
         [](F& f) {
             const auto added = f.SolidLayer(L"Added");
             added->SetStartFrame(5);
             added->SetEndFrame(15);
             // The layer is not in the shot before the command runs, and not after its undo. Its
             // span must be dropped both times, 5 to 15 giving 5+10.
             return new InsertLayerCmd(f.model, added, f.composition, 0);
         },
         {"Shot 5+10"},
         {"Shot 5+10"}},
        {"layer remove",
         [](F& f) { return new RemoveLayerCmd(f.model, f.here, f.composition, {}, nullptr); },
         {"Shot 20+60"},
         {"Shot 20+60"}},
        {"layer move within its shot",
         [](F& f) { return new MoveLayerCmd(f.model, f.here, f.composition, 0); },
         {"Shot 20+60"},
         {"Shot 20+60"}},
        {"layer move to another shot",
         [](F& f) { return new MoveLayerCmd(f.model, f.here, f.other, 0); },
         {"Shot 20+60", "Other 20+60"},
         {"Other 20+60", "Shot 20+60"}},
        {"effect insert",
         [](F& f) { return new InsertEffectInstanceCmd(f.model, MakeEffect(EffectInstance::VisualEffect), f.here, 0); },
         {"Shot 20+60"},
         {"Shot 20+60"}},
        {"effect property",
         [](F& f) {
             const auto effect = MakeEffect(EffectInstance::VisualEffect);
             // The effect must sit on the layer before the command is pushed, because the frames
             // are found through the layer that holds it.
             f.Attach(effect, f.here);
             return new SetPropertyCmd(f.model, TypeVisualEffect, boost::any(effect), "amount",
                                       QStringLiteral("Amount"), PropertyValue(3.0f), nullptr, false);
         },
         {"Shot 20+60"},
         {"Shot 20+60"}},
        {"mask insert",
         [](F& f) {
             return new AppendMaskCmd(f.model, Mask::Create(f.here->ID(), L"Mask"),
                                      std::shared_ptr<AbstractLayer>(f.here));
         },
         {"Shot 20+60"},
         {"Shot 20+60"}},
        {"mask property",
         [](F& f) {
             const auto shape = Mask::Create(f.here->ID(), L"Mask");
             // The mask is put on the layer directly, so that the edit under test is the property
             // and not the insertion.
             f.here->Masks().PushBack(shape);
             return new SetPropertyCmd(f.model, TypeMask, boost::any(shape), "inverted", QStringLiteral("Inverted"),
                                       PropertyValue(true), nullptr, false);
         },
         {"Shot 20+60"},
         {"Shot 20+60"}},
        {"mask point insert",
         [](F& f) {
             const auto shape = Mask::Create(f.here->ID(), L"Mask");
             f.here->Masks().PushBack(shape);
             // The command knows just the path. The layer is two steps up: the path belongs to the
             // mask, and the mask to "Here".
             return new InsertPathPointCmd(f.model, PathPoint::Create(shape->Path()->ID(), Point2{5, 5}), shape->Path(),
                                           0);
         },
         {"Shot 20+60"},
         {"Shot 20+60"}},
        {"mask point property",
         [](F& f) {
             const auto shape = Mask::Create(f.here->ID(), L"Mask");
             const auto point = PathPoint::Create(shape->Path()->ID(), Point2{5, 5});
             shape->Path()->Points().PushBack(point);
             f.here->Masks().PushBack(shape);
             // Takes whichever property the point lists first, and then sets it to the value it
             // already has. The frames are expected to drop all the same: the command is not asked
             // whether the value differs.
             const std::string key = point->Properties()->PropertyNames().front();
             return new SetPropertyCmd(f.model, TypePathPoint, boost::any(point), key, QStringLiteral("Point"),
                                       point->Properties()->StaticValue(key), nullptr, false);
         },
         {"Shot 20+60"},
         {"Shot 20+60"}},
        {"layer parent",
         [](F& f) { return new SetParentLayerCmd(f.model, f.here, f.camera, nullptr); },
         {"Shot 20+60"},
         {"Shot 20+60"}},
        {"3D model instance insert",
         [](F& f) { return new InsertModelInstanceCmd(f.model, f.RobotInstance(), f.ModelLayer(), 0); },
         {"Shot 60+10"},
         {"Shot 60+10"}},
        {"3D animation instance insert",
         [](F& f) {
             // Builds the chain of layer and model instance by hand, parents included, so that the
             // animation inserted by the command can be traced up to the layer over 60 to 70.
             const auto layer = f.ModelLayer();
             const auto instance = f.RobotInstance();
             instance->SetParentCompositionID(f.composition->ID());
             instance->SetParentLayerID(layer->ID());
             layer->Model3DAssetInstances().PushBack(instance);
             const auto walk = Model3DAnimationAsset::Create(L"/media/walk.fbx");
             f.project->Assets().All().PushBack(walk);
             return new InsertModelAnimationInstanceCmd(
                 f.model, Model3DAnimationAssetInstance::Create(walk->ID(), L"Walk"), instance, 0);
         },
         {"Shot 60+10"},
         {"Shot 60+10"}},
        {"clip move in the sequence",
         [](F& f) {
             const auto clip = f.track->Objects().At(0);
             // Old and new track are the same; the clip just moves from 100 to 200. Its old place,
             // 100 to 150, and its new one, 200 to 250, both change, and they arrive as two blocks
             // in one line because they do not touch.
             return new MoveObjectCmd(f.model, clip, f.track, f.track, 200);
         },
         {"Sequence 100+50 200+50"},
         {"Sequence 100+50 200+50"}},
        {"clip effect property",
         [](F& f) {
             const auto effect = MakeEffect(EffectInstance::VisualEffect);
             // The effect is put on the clip without being told its parent, so the clip has to be
             // found by looking for who holds the effect.
             f.track->Objects().At(0)->Dazezov().PushBack(effect);
             return new SetPropertyCmd(f.model, TypeVisualEffect, boost::any(effect), "size", QStringLiteral("Size"),
                                       PropertyValue(4.0f), nullptr, false);
         },
         {"Sequence 100+50"},
         {"Sequence 100+50"}},
        {"clip effect property, the effect naming its clip",
         [](F& f) {
             const auto effect = MakeEffect(EffectInstance::VisualEffect);
             const auto clip = f.track->Objects().At(0);
             clip->Dazezov().PushBack(effect);
             // Same edit as above, but the effect now names its clip and the sequence. Both ways
             // of finding the clip must lead to the same frames.
             effect->SetParent(clip->ID(), f.project->Sequence()->ID(), 1);
             return new SetPropertyCmd(f.model, TypeVisualEffect, boost::any(effect), "size", QStringLiteral("Size"),
                                       PropertyValue(4.0f), nullptr, false);
         },
         {"Sequence 100+50"},
         {"Sequence 100+50"}},
        {"effect property, the effect naming a layer that does not hold it",
         [](F& f) {
             const auto effect = MakeEffect(EffectInstance::VisualEffect);
             f.Attach(effect, f.here);
             // The effect is held by "Here" but names the camera as its parent. The layer that
             // really holds it decides, so the expected span is that of "Here"; trusting the name
             // alone would drop the wrong frames and leave stale ones.
             effect->SetParent(f.camera->ID(), f.composition->ID(), 0);
             return new SetPropertyCmd(f.model, TypeVisualEffect, boost::any(effect), "amount",
                                       QStringLiteral("Amount"), PropertyValue(3.0f), nullptr, false);
         },
         {"Shot 20+60"},
         {"Shot 20+60"}},
        {"a part no layer or clip holds (everything)",
         [](F& f) {
             // Nothing holds this effect, so there is no span to narrow the drop to. Both shots
             // and the sequence are dropped at full length, which costs rendering but leaves no
             // stale frame.
             return new SetPropertyCmd(f.model, TypeVisualEffect, boost::any(MakeEffect(EffectInstance::VisualEffect)),
                                       "amount", QStringLiteral("Amount"), PropertyValue(3.0f), nullptr, false);
         },
         {"Shot 0+250", "Other 0+250", "Sequence 0+300"},
         {"Shot 0+250", "Other 0+250", "Sequence 0+300"}},
    };
}

} // namespace

// Runs one case through first run, undo and redo. After each step it checks the frames reported
// and that the assets' lists still agree with the timelines, since the next edit finds its frames
// through those lists.
TEST_P(FrameDirtyingEdit, DropsTheFramesItChangesOnRedoAndOnUndo)
{
    // Copied, because Cases() returns a temporary list; a reference into it would not outlive this
    // line.
    const EditCase edit = Cases().at(GetParam());
    SCOPED_TRACE(edit.name);
    // Must come before the reset, as the lambda may add content the model has to know. Nothing is
    // cleared afterwards, so a line caused by that preparation would show up in the first
    // comparison.
    AbstractCommand* command = edit.make(*this);
    model->Reset(); // rows for what the case added
    Push(command);
    EXPECT_EQ(Take(), edit.redo);
    ExpectUsersAsTheWalkFinds("after the edit");
    Stack().undo();
    EXPECT_EQ(Take(), edit.undo);
    ExpectUsersAsTheWalkFinds("after the undo");
    Stack().redo();
    EXPECT_EQ(Take(), edit.redo);
    ExpectUsersAsTheWalkFinds("after the redo");
}

// The range stops before its end, so the indices run from 0 to one less than the number of cases.
// A row added to Cases() gets its test without a change here.
INSTANTIATE_TEST_SUITE_P(Edits, FrameDirtyingEdit, ::testing::Range<std::size_t>(0, FrameDirtyingEdit::Cases().size()));

// Staleness travels up through two levels: the layer's shot, the shot that nests it, and the
// sequence that shows the nesting shot. Higher up, the whole span of the nested layer or clip is
// dropped, 5+10 and 200+60. The solid's own clip over 100 to 150 is absent, since an edit of the
// layer does not change the solid.
TEST_F(FrameDirtying, AnEditInANestedShotReachesTheShotAndTheSequenceThatShowIt)
{
    // The other shot shows the first over its frames 5 to 15; the sequence shows the other shot
    // over frames 200 to 260.
    ShownIn(other, composition, 5, 15, L"Nested");
    ShownOn(track, other, 200, 260);
    model->Reset();

    Push(new SetPropertyCmd(model, TypeAssetLayer, boost::any(std::shared_ptr<AbstractLayer>(here)), "rotationZ",
                            QStringLiteral("Rotation"), PropertyValue(45.0f), nullptr, false));
    const Lines expected = {"Shot 20+60", "Other 5+10", "Sequence 200+60"};
    EXPECT_EQ(Take(), expected);
    Stack().undo();
    EXPECT_EQ(Take(), expected);
}

// A project may have no receivers at all. The commands then must skip the report and still do and
// undo their work, which the layer's rotation and the clip's start show at the end.
TEST_F(FrameDirtying, WithoutReceiversAnEditDirtiesNothingAndStillWorks)
{
    project->SetDirtyCompositionFramesCallback(nullptr);
    project->SetDirtySequenceFramesCallback(nullptr);
    Push(new SetPropertyCmd(model, TypeAssetLayer, boost::any(std::shared_ptr<AbstractLayer>(here)), "rotationZ",
                            QStringLiteral("Rotation"), PropertyValue(45.0f), nullptr, false));
    Push(new MoveObjectCmd(model, track->Objects().At(0), track, track, 200));
    // Two commands were pushed, so it takes two undos: first the clip's move, then the rotation.
    Stack().undo();
    Stack().undo();
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(boost::get<float>(here->Properties()->StaticValue("rotationZ")), 0.0f);
    EXPECT_EQ(track->Objects().At(0)->StartFrame(), 100);
}

// Runs the same edits against a real render cache in place of the recording receivers: frames are
// put in, an edit is made, and the test asks which ones are left.
TEST_F(FrameDirtying, AnEditAndItsUndoDropTheStaleFramesFromTheRenderCache)
{
    using namespace kesp::ui::viewer;
    // Declared first and so destroyed last, after the database and the manager that work with
    // files in it.
    zdtest::TempFolder folder;
    std::string error;
    const auto database = CacheDBManager::Create(1, folder.Path("timeline.db").toStdWString(),
                                                 folder.Path("frames").toStdWString(), &error, 1);
    ASSERT_TRUE(database) << error;
    const auto thread = std::make_shared<GlarnThread>(zdtest::SharedGLContext(), nullptr, false);
    RenderManager manager(thread, true);
    manager.SetCacheDatabase(database);
    manager.SetProject(project); // the manager's receivers replace the fixture's
    // The same quality is used to insert the frames and to ask for them later, so both sides speak
    // of the same entries.
    const FrameQuality quality = manager.Cache().Quality();
    // One item serves for all frames. The test asks whether a frame is cached, not what it
    // contains.
    const auto item = zdtest::EncodedFrameItem(16, std::vector<std::uint8_t>(16, 7));
    // Puts frames into the cache as if they had been rendered, and expects each insertion to
    // return 0. It is used again after the edit, to stand for a new render.
    const auto cacheFrames = [&](const qvtl::QvID& timeline, std::initializer_list<int> frames) {
        thread->WithFrameCache([&](TimelineFrameCache& cache) {
            for (const int each : frames)
                EXPECT_EQ(cache.Files().Insert(true, timeline, each, quality, item), 0);
        });
    };
    // One frame before the layer's span of 20 to 80, one inside it and one after it, so a drop
    // that is too wide shows as clearly as one that is missing.
    cacheFrames(composition->ID(), {10, 30, 90});
    // Chosen for the clip's move at the end: 120 lies where the clip is now, 220 where it will be,
    // and 50 outside both.
    cacheFrames(project->Sequence()->ID(), {50, 120, 220});

    // "Here" shows in the shot over 20 to 80 and, through the plane, in the sequence over 100 to 150.
    Push(new SetPropertyCmd(model, TypeAssetLayer, boost::any(std::shared_ptr<AbstractLayer>(here)), "rotationZ",
                            QStringLiteral("Rotation"), PropertyValue(45.0f), nullptr, false));
    EXPECT_EQ(manager.CachedFrames(composition->ID(), {{0, 250}}, quality), (FrameBlockList{{10, 1}, {90, 1}}));
    // The plane is a solid, not the shot: the sequence keeps its frames.
    EXPECT_EQ(manager.CachedFrames(project->Sequence()->ID(), {{0, 300}}, quality),
              (FrameBlockList{{50, 1}, {120, 1}, {220, 1}}));

    // The frame rendered again after the edit goes stale with the undo.
    cacheFrames(composition->ID(), {30});
    // Without a report from the undo, frame 30 would stay in the cache showing the rotation that
    // has just been taken back.
    Stack().undo();
    EXPECT_EQ(manager.CachedFrames(composition->ID(), {{0, 250}}, quality), (FrameBlockList{{10, 1}, {90, 1}}));

    Push(new MoveObjectCmd(model, track->Objects().At(0), track, track, 200));
    // The move from 100 to 200 drops 100 to 150 and 200 to 250, which takes 120 and 220 and leaves
    // 50.
    EXPECT_EQ(manager.CachedFrames(project->Sequence()->ID(), {{0, 300}}, quality), (FrameBlockList{{50, 1}}));
}

namespace {

class ModelLayerMove;

/// A change of the shots' 3D model layers, made by a command; the frames an edit of the robot
/// dirties after it runs (and after its redo), and after its undo.
struct ModelLayerCase {
    const char* name;
    std::function<AbstractCommand*(ModelLayerMove&)> make;
    // These are not the frames the command itself reports, as in EditCase, but those of an edit of
    // the robot made afterwards. They show whether the command kept the project's knowledge of
    // model layers up to date.
    Lines afterRedo;
    Lines afterUndo;
};

/// The robot plays in a 3D model layer of the shot over frames 60 to 70; the other shot holds a
/// 3D model layer of nothing.
class ModelLayerMove : public FrameDirtying, public ::testing::WithParamInterface<std::size_t> {
public:
    static std::vector<ModelLayerCase> Cases();

protected:
    // The base SetUp has to run first, as it provides the project and the two shots. No reset
    // follows here, so the tests do that once their own content is in place.
    void SetUp() override
    {
        FrameDirtying::SetUp();
        robot = Model3DAsset::Create(L"/media/robot.fbx");
        project->Assets().All().PushBack(robot);
        // Asks for the robot to list the instance, because the layer is pushed into the shot by
        // hand on the next line and no command does it.
        models = RobotLayer(composition, 60, 70, true);
        composition->Layers().PushBack(models);
        const auto empty = Model3DLayer::Create(L"Empty", 640, 360, 0, 250);
        empty->SetParentComposition(other->ID(), std::static_pointer_cast<LayerContainer>(other));
        // Covers all 250 frames of the other shot but plays no model. If layers were counted by
        // kind and not by what they hold, "Other 0+250" would turn up in the results.
        other->Layers().PushBack(empty);
    }
    /// A 3D model layer of the shot over start to end playing the robot, in no shot yet; the
    /// robot lists the instance when asked (a layer insert command lists it itself).
    std::shared_ptr<Model3DLayer> RobotLayer(const std::shared_ptr<CompositionAsset>& shot, FrameNumber start,
                                             FrameNumber end, bool listed = false) const
    {
        const auto layer = Model3DLayer::Create(L"Robot", 640, 360, start, end);
        layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
        const auto instance = Model3DAssetInstance::Create(*robot);
        instance->SetParentCompositionID(shot->ID());
        instance->SetParentLayerID(layer->ID());
        layer->Model3DAssetInstances().PushBack(instance);
        if (listed)
            robot->Instances().Append(instance->AssetInstance());
        return layer;
    }
    /// The frames of the 3D model layers that play the asset, found below every shot.
    Lines ModelUsersByWalk(const qvtl::QvID& asset) const
    {
        // The counterpart of UsersByWalk for 3D models, again without using the assets' lists. It
        // looks at shots alone and produces lines in the project's order of shots, which RobotEdit
        // compares without sorting.
        Lines lines;
        for (const auto& each : project->Assets().GetByType(AssetType_Composition)) {
            const auto shot = std::static_pointer_cast<CompositionAsset>(each);
            FrameBlockList spans;
            for (const auto& layer : shot->Layers()) {
                const auto held = std::dynamic_pointer_cast<Model3DLayer>(layer);
                if (!held)
                    continue;
                // A layer counts if one of its instances is of the asset, or if one of their
                // animations is. The flag adds the layer's span once, however many instances
                // match.
                bool plays = false;
                for (const auto& instance : held->Model3DAssetInstances()) {
                    plays = plays || instance->AssetID() == asset;
                    for (const auto& animation : instance->AnimationInstances())
                        plays = plays || animation->AssetID() == asset;
                }
                if (plays)
                    spans.AddBlock(layer->StartFrame(), layer->EndFrame() - layer->StartFrame());
            }
            if (!spans.IsEmpty())
                lines.push_back(Line(QString::fromStdWString(shot->Name()), spans));
        }
        return lines;
    }
    /// What an edit of the robot dirties, checked against the walk.
    Lines RobotEdit(const char* when)
    {
        // Clears first, so lines from the command just run are not mistaken for those of the edit.
        // AssetChanged then reports without altering the robot, which allows it to be called
        // between any two steps.
        SCOPED_TRACE(when);
        heard.clear();
        kesp::ui::common::FrameDirtying::AssetChanged(model, robot->ID());
        const Lines lines = Take();
        EXPECT_EQ(lines, ModelUsersByWalk(robot->ID()));
        return lines;
    }

    // Part of the project's assets but not filed in the bin by SetUp; a test that removes it
    // through the bin must file it first.
    std::shared_ptr<Model3DAsset> robot;
    // The shot's layer over 60 to 70 that plays the robot, and the target of the remove and move
    // cases.
    std::shared_ptr<Model3DLayer> models;
};

std::vector<ModelLayerCase> ModelLayerMove::Cases()
{
    using F = ModelLayerMove;
    // A move to the other shot keeps the layer's span, so "Shot 60+10" becomes "Other 60+10".
    // After the removal the robot has no user left and an edit drops nothing, while removing
    // "Here" must leave the result untouched.
    return {
        {"insert into the other shot",
         [](F& f) { return new InsertLayerCmd(f.model, f.RobotLayer(f.other, 5, 15), f.other, 0); },
         {"Shot 60+10", "Other 5+10"},
         {"Shot 60+10"}},
        {"insert a second into the shot",
         [](F& f) { return new InsertLayerCmd(f.model, f.RobotLayer(f.composition, 100, 120), f.composition, 0); },
         {"Shot 60+10 100+20"},
         {"Shot 60+10"}},
        {"remove",
         [](F& f) { return new RemoveLayerCmd(f.model, f.models, f.composition, {}, nullptr); },
         {},
         {"Shot 60+10"}},
        {"move within its shot",
         [](F& f) { return new MoveLayerCmd(f.model, f.models, f.composition, 0); },
         {"Shot 60+10"},
         {"Shot 60+10"}},
        {"move to the other shot",
         [](F& f) { return new MoveLayerCmd(f.model, f.models, f.other, 0); },
         {"Other 60+10"},
         {"Shot 60+10"}},
        {"remove a layer of another kind",
         [](F& f) { return new RemoveLayerCmd(f.model, f.here, f.composition, {}, nullptr); },
         {"Shot 60+10"},
         {"Shot 60+10"}},
    };
}

} // namespace

// Goes round twice, so that an undo which restores the layer but not the record of it, or a redo
// that records it a second time, shows in a later step.
TEST_P(ModelLayerMove, AnAssetEditDropsTheFramesOfTheModelLayersPlayingItAfterEachStep)
{
    const ModelLayerCase change = Cases().at(GetParam());
    SCOPED_TRACE(change.name);
    // Fixes the starting point, so that a wrong result further down can be laid to the change and
    // not to the setup.
    EXPECT_EQ(RobotEdit("before"), Lines{"Shot 60+10"});
    AbstractCommand* command = change.make(*this);
    model->Reset();
    Push(command);
    EXPECT_EQ(RobotEdit("after the change"), change.afterRedo);
    Stack().undo();
    EXPECT_EQ(RobotEdit("after the undo"), change.afterUndo);
    Stack().redo();
    EXPECT_EQ(RobotEdit("after the redo"), change.afterRedo);
    Stack().undo();
    EXPECT_EQ(RobotEdit("after the second undo"), change.afterUndo);
}

INSTANTIATE_TEST_SUITE_P(Changes, ModelLayerMove, ::testing::Range<std::size_t>(0, ModelLayerMove::Cases().size()));

TEST_F(ModelLayerMove, RemovingTheModelDropsTheFramesOfItsLayersAfterEveryStep)
{
    project->Bin()->AppendAsset(robot);
    model->Reset(); // the shot's model learns of the robot's layer
    const Lines before = RobotEdit("before");
    ASSERT_EQ(before, Lines{"Shot 60+10"});
    // The removal drops the frames of the robot's users, and the instance's own removal those of
    // its layer again.
    const Lines expected = {"Shot 60+10", "Shot 60+10"};
    const auto& filed = project->Bin()->Assets();
    Push(new RemoveAssetCmd(model, robot, project->Bin(),
                            std::size_t(std::find(filed.begin(), filed.end(), robot) - filed.begin())));
    EXPECT_EQ(Take(), expected);
    // The removal takes the robot's instance out of the layer, not the layer out of the shot.
    EXPECT_TRUE(models->Model3DAssetInstances().IsEmpty());
    Stack().undo();
    EXPECT_EQ(Take(), expected);
    EXPECT_EQ(models->Model3DAssetInstances().Count(), 1u);
    Stack().redo();
    EXPECT_EQ(Take(), expected);
    Stack().undo();
    EXPECT_EQ(Take(), expected);
    // After two full rounds an edit of the robot must find the same frames as at the start.
    EXPECT_EQ(RobotEdit("after the undo"), before);
}

// A shot's layer list also keeps a record of its 3D model layers, read through Kept(). The test
// checks that this record stays in step with the list itself through insertion, erasure, copying,
// moving and clearing; a stale entry would name a layer the list no longer holds.
TEST_F(FrameDirtying, TheModelLayersOfAShotFollowItsListWhenClearedCopiedAndMoved)
{
    const auto robot = Model3DAsset::Create(L"/media/robot.fbx");
    const auto layer = Model3DLayer::Create(L"Robot", 640, 360, 60, 70);
    layer->Model3DAssetInstances().PushBack(Model3DAssetInstance::Create(*robot));
    // Returns plain pointers in the order the record gives them. The comparison with "one"
    // therefore checks that it is this very layer, and that it is given once.
    const auto held = [](const CompositionAsset::LayerList& list) {
        std::vector<const AbstractLayer*> layers;
        list.Kept().ForEach([&](const AbstractLayer& each) { layers.push_back(&each); });
        return layers;
    };
    const std::vector<const AbstractLayer*> one{layer.get()};
    CompositionAsset::LayerList list;
    // An ordinary asset layer, which must not turn up in the record.
    list.PushBack(here);
    list.PushBack(layer);
    list.PushBack(layer); // held twice: stays until both are gone
    EXPECT_EQ(held(list), one);
    // Removes the second entry of the layer: "Here" is at 0 and the layer at 1 and 2. The one at 1
    // remains, so the record must keep it.
    list.Erase(2);
    EXPECT_EQ(held(list), one);
    // A copy holds the same layer objects, not copies of them, and needs a record of its own.
    const CompositionAsset::LayerList copied(list);
    EXPECT_EQ(held(copied), one);
    CompositionAsset::LayerList assigned;
    assigned = copied;
    EXPECT_EQ(held(assigned), one);
    CompositionAsset::LayerList moved(std::move(list));
    EXPECT_EQ(held(moved), one);
    // The list moved from must give up its record along with its layers. The same is asked of move
    // assignment below.
    EXPECT_TRUE(held(list).empty());
    list = std::move(moved);
    EXPECT_EQ(held(list), one);
    EXPECT_TRUE(held(moved).empty());
    // With the last entry gone, the record has to let go of the layer as well.
    list.Remove(layer);
    EXPECT_TRUE(held(list).empty());
    assigned.Clear();
    EXPECT_TRUE(held(assigned).empty());
    // Clearing the assigned list must not reach the list it was copied from.
    EXPECT_EQ(held(copied), one);
}
