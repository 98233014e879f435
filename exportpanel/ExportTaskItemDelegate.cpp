/*
 * Creates the list's persistent cell editors and carries data between them and the tasks.
 * createEditor picks a widget by column, setEditorData copies task to widget, and setModelData
 * copies the area toggle back, started by CommitSender at a click. The preset box takes another
 * way: it emits the model's SetPresetFromName, and the change is made by whoever handles that
 * signal. m_committing marks the editor being written back, so that a refresh set off by the write
 * does not touch it.
 */
#include "exportpanel/ExportTaskItemDelegate.h"

#include "exporter/ExportTask.h"
#include "exporter/ExportTaskManager.h"
#include "exportpanel/ExportPresetComboBox.h"
#include "exportpanel/ExportTaskDurationEditorWidget.h"
#include "exportpanel/ExportTaskItemModel.h"
#include "exportpanel/ExportTaskTreeView.h"
#include "widgets/AsyncTaskProgressBar.h"

#include <QLabel>
#include <QToolButton>

namespace kesp::ui::exporter {

namespace {

// Null when the view is gone, when the row has no task, as a warning row, or when its task is not
// an ExportTask.
std::shared_ptr<ExportTask> TaskOf(const QPointer<ExportTaskTreeView>& view, const QModelIndex& index)
{
    return view ? std::dynamic_pointer_cast<ExportTask>(view->Model()->TaskFromIndex(index)) : nullptr;
}

} // namespace

ExportTaskItemDelegate::ExportTaskItemDelegate(QPointer<ExportTaskTreeView> view)
    : QStyledItemDelegate(nullptr)
    , m_view(std::move(view))
{
}

ExportTaskItemDelegate::~ExportTaskItemDelegate() = default;

// An inactive task at frame -1 can be edited; an inactive one at frame 12 has rendered already and
// cannot.
bool ExportTaskItemDelegate::CanEdit(const ExportTask& task)
{
    return task.CurrentState() == common::AsyncTask::State_Inactive && task.CurrentFrame() < 0;
}

QWidget* ExportTaskItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                              const QModelIndex& index) const
{
    if (!m_view)
        return nullptr;
    const common::AsyncTaskPtr task = m_view->Model()->TaskFromIndex(index);
    if (!task)
        return nullptr;
    const auto exportTask = std::dynamic_pointer_cast<ExportTask>(task);
    QWidget* editor = nullptr;
    switch (index.column()) {
    case ExportTaskItemModel::ColumnPreset: {
        const auto manager = m_view->TaskManager();
        if (!exportTask || !manager)
            return nullptr;
        auto* box = new ExportPresetComboBox(parent);
        box->setFocusPolicy(Qt::NoFocus);
        box->SetPresetManager(manager->PresetManager());
        box->SetCurrentPreset(exportTask->Preset());
        // Weak pointers let the box outlive the task or the model without keeping either alive.
        const std::weak_ptr<ExportTaskItemModel> model = m_view->Model();
        const std::weak_ptr<common::AsyncTask> weak = task;
        // Connected last, so nothing done to the box above can ask for a preset change.
        connect(box, &ExportPresetComboBox::PresetWasChanged, box, [model, weak](const ExportPresetPtr& preset) {
            const auto lockedModel = model.lock();
            const auto lockedTask = weak.lock();
            if (lockedModel && lockedTask && preset)
                emit lockedModel->SetPresetFromName(lockedTask, preset->Name());
        });
        editor = box;
        break;
    }
    case ExportTaskItemModel::ColumnDuration: {
        if (!exportTask)
            return nullptr;
        auto* duration = new ExportTaskDurationEditorWidget(parent);
        connect(duration, &ExportTaskDurationEditorWidget::ExportAreaWasChanged, this,
                &ExportTaskItemDelegate::CommitSender);
        editor = duration;
        break;
    }
    // Needs only the base task, and returns before the state hook below: setEditorData has nothing
    // to show in a bar.
    case ExportTaskItemModel::ColumnProgress: {
        auto* bar = new common::AsyncTaskProgressBar(task, parent);
        bar->setFixedHeight(RowHeight);
        return bar;
    }
    default: return nullptr;
    }
    // A task that starts can no longer change its preset or range: the editor shows it at once.
    const QPersistentModelIndex cell(index);
    // The editor is the context object, so the connection ends with it. The persistent index
    // follows the row as others shift around it and turns invalid once the row is removed.
    connect(task.get(), &common::AsyncTask::StateHasChanged, editor, [this, editor, cell] {
        if (cell.isValid())
            setEditorData(editor, cell);
    });
    return editor;
}

