/*
 * Checks a progress dialog that runs a function on a worker thread while exec() keeps the GUI
 * thread's event loop going. The tests call Start(), queue their checks with WhenShown() and then
 * enter exec(), which returns when the work has ended. Semaphores hold the work at known points,
 * so that a state can be seen before the next signal replaces it. After exec() the dialog has
 * deleted itself, so only locals and guards are looked at.
 */
#include "widgets/AsyncProgressDialog.h"

#include "WindowInput.h"
#include "widgets/KespDialogTitleBar.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using kesp::ui::common::AsyncProgressDialog;

namespace {

// The three helpers find the widgets by object name and give null if a name changes.
QProgressBar* Bar(AsyncProgressDialog* dialog) { return dialog->findChild<QProgressBar*>("progressBar"); }
QLabel* Description(AsyncProgressDialog* dialog) { return dialog->findChild<QLabel*>("progressLabel"); }
QToolButton* CancelButton(AsyncProgressDialog* dialog) { return dialog->findChild<QToolButton*>("toolButtonCancel"); }

/// Runs `step` on the GUI thread once `exec()` has shown the dialog.
void WhenShown(AsyncProgressDialog* dialog, std::function<void()> step)
{
    QPointer<AsyncProgressDialog> guard(dialog);
    // The timer fires once an event loop runs, so this has to be called before exec(). With the
    // dialog as context the call is dropped if the dialog dies first. The step is copied, but what
    // it captures by reference must live until exec() returns.
    QTimer::singleShot(0, dialog, [guard, step] {
        ASSERT_TRUE(guard && QTest::qWaitForWindowExposed(guard.data()));
        step();
    });
}

// The semaphores let the work wait for the GUI thread's checks without ever blocking it.
TEST(AsyncProgressDialog, ProgressReachesTheWidgetsOnTheGuiThread)
{
    auto* dialog = new AsyncProgressDialog("Open Project", 0, nullptr);
    QPointer<AsyncProgressDialog> guard(dialog);
    QSemaphore checked;
    std::atomic<bool> updatedOffGuiThread{false};
    // Connected without a context object, so the lambda runs on whichever thread changes the bar.
    // That is how an update from the worker would be noticed.
    QObject::connect(Bar(dialog), &QProgressBar::valueChanged, [&] {
        if (QThread::currentThread() != qApp->thread())
            updatedOffGuiThread = true;
    });

    dialog->Start([dialog, &checked] {
        emit dialog->SetProgressMax(3);
        emit dialog->SetProgressValue(0);
        emit dialog->SetProgressDescription("Reading item 2");
        emit dialog->SetProgressValue(2);
        // Holds the work at value 2 until the GUI thread has seen it; otherwise the 3 could follow
        // before the check.
        checked.acquire();
        emit dialog->SetProgressDescription(QString());
        emit dialog->SetProgressValue(3);
        // Keeps the dialog open for the second check, as it closes when the work ends.
        checked.acquire();
    });
    bool sawMiddle = false, sawEnd = false;
    WhenShown(dialog, [&] {
        sawMiddle = zdtest::WaitFor([&] {
            return Bar(dialog)->maximum() == 3 && Bar(dialog)->value() == 2 && Description(dialog)->isVisible()
                && Description(dialog)->text() == "Reading item 2";
        });
        checked.release();
        sawEnd = zdtest::WaitFor([&] { return Bar(dialog)->value() == 3 && !Description(dialog)->isVisible(); });
        checked.release();
    });

    EXPECT_EQ(dialog->exec(), QDialog::Accepted);
    EXPECT_TRUE(sawMiddle);
    EXPECT_TRUE(sawEnd);
    EXPECT_FALSE(updatedOffGuiThread);
    EXPECT_TRUE(guard.isNull()) << "the dialog deletes itself when it closes";
}

TEST(AsyncProgressDialog, ZeroMaximumShowsABusyBar)
{
    auto* dialog = new AsyncProgressDialog("Compressing Files", 0, nullptr);
    QSemaphore checked;
    dialog->Start([dialog, &checked] {
        // Qt draws a bar whose minimum and maximum are both 0 as busy, without a percentage.
        emit dialog->SetProgressMax(0);
        checked.acquire();
    });
    bool busy = false;
    WhenShown(dialog, [&] {
        busy = zdtest::WaitFor([&] { return Bar(dialog)->minimum() == 0 && Bar(dialog)->maximum() == 0; });
        checked.release();
    });
    EXPECT_EQ(dialog->exec(), QDialog::Accepted);
    EXPECT_TRUE(busy);
}

enum class CancelBy { CancelButton, Escape, CloseButton };

class Cancellation : public ::testing::TestWithParam<CancelBy> { };

TEST_P(Cancellation, RaisesTheFlagAndReturnsOnlyAfterTheWorkerHasEnded)
{
    auto* dialog = new AsyncProgressDialog("Create Composite Shots", 0, nullptr);
    QPointer<AsyncProgressDialog> guard(dialog);
    std::atomic<int> itemsDone{0};
    std::atomic<bool> workEnded{false};
    dialog->Start([dialog, &itemsDone, &workEnded] {
        emit dialog->SetProgressMax(1000);
        // Uncancelled, the loop would take at least 1000 x 5 ms = 5 seconds, which leaves ample
        // time to cancel in the middle.
        for (int i = 0; i < 1000 && !dialog->IsCancelled(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            emit dialog->SetProgressValue(++itemsDone);
        }
        // Slow clean-up after the flag: exec() must still wait for it.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        // Set after the sleep, so it is true after exec() only if exec() waited for the worker to
        // finish.
        workEnded = true;
    });
    WhenShown(dialog, [&] {
        // Cancels only once progress has arrived, so the work is surely running by then.
        ASSERT_TRUE(zdtest::WaitFor([&] { return Bar(dialog)->value() > 0; }));
        switch (GetParam()) {
        case CancelBy::CancelButton: QTest::mouseClick(CancelButton(dialog), Qt::LeftButton); break;
        case CancelBy::Escape: QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape); break;
        case CancelBy::CloseButton: QTest::mouseClick(dialog->TitleBar()->CloseButton(), Qt::LeftButton); break;
        }
    });

    EXPECT_EQ(dialog->exec(), QDialog::Rejected);
    EXPECT_TRUE(workEnded);
    EXPECT_LT(itemsDone, 1000) << "the work saw the flag and stopped early";
    EXPECT_TRUE(guard.isNull());
}

// Each way of cancelling runs as a test of its own, with a new dialog and worker.
INSTANTIATE_TEST_SUITE_P(Ways, Cancellation,
                         ::testing::Values(CancelBy::CancelButton, CancelBy::Escape, CancelBy::CloseButton));

TEST(AsyncProgressDialog, ModeOneCannotBeCancelled)
{
    auto* dialog = new AsyncProgressDialog("Open Project", 1, nullptr);
    QSemaphore triedToCancel;
    // The work ends only after the attempts to cancel, so a dialog that closes earlier was closed
    // by one of them.
    dialog->Start([&triedToCancel] { triedToCancel.acquire(); });
    bool stillOpen = false;
    WhenShown(dialog, [&] {
        EXPECT_FALSE(dialog->TitleBar()->CloseButton()->isVisible());
        EXPECT_FALSE(CancelButton(dialog)->isEnabled());
        QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
        // Also calls reject() directly, the route that a key or button would take in the end.
        dialog->reject();
        QTest::qWait(50);
        stillOpen = dialog->isVisible() && !dialog->IsCancelled();
        triedToCancel.release();
    });
    EXPECT_EQ(dialog->exec(), QDialog::Accepted);
    EXPECT_TRUE(stillOpen);
}

TEST(AsyncProgressDialog, ReservesOnePoolThreadWhileTheWorkerLives)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    // Waits for tasks left over from other tests, so that the count taken next is a steady base.
    pool->waitForDone();
    const int before = pool->activeThreadCount();
    auto* dialog = new AsyncProgressDialog("Compressing Files", 0, nullptr);
    QSemaphore checked;
    dialog->Start([&checked] { checked.acquire(); });
    int during = -1;
    WhenShown(dialog, [&] {
        // Read while the worker is blocked. The work does not run as a pool task, but a reserved
        // thread counts as active too.
        during = pool->activeThreadCount();
        checked.release();
    });
    EXPECT_EQ(dialog->exec(), QDialog::Accepted);
    EXPECT_EQ(during, before + 1);
    EXPECT_EQ(pool->activeThreadCount(), before);
}

TEST(AsyncProgressDialog, StartTwiceRunsOnlyTheFirstFunction)
{
    auto* dialog = new AsyncProgressDialog("Open Project", 1, nullptr);
    std::atomic<bool> first{false}, second{false};
    QSemaphore shown;
    // Blocks until the dialog is shown, so the second Start() comes while the first function is
    // still unfinished.
    dialog->Start([&first, &shown] {
        shown.acquire();
        first = true;
    });
    dialog->Start([&second] { second = true; });
    WhenShown(dialog, [&] { shown.release(); });
    EXPECT_EQ(dialog->exec(), QDialog::Accepted);
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
}

TEST(AsyncProgressDialog, DestroyingWaitsForTheWork)
{
    auto* dialog = new AsyncProgressDialog("Open Project", 0, nullptr);
    std::atomic<bool> workEnded{false};
    dialog->Start([&workEnded] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        workEnded = true;
    });
    // Deleted without exec(). The destructor has to block until the work is done, because the
    // function writes to a local variable of this test.
    delete dialog;
    EXPECT_TRUE(workEnded);
    QCoreApplication::processEvents(); // the worker's pending end finds no dialog
}

} // namespace
