#pragma once

#include <QString>
#include <QUndoCommand>

namespace kesp::ui::common {

/// The undo step of a transaction; created by the command processor only. Its children have
/// already run when it is pushed, so its first redo does nothing.
class TransactionCommand : public QUndoCommand {
public:
    explicit TransactionCommand(const QString& text);
    ~TransactionCommand() override;

    void redo() override;

private:
    bool m_skipNextRedo = true;
};

} // namespace kesp::ui::common
