/*
 * Keeps the list of exports, feeds them to a task queue that runs one at a time, and mirrors the
 * list in an XML queue file and the run's progress on the taskbar button. A new task is wired to
 * the delegate's render client, appended to the list and the queue, then saved. A task read back
 * from the file joins the list at once but the queue only when a run starts. The queue is
 * suspended outside a run. State changes reach the list through queued signals, so it reacts after
 * the task has finished changing.
 */
#include "exporter/ExportTaskManager.h"

#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlException.h"
#include "exporter/ClientProcessManager.h"
#include "exporter/ExportPresetManager.h"
#include "exporter/ExportTask.h"
#include "exporter/presets/ExportPreset.h"
#include "platform/KnownFolders.h"
#include "platform/TaskbarButton.h"
#include "projectio/ProjectIO.h"

#include <algorithm>
#include <iostream>
#include <tuple>
#include <unordered_set>
#include <utility>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace kesp::ui::exporter {

namespace {

using State = common::AsyncTask::State;

// The overlay of the taskbar button while an export has failed.
const QString kFailureIcon = QStringLiteral(":/images/images/exclamation.png");

// The filter is a set of bits, so NotStarted | InProgress selects both groups. Each state belongs
// to exactly one group: Error counts as Ended beside Cancelled and Finished, and whatever is left,
// Suspended and Canceling included, counts as InProgress.
bool InFilter(State state, int filter)
{
    if (state == common::AsyncTask::State_Inactive)
        return filter & ExportTaskManager::NotStarted;
    if (state == common::AsyncTask::State_Cancelled || state == common::AsyncTask::State_Finished
        || state == common::AsyncTask::State_Error)
        return filter & ExportTaskManager::Ended;
    return filter & ExportTaskManager::InProgress;
}

} // namespace

// A delegate passed in stays the caller's and must outlive this object and its tasks, whose
// runners keep a plain pointer to it. With a null delegate the manager makes and owns a default
// one. `m_delegate` is initialised from `m_ownDelegate`, so the class has to declare
// `m_ownDelegate` first: members are initialised in declaration order, not in the order written
// here.
ExportTaskManager::ExportTaskManager(int edition, Delegate* delegate)
    : QObject(nullptr)
    , m_edition(edition)
    , m_ownDelegate(delegate ? nullptr : std::make_unique<DefaultDelegate>(edition))
    , m_delegate(delegate ? delegate : m_ownDelegate.get())
{
    // Qt needs these types registered under their names to store the arguments of a signal for a
    // queued connection.
    qRegisterMetaType<ExportTaskPtr>("kesp::ui::exporter::ExportTaskPtr");
    qRegisterMetaType<int32_t>("int32_t");
    connect(this, &ExportTaskManager::Error, this, [this](const QString& text) { m_lastError = text; });
    // Tasks cancelled because the application quits stay in the queue file.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &ExportTaskManager::OnAboutToQuit);
    connect(&m_queue, &common::AsyncTaskQueue::AllTasksHaveFinished, this, &ExportTaskManager::OnAllTasksFinished);
    // A cancelled run ends the tracking as a finished one does, but without the sound, the alert
    // or the failure icon.
    connect(&m_queue, &common::AsyncTaskQueue::AllTasksHaveCancelled, this, [this] {
        m_trackedTasks.clear();
        if (const auto button = m_taskbarButton.lock())
            button->SetProgressVisible(false);
    });
    connect(&m_queue, &common::AsyncTaskQueue::AllTasksHaveSuspended, this, [this] {
        if (const auto button = m_taskbarButton.lock())
            button->SetProgressPaused(true);
    });
    connect(&m_queue, &common::AsyncTaskQueue::AllTasksHaveResumed, this, [this] {
        if (const auto button = m_taskbarButton.lock())
            button->SetProgressPaused(false);
    });
    // One export at a time, and none before `Start`.
    m_queue.SetMaximumActiveTasks(1);
    // Tasks appended from here on wait in the queue until `Start` or `StartTaskNow` resumes it;
    // `OnAllTasksFinished` suspends it again, so an export added after a run does not begin by
    // itself.
    m_queue.Suspend();
}

ExportTaskManager::~ExportTaskManager()
{
    // The tasks go before the client manager that they are connected to.
    m_tasks.clear();
    m_queued.clear();
}

// The manager is created on the first request and handed out again afterwards, so the tasks of one
// delegate share one render client.
std::shared_ptr<ClientProcessManager> ExportTaskManager::DefaultDelegate::ClientProcessManager()
{
    if (!m_manager)
        m_manager = ClientProcessManager::Create(m_edition, QUuid::createUuid(), nullptr);
    return m_manager;
}

