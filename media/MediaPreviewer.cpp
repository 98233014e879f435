/*
 * Produces thumbnails, frames and waveform images in the global thread pool and hands them back by
 * signal. A request is stored under its asset, replacing one still waiting there, and starts at
 * once unless that asset already has a load of the same kind running. The worker returns an image
 * or throws the error text through a QFuture; Finish collects it, starts the waiting request and
 * lets the caller emit the result. Clear ends all loads through a shared cancel flag and waits for
 * the workers.
 */
#include "media/MediaPreviewer.h"

#include "common/ConcurrentException.h"
#include "common/ScopedCall.h"
#include "common/application/ScopedComInit.h"
#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/MediaAssetReader.h"
#include "engines/ledra/assets/MediaFrameReads.h"
#include "engines/ledra/assets/PreRenders.h"
#include "engines/ledra/media/MediaAudioStream.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <vector>

namespace kesp::ui::media {

using LoadResult = MediaPreviewer::LoadResult;
using Watcher = QFutureWatcher<QImage>;

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("MediaPreviewer", text); }

LoadResult Failed(const QString& error) { return {false, QImage(), error}; }

bool Cancelled() { return MediaPreviewer::CancelFlag().load(); }

/// What every worker shares: the thread's COM apartment, the priority of the body, the lock of
/// the clone and the turning of failures into the future's exception.
template <typename Body>
QImage RunWorker(bool lowestPriority, Body body)
{
    // COM is initialized per thread, and a pool thread may run any loader, so each run sets it up
    // for itself. A failure of that set-up ends in the general error text below, not in its own
    // message.
    try {
        common::ScopedComInit com;
        if (!com.Succeeded())
            throw std::runtime_error("COM not initialized");
        // Pool threads are reused, so a lowered priority must be put back when the body ends, also
        // after an exception; otherwise later jobs on the thread would keep it.
        common::ScopedCall priority(
            [lowestPriority] {
                if (lowestPriority)
                    QThread::currentThread()->setPriority(QThread::LowestPriority);
            },
            [lowestPriority] {
                if (lowestPriority)
                    QThread::currentThread()->setPriority(QThread::NormalPriority);
            });
        const LoadResult result = body();
        if (result.ok)
            return result.image;
        // A loader's failed result becomes an exception because the future carries only a QImage;
        // Finish takes the text back out of it.
        throw common::ConcurrentException(result.error.toStdString());
    } catch (const common::ConcurrentException&) {
        throw;
    } catch (...) {
        throw common::ConcurrentException(Tr("Encountered an unexpected error.").toStdString());
    }
}

struct ImageRequest {
    double devicePixelRatio = 1.0;
    std::shared_ptr<ledra::ImageAsset> clone;
};

struct FrameRequest {
    int frame = 0;
    int downsample = 0;
    double devicePixelRatio = 1.0;
    std::shared_ptr<ledra::MediaAsset> clone;
    /// The managed reader of the source, for purposes that decode with it.
    std::shared_ptr<ledra::MediaAssetReader> managedReader;
    MediaPreviewer::RequestFramePurpose purpose = MediaPreviewer::Preview;
};

struct WaveformRequest {
    tovel::WaveformPreview::Style style = tovel::WaveformPreview::Style_Combined;
    tovel::WaveformPreview::Scale scale = tovel::WaveformPreview::Scale_Decibel;
    double devicePixelRatio = 1.0;
    std::shared_ptr<ledra::MediaAsset> clone;
    /// The stream's facts, read on the GUI thread.
    int sampleRate = 0;
    std::int64_t sampleCount = 0;
    int channels = 0;
    std::wstring peakFile;
    double startOffset = 0.0;
};

// Keyed by ownership, not by address: the weak key does not keep the asset alive, and its order
// stays stable after the asset expires. One entry per asset means a newer request overwrites the
// waiting one, so a burst of requests costs at most one load after the running one.
template <typename Request>
using Queue =
    std::map<std::weak_ptr<ledra::AbstractAsset>, Request, std::owner_less<std::weak_ptr<ledra::AbstractAsset>>>;

// Turns a logical size into device pixels, each side rounded to the nearest: 101 by 50 at ratio
// 1.25 is 126.25 by 62.5 and gives 126 by 63.
QSize ScaledSize(const QSize& size, double ratio)
{
    return QSize(int(std::lround(size.width() * ratio)), int(std::lround(size.height() * ratio)));
}

