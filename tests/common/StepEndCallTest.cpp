/*
 * Checks when a callback armed during a processor's step runs: as soon as the step lands on the
 * undo stack, or from the event loop when the step recorded nothing. The fixture gives each test a
 * fresh processor and a call that raises a counter. Reading the counter before EndTransaction,
 * after it and after a turn of the event loop tells the two routes apart.
 */
#include "common/StepEndCall.h"
#include "common/AbstractCommand.h"
#include "common/CommandProcessor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QUndoStack>

#include <memory>

using namespace kesp::ui::common;

namespace {

class EmptyCmd : public AbstractCommand {
public:
    // Defines no redo or undo of its own, since the tests only need a command that lands on the
    // stack.
    explicit EmptyCmd(CommandProcessor* processor)
        : AbstractCommand(processor, nullptr)
    {
        setText(QStringLiteral("Step"));
    }
};

void ReturnToTheEventLoop()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

struct StepEndCallTest : ::testing::Test {
    CommandProcessor processor;
    int runs = 0;
    // Declared last, so it is destroyed before the counter and the processor it works with.
    StepEndCall call{[this] { ++runs; }, nullptr};
};

TEST_F(StepEndCallTest, OutsideAStepItArmsNothing)
{
    EXPECT_FALSE(call.ArmFor(processor));
    EXPECT_FALSE(call.Armed());
    ReturnToTheEventLoop();
    EXPECT_EQ(runs, 0);
}

TEST_F(StepEndCallTest, ArmedManyTimesInOneStepItRunsOnceWhenTheStepLandsOnTheStack)
{
    processor.BeginTransaction(QStringLiteral("Step"));
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(call.ArmFor(processor));
    processor.Push(std::make_unique<EmptyCmd>(&processor));
    EXPECT_EQ(runs, 0) << "ran before the step ended";
    processor.EndTransaction();
    EXPECT_EQ(runs, 1) << "the stack's announcement of the step runs it at once";
    ReturnToTheEventLoop();
    EXPECT_EQ(runs, 1) << "the fallback ran it a second time";

    // The next step arms it anew.
    processor.BeginTransaction(QStringLiteral("Step"));
    EXPECT_TRUE(call.ArmFor(processor));
    processor.Push(std::make_unique<EmptyCmd>(&processor));
    processor.EndTransaction();
    EXPECT_EQ(runs, 2);
}

TEST_F(StepEndCallTest, AStepThatRecordsNothingRunsItWhenControlReturnsToTheEventLoop)
{
    processor.BeginTransaction(QStringLiteral("Nothing"));
    EXPECT_TRUE(call.ArmFor(processor));
    processor.EndTransaction();
    EXPECT_EQ(runs, 0);
    // Nothing was pushed, so the stack had nothing to announce and the call is still waiting for
    // the event loop.
    EXPECT_TRUE(call.Armed());
    ReturnToTheEventLoop();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(call.Armed());
}

TEST_F(StepEndCallTest, ItFollowsTheStackOfTheProcessorItWasLastArmedFor)
{
    CommandProcessor other;
    processor.BeginTransaction(QStringLiteral("Step"));
    call.ArmFor(processor);
    processor.Push(std::make_unique<EmptyCmd>(&processor));
    processor.EndTransaction();
    // Stops the test on failure, because the later counts of 2 build on this 1.
    ASSERT_EQ(runs, 1);

    other.BeginTransaction(QStringLiteral("Step"));
    EXPECT_TRUE(call.ArmFor(other));
    other.Push(std::make_unique<EmptyCmd>(&other));
    other.EndTransaction();
    EXPECT_EQ(runs, 2) << "the other processor's step end was missed";

    // A step of the first processor no longer runs it.
    processor.BeginTransaction(QStringLiteral("Step"));
    processor.Push(std::make_unique<EmptyCmd>(&processor));
    processor.EndTransaction();
    // Gives a late fallback the chance to run too, which would raise the count to 3.
    ReturnToTheEventLoop();
    EXPECT_EQ(runs, 2);
}

} // namespace
