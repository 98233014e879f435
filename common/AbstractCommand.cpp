/*
 * Runs undoable edits as nested steps and tells the CommandProcessor when each one begins and
 * ends. redo() and undo() bracket the hooks with Enter and Leave calls, or end with Abandon when a
 * hook throws. A command without a processor runs the same hooks unreported.
 */
#include "common/AbstractCommand.h"

#include "common/CommandProcessor.h"

namespace kesp::ui::common {

// Runs in the base initializer, so a forbidden creation throws before QUndoCommand attaches the
// command to a parent.
QUndoCommand* AbstractCommand::CheckedParent(CommandProcessor* processor, QUndoCommand* parent)
{
    if (!processor)
        return parent;
    processor->CheckCommandCreation();
    return parent ? parent : processor->OpenTransaction();
}

AbstractCommand::AbstractCommand(CommandProcessor* processor, QUndoCommand* parent)
    : QUndoCommand(CheckedParent(processor, parent))
    , m_processor(processor)
    , m_hasParent(parent || (processor && processor->OpenTransaction()))
{
}

AbstractCommand::~AbstractCommand() = default;

void AbstractCommand::redo()
{
    m_state = m_state == StateNew ? StateFirstRedo : StateRedoing;
    if (m_processor)
        m_processor->EnterRedo(this);
    // A disabled command still reports Enter and Leave.
    if (m_enabled) {
        try {
            QUndoCommand::redo();
            OnRedo();
            AfterRedo();
        } catch (...) {
            // A failed hook must not leave this command recorded as running.
            if (m_processor)
                m_processor->AbandonRedo(this);
            throw;
        }
    }
    if (m_processor)
        m_processor->LeaveRedo(this);
    m_state = StateIdle;
}

void AbstractCommand::undo()
{
    m_state = StateUndoing;
    if (m_processor)
        m_processor->EnterUndo(this);
    if (m_enabled) {
        try {
            // The own change came after the children's on redo, so it is reverted before them.
            OnUndo();
            QUndoCommand::undo();
            AfterUndo();
        } catch (...) {
            if (m_processor)
                m_processor->AbandonUndo(this);
            throw;
        }
    }
    if (m_processor)
        m_processor->LeaveUndo(this);
    m_state = StateIdle;
}

QString AbstractCommand::Key() const { return QString(); }

int AbstractCommand::KeyKind() const { return -1; }

void AbstractCommand::OnRedo() { }

void AbstractCommand::OnUndo() { }

void AbstractCommand::AfterRedo() { }

void AbstractCommand::AfterUndo() { }

} // namespace kesp::ui::common
