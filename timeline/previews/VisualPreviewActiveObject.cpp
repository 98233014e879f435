/*
 * Decodes single frames, stills and film strips on a worker thread. Each request makes a working
 * copy of the asset, owned by m_assets, and posts a job holding a weak pointer to it; the Run
 * methods lock that pointer, draw, call back on the worker and have the copy released through a
 * queued signal. Strips alone are cached by clip, with job ids in m_jobs deciding whether a
 * finished strip may be stored. m_lock guards those two maps, while m_assets has no lock and
 * relies on requests, Cancel and the queued removal sharing this object's thread.
 */
#include "timeline/previews/VisualPreviewActiveObject.h"

#include "common/ScopedCall.h"
#include "engines/ledra/assets/AbstractMediaBackend.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/MediaFrameReads.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "qvtl/matl/AlmostEqual.h"

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kesp::ui::sequence {

using qvtl::thread::QvScopedLock;

namespace {

/// The height every single frame and still is scaled to.
constexpr int kFrameHeight = 120;

/// How many files keep an open reader on the worker between jobs.
constexpr std::size_t kKeptReaders = 4;

// Decides the strip's pixel format in RunStrip.
bool StreamHasAlpha(const ledra::MediaAsset& media)
{
    const int order = media.VideoStreamInfo().pixelChannelOrder;
    return order >= 2 && order <= 5;
}

} // namespace

// Example: a 1920x1080 stream with square pixels and downsample 0 decodes to 480x270. At height 55
// a tile is 480 * 55 / 270 = 97.8, so 98 wide; a clip 1000 wide needs 11 tiles, and its 220 frames
// make 20 per tile. With visibleStart 300 the first tile is 3.
VisualPreviewActiveObject::StripGeometry VisualPreviewActiveObject::Geometry(int streamWidth, int streamHeight,
                                                                             double par, int downsample,
                                                                             const FilmStripInfo& info)
{
    StripGeometry g;
    float scale = 0.25f;
    // The resolution code goes to the frame read together with a buffer of the decoded size, so
    // code and scale have to change together.
    g.resolutionCode = 2;
    if (downsample == 1) {
        scale = 0.5f;
        g.resolutionCode = 1;
    } else if (downsample == 2) {
        scale = 1.0f;
        g.resolutionCode = 0;
    }
    // The unrounded sizes are kept for the tile's proportions, while the decoded size is cut to
    // whole pixels: 1366 at a quarter is 341.5, decoded as 341.
    const float sw = float(streamWidth) * scale;
    const float sh = float(streamHeight) * scale;
    g.decodedWidth = int(sw);
    g.decodedHeight = int(sh);
    // Nothing is divided by a zero decoded height or tile width: such a strip has no tiles.
    if (g.decodedWidth <= 0 || g.decodedHeight <= 0 || info.height <= 0)
        return g;
    g.tileWidth = int(std::ceil(double(sw) * par * double(float(info.height) / sh)));
    if (g.tileWidth <= 0) {
        g.tileWidth = 0;
        return g;
    }
    // Rounding up gives a last part-filled tile its place, so the tiles cover the whole clip.
    g.tileCount = int(std::ceil(double(info.clipWidth) / double(g.tileWidth)));
    if (g.tileCount > 0)
        g.framesPerTile = double(info.lastFrame - info.firstFrame + 1) / double(g.tileCount);
    g.firstTile = int(std::floor(double(info.visibleStart) / double(g.tileWidth)));
    return g;
}

int VisualPreviewActiveObject::TileFrame(int index, const StripGeometry& geometry, const FilmStripInfo& info)
{
    // Speed scales both the step and the clip's start: tile 3 at 20 frames per tile, first frame
    // 10 and speed 2 gives 120 + 20 = 140. The picture is the one at the tile's left edge.
    return qRound(double(index) * geometry.framesPerTile * info.speed + double(info.firstFrame) * info.speed);
}

VisualPreviewActiveObject::VisualPreviewActiveObject(std::shared_ptr<common::KespDocument> document)
    : m_document(std::move(document))
{
    qRegisterMetaType<qvtl::QvID>("qvtl::QvID");
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &VisualPreviewActiveObject::Cancel);
    // Emitted on the worker, handled on this object's thread, so that m_assets is not changed from
    // the worker.
    connect(
        this, &VisualPreviewActiveObject::RemoveCachedAsset, this,
        [this](qvtl::QvID cacheID) { m_assets.erase(cacheID); }, Qt::QueuedConnection);
}

VisualPreviewActiveObject::~VisualPreviewActiveObject() = default;

