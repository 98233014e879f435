// Timing answers about assets and timelines for the operations that place assets: clip lengths
// and in points, nesting checks, content ranges and asset placements.

#include "support/FixedMediaBackend.h"

#include "common/AssetUtilities.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/AbstractMediaBackend.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/MediaAssetReader.h"
#include "engines/ledra/assets/MediaInfo.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

using zdtest::FixedMedia;

/// Online footage of `count` frames at `rate`, trimmed to in..out (-1: unset).
std::shared_ptr<MediaAsset> Footage(double rate, int count, int in = -1, int out = -1, bool video = true)
{
    // The description carries either video or sound, not both, so the audio-only rows show lengths
    // worked out without a picture stream.
    MediaInfo info;
    info.hasVideo = video;
    info.hasAudio = !video;
    info.frameRate = rate;
    info.frameCount = count;
    info.audioSampleRate = video ? 0 : 48000;
    info.audioChannels = video ? 0 : 2;
    auto media = MediaAsset::Create(L"/media/footage.mov");
    // Opening with a fixed backend makes the asset count as online although no such file exists.
    media->Open(std::make_shared<FixedMedia>(info));
    media->SetTrimmerInPoint(in);
    media->SetTrimmerOutPoint(out);
    return media;
}

std::shared_ptr<CompositionAsset> Shot(const std::wstring& name, int frames, double rate = 25.0)
{
    AudioVideoSettings settings;
    settings.SetFrameRate(rate);
    settings.SetFrameCount(frames);
    return CompositionAsset::Create(name, settings);
}

std::shared_ptr<AssetLayer> LayerOn(const std::shared_ptr<AbstractAsset>& asset, int start, int end)
{
    // The layer keeps just the asset's ID. Code that follows it needs an asset list in which that
    // ID can be found.
    return AssetLayer::Create(asset->ID(), L"Layer", start, end, true, false);
}

TEST(AssetTiming, ClipLengthsAndInPoints)
{
    struct Row {
        const char* what;
        std::shared_ptr<AbstractAsset> asset;
        double rate;
        int length;
        int inPoint;
    };
    // The default still length is a user preference, so it is read here and the rows hold whatever
    // it is set to.
    const int image = KespUserPref::SequenceObjectDefaultImageLength();
    // Both trimmer points are inclusive, so 10..19 is 10 frames. At half the rate, 11..20 gives 5
    // frames, and the in point 11 / 2 = 5.5 is rounded up to 6. The audio row trims 0..49, 50
    // frames, which become 100 at twice the rate. Footage without a frame count still gets its
    // length from the trimmer, while a rate of 0 cannot be converted and gives 0. Shots and 3D
    // models have no default length here.
    const std::vector<Row> rows = {
        // 10..19 of 25 fps footage at 50 fps: 20 frames from ceil(10 / 250 * 500).
        {"trimmed footage at twice its rate", Footage(25, 250, 10, 19), 50, 20, 20},
        {"trimmed footage at its rate", Footage(25, 250, 10, 19), 25, 10, 10},
        {"trimmed footage at half its rate", Footage(25, 250, 11, 20), 12.5, 5, 6},
        {"untrimmed footage is whole", Footage(25, 250), 25, 250, 0},
        {"audio-only media", Footage(25, 100, 0, 49, false), 50, 100, 0},
        {"media without an own frame count", Footage(25, 0, 0, 9), 25, 10, 0},
        {"media without a rate", Footage(0, 100, 0, 9), 25, 0, 0},
        {"still image", ImageAsset::Create(L"/media/still.png"), 60, image, 0},
        {"plane", SolidAsset::Create(L"Plane", KespColor(), 100, 100, 1.0), 24, image, 0},
        {"composite shot", Shot(L"Shot", 100), 25, 0, 0},
        {"3D model", Model3DAsset::Create(L"/media/robot.fbx"), 25, 0, 0},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(AssetUtilities::DefaultClipLength(row.asset, row.rate), row.length) << row.what;
        EXPECT_EQ(AssetUtilities::DefaultClipInPoint(row.asset, row.rate), row.inPoint) << row.what;
    }
    // A null asset is answered with 0, so callers may ask without checking first.
    EXPECT_EQ(AssetUtilities::DefaultClipLength(nullptr, 25), 0);
}

