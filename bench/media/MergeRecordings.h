#pragma once

// What the merge benchmarks share: recordings made by the ffmpeg program (a small movie whose
// sound is pink noise, and the same noise recorded apart 0.5 s later) and the media model of an
// empty 25 fps project that matches them.

#include "common/application/KespDocument.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "media/MediaModel.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace zdbench {

inline bool RunFfmpeg(const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + arguments);
    return ffmpeg.waitForFinished(300000) && ffmpeg.exitCode() == 0;
}

inline QString PinkNoise(double seconds, int seed)
{
    return QStringLiteral("anoisesrc=d=%1:c=pink:r=48000:a=0.4:seed=%2").arg(seconds).arg(seed);
}

/// A 64 x 36 movie of `seconds` at 25 fps whose mono sound is the noise of `seed`.
inline bool MakeNoiseMovie(const QString& path, double seconds, int seed)
{
    return RunFfmpeg({"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=64x36:rate=25:duration=%1").arg(seconds), "-f",
                      "lavfi", "-i", PinkNoise(seconds, seed), "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac",
                      "-ac", "1", "-shortest", path});
}

/// The noise of `seed` recorded apart: a WAV that starts it 0.5 s later.
inline bool MakeDelayedNoise(const QString& path, double seconds, int seed)
{
    return RunFfmpeg({"-f", "lavfi", "-i", PinkNoise(seconds, seed), "-af", "adelay=500", "-c:a", "pcm_s16le", path});
}

/// A document holding an empty project of 100 frames at 25 fps, and its media model.
struct MergeDocument {
    std::shared_ptr<kesp::ui::common::KespDocument> document;
    std::shared_ptr<kesp::ui::media::MediaModel> model;
};

inline MergeDocument MakeMergeDocument()
{
    kesp::ledra::AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(100);
    MergeDocument made;
    made.document = std::make_shared<kesp::ui::common::KespDocument>();
    made.document->SetProject(kesp::ledra::Project::Create(settings));
    made.model = kesp::ui::media::MediaModel::Create(made.document);
    return made;
}

} // namespace zdbench
