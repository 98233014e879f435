// Slicing layers and changing their speed and duration: each call one undo step, the second
// half continuing the asset and keeping its keyframes at their shot time, and keyframes and
// asset start rescaled with the speed.

#include "support/ShotModelFixture.h"

#include "common/CommandProcessor.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <QUndoStack>

#include <limits>

using namespace kesp::ui;
using namespace kesp::ledra;
namespace Tools = composition::CompositionTools;

namespace {

/// The shot (25 frames per second, 40 ms a frame) with its layer from 10 to 50 showing a clip
/// (25 frames per second, 400 frames) or a still picture from the asset frame `assetStart`.
class TimingToolsTest : public zdtest::ShotModelFixture {
protected:
    // The layer refers to its asset by ID, so the asset also goes into the project's list, where
    // that ID can be found. With an asset start of 100 and speed 1, shot frame 30 shows clip frame
    // 100 + (30 - 10) = 120.
    void Build(int assetStart, bool image = false)
    {
        BuildShot(10, 50, [this, assetStart, image] {
            if (image) {
                auto picture = ImageAsset::Create(L"/nowhere/still.png");
                project->Assets().All().PushBack(picture);
                layer->SetAssetID(picture->ID());
            } else {
                auto clip = MediaAsset::Create(L"/nowhere/clip.mp4");
                clip->SetMediaInfo(true, true, 320, 240, 25.0, 400);
                project->Assets().All().PushBack(clip);
                layer->SetAssetID(clip->ID());
            }
            layer->SetAssetStartFrame(assetStart);
        });
    }

    // Looked up through `document` at each call, because some tests replace the document between
    // cases and then need the new one's stack.
    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }
    // Key times are milliseconds from the start of the layer, not of the shot: with a start at
    // frame 10, a key at shot frame 40 has the time (40 - 10) * 40 = 1200.
    KeyFrameList& Keys(const LayerPtr& of) { return of->Properties()->KeyFrames("audioLevel"); }
    // Adds the key straight to the list, without a command, so the tests can expect the tool's own
    // step to be the first on the undo stack.
    void Key(int ms) { Keys(layer).Add(KeyFrame::Create(ms, PropertyValue(-6.0f), KeyFrame::TemporalLinear)); }
    std::vector<int> Times(const LayerPtr& of)
    {
        std::vector<int> times;
        for (const KeyFramePtr& key : Keys(of))
            times.push_back(key->Time());
        return times;
    }
    LayerPtr At(std::size_t index) { return shot->Layers().At(index); }
};

} // namespace

TEST_F(TimingToolsTest, SliceCutsInTwoAndKeepsKeyFramesAtTheirShotTime)
{
    Build(100);
    Key((40 - 10) * 40); // shot frame 40
    const auto second = Tools::SliceLayer(model, layer, 30);
    ASSERT_TRUE(second);
    ASSERT_EQ(shot->Layers().size(), 2u);
    EXPECT_EQ(At(0), layer);
    EXPECT_EQ(At(1), second);
    EXPECT_EQ(layer->StartFrame(), 10);
    EXPECT_EQ(layer->EndFrame(), 30);
    EXPECT_EQ(second->StartFrame(), 30);
    // The end frame is exclusive: one half ends at 30 and the other starts at 30, with no frame
    // lost or shown twice.
    EXPECT_EQ(second->EndFrame(), 50);
    EXPECT_NE(second->ID(), layer->ID());
    EXPECT_EQ(second->Name(), layer->Name());
    // 20 frames were cut off in front at speed 1, so the asset start moves from 100 to 120.
    EXPECT_EQ(std::static_pointer_cast<AssetLayer>(second)->AssetStartFrame(), 120);
    EXPECT_EQ(layer->AssetStartFrame(), 100);
    // The cut moves the start of the second half by 20 frames, or 800 ms, so the key goes from
    // 1200 to 400 and stays at shot frame 40.
    EXPECT_EQ(Times(second), std::vector<int>{(40 - 30) * 40});
    // The first half now lasts 800 ms, yet it keeps its key at 1200: keys beyond the new end are
    // not removed.
    EXPECT_EQ(Times(layer), std::vector<int>{(40 - 10) * 40});

    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Slice Layer"));
    Stack().undo();
    EXPECT_EQ(shot->Layers().size(), 1u);
    EXPECT_EQ(layer->EndFrame(), 50);
    Stack().redo();
    EXPECT_EQ(shot->Layers().size(), 2u);
    // Taken from the shot rather than from `second`, so the check is about the layer that the redo
    // really put back.
    EXPECT_EQ(Times(At(1)), std::vector<int>{(40 - 30) * 40});
}

