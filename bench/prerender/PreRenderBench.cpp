// A pre-render of the ten-layer 1080p shot (bench/support TenLayerScene) as the editor makes it:
// from the pre-render manager's `CreateTasks` to the record's ready state (snapshot, the built
// render client rendering video.pvx and audio.mp4, both loaded as media), against the same
// client given the same snapshot directly (the start message to its "finished"), in the same
// run, at 3, 30 and 300 frames. Goal: at 300 frames at most 1.25 times the direct render.
//
// Run: xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX" build/bench/prerender/bench_prerender_shot

#include "TenLayerScene.h"

#include "common/AsyncTaskQueue.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/AbstractMediaBackend.h"
#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/PreRenders.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "exporter/ClientProcessManager.h"
#include "exporter/protocol/StartMsg.h"
#include "exporter/protocol/StateChangedMsg.h"
#include "prerender/PreRenderManager.h"
#include "prerender/PreRenderTask.h"
#include "projectio/MediaHandler.h"
#include "tests/renderclient/BuiltClientDelegate.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using kesp::ui::exporter::ClientProcessManager;

using zdtest::clientshot::BuiltClientDelegate;

// The client comes back in whichever state ended the wait, started or failed, so the caller has to
// check `CurrentState()` before using it.
std::shared_ptr<ClientProcessManager> StartedClient()
{
    const QUuid name = QUuid::createUuid();
    auto client = ClientProcessManager::Create(5000, name, std::make_shared<BuiltClientDelegate>(name));
    bool started = false;
    // Disconnected before `started` goes: the pre-render tasks start the client again, and a
    // connection left behind would write into whatever then holds its place on the stack.
    const auto connection =
        QObject::connect(client.get(), &ClientProcessManager::Started, [&started] { started = true; });
    client->Start(nullptr);
    // `Started` alone isn't enough to leave the loop: a client that fails to launch goes to
    // `State_Error`, and without that second test the bench would wait forever. The 50 ms limit
    // bounds one round of event handling, after which both conditions are looked at again.
    while (!started && client->CurrentState() != ClientProcessManager::State_Error)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QObject::disconnect(connection);
    return client;
}

// Gives the manager the same client that `DirectMs` uses, so both timings run against one render
// client and differ in the work around it.
class Delegate : public kesp::ui::prerender::PreRenderManager::Delegate {
public:
    explicit Delegate(std::shared_ptr<ClientProcessManager> client)
        : m_client(std::move(client))
    {
    }
    std::shared_ptr<ClientProcessManager> ProcessManager() override { return m_client; }
    std::shared_ptr<kesp::ui::common::AsyncTaskQueue> TaskQueue() override { return m_queue; }
    kesp::ui::prerender::PreRenderManager::TaskPtr MakeTask(
        const QUuid& id, const std::shared_ptr<kesp::ledra::CompositionAsset>& asset,
        const std::shared_ptr<kesp::ui::common::MediaHandler>& handler,
        const std::shared_ptr<kesp::ledra::Project>& project, const QString& folder) override
    {
        return std::make_shared<kesp::ui::prerender::PreRenderTask>(id, m_client, asset, handler, project, folder);
    }

private:
    std::shared_ptr<ClientProcessManager> m_client;
    // One queue for the delegate's whole life: each `TaskQueue()` call returns this same object,
    // so work from successive shots shares it.
    std::shared_ptr<kesp::ui::common::AsyncTaskQueue> m_queue = std::make_shared<kesp::ui::common::AsyncTaskQueue>();
};

/// The ten-layer shot of `frames` frames in a project of its own.
std::shared_ptr<kesp::ledra::Project> TenLayerProject(int frames, std::shared_ptr<kesp::ledra::CompositionAsset>& shot)
{
    // The same settings go to the project and to the shot, which keeps size, rate and length equal
    // in both. The shot is handed back through the `shot` parameter, while the returned project
    // holds it among its assets too.
    kesp::ledra::AudioVideoSettings settings;
    settings.SetWidth(zdbench::kWidth);
    settings.SetHeight(zdbench::kHeight);
    settings.SetFrameRate(30.0);
    settings.SetFrameCount(frames);
    auto project = kesp::ledra::Project::Create(settings);
    shot = kesp::ledra::CompositionAsset::Create(L"Shot", settings);
    project->Assets().All().PushBack(shot);
    for (int i = 0; i < zdbench::kLayers; ++i) {
        auto asset = kesp::ledra::ImageAsset::Create(zdbench::TenPictures()[std::size_t(i)].toStdWString());
        project->Assets().All().PushBack(asset);
        // The layer names its picture by ID only, which is why the image asset is added to the
        // project's assets as well.
        auto layer = kesp::ledra::AssetLayer::Create(asset->ID(), L"Layer", 0, frames, true, false);
        layer->Properties()->SetStaticValue("position", kesp::ledra::PropertyValue(zdbench::LayerOffset(i)));
        // The scene's opacity is scaled by 100 for the property: 0.5 becomes 50.
        layer->Properties()->SetStaticValue("opacity", kesp::ledra::PropertyValue(zdbench::LayerOpacity(i) * 100.0f));
        layer->SetParentCompositionID(shot->ID());
        // Inserting at the front reverses the order: after ten rounds, picture 0 sits at index 9
        // and picture 9 at index 0.
        shot->Layers().Insert(0, layer);
    }
    return project;
}

