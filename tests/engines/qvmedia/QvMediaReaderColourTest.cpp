// The frame reads of a media file give each frame's own colour as RGBA bytes, for a planar-RGB
// file as for an ordinary YUV one, read forward and after a seek back, and convert YUV with the
// matrix and range the stream was coded with.

#include "engines/qvmedia/QvMediaBackend.h"
#include "engines/qvmedia/QvMediaReader.h"
#include "tests/support/ColourBars.h"
#include "tests/support/TempFolder.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <vector>

namespace {

struct FileCase {
    const char* name;
    const char* pixelFormat;
    int tolerance; // a YUV file gives its colours back through 8-bit rounding of the conversion
};

class QvMediaReaderColour : public ::testing::TestWithParam<FileCase> { };

/// 32 frames of 32x24 at 25 frames per second; frame n reads red n, green 3n, blue 128.
QString MakeVideo(const zdtest::TempFolder& folder, const char* pixelFormat)
{
    const QString path = folder.Path(QStringLiteral("colours_%1.mkv").arg(pixelFormat));
    QProcess ffmpeg;
    ffmpeg.start(
        QStringLiteral("ffmpeg"),
        {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=black:s=32x24:r=25:d=1.28", "-vf",
         QStringLiteral("format=gbrp,geq=r='mod(N\\,256)':g='mod(3*N\\,256)':b=128,format=%1").arg(pixelFormat), "-c:v",
         "ffv1", path});
    EXPECT_TRUE(ffmpeg.waitForFinished(60000));
    EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    return path;
}

TEST_P(QvMediaReaderColour, EveryFrameReadsItsOwnColourInRgbaOrder)
{
    const FileCase& file = GetParam();
    zdtest::TempFolder folder;
    const QString path = MakeVideo(folder, file.pixelFormat);
    tso::media::QvMediaBackend backend;
    const auto reader = backend.OpenReader(path.toStdWString(), L"");
    ASSERT_TRUE(reader);
    ASSERT_TRUE(reader->HasVideo());
    // Forward through every frame, then back to frame 10 and on from there.
    std::vector<int> order;
    for (int n = 0; n < 32; ++n)
        order.push_back(n);
    order.insert(order.end(), {10, 11, 25, 3});
    for (const int n : order) {
        kesp::ledra::VideoFramePixels pixels;
        ASSERT_TRUE(reader->ReadVideoFrame(n, pixels)) << file.name << " frame " << n;
        ASSERT_EQ(pixels.width, 32);
        ASSERT_EQ(pixels.height, 24);
        // The middle pixel: chroma subsampling leaves a flat picture flat.
        const std::size_t at = (static_cast<std::size_t>(12) * 32 + 16) * 4;
        const int expected[4] = {n, 3 * n, 128, 255};
        for (int c = 0; c < 4; ++c)
            EXPECT_LE(std::abs(int(pixels.rgba[at + c]) - expected[c]), file.tolerance)
                << file.name << " frame " << n << " channel " << c << " reads " << int(pixels.rgba[at + c]);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, QvMediaReaderColour,
                         ::testing::Values(FileCase{"planar RGB", "gbrp", 0}, FileCase{"YUV 4:2:0", "yuv420p", 4}));

} // namespace

// Bars of exact RGB values coded by the ffmpeg program with a known matrix and range, losslessly,
// read back as the RGB they were made from: the reader converts with the stream's own matrix and
// range, and a stream that names no matrix is BT.709 at high-definition sizes, BT.601 below.
namespace {

using zdtest::colourbars::Coding;

struct MatrixCase {
    const char* name;
    Coding coding;
};

void PrintTo(const MatrixCase& c, std::ostream* out) { *out << c.name; }

class QvMediaReaderMatrix : public ::testing::TestWithParam<MatrixCase> { };

TEST_P(QvMediaReaderMatrix, BarsReadAsTheRgbTheyWereCodedFrom)
{
    const MatrixCase& c = GetParam();
    zdtest::TempFolder folder;
    const bool x264 = QByteArray(c.coding.codec) == "libx264";
    const QString path = folder.Path(x264 ? QStringLiteral("bars.mp4") : QStringLiteral("bars.mkv"));
    ASSERT_TRUE(zdtest::colourbars::CodeBars(folder, c.coding, path));
    // The file names the matrix the case says, or none.
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {"-v", "error", "-select_streams", "v", "-show_entries", "stream=color_space", "-of", "csv=p=0", path});
    ASSERT_TRUE(probe.waitForFinished(30000));
    ASSERT_EQ(probe.readAllStandardOutput().trimmed().toStdString(), c.coding.tag ? c.coding.tag : "unknown");

    tso::media::QvMediaBackend backend;
    const auto reader = backend.OpenReader(path.toStdWString(), L"");
    ASSERT_TRUE(reader);
    kesp::ledra::VideoFramePixels pixels;
    ASSERT_TRUE(reader->ReadVideoFrame(0, pixels));
    ASSERT_EQ(pixels.width, c.coding.width);
    ASSERT_EQ(pixels.height, c.coding.height);
    zdtest::colourbars::ExpectBars(pixels.rgba.data(), pixels.width, pixels.height, pixels.width * 4, 4, 0, 1, 2, 2,
                                   c.name);
    EXPECT_EQ(pixels.rgba[(std::size_t(pixels.height / 2) * pixels.width + 5) * 4 + 3], 255);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, QvMediaReaderMatrix,
    ::testing::Values(MatrixCase{"HD tagged BT.709 limited", {1920, 1080, "bt709", "tv", "bt709", "libx264"}},
                      MatrixCase{"HD tagged BT.601 limited", {1920, 1080, "bt601", "tv", "smpte170m", "libx264"}},
                      MatrixCase{"HD tagged BT.709 full", {1280, 720, "bt709", "pc", "bt709", "libx264"}},
                      MatrixCase{"HD tagged BT.601 full", {1280, 720, "bt601", "pc", "bt470bg", "ffv1"}},
                      MatrixCase{"SD tagged BT.601 full", {640, 480, "bt601", "pc", "smpte170m", "libx264"}},
                      MatrixCase{"SD tagged BT.709 limited", {720, 576, "bt709", "tv", "bt709", "ffv1"}},
                      MatrixCase{"HD untagged", {1920, 1080, "bt709", "tv", nullptr, "libx264"}},
                      MatrixCase{"wide untagged", {1280, 536, "bt709", "tv", nullptr, "libx264"}},
                      MatrixCase{"SD untagged", {640, 360, "bt601", "tv", nullptr, "libx264"}},
                      MatrixCase{"SD untagged below HD", {1278, 718, "bt601", "tv", nullptr, "ffv1"}}));

} // namespace
