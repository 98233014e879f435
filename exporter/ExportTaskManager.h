#pragma once

#include <QObject>

#include <memory>

namespace kesp::ledra {
class AbstractPluginManager;
class Project;
} // namespace kesp::ledra

namespace kesp::ui::exporter {

class ExportPresetManager;

/// The export queue. So far it only keeps the links the document hands it; queuing and running
/// exports are not available yet.
class ExportTaskManager : public QObject {
    Q_OBJECT

public:
    /// Creates what the queue needs to run exports (the render-client link).
    class Delegate {
    public:
        virtual ~Delegate() = default;
    };

    /// A null `delegate` means the default one.
    ExportTaskManager(int edition, Delegate* delegate);
    ~ExportTaskManager() override;

    int Edition() const { return m_edition; }

    void SetProject(const std::shared_ptr<ledra::Project>& project) { m_project = project; }
    std::shared_ptr<ledra::Project> Project() const { return m_project.lock(); }
    void SetPluginManager(const std::shared_ptr<ledra::AbstractPluginManager>& manager) { m_plugins = manager; }
    std::shared_ptr<ledra::AbstractPluginManager> PluginManager() const { return m_plugins.lock(); }
    void SetPresetManager(const std::shared_ptr<ExportPresetManager>& manager) { m_presets = manager; }
    std::shared_ptr<ExportPresetManager> PresetManager() const { return m_presets.lock(); }

private:
    int m_edition = 0;
    Delegate* m_delegate = nullptr;
    std::weak_ptr<ledra::Project> m_project;
    std::weak_ptr<ledra::AbstractPluginManager> m_plugins;
    std::weak_ptr<ExportPresetManager> m_presets;
};

} // namespace kesp::ui::exporter
