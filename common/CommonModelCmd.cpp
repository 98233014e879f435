#include "common/CommonModelCmd.h"

namespace kesp::ui::common {

CommonModelCmd::CommonModelCmd(CommandProcessor* processor, const std::shared_ptr<CommonModel>& model_,
                               QUndoCommand* parent)
    : AbstractCommand(processor, parent)
    , model(model_)
{
}

CommonModelCmd::~CommonModelCmd() = default;

} // namespace kesp::ui::common
