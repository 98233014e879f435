/*
 * Encodes eight generated pictures and their sound with each movie writer, then decodes the file
 * and compares it with what was pushed. Cases lists factories with the expected descriptions,
 * layout and quality. MakePicture builds each frame twice, once in the delegate's byte order and
 * once as the RGB that DecodeMedia returns, and Samples builds the matching audio. The delegate is
 * finished and destroyed before the file is read. The remaining tests construct delegates to check
 * what they report, or check how float pixels are refused.
 */
#include "DecodedMedia.h"

#include "exporter/writers/AVIExportDelegate.h"
#include "exporter/writers/MOVExportDelegate.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using kesp::ui::exporter::AVIExportDelegate;
using kesp::ui::exporter::ExportDelegate;
using kesp::ui::exporter::MOVExportDelegate;

namespace {

// `channels` bytes a pixel in the delegate's order (0: blue, green, red; 2: blue, green, red,
// alpha) and the same picture as red, green, blue for the comparison. Smooth ramps with one
// square on even pixels.
void MakePicture(int width, int height, int frame, int channels, std::vector<std::uint8_t>& pushed,
                 std::vector<std::uint8_t>& rgb)
{
    pushed.assign(std::size_t(width) * height * channels, 0);
    rgb.assign(std::size_t(width) * height * 3, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Needs at least two columns and two rows because of the `- 1`, which lets the ramps
            // reach exactly 255 at the last column and row. Blue stays within 28 to 228.
            int r = x * 255 / (width - 1);
            int g = y * 255 / (height - 1);
            int b = int(128 + 100 * std::sin((x + 4.0 * frame) / 20.0));
            // The 50 x 50 square moves 4 pixels a frame: columns 40 to 89 in frame 0, 68 to 117 in
            // frame 7, so pictures out of order or repeated differ. Its edges stay on even columns
            // and rows, so formats with one colour per two pixels do not mix it with the ramp.
            if (x >= 40 + 4 * frame && x < 90 + 4 * frame && y >= 60 && y < 110) {
                r = 240;
                g = 40;
                b = 50;
            }
            std::uint8_t* p = &pushed[(std::size_t(y) * width + x) * channels];
            p[0] = std::uint8_t(b);
            p[1] = std::uint8_t(g);
            p[2] = std::uint8_t(r);
            // Opaque, as the decoded pictures are RGB and carry no alpha to compare.
            if (channels == 4)
                p[3] = 255;
            std::uint8_t* q = &rgb[(std::size_t(y) * width + x) * 3];
            q[0] = std::uint8_t(r);
            q[1] = std::uint8_t(g);
            q[2] = std::uint8_t(b);
        }
    }
}

std::vector<std::int16_t> Samples(std::size_t first, std::size_t count)
{
    std::vector<std::int16_t> samples(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        // `first` carries the pattern on from one frame to the next. 37 and 20000 share no factor,
        // so the left value repeats only after 20000 samples, more than the 12800 of a file, and a
        // shifted or doubled block shows up. Values run from -10000 to 9999: the subtraction wraps
        // in size_t, and the cast to 16 bits brings back the negative number. The right channel is
        // the left negated, which reveals swapped channels.
        samples[2 * i] = std::int16_t((first + i) * 37 % 20000 - 10000);
        samples[2 * i + 1] = std::int16_t(-samples[2 * i]);
    }
    return samples;
}

// Holds a factory, not a delegate, because the path comes from the test's temporary folder and
// each file is opened, written and closed in turn.
struct MovieCase {
    const char* name;
    const char* file;
    std::function<std::unique_ptr<ExportDelegate>(const QString& path)> make;
    const char* description;
    const char* videoCodec;
    double minimumPsnr; // 99: equal
    int order;
    int depth;
};

AVIExportDelegate::PCM_AudioSettings Pcm() { return {8}; }

