/*
 * Runs the pre-renders of composition shots and keeps each shot's record, the models and the files
 * on disk in step. CreateTask puts a record on the shot, connects the task's reports and queues
 * it; the reports return to OnTaskStateChanged and OnTaskProgress, which update the record and
 * announce the change. m_tasks keeps a task until its finish or cancel report is handled, so a
 * failed one stays listed. Removal has two paths: while a shot has unended tasks it only cancels
 * them and leaves the cleanup to their reports, otherwise the record and its folder go at once.
 */
#include "prerender/PreRenderManager.h"

#include "common/AsyncTaskQueue.h"
#include "common/DataType.h"
#include "common/KespSignals.h"
#include "common/LedraMetaTypes.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/PreRenders.h"
#include "engines/ledra/media/MediaManager.h"
#include "engines/ledra/project/Project.h"
#include "exporter/ClientProcessManager.h"
#include "prerender/ManagerCommon.h"
#include "prerender/PreRenderTask.h"
#include "prerender/TaskFolders.h"
#include "projectio/MediaHandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <iostream>

namespace kesp::ui::prerender {

namespace {

// These ids travel in the change messages, so they must match what the models listen for. Announce
// also passes the state and video ids on as the two whose change makes cached timeline frames
// stale.
constexpr int kFieldState = 2625;
constexpr int kFieldProgress = 2626;
constexpr int kFieldVideo = 2627;
constexpr int kFieldAudio = 2628;

// One queue and one client link are made up front and shared by every task this delegate makes, so
// shutting the link down affects them all.
class DefaultDelegate : public PreRenderManager::Delegate {
public:
    explicit DefaultDelegate(const std::shared_ptr<common::KespDocument>& document)
        : m_queue(std::make_shared<common::AsyncTaskQueue>())
        // A server of its own, apart from the export queue's client.
        , m_process(exporter::ClientProcessManager::Create(document ? document->ProductEdition() : 0,
                                                           QUuid::createUuid(), nullptr))
    {
    }
    std::shared_ptr<exporter::ClientProcessManager> ProcessManager() override { return m_process; }
    std::shared_ptr<common::AsyncTaskQueue> TaskQueue() override { return m_queue; }
    PreRenderManager::TaskPtr MakeTask(const QUuid& id, const std::shared_ptr<ledra::CompositionAsset>& asset,
                                       const std::shared_ptr<common::MediaHandler>& mediaHandler,
                                       const std::shared_ptr<ledra::Project>& project, const QString& folder) override
    {
        return std::make_shared<PreRenderTask>(id, m_process, asset, mediaHandler, project, folder);
    }

private:
    std::shared_ptr<common::AsyncTaskQueue> m_queue;
    std::shared_ptr<exporter::ClientProcessManager> m_process;
};

PreRenderManager::Compositions ProjectShots(const ledra::Project& project)
{
    return ProjectAssetsOf<ledra::CompositionAsset>(project, ledra::AssetType_Composition);
}

QString FileOf(const ledra::MediaAsset& media) { return QString::fromStdWString(media.Filename()); }

} // namespace

PreRenderManager::PreRenderManager(const std::shared_ptr<common::KespDocument>& document,
                                   std::shared_ptr<Delegate> delegate)
    : QObject(nullptr)
    , m_document(document)
    , m_delegate(delegate ? std::move(delegate) : std::make_shared<DefaultDelegate>(document))
{
    common::RegisterLedraMetaTypes();
    // This also limits the queue of a delegate that was passed in, not just the default one.
    if (const auto queue = m_delegate->TaskQueue())
        queue->SetMaximumActiveTasks(1);
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &PreRenderManager::OnAboutToQuit);
}

// Tasks may outlive the manager in other hands. Qt would cut the connections itself only in the
// QObject destructor, after m_tasks and m_delegate are gone, so they are cut here while the
// members still exist.
PreRenderManager::~PreRenderManager()
{
    for (const TaskPtr& task : m_tasks)
        task->disconnect(this);
}

