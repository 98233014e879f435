#include "inspector/PropertyTree.h"

#include <QHeaderView>

namespace kesp::ui::common {

PropertyTree::PropertyTree(QWidget* parent)
    : kivo::KespTreeView(parent)
{
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

PropertyTree::~PropertyTree() = default;

} // namespace kesp::ui::common
