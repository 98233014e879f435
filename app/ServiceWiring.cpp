/*
 * Connects the services of a document with one another as they are set. Each hook receives the
 * document's shared State, in which the new service already stands or is stored by the hook, and
 * passes it to the services that are present. Several links are made from both ends, for example
 * the playback library in TovelSet and in MediaHandlerSet, so either side may arrive first. A
 * project change is spread over ProjectWillChange, ProjectStored and ProjectSet.
 */
#include "app/ServiceWiring.h"

#include "common/application/AnalyticsReportQueue.h"
#include "dialogs/EffectTreeMenu.h"
#include "engines/glarn/Glarn.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/cache/CacheDBManager.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/ledra/project/Project.h"
#include "engines/pyxa/Pyxa.h"
#include "engines/tovel/Tovel.h"
#include "exporter/ExportPresetManager.h"
#include "exporter/ExportTaskManager.h"
#include "platform/TaskbarButton.h"
#include "prerender/PreRenderManager.h"
#include "prerender/ProxyMediaManager.h"
#include "projectio/MediaHandler.h"
#include "render/GlarnJob.h"
#include "render/GlarnThread.h"
#include "render/ParticleSprites.h"
#include "render/RenderCache.h"
#include "render/RenderManager.h"
#include "viewer/FullScreenPreviewWidget.h"

#include <QImage>
#include <QUndoStack>

