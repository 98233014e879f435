/*
 * Checks how ExportTaskManager queues, starts, saves and restores export tasks by driving real
 * managers and watching their signals, task states and files. Where the work itself matters
 * little, a PausableTask is queued and the test emits its finishing or error signals by hand, so
 * an export ends exactly when the test decides; ExportTask objects are used where the queue file
 * or output paths count. State changes arrive through the event loop, so many checks poll with the
 * QTRY macros instead of comparing at once. The file at StandardQueueFilePath and the user
 * preferences outlive each manager and are shared between tests, so tests that depend on them
 * clear or reset them.
 */
#include "exporter/ExportTaskManager.h"

#include "common/settings/KespUserPref.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "exporter/ExportTask.h"
#include "exporter/presets/MP4ExportPreset.h"
#include "platform/TaskbarButton.h"

#include "support/ExportTaskElement.h"
#include "support/PausableTask.h"
#include "support/ShownMessageBoxes.h"
#include "support/TempFolder.h"

#include "XServerWatch.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

using kesp::ui::common::AsyncTask;
using kesp::ui::common::AsyncTaskQueue;
using kesp::ui::exporter::ExportTaskManager;

namespace {

// Replaces whatever the file held, since WriteOnly truncates. The text is flushed when the QFile
// goes out of scope, so it is on disk by the time a caller reads the path. The helper returns void
// because ASSERT_TRUE needs that; a failed open leaves only this function, and the calling test
// goes on.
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
    // A new manager's queue reaches the suspended state by itself. The macro runs the event loop
    // while it waits, so the check holds even if that state is not yet entered when the
    // constructor returns.
    QTRY_COMPARE(manager.Queue().CurrentState(), AsyncTaskQueue::State_Suspended);
    EXPECT_EQ(manager.Queue().MaximumActiveTasks(), 1);
    QSignalSpy started(&manager, &ExportTaskManager::ExportStarted);
    // With nothing queued, Start refuses and stays silent: no ExportStarted, so listeners never
    // see an export that has no tasks.
    EXPECT_FALSE(manager.Start());
    EXPECT_EQ(started.count(), 0);

    auto first = std::make_shared<zdtest::PausableTask>();
    auto second = std::make_shared<zdtest::PausableTask>();
    manager.AppendTask(first);
    manager.AppendTask(second);
    // Proving that nothing happens needs time for it to happen: the 20 ms of event processing
    // would let a wrongly started task leave State_Inactive.
    QTest::qWait(20);
    EXPECT_EQ(first->CurrentState(), AsyncTask::State_Inactive);
    EXPECT_EQ(manager.TasksInStates(ExportTaskManager::NotStarted).size(), 2u);

    EXPECT_TRUE(manager.Start());
    ASSERT_EQ(started.count(), 1);
    // The signal's argument tells the two ways of starting apart: false here for Start, true when
    // a single task is started with StartTaskNow.
    EXPECT_FALSE(started.front().front().toBool());
    QTRY_COMPARE(first->CurrentState(), AsyncTask::State_Started);
    EXPECT_EQ(second->CurrentState(), AsyncTask::State_Inactive);
    EXPECT_EQ(manager.TasksInStates(ExportTaskManager::InProgress),
              std::vector<kesp::ui::exporter::ExportTaskPtr>{first});
    // The states are flags that can be combined. The started task matches InProgress and the
    // waiting one NotStarted, so the union gives 1 + 1 = 2.
    EXPECT_EQ(manager.TasksInStates(ExportTaskManager::NotStarted | ExportTaskManager::InProgress).size(), 2u);
}

TEST(ExportTaskManager, SuspendingARunningQueueWaitsForItsTasksBehindANotice)
{
    ExportTaskManager manager(5000, nullptr);
    auto task = std::make_shared<zdtest::PausableTask>();
    manager.AppendTask(task);
    ASSERT_TRUE(manager.Start());
    QTRY_COMPARE(task->CurrentState(), AsyncTask::State_Started);
    // The task and the queue change state separately, so both are awaited. Suspending before the
    // queue is ready would test a queue that is still starting instead of a running one.
    QTRY_COMPARE(manager.Queue().CurrentState(), AsyncTaskQueue::State_Ready);

    // The notice has no button: it closes by itself once the task has suspended.
    zdtest::ShownMessageBoxes shown;
    // The call returns only after the task has suspended, which is why the checks below compare
    // directly without polling.
    manager.SuspendQueue();
    EXPECT_EQ(shown.texts, QStringList{"Suspending the export queue."});
    EXPECT_EQ(task->CurrentState(), AsyncTask::State_Suspended);
    EXPECT_EQ(manager.Queue().CurrentState(), AsyncTaskQueue::State_Suspended);

    // A suspended queue is left alone, without a notice.
    manager.SuspendQueue();
    // The recorder keeps the text of the first notice, so a size of 1 means that the second call
    // added none.
    EXPECT_EQ(shown.texts.size(), 1);
    EXPECT_EQ(manager.Queue().CurrentState(), AsyncTaskQueue::State_Suspended);

    // Starting again also resumes the suspended task, not just the queue.
    ASSERT_TRUE(manager.Start());
    QTRY_COMPARE(task->CurrentState(), AsyncTask::State_Started);
}

