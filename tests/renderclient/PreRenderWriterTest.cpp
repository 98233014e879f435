/*
 * Drives the two writers behind a pre-render, checking their files, paths, errors and limits. The
 * writers are called directly, with no client process: a test builds settings or a project and
 * shot, feeds synthetic frames to WriteFrame, then calls Finish, whose zero result means success.
 * Round-trip tests let the writer go out of scope before they open the file through the media
 * reader and compare pixels with values computed again from the same formula. Input is BGRA while
 * the reader returns RGBA, so the comparisons swap blue and red. The remaining tests cover the
 * disk space limit, the composition made around a media asset and a refused audio preset.
 */
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/MediaAssetReader.h"
#include "engines/ledra/project/Project.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "renderclient/PVXExportDelegate.h"
#include "renderclient/PreRenderExportDelegate.h"

#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QtCore/qfloat16.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace kesp::ui::exporter;
using namespace kesp::ledra;

namespace {

// Strides, buffer sizes and expected dimensions derive from these two: an 8-bit row is 48 * 4 =
// 192 bytes and a frame 192 * 20 = 3840 bytes.
constexpr int kWidth = 48;
constexpr int kHeight = 20;

/// A BGRA picture whose every byte depends on the frame, the place and the channel.
std::vector<std::uint8_t> Picture(int frame)
{
    // Rows are packed without padding, which is why callers pass kWidth * 4 as the row stride.
    std::vector<std::uint8_t> bgra(std::size_t(kWidth) * kHeight * 4);
    // The sum wraps modulo 256 in the cast: x 47, y 19, c 3, frame 2 gives 235 + 209 + 180 + 34 =
    // 658, stored as 146. Within one pixel the four channels stay distinct, so a swapped channel
    // shows up as a difference.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 4; ++c)
                bgra[(std::size_t(y) * kWidth + x) * 4 + c] = std::uint8_t(x * 5 + y * 11 + c * 60 + frame * 17);
    return bgra;
}

// The frame rate of 25 is what the audio blocks below rely on: 48000 / 25 = 1920 sample frames go
// with each picture.
std::shared_ptr<Project> ProjectAt(BPC depth)
{
    AudioVideoSettings settings;
    settings.SetWidth(kWidth);
    settings.SetHeight(kHeight);
    settings.SetFrameRate(25.0);
    auto project = Project::Create(settings);
    project->Settings().SetColorBitDepth(depth);
    return project;
}

/// A shot of the project's sequence settings, the size of the test's pictures.
std::shared_ptr<CompositionAsset> ShotOf(Project& project)
{
    // Starts from the sequence's settings, so rate and audio follow the project; the size is then
    // set again explicitly because the writers are fed pictures of exactly kWidth x kHeight.
    auto shot = CompositionAsset::Create(L"Shot", project.Sequence()->Settings());
    shot->Settings().SetWidth(kWidth);
    shot->Settings().SetHeight(kHeight);
    return shot;
}

// Sets the length without writing data, so gigabyte sizes cost next to nothing where the file
// system supports sparse files. WriteOnly truncates first, so the file can be reused for a smaller
// size. The ASSERT macros need a void function and leave only this helper, not the calling test.
void MakeSparseFile(const QString& path, qint64 bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(bytes));
}

} // namespace

TEST(PVXExportDelegate, DataTypesByColourDepth)
{
    zdtest::TempFolder folder;
    struct Case {
        int bitDepth;
        int dataType;
    };
    // A fresh writer and file for each depth; the depth is streamed into the first check so a
    // failure names its case.
    for (const Case c : {Case{1000, 10}, Case{1001, 50}, Case{1002, 60}}) {
        PVXExportDelegate::VideoSettings settings;
        settings.width = kWidth;
        settings.height = kHeight;
        settings.bitDepth = c.bitDepth;
        PVXExportDelegate writer({folder.Path(QString("v%1.pvx").arg(c.bitDepth)), 0}, settings);
        EXPECT_EQ(int(writer.PixelDataType()), c.dataType) << c.bitDepth;
        EXPECT_EQ(writer.RenderBitDepth(), c.bitDepth);
        EXPECT_TRUE(writer.HasVideo());
        EXPECT_FALSE(writer.HasAudio());
        EXPECT_EQ(writer.Finish(), 0); // no frame: nothing to stop
    }
}