namespace kesp::ui {

using common::AnalyticsReportQueue;
using common::KespUserPref;
using common::MediaHandler;

namespace {

void ConnectAnalytics(const std::shared_ptr<MediaHandler>& handler, const std::shared_ptr<AnalyticsReportQueue>& queue)
{
    if (!handler || !queue)
        return;
    // The queue is also the context of the connection, which therefore ends when the queue is
    // destroyed. That makes the raw pointer valid in the lambda, where a shared one would keep the
    // queue alive.
    AnalyticsReportQueue* target = queue.get();
    QObject::connect(handler.get(), &MediaHandler::Loaded, target,
                     [target](const ledra::MediaAssetPtr& asset) { target->ReportAssetImported(asset); });
}

// Every document of the program is wired by the editor's own wiring.
const bool installed = [] {
    // Runs during static initialization, before main, so the ServiceWiring constructor must not
    // rely on static objects of other source files.
    common::KespDocument::InstallWiring(std::make_unique<ServiceWiring>());
    return true;
}();

} // namespace

void ServiceWiring::ShowParticlesInRenders(State& d)
{
    // Does nothing until the engine, the manager and its thread all exist; RenderManagerSet calls
    // this again when a manager arrives.
    if (!d.particleEngine || !d.renderManager || !d.renderManager->Thread())
        return;
    const auto& thread = d.renderManager->Thread();
    auto source = viewer::ParticleSpriteSource(d.particleEngine);
    // Before the thread runs its engine is set here, as the offline-media picture is; after, on the thread.
    if (thread->IsRunning())
        thread->AddJob(std::make_shared<viewer::SetEffect3DSpriteSourceJob>(std::move(source)));
    else if (thread->Engine())
        thread->Engine()->SetEffect3DSpriteSource(std::move(source));
}

void ServiceWiring::TimelineCacheSet(State& d)
{
    // Without a manager nothing is lost: the database stays in the state, and RenderManagerSet
    // hands it over.
    if (d.renderManager)
        d.renderManager->SetCacheDatabase(d.timelineCache);
}

void ServiceWiring::MakeEffectTreeMenu(State& d)
{
    // The new menu replaces the old one before it is built, and the plug-in list's change is
    // told only after that.
    d.effectMenu = std::make_shared<common::EffectTreeMenu>();
    // Rebuild gets the services as they stand in the state now, so those the menu needs have to be
    // set before this call.
    d.effectMenu->Rebuild(d.analytics, d.pluginManager, d.signalHub, d.shortcutsController, d.favorites);
}

void ServiceWiring::MainWindowSet(State& d)
{
    // If the queue does not exist yet, ExportTaskManagerSet passes the window on later.
    if (d.exportQueue)
        d.exportQueue->SetAttentionWindow(d.mainWindow.data());
}

void ServiceWiring::TaskbarButtonSet(State& d)
{
    if (d.exportQueue)
        d.exportQueue->SetTaskbarButton(d.taskbarButton);
}

void ServiceWiring::PluginManagerSet(State& d)
{
    if (d.renderManager)
        d.renderManager->SetPluginManager(d.pluginManager);
}

void ServiceWiring::ReplaceAnalyticsReporter(State& d, const std::shared_ptr<AnalyticsReportQueue>& queue)
{
    // A replaced queue may live on with other holders; it no longer hears of loaded media.
    if (d.analytics && d.mediaHandler)
        QObject::disconnect(d.mediaHandler.get(), nullptr, d.analytics.get(), nullptr);
    // A null queue is allowed: reporting then stops, because ConnectAnalytics returns early.
    d.analytics = queue;
    ConnectAnalytics(d.mediaHandler, queue);
}

void ServiceWiring::MediaHandlerSet(State& d)
{
    // The handler is used without a test, so this hook may only be called with one set.
    const auto& handler = d.mediaHandler;
    // The library and the render manager go in before the project, so the handler already has them
    // when the audio and waveform calls below run.
    if (d.tovel)
        handler->SetPlaybackLibrary(d.tovel);
    if (d.renderManager)
        handler->SetRenderManager(d.renderManager);
    handler->SetSignals(d.signalHub);
    ConnectAnalytics(handler, d.analytics);
    if (d.project) {
        handler->SetProject(d.project);
        handler->ConformAllAudio(d.project);
        handler->EnsureAllWaveformPreviews(d.project);
    }
}

void ServiceWiring::TovelSet(State& d)
{
    if (d.mediaHandler)
        d.mediaHandler->SetPlaybackLibrary(d.tovel);
}

void ServiceWiring::RenderManagerSet(State& d)
{
    // The manager is used without a test and must be set; its thread may be missing.
    const auto& manager = d.renderManager;
    if (d.mediaHandler)
        d.mediaHandler->SetRenderManager(manager);
    const auto& thread = manager->Thread();
    if (thread) {
        // The undo stack outlives the manager (the command processor is an earlier member).
        QUndoStack* stack = d.commandProcessor.UndoStack();
        // The test asks the stack at each call, so it follows later edits, undos and saves instead
        // of freezing the state of this moment.
        thread->SetProjectModifiedTest([stack] { return !stack->isClean(); });
        // No picture of the program's own yet: the engine draws its built-in one for offline media.
        thread->SetOfflineMediaImage(QImage());
    }
    ShowParticlesInRenders(d);
    if (d.pluginManager)
        manager->SetPluginManager(d.pluginManager);
    if (d.timelineCache)
        manager->SetCacheDatabase(d.timelineCache);
    if (d.project)
        manager->SetProject(d.project);
    manager->SetSignals(d.signalHub);
    // Follows the handing over of the cache database, so the cache is set up on the database the
    // document already has.
    manager->Cache().SetAutoCacheEnabled(KespUserPref::AutoCacheRenderEnabled());
    // The preference is in seconds and the thread is given a thousand times that: 5 becomes 5000.
    if (thread && manager->Cache().IsAvailable())
        thread->SetAutoCacheDelay(KespUserPref::AutoCacheRenderDelaySeconds() * 1000);
}

void ServiceWiring::ExportTaskManagerSet(State& d, const std::shared_ptr<exporter::ExportTaskManager>& taskManager)
{
    d.exportPresets = std::make_shared<exporter::ExportPresetManager>();
    // The presets are loaded before the queue restores tasks that name them.
    d.exportPresets->Reload();
    d.exportQueue = taskManager;
    taskManager->SetPresetManager(d.exportPresets);
    // The button and the window may still be unset here; TaskbarButtonSet and MainWindowSet pass
    // them on when they come.
    taskManager->SetTaskbarButton(d.taskbarButton);
    taskManager->SetAttentionWindow(d.mainWindow.data());
    // A renamed preset's tasks take its new name.
    QObject::connect(d.exportPresets.get(), &exporter::ExportPresetManager::PresetWasEdited, taskManager.get(),
                     &exporter::ExportTaskManager::OnPresetEdited);
}

void ServiceWiring::ReplaceFullScreenPreview(State& d, common::FullScreenPreviewWidget* widget)
{
    // The state takes ownership and the deleter destroys the widget on release, so the widget must
    // have no other owner that deletes it.
    d.fullScreenPreview = {widget, [](common::FullScreenPreviewWidget* shown) { delete shown; }};
}

void ServiceWiring::ProjectWillChange(State& d)
{
    if (!d.project)
        return;
    // Jobs are cancelled before the unsaved results are removed, so that none is still being made
    // for an entry that goes away. The proxies below follow the same order.
    if (d.preRenderManager) {
        d.preRenderManager->CancelAll();
        d.preRenderManager->RemoveUnsavedPreRenders();
    }
    if (d.proxyMediaManager) {
        d.proxyMediaManager->CancelAll();
        d.proxyMediaManager->RemoveUnsavedProxies();
    }
}

void ServiceWiring::ProjectStored(State& d)
{
    // A null project is passed on too, so the manager does not keep the old one.
    if (d.renderManager)
        d.renderManager->SetProject(d.project);
}

void ServiceWiring::ProjectSet(State& d)
{
    const auto& project = d.project;
    // A null project still reaches the handler and the export queue, which lets them drop the old
    // one; only the audio, waveform and restore steps need a real project.
    if (d.mediaHandler) {
        d.mediaHandler->SetProject(project);
        if (project) {
            d.mediaHandler->ConformAllAudio(project);
            d.mediaHandler->EnsureAllWaveformPreviews(project);
        }
    }
    if (d.exportQueue) {
        d.exportQueue->SetProject(project);
        // PluginManagerSet tells only the render manager, so the export queue gets the plug-in
        // manager here, together with the project.
        d.exportQueue->SetPluginManager(d.pluginManager);
    }
    if (project && d.proxyMediaManager)
        d.proxyMediaManager->RestoreProxies();
    if (project && d.preRenderManager)
        d.preRenderManager->RestorePreRenders();
}

void ServiceWiring::ApplicationStateChanged(common::KespDocument& document, State& d, Qt::ApplicationState state)
{
    if (!d.mediaHandler)
        return;
    // Only the active and inactive states are passed on; hidden and suspended are ignored.
    if (state == Qt::ApplicationActive)
        d.mediaHandler->OnApplicationActive(document);
    else if (state == Qt::ApplicationInactive)
        d.mediaHandler->OnApplicationInactive(document);
}

} // namespace kesp::ui
