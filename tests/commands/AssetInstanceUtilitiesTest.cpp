// The instance lists of assets: connecting and disconnecting clips, layers, 3D model instances
// and their animation instances, one by one and by track or composite shot.

#include "commands/AssetInstanceUtilities.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/project/CopyOptions.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/GradeVisualObject.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/ledra/sequence/VideoTrack.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

// The exact texts of the two errors these tests expect: the first when connecting an instance that
// is already listed, the second when disconnecting one that is not. Comparing the whole text shows
// which of the two checks stopped the call.
const char* const kInsertText = "The asset instance to insert is already in the asset's instance list.";
const char* const kRemoveText = "The asset instance to remove is not in the asset's instance list.";

/// A project's assets: footage, a 3D model and two animations.
struct Assets {
    // The list the utilities search for an asset. The members below keep direct pointers to the
    // same assets, so a test can read an asset's instance list without a lookup.
    AssetList list;
    std::shared_ptr<MediaAsset> footage = MediaAsset::Create(L"/media/footage.mov");
    std::shared_ptr<Model3DAsset> model = Model3DAsset::Create(L"/media/robot.fbx");
    std::shared_ptr<Model3DAnimationAsset> walk = Model3DAnimationAsset::Create(L"/media/walk.fbx");
    std::shared_ptr<Model3DAnimationAsset> run = Model3DAnimationAsset::Create(L"/media/run.fbx");

    // Puts the four assets into the list. An asset missing from it is skipped without an error, so
    // the counts in the tests below would stay at zero.
    Assets()
    {
        for (const std::shared_ptr<AbstractAsset>& asset :
             {std::shared_ptr<AbstractAsset>(footage), std::shared_ptr<AbstractAsset>(model),
              std::shared_ptr<AbstractAsset>(walk), std::shared_ptr<AbstractAsset>(run)})
            list.All().PushBack(asset);
    }

    /// A model instance playing walk and run.
    Model3DAssetInstancePtr Robot() const
    {
        // The animation instances store only the identifiers of walk and run, so the utilities
        // have to find those assets through the list. The new instance is not connected to
        // anything yet, and each call makes another one.
        auto robot = Model3DAssetInstance::Create(*model);
        robot->AnimationInstances().PushBack(Model3DAnimationAssetInstance::Create(walk->ID(), L"Walk"));
        robot->AnimationInstances().PushBack(Model3DAnimationAssetInstance::Create(run->ID(), L"Run"));
        return robot;
    }
};

// How many entries an asset's instance list has; most checks below compare this before and after a
// call.
std::size_t Listed(const AbstractAsset& asset) { return asset.Instances().Count(); }

// Runs the call and returns the message of a std::logic_error, or an empty string if nothing was
// thrown. Other exceptions pass through and fail the test.
template <typename Call>
std::string ErrorOf(Call call)
{
    try {
        call();
    } catch (const std::logic_error& error) {
        return error.what();
    }
    return {};
}

TEST(AssetInstanceUtilities, AModelInstanceWithTwoAnimationsAddsThreeEntries)
{
    Assets assets;
    const auto robot = assets.Robot();
    // Each pair holds an asset and the instance to be entered in that asset's list. The model's
    // own pair comes first, then one per animation in the order they were added: 1 + 2 = 3.
    const auto pairs = AssetInstanceUtilities::InstanceAssetPairs(assets.list, robot->AssetInstance());
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0].first, assets.model);
    EXPECT_EQ(pairs[1].first, assets.walk);
    EXPECT_EQ(pairs[2].first, assets.run);
    EXPECT_EQ(pairs[1].second->InstanceKind(), 4);

    // Only the model's instance is passed in; its animations are connected along with it, each in
    // the list of its own asset.
    AssetInstanceUtilities::ConnectInstance(assets.list, robot->AssetInstance());
    EXPECT_EQ(Listed(*assets.model), 1u);
    EXPECT_EQ(Listed(*assets.walk), 1u);
    EXPECT_EQ(Listed(*assets.run), 1u);

    AssetInstanceUtilities::DisconnectInstance(assets.list, robot->AssetInstance());
    EXPECT_EQ(Listed(*assets.model), 0u);
    EXPECT_EQ(Listed(*assets.walk), 0u);
    EXPECT_EQ(Listed(*assets.run), 0u);
}