TEST(ExportTaskManager, TheQueueFileHoldsTheEnvelopeAndReportsTasksItCannotWrite)
{
    ExportTaskManager manager(5000, nullptr);
    QSignalSpy errors(&manager, &ExportTaskManager::Error);
    QSignalSpy successes(&manager, &ExportTaskManager::Success);
    const QString path = ExportTaskManager::StandardQueueFilePath();
    // Removing the file first makes its later presence proof that SaveQueue wrote it, even for a
    // manager without tasks.
    QFile::remove(path);
    ASSERT_TRUE(manager.SaveQueue());
    EXPECT_EQ(successes.count(), 1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("<?xml")) << text.toStdString();
    EXPECT_TRUE(text.contains("<ExportTasks Version=\"0\"")) << text.toStdString();

    // A PausableTask is not an ExportTask and has no form in the queue file. Saving then returns
    // false and reports once, both through the signal and through LastErrorMessage.
    manager.AppendTask(std::make_shared<zdtest::PausableTask>());
    EXPECT_FALSE(manager.SaveQueue());
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.front().front().toString(), "Some export tasks could not be saved.");
    EXPECT_EQ(manager.LastErrorMessage(), "Some export tasks could not be saved.");
    // A task that cannot be written does not cost the user the file: it still exists after the
    // failed save.
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST(ExportTaskManager, SavedExportTasksComeBackInOrderAndOnlyTheWaitingOnesJoinTheQueue)
{
    using kesp::ui::exporter::ExportTask;
    ExportTaskManager manager(5000, nullptr);
    const QString path = ExportTaskManager::StandardQueueFilePath();
    QFile::remove(path);
    // The ampersand and angle brackets are markup characters in XML, so the names survive only if
    // they are escaped on writing and unescaped on reading.
    auto waiting = std::make_shared<ExportTask>("Boats, & more", "Harbour <1>", "/out/boats.mp4");
    manager.AppendTask(waiting);
    ASSERT_TRUE(manager.SaveQueue());

    // A finished task as an earlier run left it, behind the saved one.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    // The element goes in just before the closing tag, so the finished task comes second. This
    // relies on the saved file having a separate closing tag, which it does because the root
    // already holds a task.
    text.replace("</ExportTasks>",
                 zdtest::ExportTaskElement(2,
                                           "<Name>Titles</Name><ProjectName>Harbour</ProjectName>"
                                           "<ExportPath>/out/titles.mov</ExportPath><State>"
                                               + QByteArray::number(AsyncTask::State_Finished) + "</State>")
                     + "</ExportTasks>");
    WriteText(path, text);

    // A second manager does the reading, so everything it lists comes from the file and not from
    // memory shared with the first.
    ExportTaskManager reader(5000, nullptr);
    ASSERT_TRUE(reader.RestoreQueueIfPresent());
    ASSERT_EQ(reader.Tasks().size(), 2u);
    // Tasks() hands out pointers to the common task type; the cast fails with null for another
    // kind, hence the assertion before either pointer is used.
    const auto first = std::dynamic_pointer_cast<ExportTask>(reader.Tasks()[0]);
    const auto second = std::dynamic_pointer_cast<ExportTask>(reader.Tasks()[1]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->ID(), waiting->ID());
    EXPECT_EQ(first->Name(), "Boats, & more");
    EXPECT_EQ(first->ProjectName(), "Harbour <1>");
    EXPECT_EQ(first->ExportPath(), "/out/boats.mp4");
    EXPECT_EQ(first->CurrentState(), AsyncTask::State_Inactive);
    EXPECT_EQ(second->CurrentState(), AsyncTask::State_Finished);
    EXPECT_EQ(reader.TasksInStates(ExportTaskManager::NotStarted).size(), 1u);
    EXPECT_EQ(reader.TasksInStates(ExportTaskManager::Ended).size(), 1u);
}

