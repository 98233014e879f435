/*
 * Pins down the planning behind the timeline cache without rendering a frame: which frames a range
 * kind covers, in what order the uncached ones are taken, which frame sizes qualify, and how free
 * space and errors are worded. The range tests build lists of start and length, and the order
 * tests turn the resulting blocks into a short text for comparison with a table. A temporary
 * folder is needed just for the volume lookup, which goes to the real file system.
 */
#include "support/TempFolder.h"

#include "render/TimelineCachePlan.h"

#include <QDir>
#include <QStorageInfo>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kesp::ui::viewer;
using kesp::ledra::FrameBlock;
using kesp::ledra::FrameBlockList;

namespace {

// Joins the blocks in list order, so a wrong order fails as well as a wrong bound. Blocks are
// built from start and length but printed with an exclusive end: {40, 5} reads [40,45).
std::string Text(const std::vector<FrameBlock>& blocks)
{
    std::string text;
    for (const FrameBlock& block : blocks)
        text += "[" + std::to_string(block.Start()) + "," + std::to_string(block.End()) + ")";
    return text;
}

} // namespace

TEST(TimelineCachePlan, RangesOfTheRangeKinds)
{
    EXPECT_EQ(CacheRange(CacheRange_AutomaticWhole, 100, 10, 20), (FrameBlockList{{0, 100}}));
    EXPECT_EQ(CacheRange(CacheRange_ManualWhole, 100, 10, 20), (FrameBlockList{{0, 100}}));
    // The out point is exclusive: in 10 and out 20 give start 10 and length 20 - 10 = 10.
    EXPECT_EQ(CacheRange(CacheRange_ManualInOut, 100, 10, 20), (FrameBlockList{{10, 10}}));
    EXPECT_TRUE(CacheRange(CacheRange_ManualWhole, 0, 0, 0).IsEmpty());
    // An out point at or before the in point gives an empty list, not a block of zero or negative
    // length.
    EXPECT_TRUE(CacheRange(CacheRange_ManualInOut, 100, 20, 20).IsEmpty());
    EXPECT_TRUE(CacheRange(CacheRange_ManualInOut, 100, 30, 20).IsEmpty());
}

TEST(TimelineCachePlan, CachingOrderForEveryRangeKindAndPlayhead)
{
    // Frames 0..99 with 40..44 cached already; in point 20, out point 60.
    const FrameBlockList missing = FrameBlockList{{0, 100}}.Difference(FrameBlockList{{40, 5}});
    // The uncached frames are [0,40) and [45,100). With the playhead at 42, inside the cached gap,
    // the area starts at the next uncached frame: [45,60), then [20,40), then the frames outside
    // the area.
    const struct {
        int kind;
        int current;
        const char* order;
    } rows[] = {
        // Automatic, playhead inside the in-to-out area: the area from the playhead, the rest of
        // the area, after the out point, before the in point.
        {0, 30, "[30,40)[45,60)[20,30)[60,100)[0,20)"},
        {0, 20, "[20,40)[45,60)[60,100)[0,20)"},
        {0, 42, "[45,60)[20,40)[60,100)[0,20)"},
        // Automatic, playhead outside the area: to the end, then from the start.
        {0, 70, "[70,100)[0,40)[45,70)"},
        {0, 60, "[60,100)[0,40)[45,60)"},
        {0, 5, "[5,40)[45,100)[0,5)"},
        // Manual, whole timeline: from the playhead when it is on the timeline, else from 0.
        {1, 50, "[50,100)[0,40)[45,50)"},
        {1, 0, "[0,40)[45,100)"},
        {1, 100, "[0,40)[45,100)"},
        {1, -3, "[0,40)[45,100)"},
        // Manual, in-to-out area: from the playhead inside the area, else from the in point.
        {2, 50, "[50,100)[0,40)[45,50)"},
        {2, 10, "[20,40)[45,100)[0,20)"},
        {2, 60, "[20,40)[45,100)[0,20)"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Text(CachingOrder(missing, row.kind, row.current, 20, 60, 100)), row.order)
            << "kind " << row.kind << " playhead " << row.current;
    // The kind picks the starting point; the list passed in sets the limits. Here that list is
    // [20,60) without 40 to 44, so nothing after 60 is added.
    EXPECT_EQ(Text(CachingOrder(FrameBlockList{{20, 40}}.Difference(FrameBlockList{{40, 5}}), 2, 10, 20, 60, 100)),
              "[20,40)[45,60)");
    EXPECT_TRUE(CachingOrder(FrameBlockList(), 0, 5, 0, 10, 10).empty());
}

TEST(TimelineCachePlan, SizesUpTo4096By2160AreCacheable)
{
    // Both limits are inclusive and apply separately: one pixel too many on either side is enough
    // to refuse.
    EXPECT_TRUE(IsCacheableSize(4096, 2160));
    EXPECT_FALSE(IsCacheableSize(4097, 2160));
    EXPECT_FALSE(IsCacheableSize(4096, 2161));
    EXPECT_TRUE(IsCacheableSize(1, 1));
}

TEST(TimelineCachePlan, FreeSpaceIsCountedInWholeMegabytes)
{
    constexpr qint64 kMiB = 1024 * 1024;
    EXPECT_EQ(AvailableMegabytes(1024 * kMiB), 1024);
    // Part of a megabyte is dropped, not rounded: 1023.99 counts as 1023.
    EXPECT_EQ(AvailableMegabytes(static_cast<qint64>(1023.99 * kMiB)), 1023);
    EXPECT_EQ(AvailableMegabytes(0), 0);
    EXPECT_EQ(DiskSpaceMessage(kCacheFreeSpaceMB, "/mnt/cache"),
              "There is not enough disk space available to create the timeline cache.\n\nPlease ensure there is at "
              "least 1.00 GB of space available on:\n\n/mnt/cache");
}

TEST(TimelineCachePlan, TheRealVolumeOfAFolderThatDoesNotExistYet)
{
    zdtest::TempFolder folder;
    // None of the three nested folders has been created, so the lookup has to arrive at the volume
    // of the temporary folder above them.
    const CacheVolume volume = StorageVolume(folder.Path("not/made/yet"));
    const QStorageInfo storage(folder.Path());
    EXPECT_EQ(volume.rootPath, storage.rootPath());
    EXPECT_GT(volume.bytesAvailable, 0);
}

TEST(TimelineCachePlan, CacheErrorTexts)
{
    EXPECT_EQ(CacheErrorMessage(1, "/c"),
              "A connection to the timeline cache database could not be established.\n\n"
              "Please restart the application.");
    EXPECT_EQ(CacheErrorMessage(2, "/c/frames"),
              "A timeline cache file could not be written to:\n\n/c/frames\n\nPlease check the directory exists and "
              "that you have available space and the correct permissions to write to it.");
    EXPECT_EQ(CacheErrorMessage(3, "/c"), "A frame could not be encoded.");
    // Codes without a text, 0 and 7 here, give an empty string.
    EXPECT_EQ(CacheErrorMessage(0, "/c"), "");
    EXPECT_EQ(CacheErrorMessage(7, "/c"), "");
}
