// An intermediate file of 32-bit float pictures keeps every bit of every channel: the file,
// decoded on its own with FFmpeg, holds each float's upper 16 bits in the top half of its frames
// and the lower 16 bits in the bottom half, and the library's reader reports the picture's own
// size.

#include "engines/qvmedia/QvEncoderPVXVideo.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "engines/qvmedia/QvMediaFileWriter.h"
#include "engines/qvmedia/QvVideoCodec.h"
#include "tests/support/TempFolder.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace {

using namespace tso::media;

constexpr int kWidth = 37; // odd sizes, so that no row is padded to a convenient width
constexpr int kHeight = 11;
constexpr int kFrames = 4;

std::uint32_t BitsOf(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

/// The bit patterns of frame `n`, four channels a pixel in the file's channel order: the
/// special values first (signed zeros, infinities, quiet and signalling NaNs with payloads,
/// the smallest and largest subnormals and normals, values beyond full scale and below zero),
/// then patterns drawn at random from every 32-bit value.
std::vector<std::uint32_t> Frame(int n)
{
    std::vector<std::uint32_t> bits(std::size_t(kWidth) * kHeight * 4);
    const std::uint32_t special[] = {0x00000000u,
                                     0x80000000u,
                                     BitsOf(std::numeric_limits<float>::infinity()),
                                     BitsOf(-std::numeric_limits<float>::infinity()),
                                     0x7fc00000u,
                                     0xffc00001u,
                                     0x7f800001u,
                                     0x7fbfffffu,
                                     0x00000001u,
                                     0x807fffffu,
                                     BitsOf(std::numeric_limits<float>::min()),
                                     BitsOf(std::numeric_limits<float>::max()),
                                     BitsOf(1.0f),
                                     BitsOf(0.5f),
                                     BitsOf(16.75f),
                                     BitsOf(-0.125f),
                                     0x3f800001u,
                                     0x0000ffffu,
                                     0xffff0000u,
                                     0xffffffffu};
    std::mt19937 random(std::uint32_t(1234 + n));
    for (std::size_t i = 0; i < bits.size(); ++i)
        bits[i] = n == 0 && i < std::size(special) ? special[i] : random();
    return bits;
}

void WriteFile(const QString& path, int channelOrder)
{
    QvMediaFileWriterPVX writer;
    QvEncoderPVXVideo encoder;
    ASSERT_TRUE(encoder.SupportsDataType(QvChannelDataType_Float32));
    ASSERT_EQ(writer.Initialize(path.toStdWString(), 0, 0), 0);
    ASSERT_EQ(encoder.Initialize(&writer, kWidth, kHeight, 25.0, 1.0, channelOrder, QvChannelDataType_Float32), 0);
    ASSERT_EQ(writer.SetVideoEncoder(encoder), 0);
    // Rows padded past the picture, as a canvas read back with an alignment gives them.
    const std::size_t rowBytes = std::size_t(kWidth) * 16 + 12;
    for (int n = 0; n < kFrames; ++n) {
        const auto bits = Frame(n);
        std::vector<std::uint8_t> pixels(rowBytes * kHeight, 0xee);
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(&pixels[std::size_t(y) * rowBytes], &bits[std::size_t(y) * kWidth * 4],
                        std::size_t(kWidth) * 16);
        ASSERT_EQ(encoder.PushFrame(kWidth, kHeight, channelOrder, QvChannelDataType_Float32, pixels.data(), rowBytes),
                  0)
            << n;
    }
    ASSERT_EQ(encoder.Stop(), 0);
    ASSERT_EQ(writer.Stop(), 0);
}

/// Where a channel of the file's order (offset within the pixel) sits among the gbrap planes
/// (0 green, 1 blue, 2 red, 3 alpha).
int PlaneOf(int channelOrder, int offset)
{
    const char* order = channelOrder == QvChannelOrder_BGRA ? "bgra"
        : channelOrder == QvChannelOrder_RGBA               ? "rgba"
        : channelOrder == QvChannelOrder_ARGB               ? "argb"
                                                            : "abgr";
    switch (order[offset]) {
    case 'g': return 0;
    case 'b': return 1;
    case 'r': return 2;
    default: return 3;
    }
}

/// Decodes every frame of the file with FFmpeg alone and puts each channel's bits together again
/// from the two halves of the frame.
void ReadFile(const QString& path, int channelOrder, std::vector<std::vector<std::uint32_t>>& frames)
{
    AVFormatContext* format = nullptr;
    ASSERT_EQ(avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(format, nullptr), 0);
    const AVCodec* decoder = nullptr;
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    ASSERT_GE(stream, 0);
    const AVStream* video = format->streams[stream];
    EXPECT_EQ(video->codecpar->codec_id, AV_CODEC_ID_FFV1);
    EXPECT_EQ(video->codecpar->format, AV_PIX_FMT_GBRAP16LE);
    EXPECT_EQ(video->codecpar->width, kWidth);
    EXPECT_EQ(video->codecpar->height, kHeight * 2);
    const AVDictionaryEntry* tag = av_dict_get(video->metadata, QvEncoderPVXVideo::kPixelDataTag, nullptr, 0);
    ASSERT_TRUE(tag);
    EXPECT_STREQ(tag->value, "float32");
    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    ASSERT_EQ(avcodec_parameters_to_context(codec, video->codecpar), 0);
    ASSERT_EQ(avcodec_open2(codec, decoder, nullptr), 0);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const auto take = [&] {
        while (avcodec_receive_frame(codec, frame) == 0) {
            std::vector<std::uint32_t> bits(std::size_t(kWidth) * kHeight * 4);
            EXPECT_EQ(frame->width, kWidth);
            EXPECT_EQ(frame->height, kHeight * 2);
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    for (int c = 0; c < 4; ++c) {
                        const int plane = PlaneOf(channelOrder, c);
                        const auto word = [&](int row) {
                            std::uint16_t w = 0;
                            std::memcpy(&w, frame->data[plane] + std::ptrdiff_t(row) * frame->linesize[plane] + x * 2,
                                        2);
                            return std::uint32_t(w);
                        };
                        bits[(std::size_t(y) * kWidth + x) * 4 + c] = word(y) << 16 | word(kHeight + y);
                    }
            frames.push_back(std::move(bits));
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == stream) {
            EXPECT_EQ(avcodec_send_packet(codec, packet), 0);
        }
        av_packet_unref(packet);
        take();
    }
    avcodec_send_packet(codec, nullptr);
    take();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
}

TEST(FloatIntermediate, EveryBitOfEveryChannelComesBack)
{
    for (const int order : {int(QvChannelOrder_BGRA), int(QvChannelOrder_RGBA), int(QvChannelOrder_ARGB)}) {
        SCOPED_TRACE(order);
        zdtest::TempFolder folder;
        const QString path = folder.Path("float.pvx");
        WriteFile(path, order);
        ASSERT_FALSE(HasFatalFailure());
        std::vector<std::vector<std::uint32_t>> frames;
        ReadFile(path, order, frames);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(frames.size(), std::size_t(kFrames));
        for (int n = 0; n < kFrames; ++n) {
            const auto expected = Frame(n);
            int differing = 0;
            for (std::size_t i = 0; i < expected.size(); ++i)
                differing += frames[std::size_t(n)][i] != expected[i];
            EXPECT_EQ(differing, 0) << "frame " << n;
        }
    }
}

TEST(FloatIntermediate, TheReaderReportsThePicturesSizeAndShares)
{
    zdtest::TempFolder folder;
    const QString path = folder.Path("float.pvx");
    WriteFile(path, QvChannelOrder_RGBA);
    ASSERT_FALSE(HasFatalFailure());
    const auto reader = QvMediaBackend().OpenReader(path.toStdWString(), {});
    ASSERT_TRUE(reader);
    const auto info = reader->Info();
    EXPECT_EQ(info.width, kWidth);
    EXPECT_EQ(info.height, kHeight);
    EXPECT_EQ(info.frameCount, kFrames);
    kesp::ledra::VideoFramePixels pixels;
    ASSERT_TRUE(reader->ReadVideoFrame(0, pixels));
    ASSERT_EQ(pixels.width, kWidth);
    ASSERT_EQ(pixels.height, kHeight);
    ASSERT_EQ(pixels.rgba.size(), std::size_t(kWidth) * kHeight * 4);
    // Each channel as its share of full scale, rounded; nothing above 1, nothing below 0 or NaN.
    const auto bits = Frame(0);
    for (std::size_t i = 0; i < bits.size(); ++i) {
        float value = 0.0f;
        std::memcpy(&value, &bits[i], sizeof value);
        const int expected = !(value > 0.0f) ? 0 : value >= 1.0f ? 255 : int(value * 255.0f + 0.5f);
        ASSERT_EQ(int(pixels.rgba[i]), expected) << "channel " << i;
    }
}

TEST(FloatIntermediate, PicturesOfAnotherSizeOrTypeAreRefused)
{
    zdtest::TempFolder folder;
    QvMediaFileWriterPVX writer;
    QvEncoderPVXVideo encoder;
    ASSERT_EQ(writer.Initialize(folder.Path("float.pvx").toStdWString(), 0, 0), 0);
    ASSERT_EQ(encoder.Initialize(&writer, kWidth, kHeight, 25.0, 1.0, QvChannelOrder_BGRA, QvChannelDataType_Float32),
              0);
    ASSERT_EQ(writer.SetVideoEncoder(encoder), 0);
    std::vector<float> pixels(std::size_t(kWidth) * kHeight * 2 * 4, 0.5f);
    // The stream's own height is not the picture's; a row shorter than the picture's is refused.
    EXPECT_LT(encoder.PushFrame(kWidth, kHeight * 2, QvChannelOrder_BGRA, QvChannelDataType_Float32, pixels.data(),
                                std::size_t(kWidth) * 16),
              0);
    EXPECT_LT(encoder.PushFrame(kWidth, kHeight, QvChannelOrder_BGRA, QvChannelDataType_Float32, pixels.data(),
                                std::size_t(kWidth) * 8),
              0);
    EXPECT_LT(encoder.PushFrame(kWidth, kHeight, QvChannelOrder_BGRA, QvChannelDataType_Float16, pixels.data(),
                                std::size_t(kWidth) * 8),
              0);
    EXPECT_EQ(encoder.PushFrame(kWidth, kHeight, QvChannelOrder_BGRA, QvChannelDataType_Float32, pixels.data(),
                                std::size_t(kWidth) * 16),
              0);
    EXPECT_EQ(encoder.Stop(), 0);
    EXPECT_EQ(writer.Stop(), 0);
}

} // namespace