// Used by a delegate that brings neither a client nor a runner of its own: the task fails with a
// message. The zero timer delays the report until control is back in the event loop, after the
// task's start has returned. The task is the timer's context object, so a task deleted before then
// drops the call and the captured reference is not used.
void ExportTaskManager::Delegate::RunTask(ExportTask& task)
{
    QTimer::singleShot(0, &task, [&task] { task.ReportFailure(tr("The render client is not available.")); });
}

std::shared_ptr<ExportTask> ExportTaskManager::Delegate::MakeCompositionTask(
    const std::shared_ptr<ledra::Project>& project, const std::shared_ptr<ledra::CompositionAsset>& composition,
    const std::shared_ptr<ledra::AbstractLayer>& layer, int exportArea)
{
    return std::make_shared<ExportTask>(project, composition, layer, exportArea);
}

std::shared_ptr<ExportTask> ExportTaskManager::Delegate::MakeSequenceTask(
    const std::shared_ptr<ledra::Project>& project, const std::shared_ptr<ledra::EditorSequence>& sequence,
    const std::shared_ptr<ledra::AbstractSequenceObject>& clip, int exportArea)
{
    return std::make_shared<ExportTask>(project, sequence, clip, exportArea);
}

// Connects a task to this manager and gives it the means to run. `AppendTask` calls it before the
// task enters the queue, `RestoreQueue` before the task enters the list, so a task has its client
// and runner before the queue can start it.
void ExportTaskManager::RunThroughDelegate(const ExportTaskPtr& task)
{
    // Queued: the task's own change is complete before the list reacts.
    std::weak_ptr<common::AsyncTask> weak = task;
    // The lambda holds a weak pointer because a shared one, stored in a connection of the task
    // itself, would keep the task alive for as long as the connection exists. Locking it also
    // gives `OnTaskStateChanged` the shared pointer that it compares with the list.
    connect(
        task.get(), &common::AsyncTask::StateHasChanged, this,
        [this, weak](common::AsyncTask::State state) {
            if (const auto alive = weak.lock())
                OnTaskStateChanged(alive, state);
        },
        Qt::QueuedConnection);
    connect(task.get(), &common::AsyncTask::ProgressValueChanged, this, &ExportTaskManager::UpdateTaskbarProgress);
    // A non-empty tracked list means that a run is under way, so the new task joins its average.
    // With one tracked task at 50, adding one at 0 moves the button back to 25.
    if (!m_trackedTasks.empty()) {
        m_trackedTasks.push_back(task);
        UpdateTaskbarProgress();
    }
    auto exportTask = std::dynamic_pointer_cast<ExportTask>(task);
    if (!exportTask)
        return;
    if (const auto client = m_delegate->ClientProcessManager())
        exportTask->SetClientProcessManager(client);
    Delegate* delegate = m_delegate;
    // The runner is set even when there is a client; the task turns to it only when it starts
    // without a client manager.
    exportTask->SetRunner([delegate](ExportTask& running) { delegate->RunTask(running); });
}

// Fixes the set of tasks that the taskbar progress averages over. Tasks that finish stay in the
// set until the whole run ends, so the average does not fall when one completes. When the set is
// not empty, a suspended run is being continued and both its set and its progress are kept.
void ExportTaskManager::TrackTasks()
{
    if (!m_trackedTasks.empty())
        return;
    m_trackedTasks = TasksInStates(NotStarted | InProgress);
    if (const auto button = m_taskbarButton.lock()) {
        // Clears the stopped state and the icon that a failure in an earlier run left on the
        // button; otherwise `OnAllTasksFinished`, which asks the button whether it is stopped,
        // would count this run as failed too.
        button->ResumeProgress();
        button->SetOverlayIcon(QString());
        button->SetProgressVisible(true);
        button->SetProgressValue(0);
    }
}

// Shows the mean progress in whole numbers: tasks at 100, 50 and 50 give 200 / 3 = 66. The check
// for an empty set also keeps the division from having a zero divisor.
void ExportTaskManager::UpdateTaskbarProgress()
{
    const auto button = m_taskbarButton.lock();
    if (!button || m_trackedTasks.empty())
        return;
    int sum = 0;
    for (const ExportTaskPtr& task : m_trackedTasks)
        sum += task->ProgressValue();
    button->SetProgressValue(sum / int(m_trackedTasks.size()));
}