TEST(ExportTaskManager, ABrokenTaskAmongOthersIsLeftOutOnceAndTheOthersComeBack)
{
    using kesp::ui::exporter::ExportTask;
    zdtest::TempFolder folder;
    // The broken element is built like the good ones and then loses its State, so the missing
    // state is what sets it apart. QByteArray::replace does nothing when the text is not found, so
    // this line depends on the helper passing the State element through unchanged.
    QByteArray noState = zdtest::ExportTaskElement(2, "<Name>Broken</Name><State>0</State>");
    noState.replace("<State>0</State>", "");
    const QString path = folder.Path("three.cveq");
    // Four elements, two of them unusable: Broken has no State, and Named has a ClipID that is not
    // a UUID. The restore returns false and emits a single Error for both, while First and Third
    // are kept in file order. The stored state 9 comes back as State_Finished.
    WriteText(path,
              "<?xml version=\"1.0\"?><ExportTasks Version=\"0\">"
                  + zdtest::ExportTaskElement(2, "<Name>First</Name><State>0</State>") + noState
                  + zdtest::ExportTaskElement(2, "<Name>Third</Name><State>9</State>")
                  + zdtest::ExportTaskElement(2, "<Name>Named</Name><State>0</State><ClipID>clip</ClipID>")
                  + "</ExportTasks>");
    ExportTaskManager manager(5000, nullptr);
    // Keeps this manager from writing the standard queue file while it restores from another path.
    // Writing is switched on again further down, just before the save that the test examines.
    manager.SetWritesQueueFile(false);
    QSignalSpy errors(&manager, &ExportTaskManager::Error);
    EXPECT_FALSE(manager.RestoreQueue(path));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.front().front().toString(), "One or more export tasks could not be restored.");
    ASSERT_EQ(manager.Tasks().size(), 2u);
    EXPECT_EQ(manager.Tasks()[0]->Name(), "First");
    EXPECT_EQ(manager.Tasks()[1]->Name(), "Third");
    EXPECT_EQ(manager.Tasks()[1]->CurrentState(), AsyncTask::State_Finished);
    EXPECT_EQ(manager.TasksInStates(ExportTaskManager::NotStarted).size(), 1u);

    // Written back, the file holds what was restored, every field of each task.
    const QString saved = ExportTaskManager::StandardQueueFilePath();
    QFile::remove(saved);
    manager.SetWritesQueueFile(true);
    ASSERT_TRUE(manager.SaveQueue());
    ExportTaskManager again(5000, nullptr);
    again.SetWritesQueueFile(false);
    EXPECT_TRUE(again.RestoreQueue(saved));
    ASSERT_EQ(again.Tasks().size(), 2u);
    // The identifier must survive the round trip, not be made anew on each restore.
    EXPECT_EQ(again.Tasks()[0]->ID(), manager.Tasks()[0]->ID());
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
    // The rows separate the ways a restore can end. A missing file returns false without an error,
    // since having no saved queue is normal. An envelope that is malformed, has another root or a
    // newer version gets the message about the file. If the envelope is good but a task in it is
    // not, the message speaks of the tasks instead.
    const std::vector<Row> rows = {
        {"missing", {}, false, {}, false},
        {"empty queue", "<?xml version=\"1.0\"?><ExportTasks Version=\"0\"/>", true, {}, false},
        {"not xml", "ExportTasks", false, unreadable, false},
        {"task", "<ExportTasks Version=\"0\"><ExportTask/></ExportTasks>", false,
         "One or more export tasks could not be restored.", false},
        {"other root", "<ExportQueue Version=\"0\"/>", false, unreadable, false},
        {"newer", "<ExportTasks Version=\"1\"/>", false, unreadable, false},
        // The reader expands no entity and follows no nesting past its limit.
        {"an entity",
         "<?xml version=\"1.0\"?><!DOCTYPE ExportTasks [<!ENTITY boats \"Boats\">]><ExportTasks Version=\"0\">"
             + zdtest::ExportTaskElement(2, "<Name>&boats;</Name><State>0</State>") + "</ExportTasks>",
         false, unreadable, false},
        {"nesting deeper than any queue",
         "<ExportTasks Version=\"0\">"
             + zdtest::ExportTaskElement(2,
                                         "<Name>" + QByteArray("<b>").repeated(5000) + QByteArray("</b>").repeated(5000)
                                             + "</Name><State>0</State>")
             + "</ExportTasks>",
         false, unreadable, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new manager and spy for each row keep errors and tasks of one file from being counted
        // for the next.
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
        // QFile::copy neither overwrites a file nor creates folders, so the old queue file is
        // removed and the folder made before the copy. The row without content has nothing to copy
        // and skips this half.
        QDir().mkpath(QFileInfo(ExportTaskManager::StandardQueueFilePath()).absolutePath());
        if (!row.content.isEmpty()) {
            ASSERT_TRUE(QFile::copy(path, ExportTaskManager::StandardQueueFilePath()));
            ExportTaskManager reader(5000, nullptr);
            EXPECT_EQ(reader.RestoreQueueIfPresent(), row.result);
            // A message is left exactly when the restore failed; after a success it must be empty.
            EXPECT_EQ(reader.LastErrorMessage().isEmpty(), row.result);
        }
    }
}

namespace {

// Builds an export task that has a preset. The preset is made on the first call and shared by all
// tasks built here, so a test that changed it would change it for the others too.
std::shared_ptr<kesp::ui::exporter::ExportTask> MovieTask(const QString& name, const QString& path)
{
    auto task = std::make_shared<kesp::ui::exporter::ExportTask>(name, "Harbour", path);
    static const auto movie = std::make_shared<kesp::ui::exporter::MP4ExportPreset>();
    task->SetPreset(movie);
    return task;
}

} // namespace

