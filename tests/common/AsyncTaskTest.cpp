/*
 * Checks the state machine of a single task, first by a full table and then by separate cases. For
 * each pair of the table a fresh ManualTask is put into one of twelve starting situations,
 * receives one of eleven requests or signals, and is judged by its state, its StateHasChanged
 * emissions and the handlers that ran. The table holds the numeric values of the State enum, and
 * its rows and columns are tied to the two lists by position alone. The later cases cover the
 * running flag, progress, warnings and jobs that confirm their steps through the event loop.
 */
#include "common/AsyncTask.h"
#include "tests/common/TestTasks.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using kesp::ui::common::AsyncTask;
using zdtest::ManualTask;
using zdtest::TimedTask;
using S = AsyncTask::State;

namespace {

// How a manual task is brought into each state before a request is tried on it.
struct Route {
    // Becomes part of the test's name, where GoogleTest demands unique names of letters, digits
    // and underscores. The two ways to reach Cancelled therefore carry different names.
    const char* name;
    // Verified after apply and before the request, so a route that no longer works stops the test
    // instead of giving a misleading result.
    S state;
    std::function<void(ManualTask&)> apply;
};

const std::vector<Route>& Routes()
{
    // The position in this list is the row in kExpected. Inserting or moving a route means
    // changing the table in the same way, and a new one also needs a larger range in the
    // instantiation below.
    static const std::vector<Route> routes = {
        {"Inactive", S::State_Inactive, [](ManualTask&) {}},
        {"Starting", S::State_Starting, [](ManualTask& t) { t.Start(); }},
        {"Started", S::State_Started,
         [](ManualTask& t) {
             t.Start();
             emit t.HasStarted();
         }},
        {"Suspending", S::State_Suspending,
         [](ManualTask& t) {
             t.Start();
             emit t.HasStarted();
             // The route ends before HasSuspended, which leaves the task in Suspending. The next
             // route adds that signal to reach Suspended.
             t.Suspend();
         }},
        {"Suspended", S::State_Suspended,
         [](ManualTask& t) {
             t.Start();
             emit t.HasStarted();
             t.Suspend();
             emit t.HasSuspended();
         }},
        {"Resuming", S::State_Resuming,
         [](ManualTask& t) {
             t.Start();
             emit t.HasStarted();
             t.Suspend();
             emit t.HasSuspended();
             t.Resume();
         }},
        {"Canceling", S::State_Canceling,
         [](ManualTask& t) {
             t.Start();
             emit t.HasStarted();
             // A task that has started waits in Canceling for HasCancelled. One that did not run
             // has nothing to confirm and is Cancelled within the call, which the
             // CancelledNeverRan route uses.
             t.Cancel();
         }},
        {"Cancelled", S::State_Cancelled,
         [](ManualTask& t) {
             t.Start();
             emit t.HasStarted();
             t.Cancel();
             emit t.HasCancelled();
         }},
        {"CancelledNeverRan", S::State_Cancelled, [](ManualTask& t) { t.Cancel(); }},
        {"Finishing", S::State_Finishing,
         [](ManualTask& t) {
             t.Start();
             emit t.HasStarted();
             emit t.WillFinish();
         }},
        {"Finished", S::State_Finished,
         [](ManualTask& t) {
             t.Start();
             emit t.HasStarted();
             emit t.WillFinish();
             emit t.HasFinished();
         }},
        {"Error", S::State_Error,
         [](ManualTask& t) {
             t.Start();
             emit t.Error();
         }},
    };
    return routes;
}

struct Request {
    const char* name;
    std::function<void(ManualTask&)> apply;
};

const std::vector<Request>& Requests()
{
    // The first four entries are calls made by a task's user, and the other seven are signals that
    // its job would emit. Their order gives the columns of kExpected.
    static const std::vector<Request> requests = {
        {"Start", [](ManualTask& t) { t.Start(); }},
        {"Suspend", [](ManualTask& t) { t.Suspend(); }},
        {"Resume", [](ManualTask& t) { t.Resume(); }},
        {"Cancel", [](ManualTask& t) { t.Cancel(); }},
        {"HasStarted", [](ManualTask& t) { emit t.HasStarted(); }},
        {"HasSuspended", [](ManualTask& t) { emit t.HasSuspended(); }},
        {"HasResumed", [](ManualTask& t) { emit t.HasResumed(); }},
        {"HasCancelled", [](ManualTask& t) { emit t.HasCancelled(); }},
        {"WillFinish", [](ManualTask& t) { emit t.WillFinish(); }},
        {"HasFinished", [](ManualTask& t) { emit t.HasFinished(); }},
        {"Error", [](ManualTask& t) { emit t.Error(); }},
    };
    return requests;
}

// The resulting state of every (state, request) pair; columns in the order of Requests().
//                    Start Susp  Res   Canc  HStar HSusp HRes  HCanc WillF HFin  Error
const int kExpected[12][11] = {
    /* Inactive   */ {1, 10, 10, 7, 0, 0, 0, 0, 0, 0, 0},
    /* Starting   */ {10, 3, 1, 6, 2, 1, 1, 1, 1, 1, 10},
    /* Started    */ {10, 3, 2, 6, 2, 2, 2, 2, 8, 2, 10},
    /* Suspending */ {10, 3, 3, 6, 3, 4, 3, 3, 3, 3, 10},
    /* Suspended  */ {10, 4, 5, 6, 4, 4, 4, 4, 4, 4, 10},
    /* Resuming   */ {10, 3, 5, 6, 5, 5, 2, 5, 5, 5, 10},
    /* Canceling  */ {10, 6, 6, 6, 6, 6, 6, 7, 6, 6, 10},
    /* Cancelled  */ {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7},
    /* Canc.never */ {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7},
    /* Finishing  */ {10, 3, 8, 6, 8, 8, 8, 8, 8, 9, 10},
    /* Finished   */ {1, 10, 10, 7, 9, 9, 9, 9, 9, 9, 9},
    /* Error      */ {10, 10, 10, 7, 10, 10, 10, 10, 10, 10, 10},
};

// The handler that entering each state runs.
S HandlerOf(S state)
{
    switch (state) {
    case S::State_Starting:
    case S::State_Suspending:
    case S::State_Resuming:
    case S::State_Canceling:
    case S::State_Finishing: return state;
    // Inactive stands for "no handler" here. It can serve as that marker because it is not one of
    // the five states that run one.
    default: return S::State_Inactive;
    }
}

// The parameter is a pair of indices, the route first and the request second, which also address
// the row and column of the table.
class TaskTransition : public ::testing::TestWithParam<std::tuple<size_t, size_t>> { };

TEST_P(TaskTransition, ResultingStateSignalAndHandler)
{
    const Route& route = Routes()[std::get<0>(GetParam())];
    const Request& request = Requests()[std::get<1>(GetParam())];
    // For example, route 2 (Started) with request 1 (Suspend) reads 3, Suspending, while route 0
    // (Inactive) with the same request reads 10, Error.
    const S expected = S(kExpected[std::get<0>(GetParam())][std::get<1>(GetParam())]);

    ManualTask task;
    route.apply(task);
    ASSERT_EQ(task.CurrentState(), route.state);
    // The route has already run handlers of its own. Remembering the count lets the check below
    // look only at those added by the request.
    const size_t handledBefore = task.handled.size();

    QSignalSpy changes(&task, &AsyncTask::StateHasChanged);
    request.apply(task);

    EXPECT_EQ(task.CurrentState(), expected);
    if (expected == route.state) {
        EXPECT_EQ(changes.count(), 0);
    } else {
        // Even a refused request makes a single change: Suspend on an inactive task goes directly
        // to Error with no state in between.
        ASSERT_EQ(changes.count(), 1);
        EXPECT_EQ(changes.at(0).at(0).value<S>(), expected);
    }
    // Exactly the handler of a newly entered busy state ran.
    std::vector<S> handled(task.handled.begin() + handledBefore, task.handled.end());
    // A handler is expected only when the state was newly entered. Suspend on a task already in
    // Suspending must not run it again, and entering a resting state such as Started or Error runs
    // none.
    if (expected != route.state && HandlerOf(expected) != S::State_Inactive)
        EXPECT_EQ(handled, std::vector<S>{expected});
    else
        EXPECT_TRUE(handled.empty());
}

// Range leaves out its upper end, so this gives rows 0 to 11 and columns 0 to 10, 132 tests in
// all. Both limits must match the sizes of the lists and the table.
INSTANTIATE_TEST_SUITE_P(AllPairs, TaskTransition,
                         ::testing::Combine(::testing::Range<size_t>(0, 12), ::testing::Range<size_t>(0, 11)),
                         [](const ::testing::TestParamInfo<TaskTransition::ParamType>& info) {
                             // Yields names such as Inactive_Start, so a failing pair can be found
                             // and run by name.
                             return std::string(Routes()[std::get<0>(info.param)].name) + "_"
                                 + Requests()[std::get<1>(info.param)].name;
                         });

} // namespace

