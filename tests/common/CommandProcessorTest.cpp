/*
 * Exercises CommandProcessor and its QUndoStack through small test commands: hook order, command
 * states, transactions, merging, duplicate keys, exceptions and the edit guard. The fixture owns
 * one processor and one log. Logging commands append "name.Hook" entries to that log as they run,
 * so many tests push, undo or redo and then compare the log with a literal sequence. Actions
 * stored in a command before its push let a test observe or disturb the processor from inside a
 * running hook. Raw command pointers are handed over by Push and may be read afterwards only while
 * the stack still keeps their step.
 */
#include "common/CommandProcessor.h"
#include "common/AbstractCommand.h"
#include "common/CommandTransaction.h"
#include "common/CommonModelCmd.h"

#include <gtest/gtest.h>

#include <QUndoStack>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace kesp::ui::common;

namespace {

using Log = std::vector<std::string>;

/// Records every hook in a shared log; optional actions run inside the hooks.
class LoggingCmd : public AbstractCommand {
public:
    // The log is kept by reference and must outlive every use of the hooks. A non-null parent
    // takes ownership, as usual for QUndoCommand, so such a command is not pushed itself.
    LoggingCmd(CommandProcessor* processor, Log& log, std::string name, QUndoCommand* parent = nullptr)
        : AbstractCommand(processor, parent)
        , m_log(log)
        , m_name(std::move(name))
    {
        // The undo text equals the log name, which lets the undo limit test recognise the
        // surviving steps by stack.text().
        setText(QString::fromStdString(m_name));
    }

    // The entry is written before the action runs. A throwing action therefore still leaves its
    // "OnRedo" entry, and a missing "AfterRedo" shows that the run was cut short.
    void OnRedo() override
    {
        m_log.push_back(m_name + ".OnRedo");
        if (onRedo)
            onRedo(*this);
    }
    void OnUndo() override
    {
        m_log.push_back(m_name + ".OnUndo");
        if (onUndo)
            onUndo(*this);
    }
    void AfterRedo() override { m_log.push_back(m_name + ".AfterRedo"); }
    void AfterUndo() override { m_log.push_back(m_name + ".AfterUndo"); }
    // Key and kind are plain fields, so a test must set them before Push, which decides whether
    // the command is enabled. The default empty key never counts as a duplicate.
    QString Key() const override { return key; }
    int KeyKind() const override { return keyKind; }

    // An empty function means that the hook only logs. Set it before Push, because the first redo
    // happens inside that call.
    std::function<void(LoggingCmd&)> onRedo;
    std::function<void(LoggingCmd&)> onUndo;
    QString key;
    int keyKind = -1;

private:
    Log& m_log;
    std::string m_name;
};

/// A drag step: consecutive pushes with the same merge identifier become one undo step.
class DragCmd : public AbstractCommand {
public:
    // The start value is read at construction, so a step must be built after the previous one has
    // run. With pushes to 1 and then 2, the second command stores 1 as its start, not 0.
    DragCmd(CommandProcessor* processor, int mergeId, int& value, int to)
        : AbstractCommand(processor, nullptr)
        , m_mergeId(mergeId)
        , m_value(value)
        , m_from(value)
        , m_to(to)
    {
    }
    // QUndoStack offers a merge only when both identifiers are equal and not -1.
    int id() const override { return m_mergeId; }
    // Takes over only the target and keeps its own start: 0 to 1 merged with 1 to 2 becomes 0 to
    // 2, so one undo returns to 0. The cast relies on equal identifiers meaning equal types, which
    // holds as long as no other command class shares a stack and an identifier with DragCmd.
    bool mergeWith(const QUndoCommand* other) override
    {
        m_to = static_cast<const DragCmd*>(other)->m_to;
        return true;
    }
    void OnRedo() override { m_value = m_to; }
    void OnUndo() override { m_value = m_from; }

private:
    int m_mergeId;
    int& m_value;
    int m_from;
    int m_to;
};

// GoogleTest builds a new fixture for each test, so the stack and the log start empty. Members are
// destroyed in reverse order, the log before the processor, so a command's destructor must not
// write to the log.
class CommandProcessorTest : public ::testing::Test {
protected:
    // The caller must push the result unless it has a parent. Construction itself can throw,
    // because the processor refuses new commands during an undo or a later redo.
    LoggingCmd* Make(const std::string& name, QUndoCommand* parent = nullptr)
    {
        return new LoggingCmd(&processor, log, name, parent);
    }

    CommandProcessor processor;
    // Bound from the processor, so it has to be declared after it.
    QUndoStack& stack = *processor.UndoStack();
    Log log;
};

} // namespace

