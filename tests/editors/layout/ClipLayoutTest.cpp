// The layout measurement on the editing sequence's clips: which clips take part, their box in
// frame pixels (the frame of the fixture's 1920 x 1080 timeline) and the box of a turned, scaled
// clip with an anchor point.

#include "editors/layout/LayoutShotFixture.h"

#include "common/SelectionChangedMsg.h"
#include "editors/layout/AlignOperations.h"
#include "editors/layout/AlignmentWidget.h"
#include "editors/layout/SelectionMeasurement.h"
#include "editors/layout/TransformOperations.h"
#include "editors/layout/TransformWidget.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/text/TextBox.h"
#include "sequence/SequenceModel.h"

#include <QDoubleSpinBox>
#include <QToolButton>

#include <boost/variant/get.hpp>

#include <vector>

using namespace kesp::ledra;
using namespace kesp::ui::common;
using Point2 = qvtl::matl::QvPoint<2, float>;

namespace {

/// A video and an audio track of the project's editing sequence, with two pictures of a 100 x
/// 100 solid drawn centred on (0, 0) and (300, 0).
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

    // The two pictures cover -50..350 x -50..50 of the world (y up): their centre is shown at
    // (960 + 150, 540), and with direction 0 their top left corner (960 - 50, 540 - 50).
    const std::vector<SelectionEntry> pictures = {entries[0], entries[2]};
    SelectionMeasurement measured = MeasureSelection(*model, pictures, 1);
    EXPECT_DOUBLE_EQ(measured.width, 400);
    EXPECT_DOUBLE_EQ(measured.height, 100);
    EXPECT_DOUBLE_EQ(measured.x, 1110);
    EXPECT_DOUBLE_EQ(measured.y, 540);
    EXPECT_EQ(measured.records.size(), 2u);
    measured = MeasureSelection(*model, pictures, 0);
    EXPECT_DOUBLE_EQ(measured.x, 910);
    EXPECT_DOUBLE_EQ(measured.y, 490);

    // One clip turned 30 degrees alone shows its own size.
    left->Properties()->SetStaticValue("rotationZ", PropertyValue(30.0f));
    measured = MeasureSelection(*model, {entries[0]}, 1);
    EXPECT_NEAR(measured.width, 100, 1e-3);
    EXPECT_NEAR(measured.height, 100, 1e-3);
}

TEST_F(ClipLayoutTest, ATurnedScaledClipIsBoxedAboutItsAnchor)
{
    // Anchor (10, 0), 200 %, turned 90 degrees clockwise: the 100 x 100 picture's centre lies at
    // position + R (2 (0 - 10), 0) = position + (0, 20), its box 200 wide.
    left->Properties()->SetStaticValue("anchorPoint", PropertyValue(Point2{10, 0}));
    left->Properties()->SetStaticValue("scale", PropertyValue(Scale3D(200.0, 200.0, 100.0)));
    left->Properties()->SetStaticValue("rotationZ", PropertyValue(90.0f));
    std::vector<AlignmentItem> items = {{{}, {}, {}, 0, left}};
    ComputeItemBounds(project, items);
    EXPECT_NEAR(items[0].bounds.minX, -100, 1e-3);
    EXPECT_NEAR(items[0].bounds.maxX, 100, 1e-3);
    EXPECT_NEAR(items[0].bounds.Centre().y, 20, 1e-3);
}

namespace {

/// The same clips edited through the editing sequence's own model, as the Layout panel does when
/// the sequence is the active timeline.
class ClipEditTest : public ClipLayoutTest {
protected:
    void SetUp() override
    {
        ClipLayoutTest::SetUp();
        sequence = kesp::ui::sequence::SequenceModel::Create(document);
        sequence->SetDispatchMode(kesp::ui::common::CommonModel::DispatchBroadcast);
        sequence->Reset();
    }

    static Point2 PositionOfClip(const VisualObject& clip)
    {
        return boost::get<Point2>(clip.Properties()->ValueAtTime("position", false, 0));
    }
    static Scale3D ScaleOfClip(const VisualObject& clip)
    {
        return boost::get<Scale3D>(clip.Properties()->ValueAtTime("scale", false, 0));
    }

    std::shared_ptr<kesp::ui::sequence::SequenceModel> sequence;
};

} // namespace

TEST_F(ClipEditTest, AlignTopMovesTheLowerClipAsOneUndoStep)
{
    // Both 100 high, drawn centred on their positions: the right one's top is 40 higher.
    right->Properties()->SetStaticValue("position", PropertyValue(Point2{300, 40}));
    std::vector<AlignmentItem> items = {{{}, {}, {}, 0, left}, {{}, {}, {}, 1, right}};
    const int before = Stack().count();
    AlignObjects(sequence, items, Qt::AlignTop, AlignToSelection);
    EndGesture();
    EXPECT_EQ(Stack().count(), before + 1);
    EXPECT_NEAR(PositionOfClip(*left).x, 0, zdtest::kPixelTolerance);
    EXPECT_NEAR(PositionOfClip(*left).y, 40, zdtest::kPixelTolerance);
    EXPECT_NEAR(PositionOfClip(*right).y, 40, zdtest::kPixelTolerance);
    Stack().undo();
    EXPECT_NEAR(PositionOfClip(*left).y, 0, zdtest::kPixelTolerance);
}

