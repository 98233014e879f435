// The fast seventeen-digit text of a float against std::to_chars itself, over every float of a
// band whose values round at a tie, random floats of every magnitude and the edges of the fast
// range.

#include "prerender/fbx/FloatDigits.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

std::string Expected(float value)
{
    char buffer[40];
    const std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof buffer, double(value), std::chars_format::general, 17);
    return std::string(buffer, written.ptr);
}

std::string Written(float value)
{
    std::string text = "x";
    kesp::ui::media::fbx::AppendFloat17(text, value);
    return text.substr(1);
}

float FromBits(std::uint32_t bits)
{
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

/// Counts the floats whose text differs and reports the first few.
struct Mismatches {
    int count = 0;
    void Check(float value)
    {
        const std::string expected = Expected(value), written = Written(value);
        if (expected != written && ++count <= 5)
            ADD_FAILURE() << "bits " << std::hex <<
                [&] {
                    std::uint32_t bits = 0;
                    std::memcpy(&bits, &value, sizeof bits);
                    return bits;
                }() << ": expected "
                          << expected << ", written " << written;
    }
};

TEST(FloatDigitsTest, EveryThirdFloatBetween512And1024AsToChars)
{
    // Their exact values have up to eighteen significant digits, the last a 5: the seventeenth
    // digit is rounded at a tie, to even.
    Mismatches mismatches;
    for (std::uint32_t bits = 0x44000000; bits < 0x44800000; bits += 3)
        mismatches.Check(FromBits(bits));
    EXPECT_EQ(mismatches.count, 0);
}

TEST(FloatDigitsTest, RandomFloatsOfEveryMagnitudeAsToChars)
{
    std::mt19937 random(20270104);
    Mismatches mismatches;
    for (int i = 0; i < 2000000; ++i) {
        const float value = FromBits(std::uint32_t(random()));
        if (std::isfinite(value))
            mismatches.Check(value);
    }
    EXPECT_EQ(mismatches.count, 0);
}

TEST(FloatDigitsTest, EdgesOfTheFastRangeAndOddValuesAsToChars)
{
    Mismatches mismatches;
    const float edges[] = {0.0f,
                           -0.0f,
                           1.0f,
                           -1.0f,
                           0.1f,
                           0.5f,
                           2.54f,
                           1e-4f,
                           9.9999997e-5f,
                           1e-5f,
                           1e16f,
                           1e17f,
                           1e-28f,
                           1e-29f,
                           FLT_MIN,
                           FLT_MAX,
                           -FLT_MAX,
                           FLT_TRUE_MIN,
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN()};
    for (const float value : edges)
        mismatches.Check(value);
    // Powers of ten and their neighbours, where the estimate of the decimal exponent is off.
    for (int power = -38; power <= 38; ++power) {
        const float ten = float(std::pow(10.0, power));
        for (const float value : {ten, std::nextafter(ten, 0.0f), std::nextafter(ten, FLT_MAX)})
            mismatches.Check(value);
    }
    // Whole numbers, halves and the values a written camera holds.
    for (int n = -100000; n <= 100000; ++n) {
        mismatches.Check(float(n));
        mismatches.Check(float(n) + 0.5f);
        mismatches.Check(float(n) / 25.4f);
    }
    EXPECT_EQ(mismatches.count, 0);
}

} // namespace
