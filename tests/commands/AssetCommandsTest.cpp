// Asset commands: inserting, removing with every user, moving between folders, relinking texts,
// repairing pasted composite shots and the composite-shot model cache.

#include "StructureFixture.h"

#include "commands/ConnectAssetInstancesCmd.h"
#include "commands/InsertAssetCmd.h"
#include "commands/ModelInstanceCommands.h"
#include "commands/MoveAssetCmd.h"
#include "commands/RelinkAssetCmd.h"
#include "commands/RemoveAssetCmd.h"
#include "commands/RemoveLayerCmd.h"
#include "commands/RemoveObjectCmd.h"
#include "common/CommandTransaction.h"
#include "common/KespSignals.h"
#include "common/ModelManager.h"
#include "common/application/AnalyticsReportQueue.h"
#include "common/settings/KespUserPref.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/PreRenders.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "prerender/PreRenderManager.h"
#include "prerender/ProxyMediaManager.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <functional>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

/// The plane is filed in the root folder and used by two clips of the sequence, by a layer of
/// the composite shot and by a layer of the other composite shot (which has its own model).
class AssetCommands : public zdtest::StructureFixture {
protected:
    // Builds the users of the plane directly, without commands, so the undo stack holds only what
    // a test pushes. Placing a user and entering it in the plane's instance list are separate
    // steps, and both are needed: the removal command finds the users through that list. The
    // result is four instances, two clips and two layers, a number several tests count on.
    void SetUp() override
    {
        StructureFixture::SetUp();
        project->Bin()->AppendAsset(composition);
        project->Bin()->AppendAsset(other);
        project->Bin()->AppendAsset(solid);
        // The fixture keeps a pointer to the cached model, so a test can tell whether an undo puts
        // back this very object or only one with the same ID.
        otherModel = std::static_pointer_cast<kesp::ui::composition::CompositionModel>(
            document->ModelManager()->At(other->ID()));
        otherModel->SetDispatchMode(CommonModel::DispatchBroadcast);

        const auto sequence = project->Sequence();
        track = VideoTrack::Create(L"V1");
        sequence->InsertVideoTrack(0, track);
        // The clips cover frames 0 to 50 and 50 to 100, so they touch without overlapping.
        // `clips[0]` is the earlier one and `clips[1]` the later one.
        for (int start : {0, 50}) {
            const auto clip = AssetVisualObject::Create(solid);
            clip->SetFrames(start, start + 50);
            track->InsertObject(clip);
            solid->Instances().Append(clip->AssetInstance());
            clips.push_back(clip);
        }
        here = SolidLayer(L"Here");
        AddLinked(here);
        there = SolidLayer(L"There");
        // The layer's parent, the shot's layer list and the plane's instance list have to agree.
        // Removing the asset looks the layer up in the shot it names as its parent and throws when
        // it is not there.
        there->SetParentComposition(other->ID(), std::static_pointer_cast<LayerContainer>(other));
        other->Layers().PushBack(there);
        solid->Instances().Append(there->AssetInstance());
        // The shots were built behind their models' backs, as a loaded project is.
        model->Reset();
        otherModel->Reset();
        // Throws away what the set-up itself logged, so a test that takes the log sees only the
        // messages of its own steps.
        log.Take();
    }
    // Gives the position in the root folder, or the number of assets there when the asset is not
    // filed in it. A result equal to that number therefore means "not found" and is no valid index
    // for a removal.
    std::size_t RootIndex(const std::shared_ptr<AbstractAsset>& asset) const
    {
        const auto& filed = project->Bin()->Assets();
        return std::size_t(std::find(filed.begin(), filed.end(), asset) - filed.begin());
    }

    std::shared_ptr<kesp::ui::composition::CompositionModel> otherModel;
    std::shared_ptr<VideoTrack> track;
    std::vector<std::shared_ptr<AbstractSequenceObject>> clips;
    // `here` lies in the fixture's shot `composition` and `there` in `other`, where it is the only
    // layer.
    std::shared_ptr<AssetLayer> here, there;
};

