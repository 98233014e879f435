/*
 * Shows the export queue as a list and turns the user's actions into calls on the task manager.
 * The manager's signals bring rows in, move and remove them; task and queue signals lead to the
 * Update methods, which work out afresh from the selection and the queue state what the actions
 * may do. Changes made here go to the task or the manager first and then to the model for
 * repainting. Manager and actions are held weakly and locked where they are used, so either may be
 * missing. SetExportTaskManager also fills the list with the tasks already queued.
 */
#include "exportpanel/ExportTaskTreeView.h"

#include "common/AsyncTaskQueue.h"
#include "common/rows/TreeItem.h"
#include "common/settings/KespUserPref.h"
#include "exporter/ExportPresetManager.h"
#include "exporter/ExportTask.h"
#include "exporter/presets/ExportPreset.h"
#include "exportpanel/ExportTaskActions.h"
#include "exportpanel/ExportTaskItemDelegate.h"
#include "exportpanel/ExportTaskItemModel.h"
#include "platform/KnownFolders.h"
#include "projectio/FileUtilities.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QStyle>
#include <QVBoxLayout>

#include <set>

namespace kesp::ui::exporter {

using common::AsyncTask;
using common::AsyncTaskQueue;

namespace {

// Gives one class bit, to be tested against the filter of SelectedTasks. 0 matches no filter: a
// task neither inactive nor finished nor running, such as a cancelled one whose run is over, is
// left out of the selections the actions work on.
int ClassOf(const ExportTaskPtr& task)
{
    const AsyncTask::State state = task->CurrentState();
    if (state == AsyncTask::State_Inactive)
        return ExportTaskTreeView::Pending;
    if (state == AsyncTask::State_Finished)
        return ExportTaskTreeView::Finished;
    return task->IsRunning() ? ExportTaskTreeView::Active : 0;
}

void Enable(QAction* action, bool enabled)
{
    if (action)
        action->setEnabled(enabled);
}

} // namespace

ExportTaskTreeView::ExportTaskTreeView(QWidget* parent)
    : kivo::KespTreeView(parent)
    , m_model(ExportTaskItemModel::Create())
{
    // The root must exist before tasks arrive, as InsertTask refuses to add a row without one.
    m_model->SetRootItem(common::TreeItem::CreateRoot());
    setModel(m_model.get());
    RestoreHeaderState(QStringLiteral("ExportScreen"), QStringLiteral("ExportTaskHeaderViewState"));
    m_delegate = std::make_shared<ExportTaskItemDelegate>(QPointer<ExportTaskTreeView>(this));
    setItemDelegate(m_delegate.get());
    // Must follow setModel, which creates the selection model for the new model.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ExportTaskTreeView::UpdateSelectionActions);
    connect(m_model.get(), &ExportTaskItemModel::SetPresetFromName, this, &ExportTaskTreeView::ApplyPresetByName);
    SetRubberBandingEnabled(true);

    m_hint = new QLabel(
        tr("To queue an export, click the 'Export Content Area' or 'Export In-to-Out Area' buttons on the timeline(s) "
           "to be exported.\n\nYou can queue exports from multiple projects by opening each one in turn and adding "
           "timelines to the queue."),
        this);
    m_hint->setAlignment(Qt::AlignCenter);
    // The label lies over the view, so clicks and the context menu must pass through it.
    m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_hint->setWordWrap(true);
    auto* box = new QVBoxLayout(this);
    box->addWidget(m_hint);

    // Without tracking, moves arrive only while a button is down, and the link cursor would not
    // follow the mouse.
    setMouseTracking(true);
    setAcceptDrops(true);
}

ExportTaskTreeView::~ExportTaskTreeView()
{
    // The editors refer to the model and the delegate; they go first.
    setItemDelegate(nullptr);
    // m_model and m_delegate are destroyed before the base class, which would be left holding raw
    // pointers to them.
    setModel(nullptr);
}

void ExportTaskTreeView::SetExportTaskActions(const std::shared_ptr<ExportTaskActions>& actions)
{
    m_actions = actions;
    if (!actions)
        return;
    // An action's widget shortcut works only in widgets the action has been added to, so the menu
    // alone would not give the list its keys.
    addActions(actions->Menu()->actions());
    connect(actions->SaveOutputAsAction(), &QAction::triggered, this, &ExportTaskTreeView::SaveOutputAs);
    connect(actions->RevealOutputAction(), &QAction::triggered, this, &ExportTaskTreeView::RevealSelectedOutput);
    connect(actions->DuplicateTasksAction(), &QAction::triggered, this, &ExportTaskTreeView::DuplicateSelectedTasks);
    connect(actions->ForceStartAction(), &QAction::triggered, this, &ExportTaskTreeView::ForceStartSelectedTask);
    connect(actions->RemoveTasksAction(), &QAction::triggered, this, &ExportTaskTreeView::RemoveSelectedTasks);
    connect(actions->RemoveFinishedTasksAction(), &QAction::triggered, this, &ExportTaskTreeView::RemoveFinishedTasks);
    connect(actions->StartExportingAction(), &QAction::triggered, this, &ExportTaskTreeView::ToggleExporting);
    connect(actions->SelectAllAction(), &QAction::triggered, this, &QTreeView::selectAll);
    connect(actions->CollapseAllAction(), &QAction::triggered, this, &QTreeView::collapseAll);
    connect(this, &QAbstractItemView::clicked, this, &ExportTaskTreeView::OnItemClicked);
}

void ExportTaskTreeView::SetExportTaskManager(const std::shared_ptr<ExportTaskManager>& manager)
{
    m_manager = manager;
    if (!manager)
        return;
    connect(manager.get(), &ExportTaskManager::TaskWasInserted, this,
            [this](const ExportTaskPtr& task, int32_t row, bool) { OnTaskInserted(task, row); });
    connect(manager.get(), &ExportTaskManager::TaskWasRemoved, this, &ExportTaskTreeView::OnTaskRemoved);
    connect(manager.get(), &ExportTaskManager::TaskWasMoved, this,
            [this](const ExportTaskPtr& task, int32_t row) { OnTaskMoved(task, row); });

    AsyncTaskQueue& queue = manager->Queue();
    // Looks the actions up at each signal, so actions set after the manager, or destroyed later,
    // are handled.
    const auto startAction = [this] {
        const auto actions = m_actions.lock();
        return actions ? actions->StartExportingAction() : nullptr;
    };
    connect(&queue, &AsyncTaskQueue::AllTasksHaveFinished, this, [startAction] { Enable(startAction(), false); });
    connect(&queue, &AsyncTaskQueue::AllTasksHaveCancelled, this, [startAction] { Enable(startAction(), false); });
    // ToggleExporting disables the action when it asks for a change; these two signals enable it
    // again once the queue has got there.
    connect(&queue, &AsyncTaskQueue::AllTasksHaveSuspended, this, [startAction] { Enable(startAction(), true); });
    connect(&queue, &AsyncTaskQueue::AllTasksHaveResumed, this, [startAction] { Enable(startAction(), true); });
    if (const auto presets = manager->PresetManager())
        connect(presets.get(), &ExportPresetManager::PresetWasRemoved, this, &ExportTaskTreeView::OnPresetRemoved);

    UpdateEmptyHint();
    UpdateSelectionActions();
    UpdateQueueActions();

    // The rows first, then their editors: editors opened row by row make every later row lay
    // out all the editors above it again.
    const bool repainting = updatesEnabled();
    // Updates are turned back on only if they were on, so a caller that had them off keeps them
    // off. While they are off, OnTaskInserted neither selects the rows it adds nor scrolls to
    // them.
    if (repainting)
        setUpdatesEnabled(false);
    m_filling = true;
    int row = 0;
    for (const ExportTaskPtr& task : manager->Tasks())
        OnTaskInserted(task, row++);
    m_filling = false;
    for (int i = 0, rows = m_model->rowCount(); i < rows; ++i)
        OpenEditors(m_model->index(i, 0));
    if (repainting)
        setUpdatesEnabled(true);
}

// The delegate creates no editor for the name, output and elapsed columns, and
// openPersistentEditor then opens nothing there.
void ExportTaskTreeView::OpenEditors(const QModelIndex& row)
{
    for (int column = 0; column < ExportTaskItemModel::ColumnCount; ++column)
        openPersistentEditor(row.siblingAtColumn(column));
}

void ExportTaskTreeView::SetTimeDisplayFormat(int format)
{
    m_model->SetTimeDisplayFormat(format);
    for (int row = 0, rows = m_model->rowCount(); row < rows; ++row) {
        const QModelIndex cell = m_model->index(row, ExportTaskItemModel::ColumnElapsed);
        emit m_model->dataChanged(cell, cell);
    }
}

// Gives the selected tasks from top to bottom, each once, whatever order the user clicked them in.
// Warning rows have no task and drop out.
std::vector<ExportTaskPtr> ExportTaskTreeView::SelectedTasks(int filter) const
{
    QModelIndexList rows = selectionModel()->selectedRows(0);
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<ExportTaskPtr> tasks;
    std::set<const AsyncTask*> seen;
    for (const QModelIndex& index : rows) {
        const ExportTaskPtr task = m_model->TaskFromIndex(index);
        if (task && (ClassOf(task) & filter) && seen.insert(task.get()).second)
            tasks.push_back(task);
    }
    return tasks;
}

// With several tasks the current one wins if it is in the list, else the first: for B and C
// selected, a current C gives C, and a current A outside the list gives B.
ExportTaskPtr ExportTaskTreeView::PickTask(const std::vector<ExportTaskPtr>& tasks) const
{
    if (tasks.empty())
        return nullptr;
    if (tasks.size() >= 2) {
        const ExportTaskPtr current = m_model->TaskFromIndex(currentIndex());
        if (current && std::find(tasks.begin(), tasks.end(), current) != tasks.end())
            return current;
    }
    return tasks.front();
}

bool ExportTaskTreeView::QueueIs(int state) const
{
    const auto manager = m_manager.lock();
    return manager && manager->Queue().CurrentState() == state;
}

void ExportTaskTreeView::OnTaskInserted(const ExportTaskPtr& task, int row)
{
    if (!task)
        return;
    // A new row takes over the selection, so code that wants several new rows selected does it
    // after the last insertion, as DuplicateSelectedTasks does.
    clearSelection();
    const QModelIndex index = m_model->InsertTask(task, row);
    if (!index.isValid())
        return;
    if (!m_filling)
        OpenEditors(index);
    if (updatesEnabled()) {
        selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        scrollTo(index, QAbstractItemView::EnsureVisible);
    }
    const std::weak_ptr<AsyncTask> weak = task;
    connect(task.get(), &AsyncTask::StateHasChanged, this, [this, weak](AsyncTask::State state) {
        if (const auto locked = weak.lock())
            OnTaskStateChanged(locked, state);
    });
    // Called by hand because the signal reports only later changes; a task that arrives already
    // finished goes through the same steps.
    OnTaskStateChanged(task, task->CurrentState());
    connect(task.get(), &AsyncTask::Warning, this, [this, weak](const QString& text) {
        if (const auto locked = weak.lock())
            OnTaskWarning(locked, text);
    });
    for (const QString& warning : task->Warnings())
        OnTaskWarning(task, warning);
    UpdateEmptyHint();
    UpdateQueueActions();
}

void ExportTaskTreeView::OnTaskStateChanged(const ExportTaskPtr& task, AsyncTask::State state)
{
    if (!m_model->IndexFromTask(task).isValid())
        return;
    // This drops the view's connections only; the model keeps its own and still repaints the row.
    if (state == AsyncTask::State_Cancelled || state == AsyncTask::State_Finished)
        disconnect(task.get(), nullptr, this, nullptr);
    // A new run of a task read back with the messages of its last run shows its own.
    if (state == AsyncTask::State_Starting) {
        m_model->ClearWarnings(task);
        for (const QString& warning : task->Warnings())
            OnTaskWarning(task, warning);
    }
    // What the selected rows offer follows their tasks' states: a selected task that finishes
    // offers its output at once.
    UpdateSelectionActions();
    UpdateQueueActions();
    UpdateLinkCursor();
}

void ExportTaskTreeView::OnTaskWarning(const ExportTaskPtr& task, const QString& text)
{
    const QList<QModelIndex> rows = m_model->AddWarnings(task, text);
    // No rows come back for a task without a row or for a text of line breaks alone.
    if (rows.isEmpty() || !rows.front().parent().isValid())
        return;
    // Spanning is a state of the view, not of the model, so it is set for each new row; without it
    // the line would be confined to the name column.
    for (const QModelIndex& row : rows)
        setFirstColumnSpanned(row.row(), row.parent(), true);
    expand(rows.front().parent());
}

void ExportTaskTreeView::OnTaskRemoved(const ExportTaskPtr& task)
{
    if (!task)
        return;
    // The task may live on elsewhere, so both receivers are cut off before the row goes; otherwise
    // its next signals would look for a row that is not there.
    disconnect(task.get(), nullptr, m_model.get(), nullptr);
    disconnect(task.get(), nullptr, this, nullptr);
    m_model->RemoveItem(m_model->ItemFromTask(task));
    UpdateEmptyHint();
    UpdateQueueActions();
}

void ExportTaskTreeView::OnTaskMoved(const ExportTaskPtr& task, int row)
{
    if (const auto item = m_model->ItemFromTask(task))
        m_model->MoveItem(item, m_model->RootItem(), row);
}

void ExportTaskTreeView::OnPresetRemoved(const std::shared_ptr<ExportPreset>& preset)
{
    if (!preset)
        return;
    // The rows read their preset at each paint, so a repaint is all they need.
    for (const auto& task : preset->Tasks())
        m_model->TaskChanged(task);
}

void ExportTaskTreeView::UpdateEmptyHint()
{
    const auto manager = m_manager.lock();
    if (m_hint)
        m_hint->setVisible(!manager || manager->Tasks().empty());
}

// Duplicate and Remove need a selected task of any class; Save Output As needs a pending one and a
// suspended queue, Force Start exactly one. With one pending and two finished tasks selected in a
// suspended queue, all of these and Reveal Output are enabled; a second pending one turns Force
// Start off.
void ExportTaskTreeView::UpdateSelectionActions()
{
    const auto actions = m_actions.lock();
    if (!actions)
        return;
    const bool anyRow = m_model->rowCount() > 0;
    const bool suspended = QueueIs(AsyncTaskQueue::State_Suspended);
    const std::size_t any = SelectedTasks(Pending | Active | Finished).size();
    const std::size_t pending = SelectedTasks(Pending).size();
    const std::size_t finished = SelectedTasks(Finished).size();
    Enable(actions->SelectAllAction(), anyRow);
    Enable(actions->CollapseAllAction(), anyRow);
    Enable(actions->DuplicateTasksAction(), any > 0);
    Enable(actions->RemoveTasksAction(), any > 0);
    Enable(actions->SaveOutputAsAction(), pending > 0 && suspended);
    Enable(actions->ForceStartAction(), pending == 1 && suspended);
    Enable(actions->RevealOutputAction(), finished > 0);
}

// These two actions depend on the whole queue, not on the selection. Start Exporting stays off in
// any queue state but ready or suspended, and when no task is left to start or continue.
void ExportTaskTreeView::UpdateQueueActions()
{
    const auto actions = m_actions.lock();
    const auto manager = m_manager.lock();
    if (!actions || !manager)
        return;
    Enable(actions->RemoveFinishedTasksAction(), !manager->TasksInStates(ExportTaskManager::Ended).empty());
    const bool readyOrSuspended = QueueIs(AsyncTaskQueue::State_Ready) || QueueIs(AsyncTaskQueue::State_Suspended);
    Enable(actions->StartExportingAction(),
           readyOrSuspended
               && !manager->TasksInStates(ExportTaskManager::NotStarted | ExportTaskManager::InProgress).empty());
}

void ExportTaskTreeView::SaveOutputAs()
{
    const auto manager = m_manager.lock();
    // Checked again although the action is enabled by the same rule, since OnItemClicked also
    // triggers it.
    if (!manager || !QueueIs(AsyncTaskQueue::State_Suspended))
        return;
    // Taken before the dialog opens: its event loop can change selection and queue, and the shared
    // pointers keep these tasks alive meanwhile.
    const std::vector<ExportTaskPtr> pending = SelectedTasks(Pending);
    const auto task = std::dynamic_pointer_cast<ExportTask>(PickTask(pending));
    const auto preset = task ? task->Preset() : nullptr;
    if (!preset)
        return;

    QFileInfo start(task->ExportPath());
    // The dialog starts in the task's own folder if that exists, else in the default export
    // directory, else on the desktop; the file name is kept throughout.
    if (!start.absoluteDir().exists()) {
        start = QFileInfo(common::KespUserPref::DefaultExportDirectory() + QLatin1Char('/') + start.fileName());
        if (!start.absoluteDir().exists())
            start = QFileInfo(platform::KnownFolders::Path(platform::KnownFolder::Desktop) + QLatin1Char('/')
                              + start.fileName());
    }
    QString answer;
    // A preset without a file extension has a directory as its output, so a directory is asked
    // for.
    if (!preset->FileExtension().isEmpty())
        answer = QFileDialog::getSaveFileName(window(), QString(), start.absoluteFilePath(), preset->FileFilter());
    else
        answer =
            QFileDialog::getExistingDirectory(window(), QString(), start.absoluteFilePath(), QFileDialog::ShowDirsOnly);
    if (answer.isEmpty())
        return;
    const QFileInfo chosen(answer);
    // For a chosen /out/a.mov the stored folder is /out; for a chosen directory it is that
    // directory's parent.
    common::KespUserPref::SetValue(QStringLiteral("Options"), QStringLiteral("ExportDirectory"), chosen.absolutePath());
    task->SetExportPath(answer);
    m_model->TaskChanged(task);

    // Another waiting task that already had this path gives way. Case is ignored: /out/A.mov and
    // /out/a.mov count as the same file.
    for (const ExportTaskPtr& other : manager->TasksInStates(ExportTaskManager::NotStarted)) {
        const auto otherTask = std::dynamic_pointer_cast<ExportTask>(other);
        if (!otherTask || otherTask == task || !otherTask->Preset())
            continue;
        if (otherTask->ExportPath().compare(answer, Qt::CaseInsensitive) == 0) {
            otherTask->SetExportPath(manager->NextFreeOutputPath(otherTask));
            m_model->TaskChanged(otherTask);
        }
    }
    const QString folder = chosen.absolutePath();
    // The other selected tasks follow into the same folder under their own names: /old/b.mov with
    // extension mov becomes /out/b.mov. That path is set first, and NextFreeOutputPath then gives
    // the one to keep.
    for (const ExportTaskPtr& other : pending) {
        const auto otherTask = std::dynamic_pointer_cast<ExportTask>(other);
        if (!otherTask || otherTask == task || otherTask->ExportPath().isEmpty())
            continue;
        const auto otherPreset = otherTask->Preset();
        if (!otherPreset)
            continue;
        const QString base = QFileInfo(otherTask->ExportPath()).baseName();
        const QString extension = otherPreset->FileExtension();
        otherTask->SetExportPath(extension.isEmpty() ? QStringLiteral("%1/%2").arg(folder, base)
                                                     : QStringLiteral("%1/%2.%3").arg(folder, base, extension));
        otherTask->SetExportPath(manager->NextFreeOutputPath(otherTask));
        m_model->TaskChanged(otherTask);
    }
    manager->SaveQueue();
}

void ExportTaskTreeView::RevealSelectedOutput()
{
    const auto task = std::dynamic_pointer_cast<ExportTask>(PickTask(SelectedTasks(Finished)));
    if (!task)
        return;
    const QString path = QDir::toNativeSeparators(task->ExportPath());
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        QMessageBox::critical(window(), QString(), tr("The exported file or directory does not exist."));
        return;
    }
    if (!common::FileUtilities::RevealInExplorer(path))
        QMessageBox::critical(window(), QString(),
                              tr("An error occurred when attempting to display the file or directory path."));
}

