#pragma once

#include "engines/kivo/KespTreeView.h"
#include "exporter/ExportTaskManager.h"
#include "exportpanel/ExportQueueDrop.h"

#include <QPoint>
#include <QPointer>

#include <memory>
#include <vector>

#include <QLabel>

namespace kesp::ui::exporter {

class ExportPreset;
class ExportTaskActions;
class ExportTaskItemDelegate;
class ExportTaskItemModel;

/// The export queue list: one row per task of the export task manager, kept in step with the
/// manager's signals, and the handlers of the queue commands (`ExportTaskActions`). The view
/// never adds or takes rows by itself: its commands go through the manager and come back as
/// the manager's signals. While the queue is empty a hint fills the view.
class ExportTaskTreeView : public kivo::KespTreeView {
    Q_OBJECT

public:
    /// Which selected tasks `SelectedTasks` gives: waiting, running (or failed), finished.
    enum TaskClass { Pending = 1, Active = 2, Finished = 4 };

    explicit ExportTaskTreeView(QWidget* parent = nullptr);
    ~ExportTaskTreeView() override;

    /// Binds the command set; before `SetExportTaskManager`.
    void SetExportTaskActions(const std::shared_ptr<ExportTaskActions>& actions);
    /// Binds the manager and fills the rows from its tasks.
    void SetExportTaskManager(const std::shared_ptr<ExportTaskManager>& manager);
    /// The format of the elapsed column; repaints that column.
    void SetTimeDisplayFormat(int format);

    const std::shared_ptr<ExportTaskItemModel>& Model() const { return m_model; }
    std::shared_ptr<ExportTaskManager> TaskManager() const { return m_manager.lock(); }
    /// The tasks of the selected rows whose class is in `filter`, in row order.
    std::vector<ExportTaskPtr> SelectedTasks(int filter) const;
    QLabel* EmptyHint() const { return m_hint; }

    void SaveOutputAs();
    void RevealSelectedOutput();
    /// Duplicates the selected tasks; the copies end up selected.
    void DuplicateSelectedTasks();
    void ForceStartSelectedTask();
    void RemoveSelectedTasks();
    void RemoveFinishedTasks();
    void ToggleExporting();
    /// Gives the task the preset of that name, and with it every other selected waiting task
    /// when the task is one of them. A name that names no preset changes nothing.
    void ApplyPresetByName(const ExportTaskPtr& task, const QString& presetName);

    void UpdateSelectionActions();
    void UpdateQueueActions();
    void UpdateEmptyHint();
    void UpdateLinkCursor();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    /// Composite shots from the media bin and layers of a composite shot are accepted; the
    /// drop queues them. "accept-drop" is true while an accepted drag is over the list.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void OnItemClicked(const QModelIndex& index);
    void OnTaskInserted(const ExportTaskPtr& task, int row);
    void OnTaskRemoved(const ExportTaskPtr& task);
    void OnTaskMoved(const ExportTaskPtr& task, int row);
    void OnTaskStateChanged(const ExportTaskPtr& task, common::AsyncTask::State state);
    void OnTaskWarning(const ExportTaskPtr& task, const QString& text);
    void OnPresetRemoved(const std::shared_ptr<ExportPreset>& preset);
    /// The task a single-task command works on: the current row's task when it is among
    /// `tasks` and there are several, else the first.
    ExportTaskPtr PickTask(const std::vector<ExportTaskPtr>& tasks) const;
    void Retarget(const ExportTaskPtr& task, const std::shared_ptr<ExportPreset>& preset);
    bool QueueIs(int state) const;
    void OpenEditors(const QModelIndex& row);
    void SetAcceptDropLook(bool accepting);

    std::weak_ptr<ExportTaskManager> m_manager;
    std::shared_ptr<ExportTaskItemModel> m_model;
    std::shared_ptr<ExportTaskItemDelegate> m_delegate;
    std::weak_ptr<ExportTaskActions> m_actions;
    QPointer<QLabel> m_hint;
    QPoint m_lastMousePosition;
    bool m_filling = false;
    ExportQueueDrop m_drop;
};

} // namespace kesp::ui::exporter
