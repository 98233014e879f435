/*
 * Presents a tree of shared TreeItem rows to Qt views as a one-column model. Each index carries a
 * raw pointer to its row, while the tree under the root keeps the rows alive, so an index is good
 * only as long as its row stays in the tree. The root itself has no index: an invalid index stands
 * for it in both directions. Changes to the rows go through the reset, insert and remove methods,
 * which bracket them with the notifications that views rely on.
 */
#include "inspector/PropertyTreeItemModel.h"

#include "inspector/TreeItem.h"

namespace kesp::ui::common {

PropertyTreeItemModel::PropertyTreeItemModel()
    : QAbstractItemModel(nullptr)
{
}

PropertyTreeItemModel::~PropertyTreeItemModel() = default;

void PropertyTreeItemModel::ResetRoot(const std::shared_ptr<TreeItem>& root)
{
    beginResetModel();
    // Empties the old root even when someone else still holds it. Installing the current root
    // again therefore leaves it without rows.
    if (m_root)
        m_root->ClearChildren();
    m_root = root;
    endResetModel();
}

QModelIndex PropertyTreeItemModel::IndexOf(const std::shared_ptr<TreeItem>& item) const
{
    if (!item || item == m_root)
        return QModelIndex();
    const std::shared_ptr<TreeItem> parentItem = item->Parent();
    if (!parentItem)
        return QModelIndex();
    return createIndex(parentItem->IndexOf(item.get()), 0, item.get());
}

void PropertyTreeItemModel::InsertItem(const std::shared_ptr<TreeItem>& parent, int position,
                                       const std::shared_ptr<TreeItem>& item)
{
    const int count = static_cast<int>(parent->Children().size());
    // With 3 children, position -1 becomes 0 and 9 becomes 3, which appends. Qt must be told the
    // final row before the insertion happens.
    const int at = position < 0 ? 0 : (position > count ? count : position);
    beginInsertRows(IndexOf(parent), at, at);
    parent->InsertChild(at, item);
    endInsertRows();
}

void PropertyTreeItemModel::RemoveItem(const std::shared_ptr<TreeItem>& item)
{
    const std::shared_ptr<TreeItem> parentItem = item ? item->Parent() : nullptr;
    if (!parentItem)
        return;
    const int row = parentItem->IndexOf(item.get());
    if (row < 0)
        return;
    beginRemoveRows(IndexOf(parentItem), row, row);
    parentItem->RemoveChild(item);
    endRemoveRows();
}

// The result is null only for an invalid index while no root is installed.
TreeItem* PropertyTreeItemModel::ItemOf(const QModelIndex& index) const
{
    if (index.isValid())
        return static_cast<TreeItem*>(index.internalPointer());
    return m_root.get();
}

QModelIndex PropertyTreeItemModel::index(int row, int column, const QModelIndex& parent) const
{
    TreeItem* parentItem = ItemOf(parent);
    if (!parentItem || column != 0 || row < 0 || row >= static_cast<int>(parentItem->Children().size()))
        return QModelIndex();
    return createIndex(row, column, parentItem->Children()[static_cast<std::size_t>(row)].get());
}

QModelIndex PropertyTreeItemModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return QModelIndex();
    const std::shared_ptr<TreeItem> parentItem = ItemOf(child)->Parent();
    // Top-level rows report an invalid parent, matching IndexOf for the root.
    if (!parentItem || parentItem == m_root)
        return QModelIndex();
    const std::shared_ptr<TreeItem> grandParent = parentItem->Parent();
    const int row = grandParent ? grandParent->IndexOf(parentItem.get()) : 0;
    return createIndex(row, 0, parentItem.get());
}

int PropertyTreeItemModel::rowCount(const QModelIndex& parent) const
{
    // By Qt convention only column 0 has children. An invalid index has column -1, so it passes
    // and counts the root's rows.
    if (parent.column() > 0)
        return 0;
    TreeItem* item = ItemOf(parent);
    return item ? static_cast<int>(item->Children().size()) : 0;
}

int PropertyTreeItemModel::columnCount(const QModelIndex&) const { return 1; }

QVariant PropertyTreeItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return QVariant();
    return ItemOf(index)->Label();
}

} // namespace kesp::ui::common
