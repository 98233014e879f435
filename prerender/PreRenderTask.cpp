/*
 * Renders one composite shot through an export client and brings the two resulting files back as
 * media. The constructor copies the project and starts a background write of it; OnStarting
 * connects to the client, SendStart hands it the snapshot, and OnClientMessage turns its reports
 * into the signals that move the task on. The suspend, resume and cancel handlers send a request
 * and leave the answer to OnClientMessage, or answer themselves when no export is under way.
 * OnFinishing then loads the video and the audio, and OnMediaLoaded ends the task once both are
 * in.
 */
#include "prerender/PreRenderTask.h"

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/media/MediaManager.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "exporter/ClientProcessManager.h"
#include "exporter/protocol/CancelMsg.h"
#include "exporter/protocol/ErrorMsg.h"
#include "exporter/protocol/ProgressMsg.h"
#include "exporter/protocol/ResumeMsg.h"
#include "exporter/protocol/StartMsg.h"
#include "exporter/protocol/StateChangedMsg.h"
#include "exporter/protocol/SuspendMsg.h"
#include "exporter/protocol/WarningMsg.h"
#include "projectio/MediaHandler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kesp::ui::prerender {

namespace {

// The copy export snapshots use as well.
constexpr unsigned kSnapshotCopyOptions = 6;

// The numbers are matched against the raw state in StateChangedMsg, and their order counts too:
// tests such as <= Client_Ready take 0 and 1 together as a client with no export under way.
enum ClientState { Client_None = 0, Client_Ready = 1, Client_Exporting = 2, Client_Suspended = 3, Client_Finished = 4 };

QString WriteSnapshot(const ledra::Project& copy, const QString& path)
{
    ledra::XmlDocument document;
    document.AppendXmlDeclaration();
    ledra::XmlNode root = document.AppendRootElementNode(QStringLiteral("ExportProject"));
    copy.Serialize(document, root);
    if (document.WriteFile(path, ledra::XmlDocument::ScratchFile) != ledra::XmlDocument::WriteOk)
        return {};
    return path;
}

bool IsBroken(const ledra::MediaAsset& media)
{
    return media.MediaFileStatus() != ledra::MediaAsset::MediaFileStatus_Found
        || media.MediaLoadStatus() == ledra::MediaAsset::MediaLoadStatus_Failed;
}

} // namespace

PreRenderTask::PreRenderTask(const QUuid& id,
                             const std::shared_ptr<exporter::ClientProcessManager>& clientProcessManager,
                             const std::shared_ptr<ledra::CompositionAsset>& compositeShot,
                             const std::shared_ptr<common::MediaHandler>& mediaHandler,
                             const std::shared_ptr<ledra::Project>& project, const QString& folder)
    : m_client(clientProcessManager)
    , m_asset(compositeShot)
    , m_project(project)
    , m_mediaHandler(mediaHandler)
    , m_folder(folder)
    , m_id(id)
    , m_name(compositeShot ? QString::fromStdWString(compositeShot->Name()) : QString())
{
    // The empty test comes first, so mkpath never sees an empty folder. Leaving here keeps
    // m_snapshot without a result to wait for, and SnapshotPath then returns an empty string at
    // once.
    if (folder.isEmpty() || !QDir().mkpath(folder) || !project)
        return; // no snapshot: starting reports it
    // Copied here, on the interface thread: the writer never reads the open project.
    std::shared_ptr<const ledra::Project> copy = ledra::Project::Copy(project, kSnapshotCopyOptions);
    const QString path = folder + QStringLiteral("/project.cvxs");
    // The lambda shares ownership of the copy, so the constructor can return while the write goes
    // on. It is mutable because it resets its captured pointer, giving up its share before the
    // path is handed over.
    m_snapshot = std::async(std::launch::async, [copy, path]() mutable {
        QString written = WriteSnapshot(*copy, path);
        copy.reset();
        return written;
    });
}

PreRenderTask::~PreRenderTask()
{
    // Waiting for the writer first matters: a file removed too early could be written again by a
    // thread still at work, and would then stay in the folder.
    const QString path = SnapshotPath();
    if (!path.isEmpty())
        QFile::remove(path);
}

// A future gives its result once, so the path is cached. After a failed write the cache stays
// empty but the future is no longer valid, and later calls return an empty string rather than
// calling get again.
QString PreRenderTask::SnapshotPath()
{
    if (m_snapshotPath.isEmpty() && m_snapshot.valid())
        m_snapshotPath = m_snapshot.get();
    return m_snapshotPath;
}

// The texts go out before Error, so once the recorder from OnStarting is connected, m_warnings
// holds them by the time anything reacts to the failure.
void PreRenderTask::Fail(const QStringList& texts)
{
    for (const QString& text : texts)
        emit Warning(text);
    emit Error();
}

void PreRenderTask::DisconnectClient()
{
    if (const auto client = m_client.lock())
        client->disconnect(this);
}

