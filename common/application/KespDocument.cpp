/*
 * Holds the editor's services for one document and passes each newly set service to a process-wide
 * `DocumentWiring`, which connects it to the others. Many setters keep the first service they get,
 * while others replace it. Where a setter stores the service itself, it does so before calling the
 * wiring, so the hook finds it in the private data. `SetProject` moves everything to another
 * project in a fixed order, and services set after a project catch up in their own setters.
 */
#include "common/application/KespDocument.h"

#include "common/KespSignals.h"
#include "common/ModelManager.h"
#include "common/application/KespDocumentState.h"
#include "common/settings/DazezovFavoritesManager.h"
#include "engines/glarn/Glarn.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/glarn/GlarnSelect.h"
#include "engines/glarn/text/GlarnTextData.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/text/FontCache.h"
#include "platform/TaskbarButton.h"
#include "qvtl/gl/QvShaderProgramTable.h"

#include <QGuiApplication>
#include <QUndoStack>

namespace kesp::ui::common {

namespace {

// Starts out with a plain `DocumentWiring`, so a document can be made before `InstallWiring` is
// called. Returning the owning pointer by reference lets that method swap the object.
std::unique_ptr<DocumentWiring>& InstalledWiring()
{
    static std::unique_ptr<DocumentWiring> wiring = std::make_unique<DocumentWiring>();
    return wiring;
}

// Looked up for each call, so a replacement also reaches documents that already exist. The
// reference must not be kept, because `InstallWiring` deletes the previous object.
DocumentWiring& Wiring() { return *InstalledWiring(); }

} // namespace

void KespDocument::InstallWiring(std::unique_ptr<DocumentWiring> wiring)
{
    // A null argument puts a plain wiring back, so `Wiring()` still has an object to return.
    InstalledWiring() = wiring ? std::move(wiring) : std::make_unique<DocumentWiring>();
}

KespDocument::KespDocument()
    : d(std::make_unique<Private>())
{
    d->taskbarButton = platform::TaskbarButton::CreateNull();
    // The hub comes before the favourites manager, which takes it in its constructor.
    d->signalHub = std::make_shared<KespSignals>();
    d->favorites = std::make_shared<effects::DazezovFavoritesManager>(d->signalHub);
    QUndoStack* stack = d->commandProcessor.UndoStack();
    // Qt accepts a new undo limit just while the stack is empty, so the stack is cleared first.
    stack->clear();
    stack->setUndoLimit(KespUserPref::MaxUndo());
    // Without a GUI application the cast gives null, no connection is made, and the disconnect in
    // the destructor has nothing to do. The lambda holds a bare `this` with no receiver object to
    // end the connection, so the handle is kept.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        d->applicationState =
            QObject::connect(application, &QGuiApplication::applicationStateChanged,
                             [this](Qt::ApplicationState state) { OnApplicationStateChanged(state); });
}

KespDocument::~KespDocument()
{
    // Comes first, so that a state change during the teardown cannot call into a half-released
    // document.
    QObject::disconnect(d->applicationState);
    // The effect menu goes while the signal hub and the plug-in manager it was built from are
    // still held.
    d->effectMenu.reset();
    // The models go before the services they observe.
    d->modelManager.reset();
    d.reset();
}

// The accessors below that return a shared pointer by reference expose the document's own member:
// it changes when the service is replaced and ends with the document. Copy the pointer to keep a
// service alive.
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
    // Tests the held engine, not the argument: a null engine given while none is held still
    // reaches the wiring, and a real one can be set afterwards.
    if (d->particleEngine)
        return;
    d->particleEngine = engine;
    Wiring().ShowParticlesInRenders(*d);
}

void KespDocument::SetTimelineCache(const std::shared_ptr<ledra::CacheDBManager>& cache)
{
    // A null cache is ignored, so it neither uses up the single chance to set one nor calls the
    // wiring.
    if (d->timelineCache || !cache)
        return;
    d->timelineCache = cache;
    Wiring().TimelineCacheSet(*d);
}

void KespDocument::CreateEffectTreeMenu()
{
    if (!d->signalHub || !d->pluginManager)
        return;
    Wiring().MakeEffectTreeMenu(*d);
}

const std::shared_ptr<glarn::GlarnOpenGLInfo>& KespDocument::OpenGLInfo() const { return d->openGLInfo; }

const std::shared_ptr<glarn::GlarnTextData>& KespDocument::TextData() const { return d->textData; }
const std::shared_ptr<effects::DazezovFavoritesManager>& KespDocument::DazezovFavoritesManager() const
{
    return d->favorites;
}
// The caller gets a strong pointer that keeps the engine alive while it is held, so it should be
// tested for null and let go soon.
std::shared_ptr<common::PlaybackEngine> KespDocument::PlaybackEngine() const { return d->playbackEngine.lock(); }

glarn::GlarnSelect& KespDocument::Select()
{
    // The picker is brought up to date on each call: a project set since the last call reaches it
    // here. Callers should therefore come through this method again instead of keeping the
    // reference across a project change.
    if (!d->select)
        d->select = glarn::GlarnSelect::Create(d->project);
    else
        d->select->SetProject(d->project);
    // Handed over each time because `InitializeGraphics` may have made the text data after the
    // picker was created.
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
    d->mainWindow = window;
    Wiring().MainWindowSet(*d);
}

int KespDocument::ProductEdition() const { return d->productEdition; }
void KespDocument::SetProductEdition(int edition) { d->productEdition = edition; }

