#pragma once

#include "common/rows/PropertyTreeItemModel.h"
#include "exporter/ExportTaskManager.h"

#include <QList>
#include <QModelIndex>
#include <QTimer>

#include <memory>

namespace kesp::ui::common {
class TreeItem;
}

namespace kesp::ui::exporter {

/// The rows of the export queue list: one top-level row per task (the row keeps the task
/// weakly), and below it one full-width row per warning line the task has reported. Six columns:
/// name, preset, duration, progress (drawn by the row's progress bar), output and elapsed time.
/// State changes repaint the affected columns a moment later; progress repaints the progress
/// column at once; the refresh timer, run by the panel while the queue exports, repaints the
/// elapsed column of every row each second.
class ExportTaskItemModel : public common::PropertyTreeItemModel {
    Q_OBJECT

public:
    enum Column { ColumnName, ColumnPreset, ColumnDuration, ColumnProgress, ColumnOutput, ColumnElapsed, ColumnCount };

    static std::shared_ptr<ExportTaskItemModel> Create();
    ~ExportTaskItemModel() override;

    /// Adds the row of `task` under the root at `row` and returns its index.
    QModelIndex InsertTask(const ExportTaskPtr& task, int row);
    QModelIndex IndexFromTask(const ExportTaskPtr& task) const;
    /// The task of a task row; null for a warning row, an invalid index or a task that is gone.
    ExportTaskPtr TaskFromIndex(const QModelIndex& index) const;
    std::shared_ptr<common::TreeItem> ItemFromTask(const ExportTaskPtr& task) const;
    /// Appends one row per non-empty line of `text` under the task's row; the indexes added.
    QList<QModelIndex> AddWarnings(const ExportTaskPtr& task, const QString& text);
    /// Removes the warning rows under the task's row.
    void ClearWarnings(const ExportTaskPtr& task);
    /// Repaints every column of the task's row.
    void TaskChanged(const ExportTaskPtr& task);
    /// Shows the task's current name in its row (a clip's task is named after its range).
    void NameChanged(const ExportTaskPtr& task);

    void SetTimeDisplayFormat(int format) { m_timeDisplayFormat = format; }
    int TimeDisplayFormat() const { return m_timeDisplayFormat; }
    QTimer* RefreshTimer() { return &m_refreshTimer; }

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    /// The preset editor of a row asks for another preset; the view applies it.
    void SetPresetFromName(kesp::ui::exporter::ExportTaskPtr exportTask, QString presetName);

private:
    ExportTaskItemModel();
    void RepaintColumns(const ExportTaskPtr& task, int first, int last);
    void OnRefreshTick();

    int m_timeDisplayFormat = 2;
    QTimer m_refreshTimer;
};

} // namespace kesp::ui::exporter