std::shared_ptr<ledra::MediaAssetReader> VisualPreviewActiveObject::WorkerReader(const ledra::MediaAsset& media)
{
    // Strips never decode through the GUI thread's reader (which the viewer seeks), and asking
    // again for a file does not open it again.
    const std::wstring key = media.Filename() + L'\n' + media.LastFilename();
    for (auto it = m_readers.begin(); it != m_readers.end(); ++it) {
        if (it->first == key) {
            // The list runs from the most to the least recently used. Rotating moves the match to
            // the front and keeps the others in order: A B C with a match at C becomes C A B.
            std::rotate(m_readers.begin(), it, it + 1);
            return m_readers.front().second;
        }
    }
    const std::shared_ptr<ledra::AbstractMediaBackend> backend = media.Backend();
    std::shared_ptr<ledra::MediaAssetReader> reader =
        backend ? backend->OpenReader(media.Filename(), media.LastFilename()) : nullptr;
    // An offline file is tried again next time: it may have come back.
    if (!reader || reader->Status() != ledra::MediaAssetReader::Usable)
        return reader;
    m_readers.insert(m_readers.begin(), {key, reader});
    // Drops the reader unused for longest. The new one is at the front, so it is not the one to
    // go.
    if (m_readers.size() > kKeptReaders)
        m_readers.pop_back();
    return reader;
}

std::shared_ptr<ledra::AbstractAsset> VisualPreviewActiveObject::WorkingCopy(
    const std::shared_ptr<ledra::AbstractAsset>& asset)
{
    std::shared_ptr<ledra::AbstractAsset> copy = asset->Copy(nullptr, 0);
    // This map holds the owning reference. Without the entry, the job's weak pointer would have
    // expired before the job began.
    m_assets.emplace(copy->ID(), copy);
    return copy;
}

void VisualPreviewActiveObject::ExtractFrame(const std::shared_ptr<ledra::MediaAsset>& asset, const qvtl::QvID& clipID,
                                             FrameType type, double frameRate, int frame, Callback callback)
{
    if (!asset)
        return;
    std::weak_ptr<ledra::AbstractAsset> copy = WorkingCopy(asset);
    m_executor.Post([this, copy, clipID, type, frameRate, frame, callback = std::move(callback)] {
        RunFrame(copy, clipID, type, frameRate, frame, callback);
    });
}

void VisualPreviewActiveObject::ExtractImageFrame(const std::shared_ptr<ledra::ImageAsset>& asset,
                                                  const qvtl::QvID& clipID, Callback callback)
{
    if (!asset)
        return;
    std::weak_ptr<ledra::AbstractAsset> copy = WorkingCopy(asset);
    m_executor.Post([this, copy, clipID, callback = std::move(callback)] { RunImage(copy, clipID, callback); });
}

void VisualPreviewActiveObject::ExtractFilmStrip(const std::shared_ptr<ledra::MediaAsset>& asset,
                                                 const qvtl::QvID& clipID, int downsample, FilmStripInfo info,
                                                 Callback callback)
{
    if (!asset)
        return;
    const qvtl::QvID jobID = qvtl::QvID::Generate();
    {
        // Registered before posting, so that the worker finds the id when the strip is done.
        // Frames and stills are not cached and need none.
        QvScopedLock lock(m_lock);
        m_jobs.emplace(clipID, jobID);
    }
    std::weak_ptr<ledra::AbstractAsset> copy = WorkingCopy(asset);
    m_executor.Post([this, copy, clipID, jobID, downsample, info, callback = std::move(callback)] {
        RunStrip(copy, clipID, jobID, downsample, info, callback);
    });
}

void VisualPreviewActiveObject::Cancel()
{
    {
        QvScopedLock lock(m_lock);
        // With the ids gone, a strip that is finishing now is not cached. The copies are dropped
        // after the flush, and the event is reset last so that new jobs are not taken for
        // cancelled.
        m_jobs.clear();
    }
    m_cancel.Set();
    m_executor.Flush();
    m_assets.clear();
    m_cancel.Reset();
}

void VisualPreviewActiveObject::ClearClip(const qvtl::QvID& clipID)
{
    QvScopedLock lock(m_lock);
    // Erases all of the clip's pending ids. The posted jobs still run and deliver, but no longer
    // store their strips.
    m_jobs.erase(clipID);
    m_cache.erase(clipID);
}

bool VisualPreviewActiveObject::RemoveJob(const qvtl::QvID& clipID, const qvtl::QvID& jobID)
{
    QvScopedLock lock(m_lock);
    return EraseJob(m_jobs, clipID, jobID);
}

