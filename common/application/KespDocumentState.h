#pragma once

#include "common/CommandProcessor.h"
#include "common/application/KespDocument.h"
#include "common/settings/EditionConstants.h"
#include "common/settings/KespUserPref.h"

#include <QMetaObject>
#include <QPointer>

#include <memory>

namespace kesp::ui::common {

/// What the document holds. Only the document and the service wiring read it; the members are
/// released in the reverse order of their declaration.
struct KespDocument::Private {
    KespUserPref preferences;
    common::CommandProcessor commandProcessor;
    QPointer<QWidget> mainWindow;
    int productEdition = kZavoraEdition;
    std::shared_ptr<platform::TaskbarButton> taskbarButton;
    std::shared_ptr<common::SignalSlotController> signalSlotController;
    std::shared_ptr<common::ShortcutsController> shortcutsController;
    std::shared_ptr<ledra::FontCache> fontCache;
    std::shared_ptr<KespRenderContext> renderContext;
    // Declared after the context so that its programs go before the context does.
    std::shared_ptr<qvtl::gl::QvShaderProgramTable> shaderPrograms;
    bool trackingInProgress = false;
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
    std::weak_ptr<common::PlaybackEngine> playbackEngine;
    std::shared_ptr<glarn::GlarnSelect> select;
    /// Owned; deleted by the deleter the wiring gave with it.
    std::unique_ptr<FullScreenPreviewWidget, void (*)(FullScreenPreviewWidget*)> fullScreenPreview{
        nullptr, [](FullScreenPreviewWidget*) {}};
    std::shared_ptr<exporter::ExportPresetManager> exportPresets;
    std::shared_ptr<exporter::ExportTaskManager> exportQueue;
    std::shared_ptr<common::ColorLabelManager> colorLabels;
    std::shared_ptr<common::ModelManager> modelManager;
    std::shared_ptr<pyxa::Pyxa> particleEngine;
    std::shared_ptr<ledra::CacheDBManager> timelineCache;
    std::shared_ptr<common::EffectTreeMenu> effectMenu;
    QMetaObject::Connection applicationState;
};

/// What the document does with a service beyond holding it. Each setter of the document stores
/// its service and then asks the wiring to hand it to the services already held (and them to
/// it), in the order the steps must keep. The wiring knows the services' classes, which live in
/// the layers above the document; the program's one wiring is installed with
/// `KespDocument::InstallWiring`. The base class does nothing: a document without a wiring only
/// holds its services.
class DocumentWiring {
public:
    using State = KespDocument::Private;
    virtual ~DocumentWiring() = default;

    /// The render thread gets the particle sprites once both it and the particle engine are held.
    virtual void ShowParticlesInRenders(State&) { }
    virtual void TimelineCacheSet(State&) { }
    /// Makes `effectMenu` anew from the held plug-in manager; the signal hub and the plug-in
    /// manager are held.
    virtual void MakeEffectTreeMenu(State&) { }
    virtual void MainWindowSet(State&) { }
    virtual void TaskbarButtonSet(State&) { }
    virtual void PluginManagerSet(State&) { }
    /// Stores `queue` as the analytics queue in place of the held one.
    virtual void ReplaceAnalyticsReporter(State& state, const std::shared_ptr<AnalyticsReportQueue>& queue)
    {
        state.analytics = queue;
    }
    virtual void MediaHandlerSet(State&) { }
    virtual void TovelSet(State&) { }
    virtual void RenderManagerSet(State&) { }
    /// Stores `taskManager` as the export queue, with a preset manager of its own.
    virtual void ExportTaskManagerSet(State& state, const std::shared_ptr<exporter::ExportTaskManager>& taskManager)
    {
        state.exportQueue = taskManager;
    }
    /// Stores `widget` as the full-screen preview, deleting the previous one.
    virtual void ReplaceFullScreenPreview(State&, FullScreenPreviewWidget*) { }
    /// A project is about to replace the held one (which may be empty); it is not stored yet.
    virtual void ProjectWillChange(State&) { }
    /// The new project is stored; the models are rebuilt after this.
    virtual void ProjectStored(State&) { }
    /// The new project is stored, the models are rebuilt and the plug-in manager has it.
    virtual void ProjectSet(State&) { }
    virtual void ApplicationStateChanged(KespDocument&, State&, Qt::ApplicationState) { }
};

} // namespace kesp::ui::common