common::AsyncTaskQueue* PreRenderManager::TaskQueue() const { return m_delegate->TaskQueue().get(); }

std::shared_ptr<exporter::ClientProcessManager> PreRenderManager::ProcessManager() const
{
    return m_delegate->ProcessManager();
}

std::vector<PreRenderManager::TaskPtr> PreRenderManager::TasksOf(const ledra::CompositionAsset* asset,
                                                                 const PreRenderTask* except) const
{
    return UnendedTasksOf(m_tasks, asset, except);
}

void PreRenderManager::Announce(const std::shared_ptr<ledra::CompositionAsset>& asset,
                                std::initializer_list<int> fields) const
{
    DirtyFramesShowing(m_document, asset, fields, kFieldState, kFieldVideo);
    AnnounceAssetFields(m_document, asset, common::TypeCompositionAsset, fields);
}

// The asset must already have a record, as the result of PreRenderOf is used unchecked. The
// callback sits in the asset's own record, so it holds the asset weakly: a strong pointer would
// let the asset keep itself alive.
void PreRenderManager::AttachCallback(const std::shared_ptr<ledra::CompositionAsset>& asset)
{
    std::weak_ptr<ledra::CompositionAsset> weakAsset = asset;
    ledra::PreRenderOf(*asset)->SetSourceChangedCallback([this, weakAsset] {
        if (const auto shot = weakAsset.lock())
            RemovePreRender(shot);
    });
}

std::vector<PreRenderManager::TaskPtr> PreRenderManager::CreateTasks(const Compositions& assets)
{
    std::vector<TaskPtr> made;
    for (const auto& asset : assets)
        if (TaskPtr task = CreateTask(asset))
            made.push_back(std::move(task));
    return made;
}

PreRenderManager::TaskPtr PreRenderManager::CreateTask(const std::shared_ptr<ledra::CompositionAsset>& asset)
{
    if (!asset || !asset->HasVideo())
        return nullptr;
    // Earlier tasks are cancelled before the folder setting is read, so they stop even when no new
    // task can be made.
    for (const TaskPtr& earlier : TasksOf(asset.get()))
        earlier->Cancel();
    const QUuid id = QUuid::createUuid();
    const QString root = common::KespUserPref::PreRenderDirectoryPath();
    if (root.isEmpty())
        return nullptr;
    // A root of "/cache/pre" gives "/cache/pre/" followed by the bare id. The fresh id keeps two
    // renders of one shot apart, so cleaning up after a cancelled task cannot touch the files of
    // its successor.
    const QString folder = root + QLatin1Char('/') + id.toString(QUuid::WithoutBraces);
    // An existing record is reused, so the shot keeps its earlier video and audio until the new
    // task finishes and replaces them.
    if (!ledra::PreRenderOf(*asset)) {
        ledra::SetPreRender(*asset, ledra::AssetProxy::Create());
        AttachCallback(asset);
    }
    const std::shared_ptr<common::KespDocument> owner = m_document.lock();
    TaskPtr task = m_delegate->MakeTask(id, asset, owner ? owner->MediaHandler() : nullptr,
                                        owner ? owner->Project() : nullptr, folder);
    if (!task)
        return nullptr;
    // The reports are connected and the task is listed before the queue gets it: a task that
    // starts at once is then already known, and its first state change is not missed.
    ConnectTaskReports(
        this, task, asset, [](const ledra::CompositionAsset& shot) { return ledra::PreRenderOf(shot); },
        [this](const TaskPtr& held, common::AsyncTask::State state) { OnTaskStateChanged(held, state); },
        [this](const TaskPtr& held) { OnTaskProgress(held); });
    m_tasks.push_back(task);
    Announce(asset, {kFieldState});
    if (const auto queue = m_delegate->TaskQueue())
        queue->Add(task);
    return task;
}

// The argument must not be a reference to an element of m_tasks, since the erase would pull it
// away. The report handlers pass a pointer of their own, which also keeps the task alive while
// they go on reading its media and folder.
void PreRenderManager::Release(const TaskPtr& task)
{
    task->disconnect(this);
    m_tasks.erase(std::remove(m_tasks.begin(), m_tasks.end(), task), m_tasks.end());
}