TEST_F(AssetCommands, RemovingAnAssetRemovesItsUsersFirstAndUndoBringsItBackFirst)
{
    const QString before = ProjectXml();
    // The constructor already builds the child commands, before anything is carried out, so they
    // can be looked at through this pointer ahead of the push.
    auto* removal = new RemoveAssetCmd(model, solid, project->Bin(), RootIndex(solid));
    // One child for each user: the two clips come first as object removals, then the two layers as
    // layer removals.
    ASSERT_EQ(removal->childCount(), 4);
    EXPECT_NE(dynamic_cast<const RemoveObjectCmd*>(removal->child(0)), nullptr);
    EXPECT_NE(dynamic_cast<const RemoveObjectCmd*>(removal->child(1)), nullptr);
    EXPECT_NE(dynamic_cast<const RemoveLayerCmd*>(removal->child(2)), nullptr);
    EXPECT_NE(dynamic_cast<const RemoveLayerCmd*>(removal->child(3)), nullptr);
    Push(removal);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Remove Asset"));
    EXPECT_TRUE(track->Objects().IsEmpty());
    // This shot has further layers from the base fixture, so the layer is looked up by its ID. The
    // other shot held nothing else and can be checked for being empty.
    EXPECT_EQ(composition->Layers().IndexOf(here->ID()), CompositionAsset::LayerList::npos);
    EXPECT_TRUE(other->Layers().IsEmpty());
    EXPECT_FALSE(project->Assets().GetByID(solid->ID()));
    EXPECT_EQ(RootIndex(solid), project->Bin()->Assets().size());
    EXPECT_EQ(SolidInstances(), 0u);
    // The asset's own message comes last, after its users'.
    const auto lines = log.Take();
    ASSERT_FALSE(lines.empty());
    // The last number is the plane's place in the root folder. `SetUp` files the two shots and
    // then the plane, at 0, 1 and 2.
    EXPECT_EQ(lines.back(), "Remove 1403 2");
    const QString removed = ProjectXml();

    // Undo: the asset is back before any user.
    struct FirstInsert : ModelObserverAdaptor<CommonModel> {
        void OnMessage(const Message& message) override
        {
            // The type check has to come before the cast, since only a message of this type is an
            // `InsertMsg`. Once `first` is filled, later insertions leave it alone.
            if (message.Type() == 1 && first.empty())
                first = std::to_string(static_cast<const InsertMsg&>(message).type);
        }
        std::string first;
    } watcher;
    watcher.SetModel(model);
    Stack().undo();
    // Taken off again, so that the redo and the undo further down no longer reach the watcher.
    watcher.SetModel(nullptr);
    EXPECT_EQ(watcher.first, "1403");
    // Comparing the written form of the whole project also catches a wrong order or a value left
    // changed, which the counts below would miss.
    EXPECT_EQ(ProjectXml(), before);
    EXPECT_EQ(SolidInstances(), 4u);
    EXPECT_EQ(track->Objects().Count(), 2u);
    Stack().redo();
    // The redo has to give the same project as the first run, and a second undo the same as the
    // first, so the command keeps what it needs through repeated turns.
    EXPECT_EQ(ProjectXml(), removed);
    Stack().undo();
    EXPECT_EQ(ProjectXml(), before);
}

TEST_F(AssetCommands, ModelAndAnimationUsersGoFromTheHighestIndexDown)
{
    const auto robot = Model3DAsset::Create(L"/media/robot.fbx");
    const auto walk = Model3DAnimationAsset::Create(L"/media/walk.fbx");
    for (const std::shared_ptr<AbstractAsset>& asset :
         {std::shared_ptr<AbstractAsset>(robot), std::shared_ptr<AbstractAsset>(walk)}) {
        project->Assets().All().PushBack(asset);
        project->Bin()->AppendAsset(asset);
    }
    const auto models = Model3DLayer::Create(L"Models", 640, 360, 0, 250);
    InsertAt(models, 0);
    std::vector<Model3DAssetInstancePtr> placed;
    // Two instances of the robot with two animations each: the walk gets four users and the robot
    // two. The parent IDs and instance lists are filled in by hand here too, since no command does
    // it.
    for (int i = 0; i < 2; ++i) {
        const auto instance = Model3DAssetInstance::Create(*robot);
        models->Model3DAssetInstances().PushBack(instance);
        instance->SetParentCompositionID(composition->ID());
        instance->SetParentLayerID(models->ID());
        robot->Instances().Append(instance->AssetInstance());
        for (int j = 0; j < 2; ++j) {
            const auto animation = Model3DAnimationAssetInstance::Create(walk->ID(), L"Walk");
            animation->SetParentCompositionID(composition->ID());
            animation->SetParentInstanceID(instance->ID());
            instance->AnimationInstances().PushBack(animation);
            walk->Instances().Append(animation->AssetInstance());
        }
        placed.push_back(instance);
    }
    model->Reset();
    log.Take();

    const QString before = ProjectXml();
    Push(new RemoveAssetCmd(model, walk, project->Bin(), RootIndex(walk)));
    // Within an instance, animation 1 goes before animation 0. Going down from the highest index
    // means that no removal shifts the place of one still to come. The walk was filed straight
    // after the robot, so its old index is the robot's plus one.
    EXPECT_EQ(log.Take(),
              (std::vector<std::string>{"Remove 3100 1", "Remove 3100 0", "Remove 3100 1", "Remove 3100 0",
                                        "Remove 1408 " + std::to_string(RootIndex(robot) + 1)}));
    EXPECT_TRUE(placed[0]->AnimationInstances().IsEmpty());
    Stack().undo();
    EXPECT_EQ(ProjectXml(), before);
    // Drops the messages of the undo, so that the next list holds only the second removal.
    log.Take();

    Push(new RemoveAssetCmd(model, robot, project->Bin(), RootIndex(robot)));
    const auto lines = log.Take();
    // Each instance goes after the rows it holds (its node item and its animations), the
    // higher index first, and the asset last.
    ASSERT_EQ(lines.size(), 9u);
    // Each instance accounts for four lines: its node item, two animations and the instance
    // itself. Two instances make eight, and the asset's own line, checked separately, is the
    // ninth.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end() - 1),
              (std::vector<std::string>{"Remove 2702 0", "Remove 3100 1", "Remove 3100 0", "Remove 2700 1",
                                        "Remove 2702 0", "Remove 3100 1", "Remove 3100 0", "Remove 2700 0"}));
    // `rfind` with position 0 tests only whether the line begins with this text; the index after
    // it is left open.
    EXPECT_EQ(lines.back().rfind("Remove 1405 ", 0), 0u) << lines.back();
    EXPECT_TRUE(models->Model3DAssetInstances().IsEmpty());
    Stack().undo();
    EXPECT_EQ(ProjectXml(), before);
}

