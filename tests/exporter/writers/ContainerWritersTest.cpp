/*
 * Writes small MP4 and WAV files through the export delegates and checks settings, error texts and
 * the finished media. Picture and Tone make the input; a delegate takes it frame by frame through
 * WriteFrame and completes the file in Finish. The result is then probed and decoded, and compared
 * with what was pushed: closely for H.264 and AAC, exactly for PCM. The free-space hook is shared
 * by all delegates, so FreeSpace sets it for one scope and clears it again. A delegate destroyed
 * without Finish must leave no file behind.
 */
#include "DecodedMedia.h"

#include "engines/qvmedia/QvEncoderH264.h"
#include "exporter/writers/MP4ExportDelegate.h"
#include "exporter/writers/WAVExportDelegate.h"

#include "support/TempFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>

using kesp::ui::exporter::ExportDelegate;
using kesp::ui::exporter::MP4ExportDelegate;
using kesp::ui::exporter::WAVExportDelegate;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr int kLevel31 = 8; // "3.1"

MP4ExportDelegate::H264_VideoSettings Video(int width = kWidth, int height = kHeight, double rate = 30.0)
{
    // The base case that other tests alter: a size and rate within level 3.1, and a target bit
    // rate below its maximum. Tests that need a failure change just the field in question, so the
    // error they see comes from that field.
    MP4ExportDelegate::H264_VideoSettings v;
    v.width = width;
    v.height = height;
    v.scaleMode = 2;
    v.profile = 1;
    v.level = kLevel31;
    // With mode 1 the target and the maximum are checked separately, each with its own error text;
    // mode 0 checks the one `bitrate`.
    v.bitrateMode = 1;
    v.bitrate = 4000000;
    v.maxBitrate = 6000000;
    v.frameRate = rate;
    v.fields = 1;
    return v;
}

MP4ExportDelegate::AAC_AudioSettings Audio(int rate = 48000)
{
    MP4ExportDelegate::AAC_AudioSettings a;
    a.sampleRate = rate;
    a.bitrate = 192000;
    return a;
}

// A picture of three bytes a pixel in the order the delegate asks for (0: blue, green, red):
// smooth ramps and a moving square, so that a lossy coder meets edges and gradients. The square
// stays on even pixels: 4:2:0 keeps one colour per 2 x 2 pixels, and a colour edge inside such a
// block would measure the format, not the coder.
std::vector<std::uint8_t> Picture(int frame, bool bgr)
{
    std::vector<std::uint8_t> bytes(std::size_t(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Dividing by the last index makes the ramp reach both ends: x = 0 gives 0 and x = 319
            // gives 319 * 255 / 319 = 255.
            int r = x * 255 / (kWidth - 1);
            int g = y * 255 / (kHeight - 1);
            // The wave stays between 28 and 228, so it needs no clamping before the cast to a
            // byte.
            int b = int(128 + 100 * std::sin((x + 4.0 * frame) / 20.0));
            // The square is 50 pixels wide and moves 4 to the right per frame. At frame 29, the
            // last one used, it covers 156 to 205, still inside the 320 columns.
            if (x >= 40 + 4 * frame && x < 90 + 4 * frame && y >= 60 && y < 110) {
                r = 250;
                g = 30;
                b = 40;
            }
            std::uint8_t* p = &bytes[(std::size_t(y) * kWidth + x) * 3];
            // Only the first and third byte trade places, so the two orders of one frame hold the
            // same colours. A test can push one and compare the decoded picture with the other.
            p[0] = std::uint8_t(bgr ? b : r);
            p[1] = std::uint8_t(g);
            p[2] = std::uint8_t(bgr ? r : b);
        }
    }
    return bytes;
}

