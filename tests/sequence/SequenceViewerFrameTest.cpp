// The frames the editing view shows of one clip, and the message that sends them to the viewers:
// an asset clip's source position at each edge, a grade clip's frame from its start, nothing but
// the identifier for the rest.

#include "SequenceFootage.h"
#include "SequenceModelFixture.h"

#include "common/EditingViewerData.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/TimeCode.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/GradeVisualObject.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "sequence/SequenceCommon.h"

#include <gtest/gtest.h>

#include <boost/any.hpp>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace kesp;
namespace SequenceCommon = ui::sequence::SequenceCommon;
using ui::common::EditingViewerData;
using ui::common::EditingViewerFrame;

/// Records every editing-viewer data message as it was sent.
class PostRecorder : public ui::common::CommonModel::Observer {
public:
    using ui::common::CommonModel::Observer::SetObservedModel;
    void OnMessage(const ui::common::Message& message) override
    {
        if (const auto* field = dynamic_cast<const ui::common::FieldChangeMsg*>(&message)) {
            if (field->field == 9101)
                posts.push_back(*field);
        }
    }
    std::vector<ui::common::FieldChangeMsg> posts;
};

/// A 50 fps sequence; footage at 25 fps.
class ViewerFrameTest : public zdtest::SequenceModelFixture {
protected:
    void SetUp() override
    {
        SequenceModelFixture::SetUp();
        project->Sequence()->Settings().SetFrameRate(50.0);
        project->Assets().All().PushBack(media);
        project->Assets().All().PushBack(offline);
        ASSERT_FALSE(media->IsOffline());
        ASSERT_TRUE(offline->IsOffline());
    }
    ClipPtr Place(const std::shared_ptr<ledra::AbstractAsset>& asset, int start, int end, int instanceStart,
                  std::size_t track = 0)
    {
        auto clip = ledra::AssetVisualObject::Create(asset);
        clip->SetFrames(start, end);
        clip->AssetInstance()->SetInstanceStart(instanceStart);
        Video(track)->InsertObject(clip);
        ui::common::AssetUtilities::AddAssetInstance(project->Assets(), clip->AssetInstance());
        return clip;
    }
    ClipPtr PlaceGrade(int start, int end)
    {
        ClipPtr grade = ledra::GradeVisualObject::Create(20, 10);
        grade->SetFrames(start, end);
        Video(0)->InsertObject(grade);
        return grade;
    }

    std::shared_ptr<ledra::MediaAsset> media = zdtest::Footage(L"/media/f25.mov", 64, 36, 25.0, 0, 399);
    std::shared_ptr<ledra::MediaAsset> offline = ledra::MediaAsset::Create(L"/nonexistent/zd-offline-clip.mkv");
};

// An asset clip at 100..150 whose source starts at 20 (in 20, last source frame 69), dragged to
// 110..140:
// each side's source position in sequence frames, with the time code of that position at the
// footage's own 25 fps (half the sequence frames, cut toward zero).
TEST_F(ViewerFrameTest, AnAssetClipsFrameIsItsSourcePositionAtTheDraggedEdge)
{
    const ClipPtr clip = Place(media, 100, 150, 20);
    ASSERT_EQ(clip->AssetInstance()->InstanceEnd(), 69);
    const struct {
        int side;
        int frame;
    } rows[] = {
        {14, 110 + 20 - 100},
        {16, 110 + 20 - 100},
        {15, 140 + 69 - 150},
        {17, 140 + 69 - 150},
        {18, 110 + 69 - 150},
        {19, 140 + 20 - 100},
        {20, 69},
        {21, 20},
        {22, 0},
        {26, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.side);
        const EditingViewerFrame item = SequenceCommon::ViewerFrame(*project, clip, 18, row.side, 110, 140);
        EXPECT_EQ(item.objectId, clip->ID());
        EXPECT_EQ(item.frame, row.frame);
        EXPECT_EQ(item.kind, 0);
        EXPECT_TRUE(item.printTimeCode);
        EXPECT_EQ(item.timeCode, ledra::TimeCode::FromFrame(row.frame / 2, 25.0));
    }

    // Ten sequence frames into 25 fps footage at 50 fps are its source frame 5.
    const ClipPtr fromStart = Place(media, 200, 300, 0);
    const EditingViewerFrame item = SequenceCommon::ViewerFrame(*project, fromStart, 14, 14, 210, 300);
    EXPECT_EQ(item.frame, 10);
    EXPECT_EQ(item.timeCode, ledra::TimeCode::FromFrame(5, 25.0));
    EXPECT_EQ(item.timeCode.FrameRate(), 25.0);
}

