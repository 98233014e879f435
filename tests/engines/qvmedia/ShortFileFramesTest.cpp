// Every frame of a short file reads back as it was written, the last one included: in order, by
// seeking to each, and as a count of frames. Intermediate files at each channel depth, and
// footage whose container keeps no frame durations, where the file's length ends where its
// last frame starts.

#include "engines/qvmedia/QvEncoderPVXVideo.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "engines/qvmedia/QvMediaFileWriter.h"
#include "engines/qvmedia/QvVideoCodec.h"
#include "tests/engines/glarn/TestVideoWriter.h"
#include "tests/support/TempFolder.h"

#include <QtCore/qfloat16.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace tso::media;

constexpr int kWidth = 8;
constexpr int kHeight = 6;

/// The byte of channel `c` (red, green, blue, alpha) of pixel (x, y) of frame n: every frame up
/// to ten differs from every other at every pixel.
int Value(int n, int x, int y, int c) { return (40 * n + 3 * x + 7 * y + 50 * c + 1) % 256; }

enum class Kind { Intermediate8, Intermediate16, IntermediateHalf, IntermediateFloat, NoDurations };

/// Writes `frames` frames of `kind` to `path`; the pixels the reader is to give back, straight
/// RGBA bytes frame after frame, go to `expected`.
void Write(Kind kind, const QString& path, int frames, std::vector<std::vector<std::uint8_t>>& expected)
{
    expected.assign(std::size_t(frames), std::vector<std::uint8_t>(std::size_t(kWidth) * kHeight * 4));
    for (int n = 0; n < frames; ++n)
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int c = 0; c < 4; ++c)
                    expected[std::size_t(n)][std::size_t((y * kWidth + x) * 4 + c)] =
                        std::uint8_t(kind == Kind::NoDurations && c == 3 ? 255 : Value(n, x, y, c));
    if (kind == Kind::NoDurations) {
        zdtest::video::VideoSpec spec;
        spec.width = kWidth;
        spec.height = kHeight;
        spec.frames = frames;
        std::string error;
        ASSERT_TRUE(zdtest::video::WriteVideo(
            path.toStdString(), spec,
            [&](int n, AVFrame& picture) {
                for (int y = 0; y < kHeight; ++y)
                    for (int x = 0; x < kWidth; ++x) {
                        std::uint8_t* p = picture.data[0] + y * picture.linesize[0] + x * 4;
                        p[0] = std::uint8_t(Value(n, x, y, 2));
                        p[1] = std::uint8_t(Value(n, x, y, 1));
                        p[2] = std::uint8_t(Value(n, x, y, 0));
                        p[3] = 0;
                    }
            },
            &error))
            << error;
        return;
    }
    // 16-bit integers whose two bytes are the same: the reader's bytes are their top bytes.
    // Half and 32-bit floats hold the byte's share of full scale; at pixel (0, 0) red is 1, green
    // 0.5, blue 2 (brighter than full scale reads as full scale) and alpha 0.25, in every frame.
    const auto half = [](float value) {
        const qfloat16 h(value);
        std::uint16_t bits = 0;
        std::memcpy(&bits, &h, sizeof bits);
        return bits;
    };
    const float corner[4] = {1.0f, 0.5f, 2.0f, 0.25f};
    const std::uint8_t cornerBytes[4] = {255, 128, 255, 64};
    const int type = kind == Kind::Intermediate8 ? QvChannelDataType_UInt8
        : kind == Kind::Intermediate16           ? QvChannelDataType_UInt16LE
        : kind == Kind::IntermediateHalf         ? QvChannelDataType_Float16
                                                 : QvChannelDataType_Float32;
    const std::size_t channelBytes = type == QvChannelDataType_UInt8 ? 1 : type == QvChannelDataType_Float32 ? 4 : 2;
    QvMediaFileWriterPVX writer;
    QvEncoderPVXVideo encoder;
    ASSERT_EQ(writer.Initialize(path.toStdWString(), 0, 0), 0);
    ASSERT_EQ(encoder.Initialize(&writer, kWidth, kHeight, 25.0, 1.0, QvChannelOrder_RGBA, type), 0);
    ASSERT_EQ(writer.SetVideoEncoder(encoder), 0);
    const std::size_t rowBytes = std::size_t(kWidth) * 4 * channelBytes;
    std::vector<std::uint8_t> pixels(rowBytes * kHeight);
    for (int n = 0; n < frames; ++n) {
        if (type == QvChannelDataType_Float16) {
            std::vector<std::uint8_t>& bytes = expected[std::size_t(n)];
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                if (i < 4)
                    bytes[i] = cornerBytes[i];
                const std::uint16_t bits = half(i < 4 ? corner[i] : bytes[i] / 255.0f);
                std::memcpy(&pixels[i * 2], &bits, 2);
            }
        } else if (type == QvChannelDataType_Float32) {
            std::vector<std::uint8_t>& bytes = expected[std::size_t(n)];
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                if (i < 4)
                    bytes[i] = cornerBytes[i];
                const float value = i < 4 ? corner[i] : bytes[i] / 255.0f;
                std::memcpy(&pixels[i * 4], &value, 4);
            }
        } else {
            for (std::size_t i = 0; i < expected[std::size_t(n)].size(); ++i)
                for (std::size_t b = 0; b < channelBytes; ++b)
                    pixels[i * channelBytes + b] = expected[std::size_t(n)][i];
        }
        ASSERT_EQ(encoder.PushFrame(kWidth, kHeight, QvChannelOrder_RGBA, type, pixels.data(), rowBytes), 0)
            << "frame " << n;
    }
    ASSERT_EQ(encoder.Stop(), 0);
    ASSERT_EQ(writer.Stop(), 0);
}

