/*
 * Tests batch export by running queue files through an ExportTaskManager and reading the CSV
 * report back. Each fixture test writes its queue into a temporary folder; a scripted delegate
 * then ends each task as its name says, without encoding anything. The checks cover the report
 * lines, the number of tasks run, the errors emitted and the files left behind. In these queues
 * tasks with state 0 are run and those with state 9 are skipped.
 */
#include "app/DeferredStart.h"
#include "common/AsyncTaskQueue.h"
#include "exporter/ExportTask.h"
#include "exporter/ExportTaskManager.h"
#include "support/ExportTaskElement.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kesp::ui;
using kesp::ui::exporter::ExportTask;
using kesp::ui::exporter::ExportTaskManager;

namespace {

/// Runs tasks as their names say: "ok ..." finishes, "fail ..." fails with the warning
/// "disk full", "locked ..." fails with a two-line warning holding a comma, anything else
/// finishes after a warning "slow codec".
class ScriptedDelegate : public ExportTaskManager::Delegate {
public:
    void RunTask(ExportTask& task) override
    {
        ++runs;
        // Both steps wait for the event loop, so the start and the end are reported after RunTask
        // has returned and in separate turns. BatchExport therefore has to process events until
        // the queue is done. With the task as context object, a pending step is dropped if the
        // task is destroyed.
        QTimer::singleShot(0, &task, [&task] {
            task.ReportStarted();
            QTimer::singleShot(0, &task, [&task] {
                if (task.Name().startsWith("fail")) {
                    task.ReportFailure("disk full");
                    return;
                }
                if (task.Name().startsWith("locked")) {
                    task.ReportFailure("The export directory '/out, locked' is not writable.\r\nPlease check that "
                                       "you have permission to write to it.");
                    return;
                }
                if (!task.Name().startsWith("ok"))
                    emit task.Warning("slow codec");
                task.ReportFinished();
            });
        });
    }
    int runs = 0;
};

// The file is closed on return, so its content is written out before the caller passes the path
// on.
QString WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

// The tasks all share one ID, so the tests tell them apart by name. The texts are inserted without
// escaping and must not contain "&" or "<".
QByteArray Task(const char* name, const char* project, const char* output, int state)
{
    return zdtest::ExportTaskElement(2,
                                     QByteArray("<ID>{6f1c9a52-5d0e-4a1b-9e2e-0c4f1d7b2a11}</ID><Name>") + name
                                         + "</Name><ProjectName>" + project + "</ProjectName><ExportPath>" + output
                                         + "</ExportPath><State>" + QByteArray::number(state) + "</State>");
}

QByteArray Queue(const QByteArray& tasks)
{
    return "<?xml version=\"1.0\"?>\n<ExportTasks Version=\"0\">" + tasks + "</ExportTasks>\n";
}

// Empty lines are dropped, and a file that cannot be opened gives an empty list. A test that needs
// the report to be absent must therefore check the file itself.
QStringList Lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// The delegate is declared before the manager that holds its address, so it is built first and
// destroyed last.
class BatchExport : public ::testing::Test {
protected:
    ScriptedDelegate m_delegate;
    ExportTaskManager m_manager{5000, &m_delegate};
    zdtest::TempFolder m_folder;
};

// A run of line breaks becomes a single space, as "\r\n" and "\n\n" show. Only a comma or a quote
// leads to quoting: "two\nlines" stays bare, while "a, b\nc" is quoted for its comma. Quotes
// inside a quoted field are doubled.
TEST(CsvField, FieldsStayOnOneLineAndAreQuotedOnlyWhenTheyMustBe)
{
    const struct {
        const char* text;
        const char* field;
    } rows[] = {
        {"plain", "plain"},
        {"", ""},
        {"Boats, Harbour", "\"Boats, Harbour\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "two lines"},
        {"cr\rhere", "cr here"},
        {"windows\r\nline\n\nend", "windows line end"},
        {"a, b\nc", "\"a, b c\""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(common::CsvField(row.text), QString(row.field)) << row.text;
}

// Four tasks give three runs and three lines, since the one with state 9 is neither run nor
// reported. A task that only warns still counts as finished, with its warning in the last field.
TEST_F(BatchExport, OneLinePerFinishedOrFailedTaskWithItsStateAndFirstWarning)
{
    const QString queue = WriteFile(
        m_folder.Path("q.cveq"),
        Queue(Task("ok one", "Boats, Harbour", "/out/one.mp4", 0) + Task("fail two", "Boats", "/out/two.mp4", 0)
              + Task("warn three", "Boats", "/out/three.mp4", 0) + Task("done before", "Boats", "/out/four.mp4", 9)));
    const QString report = m_folder.Path("report.csv");
    ASSERT_TRUE(common::BatchExport(m_manager, queue, report));
    EXPECT_EQ(m_delegate.runs, 3);
    const QStringList lines = Lines(report);
    ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
    // The time taken differs from run to run, so it is copied from the line into the expected
    // text. It is counted from the end because the quoted project name holds a comma that
    // section() would split at: -1 is "no warning" and -2 the time.
    const QString seconds = lines[0].section(',', -2, -2);
    EXPECT_EQ(lines[0], "\"Boats, Harbour\",ok one,/out/one.mp4,100,Finished," + seconds + ",no warning");
    EXPECT_TRUE(lines[1].startsWith("Boats,fail two,/out/two.mp4,0,Error,")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(",disk full"));
    EXPECT_TRUE(lines[2].startsWith("Boats,warn three,/out/three.mp4,100,Finished,"));
    EXPECT_TRUE(lines[2].endsWith(",slow codec"));
}

// The failure text holds both a line break and a comma, so its field must be joined into one line
// and quoted. Without the joining the report would have three lines instead of two.
TEST_F(BatchExport, AReasonOnTwoLinesStaysOnItsTasksLineAndAnyFailureMakesTheExitCode)
{
    const QString queue = WriteFile(
        m_folder.Path("q.cveq"),
        Queue(Task("ok one", "Boats", "/out/one.mp4", 0) + Task("locked two", "Boats", "/out, locked/two.mp4", 0)));
    const QString report = m_folder.Path("report.csv");
    common::BatchOutcome outcome;
    ASSERT_TRUE(common::BatchExport(m_manager, queue, report, &outcome));
    EXPECT_EQ(outcome.tasks, 2);
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_EQ(common::BatchExitCode(outcome), 1);
    const QStringList lines = Lines(report);
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[1].startsWith("Boats,locked two,\"/out, locked/two.mp4\",0,Error,")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(",\"The export directory '/out, locked' is not writable. Please check that you "
                                  "have permission to write to it.\""))
        << lines[1].toStdString();

    // The exit code says whether anything failed, not how much: one failure of two and two of two
    // both give 1. A batch without tasks counts as success.
    const struct {
        int tasks;
        int failed;
        int code;
    } outcomes[] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 1}, {2, 2, 1}};
    for (const auto& row : outcomes) {
        common::BatchOutcome given;
        given.tasks = row.tasks;
        given.failed = row.failed;
        EXPECT_EQ(common::BatchExitCode(given), row.code) << row.tasks << " " << row.failed;
    }
}

// The second run exports the task again and adds a second line. This works only if the first run
// neither marked the task as done in the queue file nor replaced the report.
TEST_F(BatchExport, SuffixesIgnoreLetterCaseAndRunsAppendToTheReport)
{
    const QString queue = WriteFile(m_folder.Path("Q.CVEQ"), Queue(Task("ok one", "Boats", "/out/one.mp4", 0)));
    const QString report = m_folder.Path("REPORT.CSV");
    ASSERT_TRUE(common::BatchExport(m_manager, queue, report));
    ASSERT_TRUE(common::BatchExport(m_manager, queue, report));
    EXPECT_EQ(Lines(report).size(), 2);
}

// Having nothing to do is a success, and the report file is not even created.
TEST_F(BatchExport, AQueueOfFinishedTasksEndsWithoutALine)
{
    const QString queue = WriteFile(m_folder.Path("q.cveq"), Queue(Task("done", "Boats", "/out/one.mp4", 9)));
    ASSERT_TRUE(common::BatchExport(m_manager, queue, m_folder.Path("r.csv")));
    EXPECT_EQ(m_delegate.runs, 0);
    EXPECT_FALSE(QFile::exists(m_folder.Path("r.csv")));
}

TEST_F(BatchExport, WrongPathsRunNothing)
{
    // Both queues hold a valid task that could run, so a refusal can only come from the paths. The
    // copy in "q.xml" differs from the good one in its suffix alone.
    const QString good = WriteFile(m_folder.Path("q.cveq"), Queue(Task("ok", "Boats", "/out/one.mp4", 0)));
    const QString other = WriteFile(m_folder.Path("q.xml"), Queue(Task("ok", "Boats", "/out/one.mp4", 0)));
    const struct {
        QString queue;
        QString report;
    } rows[] = {
        {other, m_folder.Path("r.csv")},
        {good, m_folder.Path("r.txt")},
        {m_folder.Path("missing.cveq"), m_folder.Path("r.csv")},
        {m_folder.Path(""), m_folder.Path("r.csv")},
    };
    for (const auto& row : rows) {
        EXPECT_FALSE(common::BatchExport(m_manager, row.queue, row.report)) << row.queue.toStdString();
        EXPECT_FALSE(QFile::exists(row.report));
    }
    EXPECT_EQ(m_delegate.runs, 0);
}

// Text that is no complete queue gives one message; a readable queue with an unusable task gives
// another. Every case must emit exactly one error, run nothing and leave the queue file unchanged
// byte for byte.
TEST_F(BatchExport, AnUnreadableQueueGivesTheQueuesErrorAndKeepsTheFile)
{
    QSignalSpy errors(&m_manager, &ExportTaskManager::Error);
    const QByteArray damaged = "<?xml version=\"1.0\"?>\n<ExportTasks Version=\"0\"><ExportTask Version=\"2\"><Name>";
    const struct {
        const char* name;
        QByteArray content;
        const char* error;
    } rows[] = {
        {"truncated", damaged, "The queue could not be restored because the tasks file cannot be read or is invalid."},
        {"not a queue", "<Project/>",
         "The queue could not be restored because the tasks file cannot be read or is invalid."},
        {"task without name", Queue("<ExportTask Version=\"2\"><State>0</State></ExportTask>"),
         "One or more export tasks could not be restored."},
        {"newer task",
         Queue("<ExportTask Version=\"3\"><Name>a</Name><ProjectName>b</ProjectName><ExportPath>c"
               "</ExportPath><State>0</State></ExportTask>"),
         "One or more export tasks could not be restored."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The spy collects signals across all rows, so it is emptied before each one to keep the
        // count at one.
        errors.clear();
        const QString queue = WriteFile(m_folder.Path("bad.cveq"), row.content);
        EXPECT_FALSE(common::BatchExport(m_manager, queue, m_folder.Path("r.csv")));
        ASSERT_EQ(errors.size(), 1);
        EXPECT_EQ(errors[0][0].toString(), QString(row.error));
        QFile file(queue);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), row.content);
    }
    EXPECT_EQ(m_delegate.runs, 0);
    EXPECT_FALSE(QFile::exists(m_folder.Path("r.csv")));
}

