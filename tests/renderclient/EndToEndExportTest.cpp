/*
 * Exports one keyframed scene to MP4, PNG and WAV and compares each result with a reference made
 * in the test. Every test builds a fresh Scene, which generates its media with the ffmpeg program
 * and Qt, and passes a writer delegate to Scene::Export, which drives the Exporter frame by frame.
 * The picture tests then render the shot again through ReadBack on the same engine; the sound test
 * mixes it again with a TimelineAudioMixer of its own. MP4 is lossy and is held to a luma PSNR,
 * while PNG and WAV must match exactly.
 */
#include <GL/glew.h>

#include "support/GLTestContext.h"
#include "support/RenderedFrame.h"
#include "support/TempFolder.h"

#include "engines/glarn/Glarn.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "engines/tovel/Tovel.h"
#include "exporter/TimelineAudioMixer.h"
#include "exporter/writers/ImageSequenceExportDelegate.h"
#include "exporter/writers/MP4ExportDelegate.h"
#include "exporter/writers/WAVExportDelegate.h"
#include "renderclient/Exporter.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace kesp::ui::exporter;
using namespace kesp::ledra;

namespace {

using Point3 = qvtl::matl::QvPoint<3, float>;

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr int kFrames = 30;
// At 48 kHz one frame spans 48000 / 30 = 1600 samples, the figure the WAV test counts in; a change
// of this rate has to reach it too.
constexpr double kRate = 30.0;

// False when ffmpeg cannot start, runs past 60 seconds or exits with a code other than 0. The -y
// option overwrites an existing file, where ffmpeg would otherwise ask.
bool RunFfmpeg(const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", QStringList{"-v", "error", "-y"} + arguments);
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

// Has ffmpeg write to its standard output ("-") in the form that `output` asks for. A timeout
// records a failure and still returns the bytes that came, so callers assert the size before they
// index into them.
QByteArray Decode(const QString& path, const QStringList& output)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", QStringList{"-v", "error", "-i", path} + output + QStringList{"-"});
    EXPECT_TRUE(ffmpeg.waitForFinished(60000));
    return ffmpeg.readAllStandardOutput();
}

// Key times are whole milliseconds, so the frame's time is rounded to the nearest: frame 29 is
// 966.67 ms and becomes 967, where a plain cast would give 966.
KeyFramePtr Key(int frame, const PropertyValue& value)
{
    return KeyFrame::Create(int(std::lround(frame * 1000.0 / kRate)), value, KeyFrame::TemporalLinear);
}

// A 320 x 180 shot of 30 frames at 30 frames a second, built from the kinds of media an export
// meets:
//   - a generated video (ffmpeg -f lavfi -i testsrc2=size=160x90:rate=30:duration=2 -pix_fmt
//     yuv420p clip.mp4), moving right and growing (keyframed position and scale);
//   - a PNG still with alpha (a half-transparent disc drawn with Qt), fading in (opacity);
//   - two planes, one of them moving down;
//   - a WAV layer of a 1 kHz tone (ffmpeg -f lavfi -i
//     "aevalsrc=0.5*sin(2*PI*1000*t):s=48000:d=2" tone.wav) at -6 dB from frame 4.
struct Scene {
    // Declared first and so destroyed last: the folder with the generated media outlives the
    // project and the engine that refer to it.
    zdtest::TempFolder folder;
    std::shared_ptr<Project> project;
    std::shared_ptr<CompositionAsset> shot;
    std::shared_ptr<kesp::glarn::Glarn> engine;
    std::shared_ptr<kesp::tovel::Tovel> tovel = kesp::tovel::Tovel::Create();

    // Puts a layer of the asset over the whole shot, and adds the asset to the project unless its
    // ID is already there. Inserting at 0 puts the newest layer at the front of the list, so the
    // constructor adds the backdrop first.
    std::shared_ptr<AssetLayer> Add(const std::shared_ptr<AbstractAsset>& asset, bool video, bool audio)
    {
        if (!project->Assets().GetByID(asset->ID()))
            project->Assets().All().PushBack(asset);
        auto layer = AssetLayer::Create(asset->ID(), L"Layer", 0, kFrames, video, audio);
        layer->SetParentCompositionID(shot->ID());
        shot->Layers().Insert(0, layer);
        return layer;
    }