TEST(ExportTaskManager, OutputPathsThatOtherTasksOrFilesTakeGetTheNextNumber)
{
    zdtest::TempFolder folder;
    const QString out = folder.Path("out.mp4");
    {
        ExportTaskManager manager(5000, nullptr);
        // Each new task aimed at out.mp4 takes the next number.
        for (const char* expected : {"out.mp4", "out[2].mp4", "out[3].mp4"}) {
            // The path is asked for before the task joins the list and appended after it is set,
            // so each round sees the paths of the rounds before. The first finds out.mp4 free, the
            // second finds it taken and gets [2], the third gets [3]. No file is written here, so
            // the list alone causes the numbering.
            auto task = MovieTask("Shot", out);
            task->SetExportPath(manager.NextFreeOutputPath(task));
            EXPECT_EQ(task->ExportPath(), folder.Path(expected));
            manager.AppendTask(task);
        }
        // Letter case aside, OUT.MP4 is out.mp4.
        EXPECT_EQ(manager.NextFreeOutputPath(MovieTask("Shot", folder.Path("OUT.MP4"))), folder.Path("OUT[4].mp4"));
    }
    {
        // A file on disk counts as taken too.
        ExportTaskManager manager(5000, nullptr);
        manager.AppendTask(MovieTask("Shot", out));
        WriteText(folder.Path("out[2].mp4"), "x");
        // The queued task holds out.mp4 and the file on disk holds out[2].mp4, so the first number
        // free in both is 3.
        EXPECT_EQ(manager.NextFreeOutputPath(MovieTask("Shot", out)), folder.Path("out[3].mp4"));
        // A taken numbered path starts again from the plain name.
        manager.AppendTask(MovieTask("Clip", folder.Path("clip[4].mp4")));
        // The number is taken off before the search and counting begins again at 2. The result is
        // clip[2].mp4, not clip[5].mp4 or clip[4][2].mp4.
        EXPECT_EQ(manager.NextFreeOutputPath(MovieTask("Clip", folder.Path("clip[4].mp4"))),
                  folder.Path("clip[2].mp4"));
    }

    // Files of presets: the base name up to its first dot is numbered.
    WriteText(folder.Path("a.b.mp4"), "x");
    // This static function has no task list to consult, only the disk. The existing a.b.mp4 splits
    // at its first dot into a and b.mp4, giving a[2].b.mp4; a path that is not taken is returned
    // unchanged.
    EXPECT_EQ(ExportTaskManager::UniqueFilePath(folder.Path("a.b.mp4")), folder.Path("a[2].b.mp4"));
    EXPECT_EQ(ExportTaskManager::UniqueFilePath(folder.Path("free.mp4")), folder.Path("free.mp4"));
}

TEST(ExportTaskManager, ANewTaskIsNamedIntoTheExportFolderAsOnePathComponent)
{
    zdtest::TempFolder folder;
    // The export folder is a user preference that outlives the test, so the old value is kept here
    // and put back at the end.
    const QString saved = kesp::ui::common::KespUserPref::ExportDirectory();
    kesp::ui::common::KespUserPref::SetExportDirectory(folder.Path("exports"));
    ExportTaskManager manager(5000, nullptr);
    // Each character that cannot stand in a file name becomes one hyphen, so "Shot: take 2?" turns
    // into "Shot- take 2-". Slashes must go too, or the name would reach into subfolders, and ".."
    // would name the parent folder. The last two rows may expect the same file because these tasks
    // are never appended and nothing is written to disk.
    const std::vector<std::pair<QString, QString>> rows{
        {"Shot: take 2?", "Shot- take 2-.mp4"},
        {"a/b\\c*d\"e<f>g|h", "a-b-c-d-e-f-g-h.mp4"},
        {"..", "-.mp4"},
        {"", "-.mp4"},
    };
    for (const auto& [name, file] : rows) {
        SCOPED_TRACE(name.toStdString());
        // The task starts without a path, so the folder comes from the preference, the base name
        // from the task's name and the extension from the preset.
        auto task = MovieTask(name, QString());
        EXPECT_EQ(manager.UniqueOutputPath(task, false), folder.Path("exports/" + file));
        // Unlike NextFreeOutputPath, whose result the caller has to set, this call also stores the
        // path in the task.
        EXPECT_EQ(task->ExportPath(), folder.Path("exports/" + file));
    }
    // The test never creates this folder itself; it has to exist once output paths have been
    // handed out.
    EXPECT_TRUE(QFileInfo(folder.Path("exports")).isDir());
    kesp::ui::common::KespUserPref::SetExportDirectory(saved);
}

TEST(ExportTaskManager, ACancelledTaskLeavesTheListARunningOneStays)
{
    zdtest::TempFolder folder;
    ExportTaskManager manager(5000, nullptr);
    auto running = std::make_shared<zdtest::PausableTask>();
    manager.AppendTask(running);
    ASSERT_TRUE(manager.Start());
    QTRY_COMPARE(running->CurrentState(), AsyncTask::State_Started);
    // A running task is not taken out of the list, so the size stays at 1.
    manager.RemoveTask(running);
    EXPECT_EQ(manager.Tasks().size(), 1u);

    // An export task cancelled before it ran: the list lets it go and the file is rewritten.
    auto waiting = MovieTask("Later", folder.Path("later.mp4"));
    manager.AppendTask(waiting);
    const QString queueFile = ExportTaskManager::StandardQueueFilePath();
    // Appending the task has already written the file. Deleting it here means that it can only
    // reappear through the rewrite that follows the removal.
    QFile::remove(queueFile);
    QSignalSpy removed(&manager, &ExportTaskManager::TaskWasRemoved);
    waiting->Cancel();
    // The removal follows the cancellation through the event loop, so the signal is awaited before
    // the list is examined.
    QTRY_COMPARE(removed.count(), 1);
    EXPECT_EQ(manager.Tasks().size(), 1u);
    // Once the queue file no longer names the task, nothing needs its snapshot, and the task may
    // delete it when it is destroyed.
    EXPECT_TRUE(waiting->RemoveSnapshotOnDestroy());
    EXPECT_TRUE(QFileInfo(queueFile).isFile());
}

