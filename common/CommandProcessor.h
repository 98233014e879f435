#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <memory>

class QUndoCommand;
class QUndoStack;

namespace kesp::ui::common {

class AbstractCommand;

/// The undo stack of one document, with transactions that gather the commands pushed while
/// they are open into one undo step. GUI thread only.
class CommandProcessor {
public:
    class UndoException : public std::exception {
    public:
        const char* what() const noexcept override;
    };

    class RedoException : public std::exception {
    public:
        const char* what() const noexcept override;
    };

    CommandProcessor();
    CommandProcessor(const CommandProcessor&) = delete;
    CommandProcessor& operator=(const CommandProcessor&) = delete;
    virtual ~CommandProcessor();

    /// The stack of undo steps; it owns the commands pushed on it.
    QUndoStack* UndoStack() const;

    /// Runs the command and records it; takes ownership. Inside a transaction the command runs
    /// at once as a child of the transaction's step; otherwise it goes on the undo stack, where
    /// it may merge into the previous step. Throws UndoException or RedoException when called
    /// during an undo or during a redo other than a first one. A command that is refused, or
    /// whose first redo throws, is deleted before the exception leaves (unless it was built as
    /// the child of another command, which keeps it).
    void Push(std::unique_ptr<AbstractCommand> command);
    void Push(AbstractCommand* command);

    /// Opens one level of a transaction; the text of a nested level is ignored.
    void BeginTransaction(const QString& text);
    /// Closes one level; the outermost close puts the transaction on the undo stack as one step,
    /// or drops it when nothing was pushed. A close without an open transaction does nothing.
    void EndTransaction();

    /// Whether commands that fold the steps of one editing gesture (typing, for one) into one
    /// undo step do so; on from creation. While off, each such command is an undo step of its own.
    bool MergeEnabled() const;
    void SetMergeEnabled(bool enabled);

    /// The innermost command whose redo is running, else the innermost whose undo is running,
    /// else null.
    AbstractCommand* CurrentCommand() const;
    /// Whether a command's redo or undo is running or a transaction is open: the messages the
    /// models post meanwhile belong to one undo step, whose end the undo stack announces with
    /// indexChanged (a step that records nothing ends without it).
    bool IsRunning() const;
    void ClearProgress();

    /// Runs `enter` before the outermost redo or undo of a command of any processor and `leave`
    /// after it, also when it throws, so that what reads the project from another thread (the
    /// playback's mix) can be kept out while a command changes it. One pair for the program;
    /// empty functions remove it.
    static void SetEditGuard(std::function<void()> enter, std::function<void()> leave);

private:
    friend class AbstractCommand;

    // Used by AbstractCommand.
    void CheckCommandCreation();
    QUndoCommand* OpenTransaction() const;
    void EnterRedo(AbstractCommand* command);
    void LeaveRedo(AbstractCommand* command);
    void EnterUndo(AbstractCommand* command);
    void LeaveUndo(AbstractCommand* command);
    // Drop the command's own entry when an exception leaves its redo or undo.
    void AbandonRedo(AbstractCommand* command);
    void AbandonUndo(AbstractCommand* command);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
