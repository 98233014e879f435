/*
 * Drives a task queue through starting, suspending, resuming, cancelling and finishing, and checks
 * its own state together with the states of the tasks in it. Requests go to the queue, and the
 * confirmations come from the tasks: for a ManualTask the test emits them itself, while a
 * TimedTask or WorkerTask delivers them later through the event loop. Signal spies record from
 * their construction onward, so the place where one is created decides which emissions it counts.
 * Tests that call wait() need the awaited signal to arrive during that call, because an earlier
 * emission does not end the wait.
 */
#include "common/AsyncTaskQueue.h"
#include "tests/common/TestTasks.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using kesp::ui::common::AsyncTask;
using kesp::ui::common::AsyncTaskPtr;
using kesp::ui::common::AsyncTaskQueue;
using zdtest::ManualTask;
using zdtest::TimedTask;
using Q = AsyncTaskQueue::State;
using S = AsyncTask::State;

namespace {

// The spy keeps one argument list per emission, and StateHasChanged carries the new state as
// argument 0. Returning the whole sequence lets one comparison catch a skipped or repeated
// transition as well as a wrong final state.
std::vector<Q> QueueStates(const QSignalSpy& spy)
{
    std::vector<Q> states;
    for (const QList<QVariant>& args : spy)
        states.push_back(args.at(0).value<Q>());
    return states;
}

// Works for a queue signal whose first argument is the task, such as TaskWillResume. Names come
// out in order of emission, so a comparison also checks the order in which the queue handled its
// tasks.
std::vector<std::string> Names(const QSignalSpy& spy)
{
    std::vector<std::string> names;
    for (const QList<QVariant>& args : spy)
        names.push_back(args.at(0).value<AsyncTaskPtr>()->Name().toStdString());
    return names;
}

} // namespace

TEST(AsyncTaskQueue, NewQueueIsReadyWithDefaultMaximum)
{
    AsyncTaskQueue queue;
    EXPECT_EQ(queue.CurrentState(), Q::State_Ready);
    EXPECT_EQ(queue.MaximumActiveTasks(), 3);
    // Reading through the meta-object gives the enumerator's number, which pins Ready to 1.
    // Renumbering the enum would fail here even though the comparison by name above still passes.
    EXPECT_EQ(queue.property("CurrentState").toInt(), 1);
}

TEST(AsyncTaskQueue, SuspendOfEmptyQueueEndsSuspendedWithinTheCall)
{
    AsyncTaskQueue queue;
    // Both spies must exist before Suspend, since an empty queue has nobody to wait for and makes
    // both transitions inside the call. No event loop runs in this test.
    QSignalSpy states(&queue, &AsyncTaskQueue::StateHasChanged);
    QSignalSpy suspended(&queue, &AsyncTaskQueue::AllTasksHaveSuspended);
    queue.Suspend();
    EXPECT_EQ(queue.CurrentState(), Q::State_Suspended);
    EXPECT_EQ(QueueStates(states), (std::vector<Q>{Q::State_Suspending, Q::State_Suspended}));
    EXPECT_EQ(suspended.count(), 1);

    // A second Suspend only reports.
    queue.Suspend();
    // The spies hold running totals: the second call raises the reports from 1 to 2, while the
    // state changes stay at the 2 made by the first call.
    EXPECT_EQ(suspended.count(), 2);
    EXPECT_EQ(states.count(), 2);
}

TEST(AsyncTaskQueue, ResumeOfReadyQueueOnlyReports)
{
    AsyncTaskQueue queue;
    QSignalSpy states(&queue, &AsyncTaskQueue::StateHasChanged);
    QSignalSpy resumed(&queue, &AsyncTaskQueue::AllTasksHaveResumed);
    queue.Resume();
    // A caller that waits for AllTasksHaveResumed gets its answer even when there was nothing to
    // resume.
    EXPECT_EQ(resumed.count(), 1);
    EXPECT_EQ(states.count(), 0);
    EXPECT_EQ(queue.CurrentState(), Q::State_Ready);
}

