/*
 * Draws pictures of the sound under asset layers on worker threads and hands them back through
 * queued signals. A request resolves the layer to its media, looks for a kept preview, and
 * otherwise cuts the visible range into windows that are mapped in parallel and pasted into one
 * image. When the job finishes, its result is stored and announced, or its failure is reported as
 * an error. Two caches hold results: whole previews, used by the manager's own methods, and single
 * windows, which the workers share under a mutex. The running jobs are kept by layer, so a new
 * request replaces the layer's older job.
 */
#include "composition/layertimeline/LayerWaveformManager.h"

#include "common/ConcurrentException.h"
#include "common/application/ScopedComInit.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/KespTime.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/media/MediaAudioStream.h"
#include "engines/ledra/project/Project.h"
#include "timeline/previews/AudioPreviewActiveObject.h"

#include <QCoreApplication>
#include <QPainter>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

namespace kesp::ui::composition {

namespace {

const QString OptionsGroup = QStringLiteral("Options");

// Queued signals can carry these types only once they are registered by name. Registering one
// again just returns its id, so the constructor and the requests both call this.
void RegisterTypes()
{
    qRegisterMetaType<ledra::AssetLayerPtr>("ledra::AssetLayerPtr");
    qRegisterMetaType<LayerWaveformManager::LayerWaveformPreview>("LayerWaveformManager::LayerWaveformPreview");
}

/// The sound of a media asset as its file tells it: rate, channels, length in samples (the
/// duration at the rate; 0 when not known) and the frame rate of the media (0 for sound only).
struct NativeAudio {
    int sampleRate = 0;
    int channels = 0;
    std::int64_t sampleCount = 0;
    double frameRate = 0.0;

    // The frame rate stays 0 without a picture or a positive rate; the request then counts frames
    // at the shot's rate instead.
    NativeAudio(const ledra::MediaAsset& media, const ledra::MediaAudioStream& stream)
        : sampleRate(stream.SourceSampleRate())
        , channels(stream.Channels())
        , sampleCount(stream.SampleCount())
        , frameRate(media.HasVideo() && media.FrameRate() > 0.0 ? media.FrameRate() : 0.0)
    {
    }
};

/// The media whose sound a layer of `asset` plays: a proxy's pre-rendered sound when it has one.
std::shared_ptr<ledra::MediaAsset> SoundOf(const std::shared_ptr<ledra::MediaAsset>& media)
{
    // Both caches are keyed by the asset returned here, so storing and forgetting must both go
    // through this function to meet the same entries.
    const std::shared_ptr<ledra::AssetProxy>& proxy = media->Proxy();
    if (proxy && proxy->HasAudio())
        return proxy->AudioAsset();
    return media;
}

// Turns logical pixels into device pixels, rounding each side by itself: 101 x 21 at a ratio of
// 1.5 gives 152 x 32.
QSize PixelSize(const QSize& size, double devicePixelRatio)
{
    return QSize(int(std::lround(size.width() * devicePixelRatio)), int(std::lround(size.height() * devicePixelRatio)));
}

/// Draws one window of a request (worker thread).
struct WaveformMapper {
    using result_type = LayerWaveformManager::FrameWindowImage;

    qvtl::QvID assetID;
    int sampleRate = 0;
    std::int64_t sampleCount = 0;
    std::uint8_t channels = 0;
    std::wstring peakFile;
    double offset = 0.0;
    double mediaFrameRate = 0.0;
    QSize windowSize;
    int style = 0;
    int scale = 0;
    QColor background;
    QColor waveform;
    // Null when caching is off. Ownership is shared because a replaced job is cancelled without
    // waiting, so a window of it may still be drawing when the manager has already let go of the
    // cache.
    std::shared_ptr<LayerWaveformManager::FrameWindowImageCache> cache;

    static void Bytes(const QColor& color, unsigned char rgba[4])
    {
        rgba[0] = static_cast<unsigned char>(color.red());
        rgba[1] = static_cast<unsigned char>(color.green());
        rgba[2] = static_cast<unsigned char>(color.blue());
        rgba[3] = static_cast<unsigned char>(color.alpha());
    }