/// The client given the snapshot directly, start message to "finished".
double DirectMs(const std::shared_ptr<ClientProcessManager>& client, const kesp::ledra::Project& project,
                const kesp::ledra::CompositionAsset& shot, const QString& folder)
{
    // Folder, snapshot and message are all prepared before the clock starts, so the direct time
    // leaves out the snapshot's cost. The editor path in `main` has it inside its timing.
    QDir().mkpath(folder);
    const QString snapshot = folder + "/project.cvxs";
    kesp::ledra::XmlDocument document;
    document.AppendXmlDeclaration();
    kesp::ledra::XmlNode root = document.AppendRootElementNode(QStringLiteral("ExportProject"));
    project.Serialize(document, root);
    document.WriteFile(snapshot, kesp::ledra::XmlDocument::ScratchFile);
    bool done = false;
    // Connected before the message is sent, so that the finishing state can't slip by unseen. The
    // lambda writes to the local `done`, hence the disconnect before returning: the client
    // outlives this call and goes on to send messages for the pre-render.
    const auto connection = QObject::connect(
        client.get(), &ClientProcessManager::MessageWasReceived, [&done](const kesp::ui::exporter::MsgPtr& msg) {
            // The type is tested first because the cast is unchecked. State 4 is the "finished"
            // one. The task ID isn't compared, so no other render may be running on this client
            // meanwhile.
            if (msg->Type() == kesp::ui::exporter::StateChangedMsg::TypeId
                && static_cast<const kesp::ui::exporter::StateChangedMsg&>(*msg).state == 4)
                done = true;
        });
    kesp::ui::exporter::StartMsg start;
    start.taskId = QUuid::createUuid();
    start.projectPath = snapshot;
    start.timelineId = QUuid(QString::fromStdString(shot.ID().ToStdString()));
    start.outputPath = folder;
    start.presetPath = QStringLiteral("PreRenderPreset");
    QElapsedTimer clock;
    clock.start();
    client->Send(start);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    QObject::disconnect(connection);
    return ms;
}

} // namespace

// Exits with 1 when the client doesn't start or a pre-render fails. Missing the goal only changes
// the printed text, and the exit code stays 0.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // Set before the client is started, so that a process launched from here inherits the
    // temporary folder as its runtime directory.
    qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8());
    kesp::ledra::AbstractMediaBackend::SetDefault(std::make_shared<tso::media::QvMediaBackend>());
    // Pre-renders are written below the temporary folder too, and go when `dir` is destroyed.
    kesp::ui::common::KespUserPref::SetValue("Options", "PreRenderDirectoryPath", dir.filePath("pre"));
    QDir().mkpath(dir.filePath("pre"));
    auto client = StartedClient();
    if (client->CurrentState() != ClientProcessManager::State_Ready) {
        std::fprintf(stderr, "the render client did not start\n");
        return 1;
    }
    auto document = std::make_shared<kesp::ui::common::KespDocument>();
    document->SetMediaHandler(kesp::ui::common::MediaHandler::Create());
    // Manager and document refer to each other: the manager is built with the document, then
    // registered in it.
    auto manager =
        std::make_shared<kesp::ui::prerender::PreRenderManager>(document, std::make_shared<Delegate>(client));
    document->SetPreRenderManager(manager);

    std::printf("%7s %12s %12s %8s %8s\n", "frames", "ours ms", "direct ms", "ratio", "growth");
    double previous = 0;
    for (const int frames : {3, 30, 300}) {
        std::shared_ptr<kesp::ledra::CompositionAsset> shot;
        auto project = TenLayerProject(frames, shot);
        document->SetProject(project);
        // The direct render runs to its end before the pre-render begins, so the two never compete
        // for the client. Each length has its own folder, such as `direct_30`.
        const double direct = DirectMs(client, *project, *shot, dir.filePath(QString("direct_%1").arg(frames)));
        QElapsedTimer clock;
        clock.start();
        manager->CreateTasks({shot});
        // The shot may have no record yet, so the null test must come first. A failed state ends
        // the wait as well and is told apart below.
        while (!kesp::ledra::PreRenderOf(*shot)
               || (kesp::ledra::PreRenderOf(*shot)->State() != kesp::ledra::AssetProxy::ProxyState_Ready
                   && kesp::ledra::PreRenderOf(*shot)->State() != kesp::ledra::AssetProxy::ProxyState_Failed))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        const double ours = double(clock.nsecsElapsed()) / 1e6;
        if (kesp::ledra::PreRenderOf(*shot)->State() != kesp::ledra::AssetProxy::ProxyState_Ready) {
            std::fprintf(stderr, "the pre-render failed at %d frames\n", frames);
            return 1;
        }
        // With 1200 ms against 1000 ms the ratio prints as 1.20x, which meets the goal at 300
        // frames. The first row has no predecessor and shows a growth of 0.0x.
        std::printf("%7d %12.0f %12.0f %7.2fx %7.1fx%s\n", frames, ours, direct, ours / direct,
                    previous > 0 ? ours / previous : 0.0,
                    frames == 300 ? (ours / direct <= 1.25 ? "  (goal met)" : "  (above goal)") : "");
        std::fflush(stdout);
        previous = ours;
        // Removed while its project is still the document's current one, before the next round
        // replaces it.
        manager->RemovePreRender(shot);
    }
    // Tasks are cancelled first, then the project is let go, and the media backend is cleared
    // last, after its users.
    manager->CancelAll();
    document->SetProject(nullptr);
    kesp::ledra::AbstractMediaBackend::SetDefault(nullptr);
    return 0;
}