TEST(AsyncTaskQueue, ResumeOfEmptySuspendedQueue)
{
    AsyncTaskQueue queue;
    queue.Suspend();
    QSignalSpy resumed(&queue, &AsyncTaskQueue::AllTasksHaveResumed);
    queue.Resume();
    EXPECT_EQ(resumed.count(), 1);
    // With no task to wait for, Resume reaches Ready before it returns.
    // ResumeOfSuspendedQueueStartsWaitingTasks shows the other case, where the queue stays in
    // Resuming until a task confirms.
    EXPECT_EQ(queue.CurrentState(), Q::State_Ready);
}

TEST(AsyncTaskQueue, CancelOfEmptyQueueReportsAtOnce)
{
    AsyncTaskQueue queue;
    QSignalSpy cancelled(&queue, &AsyncTaskQueue::AllTasksHaveCancelled);
    QSignalSpy states(&queue, &AsyncTaskQueue::StateHasChanged);
    queue.Cancel();
    EXPECT_EQ(cancelled.count(), 1);
    // The queue passes through Canceling even with nothing to cancel, so observers see the same
    // path as for a filled queue, and it ends ready for new tasks.
    EXPECT_EQ(QueueStates(states), (std::vector<Q>{Q::State_Canceling, Q::State_Ready}));
}

TEST(AsyncTaskQueue, MaximumOfZeroNeverStarts)
{
    AsyncTaskQueue queue;
    // The limit has to be set before Add, because Add itself starts a task when a place is free.
    queue.SetMaximumActiveTasks(0);
    auto task = std::make_shared<ManualTask>();
    queue.Add(task);
    EXPECT_EQ(task->CurrentState(), S::State_Inactive);
}

TEST(AsyncTaskQueue, DefaultMaximumStartsThree)
{
    AsyncTaskQueue queue;
    std::vector<std::shared_ptr<ManualTask>> tasks;
    QSignalSpy added(&queue, &AsyncTaskQueue::TaskWasAdded);
    for (int i = 0; i < 5; ++i) {
        tasks.push_back(std::make_shared<ManualTask>(QString::number(i)));
        queue.Add(tasks.back());
    }
    EXPECT_EQ(added.count(), 5);
    // Tasks 0, 1 and 2 are Starting while 3 and 4 wait. None has confirmed its start yet, so a
    // task takes up a place from Starting on, not just from Started.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(tasks[i]->CurrentState(), i < 3 ? S::State_Starting : S::State_Inactive) << i;

    // A failed task no longer counts as active: the next waiting one starts.
    emit tasks[1]->Error();
    // Tasks 0 and 2 still hold two of the three places, so the freed one goes to task 3, the
    // earliest of those waiting.
    EXPECT_EQ(tasks[3]->CurrentState(), S::State_Starting);
    // The failed task gives up its place but stays listed in the queue, unlike a finished one.
    EXPECT_EQ(queue.TasksInStates({S::State_Error}).size(), 1u);
}

// With the editor's maximum of 1, tasks run strictly one after another in order of addition.
TEST(AsyncTaskQueue, EditorQueueRunsOneAtATimeInOrder)
{
    AsyncTaskQueue queue;
    queue.SetMaximumActiveTasks(1);
    std::vector<std::shared_ptr<TimedTask>> tasks;
    // The counter rises at Started and falls at Finished, and mostActive keeps its peak. Two
    // overlapping tasks would leave a peak of 2.
    int active = 0;
    int mostActive = 0;
    std::vector<std::string> events;
    QObject::connect(&queue, &AsyncTaskQueue::TaskWillStart,
                     [&](const AsyncTaskPtr& task) { events.push_back("will start " + task->Name().toStdString()); });
    for (const char* name : {"a", "b", "c"}) {
        auto task = std::make_shared<TimedTask>(name, 3);
        // The name is captured by value because the loop variable is gone when the signals arrive.
        // The counters and the event list are captured by reference, as all three tasks write to
        // the same ones. Connecting before Add matters too: Qt calls receivers in order of
        // connection, so these observers come ahead of a connection made to the same signal during
        // Add.
        QObject::connect(task.get(), &AsyncTask::StateHasChanged, [&, name](S state) {
            if (state == S::State_Started)
                ++active;
            if (state == S::State_Finished) {
                --active;
                events.push_back(std::string("finished ") + name);
            }
            mostActive = std::max(mostActive, active);
        });
        tasks.push_back(task);
    }
    QSignalSpy allFinished(&queue, &AsyncTaskQueue::AllTasksHaveFinished);
    for (const auto& task : tasks)
        queue.Add(task);
    EXPECT_EQ(tasks[0]->CurrentState(), S::State_Starting);
    EXPECT_EQ(tasks[1]->CurrentState(), S::State_Inactive);

    // The tasks confirm through the event loop, which first runs here, so the signal cannot have
    // been missed between the Add calls and the wait.
    ASSERT_TRUE(allFinished.wait(20000));
    EXPECT_EQ(allFinished.count(), 1);
    EXPECT_EQ(mostActive, 1);
    EXPECT_EQ(events,
              (std::vector<std::string>{"will start a", "finished a", "will start b", "finished b", "will start c",
                                        "finished c"}));
    EXPECT_TRUE(queue.TasksInStates({S::State_Finished}).empty()) << "finished tasks leave the queue";
    for (const auto& task : tasks)
        EXPECT_EQ(task->CurrentState(), S::State_Finished);
}