    // Converts a fractional media frame to a sample number held within [0, sampleCount]. A window
    // lying wholly before the sound or after its end thus shrinks to an empty range at that end.
    std::int64_t Sample(double mediaFrame) const
    {
        ledra::KespTime time(mediaFrameRate, sampleRate);
        time.SetSubFrame(mediaFrame);
        return std::clamp<std::int64_t>(time.SampleNumber(), 0, sampleCount);
    }

    // Gives failures a form that can cross from the worker to the thread that reads the future.
    // Standard exceptions are rewrapped with their text so that Finished can report it; anything
    // else ends in its catch-all as an unknown error.
    result_type operator()(const LayerWaveformManager::FrameWindow& window) const
    {
        try {
            return Draw(window);
        } catch (const common::ConcurrentException&) {
            throw;
        } catch (const std::exception& error) {
            throw common::ConcurrentException(error.what());
        }
    }

    result_type Draw(const LayerWaveformManager::FrameWindow& window) const
    {
        QImage image;
        // A hit skips COM and the drawing altogether. The index comes from the present request,
        // since the same range may have stood at another place in an earlier one.
        if (cache && cache->Find(assetID, window, windowSize, image))
            return {image, window.index};
        // COM is initialised per thread and this runs on pool threads, so each drawn window sets
        // it up for its own scope. The error thrown below is rewrapped by the call operator.
        const common::ScopedComInit com;
        if (!com.Succeeded())
            throw std::runtime_error("COM not initialized");
        tovel::WaveformPreview preview(sampleRate, sampleCount, channels, peakFile, offset);
        preview.SetPreviewStyle(tovel::WaveformPreview::Style(style));
        preview.SetPreviewScale(tovel::WaveformPreview::Scale(scale));
        unsigned char rgba[4];
        Bytes(background, rgba);
        preview.SetBackgroundColor(rgba);
        Bytes(waveform, rgba);
        preview.SetWaveformColor(rgba);
        const std::int64_t first = Sample(window.start);
        const std::int64_t last = Sample(window.end);
        // A lone window is passed on by FrameWindows whatever its span, so its end can lie before
        // its start; the maximum turns that into an empty range rather than a reversed one.
        preview.SetPreviewRangeSamples(first, std::max(first, last));
        // An empty size leaves the image null, so it ends in the same error as a failed
        // allocation.
        if (!windowSize.isEmpty())
            image = QImage(windowSize, QImage::Format_ARGB32);
        if (image.isNull())
            throw common::ConcurrentException(QObject::tr("Could not create waveform image").toStdString());
        const int result =
            preview.CreateImage(image.width(), image.height(), 1, image.bits(), std::size_t(image.sizeInBytes()));
        if (result != 0)
            throw common::ConcurrentException(
                QObject::tr("Could not generate waveform [error: %1]").arg(result).toStdString());
        // Reached only after a successful drawing, so a failed window is tried again by the next
        // request.
        if (cache)
            cache->Store(assetID, window, image);
        return {image, window.index};
    }
};

/// Pastes the windows side by side, one at a time, in the order they finish.
struct WaveformReducer {
    QSize size;