LoadResult LoadImage(const std::weak_ptr<ledra::ImageAsset>& weak, double ratio, const QSize& box,
                     Qt::AspectRatioMode mode)
{
    const QString failed = Tr("The image cannot be displayed.");
    const auto asset = weak.lock();
    if (Cancelled() || !asset || !asset->HasVideo())
        return Failed(failed);
    const QImage pixels = ledra::MediaFrameReads::GetPixels(*asset);
    if (pixels.isNull() || Cancelled())
        return Failed(failed);
    QImage image = MediaPreviewer::AspectCorrected(pixels, asset->PixelAspectRatioValue());
    image = MediaPreviewer::Fitted(image, box, mode, ratio);
    // The pixels were already scaled up by the ratio. Tagging the image with it makes Qt draw 240
    // pixels at ratio 1.5 as 160 logical units.
    image.setDevicePixelRatio(ratio);
    return {true, image, QString()};
}

LoadResult LoadMediaFrame(const std::weak_ptr<ledra::MediaAsset>& weak,
                          const std::shared_ptr<ledra::MediaAssetReader>& managed, int frame, int startFlags,
                          int downsample, double ratio, const QSize& box, Qt::AspectRatioMode mode,
                          MediaPreviewer::RequestFramePurpose purpose)
{
    const QString failed = Tr("The video frame cannot be displayed.");
    const auto asset = weak.lock();
    if (Cancelled() || !asset)
        return Failed(failed);
    std::shared_ptr<ledra::MediaAssetReader> reader = MediaPreviewer::UsesOwnReader(purpose) ? nullptr : managed;
    // A reader of the clone's own is opened here and closed when the body ends, on this thread,
    // so that the GUI thread neither opens nor closes files and decoders.
    const bool own = !reader;
    // Set up before the open so that each return below closes the copy again. The local reader
    // reference is dropped first, so it is gone when the asset is closed. A shared reader is left
    // as it is.
    common::ScopedCall close(nullptr, [&] {
        if (own) {
            reader.reset();
            asset->Open(nullptr);
        }
    });
    if (own) {
        asset->Open(asset->Backend());
        reader = asset->GetReader();
        // One frame is wanted, and loaders of other assets decode beside this one: the
        // decoder's own threads would only compete with them and with the interface for the
        // processors, and frame threading decodes a frame per thread before the first comes out.
        if (reader)
            reader->SetDecodeThreads(1);
    }
    if (!reader || reader->Status() != ledra::MediaAssetReader::Usable || !reader->HasVideo())
        return Failed(failed);
    // The reader's resolution code: 0 full, 1 half, 2 quarter (downsample 2, 1 and 0).
    const int code = MediaPreviewer::ResolutionForDownsample(downsample);
    QImage image;
    if (code == 0) {
        // Full resolution: the decoded pixels are fitted as they are, and only the small result
        // is converted, which spares two passes over the whole frame.
        ledra::VideoFramePixels pixels;
        // The buffer must hold four bytes per pixel, 8,294,400 for 1920 by 1080, because the
        // QImage made from it reads that much. The product is taken in size_t, where large frames
        // do not overflow an int.
        if (frame < 0 || !reader->ReadVideoFrame(frame, pixels) || pixels.width <= 0 || pixels.height <= 0
            || pixels.rgba.size() < std::size_t(pixels.width) * std::size_t(pixels.height) * 4)
            return Failed(failed);
        if (Cancelled())
            return Failed(failed);
        // This image borrows the decoded buffer, so pixels has to outlive it. The conversion to
        // ARGB32 leaves the result with memory of its own, which may leave the function.
        const QImage straight(pixels.rgba.data(), pixels.width, pixels.height, pixels.width * 4,
                              QImage::Format_RGBA8888);
        image = MediaPreviewer::Fitted(straight, box, mode, ratio).convertToFormat(QImage::Format_ARGB32);
    } else {
        if (ledra::MediaFrameReads::GetVideoFrameUsingFrameRate(*reader, 0.0, frame, code, image, startFlags | 8) != 0)
            return Failed(failed);
        if (Cancelled())
            return Failed(failed);
        image = MediaPreviewer::Fitted(image, box, mode, ratio);
    }
    image.setDevicePixelRatio(ratio);
    return {true, image, QString()};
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
    double devicePixelRatio = 1.0;
    QSize size;
};