TEST(AsyncTask, NewTaskIsReady)
{
    ManualTask task;
    EXPECT_EQ(task.CurrentState(), S::State_Inactive);
    EXPECT_FALSE(task.IsRunning());
    EXPECT_EQ(task.ProgressValue(), 0);
    // The text shown for State_Inactive is "Ready", which differs from the enumerator's name.
    EXPECT_EQ(AsyncTask::StateName(task.CurrentState()), "Ready");
    EXPECT_EQ(task.property("CurrentState").toInt(), 0);
}

TEST(AsyncTask, StateNames)
{
    // The index of a name is the number of its state, so this also fixes the order of the enum
    // that kExpected relies on.
    const char* names[] = {"Ready",     "Starting",  "Started",   "Suspending", "Suspended", "Resuming",
                           "Canceling", "Cancelled", "Finishing", "Finished",   "Error"};
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(AsyncTask::StateName(S(i)), names[i]) << i;
    // Numbers just outside the range on either side give an empty string, not a neighbouring name.
    EXPECT_TRUE(AsyncTask::StateName(S(11)).isEmpty());
    EXPECT_TRUE(AsyncTask::StateName(S(-1)).isEmpty());
}

TEST(AsyncTask, RunningFlagFollowsMachine)
{
    ManualTask task;
    task.Start();
    EXPECT_TRUE(task.IsRunning());
    emit task.HasStarted();
    emit task.Error();
    EXPECT_TRUE(task.IsRunning()) << "a failed task keeps running until cancelled";
    // From Error the task goes straight to Cancelled without waiting for HasCancelled, and only
    // this clears the running flag.
    task.Cancel();
    EXPECT_EQ(task.CurrentState(), S::State_Cancelled);
    EXPECT_FALSE(task.IsRunning());
}