void ExportTaskTreeView::DuplicateSelectedTasks()
{
    const auto manager = m_manager.lock();
    if (!manager)
        return;
    // OnTaskInserted clears the selection, so the copies are gathered first and selected together
    // at the end. The loop's list of source tasks is built once, before the first copy.
    std::vector<ExportTaskPtr> copies;
    for (const ExportTaskPtr& task : SelectedTasks(Pending | Active | Finished)) {
        if (ExportTaskPtr copy = manager->DuplicateTask(task))
            copies.push_back(std::move(copy));
    }
    clearSelection();
    for (const ExportTaskPtr& copy : copies)
        selectionModel()->select(m_model->IndexFromTask(copy), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void ExportTaskTreeView::ForceStartSelectedTask()
{
    const auto manager = m_manager.lock();
    const std::vector<ExportTaskPtr> pending = SelectedTasks(Pending);
    if (manager && pending.size() == 1 && QueueIs(AsyncTaskQueue::State_Suspended))
        manager->StartTaskNow(pending.front());
}

void ExportTaskTreeView::RemoveSelectedTasks()
{
    const auto manager = m_manager.lock();
    if (!manager)
        return;
    QMessageBox box(QMessageBox::Warning, QString(),
                    tr("Are you sure you want to cancel and remove the selected task(s)?"),
                    QMessageBox::Yes | QMessageBox::No, window());
    box.setDefaultButton(QMessageBox::Yes);
    box.setInformativeText(tr("This cannot be undone."));
    box.setProperty("add-messagebox-auto-accept", QStringLiteral("ShowRemoveExportTasksDialog"));
    if (box.exec() != QMessageBox::Yes)
        return;
    // Read before anything is cancelled, so a task whose state changes in the loop below is not
    // taken for a finished one.
    const std::vector<ExportTaskPtr> finished = SelectedTasks(Finished);
    for (const ExportTaskPtr& task : SelectedTasks(Pending | Active)) {
        // Cancel is for a task with a run to stop. For one without, the signal and the state are
        // set from here, in that order.
        if (task->IsRunning()) {
            task->Cancel();
        } else {
            emit task->HasCancelled();
            task->SetCurrentState(AsyncTask::State_Cancelled);
        }
    }
    for (const ExportTaskPtr& task : finished)
        manager->RemoveTask(task);
}

void ExportTaskTreeView::RemoveFinishedTasks()
{
    const auto manager = m_manager.lock();
    if (!manager)
        return;
    const std::vector<ExportTaskPtr> ended = manager->TasksInStates(ExportTaskManager::Ended);
    if (ended.empty())
        return;
    if (const auto actions = m_actions.lock())
        Enable(actions->RemoveFinishedTasksAction(), false);
    // The loop walks its own list, so removals cannot upset it; OnTaskRemoved drops the rows.
    for (const ExportTaskPtr& task : ended)
        manager->RemoveTask(task);
}

void ExportTaskTreeView::ToggleExporting()
{
    const auto manager = m_manager.lock();
    const auto actions = m_actions.lock();
    if (!manager || !actions)
        return;
    // The action is turned off while the request is under way, and the queue's suspended and
    // resumed signals turn it on again. If Start returns false, the action is left as it was.
    if (QueueIs(AsyncTaskQueue::State_Suspended)) {
        if (manager->Start())
            Enable(actions->StartExportingAction(), false);
    } else if (QueueIs(AsyncTaskQueue::State_Ready)) {
        Enable(actions->StartExportingAction(), false);
        manager->Queue().Suspend();
    }
}

void ExportTaskTreeView::Retarget(const ExportTaskPtr& task, const std::shared_ptr<ExportPreset>& preset)
{
    const auto manager = m_manager.lock();
    const auto exportTask = std::dynamic_pointer_cast<ExportTask>(task);
    if (!manager || !exportTask)
        return;
    // A preset lists the tasks that use it, and OnPresetRemoved walks that list, so the task must
    // leave the old list and join the new one. The new preset must not be null.
    if (const auto previous = exportTask->Preset())
        previous->RemoveTask(exportTask);
    exportTask->SetPreset(preset);
    preset->AddTask(exportTask);
    // Runs once the new preset is in place, since the preset decides the file extension.
    manager->UniqueOutputPath(exportTask, false);
    m_model->TaskChanged(task);
}

void ExportTaskTreeView::ApplyPresetByName(const ExportTaskPtr& task, const QString& presetName)
{
    const auto manager = m_manager.lock();
    if (!manager || !task)
        return;
    const auto presets = manager->PresetManager();
    const auto preset = presets ? presets->FindPreset(presetName) : manager->FindPreset(presetName);
    // A name that names no preset would leave the task without an output type: it keeps its own.
    if (!preset)
        return;
    Retarget(task, preset);
    const std::vector<ExportTaskPtr> pending = SelectedTasks(Pending);
    // The pick spreads only if its row is part of the pending selection: with A and B selected, a
    // pick in A changes both, a pick in C changes C alone.
    if (std::find(pending.begin(), pending.end(), task) != pending.end()) {
        for (const ExportTaskPtr& other : pending) {
            if (other != task)
                Retarget(other, preset);
        }
    }
    manager->SaveQueue();
}

// Makes an output cell act as a link: an inactive task's path leads to the save dialog, a finished
// one's to the file. In other states a click does nothing.
void ExportTaskTreeView::OnItemClicked(const QModelIndex& index)
{
    const auto actions = m_actions.lock();
    const ExportTaskPtr task = m_model->TaskFromIndex(index);
    if (!actions || !task || index.column() != ExportTaskItemModel::ColumnOutput)
        return;
    if (task->CurrentState() == AsyncTask::State_Inactive)
        actions->SaveOutputAsAction()->trigger();
    else if (task->CurrentState() == AsyncTask::State_Finished)
        actions->RevealOutputAction()->trigger();
}

void ExportTaskTreeView::UpdateLinkCursor()
{
    // The null point stands for a mouse that has not moved over the list yet.
    if (m_lastMousePosition.isNull())
        return;
    const QVariant font = indexAt(m_lastMousePosition).data(Qt::FontRole);
    if (font.isValid() && font.value<QFont>().underline())
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
}

void ExportTaskTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    // The queue may have changed state without a selection change, so the actions are worked out
    // again before the menu shows.
    UpdateSelectionActions();
    if (const auto actions = m_actions.lock())
        actions->Menu()->popup(event->globalPos());
}

void ExportTaskTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid() && index.column() == ExportTaskItemModel::ColumnOutput) {
        // QAbstractItemView emits clicked from its release handler. With selection switched off
        // meanwhile, the release leaves the selected rows as they are, and SaveOutputAs, reached
        // through OnItemClicked, can act on all of them.
        setSelectionMode(QAbstractItemView::NoSelection);
        kivo::KespTreeView::mouseReleaseEvent(event);
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        return;
    }
    kivo::KespTreeView::mouseReleaseEvent(event);
}

