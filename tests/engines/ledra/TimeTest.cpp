/*
 * Checks the conversions between frames, milliseconds, seconds and audio samples, together with
 * the rate codes, time code text and frame block lists used around them. A frame maps to the first
 * whole millisecond at or after its start, and a millisecond maps to the frame that holds it, so
 * going from frame to milliseconds and back loses nothing. Wide sweeps at several rates test that
 * rule, and tables pin single values and the rounding below zero. Block lists are checked against
 * tables and against a plain set of frames.
 */
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/FrameBlockList.h"
#include "engines/ledra/core/KespTime.h"
#include "engines/ledra/core/TimeCode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <stdexcept>
#include <string>

using namespace kesp::ledra;

namespace {

// The name ends up in the test's name, which may not contain a dot, so 23.976 is spelled 23_976.
struct RateRow {
    const char* name;
    double rate;
};

class KespTimeAtRate : public ::testing::TestWithParam<RateRow> { };

} // namespace

// Milliseconds must grow strictly from frame to frame, otherwise two frames would share one and
// could not be told apart on the way back. Even at 60 frames per second a frame lasts over 16 ms,
// so there is room for that.
TEST_P(KespTimeAtRate, EveryFrameRoundTripsThroughMilliseconds)
{
    const double rate = GetParam().rate;
    KespTime time(rate, 48000);
    TimeMs previous = 0;
    for (int frame = -200000; frame <= 200000; ++frame) {
        time.SetFrame(frame);
        const TimeMs ms = time.Milliseconds();
        // The first frame has no predecessor. Its time is negative, so comparing it with the
        // initial 0 would fail.
        if (frame > -200000) {
            ASSERT_GT(ms, previous) << "frame " << frame;
        }
        previous = ms;
        // The first whole millisecond at or after the frame's exact start (NTSC rates are n * 1000 / 1001).
        const double exact = frame * 1000.0 / AudioVideoSettings::NormalizeFrameRate(rate);
        // Frame 1 at 30 starts at 33.33 ms and maps to 34, inside the window of one millisecond.
        // The 1e-6 absorbs rounding in the double. The rate is normalised first because 23.976
        // taken literally would be about 8 ms off by frame 200000.
        ASSERT_GE(ms, exact - 1e-6) << "frame " << frame;
        ASSERT_LT(ms, exact + 1.0) << "frame " << frame;

        // A fresh object makes sure the frame is worked out from the milliseconds and not left
        // over from SetFrame.
        KespTime back(rate, 48000);
        back.SetMilliseconds(ms);
        ASSERT_EQ(back.Frame(), frame) << "ms " << ms;
        // Rounding up to a whole millisecond adds less than 0.06 of a frame at 60 frames per
        // second, so the nearest whole number is still the frame.
        ASSERT_EQ(std::lround(back.SubFrame()), frame);
        ASSERT_EQ(KespTime::MillisecondsToFrame(ms, rate), frame);
    }
}

// A frame owns the milliseconds from its own start up to, but not including, the start of the
// next. The range runs through zero because truncating division would go wrong there: at 30, -1 ms
// belongs to frame -1, not to frame 0.
TEST_P(KespTimeAtRate, EveryMillisecondLiesInTheFrameItNames)
{
    const double rate = GetParam().rate;
    // A sample rate of 0 is accepted by the constructor; this test asks for no sample numbers.
    KespTime time(rate, 0);
    for (TimeMs ms = -100000; ms <= 100000; ++ms) {
        time.SetMilliseconds(ms);
        const FrameNumber frame = time.Frame();
        ASSERT_LE(KespTime::FrameToMilliseconds(frame, rate), ms);
        ASSERT_GT(KespTime::FrameToMilliseconds(frame + 1, rate), ms);
    }
}

TEST_P(KespTimeAtRate, SubFramesAndSeconds)
{
    const double rate = GetParam().rate;
    KespTime time(rate, 0);
    time.SetSubFrame(-7.0);
    EXPECT_EQ(time.Frame(), -7);
    EXPECT_EQ(time.Milliseconds(), KespTime::FrameToMilliseconds(-7, rate));
    time.SetSubFrame(12.5);
    EXPECT_EQ(time.Frame(), 12);
    EXPECT_DOUBLE_EQ(time.SubFrame(), 12.5);
    // The frame is the floor of the sub-frame, so -0.25 lies in frame -1, just as 12.5 lies in
    // frame 12.
    time.SetSubFrame(-0.25);
    EXPECT_EQ(time.Frame(), -1);
    time.SetSeconds(10.0);
    // At 29.97, ten seconds are 299.7 frames, hence frame 299. The 1e-9 keeps a product that falls
    // a hair short of a whole number from being floored one frame too low.
    EXPECT_EQ(time.Frame(), static_cast<int>(std::floor(10.0 * rate + 1e-9)));
    EXPECT_NEAR(time.Seconds(), 10.0, 1e-9); // double rounding of seconds * rate / rate
}