TEST_F(AssetCommands, ACompositeShotLeavesAndReentersTheModelCache)
{
    // The other shot's only layer uses the plane; it is used by nothing itself.
    zdtest::MessageLog cached;
    // The log of the fixture does not cover this shot's own model, so a second log listens to it.
    cached.SetModel(otherModel);
    Push(new RemoveAssetCmd(model, other, project->Bin(), RootIndex(other)));
    EXPECT_FALSE(document->ModelManager()->Contains(other->ID()));
    EXPECT_EQ(cached.Take(), std::vector<std::string>{"Remove 1803 0"});
    EXPECT_EQ(SolidInstances(), 3u); // the shot's layer left the plane's list with the shot
    Stack().undo();
    EXPECT_TRUE(document->ModelManager()->Contains(other->ID()));
    // Compares pointers: the undo has to put back the model that was cached before, since others
    // may still hold it, and not build a new one for the same ID.
    EXPECT_EQ(document->ModelManager()->At(other->ID()), otherModel);
    EXPECT_EQ(SolidInstances(), 4u);
    // A second insertion of the same model is refused.
    EXPECT_THROW(document->ModelManager()->Add(otherModel), std::runtime_error);
    // The log is a local while the model belongs to the fixture and lives longer, so the link is
    // cut before the log goes.
    cached.SetModel(nullptr);
}

/// Managers that note the assets whose pre-render or proxy they are asked to drop.
class NotingPreRenders : public kesp::ui::prerender::PreRenderManager {
public:
    explicit NotingPreRenders(const std::shared_ptr<KespDocument>& document)
        : PreRenderManager(document, nullptr)
    {
    }
    // Notes the ID and then lets the real manager do its work, so the removal behaves as it would
    // without the note.
    bool RemovePreRender(const std::shared_ptr<AbstractAsset>& asset) override
    {
        asked.push_back(asset->ID());
        return PreRenderManager::RemovePreRender(asset);
    }
    // Kept in the order of the calls and with repeats, so a test can also count how often the same
    // asset was asked for.
    std::vector<qvtl::QvID> asked;
};

class NotingProxies : public kesp::ui::proxy::ProxyMediaManager {
public:
    explicit NotingProxies(const std::shared_ptr<KespDocument>& document)
        : ProxyMediaManager(document, {})
    {
    }
    // The note is made before the base class looks for a proxy, so a request counts even when the
    // asset has none, as with the media in the test below.
    bool DestroyProxy(const std::shared_ptr<AbstractAsset>& asset) override
    {
        asked.push_back(asset->ID());
        return ProxyMediaManager::DestroyProxy(asset);
    }
    std::vector<qvtl::QvID> asked;
};

TEST_F(AssetCommands, PreRenderAndProxyAreDroppedByKindAndOnlyWithTheirManagers)
{
    const auto media = MediaAsset::Create(L"/media/clip.mov");
    Push(new InsertAssetCmd(model, media, project->Bin(), 0, 1));
    // Without managers the removals go through all the same.
    Push(new RemoveAssetCmd(model, media, project->Bin(), 0));
    // `RootIndex` is asked anew for each command. Inserting the media at 0 moved the other assets
    // up by one, and each removal moves those behind it down again, so a stored index would be out
    // of date.
    Push(new RemoveAssetCmd(model, other, project->Bin(), RootIndex(other)));
    Stack().undo();
    // After both undos the media and the shot are back in the project, ready for the same removals
    // with managers in place.
    Stack().undo();

    const auto preRenders = std::make_shared<NotingPreRenders>(document);
    const auto proxies = std::make_shared<NotingProxies>(document);
    document->SetPreRenderManager(preRenders);
    document->SetProxyMediaManager(proxies);
    // Media: the proxy only; composite shot: the pre-render only; plane: neither.
    Push(new RemoveAssetCmd(model, media, project->Bin(), 0));
    Push(new RemoveAssetCmd(model, other, project->Bin(), RootIndex(other)));
    Push(new RemoveAssetCmd(model, solid, project->Bin(), RootIndex(solid)));
    EXPECT_EQ(preRenders->asked, std::vector<qvtl::QvID>{other->ID()});
    EXPECT_EQ(proxies->asked, std::vector<qvtl::QvID>{media->ID()});
    // Undoing a removal asks nothing; undoing the insertion takes the asset out again.
    Stack().undo();
    Stack().undo();
    Stack().undo();
    // The three removals have been undone and the count is still one, so putting an asset back
    // does not touch its proxy.
    EXPECT_EQ(proxies->asked.size(), 1u);
    Stack().undo();
    EXPECT_EQ(Stack().index(), 0);
    // The second entry comes from undoing the insertion, which takes the media out of the project
    // just as a removal does.
    EXPECT_EQ(proxies->asked, (std::vector<qvtl::QvID>{media->ID(), media->ID()}));
    EXPECT_EQ(preRenders->asked.size(), 1u);
    document->SetPreRenderManager(nullptr);
    document->SetProxyMediaManager(nullptr);
}

