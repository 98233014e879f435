/*
 * Presents the property rows of the bound preset and turns clicks on check boxes into property
 * writes. The model keeps no values: text, font, alignment and check states are worked out on each
 * request from the preset that the tree returns. A toggle goes through the tree's SetPresetValue,
 * after which the model announces the touched cells. When the preset is gone, the queries fall
 * back to empty values or unchecked boxes.
 */
#include "exportpanel/ExportPresetPropertiesItemModel.h"

#include "common/rows/TreeItem.h"
#include "exportpanel/ExportPresetPropertiesTreeView.h"

#include <QCoreApplication>
#include <QFont>
#include <QSize>

namespace kesp::ui::exporter {

using common::TreeItem;

namespace {

constexpr int kColumns = 3;
constexpr int kHeaderHeight = 22;
constexpr int kHeaderWidths[kColumns] = {150, 200, 100};
const char* const kHeaderTexts[kColumns] = {
    QT_TRANSLATE_NOOP("ExportPresetPropertiesItemModel", "Property"),
    QT_TRANSLATE_NOOP("ExportPresetPropertiesItemModel", "Value"),
    QT_TRANSLATE_NOOP("ExportPresetPropertiesItemModel", "Use Source"),
};

// Builds the key of the switch that belongs to a property: "width" gives "width_useSource". The
// tree appends the same suffix when it compares keys, so both places must change together.
std::string CompanionKey(const std::string& key) { return key + "_useSource"; }

} // namespace

ExportPresetPropertiesItemModel::ExportPresetPropertiesItemModel(ExportPresetPropertiesTreeView* tree)
    : m_tree(tree)
{
}

ExportPresetPropertiesItemModel::~ExportPresetPropertiesItemModel() = default;

int ExportPresetPropertiesItemModel::columnCount(const QModelIndex& parent) const
{
    // The invalid index stands for the root, which has all three columns. Below it, children hang
    // from column 0 alone, as Qt's tree models expect, so a parent in column 1 or 2 reports 0
    // columns.
    if (!parent.isValid())
        return kColumns;
    return parent.column() == 0 && parent.model() == this ? kColumns : 0;
}

bool ExportPresetPropertiesItemModel::HasUseSource(const QModelIndex& index) const
{
    // The result of ItemOf is used without a null test, so callers must pass a valid index of this
    // model while a root item is set. data, setData and flags check this before they get here.
    const ExportPresetPtr preset = m_tree ? m_tree->Preset() : nullptr;
    return preset && preset->HasUseSourceFlag(ItemOf(index)->PropertyKey());
}

bool ExportPresetPropertiesItemModel::UsesSource(const QModelIndex& index) const
{
    const ExportPresetPtr preset = m_tree ? m_tree->Preset() : nullptr;
    return preset && preset->UsesSource(ItemOf(index)->PropertyKey());
}

QVariant ExportPresetPropertiesItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this || !RootItem())
        return PropertyTreeItemModel::data(index, role);
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (column == PropertyColumn)
            return PropertyTreeItemModel::data(index, role);
        // A value cell has no text of its own unless it follows the source; otherwise its
        // persistent editor shows the value.
        if (column == ValueColumn && UsesSource(index))
            return QCoreApplication::translate("ExportPresetPropertiesItemModel", "From Source");
        return QVariant();
    // Editors get their value through the tree's reader callback, so the model offers none for
    // editing.
    case Qt::EditRole: return QVariant();
    case Qt::FontRole: {
        QFont font;
        font.setItalic(column == ValueColumn && UsesSource(index));
        return font;
    }
    case Qt::TextAlignmentRole:
        if (column == ValueColumn && !UsesSource(index))
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant();
    case Qt::CheckStateRole: {
        const TreeItem& row = *ItemOf(index);
        if (column == PropertyColumn && (row.ItemFlags() & common::TreeItem::ItemCheckable)) {
            const boost::any value = m_tree ? m_tree->PresetValue(nullptr, row.PropertyKey()) : boost::any();
            // The pointer form of any_cast yields null instead of throwing when the value is empty
            // or no bool, and such a row reads as unchecked.
            const bool* on = boost::any_cast<bool>(&value);
            return (on && *on) ? Qt::Checked : Qt::Unchecked;
        }
        if (column == UseSourceColumn && HasUseSource(index))
            return UsesSource(index) ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    }
    default: return PropertyTreeItemModel::data(index, role);
    }
}

bool ExportPresetPropertiesItemModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.model() != this || role != Qt::CheckStateRole || !RootItem() || !m_tree)
        return false;
    // Only the full Qt::Checked, which is 2, switches the property on; a value of 1,
    // Qt::PartiallyChecked, counts as off.
    const bool on = value.toInt() == Qt::Checked;
    const auto row = m_tree->ItemFromIndex(index);
    if (!row)
        return false;
    if (index.column() == UseSourceColumn && HasUseSource(index)) {
        // The box writes the companion key, not the property's own key, so the property keeps its
        // own value while it follows the source.
        m_tree->SetPresetValue(row, on, CompanionKey(row->PropertyKey()));
        emit dataChanged(index, index, {Qt::CheckStateRole});
        const QModelIndex valueCell = index.sibling(index.row(), ValueColumn);
        // No roles are named, which tells views that everything may have changed: the text,
        // italics and alignment of the value cell all depend on the companion.
        emit dataChanged(valueCell, valueCell);
        return true;
    }
    if (index.column() == PropertyColumn && (row->ItemFlags() & common::TreeItem::ItemCheckable)) {
        m_tree->SetPresetValue(row, on, row->PropertyKey());
        emit dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }
    return false;
}

QVariant ExportPresetPropertiesItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumns)
        return QVariant();
    if (role == Qt::DisplayRole)
        return QCoreApplication::translate("ExportPresetPropertiesItemModel", kHeaderTexts[section]);
    if (role == Qt::SizeHintRole) {
        // Both dimensions are replaced, so section 1 comes out 200 wide and 22 high whatever the
        // base class returns.
        QSize size = PropertyTreeItemModel::headerData(section, orientation, role).toSize();
        size.setHeight(kHeaderHeight);
        size.setWidth(kHeaderWidths[section]);
        return size;
    }
    return QVariant();
}

Qt::ItemFlags ExportPresetPropertiesItemModel::flags(const QModelIndex& index) const
{
    if (!RootItem())
        return Qt::NoItemFlags;
    if (!index.isValid() || index.model() != this)
        return PropertyTreeItemModel::flags(index);
    const TreeItem& row = *ItemOf(index);
    // A disabled row keeps the editable flag but is neither selectable nor enabled.
    Qt::ItemFlags result = Qt::ItemIsEditable;
    if (row.IsEnabled())
        result |= Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // The same two cases for which data returns a check state are made checkable here; keep both
    // in step, or a box would show that cannot be clicked.
    const bool checkable = index.column() == PropertyColumn ? (row.ItemFlags() & common::TreeItem::ItemCheckable) != 0
                                                            : index.column() == UseSourceColumn && HasUseSource(index);
    if (checkable)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

} // namespace kesp::ui::exporter