void ExportTaskTreeView::mouseMoveEvent(QMouseEvent* event)
{
    kivo::KespTreeView::mouseMoveEvent(event);
    m_lastMousePosition = event->pos();
    UpdateLinkCursor();
}

void ExportTaskTreeView::SetAcceptDropLook(bool accepting)
{
    setProperty("accept-drop", accepting);
    // Style sheet rules on a dynamic property are evaluated when the widget is polished, so a new
    // value needs this pair of calls to show.
    style()->unpolish(this);
    style()->polish(this);
}

void ExportTaskTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    const auto manager = m_manager.lock();
    bool readable = true;
    // Read leaves the payload's content in m_drop for the later drag events; without a manager it
    // gets no project.
    const bool accepted = m_drop.Read(event->mimeData(), manager ? manager->Project() : nullptr, &readable);
    // A media-bin payload that is no XML is refused and changes nothing else.
    if (!readable) {
        event->ignore();
        return;
    }
    if (accepted)
        event->acceptProposedAction();
    else
        event->ignore();
    SetAcceptDropLook(accepted);
}

void ExportTaskTreeView::dragMoveEvent(QDragMoveEvent* event)
{
    // Relies on what dragEnterEvent read, so the payload is not parsed at each mouse move.
    if (m_drop.IsEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void ExportTaskTreeView::dragLeaveEvent(QDragLeaveEvent* event)
{
    // Discards what the abandoned drag brought, so it cannot be queued later.
    m_drop.Clear();
    SetAcceptDropLook(false);
    event->accept();
}

void ExportTaskTreeView::dropEvent(QDropEvent* event)
{
    SetAcceptDropLook(false);
    event->acceptProposedAction();
    // What the drag held when it entered is queued; the payload is not read again.
    if (const auto manager = m_manager.lock())
        m_drop.CreateTasks(*manager);
}

} // namespace kesp::ui::exporter
