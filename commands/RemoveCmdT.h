#pragma once

#include "commands/ListItemCmdT.h"

namespace kesp::ui::common {

/// The record of a command that removes an item from a parent's list: the item, the parent and
/// the item's index in the list. The list operations are the derived command's.
template <class Item, class Parent>
class RemoveCmdT : public ListItemCmdT<Item, Parent> {
public:
    using ListItemCmdT<Item, Parent>::ListItemCmdT;
};

} // namespace kesp::ui::common
