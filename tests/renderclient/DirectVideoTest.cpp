// A shot whose picture is one untouched video clip of the output's size and rate is exported
// from its decoded frames: the clip is found only when nothing else could change a pixel (one
// case for each thing that could), and the file written from the decoded frames decodes, in the
// ffmpeg program, to the same pictures, frame count, duration and colour tags as the file
// rendered through the compositor.

#include <GL/glew.h>

#include "support/GLTestContext.h"
#include "support/TempFolder.h"

#include "engines/glarn/Glarn.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/MediaOverrideOptions.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/tracking/Tracker.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "engines/tovel/Tovel.h"
#include "exporter/writers/MP4ExportDelegate.h"
#include "renderclient/DirectVideo.h"
#include "renderclient/Exporter.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

using namespace kesp::ui::exporter;
using namespace kesp::ledra;

namespace {

using Point3 = qvtl::matl::QvPoint<3, float>;

QByteArray RunTool(const QString& program, const QStringList& arguments, bool* ok = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    const bool finished = process.waitForFinished(120000);
    if (ok)
        *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return process.readAllStandardOutput();
}

/// A video made by the ffmpeg program: `frames` frames of a moving pattern at 30 frames a second,
/// drawn by `filters` after the pattern's source when given, 8-bit 4:2:0 tagged BT.709, H.264 at
/// a quality that leaves its pictures smooth.
QString MakeFootage(const zdtest::TempFolder& folder, const QString& name, int width, int height, int frames,
                    const QString& pattern, const QString& filters = {})
{
    const QString path = folder.Path(name);
    bool ok = false;
    RunTool("ffmpeg",
            {"-v",
             "error",
             "-y",
             "-f",
             "lavfi",
             "-i",
             QString("%1%2s=%3x%4:r=30").arg(pattern, pattern.contains('=') ? ":" : "=").arg(width).arg(height)
                 + (filters.isEmpty() ? QString() : "," + filters),
             "-frames:v",
             QString::number(frames),
             "-pix_fmt",
             "yuv420p",
             "-colorspace",
             "bt709",
             "-color_primaries",
             "bt709",
             "-color_trc",
             "bt709",
             "-c:v",
             "libx264",
             "-crf",
             "12",
             path},
            &ok);
    EXPECT_TRUE(ok) << "ffmpeg could not make " << path.toStdString();
    return path;
}

/// Smooth moving samples, the same in every run (ffmpeg's own gradients source draws other
/// colours each time it runs), inside the colours 8-bit RGB holds, so that a round trip through
/// RGB clips none. Neighbouring frames differ by more than the codec's rounding.
const char* const kSmoothSamples = "geq=lum='128+60*sin((X+16*N)/97)*cos((Y-6*N)/131)'"
                                   ":cb='128+24*sin((X+Y+9*N)/150)':cr='128+24*cos((X-Y-7*N)/170)'";

/// A shot of `frames` frames at `rate` holding one layer of a video file over its whole length.
struct ClipShot {
    std::shared_ptr<Project> project;
    std::shared_ptr<CompositionAsset> shot;
    std::shared_ptr<MediaAsset> media;
    std::shared_ptr<AssetLayer> layer;

    ClipShot(const QString& footage, int width, int height, int frames, double rate = 30.0)
    {
        AudioVideoSettings settings;
        settings.SetFrameRate(rate);
        settings.SetWidth(width);
        settings.SetHeight(height);
        settings.SetFrameCount(frames);
        project = Project::Create(settings);
        shot = CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(shot);
        media = MediaAsset::Create(footage.toStdWString());
        media->Open(std::make_shared<tso::media::QvMediaBackend>());
        layer = Add(media, 0, frames, true, false);
    }

    /// A layer of `asset` on top (or at the bottom).
    std::shared_ptr<AssetLayer> Add(const std::shared_ptr<AbstractAsset>& asset, int start, int end, bool video,
                                    bool audio, bool bottom = false)
    {
        if (!project->Assets().GetByID(asset->ID()))
            project->Assets().All().PushBack(asset);
        auto added = AssetLayer::Create(asset->ID(), L"Layer", start, end, video, audio);
        added->SetParentCompositionID(shot->ID());
        shot->Layers().Insert(bottom ? int(shot->Layers().size()) : 0, added);
        return added;
    }