    // The result starts as a null image and the first piece to arrive allocates it. No lock is
    // needed because the job asks for sequential reduction, which runs one call at a time.
    void operator()(QImage& result, const LayerWaveformManager::FrameWindowImage& piece) const
    {
        if (result.isNull()) {
            if (!size.isEmpty())
                result = QImage(size, QImage::Format_ARGB32);
            if (result.isNull())
                throw common::ConcurrentException(QObject::tr("Could not create waveform image").toStdString());
            // Rounded window widths need not add up to the full width. With 250 pixels in 3
            // windows each piece is 83 wide, which covers 249 and leaves the last column
            // transparent; with 350 in 4 each is 88, and the last piece is clipped by 2.
            result.fill(Qt::transparent);
        }
        // Source mode copies the pixels with their alpha instead of blending them.
        QPainter painter(&result);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // The place follows from the index, not from the order of arrival, and relies on all
        // pieces being equally wide. The mapper's single window size and the size check in Find
        // ensure that.
        painter.drawImage(piece.image.width() * piece.index, 0, piece.image);
    }
};

} // namespace

// Looks up a window by its start, which must match exactly, and its end, which may differ by
// rounding. A range match counts as a use and moves to the front even if its size then turns out
// wrong.
bool LayerWaveformManager::FrameWindowImageCache::Find(const qvtl::QvID& asset, const FrameWindow& window,
                                                       const QSize& size, QImage& image)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_assets.find(asset);
    if (found == m_assets.end())
        return false;
    Entries& entries = found->second;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        // Adding 1.0 to both sides is needed because qFuzzyCompare does not work when one of the
        // values is zero.
        if (it->start != window.start || !qFuzzyCompare(1.0 + it->end, 1.0 + window.end))
            continue;
        entries.splice(entries.begin(), entries, it);
        // There is no point in searching on after a wrong size: Store keeps at most one entry per
        // start.
        if (entries.front().image.size() != size)
            return false;
        image = entries.front().image;
        return true;
    }
    return false;
}

// Replaces the entry with the same start, so a window redrawn at another size or with another end
// takes the place of the old one.
void LayerWaveformManager::FrameWindowImageCache::Store(const qvtl::QvID& asset, const FrameWindow& window,
                                                        const QImage& image)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Entries& entries = m_assets[asset];
    entries.remove_if([&](const Entry& entry) { return entry.start == window.start; });
    entries.push_front(Entry{window.start, window.end, image});
    // Find and Store both put what they touch in front, so the entries dropped from the back are
    // the ones unused for longest.
    while (entries.size() > Capacity)
        entries.pop_back();
}

void LayerWaveformManager::FrameWindowImageCache::Forget(const qvtl::QvID& asset)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_assets.erase(asset);
}

void LayerWaveformManager::FrameWindowImageCache::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_assets.clear();
}

std::size_t LayerWaveformManager::FrameWindowImageCache::Count(const qvtl::QvID& asset) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_assets.find(asset);
    return found == m_assets.end() ? 0 : found->second.size();
}

// Cuts [start, end) into equal windows that are at least one frame long, lowering the count where
// needed. From 0 to 10 with a count of 4, each is 2.5 frames wide; a span of 3.7 with a count of 8
// gives 3 windows. A span below one frame, or a reversed one, gives none, except that a count of 1
// returns the range untouched.
std::vector<LayerWaveformManager::FrameWindow> LayerWaveformManager::FrameWindows(double start, double end, int count)
{
    if (count == 1)
        return {FrameWindow{start, end, 0}};
    const double span = end - start;
    const double wholeFrames = std::trunc(span);
    if (double(count) > wholeFrames)
        count = wholeFrames < 1.0 ? 0 : int(wholeFrames);
    std::vector<FrameWindow> windows;
    if (count < 1)
        return windows;
    const double width = span / count;
    windows.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        windows.push_back(FrameWindow{start + i * width, start + i * width + width, i});
    return windows;
}

// Plans one window per 100 logical pixels, rounded up, unless the setting gives a count. A width
// of 250 device pixels gives 3 windows at a ratio of 1 and 2 at a ratio of 2. The result is at
// least 1, even for a width of 0.
int LayerWaveformManager::WindowCount(int pixelWidth, double devicePixelRatio, const QVariant& chunks)
{
    const int computed =
        std::max(1, int(std::ceil(double(pixelWidth) / ((devicePixelRatio > 0.0 ? devicePixelRatio : 1.0) * 100.0))));
    int count = computed;
    if (chunks.isValid()) {
        bool ok = false;
        const int given = chunks.toInt(&ok);
        // A count that cannot be read, or one below 1, takes the computed count.
        count = ok && given >= 1 ? given : computed;
    }
    // Never more windows than pixels, so that no window is drawn zero pixels wide.
    return std::min(count, std::max(1, pixelWidth));
}

// Caching is on unless the setting says otherwise. A value that is not a bool is read as text,
// where only "true" and "1" count as on, whatever their case or surrounding blanks; "yes" turns it
// off.
bool LayerWaveformManager::CachingOn(const QVariant& setting)
{
    if (!setting.isValid())
        return true;
    if (setting.type() == QVariant::Bool)
        return setting.toBool();
    const QString text = setting.toString().trimmed().toLower();
    return text == QLatin1String("true") || text == QLatin1String("1");
}