TEST(ShortFileFrames, EveryFrameReadsBackAsWrittenInOrderAndBySeeking)
{
    const struct {
        const char* name;
        Kind kind;
        const char* file;
    } kinds[] = {
        {"intermediate, 8 bits", Kind::Intermediate8, "eight.pvx"},
        {"intermediate, 16 bits", Kind::Intermediate16, "sixteen.pvx"},
        {"intermediate, half floats", Kind::IntermediateHalf, "half.pvx"},
        {"intermediate, 32-bit floats", Kind::IntermediateFloat, "float.pvx"},
        {"footage with no frame durations", Kind::NoDurations, "footage.mkv"},
    };
    for (const auto& kind : kinds) {
        for (const int frames : {1, 2, 3, 10}) {
            SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(frames) + " frames");
            zdtest::TempFolder folder;
            const QString path = folder.Path(kind.file);
            std::vector<std::vector<std::uint8_t>> expected;
            Write(kind.kind, path, frames, expected);
            if (HasFatalFailure())
                return;
            const auto reader = QvMediaBackend().OpenReader(path.toStdWString(), {});
            ASSERT_TRUE(reader);
            ASSERT_EQ(reader->Info().frameCount, frames);
            // 16-bit words come back as bytes within one of their top bytes, half floats within
            // one of their rounded share, 32-bit floats as their rounded share; the frames differ
            // by far more.
            const int tolerance = kind.kind == Kind::Intermediate8 || kind.kind == Kind::NoDurations
                    || kind.kind == Kind::IntermediateFloat
                ? 0
                : 1;
            const auto expectFrame = [&](int n, const char* how) {
                kesp::ledra::VideoFramePixels pixels;
                ASSERT_TRUE(reader->ReadVideoFrame(n, pixels)) << how << " frame " << n;
                ASSERT_EQ(pixels.width, kWidth);
                ASSERT_EQ(pixels.height, kHeight);
                ASSERT_EQ(pixels.rgba.size(), expected[std::size_t(n)].size());
                for (std::size_t i = 0; i < pixels.rgba.size(); ++i)
                    ASSERT_LE(std::abs(int(pixels.rgba[i]) - int(expected[std::size_t(n)][i])), tolerance)
                        << how << " frame " << n << ", byte " << i;
            };
            for (int n = 0; n < frames; ++n)
                expectFrame(n, "in order,");
            kesp::ledra::VideoFramePixels past;
            EXPECT_FALSE(reader->ReadVideoFrame(frames, past)) << "no frame past the last";
            // Backwards, each one a seek; then the last after the first.
            for (int n = frames - 1; n >= 0; --n)
                expectFrame(n, "seeking back to");
            expectFrame(frames - 1, "seeking on to");
        }
    }
}

// Past the packets the probe reads for the rate, the count of footage with no frame durations
// comes from its last packet: the last frame is there to read, and none after it.
TEST(ShortFileFrames, FootageLongerThanTheProbesScanCountsItsLastFrame)
{
    constexpr int kFrames = 400;
    zdtest::TempFolder folder;
    const QString path = folder.Path("long.mkv");
    std::vector<std::vector<std::uint8_t>> expected;
    Write(Kind::NoDurations, path, kFrames, expected);
    ASSERT_FALSE(HasFatalFailure());
    const auto reader = QvMediaBackend().OpenReader(path.toStdWString(), {});
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->Info().frameCount, kFrames);
    kesp::ledra::VideoFramePixels pixels;
    for (const int n : {kFrames - 1, kFrames - 2, kFrames - 1}) {
        ASSERT_TRUE(reader->ReadVideoFrame(n, pixels)) << n;
        EXPECT_EQ(pixels.rgba, expected[std::size_t(n)]) << n;
    }
    EXPECT_FALSE(reader->ReadVideoFrame(kFrames, pixels));
}

} // namespace
