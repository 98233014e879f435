#pragma once

#include "common/application/KespDocumentState.h"

namespace kesp::ui {

/// How the editor's services are handed to one another as the document is given them: the
/// render manager gets the project, the plug-ins, the timeline cache and the particle sprites,
/// the media handler the playback library and the render manager, the export queue its preset
/// manager, the taskbar button and the main window, and a new project reaches every service in
/// the order the services need. Installed for every document of the program when the editor's
/// library is loaded.
class ServiceWiring : public common::DocumentWiring {
public:
    void ShowParticlesInRenders(State& d) override;
    void TimelineCacheSet(State& d) override;
    void MakeEffectTreeMenu(State& d) override;
    void MainWindowSet(State& d) override;
    void TaskbarButtonSet(State& d) override;
    void PluginManagerSet(State& d) override;
    void ReplaceAnalyticsReporter(State& d, const std::shared_ptr<common::AnalyticsReportQueue>& queue) override;
    void MediaHandlerSet(State& d) override;
    void TovelSet(State& d) override;
    void RenderManagerSet(State& d) override;
    void ExportTaskManagerSet(State& d, const std::shared_ptr<exporter::ExportTaskManager>& taskManager) override;
    void ReplaceFullScreenPreview(State& d, common::FullScreenPreviewWidget* widget) override;
    void ProjectWillChange(State& d) override;
    void ProjectStored(State& d) override;
    void ProjectSet(State& d) override;
    void ApplicationStateChanged(common::KespDocument& document, State& d, Qt::ApplicationState state) override;
};

} // namespace kesp::ui
