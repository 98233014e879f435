/*
 * Makes the proxy videos of a project's media assets, follows their tasks, restores them from a
 * saved project and deletes them. CreateProxy gives the asset a record and queues a task; the
 * task's reports come back to OnTaskStateChanged and OnTaskProgress, which update the record and
 * announce the change. m_tasks holds the tasks not yet released by a Finished or Cancelled report.
 * While an asset has a task under way, removing its proxy means cancelling that task and leaving
 * the record to the Cancelled report, so RemoveAllProxies and OnAboutToQuit cancel first and
 * delete afterwards.
 */
#include "prerender/ProxyMediaManager.h"

#include "common/AsyncTaskQueue.h"
#include "common/DataType.h"
#include "common/KespSignals.h"
#include "common/LedraMetaTypes.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/media/MediaManager.h"
#include "engines/ledra/project/Project.h"
#include "prerender/ManagerCommon.h"
#include "prerender/ProxyMediaTask.h"
#include "prerender/TaskFolders.h"
#include "projectio/MediaHandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QUuid>

#include <algorithm>

namespace kesp::ui::proxy {

namespace {

constexpr int kFieldState = 2814;
constexpr int kFieldProgress = 2815;
constexpr int kFieldVideo = 2816;

QWidget* BoxParent(const std::weak_ptr<common::KespDocument>& document)
{
    const std::shared_ptr<common::KespDocument> owner = document.lock();
    return owner ? owner->MainWindow() : nullptr;
}

/// The project's media assets, in bin order.
std::vector<std::shared_ptr<ledra::MediaAsset>> ProjectMedia(const ledra::Project& project)
{
    return prerender::ProjectAssetsOf<ledra::MediaAsset>(project, ledra::AssetType_Media);
}

using prerender::ProjectOf;

} // namespace

ProxyMediaManager::ProxyMediaManager(const std::shared_ptr<common::KespDocument>& document,
                                     const MediaSwitches& switches)
    : QObject(nullptr)
    , m_document(document)
    , m_switches(switches)
    , m_queue(std::make_unique<common::AsyncTaskQueue>())
{
    common::RegisterLedraMetaTypes();
    m_queue->SetMaximumActiveTasks(1);
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &ProxyMediaManager::OnAboutToQuit);
}

ProxyMediaManager::~ProxyMediaManager()
{
    // CreateProxy also hands its tasks to the caller, so they can outlive the manager. They are
    // cut off here, before the members their handlers use are destroyed.
    for (const TaskPtr& task : m_tasks)
        task->disconnect(this);
}

std::vector<ProxyMediaManager::TaskPtr> ProxyMediaManager::TasksOf(const ledra::MediaAsset* asset,
                                                                   const ProxyMediaTask* except) const
{
    // The result is a list of its own, so callers can cancel the tasks in it even if Release
    // shortens m_tasks meanwhile.
    return prerender::UnendedTasksOf(m_tasks, asset, except);
}

void ProxyMediaManager::Announce(const std::shared_ptr<ledra::MediaAsset>& asset,
                                 std::initializer_list<int> fields) const
{
    prerender::DirtyFramesShowing(m_document, asset, fields, kFieldState, kFieldVideo);
    prerender::AnnounceAssetFields(m_document, asset, common::TypeMediaAsset, fields);
}

std::vector<ProxyMediaManager::TaskPtr> ProxyMediaManager::CreateProxies(const MediaAssets& assets, int quality)
{
    std::vector<TaskPtr> made;
    if (quality == ledra::ProxyQuality_None)
        return made;
    for (const std::shared_ptr<ledra::MediaAsset>& asset : assets)
        if (TaskPtr task = CreateProxy(asset, quality))
            made.push_back(std::move(task));
    return made;
}