void PreRenderManager::OnTaskStateChanged(const TaskPtr& task, int state)
{
    const std::shared_ptr<ledra::CompositionAsset> asset = task->Asset();
    const std::shared_ptr<ledra::AssetProxy> record = asset ? ledra::PreRenderOf(*asset) : nullptr;
    const std::shared_ptr<common::KespDocument> owner = m_document.lock();
    // Lets those who hold the media let go of it before its files are deleted. Null media are
    // skipped, so a task cancelled before it had any needs no check by the caller.
    const auto willDelete = [&owner](const std::shared_ptr<ledra::MediaAsset>& media) {
        if (media && owner && owner->Signals())
            emit owner->Signals()->WillDeleteMediaFiles(media);
    };
    switch (state) {
    case common::AsyncTask::State_Starting:
        if (record)
            record->SetState(ledra::AssetProxy::ProxyState_Starting);
        Announce(asset, {kFieldState});
        return;
    // The task is not released here. It stays in m_tasks as unended, so a later CreateTask,
    // RemovePreRender or CancelAll still cancels it, and the cancel report then removes its
    // folder.
    case common::AsyncTask::State_Error:
        if (record) {
            record->SetState(ledra::AssetProxy::ProxyState_Failed);
            Announce(asset, {kFieldState});
        }
        return;
    case common::AsyncTask::State_Finished: {
        Release(task);
        if (!record)
            return;
        // These copies keep the old media alive past the switch below, so they can be compared
        // with the new ones and deleted last.
        const std::shared_ptr<ledra::MediaAsset> previousVideo = record->VideoAsset();
        const std::shared_ptr<ledra::MediaAsset> previousAudio = record->AudioAsset();
        // A pre-render counts only with both parts. If a task brings video but no audio, the shot
        // loses its record altogether, and the media it had before are deleted below as well.
        if (task->VideoMedia() && task->AudioMedia()) {
            record->SetVideoAsset(task->VideoMedia(), nullptr);
            record->SetAudioAsset(task->AudioMedia());
            record->SetState(ledra::AssetProxy::ProxyState_Ready);
            record->SetProgress(100);
        } else {
            ledra::SetPreRender(*asset, nullptr);
        }
        // The change is announced before the old files are deleted, so models can move to the new
        // media first; on Windows a file that is still open can usually not be removed.
        Announce(asset, {kFieldState, kFieldProgress, kFieldVideo, kFieldAudio});
        const auto drop = [&willDelete](const std::shared_ptr<ledra::MediaAsset>& media, const char* what) {
            if (!media)
                return;
            willDelete(media);
            const QString path = FileOf(*media);
            if (!QFile::remove(path))
                std::cerr << what << path.toStdString() << std::endl;
        };
        // The pointers are compared so that a task handing back the very media the record already
        // had does not get them deleted.
        if (previousVideo != task->VideoMedia())
            drop(previousVideo, "Could not delete asset pre-render video: ");
        if (previousAudio != task->AudioMedia())
            drop(previousAudio, "Could not delete asset pre-render audio: ");
        return;
    }
    case common::AsyncTask::State_Cancelled: {
        Release(task);
        if (!record)
            return;
        // The record stays while another task of the shot needs it. When CreateTask replaces task
        // A with B, A's queued cancel report is handled after B was listed, so TasksOf returns B
        // and the record is left for it.
        if (TasksOf(asset.get(), task.get()).empty())
            ledra::SetPreRender(*asset, nullptr);
        Announce(asset, {kFieldState, kFieldProgress, kFieldVideo, kFieldAudio});
        willDelete(task->VideoMedia());
        willDelete(task->AudioMedia());
        RemoveTaskFolder(task->Folder(), common::KespUserPref::PreRenderDirectoryPath());
        return;
    }
    default: return;
    }
}

