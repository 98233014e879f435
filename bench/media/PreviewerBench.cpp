// Thumbnails of the bin through the media previewer against a bare pool job that decodes the
// same first frames and scales them, in the same run; the longest wait of a timer on the GUI
// thread while thumbnails load, and while movies are loaded by the media handler and their
// thumbnails drawn as each load ends; and the decodes that a burst of requests for one loading
// asset costs.

#include "../support/GrowthTable.h"

#include "engines/ledra/assets/AbstractMediaBackend.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "engines/tovel/Tovel.h"
#include "media/MediaPreviewer.h"
#include "projectio/MediaHandler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFuture>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace kesp;
using kesp::ui::media::MediaPreviewer;

namespace {

constexpr int DistinctFiles = 50;

/// The FFmpeg backend with its frame decodes counted.
class CountingBackend : public ledra::AbstractMediaBackend {
public:
    std::shared_ptr<ledra::MediaAssetReader> OpenReader(const std::wstring& path, const std::wstring& last) override
    {
        return std::make_shared<Reader>(m_inner.OpenReader(path, last), m_decodes);
    }
    std::atomic<int>& Decodes() { return m_decodes; }

private:
    class Reader : public ledra::MediaAssetReader {
    public:
        Reader(std::shared_ptr<ledra::MediaAssetReader> inner, std::atomic<int>& decodes)
            : m_inner(std::move(inner))
            , m_decodes(decodes)
        {
        }
        int Status() const override { return m_inner->Status(); }
        bool HasVideo() const override { return m_inner->HasVideo(); }
        bool HasAudio() const override { return m_inner->HasAudio(); }
        void Sleep() override { m_inner->Sleep(); }
        void Wake() override { m_inner->Wake(); }
        ledra::MediaInfo Info() const override { return m_inner->Info(); }
        bool ReadVideoFrame(int frame, ledra::VideoFramePixels& pixels) override
        {
            ++m_decodes;
            return m_inner->ReadVideoFrame(frame, pixels);
        }
        void SetDecodeThreads(int threads) override { m_inner->SetDecodeThreads(threads); }

    private:
        std::shared_ptr<ledra::MediaAssetReader> m_inner;
        std::atomic<int>& m_decodes;
    };
    tso::media::QvMediaBackend m_inner;
    std::atomic<int> m_decodes{0};
};

QStringList MakeClips(const QString& folder)
{
    QStringList files;
    for (int i = 0; i < DistinctFiles; ++i) {
        const QString path = QStringLiteral("%1/clip_%2.mp4").arg(folder).arg(i);
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-v", "error", "-y", "-f", "lavfi", "-i",
                      QStringLiteral("testsrc2=size=1920x1080:rate=25:duration=0.2"), "-vf",
                      QStringLiteral("hue=h=%1").arg(i * 7), "-c:v", "libx264", "-pix_fmt", "yuv420p", path});
        if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
            std::fprintf(stderr, "ffmpeg could not make %s\n", qPrintable(path));
            return {};
        }
        files << path;
    }
    return files;
}

std::vector<std::shared_ptr<ledra::MediaAsset>> OpenAssets(const QStringList& files, int count,
                                                           const std::shared_ptr<ledra::AbstractMediaBackend>& media)
{
    std::vector<std::shared_ptr<ledra::MediaAsset>> assets;
    for (int i = 0; i < count; ++i) {
        auto asset = ledra::MediaAsset::Create(files[i % files.size()].toStdWString());
        asset->Open(media);
        assets.push_back(asset);
    }
    return assets;
}