// A mask's key frames and those of its path's points follow the second half as the layer's
// own do: at their shot time, and back with the undo; the first half keeps its own.
TEST_F(TimingToolsTest, SliceKeepsTheKeyFramesOfMasksAndTheirPathPointsAtTheirShotTime)
{
    // Held outside the callback so that the originals can be compared with the copies after the
    // cut.
    std::shared_ptr<Mask> mask;
    std::shared_ptr<PathPoint> point;
    const int at = (40 - 10) * 40; // shot frame 40
    BuildShot(10, 50, [&] {
        mask = Mask::Create(layer->ID(), L"Mask");
        point = PathPoint::Create(mask->Path()->ID(), qvtl::matl::QvPoint<2, float>{5.0f, 5.0f});
        // The point hangs two levels below the layer, in the path of its mask. Shifting the keys
        // of the layer, or of the mask alone, would miss it.
        mask->Path()->Points().PushBack(point);
        layer->Masks().PushBack(mask);
        mask->Properties()->KeyFrames("feather").Add(KeyFrame::Create(at, PropertyValue(4.0f), 0));
        mask->Properties()
            ->KeyFrames("motionPath")
            .Add(KeyFrame::Create(at, PropertyValue(CustomProperty(L"MotionPath", L"")), 0));
        point->Properties()
            ->KeyFrames("position")
            .Add(KeyFrame::Create(at, PropertyValue(qvtl::matl::QvPoint<2, float>{8.0f, 8.0f}), 0));
    });
    // Does for any property manager what Times does for a layer's "audioLevel", since masks and
    // path points keep their keys in managers of their own.
    const auto timesOf = [](const std::shared_ptr<PropertyManager>& properties, const char* name) {
        std::vector<int> times;
        for (const KeyFramePtr& key : properties->KeyFrames(name))
            times.push_back(key->Time());
        return times;
    };
    const auto second = Tools::SliceLayer(model, layer, 30);
    ASSERT_TRUE(second);
    ASSERT_EQ(second->Masks().size(), 1u);
    const auto copy = second->Masks().At(0);
    ASSERT_EQ(copy->Path()->Points().size(), 1u);
    const auto copiedPoint = copy->Path()->Points().At(0);
    // 1200 ms less the 800 ms between the old and the new start gives 400.
    const std::vector<int> moved{(40 - 30) * 40};
    EXPECT_EQ(timesOf(copy->Properties(), "feather"), moved);
    EXPECT_EQ(timesOf(copy->Properties(), "motionPath"), moved);
    EXPECT_EQ(timesOf(copiedPoint->Properties(), "position"), moved);
    // The copy must have key frames of its own. If it shared them with the original, the shift
    // would show up here as 400 instead of 1200.
    EXPECT_EQ(timesOf(mask->Properties(), "feather"), std::vector<int>{at});
    EXPECT_EQ(timesOf(point->Properties(), "position"), std::vector<int>{at});
    // Undo and redo must not add up the shift: moving the keys by 800 ms a second time would turn
    // 400 into -400.
    Stack().undo();
    Stack().redo();
    ASSERT_EQ(shot->Layers().size(), 2u);
    const auto again = At(1)->Masks().At(0);
    EXPECT_EQ(timesOf(again->Properties(), "feather"), moved);
    EXPECT_EQ(timesOf(again->Path()->Points().At(0)->Properties(), "position"), moved);
}