LoadResult LoadWaveform(const WaveformJob& job)
{
    const QString failed = Tr("The audio waveform cannot be displayed.");
    if (Cancelled())
        return Failed(failed);
    // The waveform size starts as -1 by -1, which is not valid, so every waveform request fails
    // until SetWaveformSize has been given a real size. For previews a negative size means
    // unscaled instead.
    if (!job.size.isValid() || job.size.isEmpty())
        return Failed(failed);
    QImage image(ScaledSize(job.size, job.devicePixelRatio), QImage::Format_ARGB32);
    if (image.isNull() || Cancelled())
        return Failed(failed);
    try {
        tovel::WaveformPreview preview(job.sampleRate, job.sampleCount, job.channels, job.peakFile, job.startOffset);
        preview.SetStyle(job.style);
        preview.SetScale(job.scale);
        // The drawing goes straight into the image's own memory, so width, height and byte count
        // are those of the scaled image: 200 by 40 at ratio 2 is 400 by 80 pixels and 128,000
        // bytes.
        if (preview.CreateImage(image.width(), image.height(), 1, image.bits(), std::size_t(image.sizeInBytes())) != 0)
            return Failed(failed);
    } catch (const std::exception&) {
        return Failed(failed);
    }
    if (Cancelled())
        return Failed(failed);
    image.invertPixels(QImage::InvertRgb);
    image.setDevicePixelRatio(job.devicePixelRatio);
    return {true, image, QString()};
}

} // namespace

struct MediaPreviewer::Private {
    QSize previewSize{-1, -1};
    QSize waveformSize{-1, -1};
    Qt::AspectRatioMode mode = Qt::KeepAspectRatioByExpanding;
    Queue<ImageRequest> images;
    Queue<FrameRequest> frames;
    Queue<WaveformRequest> waveforms;
    // Indexed by Kind. An identifier is listed from NewWatcher until Finish, and while it is there
    // a new request of that kind only waits in its queue.
    std::vector<qvtl::QvID> inFlight[3];
    std::vector<QPointer<Watcher>> watchers;
};

// One flag serves the whole process, since the free loader functions have no previewer to ask; a
// Clear in one previewer is therefore seen by the workers of any other.
std::atomic<bool>& MediaPreviewer::CancelFlag()
{
    static std::atomic<bool> flag{false};
    return flag;
}

// The signals' argument types are registered so that queued connections can carry them. Clearing
// on aboutToQuit waits for the workers while the application object still exists.
MediaPreviewer::MediaPreviewer()
    : d(std::make_unique<Private>())
{
    qRegisterMetaType<ledra::ImageAssetPtr>();
    qRegisterMetaType<ledra::CompositionAssetPtr>();
    qRegisterMetaType<ledra::MediaAssetPtr>();
    qRegisterMetaType<ledra::AssetPtr>();
    qRegisterMetaType<tovel::WaveformPreview::Style>();
    qRegisterMetaType<tovel::WaveformPreview::Scale>();
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &MediaPreviewer::Clear);
}

MediaPreviewer::~MediaPreviewer() { Clear(); }

void MediaPreviewer::SetPreviewSize(const QSize& size) { d->previewSize = size; }
QSize MediaPreviewer::PreviewSize() const { return d->previewSize; }
void MediaPreviewer::SetWaveformSize(const QSize& size) { d->waveformSize = size; }
QSize MediaPreviewer::WaveformSize() const { return d->waveformSize; }
void MediaPreviewer::SetAspectRatioMode(Qt::AspectRatioMode mode) { d->mode = mode; }
Qt::AspectRatioMode MediaPreviewer::AspectRatioMode() const { return d->mode; }

int MediaPreviewer::ReaderFlags(RequestFramePurpose purpose) { return (purpose == Playback ? 0 : 4) | 8; }

// The two scales run in opposite directions. Any value other than 0 or 1, negative ones included,
// means full resolution.
int MediaPreviewer::ResolutionForDownsample(int downsample)
{
    if (downsample == 0)
        return 2;
    if (downsample == 1)
        return 1;
    return 0;
}

bool MediaPreviewer::UsesOwnReader(RequestFramePurpose purpose) { return purpose == Thumbnail; }