// `count` stereo sample frames of a 1 kHz tone from sample `first` on: left at half, right at a
// quarter of full scale.
std::vector<std::int16_t> Tone(int rate, std::size_t first, std::size_t count)
{
    std::vector<std::int16_t> samples(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        // Counting from `first` keeps the phase running across calls. At 48000 Hz a 1600-sample
        // frame holds 33 1/3 periods, so starting each frame at zero would put a jump at every
        // frame border and spoil the tone measurement.
        const double v = std::sin(2.0 * M_PI * 1000.0 * double(first + i) / rate);
        // 16384 of 32768 is half scale and 8192 a quarter. The differing levels let a test notice
        // swapped channels.
        samples[2 * i] = std::int16_t(std::lround(16384 * v));
        samples[2 * i + 1] = std::int16_t(std::lround(8192 * v));
    }
    return samples;
}

// Makes the delegates see a fixed amount of free space while it lives. The hook is static, so it
// reaches writers created before it as well. Use one at a time: the destructor clears the hook and
// does not bring back an earlier one.
struct FreeSpace {
    explicit FreeSpace(qint64 bytes)
    {
        ExportDelegate::SetFreeSpaceHook([bytes](const QString&) { return bytes; });
    }
    ~FreeSpace() { ExportDelegate::SetFreeSpaceHook({}); }
};

std::string ThrownText(const std::function<void()>& make)
{
    // Catches std::runtime_error alone; an exception of another type passes through and fails the
    // calling test. The text for "nothing thrown" lets success be compared like any error message.
    try {
        make();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(nothing thrown)";
}

} // namespace

TEST(ContainerWriters, OperationsPerContainer)
{
    // Declared before the writers and therefore destroyed after them, when they have let go of
    // their files.
    zdtest::TempFolder folder;
    const auto video = Video(1920, 1080, 30000.0 / 1001.0);
    auto videoHd = video;
    // Full HD is beyond level 3.1, as the bounds test below shows, so the constructor would throw
    // without the higher level.
    videoHd.level = 11; // "4.1"
    const auto audio = Audio(44100);
    MP4ExportDelegate both({folder.Path("both.mp4"), 0}, &videoHd, &audio);
    // A null settings pointer means that the file gets no stream of that kind; the Has queries and
    // the empty descriptions below follow from it.
    MP4ExportDelegate videoOnly({folder.Path("video.mp4"), 0}, &videoHd, nullptr);
    MP4ExportDelegate audioOnly({folder.Path("audio.mp4"), 0}, nullptr, &audio);
    // The 7 is a rate code, not a rate; it stands for 44100 Hz, as the PcmRateCodes table shows.
    WAVExportDelegate wav({folder.Path("sound.wav"), 0}, 7);

    EXPECT_TRUE(both.HasVideo());
    EXPECT_TRUE(both.HasAudio());
    EXPECT_EQ(both.Width(), 1920);
    EXPECT_EQ(both.Height(), 1080);
    EXPECT_EQ(both.ScaleMode(), 2);
    EXPECT_EQ(both.RenderBitDepth(), 1000);
    EXPECT_EQ(both.ChannelOrder(), 0);
    EXPECT_EQ(both.PixelDataType(), 10);
    EXPECT_TRUE(both.IsOpaque());
    EXPECT_FALSE(both.IsLinear());
    EXPECT_EQ(both.AudioSampleRate(), 44100);
    // The rate is 30000 / 1001 = 29.97002..., which becomes 29.97 in the text.
    EXPECT_EQ(both.VideoDescription(), "H.264, 1920 x 1080 @ 29.97 fps, RGB");
    EXPECT_EQ(both.AudioDescription(), "AAC, 44100Hz, Stereo");
    EXPECT_FALSE(both.SupportsConcurrentWrites());

    EXPECT_FALSE(videoOnly.HasAudio());
    EXPECT_EQ(videoOnly.AudioDescription(), "");
    EXPECT_FALSE(audioOnly.HasVideo());
    EXPECT_EQ(audioOnly.VideoDescription(), "");
    EXPECT_EQ(audioOnly.AudioDescription(), "AAC, 44100Hz, Stereo");

    EXPECT_FALSE(wav.HasVideo());
    EXPECT_TRUE(wav.HasAudio());
    EXPECT_EQ(wav.AudioSampleRate(), 44100);
    EXPECT_EQ(wav.VideoDescription(), "");
    EXPECT_EQ(wav.AudioDescription(), "PCM, 44100Hz, Stereo");
    EXPECT_FALSE(wav.SupportsConcurrentWrites());
    // A sound-only writer throws on the picture queries instead of returning a made-up value, so
    // callers have to ask HasVideo first.
    const std::function<void()> videoQueries[] = {[&] { wav.Width(); },        [&] { wav.Height(); },
                                                  [&] { wav.ScaleMode(); },    [&] { wav.RenderBitDepth(); },
                                                  [&] { wav.ChannelOrder(); }, [&] { wav.PixelDataType(); },
                                                  [&] { wav.IsOpaque(); },     [&] { wav.IsLinear(); }};
    for (const auto& query : videoQueries)
        EXPECT_EQ(ThrownText(query), "Not implemented");

    // Nothing was written: finishing stops nothing and succeeds.
    for (ExportDelegate* delegate : std::initializer_list<ExportDelegate*>{&both, &videoOnly, &audioOnly, &wav})
        EXPECT_EQ(delegate->Finish(), 0);
}

