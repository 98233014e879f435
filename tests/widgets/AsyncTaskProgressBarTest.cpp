/*
 * Steps a task through its states by hand and checks what the progress bar makes of each: its
 * text, its dynamic `state` property and the text it really painted. The bar has to follow changes
 * made after it was built as well as a state that was set before, and it must not keep the task
 * alive.
 */
#include "widgets/AsyncTaskProgressBar.h"

#include "ShownWindow.h"

#include <QUuid>
#include <gtest/gtest.h>

using kesp::ui::common::AsyncTask;
using kesp::ui::common::AsyncTaskProgressBar;

namespace {

/// A task whose state the test sets; its handlers do nothing.
class SteppedTask : public AsyncTask {
    Q_OBJECT
public:
    const QUuid& ID() const override { return m_id; }
    const QString& Name() const override { return m_name; }
    const QStringList& Warnings() const override { return m_warnings; }

protected:
    void OnStarting() override { }
    void OnFinishing() override { }
    void OnSuspending() override { }
    void OnResuming() override { }
    void OnCanceling() override { }

private:
    QUuid m_id = QUuid::createUuid();
    QString m_name = QStringLiteral("export");
    QStringList m_warnings;
};

TEST(TaskProgressBar, ShowsThePercentageOnlyWhileStarted)
{
    auto task = std::make_shared<SteppedTask>();
    auto* bar = new AsyncTaskProgressBar(task);
    zdtest::ShownWindow shown(bar, QSize(200, 20));
    ASSERT_TRUE(shown.Exposed());
    EXPECT_EQ(bar->text(), "Ready");
    EXPECT_EQ(bar->property("state").toString(), "Ready");

    // Set while the task is still Ready; the value is kept and shows as 40% once the first row
    // starts the task.
    bar->setValue(40);
    const struct {
        AsyncTask::State state;
        const char* text;
    } rows[] = {
        {AsyncTask::State_Started, "40%"},
        {AsyncTask::State_Suspended, "Suspended"},
        {AsyncTask::State_Finished, "Finished"},
    };
    for (const auto& row : rows) {
        task->SetCurrentState(row.state);
        EXPECT_EQ(bar->text(), row.text);
        EXPECT_EQ(bar->property("state").toString(), AsyncTask::StateName(row.state));
        // repaint() paints at once; with update() PaintedText() could still hold the text of the
        // previous row.
        bar->repaint();
        EXPECT_EQ(bar->PaintedText(), row.text);
    }
    // A value that arrives after the end must not bring the percentage back.
    bar->setValue(100);
    EXPECT_EQ(bar->text(), "Finished");
}

TEST(TaskProgressBar, ANarrowBarElidesTheStateName)
{
    auto task = std::make_shared<SteppedTask>();
    // Set before the bar exists, so the bar has to read the state instead of waiting for a change.
    task->SetCurrentState(AsyncTask::State_Suspending);
    auto* bar = new AsyncTaskProgressBar(task);
    zdtest::ShownWindow shown(bar, QSize(40, 20));
    ASSERT_TRUE(shown.Exposed());
    bar->repaint();
    EXPECT_TRUE(bar->PaintedText().endsWith(QChar(0x2026))) << bar->PaintedText().toStdString();
}

TEST(TaskProgressBar, KeepsTheTaskWeakly)
{
    auto task = std::make_shared<SteppedTask>();
    AsyncTaskProgressBar bar(task);
    std::weak_ptr<AsyncTask> weak = task;
    // Drops the only owner in this test; a shared pointer kept by the bar would stop `weak` from
    // expiring.
    task.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(bar.text(), "");
}

} // namespace

#include "AsyncTaskProgressBarTest.moc"