void PreRenderTask::DisconnectMediaHandler()
{
    if (const auto handler = m_mediaHandler.lock())
        handler->disconnect(this);
}

void PreRenderTask::OnStarting()
{
    if (m_folder.isEmpty() || !QDir(m_folder).exists()) {
        Fail({tr("Could not create the pre-render directory.")});
        return;
    }
    if (!m_warningsConnection)
        m_warningsConnection =
            connect(this, &AsyncTask::Warning, this, [this](const QString& text) { m_warnings << text; });
    if (m_lastClientState != Client_None) {
        Fail({tr("The RenderClient is in an unexpected state.")});
        return;
    }
    const std::shared_ptr<exporter::ClientProcessManager> client = m_client.lock();
    if (!client || !m_asset.lock() || !m_project.lock()) {
        Fail({tr("The composite shot or its project no longer exists.")});
        return;
    }
    using Manager = exporter::ClientProcessManager;
    // These connections are made before Start is called, so a client that answers at once is still
    // heard. The start message itself waits for Started, which leads to SendStart.
    connect(client.get(), &Manager::Started, this, &PreRenderTask::SendStart);
    connect(client.get(), &Manager::Warning, this, [this](const QString& text) { emit Warning(text); });
    connect(client.get(), &Manager::MessageWasReceived, this, &PreRenderTask::OnClientMessage);
    connect(client.get(), &Manager::Error, this, [this](const QString& text) {
        DisconnectClient();
        Fail({text});
    });
    // A client in error is told to stop rather than to start. Stopped is not connected until
    // SendStart, so a stop reported now does not fail the task.
    if (client->CurrentState() == Manager::State_Error)
        client->StopAsync();
    else
        client->Start(nullptr);
}

void PreRenderTask::SendStart()
{
    const std::shared_ptr<exporter::ClientProcessManager> client = m_client.lock();
    const std::shared_ptr<ledra::CompositionAsset> asset = m_asset.lock();
    if (!client || !asset) {
        DisconnectClient();
        Fail({tr("The composite shot or its project no longer exists.")});
        return;
    }
    // Connected once: a restarted client announces `Started` again.
    if (!m_stoppedConnection)
        m_stoppedConnection = connect(client.get(), &exporter::ClientProcessManager::Stopped, this, [this] {
            DisconnectClient();
            Fail({tr("The ClientProcessManager was stopped unexpectedly.")});
        });
    const QString snapshot = SnapshotPath();
    if (snapshot.isEmpty() || !QFileInfo::exists(snapshot)) {
        Fail({tr("The project snapshot could not be created."),
              tr("Please check that the pre-render directory can be written to.")});
        return;
    }
    exporter::StartMsg start;
    start.taskId = m_id;
    start.projectPath = snapshot;
    start.timelineId = QUuid(QString::fromStdString(asset->ID().ToStdString()));
    start.clipId = QUuid();
    start.startFrame = 0;
    start.resumeOffset = 0;
    start.endFrame = -1;
    start.outputPath = m_folder;
    start.diskSpaceLimitMB = 0;
    start.presetPath = QStringLiteral("PreRenderPreset");
    start.previewWidth = -1;
    start.previewHeight = -1;
    start.useProxies = false;
    client->Send(start);
}

void PreRenderTask::OnClientMessage(const exporter::MsgPtr& message)
{
    if (!message)
        return;
    switch (message->Type()) {
    case exporter::StateChangedMsg::TypeId: {
        m_lastClientState = static_cast<const exporter::StateChangedMsg&>(*message).state;
        // The task's own state decides what a client state means, so it is read before any signal
        // can change it. Client state 2 gives HasStarted while starting and HasResumed while
        // resuming; 3 gives HasSuspended while suspending; 4 gives HasCancelled while canceling
        // but WillFinish while started. Other pairs only update m_lastClientState.
        const State state = CurrentState();
        if (m_lastClientState == Client_Exporting && state == State_Starting)
            emit HasStarted();
        else if (m_lastClientState == Client_Exporting && state == State_Resuming)
            emit HasResumed();
        else if (m_lastClientState == Client_Suspended && state == State_Suspending)
            emit HasSuspended();
        else if (m_lastClientState == Client_Finished && state == State_Canceling)
            emit HasCancelled();
        else if (m_lastClientState == Client_Finished && state == State_Started)
            emit WillFinish();
        return;
    }
    case exporter::ProgressMsg::TypeId: {
        const quint8 percent = static_cast<const exporter::ProgressMsg&>(*message).percent;
        SetProgressValue(percent); // announces only a change
        return;
    }
    case exporter::WarningMsg::TypeId: emit Warning(static_cast<const exporter::WarningMsg&>(*message).text); return;
    case exporter::ErrorMsg::TypeId: Fail({static_cast<const exporter::ErrorMsg&>(*message).text}); return;
    default: return;
    }
}

