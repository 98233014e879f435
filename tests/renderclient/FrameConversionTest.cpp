/*
 * Checks FloatToHalf against known bit patterns and ConvertFrame over the combinations of channel
 * order, opacity, target type and source format listed here. Each sample pixel is kept in straight
 * colour, handed over premultiplied as bytes or floats, and read back from the request's buffer;
 * HalfToFloat decodes the 16-bit results independently of the code under test. The last test
 * covers calls that must be refused.
 */
#include "renderclient/FrameConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using kesp::glarn::FrameRequest;
using kesp::ui::exporter::ConvertFrame;
using kesp::ui::exporter::FloatToHalf;

namespace {

// Decodes by the three cases of the format: exponent 0 is zero or a subnormal in steps of 2^-24,
// 31 is infinity or NaN, and otherwise 1024 is added for the implied leading bit. For 0x3C00 the
// exponent is 15 and the mantissa 0, so the result is 1024 x 2^-10 = 1.
float HalfToFloat(std::uint16_t h)
{
    const int exponent = (h >> 10) & 0x1F;
    const int mantissa = h & 0x3FF;
    const float sign = (h & 0x8000) ? -1.0f : 1.0f;
    if (exponent == 0)
        return sign * std::ldexp(float(mantissa), -24);
    if (exponent == 31)
        return mantissa ? NAN : sign * INFINITY;
    return sign * std::ldexp(float(mantissa + 1024), exponent - 25);
}

} // namespace

TEST(FrameConversion, HalfPrecision)
{
    // 70000 lies beyond the largest half, 65504, and becomes infinity; 2^-24 is the smallest
    // subnormal. The ties need both rows: 1 + 1/2048 goes down to the even 0x3C00 and 1 + 3/2048
    // up to 0x3C02, so neither cutting off nor rounding every tie up would pass.
    const struct {
        float value;
        std::uint16_t bits;
    } rows[] = {{0.0f, 0x0000},
                {1.0f, 0x3C00},
                {-2.0f, 0xC000},
                {0.5f, 0x3800},
                {65504.0f, 0x7BFF},
                {70000.0f, 0x7C00},
                {5.9604645e-8f, 0x0001},
                {1.0f + 1.0f / 2048, 0x3C00}, // halfway: to even
                {1.0f + 3.0f / 2048, 0x3C02}};
    for (const auto& row : rows)
        EXPECT_EQ(FloatToHalf(row.value), row.bits) << row.value;
}

TEST(FrameConversion, OrdersTypesAndAlpha)
{
    // Two pixels, premultiplied: a half-covered (0.8, 0.4, 0.2) and a fully covered one, and a
    // third with no coverage.
    const float straight[3][4] = {{0.8f, 0.4f, 0.2f, 0.5f}, {0.1f, 0.6f, 0.9f, 1.0f}, {0, 0, 0, 0}};
    std::vector<float> premultiplied;
    std::vector<std::uint8_t> bytes;
    for (const auto& p : straight) {
        for (int i = 0; i < 3; ++i)
            premultiplied.push_back(p[i] * p[3]);
        premultiplied.push_back(p[3]);
    }
    // The half-covered red of 0.8 is stored as 102 and its alpha as 128, so undoing the coverage
    // gives 0.797: a loss the tolerance below allows for.
    for (float v : premultiplied)
        bytes.push_back(std::uint8_t(std::lround(v * 255)));
    // Where red, green, blue, alpha sit in each order.
    const int places[6][4] = {{2, 1, 0, -1}, {0, 1, 2, -1}, {2, 1, 0, 3}, {0, 1, 2, 3}, {1, 2, 3, 0}, {3, 2, 1, 0}};
    for (int order = 0; order < 6; ++order) {
        for (bool opaque : {true, false}) {
            for (int type : {10, 50, 60}) {
                for (bool floats : {false, true}) {
                    const int channels = order < 2 ? 3 : 4;
                    const int size = type == 10 ? 1 : (type == 50 ? 2 : 4);
                    // The fill makes a channel left unwritten stand out where 0 or full alpha is
                    // expected.
                    std::vector<std::uint8_t> out(3 * channels * size, 0xCD);
                    FrameRequest request;
                    request.channelOrder = order;
                    request.opaque = opaque;
                    request.buffer = out.data();
                    request.bufferSize = out.size();
                    ASSERT_TRUE(ConvertFrame(floats ? static_cast<const void*>(premultiplied.data()) : bytes.data(),
                                             floats, 3, 1, floats ? 48 : 12, request, type));
                    for (int x = 0; x < 3; ++x) {
                        for (int c = 0; c < 4; ++c) {
                            const int place = places[order][c];
                            if (place < 0)
                                continue;
                            // Over black the colour is the premultiplied one and alpha is full;
                            // otherwise straight colour (0 where nothing covers) and its alpha.
                            float expected = opaque ? (c == 3 ? 1.0f : straight[x][c] * straight[x][3])
                                                    : (c == 3 || straight[x][3] > 0 ? straight[x][c] : 0.0f);
                            // For order 4 in half floats, the alpha of pixel 1 sits at (1 x 4 + 0)
                            // x 2 = byte 8.
                            const std::uint8_t* at = &out[(std::size_t(x) * channels + place) * size];
                            float got = 0;
                            if (type == 10)
                                got = at[0] / 255.0f;
                            else if (type == 50) {
                                std::uint16_t h;
                                // Copied, since the language does not allow a byte buffer to be
                                // read through a uint16_t or float pointer.
                                std::memcpy(&h, at, 2);
                                got = HalfToFloat(h);
                            } else {
                                std::memcpy(&got, at, 4);
                            }
                            // 8-bit sources carry 1/255 steps, doubled by undoing the coverage
                            // of one half; 8-bit targets add half a step.
                            const float tolerance = (floats ? 0.0f : 2.0f / 255) + (type == 10 ? 0.5f / 255 : 0)
                                + (type == 50 ? 1.0f / 1024 : 0) + 1e-6f;
                            EXPECT_NEAR(got, expected, tolerance)
                                << "order " << order << " opaque " << opaque << " type " << type << " floats " << floats
                                << " pixel " << x << " channel " << c;
                        }
                    }
                }
            }
        }
    }
}

TEST(FrameConversion, RefusesWhatItCannotWrite)
{
    std::vector<std::uint8_t> source(16, 0);
    std::vector<std::uint8_t> out(12);
    FrameRequest request;
    request.buffer = out.data();
    request.bufferSize = out.size();
    request.channelOrder = 1;
    // Four pixels of three bytes fill the 12-byte buffer exactly, so this call passes. Each later
    // case changes one thing from it and puts back the one before: a byte too few, an order
    // without a layout, a type that is refused, no buffer.
    EXPECT_TRUE(ConvertFrame(source.data(), false, 4, 1, 16, request, 10));
    request.bufferSize = 11;
    EXPECT_FALSE(ConvertFrame(source.data(), false, 4, 1, 16, request, 10));
    request.bufferSize = 12;
    request.channelOrder = 6;
    EXPECT_FALSE(ConvertFrame(source.data(), false, 4, 1, 16, request, 10));
    request.channelOrder = 1;
    EXPECT_FALSE(ConvertFrame(source.data(), false, 4, 1, 16, request, 20));
    request.buffer = nullptr;
    EXPECT_FALSE(ConvertFrame(source.data(), false, 4, 1, 16, request, 10));
}