    // Uses EXPECT because ASSERT returns from its function, which GoogleTest cannot do in a
    // constructor; a failed step is recorded and building goes on.
    Scene()
    {
        zdtest::SharedGLContext();
        const QString clip = folder.Path("clip.mp4");
        const QString tone = folder.Path("tone.wav");
        const QString still = folder.Path("still.png");
        EXPECT_TRUE(
            RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=30:duration=2", "-pix_fmt", "yuv420p", clip}));
        EXPECT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "aevalsrc=0.5*sin(2*PI*1000*t):s=48000:d=2", tone}));
        QImage disc(64, 64, QImage::Format_ARGB32);
        // A new QImage holds uninitialised pixels, so this fill is what makes the surround of the
        // disc transparent.
        disc.fill(Qt::transparent);
        {
            // The block ends the painter before disc.save, as a QPainter has to be finished with
            // an image before the image is used elsewhere.
            QPainter painter(&disc);
            painter.setRenderHint(QPainter::Antialiasing);
            // Alpha 160 of 255 is about 63 % cover, so the layers below show through and blending
            // is part of the comparison.
            painter.setBrush(QColor(255, 220, 0, 160));
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(4, 4, 56, 56);
        }
        EXPECT_TRUE(disc.save(still));

        AudioVideoSettings settings;
        settings.SetFrameRate(kRate);
        settings.SetWidth(kWidth);
        settings.SetHeight(kHeight);
        settings.SetFrameCount(kFrames);
        project = Project::Create(settings);
        // The composition takes the project's settings and is itself an asset of the project.
        shot = CompositionAsset::Create(L"Scene", settings);
        project->Assets().All().PushBack(shot);
        engine = kesp::glarn::Glarn::Create({}, nullptr, "test", "test", false, false, false);
        engine->SetProject(project);

        Add(SolidAsset::Create(L"Backdrop", KespColor(0.1f, 0.2f, 0.4f, 1, false), 320, 180, 1.0), true, false);
        auto bar = Add(SolidAsset::Create(L"Bar", KespColor(0.9f, 0.3f, 0.2f, 1, false), 200, 20, 1.0), true, false);
        // Linear keys on frames 0 and 29 move the bar 120 / 29, about 4.1 units a frame, so a
        // frame rendered at the wrong time differs from its reference.
        bar->Properties()->KeyFrames("position").Add(Key(0, PropertyValue(Point3{0, -60, 0})));
        bar->Properties()->KeyFrames("position").Add(Key(29, PropertyValue(Point3{0, 60, 0})));

        auto media = MediaAsset::Create(clip.toStdWString());
        media->Open(std::make_shared<tso::media::QvMediaBackend>());
        // An offline clip would look alike in the export and in the reference, so the comparisons
        // alone would not show it.
        EXPECT_FALSE(media->IsOffline());
        auto video = Add(media, true, false);
        video->Properties()->KeyFrames("position").Add(Key(0, PropertyValue(Point3{-60, 0, 0})));
        video->Properties()->KeyFrames("position").Add(Key(29, PropertyValue(Point3{60, 10, 0})));
        video->Properties()->KeyFrames("scale").Add(Key(0, PropertyValue(Scale3D(80.0, 80.0, 100.0))));
        video->Properties()->KeyFrames("scale").Add(Key(29, PropertyValue(Scale3D(130.0, 130.0, 100.0))));

        auto picture = Add(ImageAsset::Create(still.toStdWString()), true, false);
        picture->Properties()->SetStaticValue("position", PropertyValue(Point3{90, -40, 0}));
        picture->Properties()->KeyFrames("opacity").Add(Key(0, PropertyValue(20.0f)));
        picture->Properties()->KeyFrames("opacity").Add(Key(29, PropertyValue(100.0f)));