    std::shared_ptr<SolidAsset> Black() const
    {
        return SolidAsset::Create(L"Black", KespColor(0, 0, 0, 1, false), shot->Settings().Width(),
                                  shot->Settings().Height(), 1.0);
    }
};

class DirectVideoFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = new zdtest::TempFolder;
        s_footage = MakeFootage(*s_folder, "clip.mp4", 320, 180, 60, "testsrc2");
        bool ok = false;
        s_tone = s_folder->Path("tone.wav");
        RunTool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=f=1000:r=48000:d=1", s_tone}, &ok);
        EXPECT_TRUE(ok);
        s_still = s_folder->Path("still.png");
        RunTool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=320x180", "-frames:v", "1", s_still},
                &ok);
        EXPECT_TRUE(ok);
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }

    static zdtest::TempFolder* s_folder;
    static QString s_footage;
    static QString s_tone;
    static QString s_still;
};

zdtest::TempFolder* DirectVideoFixture::s_folder = nullptr;
QString DirectVideoFixture::s_footage;
QString DirectVideoFixture::s_tone;
QString DirectVideoFixture::s_still;

struct ClipCase {
    const char* name;
    bool direct; // whether the clip stands for the picture after the change
    std::function<void(ClipShot&, const QString& tone, const QString& still, int& width)> change;
};

void PrintTo(const ClipCase& c, std::ostream* out) { *out << c.name; }

class DirectVideoClipCase : public DirectVideoFixture, public ::testing::WithParamInterface<ClipCase> { };

PropertyManager& Props(ClipShot& s) { return *s.layer->Properties(); }