std::vector<MovieCase> Cases()
{
    return {
        {"uncompressed", "raw.avi",
         [](const QString& path) {
             AVIExportDelegate::Uncompressed_VideoSettings v{320, 180, 1, 25.0, 0};
             const auto a = Pcm();
             return std::make_unique<AVIExportDelegate>(ExportDelegate::OutputFile{path, 0}, &v, &a);
         },
         "Uncompressed, 320 x 180 @ 25 fps, RGB", "rawvideo", 99, 0, 1000},
        {"uncompressed with alpha", "rawa.avi",
         [](const QString& path) {
             AVIExportDelegate::Uncompressed_VideoSettings v{320, 180, 1, 25.0, 1};
             const auto a = Pcm();
             return std::make_unique<AVIExportDelegate>(ExportDelegate::OutputFile{path, 0}, &v, &a);
         },
         "Uncompressed, 320 x 180 @ 25 fps, RGBA", "rawvideo", 99, 2, 1000},
        {"DV", "dv.avi",
         [](const QString& path) {
             // No size or rate in pixels and fps is passed here: the expected text has 720 x 480
             // at 29.97, and the test asks the delegate for its size to draw pictures that fit.
             AVIExportDelegate::DV_VideoSettings v{1, 0, 1};
             const auto a = Pcm();
             return std::make_unique<AVIExportDelegate>(ExportDelegate::OutputFile{path, 0}, &v, &a);
         },
         // 4:1:1 keeps one colour per four pixels of a row: the square's colour edges cost it.
         "DV, 720 x 480 @ 29.97 fps, RGB", "dvvideo", 25, 0, 1000},
        {"CineForm in AVI", "cf.avi",
         [](const QString& path) {
             AVIExportDelegate::CFHD_VideoSettings v{320, 180, 1, 23.976, 0, 0, 0, 1000};
             const auto a = Pcm();
             return std::make_unique<AVIExportDelegate>(ExportDelegate::OutputFile{path, 0}, &v, &a);
         },
         "GoPro Cineform, 320 x 180 @ 23.976 fps, RGB", "cfhd", 40, 0, 1000},
        {"CineForm in MOV", "cf.mov",
         [](const QString& path) {
             MOVExportDelegate::CFHD_VideoSettings v{320, 180, 1, 25.0, 0, 0, 0, 1000};
             const auto a = Pcm();
             return std::make_unique<MOVExportDelegate>(ExportDelegate::OutputFile{path, 0}, &v, &a);
         },
         "GoPro Cineform, 320 x 180 @ 25 fps, RGB", "cfhd", 40, 0, 1000},
        {"ProRes HQ", "hq.mov",
         [](const QString& path) {
             // 30000 / 1001 is 29.97003, shown as 29.97 in the description.
             MOVExportDelegate::ProRes_VideoSettings v{320, 180, 1, 0, 30000.0 / 1001.0, false, 0, 1000};
             const auto a = Pcm();
             return std::make_unique<MOVExportDelegate>(ExportDelegate::OutputFile{path, 0}, &v, &a);
         },
         "ProRes 422 HQ, 320 x 180 @ 29.97 fps, RGB", "prores", 40, 0, 1000},
        {"ProRes 4444 with alpha", "4444.mov",
         [](const QString& path) {
             MOVExportDelegate::ProRes_VideoSettings v{320, 180, 1, 4, 25.0, true, 1, 1000};
             const auto a = Pcm();
             return std::make_unique<MOVExportDelegate>(ExportDelegate::OutputFile{path, 0}, &v, &a);
         },
         "ProRes 444, 320 x 180 @ 25 fps, RGBA", "prores", 40, 2, 1000},
    };
}

} // namespace