// A child finishes both redo hooks before the next child or the parent starts. On undo the
// parent's two hooks enclose the children, which are reverted last to first, so the parent's
// AfterUndo runs when the whole tree is back in its old state.
TEST_F(CommandProcessorTest, RedoRunsChildrenFirstAndUndoRevertsTheOwnChangeFirst)
{
    LoggingCmd* parent = Make("p");
    Make("c1", parent);
    Make("c2", parent);
    processor.Push(parent);
    EXPECT_EQ(log, (Log{"c1.OnRedo", "c1.AfterRedo", "c2.OnRedo", "c2.AfterRedo", "p.OnRedo", "p.AfterRedo"}));

    log.clear();
    stack.undo();
    EXPECT_EQ(log, (Log{"p.OnUndo", "c2.OnUndo", "c2.AfterUndo", "c1.OnUndo", "c1.AfterUndo", "p.AfterUndo"}));

    log.clear();
    stack.redo();
    EXPECT_EQ(log, (Log{"c1.OnRedo", "c1.AfterRedo", "c2.OnRedo", "c2.AfterRedo", "p.OnRedo", "p.AfterRedo"}));
    EXPECT_EQ(stack.count(), 1);
}

// The state tells a hook why it runs: 1 in the first redo, 2 in an undo, 3 in a later redo.
// Between runs it is StateIdle, and StateNew is seen only before the push.
TEST_F(CommandProcessorTest, StateFollowsFirstRedoUndoAndLaterRedo)
{
    std::vector<int> seen;
    LoggingCmd* command = Make("a");
    EXPECT_EQ(command->CommandState(), AbstractCommand::StateNew);
    command->onRedo = [&](LoggingCmd& self) {
        seen.push_back(self.CommandState());
        EXPECT_EQ(processor.CurrentCommand(), &self);
    };
    command->onUndo = [&](LoggingCmd& self) {
        seen.push_back(self.CommandState());
        EXPECT_EQ(processor.CurrentCommand(), &self);
    };
    processor.Push(command);
    EXPECT_EQ(command->CommandState(), AbstractCommand::StateIdle);
    stack.undo();
    stack.redo();
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(command->CommandState(), AbstractCommand::StateIdle);
    EXPECT_EQ(processor.CurrentCommand(), nullptr);
}

// Children run before the parent's own OnRedo, yet the child and not the parent must be reported
// while the child's hook is active.
TEST_F(CommandProcessorTest, CurrentCommandIsTheInnermostRunningRedo)
{
    LoggingCmd* parent = Make("p");
    LoggingCmd* child = Make("c", parent);
    AbstractCommand* seenInChild = nullptr;
    child->onRedo = [&](LoggingCmd&) { seenInChild = processor.CurrentCommand(); };
    processor.Push(parent);
    EXPECT_EQ(seenInChild, child);
}

// Covers both ways to open a transaction, the explicit calls and the guard object. Neither may
// leave an empty entry that the user would have to undo.
TEST_F(CommandProcessorTest, EmptyTransactionLeavesNoStep)
{
    processor.BeginTransaction("Nothing");
    processor.EndTransaction();
    {
        CommandTransaction guard(&processor, "Nothing either");
    }
    EXPECT_EQ(stack.count(), 0);
}

TEST_F(CommandProcessorTest, NestedTransactionsMakeOneStepNamedByTheOuterText)
{
    processor.BeginTransaction("Outer");
    processor.Push(Make("a"));
    processor.BeginTransaction("Inner");
    processor.Push(Make("b"));
    processor.EndTransaction();
    // Closing the inner transaction records nothing yet; only the outermost end makes the step.
    // The inner text is dropped, and a, b and c become direct children of the one step rather than
    // b sitting in a nested group.
    EXPECT_EQ(stack.count(), 0);
    processor.Push(Make("c"));
    processor.EndTransaction();

    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), "Outer");
    EXPECT_EQ(stack.command(0)->childCount(), 3);
}

TEST_F(CommandProcessorTest, TransactionRunsCommandsAtOnceAndUndoesThemAsOneStep)
{
    processor.Push(Make("before"));
    {
        CommandTransaction guard(&processor, "Set In/Out Points");
        processor.Push(Make("a"));
        // Push runs the command at once even inside a transaction, so later edits in the same
        // transaction can build on its result.
        EXPECT_EQ(log.back(), "a.AfterRedo");
        processor.Push(Make("b"));
        EXPECT_EQ(log.back(), "b.AfterRedo");
    }
    // Closing the transaction does not run its commands a second time.
    EXPECT_EQ(log.size(), 6u);
    // Three commands with two hooks each gave the six entries; running a and b again on closing
    // would have given ten.
    ASSERT_EQ(stack.count(), 2);

    log.clear();
    stack.undo();
    EXPECT_EQ(log, (Log{"b.OnUndo", "b.AfterUndo", "a.OnUndo", "a.AfterUndo"}));
    log.clear();
    stack.redo();
    EXPECT_EQ(log, (Log{"a.OnRedo", "a.AfterRedo", "b.OnRedo", "b.AfterRedo"}));
    EXPECT_EQ(stack.index(), 2);
}

// The guard's destructor closes the transaction during stack unwinding. What ran before the
// exception is kept as a step that can be undone, not rolled back.
TEST_F(CommandProcessorTest, GuardClosesTheTransactionWhenAnExceptionPasses)
{
    try {
        CommandTransaction guard(&processor, "Failing edit");
        processor.Push(Make("a"));
        throw std::runtime_error("failed");
    } catch (const std::runtime_error&) {
    }
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), "Failing edit");
    // The next push is a step of its own again.
    processor.Push(Make("b"));
    EXPECT_EQ(stack.count(), 2);
}