TEST_F(TimingToolsTest, SliceOnOrOutsideTheEndsCutsNothing)
{
    Build(0);
    // A cut at 10 or 50 would leave one half without any frames, and 5 and 60 lie outside the
    // layer. In these cases the answer is null and no undo step is made.
    for (int frame : {10, 50, 5, 60}) {
        EXPECT_FALSE(Tools::SliceLayer(model, layer, frame)) << frame;
        EXPECT_EQ(shot->Layers().size(), 1u) << frame;
        EXPECT_EQ(layer->EndFrame(), 50) << frame;
    }
    EXPECT_EQ(Stack().count(), 0);
}

TEST_F(TimingToolsTest, SecondHalfStartsAtTheAssetFrameShownAtTheCut)
{
    struct Case {
        bool image;
        double speed;
        int expected;
    };
    // A still keeps its start; a clip goes on from the frame the cut shows (at speed 2 the 20
    // frames before the cut showed 40 of the clip).
    const Case cases[] = {{false, 1.0, 120}, {false, 2.0, 140}, {true, 1.0, 100}};
    for (const Case& c : cases) {
        // A new document for each case keeps the shot and the undo steps of the case before out of
        // this one.
        document = std::make_shared<common::KespDocument>();
        Build(100, c.image);
        layer->Properties()->SetStaticValue("speed", PropertyValue(c.speed));
        // Casting a null shared pointer gives null again, so a failed slice is still caught by the
        // assertion below.
        const auto second = std::static_pointer_cast<AssetLayer>(Tools::SliceLayer(model, layer, 30));
        ASSERT_TRUE(second);
        EXPECT_EQ(second->AssetStartFrame(), c.expected) << c.image << " " << c.speed;
        // The last frame of the first half and the first of the second show neighbouring frames.
        if (!c.image) {
            // The first half covers shot frames 10 to 29. At speed 2 its last frame shows 100 + 19
            // * 2 = 138, and one step of 2 further is the 140 where the second half begins; at
            // speed 1 it is 119 and 120.
            EXPECT_EQ(layer->AssetEndFrame(25.0, 25.0) + static_cast<int>(c.speed), c.expected);
        }
    }
}

TEST_F(TimingToolsTest, SliceAllCutsEverySpanningLayerOnceAsOneStep)
{
    Build(0);
    for (auto [start, end] : {std::pair{0, 40}, std::pair{20, 80}, std::pair{40, 90}}) {
        auto more = AssetLayer::Create(qvtl::QvID::Null(), L"More", start, end, true, false);
        AddLayer(more);
    }
    // Layers 10..50, 0..40, 20..80 span frame 30; 40..90 does not.
    Tools::SliceAllLayers(model, 30);
    // Four layers before the cut plus three second halves.
    EXPECT_EQ(shot->Layers().size(), 7u);
    // None of the four layers starts at 30 by itself, so a start at 30 marks a second half.
    int atCut = 0;
    for (const LayerPtr& each : shot->Layers())
        atCut += each->StartFrame() == 30 ? 1 : 0;
    EXPECT_EQ(atCut, 3);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Slice All Layers"));
    // A single undo has to take back all three cuts.
    Stack().undo();
    EXPECT_EQ(shot->Layers().size(), 4u);
}

TEST_F(TimingToolsTest, SliceLayersAnswersOneEntryPerLayer)
{
    Build(0);
    auto outside = AddLayer(AssetLayer::Create(qvtl::QvID::Null(), L"Later", 60, 90, true, false));
    // The layer that the cut misses is given first, to show that the answers follow the order of
    // the layers given and not of those cut. A null entry holds its place, so callers can match
    // the two lists by index.
    const auto halves = Tools::SliceLayers(model, {outside, layer}, 30);
    ASSERT_EQ(halves.size(), 2u);
    EXPECT_FALSE(halves[0]);
    ASSERT_TRUE(halves[1]);
    EXPECT_EQ(halves[1]->StartFrame(), 30);
    // The skipped layer adds no step of its own.
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Slice Layer(s)"));
}

