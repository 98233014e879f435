/*
 * Takes media assets through loading, audio conforming and waveform previews, and handles
 * reloading, relinking and sleeping of assets. Request records a wish, Start sends a duplicate of
 * the asset to RunJob on the pool, and Finish applies the result to the real asset when the
 * watcher reports back; a finished load leads on to conform and waveform. The pending and
 * in-flight tables, kept per job kind, limit each asset to one running job of a kind, and
 * CancelAll empties them. Relinking drops render data before it changes the asset and broadcasts
 * the change afterwards.
 */
#include "projectio/MediaHandler.h"

#include "common/ConcurrentException.h"
#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/KespSignals.h"
#include "common/ScopedCall.h"
#include "common/application/KespDocument.h"
#include "common/application/ScopedComInit.h"
#include "common/settings/KespUserPref.h"
#include "engines/glarn/GlarnSelect.h"
#include "engines/ledra/assets/AssetType.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/media/MediaAudioStream.h"
#include "engines/ledra/media/MediaManager.h"
#include "engines/ledra/media/VFRCacheFileHelper.h"
#include "engines/ledra/project/Project.h"
#include "engines/tovel/ConformedAudioFileHelper.h"
#include "engines/tovel/Tovel.h"
#include "engines/tovel/WaveformPeakFileHelper.h"
#include "projectio/ImageSequenceHelper.h"
#include "render/GlarnJob.h"
#include "render/RenderManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QMutex>
#include <QMutexLocker>
#include <QtConcurrent>

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace kesp::ui::common {
namespace {

constexpr wchar_t kVFRCacheExtension[] = L".cvvfr";
constexpr wchar_t kConformedAudioExtension[] = L".cvmc";
constexpr wchar_t kWaveformPeakExtension[] = L".cvpk";

/// Set while `CancelAll` abandons the jobs: a job that starts then returns at once.
std::atomic<bool> g_cancelled{false};

QMutex& HookMutex()
{
    static QMutex mutex;
    return mutex;
}

std::function<void(MediaHandler::JobKind)>& Hook()
{
    static std::function<void(MediaHandler::JobKind)> hook;
    return hook;
}

// Only a found file in the state NotLoaded qualifies; media in another load state are not opened
// again through this test.
bool ReloadNeeded(const ledra::MediaAsset& asset)
{
    return asset.MediaFileStatus() == ledra::MediaAsset::MediaFileStatus_Found
        && asset.MediaLoadStatus() == ledra::MediaAsset::MediaLoadStatus_NotLoaded;
}

bool CacheNeeded(const ledra::MediaAsset& asset)
{
    return asset.VFRCacheFileStatus() == ledra::MediaAsset::VFRCacheFileStatus_Needed;
}

/// Finds or makes the asset's conformed audio at `sampleRate` in the library's media cache (any
/// thread). Both the background job and the synchronous conform go through here.
MediaHandler::FilenameStatusResult ConformedAudio(const std::shared_ptr<ledra::MediaAsset>& asset,
                                                  const tovel::Tovel& tovel, int sampleRate)
{
    const auto conformed = tovel::ConformedAudioFileHelper::CreateConformedAudioFile(
        asset, sampleRate, tovel.MediaCacheFolderPath(), tovel.MediaCacheErrorLog(),
        tovel.OpenMediaDatabaseConnection(), kConformedAudioExtension);
    return {conformed.status, conformed.filename};
}

/// The body of every background job (worker thread): works on the duplicate only.
MediaHandler::FilenameStatusResult RunJob(MediaHandler::JobKind kind, std::weak_ptr<tovel::Tovel> library,
                                          std::weak_ptr<ledra::MediaAsset> duplicate, int sampleRate)
{
    // Whatever goes wrong inside, expired pointers included, leaves as a ConcurrentException,
    // which is the type Finish catches around result(). QtConcurrent carries only exceptions of
    // Qt's own exception family across threads as themselves.
    try {
        // COM is initialised per thread, so every job needs this on the pool thread it happens to
        // run on.
        ScopedComInit com;
        if (!com.Succeeded())
            throw std::runtime_error("COM not initialized");
        // The hook runs outside the lock, so that one job waiting in it holds up no other.
        std::function<void(MediaHandler::JobKind)> hook;
        {
            QMutexLocker lock(&HookMutex());
            hook = Hook();
        }
        if (hook)
            hook(kind);
        MediaHandler::FilenameStatusResult result;
        // The flag is read after the hook, so a job held up in the hook still notices a cancel
        // that came meanwhile. It then returns an empty result.
        if (g_cancelled.load())
            return result;
        // A queued job owns neither the library nor the duplicate. Locking both here keeps them
        // alive until the job ends.
        const std::shared_ptr<ledra::MediaAsset> asset = duplicate.lock();
        const std::shared_ptr<tovel::Tovel> tovel = library.lock();
        if (!asset || !tovel)
            throw std::runtime_error("The asset or the playback library has gone.");
        const auto database = tovel->OpenMediaDatabaseConnection();
        const std::wstring folder = tovel->MediaCacheFolderPath();
        switch (kind) {
        case MediaHandler::Job_Load:
            if (ReloadNeeded(*asset))
                asset->Reload(ledra::MediaAsset::ReloadOption_Reopen);
            // Asked only after the reload, so that the answer comes from the opened duplicate.
            // When no cache is needed, the filename in the result stays empty.
            if (CacheNeeded(*asset))
                result.filename = ledra::VFRCacheFileHelper::CreateVFRCacheFile(
                    asset, folder, tovel->MediaCacheErrorLog(), database, kVFRCacheExtension);
            break;
        case MediaHandler::Job_Conform: result = ConformedAudio(asset, *tovel, sampleRate); break;
        case MediaHandler::Job_Waveform:
            result.filename = tovel::WaveformPeakFileHelper::CreateWaveformPeakFile(
                asset, folder, tovel->MediaCacheErrorLog(), database, kWaveformPeakExtension);
            break;
        }
        return result;
    } catch (...) {
        throw ConcurrentException(
            QCoreApplication::translate("kesp::ui::common::MediaHandler", "Encountered an unexpected error.")
                .toStdString());
    }
}

// Returns a separate list with shared ownership, so callers can start work on the assets without
// walking the project's own container. A null project gives an empty list.
std::vector<std::shared_ptr<ledra::MediaAsset>> MediaAssetsOf(const std::shared_ptr<ledra::Project>& project)
{
    std::vector<std::shared_ptr<ledra::MediaAsset>> assets;
    if (!project)
        return assets;
    for (const auto& asset : project->Assets().All()) {
        if (asset && asset->Type() == ledra::AssetType_Media)
            assets.push_back(std::static_pointer_cast<ledra::MediaAsset>(asset));
    }
    return assets;
}

} // namespace

std::shared_ptr<MediaHandler> MediaHandler::Create()
{
    RegisterLedraMetaTypes();
    std::shared_ptr<MediaHandler> handler(new MediaHandler());
    // At quit the jobs are abandoned and waited for while the application object still exists.
    // Without an application object this is left to the destructor.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, handler.get(), &MediaHandler::CancelAll);
    return handler;
}

MediaHandler::MediaHandler()
    : QObject(nullptr)
{
}

// CancelAll waits for the jobs that have a watcher, and waitForDone() for whatever else is on the
// pool, so no worker is running when the members are destroyed.
MediaHandler::~MediaHandler()
{
    CancelAll();
    m_pool.waitForDone();
}

void MediaHandler::SetJobHook(std::function<void(JobKind kind)> hook)
{
    QMutexLocker lock(&HookMutex());
    Hook() = std::move(hook);
}

// The first library stays for as long as it lives: a later call is ignored until the earlier
// object has gone. SetRenderManager follows the same rule, whereas SetProject replaces the project
// every time.
void MediaHandler::SetPlaybackLibrary(const std::shared_ptr<tovel::Tovel>& tovel)
{
    if (m_tovel.expired())
        m_tovel = tovel;
}

std::shared_ptr<tovel::Tovel> MediaHandler::PlaybackLibrary() const { return m_tovel.lock(); }

void MediaHandler::SetRenderManager(const std::shared_ptr<viewer::RenderManager>& manager)
{
    if (m_renderManager.expired())
        m_renderManager = manager;
}

std::shared_ptr<viewer::RenderManager> MediaHandler::RenderManager() const { return m_renderManager.lock(); }

void MediaHandler::SetSignals(const std::shared_ptr<KespSignals>& hub)
{
    // Besides keeping the first hub, this guard prevents the connections below from being made
    // twice, which would run each handler twice per signal.
    if (!m_signals.expired() || !hub)
        return;
    m_signals = hub;
    connect(hub.get(), &KespSignals::WillSetNewProject, this, &MediaHandler::CancelAll);
    connect(hub.get(), &KespSignals::WillDeleteMediaFiles, this, &MediaHandler::OnWillDeleteMediaFiles);
    connect(hub.get(), &KespSignals::SetHardwareVideoDecodingEnabled, this, [this](bool) { ClearCaches(); });
}

std::shared_ptr<KespSignals> MediaHandler::Signals() const { return m_signals.lock(); }

void MediaHandler::SetProject(const std::shared_ptr<ledra::Project>& project) { m_project = project; }

std::shared_ptr<ledra::Project> MediaHandler::Project() const { return m_project.lock(); }

// Zero stands for "no project or no sequence". NeedsConform treats it as nothing to do, so callers
// need no check of their own.
int MediaHandler::ProjectSampleRate() const
{
    const auto project = m_project.lock();
    if (!project || !project->Sequence())
        return 0;
    return ledra::AudioVideoSettings::AudioSampleRateValue(project->Sequence()->Settings().AudioSampleRate());
}

void MediaHandler::LoadMedia(const std::shared_ptr<ledra::MediaAsset>& asset)
{
    if (!asset)
        return;
    // Media that are open but lost their frame-rate cache (an undone import deletes it) have it
    // made again on the pool, as a first load would.
    if (asset->IsMediaLoaded() && !CacheNeeded(*asset)) {
        ConformAudio(asset);
        EnsureWaveformPreview(asset);
        return;
    }
    // Conform and waveform are not requested here; Finish does that once the load has been
    // applied.
    Request(Job_Load, asset);
}

// The blocking counterpart of the load job: it works on the asset itself in the calling thread,
// and sends no Loaded signal.
void MediaHandler::SetVFRCacheFile(const std::shared_ptr<ledra::MediaAsset>& asset)
{
    if (!asset || asset->IsMediaLoaded())
        return;
    if (ReloadNeeded(*asset))
        asset->Reload(ledra::MediaAsset::ReloadOption_Reopen);
    const auto tovel = m_tovel.lock();
    if (tovel && CacheNeeded(*asset))
        ledra::VFRCacheFileHelper::SetVFRCacheFile(asset, tovel->MediaCacheFolderPath(), tovel->MediaCacheErrorLog(),
                                                   tovel->OpenMediaDatabaseConnection(), kVFRCacheExtension);
}

// More than a query: samples conformed at another rate are marked unavailable on the way. With
// samples at 44100 and a project at 48000 it withdraws the old ones and returns true, and Finish
// later accepts the new samples only because none are available. The asset must not be null.
bool MediaHandler::NeedsConform(const std::shared_ptr<ledra::MediaAsset>& asset, int sampleRate) const
{
    if (!asset->HasAudio() || sampleRate <= 0)
        return false;
    const auto stream = asset->AudioStream();
    if (stream && stream->SamplesAvailable()) {
        if (stream->ConformedSampleRate() == sampleRate)
            return false;
        tovel::ConformedAudioFileHelper::SetAudioSamplesUnavailable(asset);
    }
    return true;
}

// An asset without an audio stream needs no preview. The pointer is used unchecked, so callers
// test it first.
bool MediaHandler::NeedsWaveform(const std::shared_ptr<ledra::MediaAsset>& asset)
{
    const auto stream = asset->AudioStream();
    return stream && !stream->WaveformPreviewAvailable();
}

void MediaHandler::ConformAudio(const std::shared_ptr<ledra::MediaAsset>& asset)
{
    const int sampleRate = ProjectSampleRate();
    if (!asset || !NeedsConform(asset, sampleRate))
        return;
    // In synchronous mode the samples are set before this function returns and
    // AudioSamplesAvailable is not emitted. Otherwise the job goes through Request, and Finish
    // sets the samples and emits the signal.
    if (!m_synchronous) {
        Request(Job_Conform, asset);
        return;
    }
    const auto tovel = m_tovel.lock();
    if (!tovel)
        return;
    const FilenameStatusResult result = ConformedAudio(asset, *tovel, sampleRate);
    tovel::ConformedAudioFileHelper::SetAudioSamplesAvailable(asset, sampleRate, {result.status, result.filename});
}

void MediaHandler::ConformAllAudio(const std::shared_ptr<ledra::Project>& project)
{
    for (const auto& asset : MediaAssetsOf(project))
        ConformAudio(asset);
}

// Opens the file in the calling thread and hands the media out only when they are both found and
// loaded. Null covers a missing project or media manager, an empty path, a path that is not a
// file, and a failed open.
std::shared_ptr<ledra::MediaAsset> MediaHandler::OpenStandInMedia(const std::shared_ptr<ledra::Project>& project,
                                                                  const std::wstring& path)
{
    if (!project || path.empty() || !QFileInfo(QString::fromStdWString(path)).isFile() || !project->MediaManager())
        return nullptr;
    auto media = project->MediaManager()->CreateProxyMediaAsset(path, 0);
    SetVFRCacheFile(media);
    if (!media->IsMediaLoaded())
        media->Reload(ledra::MediaAsset::ReloadOption_Reopen);
    if (media->MediaFileStatus() != ledra::MediaAsset::MediaFileStatus_Found
        || media->MediaLoadStatus() != ledra::MediaAsset::MediaLoadStatus_Loaded)
        return nullptr;
    return media;
}

void MediaHandler::EnsureWaveformPreview(const std::shared_ptr<ledra::MediaAsset>& asset)
{
    if (asset && NeedsWaveform(asset))
        Request(Job_Waveform, asset);
}

void MediaHandler::EnsureAllWaveformPreviews(const std::shared_ptr<ledra::Project>& project)
{
    for (const auto& asset : MediaAssetsOf(project))
        EnsureWaveformPreview(asset);
}

// Repeated requests collapse: three calls during a running job leave one pending entry, and Finish
// turns it into a single further run.
void MediaHandler::Request(JobKind kind, const std::shared_ptr<ledra::MediaAsset>& asset)
{
    m_pending[kind].insert(asset);
    if (m_inFlight[kind].find(asset) == m_inFlight[kind].end())
        Start(kind, asset);
}

// The need is tested again here because a pending request may have waited for an earlier job,
// during which the project's rate or the asset can have changed. Clearing the pending mark first
// means that a mark found by Finish was set after this start.
void MediaHandler::Start(JobKind kind, const std::shared_ptr<ledra::MediaAsset>& asset)
{
    m_pending[kind].erase(asset);
    int sampleRate = 0;
    if (kind == Job_Conform) {
        sampleRate = ProjectSampleRate();
        if (!NeedsConform(asset, sampleRate))
            return;
    } else if (kind == Job_Waveform && !NeedsWaveform(asset)) {
        return;
    }
    auto* watcher = new Watcher(this);
    m_watchers.emplace_back(watcher);
    // Connected before setFuture(), so that even a job that ends at once is reported. The captured
    // pointer keeps the asset alive until the watcher goes, and the captured rate lets Finish see
    // whether the project's rate has moved on.
    connect(watcher, &Watcher::finished, this,
            [this, kind, watcher, asset, sampleRate] { Finish(kind, watcher, asset, sampleRate); });
    // The worker gets its own copy, so the real asset stays usable in the meantime. The in-flight
    // table is what keeps that copy alive, since RunJob receives only a weak pointer.
    const std::shared_ptr<ledra::MediaAsset> duplicate = asset->Duplicate();
    m_inFlight[kind][asset] = duplicate;
    watcher->setFuture(
        QtConcurrent::run(&m_pool, &RunJob, kind, m_tovel, std::weak_ptr<ledra::MediaAsset>(duplicate), sampleRate));
}

void MediaHandler::Finish(JobKind kind, Watcher* watcher, const std::shared_ptr<ledra::MediaAsset>& asset,
                          int sampleRate)
{
    FilenameStatusResult result;
    // result() rethrows what the job threw. A failed job goes on with an empty result, so the
    // tables are still tidied and the follow-up steps still run.
    try {
        result = watcher->result();
    } catch (const ConcurrentException&) {
        result = FilenameStatusResult();
    }
    // The entry leaves the list first, so that CancelAll cannot wait for or delete this watcher a
    // second time. Deletion is deferred because this code runs inside the watcher's own signal.
    m_watchers.erase(std::remove(m_watchers.begin(), m_watchers.end(), QPointer<Watcher>(watcher)), m_watchers.end());
    watcher->disconnect(this);
    watcher->deleteLater();
    // The duplicate is taken out before its entry is erased; a load still needs it below to hand
    // over its reader.
    const auto flying = m_inFlight[kind].find(asset);
    const std::shared_ptr<ledra::MediaAsset> duplicate =
        flying != m_inFlight[kind].end() ? flying->second : std::shared_ptr<ledra::MediaAsset>();
    m_inFlight[kind].erase(asset);
    // Another request arrived while this job ran, so its result may be out of date. It is dropped,
    // and Start decides afresh whether a job is needed.
    if (m_pending[kind].count(asset)) {
        Start(kind, asset);
        return;
    }
    switch (kind) {
    case Job_Load:
        // The asset can have been opened during the job, for instance by SetVFRCacheFile. Then
        // only a cache still needed is filled in, and Loaded is not emitted.
        if (!asset->IsMediaLoaded()) {
            // The worker has opened the file already: its reader is taken rather than the file
            // opened again here, which would hold up the interface for the whole probe.
            if (ReloadNeeded(*asset) && !(duplicate && asset->TakeReaderOf(*duplicate)))
                asset->Reload(ledra::MediaAsset::ReloadOption_KeepCacheFiles);
            if (CacheNeeded(*asset))
                ledra::VFRCacheFileHelper::SetVFRCacheFile(asset, result.filename);
            // Marks the end of the attempt: the load status is not examined before the signal goes
            // out.
            emit Loaded(asset);
        } else if (CacheNeeded(*asset)) {
            ledra::VFRCacheFileHelper::SetVFRCacheFile(asset, result.filename);
        }
        ConformAudio(asset);
        EnsureWaveformPreview(asset);
        break;
    case Job_Conform: {
        const auto stream = asset->AudioStream();
        // A job started at 44100 is ignored if the project has since changed to 48000, and so is
        // one whose asset already got samples in another way.
        if (stream && !stream->SamplesAvailable() && ProjectSampleRate() == sampleRate) {
            tovel::ConformedAudioFileHelper::SetAudioSamplesAvailable(asset, sampleRate,
                                                                      {result.status, result.filename});
            emit AudioSamplesAvailable(asset);
        }
        break;
    }
    case Job_Waveform: {
        const auto stream = asset->AudioStream();
        if (stream && !stream->WaveformPreviewAvailable()) {
            tovel::WaveformPeakFileHelper::SetWaveformPreviewAvailable(asset, result.filename);
            emit WaveformPreviewAvailable(asset);
        }
        break;
    }
    }
}

void MediaHandler::CancelAll()
{
    // Jobs that have passed the flag check run to their end and are waited for below; those still
    // queued come back empty as soon as they get a thread.
    ScopedCall flag([] { g_cancelled.exchange(true); }, [] { g_cancelled.exchange(false); });
    const std::vector<QPointer<Watcher>> watchers = std::move(m_watchers);
    m_watchers.clear();
    for (const QPointer<Watcher>& watcher : watchers) {
        if (!watcher)
            continue;
        // Disconnecting before the wait ensures that Finish is never called for an abandoned job.
        // waitForFinished() can rethrow the job's exception, which no longer matters here and is
        // swallowed.
        watcher->disconnect();
        try {
            watcher->waitForFinished();
        } catch (...) {
        }
        delete watcher.data();
    }
    // Cleared only after the waits, because the in-flight table owns the duplicates that the
    // workers were using. The bound covers kinds 0 to 2, so a further kind needs a change here as
    // well as in RunJob and Finish.
    for (int kind = 0; kind < 3; ++kind) {
        m_pending[kind].clear();
        m_inFlight[kind].clear();
    }
}

// Serves sequences whose filename is a folder. A folder with shot_10.png and shot_2.png gives a
// range that starts at shot_2.png and has an empty end. An empty path means that the case does not
// apply, and ReloadAsset then reloads in the usual way.
ledra::MediaPath MediaHandler::FolderSequencePath(const std::shared_ptr<ledra::MediaAsset>& asset)
{
    if (!asset || !asset->IsImageSequence())
        return {};
    const QString folder = QString::fromStdWString(asset->Filename());
    if (!QFileInfo(folder).isDir())
        return {};
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    if (names.isEmpty())
        return {};
    std::sort(names.begin(), names.end(), ImageSequenceHelper::NaturalLess);
    return ledra::MediaPath::CreateFileRangePath(
        QDir::toNativeSeparators(QDir(folder).absoluteFilePath(names.first())).toStdWString(), std::wstring());
}

void MediaHandler::SetPickingEngine(const std::shared_ptr<glarn::GlarnSelect>& picking) { m_picking = picking; }

void MediaHandler::RemovePixelData(const std::wstring& path) const
{
    if (const auto manager = m_renderManager.lock())
        manager->RemovePixelData(ledra::MediaPath::CreateFilePath(path));
}

void MediaHandler::NotifyMediaChanged(const std::shared_ptr<ledra::AbstractAsset>& asset) const
{
    const auto hub = m_signals.lock();
    if (!hub)
        return;
    FieldChangeMsg message;
    message.type = DataUtilities::AssetDataType(asset->Type());
    message.id = asset->ID();
    message.object = asset;
    message.field = 2501;
    message.marker = 1;
    message.broadcast = false;
    emit hub->BroadcastMessage(message);
}

// Cached data are looked up by the asset's current filename, ID or material count. The relink
// functions therefore call this before they change the asset; afterwards the old entries could no
// longer be found by name.
void MediaHandler::RemoveAssetRenderData(const std::shared_ptr<ledra::AbstractAsset>& asset)
{
    if (!asset)
        return;
    const auto manager = m_renderManager.lock();
    switch (asset->Type()) {
    case ledra::AssetType_Media: {
        const auto media = std::static_pointer_cast<ledra::MediaAsset>(asset);
        // The decoded frames go even when there is no render manager, while for models and
        // animations nothing is removed without one.
        if (const auto mediaManager = media->MediaManager())
            mediaManager->FrameCache().Clear(media->Filename());
        RemovePixelData(media->Filename());
        break;
    }
    case ledra::AssetType_Image: RemovePixelData(std::static_pointer_cast<ledra::ImageAsset>(asset)->Filename()); break;
    case ledra::AssetType_Model3D:
        if (manager) {
            // The renderer draws one geometry batch per material.
            const auto batches =
                static_cast<std::uint64_t>(std::static_pointer_cast<ledra::Model3DAsset>(asset)->Materials().size());
            manager->RemoveModel3DAsset(asset->ID(), batches);
            if (const auto picking = m_picking.lock())
                picking->RemoveFromCache(asset->ID(), batches);
        }
        break;
    case ledra::AssetType_Model3DAnimation:
        if (manager) {
            // The render side drops this one animation by ID, but the picking engine clears its
            // animation assets as a whole.
            manager->AddJob(std::make_shared<viewer::RemoveModel3DAnimationAssetJob>(asset->ID()));
            if (const auto picking = m_picking.lock())
                picking->ClearModel3DAnimationAssets();
        }
        break;
    default: break;
    }
}

void MediaHandler::RemoveTextureRenderData(ledra::Model3DMaterial::TextureMap map,
                                           const std::shared_ptr<ledra::Model3DMaterial>& material)
{
    if (material && !material->TextureMapFilename(map).empty())
        RemovePixelData(material->TextureMapFilename(map));
}

void MediaHandler::SleepAsset(const std::shared_ptr<ledra::AbstractAsset>& asset, bool removeRenderData)
{
    asset->Sleep();
    // The render thread keeps no copy of the project yet, so there is no copy to put to sleep.
    if (removeRenderData)
        RemoveAssetRenderData(asset);
}

void MediaHandler::WakeAsset(const std::shared_ptr<ledra::AbstractAsset>& asset) { asset->Wake(); }

// The order matters: SetVFRCacheFile opens media that are not loaded yet, and the two steps after
// it look at the audio stream.
void MediaHandler::AfterMediaChange(const std::shared_ptr<ledra::MediaAsset>& asset)
{
    SetVFRCacheFile(asset);
    ConformAudio(asset);
    EnsureWaveformPreview(asset);
}

void MediaHandler::ReloadAsset(const std::shared_ptr<ledra::AbstractAsset>& asset)
{
    if (!asset)
        return;
    // Assets other than media are reloaded by putting them to sleep, dropping their render data
    // and waking them again.
    if (asset->Type() != ledra::AssetType_Media) {
        SleepAsset(asset, true);
        WakeAsset(asset);
    } else {
        const auto media = std::static_pointer_cast<ledra::MediaAsset>(asset);
        const ledra::MediaPath folderPath = FolderSequencePath(media);
        // RelinkMedia does the clean-up, the follow-up steps and the broadcast itself, so
        // returning here avoids a second notification.
        if (!folderPath.IsEmpty()) {
            RelinkMedia(media, folderPath, 0);
            return;
        }
        RemoveAssetRenderData(media);
        media->Reload(ledra::MediaAsset::ReloadOption_Reopen);
        AfterMediaChange(media);
    }
    NotifyMediaChanged(asset);
}

void MediaHandler::RelinkMedia(const std::shared_ptr<ledra::MediaAsset>& asset, const ledra::MediaPath& path, int mode)
{
    if (!asset)
        return;
    RemoveAssetRenderData(asset);
    switch (mode) {
    // Mode 0 replaces the media themselves, as a file range or a single path; mode 1 replaces only
    // the merged audio.
    case 0:
        if (path.IsFileRange())
            asset->Relink(path.PathName(), path.LastPathName());
        else
            asset->Relink(path.PathName());
        break;
    case 1: asset->RelinkMergedAudio(path.PathName()); break;
    default: return;
    }
    AfterMediaChange(asset);
    NotifyMediaChanged(asset);
}

void MediaHandler::RelinkImage(const std::shared_ptr<ledra::ImageAsset>& asset, const std::wstring& filename)
{
    if (!asset)
        return;
    RemoveAssetRenderData(asset);
    asset->SetFilename(filename);
    NotifyMediaChanged(asset);
}

void MediaHandler::RelinkModel3DAnimation(const std::shared_ptr<ledra::Model3DAnimationAsset>& asset,
                                          const std::wstring& filename)
{
    if (!asset)
        return;
    RemoveAssetRenderData(asset);
    asset->SetFilename(filename);
    NotifyMediaChanged(asset);
}

void MediaHandler::OnWillDeleteMediaFiles(const std::shared_ptr<ledra::MediaAsset>& asset)
{
    if (!asset)
        return;
    if (const auto manager = asset->MediaManager()) {
        manager->RemoveCachedMediaFiles(asset);
        RemoveAssetRenderData(asset);
    }
}

// Empties the caches for all media at once. It also runs when hardware decoding is switched on or
// off, so frames decoded under the previous setting are not shown again.
void MediaHandler::ClearCaches()
{
    if (const auto project = m_project.lock()) {
        if (const auto manager = project->MediaManager())
            manager->FrameCache().Clear();
    }
    if (const auto manager = m_renderManager.lock())
        manager->AddJob(std::make_shared<viewer::RemoveAllJob>());
}

void MediaHandler::OnApplicationInactive(const KespDocument& document)
{
    emit MediaActive(false);
    const auto& project = document.Project();
    // The effect runtime has no busy state of its own yet; it never holds the step back.
    if (!project || document.TrackingInProgress() || document.FileDialogOpen())
        return;
    // Marks that a snapshot exists. OnApplicationActive compares nothing without it, which is the
    // case when tracking or an open file dialog ended this function early.
    m_modificationCache.SetActive(true);
    const bool autoSleep = KespUserPref::AutoSleepWakeAssets();
    for (const auto& asset : project->Assets().All()) {
        m_modificationCache.Insert(asset);
        // Render data stay in place here; they are dropped on return, by ReloadAsset, and only for
        // images that turn out to have changed.
        if (autoSleep && asset->Type() == ledra::AssetType_Image)
            SleepAsset(asset, false);
    }
    if (autoSleep) {
        if (const auto manager = project->MediaManager())
            manager->SleepAllMedia();
    }
}

void MediaHandler::OnApplicationActive(const KespDocument& document)
{
    const auto& project = document.Project();
    if (!project)
        return;
    const bool autoWake = KespUserPref::AutoSleepWakeAssets();
    if (autoWake) {
        if (const auto manager = project->MediaManager())
            manager->WakeAllMedia();
    }
    if (!m_modificationCache.IsActive())
        return;
    // Switched off before the reloads, so that another activation in the meantime stops at the
    // check above instead of walking the assets again.
    m_modificationCache.SetActive(false);
    // Reloading may relink, which never adds or removes assets; a copy keeps the walk safe anyway.
    std::vector<std::shared_ptr<ledra::AbstractAsset>> assets;
    for (const auto& asset : project->Assets().All())
        assets.push_back(asset);
    for (const auto& asset : assets) {
        const bool changed = m_modificationCache.Notify(asset);
        if (asset->Type() != ledra::AssetType_Image && asset->Type() != ledra::AssetType_Media)
            continue;
        // ReloadAsset wakes or reopens the asset and sends the notification itself. An unchanged
        // asset needs both done here, and only when waking is automatic.
        if (changed) {
            ReloadAsset(asset);
        } else if (autoWake) {
            WakeAsset(asset);
            NotifyMediaChanged(asset);
        }
    }
    m_modificationCache.Clear();
    emit MediaActive(true);
}

} // namespace kesp::ui::common