TEST(AsyncTaskQueue, SuspendAndResumeRunningTasksThroughEventLoop)
{
    AsyncTaskQueue queue;
    queue.SetMaximumActiveTasks(2);
    std::vector<std::shared_ptr<TimedTask>> tasks;
    for (const char* name : {"a", "b", "c"}) {
        // The huge step count keeps the jobs unfinished for the whole test. If one finished, its
        // place would go to "c" and the later checks on tasks[2] would fail.
        tasks.push_back(std::make_shared<TimedTask>(name, 100000));
        queue.Add(tasks.back());
    }
    // Runs the event loop so that "a" and "b" can confirm their start. The rest of the test
    // assumes exactly two started tasks, hence the ASSERT that follows.
    QTest::qWait(5);
    ASSERT_EQ(queue.TasksInStates({S::State_Started}).size(), 2u);

    QSignalSpy suspended(&queue, &AsyncTaskQueue::AllTasksHaveSuspended);
    queue.Suspend();
    // Unlike an empty queue, this one is still in Suspending when the call returns, since both
    // running tasks have yet to confirm.
    EXPECT_EQ(queue.CurrentState(), Q::State_Suspending);
    ASSERT_TRUE(suspended.wait(20000));
    EXPECT_EQ(queue.CurrentState(), Q::State_Suspended);
    EXPECT_EQ(tasks[0]->CurrentState(), S::State_Suspended);
    EXPECT_EQ(tasks[1]->CurrentState(), S::State_Suspended);
    EXPECT_EQ(tasks[2]->CurrentState(), S::State_Inactive);

    QSignalSpy willResume(&queue, &AsyncTaskQueue::TaskWillResume);
    QSignalSpy resumed(&queue, &AsyncTaskQueue::AllTasksHaveResumed);
    queue.Resume();
    // TaskWillResume is sent inside Resume, so no wait is needed. "c" is missing from the list
    // because it was still inactive and had nothing to resume.
    EXPECT_EQ(Names(willResume), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(queue.CurrentState(), Q::State_Resuming);
    ASSERT_TRUE(resumed.wait(20000));
    EXPECT_EQ(queue.CurrentState(), Q::State_Ready);
    EXPECT_EQ(tasks[2]->CurrentState(), S::State_Inactive) << "two are still active";

    QSignalSpy cancelled(&queue, &AsyncTaskQueue::AllTasksHaveCancelled);
    queue.Cancel();
    EXPECT_EQ(queue.CurrentState(), Q::State_Canceling);
    EXPECT_EQ(tasks[2]->CurrentState(), S::State_Cancelled) << "a waiting task is cancelled at once";
    ASSERT_TRUE(cancelled.wait(20000));
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_EQ(queue.CurrentState(), Q::State_Ready);
    // Cancelled tasks leave the queue. Their states can still be read below because the tasks
    // vector owns them as well.
    EXPECT_TRUE(queue.TasksInStates({S::State_Cancelled}).empty());
    for (const auto& task : tasks)
        EXPECT_EQ(task->CurrentState(), S::State_Cancelled);
}

TEST(AsyncTaskQueue, ResumeOfSuspendedQueueStartsWaitingTasks)
{
    AsyncTaskQueue queue;
    queue.SetMaximumActiveTasks(1);
    queue.Suspend();
    std::vector<std::shared_ptr<ManualTask>> tasks;
    for (int i = 0; i < 2; ++i) {
        tasks.push_back(std::make_shared<ManualTask>());
        queue.Add(tasks.back());
    }
    EXPECT_EQ(tasks[0]->CurrentState(), S::State_Inactive) << "a suspended queue starts nothing";

    QSignalSpy willStart(&queue, &AsyncTaskQueue::TaskWillStart);
    queue.Resume();
    EXPECT_EQ(willStart.count(), 1);
    // No task was suspended here, yet the queue does not go straight to Ready: the task that
    // Resume starts counts as part of the resuming, and its HasStarted completes it.
    EXPECT_EQ(queue.CurrentState(), Q::State_Resuming);
    EXPECT_EQ(tasks[0]->CurrentState(), S::State_Starting);
    emit tasks[0]->HasStarted();
    EXPECT_EQ(queue.CurrentState(), Q::State_Ready);
    // Reaching Ready does not start the second task, as the first still holds the only place.
    EXPECT_EQ(tasks[1]->CurrentState(), S::State_Inactive);
}

TEST(AsyncTaskQueue, LastPendingTaskFailingFinishesTheQueueAndStays)
{
    AsyncTaskQueue queue;
    // The third argument names the step at which the job fails, here the first of five.
    auto task = std::make_shared<TimedTask>("fails", 5, 1);
    QSignalSpy allFinished(&queue, &AsyncTaskQueue::AllTasksHaveFinished);
    QSignalSpy warnings(task.get(), &AsyncTask::Warning);
    queue.Add(task);
    // AllTasksHaveFinished says that nothing is pending any more, not that the work succeeded. It
    // comes even though the only task failed, so a receiver has to look for tasks in State_Error
    // to tell the difference.
    ASSERT_TRUE(allFinished.wait(20000));
    EXPECT_EQ(task->CurrentState(), S::State_Error);
    EXPECT_EQ(warnings.count(), 1);
    EXPECT_EQ(queue.TasksInStates({S::State_Error}), std::vector<AsyncTaskPtr>{task});

    // Its owner cancels it later; the queue then drops it.
    QSignalSpy cancelled(&queue, &AsyncTaskQueue::AllTasksHaveCancelled);
    // The request goes to the task, not to the queue. A task in Error becomes Cancelled at once,
    // and the queue reports AllTasksHaveCancelled although its own Cancel was not called.
    task->Cancel();
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_TRUE(queue.TasksInStates({S::State_Error, S::State_Cancelled}).empty());
}

TEST(AsyncTaskQueue, FailureWhileCancelingRemovesTask)
{
    AsyncTaskQueue queue;
    auto task = std::make_shared<ManualTask>();
    queue.Add(task);
    emit task->HasStarted();
    QSignalSpy cancelled(&queue, &AsyncTaskQueue::AllTasksHaveCancelled);
    queue.Cancel();
    EXPECT_EQ(task->CurrentState(), S::State_Canceling);
    // Plays a job that breaks while it is being cancelled. The queue has to accept the failure as
    // the task's answer, because a task in Error no longer turns into Cancelled on HasCancelled
    // and the queue would wait in Canceling forever.
    emit task->Error();
    EXPECT_EQ(task->CurrentState(), S::State_Error);
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_EQ(queue.CurrentState(), Q::State_Ready);
    // A failure during cancelling removes the task, whereas a failure in a ready queue leaves it
    // listed.
    EXPECT_TRUE(queue.TasksInStates({S::State_Error}).empty());
}

TEST(AsyncTaskQueue, TaskKeptAliveByOwnerAfterRemoval)
{
    // Counts the owners without being one, so it can show who still holds the task.
    std::weak_ptr<ManualTask> weak;
    {
        AsyncTaskQueue queue;
        auto task = std::make_shared<ManualTask>();
        weak = task;
        queue.Add(task);
        emit task->HasStarted();
        // WillFinish has to come first: HasFinished counts only in Finishing, and a task that is
        // merely Started would ignore it.
        emit task->WillFinish();
        emit task->HasFinished();
        // The one owner left is the local variable task. A reference still held by the queue would
        // make this 2.
        EXPECT_EQ(weak.use_count(), 1) << "the queue dropped its reference";
    }
    EXPECT_TRUE(weak.expired());
}

// Every (queue state, request) pair with one started task that confirms nothing by itself.
TEST(AsyncTaskQueue, StateTable)
{
    // Brings a queue with one started task into a given state. The state field is checked before
    // the request is made, so a broken route is not mistaken for a wrong response.
    struct Route {
        const char* name;
        Q state;
        std::function<void(AsyncTaskQueue&, ManualTask&)> apply;
    };
    const Route routes[] = {
        {"Ready", Q::State_Ready, [](AsyncTaskQueue&, ManualTask&) {}},
        {"Suspending", Q::State_Suspending, [](AsyncTaskQueue& q, ManualTask&) { q.Suspend(); }},
        {"Suspended", Q::State_Suspended,
         [](AsyncTaskQueue& q, ManualTask& t) {
             q.Suspend();
             emit t.HasSuspended();
         }},
        {"Resuming", Q::State_Resuming,
         [](AsyncTaskQueue& q, ManualTask& t) {
             q.Suspend();
             emit t.HasSuspended();
             // Stopping here without emitting HasResumed holds both queue and task in Resuming.
             // The other intermediate states are held the same way, by leaving out the
             // confirmation.
             q.Resume();
         }},
        {"Canceling", Q::State_Canceling, [](AsyncTaskQueue& q, ManualTask&) { q.Cancel(); }},
    };
    struct Request {
        const char* name;
        std::function<void(AsyncTaskQueue&)> apply;
    };
    const Request requests[] = {
        {"Suspend", [](AsyncTaskQueue& q) { q.Suspend(); }},
        {"Resume", [](AsyncTaskQueue& q) { q.Resume(); }},
        {"Cancel", [](AsyncTaskQueue& q) { q.Cancel(); }},
    };
    // Resulting queue state and task state per route (rows) and request (columns).
    const std::pair<Q, S> expected[5][3] = {
        /* Ready      */ {{Q::State_Suspending, S::State_Suspending},
                          {Q::State_Ready, S::State_Started},
                          {Q::State_Canceling, S::State_Canceling}},
        /* Suspending */
        {{Q::State_Suspending, S::State_Suspending},
         {Q::State_Suspending, S::State_Suspending},
         {Q::State_Canceling, S::State_Canceling}},
        /* Suspended  */
        {{Q::State_Suspended, S::State_Suspended},
         {Q::State_Resuming, S::State_Resuming},
         {Q::State_Canceling, S::State_Canceling}},
        /* Resuming   */
        {{Q::State_Suspending, S::State_Suspending},
         {Q::State_Resuming, S::State_Resuming},
         {Q::State_Canceling, S::State_Canceling}},
        /* Canceling  */
        {{Q::State_Canceling, S::State_Canceling},
         {Q::State_Canceling, S::State_Canceling},
         {Q::State_Canceling, S::State_Canceling}},
    };
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(std::string(routes[r].name) + " + " + requests[c].name);
            // Each of the 15 pairs gets a new queue and task, so no pair depends on what an
            // earlier one left behind.
            AsyncTaskQueue queue;
            auto task = std::make_shared<ManualTask>();
            queue.Add(task);
            emit task->HasStarted();
            routes[r].apply(queue, *task);
            ASSERT_EQ(queue.CurrentState(), routes[r].state);
            QSignalSpy states(&queue, &AsyncTaskQueue::StateHasChanged);
            requests[c].apply(queue);
            EXPECT_EQ(queue.CurrentState(), expected[r][c].first);
            EXPECT_EQ(task->CurrentState(), expected[r][c].second);
            // The test emits no confirmation after the request, so there is at most one change:
            // Ready with Suspend gives 1, Suspended with Suspend gives 0.
            EXPECT_EQ(states.count(), expected[r][c].first == routes[r].state ? 0 : 1);
        }
    }
}

