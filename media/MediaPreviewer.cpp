#include "media/MediaPreviewer.h"

#include "engines/ledra/assets/AbstractMediaBackend.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/MediaAssetReader.h"
#include "engines/ledra/media/MediaAudioStream.h"

#include <QFutureWatcher>
#include <QImageReader>
#include <QPointer>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kesp::ui::media {

using LoadResult = MediaPreviewer::LoadResult;
using Watcher = MediaPreviewer::Watcher;

namespace {

LoadResult LoadImageFile(const QString& path, const QSize& size)
{
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull())
        return {QImage(), reader.errorString()};
    return {MediaPreviewer::Scaled(image, size), QString()};
}

LoadResult LoadMediaFrame(const std::shared_ptr<ledra::AbstractMediaBackend>& backend, const std::wstring& path,
                          const std::wstring& lastPath, int frame, const QSize& size)
{
    if (!backend)
        return {QImage(), QStringLiteral("No media library")};
    const auto reader = backend->OpenReader(path, lastPath);
    ledra::VideoFramePixels pixels;
    if (!reader || reader->Status() != ledra::MediaAssetReader::Usable || !reader->ReadVideoFrame(frame, pixels)
        || pixels.width <= 0 || pixels.height <= 0)
        return {QImage(), QStringLiteral("The frame could not be decoded")};
    const QImage image(pixels.rgba.data(), pixels.width, pixels.height, pixels.width * 4, QImage::Format_RGBA8888);
    return {MediaPreviewer::Scaled(image, size), QString()};
}

/// What a waveform loader needs of the stream, read on the GUI thread.
struct WaveformJob {
    int sampleRate = 0;
    std::int64_t sampleCount = 0;
    int channels = 0;
    std::wstring peakFile;
    double startOffset = 0.0;
    tovel::WaveformPreview::Style style = tovel::WaveformPreview::Style_Combined;
    tovel::WaveformPreview::Scale scale = tovel::WaveformPreview::Scale_Decibel;
    QSize pixels;
};

LoadResult LoadWaveform(const WaveformJob& job)
{
    const QString failed = QCoreApplication::translate("MediaPreviewer", "The audio waveform cannot be displayed.");
    if (job.pixels.isEmpty())
        return {QImage(), failed};
    QImage image(job.pixels, QImage::Format_ARGB32);
    if (image.isNull())
        return {QImage(), failed};
    try {
        tovel::WaveformPreview preview(job.sampleRate, job.sampleCount, job.channels, job.peakFile, job.startOffset);
        preview.SetStyle(job.style);
        preview.SetScale(job.scale);
        if (preview.CreateImage(image.width(), image.height(), 1, image.bits(), std::size_t(image.sizeInBytes())) != 0)
            return {QImage(), failed};
    } catch (const std::exception&) {
        return {QImage(), failed};
    }
    return {image, QString()};
}

} // namespace

struct MediaPreviewer::Private {
    QSize size{106, 60};
    QSize waveformSize{-1, -1};
    /// The newest request number of each asset and kind.
    std::unordered_map<qvtl::QvID, quint64> newest[3];
    quint64 counter = 0;
    std::vector<QPointer<Watcher>> watchers;
};

MediaPreviewer::MediaPreviewer(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
}

MediaPreviewer::~MediaPreviewer() { Clear(); }

void MediaPreviewer::SetPreviewSize(const QSize& size) { d->size = size; }

QSize MediaPreviewer::PreviewSize() const { return d->size; }

void MediaPreviewer::SetWaveformSize(const QSize& size) { d->waveformSize = size; }

QSize MediaPreviewer::WaveformSize() const { return d->waveformSize; }

