#pragma once

#include "common/rows/PropertyTreeItemModel.h"

#include <QPointer>

namespace kesp::ui::exporter {

class ExportPresetPropertiesTreeView;

/// The rows of a preset's properties in three columns: "Property" (with a check box for a
/// stream switch), "Value" ("From Source" in italics while the property follows the exported
/// timeline) and "Use Source" (a check box where the property has a "_useSource" companion).
/// Check boxes write through the tree's value writer.
class ExportPresetPropertiesItemModel : public common::PropertyTreeItemModel {
    Q_OBJECT

public:
    enum Column { PropertyColumn = 0, ValueColumn = 1, UseSourceColumn = 2 };

    explicit ExportPresetPropertiesItemModel(ExportPresetPropertiesTreeView* tree);
    ~ExportPresetPropertiesItemModel() override;

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    /// Whether the row's property has a companion, and whether it is set.
    bool HasUseSource(const QModelIndex& index) const;
    bool UsesSource(const QModelIndex& index) const;

    QPointer<ExportPresetPropertiesTreeView> m_tree;
};

} // namespace kesp::ui::exporter
