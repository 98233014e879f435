#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

namespace kesp::ui::exporter {

class ExportTaskTreeView;

/// The persistent editors of the export queue list: a preset box in the preset column, whose
/// pick asks the model for the preset change, and the task's progress bar in the progress
/// column; the other columns paint their text.
class ExportTaskItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit ExportTaskItemDelegate(QPointer<ExportTaskTreeView> view);
    ~ExportTaskItemDelegate() override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    /// Shows the task's current preset in its preset box.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    QPointer<ExportTaskTreeView> m_view;
};

} // namespace kesp::ui::exporter
