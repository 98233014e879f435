// Forward playback in the trimmer: Play/Pause on a 1080p H.264 movie with sound (on the null audio
// output), played from frame 0 until the engine reaches the last frame of n seconds (1, 10 and
// 100), every picture coming from the trimmer's frame loader.
//
// Counted: the frames the engine displayed; the pictures put on the frame item (shown); the
// displayed frames the loader had no picture for in time (dropped); the frames the engine passed
// over; the gaps (runs of frames without a picture) and the longest time between two pictures.
// Timed: the GUI thread's time in its event handlers (every event the application delivers,
// outermost only) and its CPU time while playing, against a bare 25 fps timer wrapping a ready
// 1080p BGRA buffer into a pixmap item of a view of the trimmer view's size and repainting, for
// as many frames. The start (the Play/Pause action until it returns: it holds the loader's
// 200 ms request wait) is reported apart.
// Goals: at least 98 % of the frames shown (245 of the 250 of 10 s); GUI time at most twice the
// bare timer's.

#include "bench/support/BareFfmpegDecoder.h"
#include "bench/support/GrowthTable.h"
#include "bench/support/TestMovie.h"
#include "bench/trimmer/TrimmerBenchPanel.h"

#include "timeline/MediaPlaybackEngine.h"
#include "trimmer/TrimmerActions.h"
#include "trimmer/TrimmerFrameLoader.h"
#include "trimmer/TrimmerGraphicsView.h"
#include "widgets/TrimmerSlider.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int kRate = 25;
constexpr int kMovieSeconds = 110;

/// The application that adds up the time its GUI thread spends delivering events (the outermost
/// deliveries only: a handler's own sends are inside its time).
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_depth > 0) {
            ++m_depth;
            const bool result = QApplication::notify(receiver, event);
            --m_depth;
            return result;
        }
        ++m_depth;
        const auto start = std::chrono::steady_clock::now();
        const bool result = QApplication::notify(receiver, event);
        m_busyMs += zdbench::ElapsedMs(start);
        --m_depth;
        return result;
    }

    void ResetBusy() { m_busyMs = 0.0; }
    double BusyMs() const { return m_busyMs; }

private:
    int m_depth = 0;
    double m_busyMs = 0.0;
};

double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct GuiTime {
    double busyMs = 0.0;
    double cpuMs = 0.0;
    double wallMs = 0.0;
};

/// Times the GUI thread while `run` runs the event loop.
template <typename Run>
GuiTime TimeGui(TimedApplication& application, Run run)
{
    GuiTime time;
    application.ResetBusy();
    const double cpu = ThreadCpuMs();
    const auto start = std::chrono::steady_clock::now();
    run();
    time.wallMs = zdbench::ElapsedMs(start);
    time.cpuMs = ThreadCpuMs() - cpu;
    time.busyMs = application.BusyMs();
    return time;
}

struct PlaybackCount {
    int displayed = 0;
    int shown = 0;
    int passedOver = 0;
    int gaps = 0;
    int lastFrame = -1;
    bool lastShown = true;
    double longestMs = 0.0;
    std::chrono::steady_clock::time_point lastPicture;
};

/// The bare side: a view of the trimmer view's size showing a pixmap item, fitted and smoothly
/// scaled as the trimmer's picture is, and two ready 1080p frames.
struct BareViewer {
    QGraphicsScene scene;
    QGraphicsView view;
    QGraphicsPixmapItem* item = nullptr;
    std::vector<std::vector<std::uint8_t>> frames;
    int width = 0;
    int height = 0;

    BareViewer(zdbench::BareFfmpegDecoder& decoder, const QSize& size)
        : view(&scene)
    {
        width = decoder.Width();
        height = decoder.Height();
        for (int frame = 0; frame < 2; ++frame) {
            frames.emplace_back(std::size_t(width) * std::size_t(height) * 4);
            decoder.Frame(frame, width, height, frames.back().data(), width * 4);
        }
        item = scene.addPixmap(QPixmap::fromImage(Wrapped(0)));
        item->setTransformationMode(Qt::SmoothTransformation);
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(size);
        view.move(700, 0);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            std::fprintf(stderr, "the bare view was not shown\n");
        view.fitInView(item, Qt::KeepAspectRatio);
    }
    QImage Wrapped(int index) const
    {
        return QImage(frames[std::size_t(index)].data(), width, height, width * 4, QImage::Format_ARGB32);
    }

    /// `count` frames, one each 40 ms.
    void Play(int count)
    {
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(1000 / kRate);
        int ticks = 0;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            item->setPixmap(QPixmap::fromImage(Wrapped(ticks % 2)));
            if (++ticks == count)
                timer.stop();
        });
        timer.start();
        zdbench::WaitUntil([&] { return ticks >= count; }, count * 1000);
        // The last frame's repaint.
        QCoreApplication::processEvents();
    }
};

} // namespace

