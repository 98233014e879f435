// Frames read at half and quarter size are the full frame averaged in 2 x 2 and 4 x 4 boxes,
// with straight alpha at every size; frames ahead are decoded forward up to the next key frame,
// and only a frame past one, or behind, seeks.

#include "engines/ledra/assets/MediaFrameReads.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "engines/qvmedia/QvMediaReader.h"
#include "tests/support/TempFolder.h"

#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace ledra = kesp::ledra;

namespace {

QString RunFfmpeg(const QString& path, const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + arguments + QStringList{path});
    EXPECT_TRUE(ffmpeg.waitForFinished(60000));
    EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    return path;
}

/// 64 x 36, 5 frames, lossless with alpha: four blocks whose sides are multiples of 4, the
/// upper ones opaque, the lower ones at alpha 128.
QString MakeAlphaMovie(const zdtest::TempFolder& folder)
{
    return RunFfmpeg(folder.Path("blocks.mkv"),
                     {"-f", "lavfi", "-i", "color=c=black:s=64x36:r=25:d=0.2", "-vf",
                      "format=rgba,geq=r='if(lt(X\\,32)\\,200\\,40)':g='if(lt(X\\,32)\\,20\\,220)':b=90:"
                      "a='if(lt(Y\\,16)\\,255\\,128)'",
                      "-c:v", "ffv1", "-pix_fmt", "bgra"});
}

/// A straight-RGBA picture averaged in boxes of `box` x `box`, each channel on its own.
std::vector<int> BoxAverage(const ledra::VideoFramePixels& full, int box)
{
    const int w = full.width / box;
    const int h = full.height / box;
    std::vector<int> out(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < box; ++dy)
                    for (int dx = 0; dx < box; ++dx)
                        sum += full.rgba[(std::size_t(y * box + dy) * full.width + std::size_t(x * box + dx)) * 4 + c];
                out[(std::size_t(y) * w + x) * 4 + c] = (sum + box * box / 2) / (box * box);
            }
    return out;
}

/// Every pixel of `rgba` (w x h, straight RGBA bytes) within `tolerance` of `expected`.
void ExpectPixels(const std::uint8_t* rgba, int w, int h, const std::vector<int>& expected, int tolerance,
                  const std::string& what)
{
    ASSERT_EQ(expected.size(), std::size_t(w) * h * 4) << what;
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_LE(std::abs(int(rgba[i]) - expected[i]), tolerance)
            << what << ": pixel " << (i / 4) % std::size_t(w) << "," << (i / 4) / std::size_t(w) << " channel "
            << i % 4;
}

/// A reader of one fixed frame.
class FixedFrameReader : public ledra::MediaAssetReader {
public:
    explicit FixedFrameReader(ledra::VideoFramePixels frame)
        : m_frame(std::move(frame))
    {
    }
    int Status() const override { return Usable; }
    bool HasVideo() const override { return true; }
    bool HasAudio() const override { return false; }
    void Sleep() override { }
    void Wake() override { }
    bool ReadVideoFrame(int frame, ledra::VideoFramePixels& pixels) override
    {
        if (frame != 0)
            return false;
        pixels = m_frame;
        return true;
    }

private:
    ledra::VideoFramePixels m_frame;
};

} // namespace