void PreRenderManager::OnTaskProgress(const TaskPtr& task)
{
    const std::shared_ptr<ledra::CompositionAsset> asset = task->Asset();
    const std::shared_ptr<ledra::AssetProxy> record = asset ? ledra::PreRenderOf(*asset) : nullptr;
    if (!record)
        return;
    record->SetState(ledra::AssetProxy::ProxyState_InProgress);
    record->SetProgress(task->ProgressValue());
    // Progress alone is neither the state nor the video field, so Announce drops no cached frames
    // and a render's steady reports do not force timelines to redraw.
    Announce(asset, {kFieldProgress});
}

bool PreRenderManager::RemovePreRenders(const Compositions& assets)
{
    bool all = true;
    // The call stands before "&& all" on purpose: the other way round, the first failure would
    // short-circuit and leave the remaining shots untouched.
    for (const auto& asset : assets)
        all = RemovePreRender(asset) && all;
    return all;
}

bool PreRenderManager::RemovePreRender(const std::shared_ptr<ledra::AbstractAsset>& abstract)
{
    if (!abstract)
        return false;
    if (abstract->Type() != ledra::AssetType_Composition)
        return true;
    const auto asset = std::static_pointer_cast<ledra::CompositionAsset>(abstract);
    // A failed task counts as running here too. After the cancels nothing more is done: the
    // record, the announcement and the folder are left to the cancel report, so the record may
    // still be there when this returns true.
    const std::vector<TaskPtr> running = TasksOf(asset.get());
    if (!running.empty()) {
        for (const TaskPtr& task : running)
            task->Cancel();
        return true;
    }
    const std::shared_ptr<ledra::AssetProxy> record = ledra::PreRenderOf(*asset);
    if (!record)
        return true;
    const std::shared_ptr<common::KespDocument> owner = m_document.lock();
    // Video and audio are taken to share one task folder, so the path of either will do and the
    // audio's simply replaces the video's. A file "/cache/pre/id/a.wav" leads to "/cache/pre/id".
    // With no media the path stays empty and no folder is removed.
    QString path;
    if (const auto& video = record->VideoAsset()) {
        path = FileOf(*video);
        if (owner && owner->Signals())
            emit owner->Signals()->WillDeleteMediaFiles(video);
    }
    if (const auto& audio = record->AudioAsset()) {
        path = FileOf(*audio);
        if (owner && owner->Signals())
            emit owner->Signals()->WillDeleteMediaFiles(audio);
    }
    ledra::SetPreRender(*asset, nullptr);
    Announce(asset, {kFieldState, kFieldVideo, kFieldAudio});
    if (!path.isEmpty())
        RemoveTaskFolder(QFileInfo(path).absolutePath(), common::KespUserPref::PreRenderDirectoryPath());
    return true;
}

std::shared_ptr<ledra::AssetProxy> PreRenderManager::TakePreRender(
    const std::shared_ptr<ledra::AbstractAsset>& abstract)
{
    if (!abstract || abstract->Type() != ledra::AssetType_Composition)
        return nullptr;
    const auto asset = std::static_pointer_cast<ledra::CompositionAsset>(abstract);
    // A task's media are not the user's until it has finished: it is stopped as by a drop, and
    // its own handlers clean up after it.
    const std::vector<TaskPtr> running = TasksOf(asset.get());
    if (!running.empty()) {
        for (const TaskPtr& task : running)
            task->Cancel();
        return nullptr;
    }
    std::shared_ptr<ledra::AssetProxy> record = ledra::PreRenderOf(*asset);
    if (!record)
        return nullptr;
    // Unlike RemovePreRender, this sends no WillDeleteMediaFiles and leaves the folder alone. From
    // here on the returned pointer stands for the files: the caller either puts it back or
    // discards it.
    ledra::SetPreRender(*asset, nullptr);
    Announce(asset, {kFieldState, kFieldVideo, kFieldAudio});
    return record;
}