TEST(MovieWriters, EachContainerWritesWhatDecodesBack)
{
    zdtest::TempFolder folder;
    constexpr int kFrames = 8;
    // 1600 is one thirtieth of a second at 48000 Hz, not tied to the rate of a case: at 25 fps a
    // picture lasts 1920 samples. So the sound ends before the picture there, and must still come
    // back complete.
    constexpr int kSamplesPerFrame = 1600;
    for (const MovieCase& row : Cases()) {
        SCOPED_TRACE(row.name);
        const QString path = folder.Path(row.file);
        std::vector<std::vector<std::uint8_t>> expected;
        std::vector<std::int16_t> allSamples;
        int width = 0;
        int height = 0;
        {
            std::unique_ptr<ExportDelegate> delegate = row.make(path);
            ASSERT_TRUE(delegate->HasVideo());
            ASSERT_TRUE(delegate->HasAudio());
            EXPECT_EQ(delegate->VideoDescription(), row.description);
            EXPECT_EQ(delegate->AudioDescription(), "PCM, 48000Hz, Stereo");
            EXPECT_EQ(int(delegate->ChannelOrder()), row.order);
            EXPECT_EQ(delegate->IsOpaque(), row.order != 2);
            EXPECT_EQ(delegate->RenderBitDepth(), row.depth);
            EXPECT_EQ(int(delegate->PixelDataType()), 10);
            EXPECT_EQ(delegate->ScaleMode(), 1);
            EXPECT_FALSE(delegate->IsLinear());
            EXPECT_EQ(delegate->AudioSampleRate(), 48000);
            width = delegate->Width();
            height = delegate->Height();
            const int channels = row.order == 2 ? 4 : 3;
            for (int frame = 0; frame < kFrames; ++frame) {
                std::vector<std::uint8_t> pushed;
                std::vector<std::uint8_t> rgb;
                MakePicture(width, height, frame, channels, pushed, rgb);
                expected.push_back(rgb);
                const auto samples = Samples(std::size_t(frame) * kSamplesPerFrame, kSamplesPerFrame);
                allSamples.insert(allSamples.end(), samples.begin(), samples.end());
                QString error;
                // The audio length is in bytes: 1600 stereo pairs are 3200 values, 6400 bytes.
                ASSERT_TRUE(delegate->WriteFrame(frame, pushed.data(), std::size_t(width) * channels, samples.data(),
                                                 int(samples.size() * 2), &error))
                    << error.toStdString();
            }
            ASSERT_EQ(delegate->Finish(), 0);
        }
        // If ffprobe fails, `probe` holds its error text, so the checks below fail and print it.
        const QString probe = zdtest::Probe(path);
        EXPECT_TRUE(probe.contains(QStringLiteral("codec_name=%1\n").arg(row.videoCodec))) << probe.toStdString();
        EXPECT_TRUE(probe.contains(QStringLiteral("nb_read_frames=%1").arg(kFrames))) << probe.toStdString();
        EXPECT_TRUE(probe.contains("codec_name=pcm_s16le\nsample_rate=48000\nchannels=2")) << probe.toStdString();
        zdtest::DecodedMedia media;
        ASSERT_TRUE(zdtest::DecodeMedia(path, media));
        EXPECT_EQ(media.width, width);
        EXPECT_EQ(media.height, height);
        // Must stop here on a wrong count, since the loop indexes both lists by frame.
        ASSERT_EQ(media.pictures.size(), std::size_t(kFrames));
        for (int frame = 0; frame < kFrames; ++frame) {
            // Lossless codecs are compared byte for byte; the others by Psnr, which returns 0 for
            // pictures of different sizes and so fails too.
            if (row.minimumPsnr >= 99)
                EXPECT_TRUE(media.pictures[frame] == expected[frame]) << "frame " << frame;
            else
                EXPECT_GE(zdtest::Psnr(media.pictures[frame], expected[frame]), row.minimumPsnr) << "frame " << frame;
        }
        // 16-bit PCM at an unchanged rate is exact, so not one sample may be added, lost or
        // altered.
        EXPECT_EQ(media.samples, allSamples);
    }
}