/// A finished record whose media files lie in a task folder of `root`, as the managers make them.
std::shared_ptr<AssetProxy> FinishedRecord(const QString& root, const std::shared_ptr<MediaAsset>& source,
                                           QString& taskFolder)
{
    // The caller gets the path of the new folder through `taskFolder`. The random name keeps two
    // records under the same root apart.
    taskFolder = root + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces);
    EXPECT_TRUE(QDir().mkpath(taskFolder));
    auto record = AssetProxy::Create();
    for (const char* name : {"video.mp4", "audio.wav"}) {
        QFile file(taskFolder + QLatin1Char('/') + QLatin1String(name));
        // Checks that all four bytes were written. The file is closed at the end of each turn,
        // before a media asset is made for its path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write("made") == 4);
    }
    // With a source the record is a proxy and names only the video. Without one it is a pre-render
    // and gets the audio as its own asset. Both files are written to the folder in either case.
    record->SetVideoAsset(MediaAsset::Create((taskFolder + QStringLiteral("/video.mp4")).toStdWString()), source);
    if (!source)
        record->SetAudioAsset(MediaAsset::Create((taskFolder + QStringLiteral("/audio.wav")).toStdWString()));
    record->SetState(AssetProxy::ProxyState_Ready);
    record->SetProgress(100);
    return record;
}