void PreRenderManager::PutBackPreRender(const std::shared_ptr<ledra::AbstractAsset>& abstract,
                                        std::shared_ptr<ledra::AssetProxy> record)
{
    if (!record)
        return;
    if (!abstract || abstract->Type() != ledra::AssetType_Composition) {
        // Without a shot there is no hub passed, so the files go without their holders being told.
        DiscardPreRender(record, nullptr);
        return;
    }
    const auto asset = std::static_pointer_cast<ledra::CompositionAsset>(abstract);
    // The shot may have been pre-rendered again since its record was taken. The newer record wins,
    // and the returned one is deleted with its folder.
    if (ledra::PreRenderOf(*asset)) {
        const auto owner = m_document.lock();
        DiscardPreRender(record, owner ? owner->Signals().get() : nullptr);
        return;
    }
    ledra::SetPreRender(*asset, std::move(record));
    Announce(asset, {kFieldState, kFieldVideo, kFieldAudio});
}

void PreRenderManager::DiscardPreRender(const std::shared_ptr<ledra::AssetProxy>& record, common::KespSignals* hub)
{
    if (!record)
        return;
    QString path;
    for (const std::shared_ptr<ledra::MediaAsset>& media : {record->VideoAsset(), record->AudioAsset()}) {
        if (!media)
            continue;
        path = FileOf(*media);
        if (hub)
            emit hub->WillDeleteMediaFiles(media);
    }
    if (!path.isEmpty())
        RemoveTaskFolder(QFileInfo(path).absolutePath(), common::KespUserPref::PreRenderDirectoryPath());
}

bool PreRenderManager::RemoveUnsavedPreRenders()
{
    const std::shared_ptr<ledra::Project> project = ProjectOf(m_document);
    if (!project)
        return false;
    // ProjectShots returns a list of its own, so dropping records while walking it is harmless to
    // the loop.
    for (const auto& asset : ProjectShots(*project))
        if (ledra::PreRenderOf(*asset) && !ledra::PreRenderOf(*asset)->SaveWithProject())
            RemovePreRender(asset);
    return true;
}

bool PreRenderManager::RemoveAllPreRenders()
{
    const std::shared_ptr<ledra::Project> project = ProjectOf(m_document);
    if (!project)
        return false;
    // The cancel comes first so that RemovePreRender finds no unended task and drops the record
    // itself, rather than cancelling and returning early.
    CancelAll();
    for (const auto& asset : ProjectShots(*project))
        RemovePreRender(asset);
    return true;
}

bool PreRenderManager::RemoveAllPreRenderFolders()
{
    // The result is ignored, so the folders are removed even when no project is open. Records go
    // first, so that holders of the media hear of it before the files vanish.
    RemoveAllPreRenders();
    return RemoveTaskFolders(common::KespUserPref::PreRenderDirectoryPath());
}

bool PreRenderManager::MarkPreRendersSaved()
{
    const std::shared_ptr<ledra::Project> project = ProjectOf(m_document);
    if (!project)
        return false;
    for (const auto& asset : ProjectShots(*project)) {
        const auto& record = ledra::PreRenderOf(*asset);
        // A shot still rendering or failed is not marked, so RemoveUnsavedPreRenders will drop its
        // record unless the mark was set earlier.
        if (asset->HasVideo() && record && record->State() == ledra::AssetProxy::ProxyState_Ready)
            record->SetSaveWithProject(true);
    }
    return true;
}

bool PreRenderManager::RestorePreRenders()
{
    const std::shared_ptr<ledra::Project> project = ProjectOf(m_document);
    if (!project)
        return false;
    bool all = true;
    for (const auto& asset : ProjectShots(*project)) {
        // A shot without a record is no failure. Of three shots, one without a record, one
        // restored and one whose folder is gone, only the last loses its record, and the result is
        // false.
        if (!ledra::PreRenderOf(*asset))
            continue;
        if (!RestorePreRender(asset)) {
            ledra::SetPreRender(*asset, nullptr);
            all = false;
        }
    }
    return all;
}