void ExportTaskManager::OnAllTasksFinished()
{
    // Suspending here brings back the state set up by the constructor: tasks added later wait for
    // the next start.
    m_queue.Suspend();
    // The queue hears a task's end before this manager's queued reaction to it does, so a task
    // that failed last is found by its state.
    const bool taskFailed = std::any_of(m_trackedTasks.begin(), m_trackedTasks.end(), [](const ExportTaskPtr& task) {
        return task->CurrentState() == common::AsyncTask::State_Error;
    });
    m_trackedTasks.clear();
    const auto button = m_taskbarButton.lock();
    if (!button)
        return;
    // The button remembers a failure that `OnTaskStateChanged` has already handled, and the states
    // read above cover one whose queued signal is still on its way. The states have to be read
    // before the tracked list is cleared.
    const bool failed = taskFailed || button->ProgressIsStopped();
    if (failed) {
        button->StopProgress();
        button->SetOverlayIcon(kFailureIcon);
    } else {
        button->SetProgressVisible(false);
    }
    if (common::KespUserPref::BeepSpeakerOnExport())
        QApplication::beep();
    // A failure asks until the user comes to the window, a finished export for three seconds.
    QObject* window = button->Window() ? button->Window() : m_attentionWindow.data();
    const int duration = failed ? 0 : 3000;
    // `QApplication::alert` already does nothing for an active window. The branch for a `QWindow`
    // tests this itself, and also alerts a window that is minimized while still reported as
    // active.
    if (auto* widget = qobject_cast<QWidget*>(window)) {
        QApplication::alert(widget, duration);
    } else if (auto* native = qobject_cast<QWindow*>(window)) {
        if (!native->isActive() || (native->windowStates() & Qt::WindowMinimized))
            native->alert(duration);
    }
}

// A cancelled task leaves both the progress average and the list. A failed one stays in the list,
// so that the user can still see it and its warnings; only the button changes.
void ExportTaskManager::OnTaskStateChanged(const ExportTaskPtr& task, common::AsyncTask::State state)
{
    if (state == common::AsyncTask::State_Cancelled) {
        m_trackedTasks.erase(std::remove(m_trackedTasks.begin(), m_trackedTasks.end(), task), m_trackedTasks.end());
        UpdateTaskbarProgress();
        RemoveTask(task);
    } else if (state == common::AsyncTask::State_Error) {
        if (const auto button = m_taskbarButton.lock()) {
            button->StopProgress();
            button->SetOverlayIcon(kFailureIcon);
        }
    }
}

// Takes a task that is waiting or has ended out of the list; one in progress is refused and has to
// be cancelled first. The queue is not told here.
void ExportTaskManager::RemoveTask(const ExportTaskPtr& task)
{
    const auto found = std::find(m_tasks.begin(), m_tasks.end(), task);
    if (found == m_tasks.end() || InFilter(task->CurrentState(), InProgress))
        return;
    // While the application quits the list keeps it, and the queue file its snapshot.
    if (m_quitting)
        return;
    disconnect(task.get(), nullptr, this, nullptr);
    // `SaveQueue` and `RestoreQueue` made the task leave its snapshot on disk for the queue file.
    // The file is about to lose this task, so the task gets the duty to delete the snapshot back.
    if (const auto exportTask = std::dynamic_pointer_cast<ExportTask>(task))
        exportTask->SetRemoveSnapshotOnDestroy(true);
    // `task` may refer to the very element of `m_tasks` that is erased next, so a copy keeps the
    // object alive for the lines below. It also delays the deletion of the snapshot until
    // `SaveQueue` has rewritten the file.
    const ExportTaskPtr kept = task;
    m_tasks.erase(found);
    // `m_queued` holds plain addresses. An entry left behind could match a later task allocated at
    // the same address, which `QueueRestoredTasks` would then never add to the queue.
    m_queued.erase(kept.get());
    emit TaskWasRemoved(kept);
    SaveQueue();
}

std::vector<ExportTaskPtr> ExportTaskManager::TasksInStates(int filter) const
{
    std::vector<ExportTaskPtr> result;
    for (const ExportTaskPtr& task : m_tasks) {
        if (InFilter(task->CurrentState(), filter))
            result.push_back(task);
    }
    return result;
}

// Adds a task at the end of both the list and the queue and marks it as queued, so that
// `QueueRestoredTasks` does not add it a second time. A null task is ignored. During a batch the
// save is only noted, and `EndBatch` does it once for all the new tasks.
void ExportTaskManager::AppendTask(const ExportTaskPtr& task)
{
    if (!task)
        return;
    RunThroughDelegate(task);
    m_tasks.push_back(task);
    m_queued.insert(task.get());
    m_queue.Add(task);
    emit Success();
    emit TaskWasInserted(task, int32_t(m_tasks.size() - 1), true);
    // The file follows the list, so that a new export survives a crash of the editor.
    if (std::dynamic_pointer_cast<ExportTask>(task)) {
        if (m_batching)
            m_batchAppended = true;
        else
            SaveQueue();
    }
}

// `Duplicate` signals failure in two ways, by null when the snapshot cannot be copied and by an
// exception when its project could not be read. Both end in the same error and a null result, as
// does a task that is not an `ExportTask`.
ExportTaskPtr ExportTaskManager::DuplicateTask(const ExportTaskPtr& task)
{
    const auto exportTask = std::dynamic_pointer_cast<ExportTask>(task);
    std::shared_ptr<ExportTask> copy;
    try {
        copy = exportTask ? exportTask->Duplicate() : nullptr;
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
    }
    if (!copy) {
        emit Error(tr("One or more export tasks could not be duplicated."));
        return nullptr;
    }
    // The copy starts with the output path of its source and would write over the same file, so it
    // moves on to the next free name, for example from "shot.mp4" to "shot[2].mp4".
    if (copy->Preset())
        copy->SetExportPath(NextFreeOutputPath(copy));
    AppendTask(copy);
    return copy;
}

