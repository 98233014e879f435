#pragma once

#include "common/AsyncTask.h"
#include "common/AsyncTaskQueue.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <variant>
#include <vector>

namespace kesp::ledra {
class AbstractLayer;
class AbstractPluginManager;
class AbstractSequenceObject;
class AssetList;
class CompositionAsset;
class EditorSequence;
class Project;
} // namespace kesp::ledra

namespace kesp::platform {
class TaskbarButton;
} // namespace kesp::platform

namespace kesp::ui::exporter {

class ClientProcessManager;
class ExportPreset;
class ExportPresetManager;
class ExportTask;

/// A queued export. The list holds the tasks' common base; the tasks the queue file stores are
/// `ExportTask`s.
using ExportTaskPtr = common::AsyncTaskPtr;

/// The export queue: the ordered list of export tasks and the queue that runs them one at a
/// time. The queue is suspended from construction until `Start`, and suspended again by
/// `SuspendQueue`; the list is kept in the file "ExportQueue.cveq" of the application's data
/// folder:
///
///   <?xml version="1.0" encoding="UTF-8"?>
///   <ExportTasks Version="0"> one ExportTask element per task, in list order </ExportTasks>
///
/// An `ExportTask` writes and rebuilds its own element; any other task cannot be stored, and a
/// task that cannot be written or rebuilt is reported through `Error` and left out. GUI thread
/// only.
class ExportTaskManager : public QObject {
    Q_OBJECT

public:
    /// Creates what the queue needs to run exports (the render-client link).
    class Delegate {
    public:
        virtual ~Delegate() = default;
        /// The render client's manager that every task of the queue runs in; null when there
        /// is none, and then `RunTask` runs each task.
        virtual std::shared_ptr<exporter::ClientProcessManager> ClientProcessManager() { return nullptr; }
        /// Runs a task that has just started without a client manager; it reports its course
        /// through the task's `Report...` calls. The default fails it with a warning.
        virtual void RunTask(ExportTask& task);
        /// A new task for the composite shot (or the span of one of its layers) of `project`.
        virtual std::shared_ptr<ExportTask> MakeCompositionTask(
            const std::shared_ptr<ledra::Project>& project, const std::shared_ptr<ledra::CompositionAsset>& composition,
            const std::shared_ptr<ledra::AbstractLayer>& layer, int exportArea);
        /// A new task for the editing sequence (or the span of one of its clips) of `project`.
        virtual std::shared_ptr<ExportTask> MakeSequenceTask(const std::shared_ptr<ledra::Project>& project,
                                                             const std::shared_ptr<ledra::EditorSequence>& sequence,
                                                             const std::shared_ptr<ledra::AbstractSequenceObject>& clip,
                                                             int exportArea);
    };

    /// What a task exports: the editing sequence or one of its clips...
    struct SequenceSource {
        std::shared_ptr<ledra::EditorSequence> sequence;
        std::shared_ptr<ledra::AbstractSequenceObject> clip; ///< null: the whole sequence
    };
    /// ... or a composite shot or one of its layers.
    struct CompositionSource {
        std::shared_ptr<ledra::CompositionAsset> composition;
        std::shared_ptr<ledra::AbstractLayer> layer; ///< null: the whole shot
    };
    using TaskSource = std::variant<SequenceSource, CompositionSource>;

    /// The edition's render client (`ClientProcessManager::Create` with a fresh server name and
    /// the default client delegate), made on first use.
    class DefaultDelegate : public Delegate {
    public:
        explicit DefaultDelegate(int edition)
            : m_edition(edition)
        {
        }
        std::shared_ptr<exporter::ClientProcessManager> ClientProcessManager() override;

    private:
        int m_edition;
        std::shared_ptr<exporter::ClientProcessManager> m_manager;
    };

    /// Which tasks `TasksInStates` gives: waiting (state 0), in progress (1 to 6 and 8), ended (7, 9, 10).
    enum TaskFilter { NotStarted = 1, InProgress = 2, Ended = 4 };

    /// A null `delegate` means a `DefaultDelegate` of `edition`, owned by the manager.
    ExportTaskManager(int edition, Delegate* delegate);
    ~ExportTaskManager() override;

    int Edition() const { return m_edition; }

    void SetProject(const std::shared_ptr<ledra::Project>& project) { m_project = project; }
    std::shared_ptr<ledra::Project> Project() const { return m_project.lock(); }
    void SetPluginManager(const std::shared_ptr<ledra::AbstractPluginManager>& manager) { m_plugins = manager; }
    std::shared_ptr<ledra::AbstractPluginManager> PluginManager() const { return m_plugins.lock(); }
    void SetPresetManager(const std::shared_ptr<ExportPresetManager>& manager) { m_presets = manager; }
    std::shared_ptr<ExportPresetManager> PresetManager() const { return m_presets.lock(); }

    /// The program's taskbar button, which shows the running export's average progress; the
    /// manager keeps it weakly.
    void SetTaskbarButton(const std::shared_ptr<platform::TaskbarButton>& button) { m_taskbarButton = button; }
    /// The main window, asked for the user's attention when an export ends and the taskbar button
    /// is bound to no window of its own.
    void SetAttentionWindow(QObject* window) { m_attentionWindow = window; }