/// A used media asset with a finished proxy and a composite shot with a finished pre-render,
/// removed and inserted by undoable steps with the real managers: their files stay while a step
/// can be undone, the undo or redo puts the records back, and the files go only with the command.
TEST_F(AssetCommands, GeneratedMediaOutliveAnUndoableRemovalAndGoWithIt)
{
    zdtest::TempFolder folder;
    // Both preferences point into the temporary folder, where the records of this test have their
    // task folders.
    KespUserPref::SetValue("Options", "ProxyDirectoryPath", folder.Path("proxies"));
    KespUserPref::SetValue("Options", "PreRenderDirectoryPath", folder.Path("prerenders"));
    const auto preRenders = std::make_shared<kesp::ui::prerender::PreRenderManager>(document, nullptr);
    const auto proxies = std::make_shared<kesp::ui::proxy::ProxyMediaManager>(
        document, kesp::ui::proxy::ProxyMediaManager::MediaSwitches{});
    document->SetPreRenderManager(preRenders);
    document->SetProxyMediaManager(proxies);
    // Collects the name of each media file that is announced as about to be deleted, so the test
    // can tell deleting from merely letting go of a record.
    std::vector<std::wstring> released;
    QObject::connect(document->Signals().get(), &KespSignals::WillDeleteMediaFiles,
                     [&](const MediaAssetPtr& media) { released.push_back(media->Filename()); });

    const auto media = MediaAsset::Create(L"/media/clip.mov");
    Push(new InsertAssetCmd(model, media, project->Bin(), 0, 1));
    const auto clip = AssetVisualObject::Create(media);
    clip->SetFrames(100, 150);
    // The clip starts at frame 100, where the fixture's second clip ends, so the track has no
    // overlap.
    track->InsertObject(clip);
    media->Instances().Append(clip->AssetInstance());
    QString proxyFolder;
    QString preRenderFolder;
    const auto proxy = FinishedRecord(folder.Path("proxies"), media, proxyFolder);
    const auto preRender = FinishedRecord(folder.Path("prerenders"), nullptr, preRenderFolder);
    // Each record is dropped when its source changes, as the managers have it.
    proxy->SetSourceChangedCallback([&] { proxies->DestroyProxy(media); });
    preRender->SetSourceChangedCallback([&] { preRenders->RemovePreRender(other); });
    media->SetProxy(proxy);
    SetPreRender(*other, preRender);
    // Asks for both files, also for the proxy, whose record names only the video.
    const auto filesThere = [](const QString& task) {
        return QFile::exists(task + "/video.mp4") && QFile::exists(task + "/audio.wav");
    };

    // Removed: the assets lose their records, the disk keeps the files.
    Push(new RemoveAssetCmd(model, media, project->Bin(), 0));
    Push(new RemoveAssetCmd(model, other, project->Bin(), RootIndex(other)));
    EXPECT_EQ(media->Proxy(), nullptr);
    EXPECT_EQ(PreRenderOf(*other), nullptr);
    EXPECT_TRUE(filesThere(proxyFolder));
    EXPECT_TRUE(filesThere(preRenderFolder));
    // The undo brings the records back with the assets; the redo and its undo keep them.
    for (int round = 0; round < 2; ++round) {
        Stack().undo();
        Stack().undo();
        // The same record object has to return, not a new one for the same files.
        EXPECT_EQ(media->Proxy(), proxy);
        EXPECT_EQ(PreRenderOf(*other), preRender);
        EXPECT_EQ(media->Proxy()->State(), AssetProxy::ProxyState_Ready);
        // Only the first round redoes. The sequence is undo both, redo both, undo both, so the
        // loop ends with the removals undone and only the insertion in effect.
        if (round == 0) {
            Stack().redo();
            Stack().redo();
        }
    }
    EXPECT_TRUE(filesThere(proxyFolder));
    EXPECT_TRUE(filesThere(preRenderFolder));

    // A new edit drops the undone removals: nothing was removed, nothing goes.
    Push(new MoveAssetCmd(model, solid, project->Bin(), RootIndex(solid), project->Bin()));
    // Pushing a command makes the undo stack delete the undone ones above it. Those two removals
    // are destroyed while their assets are back in the project, so destroying them must not delete
    // any file.
    EXPECT_TRUE(filesThere(proxyFolder));
    EXPECT_TRUE(filesThere(preRenderFolder));
    EXPECT_TRUE(released.empty());

    // An undone insertion keeps them for its redo as well.
    Stack().undo();
    // The first undo takes back the move and this one the insertion, which brings the stack to
    // index 0.
    Stack().undo();
    ASSERT_EQ(Stack().index(), 0);
    EXPECT_EQ(media->Proxy(), nullptr);
    EXPECT_TRUE(filesThere(proxyFolder));
    Stack().redo();
    // The redone insertion gives the media its record back, so the insert command holds on to the
    // record while it is undone.
    EXPECT_EQ(media->Proxy(), proxy);

    // Removed for good: once the stack lets go of the removals, the files go (their holders told).
    Push(new RemoveAssetCmd(model, media, project->Bin(), 0));
    Push(new RemoveAssetCmd(model, other, project->Bin(), RootIndex(other)));
    EXPECT_TRUE(filesThere(proxyFolder));
    // Clearing destroys the removals while they are in effect. No undo can bring the assets back
    // after that, so this is the moment at which the files may go.
    Stack().clear();
    // The whole task folder is gone, including the proxy's audio file, which its record never
    // named.
    EXPECT_FALSE(QDir(proxyFolder).exists());
    EXPECT_FALSE(QDir(preRenderFolder).exists());
    // Sorted so that the check does not depend on the order of deletion. Under the same root
    // "prerenders" comes before "proxies" and audio before video, which gives the order of the
    // expected list. The proxy adds only its video, because its record holds no audio asset.
    std::sort(released.begin(), released.end());
    EXPECT_EQ(released,
              (std::vector<std::wstring>{(preRenderFolder + "/audio.wav").toStdWString(),
                                         (preRenderFolder + "/video.mp4").toStdWString(),
                                         (proxyFolder + "/video.mp4").toStdWString()}));
    document->SetPreRenderManager(nullptr);
    document->SetProxyMediaManager(nullptr);
}

TEST_F(AssetCommands, MakingAnInsertionReportsTheImportOnce)
{
    const auto queue = std::make_shared<AnalyticsReportQueue>(kZavoraEdition, true);
    queue->SetEnabled(true);
    document->SetAnalyticsReporter(queue);
    const auto image = ImageAsset::Create(L"/media/still.png");
    Push(new InsertAssetCmd(model, image, project->Bin(), 0, 1));
    ASSERT_EQ(queue->Count(), 1);
    // `Take` removes the report from the queue. The count of 0 after the undo and redo therefore
    // means that neither of them added a new one.
    EXPECT_EQ(queue->Take()["event"].toString(), QStringLiteral("asset imported"));
    Stack().undo();
    Stack().redo();
    // A redo repeats the insertion but is not a new import, so it must not be counted as one.
    EXPECT_EQ(queue->Count(), 0);
    document->SetAnalyticsReporter(nullptr);
}