const ClipCase kClipCases[] = {
    {"untouched clip", true, [](ClipShot&, const QString&, const QString&, int&) {}},
    {"sound layer beside it", true,
     [](ClipShot& s, const QString& tone, const QString&, int&) {
         auto sound = MediaAsset::Create(tone.toStdWString());
         sound->Open(std::make_shared<tso::media::QvMediaBackend>());
         s.Add(sound, 0, 30, false, true);
     }},
    {"hidden layer above", true,
     [](ClipShot& s, const QString&, const QString&, int&) {
         s.Add(s.Black(), 0, 30, true, false)->SetVisible(false);
     }},
    {"layer above after the range", true,
     [](ClipShot& s, const QString&, const QString&, int&) { s.Add(s.Black(), 30, 40, true, false); }},
    {"sound level changed", true,
     [](ClipShot& s, const QString&, const QString&, int&) {
         Props(s).SetStaticValue("audioLevel", PropertyValue(-6.0f));
     }},
    {"visible layer above", false,
     [](ClipShot& s, const QString&, const QString&, int&) { s.Add(s.Black(), 10, 20, true, false); }},
    {"visible layer below", false,
     [](ClipShot& s, const QString&, const QString&, int&) { s.Add(s.Black(), 0, 30, true, false, true); }},
    {"hidden camera", false,
     [](ClipShot& s, const QString&, const QString&, int&) {
         auto camera = CameraLayer::Create(L"Camera", 0, 30);
         camera->SetVisible(false);
         camera->SetParentCompositionID(s.shot->ID());
         s.shot->Layers().Insert(0, camera);
     }},
    {"clip hidden", false, [](ClipShot& s, const QString&, const QString&, int&) { s.layer->SetVisible(false); }},
    {"clip starts late", false, [](ClipShot& s, const QString&, const QString&, int&) { s.layer->SetStartFrame(1); }},
    {"clip ends early", false, [](ClipShot& s, const QString&, const QString&, int&) { s.layer->SetEndFrame(29); }},
    {"media runs out", false, [](ClipShot& s, const QString&, const QString&, int&) { s.layer->SetInstanceStart(31); }},
    {"media starts before its first frame", false,
     [](ClipShot& s, const QString&, const QString&, int&) {
         s.layer->SetStartFrame(-5);
         s.layer->SetInstanceStart(-10);
     }},
    {"speed", false,
     [](ClipShot& s, const QString&, const QString&, int&) { Props(s).SetStaticValue("speed", PropertyValue(0.5)); }},
    {"position", false,
     [](ClipShot& s, const QString&, const QString&, int&) {
         Props(s).SetStaticValue("position", PropertyValue(Point3{1.0f, 0.0f, 0.0f}));
     }},
    {"anchor", false,
     [](ClipShot& s, const QString&, const QString&, int&) {
         Props(s).SetStaticValue("anchorPoint", PropertyValue(Point3{0.0f, 2.0f, 0.0f}));
     }},
    {"scale", false,
     [](ClipShot& s, const QString&, const QString&, int&) {
         Props(s).SetStaticValue("scale", PropertyValue(Scale3D(50.0, 50.0, 100.0)));
     }},
    {"rotation", false,
     [](ClipShot& s, const QString&, const QString&, int&) {
         Props(s).SetStaticValue("rotationZ", PropertyValue(10.0f));
     }},
    {"opacity", false,
     [](ClipShot& s, const QString&, const QString&, int&) {
         Props(s).SetStaticValue("opacity", PropertyValue(99.0f));
     }},
    {"opacity keyed at its default", false,
     [](ClipShot& s, const QString&, const QString&, int&) {
         Props(s).KeyFrames("opacity").Add(KeyFrame::Create(0, PropertyValue(100.0f), KeyFrame::TemporalLinear));
     }},
    {"position keyed at its default", false,
     [](ClipShot& s, const QString&, const QString&, int&) {
         Props(s).KeyFrames("position").Add(KeyFrame::Create(0, PropertyValue(Point3()), KeyFrame::TemporalLinear));
     }},
    {"blend mode", false, [](ClipShot& s, const QString&, const QString&, int&) { s.layer->SetBlendMode(Blend_Add); }},
    {"effect", false,
     [](ClipShot& s, const QString&, const QString&, int&) {
         s.layer->Dazezov().PushBack(EffectInstance::Create(qvtl::QvID::Generate(), 0, 1, L"Effect"));
     }},
    {"mask", false,
     [](ClipShot& s, const QString&, const QString&, int&) {
         s.layer->Masks().PushBack(Mask::Create(s.layer->ID(), L"Mask"));
     }},
    {"tracker", false,
     [](ClipShot& s, const QString&, const QString&, int&) {
         s.layer->Trackers().PushBack(Tracker::Create(s.layer->ID(), L"Tracker", 32.0f, 8.0f));
     }},
    {"motion blur", false, [](ClipShot& s, const QString&, const QString&, int&) { s.layer->SetMotionBlur(true); }},
    {"parent", false,
     [](ClipShot& s, const QString&, const QString&, int&) { s.layer->SetParentLayerID(qvtl::QvID::Generate()); }},
    {"3D", false,
     [](ClipShot& s, const QString&, const QString&, int&) { s.layer->SetDimension(LayerDimensions_3DPlane); }},
    {"auto orientation", false,
     [](ClipShot& s, const QString&, const QString&, int&) {
         s.layer->SetAutoOrientation(AutoOrient_AlongMotionPath);
     }},
    {"proxy asked for", false,
     [](ClipShot& s, const QString&, const QString&, int&) { s.layer->SetUseProxyMedia(true); }},
    {"media interpretation overridden", false,
     [](ClipShot& s, const QString&, const QString&, int&) {
         s.media->Override().SetAlpha({true, AlphaMode_Premultiplied});
     }},
    {"still instead of video", false,
     [](ClipShot& s, const QString&, const QString& still, int&) {
         auto image = ImageAsset::Create(still.toStdWString());
         s.project->Assets().All().PushBack(image);
         s.layer->SetAssetID(image->ID());
     }},
    {"output of another size", false, [](ClipShot&, const QString&, const QString&, int& width) { width = 640; }},
    {"shot at another rate", false,
     [](ClipShot& s, const QString&, const QString&, int&) { s.shot->Settings().SetFrameRate(25.0); }},
    {"shot of non-square pixels", false,
     [](ClipShot& s, const QString&, const QString&, int&) { s.shot->Settings().SetPixelAspectRatio(PAR_DVNTSC); }},
    {"linear colour", false,
     [](ClipShot& s, const QString&, const QString&, int&) { s.project->Settings().SetUseLinearColor(true); }},
};

