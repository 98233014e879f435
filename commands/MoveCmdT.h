#pragma once

#include "common/CommonModelCmd.h"

#include <QString>

#include <cstddef>

namespace kesp::ui::common {

/// The record of a command that moves an item from one parent's list to another's (or within
/// one): the item, the source parent and index, the target parent and index. The named command's
/// move body runs from source to target on redo and back on undo.
template <class Item, class Parent>
class MoveCmdT : public CommonModelCmd {
public:
    /// `text` (when not empty) is the command's undo text.
    MoveCmdT(const std::shared_ptr<CommonModel>& model, Item item_, Parent source_, std::size_t sourceIndex_,
             Parent target_, std::size_t targetIndex_, const QString& text, QUndoCommand* parentCommand = nullptr)
        : CommonModelCmd(model, parentCommand)
        , item(std::move(item_))
        , source(std::move(source_))
        , sourceIndex(sourceIndex_)
        , target(std::move(target_))
        , targetIndex(targetIndex_)
    {
        if (!text.isEmpty())
            setText(text);
    }
    ~MoveCmdT() override
    {
        target = Parent();
        source = Parent();
        item = Item();
    }

protected:
    Item item;
    Parent source;
    std::size_t sourceIndex;
    Parent target;
    std::size_t targetIndex;
};

} // namespace kesp::ui::common
