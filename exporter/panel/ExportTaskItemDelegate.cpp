/*
 * Makes and places the widgets that sit in the cells of the export queue. createEditor picks the
 * widget by column, setEditorData refreshes the preset box from its task, and updateEditorGeometry
 * centres either widget in its row. A pick in the box goes to the model, not straight to the task.
 */
#include "exporter/panel/ExportTaskItemDelegate.h"

#include "exporter/ExportTask.h"
#include "exporter/panel/ExportPresetComboBox.h"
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
    if (!m_view)
        return nullptr;
    const ExportTaskPtr task = m_view->Model()->TaskFromIndex(index);
    if (!task)
        return nullptr;
    if (index.column() == ExportTaskItemModel::ColumnPreset) {
        // Only an ExportTask has a preset; another kind of task gets no box.
        const auto exportTask = std::dynamic_pointer_cast<ExportTask>(task);
        const auto manager = m_view->TaskManager();
        if (!exportTask || !manager)
            return nullptr;
        auto* box = new ExportPresetComboBox(parent);
        box->setFocusPolicy(Qt::NoFocus);
        box->SetPresetManager(manager->PresetManager());
        box->SetCurrentPreset(exportTask->Preset());
        // The handler lives as long as the box, so it holds model and task weakly and does nothing
        // once either is gone.
        const std::weak_ptr<ExportTaskItemModel> model = m_view->Model();
        const std::weak_ptr<common::AsyncTask> weak = task;
        // Connected after the first SetCurrentPreset, so that filling the box is not taken for a
        // pick.
        connect(box, &ExportPresetComboBox::PresetWasChanged, box, [model, weak](const ExportPresetPtr& preset) {
            const auto lockedModel = model.lock();
            const auto lockedTask = weak.lock();
            if (lockedModel && lockedTask && preset)
                emit lockedModel->SetPresetFromName(lockedTask, preset->Name());
        });
        return box;
    }
    if (index.column() != ExportTaskItemModel::ColumnProgress)
        return nullptr;
    auto* bar = new common::AsyncTaskProgressBar(task, parent);
    bar->setFixedHeight(23);
    return bar;
}

void ExportTaskItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* box = qobject_cast<ExportPresetComboBox*>(editor);
    // The progress bar is no preset box and leaves here.
    if (!box || !m_view)
        return;
    if (const auto task = std::dynamic_pointer_cast<ExportTask>(m_view->Model()->TaskFromIndex(index)))
        box->SetCurrentPreset(task->Preset());
}

void ExportTaskItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                  const QModelIndex&) const
{
    QRect rect = option.rect;
    // A 23 pixel bar in a 31 pixel row starts 4 pixels down; in a lower row it shrinks to the
    // row's height.
    rect.setHeight(std::min(rect.height(), editor->height()));
    rect.moveTop(option.rect.top() + (option.rect.height() - rect.height()) / 2);
    editor->setGeometry(rect);
}

} // namespace kesp::ui::exporter