TEST(PVXExportDelegate, EightBitFramesReadBackEqualThroughTheMediaReader)
{
    zdtest::TempFolder folder;
    const QString path = folder.Path("video.pvx");
    PVXExportDelegate::VideoSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    {
        // The scope ends the writer's life before the file is opened for reading below.
        PVXExportDelegate writer({path, 0}, settings);
        QString error;
        for (int frame = 0; frame < 3; ++frame) {
            const auto picture = Picture(frame);
            // The null pointer and zero size stand for no audio, matching a writer whose HasAudio
            // is false.
            ASSERT_TRUE(writer.WriteFrame(frame, picture.data(), kWidth * 4, nullptr, 0, &error))
                << error.toStdString();
        }
        ASSERT_EQ(writer.Finish(), 0);
    }
    auto media = MediaAsset::Create(path.toStdWString());
    media->Open(std::make_shared<tso::media::QvMediaBackend>());
    ASSERT_FALSE(media->IsOffline());
    EXPECT_EQ(media->Width(), kWidth);
    EXPECT_EQ(media->Height(), kHeight);
    // Must stop the test here, since the loop dereferences the reader.
    ASSERT_TRUE(media->GetReader());
    for (int frame = 0; frame < 3; ++frame) {
        VideoFramePixels pixels;
        ASSERT_TRUE(media->GetReader()->ReadVideoFrame(frame, pixels)) << frame;
        ASSERT_EQ(pixels.rgba.size(), std::size_t(kWidth) * kHeight * 4);
        const auto bgra = Picture(frame);
        // Mismatches are counted and checked once per frame, so a wrong frame gives one failure
        // instead of thousands.
        int differing = 0;
        for (std::size_t i = 0; i < bgra.size(); i += 4) {
            // Reorders BGRA into RGBA. The first pixel of frame 0 is stored as 0, 60, 120, 180 and
            // must read back as 120, 60, 0, 180.
            const std::uint8_t expected[4] = {bgra[i + 2], bgra[i + 1], bgra[i], bgra[i + 3]};
            for (int c = 0; c < 4; ++c)
                differing += pixels.rgba[i + c] != expected[c];
        }
        EXPECT_EQ(differing, 0) << frame;
    }
}

// Checks acceptance only: WriteFrame and Finish succeed for both float layouts. The values
// themselves are compared in the pre-render test further down.
TEST(PVXExportDelegate, HalfAndFullFloatPicturesAreTaken)
{
    zdtest::TempFolder folder;
    PVXExportDelegate::VideoSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.bitDepth = 1002;
    PVXExportDelegate writer({folder.Path("float.pvx"), 0}, settings);
    std::vector<float> pixels(std::size_t(kWidth) * kHeight * 4, 0.5f);
    QString error;
    // Four 4-byte floats make 16 bytes per pixel, a stride of 768; the half writer below takes 8
    // bytes per pixel, a stride of 384.
    EXPECT_TRUE(writer.WriteFrame(0, pixels.data(), kWidth * 16, nullptr, 0, &error)) << error.toStdString();
    EXPECT_EQ(writer.Finish(), 0);

    settings.bitDepth = 1001;
    PVXExportDelegate half({folder.Path("half.pvx"), 0}, settings);
    // 0x3800 has exponent field 14 and a zero mantissa, and 14 less the bias of 15 gives 2 to the
    // power -1.
    std::vector<std::uint16_t> halves(std::size_t(kWidth) * kHeight * 4, 0x3800); // 0.5
    EXPECT_TRUE(half.WriteFrame(0, halves.data(), kWidth * 8, nullptr, 0, &error)) << error.toStdString();
    EXPECT_EQ(half.Finish(), 0);
}

