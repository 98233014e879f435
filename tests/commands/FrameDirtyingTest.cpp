// The settings edit commands tell the project which rendered frames they made stale, through
// the project's dirty-frame receivers (the render caches' in the editor).

#include "StructureFixture.h"

#include "commands/AssetEditCommands.h"
#include "commands/LayerEditCommands.h"
#include "commands/RelinkAssetCmd.h"
#include "commands/RemoveAssetCmd.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/media/MediaPath.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/project/CopyOptions.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/text/TextBox.h"

#include <sstream>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

/// Heard frames as "<timeline name> start+count ..." lines.
class FrameDirtying : public zdtest::StructureFixture {
protected:
    void SetUp() override
    {
        StructureFixture::SetUp();
        project->Sequence()->Settings().SetFrameCount(300);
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
        const auto clip = AssetVisualObject::Create(solid);
        clip->SetFrames(100, 150);
        track->InsertObject(clip);
        solid->Instances().Append(clip->AssetInstance());
        project->Bin()->AppendAsset(solid);
        model->Reset();
        heard.clear();
    }
    static std::string Line(const QString& timeline, const FrameBlockList& frames)
    {
        std::ostringstream line;
        line << timeline.toStdString();
        for (const auto& block : frames)
            line << ' ' << block.start << '+' << block.count;
        return line.str();
    }
    std::vector<std::string> Take() { return std::exchange(heard, {}); }

    std::vector<std::string> heard;
    std::shared_ptr<AssetLayer> here;
    std::shared_ptr<VideoTrack> track;
};

using Lines = std::vector<std::string>;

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
    const auto nested = AssetLayer::Create(composition->ID(), L"Nested", 5, 15, true, false);
    nested->SetParentComposition(other->ID(), std::static_pointer_cast<LayerContainer>(other));
    other->Layers().PushBack(nested);
    composition->Instances().Append(nested->AssetInstance());
    CompositionAssetInfo info(composition);
    info.name = L"Renamed";
    Push(new EditCompositionAssetCmd(model, composition, info));
    EXPECT_EQ(Take(), (Lines{"Renamed 0+250", "Other 5+10"}));
    Stack().undo();
    EXPECT_EQ(Take(), (Lines{"Shot 0+250", "Other 5+10"}));
}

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
    Push(new EditTextLayerCmd(model, text->Text(), TextBoxInfo{text->Text()->Width() + 10.f, text->Text()->Height()}));
    EXPECT_EQ(Take(), Lines{"Shot 10+30"});
    Stack().undo();
    EXPECT_EQ(Take(), Lines{"Shot 10+30"});
    // A box no layer of the project shows drops nothing.
    Push(new EditTextLayerCmd(model, TextBox::Create(), TextBoxInfo{500.f, 500.f}));
    EXPECT_TRUE(Take().empty());
}

TEST_F(FrameDirtying, SequenceSettingsDropTheWholeSequenceAtItsLengthEachTime)
{
    AudioVideoSettings settings = project->Sequence()->Settings();
    settings.SetFrameRate(settings.FrameRate() * 2); // doubles the length
    Push(new EditSequenceCmd(model, settings));
    EXPECT_EQ(Take(), Lines{"Sequence 0+600"});
    Stack().undo();
    EXPECT_EQ(Take(), Lines{"Sequence 0+300"});
}

TEST_F(FrameDirtying, RemovingAnAssetDropsTheFramesOfItsUsersWhileTheyAreThere)
{
    Push(new RemoveAssetCmd(model, solid, project->Bin(), 0));
    const Lines expected = {"Shot 20+60", "Sequence 100+50"};
    EXPECT_EQ(Take(), expected);
    Stack().undo();
    EXPECT_EQ(Take(), expected);
    Stack().redo();
    EXPECT_EQ(Take(), expected);
}

TEST_F(FrameDirtying, ARelinkDropsTheFramesOfTheAsset)
{
    const auto image = ImageAsset::Create(L"/media/old.png");
    project->Assets().All().PushBack(image);
    const auto shown = AssetLayer::Create(image->ID(), L"Still", 40, 45, true, false);
    shown->SetParentComposition(composition->ID(), std::static_pointer_cast<LayerContainer>(composition));
    composition->Layers().PushBack(shown);
    image->Instances().Append(shown->AssetInstance());
    RelinkFile entry;
    entry.asset = image;
    entry.path = MediaPath::CreateFilePath(image->Filename());
    Push(new RelinkAssetCmd(model, entry, MediaPath::CreateFilePath(L"/media/new.png")));
    EXPECT_EQ(Take(), Lines{"Shot 40+5"});
    Stack().undo();
    EXPECT_EQ(Take(), Lines{"Shot 40+5"});
}

TEST_F(FrameDirtying, A3DModelEditDropsTheFramesOfTheLayersHoldingIt)
{
    const auto robot = Model3DAsset::Create(L"/media/robot.fbx");
    robot->AppendMaterial(Model3DMaterial::Create(L"Body"));
    project->Assets().All().PushBack(robot);
    const auto models = Model3DLayer::Create(L"Models", 640, 360, 60, 70);
    models->SetParentComposition(composition->ID(), std::static_pointer_cast<LayerContainer>(composition));
    composition->Layers().PushBack(models);
    const auto instance = Model3DAssetInstance::Create(*robot);
    instance->SetParentCompositionID(composition->ID());
    instance->SetParentLayerID(models->ID());
    models->Model3DAssetInstances().PushBack(instance);
    robot->Instances().Append(instance->AssetInstance());
    model->Reset();
    const auto edited = std::static_pointer_cast<Model3DAsset>(robot->Copy(nullptr, CopyOption_KeepIdentifiers));
    edited->Materials()[0]->SetOpacity(50.0f);
    Push(new EditModel3DAssetCmd(model, robot, edited));
    EXPECT_EQ(Take(), Lines{"Shot 60+10"});
    Stack().undo();
    EXPECT_EQ(Take(), Lines{"Shot 60+10"});

    // An animation that a model instance plays.
    const auto walk = Model3DAnimationAsset::Create(L"/media/walk.fbx");
    project->Assets().All().PushBack(walk);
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