TEST(MovieWriters, LayoutFollowsAlphaAndDepth)
{
    zdtest::TempFolder folder;
    // Alpha 2 gives the same layout as 0: only 1 adds the fourth channel. The depth alone sets the
    // data type, 1000 to 10, 1001 to 50, 1002 to 60.
    const struct {
        int alpha;
        int bitDepth;
        int order;
        int type;
    } rows[] = {{0, 1000, 0, 10}, {1, 1000, 2, 10}, {0, 1001, 0, 50}, {1, 1002, 2, 60}, {2, 1000, 0, 10}};
    for (const auto& row : rows) {
        MOVExportDelegate::ProRes_VideoSettings v{320, 180, 0, 0, 25.0, row.alpha == 1, row.alpha, row.bitDepth};
        MOVExportDelegate mov({folder.Path("layout.mov"), 0}, &v, nullptr);
        EXPECT_EQ(int(mov.ChannelOrder()), row.order) << row.alpha << " " << row.bitDepth;
        EXPECT_EQ(int(mov.PixelDataType()), row.type) << row.alpha << " " << row.bitDepth;
        EXPECT_EQ(mov.RenderBitDepth(), row.bitDepth);
        EXPECT_FALSE(mov.HasAudio());
        EXPECT_EQ(mov.AudioDescription(), "");
    }
    // DV keeps its raster whatever was asked, and a PAL standard is 720 x 576 at 25.
    AVIExportDelegate::DV_VideoSettings dv{0, 1, 0};
    AVIExportDelegate pal({folder.Path("pal.avi"), 0}, &dv, nullptr);
    EXPECT_EQ(pal.Width(), 720);
    EXPECT_EQ(pal.Height(), 576);
    EXPECT_EQ(pal.VideoDescription(), "DV, 720 x 576 @ 25 fps, RGB");
    EXPECT_EQ(int(pal.ChannelOrder()), 0);
}

TEST(MovieWriters, ProResNamesByCodec)
{
    zdtest::TempFolder folder;
    // Codec 9, beyond the named ones, is described like codec 0. Codec 5 has no "ProRes" in its
    // text.
    const struct {
        int codec;
        const char* text;
    } rows[] = {{0, "ProRes 422 HQ"}, {1, "ProRes 422"}, {2, "ProRes 422 LT"}, {3, "ProRes 422 Proxy"},
                {4, "ProRes 444"},    {5, "4444 XQ"},    {9, "ProRes 422 HQ"}};
    for (const auto& row : rows) {
        MOVExportDelegate::ProRes_VideoSettings v{64, 32, 0, row.codec, 25.0, false, 0, 1000};
        MOVExportDelegate mov({folder.Path("names.mov"), 0}, &v, nullptr);
        EXPECT_EQ(mov.VideoDescription(), QStringLiteral("%1, 64 x 32 @ 25 fps, RGB").arg(row.text));
    }
}

TEST(MovieWriters, RefusedFloatPixelsFailTheFirstFrameWithTheContainersText)
{
    zdtest::TempFolder folder;
    std::vector<std::uint8_t> pixels(320 * 180 * 8);
    QString error;
    MOVExportDelegate::ProRes_VideoSettings v{320, 180, 0, 0, 25.0, false, 0, 1001};
    MOVExportDelegate mov({folder.Path("half.mov"), 0}, &v, nullptr);
    // The constructor accepts depth 1001 and the first frame reports the refusal, unlike the
    // CineForm delegate below, whose constructor throws.
    EXPECT_FALSE(mov.WriteFrame(0, pixels.data(), 320 * 6, nullptr, 0, &error));
    EXPECT_EQ(error, "The encoder does not support the specified pixel data type.");
    AVIExportDelegate::Uncompressed_VideoSettings raw{320, 180, 0, 25.0, 0};
    // CineForm at 32-bit float: the encoder refuses to open for data it cannot take.
    AVIExportDelegate::CFHD_VideoSettings cf{320, 180, 0, 25.0, 0, 0, 0, 1002};
    try {
        AVIExportDelegate avi({folder.Path("float.avi"), 0}, &cf, nullptr);
        ADD_FAILURE() << "constructed";
    } catch (const std::runtime_error& e) {
        // Only the start is compared; the error number that follows is left open.
        EXPECT_TRUE(QString(e.what()).startsWith("Could not initialize the CFHD encoder (Error -")) << e.what();
    }
    (void)raw;
}