// Neither call may be repeated. The count stays at 1 after the second connect and at 0 after the
// second disconnect, so a caller has to keep the two strictly paired.
TEST(AssetInstanceUtilities, ASecondConnectOrDisconnectThrowsAndChangesNothing)
{
    Assets assets;
    const auto layer = AssetLayer::Create(assets.footage->ID(), L"Footage", 0, 100, true, true);
    AssetInstanceUtilities::ConnectInstance(assets.list, layer->AssetInstance());
    EXPECT_EQ(ErrorOf([&] { AssetInstanceUtilities::ConnectInstance(assets.list, layer->AssetInstance()); }),
              kInsertText);
    EXPECT_EQ(Listed(*assets.footage), 1u);
    AssetInstanceUtilities::DisconnectInstance(assets.list, layer->AssetInstance());
    EXPECT_EQ(ErrorOf([&] { AssetInstanceUtilities::DisconnectInstance(assets.list, layer->AssetInstance()); }),
              kRemoveText);
    EXPECT_EQ(Listed(*assets.footage), 0u);
}

// Connecting is all or nothing. The failing pair is the last of the three, so code that checked
// and added pair by pair would already have listed the model and walk before it threw.
TEST(AssetInstanceUtilities, AFailingPairLeavesTheModelInstanceWhollyUnconnected)
{
    Assets assets;
    const auto robot = assets.Robot();
    // The run animation is listed already: connecting must not list the model or walk either.
    assets.run->Instances().Append(robot->AnimationInstances().At(1)->AssetInstance());
    EXPECT_EQ(ErrorOf([&] { AssetInstanceUtilities::ConnectInstance(assets.list, robot->AssetInstance()); }),
              kInsertText);
    EXPECT_EQ(Listed(*assets.model), 0u);
    EXPECT_EQ(Listed(*assets.walk), 0u);
    EXPECT_EQ(Listed(*assets.run), 1u);

    // Only the run animation listed: disconnecting fails on the model and takes nothing out.
    EXPECT_EQ(ErrorOf([&] { AssetInstanceUtilities::DisconnectInstance(assets.list, robot->AssetInstance()); }),
              kRemoveText);
    // The run entry would have been a valid removal, yet it stays because the model, whose pair
    // comes first, is not listed.
    EXPECT_EQ(Listed(*assets.run), 1u);
}

// Instances are matched by identifier, not by object, so a copy that keeps its identifier stands
// for the original in both directions.
TEST(AssetInstanceUtilities, EqualIdentifiersCountAsOneAndExpiredEntriesNeverMatch)
{
    Assets assets;
    const auto clip = AssetVisualObject::Create(assets.footage);
    auto copy = clip->Copy(CopyOption_KeepIdentifiers);
    // The rest of the test depends on the two identifiers being equal, hence ASSERT.
    ASSERT_EQ(copy->ID(), clip->ID());
    AssetInstanceUtilities::ConnectInstance(assets.list, clip->AssetInstance());
    EXPECT_EQ(ErrorOf([&] { AssetInstanceUtilities::ConnectInstance(assets.list, copy->AssetInstance()); }),
              kInsertText);
    // The copy was never listed itself; passing it removes the entry that was made for clip.
    AssetInstanceUtilities::DisconnectInstance(assets.list, copy->AssetInstance());
    EXPECT_EQ(Listed(*assets.footage), 0u);

    {
        // The instance list does not keep the clip alive. When this block ends the clip is
        // destroyed, and its entry stays behind expired.
        const auto gone = clip->Copy(CopyOption_KeepIdentifiers);
        AssetInstanceUtilities::ConnectInstance(assets.list, gone->AssetInstance());
    }
    // The listed clip is gone; its identifier no longer counts.
    AssetInstanceUtilities::ConnectInstance(assets.list, copy->AssetInstance());
    // One entry, not two: the expired one does not show in the count either.
    EXPECT_EQ(Listed(*assets.footage), 1u);
}

// For an asset that is not in the project's list there are no pairs, so connecting adds nothing.
// Disconnecting then doesn't throw either, although the instance was never listed.
TEST(AssetInstanceUtilities, AnAssetOutsideTheProjectIsSkipped)
{
    Assets assets;
    const auto stranger = MediaAsset::Create(L"/media/elsewhere.mov");
    const auto clip = AssetVisualObject::Create(stranger);
    EXPECT_TRUE(AssetInstanceUtilities::InstanceAssetPairs(assets.list, clip->AssetInstance()).empty());
    AssetInstanceUtilities::ConnectInstance(assets.list, clip->AssetInstance());
    AssetInstanceUtilities::DisconnectInstance(assets.list, clip->AssetInstance());
    EXPECT_EQ(Listed(*stranger), 0u);
}