TEST_F(AssetCommands, RemovingAnAssetClearsThePicksOfItsClipsAndUndoPutsThemBack)
{
    // A clip of another asset picks the second clip of the plane, twice; the first clip of the
    // plane picks it too; a pick of the other clip itself stays.
    const auto keeper = AssetVisualObject::Create(other);
    // Frames 200 to 220 lie clear of the plane's clips. The clip belongs to the other shot's
    // asset, so it stays when the plane is removed and its effects can be checked afterwards.
    keeper->SetFrames(200, 220);
    track->InsertObject(keeper);
    other->Instances().Append(keeper->AssetInstance());
    // One effect with two picks: "target" points at a clip that will go and "aim" at the clip that
    // stays. Only the first may be cleared, so clearing has to work on each pick and not on the
    // whole effect.
    const auto follower = MakeEffect(EffectInstance::BehaviorEffect, {"target", "aim"});
    Pick(follower, "target", clips[1]->ID());
    Pick(follower, "aim", keeper->ID());
    keeper->BehaviorDazezov().PushBack(follower);
    const auto second = MakeEffect(EffectInstance::BehaviorEffect, {"target"});
    Pick(second, "target", clips[1]->ID());
    keeper->BehaviorDazezov().PushBack(second);
    // This effect sits on a clip that is removed in the same command. Its pick has to be cleared
    // and restored all the same, although the clip holding it goes as well.
    const auto own = MakeEffect(EffectInstance::BehaviorEffect, {"target"});
    Pick(own, "target", clips[1]->ID());
    clips[0]->BehaviorDazezov().PushBack(own);
    const auto self = MakeEffect(EffectInstance::BehaviorEffect, {"target"});
    Pick(self, "target", clips[1]->ID());
    clips[1]->BehaviorDazezov().PushBack(self);

    Push(new RemoveAssetCmd(model, solid, project->Bin(), RootIndex(solid)));
    EXPECT_TRUE(Picked(follower, "target").IsNull());
    EXPECT_EQ(Picked(follower, "aim"), keeper->ID());
    EXPECT_TRUE(Picked(second, "target").IsNull());
    EXPECT_TRUE(Picked(own, "target").IsNull());
    EXPECT_EQ(Picked(self, "target"), clips[1]->ID()); // a clip's own pick goes with it
    Stack().undo();
    // All four picks have to point at the second clip again, including the one on that clip
    // itself, which was never cleared.
    for (const auto& effect : {follower, second, own, self})
        EXPECT_EQ(Picked(effect, "target"), clips[1]->ID());
    // Plain clip removals, outside an asset removal, still find the picks.
    Push(new RemoveObjectCmd(model, clips[1], track));
    EXPECT_TRUE(Picked(follower, "target").IsNull());
}