TEST(AssetTiming, FrameRatesAndCounts)
{
    const auto animation = Model3DAnimationAsset::Create(L"/media/walk.fbx");
    animation->SetTiming(30, 90);
    const auto still = Model3DAnimationAsset::Create(L"/media/pose.fbx");
    // A rate with no frames behind it: the row below expects this animation to report 0 as its own
    // rate, not 30.
    still->SetTiming(30, 0);
    struct Row {
        const char* what;
        std::shared_ptr<AbstractAsset> asset;
        double ownRate;
        double rate;
        int count;
    };
    // Counts are converted through time and rounded up. 300 frames at 25 last 12 s, which is 600
    // at 50; 11 frames at 25 are 13.2 at 30 and count as 14; 96 at 48 last 2 s, which is 48 at 24.
    const std::vector<Row> rows = {
        {"composite shot", Shot(L"Shot", 300, 25), 25, 50, 600},
        {"composite shot at its rate", Shot(L"Shot", 300, 25), 25, 25, 300},
        {"animation", animation, 30, 60, 180},
        {"animation without frames", still, 0, 60, 0},
        {"footage, partial frame counts as one", Footage(25, 11), 25, 30, 14},
        {"audio-only media", Footage(48, 96, -1, -1, false), 48, 24, 48},
        {"still image", ImageAsset::Create(L"/media/still.png"), 0, 25, 0},
    };
    for (const auto& row : rows) {
        EXPECT_DOUBLE_EQ(AssetUtilities::AssetFrameRate(row.asset), row.ownRate) << row.what;
        EXPECT_EQ(AssetUtilities::AssetFrameCount(row.asset, row.rate), row.count) << row.what;
    }
}

/// outer holds middle, middle holds inner; other stands apart.
struct Nesting {
    AssetList assets;
    std::shared_ptr<CompositionAsset> outer = Shot(L"Outer", 100);
    std::shared_ptr<CompositionAsset> middle = Shot(L"Middle", 100);
    std::shared_ptr<CompositionAsset> inner = Shot(L"Inner", 100);
    std::shared_ptr<CompositionAsset> other = Shot(L"Other", 100);

    Nesting()
    {
        // All four shots must be in the list, since the search gets from a layer to the shot it
        // shows by ID.
        for (const auto& shot : {outer, middle, inner, other})
            assets.All().PushBack(shot);
        // The camera layer is made without an asset and stands before the one that matters, so the
        // search has to pass over it and carry on.
        outer->Layers().PushBack(CameraLayer::Create(L"Camera", 0, 100));
        outer->Layers().PushBack(LayerOn(middle, 0, 100));
        middle->Layers().PushBack(LayerOn(inner, 0, 100));
    }
};

TEST(AssetTiming, NestingAtAnyDepthIsFound)
{
    Nesting n;
    // In each pair the first shot is the one to be placed and the second the one that would
    // receive it. The arguments go to CompositionContains in that same order, which asks whether
    // the second is, or already uses, the first; swapping them would reverse the answer.
    const std::vector<std::pair<std::pair<std::shared_ptr<CompositionAsset>, std::shared_ptr<CompositionAsset>>, bool>>
        rows = {
            {{n.outer, n.outer}, true}, // into itself
            {{n.inner, n.outer}, true}, // outer holds inner two levels down
            {{n.inner, n.middle}, true}, // one level down
            {{n.outer, n.inner}, false}, // inner holds nothing
            {{n.other, n.outer}, false}, // not among outer's layers
            {{n.middle, n.other}, false}, // other holds nothing
        };
    for (const auto& [pair, expected] : rows)
        EXPECT_EQ(AssetUtilities::CompositionContains(&n.assets, pair.first->ID(), pair.second->ID()), expected);
    // A default-made ID belongs to no shot in the list and must be answered with false.
    EXPECT_FALSE(AssetUtilities::CompositionContains(&n.assets, n.outer->ID(), qvtl::QvID()));
}

