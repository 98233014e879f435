/*
 * Filters a tree through a map that the row tests themselves fill, so the order in which rows are
 * tested decides which of several equal texts stays visible.
 */
#include "dialogs/FilterDuplicatesProxyModel.h"

FilterDuplicatesProxyModel::FilterDuplicatesProxyModel() = default;

FilterDuplicatesProxyModel::~FilterDuplicatesProxyModel() = default;

void FilterDuplicatesProxyModel::setSourceModel(QAbstractItemModel* source)
{
    // Connected before the base class connects its own handlers, so on a reset the map is already
    // empty when the proxy tests rows again.
    if (source)
        connect(source, &QAbstractItemModel::modelReset, this, [this] { m_seenTexts.clear(); });
    QSortFilterProxyModel::setSourceModel(source);
}

bool FilterDuplicatesProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QModelIndex index = sourceModel()->index(sourceRow, filterKeyColumn(), sourceParent);
    if (!index.isValid())
        return false;
    if (!sourceParent.isValid() && !sourceModel()->hasChildren(index))
        return false;
    const QString text = index.data(Qt::DisplayRole).toString();
    const auto seen = m_seenTexts.constFind(text);
    if (seen == m_seenTexts.constEnd()) {
        m_seenTexts.insert(text, QPersistentModelIndex(index));
        return true;
    }
    return seen.value() == index;
}

bool FilterDuplicatesProxyModel::filterAcceptsColumn(int sourceColumn, const QModelIndex& sourceParent) const
{
    return sourceColumn == 0 && QSortFilterProxyModel::filterAcceptsColumn(sourceColumn, sourceParent);
}
