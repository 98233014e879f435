/*
 * Maps export tasks to tree rows and answers the view's questions about them. A task row holds a
 * weak pointer to its task in the item's editor slot, and that slot is what tells task rows from
 * warning rows. The row's ID comes from the task's own ID, so a task leads to its row without a
 * lookup table here, and TaskFromIndex leads back. The name is stored in the item, while data()
 * reads preset, duration, output and elapsed time from the task at each call, so a dataChanged
 * signal is enough to refresh those.
 */
#include "exportpanel/ExportTaskItemModel.h"

#include "common/TimeFormatUtilities.h"
#include "common/rows/TreeItem.h"
#include "exporter/ExportTask.h"
#include "exporter/presets/ExportPreset.h"

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QRegularExpression>
#include <QSize>

namespace kesp::ui::exporter {

namespace {

constexpr int NoDataType = 1000;
constexpr int TaskRowFlags = 3;
constexpr int WarningRowFlags = 3 | common::TreeItem::ItemFullRow;

struct ColumnText {
    const char* header;
    const char* toolTip;
    int width;
};

// Indexed by the Column enum: entries must keep its order and number, since headerData and data
// check a section only against ColumnCount.
constexpr ColumnText Columns[] = {
    {QT_TRANSLATE_NOOP("ExportTaskItemModel", "Name"),
     QT_TRANSLATE_NOOP("ExportTaskItemModel", "The name of the timeline"), 150},
    {QT_TRANSLATE_NOOP("ExportTaskItemModel", "Preset"),
     QT_TRANSLATE_NOOP("ExportTaskItemModel", "The name of the preset assigned to this task"), 150},
    {QT_TRANSLATE_NOOP("ExportTaskItemModel", "Duration"),
     QT_TRANSLATE_NOOP("ExportTaskItemModel", "The length of the timeline to be exported"), 100},
    {QT_TRANSLATE_NOOP("ExportTaskItemModel", "Progress"),
     QT_TRANSLATE_NOOP("ExportTaskItemModel", "The state and progress of the task"), 100},
    {QT_TRANSLATE_NOOP("ExportTaskItemModel", "Output"),
     QT_TRANSLATE_NOOP("ExportTaskItemModel", "The path to the file or directory to create for the export"), 300},
    {QT_TRANSLATE_NOOP("ExportTaskItemModel", "Elapsed"),
     QT_TRANSLATE_NOOP("ExportTaskItemModel", "The time taken to export the task so far"), 100},
};

QString Translated(const char* text) { return QCoreApplication::translate("ExportTaskItemModel", text); }

qvtl::QvID RowID(const ExportTaskPtr& task)
{
    return qvtl::QvID(task->ID().toString(QUuid::WithoutBraces).toLatin1().constData());
}

// Project Reel and task Intro give Reel/Intro; without a project the label is Intro. Both strings
// go into one arg call, so a %2 inside a project name is not taken for a marker.
QString RowLabel(const ExportTaskPtr& task)
{
    const auto exportTask = std::dynamic_pointer_cast<ExportTask>(task);
    const QString project = exportTask ? exportTask->ProjectName() : QString();
    return project.isEmpty() ? task->Name() : QStringLiteral("%1/%2").arg(project, task->Name());
}

} // namespace

std::shared_ptr<ExportTaskItemModel> ExportTaskItemModel::Create()
{
    return std::shared_ptr<ExportTaskItemModel>(new ExportTaskItemModel);
}

ExportTaskItemModel::ExportTaskItemModel()
    : common::PropertyTreeItemModel(nullptr)
{
    m_refreshTimer.setInterval(1000);
    m_refreshTimer.setSingleShot(false);
    connect(&m_refreshTimer, &QTimer::timeout, this, &ExportTaskItemModel::OnRefreshTick);
}

ExportTaskItemModel::~ExportTaskItemModel() = default;

QModelIndex ExportTaskItemModel::InsertTask(const ExportTaskPtr& task, int row)
{
    if (!task || !RootItem())
        return {};
    auto item = common::TreeItem::CreateObjectItem(RowID(task), RowLabel(task), NoDataType, TaskRowFlags);
    // This slot marks the row as a task's: TaskFromIndex and flags look for exactly this type, so
    // the any must hold a weak_ptr to the base AsyncTask, not to ExportTask.
    item->SetEditor(boost::any(std::weak_ptr<common::AsyncTask>(task)), nullptr);
    InsertItem(RootItem(), row, item);

    // A shared pointer captured in a connection on the task itself would keep the task alive as
    // long as the connection lasts.
    const std::weak_ptr<common::AsyncTask> weak = task;
    connect(task.get(), &common::AsyncTask::StateHasChanged, this, [this, weak](common::AsyncTask::State state) {
        // Starting repaints columns 1 to 3, an ended run 1 to 4; other states leave last at -1 and
        // repaint nothing.
        int last = -1;
        if (state == common::AsyncTask::State_Starting)
            last = ColumnProgress;
        else if (state == common::AsyncTask::State_Cancelled || state == common::AsyncTask::State_Finished
                 || state == common::AsyncTask::State_Error)
            last = ColumnOutput;
        if (last < 0)
            return;
        // The delay lets the other directly connected slots of this state change run first. If the
        // task is gone by then, lock gives null and RepaintColumns returns.
        QTimer::singleShot(1, this, [this, weak, last] { RepaintColumns(weak.lock(), ColumnPreset, last); });
    });
    connect(task.get(), &common::AsyncTask::ProgressValueChanged, this,
            [this, weak] { RepaintColumns(weak.lock(), ColumnProgress, ColumnProgress); });
    return IndexFromTask(task);
}

QModelIndex ExportTaskItemModel::IndexFromTask(const ExportTaskPtr& task) const
{
    return task ? IndexFromID(RowID(task)) : QModelIndex();
}

ExportTaskPtr ExportTaskItemModel::TaskFromIndex(const QModelIndex& index) const
{
    if (!index.isValid())
        return nullptr;
    const common::TreeItem* item = ItemOf(index);
    if (!item)
        return nullptr;
    // The pointer form of any_cast yields null on another type or an empty slot instead of
    // throwing, which is how warning rows end up with no task.
    const auto* weak = boost::any_cast<std::weak_ptr<common::AsyncTask>>(&item->Editor());
    return weak ? weak->lock() : nullptr;
}

std::shared_ptr<common::TreeItem> ExportTaskItemModel::ItemFromTask(const ExportTaskPtr& task) const
{
    const QModelIndex index = IndexFromTask(task);
    if (!index.isValid())
        return nullptr;
    return ItemOf(index)->shared_from_this();
}

QList<QModelIndex> ExportTaskItemModel::AddWarnings(const ExportTaskPtr& task, const QString& text)
{
    QList<QModelIndex> added;
    const auto row = ItemFromTask(task);
    if (!row)
        return added;
    static const QRegularExpression lineBreak(QStringLiteral("[\r\n]"));
    // A \r\n counts as two breaks with an empty part between, which SkipEmptyParts drops:
    // a\r\n\r\nb gives two rows, a and b.
    for (const QString& line : text.split(lineBreak, Qt::SkipEmptyParts)) {
        auto warning = common::TreeItem::CreateObjectItem(qvtl::QvID::Generate(), line, NoDataType, WarningRowFlags);
        warning->SetIcon(QIcon(QStringLiteral(":/images/images/exclamation.png")));
        added.append(InsertItem(row, rowCount(IndexFromItem(row)), warning));
    }
    return added;
}

void ExportTaskItemModel::ClearWarnings(const ExportTaskPtr& task)
{
    const auto row = ItemFromTask(task);
    if (!row)
        return;
    // A copy, because RemoveItem changes the row's own list. Going from last to first, no row
    // still to be removed changes its number.
    const std::vector<std::shared_ptr<common::TreeItem>> warnings = row->Children();
    for (auto it = warnings.rbegin(); it != warnings.rend(); ++it)
        RemoveItem(*it);
}

void ExportTaskItemModel::TaskChanged(const ExportTaskPtr& task) { RepaintColumns(task, 0, ColumnCount - 1); }

void ExportTaskItemModel::NameChanged(const ExportTaskPtr& task)
{
    const auto item = ItemFromTask(task);
    const QModelIndex index = IndexFromTask(task);
    if (!item || !index.isValid())
        return;
    // The name was copied into the item at insertion, so it has to be replaced; a repaint alone
    // would show the old one.
    item->SetName(RowLabel(task), nullptr);
    emit dataChanged(index, index, {Qt::DisplayRole});
}

void ExportTaskItemModel::RepaintColumns(const ExportTaskPtr& task, int first, int last)
{
    const QModelIndex index = IndexFromTask(task);
    if (!index.isValid())
        return;
    // The view answers dataChanged by refreshing the open editors in the range through the
    // delegate, as well as by painting.
    emit dataChanged(index.siblingAtColumn(first), index.siblingAtColumn(last));
}

void ExportTaskItemModel::OnRefreshTick()
{
    for (int row = 0, rows = rowCount(); row < rows; ++row) {
        const QModelIndex cell = index(row, ColumnElapsed);
        emit dataChanged(cell, cell);
    }
}

int ExportTaskItemModel::columnCount(const QModelIndex& parent) const
{
    // By Qt's convention only cells of column 0 have children.
    return !parent.isValid() || parent.column() == 0 ? int(ColumnCount) : 0;
}

QVariant ExportTaskItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return section >= 0 && section < ColumnCount ? QVariant(Translated(Columns[section].header)) : QVariant();
    if (role == Qt::SizeHintRole) {
        QSize size = common::PropertyTreeItemModel::headerData(section, orientation, role).toSize();
        if (section >= 0 && section < ColumnCount)
            size.setWidth(Columns[section].width);
        size.setHeight(22);
        return size;
    }
    return {};
}