        auto sound = MediaAsset::Create(tone.toStdWString());
        // The tone's facts are stated by hand, with no backend opened as for the clip above.
        sound->SetMediaInfo(false, true, 0, 0, kRate, 60);
        auto voice = Add(sound, false, true);
        // Frames 0 to 3 stay silent: 4 * 1600 = 6400 samples in each channel, which the WAV test
        // checks for zeros.
        voice->SetStartFrame(4);
        voice->Properties()->SetStaticValue("audioLevel", PropertyValue(-6.0f));
    }

    /// The frame as Glarn renders it for the caller, over black: RGB rows top-down.
    QByteArray ReadBack(int frame)
    {
        // Three bytes a pixel without row padding: 320 * 180 * 3 = 172800 bytes.
        const QByteArray rgb = zdtest::RenderedFrame(*engine, shot, frame, kWidth, kHeight);
        EXPECT_FALSE(rgb.isEmpty()) << "frame " << frame;
        return rgb;
    }

    // Runs the export in order: Begin, the frames upwards from 0, the Exporter's Finish, then the
    // delegate's own, where 0 means success. A failed ASSERT leaves this function but not the
    // calling test, which goes on to its own checks of the output.
    void Export(const ExportDelegatePtr& delegate)
    {
        auto exporter = Exporter::Create(project, shot, delegate, engine, tovel);
        QString error;
        ASSERT_TRUE(exporter->Begin(&error));
        for (int frame = 0; frame < kFrames; ++frame)
            ASSERT_TRUE(exporter->RenderFrame(frame, false, &error)) << error.toStdString();
        ASSERT_TRUE(exporter->Finish(&error)) << error.toStdString();
        ASSERT_EQ(exporter->Delegate()->Finish(), 0);
    }
};

// The peak signal-to-noise ratio of the BT.709 luma of two RGB pictures. The movie keeps colour
// at a quarter of the pixels (4:2:0), so the saturated edges of the scene lose chroma by
// design; the luma carries the picture's detail and measures the coder.
double LumaPsnr(const char* a, const char* b, int bytes)
{
    // Plain char may be signed, and a byte of 200 would then read as -56 without the cast.
    const auto luma = [](const char* p) {
        return 0.2126 * std::uint8_t(p[0]) + 0.7152 * std::uint8_t(p[1]) + 0.0722 * std::uint8_t(p[2]);
    };
    double sum = 0;
    for (int i = 0; i < bytes; i += 3) {
        const double d = luma(a + i) - luma(b + i);
        sum += d * d;
    }
    const double mean = sum / (bytes / 3);
    // Equal pictures would divide by zero, so 99 stands for no difference. An error of one level
    // in every pixel gives a mean of 1 and 10 * log10(65025), about 48.1 dB.
    return mean == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mean);
}

} // namespace

TEST(EndToEndExport, SceneIntoMp4)
{
    Scene scene;
    const QString path = scene.folder.Path("scene.mp4");
    MP4ExportDelegate::H264_VideoSettings v;
    v.width = kWidth;
    v.height = kHeight;
    v.scaleMode = 1;
    v.profile = 2;
    v.level = 15;
    v.bitrateMode = 0;
    v.bitrate = 6000000;
    v.frameRate = kRate;
    MP4ExportDelegate::AAC_AudioSettings a;
    a.bitrate = 192000;
    scene.Export(std::make_shared<MP4ExportDelegate>(ExportDelegate::OutputFile{path, 0}, &v, &a));

    QProcess probe;
    // With -count_frames ffprobe decodes the streams to fill nb_read_frames, so the count comes
    // from real frames and not from a header. The csv=p=0 form leaves out the section name and
    // gives one line a stream, such as "h264,30".
    probe.start(
        "ffprobe",
        {"-v", "error", "-count_frames", "-show_entries", "stream=codec_name,nb_read_frames", "-of", "csv=p=0", path});
    ASSERT_TRUE(probe.waitForFinished(30000));
    const QStringList streams = QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(streams.size(), 2);
    EXPECT_EQ(streams[0].trimmed(), "h264,30");
    // The number of AAC frames is left open: the codec packs samples in blocks of its own length,
    // not by picture.
    EXPECT_TRUE(streams[1].startsWith("aac,"));

    const QByteArray decoded = Decode(path, {"-f", "rawvideo", "-pix_fmt", "rgb24"});
    const int frameBytes = kWidth * kHeight * 3;
    // Raw rgb24 has no headers, so frame n starts at byte n * 172800. The size is asserted first
    // because the loop points straight into the buffer.
    ASSERT_EQ(decoded.size(), frameBytes * kFrames);
    for (int frame = 0; frame < kFrames; ++frame) {
        const QByteArray reference = scene.ReadBack(frame);
        ASSERT_EQ(reference.size(), frameBytes);
        // 38 dB allows a mean squared luma error of about 10.3, or some 3.2 levels a pixel.
        EXPECT_GE(LumaPsnr(decoded.constData() + frame * frameBytes, reference.constData(), frameBytes), 38.0)
            << "frame " << frame;
    }
}