// A stray end must not upset the nesting: "T" still opens and closes one step holding a, and b
// then forms the second, hence two.
TEST_F(CommandProcessorTest, UnbalancedEndTransactionDoesNotSwallowLaterSteps)
{
    processor.EndTransaction();
    processor.BeginTransaction("T");
    processor.Push(Make("a"));
    processor.EndTransaction();
    processor.Push(Make("b"));
    EXPECT_EQ(stack.count(), 2);
}

// Duplicates are recognised by kind and key together, within one transaction. The disabled command
// stays in the step but logs nothing, neither on redo nor on undo.
TEST_F(CommandProcessorTest, SecondRemovalOfTheSameObjectInOneTransactionDoesNothing)
{
    processor.BeginTransaction("Delete");
    LoggingCmd* first = Make("first");
    first->key = "object-1";
    first->keyKind = 4;
    processor.Push(first);
    LoggingCmd* second = Make("second");
    second->key = "object-1";
    second->keyKind = 4;
    processor.Push(second);
    // Another kind of key with the same text is a different key.
    LoggingCmd* unlink = Make("unlink");
    unlink->key = "object-1";
    unlink->keyKind = 3;
    processor.Push(unlink);
    processor.EndTransaction();

    EXPECT_TRUE(first->IsEnabled());
    EXPECT_FALSE(second->IsEnabled());
    EXPECT_TRUE(unlink->IsEnabled());
    EXPECT_EQ(log, (Log{"first.OnRedo", "first.AfterRedo", "unlink.OnRedo", "unlink.AfterRedo"}));
    log.clear();
    stack.undo();
    EXPECT_EQ(log, (Log{"unlink.OnUndo", "unlink.AfterUndo", "first.OnUndo", "first.AfterUndo"}));
}

// Execution goes children first, but keys are claimed parent first, so the parent's claim has to
// be settled before any child runs.
TEST_F(CommandProcessorTest, DisabledCommandSkipsItsChildrenToo)
{
    LoggingCmd* parent = Make("p");
    parent->key = "object-2";
    parent->keyKind = 4;
    LoggingCmd* child = Make("c", parent);
    child->key = "object-2";
    child->keyKind = 4;
    processor.Push(parent);
    // The parent claims the key first; its child, checked after it, is disabled.
    EXPECT_TRUE(parent->IsEnabled());
    EXPECT_FALSE(child->IsEnabled());
    EXPECT_EQ(log, (Log{"p.OnRedo", "p.AfterRedo"}));

    log.clear();
    processor.BeginTransaction("Delete twice");
    LoggingCmd* a = Make("a");
    a->key = "object-3";
    a->keyKind = 5;
    processor.Push(a);
    LoggingCmd* b = Make("b");
    b->key = "object-3";
    b->keyKind = 5;
    // This child has no key of its own, so only the disabled state of its parent can keep it from
    // running.
    Make("bChild", b);
    processor.Push(b);
    processor.EndTransaction();
    EXPECT_EQ(log, (Log{"a.OnRedo", "a.AfterRedo"}));
}

