/*
 * Holds the document's services in one private struct and connects them to each other as start-up
 * supplies them. Many setters keep only the first service they are given and pass it to the
 * partners already present; where both setters of a pair do this, the two may come in either
 * order. SetProject is the central step: it ends the old project's background work, hands the new
 * project to the services and then restores saved proxies and pre-renders. The export queue is
 * given its project and plug-in manager only there, so both it and the plug-in manager belong
 * before that call.
 */
#include "common/application/KespDocument.h"

#include "common/CommandProcessor.h"
#include "common/KespSignals.h"
#include "common/ModelManager.h"
#include "common/application/AnalyticsReportQueue.h"
#include "common/graphics/KespRenderContext.h"
#include "common/settings/DazezovFavoritesManager.h"
#include "common/settings/EditionConstants.h"
#include "common/settings/KespUserPref.h"
#include "dialogs/EffectTreeMenu.h"
#include "engines/glarn/Glarn.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/glarn/GlarnSelect.h"
#include "engines/glarn/text/GlarnTextData.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/cache/CacheDBManager.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/text/FontCache.h"
#include "engines/pyxa/Pyxa.h"
#include "engines/tovel/Tovel.h"
#include "exporter/ExportPresetManager.h"
#include "exporter/ExportTaskManager.h"
#include "platform/TaskbarButton.h"
#include "prerender/PreRenderManager.h"
#include "prerender/ProxyMediaManager.h"
#include "projectio/MediaHandler.h"
#include "qvtl/gl/QvShaderProgramTable.h"
#include "render/GlarnJob.h"
#include "render/GlarnThread.h"
#include "render/ParticleSprites.h"
#include "render/RenderCache.h"
#include "render/RenderManager.h"
#include "viewer/FullScreenPreviewWidget.h"

#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QUndoStack>