TEST(EndToEndExport, SceneIntoPngEqualsTheReadBack)
{
    Scene scene;
    ImageSequenceExportDelegate::Settings s;
    s.format = ImageSequenceExportDelegate::PNG;
    s.width = kWidth;
    s.height = kHeight;
    s.scaleMode = 1;
    s.channels = 0;
    s.frameCount = kFrames;
    s.directory = scene.folder.Path("png");
    s.prefix = "scene";
    // Kept in a variable because the loop below asks the delegate for the path of each file.
    auto delegate = std::make_shared<ImageSequenceExportDelegate>(s);
    scene.Export(delegate);
    for (int frame = 0; frame < kFrames; ++frame) {
        SCOPED_TRACE(frame);
        QImage image(delegate->FilePath(frame));
        ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
        // Gives the image the reference's three bytes a pixel. Rows are still fetched by
        // constScanLine, since QImage aligns them to 4 bytes, while the reference is packed at 960
        // bytes a row.
        image = image.convertToFormat(QImage::Format_RGB888);
        const QByteArray reference = scene.ReadBack(frame);
        // Keeping the largest difference gives one failure a frame instead of up to 172800.
        int worst = 0;
        for (int y = 0; y < kHeight; ++y) {
            const auto* row = image.constScanLine(y);
            for (int i = 0; i < kWidth * 3; ++i)
                worst = std::max(worst, std::abs(int(row[i]) - int(std::uint8_t(reference[y * kWidth * 3 + i]))));
        }
        EXPECT_EQ(worst, 0);
    }
}

TEST(EndToEndExport, SceneIntoWavEqualsTheMixersSamples)
{
    Scene scene;
    const QString path = scene.folder.Path("scene.wav");
    scene.Export(std::make_shared<WAVExportDelegate>(ExportDelegate::OutputFile{path, 0}, 8));
    // Without a rate or channel option ffmpeg keeps those of the file, so a WAV with another rate
    // or channel count fails the size check below.
    const QByteArray written = Decode(path, {"-f", "s16le"});
    TimelineAudioMixer mixer(scene.project, scene.shot, 48000, nullptr);
    const int samples = kFrames * 1600;
    // Two interleaved channels of 30 * 1600 = 48000 samples: 96000 values, 192000 bytes.
    // GetSamples takes the buffer size in bytes and returns samples per channel.
    std::vector<std::int16_t> mixed(std::size_t(samples) * 2);
    ASSERT_EQ(mixer.GetSamples(0, samples, mixed.data(), mixed.size() * 2), samples);
    ASSERT_EQ(written.size(), int(mixed.size() * 2));
    EXPECT_EQ(std::memcmp(written.constData(), mixed.data(), mixed.size() * 2), 0);
    // The tone is there: -6 dB of half scale from frame 4.
    int peak = 0;
    // Starts one frame after the tone does. A 1 kHz wave has 48 samples a period here, so the
    // samples reach its crest: 0.5 * 0.501 is about 0.251 of full scale.
    for (std::size_t i = 5 * 1600 * 2; i < mixed.size(); ++i)
        peak = std::max(peak, std::abs(int(mixed[i])));
    EXPECT_NEAR(peak / 32767.0, 0.5 * std::pow(10.0, -6.0 / 20.0), 0.005);
    // ASSERT stops at the first value that is not zero instead of reporting thousands.
    for (std::size_t i = 0; i < 4 * 1600 * 2; ++i)
        ASSERT_EQ(mixed[i], 0) << i;
}
