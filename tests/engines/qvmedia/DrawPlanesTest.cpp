// A 4:2:0 picture drawn as RGB for the export's preview: each matrix and range gives the colours
// the standards' equations give, the picture keeps its shape centred in the preview, black round
// it, and sizes it cannot use are refused.

#include "engines/qvmedia/QvYuvColour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
}

using tso::media::QvDrawPlanesAsRgb;
using tso::media::QvYuvColour;

namespace {

/// One colour's planes: every luma sample `y`, every blue difference `u`, every red `v`.
std::vector<unsigned char> Planes(int width, int height, int y, int u, int v)
{
    // The three planes lie one after the other without padding. Colour is stored at half width and
    // half height, so each colour plane has a quarter of the luma size: 16 x 8 gives 128 + 32 + 32
    // = 192 bytes.
    const std::size_t luma = std::size_t(width) * std::size_t(height);
    std::vector<unsigned char> planes(luma + luma / 2);
    std::fill(planes.begin(), planes.begin() + std::ptrdiff_t(luma), static_cast<unsigned char>(y));
    std::fill(planes.begin() + std::ptrdiff_t(luma), planes.begin() + std::ptrdiff_t(luma + luma / 4),
              static_cast<unsigned char>(u));
    std::fill(planes.begin() + std::ptrdiff_t(luma + luma / 4), planes.end(), static_cast<unsigned char>(v));
    return planes;
}

struct Rgb {
    int r, g, b;
};

/// The RGB of one sample by the standard's equations: luma and red and blue weights `kr`, `kb`;
/// limited range scales luma from 16-235 and the differences from 16-240.
Rgb Expected(int y, int u, int v, double kr, double kb, bool fullRange)
{
    // Limited range maps 16 to 0 and 235 to 1, as 235 - 16 = 219.
    const double luma = fullRange ? y / 255.0 : (y - 16) / 219.0;
    // The differences are centred on 128. In limited range 16 to 240 becomes -0.5 to 0.5, as 240 -
    // 16 = 224.
    const double pb = fullRange ? (u - 128) / 255.0 : (u - 128) / 224.0;
    const double pr = fullRange ? (v - 128) / 255.0 : (v - 128) / 224.0;
    const double kg = 1.0 - kr - kb;
    const double r = luma + 2.0 * (1.0 - kr) * pr;
    const double b = luma + 2.0 * (1.0 - kb) * pb;
    // Luma is the weighted sum kr * r + kg * g + kb * b, solved here for green. It needs red and
    // blue before clamping, or the sum would no longer hold. Example: YUV 81, 90, 240 in limited
    // BT.601 has luma 0.297 and pr 0.5, so r is 0.998, while b and g fall just below 0. The result
    // is 254, 0, 0.
    const double g = (luma - kr * r - kb * b) / kg;
    const auto byte = [](double c) { return int(std::lround(std::clamp(c, 0.0, 1.0) * 255.0)); };
    return {byte(r), byte(g), byte(b)};
}

// `matrix` goes to the function under test and the weights go to Expected, so both have to
// describe the same standard.
struct MatrixCase {
    const char* name;
    int matrix;
    double kr, kb;
    bool fullRange;
};

TEST(DrawPlanesAsRgb, EachMatrixAndRangeGivesTheStandardsColours)
{
    const MatrixCase matrices[] = {
        {"BT.709, limited", AVCOL_SPC_BT709, 0.2126, 0.0722, false},
        {"BT.709, full", AVCOL_SPC_BT709, 0.2126, 0.0722, true},
        {"BT.601, limited", AVCOL_SPC_SMPTE170M, 0.299, 0.114, false},
        {"BT.601, full", AVCOL_SPC_SMPTE170M, 0.299, 0.114, true},
    };
    // Three strong colours, a grey and a dark sample. The grey 180 tells the ranges apart: it
    // becomes 191 in limited range and stays 180 in full range.
    const int samples[][3] = {{81, 90, 240}, {145, 54, 34}, {41, 240, 110}, {180, 128, 128}, {16, 128, 128}};
    for (const MatrixCase& m : matrices) {
        for (const auto& s : samples) {
            SCOPED_TRACE(::testing::Message() << m.name << ", YUV " << s[0] << " " << s[1] << " " << s[2]);
            const std::vector<unsigned char> planes = Planes(16, 8, s[0], s[1], s[2]);
            std::vector<unsigned char> rgb(16 * 8 * 3, 7);
            // Picture and preview have the same size, so neither scaling nor black borders affect
            // the colours.
            ASSERT_TRUE(QvDrawPlanesAsRgb(planes.data(), 16, 8, QvYuvColour{m.matrix, m.fullRange}, rgb.data(), 16, 8));
            const Rgb want = Expected(s[0], s[1], s[2], m.kr, m.kb, m.fullRange);
            // The first pixel, one in row 4 at column 7, and the last. The tolerance of 2 leaves
            // room for rounding in the conversion.
            for (int at : {0, 16 * 4 + 7, 16 * 8 - 1}) {
                EXPECT_NEAR(rgb[std::size_t(at) * 3], want.r, 2);
                EXPECT_NEAR(rgb[std::size_t(at) * 3 + 1], want.g, 2);
                EXPECT_NEAR(rgb[std::size_t(at) * 3 + 2], want.b, 2);
            }
        }
    }
}

TEST(DrawPlanesAsRgb, AWidePictureIsCentredInATallerPreviewWithBlackAboveAndBelow)
{
    // 32 x 8 into 16 x 16: drawn 16 x 4, rows 6 to 9, in mid grey.
    const std::vector<unsigned char> planes = Planes(32, 8, 126, 128, 128);
    // Filled with 7, which is further from 0 than the tolerance allows, so the black rows must
    // really be written.
    std::vector<unsigned char> rgb(16 * 16 * 3, 7);
    // Luma 126 in limited range is 110 / 219 of white, which gives 128.
    ASSERT_TRUE(QvDrawPlanesAsRgb(planes.data(), 32, 8, QvYuvColour{AVCOL_SPC_BT709, false}, rgb.data(), 16, 16));
    for (int row = 0; row < 16; ++row) {
        SCOPED_TRACE(row);
        // The width halves from 32 to 16, so the height becomes 4. The 12 rows left over are split
        // evenly, 6 above and 6 below.
        const bool inside = row >= 6 && row < 10;
        for (int column = 0; column < 16; ++column)
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(rgb[(std::size_t(row) * 16 + std::size_t(column)) * 3 + std::size_t(channel)],
                            inside ? 128 : 0, 2);
    }
}

TEST(DrawPlanesAsRgb, SizesItCannotUseAreRefusedAndTheBufferLeftAlone)
{
    const std::vector<unsigned char> planes = Planes(16, 8, 126, 128, 128);
    struct Sizes {
        int width, height, outWidth, outHeight;
    };
    // An odd width, an odd height, an empty picture, an empty preview and a negative preview
    // height. Odd sizes are refused because the colour planes have half the width and height.
    const Sizes refused[] = {{15, 8, 16, 8}, {16, 7, 16, 8}, {0, 8, 16, 8}, {16, 8, 0, 8}, {16, 8, 16, -1}};
    for (const Sizes& s : refused) {
        SCOPED_TRACE(::testing::Message()
                     << s.width << "x" << s.height << " into " << s.outWidth << "x" << s.outHeight);
        std::vector<unsigned char> rgb(16 * 8 * 3, 7);
        EXPECT_FALSE(QvDrawPlanesAsRgb(planes.data(), s.width, s.height, QvYuvColour{AVCOL_SPC_BT709, false},
                                       rgb.data(), s.outWidth, s.outHeight));
        // Every byte must still be 7, so the sizes have to be checked before anything is drawn.
        EXPECT_TRUE(std::all_of(rgb.begin(), rgb.end(), [](unsigned char c) { return c == 7; }));
    }
    std::vector<unsigned char> rgb(16 * 8 * 3, 7);
    // The sizes are usable here, and the missing planes alone must lead to refusal.
    EXPECT_FALSE(QvDrawPlanesAsRgb(nullptr, 16, 8, QvYuvColour{}, rgb.data(), 16, 8));
}

} // namespace
