#include "common/CommandTransaction.h"

#include "common/CommandProcessor.h"
#include "common/CommonModelCmd.h"

namespace kesp::ui::common {

CommandTransaction::CommandTransaction(CommandProcessor* processor, const QString& text)
    : m_processor(processor)
{
    m_processor->BeginTransaction(text);
}

CommandTransaction::CommandTransaction(const std::shared_ptr<CommonModel>& model, const QString& text)
    : CommandTransaction(CommonModelCmd::ProcessorOf(model), text)
{
}

CommandTransaction::~CommandTransaction() { m_processor->EndTransaction(); }

} // namespace kesp::ui::common