QVariant ExportTaskItemModel::data(const QModelIndex& index, int role) const
{
    const ExportTaskPtr task = TaskFromIndex(index);
    // Warning rows and rows whose task has been destroyed show what the item itself holds.
    if (!task)
        return common::PropertyTreeItemModel::data(index, role);
    const auto exportTask = std::dynamic_pointer_cast<ExportTask>(task);
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case ColumnPreset: {
            const auto preset = exportTask ? exportTask->Preset() : nullptr;
            return preset ? preset->DisplayName() : Translated("<No Preset>");
        }
        case ColumnDuration: return exportTask ? exportTask->DurationTimeCode() : QString();
        case ColumnOutput: {
            const QString path = exportTask ? exportTask->ExportPath() : QString();
            return path.isEmpty() ? QStringLiteral("-") : QDir::toNativeSeparators(path);
        }
        case ColumnElapsed:
            // Clamped before the cast: -5 would otherwise turn into 18446744073709551611
            // milliseconds.
            return common::TimeFormatUtilities::DurationText(
                m_timeDisplayFormat, exportTask ? quint64(std::max<qint64>(0, exportTask->ElapsedTimeMS())) : 0);
        default: break;
        }
        break;
    case Qt::EditRole: return {};
    case Qt::ToolTipRole:
        return column >= 0 && column < ColumnCount ? QVariant(Translated(Columns[column].toolTip)) : QVariant();
    case Qt::FontRole:
        // The underline marks the path as a link, for a task that has not begun or has finished.
        // The view's UpdateLinkCursor reads this font to choose the hand cursor, so a change here
        // changes the cursor too.
        if (column == ColumnOutput && exportTask && !exportTask->ExportPath().isEmpty()) {
            const auto state = task->CurrentState();
            if ((state == common::AsyncTask::State_Inactive && exportTask->CurrentFrame() < 0)
                || state == common::AsyncTask::State_Finished) {
                QFont font;
                font.setUnderline(true);
                return font;
            }
        }
        break;
    default: break;
    }
    return common::PropertyTreeItemModel::data(index, role);
}

Qt::ItemFlags ExportTaskItemModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const common::TreeItem* item = ItemOf(index);
    // Only the slot's type is tested, so a row stays selectable even if its task is gone. Warning
    // rows are enabled but not selectable.
    if (item && boost::any_cast<std::weak_ptr<common::AsyncTask>>(&item->Editor()))
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled;
}

} // namespace kesp::ui::exporter