    common::AsyncTaskQueue& Queue() { return m_queue; }
    const common::AsyncTaskQueue& Queue() const { return m_queue; }
    /// The tasks, in list order, whose state is in the `TaskFilter` bits of `filter`.
    std::vector<ExportTaskPtr> TasksInStates(int filter) const;
    /// Every task, in list order.
    const std::vector<ExportTaskPtr>& Tasks() const { return m_tasks; }
    /// Appends to the list and the queue (which starts it when it runs), then announces it. An
    /// `ExportTask` runs in the delegate's render client, or through the delegate when there is
    /// none.
    void AppendTask(const ExportTaskPtr& task);
    /// Takes a task that does not run off the list and the queue file; its snapshot and, for a
    /// cancelled one, its output go with it. A running task stays, and so does every task while
    /// the application quits.
    void RemoveTask(const ExportTaskPtr& task);
    /// A task for the composite shot of the open project over `exportArea` (0 its contents, 1
    /// its in and out points), with a snapshot of the project as it is now, appended to the
    /// queue; null for a null shot. With the default preset ("Options"/"DefaultExportPreset")
    /// found in the preset folder the task takes it and `outputPath`, or when that is empty a
    /// path in the export folder that no other waiting or running task uses; without one it
    /// keeps no output path.
    ExportTaskPtr CreateCompositionTask(const std::shared_ptr<ledra::CompositionAsset>& composition, int exportArea,
                                        const QString& outputPath);
    /// One task per layer of `layers` that the composite shot holds and that has something to
    /// export, in the shot's layer order, each over the layer's own frames (the contents area),
    /// taking the default preset and a free output path as `CreateCompositionTask` does.
    std::vector<ExportTaskPtr> CreateCompositionTasks(const std::shared_ptr<ledra::CompositionAsset>& composition,
                                                      const std::set<std::shared_ptr<ledra::AbstractLayer>>& layers);
    /// One task per clip of `clips` that the sequence holds, each over the clip's own frames (the
    /// contents area, widened to its linked clip): a linked video and audio clip give one task.
    /// Video clips come first, from the top track down, then audio clips from the top track
    /// down; clips of one track by their start.
    std::vector<ExportTaskPtr> CreateSequenceTasks(
        const std::shared_ptr<ledra::EditorSequence>& sequence,
        const std::set<std::shared_ptr<ledra::AbstractSequenceObject>>& clips);
    /// A task for `source` of the open project over `exportArea`, made by the delegate, with the
    /// default preset and `outputPath` (or a free path in the export folder) when that preset is
    /// found; `range` (when given) becomes its in and out frames. Appended to the queue; null
    /// for a source without a timeline.
    ExportTaskPtr CreateTask(const TaskSource& source, int exportArea, const std::pair<int, int>* range,
                             const QString& outputPath);
    /// Whether a layer can be exported on its own: an asset layer whose asset has a picture or
    /// sound, a 3D effect, a text or a 3D model layer. Cameras, lights, grades and points have
    /// nothing to show alone.
    static bool IsExportableLayer(const ledra::AbstractLayer& layer, const ledra::AssetList& assets);

    /// `path` when no file exists there; otherwise the first "<folder>/<base>[n].<suffixes>",
    /// n = 2, 3, ..., at which none exists, the base taken up to its first dot and without
    /// bracketed numbers.
    static QString UniqueFilePath(const QString& path);
    /// The task's output path made from its folder and name (or the export folder and the
    /// task's name when it has none) and its preset's extension, stored in the task; with
    /// `makeUnique` the result is `NextFreeOutputPath`.
    QString UniqueOutputPath(const std::shared_ptr<ExportTask>& task, bool makeUnique);
    /// The first numbered variant "<folder>/<base>[n].<extension>" of the task's output path
    /// that neither another waiting or running task (letter case aside) nor a file takes.
    QString NextFreeOutputPath(const std::shared_ptr<ExportTask>& task) const;
    /// Appends a copy of an `ExportTask` (see `ExportTask::Duplicate`) whose output, when it has
    /// a preset, is `NextFreeOutputPath`; null with `Error` when no copy could be made.
    ExportTaskPtr DuplicateTask(const ExportTaskPtr& task);
    /// The preset of that name: the preset manager's when one is set, else read once from the
    /// preset folder; null when there is none.
    std::shared_ptr<ExportPreset> FindPreset(const QString& name);

    /// A preset was edited or renamed: every task that uses it takes it again, and with it its
    /// name, which the queue file keeps.
    void OnPresetEdited(const std::shared_ptr<ExportPreset>& preset);