TEST(PreRenderExportDelegate, WritesBothFilesAndRenamesThemInItsFolder)
{
    zdtest::TempFolder root;
    // The folder's own path contains "temp-" as well. A rename that replaced that text throughout
    // the path, not just in the file name, would miss this folder and fail the checks at the end.
    const QString folder = root.Path("temp-projects/shot1");
    ASSERT_TRUE(QDir().mkpath(folder));
    auto project = ProjectAt(BPC_8BitInteger);
    auto shot = ShotOf(*project);
    PreRenderExportDelegate writer(project, shot, folder, 0);
    EXPECT_TRUE(writer.HasVideo());
    EXPECT_TRUE(writer.HasAudio()); // a shot without sound still gets its audio file
    EXPECT_EQ(writer.VideoPath(), folder + "/temp-video.pvx");
    EXPECT_EQ(writer.AudioPath(), folder + "/temp-audio.mp4");
    const auto picture = Picture(0);
    // 1920 sample frames of two channels are 3840 values; WriteFrame takes the size in bytes,
    // hence size() * 2 = 7680.
    std::vector<std::int16_t> silence(std::size_t(48000 / 25) * 2, 0);
    QString error;
    for (int frame = 0; frame < 2; ++frame)
        ASSERT_TRUE(
            writer.WriteFrame(frame, picture.data(), kWidth * 4, silence.data(), int(silence.size() * 2), &error))
            << error.toStdString();
    // The files carry their temp names until Finish renames them, so the existence checks must
    // follow it.
    EXPECT_EQ(writer.Finish(), 0);
    EXPECT_TRUE(QFile::exists(folder + "/video.pvx"));
    EXPECT_TRUE(QFile::exists(folder + "/audio.mp4"));
    EXPECT_FALSE(QFile::exists(folder + "/temp-video.pvx"));
    EXPECT_FALSE(QFile::exists(root.Path("video.pvx")));
}

