#include "TestHost.h"

#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/tovel/ConformedAudioFileHelper.h"
#include "projectio/ProjectIO.h"

#include <QDirIterator>
#include <QProcess>
#include <gtest/gtest.h>

// What the server does with a project once it has read it: its sound is conformed into the media
// cache, and the effect runtime is told of every project the renderer is pointed at.

using namespace zdtest;
using kesp::hostserver::WorkItemType;

namespace {

constexpr int kWidth = 32;
constexpr int kHeight = 18;

/// A project of 50 frames at 25 a second whose timeline mixes at 48000 Hz: a plane on the video
/// track and, when `sound` is given, that file on the audio track.
QString WriteProject(const QString& path, const QString& sound = QString())
{
    using namespace kesp::ledra;
    AudioVideoSettings settings;
    settings.SetWidth(kWidth);
    settings.SetHeight(kHeight);
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(50);
    settings.SetAudioSampleRate(AudioSamplingRate_48000);
    auto project = Project::Create(settings);
    auto plane = SolidAsset::Create(L"Plane", KespColor(0.5f, 0.5f, 0.5f, 1, false), kWidth, kHeight, 1.0);
    project->Assets().All().PushBack(plane);
    auto picture = AssetVisualObject::Create(plane);
    picture->SetFrames(0, 50);
    project->Sequence()->VideoTracks().front()->InsertObject(picture);
    if (!sound.isEmpty()) {
        auto media = MediaAsset::Create(sound.toStdWString());
        media->SetMediaInfo(false, true, 0, 0, 25.0, 50);
        project->Assets().All().PushBack(media);
        auto clip = AssetAudioObject::Create(media);
        clip->SetFrames(0, 50);
        project->Sequence()->AudioTracks().front()->InsertObject(clip);
    }
    EXPECT_TRUE(kesp::ui::common::ProjectIO::SaveProject(5000, path, project, 0, QString(), QString(), false));
    return path;
}

/// The conformed sound files under the server's program data, with their sample rates.
std::vector<int> ConformedRates(const ServerInstallation& installation)
{
    std::vector<int> rates;
    QDirIterator it(installation.AppDataFolder(), {QStringLiteral("*.cvmc")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        kesp::tovel::ConformedAudioFileHelper::Header header;
        rates.push_back(kesp::tovel::ConformedAudioFileHelper::ReadHeader(it.next(), header) ? header.sampleRate : -1);
    }
    return rates;
}

int Open(TestHost& host, const QString& path)
{
    host.Send(PathItemBytes(WorkItemType::OpenProject, path));
    return Field(host.Receive(8), 0);
}

void ShutDown(TestHost& host)
{
    host.Send(TypeBytes(1));
    EXPECT_TRUE(host.Exited(30000));
    EXPECT_EQ(host.ExitStatus(), 0);
}

} // namespace

TEST(ProjectHandOver, OpeningAProjectConformsItsSoundToTheTimelinesRateOnce)
{
    ServerInstallation installation;
    // Two seconds of a tone recorded at 44100 Hz: the timeline mixes at 48000.
    const QString wav = installation.Path(QStringLiteral("tone44k.wav"));
    QProcess ffmpeg;
    ffmpeg.start(
        QStringLiteral("ffmpeg"),
        {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=2", "-ac", "2", wav});
    ASSERT_TRUE(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0);
    const QString silent = WriteProject(installation.Path(QStringLiteral("Silent.zavpx")));
    const QString tone = WriteProject(installation.Path(QStringLiteral("Tone.zavpx")), wav);

    TestHost host(installation);
    host.Start();
    ASSERT_TRUE(host.WaitReady());
    // A project without sound leaves the cache without sound.
    ASSERT_EQ(Open(host, silent), 11);
    EXPECT_TRUE(ConformedRates(installation).empty());
    ASSERT_EQ(Open(host, tone), 11);
    EXPECT_EQ(ConformedRates(installation), std::vector<int>{48000});
    // Opened again (a reload) and after a restart, the file made the first time is used.
    ASSERT_EQ(Open(host, tone), 11);
    EXPECT_EQ(ConformedRates(installation), std::vector<int>{48000});
    ShutDown(host);

    TestHost again(installation);
    again.Start();
    ASSERT_TRUE(again.WaitReady());
    ASSERT_EQ(Open(again, tone), 11);
    EXPECT_EQ(ConformedRates(installation), std::vector<int>{48000});
    ShutDown(again);
}

TEST(ProjectHandOver, TheRuntimeIsToldOfEveryProjectTheRendererIsPointedAt)
{
    ServerInstallation installation;
    const QString calls = installation.Path(QStringLiteral("calls.txt"));
    const QString first = WriteProject(installation.Path(QStringLiteral("First.zavpx")));
    const QString second = WriteProject(installation.Path(QStringLiteral("Second.zavpx")));
    TestHost host(installation);
    host.environment["ZD_ZELK_CALL_RECORD"] = calls.toStdString();
    host.Start();
    ASSERT_TRUE(host.WaitReady());
    ASSERT_EQ(Open(host, first), 11);
    ASSERT_EQ(Open(host, second), 11);

    // The hand-overs since the last look; the renders' own begin and end are left out.
    int seen = 0;
    const auto handOvers = [&] {
        QFile file(calls);
        QStringList lines;
        if (file.open(QIODevice::ReadOnly))
            lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QStringList told;
        for (int i = seen; i < lines.size(); ++i)
            if (!lines[i].startsWith(QLatin1String("begin")) && !lines[i].startsWith(QLatin1String("end")))
                told << lines[i];
        seen = lines.size();
        return told;
    };
    handOvers();
    // The project, the news that it was loaded, then the renderer.
    const std::string pointed = "project 1 0, update 1 1, renderer 1 0";
    for (const QString& path : {first, second, first}) {
        HostBuffer buffer = HostBuffer::Shared(kWidth * kHeight * 4);
        host.Send(VideoFrameBytes(path, 0, kWidth, kHeight, buffer.Token()));
        ASSERT_EQ(Field(host.Receive(16), 0), 11);
        EXPECT_EQ(handOvers().join(QStringLiteral(", ")).toStdString(), pointed) << path.toStdString();
    }
    ShutDown(host);
}
