#pragma once

#include "common/CommonModelCmd.h"

#include <cstddef>

namespace kesp::ui::common {

/// The record of a command that moves an item from one parent's list to another's (or within
/// one): the item, the source parent and index, the target parent and index.
template <class Item, class Parent>
class MoveCmdT : public CommonModelCmd {
public:
    MoveCmdT(const std::shared_ptr<CommonModel>& model, QUndoCommand* parent, Item item_, Parent source_,
             std::size_t sourceIndex_, Parent target_, std::size_t targetIndex_)
        : CommonModelCmd(model, parent)
        , item(std::move(item_))
        , source(std::move(source_))
        , sourceIndex(sourceIndex_)
        , target(std::move(target_))
        , targetIndex(targetIndex_)
    {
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
