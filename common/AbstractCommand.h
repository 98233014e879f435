#pragma once

#include <QString>
#include <QUndoCommand>

#include <cstdint>

namespace kesp::ui::common {

class CommandProcessor;

/// An undoable edit. A redo runs the child commands in order, then the command's own change
/// (`OnRedo`, `AfterRedo`); an undo reverts the own change (`OnUndo`), then undoes the
/// children in reverse order and ends with `AfterUndo`.
class AbstractCommand : public QUndoCommand {
public:
    enum State : int32_t {
        StateNew = 0,
        StateFirstRedo = 1,
        StateUndoing = 2,
        StateRedoing = 3,
        StateIdle = 4,
    };

    /// A null `parent` makes the command a child of the open transaction, if any. Throws
    /// CommandProcessor::RedoException or UndoException when an undo, or a redo other than
    /// the first redo of the innermost running command, is in progress.
    AbstractCommand(CommandProcessor* processor, QUndoCommand* parent);
    ~AbstractCommand() override;

    void undo() override;
    void redo() override;

    /// What the command removes or unlinks; empty when nothing. Within one push or one
    /// transaction a second command with the same `KeyKind` and `Key` is disabled.
    virtual QString Key() const;
    /// The kind of `Key()`: 3 unlink, 4 remove an object, 5 remove a transition; -1 by default.
    virtual int KeyKind() const;

    /// The command's own change; runs after the children on redo.
    virtual void OnRedo();
    /// Reverts the own change; runs before the children on undo.
    virtual void OnUndo();
    virtual void AfterRedo();
    /// Runs after the children have been undone.
    virtual void AfterUndo();

    CommandProcessor* Processor() const { return m_processor; }
    /// A disabled command does nothing on redo and undo, its children included.
    bool IsEnabled() const { return m_enabled; }
    int32_t CommandState() const { return m_state; }

private:
    friend class CommandProcessor;

    static QUndoCommand* CheckedParent(CommandProcessor* processor, QUndoCommand* parent);

    CommandProcessor* m_processor;
    bool m_enabled = true;
    int32_t m_state = StateNew;
    /// False when the command was built with no parent and outside any transaction.
    bool m_hasParent;
};

} // namespace kesp::ui::common
