#pragma once

#include "common/LedraMetaTypes.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "engines/ledra/media/MediaFileModificationCache.h"
#include "engines/ledra/media/MediaPath.h"

#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

template <typename T>
class QFutureWatcher;

namespace kesp::ledra {
class AbstractAsset;
class ImageAsset;
class MediaAsset;
class Model3DAnimationAsset;
class Project;
} // namespace kesp::ledra

namespace kesp::glarn {
class GlarnSelect;
}

namespace kesp::tovel {
class Tovel;
}

namespace kesp::ui::viewer {
class RenderManager;
}

namespace kesp::ui::common {

class KespDocument;
class KespSignals;

/// Prepares the media of the current project: loads each media asset's file, attaches its
/// frame-rate cache, conforms its audio to the project's sample rate and builds its waveform
/// preview. The three jobs run on the handler's own thread pool, each on a private duplicate of
/// its asset, at most one of each kind per asset at a time; requests made while a job runs
/// collapse into one follow-up job. Results are applied to the real assets on the GUI thread.
///
/// Every public operation belongs to the GUI thread.
class MediaHandler : public QObject {
    Q_OBJECT

public:
    /// The result of a background job.
    struct FilenameStatusResult {
        /// The conformed-audio status; 0 for the other jobs and for a failed job.
        int status = 0;
        /// The cache file made; empty for a failed or cancelled job.
        std::wstring filename;
    };
    enum JobKind { Job_Load = 0, Job_Conform = 1, Job_Waveform = 2 };

    static std::shared_ptr<MediaHandler> Create();
    ~MediaHandler() override;

    // Collaborators; each is kept weakly and set only when none is held or it has gone.
    void SetPlaybackLibrary(const std::shared_ptr<tovel::Tovel>& tovel);
    std::shared_ptr<tovel::Tovel> PlaybackLibrary() const;
    void SetRenderManager(const std::shared_ptr<viewer::RenderManager>& manager);
    std::shared_ptr<viewer::RenderManager> RenderManager() const;
    /// Also connects the hub's new-project, media-deletion and decoding-switch notifications.
    void SetSignals(const std::shared_ptr<KespSignals>& hub);
    std::shared_ptr<KespSignals> Signals() const;
    /// Always replaces the current project (empty for none).
    void SetProject(const std::shared_ptr<ledra::Project>& project);
    std::shared_ptr<ledra::Project> Project() const;

    /// A loaded asset goes straight to the conform and waveform checks; otherwise a background
    /// load is requested.
    virtual void LoadMedia(const std::shared_ptr<ledra::MediaAsset>& asset);
    /// Attaches the frame-rate cache file of an asset that is not loaded yet, synchronously.
    virtual void SetVFRCacheFile(const std::shared_ptr<ledra::MediaAsset>& asset);
    /// Conforms the asset's audio to the project's sample rate unless it is there at that rate
    /// already. In the background by default; in synchronous mode on the calling thread, which
    /// may be any thread, returning once the samples are attached (nothing is emitted).
    virtual void ConformAudio(const std::shared_ptr<ledra::MediaAsset>& asset);
    void ConformAllAudio(const std::shared_ptr<ledra::Project>& project);
    /// A proxy media asset of `project` for one finished stand-in file (a proxy's or a
    /// pre-render's), its frame-rate cache attached and its media loaded; null when the file is
    /// missing or does not load. Its audio is not conformed.
    std::shared_ptr<ledra::MediaAsset> OpenStandInMedia(const std::shared_ptr<ledra::Project>& project,
                                                        const std::wstring& path);
    /// Requests a background waveform preview for an asset with audio and no preview.
    virtual void EnsureWaveformPreview(const std::shared_ptr<ledra::MediaAsset>& asset);
    void EnsureAllWaveformPreviews(const std::shared_ptr<ledra::Project>& project);
    /// Abandons every background job: none attaches anything or emits anything afterwards.
    /// Returns once the running jobs have ended.
    void CancelAll();

    /// For an image-sequence asset whose path names an existing folder: the range that starts at
    /// the folder's first file in natural order (frame2 before frame10, case ignored). Empty for
    /// any other asset, a missing or empty folder.
    static ledra::MediaPath FolderSequencePath(const std::shared_ptr<ledra::MediaAsset>& asset);

    // Keeping assets in step with their files and the renderer. Each change of an asset's media
    // is announced to every model with a field change 2501 of the asset, sent through the signal
    // hub. Render data is always dropped before a file changes.

