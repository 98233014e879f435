#pragma once

#include "commands/ListItemCmdT.h"

namespace kesp::ui::common {

/// The record of a command that inserts an item into a parent's list at a given index: the
/// named command runs its insert body on redo and its remove body on undo. Nothing is checked
/// here; a named command that needs a range check makes it before this base is built.
template <class Item, class Parent>
class InsertCmdT : public ListItemCmdT<Item, Parent> {
public:
    using ListItemCmdT<Item, Parent>::ListItemCmdT;
};

} // namespace kesp::ui::common
