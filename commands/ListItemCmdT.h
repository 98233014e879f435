#pragma once

#include "common/CommonModelCmd.h"

#include <QString>

#include <cstddef>
#include <stdexcept>

namespace kesp::ui::common {

/// The record of a command that changes a parent's list by one item: the item, the parent (or a
/// variant of parents) and the item's index in the list, fixed when the command is built. The
/// list operations are the named command's; this record only builds, stores and lets go.
template <class Item, class Parent>
class ListItemCmdT : public CommonModelCmd {
public:
    /// `text` (when not empty) is the command's undo text.
    ListItemCmdT(const std::shared_ptr<CommonModel>& model, Item item_, Parent parentObject_, std::size_t index_,
                 const QString& text, QUndoCommand* parentCommand = nullptr)
        : CommonModelCmd(model, parentCommand)
        , item(std::move(item_))
        , parentObject(std::move(parentObject_))
        , index(index_)
    {
        if (!text.isEmpty())
            setText(text);
    }
    ~ListItemCmdT() override
    {
        parentObject = Parent();
        item = Item();
    }

    /// The position of the first entry of `list` that is the same object as `item`. A command
    /// that went on with a position it did not find would act on another item, so a missing
    /// item throws std::logic_error with `message`.
    template <class List>
    static std::size_t FirstIndexOf(const List& list, const Item& item, const char* message)
    {
        std::size_t position = 0;
        for (const auto& each : list) {
            if (each == item)
                return position;
            ++position;
        }
        throw std::logic_error(message);
    }

protected:
    Item item;
    Parent parentObject;
    std::size_t index;
};

} // namespace kesp::ui::common
