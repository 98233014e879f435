// What the pictures on the clips cost: a film strip of a 1080p H.264 clip decoded on the
// preview worker, against reading the same frames straight through the media reader and
// scaling each to its tile; the first and last frames of many clips against a bare decoder; the
// GUI timer's longest gap while strips decode; and a strip asked again with unchanged geometry,
// served from the clip's cache, for growing numbers of clips.

#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/MediaFrameReads.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "sequence/timeline/previews/VisualPreviewActiveObject.h"

#include "bench/support/BareFfmpegDecoder.h"
#include "bench/support/GrowthTable.h"
#include "bench/support/TestMovie.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

using kesp::ui::sequence::VisualPreviewActiveObject;

/// A 10 s 1080p H.264 file with a key frame every 50 frames, made once per run.
QString Video()
{
    static QTemporaryDir folder;
    static QString path;
    if (path.isEmpty())
        path = zdbench::MakeTestMovie(folder.path(), QStringLiteral("testsrc2_1080p.mp4"));
    return path;
}

std::shared_ptr<kesp::ledra::MediaAsset> OpenVideo()
{
    auto asset = kesp::ledra::MediaAsset::Create(Video().toStdWString());
    asset->Open(std::make_shared<tso::media::QvMediaBackend>());
    return asset;
}

/// A strip at Large of a clip of all 250 frames, `tiles` tiles wide, the whole clip visible.
VisualPreviewActiveObject::FilmStripInfo StripOf(int tiles)
{
    VisualPreviewActiveObject::FilmStripInfo info;
    info.height = 55;
    info.clipWidth = tiles * 98; // 1080p at a quarter, 55 high: tiles of 98
    info.width = info.clipWidth;
    info.frameRate = 25.0;
    info.mediaFrameRate = 25.0;
    info.firstFrame = 0;
    info.lastFrame = 249;
    return info;
}

/// Waits for `count` callbacks.
struct Waiter {
    std::mutex mutex;
    std::condition_variable condition;
    int done = 0;
    VisualPreviewActiveObject::Callback Callback()
    {
        return [this](const VisualPreviewActiveObject::CallbackInfo&) {
            std::lock_guard<std::mutex> lock(mutex);
            ++done;
            condition.notify_all();
        };
    }
    /// The GUI thread's queued work (the release of the jobs' working copies) goes on meanwhile.
    void WaitFor(int count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!condition.wait_for(lock, std::chrono::milliseconds(5), [&] { return done >= count; })) {
            lock.unlock();
            QCoreApplication::processEvents();
            lock.lock();
        }
    }
};

/// The median of three film strips of the clip extracted on the preview worker.
double MeasureFilmStrip(const std::shared_ptr<kesp::ledra::MediaAsset>& asset,
                        const VisualPreviewActiveObject::FilmStripInfo& info)
{
    return zdbench::MedianMs(3, [&] {
        VisualPreviewActiveObject object(nullptr);
        Waiter waiter;
        object.ExtractFilmStrip(asset, qvtl::QvID(), 0, info, waiter.Callback());
        waiter.WaitFor(1);
    });
}

void BM_FilmStripGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({2, 20, 200}, [](zdbench::GrowthRow& row) {
            const auto asset = OpenVideo();
            const auto info = StripOf(row.size);
            row.measured = MeasureFilmStrip(asset, info);
            const auto geometry = VisualPreviewActiveObject::Geometry(1920, 1080, 1.0, 0, info);
            row.bare = zdbench::MedianMs(3, [&] {
                const auto reader = tso::media::QvMediaBackend().OpenReader(asset->Filename(), std::wstring());
                for (int i = 0; i < geometry.tileCount; ++i) {
                    QImage frame;
                    kesp::ledra::MediaFrameReads::GetVideoFrameUsingFrameRate(
                        *reader, 25.0, VisualPreviewActiveObject::TileFrame(i, geometry, info), 2, frame, 4);
                    benchmark::DoNotOptimize(
                        frame.scaled(geometry.tileWidth, 55, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
                }
            });
        });
        zdbench::PrintGrowth("A film strip of N tiles of a 1080p H.264 clip on the preview worker, against reading "
                             "the same frames through the media reader and scaling each to its tile",
                             rows, 1.2);
    }
}
BENCHMARK(BM_FilmStripGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FilmStripAgainstBareFfmpeg(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({2, 20, 200}, [](zdbench::GrowthRow& row) {
            const auto asset = OpenVideo();
            const auto info = StripOf(row.size);
            row.measured = MeasureFilmStrip(asset, info);
            // One decoder on the file, forward through the tiles' frames, each scaled straight
            // to its tile.
            const auto geometry = VisualPreviewActiveObject::Geometry(1920, 1080, 1.0, 0, info);
            std::vector<std::uint8_t> tile(std::size_t(geometry.tileWidth) * 55 * 4);
            row.bare = zdbench::MedianMs(3, [&] {
                zdbench::BareFfmpegDecoder decoder(Video().toStdString());
                for (int i = 0; i < geometry.tileCount; ++i)
                    decoder.Frame(VisualPreviewActiveObject::TileFrame(i, geometry, info), geometry.tileWidth, 55,
                                  tile.data(), geometry.tileWidth * 4);
                benchmark::DoNotOptimize(tile.data());
            });
        });
        zdbench::PrintGrowth("A film strip of N tiles of a 1080p H.264 clip on the preview worker, against a bare "
                             "FFmpeg program decoding the same frames with one decoder and scaling each to its tile",
                             rows, 1.2);
    }
}
BENCHMARK(BM_FilmStripAgainstBareFfmpeg)->Iterations(1)->Unit(benchmark::kMillisecond);

