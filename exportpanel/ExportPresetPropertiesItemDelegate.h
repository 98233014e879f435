#pragma once

#include "inspector/PropertyTreeItemDelegate.h"

namespace kesp::ui::exporter {

class ExportPresetPropertiesTreeView;

/// The row editors of a preset's properties: the value column only. An editor whose property
/// follows the exported timeline is hidden and disabled.
class ExportPresetPropertiesItemDelegate : public common::PropertyTreeItemDelegate {
    Q_OBJECT

public:
    /// At most this many recycled editors are kept.
    static constexpr int ParkedEditors = 50;

    ExportPresetPropertiesItemDelegate(ExportPresetPropertiesTreeView* tree, ValueGetterFn reader,
                                       ValueSetterFn writer);
    ~ExportPresetPropertiesItemDelegate() override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    QPointer<ExportPresetPropertiesTreeView> m_tree;
};

} // namespace kesp::ui::exporter