// With no export under way no reply would come, so the task confirms the suspension itself. An
// exporting client is sent the request, and HasSuspended follows when it reports state 3.
void PreRenderTask::OnSuspending()
{
    const auto client = m_client.lock();
    if (!IsRunning() || m_lastClientState <= Client_Ready || m_lastClientState == Client_Suspended
        || m_lastClientState == Client_Finished || m_lastClientState == 5) {
        emit HasSuspended();
    } else if (m_lastClientState == Client_Exporting && client) {
        client->Send(exporter::SuspendMsg());
    }
}

void PreRenderTask::OnResuming()
{
    const auto client = m_client.lock();
    if (!IsRunning() || m_lastClientState <= Client_Ready || m_lastClientState == Client_Finished
        || m_lastClientState == 5) {
        emit HasResumed();
    } else if ((m_lastClientState == Client_Exporting || m_lastClientState == Client_Suspended) && client) {
        client->Send(exporter::ResumeMsg());
    }
}

// States 0, 1 and 4 leave nothing to cancel and are confirmed at once. In states 2 and 3 an
// existing client is sent the request, and HasCancelled waits until it reports 4.
void PreRenderTask::OnCanceling()
{
    const auto client = m_client.lock();
    if (!IsRunning() || m_lastClientState <= Client_Ready || m_lastClientState == Client_Finished) {
        emit HasCancelled();
    } else if (m_lastClientState <= 5) {
        if (client)
            client->Send(exporter::CancelMsg());
        else
            emit HasCancelled(); // no client left to report its end
    }
}

void PreRenderTask::OnFinishing()
{
    DisconnectClient();
    if (!QDir(m_folder).exists()) {
        Fail({tr("The pre-render directory '%1' does not exist.").arg(m_folder)});
        return;
    }
    const std::shared_ptr<ledra::Project> project = m_project.lock();
    const std::shared_ptr<common::MediaHandler> handler = m_mediaHandler.lock();
    if (!project || !project->MediaManager() || !handler || !m_asset.lock()) {
        Fail({tr("The composite shot or its project no longer exists.")});
        return;
    }
    const auto& media = project->MediaManager();
    // Both members are set before Loaded is connected, because OnMediaLoaded compares each
    // reported asset with them.
    m_videoMedia = media->CreateProxyMediaAsset((m_folder + QStringLiteral("/video.pvx")).toStdWString(), 1);
    m_audioMedia = media->CreateProxyMediaAsset((m_folder + QStringLiteral("/audio.mp4")).toStdWString(), 1);
    connect(handler.get(), &common::MediaHandler::Loaded, this, &PreRenderTask::OnMediaLoaded);
    // Either may already be loaded (`LoadMedia` then reports nothing): check them first.
    const ledra::MediaAssetPtr video = m_videoMedia;
    const ledra::MediaAssetPtr audio = m_audioMedia;
    handler->LoadMedia(video);
    handler->LoadMedia(audio);
    // The state is checked before each call: if both files were loaded already, the first call
    // finds both done and emits HasFinished, and a task that has left State_Finishing must not
    // report its end again.
    for (const ledra::MediaAssetPtr& one : {video, audio})
        if (one->IsMediaLoaded() && CurrentState() == State_Finishing)
            OnMediaLoaded(one);
}

void PreRenderTask::OnMediaLoaded(const ledra::MediaAssetPtr& media)
{
    // Loaded can also arrive for media that belong to others, and a late report may come when the
    // task has moved on.
    if (!media || (media != m_videoMedia && media != m_audioMedia) || CurrentState() != State_Finishing)
        return;
    if (IsBroken(*media)) {
        DisconnectMediaHandler();
        Fail({tr("The pre-rendered media could not be loaded")});
        return;
    }
    // The files may load in either order. If the video comes first, videoDone is true and
    // audioDone false, so nothing is emitted; the audio's report then finds both true.
    const bool videoDone = m_videoMedia->IsMediaLoaded() && m_videoMedia->HasVideo();
    const bool audioDone = m_audioMedia->IsMediaLoaded() && m_audioMedia->HasAudio();
    if (media == m_videoMedia && !media->HasVideo()) {
        DisconnectMediaHandler();
        Fail({tr("The pre-render has no video")});
        return;
    }
    if (media == m_audioMedia && !media->HasAudio()) {
        DisconnectMediaHandler();
        Fail({tr("The pre-render has no audio")});
        return;
    }
    if (videoDone && audioDone) {
        DisconnectMediaHandler();
        emit HasFinished();
    }
}

void PreRenderTask::SetCurrentState(State state)
{
    if (state == State_Cancelled) {
        DisconnectClient();
    } else if (state == State_Error) {
        // Disconnecting first keeps the client's answer to the cancel request from coming back
        // into a failed task.
        DisconnectClient();
        // A client still rendering stops.
        if (const auto client = m_client.lock())
            client->Send(exporter::CancelMsg());
    }
    AsyncTask::SetCurrentState(state);
}

} // namespace kesp::ui::prerender