TEST_P(DirectVideoClipCase, FoundOnlyWhenNothingElseChangesThePicture)
{
    const ClipCase& c = GetParam();
    ClipShot s(s_footage, 320, 180, 30);
    int width = 320;
    c.change(s, s_tone, s_still, width);
    const DirectVideoClip clip = FindDirectVideoClip(*s.project, *s.shot, 0, 30, width, 180);
    EXPECT_EQ(bool(clip), c.direct);
    if (clip) {
        EXPECT_EQ(clip.media, s.media);
        EXPECT_EQ(clip.assetOffset, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Shots, DirectVideoClipCase, ::testing::ValuesIn(kClipCases),
                         [](const ::testing::TestParamInfo<ClipCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST_F(DirectVideoFixture, ClipSpanningASubRangeWithAnOffsetMapsFrameForFrame)
{
    ClipShot s(s_footage, 320, 180, 30);
    s.layer->SetStartFrame(10);
    s.layer->SetEndFrame(30);
    s.layer->SetInstanceStart(25);
    // Frames 10 to 29 show the media's 25 to 44; before 10 there is no clip.
    const DirectVideoClip clip = FindDirectVideoClip(*s.project, *s.shot, 12, 30, 320, 180);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip.assetOffset, 15);
    EXPECT_FALSE(FindDirectVideoClip(*s.project, *s.shot, 9, 30, 320, 180));
}

/// Exports `s` to an MP4 file through the frame exporter; whether the decoded frames' road was taken.
bool ExportMp4(ClipShot& s, const QString& path, int frames, bool* direct, std::vector<bool>* roads = nullptr)
{
    zdtest::SharedGLContext();
    auto engine = kesp::glarn::Glarn::Create({}, nullptr, "test", "test", false, false, false);
    engine->SetProject(s.project);
    MP4ExportDelegate::H264_VideoSettings v;
    v.width = s.shot->Settings().Width();
    v.height = s.shot->Settings().Height();
    v.profile = 3;
    v.level = 15;
    v.bitrateMode = 0;
    v.bitrate = 200000000; // near the codec's finest steps: two encodes of one picture agree
    v.frameRate = 30.0;
    auto delegate = std::make_shared<MP4ExportDelegate>(ExportDelegate::OutputFile{path, 0}, &v, nullptr);
    auto audio = kesp::tovel::Tovel::Create();
    auto exporter = Exporter::Create(s.project, s.shot, delegate, engine, audio);
    exporter->SetFrameRange(0, frames);
    QString error;
    EXPECT_TRUE(exporter->Begin(&error)) << error.toStdString();
    *direct = exporter->WritesDecodedFrames();
    for (int frame = 0; frame < frames; ++frame) {
        EXPECT_TRUE(exporter->RenderFrame(frame, false, &error)) << error.toStdString();
        if (roads)
            roads->push_back(exporter->WritesDecodedFrames());
        else
            EXPECT_EQ(exporter->WritesDecodedFrames(), *direct);
    }
    EXPECT_TRUE(exporter->Finish(&error)) << error.toStdString();
    return exporter->Delegate()->Finish() == 0 && error.isEmpty();
}

QString StreamFacts(const QString& path)
{
    return RunTool("ffprobe",
                   {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                    "stream=width,height,pix_fmt,color_space,color_range,color_primaries,color_transfer,"
                    "nb_read_frames,duration,r_frame_rate",
                    "-of", "default=nw=1", path});
}

TEST_F(DirectVideoFixture, DecodedFramesWriteTheSamePicturesAsTheCompositor)
{
    constexpr int kWidth = 1280;
    constexpr int kHeight = 720;
    constexpr int kFrames = 12;
    // A moving picture smooth enough that two encodes of it agree to their rounding, each frame
    // unlike the next; the clip is shown from its frame 5.
    const QString footage = MakeFootage(*s_folder, "hd.mp4", kWidth, kHeight, 30, "nullsrc", kSmoothSamples);
    const auto shotOf = [&] {
        auto s = std::make_unique<ClipShot>(footage, kWidth, kHeight, kFrames);
        s->layer->SetInstanceStart(5);
        return s;
    };
    auto direct = shotOf();
    const QString directPath = s_folder->Path("direct.mp4");
    bool tookDirect = false;
    ASSERT_TRUE(ExportMp4(*direct, directPath, kFrames, &tookDirect));
    EXPECT_TRUE(tookDirect);
    // A black plane under the opaque full-frame clip changes no pixel but sends the shot through
    // the compositor.
    auto composite = shotOf();
    composite->Add(composite->Black(), 0, kFrames, true, false, true);
    const QString compositePath = s_folder->Path("composite.mp4");
    bool compositeDirect = true;
    ASSERT_TRUE(ExportMp4(*composite, compositePath, kFrames, &compositeDirect));
    EXPECT_FALSE(compositeDirect);

    const QString facts = StreamFacts(directPath);
    EXPECT_EQ(facts, StreamFacts(compositePath));
    EXPECT_TRUE(facts.contains(QString("nb_read_frames=%1\n").arg(kFrames))) << facts.toStdString();
    EXPECT_TRUE(facts.contains("color_space=bt709\n")) << facts.toStdString();
    EXPECT_TRUE(facts.contains("pix_fmt=yuv420p\n")) << facts.toStdString();

    // Compared as the decoder gives the pictures, 4:2:0 samples. The decoded frames' road keeps
    // the source's samples but for the encoder's last step. (The compositor's road turns them
    // into 8-bit RGB and back, a step of rounding each way and its own chroma filters: its
    // samples lie a few steps from the source's: CompositedExportsOfOneShotAreTheSameEveryTime
    // holds them there.)
    const QStringList toSamples{"-f", "rawvideo", "-pix_fmt", "yuv420p", "-"};
    const QByteArray a = RunTool("ffmpeg", QStringList{"-v", "error", "-i", directPath} + toSamples);
    // The source's own frames 5 onwards, for the frame mapping.
    const QByteArray source = RunTool(
        "ffmpeg",
        QStringList{"-v", "error", "-i", footage, "-vf", "select=gte(n\\,5)", "-frames:v", QString::number(kFrames)}
            + toSamples);
    const int frameBytes = kWidth * kHeight * 3 / 2;
    ASSERT_EQ(a.size(), frameBytes * kFrames);
    ASSERT_EQ(source.size(), a.size());
    const auto at = [](const QByteArray& bytes, int i) { return int(std::uint8_t(bytes[i])); };
    for (int frame = 0; frame < kFrames; ++frame) {
        int worstFromSource = 0;
        for (int i = frame * frameBytes; i < (frame + 1) * frameBytes; ++i)
            worstFromSource = std::max(worstFromSource, std::abs(at(a, i) - at(source, i)));
        EXPECT_LE(worstFromSource, 2) << "frame " << frame;
    }
    // Neighbouring frames differ by far more than that, so a frame off by one would show.
    int apart = 0;
    for (int i = 0; i < frameBytes; ++i)
        apart = std::max(apart, std::abs(at(source, i) - at(source, frameBytes + i)));
    EXPECT_GT(apart, 8);
}

TEST_F(DirectVideoFixture, CompositedExportsOfOneShotAreTheSameEveryTime)
{
    constexpr int kWidth = 1280;
    constexpr int kHeight = 720;
    constexpr int kFrames = 8;
    const QString footage = MakeFootage(*s_folder, "again.mp4", kWidth, kHeight, 20, "nullsrc", kSmoothSamples);
    const QStringList toSamples{"-f", "rawvideo", "-pix_fmt", "yuv420p", "-"};
    const QByteArray source =
        RunTool("ffmpeg", QStringList{"-v", "error", "-i", footage, "-frames:v", QString::number(kFrames)} + toSamples);
    const int frameBytes = kWidth * kHeight * 3 / 2;
    ASSERT_EQ(source.size(), frameBytes * kFrames);
    // The clip over a black plane: the compositor draws every frame, three times over in one
    // process, each time from a shot of its own.
    std::vector<QByteArray> decoded;
    for (int run = 0; run < 3; ++run) {
        ClipShot s(footage, kWidth, kHeight, kFrames);
        s.Add(s.Black(), 0, kFrames, true, false, true);
        const QString path = s_folder->Path(QString("again%1.mp4").arg(run));
        bool direct = true;
        ASSERT_TRUE(ExportMp4(s, path, kFrames, &direct));
        EXPECT_FALSE(direct);
        decoded.push_back(RunTool("ffmpeg", QStringList{"-v", "error", "-i", path} + toSamples));
        ASSERT_EQ(decoded.back().size(), source.size()) << "run " << run;
    }
    const auto at = [](const QByteArray& bytes, int i) { return int(std::uint8_t(bytes[i])); };
    for (int run = 0; run < 3; ++run) {
        for (int frame = 0; frame < kFrames; ++frame) {
            // Each sample within the round trip through 8-bit RGB and back of the source's, and
            // the same in every run, frame by frame.
            int worst = 0;
            int differing = 0;
            for (int i = frame * frameBytes; i < (frame + 1) * frameBytes; ++i) {
                worst = std::max(worst, std::abs(at(decoded[run], i) - at(source, i)));
                differing += at(decoded[run], i) != at(decoded[0], i);
            }
            EXPECT_LE(worst, 3) << "run " << run << " frame " << frame;
            EXPECT_EQ(differing, 0) << "run " << run << " frame " << frame;
        }
    }
}

// A stream whose pictures change their layout part way (4:2:0, then 4:4:4 from frame 6) starts on
// the decoded frames' road; from the first frame that does not decode as the first did, the
// compositor draws it and the rest, and the file holds every frame in its place.
TEST_F(DirectVideoFixture, AStreamThatChangesItsLayoutIsDrawnFromTheFrameItChanges)
{
    constexpr int kWidth = 1280;
    constexpr int kHeight = 720;
    constexpr int kFrames = 12;
    constexpr int kChange = 6;
    const QString source = QString("nullsrc=s=%1x%2:r=30,").arg(kWidth).arg(kHeight) + kSmoothSamples;
    const QStringList tags{"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc",
                           "bt709",       "-c:v",  "libx264",          "-crf",  "12",
                           "-f",          "mpegts"};
    bool ok = false;
    RunTool("ffmpeg",
            QStringList{"-v", "error", "-y", "-f", "lavfi", "-i", source, "-frames:v", QString::number(kChange),
                        "-pix_fmt", "yuv420p"}
                + tags + QStringList{s_folder->Path("first.ts")},
            &ok);
    ASSERT_TRUE(ok);
    RunTool("ffmpeg",
            QStringList{"-v", "error", "-y", "-f", "lavfi", "-i",
                        source + QString(",trim=start_frame=%1,setpts=PTS-STARTPTS").arg(kChange), "-frames:v",
                        QString::number(kFrames - kChange), "-pix_fmt", "yuv444p"}
                + tags + QStringList{s_folder->Path("then.ts")},
            &ok);
    ASSERT_TRUE(ok);
    QFile list(s_folder->Path("parts.txt"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("file first.ts\nfile then.ts\n");
    list.close();
    const QString footage = s_folder->Path("changing.mp4");
    RunTool("ffmpeg", {"-v", "error", "-y", "-f", "concat", "-i", list.fileName(), "-c", "copy", footage}, &ok);
    ASSERT_TRUE(ok);

    ClipShot s(footage, kWidth, kHeight, kFrames);
    const QString path = s_folder->Path("changing-export.mp4");
    bool direct = false;
    std::vector<bool> roads;
    ASSERT_TRUE(ExportMp4(s, path, kFrames, &direct, &roads));
    EXPECT_TRUE(direct);
    std::vector<bool> expected(kFrames, false);
    std::fill(expected.begin(), expected.begin() + kChange, true);
    EXPECT_EQ(roads, expected);

    const QString facts = StreamFacts(path);
    EXPECT_TRUE(facts.contains(QString("nb_read_frames=%1\n").arg(kFrames))) << facts.toStdString();
    EXPECT_TRUE(facts.contains("pix_fmt=yuv420p\n")) << facts.toStdString();
    // The brightness samples, which the change of layout leaves as they were: those of the
    // decoded frames' road within the encoder's rounding of the source's, those the compositor
    // drew within its round trip through RGB too.
    const QStringList toSamples{"-f", "rawvideo", "-pix_fmt", "yuv420p", "-"};
    const QByteArray written = RunTool("ffmpeg", QStringList{"-v", "error", "-i", path} + toSamples);
    const QByteArray original = RunTool("ffmpeg", QStringList{"-v", "error", "-i", footage} + toSamples);
    const int frameBytes = kWidth * kHeight * 3 / 2;
    ASSERT_EQ(written.size(), frameBytes * kFrames);
    ASSERT_EQ(original.size(), written.size());
    const auto at = [](const QByteArray& bytes, int i) { return int(std::uint8_t(bytes[i])); };
    for (int frame = 0; frame < kFrames; ++frame) {
        int worst = 0;
        for (int i = frame * frameBytes; i < frame * frameBytes + kWidth * kHeight; ++i)
            worst = std::max(worst, std::abs(at(written, i) - at(original, i)));
        EXPECT_LE(worst, frame < kChange ? 2 : 3) << "frame " << frame;
    }
}

} // namespace