void ExportTaskItemDelegate::CommitSender()
{
    auto* editor = qobject_cast<QWidget*>(sender());
    if (!editor)
        return;
    // The view handles commitData by calling setModelData at once, so the write is over when the
    // signals go back to their earlier state.
    const bool blocked = editor->blockSignals(true);
    emit commitData(editor);
    editor->blockSignals(blocked);
}

void ExportTaskItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // The write-back refreshes the row; the editor that caused it already shows the change.
    if (!editor || editor == m_committing)
        return;
    const auto task = TaskOf(m_view, index);
    if (!task)
        return;
    if (auto* box = qobject_cast<ExportPresetComboBox*>(editor)) {
        box->SetCurrentPreset(task->Preset());
        box->setEnabled(CanEdit(*task));
    } else if (auto* duration = qobject_cast<ExportTaskDurationEditorWidget*>(editor)) {
        duration->AreaButton()->setChecked(task->ExportArea() == ExportTaskDurationEditorWidget::InOut);
        duration->DurationLabel()->setText(task->DurationTimeCode());
        // With content 0 to 240, an in/out range of 0 to 240 leaves nothing to choose and disables
        // the toggle; an out frame of 200 enables it while the task can be edited.
        const bool narrower =
            task->InFrame() != task->ContentStartFrame() || task->OutFrame() != task->ContentEndFrame();
        duration->AreaButton()->setEnabled(CanEdit(*task) && narrower);
    }
}

void ExportTaskItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* duration = qobject_cast<ExportTaskDurationEditorWidget*>(editor);
    const auto task = TaskOf(m_view, index);
    if (!duration || !task || index.column() != ExportTaskItemModel::ColumnDuration)
        return;
    // Kept and put back at the end, so a nested write leaves the outer one marked.
    const QPointer<QWidget> previous = m_committing;
    m_committing = editor;
    task->SetExportArea(duration->AreaButton()->isChecked() ? ExportTaskDurationEditorWidget::InOut
                                                            : ExportTaskDurationEditorWidget::Content);
    // Set by hand, since setEditorData skips the committing editor.
    duration->DurationLabel()->setText(task->DurationTimeCode());
    // A clip's task is named after its range.
    if (auto* tasks = qobject_cast<ExportTaskItemModel*>(model))
        tasks->NameChanged(task);
    if (const auto manager = m_view ? m_view->TaskManager() : nullptr)
        manager->SaveQueue();
    m_committing = previous;
}

void ExportTaskItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                  const QModelIndex&) const
{
    QRect rect = option.rect;
    // Centres the editor without stretching it: one 23 high in a cell of 40 moves down by (40 -
    // 23) / 2 = 8.
    rect.setHeight(std::min(rect.height(), editor->height()));
    rect.moveTop(option.rect.top() + (option.rect.height() - rect.height()) / 2);
    editor->setGeometry(rect);
}

QSize ExportTaskItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(RowHeight);
    return size;
}

void ExportTaskItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QWidget* widget = m_view ? m_view->indexWidget(index) : nullptr;
    // The cell's text would otherwise be painted behind the editor. A widget with updates off
    // paints nothing, so there the text stays.
    if (widget && widget->updatesEnabled()) {
        option->text.clear();
        option->features &= ~QStyleOptionViewItem::HasDisplay;
    }
}

} // namespace kesp::ui::exporter
