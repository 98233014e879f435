#pragma once

#include <QWidget>

#include <memory>

namespace qvtl::gl {
class QvShaderProgramTable;
} // namespace qvtl::gl

namespace kesp::ledra {
class AbstractPluginManager;
class CacheDBManager;
class FontCache;
class Project;
} // namespace kesp::ledra

namespace kesp::glarn {
class GlarnOpenGLInfo;
class GlarnTextData;
class GlarnSelect;
} // namespace kesp::glarn

namespace kesp::platform {
class TaskbarButton;
}

namespace kesp::pyxa {
class Pyxa;
} // namespace kesp::pyxa

namespace kesp::tovel {
class Tovel;
}

namespace kesp::ui::viewer {
class RenderManager;
}

namespace kesp::ui::effects {
class DazezovFavoritesManager;
} // namespace kesp::ui::effects

namespace kesp::ui::exporter {
class ExportPresetManager;
class ExportTaskManager;
} // namespace kesp::ui::exporter

namespace kesp::ui::prerender {
class PreRenderManager;
} // namespace kesp::ui::prerender

namespace kesp::ui::proxy {
class ProxyMediaManager;
} // namespace kesp::ui::proxy

namespace kesp::ui::common {
class PlaybackEngine;
} // namespace kesp::ui::common

namespace kesp::ui::common {

class AnalyticsReportQueue;
class ColorLabelManager;
class CommandProcessor;
class DocumentWiring;
class EffectTreeMenu;
class FullScreenPreviewWidget;
class KespRenderContext;
class KespSignals;
class KespUserPref;
class MediaHandler;
class ModelManager;
class ShortcutsController;
class SignalSlotController;

/// The one object through which the editor reaches its long-lived services. It owns them and
/// releases them in the reverse order of their members when its last strong reference goes;
/// only the start-up sequence keeps a lasting strong reference, everything else a weak one.
/// What a service is handed when it is set (the other services, the project) is the program's
/// `DocumentWiring`'s work. GUI thread only.
class KespDocument {
public:
    KespDocument();
    KespDocument(const KespDocument&) = delete;
    KespDocument& operator=(const KespDocument&) = delete;
    ~KespDocument();

    /// The program's service wiring, for every document; installed once, before the first
    /// document is made (a later call replaces it).
    static void InstallWiring(std::unique_ptr<DocumentWiring> wiring);

    KespUserPref& UserPref() const;
    common::CommandProcessor& CommandProcessor() const;
    const std::shared_ptr<common::SignalSlotController>& SignalSlotController() const;
    const std::shared_ptr<common::ShortcutsController>& ShortcutsController() const;
    const std::shared_ptr<ledra::FontCache>& FontCache() const;
    const std::shared_ptr<KespRenderContext>& RenderContext() const;
    /// Builds the shared shader-program table in the current context (the shared render context
    /// or one sharing with it) unless the document holds one; a failed build keeps none, so the
    /// next call starts again. Views call it before drawing.
    void CreateShaderProgramTable();
    /// Empty until `CreateShaderProgramTable` succeeded.
    const std::shared_ptr<qvtl::gl::QvShaderProgramTable>& ShaderProgramTable() const;
    const std::shared_ptr<ledra::Project>& Project() const;
    const std::shared_ptr<ledra::AbstractPluginManager>& PluginManager() const;
    const std::shared_ptr<KespSignals>& Signals() const;
    const std::shared_ptr<prerender::PreRenderManager>& PreRenderManager() const;
    const std::shared_ptr<proxy::ProxyMediaManager>& ProxyMediaManager() const;
    const std::shared_ptr<common::MediaHandler>& MediaHandler() const;
    /// The playback library; empty until set.
    const std::shared_ptr<tovel::Tovel>& Tovel() const;
    const std::shared_ptr<viewer::RenderManager>& RenderManager() const;
    /// The particle engine; empty until set.
    const std::shared_ptr<pyxa::Pyxa>& ParticleEngine() const;
    /// The timeline cache's database and folder; empty until set.
    const std::shared_ptr<ledra::CacheDBManager>& TimelineCache() const;
    /// The searchable effect menu; empty until `CreateEffectTreeMenu` made one.
    const std::shared_ptr<common::EffectTreeMenu>& EffectTreeMenu() const;
    /// The graphics card's limits; empty until `InitializeGraphics`.
    const std::shared_ptr<glarn::GlarnOpenGLInfo>& OpenGLInfo() const;
    /// The text layout service of the editor's text tools; empty until `InitializeGraphics`.
    const std::shared_ptr<glarn::GlarnTextData>& TextData() const;
    const std::shared_ptr<effects::DazezovFavoritesManager>& DazezovFavoritesManager() const;
    /// Empty when none was set or the engine has gone.
    std::shared_ptr<common::PlaybackEngine> PlaybackEngine() const;
    /// The picking engine of the viewers, made on first use and kept on the current project.
    glarn::GlarnSelect& Select();
    FullScreenPreviewWidget* FullScreenPreview() const;
    const std::shared_ptr<exporter::ExportPresetManager>& ExportPresetManager() const;
    const std::shared_ptr<exporter::ExportTaskManager>& ExportTaskManager() const;
    const std::shared_ptr<common::ColorLabelManager>& ColorLabelManager() const;
    const std::shared_ptr<common::ModelManager>& ModelManager() const;
    /// Null when none was set or the window has been destroyed.
    QWidget* MainWindow() const;
    /// The session's usage-event queue; empty unless set, and then every reporting site does
    /// nothing.
    const std::shared_ptr<AnalyticsReportQueue>& AnalyticsReporter() const;
    /// Replaces the queue; when a media handler is held, its loaded media are reported to the new
    /// queue as imported assets.
    void SetAnalyticsReporter(const std::shared_ptr<AnalyticsReportQueue>& queue);