// 23.976 and 24000/1001 are both listed because they name the same rate, and 12.5 stands for rates
// that have no code of their own.
INSTANTIATE_TEST_SUITE_P(ListedRates, KespTimeAtRate,
                         ::testing::Values(RateRow{"23_976", 23.976}, RateRow{"23_976exact", 24000.0 / 1001.0},
                                           RateRow{"24", 24.0}, RateRow{"25", 25.0}, RateRow{"29_97", 29.97},
                                           RateRow{"30", 30.0}, RateRow{"50", 50.0}, RateRow{"59_94", 59.94},
                                           RateRow{"60", 60.0}, RateRow{"12_5", 12.5}),
                         [](const ::testing::TestParamInfo<RateRow>& info) { return std::string(info.param.name); });

TEST(KespTime, KnownValues)
{
    EXPECT_EQ(KespTime::FrameToMilliseconds(1, 30.0), 34);
    EXPECT_EQ(KespTime::FrameToMilliseconds(3, 30.0), 100);
    // Rounding goes upwards, not away from zero: -33.33 becomes -33.
    EXPECT_EQ(KespTime::FrameToMilliseconds(-1, 30.0), -33);
    EXPECT_EQ(KespTime::FrameToMilliseconds(1, 25.0), 40);
    // 30000 frames at 30000/1001 last exactly 1001 seconds, so nothing is rounded. A literal 29.97
    // would give a time about one millisecond later.
    EXPECT_EQ(KespTime::FrameToMilliseconds(30000, 29.97), 1001000);
    EXPECT_EQ(KespTime::FrameToMilliseconds(1, 29.97), 34);
    EXPECT_EQ(KespTime::MillisecondsToFrame(33, 30.0), 0);
    EXPECT_EQ(KespTime::MillisecondsToFrame(-1, 30.0), -1);
    EXPECT_EQ(KespTime::MillisecondsToFrame(1001000, 29.97), 30000);
    // One millisecond before frame 30000 starts still belongs to the frame before it.
    EXPECT_EQ(KespTime::MillisecondsToFrame(1000999, 29.97), 29999);
}

// The sample number is the floor of time multiplied by sample rate, so -44.1 becomes -45. It is
// taken from the exact frame start: frame 1 at 29.97 gives 1601, whereas its rounded 34 ms would
// give 1632.
TEST(KespTime, SampleNumberIsTheSampleThatHoldsTheTime)
{
    struct Row {
        const char* name;
        double rate;
        int sampleRate;
        int source; // 0 frame, 1 sub-frame, 2 milliseconds
        double value;
        std::int64_t expected;
    };
    // The last row passes the 32-bit range by far, so the result and the steps leading to it need
    // wider arithmetic.
    const Row rows[] = {
        {"frame 0", 25.0, 48000, 0, 0, 0},
        {"frame 1 at 25", 25.0, 48000, 0, 1, 1920},
        {"frame 1 at 29.97", 29.97, 48000, 0, 1, 1601}, // 1601.6 samples
        {"frame -1 at 29.97", 29.97, 48000, 0, -1, -1602},
        {"half frame at 25", 25.0, 44100, 1, 0.5, 882},
        {"1 ms", 30.0, 48000, 2, 1, 48},
        {"-1 ms", 30.0, 44100, 2, -1, -45}, // -44.1 samples
        {"an hour of frames", 30.0, 96000, 0, 30 * 3600, std::int64_t(96000) * 3600},
        {"far frame at an uneven rate", 12.345678, 192000, 0, 2000000000, 31104002550528},
    };
    for (const Row& row : rows) {
        KespTime time(row.rate, row.sampleRate);
        if (row.source == 0)
            time.SetFrame(static_cast<FrameNumber>(row.value));
        else if (row.source == 1)
            time.SetSubFrame(row.value);
        else
            time.SetMilliseconds(static_cast<TimeMs>(row.value));
        EXPECT_EQ(time.SampleNumber(), row.expected) << row.name;
    }
}

