#include "common/TransactionCommand.h"

namespace kesp::ui::common {

TransactionCommand::TransactionCommand(const QString& text)
    : QUndoCommand(text)
{
}

TransactionCommand::~TransactionCommand() = default;

void TransactionCommand::redo()
{
    if (m_skipNextRedo) {
        m_skipNextRedo = false;
        return;
    }
    QUndoCommand::redo();
}

} // namespace kesp::ui::common