void VisualPreviewActiveObject::ReleaseWorkingCopy(std::shared_ptr<ledra::AbstractAsset>& asset)
{
    // The id is read before the reference is dropped, and the reference is dropped before the
    // signal goes out. That leaves the map as the owner, so the copy is destroyed on this object's
    // thread when its entry is erased.
    const qvtl::QvID id = asset->ID();
    asset.reset();
    emit RemoveCachedAsset(id);
}

void VisualPreviewActiveObject::RunFrame(const std::weak_ptr<ledra::AbstractAsset>& copy, const qvtl::QvID& clipID,
                                         FrameType type, double frameRate, int frame, const Callback& callback)
{
    const auto deliver = [&](const QImage& image) { callback(CallbackInfo{clipID, type, image}); };
    std::shared_ptr<ledra::AbstractAsset> asset = copy.lock();
    // The copy has already been dropped, so the caller gets a null image.
    if (!asset) {
        deliver(QImage());
        return;
    }
    // The working copy is released on the GUI thread, whichever way the job ends.
    common::ScopedCall release(nullptr, [this, &asset] { ReleaseWorkingCopy(asset); });
    auto& media = static_cast<ledra::MediaAsset&>(*asset);
    const std::shared_ptr<ledra::MediaAssetReader> reader = WorkerReader(media);
    if (!reader || reader->Status() != ledra::MediaAssetReader::Usable || !reader->HasVideo()) {
        deliver(QImage());
        return;
    }
    QImage image;
    // A result of 0 is success; a null image counts as a failure too, which also keeps the height
    // below from being zero.
    if (ledra::MediaFrameReads::GetVideoFrameUsingFrameRate(*reader, frameRate, frame, 2, image, 12) != 0
        || image.isNull()) {
        deliver(QImage());
        return;
    }
    // Keeps the image's proportions and rounds up: 1920x1080 becomes 214x120.
    const int width = int(std::ceil((float(kFrameHeight) / float(image.height())) * float(image.width())));
    deliver(image.scaled(width, kFrameHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void VisualPreviewActiveObject::RunImage(const std::weak_ptr<ledra::AbstractAsset>& copy, const qvtl::QvID& clipID,
                                         const Callback& callback)
{
    const auto deliver = [&](const QImage& image) { callback(CallbackInfo{clipID, FirstFrame, image}); };
    std::shared_ptr<ledra::AbstractAsset> asset = copy.lock();
    if (!asset) {
        deliver(QImage());
        return;
    }
    // Declared after `asset`, so it runs first when the method ends, while the pointer is still
    // there to release; this covers the cancelled return too.
    common::ScopedCall release(nullptr, [this, &asset] { ReleaseWorkingCopy(asset); });
    auto& still = static_cast<ledra::ImageAsset&>(*asset);
    const QImage pixels = ledra::MediaFrameReads::GetPixels(still);
    if (pixels.isNull() || pixels.height() <= 0) {
        deliver(QImage());
        return;
    }
    // Cancelled work ends without a callback.
    if (Cancelled())
        return;
    const double par = ledra::AudioVideoSettings::PARValue(still.PixelAspectRatio());
    // The pixel aspect ratio is worked into the width, so the result has square pixels: 720x480
    // with ratio 1.5 becomes 720 * 1.5 * 0.25 = 270 wide.
    const int width =
        int(std::ceil(double(pixels.width()) * par * double(float(kFrameHeight) / float(pixels.height()))));
    const QImage scaled = pixels.scaled(width, kFrameHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    deliver(scaled.isNull() ? QImage() : scaled);
}

void VisualPreviewActiveObject::RunStrip(const std::weak_ptr<ledra::AbstractAsset>& copy, const qvtl::QvID& clipID,
                                         const qvtl::QvID& jobID, int downsample, const FilmStripInfo& info,
                                         const Callback& callback)
{
    const auto deliver = [&](const QImage& image) { callback(CallbackInfo{clipID, FilmStrip, image}); };
    std::shared_ptr<ledra::AbstractAsset> asset = copy.lock();
    if (!asset) {
        deliver(QImage());
        return;
    }
    common::ScopedCall release(nullptr, [this, &asset] { ReleaseWorkingCopy(asset); });
    auto& media = static_cast<ledra::MediaAsset&>(*asset);
    const std::shared_ptr<ledra::MediaAssetReader> reader = WorkerReader(media);
    if (!reader || reader->Status() != ledra::MediaAssetReader::Usable || !reader->HasVideo()) {
        // Every path that answers without drawing takes its id out of m_jobs first, or the id
        // would stay until the clip is cleared or the work cancelled.
        RemoveJob(clipID, jobID);
        deliver(QImage());
        return;
    }
    // A missing ratio counts as square pixels; zero would give tiles no width.
    const double par = media.PixelAspectRatioValue() > 0.0 ? media.PixelAspectRatioValue() : 1.0;
    const StripGeometry g = Geometry(media.Width(), media.Height(), par, downsample, info);

    CachedStrip cached;
    bool haveCached = false;
    {
        // The entry is copied out under the lock, so ClearClip can erase it while this job
        // compares. The QImage copy shares its pixels and costs little.
        QvScopedLock lock(m_lock);
        auto found = m_cache.find(clipID);
        if (found != m_cache.end()) {
            cached = found->second;
            haveCached = true;
        }
    }
    if (haveCached && cached.firstTile == g.firstTile && cached.tileWidth == g.tileWidth && cached.width == info.width
        && cached.height == info.height && cached.visibleStart == info.visibleStart
        && cached.clipWidth == info.clipWidth && cached.firstFrame == info.firstFrame
        && qvtl::matl::AlmostEqual(cached.frameRate, info.frameRate)
        && qvtl::matl::AlmostEqual(cached.mediaFrameRate, info.mediaFrameRate)) {
        RemoveJob(clipID, jobID);
        deliver(cached.strip);
        return;
    }
    if (Cancelled())
        return;
    // A strip that has no room, or a stream too small to decode at this size, gives no picture.
    if (info.width <= 0 || info.height <= 0 || g.decodedWidth <= 0 || g.decodedHeight <= 0) {
        RemoveJob(clipID, jobID);
        deliver(QImage());
        return;
    }
    const QImage::Format format = StreamHasAlpha(media) ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32;
    QImage strip(info.width, info.height, format);
    if (Cancelled())
        return;
    if (!strip.isNull()) {
        // A new QImage has undefined contents. Zero is transparent, so places where no tile gets
        // drawn stay clear.
        std::memset(strip.bits(), 0, std::size_t(strip.sizeInBytes()));
        // The painter lives in this block so that it has finished with the strip before the strip
        // is cached and delivered.
        QPainter painter(&strip);
        if (g.tileWidth > 0) {
            // The first tile usually starts left of the strip: tile 3 of width 98 with
            // visibleStart 300 goes to 294 - 300 = -6.
            int x = g.firstTile * g.tileWidth - info.visibleStart;
            for (int i = g.firstTile; i < g.tileCount; ++i) {
                if (Cancelled())
                    return;
                // The reads give straight alpha; drawing the tile premultiplies it into the strip.
                QImage tile(g.decodedWidth, g.decodedHeight, QImage::Format_ARGB32);
                const int frame = TileFrame(i, g, info);
                // A tile that could not be allocated counts as a failed read.
                const int read = tile.isNull() ? 1
                                               : ledra::MediaFrameReads::GetVideoFrameUsingFrameRate(
                                                   *reader, info.frameRate, frame, 1, 10, g.resolutionCode, tile.bits(),
                                                   std::size_t(tile.sizeInBytes()), nullptr, nullptr, 4);
                // A failed read leaves a gap and the strip goes on; x still moves below, so later
                // tiles keep their places.
                if (read == 0) {
                    if (Cancelled())
                        return;
                    painter.drawImage(
                        x, 0, tile.scaled(g.tileWidth, info.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
                }
                x += g.tileWidth;
                // Ends after the first tile that begins at or past the strip's right edge. For
                // visibleStart 300, width 500 and tiles of 98 the edge is at 800, and tile 9, at
                // 882, is the last.
                if (i * g.tileWidth >= info.visibleStart + info.width)
                    break;
            }
        }
    }
    // The strip's memory could not be allocated.
    if (strip.isNull()) {
        RemoveJob(clipID, jobID);
        deliver(QImage());
        return;
    }
    {
        QvScopedLock lock(m_lock);
        // RemoveJob locks m_lock a second time on this thread, so the lock must be re-entrant. The
        // outer lock joins check and store, so that a ClearClip cannot fall between them and have
        // its clip cached again.
        if (RemoveJob(clipID, jobID)) {
            CachedStrip entry;
            entry.firstTile = g.firstTile;
            entry.tileWidth = g.tileWidth;
            entry.width = info.width;
            entry.height = info.height;
            entry.visibleStart = info.visibleStart;
            entry.clipWidth = info.clipWidth;
            entry.firstFrame = info.firstFrame;
            entry.frameRate = info.frameRate;
            entry.mediaFrameRate = info.mediaFrameRate;
            entry.strip = strip;
            m_cache[clipID] = entry;
        }
    }
    // Delivered even when the id was withdrawn; that affects the cache alone. The lock is released
    // by now, so the callback does not run under it.
    deliver(strip);
}

} // namespace kesp::ui::sequence