TEST(AssetInstanceUtilities, TrackWalksSkipTextAndGradeClips)
{
    Assets assets;
    const auto track = VideoTrack::Create(L"Video 1");
    const auto media = AssetVisualObject::Create(assets.footage);
    // The three clips lie end to end, at 0 to 10, 10 to 20 and 20 to 30, so they don't overlap on
    // the track.
    media->SetFrames(0, 10);
    const auto text = TextVisualObject::Create();
    text->SetFrames(10, 20);
    const auto grade = GradeVisualObject::Create(1920, 1080);
    grade->SetFrames(20, 30);
    for (const std::shared_ptr<AbstractSequenceObject>& clip :
         {std::shared_ptr<AbstractSequenceObject>(media), std::shared_ptr<AbstractSequenceObject>(text),
          std::shared_ptr<AbstractSequenceObject>(grade)})
        track->Objects().Insert(clip);

    AssetInstanceUtilities::ConnectTrackInstances(assets.list, *track);
    // Three clips but one entry: only the first shows an asset of the project. The text and grade
    // clips are passed over without an error.
    ASSERT_EQ(Listed(*assets.footage), 1u);
    // Find needs a variable for the position; only its true or false result is tested.
    std::size_t index = 0;
    EXPECT_TRUE(assets.footage->Instances().Find(index, [&](const auto& each) { return each->ID() == media->ID(); }));
    EXPECT_EQ(media->AssetInstance()->InstanceKind(), 0);
    // This audio clip is made only to read its kind. It is never put on the track or connected, so
    // it doesn't affect the counts.
    EXPECT_EQ(AssetAudioObject::Create(assets.footage)->AssetInstance()->InstanceKind(), 1);

    AssetInstanceUtilities::DisconnectTrackInstances(assets.list, *track);
    EXPECT_EQ(Listed(*assets.footage), 0u);
}

// One call covers every layer of the shot. The camera layer adds nothing, the model layer adds
// three entries through its robot, and each footage layer adds one.
TEST(AssetInstanceUtilities, CompositionWalksFollowLayerOrder)
{
    Assets assets;
    auto shot = CompositionAsset::Create(L"Shot", AudioVideoSettings());
    shot->Layers().PushBack(CameraLayer::Create(L"Camera", 0, 100));
    const auto modelLayer = Model3DLayer::Create(L"Models", 1920, 1080, 0, 100);
    const auto robot = assets.Robot();
    modelLayer->Model3DAssetInstances().PushBack(robot);
    shot->Layers().PushBack(modelLayer);
    const auto footageLayer = AssetLayer::Create(assets.footage->ID(), L"Footage", 0, 100, true, true);
    shot->Layers().PushBack(footageLayer);
    // A second layer on the same footage: both listed, in layer order.
    const auto second = AssetLayer::Create(assets.footage->ID(), L"Footage 2", 0, 100, true, true);
    shot->Layers().PushBack(second);

    AssetInstanceUtilities::ConnectCompositionInstances(assets.list, shot);
    EXPECT_EQ(Listed(*assets.model), 1u);
    EXPECT_EQ(Listed(*assets.walk), 1u);
    EXPECT_EQ(Listed(*assets.run), 1u);
    std::vector<qvtl::QvID> order;
    assets.footage->Instances().ForEach([&](const auto& each) { order.push_back(each->ID()); });
    // Identifiers are compared rather than counts, because both layers use the same footage and
    // only the identifiers show that the entries follow the layer order.
    EXPECT_EQ(order, (std::vector<qvtl::QvID>{footageLayer->ID(), second->ID()}));

    // Connecting the same shot again fails on instances that are already listed. The footage keeps
    // its 2 entries; adding them once more would have made 4.
    EXPECT_EQ(ErrorOf([&] { AssetInstanceUtilities::ConnectCompositionInstances(assets.list, shot); }), kInsertText);
    EXPECT_EQ(Listed(*assets.footage), 2u);

    AssetInstanceUtilities::DisconnectCompositionInstances(assets.list, shot);
    EXPECT_EQ(Listed(*assets.footage), 0u);
    EXPECT_EQ(Listed(*assets.model), 0u);
    // Everything was taken out by the call before, so a second one finds nothing to remove and
    // throws, just as for a single instance.
    EXPECT_EQ(ErrorOf([&] { AssetInstanceUtilities::DisconnectCompositionInstances(assets.list, shot); }), kRemoveText);
}

} // namespace