// Returns null when there is no asset, no proxy directory, or a record that already has this
// quality. In that last case a task still under way is cancelled and not replaced, so its
// Cancelled report takes the record away.
ProxyMediaManager::TaskPtr ProxyMediaManager::CreateProxy(const std::shared_ptr<ledra::MediaAsset>& asset, int quality)
{
    if (!asset)
        return nullptr;
    for (const TaskPtr& earlier : TasksOf(asset.get()))
        earlier->Cancel();
    const QUuid id = QUuid::createUuid();
    const QString root = common::KespUserPref::ProxyDirectoryPath();
    if (root.isEmpty())
        return nullptr;
    const QString folder = root + QLatin1Char('/') + id.toString(QUuid::WithoutBraces);

    // An existing record is reused at a new quality, so its old video stays in place until the new
    // task finishes and swaps it.
    std::shared_ptr<ledra::AssetProxy> record = asset->Proxy();
    if (record) {
        if (record->Quality() == quality)
            return nullptr; // the cancellation above stands
        record->Warnings().clear();
    } else {
        record = ledra::AssetProxy::Create();
        // The asset owns the record and the record owns the callback; a strong pointer here would
        // close the circle and keep the asset alive.
        std::weak_ptr<ledra::MediaAsset> weakAsset = asset;
        record->SetSourceChangedCallback([this, weakAsset] {
            if (const std::shared_ptr<ledra::MediaAsset> source = weakAsset.lock())
                DestroyProxy(source);
        });
        asset->SetProxy(record);
    }
    record->SetQuality(quality);
    m_modified = true;

    const std::shared_ptr<common::KespDocument> owner = m_document.lock();
    const std::shared_ptr<ledra::Project> project = owner ? owner->Project() : nullptr;
    ProxyMediaTask::Settings settings;
    settings.proxyQuality = quality;
    settings.hardwareDecodingAllowed =
        common::KespUserPref::HardwareVideoDecodingEnabled() && asset->HardwareAccelerationPermitted();
    settings.preferIntegratedGpu = common::KespUserPref::ProxyPreferIntegratedGPU();
    auto task = std::make_shared<ProxyMediaTask>(id, project ? project->MediaManager() : asset->MediaManager(), asset,
                                                 owner ? owner->MediaHandler() : nullptr,
                                                 folder + QStringLiteral("/video.mp4"), settings, nullptr);
    task->SetCodecOptions(m_switches);

    // The task is connected and listed before the queue gets it, so a report sent as soon as it
    // starts reaches the handlers, and TasksOf can already find it.
    prerender::ConnectTaskReports(
        this, task, asset, [](const ledra::MediaAsset& source) { return source.Proxy(); },
        [this](const TaskPtr& held, common::AsyncTask::State state) { OnTaskStateChanged(held, state); },
        [this](const TaskPtr& held) { OnTaskProgress(held); });
    m_tasks.push_back(task);
    Announce(asset, {kFieldState});
    m_queue->Add(task);
    return task;
}

void ProxyMediaManager::Release(const TaskPtr& task)
{
    // The argument must be a pointer of the caller's own, not an element of m_tasks: the erase
    // shifts the elements, and OnTaskStateChanged goes on using the task afterwards.
    task->disconnect(this);
    m_tasks.erase(std::remove(m_tasks.begin(), m_tasks.end(), task), m_tasks.end());
}