// Outside a transaction each push is a scope of its own, so a key may return in the next one. Two
// commands with two hooks each give four entries.
TEST_F(CommandProcessorTest, SameKeyInSeparatePushesIsAcceptedTwice)
{
    for (const char* name : {"x", "y"}) {
        LoggingCmd* command = Make(name);
        command->key = "object-1";
        command->keyKind = 4;
        processor.Push(command);
        EXPECT_TRUE(command->IsEnabled());
    }
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(CommandProcessorTest, CommandBuiltDuringTheFirstRedoBecomesAChild)
{
    LoggingCmd* parent = Make("p");
    parent->onRedo = [&](LoggingCmd& self) {
        // By the time the parent's OnRedo runs, its existing children have been redone, so the new
        // child must be run by hand. The count check keeps a later redo from adding a second one;
        // from then on the child is undone and redone with its parent.
        if (self.childCount() == 0)
            Make("late", &self)->redo();
    };
    processor.Push(parent);
    EXPECT_EQ(parent->childCount(), 1);
    log.clear();
    stack.undo();
    EXPECT_EQ(log, (Log{"p.OnUndo", "late.OnUndo", "late.AfterUndo", "p.AfterUndo"}));
}

// A later redo may only replay what the first one recorded. Building a command then throws from
// its constructor, and the exception travels through the hook and out of stack.redo().
TEST_F(CommandProcessorTest, CommandBuiltDuringALaterRedoThrowsAndClearsProgress)
{
    LoggingCmd* command = Make("a");
    bool builtInLaterRedo = false;
    command->onRedo = [&](LoggingCmd& self) {
        // The first redo, inside Push, has another state and passes without building anything, so
        // the failure comes only from the redo after the undo.
        if (self.CommandState() == AbstractCommand::StateRedoing) {
            builtInLaterRedo = true;
            Make("late");
        }
    };
    processor.Push(command);
    stack.undo();
    // A try block instead of EXPECT_THROW gives access to the message as well as the type.
    try {
        stack.redo();
        FAIL() << "no exception";
    } catch (const CommandProcessor::RedoException& error) {
        EXPECT_STREQ(error.what(), "Redo stack corruption detected");
    }
    EXPECT_TRUE(builtInLaterRedo);
    EXPECT_EQ(processor.CurrentCommand(), nullptr);
}

TEST_F(CommandProcessorTest, CommandBuiltOrPushedDuringAnUndoThrows)
{
    LoggingCmd* command = Make("a");
    bool pushRefused = false;
    AbstractCommand* currentAfterRefusedPush = nullptr;
    command->onUndo = [&](LoggingCmd& self) {
        try {
            // A command without a processor passes construction during an undo, so here it is Push
            // that refuses. With the fixture's processor the constructor would throw first and
            // Push would never be reached.
            processor.Push(new LoggingCmd(nullptr, log, "unchecked"));
        } catch (const CommandProcessor::UndoException&) {
            pushRefused = true;
            currentAfterRefusedPush = processor.CurrentCommand();
        }
        // Outside the try block on purpose: this second exception has to leave the hook and reach
        // the caller of stack.undo().
        Make("during undo");
    };
    processor.Push(command);
    try {
        stack.undo();
        FAIL() << "no exception";
    } catch (const CommandProcessor::UndoException& error) {
        EXPECT_STREQ(error.what(), "Undo stack corruption detected");
    }
    EXPECT_TRUE(pushRefused);
    // A refused push leaves the progress as it was; a refused construction clears it.
    EXPECT_EQ(currentAfterRefusedPush, command);
    EXPECT_EQ(processor.CurrentCommand(), nullptr);
}

// Here the hook catches the refusal itself, so the surrounding redo carries on, finishes normally
// and leaves no current command.
TEST_F(CommandProcessorTest, PushDuringALaterRedoThrowsRedoException)
{
    LoggingCmd* command = Make("a");
    bool refused = false;
    command->onRedo = [&](LoggingCmd& self) {
        if (self.CommandState() != AbstractCommand::StateRedoing)
            return;
        try {
            processor.Push(new LoggingCmd(nullptr, log, "unchecked"));
        } catch (const CommandProcessor::RedoException&) {
            refused = true;
        }
    };
    processor.Push(command);
    stack.undo();
    stack.redo();
    EXPECT_TRUE(refused);
    EXPECT_EQ(processor.CurrentCommand(), nullptr);
}

// A command that starts itself again from its own hook would recurse without end; the processor
// throws on the second entry instead. The first command is gone after its failed push, so the undo
// half uses a new one.
TEST_F(CommandProcessorTest, ReentrantRedoAndUndoAreDetected)
{
    LoggingCmd* command = Make("a");
    command->onRedo = [](LoggingCmd& self) { self.redo(); };
    EXPECT_THROW(processor.Push(command), CommandProcessor::RedoException);
    EXPECT_EQ(processor.CurrentCommand(), nullptr);

    LoggingCmd* undoing = Make("b");
    undoing->onUndo = [](LoggingCmd& self) { self.undo(); };
    processor.Push(undoing);
    EXPECT_THROW(stack.undo(), CommandProcessor::UndoException);
    EXPECT_EQ(processor.CurrentCommand(), nullptr);
}

// Clearing the progress inside a hook means the processor no longer finds the command it expects
// when the hook returns, and that mismatch is reported as an exception.
TEST_F(CommandProcessorTest, ProgressOutOfOrderAfterARunIsDetected)
{
    LoggingCmd* command = Make("a");
    command->onRedo = [&](LoggingCmd&) { processor.ClearProgress(); };
    EXPECT_THROW(processor.Push(command), CommandProcessor::RedoException);

    LoggingCmd* undoing = Make("b");
    undoing->onUndo = [&](LoggingCmd&) { processor.ClearProgress(); };
    processor.Push(undoing);
    EXPECT_THROW(stack.undo(), CommandProcessor::UndoException);
}

// Runs the merge test once for each identifier in the list at its instantiation.
class MergeIdTest : public CommandProcessorTest, public ::testing::WithParamInterface<int> { };

// The first step stores start 0, and each following one only moves the target, through 2, 3 and 4
// to 5. That is why a single undo goes back to 0 and not to 4.
TEST_P(MergeIdTest, ConsecutiveDragStepsBecomeOneUndoStep)
{
    int value = 0;
    for (int to = 1; to <= 5; ++to)
        processor.Push(new DragCmd(&processor, GetParam(), value, to));
    EXPECT_EQ(value, 5);
    ASSERT_EQ(stack.count(), 1);
    stack.undo();
    EXPECT_EQ(value, 0);
    stack.redo();
    EXPECT_EQ(value, 5);

    // A drag with another identifier starts a new step.
    processor.Push(new DragCmd(&processor, GetParam() == 23 ? 7 : GetParam() + 1, value, 9));
    // The identifier always differs from the parameter: 7 is followed by 8, 22 by 23, and 23 wraps
    // round to 7.
    EXPECT_EQ(stack.count(), 2);
}

INSTANTIATE_TEST_SUITE_P(DragIds, MergeIdTest, ::testing::Values(7, 8, 15, 22, 23));

// The three steps store the starts 0, 1 and 2. Undone last to first they set the value to 2, 1 and
// then 0; the opposite order would end at 2, so the final check also covers the order.
TEST_F(CommandProcessorTest, CommandsInsideATransactionAreNeverMerged)
{
    int value = 0;
    processor.BeginTransaction("Drag");
    for (int to = 1; to <= 3; ++to)
        processor.Push(new DragCmd(&processor, 7, value, to));
    processor.EndTransaction();
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.command(0)->childCount(), 3);
    stack.undo();
    EXPECT_EQ(value, 0);
}