LayerWaveformManager::LayerWaveformManager(const std::shared_ptr<ledra::Project>& project,
                                           const std::shared_ptr<ledra::CompositionAsset>& compositeShot,
                                           QObject* owner)
    : m_project(project)
    , m_compositeShot(compositeShot)
    , m_owner(owner)
    , m_windows(std::make_shared<FrameWindowImageCache>())
{
    RegisterTypes();
    // Jobs are cancelled and waited for while the application object still exists, even if the
    // manager itself outlives the event loop.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { CancelAll(true); });
}

LayerWaveformManager::~LayerWaveformManager() { CancelAll(true); }

// Answers with WaveformPreviewIsReady or Error, or with nothing at all when there is no layer, no
// media asset or no peak file yet. The frames are relative to the layer, and the size is in
// logical pixels.
void LayerWaveformManager::RequestWaveformPreview(const std::shared_ptr<ledra::AssetLayer>& layer, const QSize& size,
                                                  int firstFrame, double lastFrame, tovel::WaveformPreview::Style style,
                                                  tovel::WaveformPreview::Scale scale, double devicePixelRatio)
{
    // Building the pointer this way throws std::bad_weak_ptr when the project is gone, unlike
    // lock(), so callers must ask only while the project lives.
    const std::shared_ptr<ledra::Project> project(m_project);
    if (!layer)
        return;
    std::shared_ptr<ledra::AbstractAsset> asset = project->Assets().GetByID(layer->AssetID());
    if (!asset || asset->Type() != ledra::AssetType_Media)
        return;
    const std::shared_ptr<ledra::MediaAsset> media = SoundOf(std::static_pointer_cast<ledra::MediaAsset>(asset));
    // From here on the asset is the one whose sound is drawn, possibly the proxy's, and it serves
    // as the key of both caches.
    asset = media;
    RegisterTypes();
    const std::shared_ptr<ledra::MediaAudioStream> stream = media->AudioStream();
    if (!stream || NativeAudio(*media, *stream).sampleCount == 0) {
        EmitError(layer, tr("Media has no audio stream"));
        return;
    }
    // No signal is sent here, so the waveform has to be requested again once the peak file has
    // been made.
    if (!stream->WaveformPreviewAvailable())
        return;

    // Content frames count from the asset's first frame at the composite shot's rate.
    const int first = firstFrame + int(layer->InstanceStart()) - int(layer->StartFrame());
    // With an instance start of 100, a start frame of 90 and a request for 0 to 50, the content
    // runs from frame 10 to 60 and the length is 50.
    const double last = double(layer->InstanceStart()) + lastFrame - double(layer->StartFrame());
    const double length = last - first;
    const std::shared_ptr<ledra::CompositionAsset> shot = m_compositeShot.lock();
    // A shot that is gone or has no positive rate counts as 25 frames per second, which also keeps
    // the divisions below from dividing by zero.
    const double shotRate = shot && shot->Settings().FrameRate() > 0.0 ? shot->Settings().FrameRate() : 25.0;
    const NativeAudio native(*media, *stream);
    // Sound-only media have no frames of their own: they count at the shot's rate.
    const double mediaRate = native.frameRate > 0.0 ? native.frameRate : shotRate;
    const double speed = layer->Speed();
    const QSize pixels = PixelSize(size, devicePixelRatio);
    const int styleValue = int(style);
    const int scaleValue = int(scale);

    const bool caching = CachingOn(common::KespUserPref::Value(OptionsGroup, QStringLiteral("CacheLayerWaveforms")));
    if (caching) {
        for (auto it = m_previews.begin(); it != m_previews.end(); ++it) {
            const std::shared_ptr<ledra::AbstractAsset> cachedAsset = it->asset.lock();
            if (cachedAsset != asset)
                continue;
            // Splicing relinks the entry without copying its image and marks it as the last used.
            m_previews.splice(m_previews.begin(), m_previews, it);
            const LayerWaveformPreview& cached = m_previews.front().preview;
            // The speed too: another layer of the media at another speed shows other sound.
            if (qFuzzyCompare(m_previews.front().speed, speed) && cached.firstFrame == first
                && qFuzzyCompare(1.0 + cached.frameCount, 1.0 + length) && cached.style == styleValue
                && cached.scale == scaleValue && cached.image.size() == pixels
                && qFuzzyCompare(cached.image.devicePixelRatio(), devicePixelRatio)) {
                Emit(layer, cached);
                return;
            }
            // StorePreview keeps a single preview per asset, so no later entry can match.
            break;
        }
    }

    auto running = m_jobs.find(layer);
    if (running != m_jobs.end()) {
        // Disconnecting comes before cancelling so that the old job's end does not reach Finished.
        // Windows already being drawn run on in the background, and their result is ignored.
        running->second->disconnect(this);
        running->second->cancel();
        m_jobs.erase(running);
    }
    auto watcher = std::make_shared<Watcher>();
    m_jobs[layer] = watcher;
    // The handler holds the watcher weakly: the watcher owns this connection, so a strong capture
    // would keep it alive for ever. The lock then holds it through Finished, which removes the
    // entry in m_jobs.
    connect(watcher.get(), &Watcher::finished, this,
            [this, layer, first, length, styleValue, scaleValue, weak = std::weak_ptr<Watcher>(watcher),
             devicePixelRatio, caching, asset, speed] {
                if (const std::shared_ptr<Watcher> finished = weak.lock())
                    Finished(layer, first, length, styleValue, scaleValue, finished, devicePixelRatio, caching, asset,
                             speed);
            });

    const int count = WindowCount(pixels.width(), devicePixelRatio,
                                  common::KespUserPref::Value(OptionsGroup, QStringLiteral("LayerWaveformChunks")));
    // Shot frames become media frames by way of the speed and the ratio of the rates. Content
    // frame 10 at double speed, with media at 50 and the shot at 25, is media frame 10 * 2 * 50 /
    // 25 = 40.
    const double mediaStart = first * speed * mediaRate / shotRate;
    const double mediaEnd = last * speed * mediaRate / shotRate;
    const std::vector<FrameWindow> windows = FrameWindows(mediaStart, mediaEnd, count);

    WaveformMapper mapper;
    mapper.assetID = asset->ID();
    mapper.sampleRate = native.sampleRate;
    mapper.sampleCount = native.sampleCount;
    mapper.channels = std::uint8_t(native.channels);
    mapper.peakFile = stream->WaveformPeakFilename();
    // The offset is handed over as a count of samples at the conformed rate: 0.5 at 48000 becomes
    // 24000.
    const int conformed = stream->ConformedSampleRate();
    mapper.offset = sequence::AudioPreviewActiveObject::MergedOffset(
        media->IsMerged(), std::int64_t(std::llround(media->MergedAudioOffset() * double(conformed))), conformed);
    mapper.mediaFrameRate = mediaRate;
    // The range may have been too short for any window, and the check avoids dividing by zero. The
    // size then stays unset, which does no harm as nothing is mapped.
    if (!windows.empty())
        mapper.windowSize = QSize(int(std::lround(double(pixels.width()) / double(windows.size()))), pixels.height());
    mapper.style = styleValue;
    mapper.scale = scaleValue;
    mapper.background = m_backgroundColor;
    mapper.waveform = m_waveformColor;
    if (caching)
        mapper.cache = m_windows;
    // The future is set last, after the finished signal is connected, so that even a job that ends
    // at once is noticed. Pieces may be reduced in any order because each carries its index.
    watcher->setFuture(QtConcurrent::mappedReduced<QImage>(
        QList<FrameWindow>(windows.begin(), windows.end()), mapper, WaveformReducer{pixels},
        QtConcurrent::UnorderedReduce | QtConcurrent::SequentialReduce));
}