TEST(ContainerWriters, FrameRatesPrintWithSixDigits)
{
    // Six significant digits without trailing zeros: 29.97002997 rounds to 29.9700 and prints as
    // 29.97, while 25.0 prints as 25.
    const struct {
        double rate;
        const char* text;
    } rows[] = {{25.0, "25"}, {23.976, "23.976"}, {30000.0 / 1001.0, "29.97"}, {59.94, "59.94"}, {100.0, "100"}};
    for (const auto& row : rows)
        EXPECT_EQ(ExportDelegate::FrameRateText(row.rate), row.text) << row.rate;
    // A type without a name, such as 40 here, gives an empty string and no exception.
    const struct {
        int type;
        const char* name;
    } names[] = {{10, "uint8_t"},
                 {20, "uint16_t (little endian)"},
                 {21, "uint16_t (big endian)"},
                 {30, "uint32_t (little endian)"},
                 {50, "16-bit float"},
                 {60, "32-bit float"},
                 {40, ""}};
    for (const auto& row : names)
        EXPECT_EQ(ExportDelegate::PixelDataTypeName(row.type), row.name) << row.type;
}

TEST(ContainerWriters, H264SettingsAtTheirBounds)
{
    zdtest::TempFolder folder;
    int minimum = -1;
    int maximum = -1;
    // The limits come from the encoder, so the rows below test one step inside and outside of
    // whatever it reports for this level. The two asserts rule out an empty range, where the rows
    // would prove nothing.
    tso::media::QvEncoderH264::BitrateRange(1, kLevel31, &minimum, &maximum);
    ASSERT_GT(minimum, 0);
    ASSERT_GT(maximum, minimum);
    const QString range = QStringLiteral("[%1..%2]").arg(minimum).arg(maximum);
    // The rows for a constant rate start from this copy, the others from the plain Video() with
    // its target and maximum.
    auto constant = Video();
    constant.bitrateMode = 0;
    // Level 3.1 allows 3600 macroblocks of 16 x 16 per picture and 108,000 per second. 1920 x 1080
    // needs 120 * 68 = 8160, too many at any rate. 1280 x 720 has 80 * 45 = 3600 and just fits,
    // but at 59.94 pictures a second it comes to about 215,800 per second.
    const struct {
        const char* what;
        std::function<void(MP4ExportDelegate::H264_VideoSettings&)> change;
        QString text; // empty: construction succeeds
    } rows[] = {
        {"constant at the minimum", [&](auto& v) { v = constant, v.bitrate = minimum; }, {}},
        {"constant at the maximum", [&](auto& v) { v = constant, v.bitrate = maximum; }, {}},
        {"constant below", [&](auto& v) { v = constant, v.bitrate = minimum - 1; },
         QStringLiteral("The H264 bit rate '%1' is invalid %2.").arg(minimum - 1).arg(range)},
        {"constant above", [&](auto& v) { v = constant, v.bitrate = maximum + 1; },
         QStringLiteral("The H264 bit rate '%1' is invalid %2.").arg(maximum + 1).arg(range)},
        {"target below", [&](auto& v) { v.bitrate = minimum - 1; },
         QStringLiteral("The H264 target bit rate '%1' is invalid %2.").arg(minimum - 1).arg(range)},
        {"maximum above", [&](auto& v) { v.maxBitrate = maximum + 1; },
         QStringLiteral("The H264 maximum bit rate '%1' is invalid %2").arg(maximum + 1).arg(range)},
        {"maximum at the bound", [&](auto& v) { v.maxBitrate = maximum; }, {}},
        {"too large for the level", [&](auto& v) { v.width = 1920, v.height = 1080; },
         QStringLiteral("The width (1920), height (1080) and/or framerate (30) are invalid for this level.")},
        {"too fast for the level", [&](auto& v) { v.width = 1280, v.height = 720, v.frameRate = 59.94; },
         QStringLiteral("The width (1280), height (720) and/or framerate (59.94) are invalid for this level.")},
    };
    for (const auto& row : rows) {
        auto v = Video();
        row.change(v);
        // The settings are checked in the constructor, so no frame is needed. The temporary
        // delegate is gone at the end of the statement, which lets every row use the same path.
        const std::string text = ThrownText([&] { MP4ExportDelegate({folder.Path("bounds.mp4"), 0}, &v, nullptr); });
        EXPECT_EQ(text, row.text.isEmpty() ? "(nothing thrown)" : row.text.toStdString()) << row.what;
    }
    // A folder that does not exist: the writer's own failure with FFmpeg's code.
    const auto v = Video();
    // rfind with position 0 matches at the start only, so a result of 0 means "begins with". The
    // number after the minus sign is left out of the comparison.
    EXPECT_EQ(ThrownText([&] {
                  MP4ExportDelegate({folder.Path("none/x.mp4"), 0}, &v, nullptr);
              }).rfind("Could not initialize the MP4 writer (Error -", 0),
              0u);
}

