// What the pictures on the clips cost: a film strip of a 1080p H.264 clip decoded on the
// preview worker, against reading the same frames straight through the media reader and
// scaling each to its tile; the first and last frames of many clips against a bare decoder; the
// GUI timer's longest gap while strips decode; a strip asked again with unchanged geometry,
// served from the clip's cache, for growing numbers of clips; a stereo waveform drawn on the
// audio worker against a bare read of its peak file drawn with QPainter; and the trimmer's
// frame loader handing over frames in order against a bare sequential decode.

#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/MediaFrameReads.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "engines/tovel/Tovel.h"
#include "engines/tovel/WaveformPeakFileHelper.h"
#include "timeline/previews/AudioPreviewActiveObject.h"
#include "timeline/previews/VisualPreviewActiveObject.h"
#include "trimmer/TrimmerFrameLoader.h"

#include "bench/support/BareFfmpegDecoder.h"
#include "bench/support/GrowthTable.h"
#include "bench/support/TestMovie.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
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

/// Waits for `count` callbacks of a preview worker whose results are `Info`.
template <typename Info>
struct CallbackWaiter {
    std::mutex mutex;
    std::condition_variable condition;
    int done = 0;
    std::function<void(const Info&)> Callback()
    {
        return [this](const Info&) {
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
using Waiter = CallbackWaiter<VisualPreviewActiveObject::CallbackInfo>;

/// The median of three film strips of the clip extracted on a new preview worker, from the
/// request until the strip is delivered; the worker's opening of its reader is counted in, the
/// worker's teardown (its reader let go) is not.
double MeasureFilmStrip(const std::shared_ptr<kesp::ledra::MediaAsset>& asset,
                        const VisualPreviewActiveObject::FilmStripInfo& info)
{
    std::vector<double> times;
    for (int run = 0; run < 3; ++run) {
        VisualPreviewActiveObject object(nullptr);
        Waiter waiter;
        const auto start = std::chrono::steady_clock::now();
        object.ExtractFilmStrip(asset, qvtl::QvID(), 0, info, waiter.Callback());
        waiter.WaitFor(1);
        times.push_back(zdbench::ElapsedMs(start));
    }
    return zdbench::Median(std::move(times));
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

void BM_FilmStripKeptReaderAgainstBareFfmpeg(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({2, 20, 200}, [](zdbench::GrowthRow& row) {
            const auto asset = OpenVideo();
            const auto info = StripOf(row.size);
            // One preview worker for all runs, as a timeline keeps it: after the first strip
            // its reader of the file stays open. Each run is another clip, so that none comes
            // from a clip's cache.
            VisualPreviewActiveObject object(nullptr);
            {
                Waiter first;
                object.ExtractFilmStrip(asset, qvtl::QvID::Generate(), 0, info, first.Callback());
                first.WaitFor(1);
            }
            row.measured = zdbench::MedianMs(3, [&] {
                Waiter waiter;
                object.ExtractFilmStrip(asset, qvtl::QvID::Generate(), 0, info, waiter.Callback());
                waiter.WaitFor(1);
            });
            // The bare decoder likewise stays open from one run to the next.
            const auto geometry = VisualPreviewActiveObject::Geometry(1920, 1080, 1.0, 0, info);
            std::vector<std::uint8_t> tile(std::size_t(geometry.tileWidth) * 55 * 4);
            zdbench::BareFfmpegDecoder decoder(Video().toStdString());
            const auto strip = [&] {
                for (int i = 0; i < geometry.tileCount; ++i)
                    decoder.Frame(VisualPreviewActiveObject::TileFrame(i, geometry, info), geometry.tileWidth, 55,
                                  tile.data(), geometry.tileWidth * 4);
                benchmark::DoNotOptimize(tile.data());
            };
            strip();
            row.bare = zdbench::MedianMs(3, strip);
        });
        zdbench::PrintGrowth("A film strip of N tiles on a preview worker that keeps its reader open, against a bare "
                             "FFmpeg decoder kept open",
                             rows, 1.2);
    }
}
BENCHMARK(BM_FilmStripKeptReaderAgainstBareFfmpeg)->Iterations(1)->Unit(benchmark::kMillisecond);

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

/// A stereo 440 Hz tone of `seconds` at 48 kHz, opened, with its peak file made by the media
/// cache and attached to its sound.
struct StereoTone {
    explicit StereoTone(int seconds)
    {
        const QString wav = folder.filePath(QStringLiteral("tone.wav"));
        if (!zdbench::detail::RunFfmpeg(
                {"-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds),
                 "-ac", "2", "-c:a", "pcm_s16le", wav}))
            return;
        tovel->Initialize(folder.filePath(QStringLiteral("cache/Media Cache")));
        asset = kesp::ledra::MediaAsset::Create(wav.toStdWString());
        asset->Open(std::make_shared<tso::media::QvMediaBackend>());
        peakFile = kesp::tovel::WaveformPeakFileHelper::CreateWaveformPeakFile(
            asset, tovel->MediaCacheFolderPath(), tovel->MediaCacheErrorLog(), tovel->OpenMediaDatabaseConnection(),
            L".cvpk");
        if (peakFile.empty() || !kesp::tovel::WaveformPeakFileHelper::SetWaveformPreviewAvailable(asset, peakFile))
            std::fprintf(stderr, "no peak file for %d s of sound\n", seconds);
    }

    QTemporaryDir folder;
    std::shared_ptr<kesp::tovel::Tovel> tovel = kesp::tovel::Tovel::Create();
    std::shared_ptr<kesp::ledra::MediaAsset> asset;
    std::wstring peakFile;
};

/// The bare drawing of a waveform: the peak file read whole, the smallest and largest value of
/// both channels over each column's peaks, one QPainter line a column in decibels from -60 dB,
/// white on transparent, then inverted.
QImage BareWaveform(const QString& peakFile, int width, int height)
{
    QFile file(peakFile);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    const QByteArray bytes = file.readAll();
    constexpr int kHeader = 28;
    if (bytes.size() < kHeader)
        return QImage();
    std::uint32_t channels = 0;
    std::uint64_t count = 0;
    std::memcpy(&channels, bytes.constData() + 12, 4);
    std::memcpy(&count, bytes.constData() + 20, 8);
    if (channels == 0 || std::uint64_t(bytes.size() - kHeader) < count * channels * 4)
        return QImage();
    std::vector<std::int16_t> values(std::size_t(count * channels * 2));
    std::memcpy(values.data(), bytes.constData() + kHeader, values.size() * 2);
    const auto level = [](int value) {
        const double amplitude = std::min(1.0, std::abs(value) / 32767.0);
        return amplitude <= 0.001 ? 0.0 : std::max(0.0, 1.0 + 20.0 * std::log10(amplitude) / 60.0);
    };
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setPen(Qt::white);
        const double half = (height - 1) / 2.0;
        for (int x = 0; x < width; ++x) {
            const std::size_t first = std::size_t(double(count) * x / width);
            const std::size_t last =
                std::clamp<std::size_t>(std::size_t(std::ceil(double(count) * (x + 1) / width)), first + 1, count);
            int low = 0, high = 0;
            for (std::size_t i = first * channels * 2; i < last * channels * 2; i += 2) {
                low = std::min<int>(low, values[i]);
                high = std::max<int>(high, values[i + 1]);
            }
            painter.drawLine(x, int(std::lround(half - level(high) * half)), x,
                             int(std::lround(half + level(low) * half)));
        }
    }
    image.invertPixels(QImage::InvertRgb);
    return image;
}

void BM_WaveformGrowth(benchmark::State& state)
{
    using kesp::ui::sequence::AudioPreviewActiveObject;
    using WaveformWaiter = CallbackWaiter<AudioPreviewActiveObject::CallbackInfo>;
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({6, 60, 600}, [](zdbench::GrowthRow& row) {
            const StereoTone tone(row.size);
            if (!tone.asset || tone.peakFile.empty())
                return;
            AudioPreviewActiveObject object(nullptr);
            // Each run draws for a clip of its own, so that none comes from the clip's cache.
            row.measured = zdbench::MedianMs(9, [&] {
                WaveformWaiter waiter;
                object.ExtractWaveform(tone.asset, qvtl::QvID::Generate(), 0.0, double(row.size), 1920, 55,
                                       kesp::tovel::WaveformPreview::Style_Combined,
                                       kesp::tovel::WaveformPreview::Scale_Decibel, waiter.Callback());
                waiter.WaitFor(1);
            });
            const QString peaks = QString::fromStdWString(tone.peakFile);
            row.bare = zdbench::MedianMs(9, [&] { benchmark::DoNotOptimize(BareWaveform(peaks, 1920, 55)); });
        });
        zdbench::PrintGrowth("A stereo waveform of N seconds at 1,920 x 55 on the audio worker, against a bare read "
                             "of its peak file, min/max per column, QPainter lines and invert",
                             rows, 1.5);
    }
}
BENCHMARK(BM_WaveformGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

/// The 1080p test movie `seconds` long (a multiple of ten), made once per run.
QString LongVideo(int seconds)
{
    static QTemporaryDir folder;
    return zdbench::MakeTestMovie(folder.path(), QStringLiteral("testsrc2_1080p_%1s.mp4").arg(seconds), seconds);
}

void BM_LoaderFramesGrowth(benchmark::State& state)
{
    using kesp::ui::trimmer::TrimmerFrameLoader;
    for (auto _ : state) {
        std::vector<double> loaderRates, bareRates;
        std::vector<int> missed;
        const auto rows = zdbench::MeasureSizes({25, 250, 2500}, [&](zdbench::GrowthRow& row) {
            const int count = row.size;
            const QString video = count > 250 ? LongVideo(100) : Video();
            const auto asset = kesp::ledra::MediaAsset::Create(video.toStdWString());
            asset->Open(std::make_shared<tso::media::QvMediaBackend>());
            const int runs = count > 250 ? 1 : 3;
            missed.push_back(0);
            // The same frames one after another from one open file, on as many threads as FFmpeg
            // picks (as the reader decodes), each converted into one reused BGRA buffer.
            std::vector<std::uint8_t> buffer(std::size_t(1920) * 1080 * 4);
            row.bare = zdbench::MedianMs(runs, [&] {
                zdbench::BareFfmpegDecoder decoder(video.toStdString(), 0);
                for (int frame = 0; frame < count; ++frame)
                    decoder.Frame(frame, 1920, 1080, buffer.data(), 1920 * 4);
                benchmark::DoNotOptimize(buffer.data());
            });
            TrimmerFrameLoader loader;
            loader.SetAsset(asset);
            if (!loader.HasReader()) {
                std::fprintf(stderr, "the loader has no reader\n");
                loaderRates.push_back(0.0);
                bareRates.push_back(count / (row.bare / 1000.0));
                return;
            }
            row.measured = zdbench::MedianMs(runs, [&] {
                // The request's 200 ms head start is the loader's own and counted in. Each frame
                // is asked for 1 ms after the last was handed over, as a playing engine asks a
                // frame period after the last, so that the worker has taken up the next frame.
                loader.Request(0, count, 2);
                for (int frame = 0; frame < count; ++frame) {
                    if (!loader.TakeFrame(frame))
                        ++missed.back();
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                loader.Stop();
            });
            loaderRates.push_back(count / (row.measured / 1000.0));
            bareRates.push_back(count / (row.bare / 1000.0));
        });
        zdbench::PrintGrowth("The trimmer's frame loader handing over N 1080p frames in order at full size, against "
                             "a bare FFmpeg sequential decode into one reused BGRA buffer",
                             rows, 1.25);
        std::printf("  frames a second (goal: the loader at least 0.8 times the bare decode), and the frames the "
                    "loader did not hand over in time over all runs:\n");
        for (std::size_t i = 0; i < loaderRates.size(); ++i)
            std::printf("  %8d loader %8.1f bare %8.1f ratio %5.2f %-7s missed %d\n", rows[i].size, loaderRates[i],
                        bareRates[i], loaderRates[i] / bareRates[i],
                        loaderRates[i] >= 0.8 * bareRates[i] ? "met" : "NOT met", missed[i]);
    }
}
BENCHMARK(BM_LoaderFramesGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