// Turns a finished job into a preview or an error. A job without windows never calls the reducer,
// so it ends as a preview with a null image and not as an error.
void LayerWaveformManager::Finished(const ledra::AssetLayerPtr& layer, int first, double length, int style, int scale,
                                    const std::shared_ptr<Watcher>& watcher, double devicePixelRatio, bool caching,
                                    const std::shared_ptr<ledra::AbstractAsset>& asset, double speed)
{
    auto running = m_jobs.find(layer);
    // The layer may already have a newer job under the same key, which must not be dropped in
    // place of this one.
    if (running != m_jobs.end() && running->second == watcher)
        m_jobs.erase(running);
    watcher->disconnect(this);
    try {
        QImage image;
        QFuture<QImage> future = watcher->future();
        future.waitForFinished(); // rethrows a window's failure
        if (future.resultCount() > 0)
            image = future.result();
        // The image was drawn in device pixels; the ratio makes it paint at its logical size, and
        // the cache lookup compares it too.
        image.setDevicePixelRatio(devicePixelRatio);
        const LayerWaveformPreview preview{first, length, image, style, scale};
        if (caching)
            StorePreview(asset, preview, speed);
        Emit(layer, preview);
    } catch (const common::ConcurrentException& error) {
        EmitError(layer, QString::fromStdString(error.what()));
    } catch (...) {
        EmitError(layer, tr("Unknown error"));
    }
}