// A float project's pre-render (half or 32-bit floats, BGRA) reads back through the editor's
// media reader at the shot's size as the engine's bytes: each channel's share of full scale,
// brighter than full scale kept at full scale.
TEST(PreRenderExportDelegate, AFloatProjectsFramesReadBackAtTheirValuesThroughTheMediaReader)
{
    for (const BPC depth : {BPC_16BitFloat, BPC_32BitFloat}) {
        SCOPED_TRACE(int(depth));
        zdtest::TempFolder root;
        const QString folder = root.Path("shot");
        ASSERT_TRUE(QDir().mkpath(folder));
        auto project = ProjectAt(depth);
        auto shot = ShotOf(*project);
        // Channel c (blue, green, red, alpha) of pixel i of frame n, and the byte it is to read as.
        const auto value = [](int n, std::size_t i, int c) {
            // Every value is a multiple of 1/32 up to 40/32, which a half float holds exactly, so
            // both depths share the same expected bytes. Frame 1, pixel 5, channel 2 gives (35 + 6
            // + 5) % 41 = 5, or 0.15625.
            return float((i * 7 + std::size_t(c) * 3 + std::size_t(n) * 5) % 41) / 32.0f; // 0 to 1.25
        };
        // Adding 0.5 before truncation rounds to nearest, which works because no value is
        // negative: 0.15625 * 255 = 39.84 becomes 40, and 33/32 becomes 255.
        const auto byteOf = [](float v) { return v >= 1.0f ? 255 : int(v * 255.0f + 0.5f); };
        const std::size_t count = std::size_t(kWidth) * kHeight;
        {
            PreRenderExportDelegate writer(project, shot, folder, 0);
            ASSERT_EQ(writer.PixelDataType(),
                      depth == BPC_16BitFloat ? tso::media::QvChannelDataType_Float16
                                              : tso::media::QvChannelDataType_Float32);
            std::vector<std::int16_t> silence(std::size_t(48000 / 25) * 2, 0);
            QString error;
            for (int frame = 0; frame < 3; ++frame) {
                std::vector<qfloat16> halves(count * 4);
                std::vector<float> floats(count * 4);
                for (std::size_t i = 0; i < count; ++i)
                    for (int c = 0; c < 4; ++c) {
                        halves[i * 4 + std::size_t(c)] = qfloat16(value(frame, i, c));
                        floats[i * 4 + std::size_t(c)] = value(frame, i, c);
                    }
                const bool half = depth == BPC_16BitFloat;
                // The cast gives both arms of the conditional the common type const void*. The
                // stride must change with the chosen buffer: 8 bytes per pixel for halves, 16 for
                // floats.
                ASSERT_TRUE(writer.WriteFrame(frame, half ? static_cast<const void*>(halves.data()) : floats.data(),
                                              kWidth * (half ? 8 : 16), silence.data(), int(silence.size() * 2),
                                              &error))
                    << error.toStdString();
            }
            ASSERT_EQ(writer.Finish(), 0);
        }
        auto media = MediaAsset::Create((folder + "/video.pvx").toStdWString());
        media->Open(std::make_shared<tso::media::QvMediaBackend>());
        ASSERT_FALSE(media->IsOffline());
        EXPECT_EQ(media->Width(), kWidth);
        EXPECT_EQ(media->Height(), kHeight);
        ASSERT_TRUE(media->GetReader());
        for (int frame = 0; frame < 3; ++frame) {
            VideoFramePixels pixels;
            ASSERT_TRUE(media->GetReader()->ReadVideoFrame(frame, pixels)) << frame;
            ASSERT_EQ(pixels.rgba.size(), count * 4);
            int differing = 0;
            for (std::size_t i = 0; i < count; ++i) {
                // Indices 2, 1, 0, 3 pick red, green, blue and alpha from the BGRA order of value.
                const int expected[4] = {byteOf(value(frame, i, 2)), byteOf(value(frame, i, 1)),
                                         byteOf(value(frame, i, 0)), byteOf(value(frame, i, 3))};
                for (int c = 0; c < 4; ++c)
                    differing += int(pixels.rgba[i * 4 + std::size_t(c)]) != expected[c];
            }
            EXPECT_EQ(differing, 0) << frame;
        }
    }
}

TEST(PreRenderExportDelegate, SpaceLimitAgainstTheProxyFolder)
{
    zdtest::TempFolder root;
    const QString proxies = root.Path("proxies");
    ASSERT_TRUE(QDir().mkpath(proxies + "/nested"));
    // The setting is stored outside this test, so it is removed at the end to keep later tests
    // from measuring this folder.
    QSettings().setValue("Options/ProxyDirectoryPath", proxies);
    auto project = ProjectAt(BPC_8BitInteger);
    auto shot = ShotOf(*project);
    constexpr qint64 kMB = 1048576;
    struct Case {
        qint64 bytes; // below the proxy folder, in a hidden file of a sub-folder
        quint64 limitMB;
        bool passes;
    };
    // A tenth of the limit must stay free: with 1000 MB, 900 MB used passes and 901 MB does not.
    // One byte above 900 MB already counts as 901.
    const Case cases[] = {
        {900 * kMB, 1000, true},
        {900 * kMB + 1, 1000, false}, // 901 MB once rounded up
        {901 * kMB, 1000, false},
        {5000 * kMB, 0, true}, // no limit: never measured
    };
    for (const Case& c : cases) {
        // Each case rewrites the same file, so the folder holds just that case's bytes and sizes
        // do not add up.
        MakeSparseFile(proxies + "/nested/.cache", c.bytes);
        ASSERT_TRUE(QDir().mkpath(root.Path("out")));
        PreRenderExportDelegate writer(project, shot, root.Path("out"), c.limitMB);
        const auto picture = Picture(0);
        std::vector<std::int16_t> silence(std::size_t(48000 / 25) * 2, 0);
        QString error;
        // The refusal appears as a false result from the first WriteFrame, not as a failure of the
        // constructor.
        EXPECT_EQ(writer.WriteFrame(0, picture.data(), kWidth * 4, silence.data(), int(silence.size() * 2), &error),
                  c.passes)
            << c.bytes;
        if (!c.passes) {
            EXPECT_EQ(error, "Insufficient disk space - less than 10% remaining.");
        }
    }
    QSettings().remove("Options/ProxyDirectoryPath");
}

