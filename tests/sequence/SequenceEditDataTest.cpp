/*
 * Checks that edit records remember a clip as it was before an edit, next to the values the edit
 * asks for. One clip on one track is the source for a resize, a speed and an instance-start
 * record; the records are only built, so the clip keeps its values throughout. The last step
 * copies a resize record onto another clip.
 */
#include "sequence/SequenceEditData.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/ledra/sequence/VideoTrack.h"

#include <gtest/gtest.h>

namespace {

using namespace kesp;
using namespace kesp::ui::sequence;

struct Clips {
    std::shared_ptr<ledra::SolidAsset> plane =
        ledra::SolidAsset::Create(L"Plane", ledra::KespColor(1, 0, 0, 1, false), 20, 10, 1.0);
    std::shared_ptr<ledra::VideoTrack> track = ledra::VideoTrack::Create(L"Video 1");
    std::shared_ptr<ledra::AssetVisualObject> clip = ledra::AssetVisualObject::Create(plane);
    Clips()
    {
        clip->SetFrames(10, 40);
        clip->SetInstanceStart(6);
        track->InsertObject(clip);
    }
};

TEST(SequenceEditData, RecordsKeepTheValuesBeforeTheChange)
{
    const Clips clips;
    const struct {
        int newStart;
        int newEnd;
        bool startChanged;
        bool endChanged;
    } resizes[] = {{10, 50, false, true}, {5, 40, true, false}, {10, 40, false, false}, {0, 20, true, true}};
    // A side counts as changed when its new frame differs from the clip's 10 or 40: {5, 40}
    // changes only the start.
    for (const auto& row : resizes) {
        const ResizeData resize(clips.clip, clips.track, row.newStart, row.newEnd, true);
        EXPECT_EQ(resize.kind, SequenceEditData::Resize);
        EXPECT_EQ(std::make_pair(resize.start, resize.end), std::make_pair(10, 40));
        EXPECT_EQ(resize.startChanged, row.startChanged) << row.newStart << ".." << row.newEnd;
        EXPECT_EQ(resize.endChanged, row.endChanged) << row.newStart << ".." << row.newEnd;
    }

    const SetSpeedData speed(clips.clip, clips.track, 1203, 2.0);
    EXPECT_EQ(speed.kind, SequenceEditData::Speed);
    EXPECT_DOUBLE_EQ(speed.previousSpeed, 1.0);
    EXPECT_DOUBLE_EQ(speed.newSpeed, 2.0);
    // Without a clip there is no old speed to read, so previousSpeed takes the new 3.0 and the
    // range is 0 to 0.
    const SetSpeedData noClip(nullptr, nullptr, 1203, 3.0);
    EXPECT_DOUBLE_EQ(noClip.previousSpeed, 3.0);
    EXPECT_EQ(std::make_pair(noClip.start, noClip.end), std::make_pair(0, 0));

    const SetAssetInstanceStartData start(clips.clip, clips.track, 1203, 9);
    EXPECT_EQ(start.previousInstanceStart, 6);
    const auto text = ledra::TextVisualObject::Create();
    // For a text clip the new value 9 is also recorded as the previous one, where the asset clip
    // gave the 6 set above.
    const SetAssetInstanceStartData textStart(text, clips.track, 1203, 9);
    EXPECT_EQ(textStart.previousInstanceStart, 9);

    // A copy for another project's clip keeps every value of its kind.
    const auto other = ledra::AssetVisualObject::Create(clips.plane);
    const auto retargeted = RetargetedEditData(ResizeData(clips.clip, clips.track, 12, 44, false), other, nullptr);
    ASSERT_EQ(retargeted->kind, SequenceEditData::Resize);
    const auto& copy = static_cast<const ResizeData&>(*retargeted);
    EXPECT_EQ(copy.object, other);
    // The range still comes from the first clip: other was never given frames here, so 10 and 40
    // were copied from the record.
    EXPECT_EQ(std::make_pair(copy.start, copy.end), std::make_pair(10, 40));
    EXPECT_EQ(std::make_pair(copy.newStart, copy.newEnd), std::make_pair(12, 44));
    EXPECT_TRUE(copy.startChanged && copy.endChanged && !copy.adjustTransitions);
}

} // namespace
