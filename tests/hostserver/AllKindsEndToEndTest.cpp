#include <GL/glew.h>

#include "TestHost.h"
#include "support/GLTestContext.h"

#include "engines/glarn/Glarn.h"
#include "engines/glarn/render/FrameRequest.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/Scale3D.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/text/FontCache.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextToken.h"
#include "engines/ledra/text/TextTokenFormat.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "exporter/TimelineAudioMixer.h"
#include "projectio/ProjectIO.h"
#include "qvtl/gl/QvRenderContext.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace zdtest;
using namespace kesp::ledra;
using kesp::hostserver::WorkItemType;

namespace {

using Point3 = qvtl::matl::QvPoint<3, float>;

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kFrames = 50;
constexpr double kRate = 25.0;
constexpr int kFrameBytes = kWidth * kHeight * 4;
// The band along the top of the picture, over the backdrop, in 8-bit blue, green, red.
constexpr float kBandRed = 0.8f, kBandGreen = 0.1f, kBandBlue = 0.3f;
constexpr float kBackRed = 0.1f, kBackGreen = 0.2f, kBackBlue = 0.4f;

bool RunFfmpeg(const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + arguments);
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

KeyFramePtr Key(int frame, const PropertyValue& value)
{
    return KeyFrame::Create(int(std::lround(frame * 1000.0 / kRate)), value, KeyFrame::TemporalLinear);
}

// A 640 x 360 sequence of 50 frames at 25 a second holding one composite shot of every kind of
// layer a host meets:
//   - a generated video (ffmpeg -f lavfi -i testsrc2=size=320x180:rate=25:duration=2 -pix_fmt
//     yuv420p clip.mp4), moving right and growing (keyframed position and scale);
//   - a PNG still with alpha (a half-transparent disc drawn with Qt), fading in (opacity);
//   - a backdrop plane and a band along the top;
//   - a line of text;
// and, on the sequence's audio track from frame 4, the sound of a WAV file (ffmpeg -f lavfi -i
// "aevalsrc=0.5*sin(2*PI*1000*t)|0.25*sin(2*PI*500*t):s=48000:d=2" tone.wav).
struct AllKindsProject {
    std::shared_ptr<Project> project;
    std::shared_ptr<CompositionAsset> shot;
    QString path;

    std::shared_ptr<AssetLayer> Add(const std::shared_ptr<AbstractAsset>& asset, bool video, bool audio)
    {
        if (!project->Assets().GetByID(asset->ID()))
            project->Assets().All().PushBack(asset);
        auto layer = AssetLayer::Create(asset->ID(), L"Layer", 0, kFrames, video, audio);
        layer->SetParentCompositionID(shot->ID());
        shot->Layers().Insert(0, layer);
        return layer;
    }