TEST_F(ClipEditTest, AClipIsPlacedByItsAnchorScaleAndTurn)
{
    // Anchor (10, 0) at 200 % turned 90 degrees clockwise: the written position is the target
    // plus the anchor's offset (20, 0) turned clockwise, (0, -20).
    left->Properties()->SetStaticValue("anchorPoint", PropertyValue(Point2{10, 0}));
    left->Properties()->SetStaticValue("scale", PropertyValue(Scale3D(200.0, 200.0, 100.0)));
    left->Properties()->SetStaticValue("rotationZ", PropertyValue(90.0f));
    PlaceItemCentre(sequence, {{}, {}, {}, 0, left}, {500, 100, 0});
    EXPECT_NEAR(PositionOfClip(*left).x, 500, zdtest::kPixelTolerance);
    EXPECT_NEAR(PositionOfClip(*left).y, 80, zdtest::kPixelTolerance);
    std::vector<AlignmentItem> items = {{{}, {}, {}, 0, left}};
    ComputeItemBounds(project, items);
    EXPECT_NEAR(items[0].bounds.Centre().x, 500, zdtest::kPixelTolerance);
    EXPECT_NEAR(items[0].bounds.Centre().y, 100, zdtest::kPixelTolerance);
}

TEST_F(ClipEditTest, MirrorAndTypedSizeEditTwoClipsAsAGroup)
{
    const std::vector<SelectionEntry> entries = {{{}, left}, {{}, right}};
    SelectionMeasurement measured = MeasureSelection(*sequence, entries, 1);
    ASSERT_DOUBLE_EQ(measured.width, 400);
    // A vertical mirror about the group's centre line x = 150 swaps them and flips each.
    const int before = Stack().count();
    MirrorSelection(sequence, entries, measured.bounds.Centre(), 1);
    EndGesture();
    EXPECT_EQ(Stack().count(), before + 1);
    EXPECT_NEAR(PositionOfClip(*left).x, 300, zdtest::kPixelTolerance);
    EXPECT_NEAR(PositionOfClip(*right).x, 0, zdtest::kPixelTolerance);
    EXPECT_DOUBLE_EQ(ScaleOfClip(*left).x, -100);
    Stack().undo();
    EXPECT_NEAR(PositionOfClip(*left).x, 0, zdtest::kPixelTolerance);
    EXPECT_DOUBLE_EQ(ScaleOfClip(*left).x, 100);

    // Width 800 typed with the group's centre kept (shown at x 1110 of 1920): every distance from
    // the centre and every width doubles.
    measured = MeasureSelection(*sequence, entries, 1);
    ApplyPositionAndSize(sequence, entries, measured, measured.x, measured.y, 800, 200);
    EndGesture();
    EXPECT_NEAR(PositionOfClip(*left).x, -150, zdtest::kPixelTolerance);
    EXPECT_NEAR(PositionOfClip(*right).x, 450, zdtest::kPixelTolerance);
    EXPECT_DOUBLE_EQ(ScaleOfClip(*right).x, 200);
    EXPECT_DOUBLE_EQ(ScaleOfClip(*right).y, 200);
}

TEST_F(ClipEditTest, TheLayoutPanelsFollowTheSequencesSelectionAndMoveItsClips)
{
    TransformWidget transform(nullptr);
    AlignmentWidget alignment(nullptr);
    transform.SetModel(sequence);
    alignment.SetModel(sequence);
    transform.show();
    alignment.show();
    EXPECT_FALSE(transform.isEnabled());

    // The sequence's selection reaches both panels: the two pictures' box is 400 wide.
    right->Properties()->SetStaticValue("position", PropertyValue(Point2{300, 40}));
    QHash<int, QList<qvtl::QvID>> selection;
    selection[TypeVisualClip] = {left->ID(), right->ID()};
    SelectionChangedMsg message(selection, TypeNone, qvtl::QvID::Null(), 0, 0);
    sequence->Notify(message);
    ASSERT_TRUE(transform.isEnabled());
    EXPECT_DOUBLE_EQ(transform.findChild<QDoubleSpinBox*>(QStringLiteral("spinBoxWidth"))->value(), 400);
    EXPECT_DOUBLE_EQ(transform.findChild<QDoubleSpinBox*>(QStringLiteral("spinBoxHeight"))->value(), 140);

    // Align Vertical Top, one undo entry: the lower clip rises 40.
    auto* top = alignment.findChild<QToolButton*>(QStringLiteral("toolButtonAlignVerticalTop"));
    ASSERT_TRUE(top && top->isEnabled());
    const int before = Stack().count();
    QTest::mouseClick(top, Qt::LeftButton);
    EXPECT_EQ(Stack().count(), before + 1);
    EXPECT_NEAR(PositionOfClip(*left).y, 40, zdtest::kPixelTolerance);

    // Mirror Vertical swaps them about the group's centre line x = 150.
    auto* mirror = transform.findChild<QToolButton*>(QStringLiteral("toolButtonMirrorVertical"));
    ASSERT_TRUE(mirror);
    QTest::mouseClick(mirror, Qt::LeftButton);
    EXPECT_EQ(Stack().count(), before + 2);
    EXPECT_NEAR(PositionOfClip(*left).x, 300, zdtest::kPixelTolerance);
    EXPECT_NEAR(PositionOfClip(*right).x, 0, zdtest::kPixelTolerance);
    Stack().undo();
    Stack().undo();
    EXPECT_NEAR(PositionOfClip(*left).x, 0, zdtest::kPixelTolerance);
    EXPECT_NEAR(PositionOfClip(*left).y, 0, zdtest::kPixelTolerance);
}