// Keeps one preview per asset, the latest, and uses the occasion to drop entries whose asset no
// longer exists. Entries refer to their asset weakly, so the cache does not keep it alive.
void LayerWaveformManager::StorePreview(const std::shared_ptr<ledra::AbstractAsset>& asset,
                                        const LayerWaveformPreview& preview, double speed)
{
    m_previews.remove_if([&](const CachedPreview& entry) {
        const std::shared_ptr<ledra::AbstractAsset> held = entry.asset.lock();
        return !held || held == asset;
    });
    m_previews.push_front(CachedPreview{asset, preview, speed});
    while (m_previews.size() > PreviewCapacity)
        m_previews.pop_back();
}

// Queued, so that even a cache hit reaches the receiver after the request has returned. With the
// manager as context, a call still pending when it is destroyed is dropped.
void LayerWaveformManager::Emit(const ledra::AssetLayerPtr& layer, const LayerWaveformPreview& preview)
{
    QMetaObject::invokeMethod(
        this, [this, layer, preview] { emit WaveformPreviewIsReady(layer, preview); }, Qt::QueuedConnection);
}

// Queued for the same reason as Emit: a request that fails at once does not call back into its
// caller.
void LayerWaveformManager::EmitError(const ledra::AssetLayerPtr& layer, const QString& message)
{
    QMetaObject::invokeMethod(
        this, [this, layer, message] { emit Error(layer, message); }, Qt::QueuedConnection);
}

// Each job is disconnected before it is cancelled, so Finished cannot change m_jobs during the
// loop. Without `wait`, windows already started are left to run out on their own.
void LayerWaveformManager::CancelAll(bool wait)
{
    for (auto& job : m_jobs) {
        job.second->disconnect(this);
        job.second->cancel();
        if (wait)
            job.second->waitForFinished();
    }
    m_jobs.clear();
}

void LayerWaveformManager::ClearCache()
{
    m_previews.clear();
    m_windows->Clear();
}

// Forgets by the asset that is heard, so other layers playing the same media are drawn anew as
// well. Does nothing when the project or the asset is gone.
void LayerWaveformManager::Forget(const std::shared_ptr<ledra::AssetLayer>& layer)
{
    if (!layer)
        return;
    std::shared_ptr<ledra::AbstractAsset> asset;
    if (const std::shared_ptr<ledra::Project> project = m_project.lock())
        asset = project->Assets().GetByID(layer->AssetID());
    if (asset && asset->Type() == ledra::AssetType_Media)
        asset = SoundOf(std::static_pointer_cast<ledra::MediaAsset>(asset));
    if (!asset)
        return;
    // Previews are matched by the asset object and windows by its identifier; both must go, or a
    // redraw would be pieced together from the old windows.
    m_previews.remove_if([&](const CachedPreview& entry) { return entry.asset.lock() == asset; });
    m_windows->Forget(asset->ID());
}

} // namespace kesp::ui::composition
