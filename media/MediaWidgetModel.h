#pragma once

#include <QAbstractListModel>

#include <memory>

namespace kesp::ui::media {

class MediaModel;

/// The media panel's settings as seven rows, for the panel's widget mapper: group by, arrange by,
/// ascending order, the item count, preview mode, list mode, and whether the folder commands are
/// available. The rows read and write the current project's media-panel keys; an edit posts the
/// key's field change through the media model.
class MediaWidgetModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Row {
        RowGroupBy = 0,
        RowArrangeBy = 1,
        RowAscending = 2,
        RowItemCount = 3,
        RowPreviewMode = 4,
        RowListMode = 5,
        RowFolderCommands = 6,
        RowCount = 7,
    };

    explicit MediaWidgetModel(QObject* parent = nullptr);
    ~MediaWidgetModel() override;

    /// Resets the rows to the settings of `model`'s project.
    void SetMediaModel(const std::shared_ptr<MediaModel>& model);
    /// Tells the mapper that a row's value may have changed.
    void RefreshRow(int row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::weak_ptr<MediaModel> m_model;
};

} // namespace kesp::ui::media
