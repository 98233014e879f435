#pragma once

#include "common/AbstractCommand.h"

#include <memory>

namespace kesp::ui::common {

class CommonModel;

/// A command bound to a model, which it keeps alive so that its hooks can post messages to it.
class CommonModelCmd : public AbstractCommand {
public:
    /// `processor` is the command processor of the model's document.
    CommonModelCmd(CommandProcessor* processor, const std::shared_ptr<CommonModel>& model, QUndoCommand* parent);
    ~CommonModelCmd() override;

protected:
    std::shared_ptr<CommonModel> model;
};

} // namespace kesp::ui::common