TEST_F(CommandProcessorTest, UndoLimitDropsTheOldestSteps)
{
    // QUndoStack accepts a limit only while it is empty, so this must come before the first push.
    // Of c0 to c4 the first two are dropped, which makes c2 the new index 0.
    stack.setUndoLimit(3);
    for (int i = 0; i < 5; ++i)
        processor.Push(Make("c" + std::to_string(i)));
    ASSERT_EQ(stack.count(), 3);
    EXPECT_EQ(stack.text(0), "c2");
    EXPECT_EQ(stack.text(2), "c4");
}

TEST_F(CommandProcessorTest, ModelCommandKeepsItsModelAlive)
{
    struct Cmd : CommonModelCmd {
        using CommonModelCmd::CommonModelCmd;
        const std::shared_ptr<CommonModel>& Model() const { return model; }
    };
    // The model pointer shares its reference count with this integer. The weak pointer to the
    // integer therefore expires exactly when the last owner of the model lets go.
    auto owner = std::make_shared<int>(0);
    // The command never looks into the model; an alias of any owner stands in for one.
    std::shared_ptr<CommonModel> model(owner, reinterpret_cast<CommonModel*>(owner.get()));
    std::weak_ptr<int> watch = owner;
    owner.reset();
    auto* command = new Cmd(&processor, model, nullptr);
    // After this the command holds the only remaining reference, so the next check fails if it
    // kept just a raw or weak pointer.
    model.reset();
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(command->Processor(), &processor);
    processor.Push(command);
    // Clearing the stack deletes the command, and its share of the model must go with it.
    stack.clear();
    EXPECT_TRUE(watch.expired());
}

// The very object that was pushed must appear as the child, not a copy or a wrapper around it.
TEST_F(CommandProcessorTest, CommandBuiltInsideATransactionBelongsToIt)
{
    processor.BeginTransaction("T");
    LoggingCmd* command = Make("a");
    processor.Push(command);
    processor.EndTransaction();
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.command(0)->child(0), command);
}

namespace {

/// Where a command's hook fails with an ordinary exception (an observer of the model that the
/// command notifies, for example).
struct HookFailure {
    // Becomes part of the generated test name, so it must be unique and use only characters that
    // GoogleTest allows there.
    const char* name;
    bool inTransaction;
    bool failOnUndo;
};

class HookFailureTest : public CommandProcessorTest, public ::testing::WithParamInterface<HookFailure> { };

} // namespace

// Checks recovery after a hook throws something other than the processor's own exceptions: nothing
// may count as still running, and the object's key must be free again.
TEST_P(HookFailureTest, FailedHookLeavesNoRunningCommandNorStaleKeys)
{
    const HookFailure& row = GetParam();
    LoggingCmd* failing = nullptr;
    // Building is delayed because in the transaction rows the command must be constructed after
    // the guard has opened.
    const auto makeFailing = [&] {
        failing = Make("failing");
        failing->key = "object-1";
        failing->keyKind = 4;
        if (row.failOnUndo)
            failing->onUndo = [](LoggingCmd&) { throw std::runtime_error("hook failed"); };
        else
            failing->onRedo = [](LoggingCmd&) { throw std::runtime_error("hook failed"); };
    };

    if (row.inTransaction) {
        try {
            CommandTransaction guard(&processor, "Delete");
            makeFailing();
            processor.Push(failing);
        } catch (const std::runtime_error&) {
        }
    } else {
        makeFailing();
        try {
            processor.Push(failing);
        } catch (const std::runtime_error&) {
        }
    }
    // Only a redo that fails outside a transaction leaves no step. An open transaction keeps its
    // step even when its command failed, and a command that fails on undo had been pushed
    // successfully before.
    ASSERT_EQ(stack.count(), row.inTransaction || row.failOnUndo ? 1 : 0);
    if (row.failOnUndo) {
        EXPECT_THROW(stack.undo(), std::runtime_error);
    }
    // A leftover current command would make the next construction look like one made during an
    // undo or redo, and it would be refused.
    EXPECT_EQ(processor.CurrentCommand(), nullptr);

    // Dropping the failed step must leave nothing that points at it.
    stack.clear();

    // The next edit of the same object is built, runs and is recorded.
    log.clear();
    LoggingCmd* next = nullptr;
    ASSERT_NO_THROW(next = Make("next"));
    // Same kind and key as the failed command. If its claim had survived, this one would be
    // disabled and the log would stay empty.
    next->key = "object-1";
    next->keyKind = 4;
    ASSERT_NO_THROW(processor.Push(next));
    EXPECT_TRUE(next->IsEnabled());
    EXPECT_EQ(log, (Log{"next.OnRedo", "next.AfterRedo"}));
    EXPECT_EQ(stack.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, HookFailureTest,
                         ::testing::Values(HookFailure{"RedoAlone", false, false},
                                           HookFailure{"RedoInTransaction", true, false},
                                           HookFailure{"UndoAlone", false, true},
                                           HookFailure{"UndoInTransaction", true, true}),
                         [](const ::testing::TestParamInfo<HookFailure>& info) { return info.param.name; });

// Membership follows the push, not the construction: the early command joins the step that is open
// when it is pushed, and the order within the step is the push order.
TEST_F(CommandProcessorTest, CommandBuiltBeforeTheTransactionOpenedBelongsToItsStep)
{
    LoggingCmd* early = Make("early");
    {
        CommandTransaction guard(&processor, "Move");
        processor.Push(early);
        processor.Push(Make("late"));
    }
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), "Move");
    EXPECT_EQ(stack.command(0)->childCount(), 2);

    log.clear();
    stack.undo();
    EXPECT_EQ(log, (Log{"late.OnUndo", "late.AfterUndo", "early.OnUndo", "early.AfterUndo"}));
    log.clear();
    stack.redo();
    EXPECT_EQ(log, (Log{"early.OnRedo", "early.AfterRedo", "late.OnRedo", "late.AfterRedo"}));
}