void ProxyMediaManager::OnTaskStateChanged(const TaskPtr& task, int state)
{
    // The asset can be gone by the time a report arrives. A finished or cancelled task is still
    // released then, but without a record nothing else is done for it.
    const std::shared_ptr<ledra::MediaAsset> asset = task->Asset();
    const std::shared_ptr<ledra::AssetProxy> record = asset ? asset->Proxy() : nullptr;
    const QString root = common::KespUserPref::ProxyDirectoryPath();
    switch (state) {
    case common::AsyncTask::State_Starting:
        if (record)
            record->SetState(ledra::AssetProxy::ProxyState_Starting);
        Announce(asset, {kFieldState});
        return;
    case common::AsyncTask::State_Error:
        if (record) {
            record->SetState(ledra::AssetProxy::ProxyState_Failed);
            Announce(asset, {kFieldState});
        }
        // The failed task is kept until it is cancelled (a new request, `FinishAll`).
        return;
    case common::AsyncTask::State_Finished: {
        Release(task);
        if (!record)
            return;
        // Copied before SetVideoAsset replaces it, because the old video's folder is deleted
        // below.
        const std::shared_ptr<ledra::MediaAsset> previous = record->VideoAsset();
        if (const std::shared_ptr<ledra::MediaAsset>& made = task->ProxyMedia()) {
            record->SetVideoAsset(made, asset);
            record->SetState(ledra::AssetProxy::ProxyState_Ready);
            record->SetProgress(100);
        } else {
            asset->SetProxy(nullptr);
        }
        m_modified = true;
        Announce(asset, {kFieldState, kFieldProgress, kFieldVideo});
        if (previous && previous != task->ProxyMedia()) {
            if (const auto owner = m_document.lock(); owner && owner->Signals())
                emit owner->Signals()->WillDeleteMediaFiles(previous);
            // Listeners are told before the files go. The folder is the parent of the video:
            // root/id/video.mp4 gives root/id, a path that CreateProxy builds from a new id for
            // each task.
            prerender::RemoveTaskFolder(QFileInfo(QString::fromStdWString(previous->Filename())).absolutePath(), root);
        }
        return;
    }
    case common::AsyncTask::State_Cancelled: {
        Release(task);
        if (!record)
            return;
        // The record goes only if no other task needs it. After a request at a new quality,
        // CreateProxy has listed the replacement by the time the old task's queued report is
        // handled, so the reused record survives.
        if (TasksOf(asset.get(), task.get()).empty())
            asset->SetProxy(nullptr);
        Announce(asset, {kFieldState, kFieldVideo});
        if (const std::shared_ptr<ledra::MediaAsset>& made = task->ProxyMedia()) {
            if (const auto owner = m_document.lock(); owner && owner->Signals())
                emit owner->Signals()->WillDeleteMediaFiles(made);
            prerender::RemoveTaskFolder(QFileInfo(QString::fromStdWString(made->Filename())).absolutePath(), root);
        }
        return;
    }
    default: return;
    }
}

void ProxyMediaManager::OnTaskProgress(const TaskPtr& task)
{
    const std::shared_ptr<ledra::MediaAsset> asset = task->Asset();
    const std::shared_ptr<ledra::AssetProxy> record = asset ? asset->Proxy() : nullptr;
    if (!record)
        return;
    record->SetState(ledra::AssetProxy::ProxyState_InProgress);
    record->SetProgress(task->ProgressValue());
    Announce(asset, {kFieldProgress});
}

bool ProxyMediaManager::DestroyProxies(const MediaAssets& assets)
{
    m_modified = false;
    bool all = true;
    // DestroyProxy stands on the left of && so that it runs for each asset even after a failure: a
    // null entry followed by a media asset gives false, yet the second asset's proxy is still
    // dealt with.
    for (const std::shared_ptr<ledra::MediaAsset>& asset : assets)
        all = DestroyProxy(asset) && all;
    return all;
}

// False is returned for a null asset alone; having nothing to remove counts as success. With a
// task under way the method just cancels it and leaves the record to the Cancelled handler, so the
// proxy may still be there on return.
bool ProxyMediaManager::DestroyProxy(const std::shared_ptr<ledra::AbstractAsset>& abstract)
{
    if (!abstract)
        return false;
    if (abstract->Type() != ledra::AssetType_Media)
        return true;
    const auto asset = std::static_pointer_cast<ledra::MediaAsset>(abstract);
    const std::vector<TaskPtr> running = TasksOf(asset.get());
    if (!running.empty()) {
        for (const TaskPtr& task : running)
            task->Cancel();
        return true;
    }
    const std::shared_ptr<ledra::AssetProxy> record = asset->Proxy();
    if (!record)
        return true;
    // The path is kept because the folder is deleted last, after listeners have been warned and
    // the asset no longer has the record.
    QString path;
    if (const std::shared_ptr<ledra::MediaAsset>& video = record->VideoAsset()) {
        path = QString::fromStdWString(video->Filename());
        if (const auto owner = m_document.lock(); owner && owner->Signals())
            emit owner->Signals()->WillDeleteMediaFiles(video);
    }
    asset->SetProxy(nullptr);
    Announce(asset, {kFieldState, kFieldVideo});
    if (!path.isEmpty())
        prerender::RemoveTaskFolder(QFileInfo(path).absolutePath(), common::KespUserPref::ProxyDirectoryPath());
    return true;
}

