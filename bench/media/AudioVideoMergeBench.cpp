// Merging a movie with its sound recorded apart (`MergeAudioVideoAssets`: decoding both sound
// tracks, the cross-correlation and the filing of the merged asset) for recordings of 0.6, 6 and
// 60 seconds, against a bare FFmpeg decode of both tracks to 48 kHz samples in the same run.
// Needs the ffmpeg program to make the recordings. Run: ./bench_audio_video_merge

#include "../support/GrowthTable.h"
#include "MergeRecordings.h"

#include "common/CommandProcessor.h"
#include "common/application/KespDocument.h"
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

/// A movie of `seconds` whose sound is pink noise, and the same sound 0.5 s later in a WAV.
bool MakeRecordings(const QString& folder, double seconds)
{
    return zdbench::MakeNoiseMovie(folder + "/movie.mp4", seconds, 7)
        && zdbench::MakeDelayedNoise(folder + "/sound.wav", seconds, 7);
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
    const auto made = zdbench::MakeMergeDocument();
    const auto& document = made.document;
    const auto& model = made.model;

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