TEST(AsyncTask, MisuseWarnsThenFails)
{
    // One wrong call per row: before sets up the task, request is the misuse, and warning is the
    // exact text expected.
    struct Row {
        std::function<void(ManualTask&)> before;
        std::function<void(ManualTask&)> request;
        const char* warning;
    };
    const Row rows[] = {
        {[](ManualTask& t) { t.Start(); }, [](ManualTask& t) { t.Start(); }, "Start called for active AsyncTask"},
        {[](ManualTask&) {}, [](ManualTask& t) { t.Suspend(); }, "Suspend called for inactive AsyncTask"},
        {[](ManualTask&) {}, [](ManualTask& t) { t.Resume(); }, "Resume called for inactive AsyncTask"},
    };
    for (const Row& row : rows) {
        ManualTask task;
        row.before(task);
        // Both signals write to one list, which proves that the warning comes before Error. Two
        // separate spies would show only that each was sent.
        std::vector<std::string> order;
        QObject::connect(&task, &AsyncTask::Warning, [&](const QString& text) { order.push_back(text.toStdString()); });
        QObject::connect(&task, &AsyncTask::Error, [&] { order.push_back("Error"); });
        row.request(task);
        EXPECT_EQ(order, (std::vector<std::string>{row.warning, "Error"}));
        EXPECT_EQ(task.CurrentState(), S::State_Error);
    }
}

TEST(AsyncTask, CancelledIsTerminalEvenForDirectCalls)
{
    ManualTask task;
    QSignalSpy cancelled(&task, &AsyncTask::HasCancelled);
    task.Cancel();
    // The task sends HasCancelled by itself here, as an inactive task has no job that could
    // confirm.
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_FALSE(task.IsRunning());
    task.SetCurrentState(S::State_Error);
    // Tries the second way in, the property system, after the direct setter. Neither may bring a
    // cancelled task back.
    task.setProperty("CurrentState", int(S::State_Started));
    EXPECT_EQ(task.CurrentState(), S::State_Cancelled);
}

TEST(AsyncTask, RepeatedRequestsOnlyReport)
{
    ManualTask task;
    task.Start();
    emit task.HasStarted();
    QSignalSpy resumed(&task, &AsyncTask::HasResumed);
    task.Resume();
    // Resume on a started task answers with HasResumed at once, so a caller waiting for that
    // signal is not left hanging.
    EXPECT_EQ(resumed.count(), 1);
    EXPECT_EQ(task.CurrentState(), S::State_Started);

    task.Suspend();
    emit task.HasSuspended();
    // Created after the test's own HasSuspended, so the count of 1 below comes solely from the
    // second Suspend.
    QSignalSpy suspended(&task, &AsyncTask::HasSuspended);
    QSignalSpy changes(&task, &AsyncTask::StateHasChanged);
    task.Suspend();
    EXPECT_EQ(suspended.count(), 1);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(task.CurrentState(), S::State_Suspended);
}

TEST(AsyncTask, ProgressSignalsOnlyOnChange)
{
    ManualTask task;
    QSignalSpy spy(&task, &AsyncTask::ProgressValueChanged);
    // Zero is the initial value, so this first call must stay silent. After it, 40 is set twice
    // and signals once.
    task.SetProgressValue(0);
    EXPECT_EQ(spy.count(), 0);
    task.SetProgressValue(40);
    task.SetProgressValue(40);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(task.ProgressValue(), 40);
}