ExportTaskPtr ExportTaskManager::CreateCompositionTask(const std::shared_ptr<ledra::CompositionAsset>& composition,
                                                       int exportArea, const QString& outputPath)
{
    return CreateTask(CompositionSource{composition, nullptr}, exportArea, nullptr, outputPath);
}

std::vector<ExportTaskPtr> ExportTaskManager::CreateCompositionTasks(
    const std::shared_ptr<ledra::CompositionAsset>& composition,
    const std::set<std::shared_ptr<ledra::AbstractLayer>>& layers)
{
    std::vector<ExportTaskPtr> tasks;
    const auto project = Project();
    if (!composition || !project)
        return tasks;
    BeginBatch();
    // The destructor ends the batch on every way out of the function, also when making a task
    // throws, so the tasks appended until then are still saved.
    struct Batch {
        ExportTaskManager& manager;
        ~Batch() { manager.EndBatch(); }
    } batch{*this};
    // The loop goes over the composition's own layers and not over the set, which is sorted by
    // pointer value. The tasks thus come in layer order, and layers of another composition are
    // passed over.
    for (const auto& layer : composition->Layers()) {
        if (layer && layers.count(layer) && IsExportableLayer(*layer, project->Assets()))
            tasks.push_back(CreateTask(CompositionSource{composition, layer}, 0, nullptr, QString()));
    }
    return tasks;
}

// Batches do not nest: a second begin would forget that tasks had been appended since the first,
// and the first end would close both.
void ExportTaskManager::BeginBatch()
{
    m_batching = true;
    m_batchAppended = false;
}

void ExportTaskManager::EndBatch()
{
    m_batching = false;
    if (std::exchange(m_batchAppended, false))
        SaveQueue();
}

// An asset layer also counts when its asset had video or audio, even if it has no video now. Layer
// types not named in the switch cannot be exported on their own.
bool ExportTaskManager::IsExportableLayer(const ledra::AbstractLayer& layer, const ledra::AssetList& assets)
{
    switch (layer.Type()) {
    case ledra::LayerType_Asset: {
        const auto* assetLayer = dynamic_cast<const ledra::AssetLayer*>(&layer);
        return layer.HasVideo(assets) || (assetLayer && (assetLayer->AssetHadVideo() || assetLayer->AssetHadAudio()));
    }
    case ledra::LayerType_Effect3D:
    case ledra::LayerType_Text:
    case ledra::LayerType_Model3D: return true;
    default: return false;
    }
}

// Makes one task for each chosen clip, or one for a linked pair. The set is sorted by pointer
// value, which says nothing about the timeline, so the clips are first put into the order in which
// they should appear in the queue.
std::vector<ExportTaskPtr> ExportTaskManager::CreateSequenceTasks(
    const std::shared_ptr<ledra::EditorSequence>& sequence,
    const std::set<std::shared_ptr<ledra::AbstractSequenceObject>>& clips)
{
    std::vector<ExportTaskPtr> tasks;
    if (!sequence)
        return tasks;
    // Each clip's place once: video clips first, top track down (index 0 is the bottom video
    // track), then audio clips, top track down (index 0 is the top one); by start within a track.
    struct Placed {
        std::shared_ptr<ledra::AbstractSequenceObject> clip;
        int kind;
        int track;
        int start;
    };
    std::vector<Placed> placed;
    placed.reserve(clips.size());
    for (const auto& clip : clips) {
        // The lookup has to return this same object: a clip that has left the sequence, or another
        // object with the same id, is dropped.
        if (!clip || sequence->FindObjectByID(clip->ID()) != clip)
            continue;
        const bool visual = clip->Type() == ledra::AbstractSequenceObject::Visual;
        const int index = sequence->TrackIndex(clip->ParentTrackID());
        // Negating the index of a video track turns its order round: tracks 0, 1 and 2 get the
        // keys 0, -1 and -2, so track 2, the top one, sorts first. Audio tracks keep their index
        // because 0 is already their top.
        placed.push_back({clip, visual ? 0 : 1, visual ? -index : index, int(clip->StartFrame())});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return std::tie(a.kind, a.track, a.start) < std::tie(b.kind, b.track, b.start);
    });
    std::unordered_set<qvtl::QvID, qvtl::QvID::Hash> exported;
    BeginBatch();
    struct Batch {
        ExportTaskManager& manager;
        ~Batch() { manager.EndBatch(); }
    } batch{*this};
    for (const Placed& entry : placed) {
        // The task of the first clip is widened to its linked clip, so the second needs none. Only
        // ids already exported count: when just one clip of a pair was chosen it still gets its
        // task, and a link to a clip no longer in the sequence skips nothing.
        const qvtl::QvID& linked = entry.clip->LinkedObjectID();
        // A linked pair is one export: the first of the two makes it.
        if (!linked.IsNull() && exported.count(linked) && sequence->FindObjectByID(linked))
            continue;
        tasks.push_back(CreateTask(SequenceSource{sequence, entry.clip}, 0, nullptr, QString()));
        exported.insert(entry.clip->ID());
    }
    return tasks;
}