TEST(ScaledFrameReads, EachCodeIsTheFullFrameAveragedInBoxesWithStraightAlpha)
{
    zdtest::TempFolder folder;
    const QString path = MakeAlphaMovie(folder);
    tso::media::QvMediaBackend backend;
    const auto reader = backend.OpenReader(path.toStdWString(), L"");
    ASSERT_TRUE(reader && reader->HasVideo());
    ledra::VideoFramePixels full;
    ASSERT_TRUE(reader->ReadVideoFrame(2, full));
    ASSERT_EQ(full.width, 64);
    ASSERT_EQ(full.height, 36);
    // The lower left block keeps its colour beside its alpha: straight, not premultiplied.
    const std::size_t lowerLeft = (std::size_t(30) * 64 + 4) * 4;
    ASSERT_EQ(int(full.rgba[lowerLeft]), 200);
    ASSERT_EQ(int(full.rgba[lowerLeft + 3]), 128);

    struct Case {
        int code;
        int width;
        int height;
    };
    for (const Case& c : {Case{0, 64, 36}, Case{1, 32, 18}, Case{2, 16, 9}}) {
        const std::string what = "code " + std::to_string(c.code);
        const std::vector<int> expected = BoxAverage(full, 1 << c.code);

        ledra::VideoFramePixels scaled;
        ASSERT_TRUE(reader->ReadVideoFrameScaled(2, c.code, scaled)) << what;
        ASSERT_EQ(scaled.width, c.width) << what;
        ASSERT_EQ(scaled.height, c.height) << what;
        ExpectPixels(scaled.rgba.data(), c.width, c.height, expected, 1, what + ", reader");

        // The image read: ARGB32 with the same straight values, at the timeline's own rate.
        QImage image;
        ASSERT_EQ(ledra::MediaFrameReads::GetVideoFrameUsingFrameRate(*reader, 25.0, 2, c.code, image, 0), 0) << what;
        ASSERT_EQ(image.format(), QImage::Format_ARGB32) << what;
        ASSERT_EQ(image.size(), QSize(c.width, c.height)) << what;
        const QImage asRgba = image.convertToFormat(QImage::Format_RGBA8888);
        std::vector<std::uint8_t> rows(std::size_t(c.width) * c.height * 4);
        for (int y = 0; y < c.height; ++y)
            std::memcpy(rows.data() + std::size_t(y) * c.width * 4, asRgba.constScanLine(y), std::size_t(c.width) * 4);
        ExpectPixels(rows.data(), c.width, c.height, expected, 1, what + ", image");

        // The buffer read: the image's bytes, rows without padding.
        std::vector<std::uint8_t> buffer(std::size_t(c.width) * c.height * 4);
        int width = 0, height = 0;
        ASSERT_EQ(ledra::MediaFrameReads::GetVideoFrameUsingFrameRate(*reader, 0.0, 2, 1, 10, c.code, buffer.data(),
                                                                      buffer.size(), &width, &height, 0),
                  0)
            << what;
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        for (int y = 0; y < c.height; ++y)
            ASSERT_EQ(std::memcmp(buffer.data() + std::size_t(y) * c.width * 4, image.constScanLine(y),
                                  std::size_t(c.width) * 4),
                      0)
                << what << ", row " << y;
        EXPECT_EQ(ledra::MediaFrameReads::GetVideoFrameUsingFrameRate(*reader, 0.0, 2, 1, 10, c.code, buffer.data(),
                                                                      buffer.size() - 1, &width, &height, 0),
                  ledra::MediaFrameReads::BadArguments)
            << what << ": a buffer one byte short";
    }
    ledra::VideoFramePixels none;
    EXPECT_FALSE(reader->ReadVideoFrameScaled(2, 3, none));
    EXPECT_FALSE(reader->ReadVideoFrameScaled(2, -1, none));
    EXPECT_FALSE(reader->ReadVideoFrameScaled(99, 1, none)) << "past the end";
}

