#include "projectio/MediaHandler.h"

#include "app/ScopedComInit.h"
#include "common/ConcurrentException.h"
#include "common/KespSignals.h"
#include "common/ScopedCall.h"
#include "engines/ledra/assets/AssetType.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/media/MediaAudioStream.h"
#include "engines/ledra/media/VFRCacheFileHelper.h"
#include "engines/ledra/project/Project.h"
#include "engines/tovel/ConformedAudioFileHelper.h"
#include "engines/tovel/Tovel.h"
#include "engines/tovel/WaveformPeakFileHelper.h"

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

bool ReloadNeeded(const ledra::MediaAsset& asset)
{
    return asset.MediaFileStatus() == ledra::MediaAsset::MediaFileStatus_Found
        && asset.MediaLoadStatus() == ledra::MediaAsset::MediaLoadStatus_NotLoaded;
}

bool CacheNeeded(const ledra::MediaAsset& asset)
{
    return asset.VFRCacheFileStatus() == ledra::MediaAsset::VFRCacheFileStatus_Needed;
}

/// The body of every background job (worker thread): works on the duplicate only.
MediaHandler::FilenameStatusResult RunJob(MediaHandler::JobKind kind, std::weak_ptr<tovel::Tovel> library,
                                          std::weak_ptr<ledra::MediaAsset> duplicate, int sampleRate)
{
    try {
        ScopedComInit com;
        if (!com.Succeeded())
            throw std::runtime_error("COM not initialized");
        {
            QMutexLocker lock(&HookMutex());
            if (Hook())
                Hook()(kind);
        }
        MediaHandler::FilenameStatusResult result;
        if (g_cancelled.load())
            return result;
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
            if (CacheNeeded(*asset))
                result.filename = ledra::VFRCacheFileHelper::CreateVFRCacheFile(
                    asset, folder, tovel->MediaCacheErrorLog(), database, kVFRCacheExtension);
            break;
        case MediaHandler::Job_Conform: {
            const auto conformed = tovel::ConformedAudioFileHelper::CreateConformedAudioFile(
                asset, sampleRate, folder, tovel->MediaCacheErrorLog(), database, kConformedAudioExtension);
            result.status = conformed.status;
            result.filename = conformed.filename;
            break;
        }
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

/// File-name order of a person: letter case ignored, digit runs compared as numbers (frame2
/// before frame10), whatever the locale.
bool NaturalLess(const QString& a, const QString& b)
{
    int i = 0;
    int j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            int endA = i;
            int endB = j;
            while (endA < a.size() && a.at(endA).isDigit())
                ++endA;
            while (endB < b.size() && b.at(endB).isDigit())
                ++endB;
            // Compare the runs without their leading zeros: the longer is larger, else by digits.
            QStringRef runA = a.midRef(i, endA - i);
            QStringRef runB = b.midRef(j, endB - j);
            while (runA.size() > 1 && runA.at(0) == QLatin1Char('0'))
                runA = runA.mid(1);
            while (runB.size() > 1 && runB.at(0) == QLatin1Char('0'))
                runB = runB.mid(1);
            if (runA.size() != runB.size())
                return runA.size() < runB.size();
            if (const int c = runA.compare(runB); c != 0)
                return c < 0;
            i = endA;
            j = endB;
            continue;
        }
        const QChar ca = a.at(i).toCaseFolded();
        const QChar cb = b.at(j).toCaseFolded();
        if (ca != cb)
            return ca < cb;
        ++i;
        ++j;
    }
    if ((a.size() - i) != (b.size() - j))
        return (a.size() - i) < (b.size() - j);
    return a < b;
}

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
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, handler.get(), &MediaHandler::CancelAll);
    return handler;
}

MediaHandler::MediaHandler()
    : QObject(nullptr)
{
}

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
    if (!m_signals.expired() || !hub)
        return;
    m_signals = hub;
    connect(hub.get(), &KespSignals::WillSetNewProject, this, &MediaHandler::CancelAll);
}