TEST(ContainerWriters, PcmRateCodes)
{
    zdtest::TempFolder folder;
    // Several codes share 48000 Hz, and 99 yields it too instead of failing. The description must
    // state the resulting rate, not the code.
    const struct {
        int code;
        int rate;
    } rows[] = {{0, 8000},  {1, 48000}, {2, 12000}, {3, 16000},  {4, 48000},  {5, 24000},
                {6, 32000}, {7, 44100}, {8, 48000}, {10, 88200}, {11, 96000}, {99, 48000}};
    for (const auto& row : rows) {
        WAVExportDelegate wav({folder.Path(QStringLiteral("r%1.wav").arg(row.code)), 0}, row.code);
        EXPECT_EQ(wav.AudioSampleRate(), row.rate) << row.code;
        EXPECT_EQ(wav.AudioDescription(), QStringLiteral("PCM, %1Hz, Stereo").arg(row.rate)) << row.code;
    }
}

TEST(ContainerWriters, FreeSpaceFloorOnEveryFrame)
{
    zdtest::TempFolder folder;
    const auto samples = Tone(48000, 0, 1600);
    // Code 8 is 48000 Hz, matching the tone above.
    WAVExportDelegate wav({folder.Path("space.wav"), 0}, 8);
    // The text names the root of the volume, not the output file or its folder.
    const QString expected = QStringLiteral("The volume '%1' has less than 100 MBs available.\nPlease free some space "
                                            "and try again.")
                                 .arg(QStorageInfo(folder.Path()).rootPath());
    {
        // 99.5 MB is 104,333,312 bytes, just under the floor of 100 * 1,048,576 = 104,857,600. The
        // loop shows that each frame is checked again, not just the first.
        FreeSpace low(qint64(99.5 * 1048576));
        for (int frame = 0; frame < 3; ++frame) {
            QString error;
            // The size is passed in bytes: 1600 sample frames * 2 channels * 2 bytes = 6400.
            EXPECT_FALSE(wav.WriteFrame(frame, nullptr, 0, samples.data(), int(samples.size() * 2), &error));
            EXPECT_EQ(error, expected);
        }
    }
    {
        // Exactly 100 MB is enough, so the floor itself is allowed. Frame 0 is accepted now, which
        // shows that the earlier refusals did not spoil the writer.
        FreeSpace enough(qint64(100) * 1048576);
        QString error;
        EXPECT_TRUE(wav.WriteFrame(0, nullptr, 0, samples.data(), int(samples.size() * 2), &error))
            << error.toStdString();
    }
    EXPECT_EQ(wav.Finish(), 0);
}

