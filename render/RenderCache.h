#pragma once

#include "common/ProfileType.h"
#include "common/QvIDMetaType.h"
#include "engines/ledra/core/FrameBlockList.h"
#include "engines/ledra/view/PanelRenderState.h"
#include "qvtl/QvID.h"
#include "render/FrameQuality.h"
#include "render/TimelineCachePlan.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QProgressDialog;
class QWidget;

namespace kesp::ledra {
class CompositionAsset;
class EditorSequence;
} // namespace kesp::ledra

namespace kesp::ui::viewer {

class RenderManager;
class CompositionProxy;
class SequenceProxy;

/// The front end of the timeline cache on the GUI thread: which frames of a timeline are worth
/// caching and in which order, automatic caching (one frame per request) and manual caching
/// (every missing frame behind a modal progress box), dropping frames that edits or quality
/// changes made stale, the free-space check and the cache error boxes. The render manager owns
/// it; the frames are rendered, encoded and stored by the render thread.
class RenderCache : public QObject {
    Q_OBJECT

public:
    /// `cacheAvailable` false makes every operation a no-op and no timeline cacheable. The
    /// quality is read from the playback profile of the preferences.
    RenderCache(RenderManager& manager, bool cacheAvailable);
    ~RenderCache() override;

    bool IsAvailable() const { return m_available; }
    /// Set while a point-tracking run moves the playhead: a repeated request of the same views
    /// then cancels nothing.
    bool TrackingInProgress() const { return m_trackingInProgress; }
    void SetTrackingInProgress(bool inProgress) { m_trackingInProgress = inProgress; }
    const FrameQuality& Quality() const { return m_quality; }
    /// The database file and frame folder, for the free-space check and the messages.
    void SetPaths(const QString& databasePath, const QString& cacheFolder);
    const QString& DatabasePath() const { return m_databasePath; }
    const QString& CacheFolder() const { return m_cacheFolder; }
    /// Test seam: the volume of a path (default: QStorageInfo's).
    void SetVolumeQuery(CacheVolumeQuery query) { m_volumeQuery = std::move(query); }

    bool IsSequenceCacheable(const ledra::EditorSequence& sequence, int rangeKind) const;
    bool IsCompositionCacheable(const ledra::CompositionAsset& composition, int rangeKind) const;
    /// Starts caching in the cache quality through the view's render options: one frame for
    /// automatic caching, every missing frame behind a modal progress box (on `parent`) for
    /// manual caching.
    void CacheSequence(const std::shared_ptr<ledra::EditorSequence>& sequence,
                       const std::shared_ptr<SequenceProxy>& view, int rangeKind, QWidget* parent);
    void CacheComposition(const std::shared_ptr<ledra::CompositionAsset>& composition,
                          const std::shared_ptr<CompositionProxy>& view, int rangeKind, QWidget* parent);

    void ClearSequenceCache(const ledra::EditorSequence& sequence);
    void ClearCompositionCache(const ledra::CompositionAsset& composition);
    void RemoveSequenceCache(const ledra::EditorSequence& sequence);
    void RemoveCompositionCache(const ledra::CompositionAsset& composition);
    /// The project's changed-frame receiver: drops those frames in every quality.
    void RemoveDirtyFrames(const qvtl::QvID& timelineId, const ledra::FrameBlockList& frames);
    /// Turns automatic caching on or off on the render thread (nothing when the cache is not
    /// available or the switch is already so); a change cancels any cache render.
    void SetAutoCacheEnabled(bool enabled);
    /// The critical box of a cache error code.
    void ShowCacheError(int code);

    /// Frames of a sequence or shot in a range that a camera view shows (the frames to cache
    /// before the cached ones are taken out).
    static ledra::FrameBlockList SequenceFramesToCache(const ledra::EditorSequence& sequence,
                                                       const ledra::FrameBlockList& range);
    static ledra::FrameBlockList CompositionFramesToCache(const ledra::CompositionAsset& composition,
                                                          const ledra::FrameBlockList& range);
    /// Whether the panel's current layout has a camera view (the active camera or a camera layer).
    static bool HasCameraView(const ledra::PanelRenderState& panel);
    /// True when both volumes have at least 1024 MB free; otherwise the box (if any) is
    /// cancelled and the disk-space message shown.
    bool CheckFreeSpace(QProgressDialog* box);

public slots:
    void OnRenderQualityChanged(kesp::ui::common::ProfileType profileType);
    void OnDownsampleResolutionChanged(kesp::ui::common::ProfileType profileType);

signals:
    void CacheFramesFound(const qvtl::QvID& timelineID, const kesp::ledra::FrameBlockList& frameBlocks);
    void CacheFrameInserted(const qvtl::QvID& timelineID, int frame);
    void CacheFramesRemoved(const qvtl::QvID& timelineID, const kesp::ledra::FrameBlockList& frameBlocks);
    void CacheFramesCleared(const qvtl::QvID& timelineID);
    void RefreshCacheFrames();

private:
    using Request = std::function<qvtl::QvID(int frame, int cacheMode, QProgressDialog* box)>;
    void Cache(const ledra::FrameBlockList& frames, int rangeKind, int current, int in, int out, int frameCount,
               ledra::PanelRenderState::RenderOptions* options, const Request& request, QWidget* parent);
    bool IsCacheable(const qvtl::QvID& timelineId, const ledra::FrameBlockList& frames,
                     const ledra::PanelRenderState& panel, int width, int height) const;
    void Clear(const qvtl::QvID& timelineId, int frameCount, bool allQualities, bool emitCleared);

    RenderManager& m_manager;
    const bool m_available;
    FrameQuality m_quality;
    QString m_databasePath;
    QString m_cacheFolder;
    CacheVolumeQuery m_volumeQuery;
    bool m_trackingInProgress = false;
};

} // namespace kesp::ui::viewer

Q_DECLARE_METATYPE(kesp::ledra::FrameBlockList)