// NaN needs a row of its own because each ordered comparison with it is false; a check for "rate
// <= 0" would let it through.
TEST(KespTime, RejectsRatesThatAreNotPositive)
{
    EXPECT_THROW(KespTime(0.0, 0), std::invalid_argument);
    EXPECT_THROW(KespTime(-25.0, 0), std::invalid_argument);
    EXPECT_THROW(KespTime(std::nan(""), 0), std::invalid_argument);
}

// The settings take the audio rate as a code, and the time object has to end up with the value in
// hertz.
TEST(KespTime, FromSettings)
{
    AudioVideoSettings settings;
    settings.SetFrameRate(AudioVideoSettings::FrameRateFromEnum(VideoFrameRate_25));
    settings.SetAudioSampleRate(AudioSamplingRate_44100);
    KespTime time(settings);
    EXPECT_EQ(time.FrameRate(), 25.0);
    EXPECT_EQ(time.SampleRate(), 44100);
}

// Each code must lead to its value and back. Frame rates are compared exactly, so the table uses
// the same fractions of 1001 that the conversion returns.
TEST(AudioVideoSettings, Codes)
{
    struct Row {
        int code;
        double rate;
    };
    const Row rows[] = {{1, 24000.0 / 1001.0}, {2, 24.0}, {3, 25.0}, {4, 30000.0 / 1001.0}, {5, 30.0}, {6, 50.0},
                        {7, 60000.0 / 1001.0}, {8, 60.0}};
    for (const Row& row : rows) {
        EXPECT_EQ(AudioVideoSettings::FrameRateFromEnum(row.code), row.rate) << row.code;
        EXPECT_EQ(AudioVideoSettings::FrameRateToEnum(row.rate), row.code);
    }
    EXPECT_EQ(AudioVideoSettings::FrameRateToEnum(29.97), VideoFrameRate_29_97);
    EXPECT_EQ(AudioVideoSettings::FrameRateToEnum(15.0), VideoFrameRate_Custom);
    // An unknown code gives 0.0 instead of throwing, and SetFrameRate refuses that value further
    // down.
    EXPECT_EQ(AudioVideoSettings::FrameRateFromEnum(42), 0.0);
    EXPECT_EQ(AudioVideoSettings::NormalizeFrameRate(23.976), 24000.0 / 1001.0);
    EXPECT_EQ(AudioVideoSettings::NormalizeFrameRate(15.0), 15.0);
    EXPECT_DOUBLE_EQ(AudioVideoSettings::MsPerFrame(25.0), 40.0);

    for (int code = PAR_Square; code <= PAR_Anamorphic2To1; ++code)
        EXPECT_EQ(AudioVideoSettings::PARFromValue(AudioVideoSettings::PARValue(static_cast<PAR>(code))), code);
    EXPECT_EQ(AudioVideoSettings::PARFromValue(1.7), PAR_Custom);

    // The position in this array is the enum code, so the order matters.
    const int hertz[] = {8000, 12000, 16000, 24000, 32000, 44100, 48000, 88200, 96000};
    for (int code = 0; code < 9; ++code) {
        EXPECT_EQ(AudioVideoSettings::AudioSampleRateValue(static_cast<AudioSamplingRate>(code)), hertz[code]);
        EXPECT_EQ(AudioVideoSettings::AudioSampleRateFromValue(hertz[code]), code);
    }
    // 22050 has no code. Whatever is returned for it must not read back as 22050.
    EXPECT_NE(AudioVideoSettings::AudioSampleRateValue(AudioVideoSettings::AudioSampleRateFromValue(22050)), 22050);

    AudioVideoSettings settings;
    settings.SetPixelAspectRatio(PAR_Custom);
    settings.SetCustomPixelAspectRatio(1.7);
    EXPECT_EQ(settings.PixelAspectRatioValue(), 1.7);
    // The custom ratio counts only while PAR_Custom is selected; the 1.7 set above has no effect
    // on a named ratio.
    settings.SetPixelAspectRatio(PAR_Anamorphic2To1);
    EXPECT_EQ(settings.PixelAspectRatioValue(), 2.0);
    EXPECT_THROW(settings.SetFrameRate(0.0), std::invalid_argument);
    // Frame 50 at 25 is two seconds in, which is frame 100 at 50.
    EXPECT_EQ(AudioVideoSettings::SourceFrameToConformedFrame(50, 25.0, 50.0), 100);
    EXPECT_EQ(AudioVideoSettings::SourceFrameToConformedFrame(-3, 30.0, 30.0), -3);
}