// A negative box side, the default preview size, leaves the image at full size. With the expanding
// mode the result covers the box and may exceed it: 200 by 100 into 50 by 50 gives 100 by 50, and
// nothing is cropped here.
QImage MediaPreviewer::Fitted(const QImage& image, const QSize& box, Qt::AspectRatioMode mode, double devicePixelRatio)
{
    if (image.isNull() || box.width() < 0 || box.height() < 0)
        return image;
    return image.scaled(ScaledSize(box, devicePixelRatio), mode, Qt::SmoothTransformation);
}

QImage MediaPreviewer::AspectCorrected(const QImage& image, double factor)
{
    if (image.isNull())
        return image;
    // Only the width changes, and it is cut, not rounded: 720 times 1.5 gives 1080, 1440 times
    // 1.3333 gives 1919.
    const int width = int(double(image.width()) * factor);
    return image.scaled(width, image.height(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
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
    // The flag is set before the closures that keep the clones alive go, and cleared only
    // after the waits, so a worker whose clone is gone always meets it.
    common::ScopedCall cancel([] { CancelFlag() = true; }, [] { CancelFlag() = false; });
    const auto watchers = d->watchers;
    d->watchers.clear();
    for (const auto& watcher : watchers) {
        if (!watcher)
            continue;
        // Dropping the connections keeps Finish from running for these loads, so no result is told
        // and no waiting request is started. It also frees the slot's captured request, and with
        // it the copy the worker knows only by weak pointer.
        watcher->disconnect();
        try {
            watcher->waitForFinished();
        } catch (...) {
        }
        delete watcher.data();
    }
    d->images.clear();
    d->frames.clear();
    d->waveforms.clear();
    // Finish, which normally removes these identifiers, was cut off above. Left in place, they
    // would keep later requests for the same assets waiting for ever.
    for (auto& list : d->inFlight)
        list.clear();
}

// Marks the asset as busy before anything runs. The callers connect finished before they set the
// future, so a load that ends at once is still reported.
Watcher* MediaPreviewer::NewWatcher(Kind kind, const ledra::AssetPtr& asset)
{
    d->inFlight[kind].push_back(asset->ID());
    auto* watcher = new Watcher(this);
    d->watchers.push_back(watcher);
    return watcher;
}

QString MediaPreviewer::Finish(Kind kind, const ledra::AssetPtr& asset, Watcher* watcher, QImage& image)
{
    QString error;
    try {
        // Rethrows what the worker threw. An empty error string afterwards means success, and the
        // callers decide by it which signal to emit.
        image = watcher->result();
    } catch (const common::ConcurrentException& failure) {
        error = QString::fromStdString(failure.what());
        image = QImage();
    } catch (...) {
        error = Tr("Encountered an unexpected error.");
        image = QImage();
    }
    // The identifier has to go before the next start below, which lists it again; that way one
    // entry stands for one running load.
    auto& list = d->inFlight[kind];
    const auto id = std::find(list.begin(), list.end(), asset->ID());
    if (id != list.end())
        list.erase(id);
    d->watchers.erase(std::remove_if(d->watchers.begin(), d->watchers.end(),
                                     [watcher](const QPointer<Watcher>& w) { return w.isNull() || w == watcher; }),
                      d->watchers.end());
    // This runs inside the watcher's own finished signal, from a slot stored with the connection,
    // so a direct delete would destroy both while in use.
    watcher->deleteLater();
    // The newest waiting request starts before this result is told.
    const std::weak_ptr<ledra::AbstractAsset> key = asset;
    switch (kind) {
    case KindImage:
        if (d->images.count(key))
            StartImage(asset);
        break;
    case KindFrame:
        if (d->frames.count(key))
            StartFrame(asset);
        break;
    case KindWaveform:
        if (d->waveforms.count(key))
            StartWaveform(asset);
        break;
    }
    return error;
}

// An entry for the asset must be in the queue: the request function adds it first, and Finish
// checks for it. The request is copied out before the entry is erased.
void MediaPreviewer::StartImage(const ledra::AssetPtr& asset)
{
    auto* watcher = NewWatcher(KindImage, asset);
    const auto it = d->images.find(asset);
    const ImageRequest request = it->second;
    d->images.erase(it);
    const auto image = std::static_pointer_cast<ledra::ImageAsset>(asset);
    // The slot holds the request, and so the copy, for as long as the load can run, because the
    // worker has just a weak pointer. It also holds the asset until its signal has been sent.
    connect(watcher, &Watcher::finished, this, [this, watcher, image, request] {
        QImage preview;
        const QString error = Finish(KindImage, image, watcher, preview);
        if (!error.isEmpty())
            emit Error(image, error);
        else
            emit ImageReady(image, preview);
    });
    const std::weak_ptr<ledra::ImageAsset> clone = request.clone;
    const double ratio = request.devicePixelRatio;
    // Size and mode are read when the load starts, not when it was asked for, so a waiting request
    // picks up later changes.
    const QSize box = d->previewSize;
    const auto mode = d->mode;
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [clone, ratio, box, mode] {
        return RunWorker(true, [&] { return LoadImage(clone, ratio, box, mode); });
    }));
}