    /// The queue file: "<application data folder>/ExportQueue.cveq".
    static QString StandardQueueFilePath();
    /// Reads back the queue saved in the standard file when a regular file is there; false
    /// when there is none or it could not be read back (reported through `Error`).
    bool RestoreQueueIfPresent();
    /// Replaces the list by the tasks of a queue file (root "ExportTasks", one "ExportTask"
    /// element per task); the waiting ones join the queue at `Start`. A task takes the preset
    /// of its preset name. The snapshots they name belong to that file: they stay when a task
    /// goes, unless it is removed. A missing file gives false without a
    /// report; an unreadable one, one of another kind or of a newer version give false and
    /// `Error`; a task that cannot be rebuilt is left out, with `Error` and false. Such a file,
    /// when it is the one `SaveQueue` writes, is first copied to "<name> (not restored).cveq"
    /// beside it (`UniqueFilePath`), so that the next save does not take what it held.
    bool RestoreQueue(const QString& path);
    /// Writes the queue file; false when it cannot be written (no report) or when a task could
    /// not be written (`Error`). The snapshots of the tasks written stay for the next start.
    /// The file is also written whenever an export task joins the list.
    bool SaveQueue();
    /// Whether `SaveQueue` writes the queue file (the default). A batch export runs a queue
    /// of its own and leaves the user's file alone; its `SaveQueue` writes nothing and is false.
    void SetWritesQueueFile(bool writes) { m_writesQueueFile = writes; }
    /// Whether the tasks `RestoreQueue` reads back read their snapshots' projects in the
    /// background, as `ExportTask::ReadXml` does (the default). A batch export leaves that to the
    /// render client, which reads each snapshot once, where it renders it.
    void SetReadsTaskProjects(bool reads) { m_readsTaskProjects = reads; }

    /// Starts the render client that the tasks run in now, ahead of the first task, so that it
    /// is ready when the queue starts (a batch export knows its queue before anything else);
    /// false when the delegate has no client.
    bool StartClient();
    /// Runs the waiting and suspended tasks; false when there is none, and then the queue
    /// announces `AllTasksHaveFinished` from the event loop. No taskbar progress on this
    /// system, whatever `showProgress` says.
    bool Start(bool showProgress = false);
    /// Runs `task` next and alone: it moves to the place of the first waiting task (in the list
    /// and the queue, announced by `TaskWasMoved`), the queue runs it and suspends itself after
    /// it, the other tasks waiting. False when the queue holds neither it nor a waiting task.
    bool StartTaskNow(const ExportTaskPtr& task);
    /// While the queue runs a task, suspends it, with a modal notice until the tasks have
    /// suspended; otherwise nothing.
    void SuspendQueue();
    /// Cancels the running task, with a modal notice until the queue has cancelled, then shuts
    /// the render client down.
    void CancelQueue();
    /// The application quits: the running task is cancelled and, like every other task, stays
    /// in the list for the queue file.
    void OnAboutToQuit();

    QString LastErrorMessage() const { return m_lastError; }

signals:
    void Success();
    void Error(QString errorMessage);
    void ExportStarted(bool isForceStarted);
    void TaskWasInserted(kesp::ui::exporter::ExportTaskPtr task, int32_t destinationIndex, bool taskIsNew);
    void TaskWasRemoved(kesp::ui::exporter::ExportTaskPtr task);
    void TaskWasMoved(kesp::ui::exporter::ExportTaskPtr task, int32_t destinationIndex);

private:
    /// Copies a queue file that was not wholly restored aside when the next save would write
    /// over it.
    void KeepUnrestoredQueueFile(const QString& path) const;
    /// Holds the queue file's writing until EndBatch, which writes it once if tasks were
    /// appended meanwhile (made as a batch, the tasks would each rewrite the file).
    void BeginBatch();
    void EndBatch();
    void RunThroughDelegate(const ExportTaskPtr& task);
    /// Hands the waiting tasks read back from a queue file to the queue.
    void QueueRestoredTasks();
    void OnTaskStateChanged(const ExportTaskPtr& task, common::AsyncTask::State state);
    /// Starts counting the waiting and running tasks towards the taskbar progress, unless an
    /// export runs already.
    void TrackTasks();
    void UpdateTaskbarProgress();
    void OnAllTasksFinished();

    int m_edition = 0;
    std::unique_ptr<Delegate> m_ownDelegate;
    Delegate* m_delegate = nullptr;
    bool m_quitting = false;
    std::weak_ptr<platform::TaskbarButton> m_taskbarButton;
    QPointer<QObject> m_attentionWindow;
    std::vector<ExportTaskPtr> m_trackedTasks; // counted towards the taskbar progress
    std::weak_ptr<ledra::Project> m_project;
    std::weak_ptr<ledra::AbstractPluginManager> m_plugins;
    std::weak_ptr<ExportPresetManager> m_presets;
    common::AsyncTaskQueue m_queue;
    std::vector<ExportTaskPtr> m_tasks;
    std::set<const common::AsyncTask*> m_queued; // the tasks handed to m_queue
    std::map<QString, std::shared_ptr<ExportPreset>> m_presetsRead;
    QString m_queueFile;
    bool m_writesQueueFile = true;
    bool m_readsTaskProjects = true;
    /// While tasks are made as a batch, the queue file is written once after the last.
    bool m_batching = false;
    bool m_batchAppended = false;
    QString m_lastError;
};

} // namespace kesp::ui::exporter