TEST(ExportTaskManager, AStartedTaskRunsNextAndAloneAndTheQueueStopsAfterIt)
{
    ExportTaskManager manager(5000, nullptr);
    std::vector<std::shared_ptr<zdtest::PausableTask>> tasks;
    for (int i = 0; i < 3; ++i) {
        tasks.push_back(std::make_shared<zdtest::PausableTask>());
        manager.AppendTask(tasks.back());
    }
    QSignalSpy moved(&manager, &ExportTaskManager::TaskWasMoved);
    QSignalSpy started(&manager, &ExportTaskManager::ExportStarted);
    QSignalSpy finished(&manager.Queue(), &AsyncTaskQueue::AllTasksHaveFinished);
    // Starting the last of three tasks moves it to the front, so the order 0, 1, 2 becomes 2, 0,
    // 1. TaskWasMoved carries the new index, 0, as its second argument.
    ASSERT_TRUE(manager.StartTaskNow(tasks[2]));
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.front().at(1).toInt(), 0);
    EXPECT_TRUE(started.front().front().toBool());
    EXPECT_EQ(manager.Tasks(), (std::vector<kesp::ui::exporter::ExportTaskPtr>{tasks[2], tasks[0], tasks[1]}));
    QTRY_COMPARE(tasks[2]->CurrentState(), AsyncTask::State_Started);
    EXPECT_EQ(tasks[0]->CurrentState(), AsyncTask::State_Inactive);

    // It finishes: the queue reports the end and suspends; the others still wait.
    emit tasks[2]->WillFinish();
    // The test plays the part of the worker. It waits for State_Finishing before announcing the
    // end, because the state changes asynchronously and HasFinished belongs to that state.
    QTRY_COMPARE(tasks[2]->CurrentState(), AsyncTask::State_Finishing);
    emit tasks[2]->HasFinished();
    QTRY_COMPARE(finished.count(), 1);
    QTRY_COMPARE(manager.Queue().CurrentState(), AsyncTaskQueue::State_Suspended);
    // Gives the queue time to start the next task by mistake before the two waiting ones are
    // checked.
    QTest::qWait(20);
    EXPECT_EQ(tasks[0]->CurrentState(), AsyncTask::State_Inactive);
    EXPECT_EQ(tasks[1]->CurrentState(), AsyncTask::State_Inactive);

    // A task the queue does not hold, with nothing waiting, does not start.
    ExportTaskManager empty(5000, nullptr);
    EXPECT_FALSE(empty.StartTaskNow(std::make_shared<zdtest::PausableTask>()));
}

TEST(ExportTaskManager, TheTaskbarButtonShowsTheAverageProgressAndAFailure)
{
    ExportTaskManager manager(5000, nullptr);
    // Records what it is told in plain fields, so the test can read progress, visibility and icon
    // without a real taskbar.
    auto button = std::make_shared<kesp::platform::RecordingTaskbarButton>();
    manager.SetTaskbarButton(button);
    auto first = std::make_shared<zdtest::PausableTask>();
    auto second = std::make_shared<zdtest::PausableTask>();
    manager.AppendTask(first);
    manager.AppendTask(second);
    // Leaves the stopped mark set, so the check after Start shows that a new export clears it.
    button->StopProgress(); // left over from an earlier export
    ASSERT_TRUE(manager.Start());
    EXPECT_TRUE(button->progressVisible);
    EXPECT_FALSE(button->progressStopped);
    EXPECT_EQ(button->progressValues, std::vector<int>{0});
    QTRY_COMPARE(first->CurrentState(), AsyncTask::State_Started);

    // The average of the tasks of this export, a task added while it runs included.
    first->SetProgressValue(50);
    // One task at 50 and one at 0 average to 25.
    EXPECT_EQ(button->progressValues.back(), 25);
    auto third = std::make_shared<zdtest::PausableTask>();
    manager.AppendTask(third);
    // Appending alone refreshes the indicator: 50 over three tasks is 16.67, shown as 16 because
    // the fraction is dropped.
    EXPECT_EQ(button->progressValues.back(), 16);
    first->SetProgressValue(90);
    // 90 over three tasks is 30.
    EXPECT_EQ(button->progressValues.back(), 30);

    // A failure stops the indicator and shows the exclamation mark.
    emit first->Warning("disk full");
    emit first->Error();
    QTRY_VERIFY(button->progressStopped);
    EXPECT_EQ(button->overlayIcon, ":/images/images/exclamation.png");
}

