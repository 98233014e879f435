#pragma once

#include "common/rows/PropertyTreeItemModel.h"

namespace kesp::ui::common {

/// The item model of the trees beside a keyframe timeline. Besides its base it decides which rows
/// may be selected, dragged and dropped on (by their object kind), gives value rows without a
/// keyframe toggle a placeholder icon so that every value label lines up, and writes the payload
/// of dragged layers, masks, effects, particle parts and 3D model instances and animations: per
/// kind one entry of its own format holding the kind, the count and the rows' identifiers.
/// Drops are not taken through this model (the tree's drop handling reads the payload).
class TimelinePropertyTreeItemModel : public PropertyTreeItemModel {
    Q_OBJECT

public:
    TimelinePropertyTreeItemModel();
    ~TimelinePropertyTreeItemModel() override;

    /// The payload format of dragged rows of `dataType` (with the application version); empty for
    /// kinds that are not dragged.
    static QString MimeFormat(int dataType);
    /// The placeholder icon of value rows without a keyframe toggle.
    static const QIcon& KeyFrameVoidIcon();

    /// True for every row that may have children, without counting them.
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
};

} // namespace kesp::ui::common