    explicit AllKindsProject(const ServerInstallation& installation)
    {
        const QString clip = installation.Path(QStringLiteral("clip.mp4"));
        const QString tone = installation.Path(QStringLiteral("tone.wav"));
        const QString still = installation.Path(QStringLiteral("still.png"));
        EXPECT_TRUE(
            RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25:duration=2", "-pix_fmt", "yuv420p", clip}));
        EXPECT_TRUE(
            RunFfmpeg({"-f", "lavfi", "-i", "aevalsrc=0.5*sin(2*PI*1000*t)|0.25*sin(2*PI*500*t):s=48000:d=2", tone}));
        QImage disc(96, 96, QImage::Format_ARGB32);
        disc.fill(Qt::transparent);
        {
            QPainter painter(&disc);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(QColor(255, 220, 0, 160));
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(6, 6, 84, 84);
        }
        EXPECT_TRUE(disc.save(still));

        AudioVideoSettings settings;
        settings.SetFrameRate(kRate);
        settings.SetWidth(kWidth);
        settings.SetHeight(kHeight);
        settings.SetFrameCount(kFrames);
        project = Project::Create(settings);
        shot = CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(shot);

        Add(SolidAsset::Create(L"Backdrop", KespColor(kBackRed, kBackGreen, kBackBlue, 1, false), kWidth, kHeight, 1.0),
            true, false);
        auto band =
            Add(SolidAsset::Create(L"Band", KespColor(kBandRed, kBandGreen, kBandBlue, 1, false), kWidth, 40, 1.0),
                true, false);
        // The layer's centre 20 rows below the top edge (positions count up from the centre).
        band->Properties()->SetStaticValue("position", PropertyValue(Point3{0, kHeight / 2.0f - 20, 0}));

        auto media = MediaAsset::Create(clip.toStdWString());
        media->Open(std::make_shared<tso::media::QvMediaBackend>());
        EXPECT_FALSE(media->IsOffline());
        auto video = Add(media, true, false);
        video->Properties()->KeyFrames("position").Add(Key(0, PropertyValue(Point3{-80, 20, 0})));
        video->Properties()->KeyFrames("position").Add(Key(kFrames - 1, PropertyValue(Point3{80, 30, 0})));
        video->Properties()->KeyFrames("scale").Add(Key(0, PropertyValue(Scale3D(80.0, 80.0, 100.0))));
        video->Properties()->KeyFrames("scale").Add(Key(kFrames - 1, PropertyValue(Scale3D(130.0, 130.0, 100.0))));

        auto picture = Add(ImageAsset::Create(still.toStdWString()), true, false);
        picture->Properties()->SetStaticValue("position", PropertyValue(Point3{200, 90, 0}));
        picture->Properties()->KeyFrames("opacity").Add(Key(0, PropertyValue(20.0f)));
        picture->Properties()->KeyFrames("opacity").Add(Key(kFrames - 1, PropertyValue(100.0f)));

        auto format = std::make_shared<TextTokenFormat>();
        format->SetFamilyName(L"DejaVu Sans");
        format->SetFaceName(L"DejaVu Sans");
        format->SetFaceKey(L"Book");
        format->SetSize(36);
        format->SetColor(KespColor(1, 1, 1, 1, false));
        auto box = TextBox::Create(format);
        const auto own = box->GetOrAddFormat(format);
        for (const QChar c : QStringLiteral("Host frame"))
            box->Tokens().Append(TextToken::CreateCharacter(c.unicode(), own));
        auto text = TextLayer::Create(L"Title", 300, 60, 0, kFrames);
        text->SetText(box);
        text->Properties()->SetStaticValue("position", PropertyValue(Point3{-280, -140, 0}));
        text->SetParentCompositionID(shot->ID());
        shot->Layers().Insert(0, text);

        auto visual = AssetVisualObject::Create(shot);
        visual->SetParentSequenceID(project->Sequence()->ID());
        visual->SetFrames(0, kFrames);
        project->Sequence()->VideoTracks().front()->InsertObject(visual);

        auto sound = MediaAsset::Create(tone.toStdWString());
        sound->SetMediaInfo(false, true, 0, 0, kRate, 50);
        project->Assets().All().PushBack(sound);
        auto voice = AssetAudioObject::Create(sound);
        voice->SetFrames(4, kFrames);
        project->Sequence()->AudioTracks().front()->InsertObject(voice);

        path = installation.Path(QStringLiteral("AllKinds.zavpx"));
        EXPECT_TRUE(kesp::ui::common::ProjectIO::SaveProject(5000, path, project, 0, QString(), QString(), false));
    }
};

// The pixel's blue, green and red bytes within one 8-bit step of the colour.
bool IsColour(const unsigned char* p, float red, float green, float blue)
{
    return std::abs(p[0] - std::lround(blue * 255)) <= 1 && std::abs(p[1] - std::lround(green * 255)) <= 1
        && std::abs(p[2] - std::lround(red * 255)) <= 1 && p[3] == 255;
}

} // namespace

// The host starts the server, opens the project, asks for both infos, frames into shared and
// plain memory and a second of sound, meets each kind of refusal with the next item served, and
// shuts the server down. Frames are the renderer's own rows, byte for byte, bottom row first; the sound
// is the timeline's mix.
TEST(AllKindsEndToEnd, AHostIsServedEveryKindOfItemOverOneProject)
{
    ServerInstallation installation;
    AllKindsProject scene(installation);
    TestHost host(installation);
    host.Start();
    ASSERT_TRUE(host.WaitReady());

    host.Send(PathItemBytes(WorkItemType::OpenProject, scene.path));
    ASSERT_EQ(Field(host.Receive(8), 0), 11);

    host.Send(PathItemBytes(WorkItemType::VideoInfo, scene.path));
    const QByteArray video = host.Receive(48);
    ASSERT_EQ(video.size(), 48);
    EXPECT_EQ(Field(video, 0), 11);
    EXPECT_EQ(Field(video, 8), kWidth);
    EXPECT_EQ(Field(video, 12), kHeight);
    EXPECT_EQ(Field(video, 16), 32);
    EXPECT_EQ(Field(video, 20), 0);
    EXPECT_EQ(Field(video, 24), kFrames);
    double rate = 0;
    std::memcpy(&rate, video.constData() + 40, 8);
    EXPECT_DOUBLE_EQ(rate, kRate);

    host.Send(PathItemBytes(WorkItemType::AudioInfo, scene.path));
    const QByteArray audio = host.Receive(32);
    ASSERT_EQ(audio.size(), 32);
    EXPECT_EQ(Field(audio, 0), 11);
    EXPECT_EQ(Field(audio, 8), 48000);
    EXPECT_EQ(Field(audio, 12), 2);
    EXPECT_EQ(Field(audio, 16), 16);
    std::int64_t length = 0;
    std::memcpy(&length, audio.constData() + 24, 8);
    EXPECT_EQ(length, 96000);

    // Frames 0, 12 and 24, each into the host's shared memory (64 bytes in) and its plain memory.
    const int frames[] = {0, 12, 24};
    std::vector<QByteArray> served;
    for (const int frame : frames) {
        HostBuffer shared = HostBuffer::Shared(kFrameBytes, 64);
        host.Send(VideoFrameBytes(scene.path, frame, kWidth, kHeight, shared.Token()));
        const QByteArray reply = host.Receive(16);
        ASSERT_EQ(Field(reply, 0), 11) << frame;
        EXPECT_EQ(Field(reply, 8), kFrameBytes);
        EXPECT_EQ(Field(reply, 12), kWidth * 4);
        HostBuffer heap = HostBuffer::Heap(kFrameBytes);
        host.Send(VideoFrameBytes(scene.path, frame, kWidth, kHeight, heap.Token()));
        ASSERT_EQ(Field(host.Receive(16), 0), 11) << frame;
        served.emplace_back(reinterpret_cast<const char*>(shared.Data()), kFrameBytes);
        EXPECT_EQ(served.back(), QByteArray(reinterpret_cast<const char*>(heap.Data()), kFrameBytes)) << frame;
    }

    // A bad path, a bad token and a frame past the end get their statuses; the host's next item
    // is served each time.
    HostBuffer good = HostBuffer::Shared(kFrameBytes);
    HostBuffer foreign = HostBuffer::Heap(kFrameBytes);
    foreign.Token().processId = host.ServerPid();
    struct Refusal {
        const char* name;
        QString path;
        int frame;
        _zvmemorytoken token;
        int status;
    };
    const Refusal refusals[] = {
        {"missing project", installation.Path(QStringLiteral("Missing.zavpx")), 0, good.Token(), 2},
        {"the server's own memory", scene.path, 0, foreign.Token(), 8},
        {"the frame count", scene.path, kFrames, good.Token(), 9},
    };
    for (const Refusal& r : refusals) {
        host.Send(VideoFrameBytes(r.path, r.frame, kWidth, kHeight, r.token));
        EXPECT_EQ(Field(host.Receive(16), 0), r.status) << r.name;
        host.Send(PathItemBytes(WorkItemType::VideoInfo, scene.path));
        EXPECT_EQ(Field(host.Receive(48), 0), 11) << "after " << r.name;
    }

    // One second of sound, from the start.
    constexpr int kCount = 48000;
    HostBuffer sound = HostBuffer::Shared(kCount * 4);
    host.Send(AudioSamplesBytes(scene.path, 0, kCount, sound.Token()));
    const QByteArray samples = host.Receive(16);
    EXPECT_EQ(Field(samples, 0), 11);
    EXPECT_EQ(Field(samples, 8), kCount);
    EXPECT_EQ(Field(samples, 12), kCount * 4);

    host.Send(TypeBytes(1));
    ASSERT_TRUE(host.Exited(30000));
    EXPECT_EQ(host.ExitStatus(), 0);

    // The same frames of the renderer in this process, read back.
    SharedGLContext();
    auto renderer = kesp::glarn::Glarn::Create(qvtl::gl::QvRenderContext::Current(), FontCache::Create(), "test",
                                               "test", true, false, false);
    renderer->SetProject(scene.project, true);
    for (std::size_t i = 0; i < served.size(); ++i) {
        std::vector<unsigned char> own(kFrameBytes, 0);
        kesp::glarn::FrameRequest request;
        request.bitDepth = 1000;
        request.channelOrder = 2;
        request.opaque = false;
        request.scaleMode = 2;
        request.reserved = 0;
        request.linear = false;
        request.width = kWidth;
        request.height = kHeight;
        request.bufferSize = own.size();
        request.buffer = own.data();
        ASSERT_EQ(renderer->RenderFrame(scene.project->Sequence(), frames[i], request, nullptr), 0);
        // The renderer's rows, the bottom one first.
        const auto* pixels = reinterpret_cast<const unsigned char*>(served[i].constData());
        int rowsOff = 0;
        for (int y = 0; y < kHeight; ++y)
            rowsOff += std::memcmp(own.data() + std::size_t(kHeight - 1 - y) * kWidth * 4,
                                   pixels + std::size_t(y) * kWidth * 4, std::size_t(kWidth) * 4)
                != 0;
        EXPECT_EQ(rowsOff, 0) << "frame " << frames[i];

        // Bottom row first: the backdrop along the first rows, the band along the last, at the
        // left edge.
        EXPECT_TRUE(IsColour(pixels + ((kHeight - 5) * kWidth + 5) * 4, kBandRed, kBandGreen, kBandBlue)) << frames[i];
        EXPECT_TRUE(IsColour(pixels + (5 * kWidth + 5) * 4, kBackRed, kBackGreen, kBackBlue)) << frames[i];
    }
    // The frames differ: the video plays and the layers move.
    EXPECT_NE(served[0], served[1]);
    EXPECT_NE(served[1], served[2]);

    std::vector<std::int16_t> own(std::size_t(kCount) * 2, 0);
    kesp::ui::exporter::TimelineAudioMixer mixer(scene.project, scene.project->Sequence(), 48000, nullptr);
    ASSERT_EQ(mixer.GetSamples(0, kCount, own.data(), own.size() * 2), kCount);
    EXPECT_EQ(std::memcmp(own.data(), sound.Data(), own.size() * 2), 0);
    // Silence until the sound starts at frame 4 (7680 sample frames), then the tone.
    int early = 0, late = 0;
    for (std::size_t i = 0; i < own.size(); ++i)
        (i < 7000 * 2 ? early : late) = std::max(i < 7000 * 2 ? early : late, std::abs(int(own[i])));
    EXPECT_EQ(early, 0);
    EXPECT_GT(late, 8000);
}
