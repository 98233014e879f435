/*
 * Encodes drawn pictures as single H.264 frames, decodes them again and measures the loss as a
 * signal-to-noise ratio. Both coders have to be initialised before use and report success as 0, so
 * refusals are checked as any other value. An encoded frame carries its codec, size, data and
 * length from encoder to decoder; the tests also fill one by hand to feed in damaged data or a
 * stream coded elsewhere. The decoder gives back BGRA rows, which are compared with the source
 * picture or with known colour bars.
 */
#include "engines/qvmedia/QvAbstractHardwareVideoDecoder.h"
#include "engines/qvmedia/QvAbstractHardwareVideoEncoder.h"
#include "engines/qvmedia/QvEncoderH264.h"
#include "engines/qvmedia/QvVideoFrameDecoder.h"
#include "tests/support/ColourBars.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace tso::media;

namespace {

// A smooth gradient with a few hard edges, as rendered frames have: 8-bit BGRA rows.
std::vector<std::uint8_t> TestPicture(int width, int height, int seed)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 4));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &pixels[static_cast<std::size_t>((y * width + x) * 4)];
            // Tiles of 64 x 48 pixels, of which every fifth along a row or column is a box. The
            // seed shifts them: with seed 0 the tile at the top left is a box, with seed 1 it is
            // the fifth tile of the top row, x from 256 to 319.
            const bool box = (x / 64 + y / 48 + seed) % 5 == 0;
            p[0] = static_cast<std::uint8_t>(box ? 230 : (x * 255) / width);
            p[1] = static_cast<std::uint8_t>(box ? 40 : (y * 255) / height);
            // Evaluated from left to right, so red stays between 64 and 191: at x = 300, y = 0,
            // seed 0 it is 300 % 256 = 44, halved to 22, plus 64 = 86. The jump at each wrap gives
            // diagonal edges.
            p[2] = static_cast<std::uint8_t>((x + y + seed * 7) % 256 / 2 + 64);
            p[3] = 255;
        }
    return pixels;
}

// PSNR of the colour channels (alpha ignored) over the top-left width x height texels.
double Psnr(const std::vector<std::uint8_t>& a, int aStride, const std::vector<std::uint8_t>& b, int bStride, int width,
            int height)
{
    double sum = 0.0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                // Each picture has its own stride, since their rows may differ in length. The
                // bytes are promoted to int before the subtraction, so a negative difference
                // doesn't wrap.
                const double d = a[static_cast<std::size_t>(y * aStride + x * 4 + c)]
                    - b[static_cast<std::size_t>(y * bStride + x * 4 + c)];
                sum += d * d;
            }
    const double mse = sum / (static_cast<double>(width) * height * 3);
    // Identical pictures would divide by zero, so they get a fixed 99. As a scale for the result,
    // a mean squared error of about 20.6, some 4.5 levels a channel, gives 35 dB.
    return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

} // namespace

TEST(QvH264Coder, EveryPictureComesBackAtOnceAndDecodesOnItsOwn)
{
    // Even, but not a multiple of the 16-pixel macroblocks H.264 codes in (642 = 40 * 16 + 2), so
    // the decoded width is only right if the padding is cropped off again.
    const int width = 642;
    const int height = 480;
    QvEncoderH264 encoder;
    ASSERT_EQ(encoder.InitializeFrameEncoder(QvH264Profile_Main, 15, width, height, 50000ll * 1024), 0);
    std::vector<QvEncodedFrame> frames(3);
    std::vector<std::vector<std::uint8_t>> pictures;
    for (int i = 0; i < 3; ++i) {
        // Kept until the decoding loop, which needs the sources to compare with.
        pictures.push_back(TestPicture(width, height, i));
        ASSERT_EQ(encoder.EncodeFrame(width, height, QvChannelOrder_BGRA, QvChannelDataType_UInt8,
                                      pictures.back().data(), width * 4, frames[static_cast<std::size_t>(i)]),
                  0)
            << i;
        // Checked after each call, before the next picture goes in: the encoder may not hold a
        // picture back to deliver it later.
        EXPECT_GT(frames[static_cast<std::size_t>(i)].length, 0);
        EXPECT_EQ(frames[static_cast<std::size_t>(i)].codec, QvVideoCodec_H264);
        EXPECT_EQ(frames[static_cast<std::size_t>(i)].width, width);
    }
    // The last picture first, in a fresh decoder: each one stands alone.
    for (const int i : {2, 0, 1}) {
        // A new decoder for each picture has no earlier one to refer to, so a frame that depended
        // on its neighbours would fail here.
        QvVideoFrameDecoder decoder;
        ASSERT_EQ(decoder.Initialize(QvVideoCodec_H264), 0);
        QvDecodedFrame decoded;
        ASSERT_EQ(decoder.DecodeFrame(frames[static_cast<std::size_t>(i)], 1, decoded), 0) << i;
        EXPECT_EQ(decoded.width, width);
        EXPECT_EQ(decoded.height, height);
        EXPECT_EQ(decoded.rowBytes, width * 4);
        EXPECT_GE(
            Psnr(pictures[static_cast<std::size_t>(i)], width * 4, decoded.pixels, decoded.rowBytes, width, height),
            35.0)
            << i;
    }
}