void MediaPreviewer::StartFrame(const ledra::AssetPtr& asset)
{
    auto* watcher = NewWatcher(KindFrame, asset);
    const auto it = d->frames.find(asset);
    const FrameRequest request = it->second;
    d->frames.erase(it);
    // Media assets and compositions share this queue, so the type picks the signal. The request
    // supplies the frame and downsample that were asked for, letting receivers match an answer to
    // its question.
    connect(watcher, &Watcher::finished, this, [this, watcher, asset, request] {
        QImage preview;
        const QString error = Finish(KindFrame, asset, watcher, preview);
        if (!error.isEmpty())
            emit Error(asset, error);
        else if (asset->Type() == ledra::AssetType_Media)
            emit MediaFrameReady(std::static_pointer_cast<ledra::MediaAsset>(asset), request.frame, request.downsample,
                                 preview);
        else if (asset->Type() == ledra::AssetType_Composition)
            emit CompositionFrameReady(std::static_pointer_cast<ledra::CompositionAsset>(asset), request.frame,
                                       request.downsample, preview);
    });
    const std::weak_ptr<ledra::MediaAsset> clone = request.clone;
    const auto managed = request.managedReader;
    const QSize box = d->previewSize;
    const auto mode = d->mode;
    const int frame = request.frame;
    const int downsample = request.downsample;
    const double ratio = request.devicePixelRatio;
    const auto purpose = request.purpose;
    const int startFlags = purpose == Playback ? 0 : 4;
    // The captured copies include the shared managed reader, which stays alive for the run.
    // Thumbnails alone run at lowest priority; other purposes keep the thread's.
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [=] {
        return RunWorker(purpose == Thumbnail, [&] {
            return LoadMediaFrame(clone, managed, frame, startFlags, downsample, ratio, box, mode, purpose);
        });
    }));
}

void MediaPreviewer::StartWaveform(const ledra::AssetPtr& asset)
{
    auto* watcher = NewWatcher(KindWaveform, asset);
    const auto it = d->waveforms.find(asset);
    const WaveformRequest request = it->second;
    d->waveforms.erase(it);
    const auto media = std::static_pointer_cast<ledra::MediaAsset>(asset);
    connect(watcher, &Watcher::finished, this, [this, watcher, media, request] {
        QImage preview;
        const QString error = Finish(KindWaveform, media, watcher, preview);
        if (!error.isEmpty())
            emit Error(media, error);
        else
            emit MediaWaveformReady(media, request.style, request.scale, preview);
    });
    WaveformJob job;
    job.style = request.style;
    job.scale = request.scale;
    job.devicePixelRatio = request.devicePixelRatio;
    job.size = d->waveformSize;
    job.sampleRate = request.sampleRate;
    job.sampleCount = request.sampleCount;
    job.channels = request.channels;
    job.peakFile = request.peakFile;
    job.startOffset = request.startOffset;
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(),
                                         [job] { return RunWorker(true, [&] { return LoadWaveform(job); }); }));
}

void MediaPreviewer::RequestImage(const ledra::ImageAssetPtr& imageAsset, double devicePixelRatio)
{
    if (!imageAsset)
        return;
    ImageRequest request;
    request.devicePixelRatio = devicePixelRatio;
    request.clone = std::static_pointer_cast<ledra::ImageAsset>(imageAsset->Copy(nullptr, 0));
    d->images[imageAsset] = request;
    const auto& list = d->inFlight[KindImage];
    if (std::find(list.begin(), list.end(), imageAsset->ID()) == list.end())
        StartImage(imageAsset);
}