TEST(PreRenderExportDelegate, CompositionOfAMediaAsset)
{
    struct Case {
        int width, height;
        double rate;
        int frames;
        int expectedWidth, expectedHeight;
        double expectedRate;
        int expectedFrames;
    };
    // Rates are held between 1 and 100 and the frame count is kept, not rescaled: 400 frames at
    // 200 fps stay 400 at 100. An oversized picture shrinks in proportion, 10000 x 5000 by 0.8192
    // to 8192 x 4096. Zero frames become 1, and the upper bound is 36000 s * 30 = 1080000.
    const Case cases[] = {
        {640, 360, 200.0, 400, 640, 360, 100.0, 400},  {640, 360, 0.5, 3, 640, 360, 1.0, 3},
        {10000, 5000, 25.0, 10, 8192, 4096, 25.0, 10}, // the renderer's texture limit
        {320, 240, 30.0, 0, 320, 240, 30.0, 1},        {320, 240, 30.0, 2000000, 320, 240, 30.0, 1080000}, // ten hours
    };
    for (const Case& c : cases) {
        auto media = MediaAsset::Create(L"/nowhere/clip.mp4");
        // The path names no real clip; the stream facts CreateComposition works from are set by
        // hand.
        media->SetMediaInfo(true, true, c.width, c.height, c.rate, c.frames);
        QString error;
        auto composition = PreRenderExportDelegate::CreateComposition(media, 44100, &error);
        ASSERT_TRUE(composition) << error.toStdString();
        const auto& s = composition->Settings();
        EXPECT_EQ(s.Width(), c.expectedWidth) << c.width;
        EXPECT_EQ(s.Height(), c.expectedHeight) << c.width;
        EXPECT_DOUBLE_EQ(s.FrameRate(), c.expectedRate);
        EXPECT_EQ(int(s.FrameCount()), c.expectedFrames) << c.frames;
        EXPECT_EQ(AudioVideoSettings::AudioSampleRateValue(s.AudioSampleRate()), 44100);
        EXPECT_EQ(composition->Name(), L"CompAsset");
        EXPECT_EQ(composition->Layers().size(), 1u);
        EXPECT_EQ(media->Instances().Size(), 1u);
    }
    // Sound alone cannot make a composition: the result is null and the reason goes into error.
    auto sound = MediaAsset::Create(L"/nowhere/tone.wav");
    sound->SetMediaInfo(false, true, 0, 0, 30.0, 60);
    QString error;
    EXPECT_FALSE(PreRenderExportDelegate::CreateComposition(sound, 48000, &error));
    EXPECT_EQ(error, "The media asset to render has no video stream.");
}

TEST(PreRenderExportDelegate, AnAudioWriterThePresetRefusesFailsWithItsMessages)
{
    zdtest::TempFolder root;
    auto project = ProjectAt(BPC_8BitInteger);
    auto shot = ShotOf(*project);
    // 192 kb/s of AAC do not fit 8000 Hz.
    shot->Settings().SetAudioSampleRate(AudioSamplingRate_8000);
    try {
        PreRenderExportDelegate writer(project, shot, root.Path(), 0);
        // Without this line a constructor that does not throw would let the test pass unnoticed.
        ADD_FAILURE() << "a writer was made";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "(AAC) The bit rate 192 Kbps is too high for the sample rate 8000 Hz.");
    }
}