/// The source range clip `i` of `count` shows: 50 frames starting somewhere in the first 200.
int ClipStart(int i) { return (i * 37) % 200; }

void BM_FirstAndLastFramesGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({2, 20, 200}, [](zdbench::GrowthRow& row) {
            const auto asset = OpenVideo();
            std::vector<qvtl::QvID> clips(std::size_t(row.size));
            for (auto& clip : clips)
                clip = qvtl::QvID::Generate();
            row.measured = zdbench::MedianMs(3, [&] {
                VisualPreviewActiveObject object(nullptr);
                Waiter waiter;
                for (int i = 0; i < row.size; ++i) {
                    object.ExtractFrame(asset, clips[std::size_t(i)], VisualPreviewActiveObject::FirstFrame, 25.0,
                                        ClipStart(i), waiter.Callback());
                    object.ExtractFrame(asset, clips[std::size_t(i)], VisualPreviewActiveObject::LastFrame, 25.0,
                                        ClipStart(i) + 49, waiter.Callback());
                }
                waiter.WaitFor(2 * row.size);
            });
            // The same frames in the same order from one open file, each scaled straight to the
            // picture's size (120 high, its width rounded up).
            std::vector<std::uint8_t> picture(std::size_t(214) * 120 * 4);
            row.bare = zdbench::MedianMs(3, [&] {
                zdbench::BareFfmpegDecoder decoder(Video().toStdString());
                for (int i = 0; i < row.size; ++i) {
                    decoder.Frame(ClipStart(i), 214, 120, picture.data(), 214 * 4);
                    decoder.Frame(ClipStart(i) + 49, 214, 120, picture.data(), 214 * 4);
                }
                benchmark::DoNotOptimize(picture.data());
            });
        });
        zdbench::PrintGrowth("The first and last frames of N clips of a 1080p H.264 clip on the preview worker, "
                             "against a bare FFmpeg program decoding the same frames from one open file",
                             rows, 1.3);
    }
}
BENCHMARK(BM_FirstAndLastFramesGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

/// The longest gap between the ticks of a 10 ms timer on the GUI thread, from the moment `count`
/// strips of four tiles are asked for until the last is delivered.
double LongestTimerGapWhileStripsDecode(const std::shared_ptr<kesp::ledra::MediaAsset>& asset, int count)
{
    VisualPreviewActiveObject object(nullptr);
    std::atomic<int> done{0};
    QEventLoop loop;
    QElapsedTimer clock;
    double longest = 0.0;
    double last = 0.0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const double now = double(clock.nsecsElapsed()) / 1e6;
        longest = std::max(longest, now - last);
        last = now;
        if (done.load() >= count)
            loop.quit();
    });
    clock.start();
    timer.start();
    const auto info = StripOf(4);
    for (int i = 0; i < count; ++i)
        object.ExtractFilmStrip(asset, qvtl::QvID::Generate(), 0, info,
                                [&done](const VisualPreviewActiveObject::CallbackInfo&) { ++done; });
    loop.exec();
    return longest;
}

void BM_TimerGapWhileStripsDecode(benchmark::State& state)
{
    for (auto _ : state) {
        const auto asset = OpenVideo();
        std::printf("Longest gap of a 10 ms timer on the GUI thread while N strips of four tiles decode "
                    "(goal: at most 50 ms)\n  %8s %10s %8s\n",
                    "strips", "gap ms", "goal");
        for (int count : {2, 20, 200}) {
            const double gap = LongestTimerGapWhileStripsDecode(asset, count);
            std::printf("  %8d %10.1f %8s\n", count, gap, gap <= 50.0 ? "met" : "NOT met");
        }
    }
}
BENCHMARK(BM_TimerGapWhileStripsDecode)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CachedStripGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto asset = OpenVideo();
        const auto rows = zdbench::MeasureSizes({10, 100, 1000}, [&](zdbench::GrowthRow& row) {
            VisualPreviewActiveObject object(nullptr);
            // Every clip's strip is drawn once while failing reads would cost nothing; the strips
            // are two tiles so that filling the caches stays short.
            const auto info = StripOf(2);
            std::vector<qvtl::QvID> clips(std::size_t(row.size));
            {
                Waiter first;
                for (const auto& clip : clips)
                    object.ExtractFilmStrip(asset, clip, 0, info, first.Callback());
                first.WaitFor(row.size);
            }
            row.measured = zdbench::MedianMs(3, [&] {
                Waiter again;
                for (const auto& clip : clips)
                    object.ExtractFilmStrip(asset, clip, 0, info, again.Callback());
                again.WaitFor(row.size);
            });
        });
        zdbench::PrintGrowth("N clips asking again for unchanged strips, all served from their caches", rows, 0.0);
    }
}
BENCHMARK(BM_CachedStripGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
