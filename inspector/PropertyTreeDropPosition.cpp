#include "common/rows/TreeItem.h"
#include "inspector/PropertyTree.h"

namespace kesp::ui::common {

namespace {

/// The index, walked up to the first row whose kind is in `dataTypes` (itself when empty).
/// `itemAtIndex`, when not null, is the index's own row (a row's item is that of every column).
QModelIndex RowOfType(PropertyTree* tree, const QModelIndex& index, const std::shared_ptr<TreeItem>& itemAtIndex,
                      const std::set<int>& dataTypes)
{
    if (!index.isValid() || dataTypes.empty())
        return index;
    const QModelIndex first = index.sibling(index.row(), 0);
    if (itemAtIndex && dataTypes.count(itemAtIndex->Kind()) != 0)
        return first;
    for (QModelIndex at = itemAtIndex ? first.parent() : first; at.isValid(); at = at.parent()) {
        const std::shared_ptr<TreeItem> item = tree->ItemFromIndex(at);
        if (item && dataTypes.count(item->Kind()) != 0)
            return at;
    }
    return QModelIndex();
}

/// The line end in the view's coordinates and the insertion row for the row `index` (of the wanted
/// kind; invalid when there is none) and the point `pos`. `tree`, the view when it is a property
/// tree, gives the blocks it keeps for drags.
QPoint DropPositionIn(QTreeView* view, PropertyTree* tree, const QModelIndex& index, const QPoint& pos, int64_t* row)
{
    const auto blockOf = [view, tree](const QModelIndex& at) {
        return tree ? tree->KeptSubtreeRect(at) : PropertyTree::SubtreeRect(view, at);
    };
    int64_t insertion = 0;
    QPoint at;
    if (index.isValid()) {
        const QRect rect = blockOf(index);
        insertion = index.row();
        if (pos.y() < (rect.top() + rect.bottom()) / 2) {
            at = QPoint(rect.left(), rect.top() - 1);
        } else {
            at = QPoint(rect.left(), rect.bottom());
            insertion = index.row() + 1;
        }
    } else if (!view->model() || view->model()->rowCount(view->rootIndex()) == 0) {
        at = QPoint(0, 0);
    } else {
        const int count = view->model()->rowCount(view->rootIndex());
        const QRect rect = blockOf(view->model()->index(count - 1, 0, view->rootIndex()));
        at = QPoint(rect.left(), rect.bottom());
        insertion = count;
    }
    if (row)
        *row = insertion;
    return at;
}

} // namespace

QModelIndex PropertyTree::IndexOfTypeAt(PropertyTree* tree, const QPoint& pos, const std::set<int>& dataTypes)
{
    return tree ? RowOfType(tree, tree->indexAt(pos), nullptr, dataTypes) : QModelIndex();
}

QRect PropertyTree::SubtreeRect(QTreeView* view, const QModelIndex& index)
{
    if (!view || !index.isValid())
        return QRect();
    QRect rect = view->visualRect(index);
    const QAbstractItemModel* model = index.model();
    if (view->isExpanded(index) && model->hasChildren(index)) {
        const int count = model->rowCount(index);
        for (int i = 0; i < count; ++i)
            rect = rect.united(SubtreeRect(view, model->index(i, 0, index)));
    }
    return rect;
}

QPoint PropertyTree::DropPositionAt(QTreeView* view, const QPoint& pos, const std::set<int>& dataTypes, int64_t* row)
{
    return DropPositionAt(view, pos, view ? view->indexAt(pos) : QModelIndex(), dataTypes, row);
}

QPoint PropertyTree::DropPositionAt(QTreeView* view, const QPoint& pos, const QModelIndex& indexAtPos,
                                    const std::set<int>& dataTypes, int64_t* row)
{
    if (!view) {
        // Nothing to map against: the start of an empty list.
        if (row)
            *row = 0;
        return QPoint();
    }
    auto* tree = qobject_cast<PropertyTree*>(view);
    return view->mapToGlobal(tree ? DropPositionInView(tree, pos, indexAtPos, nullptr, dataTypes, row)
                                  : DropPositionIn(view, nullptr, indexAtPos, pos, row));
}

QPoint PropertyTree::DropPositionInView(PropertyTree* tree, const QPoint& pos, const QModelIndex& indexAtPos,
                                        const std::shared_ptr<TreeItem>& itemAtPos, const std::set<int>& dataTypes,
                                        int64_t* row)
{
    return DropPositionIn(tree, tree, RowOfType(tree, indexAtPos, itemAtPos, dataTypes), pos, row);
}

} // namespace kesp::ui::common
