#pragma once

#include "common/CommonModelCmd.h"

#include <cstddef>

namespace kesp::ui::common {

/// The record of a command that changes a parent's list by one item: the item, the parent and
/// the item's index in the list. The list operations are the derived command's.
template <class Item, class Parent>
class ListItemCmdT : public CommonModelCmd {
public:
    ListItemCmdT(const std::shared_ptr<CommonModel>& model, QUndoCommand* parent, Item item_, Parent parentObject_,
                 std::size_t index_)
        : CommonModelCmd(model, parent)
        , item(std::move(item_))
        , parentObject(std::move(parentObject_))
        , index(index_)
    {
    }
    ~ListItemCmdT() override
    {
        parentObject = Parent();
        item = Item();
    }

protected:
    Item item;
    Parent parentObject;
    std::size_t index;
};

} // namespace kesp::ui::common
