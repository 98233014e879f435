// The layout measurement on the editing sequence's clips: which clips take part, their box in
// frame pixels (the frame of the fixture's 1920 x 1080 timeline) and the box of a turned, scaled
// clip with an anchor point.

#include "editors/layout/LayoutShotFixture.h"

#include "editors/layout/AlignOperations.h"
#include "editors/layout/SelectionMeasurement.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/text/TextBox.h"

#include <vector>

using namespace kesp::ledra;
using namespace kesp::ui::common;
using Point2 = qvtl::matl::QvPoint<2, float>;

namespace {

/// A video and an audio track of the project's editing sequence, with two pictures of a 100 x
/// 100 solid, their own origins at (0, 0) and (300, 0).
class ClipLayoutTest : public zdtest::LayoutShotFixture {
protected:
    void SetUp() override
    {
        LayoutShotFixture::SetUp();
        solid = AddSolid(100, 100);
        video = VideoTrack::Create(L"V1");
        audio = AudioTrack::Create(L"A1");
        project->Sequence()->InsertVideoTrack(0, video);
        project->Sequence()->InsertAudioTrack(0, audio);
        left = AddClip({0, 0});
        right = AddClip({300, 0});
    }

    std::shared_ptr<AssetVisualObject> AddClip(Point2 position)
    {
        auto clip = AssetVisualObject::Create(solid);
        clip->SetFrames(0, 100);
        clip->Properties()->SetStaticValue("position", PropertyValue(position));
        video->InsertObject(clip);
        return clip;
    }

    std::shared_ptr<SolidAsset> solid;
    std::shared_ptr<VideoTrack> video;
    std::shared_ptr<AudioTrack> audio;
    std::shared_ptr<AssetVisualObject> left;
    std::shared_ptr<AssetVisualObject> right;
};

} // namespace

TEST_F(ClipLayoutTest, PictureAndTextClipsTakePartAndAreMeasuredInFramePixels)
{
    auto sound = AssetAudioObject::Create(solid);
    sound->SetFrames(0, 100);
    audio->InsertObject(sound);
    auto text = TextVisualObject::Create(TextBox::Create());
    text->SetFrames(0, 100);
    video->InsertObject(text);
    // A picture clip whose asset is gone shows nothing and is left out.
    auto orphan = AssetVisualObject::Create(SolidAsset::Create(L"Elsewhere", KespColor(), 10, 10, 1.0));
    const auto entries = EligibleClips(*project, {left, sound, orphan, text, right});
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].clip.lock(), left);
    EXPECT_EQ(entries[1].clip.lock(), text);
    EXPECT_EQ(entries[2].clip.lock(), right);
    EXPECT_TRUE(entries[0].layer.expired());

    // The two pictures cover 0..400 x 0..100 of the world (y up): their centre is shown at
    // (960 + 200, 540 - 50), and with direction 0 their top left corner.
    const std::vector<SelectionEntry> pictures = {entries[0], entries[2]};
    SelectionMeasurement measured = MeasureSelection(*model, pictures, 1);
    EXPECT_DOUBLE_EQ(measured.width, 400);
    EXPECT_DOUBLE_EQ(measured.height, 100);
    EXPECT_DOUBLE_EQ(measured.x, 1160);
    EXPECT_DOUBLE_EQ(measured.y, 490);
    EXPECT_EQ(measured.records.size(), 2u);
    measured = MeasureSelection(*model, pictures, 0);
    EXPECT_DOUBLE_EQ(measured.x, 960);
    EXPECT_DOUBLE_EQ(measured.y, 440);

    // One clip turned 30 degrees alone shows its own size.
    left->Properties()->SetStaticValue("rotationZ", PropertyValue(30.0f));
    measured = MeasureSelection(*model, {entries[0]}, 1);
    EXPECT_NEAR(measured.width, 100, 1e-3);
    EXPECT_NEAR(measured.height, 100, 1e-3);
}

TEST_F(ClipLayoutTest, ATurnedScaledClipIsBoxedAboutItsAnchor)
{
    // Anchor (10, 0), 200 %, turned 90 degrees clockwise: the 100 x 100 picture's centre lies at
    // position + R (2 (50 - 10), 2 (50 - 0)) = position + (100, -80), its box 200 wide.
    left->Properties()->SetStaticValue("anchorPoint", PropertyValue(Point2{10, 0}));
    left->Properties()->SetStaticValue("scale", PropertyValue(Scale3D(200.0, 200.0, 100.0)));
    left->Properties()->SetStaticValue("rotationZ", PropertyValue(90.0f));
    std::vector<AlignmentItem> items = {{{}, {}, {}, 0, left}};
    ComputeItemBounds(project, items);
    EXPECT_NEAR(items[0].bounds.minX, 0, 1e-3);
    EXPECT_NEAR(items[0].bounds.maxX, 200, 1e-3);
    EXPECT_NEAR(items[0].bounds.Centre().y, -80, 1e-3);
}
