#pragma once

#include "commands/ListItemCmdT.h"

namespace kesp::ui::common {

/// The record of a command that removes an item from a parent's list: the named command runs its
/// remove body on redo and its insert body on undo, both at the index found when it was built.
template <class Item, class Parent>
class RemoveCmdT : public ListItemCmdT<Item, Parent> {
public:
    using ListItemCmdT<Item, Parent>::ListItemCmdT;

    /// Takes the index as the position of the first entry of `list` that is the same object as
    /// the item; std::logic_error "Item was not found in its parent's list." when there is none
    /// (before anything is built).
    template <class List>
    RemoveCmdT(const std::shared_ptr<CommonModel>& model, Item item_, Parent parentObject_, const List& list,
               const QString& text, QUndoCommand* parentCommand = nullptr)
        : ListItemCmdT<Item, Parent>(
            model, item_, std::move(parentObject_),
            ListItemCmdT<Item, Parent>::FirstIndexOf(list, item_, "Item was not found in its parent's list."), text,
            parentCommand)
    {
    }
};

} // namespace kesp::ui::common