TEST(ExportTaskManager, AnEndedQueueRingsAsThePreferenceSaysAndCallsForTheUsersAttention)
{
    using Heard = zdtest::XServerWatch;
    // The main window binds the button to its native window; the editor's own button binds to
    // nothing and the manager asks the main window it was given.
    enum Binding { OnTheWidget, OnTheNativeWindow, NullButton };
    // The six rows pair each binding with a finished and a failed export, and each beep setting
    // with both outcomes, without running all twelve combinations.
    const struct {
        const char* what;
        bool beep;
        bool fails;
        Binding binding;
    } rows[] = {
        {"finished, beeping, the button on the native window", true, false, OnTheNativeWindow},
        {"finished, silent, the button on the widget", false, false, OnTheWidget},
        {"failed, beeping, the button on the widget", true, true, OnTheWidget},
        {"failed, silent, the button on the native window", false, true, OnTheNativeWindow},
        {"finished, beeping, the null button and the main window", true, false, NullButton},
        {"failed, silent, the null button and the main window", false, true, NullButton},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        kesp::ui::common::KespUserPref::SetValue("Options", "BeepSpeakerOnExport", row.beep);
        // The value is set by its key and read through the accessor. A mismatch between the two
        // stops the test here instead of showing up later as a missing bell.
        ASSERT_EQ(kesp::ui::common::KespUserPref::BeepSpeakerOnExport(), row.beep);
        // Listens at the X server, so the test sees the bell and the attention request as they
        // really arrive. It has to exist before the export ends, or those events would be missed.
        zdtest::XServerWatch watch;
        ASSERT_TRUE(watch.IsListening());
        QWidget window; // made but never shown, so never the active window
        // Asking for winId makes Qt create the native window. Without it windowHandle() would be
        // null below, and the button would be bound to nothing. The id also tells this window's
        // requests from those of others.
        const quint64 id = window.winId();
        ExportTaskManager manager(5000, nullptr);
        auto recording = std::make_shared<kesp::platform::RecordingTaskbarButton>();
        std::shared_ptr<kesp::platform::TaskbarButton> button = recording;
        if (row.binding == OnTheWidget) {
            recording->SetWindow(&window);
        } else if (row.binding == OnTheNativeWindow) {
            recording->SetWindow(window.windowHandle());
        } else {
            button = kesp::platform::TaskbarButton::CreateNull();
            button->SetWindow(window.windowHandle());
            manager.SetAttentionWindow(&window);
        }
        manager.SetTaskbarButton(button);
        auto task = std::make_shared<zdtest::PausableTask>();
        manager.AppendTask(task);
        QSignalSpy ended(&manager.Queue(), &AsyncTaskQueue::AllTasksHaveFinished);
        ASSERT_TRUE(manager.Start());
        QTRY_COMPARE(task->CurrentState(), AsyncTask::State_Started);
        watch.Take(); // nothing of the start counts
        QElapsedTimer sinceTheEnd; // started before the queue ends, so never after the request
        sinceTheEnd.start();
        if (row.fails) {
            emit task->Error();
        } else {
            emit task->WillFinish();
            QTRY_COMPARE(task->CurrentState(), AsyncTask::State_Finishing);
            emit task->HasFinished();
        }
        QTRY_COMPARE(ended.count(), 1);

        // The window asks for attention once; the bell, rung first on the same connection, reaches
        // the server before that request does.
        std::vector<Heard::Heard> heard;
        // Counts the events of one kind for this window in everything collected so far. Events are
        // gathered in heard because each Take hands over only what arrived since the last one.
        const auto asked = [&](Heard::Kind kind) {
            return std::count_if(heard.begin(), heard.end(),
                                 [&](const Heard::Heard& h) { return h.kind == kind && h.window == id; });
        };
        // The lambda runs anew on each poll: it prods the server, collects new events and tests
        // the total. The count must be exactly one, so a repeated request makes the wait fail
        // rather than pass.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                watch.Nudge(id);
                for (const auto& h : watch.Take())
                    heard.push_back(h);
                return asked(Heard::AttentionOn) == 1;
            }(),
            5000);
        // Bells are counted whatever window they name, unlike the attention requests.
        const auto bells =
            std::count_if(heard.begin(), heard.end(), [](const Heard::Heard& h) { return h.kind == Heard::Bell; });
        EXPECT_EQ(bells, row.beep ? 1 : 0);
        if (row.beep) {
            EXPECT_EQ(heard.front().kind, Heard::Bell);
        }

        // A finished export hides the indicator and asks for three seconds; a failed one keeps the
        // stopped indicator with its mark and asks until the user comes to the window.
        if (row.binding != NullButton) {
            QTest::qWait(20); // the manager's own reaction to the task's state comes queued
            EXPECT_EQ(recording->progressVisible, row.fails);
            EXPECT_EQ(recording->progressStopped, row.fails);
            EXPECT_EQ(recording->overlayIcon, row.fails ? ":/images/images/exclamation.png" : "");
        }
        // Well past three seconds for a failure; a finished export's clearing is awaited longer.
        const qint64 wait = row.fails ? 4000 : 8000;
        while (sinceTheEnd.elapsed() < wait && asked(Heard::AttentionOff) == 0) {
            watch.Nudge(id); // so that a cleared request leaves the program at once
            QTest::qWait(50);
            for (const auto& h : watch.Take())
                heard.push_back(h);
        }
        EXPECT_EQ(asked(Heard::AttentionOff), row.fails ? 0 : 1);
        if (!row.fails) {
            // The clock started before the request was made, so the elapsed time cannot be shorter
            // than the request lasted. A request dropped at once would end the loop far below 2500
            // ms and fail here.
            EXPECT_GE(sinceTheEnd.elapsed(), 2500); // a coarse three-second timer may fire a little early
        }
    }
    // The last row switches the beep off, and the preference outlives the test, so it is switched
    // on again for whatever runs next.
    kesp::ui::common::KespUserPref::SetValue("Options", "BeepSpeakerOnExport", true);
}