const std::shared_ptr<platform::TaskbarButton>& KespDocument::TaskbarButton() const { return d->taskbarButton; }

void KespDocument::SetTaskbarButton(const std::shared_ptr<platform::TaskbarButton>& button)
{
    // The null button stands in for a null pointer, so the wiring and the callers of
    // `TaskbarButton` have an object to use.
    d->taskbarButton = button ? button : platform::TaskbarButton::CreateNull();
    Wiring().TaskbarButtonSet(*d);
}

void KespDocument::SetSignalSlotController(const std::shared_ptr<common::SignalSlotController>& controller)
{
    // Passing null while the slot is empty leaves it empty, so a later call can still fill it.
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
    // The assignment follows construction, so a constructor that throws leaves the member empty
    // and the next call tries again.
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
    if (d->pluginManager || !manager)
        return;
    d->pluginManager = manager;
    // Catches up with a project set earlier; later ones arrive through `SetProject`. Either order
    // of the two setters therefore works, and the wiring below sees a manager that already has its
    // project.
    if (d->project)
        manager->SetProject(d->project);
    Wiring().PluginManagerSet(*d);
}

const std::shared_ptr<AnalyticsReportQueue>& KespDocument::AnalyticsReporter() const { return d->analytics; }

void KespDocument::SetAnalyticsReporter(const std::shared_ptr<AnalyticsReportQueue>& queue)
{
    // Setting the same queue again must do nothing, or the loaded media would be reported to it as
    // imported a second time.
    if (queue == d->analytics)
        return;
    // The new queue is passed on without being stored here, so the wiring can still reach the old
    // one in the private data.
    Wiring().ReplaceAnalyticsReporter(*d, queue);
}

void KespDocument::SetMediaHandler(const std::shared_ptr<common::MediaHandler>& handler)
{
    if (d->mediaHandler || !handler)
        return;
    d->mediaHandler = handler;
    Wiring().MediaHandlerSet(*d);
}

void KespDocument::SetTovel(const std::shared_ptr<tovel::Tovel>& tovel)
{
    if (d->tovel || !tovel)
        return;
    d->tovel = tovel;
    Wiring().TovelSet(*d);
}

void KespDocument::SetRenderManager(const std::shared_ptr<viewer::RenderManager>& manager)
{
    if (d->renderManager || !manager)
        return;
    d->renderManager = manager;
    Wiring().RenderManagerSet(*d);
}

void KespDocument::SetExportTaskManager(const std::shared_ptr<exporter::ExportTaskManager>& taskManager)
{
    if (d->exportQueue || !taskManager)
        return;
    // Unlike the setters above, this one hands the manager over as an argument and leaves storing
    // it to the wiring.
    Wiring().ExportTaskManagerSet(*d, taskManager);
}

void KespDocument::SetModelManager(const std::shared_ptr<common::ModelManager>& manager)
{
    if (d->modelManager || !manager)
        return;
    d->modelManager = manager;
    // Without a project there is nothing to build yet; `SetProject` then does the rebuild.
    if (d->project)
        manager->Rebuild();
}

void KespDocument::SetPreRenderManager(const std::shared_ptr<prerender::PreRenderManager>& manager)
{
    // No guard here: a new manager takes the place of the old one, and null clears it.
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
    // The document owns the widget and deletes the previous one, so without this test setting the
    // same widget again would destroy it. Null while none is held also ends here, which lets the
    // application's destructor pass null unconditionally.
    if (d->fullScreenPreview.get() == widget)
        return;
    Wiring().ReplaceFullScreenPreview(*d, widget);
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
    // Once the limits are held they are not read again. A failed initialisation leaves them empty,
    // a later call tries again, and the text data is still made.
    if (!d->openGLInfo && glarn::GlarnOpenGLInfo::InitializeOpenGLInfo(0))
        d->openGLInfo = std::make_shared<glarn::GlarnOpenGLInfo>();
    if (!d->textData)
        d->textData = std::make_shared<glarn::GlarnTextData>(d->fontCache);
}

void KespDocument::SetProject(const std::shared_ptr<ledra::Project>& project)
{
    // Sent before the pointer changes: listeners that ask for `Project()` still get the old
    // project and can let go of it. The wiring's first hook has the same view.
    emit d->signalHub->WillSetNewProject();
    Wiring().ProjectWillChange(*d);
    d->project = project;
    // The document's commands keep the asset instance lists naming every user.
    if (project)
        project->SetUsersListed(true);
    // From here the new project is current, but the models and the plug-in manager have not been
    // moved to it yet.
    Wiring().ProjectStored(*d);
    // `Rebuild` takes no project, so it has to follow the store. It also runs when the project is
    // empty, unlike in `SetModelManager`, so the models do not stay on the old one.
    if (d->modelManager)
        d->modelManager->Rebuild();
    // An empty project is passed on too, which replaces the manager's previous one.
    if (d->pluginManager)
        d->pluginManager->SetProject(project);
    // The last hook runs when the models and the plug-in manager are on the new project, so work
    // that relies on them belongs here and not in `ProjectStored`.
    Wiring().ProjectSet(*d);
}

void KespDocument::OnApplicationStateChanged(Qt::ApplicationState state)
{
    // Each state is passed on unfiltered; the wiring also gets the document itself, as its hook
    // may need the public methods besides the private data.
    Wiring().ApplicationStateChanged(*this, *d, state);
}

} // namespace kesp::ui::common
