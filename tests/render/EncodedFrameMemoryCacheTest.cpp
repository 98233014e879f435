/*
 * Tests how the in-memory frame cache counts bytes, picks items to evict and matches keys. Items
 * go in through Insert under a MemoryCacheKey, and Find, Used and Count show what stayed. An item
 * costs its length plus 40 bytes, so the sizes here land exactly on a limit or one byte beside it.
 * Find also changes the eviction order, so its place between inserts matters.
 */
#include "support/EncodedFrames.h"

#include "render/EncodedFrameMemoryCache.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kesp::ui::viewer;
using kesp::ledra::FrameBlockList;

namespace {

constexpr std::int64_t kMiB = 1024 * 1024;

// An item of `length` bytes; the bytes themselves are not needed to cost it.
std::shared_ptr<EncodedFrameCacheItem> Item(std::int32_t length) { return zdtest::EncodedFrameItem(length); }

// Sets the downsample factor and switches[1]; the other switches keep their defaults, which the
// key test shows as 1.
FrameQuality Quality(int downsample, bool lights = true)
{
    FrameQuality q;
    q.downsample = downsample;
    q.switches[1] = lights;
    return q;
}

const qvtl::QvID kTimeline = qvtl::QvID::Generate();
const qvtl::QvID kOther = qvtl::QvID::Generate();

} // namespace

TEST(EncodedFrameMemoryCache, CapacityInMebibytesWithAFloorOf64)
{
    // Anything below 64 is raised to 64 * 1048576 = 67108864 bytes; larger numbers count as given,
    // 500 * 1048576 = 524288000.
    const struct {
        std::int64_t megabytes;
        std::int64_t bytes;
    } rows[] = {{10, 67108864}, {0, 67108864}, {63, 64 * kMiB}, {64, 64 * kMiB}, {500, 524288000}};
    for (const auto& row : rows)
        EXPECT_EQ(EncodedFrameMemoryCache(row.megabytes).Capacity(), row.bytes) << row.megabytes;
}

TEST(EncodedFrameMemoryCache, KeyIsIdentifierFrameAndQuality)
{
    const FrameQuality q = Quality(2, false);
    // After the frame number come the downsample factor and one digit per switch: 2, then 101111
    // with the 0 for switches[1].
    EXPECT_EQ(MemoryCacheKey(kTimeline, 12, q), kTimeline.ToWString() + L"12" + L"2101111");
    EXPECT_EQ(MemoryCacheKey(kTimeline, -3, Quality(1)), kTimeline.ToWString() + L"-3" + L"1111111");
}

TEST(EncodedFrameMemoryCache, FindMakesAnItemTheMostRecentlyUsed)
{
    EncodedFrameMemoryCache cache(64);
    // With its 40 bytes each item costs 67108864 / 3 = 22369621, so three use 67108863 and leave
    // one byte free. A fourth has to push out exactly one.
    const std::int32_t third = static_cast<std::int32_t>(cache.Capacity() / 3 - 40);
    const FrameQuality q = Quality(2);
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_TRUE(cache.Insert(MemoryCacheKey(kTimeline, frame, q), Item(third)));
    EXPECT_EQ(cache.Used(), 3 * (third + 40));
    // Puts frame 0 behind 1 and 2 in the eviction order, so frame 1 is the oldest when frame 3
    // needs room.
    ASSERT_TRUE(cache.Find(kTimeline, 0, q));
    ASSERT_TRUE(cache.Insert(MemoryCacheKey(kTimeline, 3, q), Item(third)));
    EXPECT_TRUE(cache.Find(kTimeline, 0, q)) << "found recently, kept";
    EXPECT_FALSE(cache.Find(kTimeline, 1, q)) << "least recently used, evicted";
    EXPECT_TRUE(cache.Find(kTimeline, 2, q));
    EXPECT_TRUE(cache.Find(kTimeline, 3, q));
    EXPECT_FALSE(cache.Find(kTimeline, 0, Quality(1))) << "another quality";
}

TEST(EncodedFrameMemoryCache, RefusesAnItemAboveCapacityAndTakesOneThatFitsExactly)
{
    EncodedFrameMemoryCache cache(64);
    const FrameQuality q = Quality(2);
    ASSERT_TRUE(cache.Insert(MemoryCacheKey(kTimeline, 0, q), Item(static_cast<std::int32_t>(10 * kMiB))));
    // Costs capacity - 39 + 40, one byte more than even an empty cache holds.
    EXPECT_FALSE(cache.Insert(MemoryCacheKey(kTimeline, 1, q), Item(static_cast<std::int32_t>(cache.Capacity() - 39))));
    EXPECT_TRUE(cache.Find(kTimeline, 0, q)) << "nothing evicted for a refused item";
    const std::int64_t free = cache.Capacity() - cache.Used();
    EXPECT_TRUE(cache.Insert(MemoryCacheKey(kTimeline, 2, q), Item(static_cast<std::int32_t>(free - 40))));
    EXPECT_EQ(cache.Used(), cache.Capacity());
    EXPECT_TRUE(cache.Find(kTimeline, 0, q)) << "no eviction when the cost equals the free space";
    // Costs the whole capacity, so both earlier items have to go.
    EXPECT_TRUE(cache.Insert(MemoryCacheKey(kTimeline, 3, q), Item(static_cast<std::int32_t>(cache.Capacity() - 40))));
    EXPECT_EQ(cache.Count(), 1u);
}

TEST(EncodedFrameMemoryCache, RemovesFramesPerQualityAndInEveryQuality)
{
    EncodedFrameMemoryCache cache(64);
    const FrameQuality q1 = Quality(1);
    const FrameQuality q2 = Quality(2, false);
    for (const int frame : {1, 2, 12})
        for (const FrameQuality& q : {q1, q2})
            ASSERT_TRUE(cache.Insert(MemoryCacheKey(kTimeline, frame, q), Item(100)));
    ASSERT_TRUE(cache.Insert(MemoryCacheKey(kOther, 1, q1), Item(100)));

    // A block is a first frame and a length: {1, 2} means frames 1 and 2.
    EXPECT_TRUE(cache.RemoveFrames(kTimeline, FrameBlockList{{1, 2}}, q1));
    EXPECT_FALSE(cache.Find(kTimeline, 1, q1));
    EXPECT_FALSE(cache.Find(kTimeline, 2, q1));
    EXPECT_TRUE(cache.Find(kTimeline, 1, q2));
    EXPECT_FALSE(cache.RemoveFrames(kTimeline, FrameBlockList{{1, 2}}, q1)) << "nothing left to remove";

    EXPECT_TRUE(cache.RemoveFramesAllQualities(kTimeline, FrameBlockList{{1, 1}}));
    EXPECT_FALSE(cache.Find(kTimeline, 1, q2));
    EXPECT_TRUE(cache.Find(kTimeline, 12, q1)) << "frame 12 is not frame 1";
    EXPECT_TRUE(cache.Find(kTimeline, 12, q2));
    EXPECT_TRUE(cache.Find(kTimeline, 2, q2));
    EXPECT_TRUE(cache.Find(kOther, 1, q1)) << "another timeline";
    // Left are frame 12 in both qualities, frame 2 in q2 and the other timeline's frame, at 100 +
    // 40 bytes each.
    EXPECT_EQ(cache.Used(), 4 * 140);

    cache.Clear();
    EXPECT_EQ(cache.Used(), 0);
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_FALSE(cache.Find(kOther, 1, q1));
}