/// The bare job: open, decode frame 0 (FFmpeg and libswscale), scale into the box, on the pool.
double BareMs(const std::vector<std::shared_ptr<ledra::MediaAsset>>& assets)
{
    tso::media::QvMediaBackend backend;
    const auto start = std::chrono::steady_clock::now();
    std::vector<QFuture<QImage>> futures;
    for (const auto& asset : assets) {
        const std::wstring path = asset->Filename();
        futures.push_back(QtConcurrent::run(QThreadPool::globalInstance(), [&backend, path] {
            const auto reader = backend.OpenReader(path, std::wstring());
            ledra::VideoFramePixels pixels;
            if (!reader->ReadVideoFrame(0, pixels))
                return QImage();
            const QImage frame(pixels.rgba.data(), pixels.width, pixels.height, pixels.width * 4,
                               QImage::Format_RGBA8888);
            return frame.scaled(QSize(212, 120), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }));
    }
    for (auto& future : futures)
        future.waitForFinished();
    return zdbench::ElapsedMs(start);
}

double PreviewerMs(const std::vector<std::shared_ptr<ledra::MediaAsset>>& assets, int& failures)
{
    MediaPreviewer previewer;
    previewer.SetPreviewSize(QSize(106, 60));
    previewer.SetAspectRatioMode(Qt::KeepAspectRatio);
    std::size_t answers = 0;
    failures = 0;
    QObject::connect(&previewer, &MediaPreviewer::MediaFrameReady, [&] { ++answers; });
    QObject::connect(&previewer, &MediaPreviewer::Error, [&] {
        ++answers;
        ++failures;
    });
    const auto start = std::chrono::steady_clock::now();
    for (const auto& asset : assets)
        previewer.RequestMediaFrame(asset, 0, 0, 2.0, MediaPreviewer::Thumbnail);
    while (answers < assets.size())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return zdbench::ElapsedMs(start);
}

/// Ticks a 20 ms timer on the GUI thread and keeps the longest gap between its ticks.
class TimerGap {
public:
    TimerGap()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const double now = Now();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_clock.start();
        m_timer.start();
    }
    double Now() const { return double(m_clock.nsecsElapsed()) / 1e6; }
    /// Runs the event loop until `done`, then 60 ms more for the ticks after the last answer.
    double LongestUntil(const std::function<bool()>& done)
    {
        while (!done())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const double end = Now() + 60.0;
        while (Now() < end)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        return m_longest;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_last = 0.0;
    double m_longest = 0.0;
};

/// The longest gap, in milliseconds, between the ticks of a 20 ms timer on the GUI thread while
/// the thumbnails of `assets` (already open) are asked for and arrive.
double LongestTimerGapMs(const std::vector<std::shared_ptr<ledra::MediaAsset>>& assets)
{
    MediaPreviewer previewer;
    previewer.SetPreviewSize(QSize(106, 60));
    previewer.SetAspectRatioMode(Qt::KeepAspectRatio);
    std::size_t answers = 0;
    QObject::connect(&previewer, &MediaPreviewer::MediaFrameReady, [&] { ++answers; });
    QObject::connect(&previewer, &MediaPreviewer::Error, [&] { ++answers; });
    TimerGap gap;
    for (const auto& asset : assets)
        previewer.RequestMediaFrame(asset, 0, 0, 2.0, MediaPreviewer::Thumbnail);
    return gap.LongestUntil([&] { return answers >= assets.size(); });
}

/// The longest gap of the GUI thread's timer while the media handler loads `count` movies that
/// were never opened (as an import does) and the previewer draws each one's thumbnail as soon as
/// its load ends.
double LongestImportGapMs(const QStringList& files, int count, const std::shared_ptr<kesp::tovel::Tovel>& tovel)
{
    const auto handler = kesp::ui::common::MediaHandler::Create();
    handler->SetPlaybackLibrary(tovel);
    MediaPreviewer previewer;
    previewer.SetPreviewSize(QSize(106, 60));
    previewer.SetAspectRatioMode(Qt::KeepAspectRatio);
    int answers = 0;
    QObject::connect(&previewer, &MediaPreviewer::MediaFrameReady, [&] { ++answers; });
    QObject::connect(&previewer, &MediaPreviewer::Error, [&] { ++answers; });
    QObject::connect(handler.get(), &kesp::ui::common::MediaHandler::Loaded,
                     [&](const std::shared_ptr<ledra::MediaAsset>& asset) {
                         previewer.RequestMediaFrame(asset, 0, 0, 2.0, MediaPreviewer::Thumbnail);
                     });
    std::vector<std::shared_ptr<ledra::MediaAsset>> assets;
    for (int i = 0; i < count; ++i)
        assets.push_back(ledra::MediaAsset::Create(files[i % files.size()].toStdWString()));
    TimerGap gap;
    for (const auto& asset : assets)
        handler->LoadMedia(asset);
    const double longest = gap.LongestUntil([&] { return answers >= count; });
    handler->CancelAll();
    return longest;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    const QStringList files = MakeClips(folder.path());
    if (files.isEmpty())
        return 2;
    const auto media = std::make_shared<tso::media::QvMediaBackend>();
    bool met = true;
    int failures = 0;

    // Warm the file cache and the decoder's libraries once.
    BareMs(OpenAssets(files, DistinctFiles, media));

    const auto thumbnails = zdbench::MeasureSizes({5, 50, 500}, [&](zdbench::GrowthRow& row) {
        const auto assets = OpenAssets(files, row.size, media);
        std::vector<double> bare, measured;
        for (int run = 0; run < 3; ++run) {
            bare.push_back(BareMs(assets));
            int failed = 0;
            measured.push_back(PreviewerMs(assets, failed));
            failures += failed;
        }
        row.bare = zdbench::Median(bare);
        row.measured = zdbench::Median(measured);
    });
    met =
        zdbench::PrintGrowth("Thumbnails of distinct 1080p clips (frame 0, 106 x 60, ratio 2)", thumbnails, 1.3) && met;
    if (failures > 0) {
        std::printf("  %d thumbnails failed\n", failures);
        met = false;
    }

    // The GUI thread keeps ticking while thumbnails load.
    std::printf("Longest gap of a 20 ms timer on the GUI thread while thumbnails load (goal: at most 100 ms)\n");
    std::printf("  %8s %10s %8s\n", "clips", "gap ms", "goal");
    for (int count : {1, 10, 100}) {
        const auto assets = OpenAssets(files, count, media);
        const double gap = LongestTimerGapMs(assets);
        const bool rowMet = gap <= 100.0;
        met = met && rowMet;
        std::printf("  %8d %10.1f %8s\n", count, gap, rowMet ? "met" : "NOT met");
    }

    // The GUI thread keeps ticking while movies are imported: loaded on the handler's pool, each
    // thumbnail asked for as its load ends.
    ledra::AbstractMediaBackend::SetDefault(media);
    const auto tovel = kesp::tovel::Tovel::Create();
    QTemporaryDir cache;
    if (tovel->Initialize(cache.path() + QStringLiteral("/Media Cache")) != kesp::tovel::Tovel::InitResult_Ok) {
        std::fprintf(stderr, "the media cache could not be made\n");
        return 2;
    }
    std::printf("Longest gap of a 20 ms timer on the GUI thread while movies load and draw their thumbnails "
                "(goal: at most 100 ms)\n");
    std::printf("  %8s %10s %8s\n", "movies", "gap ms", "goal");
    for (int count : {1, 10, 100}) {
        const double gap = LongestImportGapMs(files, count, tovel);
        const bool rowMet = gap <= 100.0;
        met = met && rowMet;
        std::printf("  %8d %10.1f %8s\n", count, gap, rowMet ? "met" : "NOT met");
    }

    // Requests for one asset while its first loader runs: the running one and the newest decode.
    std::printf("Requests for one asset while it loads\n  %8s %8s %8s\n", "requests", "decodes", "goal");
    for (int requests : {10, 100, 1000}) {
        const auto counting = std::make_shared<CountingBackend>();
        auto asset = ledra::MediaAsset::Create(files[0].toStdWString());
        asset->Open(counting);
        MediaPreviewer previewer;
        int answers = 0;
        QObject::connect(&previewer, &MediaPreviewer::MediaFrameReady, [&] { ++answers; });
        QObject::connect(&previewer, &MediaPreviewer::Error, [&] { ++answers; });
        for (int i = 0; i < requests; ++i)
            previewer.RequestMediaFrame(asset, i % 5, 0, 1.0, MediaPreviewer::Thumbnail);
        QElapsedTimer waited;
        waited.start();
        while (answers < 2 && waited.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const int decodes = counting->Decodes().load();
        const bool rowMet = decodes <= 2;
        met = met && rowMet;
        std::printf("  %8d %8d %8s\n", requests, decodes, rowMet ? "met" : "NOT met");
    }
    std::fflush(stdout);
    return met ? 0 : 1;
}