TEST(ScaledFrameReads, AnyReadersFullFrameIsAveragedTheSameWay)
{
    // 8 x 4: two columns of 4 x 4 blocks, left red at alpha 255, right green at alpha 64.
    ledra::VideoFramePixels frame;
    frame.width = 8;
    frame.height = 4;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool left = x < 4;
            frame.rgba.insert(frame.rgba.end(),
                              {std::uint8_t(left ? 240 : 0), std::uint8_t(left ? 0 : 160), std::uint8_t(y * 10),
                               std::uint8_t(left ? 255 : 64)});
        }
    FixedFrameReader reader(frame);
    for (int code : {0, 1, 2}) {
        const std::string what = "code " + std::to_string(code);
        ledra::VideoFramePixels scaled;
        ASSERT_TRUE(reader.ReadVideoFrameScaled(0, code, scaled)) << what;
        ASSERT_EQ(scaled.width, 8 >> code) << what;
        ASSERT_EQ(scaled.height, 4 >> code) << what;
        // Alpha is even within each box: the weighted average is the plain one.
        ExpectPixels(scaled.rgba.data(), scaled.width, scaled.height, BoxAverage(frame, 1 << code), 1, what);
    }
    // Where alpha varies within a box, colours count by their alpha: one opaque red pixel beside
    // three clear ones is red at a quarter of the alpha, not a dark red.
    ledra::VideoFramePixels mixed;
    mixed.width = 2;
    mixed.height = 2;
    mixed.rgba = {200, 10, 0, 255, 0, 90, 0, 0, 0, 0, 30, 0, 50, 0, 0, 0};
    FixedFrameReader mixedReader(mixed);
    ledra::VideoFramePixels averaged;
    ASSERT_TRUE(mixedReader.ReadVideoFrameScaled(0, 1, averaged));
    ASSERT_EQ(averaged.width, 1);
    ASSERT_EQ(averaged.height, 1);
    EXPECT_EQ(std::vector<int>(averaged.rgba.begin(), averaged.rgba.end()), (std::vector<int>{200, 10, 0, 64}));
    // A box with nothing in it stays clear black; a frame too small for the code gives nothing.
    mixed.rgba = std::vector<std::uint8_t>(16, 0);
    mixed.rgba[0] = 255;
    FixedFrameReader clear(mixed);
    ASSERT_TRUE(clear.ReadVideoFrameScaled(0, 1, averaged));
    EXPECT_EQ(std::vector<int>(averaged.rgba.begin(), averaged.rgba.end()), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_FALSE(clear.ReadVideoFrameScaled(0, 2, averaged)) << "2 x 2 at a quarter";

    ledra::VideoFramePixels none;
    EXPECT_FALSE(reader.ReadVideoFrameScaled(1, 1, none)) << "a frame the reader cannot read";
    EXPECT_FALSE(reader.ReadVideoFrameScaled(0, 3, none));
}

TEST(ForwardDecoding, FramesUpToTheNextKeyFrameDecodeForwardAndOnlyAFramePastOneOrBehindSeeks)
{
    zdtest::TempFolder folder;
    // 100 frames with a key frame every 25; frame n is red 2n.
    const QString path = RunFfmpeg(folder.Path("keys.mp4"),
                                   {"-f",
                                    "lavfi",
                                    "-i",
                                    "color=c=black:s=64x36:r=25:d=4",
                                    "-vf",
                                    "format=rgb24,geq=r='2*N':g=128:b=64,format=yuv420p",
                                    "-c:v",
                                    "libx264",
                                    "-preset",
                                    "veryfast",
                                    "-qp",
                                    "0",
                                    "-g",
                                    "25",
                                    "-keyint_min",
                                    "25",
                                    "-sc_threshold",
                                    "0",
                                    "-bf",
                                    "0"});
    tso::media::QvMediaBackend backend;
    const auto opened = backend.OpenReader(path.toStdWString(), L"");
    const auto reader = std::dynamic_pointer_cast<tso::media::QvMediaReader>(opened);
    ASSERT_TRUE(reader && reader->HasVideo());

    struct Step {
        int frame;
        int seeks; // the reader's seeks once the frame is read
    };
    const Step steps[] = {
        {0, 0},  {15, 0}, // more than a few frames ahead, still before the key frame at 25
        {24, 0}, {40, 1}, // past the key frame at 25
        {49, 1}, {50, 1}, // the next frame, a key frame: one step on
        {90, 2}, // past the key frame at 75
        {10, 3}, // behind
        {11, 3}, {99, 4},
    };
    for (const Step& step : steps) {
        ledra::VideoFramePixels pixels;
        ASSERT_TRUE(reader->ReadVideoFrameScaled(step.frame, 2, pixels)) << "frame " << step.frame;
        ASSERT_EQ(pixels.width, 16);
        const std::size_t middle = (std::size_t(4) * 16 + 8) * 4;
        EXPECT_NEAR(int(pixels.rgba[middle]), 2 * step.frame, 4) << "frame " << step.frame;
        EXPECT_EQ(reader->SeekCount(), step.seeks) << "after frame " << step.frame;
    }
}