// A receiver of StateHasChanged that moves the task on: the handler of the state it moved to
// runs, not the one of the state first stored.
TEST(AsyncTask, HandlerFollowsStateChangedByReceiver)
{
    ManualTask task;
    QObject::connect(&task, &AsyncTask::StateHasChanged, [&task](S state) {
        // Reacts to Starting only. The nested call emits StateHasChanged again, and without this
        // condition the receiver would answer that one too.
        if (state == S::State_Starting)
            task.SetCurrentState(S::State_Suspending);
    });
    task.Start();
    EXPECT_EQ(task.CurrentState(), S::State_Suspending);
    // The nested change runs the handler for Suspending first. The outer Start then continues,
    // looks at the current state and runs that handler a second time, so Starting does not appear
    // at all.
    EXPECT_EQ(task.handled, (std::vector<S>{S::State_Suspending, S::State_Suspending}));
}

// A job confirming every step later through the event loop, observed through a queued connection.
TEST(AsyncTask, RunsThroughEventLoopWithQueuedObserver)
{
    auto task = std::make_shared<TimedTask>("export", 4);
    QObject observer;
    std::vector<S> seen;
    QObject::connect(
        task.get(), &AsyncTask::StateHasChanged, &observer, [&seen](S state) { seen.push_back(state); },
        Qt::QueuedConnection);

    QSignalSpy finished(task.get(), &AsyncTask::HasFinished);
    task->Start();
    EXPECT_EQ(task->CurrentState(), S::State_Starting);
    EXPECT_TRUE(seen.empty()) << "queued deliveries wait for the event loop";
    ASSERT_TRUE(finished.wait(20000));
    // The wait ends on HasFinished itself, which can be before the queued state changes reach the
    // observer, so the remaining ones are delivered here.
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, (std::vector<S>{S::State_Starting, S::State_Started, S::State_Finishing, S::State_Finished}));
    EXPECT_EQ(task->done, 4);
    EXPECT_EQ(task->ProgressValue(), 100);
    EXPECT_FALSE(task->IsRunning());
}

TEST(AsyncTask, SuspendResumeThroughEventLoop)
{
    // The step count is large enough that the job cannot complete while it is suspended, resumed
    // and cancelled below.
    auto task = std::make_shared<TimedTask>("proxy", 1000);
    QSignalSpy started(task.get(), &AsyncTask::HasStarted);
    task->Start();
    ASSERT_TRUE(started.wait(20000));

    QSignalSpy suspended(task.get(), &AsyncTask::HasSuspended);
    task->Suspend();
    EXPECT_EQ(task->CurrentState(), S::State_Suspending);
    ASSERT_TRUE(suspended.wait(20000));
    EXPECT_EQ(task->CurrentState(), S::State_Suspended);
    // The waiting time below runs the event loop, so a step still scheduled after the suspension
    // would raise the counter above this value.
    const int doneWhenSuspended = task->done;
    QTest::qWait(20);
    EXPECT_EQ(task->done, doneWhenSuspended) << "a suspended job does no work";

    QSignalSpy resumed(task.get(), &AsyncTask::HasResumed);
    task->Resume();
    EXPECT_EQ(task->CurrentState(), S::State_Resuming);
    ASSERT_TRUE(resumed.wait(20000));
    EXPECT_EQ(task->CurrentState(), S::State_Started);

    QSignalSpy cancelled(task.get(), &AsyncTask::HasCancelled);
    task->Cancel();
    EXPECT_EQ(task->CurrentState(), S::State_Canceling);
    ASSERT_TRUE(cancelled.wait(20000));
    EXPECT_EQ(task->CurrentState(), S::State_Cancelled);
    EXPECT_FALSE(task->IsRunning());
}

TEST(AsyncTask, FailingJobWarnsThenStaysInErrorUntilCancelled)
{
    // The job has five steps and fails at the second, whose number shows up in the warning text.
    auto task = std::make_shared<TimedTask>("render", 5, 2);
    QSignalSpy error(task.get(), &AsyncTask::Error);
    task->Start();
    ASSERT_TRUE(error.wait(20000));
    EXPECT_EQ(task->CurrentState(), S::State_Error);
    EXPECT_EQ(task->Warnings(), QStringList{"step 2 failed"});
    EXPECT_TRUE(task->IsRunning());
    task->Cancel();
    EXPECT_EQ(task->CurrentState(), S::State_Cancelled);
    EXPECT_FALSE(task->IsRunning());
}
