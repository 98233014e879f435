/*
 * Translates between the integer codes kept in the current project's metadata and the values the
 * panel's widgets show. Reads and writes look the project up afresh through a weakly held media
 * model, so no setting is cached here, and without a model or project they give an empty value or
 * false. A successful write stores the code, posts the change through the media model and then
 * announces a row to the views.
 */
#include "media/MediaWidgetModel.h"

#include "common/DataField.h"
#include "engines/ledra/project/Project.h"
#include "media/MediaModel.h"

#include <QCoreApplication>

namespace kesp::ui::media {

using namespace common;

MediaWidgetModel::MediaWidgetModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

MediaWidgetModel::~MediaWidgetModel() = default;

void MediaWidgetModel::SetMediaModel(const std::shared_ptr<MediaModel>& model)
{
    beginResetModel();
    m_model = model;
    endResetModel();
}

void MediaWidgetModel::RefreshRow(int row)
{
    // RowCount itself is out of range: valid rows run from 0 to 6, and other numbers are ignored
    // without a signal.
    if (row >= 0 && row < RowCount)
        emit dataChanged(index(row), index(row));
}

int MediaWidgetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : RowCount; }

Qt::ItemFlags MediaWidgetModel::flags(const QModelIndex& index) const
{
    // The item count and the folder commands are flagged editable too; setData turns them down in
    // its default case.
    return QAbstractListModel::flags(index) | Qt::ItemIsEditable;
}

QVariant MediaWidgetModel::data(const QModelIndex& index, int) const
{
    const auto model = m_model.lock();
    const auto project = model ? model->CurrentProject() : nullptr;
    if (!project || !index.isValid())
        return QVariant();
    const auto& metadata = project->Metadata();
    const auto owner = project->ID();
    const auto value = [&](int key) { return metadata.IntegerValue(owner, key); };
    switch (index.row()) {
    // Stored codes begin at 1000 while the widgets count from 0, so a stored 1002 reads as 2 and
    // setData adds the 1000 back.
    case RowGroupBy: return value(FieldMediaPanelGroupBy) - 1000;
    case RowArrangeBy: return value(FieldMediaPanelArrangeBy) - 1000;
    case RowAscending: return value(FieldMediaPanelSortOrder) == 0;
    case RowItemCount: {
        int count = 0;
        for (const auto& asset : project->Assets().All())
            if (!asset->IsHidden())
                ++count;
        return QCoreApplication::translate("kesp::ui::media::MediaPanelWidget", "%n item(s)", nullptr, count);
    }
    case RowPreviewMode: return value(FieldMediaPanelDisplayMode) == 1001;
    case RowListMode: return value(FieldMediaPanelDisplayMode) == 1000;
    case RowFolderCommands:
        return value(FieldMediaPanelGroupBy) == 1001 && !metadata.BooleanValue(owner, FieldMediaPanelSearchActive);
    default: return QVariant();
    }
}

bool MediaWidgetModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    const auto model = m_model.lock();
    const auto project = model ? model->CurrentProject() : nullptr;
    if (!project || !index.isValid())
        return false;
    int key = 0;
    int stored = 0;
    int changed = index.row();
    switch (index.row()) {
    case RowGroupBy:
        key = FieldMediaPanelGroupBy;
        stored = value.toInt() + 1000;
        break;
    case RowArrangeBy:
        key = FieldMediaPanelArrangeBy;
        stored = value.toInt() + 1000;
        break;
    case RowAscending:
        key = FieldMediaPanelSortOrder;
        stored = value.toBool() ? 0 : 1;
        break;
    case RowPreviewMode:
        key = FieldMediaPanelDisplayMode;
        stored = value.toBool() ? 1001 : 1000;
        break;
    case RowListMode:
        key = FieldMediaPanelDisplayMode;
        // The preview row's key with the sense turned round: true stores 1000 and false 1001, so
        // after either edit exactly one of the two mode rows reads true.
        stored = value.toBool() ? 1000 : 1001;
        changed = RowPreviewMode;
        break;
    default: return false;
    }
    // Stored before it is posted, so a receiver that reads the setting back finds the new value.
    project->Metadata().SetIntegerValue(project->ID(), key, stored);
    model->PostSettingChange(key);
    RefreshRow(changed);
    return true;
}

} // namespace kesp::ui::media