TEST(ExportTaskManager, ANewExportTaskIsWrittenIntoTheQueueFileAtOnce)
{
    zdtest::TempFolder folder;
    const QString queueFile = ExportTaskManager::StandardQueueFilePath();
    QFile::remove(queueFile);
    ExportTaskManager manager(5000, nullptr);
    auto task = MovieTask("Fresh", folder.Path("fresh.mp4"));
    // No SaveQueue call follows: appending an export task has to write the file by itself, so a
    // crash right afterwards does not lose the task.
    manager.AppendTask(task);
    QFile file(queueFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("<Name>Fresh</Name>"));
    // The file names its snapshot: it stays for the next start.
    EXPECT_FALSE(task->RemoveSnapshotOnDestroy());
    QFile::remove(queueFile);
}

TEST(ExportTaskManager, AQueueFileAsEarlierRunsStoredItComesBackAsItWas)
{
    using kesp::ui::exporter::ExportTask;
    ExportTaskManager manager(5000, nullptr);
    // The manager only reads the stored file; restoring it must not write to the queue file.
    manager.SetWritesQueueFile(false);
    ASSERT_TRUE(manager.RestoreQueue(ZD_TEST_DATA_DIR "/StoredExportQueue.cveq"))
        << manager.LastErrorMessage().toStdString();
    ASSERT_EQ(manager.Tasks().size(), 3u);
    std::vector<std::shared_ptr<ExportTask>> tasks;
    for (const auto& task : manager.Tasks()) {
        tasks.push_back(std::dynamic_pointer_cast<ExportTask>(task));
        ASSERT_NE(tasks.back(), nullptr);
    }

    // A clip of a sequence, cancelled at frame 76 of 96 ... 400 after 65 s: it goes on from there.
    const ExportTask& take = *tasks[0];
    EXPECT_EQ(take.ID(), QUuid("{6f1c9a52-5d0e-4a1b-9e2e-0c4f1d7b2a11}"));
    EXPECT_EQ(take.Name(), "Take (00;00;04;00 - 00;00;16;16)");
    EXPECT_EQ(take.ProjectName(), "Harbour & Quay");
    EXPECT_EQ(take.ExportPath(), "/out/take/take_[####].png");
    EXPECT_EQ(take.StartTime(), "09:15:02");
    EXPECT_EQ(take.PresetName(), "PNG Sequence");
    EXPECT_EQ(take.FrameRate(), 24.0);
    EXPECT_EQ(take.ExportArea(), 0);
    // The clip covers frames 96 to 400 of a sequence whose in and out points span 0 to 720. With
    // export area 0 the render range follows the clip, not the wider in and out points.
    EXPECT_EQ(std::make_pair(take.ContentStartFrame(), take.ContentEndFrame()), std::make_pair(96, 400));
    EXPECT_EQ(std::make_pair(take.InFrame(), take.OutFrame()), std::make_pair(0, 720));
    EXPECT_EQ(std::make_pair(take.RenderRange().startFrame, take.RenderRange().endFrame), std::make_pair(96, 400));
    // The end frame is not counted: 400 - 96 = 304 frames, which at 24 per second are 12 seconds
    // and 16 frames. The name agrees, since frame 96 is 4 seconds and frame 400 is 16 seconds and
    // 16 frames.
    EXPECT_EQ(take.DurationTimeCode(), "00:00:12:16");
    EXPECT_EQ(take.SnapshotPath(), "/snapshots/Take_a1B2c3.cvxs");
    EXPECT_EQ(take.CurrentState(), AsyncTask::State_Inactive);
    EXPECT_EQ(take.ResumeOffset(), 76);
    // Progress matches the resume offset: 76 of 304 frames is 25 percent.
    EXPECT_EQ(take.ProgressValue(), 25);
    EXPECT_EQ(take.ElapsedTimeMS(), 65000);

    // A finished shot of an earlier version keeps its time and shows done.
    const ExportTask& titles = *tasks[1];
    EXPECT_EQ(titles.Name(), "Titles");
    EXPECT_EQ(titles.CurrentState(), AsyncTask::State_Finished);
    EXPECT_EQ(titles.ProgressValue(), 100);
    EXPECT_EQ(titles.ElapsedTimeMS(), 41250);
    EXPECT_EQ(titles.FrameRate(), 29.97);
    EXPECT_EQ(std::make_pair(titles.InFrame(), titles.OutFrame()), std::make_pair(30, 270));

    // The oldest form stores only the range: contents and in/out are that range.
    const ExportTask& harbour = *tasks[2];
    EXPECT_EQ(harbour.CurrentState(), AsyncTask::State_Inactive);
    EXPECT_EQ(std::make_pair(harbour.ContentStartFrame(), harbour.ContentEndFrame()), std::make_pair(10, 20));
    EXPECT_EQ(std::make_pair(harbour.InFrame(), harbour.OutFrame()), std::make_pair(10, 20));
    // A frame rate of -1 marks one that the stored task does not give.
    EXPECT_EQ(harbour.FrameRate(), -1.0);

    // Written again, the identifiers and texts are those the file held.
    kesp::ledra::XmlDocument document;
    kesp::ledra::XmlNode root = document.AppendRootElementNode(QStringLiteral("ExportTasks"));
    const kesp::ledra::XmlNode written = take.WriteXml(root);
    // The written forms differ on purpose of the check: ID keeps its braces while TimelineID and
    // ClipID have none, a rate of 24.0 is written as 24, and the snapshot path is stored under
    // ProjectFilePath.
    const std::pair<const char*, const char*> children[] = {
        {"ID", "{6f1c9a52-5d0e-4a1b-9e2e-0c4f1d7b2a11}"},
        {"TimelineID", "0b7e5f5c-1d2e-4f3a-9b8c-7d6e5f4a3b2c"},
        {"ClipID", "5a4b3c2d-1e0f-4a9b-8c7d-6e5f4a3b2c1d"},
        {"ClipName", "Take"},
        {"ProjectName", "Harbour & Quay"},
        {"FrameRateValue", "24"},
        {"DurationTimeCode", "00:00:12:16"},
        {"ProjectFilePath", "/snapshots/Take_a1B2c3.cvxs"},
        {"ElapsedTimeMS", "65000"},
    };
    for (const auto& [child, text] : children)
        EXPECT_EQ(written.ChildNode(QString::fromLatin1(child)).Text(), QString::fromUtf8(text)) << child;
    kesp::ledra::XmlNode again = document.AppendRootElementNode(QStringLiteral("ExportTasks"));
    EXPECT_EQ(harbour.WriteXml(again).ChildNode(QStringLiteral("ClipID")).Text(),
              "00000000-0000-0000-0000-000000000000");
}