TEST(AssetTiming, CompositionContentRanges)
{
    struct Row {
        const char* what;
        std::vector<std::pair<int, int>> layers;
        int first;
        int last;
        bool found;
    };
    // The range runs from the earliest start to the latest end, cut to the shot's 0..300, with the
    // end exclusive. It is kept at least one frame wide: layers at 300..300 give 299..300, and
    // 0..0 gives 0..1. Without layers the whole shot is reported, and the return value says that
    // nothing was found.
    const std::vector<Row> rows = {
        {"two layers", {{20, 80}, {50, 120}}, 20, 120, true},
        {"the last frame", {{299, 300}}, 299, 300, true},
        {"all at the end", {{300, 300}, {300, 300}}, 299, 300, true},
        {"all at the start", {{0, 0}}, 0, 1, true},
        {"past both ends", {{-10, 400}}, 0, 300, true},
        {"no layers", {}, 0, 300, false},
    };
    for (const auto& row : rows) {
        const auto shot = Shot(L"Shot", 300);
        for (const auto& [start, end] : row.layers)
            shot->Layers().PushBack(CameraLayer::Create(L"Camera", start, end));
        // Starting from -1 shows that both values are written in every row, including the one that
        // returns false.
        int first = -1;
        int last = -1;
        EXPECT_EQ(AssetUtilities::CompositionContentRange(shot, first, last), row.found) << row.what;
        EXPECT_EQ(first, row.first) << row.what;
        EXPECT_EQ(last, row.last) << row.what;
    }
}

TEST(AssetTiming, SequenceContentRanges)
{
    AudioVideoSettings settings;
    settings.SetFrameCount(500);
    const auto sequence = EditorSequence::Create(L"Edit", settings);
    int first = -1;
    int last = -1;
    // With no clips the answer is false, yet the outputs hold the full length of 500 and can be
    // used as they are.
    EXPECT_FALSE(AssetUtilities::SequenceContentRange(sequence, first, last));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 500);

    const auto footage = Footage(25, 1000);
    const auto video = VideoTrack::Create(L"Video 1");
    const auto audio = AudioTrack::Create(L"Audio 1");
    sequence->InsertVideoTrack(0, video);
    sequence->InsertVideoTrack(1, VideoTrack::Create(L"Video 2")); // empty
    sequence->InsertAudioTrack(0, audio);
    // Sets the frames before the clip enters its track. The clips can share one footage asset
    // because their position belongs to the clip.
    const auto place = [&](AbstractSequenceTrack& track, int start, int end) {
        const auto clip = AssetVisualObject::Create(footage);
        clip->SetFrames(start, end);
        track.Objects().Insert(clip);
    };
    place(*video, 40, 60);
    place(*video, 100, 140);
    place(*audio, 30, 50);
    // The start of 30 comes from the audio track and the end of 140 from the video track, so both
    // kinds are counted. The empty Video 2 must not widen the range.
    EXPECT_TRUE(AssetUtilities::SequenceContentRange(sequence, first, last));
    EXPECT_EQ(first, 30);
    EXPECT_EQ(last, 140);

    // This clip runs to 600, past the 500 frames of the sequence; the end has to be cut to 500.
    place(*audio, 450, 600);
    EXPECT_TRUE(AssetUtilities::SequenceContentRange(sequence, first, last));
    EXPECT_EQ(last, 500);
}

