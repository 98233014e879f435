// The record of one medium to be placed as clips keeps its medium alive.

#include "timeline/DroppedClip.h"

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"

#include <gtest/gtest.h>

#include <vector>

using kesp::ui::common::DroppedClip;

TEST(DroppedClipTest, TheRecordSharesItsMediumAndCopiesItsValues)
{
    kesp::ledra::AudioVideoSettings settings;
    settings.SetFrameCount(120);
    auto shot = kesp::ledra::CompositionAsset::Create(L"Shot", settings);
    // A weak pointer observes the shot without keeping it alive, so it can tell when the last
    // owner has gone.
    const std::weak_ptr<kesp::ledra::CompositionAsset> watched = shot;
    std::vector<DroppedClip> clips{DroppedClip(shot, 120, 0, true, true)};
    // Gives up the test's own share, leaving the record as the owner.
    shot.reset();
    ASSERT_FALSE(watched.expired()) << "the record holds the medium";
    EXPECT_EQ(clips[0].length, 120);
    EXPECT_EQ(clips[0].inFrame, 0);
    EXPECT_TRUE(clips[0].video);
    EXPECT_TRUE(clips[0].audio);
    // A record without a medium is allowed. Growing the vector may also relocate the first record,
    // which must keep its share.
    clips.push_back(DroppedClip(nullptr, 5, 2, false, true));
    EXPECT_EQ(clips[1].inFrame, 2);
    EXPECT_FALSE(clips[1].video);
    clips.clear();
    EXPECT_TRUE(watched.expired()) << "and lets it go with the last record";
}
