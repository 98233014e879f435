#pragma once

#include "common/Executor.h"
#include "common/QvIDMetaType.h"
#include "qvtl/QvID.h"
#include "qvtl/thread/QvCriticalSection.h"
#include "qvtl/thread/QvEvent.h"
#include "timeline/previews/PreviewJobs.h"

#include <QImage>
#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kesp::ledra {
class AbstractAsset;
class ImageAsset;
class MediaAsset;
class MediaAssetReader;
} // namespace kesp::ledra

namespace kesp::ui::common {
class KespDocument;
}

namespace kesp::ui::sequence {

/// Makes the pictures of the video clips on a worker thread: first and last frames, the
/// picture of a still, and film strips of a clip's visible part. Requests come on the GUI
/// thread; each result goes to its callback on the worker. The last strip of each clip is kept.
class VisualPreviewActiveObject : public QObject {
    Q_OBJECT
public:
    enum FrameType { FirstFrame = 0, LastFrame = 1, FilmStrip = 2 };
    Q_ENUM(FrameType)

    struct CallbackInfo {
        qvtl::QvID objectID = qvtl::QvID::Null();
        FrameType type = FirstFrame;
        QImage frame;
    };
    using Callback = std::function<void(const CallbackInfo&)>;

    struct FilmStripInfo {
        int width = 0;
        int height = 0;
        int visibleStart = 0;
        int clipWidth = 0;
        double frameRate = 0.0;
        double mediaFrameRate = 0.0;
        int firstFrame = 0;
        int lastFrame = 0;
        double speed = 1.0;
    };

    /// Where the tiles of a strip fall and which frames they show.
    struct StripGeometry {
        int decodedWidth = 0;
        int decodedHeight = 0;
        int resolutionCode = 2;
        int tileWidth = 0;
        int tileCount = 0;
        double framesPerTile = 0.0;
        int firstTile = 0;
    };
    /// The geometry of a strip of a stream `streamWidth` x `streamHeight` with pixel aspect
    /// `par`, decoded at `downsample` (0 quarter, 1 half, 2 full).
    static StripGeometry Geometry(int streamWidth, int streamHeight, double par, int downsample,
                                  const FilmStripInfo& info);
    /// The source frame tile `index` shows.
    static int TileFrame(int index, const StripGeometry& geometry, const FilmStripInfo& info);

    explicit VisualPreviewActiveObject(std::shared_ptr<common::KespDocument> document);
    ~VisualPreviewActiveObject() override;

    void ExtractFrame(const std::shared_ptr<ledra::MediaAsset>& asset, const qvtl::QvID& clipID, FrameType type,
                      double frameRate, int frame, Callback callback);
    /// Results always carry `FirstFrame`.
    void ExtractImageFrame(const std::shared_ptr<ledra::ImageAsset>& asset, const qvtl::QvID& clipID,
                           Callback callback);
    void ExtractFilmStrip(const std::shared_ptr<ledra::MediaAsset>& asset, const qvtl::QvID& clipID, int downsample,
                          FilmStripInfo info, Callback callback);

    /// Drops every job not started; the running one stops at its next check.
    void Cancel();
    /// Forgets the clip's pending strips (they deliver but do not cache) and its cached strip.
    void ClearClip(const qvtl::QvID& clipID);
    /// Worker side: true when the job was still registered for the clip.
    bool RemoveJob(const qvtl::QvID& clipID, const qvtl::QvID& jobID);

    /// How many working copies of assets are kept alive for pending jobs (GUI thread).
    std::size_t KeptAssetCount() const { return m_assets.size(); }

signals:
    void RemoveCachedAsset(qvtl::QvID cacheID);

private:
    struct CachedStrip {
        int firstTile = 0;
        int tileWidth = 0;
        int width = 0;
        int height = 0;
        int visibleStart = 0;
        int clipWidth = 0;
        int firstFrame = 0;
        double frameRate = 0.0;
        double mediaFrameRate = 0.0;
        QImage strip;
    };

    std::shared_ptr<ledra::AbstractAsset> WorkingCopy(const std::shared_ptr<ledra::AbstractAsset>& asset);
    void RunFrame(const std::weak_ptr<ledra::AbstractAsset>& copy, const qvtl::QvID& clipID, FrameType type,
                  double frameRate, int frame, const Callback& callback);
    void RunImage(const std::weak_ptr<ledra::AbstractAsset>& copy, const qvtl::QvID& clipID, const Callback& callback);
    void RunStrip(const std::weak_ptr<ledra::AbstractAsset>& copy, const qvtl::QvID& clipID, const qvtl::QvID& jobID,
                  int downsample, const FilmStripInfo& info, const Callback& callback);
    bool Cancelled() { return m_cancel.Poll(); }
    /// The worker's own reader of the copy's file, opened through the asset's backend on first
    /// use and kept for the next jobs on that file. Worker thread only.
    std::shared_ptr<ledra::MediaAssetReader> WorkerReader(const ledra::MediaAsset& media);
    /// Drops the worker's hold on a working copy and asks the GUI thread to release it.
    void ReleaseWorkingCopy(std::shared_ptr<ledra::AbstractAsset>& asset);

    qvtl::thread::QvEvent m_cancel{qvtl::thread::QvEvent::ManualReset};
    std::shared_ptr<common::KespDocument> m_document;
    PreviewJobs m_jobs;
    std::unordered_map<qvtl::QvID, CachedStrip> m_cache;
    qvtl::thread::QvCriticalSection m_lock;
    std::unordered_map<qvtl::QvID, std::shared_ptr<ledra::AbstractAsset>> m_assets;
    /// The worker's readers, the most recently used first; only the worker touches them.
    std::vector<std::pair<std::wstring, std::shared_ptr<ledra::MediaAssetReader>>> m_readers;
    common::Executor m_executor;
};

} // namespace kesp::ui::sequence
