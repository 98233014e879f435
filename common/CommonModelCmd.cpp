#include "common/CommonModelCmd.h"

#include "common/CommonModel.h"
#include "common/application/KespDocument.h"

namespace kesp::ui::common {

CommandProcessor* CommonModelCmd::ProcessorOf(const std::shared_ptr<CommonModel>& model)
{
    const std::shared_ptr<KespDocument> document = model ? model->Document() : nullptr;
    if (!document)
        throw std::bad_weak_ptr();
    return &document->CommandProcessor();
}

CommonModelCmd::CommonModelCmd(const std::shared_ptr<CommonModel>& model_, QUndoCommand* parent)
    : CommonModelCmd(ProcessorOf(model_), model_, parent)
{
}

CommonModelCmd::CommonModelCmd(CommandProcessor* processor, const std::shared_ptr<CommonModel>& model_,
                               QUndoCommand* parent)
    : AbstractCommand(processor, parent)
    , model(model_)
{
}

CommonModelCmd::~CommonModelCmd() = default;

} // namespace kesp::ui::common