// The common end of every path that creates a task. It returns null and appends nothing when the
// source's composition or sequence is null or the delegate makes no task. Preset, path and range
// are set before `AppendTask`, because that call may save the task to the queue file.
ExportTaskPtr ExportTaskManager::CreateTask(const TaskSource& source, int exportArea, const std::pair<int, int>* range,
                                            const QString& outputPath)
{
    std::shared_ptr<ExportTask> task;
    if (const auto* sequence = std::get_if<SequenceSource>(&source)) {
        if (sequence->sequence)
            task = m_delegate->MakeSequenceTask(Project(), sequence->sequence, sequence->clip, exportArea);
    } else if (const auto* composition = std::get_if<CompositionSource>(&source)) {
        if (composition->composition)
            task = m_delegate->MakeCompositionTask(Project(), composition->composition, composition->layer, exportArea);
    }
    if (!task)
        return nullptr;
    const QString presetName =
        common::KespUserPref::Value(QStringLiteral("Options"), QStringLiteral("DefaultExportPreset")).toString();
    if (const auto preset = presetName.isEmpty() ? nullptr : FindPreset(presetName)) {
        task->SetPreset(preset);
        preset->AddTask(task);
        if (outputPath.isEmpty())
            task->SetExportPath(UniqueOutputPath(task, true));
        else
            task->SetExportPath(outputPath);
    }
    if (range) {
        task->SetInOutFrames(range->first, range->second);
        // Choosing the same area again looks idle, but it makes the task recompute its duration,
        // and a clip's name, from the in and out points just set.
        task->SetExportArea(task->ExportArea());
    }
    AppendTask(task);
    return task;
}

// A task keeps its own copy of the preset's name, so setting the same preset again brings a new
// name into every task that uses it.
void ExportTaskManager::OnPresetEdited(const std::shared_ptr<ExportPreset>& preset)
{
    if (!preset)
        return;
    for (const ExportTaskPtr& queued : m_tasks) {
        const auto task = std::dynamic_pointer_cast<ExportTask>(queued);
        if (task && task->Preset() == preset)
            task->SetPreset(preset);
    }
}

std::shared_ptr<ExportPreset> ExportTaskManager::FindPreset(const QString& name)
{
    // The loaded presets are the ones the user sees and edits; a manager made without them (a
    // test, a tool) reads the preset's file itself.
    if (const auto presets = PresetManager())
        return presets->FindPreset(name);
    const auto found = m_presetsRead.find(name);
    if (found != m_presetsRead.end())
        return found->second;
    std::shared_ptr<ExportPreset> preset;
    ledra::XmlDocument document;
    try {
        if (document.ReadFile(ExportPreset::PresetFilePath(name)) == ledra::XmlDocument::ReadOk)
            preset = ExportPreset::CreateFromXml(document.RootElementNode());
    } catch (const std::exception&) {
        preset.reset(); // a damaged preset file is no preset
    }
    if (preset)
        preset->SetName(name);
    // A failed read is remembered as null too, so a missing or damaged file is tried once and
    // later lookups of that name return null without touching the disk.
    m_presetsRead[name] = preset;
    return preset;
}

namespace {

// Removes every number in square brackets, wherever it stands. Numbering therefore starts from the
// plain name: "shot[2]" becomes "shot[3]" and not "shot[2][3]".
QString WithoutNumbers(QString base)
{
    static const QRegularExpression numbers(QStringLiteral("\\[([0-9])+\\]"));
    return base.remove(numbers);
}

// Makes a task name usable as a file name: "A/B: 1" becomes "A-B- 1". An empty name, "." and ".."
// would name a folder instead of a file and become "-".
QString SafeFileName(QString name)
{
    for (QChar c : QStringLiteral("/:*?\"<>\\|"))
        name.replace(c, QLatin1Char('-'));
    // One path component, whatever the name.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("-");
    return name;
}

} // namespace