// The edit guard is entered once before the outermost redo or undo and left once after it, also
// when the command throws; commands of another processor share it; cleared, it runs no more.
TEST_F(CommandProcessorTest, TheEditGuardEnclosesEachOutermostRunOnce)
{
    struct Case {
        const char* name;
        std::function<void()> run;
        Log within; // the log entries made while the guard was entered
    };
    // In the expected logs "|" separates two guard runs. A parent and its children share one run,
    // while a transaction has one for each push, because the pushes execute immediately and the
    // transaction itself does not hold the guard.
    const Case cases[] = {
        {"one command", [this] { processor.Push(Make("a")); }, {"a.OnRedo", "a.AfterRedo"}},
        {"children",
         [this] {
             LoggingCmd* parent = Make("p");
             Make("c", parent);
             processor.Push(parent);
         },
         {"c.OnRedo", "c.AfterRedo", "p.OnRedo", "p.AfterRedo"}},
        {"a transaction's two steps",
         [this] {
             processor.BeginTransaction("t");
             processor.Push(Make("x"));
             processor.Push(Make("y"));
             processor.EndTransaction();
         },
         {"x.OnRedo", "x.AfterRedo", "|", "y.OnRedo", "y.AfterRedo"}},
        {"an undo",
         [this] {
             processor.Push(Make("u"));
             stack.undo();
         },
         {"u.OnRedo", "u.AfterRedo", "|", "u.OnUndo", "u.AfterUndo"}},
        {"a throwing command",
         [this] {
             // A push whose redo throws deletes the command.
             std::unique_ptr<LoggingCmd> failing(Make("f"));
             // The throw comes before AfterRedo, so one entry is expected. The leaving callback
             // must still run, or the depth check after the case fails.
             failing->onRedo = [](LoggingCmd&) { throw std::runtime_error("no"); };
             EXPECT_THROW(processor.Push(std::move(failing)), std::runtime_error);
         },
         {"f.OnRedo"}},
        {"another processor's command",
         [this] {
             // SetEditGuard is static, so the guard set through no particular processor also
             // encloses this one's commands.
             CommandProcessor other;
             other.Push(new LoggingCmd(&other, log, "o"));
         },
         {"o.OnRedo", "o.AfterRedo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        int depth = 0;
        int entered = 0;
        Log within;
        std::size_t seen = 0;
        // The entering callback notes the log size and the leaving one copies whatever was added
        // since. For the undo case the first run copies two entries; the second adds "|", starts
        // at 2 and copies the other two.
        CommandProcessor::SetEditGuard(
            [&] {
                ++entered;
                // The old depth is compared, so a nested entry fails here; the leaving callback
                // mirrors this by comparing the depth after lowering it.
                EXPECT_EQ(depth++, 0) << "entered twice";
                if (!within.empty())
                    within.push_back("|");
                seen = log.size();
            },
            [&] {
                EXPECT_EQ(--depth, 0) << "left without entering";
                within.insert(within.end(), log.begin() + std::ptrdiff_t(seen), log.end());
            });
        c.run();
        // The callbacks refer to locals of this loop pass, so the guard has to be cleared before
        // the pass ends.
        CommandProcessor::SetEditGuard(nullptr, nullptr);
        EXPECT_EQ(depth, 0);
        EXPECT_EQ(within, c.within);
        EXPECT_GE(entered, 1);
    }
    // Cleared: commands run without it.
    log.clear();
    processor.Push(Make("free"));
    EXPECT_EQ(log, (Log{"free.OnRedo", "free.AfterRedo"}));
}

TEST_F(CommandProcessorTest, InOneStepOnlyTheFirstOfEachKindAndKeyInTreeOrderStaysEnabled)
{
    // A parent with many children, some with children of their own; keys repeat across
    // siblings and depths, two kinds share texts and empty keys never count.
    LoggingCmd* root = Make("root");
    root->key = "k0";
    root->keyKind = 4;
    // Lists the commands parent before child and siblings in order, the order in which keys are
    // expected to be claimed.
    std::vector<LoggingCmd*> order = {root};
    for (int i = 0; i < 60; ++i) {
        LoggingCmd* child = Make("c" + std::to_string(i), root);
        child->key = i % 7 == 6 ? QString() : QStringLiteral("k%1").arg(i % 13);
        child->keyKind = i % 2 == 0 ? 4 : 5;
        order.push_back(child);
        if (i % 5 == 0) {
            // A child claims its key even under a disabled parent. Here c0 repeats the root's k0
            // and is disabled, yet its child g0 takes k3 with kind 5, so the later c3 with the
            // same pair is disabled too.
            LoggingCmd* grandchild = Make("g" + std::to_string(i), child);
            grandchild->key = QStringLiteral("k%1").arg((i + 3) % 13);
            grandchild->keyKind = 5;
            order.push_back(grandchild);
        }
    }
    processor.Push(root);

    std::set<std::pair<int, QString>> seen;
    int disabled = 0;
    for (const LoggingCmd* command : order) {
        SCOPED_TRACE(command->text().toStdString());
        // The check for an empty key comes first and skips the insertion, so empty keys are never
        // remembered and such commands count as enabled.
        const bool first = command->key.isEmpty() || seen.insert({command->keyKind, command->key}).second;
        EXPECT_EQ(command->IsEnabled(), first);
        disabled += first ? 0 : 1;
    }
    // Makes sure the generated keys really contained duplicates; otherwise the loop above would
    // prove little.
    EXPECT_GT(disabled, 0);

    // The next step starts with no keys known.
    LoggingCmd* again = Make("again");
    again->key = "k0";
    again->keyKind = 4;
    processor.Push(again);
    EXPECT_TRUE(again->IsEnabled());
}

TEST_F(CommandProcessorTest, KeysOfStepsOfEverySizeAreKnownWithinTheirStepOnly)
{
    // Steps of many sizes in turn (the key table grows within a step and between the pushes of
    // a transaction, is kept, and is let go after a large step when a small one follows); keys
    // repeat within and across steps, and texts repeat with the other kind. Each command must
    // be enabled exactly when no earlier command of its step has its kind and key. Each step
    // ends with a key of its own that the next step begins with.
    struct Step {
        int commands;
        int pushes; ///< more than one: a transaction of that many pushes
        int distinct; ///< how many different texts the other keys take
    };
    const Step steps[] = {{3, 1, 2},       {200, 1, 150}, {5000, 1, 3000}, {10, 1, 10},     {40, 4, 25},
                          {9000, 3, 4000}, {1, 1, 1},     {3000, 1, 1000}, {3000, 6, 2999}, {2, 2, 1}};
    // Runs on across the steps, so the pattern of kinds and keys starts at a different point in
    // each step.
    int made = 0;
    for (std::size_t s = 0; s < std::size(steps); ++s) {
        const Step& step = steps[s];
        SCOPED_TRACE(std::to_string(step.commands) + " commands in " + std::to_string(step.pushes) + " pushes");
        // Created once for each step, not for each push: the pushes of a transaction share their
        // keys, and the next step starts afresh.
        std::set<std::pair<int, QString>> seen;
        std::vector<std::pair<LoggingCmd*, bool>> expected;
        const bool transaction = step.pushes > 1;
        if (transaction)
            processor.BeginTransaction("Step");
        // Rounds up so that no command is left over: 40 commands in 4 pushes give 10 each. The
        // checks on the remaining count would cut the last push short if a size did not divide
        // evenly.
        const int perPush = (step.commands + step.pushes - 1) / step.pushes;
        int left = step.commands;
        for (int p = 0; p < step.pushes && left > 0; ++p) {
            LoggingCmd* root = nullptr;
            for (int i = 0; i < perPush && left > 0; ++i, --left, ++made) {
                // The first command of a push has no parent and becomes the root; the rest of that
                // push are its direct children.
                LoggingCmd* command = Make("k", root);
                if (!root)
                    root = command;
                command->keyKind = 3 + (made / 5) % 2;
                // The product stays within int: about 20 thousand commands in total give at most
                // about 160 million. Larger steps in the table need this checked again.
                command->key = QStringLiteral("object-%1").arg((made * 7919) % step.distinct);
                // The remaining count is lowered after the loop body, so 1 marks the last command
                // of the step. In the step with a single command this branch wins over the next,
                // so that command carries its own end key and does not reuse the previous one.
                if (left == 1) {
                    command->keyKind = 3;
                    command->key = QStringLiteral("end-%1").arg(s);
                } else if (p == 0 && i == 0 && s > 0) {
                    command->keyKind = 3;
                    command->key = QStringLiteral("end-%1").arg(s - 1);
                }
                expected.emplace_back(command, seen.insert({command->keyKind, command->key}).second);
            }
            processor.Push(root);
        }
        if (transaction)
            processor.EndTransaction();
        // Mismatches are counted and checked once, so a failure in a step of thousands of commands
        // gives one message instead of a flood.
        int wrong = 0;
        for (const auto& [command, enabled] : expected)
            wrong += command->IsEnabled() != enabled ? 1 : 0;
        EXPECT_EQ(wrong, 0);
        // In most steps this command reuses the key that ended the step before, so it would be
        // disabled if keys outlived their step.
        EXPECT_TRUE(expected.front().first->IsEnabled());
        log.clear();
    }
}

namespace {

/// Counts its destruction; optionally merges with the steps of the same merge identifier.
class CountedCmd : public LoggingCmd {
public:
    // The counter is kept by reference and must still exist when the command is deleted. The
    // default identifier -1 keeps QUndoStack from merging.
    CountedCmd(CommandProcessor* processor, Log& log, std::string name, int& destroyed, int mergeId = -1)
        : LoggingCmd(processor, log, std::move(name))
        , m_destroyed(destroyed)
        , m_mergeId(mergeId)
    {
    }
    ~CountedCmd() override { ++m_destroyed; }
    int id() const override { return m_mergeId; }
    // Accepts the merge without taking anything over, since these tests look only at which
    // commands exist.
    bool mergeWith(const QUndoCommand*) override { return true; }

private:
    int& m_destroyed;
    int m_mergeId;
};

} // namespace

// Whatever way a command is pushed, one whose first redo throws is deleted before the exception
// reaches the caller, and the steps already recorded stay as they were.
TEST_F(CommandProcessorTest, CommandWhoseFirstRedoThrowsIsDeleted)
{
    struct Case {
        const char* name;
        /// Pushes `failing` (and whatever the case needs around it).
        std::function<void(std::unique_ptr<CountedCmd>)> push;
        int steps; // undo steps after the failure
    };
    int earlierDestroyed = 0;
    const Case cases[] = {
        {"pushed alone", [this](std::unique_ptr<CountedCmd> failing) { processor.Push(std::move(failing)); }, 0},
        {"pushed by pointer", [this](std::unique_ptr<CountedCmd> failing) { processor.Push(failing.release()); }, 0},
        {"merging into the previous step",
         [&](std::unique_ptr<CountedCmd> failing) {
             // Both commands carry identifier 9, so the failing one would be a candidate for
             // merging. Its redo throws first, and the earlier step must remain untouched.
             processor.Push(new CountedCmd(&processor, log, "earlier", earlierDestroyed, 9));
             processor.Push(std::move(failing));
         },
         1},
        {"built before its transaction opened",
         [this](std::unique_ptr<CountedCmd> failing) {
             // The failing command was built before this call, so it is already there when the
             // transaction opens. The step that remains holds only the other command.
             CommandTransaction guard(&processor, "Move");
             processor.Push(Make("other"));
             processor.Push(std::move(failing));
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the counter is reset below: clearing deletes the "earlier" command of a
        // previous case, which raises that counter.
        stack.clear();
        log.clear();
        int destroyed = 0;
        earlierDestroyed = 0;
        auto failing = std::make_unique<CountedCmd>(&processor, log, "f", destroyed, 9);
        failing->onRedo = [](LoggingCmd&) { throw std::runtime_error("refused"); };
        EXPECT_THROW(c.push(std::move(failing)), std::runtime_error);
        EXPECT_EQ(destroyed, 1) << "the failed command was kept";
        EXPECT_EQ(stack.count(), c.steps);
        EXPECT_EQ(earlierDestroyed, 0);
        EXPECT_EQ(processor.CurrentCommand(), nullptr);
        // What was recorded still undoes and redoes.
        log.clear();
        while (stack.canUndo())
            stack.undo();
        while (stack.canRedo())
            stack.redo();
        // The log was emptied after the failure, so an entry from "f" here could only come from a
        // step that still refers to the deleted command.
        EXPECT_EQ(std::count(log.begin(), log.end(), "f.OnRedo") + std::count(log.begin(), log.end(), "f.OnUndo"), 0);
    }
    // A counted command still on the stack would write to a local counter when deleted, so the
    // stack is emptied while those locals exist.
    stack.clear();
}

// A push refused because an undo is running deletes the command it was handed.
TEST_F(CommandProcessorTest, RefusedPushDeletesTheCommand)
{
    int destroyed = 0;
    LoggingCmd* command = Make("a");
    command->onUndo = [&](LoggingCmd&) {
        // Built without a processor, so construction succeeds and the refusal comes from Push. The
        // exception is caught inside the hook, which lets the running undo finish.
        EXPECT_THROW(processor.Push(std::make_unique<CountedCmd>(nullptr, log, "refused", destroyed)),
                     CommandProcessor::UndoException);
    };
    processor.Push(command);
    stack.undo();
    EXPECT_EQ(destroyed, 1);
}
