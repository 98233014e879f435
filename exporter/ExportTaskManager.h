#pragma once

#include <QObject>

#include <QString>

#include <memory>
#include <vector>

namespace kesp::ledra {
class AbstractPluginManager;
class Project;
} // namespace kesp::ledra

namespace kesp::ui::common {
class AsyncTaskQueue;
} // namespace kesp::ui::common

namespace kesp::ui::exporter {

class ExportPresetManager;
class ExportTask;

/// The export queue. So far it only keeps the links the document hands it; queuing and running
/// exports are not available yet.
class ExportTaskManager : public QObject {
    Q_OBJECT

public:
    /// Creates what the queue needs to run exports (the render-client link).
    class Delegate {
    public:
        virtual ~Delegate() = default;
        /// Runs a task that has just started; it reports its course through the task's
        /// `Report...` calls. The default: no render client is available in this program yet,
        /// so the task fails with a warning.
        virtual void RunTask(ExportTask& task);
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

    // The queue.
    /// The queue that runs the tasks, one at a time.
    common::AsyncTaskQueue& Queue() const;
    /// Every task of the queue file or added since, in order.
    const std::vector<std::shared_ptr<ExportTask>>& Tasks() const;
    /// Clears the task list, then reads the queue file at `path` (root "ExportTasks", one
    /// "ExportTask" element per task). An unreadable file emits `Error` and gives false; a task
    /// that cannot be rebuilt is skipped, `Error` is emitted and the result is false; otherwise
    /// `Success` and true.
    bool RestoreQueue(const QString& path);
    /// Starts the tasks that are ready; false when there are none.
    bool Start(bool showProgress);

signals:
    void Error(QString text);
    void Success();
    void TaskWasInserted(std::shared_ptr<kesp::ui::exporter::ExportTask> task, int index, bool select);

private:
    void AppendRestoredTask(const std::shared_ptr<ExportTask>& task);
    common::AsyncTaskQueue& EnsureQueue() const;

    mutable std::unique_ptr<common::AsyncTaskQueue> m_queue;
    std::vector<std::shared_ptr<ExportTask>> m_tasks;
    int m_edition = 0;
    Delegate* m_delegate = nullptr;
    std::weak_ptr<ledra::Project> m_project;
    std::weak_ptr<ledra::AbstractPluginManager> m_plugins;
    std::weak_ptr<ExportPresetManager> m_presets;
};

} // namespace kesp::ui::exporter
