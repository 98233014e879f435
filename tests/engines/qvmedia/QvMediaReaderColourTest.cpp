// The frame reads of a media file give each frame's own colour as RGBA bytes, for a planar-RGB
// file as for an ordinary YUV one, read forward and after a seek back.

#include "engines/qvmedia/QvMediaBackend.h"
#include "engines/qvmedia/QvMediaReader.h"
#include "tests/support/TempFolder.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>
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