// Detaches the record but leaves its files on disk. The caller then decides: PutBackProxy attaches
// it again, DiscardProxy deletes the files. Null means there was no record to take, or that a task
// was under way and has been cancelled instead.
std::shared_ptr<ledra::AssetProxy> ProxyMediaManager::TakeProxy(const std::shared_ptr<ledra::AbstractAsset>& abstract)
{
    if (!abstract || abstract->Type() != ledra::AssetType_Media)
        return nullptr;
    const auto asset = std::static_pointer_cast<ledra::MediaAsset>(abstract);
    // A task's media are not the user's until it has finished: it is stopped as by a drop, and
    // its own handlers clean up after it.
    const std::vector<TaskPtr> running = TasksOf(asset.get());
    if (!running.empty()) {
        for (const TaskPtr& task : running)
            task->Cancel();
        return nullptr;
    }
    std::shared_ptr<ledra::AssetProxy> record = asset->Proxy();
    if (!record)
        return nullptr;
    asset->SetProxy(nullptr);
    Announce(asset, {kFieldState, kFieldVideo});
    return record;
}

// The record is used up either way: attached if the asset is free, otherwise its files are
// deleted. A proxy that the asset got in the meantime wins over the one put back.
void ProxyMediaManager::PutBackProxy(const std::shared_ptr<ledra::AbstractAsset>& abstract,
                                     std::shared_ptr<ledra::AssetProxy> record)
{
    if (!record)
        return;
    if (!abstract || abstract->Type() != ledra::AssetType_Media) {
        DiscardProxy(record, nullptr);
        return;
    }
    const auto asset = std::static_pointer_cast<ledra::MediaAsset>(abstract);
    if (asset->Proxy()) {
        const auto owner = m_document.lock();
        DiscardProxy(record, owner ? owner->Signals().get() : nullptr);
        return;
    }
    asset->SetProxy(std::move(record));
    Announce(asset, {kFieldState, kFieldVideo});
}

// Meant for a record that is attached to no asset, since nothing is detached or announced here.
// Without a hub the folder is removed with no notice to listeners.
void ProxyMediaManager::DiscardProxy(const std::shared_ptr<ledra::AssetProxy>& record, common::KespSignals* hub)
{
    const std::shared_ptr<ledra::MediaAsset> video = record ? record->VideoAsset() : nullptr;
    if (!video)
        return;
    const QString path = QString::fromStdWString(video->Filename());
    if (hub)
        emit hub->WillDeleteMediaFiles(video);
    if (!path.isEmpty())
        prerender::RemoveTaskFolder(QFileInfo(path).absolutePath(), common::KespUserPref::ProxyDirectoryPath());
}

bool ProxyMediaManager::RemoveUnsavedProxies()
{
    const std::shared_ptr<ledra::Project> project = ProjectOf(m_document);
    if (!project)
        return false;
    m_modified = false;
    for (const std::shared_ptr<ledra::MediaAsset>& asset : ProjectMedia(*project))
        if (asset->Proxy() && !asset->Proxy()->SaveWithProject())
            DestroyProxy(asset);
    return true;
}

bool ProxyMediaManager::RemoveAllProxies()
{
    m_modified = false;
    const std::shared_ptr<ledra::Project> project = ProjectOf(m_document);
    if (!project)
        return false;
    // With the tasks ended first, each asset reaches the part of DestroyProxy that deletes;
    // otherwise the loop would merely cancel.
    CancelAll();
    for (const std::shared_ptr<ledra::MediaAsset>& asset : ProjectMedia(*project))
        DestroyProxy(asset);
    return true;
}

bool ProxyMediaManager::RemoveAllProxyFolders()
{
    RemoveAllProxies();
    return prerender::RemoveTaskFolders(common::KespUserPref::ProxyDirectoryPath());
}

