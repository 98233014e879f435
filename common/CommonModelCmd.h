#pragma once

#include "common/AbstractCommand.h"

#include <memory>

namespace kesp::ui::common {

class CommonModel;

/// A command bound to a model, which it keeps alive so that its hooks can post messages to it.
class CommonModelCmd : public AbstractCommand {
public:
    /// Takes the command processor of the model's document, which must be alive
    /// (std::bad_weak_ptr otherwise).
    CommonModelCmd(const std::shared_ptr<CommonModel>& model, QUndoCommand* parent);
    /// `processor` is the command processor of the model's document.
    CommonModelCmd(CommandProcessor* processor, const std::shared_ptr<CommonModel>& model, QUndoCommand* parent);
    ~CommonModelCmd() override;

    /// The command processor of the model's document; throws std::bad_weak_ptr when the model
    /// or its document is gone.
    static CommandProcessor* ProcessorOf(const std::shared_ptr<CommonModel>& model);

    /// The model the command posts to.
    const std::shared_ptr<CommonModel>& Model() const { return model; }

protected:
    std::shared_ptr<CommonModel> model;
};

} // namespace kesp::ui::common