// The renderer reads sequence frame f of a clip at source position (instance start + f - start)
// x speed, in sequence frames: the time code of an edge is of that source frame, at the footage's
// own rate.
TEST_F(ViewerFrameTest, TheTimeCodeOfAClipAtSpeedIsOfTheSourceFrameTheRendererShows)
{
    const struct {
        double speed;
        int side;
        int frame;
        int sourceFrame;
    } rows[] = {
        {2.0, 14, 30, 30}, {2.0, 15, 59, 59}, {0.5, 14, 30, 7}, {3.0, 21, 20, 30}, {1.0, 14, 30, 15},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "speed " << row.speed << ", side " << row.side);
        SetUp();
        const ClipPtr clip = Place(media, 100, 150, 20);
        clip->Properties()->SetStaticValue("speed", ledra::PropertyValue(row.speed));
        const EditingViewerFrame item = SequenceCommon::ViewerFrame(*project, clip, 18, row.side, 110, 140);
        EXPECT_EQ(item.frame, row.frame) << "the measure of the instance start";
        // Sequence frames at 50 fps to the footage's 25 fps frames, through the speed.
        EXPECT_EQ(static_cast<int>(std::trunc(row.frame * row.speed * 25.0 / 50.0)), row.sourceFrame);
        EXPECT_EQ(item.timeCode, ledra::TimeCode::FromFrame(row.sourceFrame, 25.0));
    }
}

// A grade clip at 100..150 dragged to 110..140 (last = 140 - 100 - 1 = 39): kind 2, no time
// code, the frame counted from its start by operation and side.
TEST_F(ViewerFrameTest, AGradeClipsFrameCountsFromItsStartByOperation)
{
    const ClipPtr grade = PlaceGrade(100, 150);
    const struct {
        int operation;
        int side;
        int frame;
    } rows[] = {
        {15, 15, 39}, {17, 17, 39}, {27, 15, 39}, {26, 14, 10}, {22, 15, 49}, {22, 17, 49}, {22, 14, 0}, {18, 15, 39},
        {19, 14, 0},  {20, 17, 39}, {21, 14, 0},  {23, 15, 39}, {23, 14, 0},  {14, 14, 0},  {16, 16, 0}, {24, 15, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.operation) + "/" + std::to_string(row.side));
        const EditingViewerFrame item = SequenceCommon::ViewerFrame(*project, grade, row.operation, row.side, 110, 140);
        EXPECT_EQ(item.objectId, grade->ID());
        EXPECT_EQ(item.frame, row.frame);
        EXPECT_EQ(item.kind, 2);
        EXPECT_FALSE(item.printTimeCode);
        EXPECT_EQ(item.timeCode, ledra::TimeCode());
    }
}

// Text clips and clips of offline media keep the identifier alone; no clip gives an empty entry.
TEST_F(ViewerFrameTest, OtherClipsKeepOnlyTheirIdentifier)
{
    ClipPtr text = ledra::TextVisualObject::Create();
    text->SetFrames(0, 50);
    Video(0)->InsertObject(text);
    const ClipPtr gone = Place(offline, 60, 90, 10);
    for (const ClipPtr& clip : {text, gone}) {
        const EditingViewerFrame item = SequenceCommon::ViewerFrame(*project, clip, 14, 14, 65, 90);
        EXPECT_EQ(item.objectId, clip->ID());
        EXPECT_EQ(item.frame, 0);
        EXPECT_EQ(item.kind, 0);
        EXPECT_FALSE(item.printTimeCode);
    }
    const EditingViewerFrame none = SequenceCommon::ViewerFrame(*project, nullptr, 14, 14, 65, 90);
    EXPECT_TRUE(none.objectId.IsNull());
}

// The post is a broadcast field change of kind 2600, field 9101, flag 1, for the editing sequence,
// carrying a copy of the data.
TEST_F(ViewerFrameTest, ThePostIsABroadcastCopyForTheSequence)
{
    const ClipPtr clip = Place(media, 50, 100, 30);
    const auto data = SequenceCommon::EdgeDragViewerData(*project, clip, 14, 55, 100);
    ASSERT_TRUE(data);
    model->Reset();
    PostRecorder recorder;
    recorder.SetObservedModel(model);
    SequenceCommon::PostEditingViewerData(*model, *data);
    ASSERT_EQ(recorder.posts.size(), 1u);
    const auto& post = recorder.posts.front();
    EXPECT_EQ(post.type, 2600);
    EXPECT_EQ(post.field, 9101);
    EXPECT_TRUE(post.broadcast);
    EXPECT_EQ(post.marker, 1);
    EXPECT_EQ(post.id, project->Sequence()->ID());
    const auto sent = boost::any_cast<EditingViewerData>(post.object);
    EXPECT_EQ(sent.mode, 1);
    ASSERT_EQ(sent.previewItems.size(), 1);
    EXPECT_EQ(sent.previewItems[0].frame, 55 + 30 - 50);
    data->previewItems.clear();
    EXPECT_EQ(boost::any_cast<EditingViewerData>(post.object).previewItems.size(), 1) << "a copy";
}

} // namespace