TEST(ExportTaskManager, AQueueFileThatIsNotWhollyRestoredIsKeptBeforeTheNextSaveWritesOverIt)
{
    using kesp::ui::exporter::ExportTask;
    const QString path = ExportTaskManager::StandardQueueFilePath();
    const QString folder = QFileInfo(path).absolutePath();
    QDir().mkpath(folder);
    // The pattern matches the queue file as well as the copies kept beside it. Without this, a
    // copy from one row would still be there in the next, which would then get the number [2] on
    // its first failure.
    const auto clear = [&] {
        for (const QString& name : QDir(folder).entryList({"ExportQueue*.cveq"}, QDir::Files))
            QFile::remove(folder + "/" + name);
    };
    // Returns an empty array when the file cannot be opened, so a missing copy shows up as a
    // failed comparison with the row's content.
    const auto read = [](const QString& file) {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };
    QByteArray noState = zdtest::ExportTaskElement(2, "<Name>Broken</Name><State>0</State>");
    noState.replace("<State>0</State>", "");
    // The third row is restored in part: one task is good and one is not. That still counts as not
    // wholly restored, so the entire original file is kept, including the task that came back.
    const struct {
        const char* what;
        QByteArray content;
    } rows[] = {
        {"of a newer version", "<ExportTasks Version=\"1\"><ExportTask Version=\"3\"/></ExportTasks>"},
        {"no XML", "<ExportTasks Version=\"0\"><ExportTask"},
        {"a task that cannot be rebuilt",
         "<ExportTasks Version=\"0\">" + zdtest::ExportTaskElement(2, "<Name>Kept</Name><State>0</State>") + noState
             + "</ExportTasks>"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        clear();
        WriteText(path, row.content);
        ExportTaskManager manager(5000, nullptr);
        EXPECT_FALSE(manager.RestoreQueueIfPresent());
        // The user's next task rewrites the queue file; what it held waits beside it.
        manager.AppendTask(std::make_shared<ExportTask>("New", "Harbour", "/out/new.mp4"));
        EXPECT_TRUE(read(path).contains("<Name>New</Name>"));
        // The copy must equal the original byte for byte. It has to be made before the append
        // above, because that already writes over the queue file.
        EXPECT_EQ(read(folder + "/ExportQueue (not restored).cveq"), row.content);
        // Failing again keeps a second copy rather than replacing the first.
        WriteText(path, row.content);
        EXPECT_FALSE(manager.RestoreQueueIfPresent());
        EXPECT_EQ(read(folder + "/ExportQueue (not restored)[2].cveq"), row.content);
    }

    // A whole restore, or a file the queue does not write back, is not copied.
    clear();
    WriteText(path, "<ExportTasks Version=\"0\"/>");
    ExportTaskManager whole(5000, nullptr);
    EXPECT_TRUE(whole.RestoreQueueIfPresent());
    zdtest::TempFolder other;
    WriteText(other.Path("given.cveq"), "<ExportTasks Version=\"1\"/>");
    // This restore fails as well, but the file lies outside the queue's own path and no later save
    // will replace it. The two listings below confirm that neither folder gained a copy.
    EXPECT_FALSE(whole.RestoreQueue(other.Path("given.cveq")));
    EXPECT_EQ(QDir(folder).entryList({"ExportQueue*.cveq"}, QDir::Files), QStringList{"ExportQueue.cveq"});
    EXPECT_EQ(QDir(other.Path("")).entryList(QDir::Files), QStringList{"given.cveq"});
    clear();
}