QImage MediaPreviewer::Scaled(const QImage& image, const QSize& size)
{
    if (image.isNull() || !size.isValid())
        return image.copy();
    return image.convertToFormat(QImage::Format_ARGB32).scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

int MediaPreviewer::PendingCount() const
{
    int count = 0;
    for (const auto& watcher : d->watchers)
        if (watcher && !watcher->isFinished())
            ++count;
    return count;
}

void MediaPreviewer::Clear()
{
    for (const auto& watcher : d->watchers) {
        if (!watcher)
            continue;
        watcher->disconnect(this);
        try {
            watcher->waitForFinished();
        } catch (...) {
        }
        delete watcher.data();
    }
    d->watchers.clear();
    for (auto& newest : d->newest)
        newest.clear();
}

MediaPreviewer::Watcher* MediaPreviewer::NewWatcher()
{
    d->watchers.erase(std::remove_if(d->watchers.begin(), d->watchers.end(),
                                     [](const QPointer<Watcher>& watcher) { return watcher.isNull(); }),
                      d->watchers.end());
    auto* watcher = new Watcher(this);
    d->watchers.push_back(watcher);
    return watcher;
}

void MediaPreviewer::Start(int kind, const ledra::AssetPtr& asset, const QFuture<LoadResult>& load,
                           const std::function<void(const QImage&)>& ready)
{
    const auto key = asset->ID();
    const quint64 number = d->newest[kind][key] = ++d->counter;
    auto* watcher = NewWatcher();
    connect(watcher, &Watcher::finished, this, [this, watcher, kind, key, number, asset, ready] {
        auto& newest = d->newest[kind];
        const LoadResult result = watcher->result();
        watcher->deleteLater();
        // Only the newest request of the asset and kind is answered.
        const auto it = newest.find(key);
        if (it == newest.end() || it->second != number)
            return;
        newest.erase(it);
        if (result.image.isNull())
            emit Error(asset, result.error);
        else
            ready(result.image);
    });
    watcher->setFuture(load);
}

void MediaPreviewer::RequestImage(const ledra::AssetPtr& imageAsset)
{
    const auto image = std::dynamic_pointer_cast<ledra::ImageAsset>(imageAsset);
    if (!image)
        return;
    Start(PreviewImage, imageAsset,
          QtConcurrent::run(LoadImageFile, QString::fromStdWString(image->Filename()), d->size),
          [this, imageAsset](const QImage& preview) { emit ImageReady(imageAsset, preview); });
}

void MediaPreviewer::RequestMediaFrame(const ledra::AssetPtr& mediaAsset, int frame)
{
    const auto media = std::dynamic_pointer_cast<ledra::MediaAsset>(mediaAsset);
    if (!media)
        return;
    Start(PreviewMediaFrame, mediaAsset,
          QtConcurrent::run(LoadMediaFrame, media->Backend(), media->Filename(), media->LastFilename(), frame, d->size),
          [this, mediaAsset, frame](const QImage& preview) { emit MediaFrameReady(mediaAsset, frame, preview); });
}

void MediaPreviewer::RequestWaveform(const ledra::AssetPtr& mediaAsset, tovel::WaveformPreview::Style style,
                                     tovel::WaveformPreview::Scale scale, double devicePixelRatio)
{
    const auto media = std::dynamic_pointer_cast<ledra::MediaAsset>(mediaAsset);
    if (!media)
        return;
    WaveformJob job;
    job.style = style;
    job.scale = scale;
    if (d->waveformSize.isValid() && devicePixelRatio > 0)
        job.pixels = QSize(int(std::lround(d->waveformSize.width() * devicePixelRatio)),
                           int(std::lround(d->waveformSize.height() * devicePixelRatio)));
    if (const auto stream = media->AudioStream()) {
        job.sampleRate = stream->SourceSampleRate();
        job.channels = stream->Channels();
        job.peakFile = stream->WaveformPeakFilename();
        if (const auto reader = media->GetReader()) {
            const ledra::MediaInfo info = reader->Info();
            job.sampleCount = std::int64_t(std::llround(double(info.durationMicroseconds) / 1e6 * job.sampleRate));
        }
    }
    Start(PreviewWaveform, mediaAsset, QtConcurrent::run(LoadWaveform, job),
          [this, mediaAsset, style, scale](const QImage& preview) {
              emit MediaWaveformReady(mediaAsset, style, scale, preview);
          });
}

} // namespace kesp::ui::media