    /// The picking engine whose model caches follow the assets; kept weakly.
    void SetPickingEngine(const std::shared_ptr<glarn::GlarnSelect>& picking);
    /// Re-reads an asset after its file changed on disk.
    void ReloadAsset(const std::shared_ptr<ledra::AbstractAsset>& asset);
    /// Mode 0 points the asset at `path` (a file range stays a range), mode 1 its merged audio;
    /// any other mode only drops the render data.
    void RelinkMedia(const std::shared_ptr<ledra::MediaAsset>& asset, const ledra::MediaPath& path, int mode);
    void RelinkImage(const std::shared_ptr<ledra::ImageAsset>& asset, const std::wstring& filename);
    void RelinkModel3DAnimation(const std::shared_ptr<ledra::Model3DAnimationAsset>& asset,
                                const std::wstring& filename);
    /// Drops the asset's decoded frames and the renderer's pixel or model data.
    void RemoveAssetRenderData(const std::shared_ptr<ledra::AbstractAsset>& asset);
    /// Drops the renderer's pixel data of one texture file of a material (nothing for no file).
    void RemoveTextureRenderData(ledra::Model3DMaterial::TextureMap map,
                                 const std::shared_ptr<ledra::Model3DMaterial>& material);
    void SleepAsset(const std::shared_ptr<ledra::AbstractAsset>& asset, bool removeRenderData);
    void WakeAsset(const std::shared_ptr<ledra::AbstractAsset>& asset);
    /// Clears the current project's decoded frames and the render thread's caches.
    void ClearCaches();
    /// The application went to the background: records the state of every asset's file and,
    /// with the preference "AutoSleepWakeAssets", puts the media to sleep. Does nothing beyond
    /// `MediaActive(false)` without a project, during tracking or while a file dialog is open.
    void OnApplicationInactive(const KespDocument& document);
    /// The application came back: wakes the media (with the preference) and reloads every image
    /// and media asset whose file changed meanwhile, then emits `MediaActive(true)`.
    void OnApplicationActive(const KespDocument& document);

    /// Synchronous mode, for a handler that prepares media for one render at a time: the conform
    /// runs on the caller's thread. Set before any media are handed over.
    void SetSynchronous(bool synchronous) { m_synchronous = synchronous; }
    bool IsSynchronous() const { return m_synchronous; }

    /// The pool the jobs run on.
    QThreadPool* ThreadPool() { return &m_pool; }
    /// Test hook: called on the worker thread at the start of every job (null: none). Jobs call
    /// the hook they found when they started, so one waiting in it holds up no other job.
    static void SetJobHook(std::function<void(JobKind kind)> hook);

signals:
    void MediaActive(bool isActive);
    void Loaded(kesp::ledra::MediaAssetPtr mediaAsset);
    void AudioSamplesAvailable(kesp::ledra::MediaAssetPtr mediaAsset);
    void WaveformPreviewAvailable(kesp::ledra::MediaAssetPtr mediaAsset);

protected:
    MediaHandler();

private:
    using AssetRef = std::weak_ptr<ledra::MediaAsset>;
    using Order = std::owner_less<AssetRef>;
    using Watcher = QFutureWatcher<FilenameStatusResult>;

    void Request(JobKind kind, const std::shared_ptr<ledra::MediaAsset>& asset);
    void Start(JobKind kind, const std::shared_ptr<ledra::MediaAsset>& asset);
    void Finish(JobKind kind, Watcher* watcher, const std::shared_ptr<ledra::MediaAsset>& asset, int sampleRate);
    /// False when the asset needs no conform; detaches samples of another rate.
    bool NeedsConform(const std::shared_ptr<ledra::MediaAsset>& asset, int sampleRate) const;
    static bool NeedsWaveform(const std::shared_ptr<ledra::MediaAsset>& asset);
    /// The audio sample rate of the current project's editing sequence; 0 without a project.
    int ProjectSampleRate() const;
    void RemovePixelData(const std::wstring& path) const;
    void NotifyMediaChanged(const std::shared_ptr<ledra::AbstractAsset>& asset) const;
    void AfterMediaChange(const std::shared_ptr<ledra::MediaAsset>& asset);
    void OnWillDeleteMediaFiles(const std::shared_ptr<ledra::MediaAsset>& asset);

    std::weak_ptr<tovel::Tovel> m_tovel;
    std::weak_ptr<viewer::RenderManager> m_renderManager;
    std::weak_ptr<KespSignals> m_signals;
    std::weak_ptr<ledra::Project> m_project;
    std::weak_ptr<glarn::GlarnSelect> m_picking;
    std::set<AssetRef, Order> m_pending[3];
    std::map<AssetRef, std::shared_ptr<ledra::MediaAsset>, Order> m_inFlight[3];
    std::vector<QPointer<Watcher>> m_watchers;
    QThreadPool m_pool;
    ledra::MediaFileModificationCache m_modificationCache;
    bool m_synchronous = false;
};

} // namespace kesp::ui::common
