#include "exporter/panel/ExportTaskItemDelegate.h"

#include "exporter/panel/ExportTaskItemModel.h"
#include "exporter/panel/ExportTaskTreeView.h"
#include "widgets/AsyncTaskProgressBar.h"

namespace kesp::ui::exporter {

ExportTaskItemDelegate::ExportTaskItemDelegate(QPointer<ExportTaskTreeView> view)
    : QStyledItemDelegate(nullptr)
    , m_view(std::move(view))
{
}

ExportTaskItemDelegate::~ExportTaskItemDelegate() = default;

QWidget* ExportTaskItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                              const QModelIndex& index) const
{
    if (!m_view || index.column() != ExportTaskItemModel::ColumnProgress)
        return nullptr;
    const ExportTaskPtr task = m_view->Model()->TaskFromIndex(index);
    if (!task)
        return nullptr;
    auto* bar = new common::AsyncTaskProgressBar(task, parent);
    bar->setFixedHeight(23);
    return bar;
}

void ExportTaskItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                  const QModelIndex&) const
{
    QRect rect = option.rect;
    rect.setHeight(std::min(rect.height(), editor->height()));
    rect.moveTop(option.rect.top() + (option.rect.height() - rect.height()) / 2);
    editor->setGeometry(rect);
}

} // namespace kesp::ui::exporter
