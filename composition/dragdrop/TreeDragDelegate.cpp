#include "composition/dragdrop/TreeDragDelegate.h"

#include "inspector/TimelinePropertyTree.h"

#include <utility>

namespace kesp::ui::composition {

TreeDragDelegate::TreeDragDelegate(QPointer<common::TimelinePropertyTree> tree)
    : m_tree(std::move(tree))
{
}

TreeDragDelegate::~TreeDragDelegate() = default;

bool TreeDragDelegate::CanDrop(const common::DropManager::DropData&) { return false; }

TreeDropDelegate::TreeDropDelegate(QPointer<common::TimelinePropertyTree> tree)
    : m_tree(std::move(tree))
{
}

TreeDropDelegate::~TreeDropDelegate() = default;

bool TreeDropDelegate::Drop(const common::DropManager::DropData&) { return false; }

} // namespace kesp::ui::composition