namespace kesp::ui::common {

// The members are released in the reverse order of their declaration.
struct KespDocument::Private {
    KespUserPref preferences;
    common::CommandProcessor commandProcessor;
    // Not owned: the pointer turns null by itself when the window is destroyed, so MainWindow()
    // never returns a deleted widget.
    QPointer<QWidget> mainWindow;
    int productEdition = kZavoraEdition;
    // Starts with the object from CreateNull, which SetTaskbarButton also puts in place of a null
    // argument.
    std::shared_ptr<platform::TaskbarButton> taskbarButton = platform::TaskbarButton::CreateNull();
    std::shared_ptr<common::SignalSlotController> signalSlotController;
    std::shared_ptr<common::ShortcutsController> shortcutsController;
    std::shared_ptr<ledra::FontCache> fontCache;
    std::shared_ptr<KespRenderContext> renderContext;
    // Declared after the context so that its programs go before the context does.
    std::shared_ptr<qvtl::gl::QvShaderProgramTable> shaderPrograms;
    bool trackingInProgress = false;
    // Written by EventFilter when a QFileDialog is shown or hidden.
    bool fileDialogOpen = false;
    bool restartRequested = false;
    std::shared_ptr<ledra::Project> project;
    std::shared_ptr<ledra::AbstractPluginManager> pluginManager;
    std::shared_ptr<KespSignals> signalHub;
    std::shared_ptr<prerender::PreRenderManager> preRenderManager;
    std::shared_ptr<proxy::ProxyMediaManager> proxyMediaManager;
    std::shared_ptr<tovel::Tovel> tovel;
    std::shared_ptr<viewer::RenderManager> renderManager;
    std::shared_ptr<glarn::GlarnOpenGLInfo> openGLInfo;
    std::shared_ptr<glarn::GlarnTextData> textData;
    std::shared_ptr<AnalyticsReportQueue> analytics;
    std::shared_ptr<common::MediaHandler> mediaHandler;
    std::shared_ptr<effects::DazezovFavoritesManager> favorites;
    // The document does not keep the playback engine alive; PlaybackEngine() returns null once its
    // last owner lets go.
    std::weak_ptr<common::PlaybackEngine> playbackEngine;
    std::shared_ptr<glarn::GlarnSelect> select;
    std::unique_ptr<FullScreenPreviewWidget> fullScreenPreview;
    std::shared_ptr<exporter::ExportPresetManager> exportPresets;
    std::shared_ptr<exporter::ExportTaskManager> exportQueue;
    std::shared_ptr<common::ColorLabelManager> colorLabels;
    std::shared_ptr<common::ModelManager> modelManager;
    std::shared_ptr<pyxa::Pyxa> particleEngine;
    std::shared_ptr<ledra::CacheDBManager> timelineCache;
    std::shared_ptr<common::EffectTreeMenu> effectMenu;
    // Kept because the connected lambda captures the bare document pointer, so nothing but the
    // destructor ends the connection when the document goes.
    QMetaObject::Connection applicationState;
};

KespDocument::KespDocument()
    : d(std::make_unique<Private>())
{
    // Comes first because the favourites manager is built on it. This is the only place that
    // assigns the hub, so later code such as SetProject uses it without a null test.
    d->signalHub = std::make_shared<KespSignals>();
    d->favorites = std::make_shared<effects::DazezovFavoritesManager>(d->signalHub);
    QUndoStack* stack = d->commandProcessor.UndoStack();
    // QUndoStack accepts a new limit only while it is empty, hence the clear before setUndoLimit.
    stack->clear();
    stack->setUndoLimit(KespUserPref::MaxUndo());
    // Without a GUI application the stored connection stays empty, and disconnecting it in the
    // destructor does nothing.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        d->applicationState =
            QObject::connect(application, &QGuiApplication::applicationStateChanged,
                             [this](Qt::ApplicationState state) { OnApplicationStateChanged(state); });
}

KespDocument::~KespDocument()
{
    // Goes before any member is released; a state change arriving later would reach
    // OnApplicationStateChanged while the services are being torn down.
    QObject::disconnect(d->applicationState);
    // The menu and the models are released while d still points to the struct, so their
    // destructors can still use the document's getters.
    d->effectMenu.reset();
    // The models go before the services they observe.
    d->modelManager.reset();
    // reset() sets d to null before it destroys the struct, so from here on no member's destructor
    // may call back into the document.
    d.reset();
}

// The getters are const, yet they hand out modifiable objects, since constness does not pass
// through d. Those that return a shared pointer by reference refer to the member itself: it is
// empty until the service is set, and a caller that must keep the service alive has to copy the
// pointer.
KespUserPref& KespDocument::UserPref() const { return d->preferences; }
CommandProcessor& KespDocument::CommandProcessor() const { return d->commandProcessor; }
const std::shared_ptr<SignalSlotController>& KespDocument::SignalSlotController() const
{
    return d->signalSlotController;
}
const std::shared_ptr<ShortcutsController>& KespDocument::ShortcutsController() const { return d->shortcutsController; }
const std::shared_ptr<ledra::FontCache>& KespDocument::FontCache() const { return d->fontCache; }
const std::shared_ptr<KespRenderContext>& KespDocument::RenderContext() const { return d->renderContext; }
const std::shared_ptr<ledra::Project>& KespDocument::Project() const { return d->project; }
const std::shared_ptr<ledra::AbstractPluginManager>& KespDocument::PluginManager() const { return d->pluginManager; }
const std::shared_ptr<KespSignals>& KespDocument::Signals() const { return d->signalHub; }
const std::shared_ptr<prerender::PreRenderManager>& KespDocument::PreRenderManager() const
{
    return d->preRenderManager;
}
const std::shared_ptr<proxy::ProxyMediaManager>& KespDocument::ProxyMediaManager() const
{
    return d->proxyMediaManager;
}
const std::shared_ptr<MediaHandler>& KespDocument::MediaHandler() const { return d->mediaHandler; }

const std::shared_ptr<tovel::Tovel>& KespDocument::Tovel() const { return d->tovel; }

const std::shared_ptr<viewer::RenderManager>& KespDocument::RenderManager() const { return d->renderManager; }

const std::shared_ptr<pyxa::Pyxa>& KespDocument::ParticleEngine() const { return d->particleEngine; }

const std::shared_ptr<ledra::CacheDBManager>& KespDocument::TimelineCache() const { return d->timelineCache; }

const std::shared_ptr<common::EffectTreeMenu>& KespDocument::EffectTreeMenu() const { return d->effectMenu; }

void KespDocument::SetParticleEngine(const std::shared_ptr<pyxa::Pyxa>& engine)
{
    // The first engine stays. A null argument leaves the slot open, so a real engine can still
    // follow.
    if (d->particleEngine)
        return;
    d->particleEngine = engine;
    ShowParticlesInRenders();
}

void KespDocument::ShowParticlesInRenders()
{
    // Both SetParticleEngine and SetRenderManager call this, so it does nothing on the first call
    // and the one that completes the pair installs the sprite source.
    if (!d->particleEngine || !d->renderManager || !d->renderManager->Thread())
        return;
    const auto& thread = d->renderManager->Thread();
    auto source = viewer::ParticleSpriteSource(d->particleEngine);
    // Before the thread runs its engine is set here, as the offline-media picture is; after, on the thread.
    if (thread->IsRunning())
        thread->AddJob(std::make_shared<viewer::SetEffect3DSpriteSourceJob>(std::move(source)));
    else if (thread->Engine())
        thread->Engine()->SetEffect3DSpriteSource(std::move(source));
}

void KespDocument::SetTimelineCache(const std::shared_ptr<ledra::CacheDBManager>& cache)
{
    // Later caches are ignored. A render manager that is set after this one picks the cache up in
    // SetRenderManager.
    if (d->timelineCache || !cache)
        return;
    d->timelineCache = cache;
    if (d->renderManager)
        d->renderManager->SetCacheDatabase(cache);
}

void KespDocument::CreateEffectTreeMenu()
{
    // Needs the plug-in manager, so a call before SetPluginManager leaves any existing menu as it
    // is. Each later call builds a fresh menu.
    if (!d->signalHub || !d->pluginManager)
        return;
    // The new menu replaces the old one before it is built, and the plug-in list's change is
    // told only after that.
    d->effectMenu = std::make_shared<common::EffectTreeMenu>();
    // Analytics and shortcuts are passed as they are now, possibly null, and their setters do not
    // update the menu afterwards; set them first.
    d->effectMenu->Rebuild(d->analytics, d->pluginManager, d->signalHub, d->shortcutsController, d->favorites);
}

const std::shared_ptr<glarn::GlarnOpenGLInfo>& KespDocument::OpenGLInfo() const { return d->openGLInfo; }

const std::shared_ptr<glarn::GlarnTextData>& KespDocument::TextData() const { return d->textData; }
const std::shared_ptr<effects::DazezovFavoritesManager>& KespDocument::DazezovFavoritesManager() const
{
    return d->favorites;
}
std::shared_ptr<common::PlaybackEngine> KespDocument::PlaybackEngine() const { return d->playbackEngine.lock(); }

glarn::GlarnSelect& KespDocument::Select()
{
    // Created on first use and pointed at the current project and text data on every call, which
    // is why SetProject does not touch it. After a project change, call Select() again rather than
    // keep using an old reference, which still has the former project until then.
    if (!d->select)
        d->select = glarn::GlarnSelect::Create(d->project);
    else
        d->select->SetProject(d->project);
    d->select->SetTextData(d->textData);
    return *d->select;
}
FullScreenPreviewWidget* KespDocument::FullScreenPreview() const { return d->fullScreenPreview.get(); }
const std::shared_ptr<exporter::ExportPresetManager>& KespDocument::ExportPresetManager() const
{
    return d->exportPresets;
}
const std::shared_ptr<exporter::ExportTaskManager>& KespDocument::ExportTaskManager() const { return d->exportQueue; }
const std::shared_ptr<ColorLabelManager>& KespDocument::ColorLabelManager() const { return d->colorLabels; }
const std::shared_ptr<ModelManager>& KespDocument::ModelManager() const { return d->modelManager; }
QWidget* KespDocument::MainWindow() const { return d->mainWindow.data(); }

bool KespDocument::TrackingInProgress() const { return d->trackingInProgress; }
void KespDocument::SetTrackingInProgress(bool inProgress) { d->trackingInProgress = inProgress; }
bool KespDocument::FileDialogOpen() const { return d->fileDialogOpen; }
void KespDocument::SetFileDialogOpen(bool open) { d->fileDialogOpen = open; }
bool KespDocument::RestartRequested() const { return d->restartRequested; }
void KespDocument::SetRestartRequested(bool requested) { d->restartRequested = requested; }

void KespDocument::SetMainWindow(QWidget* window)
{
    // The export queue is updated here if it exists; otherwise SetExportTaskManager reads the
    // stored window when it arrives.
    d->mainWindow = window;
    if (d->exportQueue)
        d->exportQueue->SetAttentionWindow(window);
}

int KespDocument::ProductEdition() const { return d->productEdition; }
void KespDocument::SetProductEdition(int edition) { d->productEdition = edition; }

const std::shared_ptr<platform::TaskbarButton>& KespDocument::TaskbarButton() const { return d->taskbarButton; }

void KespDocument::SetTaskbarButton(const std::shared_ptr<platform::TaskbarButton>& button)
{
    d->taskbarButton = button ? button : platform::TaskbarButton::CreateNull();
    if (d->exportQueue)
        d->exportQueue->SetTaskbarButton(d->taskbarButton);
}

void KespDocument::SetSignalSlotController(const std::shared_ptr<common::SignalSlotController>& controller)
{
    // Only an empty slot is filled: a second controller is dropped without notice, so objects
    // already connected to the first one keep working with the one the document returns.
    if (!d->signalSlotController)
        d->signalSlotController = controller;
}

void KespDocument::SetShortcutsController(const std::shared_ptr<common::ShortcutsController>& controller)
{
    if (!d->shortcutsController)
        d->shortcutsController = controller;
}

void KespDocument::CreateShaderProgramTable()
{
    if (!d->shaderPrograms)
        d->shaderPrograms = std::make_shared<qvtl::gl::QvShaderProgramTable>(false);
}

const std::shared_ptr<qvtl::gl::QvShaderProgramTable>& KespDocument::ShaderProgramTable() const
{
    return d->shaderPrograms;
}

void KespDocument::SetRenderContext(const std::shared_ptr<KespRenderContext>& context)
{
    if (!d->renderContext)
        d->renderContext = context;
}

void KespDocument::SetPluginManager(const std::shared_ptr<ledra::AbstractPluginManager>& manager)
{
    // The first non-null manager stays for the document's lifetime, and null is ignored.
    if (d->pluginManager || !manager)
        return;
    d->pluginManager = manager;
    // Covers a manager that arrives after the project. One that arrives before gets the project
    // from SetProject.
    if (d->project)
        manager->SetProject(d->project);
    if (d->renderManager)
        d->renderManager->SetPluginManager(manager);
}

namespace {

void ConnectAnalytics(const std::shared_ptr<MediaHandler>& handler, const std::shared_ptr<AnalyticsReportQueue>& queue)
{
    // Called from the setters of both partners; while one is still missing it returns, and the
    // later setter makes the connection.
    if (!handler || !queue)
        return;
    // A bare pointer is enough because the queue is also the connection's context object: Qt drops
    // the connection when the queue is destroyed. Capturing the shared pointer would instead keep
    // the queue alive as long as the handler.
    AnalyticsReportQueue* target = queue.get();
    QObject::connect(handler.get(), &MediaHandler::Loaded, target,
                     [target](const ledra::MediaAssetPtr& asset) { target->ReportAssetImported(asset); });
}

} // namespace

const std::shared_ptr<AnalyticsReportQueue>& KespDocument::AnalyticsReporter() const { return d->analytics; }

void KespDocument::SetAnalyticsReporter(const std::shared_ptr<AnalyticsReportQueue>& queue)
{
    // Unlike most services here, the queue can be replaced. Null is accepted too and stops the
    // reporting: the old queue is disconnected and ConnectAnalytics then returns at once.
    if (queue == d->analytics)
        return;
    // A replaced queue may live on with other holders; it no longer hears of loaded media.
    if (d->analytics && d->mediaHandler)
        QObject::disconnect(d->mediaHandler.get(), nullptr, d->analytics.get(), nullptr);
    d->analytics = queue;
    ConnectAnalytics(d->mediaHandler, queue);
}

void KespDocument::SetMediaHandler(const std::shared_ptr<common::MediaHandler>& handler)
{
    // A second handler is ignored, so there is never an old one whose connections would have to be
    // undone.
    if (d->mediaHandler || !handler)
        return;
    d->mediaHandler = handler;
    // The playback library, render manager, signals and analytics are handed over before the
    // project, because the audio work below starts as soon as the project is known and should find
    // them in place.
    if (d->tovel)
        handler->SetPlaybackLibrary(d->tovel);
    if (d->renderManager)
        handler->SetRenderManager(d->renderManager);
    handler->SetSignals(d->signalHub);
    ConnectAnalytics(handler, d->analytics);
    // The same three steps as in SetProject, for a handler that arrives when a project is already
    // open.
    if (d->project) {
        handler->SetProject(d->project);
        handler->ConformAllAudio(d->project);
        handler->EnsureAllWaveformPreviews(d->project);
    }
}

void KespDocument::SetTovel(const std::shared_ptr<tovel::Tovel>& tovel)
{
    // The handler gets the library here or in SetMediaHandler, whichever call comes second.
    if (d->tovel || !tovel)
        return;
    d->tovel = tovel;
    if (d->mediaHandler)
        d->mediaHandler->SetPlaybackLibrary(tovel);
}

void KespDocument::SetRenderManager(const std::shared_ptr<viewer::RenderManager>& manager)
{
    if (d->renderManager || !manager)
        return;
    // Stored before the hand-overs below because ShowParticlesInRenders reads the member, not the
    // argument.
    d->renderManager = manager;
    if (d->mediaHandler)
        d->mediaHandler->SetRenderManager(manager);
    // A manager may have no thread; the thread's settings are then skipped and the rest of the
    // set-up still runs.
    const auto& thread = manager->Thread();
    if (thread) {
        // The undo stack outlives the manager (the command processor is an earlier member).
        QUndoStack* stack = d->commandProcessor.UndoStack();
        thread->SetProjectModifiedTest([stack] { return !stack->isClean(); });
        // No picture of the program's own yet: the engine draws its built-in one for offline media.
        thread->SetOfflineMediaImage(QImage());
    }
    ShowParticlesInRenders();
    if (d->pluginManager)
        manager->SetPluginManager(d->pluginManager);
    if (d->timelineCache)
        manager->SetCacheDatabase(d->timelineCache);
    // Follows the plug-in manager and the cache, so that the manager has both when it receives the
    // project.
    if (d->project)
        manager->SetProject(d->project);
    manager->SetSignals(d->signalHub);
    manager->Cache().SetAutoCacheEnabled(KespUserPref::AutoCacheRenderEnabled());
    // The preference is in seconds and the thread takes milliseconds: 5 becomes 5000. The delay is
    // set only when there is a usable cache.
    if (thread && manager->Cache().IsAvailable())
        thread->SetAutoCacheDelay(KespUserPref::AutoCacheRenderDelaySeconds() * 1000);
}

void KespDocument::SetExportTaskManager(const std::shared_ptr<exporter::ExportTaskManager>& taskManager)
{
    if (d->exportQueue || !taskManager)
        return;
    // The preset manager exists only together with the queue, so ExportPresetManager() returns
    // null until this point.
    d->exportPresets = std::make_shared<exporter::ExportPresetManager>();
    // The presets are loaded before the queue restores tasks that name them.
    d->exportPresets->Reload();
    d->exportQueue = taskManager;
    // The queue takes the button and window stored so far; SetTaskbarButton and SetMainWindow
    // forward later changes.
    taskManager->SetPresetManager(d->exportPresets);
    taskManager->SetTaskbarButton(d->taskbarButton);
    taskManager->SetAttentionWindow(d->mainWindow.data());
    // A renamed preset's tasks take its new name.
    QObject::connect(d->exportPresets.get(), &exporter::ExportPresetManager::PresetWasEdited, taskManager.get(),
                     &exporter::ExportTaskManager::OnPresetEdited);
}

void KespDocument::SetModelManager(const std::shared_ptr<common::ModelManager>& manager)
{
    if (d->modelManager || !manager)
        return;
    d->modelManager = manager;
    // With no project yet the models are left alone, and SetProject rebuilds them when one
    // arrives.
    if (d->project)
        manager->Rebuild();
}

void KespDocument::SetPreRenderManager(const std::shared_ptr<prerender::PreRenderManager>& manager)
{
    // Replaces any earlier manager and accepts null. Nothing is restored here: RestorePreRenders
    // runs only in SetProject, so the manager has to be set before the project whose pre-renders
    // it should bring back. The proxy manager follows the same rule.
    d->preRenderManager = manager;
}

void KespDocument::SetProxyMediaManager(const std::shared_ptr<proxy::ProxyMediaManager>& manager)
{
    d->proxyMediaManager = manager;
}

void KespDocument::SetColorLabelManager(const std::shared_ptr<common::ColorLabelManager>& manager)
{
    d->colorLabels = manager;
}

void KespDocument::SetFullScreenPreview(FullScreenPreviewWidget* widget)
{
    // The document owns the widget. Resetting a unique_ptr to the pointer it already holds would
    // delete the widget and leave the pointer dangling, so the same widget is turned away. Null
    // deletes the current one.
    if (d->fullScreenPreview.get() == widget)
        return;
    d->fullScreenPreview.reset(widget);
}

void KespDocument::SetPlaybackEngine(const std::shared_ptr<common::PlaybackEngine>& engine)
{
    d->playbackEngine = engine;
}

void KespDocument::CreateFontCache()
{
    if (!d->fontCache)
        d->fontCache = ledra::FontCache::Create();
}

void KespDocument::InitializeGraphics()
{
    // Must come first, since the text data below is built on the font cache.
    CreateFontCache();
    // When initialization fails the member stays null, so the next call of this method tries
    // again. The text data is created either way.
    if (!d->openGLInfo && glarn::GlarnOpenGLInfo::InitializeOpenGLInfo(0))
        d->openGLInfo = std::make_shared<glarn::GlarnOpenGLInfo>();
    if (!d->textData)
        d->textData = std::make_shared<glarn::GlarnTextData>(d->fontCache);
}

void KespDocument::SetProject(const std::shared_ptr<ledra::Project>& project)
{
    // Sent before anything changes, so directly connected listeners still find the old project
    // through Project().
    emit d->signalHub->WillSetNewProject();
    if (d->project) {
        // Runs while the old project is still the current one. Jobs are cancelled before the
        // unsaved results are removed, so that none is still producing files that are being
        // cleared away.
        if (d->preRenderManager) {
            d->preRenderManager->CancelAll();
            d->preRenderManager->RemoveUnsavedPreRenders();
        }
        if (d->proxyMediaManager) {
            d->proxyMediaManager->CancelAll();
            d->proxyMediaManager->RemoveUnsavedProxies();
        }
    }
    // Set before the services are told, so that one that asks the document for its project, as a
    // model rebuild may, finds the new one. A null project is passed on as well and closes the
    // current one; only the audio work and the restoring are skipped for it.
    d->project = project;
    // The document's commands keep the asset instance lists naming every user.
    if (project)
        project->SetUsersListed(true);
    if (d->renderManager)
        d->renderManager->SetProject(project);
    if (d->modelManager)
        d->modelManager->Rebuild();
    if (d->pluginManager)
        d->pluginManager->SetProject(project);
    if (d->mediaHandler) {
        d->mediaHandler->SetProject(project);
        if (project) {
            d->mediaHandler->ConformAllAudio(project);
            d->mediaHandler->EnsureAllWaveformPreviews(project);
        }
    }
    if (d->exportQueue) {
        d->exportQueue->SetProject(project);
        // The only place where the queue gets the plug-in manager, and it may be null if none has
        // been set by now.
        d->exportQueue->SetPluginManager(d->pluginManager);
    }
    // Restoring comes last, when the services above already hold the new project.
    if (project && d->proxyMediaManager)
        d->proxyMediaManager->RestoreProxies();
    if (project && d->preRenderManager)
        d->preRenderManager->RestorePreRenders();
}

void KespDocument::OnApplicationStateChanged(Qt::ApplicationState state)
{
    if (!d->mediaHandler)
        return;
    // The other states, hidden and suspended, are ignored.
    if (state == Qt::ApplicationActive)
        d->mediaHandler->OnApplicationActive(*this);
    else if (state == Qt::ApplicationInactive)
        d->mediaHandler->OnApplicationInactive(*this);
}

} // namespace kesp::ui::common