namespace {

// A null source leaves the copy empty, so the request still runs and ends in the error signal
// instead of going unanswered.
FrameRequest FrameOf(const std::shared_ptr<ledra::MediaAsset>& source, int frame, int downsample, double ratio,
                     MediaPreviewer::RequestFramePurpose purpose)
{
    FrameRequest request;
    request.frame = frame;
    request.downsample = downsample;
    request.devicePixelRatio = ratio;
    request.purpose = purpose;
    if (source) {
        request.clone = source->Duplicate();
        if (!MediaPreviewer::UsesOwnReader(purpose))
            request.managedReader = source->GetReader();
    }
    return request;
}

} // namespace

void MediaPreviewer::RequestMediaFrame(const ledra::MediaAssetPtr& mediaAsset, int frame, int downsample,
                                       double devicePixelRatio, RequestFramePurpose purpose)
{
    if (!mediaAsset)
        return;
    // The proxy's video is decoded in place of the original when it has any, but the request stays
    // filed under the asset the caller named, and the signal names that asset too.
    auto source = mediaAsset;
    if (const auto& proxy = mediaAsset->Proxy(); proxy && proxy->HasVideo() && proxy->VideoAsset())
        source = proxy->VideoAsset();
    d->frames[mediaAsset] = FrameOf(source, frame, downsample, devicePixelRatio, purpose);
    const auto& list = d->inFlight[KindFrame];
    if (std::find(list.begin(), list.end(), mediaAsset->ID()) == list.end())
        StartFrame(mediaAsset);
}

void MediaPreviewer::RequestCompositionFrame(const ledra::CompositionAssetPtr& compAsset, double devicePixelRatio)
{
    if (!compAsset)
        return;
    std::shared_ptr<ledra::MediaAsset> source;
    if (const auto proxy = ledra::PreRenderOf(*compAsset); proxy && proxy->HasVideo())
        source = proxy->VideoAsset();
    // A composition is shown through its pre-render: frame 0 at downsample 0, which is quarter
    // resolution, with a reader of its own.
    d->frames[compAsset] = FrameOf(source, 0, 0, devicePixelRatio, Thumbnail);
    const auto& list = d->inFlight[KindFrame];
    if (std::find(list.begin(), list.end(), compAsset->ID()) == list.end())
        StartFrame(compAsset);
}

void MediaPreviewer::RequestWaveform(const ledra::MediaAssetPtr& mediaAsset, tovel::WaveformPreview::Style style,
                                     tovel::WaveformPreview::Scale scale, double devicePixelRatio)
{
    if (!mediaAsset)
        return;
    WaveformRequest request;
    request.style = style;
    request.scale = scale;
    request.devicePixelRatio = devicePixelRatio;
    request.clone = mediaAsset->Duplicate();
    // The stream's facts are read from the copy, as the worker would see them.
    const ledra::MediaAsset& copy = request.clone ? *request.clone : *mediaAsset;
    if (const auto stream = copy.AudioStream()) {
        request.sampleRate = stream->SourceSampleRate();
        request.channels = stream->Channels();
        request.peakFile = stream->WaveformPeakFilename();
        double seconds = stream->DurationSeconds();
        // The copy opens no reader of its own; the asset's tells the length when the stream does not.
        if (const auto reader = mediaAsset->GetReader(); seconds <= 0.0 && reader)
            seconds = double(reader->Info().durationMicroseconds) / 1e6;
        // Length in samples at the source rate: 2,500,000 microseconds are 2.5 seconds, and at
        // 48,000 per second that makes 120,000.
        request.sampleCount = std::int64_t(std::llround(seconds * request.sampleRate));
    }
    // A merged sound whose start is skipped (the merge's first sample is not the file's first)
    // shows from there.
    if (copy.IsMerged() && copy.MergedAudioOffset() > 0.0)
        request.startOffset = copy.MergedAudioOffset();
    d->waveforms[mediaAsset] = request;
    const auto& list = d->inFlight[KindWaveform];
    if (std::find(list.begin(), list.end(), mediaAsset->ID()) == list.end())
        StartWaveform(mediaAsset);
}

} // namespace kesp::ui::media
