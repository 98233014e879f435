#pragma once

#include "common/AsyncTask.h"
#include "common/AsyncTaskQueue.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace kesp::ledra {
class AbstractPluginManager;
class Project;
} // namespace kesp::ledra

namespace kesp::ui::exporter {

class ExportPresetManager;

/// A queued export. Until exports can be made here the queue holds the tasks' common base.
using ExportTaskPtr = common::AsyncTaskPtr;

/// The export queue: the ordered list of export tasks and the queue that runs them one at a
/// time. The queue is suspended from construction until `Start`, and suspended again by
/// `SuspendRunning`; the list is kept in the file "ExportQueue.cveq" of the application's data
/// folder:
///
///   <?xml version="1.0" encoding="UTF-8"?>
///   <ExportTasks Version="0"> one ExportTask element per task, in list order </ExportTasks>
///
/// Making, writing and rebuilding the tasks themselves is not available yet: a task that cannot
/// be written or rebuilt is reported through `Error` and left out. GUI thread only.
class ExportTaskManager : public QObject {
    Q_OBJECT

public:
    /// Creates what the queue needs to run exports (the render-client link).
    class Delegate {
    public:
        virtual ~Delegate() = default;
    };

    /// Which tasks `Tasks` gives: waiting (state 0), in progress (1 to 6 and 8), ended (7, 9, 10).
    enum TaskFilter { NotStarted = 1, InProgress = 2, Ended = 4 };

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

    common::AsyncTaskQueue& Queue() { return m_queue; }
    const common::AsyncTaskQueue& Queue() const { return m_queue; }
    /// The tasks, in list order, whose state is in the `TaskFilter` bits of `filter`.
    std::vector<ExportTaskPtr> Tasks(int filter) const;
    /// Appends to the list and the queue (which starts it when it runs), then announces it.
    void AppendTask(const ExportTaskPtr& task);

    /// The queue file: "<application data folder>/ExportQueue.cveq".
    static QString StandardQueueFilePath();
    /// Fixes the queue file of this manager on first use and reads back the queue saved there
    /// when the file exists; false when there is none or it could not be read back (reported
    /// through `Error`).
    bool QueueFilePath();
    /// Replaces the list by the tasks of a queue file. A missing file gives false without a
    /// report; an unreadable one and one whose tasks cannot be rebuilt give false and `Error`.
    /// Throws the data model's exceptions for a foreign root element or a newer version.
    bool RestoreQueue(const QString& path);
    /// Writes the queue file; false when it cannot be written (no report) or when a task could
    /// not be written (`Error`).
    bool SaveQueue();

    /// Runs the waiting and suspended tasks; false when there is none.
    bool Start();
    /// While the queue runs a task, suspends it, with a modal notice until the tasks have
    /// suspended; otherwise nothing.
    void SuspendRunning();

    QString LastErrorMessage() const { return m_lastError; }

signals:
    void Success();
    void Error(QString errorMessage);
    void ExportStarted(bool isForceStarted);
    void TaskWasInserted(kesp::ui::exporter::ExportTaskPtr task, int32_t destinationIndex, bool taskIsNew);

private:
    int m_edition = 0;
    Delegate* m_delegate = nullptr;
    std::weak_ptr<ledra::Project> m_project;
    std::weak_ptr<ledra::AbstractPluginManager> m_plugins;
    std::weak_ptr<ExportPresetManager> m_presets;
    common::AsyncTaskQueue m_queue;
    std::vector<ExportTaskPtr> m_tasks;
    QString m_queueFile;
    QString m_lastError;
};

} // namespace kesp::ui::exporter