// The queue's signals reach an observer in another object through queued connections.
TEST(AsyncTaskQueue, QueuedObserverSeesStateChangesInOrder)
{
    AsyncTaskQueue queue;
    // Gives the queued lambdas a receiver whose thread delivers them. The arguments are copied
    // when the signal is emitted, so each delivery shows the state of that moment, not the state
    // the queue has by then.
    QObject observer;
    std::vector<Q> seen;
    QObject::connect(
        &queue, &AsyncTaskQueue::StateHasChanged, &observer, [&seen](Q state) { seen.push_back(state); },
        Qt::QueuedConnection);
    std::vector<std::string> added;
    QObject::connect(
        &queue, &AsyncTaskQueue::TaskWasAdded, &observer,
        [&added](const AsyncTaskPtr& task) { added.push_back(task->Name().toStdString()); }, Qt::QueuedConnection);
    auto task = std::make_shared<TimedTask>("queued", 2);
    // Suspending first holds the added task back until Resume, which yields all four state changes
    // in a fixed order.
    queue.Suspend();
    queue.Add(task);
    queue.Resume();
    QSignalSpy finished(&queue, &AsyncTaskQueue::AllTasksHaveFinished);
    ASSERT_TRUE(finished.wait(20000));
    // The wait ends with AllTasksHaveFinished, and queued calls posted up to then may still be
    // pending. This delivers them before the lists are compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, (std::vector<Q>{Q::State_Suspending, Q::State_Suspended, Q::State_Resuming, Q::State_Ready}));
    EXPECT_EQ(added, std::vector<std::string>{"queued"});
}

