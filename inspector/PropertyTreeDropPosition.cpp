#include "common/rows/TreeItem.h"
#include "inspector/PropertyTree.h"

namespace kesp::ui::common {

namespace {

/// The index, walked up to the first row whose kind is in `dataTypes` (itself when empty).
QModelIndex RowOfType(PropertyTree* tree, const QModelIndex& index, const std::set<int>& dataTypes)
{
    if (!index.isValid() || dataTypes.empty())
        return index;
    for (QModelIndex at = index.sibling(index.row(), 0); at.isValid(); at = at.parent()) {
        const std::shared_ptr<TreeItem> item = tree->ItemFromIndex(at);
        if (item && dataTypes.count(item->Kind()) != 0)
            return at;
    }
    return QModelIndex();
}

} // namespace

QModelIndex PropertyTree::IndexOfTypeAt(PropertyTree* tree, const QPoint& pos, const std::set<int>& dataTypes)
{
    return tree ? RowOfType(tree, tree->indexAt(pos), dataTypes) : QModelIndex();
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
    int64_t insertion = 0;
    QPoint global;
    auto* tree = qobject_cast<PropertyTree*>(view);
    const QModelIndex index = tree ? RowOfType(tree, indexAtPos, dataTypes) : indexAtPos;
    if (!view) {
        // Nothing to map against: the start of an empty list.
    } else if (index.isValid()) {
        const QRect rect = SubtreeRect(view, index);
        insertion = index.row();
        if (pos.y() < (rect.top() + rect.bottom()) / 2) {
            global = view->mapToGlobal(QPoint(rect.left(), rect.top() - 1));
        } else {
            global = view->mapToGlobal(QPoint(rect.left(), rect.bottom()));
            insertion = index.row() + 1;
        }
    } else if (!view->model() || view->model()->rowCount(view->rootIndex()) == 0) {
        global = view->mapToGlobal(QPoint(0, 0));
    } else {
        const int count = view->model()->rowCount(view->rootIndex());
        const QRect rect = SubtreeRect(view, view->model()->index(count - 1, 0, view->rootIndex()));
        global = view->mapToGlobal(QPoint(rect.left(), rect.bottom()));
        insertion = count;
    }
    if (row)
        *row = insertion;
    return global;
}

} // namespace kesp::ui::common