    bool TrackingInProgress() const;
    void SetTrackingInProgress(bool inProgress);
    bool FileDialogOpen() const;
    void SetFileDialogOpen(bool open);
    bool RestartRequested() const;
    void SetRestartRequested(bool requested);

    void SetMainWindow(QWidget* window);
    /// The product edition code of the program (5000 unless set).
    int ProductEdition() const;
    void SetProductEdition(int edition);
    /// The program's taskbar button, which the main window binds to itself when it shows; the
    /// null button until another is set.
    const std::shared_ptr<platform::TaskbarButton>& TaskbarButton() const;
    /// A null `button` sets the null button.
    void SetTaskbarButton(const std::shared_ptr<platform::TaskbarButton>& button);
    // Set once: a second call is ignored and the first service stays.
    void SetSignalSlotController(const std::shared_ptr<common::SignalSlotController>& controller);
    void SetShortcutsController(const std::shared_ptr<common::ShortcutsController>& controller);
    void SetRenderContext(const std::shared_ptr<KespRenderContext>& context);
    void SetPluginManager(const std::shared_ptr<ledra::AbstractPluginManager>& manager);
    /// Hands the handler the playback library and render manager when held, the signal hub, and
    /// the current project with its audio conforms and waveform previews; connects its loaded
    /// media to the analytics queue when one is held.
    void SetMediaHandler(const std::shared_ptr<common::MediaHandler>& handler);
    /// Also handed to the media handler when there is one.
    void SetTovel(const std::shared_ptr<tovel::Tovel>& tovel);
    void SetRenderManager(const std::shared_ptr<viewer::RenderManager>& manager);
    void SetParticleEngine(const std::shared_ptr<pyxa::Pyxa>& engine);
    void SetTimelineCache(const std::shared_ptr<ledra::CacheDBManager>& cache);
    /// A new effect menu built from the plug-in manager's effects, replacing the previous one;
    /// nothing without the signal hub or the plug-in manager.
    void CreateEffectTreeMenu();
    void SetExportTaskManager(const std::shared_ptr<exporter::ExportTaskManager>& taskManager);
    /// Rebuilds the manager's models when a project is current.
    void SetModelManager(const std::shared_ptr<common::ModelManager>& manager);
    // Replaced when set again.
    void SetPreRenderManager(const std::shared_ptr<prerender::PreRenderManager>& manager);
    void SetProxyMediaManager(const std::shared_ptr<proxy::ProxyMediaManager>& manager);
    void SetColorLabelManager(const std::shared_ptr<common::ColorLabelManager>& manager);
    /// Takes ownership; the previous widget is deleted.
    void SetFullScreenPreview(FullScreenPreviewWidget* widget);
    /// Keeps a weak reference.
    void SetPlaybackEngine(const std::shared_ptr<common::PlaybackEngine>& engine);

    /// Creates the font cache once; later calls do nothing.
    void CreateFontCache();
    /// Creates the graphics services the document owns; called with the render context current.
    void InitializeGraphics();

    /// Replaces the current project (which may be empty) and hands it to every service.
    void SetProject(const std::shared_ptr<ledra::Project>& project);

    /// The application's state changed (connected to the application's own notification when
    /// the document is made): going inactive lets the media handler record and put media to
    /// sleep, becoming active lets it wake and reload them.
    void OnApplicationStateChanged(Qt::ApplicationState state);

private:
    friend class DocumentWiring;
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
