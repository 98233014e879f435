#pragma once

// The 1080p test movie the picture benchmarks decode: testsrc2 at 25 frames a second, H.264
// (veryfast, crf 23, a key frame every 50 frames, yuv420p), made by the ffmpeg program. A longer
// movie repeats the first ten seconds with the packets copied, so that making it costs little.

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace zdbench {

namespace detail {

inline bool RunFfmpeg(const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + arguments);
    if (!ffmpeg.waitForFinished(300000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", ffmpeg.readAllStandardError().constData());
        return false;
    }
    return true;
}

} // namespace detail

/// Makes `name` in `folder`: `seconds` of the movie (up to ten, or a multiple of ten), with a
/// 1 kHz stereo tone at 48 kHz (AAC) when `sound`. Returns its path, empty when ffmpeg failed.
inline QString MakeTestMovie(const QString& folder, const QString& name, int seconds = 10, bool sound = false)
{
    const QDir dir(folder);
    const QString path = dir.filePath(name);
    const int made = seconds < 10 ? seconds : 10;
    const QString first = seconds > 10 ? dir.filePath(QStringLiteral("first-") + name) : path;
    QStringList arguments{"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=1920x1080:rate=25:duration=%1").arg(made)};
    if (sound)
        arguments += QStringList{
            "-f",  "lavfi", "-i",   QStringLiteral("sine=frequency=1000:sample_rate=48000:duration=%1").arg(made),
            "-ac", "2",     "-c:a", "aac"};
    arguments +=
        QStringList{"-c:v", "libx264", "-preset", "veryfast", "-crf", "23", "-g", "50", "-pix_fmt", "yuv420p", first};
    if (!detail::RunFfmpeg(arguments))
        return QString();
    if (seconds > 10
        && !detail::RunFfmpeg({"-stream_loop", QString::number(seconds / 10 - 1), "-i", first, "-c", "copy", path}))
        return QString();
    return path;
}

} // namespace zdbench
