#include "exporter/ExportTaskManager.h"

#include "support/PausableTask.h"
#include "support/ShownMessageBoxes.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using kesp::ui::common::AsyncTask;
using kesp::ui::common::AsyncTaskQueue;
using kesp::ui::exporter::ExportTaskManager;

namespace {

void WriteText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

TEST(ExportTaskManager, NothingRunsBeforeStartAndOneTaskAtATime)
{
    ExportTaskManager manager(5000, nullptr);
    QTRY_COMPARE(manager.Queue().CurrentState(), AsyncTaskQueue::State_Suspended);
    EXPECT_EQ(manager.Queue().MaximumActiveTasks(), 1);
    QSignalSpy started(&manager, &ExportTaskManager::ExportStarted);
    EXPECT_FALSE(manager.Start());
    EXPECT_EQ(started.count(), 0);

    auto first = std::make_shared<zdtest::PausableTask>();
    auto second = std::make_shared<zdtest::PausableTask>();
    manager.AppendTask(first);
    manager.AppendTask(second);
    QTest::qWait(20);
    EXPECT_EQ(first->CurrentState(), AsyncTask::State_Inactive);
    EXPECT_EQ(manager.Tasks(ExportTaskManager::NotStarted).size(), 2u);

    EXPECT_TRUE(manager.Start());
    ASSERT_EQ(started.count(), 1);
    EXPECT_FALSE(started.front().front().toBool());
    QTRY_COMPARE(first->CurrentState(), AsyncTask::State_Started);
    EXPECT_EQ(second->CurrentState(), AsyncTask::State_Inactive);
    EXPECT_EQ(manager.Tasks(ExportTaskManager::InProgress), std::vector<kesp::ui::exporter::ExportTaskPtr>{first});
    EXPECT_EQ(manager.Tasks(ExportTaskManager::NotStarted | ExportTaskManager::InProgress).size(), 2u);
}

TEST(ExportTaskManager, SuspendingARunningQueueWaitsForItsTasksBehindANotice)
{
    ExportTaskManager manager(5000, nullptr);
    auto task = std::make_shared<zdtest::PausableTask>();
    manager.AppendTask(task);
    ASSERT_TRUE(manager.Start());
    QTRY_COMPARE(task->CurrentState(), AsyncTask::State_Started);
    QTRY_COMPARE(manager.Queue().CurrentState(), AsyncTaskQueue::State_Ready);

    // The notice has no button: it closes by itself once the task has suspended.
    zdtest::ShownMessageBoxes shown;
    manager.SuspendRunning();
    EXPECT_EQ(shown.texts, QStringList{"Suspending the export queue."});
    EXPECT_EQ(task->CurrentState(), AsyncTask::State_Suspended);
    EXPECT_EQ(manager.Queue().CurrentState(), AsyncTaskQueue::State_Suspended);

    // A suspended queue is left alone, without a notice.
    manager.SuspendRunning();
    EXPECT_EQ(shown.texts.size(), 1);
    EXPECT_EQ(manager.Queue().CurrentState(), AsyncTaskQueue::State_Suspended);

    ASSERT_TRUE(manager.Start());
    QTRY_COMPARE(task->CurrentState(), AsyncTask::State_Started);
}

TEST(ExportTaskManager, TheQueueFileHoldsTheEnvelopeAndReportsTasksItCannotWrite)
{
    ExportTaskManager manager(5000, nullptr);
    QSignalSpy errors(&manager, &ExportTaskManager::Error);
    QSignalSpy successes(&manager, &ExportTaskManager::Success);
    const QString path = ExportTaskManager::StandardQueueFilePath();
    QFile::remove(path);
    ASSERT_TRUE(manager.SaveQueue());
    EXPECT_EQ(successes.count(), 1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("<?xml")) << text.toStdString();
    EXPECT_TRUE(text.contains("<ExportTasks Version=\"0\"")) << text.toStdString();

    manager.AppendTask(std::make_shared<zdtest::PausableTask>());
    EXPECT_FALSE(manager.SaveQueue());
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.front().front().toString(), "Some export tasks could not be saved.");
    EXPECT_EQ(manager.LastErrorMessage(), "Some export tasks could not be saved.");
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST(ExportTaskManager, RestoringAQueueFile)
{
    zdtest::TempFolder folder;
    struct Row {
        const char* name;
        QByteArray content; // empty: no file
        bool result;
        QString error; // empty: none
        bool throws;
    };
    const QString unreadable = "The queue could not be restored because the tasks file cannot be read or is invalid.";
    const std::vector<Row> rows = {
        {"missing", {}, false, {}, false},
        {"empty queue", "<?xml version=\"1.0\"?><ExportTasks Version=\"0\"/>", true, {}, false},
        {"not xml", "ExportTasks", false, unreadable, false},
        {"task", "<ExportTasks Version=\"0\"><ExportTask/></ExportTasks>", false,
         "One or more export tasks could not be restored.", false},
        {"other root", "<ExportQueue Version=\"0\"/>", false, {}, true},
        {"newer", "<ExportTasks Version=\"1\"/>", false, {}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ExportTaskManager manager(5000, nullptr);
        QSignalSpy errors(&manager, &ExportTaskManager::Error);
        const QString path = folder.Path(QString("%1.cveq").arg(row.name));
        if (!row.content.isEmpty())
            WriteText(path, row.content);
        if (row.throws) {
            EXPECT_ANY_THROW(manager.RestoreQueue(path));
        } else {
            EXPECT_EQ(manager.RestoreQueue(path), row.result);
        }
        if (row.error.isEmpty()) {
            EXPECT_EQ(errors.count(), 0);
        } else {
            ASSERT_EQ(errors.count(), 1);
            EXPECT_EQ(errors.front().front().toString(), row.error);
        }

        // The saved-queue reader of the flows never throws: a foreign or newer file is reported.
        QFile::remove(ExportTaskManager::StandardQueueFilePath());
        QDir().mkpath(QFileInfo(ExportTaskManager::StandardQueueFilePath()).absolutePath());
        if (!row.content.isEmpty()) {
            ASSERT_TRUE(QFile::copy(path, ExportTaskManager::StandardQueueFilePath()));
            ExportTaskManager reader(5000, nullptr);
            EXPECT_EQ(reader.QueueFilePath(), row.result);
            EXPECT_EQ(reader.LastErrorMessage().isEmpty(), row.result);
        }
    }
}