TEST(AssetTiming, PlacingAssets)
{
    Nesting n;
    const int image = KespUserPref::SequenceObjectDefaultImageLength();
    const auto trimmed = Footage(25, 250, 10, 19);
    // In and out on the same frame make a range of one frame, the smallest there is, which puts
    // the rounding at low rates to the test.
    const auto single = Footage(25, 250, 5, 5);
    const auto offline = MediaAsset::Create(L"/media/missing.mov");
    // This asset is described but not opened: it has a size, a rate and a length, and must still
    // be left out of all placements.
    offline->SetMediaInfo(true, false, 1920, 1080, 25, 250);
    const auto still = ImageAsset::Create(L"/media/still.png");
    const auto model = Model3DAsset::Create(L"/media/robot.fbx");
    const auto animation = Model3DAnimationAsset::Create(L"/media/walk.fbx");
    animation->SetTiming(25, 50);
    // The same eight assets are offered in every row, so whatever is missing from a row's expected
    // list has been refused there. The results keep this order.
    const QList<std::shared_ptr<AbstractAsset>> all = {trimmed, single,  offline, still,
                                                       n.outer, n.other, model,   animation};

    // The pair of numbers behind each expected asset is its length followed by its source in
    // point.
    struct Row {
        const char* what;
        bool trimmer;
        std::shared_ptr<CompositionAsset> target;
        double rate;
        std::vector<std::pair<std::shared_ptr<AbstractAsset>, std::pair<int, int>>> expected;
    };
    // At rate 50 the single frame becomes 2, starting at 5 * 2 = 10. At rate 5 it is 1 / 5 of a
    // frame, which truncates to 0 and is raised to 1. Without the trimmer, footage is placed
    // whole, 250 frames from 0. In the last row the still gets 100 frames, as many as the target
    // shot has. The outer shot is missing there because it already holds the target and would end
    // up inside itself; the animation is accepted only in that row, the one with a target shot.
    const std::vector<Row> rows = {
        {"into the sequence with the trimmer range",
         true,
         nullptr,
         50,
         {{trimmed, {20, 20}},
          {single, {2, 10}},
          {still, {image, 0}},
          {n.outer, {200, 0}},
          {n.other, {200, 0}},
          {model, {image, 0}}}},
        {"a rate so low that one frame truncates to none",
         true,
         nullptr,
         5,
         {{trimmed, {2, 2}},
          {single, {1, 1}},
          {still, {image, 0}},
          {n.outer, {20, 0}},
          {n.other, {20, 0}},
          {model, {image, 0}}}},
        {"into the innermost shot, without the trimmer",
         false,
         n.inner,
         25,
         {{trimmed, {250, 0}},
          {single, {250, 0}},
          {still, {100, 0}},
          {n.other, {100, 0}},
          {model, {image, 0}},
          {animation, {50, 0}}}},
    };
    for (const auto& row : rows) {
        QList<AssetUtilities::AssetPlacement> out;
        EXPECT_TRUE(AssetUtilities::PlaceAssets(row.trimmer, row.target, row.rate, &n.assets, all, out)) << row.what;
        // Stops the test on a wrong size, because the loop below indexes the expected list by the
        // position in the result.
        ASSERT_EQ(out.size(), static_cast<int>(row.expected.size())) << row.what;
        for (int i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].asset, row.expected[i].first) << row.what << " " << i;
            EXPECT_EQ(out[i].length, row.expected[i].second.first) << row.what << " " << i;
            EXPECT_EQ(out[i].sourceInPoint, row.expected[i].second.second) << row.what << " " << i;
            // The picture and sound flags follow what the asset itself has, so silent footage does
            // not ask for an audio clip.
            EXPECT_EQ(out[i].useVideo, out[i].asset->HasVideo());
            EXPECT_EQ(out[i].useAudio, out[i].asset->HasAudio());
        }
    }

    QList<AssetUtilities::AssetPlacement> none;
    // Both assets are refused when the target is the sequence. With nothing left to place the
    // result is false and the list stays empty.
    EXPECT_FALSE(AssetUtilities::PlaceAssets(true, nullptr, 25, &n.assets, {offline, animation}, none));
    EXPECT_TRUE(none.isEmpty());
}

} // namespace