TEST_F(TimingToolsTest, SpeedRescalesAssetStartAndKeyFrames)
{
    // Asset start and key times are multiplied by from / to. Going from speed 1 to 2 turns a start
    // of 100 into 50 and a key at 1000 ms into 500; going from 2 to 1 doubles both. A start of 1
    // at three times the speed is a third of a frame and becomes 0.
    struct Case {
        double from, to;
        int assetStart;
        std::vector<int> keys;
        int expectedStart;
        std::vector<int> expectedKeys;
    };
    const Case cases[] = {
        {1.0, 2.0, 100, {0, 500, 1000}, 50, {0, 250, 500}},
        {2.0, 1.0, 100, {0, 250, 500}, 200, {0, 500, 1000}},
        {1.0, 3.0, 1, {}, 0, {}},
        {1.0, 1.0, 100, {0, 500}, 100, {0, 500}}, // the same speed changes nothing
    };
    for (const Case& c : cases) {
        document = std::make_shared<common::KespDocument>();
        Build(c.assetStart);
        layer->Properties()->SetStaticValue("speed", PropertyValue(c.from));
        for (int ms : c.keys)
            Key(ms);
        // The first flag applies the speed and the second the duration, so the 0 passed as
        // duration has no effect here.
        Tools::EditSpeedDuration(model, {layer}, c.to, 0, true, false);
        EXPECT_DOUBLE_EQ(layer->Speed(), c.to);
        EXPECT_EQ(layer->AssetStartFrame(), c.expectedStart) << c.from << " to " << c.to;
        EXPECT_EQ(Times(layer), c.expectedKeys) << c.from << " to " << c.to;
        // Nothing changed, so no step may be left on the stack, and there is nothing to undo
        // either.
        if (c.from == c.to) {
            EXPECT_EQ(Stack().count(), 0);
            continue;
        }
        ASSERT_EQ(Stack().count(), 1);
        EXPECT_EQ(Stack().text(0), QStringLiteral("Edit Speed/Duration"));
        Stack().undo();
        EXPECT_DOUBLE_EQ(layer->Speed(), c.from);
        // Undo has to bring back the stored start rather than scale in reverse: in the case from 1
        // to 3 the start became 0, and 0 * 3 would not give the 1 it had.
        EXPECT_EQ(layer->AssetStartFrame(), c.assetStart);
        EXPECT_EQ(Times(layer), c.keys);
    }
}

TEST_F(TimingToolsTest, DurationSetsTheEndOfAnyLayerAndLeavesTextSpeedAlone)
{
    Build(0);
    auto text = AddLayer(TextLayer::Create(L"Title", 200.0f, 50.0f, 20, 60));
    Tools::EditSpeedDuration(model, {text}, 2.0, 100, true, true);
    // The start stays at 20, so a duration of 100 puts the end at 120.
    EXPECT_EQ(text->EndFrame(), 120);
    // A text layer has no "speed" property, and asking for speed 2 must not create one. The
    // duration is applied all the same.
    EXPECT_FALSE(text->Properties()->HasProperty("speed"));
    ASSERT_EQ(Stack().count(), 1);
    Tools::EditSpeedDuration(model, {text}, 0.0, 100, false, true);
    EXPECT_EQ(Stack().count(), 1); // already 100 frames long
}

TEST_F(TimingToolsTest, StoredSpeedThatIsNoSpeedCountsAsOne)
{
    Build(0);
    // Zero, a negative number, NaN and infinity cannot serve as a factor or divisor for frame
    // times, so reading the speed replaces them with 1.
    for (double bad : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        layer->Properties()->SetStaticValue("speed", PropertyValue(bad));
        EXPECT_DOUBLE_EQ(layer->Speed(), 1.0) << bad;
        // Shot frame 30 is 20 frames into the layer. With an asset start of 0 and speed 1 that is
        // asset frame 20.
        EXPECT_DOUBLE_EQ(layer->AssetFrameAt(30, 25.0, 25.0), 20.0) << bad;
    }
    // The loop leaves infinity stored, so the case of a stored 0 is set up again here.
    layer->Properties()->SetStaticValue("speed", PropertyValue(0.0));
    Key(0);
    Key(500);
    // Rescaling from a stored 0 uses 1, so no keyframe collapses onto 0.
    Tools::EditSpeedDuration(model, {layer}, 2.0, 0, true, false);
    // With 1 as the old speed, 500 * 1 / 2 gives 250; with the stored 0 both keys would land on 0.
    EXPECT_EQ(Times(layer), (std::vector<int>{0, 250}));
}