TEST_F(AssetCommands, ConstructionErrorsBuildNothing)
{
    // These three are half connected on purpose: a layer that lies in no shot, a shot in the
    // project for which no model is cached, and a model instance that names a shot but no layer.
    const auto loose = AssetLayer::Create(solid->ID(), L"Loose", 0, 250, true, false);
    const auto uncached = CompositionAsset::Create(L"Uncached", composition->Settings());
    project->Assets().All().PushBack(uncached);
    project->Bin()->AppendAsset(uncached);
    const auto robot = Model3DAsset::Create(L"/media/robot.fbx");
    project->Assets().All().PushBack(robot);
    const auto stray = Model3DAssetInstance::Create(*robot);
    stray->SetParentCompositionID(composition->ID());

    // `prepare` damages the project as the row needs it, and `build` makes the command that should
    // throw. A null `message` accepts the text of any exception.
    struct Row {
        const char* what;
        std::function<void()> prepare;
        std::function<void()> build;
        const char* message;
    };
    const std::vector<Row> rows = {
        {"layer not in its shot",
         [&] {
             // The layer names the shot as its parent and is entered with the plane, but it is
             // missing from the shot's layer list, where the command looks for it.
             loose->SetParentComposition(composition->ID(), std::static_pointer_cast<LayerContainer>(composition));
             solid->Instances().Append(loose->AssetInstance());
         },
         [&] { new RemoveAssetCmd(model, solid, project->Bin(), RootIndex(solid)); },
         "Asset layer not found in parent composition."},
        {"model instance not hosted", [&] { robot->Instances().Append(stray->AssetInstance()); },
         [&] { new RemoveAssetCmd(model, robot, nullptr, 0); }, "Model instance not hosted by model layer."},
        {"composite shot without a cached model", [] {},
         [&] { new RemoveAssetCmd(model, uncached, project->Bin(), RootIndex(uncached)); }, nullptr},
        {"insert past the folder's end", [] {},
         [&] {
             // The null folder stands for the root folder. Four assets are filed there by now, the
             // three of the fixture and the uncached shot, so the index passed is 5.
             new InsertAssetCmd(model, ImageAsset::Create(L"/media/a.png"), nullptr,
                                project->Bin()->Assets().size() + 1, 1);
         },
         "Index to insert asset is out of range."},
        {"move from past the end", [] {},
         [&] { new MoveAssetCmd(model, solid, nullptr, project->Bin()->Assets().size(), nullptr); },
         "Index to remove asset is out of range."},
        {"move of another asset", [] {}, [&] { new MoveAssetCmd(model, solid, nullptr, 0, nullptr); },
         "Asset was not found at the source index in the previous parent bin folder."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The damage is not undone and stays for the rows after it. The later rows build commands
        // that fail for their own reason without depending on it.
        row.prepare();
        // Taken after `prepare`, so the comparison below shows only what the failed constructor
        // changed.
        const QString before = ProjectXml();
        {
            // The transaction is open while the constructor throws and ends with the inner block,
            // before the checks. They show that it leaves no step on the undo stack either.
            CommandTransaction transaction(model, QStringLiteral("Edit"));
            try {
                row.build();
                ADD_FAILURE() << "no exception";
            } catch (const std::exception& error) {
                // For the row without a message it is enough that an exception came.
                if (row.message) {
                    EXPECT_STREQ(error.what(), row.message);
                }
            }
        }
        EXPECT_EQ(Stack().count(), 0);
        EXPECT_EQ(ProjectXml(), before);
    }
}

TEST_F(AssetCommands, MovesGoToTheTopOfTheTargetFolder)
{
    const auto a = BinFolder::Create(L"A");
    const auto b = BinFolder::Create(L"B");
    project->Bin()->AppendFolder(a);
    project->Bin()->AppendFolder(b);
    // Five assets fill the places 0 to 4, so the plane added below gets index 5 and its place
    // differs clearly from the top of the target folder.
    for (int i = 0; i < 5; ++i)
        a->AppendAsset(ImageAsset::Create(L"/media/a.png"));
    // Refiled directly and not by a command, so the first entry on the stack is the move under
    // test.
    project->Bin()->RemoveAsset(solid->ID());
    a->AppendAsset(solid);
    b->AppendAsset(ImageAsset::Create(L"/media/b.png"));
    log.Take();
    const QString before = ProjectXml();
    Push(new MoveAssetCmd(model, solid, a, 5, b));
    EXPECT_EQ(Stack().text(0), QStringLiteral("Move Asset"));
    EXPECT_EQ(b->Assets().front(), solid);
    EXPECT_EQ(solid->ParentFolderID(), b->ID());
    // One message tells of the move, from index 5 in the old folder to index 0 in the new one,
    // instead of a removal and an insertion.
    EXPECT_EQ(log.Take(), std::vector<std::string>{"Move 1403 5 0"});
    const QString moved = ProjectXml();
    Stack().undo();
    // The undo has to know the old index: the plane returns to place 5, although the move put it
    // at the top of the other folder.
    EXPECT_EQ(a->Assets().at(5), solid);
    EXPECT_EQ(solid->ParentFolderID(), a->ID());
    EXPECT_EQ(ProjectXml(), before);
    Stack().redo();
    EXPECT_EQ(ProjectXml(), moved);
    // Takes the plane back to index 5 of its first folder, which is where the next command expects
    // to find it.
    Stack().undo();
    // Into the root folder: the null parent.
    Push(new MoveAssetCmd(model, solid, a, 5, nullptr));
    EXPECT_TRUE(solid->ParentFolderID().IsNull());
    EXPECT_EQ(project->Bin()->Assets().front(), solid);
}

TEST_F(AssetCommands, AHiddenAssetTouchesNoFolder)
{
    const auto hidden = ImageAsset::Create(L"/media/hidden.png");
    hidden->SetHidden(true);
    const std::size_t filed = project->Bin()->Assets().size();
    // Index 7 lies past the end of the root folder. For an ordinary asset the command would refuse
    // such an index, but a hidden one is not filed, so the number is not used as a place.
    Push(new InsertAssetCmd(model, hidden, nullptr, 7, 1));
    EXPECT_EQ(project->Bin()->Assets().size(), filed);
    EXPECT_TRUE(project->Assets().GetByID(hidden->ID()));
    Push(new RemoveAssetCmd(model, hidden, nullptr, 7));
    // Both messages carry the index just as it was passed in.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"Insert 1402 7", "Remove 1402 7"}));
    EXPECT_FALSE(project->Assets().GetByID(hidden->ID()));
    // The text at 0 belongs to the insertion, the first of the two commands pushed.
    EXPECT_EQ(Stack().text(0), QStringLiteral("Insert Asset"));
}

TEST_F(AssetCommands, RelinkTextsFollowTheAssetKind)
{
    // The plane in the last row has no file that could be relinked, so its command has no text.
    struct Row {
        std::shared_ptr<AbstractAsset> asset;
        QString text;
    };
    const std::vector<Row> rows = {
        {MediaAsset::Create(L"/media/a.mov"), QStringLiteral("Relink Media")},
        {ImageAsset::Create(L"/media/a.png"), QStringLiteral("Relink Image")},
        {Model3DAsset::Create(L"/media/a.fbx"), QStringLiteral("Relink 3D Model Texture")},
        {Model3DAnimationAsset::Create(L"/media/a.fbx"), QStringLiteral("Relink 3D Model Animation")},
        {solid, QString()},
    };
    for (const Row& row : rows) {
        RelinkFile entry;
        entry.asset = row.asset;
        // The command is built and never pushed. Its text is set by the constructor, so the test
        // needs no file at the new path.
        RelinkAssetCmd command(model, entry, MediaPath::CreateFilePath(L"/media/b"));
        EXPECT_EQ(command.text(), row.text);
    }
}

TEST_F(AssetCommands, PastedShotsLoseUsersOfMissingAssetsForGood)
{
    const auto pasted = CompositionAsset::Create(L"Pasted", composition->Settings());
    project->Assets().All().PushBack(pasted);
    // `kept` points at the plane but is not yet in its instance list, and `lost` has a null asset
    // ID. Connecting has to enter the first and remove the second.
    const auto kept = AssetLayer::Create(solid->ID(), L"Kept", 0, 250, true, false);
    const auto lost = AssetLayer::Create(qvtl::QvID(), L"Lost", 0, 250, true, false);
    for (const auto& layer : {kept, lost}) {
        layer->SetParentComposition(pasted->ID(), std::static_pointer_cast<LayerContainer>(pasted));
        pasted->Layers().PushBack(layer);
    }
    const auto follower = MakeEffect(EffectInstance::BehaviorEffect, {"target"});
    // The layer that stays picks the one that goes, so the repair also has to clear picks of the
    // layers it removes.
    Pick(follower, "target", lost->ID());
    kept->BehaviorDazezov().PushBack(follower);

    // Besides the shot, the list holds a null ID and the plane, which is no shot. Neither of them
    // may disturb the command.
    Push(new ConnectAssetInstancesCmd(model, {pasted->ID(), qvtl::QvID(), solid->ID()}));
    EXPECT_EQ(Stack().text(0), QStringLiteral("Connect Asset Instances"));
    EXPECT_EQ(pasted->Layers().Count(), 1u);
    EXPECT_TRUE(Picked(follower, "target").IsNull());
    // The four instances of the fixture and the layer that was kept.
    EXPECT_EQ(SolidInstances(), 5u);
    const QString connected = ProjectXml();
    Stack().undo();
    // The undo takes only the connection back. The kept layer remains in the shot but is no longer
    // entered with the plane.
    EXPECT_EQ(SolidInstances(), 4u);
    EXPECT_EQ(pasted->Layers().Count(), 1u); // the repair stays
    Stack().redo();
    EXPECT_EQ(SolidInstances(), 5u);
    // With the repair already done, the redo has only the connection to make, and it ends in the
    // same project as the first run.
    EXPECT_EQ(ProjectXml(), connected);
}

} // namespace