namespace {

// An MP4 writer whose renderer would deliver 16-bit floats until told otherwise.
class HalfFloatMP4 : public MP4ExportDelegate {
public:
    using MP4ExportDelegate::MP4ExportDelegate;
    // Can be switched between two WriteFrame calls, which lets the test change the reported type
    // while a file is being written.
    bool halfFloat = true;
    tso::media::QvChannelDataType PixelDataType() const override
    {
        return halfFloat ? tso::media::QvChannelDataType_Float16 : tso::media::QvChannelDataType_UInt8;
    }
};

} // namespace

TEST(ContainerWriters, RefusedPixelTypeFailsOnlyBeforeTheFirstFrame)
{
    zdtest::TempFolder folder;
    const auto v = Video();
    HalfFloatMP4 mp4({folder.Path("half.mp4"), 0}, &v, nullptr);
    const auto picture = Picture(0, true);
    QString error;
    // The refusal comes before anything is encoded, so the same writer can still take frame 0 once
    // the type fits. The stride is kWidth * 3 because Picture puts no padding between rows.
    EXPECT_FALSE(mp4.WriteFrame(0, picture.data(), kWidth * 3, nullptr, 0, &error));
    EXPECT_EQ(error, "The MP4 encoder does not support the specified pixel data type (16-bit float).");
    mp4.halfFloat = false;
    EXPECT_TRUE(mp4.WriteFrame(0, picture.data(), kWidth * 3, nullptr, 0, &error)) << error.toStdString();
    // Once a frame was accepted the type is not asked again: the encoder itself refuses.
    mp4.halfFloat = true;
    EXPECT_FALSE(mp4.WriteFrame(1, picture.data(), kWidth * 3, nullptr, 0, &error));
    EXPECT_TRUE(error.startsWith("Could not encode frame 1 (Error -")) << error.toStdString();
    // A frame that failed to encode does not stop the file from being finished with the frame
    // already accepted.
    EXPECT_EQ(mp4.Finish(), 0);
}

