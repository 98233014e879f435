/*
 * Decides which cells of the preset property tree get an editor and leaves building, filling and
 * reading it to the base delegate. The overrides test the column first and pass on the value
 * column alone. Creating and filling also ask the tree's bound preset whether the row takes its
 * value from the source. That answer is looked up on each call, so a toggled "Use Source" box
 * counts from the next call on.
 */
#include "exportpanel/ExportPresetPropertiesItemDelegate.h"

#include "common/rows/TreeItem.h"
#include "exportpanel/ExportPresetPropertiesItemModel.h"
#include "exportpanel/ExportPresetPropertiesTreeView.h"

namespace kesp::ui::exporter {

namespace {

/// Whether the row's property follows the exported timeline, so that it shows no editor.
bool FollowsSource(const ExportPresetPropertiesTreeView* tree, const QModelIndex& index)
{
    if (!tree)
        return false;
    const auto row = tree->ItemFromIndex(index);
    const ExportPresetPtr preset = tree->Preset();
    return row && preset && preset->UsesSource(row->PropertyKey());
}

} // namespace

// Reader and writer come from the tree and go on to the base class, which also gets the cap on
// recycled editors.
ExportPresetPropertiesItemDelegate::ExportPresetPropertiesItemDelegate(ExportPresetPropertiesTreeView* tree,
                                                                       ValueGetterFn reader, ValueSetterFn writer)
    : PropertyTreeItemDelegate(tree, nullptr, std::move(reader), std::move(writer), ParkedEditors)
    , m_tree(tree)
{
}

ExportPresetPropertiesItemDelegate::~ExportPresetPropertiesItemDelegate() = default;

QWidget* ExportPresetPropertiesItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                                          const QModelIndex& index) const
{
    // A value taken from the source has nothing to edit: the cell reads "From Source".
    if (index.column() != ExportPresetPropertiesItemModel::ValueColumn || FollowsSource(m_tree, index))
        return nullptr;
    return PropertyTreeItemDelegate::createEditor(parent, option, index);
}

void ExportPresetPropertiesItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (index.column() != ExportPresetPropertiesItemModel::ValueColumn)
        return;
    PropertyTreeItemDelegate::setEditorData(editor, index);
    // The base fills the editor first. One that was opened before the row switched to the source
    // is then hidden and disabled, so that it does not cover the "From Source" text.
    if (!editor || !FollowsSource(m_tree, index))
        return;
    editor->hide();
    editor->setUpdatesEnabled(false);
    editor->setEnabled(false);
}

void ExportPresetPropertiesItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                                      const QModelIndex& index) const
{
    if (index.column() == ExportPresetPropertiesItemModel::ValueColumn)
        PropertyTreeItemDelegate::setModelData(editor, model, index);
}

} // namespace kesp::ui::exporter