// Returns the path itself when nothing exists there, else the first free numbered one, counting
// from 2. The name is split at its first dot, so "a.b.txt" is followed by "a[2].b.txt". Nothing is
// created, so the name is only free at the moment of the check.
QString ExportTaskManager::UniqueFilePath(const QString& path)
{
    if (!QFileInfo::exists(path))
        return path;
    const QFileInfo file(path);
    const QString base = WithoutNumbers(file.baseName());
    for (int n = 2;; ++n) {
        const QString candidate =
            QStringLiteral("%1/%2[%3].%4").arg(file.absolutePath(), base, QString::number(n), file.completeSuffix());
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

// Builds the path from the task's present one, or from the export folder and the task's name, and
// gives it the extension of the preset: "out.mov" with an "mp4" preset becomes "out.mp4". This
// path is stored in the task. With `makeUnique` the numbered variant is only returned, and the
// caller has to store it.
QString ExportTaskManager::UniqueOutputPath(const std::shared_ptr<ExportTask>& task, bool makeUnique)
{
    auto preset = task->Preset();
    if (!preset && !task->PresetName().isEmpty())
        preset = FindPreset(task->PresetName());
    const QString extension = preset ? preset->FileExtension() : QString();
    QString path;
    if (!task->ExportPath().isEmpty()) {
        const QFileInfo file(task->ExportPath());
        path = QStringLiteral("%1/%2").arg(file.absolutePath(), file.completeBaseName());
    } else {
        const QString folder = common::KespUserPref::ExportDirectory();
        QDir().mkpath(folder);
        path = QStringLiteral("%1/%2").arg(folder, SafeFileName(task->Name()));
    }
    if (!extension.isEmpty())
        path += QLatin1Char('.') + extension;
    path = QDir::cleanPath(path);
    task->SetExportPath(path);
    return makeUnique ? NextFreeOutputPath(task) : path;
}

QString ExportTaskManager::NextFreeOutputPath(const std::shared_ptr<ExportTask>& task) const
{
    // A path counts as taken while a task that has not ended is going to write there, even though
    // no file exists yet. Lower case makes "Shot.mp4" and "shot.mp4" collide. Ended tasks reserve
    // nothing; their output counts through the file on disk.
    QSet<QString> taken;
    for (const ExportTaskPtr& other : m_tasks) {
        const auto otherTask = std::dynamic_pointer_cast<ExportTask>(other);
        if (!otherTask || otherTask == task || InFilter(other->CurrentState(), Ended))
            continue;
        if (!otherTask->ExportPath().isEmpty())
            taken.insert(otherTask->ExportPath().toLower());
    }
    std::shared_ptr<ExportPreset> preset = task->Preset();
    // This method is const and cannot call `FindPreset`, which fills the cache, so it only looks
    // up what has been read before.
    if (const auto found = m_presetsRead.find(task->PresetName()); !preset && found != m_presetsRead.end())
        preset = found->second;
    const QString extension = preset ? preset->FileExtension() : QString();
    QString candidate = task->ExportPath();
    // With "shot.mp4" and "shot[2].mp4" taken, the first pass yields "shot[2].mp4" and the second
    // strips the "[2]" and yields "shot[3].mp4", which ends the loop.
    for (int n = 2; taken.contains(candidate.toLower()) || QFileInfo::exists(candidate); ++n) {
        const QFileInfo file(candidate);
        const QString numbered =
            QStringLiteral("%1/%2[%3]")
                .arg(file.absolutePath(), WithoutNumbers(file.completeBaseName()), QString::number(n));
        candidate = QDir::cleanPath(extension.isEmpty() ? numbered : numbered + QLatin1Char('.') + extension);
    }
    return candidate;
}

QString ExportTaskManager::StandardQueueFilePath()
{
    return QStringLiteral("%1/ExportQueue.cveq").arg(platform::KnownFolders::Path(platform::KnownFolder::AppLocalData));
}

bool ExportTaskManager::RestoreQueueIfPresent()
{
    if (m_queueFile.isEmpty())
        m_queueFile = StandardQueueFilePath();
    if (!QFileInfo(m_queueFile).isFile())
        return false;
    return RestoreQueue(m_queueFile);
}

// Replaces the list with the tasks of the file. A missing file gives false without an error signal
// and leaves the list empty. True means that every task came back; after false the list may still
// hold those that could be read.
bool ExportTaskManager::RestoreQueue(const QString& path)
{
    m_tasks.clear();
    m_queued.clear();
    ledra::XmlDocument document;
    const int read = document.ReadFile(path);
    if (read == ledra::XmlDocument::FileMissing)
        return false;
    const QString unreadable =
        tr("The queue could not be restored because the tasks file cannot be read or is invalid.");
    const ledra::XmlNode root = document.RootElementNode();
    // A file of another program or of a newer version is not a queue this one can run: it is
    // told as an unreadable file rather than thrown at the window that restores it.
    bool rootOk = read == ledra::XmlDocument::ReadOk && !root.IsNull();
    if (rootOk) {
        try {
            common::ProjectIO::ExpectNodeName(root, QStringLiteral("ExportTasks"));
            common::ProjectIO::ReadVersion(root, 0, QStringLiteral("Version"));
        } catch (const ledra::XmlException&) {
            rootOk = false;
        }
    }
    if (!rootOk) {
        KeepUnrestoredQueueFile(path);
        emit Error(unreadable);
        return false;
    }
    std::vector<std::shared_ptr<ExportTask>> restored;
    bool allRebuilt = true;
    for (ledra::XmlNode element = root.FirstChildNode(); !element.IsNull(); element = element.NextSiblingNode()) {
        if (element.Name() != QLatin1String("ExportTask"))
            continue;
        // Each element is read on its own, so a damaged task costs only itself and the others are
        // still restored.
        try {
            restored.push_back(ExportTask::ReadXml(element, PluginManager(), m_readsTaskProjects));
        } catch (const std::exception& error) {
            std::cerr << "an export task could not be restored: " << error.what() << std::endl;
            allRebuilt = false;
        }
    }
    for (const std::shared_ptr<ExportTask>& task : restored) {
        // The queue file still names this snapshot, so deleting the task must not delete it, for
        // instance when the editor closes without a change to the queue.
        task->SetRemoveSnapshotOnDestroy(false);
        if (const auto preset = task->PresetName().isEmpty() ? nullptr : FindPreset(task->PresetName())) {
            task->SetPreset(preset);
            preset->AddTask(task);
        }
        RunThroughDelegate(task);
        m_tasks.push_back(task); // joins the queue at `Start`
        emit TaskWasInserted(task, int32_t(m_tasks.size() - 1), false);
    }
    if (!allRebuilt) {
        // The next `SaveQueue` writes only the tasks in the list and would drop the unreadable
        // ones for good, so the file is copied first.
        KeepUnrestoredQueueFile(path);
        emit Error(tr("One or more export tasks could not be restored."));
        return false;
    }
    emit Success();
    return true;
}

// Makes the copy only when `SaveQueue` would overwrite this very file; a queue read from elsewhere
// is not in danger. "ExportQueue.cveq" is kept as "ExportQueue (not restored).cveq", and a second
// copy gets "[2]" before the suffix. A failed copy is only logged.
void ExportTaskManager::KeepUnrestoredQueueFile(const QString& path) const
{
    const QFileInfo file(path);
    const QFileInfo saved(m_queueFile.isEmpty() ? StandardQueueFilePath() : m_queueFile);
    if (!m_writesQueueFile || !file.isFile() || file.absoluteFilePath() != saved.absoluteFilePath())
        return;
    const QString aside = UniqueFilePath(
        QStringLiteral("%1/%2 (not restored).%3").arg(file.absolutePath(), file.completeBaseName(), file.suffix()));
    if (!QFile::copy(path, aside))
        std::cerr << "could not keep the queue file that was not restored: " << path.toStdString() << std::endl;
}

// Writes the whole list anew, ended tasks included. `WriteXml` waits for a snapshot that is still
// being written, so a save right after creating a task can block for that long. A false result has
// three causes: writing is switched off, the file could not be written, or it was written but
// lacks tasks of another kind.
bool ExportTaskManager::SaveQueue()
{
    if (!m_writesQueueFile)
        return false;
    if (m_queueFile.isEmpty())
        m_queueFile = StandardQueueFilePath();
    QDir().mkpath(QFileInfo(m_queueFile).absolutePath());
    ledra::XmlDocument document;
    document.AppendXmlDeclaration();
    ledra::XmlNode root = document.AppendRootElementNode(QStringLiteral("ExportTasks"));
    root.SetAttribute(QStringLiteral("Version"), QStringLiteral("0"));
    bool complete = true;
    for (const ExportTaskPtr& task : m_tasks) {
        if (const auto exportTask = std::dynamic_pointer_cast<ExportTask>(task)) {
            exportTask->WriteXml(root);
            exportTask->SetRemoveSnapshotOnDestroy(false);
        } else
            complete = false; // a task of another kind cannot describe itself in the file
    }
    if (document.WriteFile(m_queueFile) != ledra::XmlDocument::WriteOk)
        return false;
    if (!complete) {
        emit Error(tr("Some export tasks could not be saved."));
        return false;
    }
    emit Success();
    return true;
}

bool ExportTaskManager::StartClient()
{
    const auto client = m_delegate->ClientProcessManager();
    if (!client)
        return false;
    client->StartNow();
    return true;
}

bool ExportTaskManager::Start(bool showProgress)
{
    (void)showProgress; // no taskbar progress on this system
    if (TasksInStates(NotStarted | InProgress).empty()) {
        // The signal is sent from the event loop, so a caller waiting for the end hears it after
        // `Start` has returned. The queue is the context object, and the timer's call lapses if
        // the queue is destroyed first.
        QTimer::singleShot(0, &m_queue, [queue = &m_queue] { emit queue->AllTasksHaveFinished(); });
        return false;
    }
    TrackTasks();
    // Both preparations come before the queue resumes: the progress set has to be complete, and
    // the restored tasks have to be queued, before the first task can start.
    QueueRestoredTasks();
    m_queue.Resume();
    emit ExportStarted(false);
    return true;
}

void ExportTaskManager::QueueRestoredTasks()
{
    // Tasks read back from a queue file wait outside the queue until it runs.
    for (const ExportTaskPtr& task : m_tasks) {
        // The insertion succeeds only once per task, so calling this at every start does not queue
        // a task twice. Restored tasks that have already finished are not Inactive and stay out of
        // the queue.
        if (task->CurrentState() == common::AsyncTask::State_Inactive && m_queued.insert(task.get()).second)
            m_queue.Add(task);
    }
}

// Runs one chosen task and places it ahead of the others that wait. With the list [Finished, A, B,
// C], starting C gives [Finished, C, A, B]. It returns false for a task that is not in the list.
bool ExportTaskManager::StartTaskNow(const ExportTaskPtr& task)
{
    QueueRestoredTasks();
    const auto waiting = TasksInStates(NotStarted);
    if (!task || std::find(m_tasks.begin(), m_tasks.end(), task) == m_tasks.end()
        || (m_queued.count(task.get()) == 0 && waiting.empty()))
        return false;
    TrackTasks();
    m_queue.SetSoloTask(task);
    if (!waiting.empty() && waiting.front() != task) {
        const auto first = std::find(m_tasks.begin(), m_tasks.end(), waiting.front());
        const auto index = std::size_t(first - m_tasks.begin());
        const auto queueWaiting = m_queue.TasksInStates({common::AsyncTask::State_Inactive});
        const auto& queueTasks = m_queue.TasksInStates(
            {common::AsyncTask::State_Inactive, common::AsyncTask::State_Starting, common::AsyncTask::State_Started,
             common::AsyncTask::State_Suspending, common::AsyncTask::State_Suspended, common::AsyncTask::State_Resuming,
             common::AsyncTask::State_Canceling, common::AsyncTask::State_Finishing, common::AsyncTask::State_Error});
        // The queue needs a position of its own, since the states asked for above leave out
        // Finished and Cancelled while the manager's list may still hold such tasks. In the
        // example above the list index is 1 and the queue index 0.
        if (!queueWaiting.empty()) {
            const auto queueFirst = std::find(queueTasks.begin(), queueTasks.end(), queueWaiting.front());
            m_queue.MoveTask(task, std::size_t(queueFirst - queueTasks.begin()));
        }
        m_tasks.erase(std::find(m_tasks.begin(), m_tasks.end(), task));
        m_tasks.insert(m_tasks.begin() + std::ptrdiff_t(index), task);
        emit Success();
        emit TaskWasMoved(task, int32_t(index));
        SaveQueue();
    }
    m_queue.Resume();
    emit ExportStarted(true);
    return true;
}

// Returns at once unless the queue is ready and a task is in progress, because otherwise no signal
// might come to close the box, which has no buttons.
void ExportTaskManager::SuspendQueue()
{
    if (m_queue.CurrentState() != common::AsyncTaskQueue::State_Ready || TasksInStates(InProgress).empty())
        return;
    QMessageBox box(QMessageBox::Information, QString(), tr("Suspending the export queue."), QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setInformativeText(tr("Please wait...."));
    box.setStandardButtons(QMessageBox::NoButton);
    // Queued, so that the box closes even if the signal comes while `Suspend` is still running:
    // the call to `accept` then waits for the event loop that `exec` starts. A direct call would
    // come before the box is shown and would be lost.
    connect(&m_queue, &common::AsyncTaskQueue::AllTasksHaveSuspended, &box, &QDialog::accept, Qt::QueuedConnection);
    m_queue.Suspend();
    box.exec();
}

// Waits behind a box without buttons until the running tasks are cancelled, and only then shuts
// the client down, so that the client can still answer the cancel messages. With nothing in
// progress it goes straight to the shutdown.
void ExportTaskManager::CancelQueue()
{
    if (!TasksInStates(InProgress).empty()) {
        QMessageBox box(QMessageBox::Information, QString(), tr("Canceling the export queue."), QMessageBox::NoButton,
                        QApplication::activeWindow());
        box.setInformativeText(tr("Please wait..."));
        box.setStandardButtons(QMessageBox::NoButton);
        connect(&m_queue, &common::AsyncTaskQueue::AllTasksHaveCancelled, &box, &QDialog::accept, Qt::QueuedConnection);
        m_queue.Cancel();
        box.exec();
    }
    if (const auto client = m_delegate->ClientProcessManager())
        client->Shutdown(nullptr);
}

void ExportTaskManager::OnAboutToQuit()
{
    // Set before the cancelling starts: the signals of the cancelled tasks lead to `RemoveTask`,
    // which would otherwise take them out of the list and the queue file.
    m_quitting = true;
    CancelQueue();
}

} // namespace kesp::ui::exporter
