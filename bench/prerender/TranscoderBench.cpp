// The proxy transcoder (run as the editor runs it) against the ffmpeg command line that makes the
// same proxy, on 1920 x 1080 H.264 sources of 3, 30 and 300 frames (testsrc2, 30 frames/s):
//   quality 1: -r 2 -b 10000000 -g 2   vs  ffmpeg -i src.mp4 -an -vf scale=960:540 -c:v libx264
//              -preset veryfast -b:v 10M -g 2
//   quality 2: -r 1 -b -1 -g 8         vs  the same at full size with -crf 18 -g 8
// Goal: at 300 frames the transcoder's throughput is at least 0.8 times ffmpeg's.
// Prints one row per length with both times, the throughput ratio and the growth from the
// previous length.

#include "platform/ProcessIdentity.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

double RunMs(const QString& program, const QStringList& arguments)
{
    QElapsedTimer clock;
    clock.start();
    QProcess child;
    child.start(program, arguments);
    if (!child.waitForFinished(600000) || child.exitCode() != 0) {
        std::fprintf(stderr, "%s failed (%d): %s\n", qPrintable(program), child.exitCode(),
                     child.readAll().constData());
        return -1.0;
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString key = kesp::platform::ProcessLaunchKey(QCoreApplication::applicationPid());
    std::printf("%-8s %7s %10s %10s %8s %8s\n", "quality", "frames", "ours ms", "ffmpeg ms", "ratio", "growth");
    for (const int quality : {1, 2}) {
        double previous = 0.0;
        for (const int frames : {3, 30, 300}) {
            const QString source = dir.filePath(QString("src_%1.mp4").arg(frames));
            if (!QFile::exists(source))
                RunMs("ffmpeg",
                      {"-v", "error", "-y", "-f", "lavfi", "-i",
                       QString("testsrc2=size=1920x1080:rate=30:duration=%1").arg(frames / 30.0), "-c:v", "libx264",
                       "-preset", "veryfast", "-pix_fmt", "yuv420p", source});
            const QString ours = dir.filePath("ours.mp4"), theirs = dir.filePath("ffmpeg.mp4");
            const QStringList settings = quality == 1 ? QStringList{"-r", "2", "-b", "10000000", "-g", "2"}
                                                      : QStringList{"-r", "1", "-b", "-1", "-g", "8"};
            const double oursMs = RunMs(ZD_TRANSCODER,
                                        QStringList{"-k", key, "-c", "2047"} + settings
                                            + QStringList{"-o", ours, "-t", "-s", "-i", source});
            const QStringList reference = quality == 1 ? QStringList{"-vf", "scale=960:540", "-b:v", "10M", "-g", "2"}
                                                       : QStringList{"-crf", "18", "-g", "8"};
            const double ffmpegMs = RunMs("ffmpeg",
                                          QStringList{"-v", "error", "-y", "-i", source, "-an"} + reference
                                              + QStringList{"-c:v", "libx264", "-preset", "veryfast", theirs});
            const double ratio = oursMs > 0 ? ffmpegMs / oursMs : 0.0;
            char growth[32] = "-";
            if (previous > 0)
                std::snprintf(growth, sizeof growth, "%.1fx", oursMs / previous);
            std::printf("%-8d %7d %10.0f %10.0f %7.2fx %8s%s\n", quality, frames, oursMs, ffmpegMs, ratio, growth,
                        frames == 300 ? (ratio >= 0.8 ? "  (goal met)" : "  (below goal)") : "");
            std::fflush(stdout);
            previous = oursMs;
        }
    }
    return 0;
}
