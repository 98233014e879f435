#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

namespace kesp::ui::exporter {

class ExportTask;
class ExportTaskTreeView;

/// The persistent editors of the export queue list: a preset box in the preset column, whose
/// pick asks the model for the preset change; the area toggle and duration in the duration
/// column, which change the task's range and save the queue; and the task's progress bar in
/// the progress column. The preset and the range can be changed only while the task waits and
/// has rendered nothing. The other columns paint their text.
class ExportTaskItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    /// Rows are this high.
    static constexpr int RowHeight = 23;

    explicit ExportTaskItemDelegate(QPointer<ExportTaskTreeView> view);
    ~ExportTaskItemDelegate() override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    /// Shows the task's preset, or its area and duration, and whether they can be changed.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// Whether the task's preset and range can still be changed: it waits and has rendered
    /// nothing.
    static bool CanEdit(const ExportTask& task);

protected:
    /// A cell under a widget paints no text.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    /// Writes the sending editor back at once, its signals blocked meanwhile.
    void CommitSender();

    QPointer<ExportTaskTreeView> m_view;
    mutable QPointer<QWidget> m_committing;
};

} // namespace kesp::ui::exporter