// Jobs on worker threads: the queue's maximum holds across threads.
TEST(AsyncTaskQueue, WorkerThreadJobsRespectTheMaximum)
{
    for (int maximum : {1, 3}) {
        SCOPED_TRACE(maximum);
        // The peak is static and shared by all worker tasks, so the value left by the previous
        // maximum has to be cleared.
        zdtest::WorkerTask::mostRunning = 0;
        AsyncTaskQueue queue;
        queue.SetMaximumActiveTasks(quint8(maximum));
        std::vector<std::shared_ptr<zdtest::WorkerTask>> tasks;
        for (int i = 0; i < 6; ++i) {
            tasks.push_back(std::make_shared<zdtest::WorkerTask>(QString::number(i), 15));
            queue.Add(tasks.back());
        }
        QSignalSpy finished(&queue, &AsyncTaskQueue::AllTasksHaveFinished);
        ASSERT_TRUE(finished.wait(10000));
        // The peak is checked as a range because thread scheduling decides whether jobs really
        // overlap. With a maximum of 3 a peak of 1 or 2 is still correct, but 4 is not.
        EXPECT_LE(zdtest::WorkerTask::mostRunning.load(), maximum);
        EXPECT_GE(zdtest::WorkerTask::mostRunning.load(), 1);
        for (const auto& task : tasks) {
            EXPECT_EQ(task->CurrentState(), S::State_Finished);
            EXPECT_TRUE(task->workerThreadDiffers);
        }
    }
}

TEST(AsyncTaskQueue, CancelStopsWorkerThreadJobs)
{
    AsyncTaskQueue queue;
    queue.SetMaximumActiveTasks(1);
    std::vector<std::shared_ptr<zdtest::WorkerTask>> tasks;
    for (int i = 0; i < 3; ++i) {
        // A far larger value than the 15 used above, so that the first job is still unfinished
        // when Cancel arrives.
        tasks.push_back(std::make_shared<zdtest::WorkerTask>(QString::number(i), 60000));
        queue.Add(tasks.back());
    }
    QSignalSpy cancelled(&queue, &AsyncTaskQueue::AllTasksHaveCancelled);
    queue.Cancel();
    EXPECT_EQ(tasks[0]->CurrentState(), S::State_Canceling) << "the running job confirms later";
    ASSERT_TRUE(cancelled.wait(10000));
    EXPECT_EQ(queue.CurrentState(), Q::State_Ready);
    for (const auto& task : tasks)
        EXPECT_EQ(task->CurrentState(), S::State_Cancelled);
}
