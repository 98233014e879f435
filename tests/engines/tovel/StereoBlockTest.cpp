// The loops over interleaved stereo blocks that the mix runs, against the plain expression of
// each value, to the bit, at every length up to a few vectors (so each tail is met) and with
// values that are not numbers, infinite, negative zero and above full scale.

#include "engines/tovel/StereoBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace kesp::tovel;

namespace {

/// The same bits, or both not numbers (which of two such operands a sum keeps is the compiler's
/// choice of operand order).
bool SameBits(float a, float b) { return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0; }

/// A block of `count` values: a sweep above and below full scale with the odd values listed
/// below among them.
std::vector<float> Block(std::size_t count, unsigned seed)
{
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         -0.0f,
                         0.0f,
                         1.0f,
                         -1.0f,
                         2.5f,
                         -3.0f};
    std::vector<float> values(count);
    for (std::size_t i = 0; i < count; ++i)
        values[i] = (i * 7 + seed) % 5 == 0 ? odd[(i + seed) % 9] : float(std::sin(double(i + seed))) * 1.5f;
    return values;
}

/// std::max with the peak first, over the even or odd values of `levels`.
StereoPeaks PlainPeaks(const std::vector<float>& levels)
{
    StereoPeaks peaks;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        float& peak = i % 2 ? peaks.right : peaks.left;
        peak = std::max(peak, levels[i]);
    }
    return peaks;
}

void ExpectPeaks(const StereoPeaks& got, const StereoPeaks& want)
{
    EXPECT_TRUE(SameBits(got.left, want.left)) << got.left << " instead of " << want.left;
    EXPECT_TRUE(SameBits(got.right, want.right)) << got.right << " instead of " << want.right;
}

void ExpectValues(const std::vector<float>& got, const std::vector<float>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_TRUE(SameBits(got[i], want[i])) << "value " << i << ": " << got[i] << " instead of " << want[i];
}

} // namespace

TEST(StereoBlock, EachLoopGivesThePlainExpressionsValuesAndPeaks)
{
    for (std::size_t count = 0; count <= 27; ++count) {
        SCOPED_TRACE(count);
        const std::vector<float> in = Block(count, unsigned(count));
        const std::vector<float> mix = Block(count, unsigned(count) + 3);
        const float left = 0.75f;
        const float right = -1.25f;

        // A scaled add, with and without peaks, onto peaks already there.
        std::vector<float> scaled;
        std::vector<float> sum = mix;
        for (std::size_t i = 0; i < count; ++i) {
            scaled.push_back((i % 2 ? right : left) * in[i]);
            sum[i] += scaled.back();
        }
        std::vector<float> levels;
        for (const float value : scaled)
            levels.push_back(std::abs(value));
        StereoPeaks want = PlainPeaks(levels);
        want.left = std::max(want.left, 0.3f); // the peaks before
        want.right = std::max(want.right, 0.2f);
        std::vector<float> out = mix;
        StereoPeaks peaks{0.3f, 0.2f};
        AddScaledStereo(in.data(), count, left, right, out.data(), &peaks);
        ExpectValues(out, sum);
        ExpectPeaks(peaks, want);
        out = mix;
        AddScaledStereo(in.data(), count, left, right, out.data(), nullptr);
        ExpectValues(out, sum);

        // A plain add, measured.
        sum = mix;
        levels.clear();
        for (std::size_t i = 0; i < count; ++i) {
            sum[i] += in[i];
            levels.push_back(std::abs(in[i]));
        }
        out = mix;
        ExpectPeaks(AddStereo(in.data(), count, out.data()), PlainPeaks(levels));
        ExpectValues(out, sum);
        ExpectPeaks(StereoPeaksOf(in.data(), count), PlainPeaks(levels));

        // Peaks limited to full scale.
        levels.clear();
        for (const float value : in)
            levels.push_back(std::min(1.0f, std::abs(value)));
        ExpectPeaks(LimitedStereoPeaks(in.data(), count), PlainPeaks(levels));

        // Clamping to full scale, measured before.
        std::vector<float> clamped;
        levels.clear();
        for (const float value : in) {
            clamped.push_back(std::clamp(value, -1.0f, 1.0f));
            levels.push_back(std::abs(value));
        }
        out = in;
        ExpectPeaks(ClampStereo(out.data(), count), PlainPeaks(levels));
        ExpectValues(out, clamped);
    }
}

// A value that is not a number, in a vector after the peak's, takes no peak away (and counts as
// full scale where levels are limited).
TEST(StereoBlock, AValueThatIsNotANumberTakesNoPeakAway)
{
    std::vector<float> block(16, 0.25f);
    block[0] = 0.75f;
    block[1] = -0.5f;
    block[8] = block[9] = std::numeric_limits<float>::quiet_NaN();
    const StereoPeaks want{0.75f, 0.5f};
    ExpectPeaks(StereoPeaksOf(block.data(), block.size()), want);
    ExpectPeaks(LimitedStereoPeaks(block.data(), block.size()), StereoPeaks{1.0f, 1.0f});
    std::vector<float> out(block.size(), 0.0f);
    ExpectPeaks(AddStereo(block.data(), block.size(), out.data()), want);
    StereoPeaks peaks;
    AddScaledStereo(block.data(), block.size(), 1.0f, 1.0f, out.data(), &peaks);
    ExpectPeaks(peaks, want);
    std::vector<float> clamped = block;
    ExpectPeaks(ClampStereo(clamped.data(), clamped.size()), want);
}