std::shared_ptr<KespSignals> MediaHandler::Signals() const { return m_signals.lock(); }

void MediaHandler::SetProject(const std::shared_ptr<ledra::Project>& project) { m_project = project; }

std::shared_ptr<ledra::Project> MediaHandler::Project() const { return m_project.lock(); }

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
    if (asset->IsMediaLoaded()) {
        ConformAudio(asset);
        EnsureWaveformPreview(asset);
        return;
    }
    Request(Job_Load, asset);
}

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

bool MediaHandler::NeedsWaveform(const std::shared_ptr<ledra::MediaAsset>& asset)
{
    const auto stream = asset->AudioStream();
    return stream && !stream->WaveformPreviewAvailable();
}

void MediaHandler::ConformAudio(const std::shared_ptr<ledra::MediaAsset>& asset)
{
    if (asset && NeedsConform(asset, ProjectSampleRate()))
        Request(Job_Conform, asset);
}

void MediaHandler::ConformAllAudio(const std::shared_ptr<ledra::Project>& project)
{
    for (const auto& asset : MediaAssetsOf(project))
        ConformAudio(asset);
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

void MediaHandler::Request(JobKind kind, const std::shared_ptr<ledra::MediaAsset>& asset)
{
    m_pending[kind].insert(asset);
    if (m_inFlight[kind].find(asset) == m_inFlight[kind].end())
        Start(kind, asset);
}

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
    connect(watcher, &Watcher::finished, this,
            [this, kind, watcher, asset, sampleRate] { Finish(kind, watcher, asset, sampleRate); });
    const std::shared_ptr<ledra::MediaAsset> duplicate = asset->Duplicate();
    m_inFlight[kind][asset] = duplicate;
    watcher->setFuture(
        QtConcurrent::run(&m_pool, &RunJob, kind, m_tovel, std::weak_ptr<ledra::MediaAsset>(duplicate), sampleRate));
}

void MediaHandler::Finish(JobKind kind, Watcher* watcher, const std::shared_ptr<ledra::MediaAsset>& asset,
                          int sampleRate)
{
    FilenameStatusResult result;
    try {
        result = watcher->result();
    } catch (const ConcurrentException&) {
        result = FilenameStatusResult();
    }
    m_watchers.erase(std::remove(m_watchers.begin(), m_watchers.end(), QPointer<Watcher>(watcher)), m_watchers.end());
    watcher->disconnect(this);
    watcher->deleteLater();
    m_inFlight[kind].erase(asset);
    if (m_pending[kind].count(asset)) {
        Start(kind, asset);
        return;
    }
    switch (kind) {
    case Job_Load:
        if (!asset->IsMediaLoaded()) {
            if (ReloadNeeded(*asset))
                asset->Reload(ledra::MediaAsset::ReloadOption_KeepCacheFiles);
            if (CacheNeeded(*asset))
                ledra::VFRCacheFileHelper::SetVFRCacheFile(asset, result.filename);
            emit Loaded(asset);
        }
        ConformAudio(asset);
        EnsureWaveformPreview(asset);
        break;
    case Job_Conform: {
        const auto stream = asset->AudioStream();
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
    ScopedCall flag([] { g_cancelled.exchange(true); }, [] { g_cancelled.exchange(false); });
    const std::vector<QPointer<Watcher>> watchers = std::move(m_watchers);
    m_watchers.clear();
    for (const QPointer<Watcher>& watcher : watchers) {
        if (!watcher)
            continue;
        watcher->disconnect();
        try {
            watcher->waitForFinished();
        } catch (...) {
        }
        delete watcher.data();
    }
    for (int kind = 0; kind < 3; ++kind) {
        m_pending[kind].clear();
        m_inFlight[kind].clear();
    }
}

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
    std::sort(names.begin(), names.end(), NaturalLess);
    return ledra::MediaPath::CreateFileRangePath(
        QDir::toNativeSeparators(QDir(folder).absoluteFilePath(names.first())).toStdWString(), std::wstring());
}

} // namespace kesp::ui::common
