#include "common/CommandTransaction.h"

#include "common/CommandProcessor.h"

namespace kesp::ui::common {

CommandTransaction::CommandTransaction(CommandProcessor* processor, const QString& text)
    : m_processor(processor)
{
    m_processor->BeginTransaction(text);
}

CommandTransaction::~CommandTransaction()
{
    m_processor->EndTransaction();
}

} // namespace kesp::ui::common
