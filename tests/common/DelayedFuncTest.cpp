/*
 * Pins down how DelayedFunc turns many Schedule calls into a single later run of its function. The
 * tests that expect runs count them, and they pump Qt's posted events by hand, so the function
 * runs only at a point the test chooses.
 */
#include "common/DelayedFunc.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <gtest/gtest.h>

#include <memory>

using kesp::ui::common::DelayedFunc;

namespace {

// Plays the part of the event loop: a queued call is delivered in these tests only when this is
// called, which is why a count read before it is still 0.
void RunPostedCalls()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace

TEST(DelayedFuncTest, TenSchedulesRunTheFunctionOnce)
{
    DelayedFunc delayed;
    int runs = 0;
    delayed.function = [&] { ++runs; };
    for (int i = 0; i < 10; ++i)
        delayed.Schedule();
    EXPECT_FALSE(delayed.IsReady());
    EXPECT_EQ(runs, 0);
    RunPostedCalls();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(delayed.IsReady());
    RunPostedCalls();
    EXPECT_EQ(runs, 1);
}

TEST(DelayedFuncTest, NothingIsQueuedWithoutAFunction)
{
    DelayedFunc delayed;
    delayed.Schedule();
    EXPECT_TRUE(delayed.IsReady());
    // A function set afterwards does not run from a call that was never queued.
    int runs = 0;
    delayed.function = [&] { ++runs; };
    RunPostedCalls();
    EXPECT_EQ(runs, 0);
}

TEST(DelayedFuncTest, AScheduleFromInsideTheRunIsAbsorbedAndALaterOneRunsAgain)
{
    DelayedFunc delayed;
    int runs = 0;
    delayed.function = [&] {
        ++runs;
        // The count stays 1 after two pumps, so this nested call queues nothing; otherwise the
        // function would keep rescheduling itself.
        delayed.Schedule();
    };
    delayed.Schedule();
    RunPostedCalls();
    RunPostedCalls();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(delayed.IsReady());

    delayed.Schedule();
    RunPostedCalls();
    EXPECT_EQ(runs, 2);
}

TEST(DelayedFuncTest, ADirectInvokeWithNothingQueuedDoesNothing)
{
    DelayedFunc delayed;
    int runs = 0;
    delayed.function = [&] { ++runs; };
    delayed.Invoke();
    EXPECT_EQ(runs, 0);
}

TEST(DelayedFuncTest, APendingCallDiesWithTheObject)
{
    int runs = 0;
    auto delayed = std::make_unique<DelayedFunc>();
    delayed->function = [&] { ++runs; };
    delayed->Schedule();
    delayed.reset();
    RunPostedCalls();
    EXPECT_EQ(runs, 0);
}

TEST(DelayedFuncTest, MetaObjectHasTheInvokeSlotOnly)
{
    const QMetaObject& meta = DelayedFunc::staticMetaObject;
    EXPECT_STREQ(meta.className(), "kesp::ui::common::DelayedFunc");
    EXPECT_GE(meta.indexOfSlot("Invoke()"), 0);
    // methodOffset skips what is inherited from the base class, leaving the class's own methods,
    // of which there must be exactly one.
    EXPECT_EQ(meta.methodCount() - meta.methodOffset(), 1);
}