TEST_F(AssetCommands, RemovingAnAssetOfManyLayersTakesExactlyItsLayersOutAndUndoPutsTheShotBack)
{
    // A shot of many layers, the plane's among layers of another plane, in runs and alone; the
    // other shot holds one of the plane's layers too.
    const auto blue = SolidAsset::Create(L"Blue", KespColor(0, 0, 1, 1, false), 640, 360, 1.0);
    project->Assets().All().PushBack(blue);
    project->Bin()->AppendAsset(blue);
    for (int i = 0; i < 300; ++i) {
        // Mixes runs and single layers: 0 to 2 are the plane's, 3 to 6 are blue, 7 stands alone
        // and 11 to 14 are a run of four. First and last layer are the plane's too, so both ends
        // of the list are covered.
        const bool plane = i % 7 == 0 || i % 11 < 3 || i == 299;
        const auto layer = AssetLayer::Create(plane ? solid->ID() : blue->ID(), L"L", 0, 250, true, false);
        layer->SetParentComposition(composition->ID(), std::static_pointer_cast<LayerContainer>(composition));
        composition->Layers().PushBack(layer);
        (plane ? static_cast<AbstractAsset&>(*solid) : *blue).Instances().Append(layer->AssetInstance());
    }
    // The layers were added without commands, so the model has to read the shot again before a
    // command works on it.
    model->Reset();
    // Holds the layers themselves in their order, so the later comparisons notice a layer that was
    // replaced by a copy or put in the wrong place.
    const std::vector<std::shared_ptr<AbstractLayer>> before(composition->Layers().begin(),
                                                             composition->Layers().end());
    std::vector<std::shared_ptr<AbstractLayer>> kept;
    for (const auto& layer : before) {
        // The fixture's shot holds layers of other kinds too (a light): they stay.
        const auto* assetLayer = dynamic_cast<const AssetLayer*>(layer.get());
        // A layer that is no asset layer gives a null pointer in the cast. That has to be tested
        // first, before its asset is asked for.
        if (!assetLayer || assetLayer->AssetID() != solid->ID())
            kept.push_back(layer);
    }
    // Makes sure the shot is large enough for the test to mean something. The loop gives the plane
    // 115 of its 300 layers, and `here` is one more.
    ASSERT_GT(before.size() - kept.size(), 100u);

    // The second round builds a new command on the restored shot, so it would fail if the undo had
    // left the lists looking right but the plane's instances wrong.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Push(new RemoveAssetCmd(model, solid, project->Bin(), RootIndex(solid)));
        EXPECT_EQ(
            std::vector<std::shared_ptr<AbstractLayer>>(composition->Layers().begin(), composition->Layers().end()),
            kept);
        EXPECT_TRUE(other->Layers().IsEmpty());
        Stack().undo();
        EXPECT_EQ(
            std::vector<std::shared_ptr<AbstractLayer>>(composition->Layers().begin(), composition->Layers().end()),
            before);
        ASSERT_EQ(other->Layers().Count(), 1u);
        // The other shot gets back the same layer object, not just some layer in its place.
        EXPECT_EQ(other->Layers().At(0), there);
        // Drops the undone command, so the next round starts with an empty stack.
        Stack().clear();
    }
}