bool PreRenderManager::RestorePreRender(const std::shared_ptr<ledra::CompositionAsset>& asset)
{
    const std::shared_ptr<common::KespDocument> owner = m_document.lock();
    const std::shared_ptr<ledra::Project> project = owner ? owner->Project() : nullptr;
    if (!project || !asset || !asset->HasVideo() || asset->IsHidden() || !asset->Template().IsEditable())
        return false;
    const std::shared_ptr<ledra::AssetProxy> record = ledra::PreRenderOf(*asset);
    if (!record || record->State() != ledra::AssetProxy::ProxyState_Ready)
        return false;
    const QString root = common::KespUserPref::PreRenderDirectoryPath();
    const QFileInfo video(QString::fromStdWString(record->VideoAssetPath()));
    const QFileInfo audio(QString::fromStdWString(record->AudioAssetPath()));
    if (!video.dir().exists())
        return false;
    const std::shared_ptr<common::MediaHandler> handler = owner->MediaHandler();
    if (!handler || !project->MediaManager())
        return false;
    // Both media are opened before the record is touched, so a failure in either leaves it as it
    // was and the caller decides what becomes of it.
    const auto videoMedia = handler->OpenStandInMedia(project, video.absoluteFilePath().toStdWString());
    if (!videoMedia)
        return false;
    const auto audioMedia = handler->OpenStandInMedia(project, audio.absoluteFilePath().toStdWString());
    if (!audioMedia)
        return false;
    handler->ConformAudio(audioMedia);
    handler->EnsureWaveformPreview(audioMedia);
    record->SetVideoAsset(videoMedia, nullptr);
    record->SetAudioAsset(audioMedia);
    // Without this mark the clean-up on quitting would delete the restored files. The callback is
    // attached anew because only CreateTask does so otherwise.
    record->SetSaveWithProject(true);
    AttachCallback(asset);
    return true;
}

void PreRenderManager::CancelAll()
{
    if (m_tasks.empty())
        return;
    const std::shared_ptr<common::KespDocument> owner = m_document.lock();
    QMessageBox box(QMessageBox::Information, QString(), tr("Waiting for pre-render tasks to cancel."),
                    QMessageBox::NoButton, owner ? owner->MainWindow() : nullptr);
    box.setInformativeText(tr("Please wait..."));
    box.setModal(true);
    // Reads m_tasks afresh at each call. Reports handled while the box is up release tasks from
    // the list, and an empty list counts as all ended.
    const auto allEnded = [this] { return AllEnded(m_tasks); };
    AcceptWhen(box, m_tasks, allEnded);
    // A client that never answers would keep the box up for ever: after the time-out it is
    // shut down and what is left is cancelled here.
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, &box, [this, &box] {
        if (const auto client = m_delegate->ProcessManager())
            client->Shutdown(nullptr);
        // The loop runs over a copy, so a state change that alters m_tasks cannot upset it.
        for (const TaskPtr& task : std::vector<TaskPtr>(m_tasks))
            if (!IsEnded(*task))
                task->SetCurrentState(common::AsyncTask::State_Cancelled);
        box.accept();
    });
    if (const auto queue = m_delegate->TaskQueue())
        queue->Cancel();
    // Failed tasks are no longer the queue's to cancel.
    CancelUnended(m_tasks);
    // The box is shown only if some task is still unended after the cancels. The timer starts just
    // before it, as both need the event loop that exec runs.
    if (!allEnded()) {
        timeout.start(m_cancelTimeoutMs);
        box.exec();
    }
    // The queued state reports of the cancelled tasks come next: handle them now.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    if (const auto client = m_delegate->ProcessManager())
        client->Shutdown(nullptr);
}

void PreRenderManager::OnAboutToQuit()
{
    CancelAll();
    // CancelAll returns early when there are no tasks and then leaves the client running, so it is
    // shut down here too. Unsaved records go last, once no task can hold up their removal.
    if (const auto client = m_delegate->ProcessManager())
        client->Shutdown(nullptr);
    RemoveUnsavedPreRenders();
}

} // namespace kesp::ui::prerender