TEST(TimeCode, FormatsFrames)
{
    struct Row {
        int frame;
        double rate;
        const char* text;
    };
    const Row rows[] = {
        {0, 30.0, "00:00:00:00"},
        {29, 30.0, "00:00:00:29"},
        {30, 30.0, "00:00:01:00"},
        {108000, 30.0, "01:00:00:00"},
        {90061 * 25 + 3, 25.0, "25:01:01:03"},
        {-31, 30.0, "-00:00:01:01"},
        {30, 29.97, "00:00:01:00"},
        {24, 23.976, "00:00:01:00"},
        {59, 59.94, "00:00:00:59"},
        {100 * 3600 * 24, 24.0, "100:00:00:00"},
    };
    for (const Row& row : rows) {
        const TimeCode code = TimeCode::FromFrame(row.frame, row.rate);
        EXPECT_EQ(code.ToString(), row.text);
        EXPECT_EQ(code.ToWideString(), std::wstring(row.text, row.text + std::char_traits<char>::length(row.text)));
        EXPECT_EQ(code.ToFrame(), row.frame);
        TimeCode parsed;
        ASSERT_TRUE(TimeCode::FromString(std::string(row.text), row.rate, parsed)) << row.text;
        EXPECT_EQ(parsed.ToFrame(), row.frame);
    }
}

// Fields may have fewer digits, but minutes and seconds must stay below 60 and frames below the
// nominal rate. The frame of a rejected row is not used.
TEST(TimeCode, ParsesAndRejects)
{
    struct Row {
        const char* text;
        bool ok;
        int frame;
    };
    const Row rows[] = {
        {"01:02:03:04", true, ((1 * 60 + 2) * 60 + 3) * 30 + 4},
        {"  00:00:10:00 ", true, 300},
        {"0:0:1:1", true, 31},
        {"-00:00:00:00", true, 0},
        {"00:00:00:30", false, 0},
        {"00:60:00:00", false, 0},
        {"00:00:60:00", false, 0},
        {"00:00:01", false, 0},
        {"00:00:00:00:00", false, 0},
        {"00::00:00", false, 0},
        {"00:00:0a:00", false, 0},
        {"", false, 0},
        {"--00:00:00:01", false, 0},
        {"99999999999:00:00:00", false, 0},
        {"00;00;00;01", false, 0},
    };
    for (const Row& row : rows) {
        // No accepted row gives 77, so finding it afterwards shows that a failed parse did not
        // touch the output.
        TimeCode code = TimeCode::FromFrame(77, 30.0);
        EXPECT_EQ(TimeCode::FromString(std::string(row.text), 30.0, code), row.ok) << row.text;
        EXPECT_EQ(code.ToFrame(), row.ok ? row.frame : 77) << row.text << ": a failed parse leaves the code unchanged";
    }
    TimeCode negativeZero;
    ASSERT_TRUE(TimeCode::FromString(std::string("-00:00:00:00"), 30.0, negativeZero));
    // The sign is dropped for zero, so there is only one way to write frame 0.
    EXPECT_EQ(negativeZero.ToString(), "00:00:00:00");
    TimeCode wide;
    EXPECT_TRUE(TimeCode::FromString(std::wstring(L"00:00:02:00"), 25.0, wide));
    EXPECT_EQ(wide.ToFrame(), 50);
    // U+0663 is an Arabic-Indic digit; only the ASCII digits are accepted.
    EXPECT_FALSE(TimeCode::FromString(std::wstring(L"00:00:02:0\u0663"), 25.0, wide));
}