TEST(QvH264Coder, RefusesWhatItCannotEncode)
{
    QvEncoderH264 encoder;
    const auto picture = TestPicture(640, 480, 0);
    QvEncodedFrame frame;
    EXPECT_NE(
        encoder.EncodeFrame(640, 480, QvChannelOrder_BGRA, QvChannelDataType_UInt8, picture.data(), 640 * 4, frame), 0)
        << "not initialised";
    EXPECT_NE(encoder.InitializeFrameEncoder(QvH264Profile_Main, 15, 641, 480, 1000000), 0) << "odd width";
    EXPECT_NE(encoder.InitializeFrameEncoder(QvH264Profile_Main, 15, 0, 480, 1000000), 0);
    // The same encoder still initialises after the refused attempts above.
    ASSERT_EQ(encoder.InitializeFrameEncoder(QvH264Profile_Main, 15, 640, 480, 1000000), 0);
    EXPECT_NE(
        encoder.EncodeFrame(642, 480, QvChannelOrder_BGRA, QvChannelDataType_UInt8, picture.data(), 640 * 4, frame), 0)
        << "other size";
    EXPECT_NE(encoder.EncodeFrame(640, 480, QvChannelOrder_BGRA, 11, picture.data(), 640 * 4, frame), 0);
    // A row of 640 BGRA pixels takes 2560 bytes, so a stride of 100 can't hold one.
    EXPECT_NE(encoder.EncodeFrame(640, 480, QvChannelOrder_BGRA, QvChannelDataType_UInt8, picture.data(), 100, frame),
              0);
    // The refused calls leave the encoder usable: the same picture with matching arguments is
    // encoded.
    EXPECT_EQ(
        encoder.EncodeFrame(640, 480, QvChannelOrder_BGRA, QvChannelDataType_UInt8, picture.data(), 640 * 4, frame), 0);
}

TEST(QvH264Coder, DecoderRefusesOtherCodecsAndDamagedData)
{
    QvVideoFrameDecoder decoder;
    for (const int codec : {0, 1, 5, 7})
        EXPECT_NE(decoder.Initialize(codec), 0) << codec;
    ASSERT_EQ(decoder.Initialize(QvVideoCodec_H264), 0);
    QvDecodedFrame decoded;
    QvEncodedFrame empty;
    // The codec is set, so the missing data is the only reason left to refuse the frame.
    empty.codec = QvVideoCodec_H264;
    EXPECT_NE(decoder.DecodeFrame(empty, 1, decoded), 0);
    QvEncodedFrame noise;
    noise.codec = QvVideoCodec_H264;
    // Zeros alone never form a start code, which ends in a 1, so there is no picture to find in
    // them.
    noise.data.assign(300, 0x00);
    noise.length = 300;
    EXPECT_NE(decoder.DecodeFrame(noise, 1, decoded), 0);
    noise.length = 400; // more than the data holds
    EXPECT_NE(decoder.DecodeFrame(noise, 1, decoded), 0);
    EXPECT_EQ(decoder.Initialize(QvVideoCodec_HEVC), 0) << "the other cached-frame codec";
}

TEST(QvH264Coder, NoHardwareCodersYet)
{
    // With no hardware coder to offer, the factories return null, so a caller has to check the
    // result. Releasing null has to be harmless.
    EXPECT_EQ(CreateHardwareVideoEncoder(), nullptr);
    EXPECT_EQ(CreateHardwareVideoDecoder(), nullptr);
    ReleaseHardwareVideoEncoder(nullptr);
    ReleaseHardwareVideoDecoder(nullptr);
}

// A cached picture coded as YUV (not the encoder's own RGB) converts with the matrix and range it
// names, or without a name BT.709 at high-definition sizes and BT.601 below.
TEST(QvH264Coder, YuvPicturesDecodeWithTheirOwnMatrixAndRange)
{
    using zdtest::colourbars::Coding;
    // Each coding gives the size, the matrix and range the bars are coded with, the matrix named
    // in the stream (null for none) and the encoder. SMPTE 170M is the name under which the BT.601
    // matrix is tagged.
    const struct {
        const char* name;
        Coding coding;
    } rows[] = {
        {"HD tagged BT.709 limited", {1280, 720, "bt709", "tv", "bt709", "libx264"}},
        {"HD tagged BT.601 full", {1280, 720, "bt601", "pc", "smpte170m", "libx264"}},
        {"HD untagged", {1920, 1080, "bt709", "tv", nullptr, "libx264"}},
        {"SD untagged", {640, 480, "bt601", "tv", nullptr, "libx264"}},
    };
    for (const auto& row : rows) {
        zdtest::TempFolder folder;
        const QString path = folder.Path(QStringLiteral("bars.h264"));
        ASSERT_TRUE(zdtest::colourbars::CodeBars(folder, row.coding, path)) << row.name;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QvEncodedFrame frame;
        // The .h264 file is a bare stream without a container, so all its bytes can be handed over
        // as one encoded frame.
        frame.data.assign(bytes.begin(), bytes.end());
        frame.length = bytes.size();
        frame.width = row.coding.width;
        frame.height = row.coding.height;
        frame.codec = QvVideoCodec_H264;
        QvVideoFrameDecoder decoder;
        ASSERT_EQ(decoder.Initialize(QvVideoCodec_H264), 0);
        QvDecodedFrame decoded;
        ASSERT_EQ(decoder.DecodeFrame(frame, 1, decoded), 0) << row.name;
        ASSERT_EQ(decoded.width, row.coding.width);
        ASSERT_EQ(decoded.height, row.coding.height);
        // BGRA: red is the third byte.
        zdtest::colourbars::ExpectBars(decoded.pixels.data(), decoded.width, decoded.height, decoded.rowBytes, 4, 2, 1,
                                       0, 2, row.name);
    }
}
