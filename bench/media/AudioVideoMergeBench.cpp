// Merging a movie with its sound recorded apart (`MergeAudioVideoAssets`: decoding both sound
// tracks, the cross-correlation and the filing of the merged asset) for recordings of 0.6, 6 and
// 60 seconds, against a bare FFmpeg decode of both tracks to 48 kHz samples in the same run.
// Needs the ffmpeg program to make the recordings. Run: ./bench_audio_video_merge

#include "../support/GrowthTable.h"

#include "app/KespDocument.h"
#include "common/CommandProcessor.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "engines/tovel/AudioFileDecoder.h"
#include "media/AudioVideoMatching.h"
#include "media/MediaModel.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QUndoStack>

#include <cstdio>
#include <memory>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

bool Make(const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + arguments);
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0;
}

/// A movie of `seconds` whose sound is pink noise, and the same sound 0.5 s later in a WAV.
bool MakeRecordings(const QString& folder, double seconds)
{
    const QString noise = QStringLiteral("anoisesrc=d=%1:c=pink:r=48000:a=0.4:seed=7").arg(seconds);
    return Make({"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=64x36:rate=25:duration=%1").arg(seconds), "-f",
                 "lavfi", "-i", noise, "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-ac", "1", "-shortest",
                 folder + "/movie.mp4"})
        && Make({"-f", "lavfi", "-i", noise, "-af", "adelay=500", "-c:a", "pcm_s16le", folder + "/sound.wav"});
}

void DecodeBoth(const QString& folder)
{
    for (const QString& name : {QStringLiteral("movie.mp4"), QStringLiteral("sound.wav")})
        kesp::tovel::AudioFileDecoder::Decode(
            folder + "/" + name, 0, 48000, [](const float*, int, int) { return true; }, nullptr, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(100);
    auto document = std::make_shared<common::KespDocument>();
    document->SetProject(Project::Create(settings));
    const auto model = media::MediaModel::Create(document);

    const auto rows = zdbench::MeasureSizes({6, 60, 600}, [&](zdbench::GrowthRow& row) {
        const QString folder = home.filePath(QString::number(row.size));
        QDir().mkpath(folder);
        if (!MakeRecordings(folder, row.size / 10.0)) {
            std::printf("ffmpeg could not make the recordings\n");
            return;
        }
        const auto movie = MediaAsset::Create((folder + "/movie.mp4").toStdWString());
        const auto sound = MediaAsset::Create((folder + "/sound.wav").toStdWString());
        DecodeBoth(folder); // warm the file cache
        row.bare = zdbench::MedianMs(3, [&] { DecodeBoth(folder); });
        row.measured = zdbench::MedianMs(3, [&] {
            if (media::MediaCommon::MergeAudioVideoAssets(model, movie, sound, 0.25).IsNull())
                std::printf("no match\n");
        });
        document->CommandProcessor().UndoStack()->clear();
    });
    std::printf("sizes are tenths of a second of recording\n");
    return zdbench::PrintGrowth("Merging a movie with its sound recorded apart", rows, 2.0) ? 0 : 1;
}