TEST(ContainerWriters, Mp4HoldsH264AndAacThatDecodeToWhatWasPushed)
{
    zdtest::TempFolder folder;
    const QString path = folder.Path("movie.mp4");
    const auto v = Video();
    const auto a = Audio();
    constexpr int kFrames = 30;
    constexpr int kSamplesPerFrame = 1600; // 48000 Hz at 30 frames a second
    std::vector<std::vector<std::uint8_t>> pushed;
    {
        MP4ExportDelegate mp4({path, 0}, &v, &a);
        for (int frame = 0; frame < kFrames; ++frame) {
            // The decoded pictures are compared in red, green, blue order, so that order is kept
            // here while the writer gets the same frame as blue, green, red.
            pushed.push_back(Picture(frame, false));
            const auto bgr = Picture(frame, true);
            // Frame n starts at sample n * 1600, which joins the pieces into one unbroken tone.
            const auto samples = Tone(48000, std::size_t(frame) * kSamplesPerFrame, kSamplesPerFrame);
            QString error;
            ASSERT_TRUE(mp4.WriteFrame(frame, bgr.data(), kWidth * 3, samples.data(), int(samples.size() * 2), &error))
                << error.toStdString();
        }
        // The file has its final name only after Finish, so probing and decoding have to come
        // later.
        ASSERT_EQ(mp4.Finish(), 0);
    }
    const QString probe = zdtest::Probe(path);
    // Below high definition the pictures are BT.601 (525 lines at 180 rows), tagged so.
    EXPECT_TRUE(probe.contains("codec_name=h264\npix_fmt=yuv420p\ncolor_space=smpte170m\ncolor_transfer=smpte170m\n"
                               "color_primaries=smpte170m"))
        << probe.toStdString();
    // ffprobe-style counting of the frames in the file would show one that was dropped or doubled.
    EXPECT_TRUE(probe.contains(QStringLiteral("nb_read_frames=%1").arg(kFrames))) << probe.toStdString();
    EXPECT_TRUE(probe.contains("codec_name=aac")) << probe.toStdString();

    zdtest::DecodedMedia media;
    ASSERT_TRUE(zdtest::DecodeMedia(path, media));
    ASSERT_EQ(media.pictures.size(), std::size_t(kFrames));
    for (int frame = 0; frame < kFrames; ++frame)
        EXPECT_GE(zdtest::Psnr(media.pictures[frame], pushed[frame]), 38.0) << "frame " << frame;

    EXPECT_EQ(media.sampleRate, 48000);
    EXPECT_EQ(media.channels, 2);
    const long total = kFrames * kSamplesPerFrame;
    // 30 * 1600 = 48000 sample frames went in. AAC codes blocks of 1024, so the decoded length may
    // differ by up to one block.
    EXPECT_LE(std::labs(long(media.samples.size() / 2) - total), 1024L) << media.samples.size() / 2;
    double amplitude = 0;
    // Away from the ends, where the coder's start-up and padding lie; 1 kHz has whole periods
    // every 48 samples.
    EXPECT_GE(zdtest::ToneSnr(media.samples, 0, 48000, 1000.0, 4800, 4800 + 48 * 600, &amplitude), 30.0);
    // Half scale on the left and a quarter on the right, each within a tenth of its value. ToneSnr
    // writes the measured level through the pointer, so each check belongs to the call just before
    // it.
    EXPECT_NEAR(amplitude, 0.5, 0.05);
    EXPECT_GE(zdtest::ToneSnr(media.samples, 1, 48000, 1000.0, 4800, 4800 + 48 * 600, &amplitude), 30.0);
    EXPECT_NEAR(amplitude, 0.25, 0.025);
}

TEST(ContainerWriters, WavHoldsTheSamplesExactly)
{
    zdtest::TempFolder folder;
    const QString path = folder.Path("sound.wav");
    const int frames = 10;
    const int perFrame = 1470; // 44100 Hz at 30 frames a second
    // Collects what is pushed, 10 * 1470 * 2 = 29,400 values, as the reference for the decoded
    // file.
    std::vector<std::int16_t> all;
    {
        WAVExportDelegate wav({path, 0}, 7);
        for (int frame = 0; frame < frames; ++frame) {
            const auto samples = Tone(44100, std::size_t(frame) * perFrame, perFrame);
            all.insert(all.end(), samples.begin(), samples.end());
            QString error;
            ASSERT_TRUE(wav.WriteFrame(frame, nullptr, 0, samples.data(), int(samples.size() * 2), &error));
        }
        ASSERT_EQ(wav.Finish(), 0);
    }
    const QString probe = zdtest::Probe(path);
    EXPECT_TRUE(probe.contains("codec_name=pcm_s16le\nsample_rate=44100\nchannels=2")) << probe.toStdString();
    zdtest::DecodedMedia media;
    ASSERT_TRUE(zdtest::DecodeMedia(path, media));
    // PCM loses nothing, so the samples must agree in value, order and number; a rounding step or
    // padding at the end would fail here.
    EXPECT_EQ(media.samples, all);
}