bool ProxyMediaManager::MarkProxiesSaved()
{
    const std::shared_ptr<ledra::Project> project = ProjectOf(m_document);
    if (!project)
        return false;
    for (const std::shared_ptr<ledra::MediaAsset>& asset : ProjectMedia(*project)) {
        const std::shared_ptr<ledra::AssetProxy>& record = asset->Proxy();
        // RestoreProxy asks for the same conditions, so a record marked here is one it can accept
        // later if the video file is still found.
        if (asset->HasVideo() && !asset->IsHidden() && record && record->State() == ledra::AssetProxy::ProxyState_Ready)
            record->SetSaveWithProject(true);
    }
    m_modified = false;
    return true;
}

// True says that the loads were started, not that they have ended. A record that cannot be
// restored is dropped and makes the result false, but the loop goes on to the remaining assets.
bool ProxyMediaManager::RestoreProxies()
{
    const std::shared_ptr<ledra::Project> project = ProjectOf(m_document);
    if (!project)
        return false;
    bool all = true;
    for (const std::shared_ptr<ledra::MediaAsset>& asset : ProjectMedia(*project)) {
        if (!asset->Proxy())
            continue;
        if (!RestoreProxy(asset)) {
            asset->SetProxy(nullptr);
            all = false;
        }
    }
    return all;
}

bool ProxyMediaManager::RestoreProxy(const std::shared_ptr<ledra::MediaAsset>& asset)
{
    const std::shared_ptr<common::KespDocument> owner = m_document.lock();
    const std::shared_ptr<ledra::Project> project = owner ? owner->Project() : nullptr;
    if (!project || !asset || !asset->HasVideo() || asset->IsHidden())
        return false;
    const std::shared_ptr<ledra::AssetProxy> record = asset->Proxy();
    if (!record || record->State() != ledra::AssetProxy::ProxyState_Ready)
        return false;
    const QFileInfo video(QString::fromStdWString(record->VideoAssetPath()));
    if (!video.isFile() || !video.dir().exists())
        return false;
    const std::shared_ptr<common::MediaHandler> handler = owner->MediaHandler();
    if (!handler || !project->MediaManager())
        return false;
    auto media = ledra::MediaAsset::Create(record->VideoAssetPath());
    // Hidden media are passed over by MarkProxiesSaved and by this method, so the proxy video is
    // not taken for a source with a proxy of its own.
    media->SetHidden(true);
    project->MediaManager()->Adopt(media);
    // The connection handle exists only after connect returns, while the lambda is built before
    // that, so both reach it through a shared pointer. The lambda needs it to cut its own
    // connection.
    auto connection = std::make_shared<QMetaObject::Connection>();
    std::weak_ptr<ledra::MediaAsset> weakAsset = asset;
    *connection = connect(handler.get(), &common::MediaHandler::Loaded, this,
                          [this, weakAsset, media, connection](const ledra::MediaAssetPtr& loaded) {
                              if (loaded != media)
                                  return;
                              if (media->MediaFileStatus() != ledra::MediaAsset::MediaFileStatus_Found
                                  || media->MediaLoadStatus() != ledra::MediaAsset::MediaLoadStatus_Loaded)
                                  return; // the record stays as it was
                              const std::shared_ptr<ledra::MediaAsset> source = weakAsset.lock();
                              QObject::disconnect(*connection);
                              if (!source || !source->Proxy())
                                  return;
                              const std::shared_ptr<ledra::AssetProxy> kept = source->Proxy();
                              kept->SetVideoAsset(media, source);
                              kept->SetSaveWithProject(true);
                              std::weak_ptr<ledra::MediaAsset> weakSource = source;
                              // A restored record gets the same callback that CreateProxy
                              // installs, again through a weak pointer, so a changed source drops
                              // its proxy.
                              kept->SetSourceChangedCallback([this, weakSource] {
                                  if (const std::shared_ptr<ledra::MediaAsset> held = weakSource.lock())
                                      DestroyProxy(held);
                              });
                              Announce(source, {kFieldState, kFieldVideo});
                          });
    // Loading begins after the connection is in place, so its Loaded signal is not missed.
    handler->LoadMedia(media);
    return true;
}