// A folder at the report's path makes opening it for writing fail. The export still runs its task
// and returns true, so a lost report does not count as a failed batch.
TEST_F(BatchExport, AReportThatCannotBeOpenedLosesItsLinesButTheQueueRuns)
{
    const QString queue = WriteFile(m_folder.Path("q.cveq"), Queue(Task("ok one", "Boats", "/out/one.mp4", 0)));
    // A folder where the report should be.
    ASSERT_TRUE(QDir().mkpath(m_folder.Path("r.csv")));
    EXPECT_TRUE(common::BatchExport(m_manager, queue, m_folder.Path("r.csv")));
    EXPECT_EQ(m_delegate.runs, 1);
}

} // namespace

// The test writes to the standard queue path and deletes the file there before and after, so that
// path must belong to the test environment.
TEST_F(BatchExport, TheUsersQueueFileAndTheGivenQueueStayAsTheyWere)
{
    const QString users = ExportTaskManager::StandardQueueFilePath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(users).absolutePath()));
    QFile::remove(users);
    const QByteArray usersQueue = Queue(Task("mine", "Garden", "/out/mine.mp4", 0));
    WriteFile(users, usersQueue);
    const QByteArray given =
        Queue(Task("ok one", "Boats", "/out/one.mp4", 0) + Task("fail two", "Boats", "/out/two.mp4", 0));
    const QString queue = WriteFile(m_folder.Path("q.cveq"), given);
    ASSERT_TRUE(common::BatchExport(m_manager, queue, m_folder.Path("report.csv")));
    EXPECT_EQ(m_delegate.runs, 2);
    // What would follow a change of the list (the window closing, a removal) writes nothing.
    EXPECT_FALSE(m_manager.SaveQueue());
    m_manager.RemoveTask(m_manager.Tasks().back());
    // An unreadable file reads as empty, which never equals the expected queues, so a deleted file
    // fails the comparison too.
    const auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    EXPECT_EQ(read(users), usersQueue);
    EXPECT_EQ(read(queue), given);
    QFile::remove(users);
}