// A block is a start and a count, so {0, 5} holds frames 0 to 4 and touches {5, 5} without sharing
// a frame: the union merges them, the intersection is empty. In "spanning several", {1, 8} covers
// 1 to 8, which leaves frames 0 and 9 as the difference.
TEST(FrameBlockList, SetOperations)
{
    struct Row {
        const char* name;
        FrameBlockList a;
        FrameBlockList b;
        FrameBlockList unionAB;
        FrameBlockList differenceAB;
        FrameBlockList intersectionAB;
    };
    const Row rows[] = {
        {"empty", {}, {}, {}, {}, {}},
        {"one empty", {{0, 10}}, {}, {{0, 10}}, {{0, 10}}, {}},
        {"disjoint", {{0, 5}}, {{10, 5}}, {{0, 5}, {10, 5}}, {{0, 5}}, {}},
        {"touching merge", {{0, 5}}, {{5, 5}}, {{0, 10}}, {{0, 5}}, {}},
        {"overlap", {{0, 10}}, {{5, 10}}, {{0, 15}}, {{0, 5}}, {{5, 5}}},
        {"hole punched", {{0, 10}}, {{3, 2}}, {{0, 10}}, {{0, 3}, {5, 5}}, {{3, 2}}},
        {"spanning several", {{0, 2}, {4, 2}, {8, 2}}, {{1, 8}}, {{0, 10}}, {{0, 1}, {9, 1}}, {{1, 1}, {4, 2}, {8, 1}}},
        {"negative frames", {{-10, 5}}, {{-7, 10}}, {{-10, 13}}, {{-10, 3}}, {{-7, 2}}},
        {"same", {{2, 3}}, {{2, 3}}, {{2, 3}}, {}, {{2, 3}}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.a.Union(row.b), row.unionAB) << row.name;
        EXPECT_EQ(row.b.Union(row.a), row.unionAB) << row.name;
        FrameBlockList added = row.a;
        added.Add(row.b);
        EXPECT_EQ(added, row.unionAB) << row.name;
        // Adding a list to itself reads the blocks that are being changed, so it is checked
        // separately.
        added.Add(added);
        EXPECT_EQ(added, row.unionAB) << row.name << ", added to itself";
        EXPECT_EQ(row.a.Difference(row.b), row.differenceAB) << row.name;
        EXPECT_EQ(row.a.Intersection(row.b), row.intersectionAB) << row.name;
        EXPECT_EQ(row.b.Intersection(row.a), row.intersectionAB) << row.name;
        EXPECT_EQ(row.a.Intersects(row.b), !row.intersectionAB.IsEmpty()) << row.name;
    }
}

// Blocks added in any order hold the frames a set of frames holds, sorted, apart and merged.
TEST(FrameBlockList, AddingBlocksMatchesASetOfFrames)
{
    for (unsigned seed = 1; seed <= 30; ++seed) {
        // The seed fixes the sequence, so a failure can be repeated from the seed it prints.
        std::mt19937 random(seed);
        FrameBlockList list;
        std::set<int> frames;
        for (int i = 0; i < 60; ++i) {
            const int start = static_cast<int>(random() % 200) - 50;
            // Counts run from -2 to 9. Zero and negative counts must add nothing, just as the loop
            // over the set adds nothing for them.
            const int count = static_cast<int>(random() % 12) - 2;
            list.AddBlock(start, count);
            for (int f = start; f < start + count; ++f)
                frames.insert(f);
            std::set<int> held;
            for (std::size_t b = 0; b < list.Blocks().size(); ++b) {
                const FrameBlock& block = list.Blocks()[b];
                ASSERT_GT(block.count, 0) << seed;
                if (b > 0) {
                    // The comparison is strict because a block that starts right at the end of the
                    // one before should have been merged with it.
                    ASSERT_GT(block.start, list.Blocks()[b - 1].start + list.Blocks()[b - 1].count) << seed;
                }
                for (int f = block.start; f < block.start + block.count; ++f)
                    held.insert(f);
            }
            ASSERT_EQ(held, frames) << seed << " after " << i;
        }
    }
}

TEST(FrameBlockList, BuildingAndQueries)
{
    // {0, 3} and {2, 4} overlap and become {0, 6}; the blocks with counts 0 and -2 vanish, and the
    // rest is sorted by start.
    FrameBlockList list{{20, 5}, {0, 3}, {2, 4}, {7, 0}, {8, -2}};
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Blocks()[0], FrameBlock(0, 6));
    EXPECT_EQ(list.Blocks()[1], FrameBlock(20, 5));
    EXPECT_EQ(list.FrameCount(), 11);
    EXPECT_TRUE(list.Contains(0));
    EXPECT_TRUE(list.Contains(5));
    EXPECT_FALSE(list.Contains(6));
    EXPECT_FALSE(list.Contains(-1));
    EXPECT_TRUE(list.Contains(24));
    EXPECT_FALSE(list.Contains(25));
    list.AddFrame(6);
    // Taking out frame 21 splits {20, 5} into {20, 1} and {22, 3}.
    list.RemoveFrame(21);
    EXPECT_EQ(list, (FrameBlockList{{0, 7}, {20, 1}, {22, 3}}));
    // Frames 7 to 19 close the gap exactly, touching a block on each side, so three pieces become
    // {0, 21}.
    list.AddBlock(7, 13);
    EXPECT_EQ(list, (FrameBlockList{{0, 21}, {22, 3}}));
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    // The end, 2147483640 + 7, is the largest 32-bit int, so the block reaches the top of the
    // range without overflowing.
    list.AddBlock(2147483640, 7);
    EXPECT_TRUE(list.Contains(2147483646));
}