void ProxyMediaManager::CancelAll()
{
    if (m_tasks.empty())
        return;
    QMessageBox box(QMessageBox::Information, QString(), tr("Cancelling proxies. Please wait."), QMessageBox::NoButton,
                    BoxParent(m_document));
    const auto allEnded = [this] { return prerender::AllEnded(m_tasks); };
    // The box is set to close before anything is cancelled, as tasks may end during the Cancel
    // calls.
    prerender::AcceptWhen(box, m_tasks, allEnded);
    m_queue->Cancel();
    // Failed tasks are no longer the queue's to cancel.
    prerender::CancelUnended(m_tasks);
    // If all tasks have ended by now, there may be no further report to close a box that has no
    // buttons.
    if (!allEnded())
        box.exec();
    // The queued state reports of the cancelled tasks come next: handle them now, so that the
    // caller sees the records as they end up.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

bool ProxyMediaManager::FinishAll()
{
    using State = common::AsyncTask::State;
    if (m_tasks.empty())
        return true;
    // Tasks still queued or failed are cancelled, and only those at work are waited for: with one
    // running and three queued, one proxy is finished. The loop uses a copy in case cancelling
    // changes m_tasks.
    for (const TaskPtr& task : std::vector<TaskPtr>(m_tasks))
        if (task->CurrentState() == State::State_Inactive || task->CurrentState() == State::State_Error)
            task->Cancel();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    const auto busy = [this] {
        return std::any_of(m_tasks.begin(), m_tasks.end(), [](const TaskPtr& task) {
            const State state = task->CurrentState();
            return state == State::State_Starting || state == State::State_Started || state == State::State_Finishing;
        });
    };
    if (!busy())
        return true;
    QMessageBox box(QMessageBox::Information, QString(), tr("Finishing proxies. Please wait."), QMessageBox::Cancel,
                    BoxParent(m_document));
    prerender::AcceptWhen(box, m_tasks, [busy] { return !busy(); });
    if (box.exec() != QDialog::Accepted) {
        CancelAll();
        return false;
    }
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    return true;
}

// Returns whether the caller may go on. The changed flag becomes true once an answer has been
// acted on; with no pending task, or when the user backs out, it stays false.
bool ProxyMediaManager::ConfirmPendingProxies(bool* changed)
{
    using State = common::AsyncTask::State;
    if (changed)
        *changed = false;
    bool pending = false;
    for (const TaskPtr& task : m_tasks) {
        const State state = task->CurrentState();
        pending = pending || state == State::State_Inactive || state == State::State_Starting
            || state == State::State_Started || state == State::State_Finishing;
    }
    if (!pending)
        return true;
    QMessageBox box(QMessageBox::Warning, QString(), tr("Proxies are still being generated for media in this project."),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Abort, BoxParent(m_document));
    box.button(QMessageBox::Yes)->setText(tr("Wait for Proxies to Finish"));
    box.button(QMessageBox::No)->setText(tr("Delete Proxies"));
    box.button(QMessageBox::Abort)->setText(tr("Cancel"));
    box.setDefaultButton(QMessageBox::Yes);
    // Escape counts as Abort, which leaves the tasks running.
    box.setEscapeButton(QMessageBox::Abort);
    const int answer = box.exec();
    if (answer == QMessageBox::Yes) {
        FinishAll();
        // Marking comes after the wait, when the finished records are Ready; the mark keeps
        // RemoveUnsavedProxies from deleting them.
        MarkProxiesSaved();
    } else if (answer == QMessageBox::No) {
        CancelAll();
    } else {
        return false;
    }
    if (changed)
        *changed = true;
    return true;
}

void ProxyMediaManager::OnAboutToQuit()
{
    // The order matters: for an asset with a task still under way, RemoveUnsavedProxies would
    // merely cancel it. Records marked as saved keep their files for the next session.
    CancelAll();
    RemoveUnsavedProxies();
}

} // namespace kesp::ui::proxy