TEST(ContainerWriters, AMovieTakesItsNameOnlyWhenFinishedAndAnUnfinishedOneLeavesNothing)
{
    zdtest::TempFolder folder;
    const auto v = Video();
    const auto picture = Picture(0, true);
    // A fatal assertion inside a lambda leaves the lambda only. Callers therefore wrap it in
    // ASSERT_NO_FATAL_FAILURE, which ends the test as well.
    const auto writeFrames = [&](MP4ExportDelegate& mp4, int count) {
        for (int frame = 0; frame < count; ++frame) {
            QString error;
            ASSERT_TRUE(mp4.WriteFrame(frame, picture.data(), kWidth * 3, nullptr, 0, &error)) << error.toStdString();
        }
    };
    const QString path = folder.Path("movie.mp4");
    const QString working = ExportDelegate::WorkingPath(path);
    EXPECT_EQ(working, path + ".part");

    // Finished: the file is written beside its name and takes it at the end, replacing an older file.
    {
        // The inner scope closes the file, so its 17 bytes are on disk before the writer starts
        // and their size is read.
        QFile older(path);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("an earlier export");
    }
    {
        MP4ExportDelegate mp4({path, 0}, &v, nullptr);
        ASSERT_NO_FATAL_FAILURE(writeFrames(mp4, 5));
        EXPECT_TRUE(QFileInfo(working).isFile());
        EXPECT_EQ(QFileInfo(path).size(), qint64(17)); // the earlier export, untouched so far
        EXPECT_EQ(mp4.Finish(), 0);
        // The working file has been moved to the final name, not copied, so nothing remains beside
        // it.
        EXPECT_FALSE(QFileInfo::exists(working));
    }
    zdtest::DecodedMedia written;
    ASSERT_TRUE(zdtest::DecodeMedia(path, written));
    EXPECT_EQ(written.pictures.size(), std::size_t(5));

    // A full volume, and a writer dropped before the end (a cancel, a failed frame): nothing
    // stays under either name, and the earlier export stays as it was.
    const QString failed = folder.Path("failed.mp4");
    {
        MP4ExportDelegate mp4({failed, 0}, &v, nullptr);
        ASSERT_NO_FATAL_FAILURE(writeFrames(mp4, 3));
        // Set after three good frames, so a partly written working file exists when the volume
        // runs full. At the end of the scope the hook is cleared first, then the writer is
        // destroyed without Finish.
        FreeSpace low(qint64(10) * 1048576);
        QString error;
        EXPECT_FALSE(mp4.WriteFrame(3, picture.data(), kWidth * 3, nullptr, 0, &error));
        EXPECT_TRUE(error.contains("has less than 100 MBs available.")) << error.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(failed));
    EXPECT_FALSE(QFileInfo::exists(ExportDelegate::WorkingPath(failed)));
    {
        MP4ExportDelegate mp4({path, 0}, &v, nullptr);
        // Two frames are written and Finish is left out, so the destructor has to remove the
        // working file and leave the finished movie under `path` alone.
        ASSERT_NO_FATAL_FAILURE(writeFrames(mp4, 2));
    }
    EXPECT_FALSE(QFileInfo::exists(working));
    zdtest::DecodedMedia kept;
    ASSERT_TRUE(zdtest::DecodeMedia(path, kept));
    // Five pictures are those of the first export; two would mean that the dropped writer had
    // replaced it.
    EXPECT_EQ(kept.pictures.size(), std::size_t(5));
}