int main(int argc, char** argv)
{
    TimedApplication application(argc, argv);
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    QTemporaryDir folder;
    const QString movie =
        zdbench::MakeTestMovie(folder.path(), QStringLiteral("testsrc2_1080p_sound.mp4"), kMovieSeconds, true);
    if (movie.isEmpty())
        return 1;
    zdbench::TrimmerBenchPanel trimmer;
    const auto media = trimmer.Show(movie);
    if (!media || !media->HasAudio()) {
        std::fprintf(stderr, "the movie with sound did not show\n");
        return 1;
    }
    kesp::ui::trimmer::TrimmerWidget* widget = trimmer.Widget();
    kesp::ui::common::MediaPlaybackEngine* engine = widget->Engine();
    QAction* playPause = trimmer.panel->Actions()->PlayPause();
    zdbench::BareFfmpegDecoder decoder(movie.toStdString());
    if (!decoder.IsOpen())
        return 1;
    BareViewer bare(decoder, widget->View()->viewport()->size());

    PlaybackCount count;
    QObject::connect(
        engine, &kesp::ui::common::MediaPlaybackEngine::DisplayFrame, widget,
        [&](const std::shared_ptr<kesp::ledra::MediaAsset>&, kesp::ledra::FrameNumber frame) {
            // Connected after the widget's own handler: the picture, if any, is on the item.
            ++count.displayed;
            const int missed = count.lastFrame >= 0 ? int(frame) - count.lastFrame - 1 : int(frame);
            count.passedOver += std::max(0, missed);
            count.lastFrame = int(frame);
            const QImage& picture = widget->FrameItem()->Image();
            const bool shown = !picture.isNull() && picture.constBits() == widget->FrameLoader()->Image().constBits();
            if (!shown || missed > 0) {
                if (count.lastShown)
                    ++count.gaps;
            }
            count.lastShown = shown;
            if (shown) {
                ++count.shown;
                const auto now = std::chrono::steady_clock::now();
                if (count.shown > 1)
                    count.longestMs = std::max(
                        count.longestMs, std::chrono::duration<double, std::milli>(now - count.lastPicture).count());
                count.lastPicture = now;
            }
        });

    std::printf("  %8s %8s %9s %7s %8s %7s %6s %10s %9s %9s %9s %9s\n", "seconds", "frames", "displayed", "shown",
                "dropped", "passed", "gaps", "longest ms", "start ms", "busy ms", "cpu ms", "bare ms");
    bool allShown = true;
    const auto rows = zdbench::MeasureSizes({1, 10, 100}, [&](zdbench::GrowthRow& row) {
        const int frames = row.size * kRate;
        // From the first frame, its picture on the item.
        if (widget->Slider()->value() != 0) {
            const qint64 before = widget->FrameItem()->Image().cacheKey();
            widget->Slider()->setValue(0);
            zdbench::WaitUntil([&] { return widget->FrameItem()->Image().cacheKey() != before; }, 10000);
        }
        count = PlaybackCount();
        const auto start = std::chrono::steady_clock::now();
        playPause->trigger();
        const double startMs = zdbench::ElapsedMs(start);
        const GuiTime played = TimeGui(application, [&] {
            zdbench::WaitUntil([&] { return count.lastFrame >= frames - 1 || !engine->IsPlaying(); },
                               row.size * 1000 + 10000);
        });
        playPause->trigger();
        zdbench::WaitUntil([&] { return !engine->IsPlaying(); }, 5000);
        const GuiTime bareTime = TimeGui(application, [&] { bare.Play(frames); });

        const int dropped = count.displayed - count.shown;
        std::printf("  %8d %8d %9d %7d %8d %7d %6d %10.1f %9.1f %9.1f %9.1f %9.1f\n", row.size, frames, count.displayed,
                    count.shown, dropped, count.passedOver, count.gaps, count.longestMs, startMs, played.busyMs,
                    played.cpuMs, bareTime.busyMs);
        std::printf("  %8s played for %.0f ms (bare %.0f ms); bare CPU %.1f ms\n", "", played.wallMs, bareTime.wallMs,
                    bareTime.cpuMs);
        std::fflush(stdout);
        allShown = allShown && count.shown * 100 >= frames * 98;
        row.measured = played.busyMs;
        row.bare = bareTime.busyMs;
    });
    std::printf("Frames shown: %s (goal: at least 98 %% of each run's frames, 245 of 250 in 10 s)\n",
                allShown ? "met" : "NOT met");
    const bool gui = zdbench::PrintGrowth("Trimmer playback: the GUI thread's time in event handlers while playing n "
                                          "seconds, against a bare 25 fps pixmap timer for as many frames",
                                          rows, 2.0);
    return allShown && gui ? 0 : 1;
}
