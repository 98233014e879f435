/*
 * Drives export tasks through their life without a render process: a recording client manager
 * keeps what a task sends, and the tests play the client's reports back into the task. The fixture
 * makes a runnable task from temporary files and brings it into a wanted state, from which state
 * changes, the watchdog, file clean-up and messages are checked. Other tests write tasks to XML
 * and read them back, alone or through a queue manager, or build tasks from small 24 fps projects.
 * Where a result comes from the event loop, the tests poll with QTRY_COMPARE instead of checking
 * once.
 */
#include "exporter/ExportTask.h"

#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/xml/InvalidProjectVersionException.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlParseException.h"
#include "exporter/ClientProcessManager.h"
#include "exporter/ExportTaskManager.h"
#include "exporter/presets/ImageSequenceExportPreset.h"
#include "exporter/presets/MP4ExportPreset.h"
#include "exporter/protocol/CancelMsg.h"
#include "exporter/protocol/ErrorMsg.h"
#include "exporter/protocol/ResumeMsg.h"
#include "exporter/protocol/StartMsg.h"
#include "exporter/protocol/StateChangedMsg.h"
#include "exporter/protocol/SuspendMsg.h"

#include "support/ExportTaskElement.h"
#include "support/SequenceClipsFixture.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using kesp::ui::common::AsyncTask;
using namespace kesp::ui::exporter;

namespace {

/// A client manager whose client is always ready: `Start` announces `Started` from the event
/// loop, and what the task sends is kept instead of being sent.
class RecordingClientManager : public ClientProcessManager {
public:
    RecordingClientManager()
        : ClientProcessManager(5000, QUuid::createUuid(), nullptr)
    {
    }
    // Keeps the type of each message in order of sending. A start message is also copied whole,
    // because `msg` is only a reference to the sender's object and the tests read its fields
    // later. The type identifier is compared before the cast, which has no check of its own.
    bool Send(const Msg& msg) override
    {
        sent.push_back(msg.Type());
        if (msg.Type() == StartMsg::TypeId)
            lastStart = static_cast<const StartMsg&>(msg);
        return true;
    }
    void Start(QMessageBox*) override
    {
        // The zero timer makes `Started` arrive after Start() has returned, so the caller passes
        // through a real waiting phase. With `this` as context the timer is dropped if the manager
        // is destroyed first.
        QTimer::singleShot(0, this, [this] { emit Started(); });
    }
    // Stops nothing and only counts the call, so a test can tell that a task gave its client up
    // and how often it did so.
    void StopAsync() override { ++restarts; }
    // The signal is emitted in the test's own thread, so directly connected receivers have handled
    // the report when this returns. The state table counts on that and checks the result without
    // waiting.
    void Report(qint32 state)
    {
        auto msg = std::make_shared<StateChangedMsg>();
        msg->state = state;
        emit MessageWasReceived(msg);
    }

    // Grows over the whole test and is shared by the tasks that use this client. A test that wants
    // to show that nothing was sent compares the size before and after.
    std::vector<quint16> sent;
    StartMsg lastStart;
    int restarts = 0;
};

QByteArray Write(const ExportTask& task)
{
    kesp::ledra::XmlDocument document;
    kesp::ledra::XmlNode queue = document.AppendRootElementNode(QStringLiteral("ExportTasks"));
    // The text is made while `document` still exists; the returned bytes don't depend on it any
    // more.
    return task.WriteXml(queue).ToXmlString().toUtf8();
}

/// The element's task, or what its reading threw: "parse", "version", "identifier".
std::shared_ptr<ExportTask> Read(const QByteArray& element, QString* thrown = nullptr)
{
    kesp::ledra::XmlDocument document;
    // A non-fatal check, since the fatal kind can't be used in a function that returns a value. It
    // separates text that is not well-formed XML from an element that the task itself refuses.
    EXPECT_TRUE(document.Read(element)) << element.toStdString();
    // Handlers are tried from top to bottom, so the last one gets just those runtime errors that
    // the two above did not take. An exception of another type goes on to the test.
    try {
        return ExportTask::ReadXml(document.RootElementNode());
    } catch (const kesp::ledra::InvalidProjectVersionException&) {
        if (thrown)
            *thrown = QStringLiteral("version");
    } catch (const kesp::ledra::XmlParseException&) {
        if (thrown)
            *thrown = QStringLiteral("parse");
    } catch (const std::runtime_error&) {
        if (thrown)
            *thrown = QStringLiteral("identifier");
    }
    return nullptr;
}

QByteArray Element(int version, const QByteArray& children, const QByteArray& name = "ExportTask")
{
    return zdtest::ExportTaskElement(version, children, name);
}

/// The text of `child` in an element.
QString Child(const QByteArray& element, const QString& child)
{
    QXmlStreamReader reader(element);
    // Steps into the outer element, so that the loop below walks its direct children.
    reader.readNextStartElement();
    while (reader.readNextStartElement()) {
        if (reader.name() == child)
            return reader.readElementText();
        // Jumps over the whole subtree of a child with another name. Without it the loop would
        // descend into that child and could find the same name at a deeper level.
        reader.skipCurrentElement();
    }
    // A text of its own for an absent child, which an empty string could not tell from a child
    // without content.
    return QStringLiteral("<missing>");
}

/// Points the export snapshots at `folder` while it lives, and back where they were after.
class SnapshotFolderInUse {
public:
    // The old value is read in the initialiser list, before the body overwrites it. Tests declare
    // this object ahead of their tasks; as locals are destroyed in reverse order, the setting
    // stays in force until those tasks are gone.
    explicit SnapshotFolderInUse(const QString& folder)
        : m_saved(kesp::ui::common::KespUserPref::Value("Options", "SnapshotDirectory"))
    {
        kesp::ui::common::KespUserPref::SetValue("Options", "SnapshotDirectory", folder);
    }
    ~SnapshotFolderInUse() { kesp::ui::common::KespUserPref::SetValue("Options", "SnapshotDirectory", m_saved); }

private:
    QVariant m_saved;
};

/// A small 24 fps picture of `frames` frames.
kesp::ledra::AudioVideoSettings SmallSettings(int frames)
{
    kesp::ledra::AudioVideoSettings settings;
    // At 24 frames a second the expected time codes are easy to work out: 48 frames are
    // 00:00:02:00, and 80 frames are 3 * 24 + 8, or 00:00:03:08.
    settings.SetFrameRate(24.0);
    settings.SetWidth(64);
    settings.SetHeight(36);
    settings.SetFrameCount(frames);
    return settings;
}

class ExportTaskTest : public ::testing::Test {
protected:
    /// A task ready to run in the recording client: snapshot, output folder and preset exist.
    std::shared_ptr<ExportTask> MakeTask()
    {
        // The counter is raised here and used again for the output name, so the first task gets
        // Shot_1.cvxs and out1.mp4. Tasks of one test thus never share a file.
        QFile snapshot(folder.Path(QStringLiteral("Shot_%1.cvxs").arg(++count)));
        EXPECT_TRUE(snapshot.open(QIODevice::WriteOnly));
        // The document has no project in it. That is enough here, because the recording client
        // never opens the snapshot. The local file object closes the file when the function
        // returns.
        snapshot.write("<ExportProject/>");
        auto task =
            std::make_shared<ExportTask>("Shot 1", "Harbour", folder.Path(QStringLiteral("out%1.mp4").arg(count)));
        task->SetSnapshotPath(snapshot.fileName());
        task->SetPreset(preset);
        ExportTask::Range range;
        // Only the timeline is set; the clip identifier keeps its default, which the start test
        // expects to reach the client as null.
        range.timelineId = qvtl::QvID::Generate();
        range.startFrame = 0;
        range.endFrame = 100;
        task->SetRenderRange(range);
        task->SetClientProcessManager(client);
        return task;
    }
    /// Brings a new task into `state` through the client's reports.
    void TaskIn(AsyncTask::State state, std::shared_ptr<ExportTask>* made)
    {
        auto task = MakeTask();
        *made = task;
        task->Start();
        // The client's `Started` comes from the event loop, so the message is waited for. The
        // expression is evaluated again on each try, and calling back() on an empty vector is
        // undefined, hence the 0 for "nothing sent yet".
        QTRY_COMPARE(client->sent.empty() ? quint16(0) : client->sent.back(), StartMsg::TypeId);
        if (state == AsyncTask::State_Starting)
            return;
        // Client state 2 is the report that ends Starting; the table test below lists the other
        // pairs.
        client->Report(2);
        QTRY_COMPARE(task->CurrentState(), AsyncTask::State_Started);
        // Resuming is reached by way of Suspending and Suspended, so both targets begin with a
        // suspend.
        if (state == AsyncTask::State_Suspending || state == AsyncTask::State_Resuming)
            task->Suspend();
        if (state == AsyncTask::State_Resuming) {
            client->Report(3);
            QTRY_COMPARE(task->CurrentState(), AsyncTask::State_Suspended);
            task->Resume();
        }
        if (state == AsyncTask::State_Canceling)
            task->Cancel();
        QTRY_COMPARE(task->CurrentState(), state);
    }

    // Declared first and therefore destroyed last among the members: the files outlive the preset
    // and the client. Tasks held by a test body are gone before any of them.
    zdtest::TempFolder folder;
    int count = 0;
    std::shared_ptr<ExportPreset> preset = std::make_shared<MP4ExportPreset>();
    std::shared_ptr<RecordingClientManager> client = std::make_shared<RecordingClientManager>();
};

} // namespace

TEST_F(ExportTaskTest, AStartSendsTheSnapshotRangeOutputPresetAndPreviewSize)
{
    auto task = MakeTask();
    // Empty before the start, so the time matched below can only have been set by the start.
    EXPECT_TRUE(task->StartTime().isEmpty());
    task->Start();
    // Compares the whole list, not just its last entry, so a second message sent by the start
    // would fail here too.
    QTRY_COMPARE(client->sent, std::vector<quint16>{StartMsg::TypeId});
    // The time of day it began, which the panel shows beside "Start:".
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(task->StartTime()).hasMatch())
        << task->StartTime().toStdString();
    const StartMsg& start = client->lastStart;
    EXPECT_EQ(start.taskId, task->ID());
    EXPECT_EQ(start.projectPath, task->SnapshotPath());
    // The message carries a QUuid while the range holds the engine's own identifier type, so the
    // two are compared by way of the text form.
    EXPECT_EQ(start.timelineId, QUuid(QString::fromStdString(task->RenderRange().timelineId.ToStdString())));
    EXPECT_TRUE(start.clipId.isNull());
    EXPECT_EQ(start.startFrame, 0);
    EXPECT_EQ(start.endFrame, 100);
    // A task that was not restored from a stopped run begins at the first frame of its range.
    EXPECT_EQ(start.resumeOffset, 0);
    EXPECT_EQ(start.outputPath, task->ExportPath());
    EXPECT_EQ(start.presetPath, ExportPreset::PresetFilePath(preset->Name()));
    EXPECT_EQ(start.previewWidth, 240);
    EXPECT_EQ(start.previewHeight, 135);
    EXPECT_EQ(start.diskSpaceLimitMB, 0u);
    EXPECT_FALSE(start.useProxies);
}

TEST_F(ExportTaskTest, TheClientsReportsMoveTheTaskAsTheTableSays)
{
    using S = AsyncTask::State;
    // Plain numbers for the signals, so that one vector records both which signals came and in
    // what order.
    enum Sig { Started = 1, Suspended, Resumed, Cancelled, WillFinish };
    // One row: the task's state, the client state reported to it, the signals expected in order,
    // and whether the watchdog still runs afterwards. The underscore in `signals_` is needed
    // because Qt defines `signals` as a macro.
    struct Cell {
        S task;
        qint32 clientState;
        std::vector<int> signals_;
        bool watchdog;
    };
    // A report the task waits for sends signals and stops the watchdog; another one leaves it
    // running. Steps the client has overtaken are made up for: when a Suspending task hears 4, the
    // work ended before the suspend took hold, and the task announces Suspended, Resumed and
    // WillFinish in turn. A Canceling task takes the same 4 as the confirmation of its cancel.
    const std::vector<Cell> table{
        {S::State_Starting, 2, {Started}, false},
        {S::State_Starting, 3, {}, true},
        {S::State_Starting, 4, {}, true},
        {S::State_Starting, 1, {}, true},
        {S::State_Started, 2, {}, true},
        {S::State_Started, 3, {}, true},
        {S::State_Started, 4, {WillFinish}, false},
        {S::State_Started, 5, {}, true},
        {S::State_Suspending, 2, {}, true},
        {S::State_Suspending, 3, {Suspended}, false},
        {S::State_Suspending, 4, {Suspended, Resumed, WillFinish}, false},
        {S::State_Suspending, 0, {}, true},
        {S::State_Resuming, 2, {Resumed}, false},
        {S::State_Resuming, 3, {}, true},
        {S::State_Resuming, 4, {Resumed, WillFinish}, false},
        {S::State_Canceling, 2, {}, true},
        {S::State_Canceling, 3, {}, true},
        {S::State_Canceling, 4, {Cancelled}, false},
        {S::State_Canceling, 5, {}, true},
    };
    for (const Cell& cell : table) {
        SCOPED_TRACE(std::string(AsyncTask::StateName(cell.task).toStdString()) + " / client "
                     + std::to_string(cell.clientState));
        std::shared_ptr<ExportTask> task;
        // A fatal failure inside a helper ends only that helper. This wrapper ends the test as
        // well, so the row does not go on with a task in the wrong state.
        ASSERT_NO_FATAL_FAILURE(TaskIn(cell.task, &task));
        ASSERT_EQ(task->CurrentState(), cell.task);
        client->Report(0); // a report the task does not wait for: the watchdog runs
        // Starting each row with a running watchdog gives the last column its meaning: false then
        // says that the report stopped it, not that it never ran.
        ASSERT_TRUE(task->WatchdogIsActive());
        std::vector<int> seen;
        // Destroyed before `seen` and before `task`, which cuts the connections. Signals sent
        // while the task is being destroyed therefore can't reach a vector that no longer exists.
        QObject context;
        QObject::connect(task.get(), &AsyncTask::HasStarted, &context, [&] { seen.push_back(Started); });
        QObject::connect(task.get(), &AsyncTask::HasSuspended, &context, [&] { seen.push_back(Suspended); });
        QObject::connect(task.get(), &AsyncTask::HasResumed, &context, [&] { seen.push_back(Resumed); });
        QObject::connect(task.get(), &AsyncTask::HasCancelled, &context, [&] { seen.push_back(Cancelled); });
        QObject::connect(task.get(), &AsyncTask::WillFinish, &context, [&] { seen.push_back(WillFinish); });
        client->Report(cell.clientState);
        EXPECT_EQ(seen, cell.signals_);
        EXPECT_EQ(task->WatchdogIsActive(), cell.watchdog);

        // A state outside the client's range changes nothing and leaves the watchdog alone.
        const bool watching = task->WatchdogIsActive();
        // Forgets the signals of the row's own report, so that anything found below comes from the
        // 9.
        seen.clear();
        client->Report(9);
        EXPECT_TRUE(seen.empty());
        EXPECT_EQ(task->WatchdogIsActive(), watching);
    }
}

TEST_F(ExportTaskTest, TheWatchdogFailsATaskWhoseClientStaysInAnUnexpectedState)
{
    std::shared_ptr<ExportTask> task;
    ASSERT_NO_FATAL_FAILURE(TaskIn(AsyncTask::State_Started, &task));
    // Set before the report that starts the watchdog, and short enough for the wait below to see
    // it expire.
    task->SetWatchdogIntervalMs(50);
    client->Report(2); // exporting again, where the task waits for 4
    ASSERT_TRUE(task->WatchdogIsActive());
    QTRY_COMPARE(task->CurrentState(), AsyncTask::State_Error);
    EXPECT_EQ(task->Warnings(), QStringList{"Timed out waiting for client to transition to expected state."});
    // The task gave up its client exactly once. A watchdog that fired again after the failure
    // would count further.
    EXPECT_EQ(client->restarts, 1);
    // The failed work is stopped in the client.
    EXPECT_EQ(client->sent.back(), CancelMsg::TypeId);
}

TEST_F(ExportTaskTest, SuspendResumeAndCancelAskTheClientOnlyWhileItWorks)
{
    std::shared_ptr<ExportTask> task;
    ASSERT_NO_FATAL_FAILURE(TaskIn(AsyncTask::State_Started, &task));
    task->Suspend();
    QTRY_COMPARE(task->CurrentState(), AsyncTask::State_Suspending);
    // Checked while the task is still Suspending: the request goes out first, and only the
    // client's 3 makes the task Suspended.
    EXPECT_EQ(client->sent.back(), SuspendMsg::TypeId);
    client->Report(3);
    QTRY_COMPARE(task->CurrentState(), AsyncTask::State_Suspended);
    task->Resume();
    QTRY_COMPARE(task->CurrentState(), AsyncTask::State_Resuming);
    EXPECT_EQ(client->sent.back(), ResumeMsg::TypeId);
    client->Report(2);
    QTRY_COMPARE(task->CurrentState(), AsyncTask::State_Started);

    // A client that is only ready (state 1) has nothing to suspend: nothing is sent.
    std::shared_ptr<ExportTask> early;
    ASSERT_NO_FATAL_FAILURE(TaskIn(AsyncTask::State_Started, &early));
    // The report changes what the task knows of its client, not the task's own state. The suspend
    // that follows is settled without the client and ends in Suspended, with no report 3 needed.
    client->Report(1);
    // Taken after the start message, so the two comparisons below are about the suspend and the
    // cancel alone.
    const std::size_t sent = client->sent.size();
    early->Suspend();
    QTRY_COMPARE(early->CurrentState(), AsyncTask::State_Suspended);
    EXPECT_EQ(client->sent.size(), sent);

    // A task that never ran is cancelled at once.
    auto unstarted = MakeTask();
    unstarted->Cancel();
    QTRY_COMPARE(unstarted->CurrentState(), AsyncTask::State_Cancelled);
    EXPECT_EQ(client->sent.size(), sent);
}

TEST_F(ExportTaskTest, ACancelledTaskTakesItsSnapshotAndOutputAlongAFailedOneOnlyItsSnapshot)
{
    for (const bool cancelled : {true, false}) {
        SCOPED_TRACE(cancelled);
        std::shared_ptr<ExportTask> task;
        ASSERT_NO_FATAL_FAILURE(TaskIn(AsyncTask::State_Started, &task));
        // Both paths are copied now, because the task is gone when the files are looked for.
        const QString snapshot = task->SnapshotPath();
        const QString output = task->ExportPath();
        // An empty file takes the place of what a client would have written up to this point, so
        // there is an output to remove or to keep.
        QFile file(output);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        if (cancelled) {
            task->Cancel();
            QTRY_COMPARE(task->CurrentState(), AsyncTask::State_Canceling);
            EXPECT_EQ(client->sent.back(), CancelMsg::TypeId);
            // Cancelling is a request too: the task stays in Canceling until the client reports 4.
            client->Report(4);
            QTRY_COMPARE(task->CurrentState(), AsyncTask::State_Cancelled);
        } else {
            // An error message from the client fails the task directly, without the watchdog, and
            // its text becomes the task's only warning.
            auto error = std::make_shared<ErrorMsg>();
            error->text = "disk full";
            emit client->MessageWasReceived(error);
            QTRY_COMPARE(task->CurrentState(), AsyncTask::State_Error);
            EXPECT_EQ(task->Warnings(), QStringList{"disk full"});
        }
        // Drops the test's reference, and with it the task. The clean-up belongs to the
        // destructor, so the files are checked only after this line.
        task.reset();
        EXPECT_FALSE(QFile::exists(snapshot));
        // The output survives exactly in the failed round; the snapshot is expected to be gone in
        // both.
        EXPECT_EQ(QFile::exists(output), !cancelled);
    }
}

TEST_F(ExportTaskTest, TheElementKeepsTheRangeAndAResumePoint)
{
    // A task cancelled at frame 120 of 100 ... 400 after 5 s resumes there with its time.
    const QByteArray cancelled =
        Element(2,
                "<ID>{6f1c9a52-5d0e-4a1b-9e2e-0c4f1d7b2a11}</ID><TimelineID>0b7e5f5c-1d2e-4f3a-9b8c-7d6e5f4a3b2c"
                "</TimelineID><ClipID>00000000-0000-0000-0000-000000000000</ClipID><StartFrame>100</StartFrame>"
                "<EndFrame>400</EndFrame><CurrentFrame>120</CurrentFrame><ElapsedTimeMS>5000</ElapsedTimeMS>"
                "<PresetName>Stills</PresetName><ProjectFilePath>/snap/a.cvxs</ProjectFilePath><State>7</State>");
    auto task = Read(cancelled);
    ASSERT_NE(task, nullptr);
    // State 7 is a cancelled task. It comes back as Inactive, so it can be started again.
    EXPECT_EQ(task->CurrentState(), AsyncTask::State_Inactive);
    EXPECT_EQ(task->ResumeOffset(), 120);
    // The stored frame counts from the start of the range and is not a timeline frame: the range
    // has 400 - 100 = 300 frames, and 120 of 300 is 40 percent. Read as a timeline frame, 120
    // would give only 20 of 300.
    EXPECT_EQ(task->ProgressValue(), 40);
    EXPECT_EQ(task->ElapsedTimeMS(), 5000);
    EXPECT_EQ(task->RenderRange().timelineId, qvtl::QvID("0b7e5f5c-1d2e-4f3a-9b8c-7d6e5f4a3b2c"));
    EXPECT_TRUE(task->RenderRange().clipId.IsNull());
    EXPECT_EQ(task->SnapshotPath(), "/snap/a.cvxs");
    EXPECT_EQ(task->PresetName(), "Stills");

    // Written back: the identifiers without braces, the range, and no resume point without a
    // preset that can resume.
    const QByteArray written = Write(*task);
    EXPECT_EQ(Child(written, "ID"), "{6f1c9a52-5d0e-4a1b-9e2e-0c4f1d7b2a11}");
    EXPECT_EQ(Child(written, "TimelineID"), "0b7e5f5c-1d2e-4f3a-9b8c-7d6e5f4a3b2c");
    EXPECT_EQ(Child(written, "ClipID"), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(Child(written, "StartFrame"), "100");
    EXPECT_EQ(Child(written, "EndFrame"), "400");
    // -1 stands for "no resume point". The 120 that was read is not simply written out again.
    EXPECT_EQ(Child(written, "CurrentFrame"), "-1");
    EXPECT_EQ(Child(written, "ElapsedTimeMS"), "5000");
    // The state is written as the task has it now, Inactive, and not as the 7 it was read from.
    EXPECT_EQ(Child(written, "State"), "0");
    task->SetPreset(std::make_shared<ImageSequenceExportPreset>());
    EXPECT_EQ(Child(Write(*task), "CurrentFrame"), "-1"); // no frame reached in this run
    auto mp4 = Read(cancelled);
    mp4->SetPreset(std::make_shared<MP4ExportPreset>());
    EXPECT_EQ(Child(Write(*mp4), "CurrentFrame"), "-1");

    // Its start asks the client to go on after the frames written.
    task->SetSnapshotPath(folder.Path("a.cvxs"));
    // The temporary file object creates an empty file and closes it again at the end of the
    // statement, so the new snapshot path names something that exists.
    QFile(folder.Path("a.cvxs")).open(QIODevice::WriteOnly);
    task->SetExportPath(folder.Path("a.mp4"));
    task->SetPreset(preset);
    task->SetClientProcessManager(client);
    task->Start();
    QTRY_COMPARE(client->sent, std::vector<quint16>{StartMsg::TypeId});
    // The offset from the element travels beside the start frame and is not added to it: the
    // message carries 120 and 100.
    EXPECT_EQ(client->lastStart.resumeOffset, 120);
    EXPECT_EQ(client->lastStart.startFrame, 100);
}

TEST_F(ExportTaskTest, RestoringAnElementByItsVersionAndState)
{
    // The last three fields are compared only for rows that restore a task. In a row that names an
    // exception they just fill the structure.
    struct Row {
        const char* name;
        QByteArray element;
        QString thrown; // empty: restored
        AsyncTask::State state;
        int progress;
        qint64 elapsed;
    };
    QByteArray noClipName = Element(1, "<State>0</State>");
    // The tag is cut out of the finished element. A replace that finds no match changes nothing,
    // so a different spelling in the helper would show as a failing row and not as a silent pass.
    noClipName.replace("<ClipName></ClipName>", "");
    QByteArray noVersion = Element(2, "<State>0</State>");
    noVersion.replace(" Version=\"2\"", "");
    // A finished task (9) keeps its 800 ms and shows 100 percent, while a failed one (10) starts
    // over with both at 0. Versions 0 to 2 can be read and 3 is refused as too new. A clip name is
    // required from version 1 on, and a state is required as well. Identifiers must parse: even an
    // empty ClipID is an error, unlike a malformed number.
    const std::vector<Row> rows{
        {"finished",
         Element(2, "<State>9</State><ElapsedTimeMS>800</ElapsedTimeMS>"),
         {},
         AsyncTask::State_Finished,
         100,
         800},
        {"failed",
         Element(2, "<State>10</State><ElapsedTimeMS>800</ElapsedTimeMS><StartTime>10:00:00</StartTime>"),
         {},
         AsyncTask::State_Inactive,
         0,
         0},
        {"cancelled without a frame",
         Element(2, "<State>7</State><CurrentFrame>-1</CurrentFrame>"),
         {},
         AsyncTask::State_Inactive,
         0,
         0},
        {"a number that is none reads as 0",
         Element(2, "<State>7</State><ElapsedTimeMS>soon</ElapsedTimeMS>"),
         {},
         AsyncTask::State_Inactive,
         0,
         0},
        {"version 0 stores no clip name", Element(0, "<State>0</State>"), {}, AsyncTask::State_Inactive, 0, 0},
        {"newer version", Element(3, "<State>0</State>"), "version", AsyncTask::State_Inactive, 0, 0},
        {"no version", noVersion, "parse", AsyncTask::State_Inactive, 0, 0},
        {"another element", Element(2, "<State>0</State>", "ExportJob"), "parse", AsyncTask::State_Inactive, 0, 0},
        {"no state", Element(2, ""), "parse", AsyncTask::State_Inactive, 0, 0},
        {"version 1 without its clip name", noClipName, "parse", AsyncTask::State_Inactive, 0, 0},
        {"timeline that is no identifier", Element(2, "<State>0</State><TimelineID>harbour</TimelineID>"), "identifier",
         AsyncTask::State_Inactive, 0, 0},
        {"clip that is no identifier", Element(2, "<State>0</State><ClipID></ClipID>"), "identifier",
         AsyncTask::State_Inactive, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QString thrown;
        auto task = Read(row.element, &thrown);
        EXPECT_EQ(thrown, row.thrown);
        // A task comes back exactly when nothing was thrown, so a reader that returned null
        // without an exception fails here.
        ASSERT_EQ(task != nullptr, row.thrown.isEmpty());
        if (!task)
            continue;
        EXPECT_EQ(task->CurrentState(), row.state);
        EXPECT_EQ(task->ProgressValue(), row.progress);
        EXPECT_EQ(task->ElapsedTimeMS(), row.elapsed);
    }

    // A version 0 element has only the range: content and in/out points are both that range.
    const QByteArray old =
        Write(*Read(Element(0, "<State>0</State><StartFrame>10</StartFrame><EndFrame>20</EndFrame>")));
    // The values 10 and 20 were given only as StartFrame and EndFrame; writing the task again
    // spreads them over the newer elements.
    for (const char* child : {"ContentStartFrame", "InFrame", "StartFrame"})
        EXPECT_EQ(Child(old, child), "10") << child;
    for (const char* child : {"ContentEndFrame", "OutFrame", "EndFrame"})
        EXPECT_EQ(Child(old, child), "20") << child;
    // The old form has no frame rate, and -1 marks it as unknown.
    EXPECT_EQ(Child(old, "FrameRateValue"), "-1");
    // Area 1 is the in/out range, as the tests on shots and sequences below show; area 0 is the
    // content's own span.
    EXPECT_EQ(Child(old, "ExportArea"), "1");
}

TEST_F(ExportTaskTest, AShotsTaskSnapshotsTheProjectAsItWasAndTakesTheShotsRangeAndName)
{
    using namespace kesp::ledra;
    const SnapshotFolderInUse snapshots(folder.Path("snapshots"));
    const AudioVideoSettings settings = SmallSettings(100);
    auto project = Project::Create(settings);
    auto shot = CompositionAsset::Create(L"Shot", settings);
    // In and out points that differ from the full 100 frames, so the test can tell which range the
    // task took.
    shot->SetInPoint(10);
    shot->SetOutPoint(90);
    // The assets are added to the project and the layer is tied to its shot before a task is made,
    // since the snapshot shows the project as it is at that moment.
    project->Assets().All().PushBack(shot);
    auto red = SolidAsset::Create(L"Red", KespColor(1, 0, 0, 1, false), 64, 36, 1.0);
    project->Assets().All().PushBack(red);
    auto layer = AssetLayer::Create(red->ID(), L"Red", 0, 48, true, false);
    layer->SetParentCompositionID(shot->ID());
    shot->Layers().Insert(0, layer);

    ExportTask whole(project, shot, nullptr, 1);
    // Edits after the task was made do not reach its snapshot.
    shot->SetName(L"Renamed");
    EXPECT_EQ(whole.Name(), "Shot");
    EXPECT_EQ(whole.RenderRange().timelineId, shot->ID());
    EXPECT_TRUE(whole.RenderRange().clipId.IsNull());
    EXPECT_EQ(whole.RenderRange().startFrame, 10);
    EXPECT_EQ(whole.RenderRange().endFrame, 90);
    // 90 - 10 = 80 frames, which at 24 fps is 3 seconds and 8 frames.
    EXPECT_EQ(whole.DurationTimeCode(), "00:00:03:08");
    // The file is opened right after this call with no wait in between, so the test depends on the
    // snapshot being completely written when the path is returned.
    const QString snapshot = whole.SnapshotPath();
    EXPECT_TRUE(
        QRegularExpression("^" + QRegularExpression::escape(folder.Path("snapshots")) + "/Untitled_.{6}\\.cvxs$")
            .match(snapshot)
            .hasMatch())
        << snapshot.toStdString();
    XmlDocument document;
    ASSERT_EQ(document.ReadFile(snapshot), XmlDocument::ReadOk);
    EXPECT_EQ(document.RootElementNode().Name(), "ExportProject");
    QFile file(snapshot);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The old name must be in the file and the new one must not. The second check alone would also
    // pass for a snapshot that lacks the shot.
    EXPECT_TRUE(text.contains("Shot"));
    EXPECT_FALSE(text.contains("Renamed"));

    // A layer's span: "name (start - end)" with ';' time codes.
    ExportTask span(project, shot, layer, 0);
    EXPECT_EQ(span.Name(), "Red (00;00;00;00 - 00;00;02;00)");
    EXPECT_EQ(span.RenderRange().clipId, layer->ID());
    EXPECT_EQ(span.RenderRange().startFrame, 0);
    EXPECT_EQ(span.RenderRange().endFrame, 48);
    EXPECT_EQ(span.DurationTimeCode(), "00:00:02:00");
    // Area 2 is neither range: the range stays as it was.
    ExportTask neither(project, shot, nullptr, 2);
    EXPECT_EQ(neither.RenderRange().startFrame, -1);
    EXPECT_EQ(neither.RenderRange().endFrame, -1);
    // Without a frame rate neither the name nor the duration change.
    ExportTask unknown("Kept", "Harbour", QString());
    unknown.SetExportArea(0);
    EXPECT_EQ(unknown.Name(), "Kept");
    EXPECT_TRUE(unknown.DurationTimeCode().isEmpty());

    // The snapshot goes with the task unless the queue file keeps it.
    EXPECT_FALSE(span.SnapshotPath().isEmpty()); // the writes have ended
    EXPECT_FALSE(neither.SnapshotPath().isEmpty());
    {
        // Destroyed straight after it is made, perhaps while its snapshot is still being written.
        // Its file must not be left behind in that case either.
        ExportTask gone(project, shot, nullptr, 1);
    }
    // The three files belong to `whole`, `span` and `neither`, which are still alive; the fourth
    // went with `gone`.
    EXPECT_EQ(QDir(folder.Path("snapshots")).entryList(QDir::Files).size(), 3);
}

TEST_F(ExportTaskTest, QuittingCancelsTheRunningTaskAndKeepsEveryTaskForTheQueueFile)
{
    struct Delegate : ExportTaskManager::Delegate {
        std::shared_ptr<RecordingClientManager> client;
        // The return type is spelled out in full because the method has the same name as the class
        // and hides it inside this structure.
        std::shared_ptr<kesp::ui::exporter::ClientProcessManager> ClientProcessManager() override { return client; }
    } delegate;
    delegate.client = client;
    // Keeps a pointer to the delegate, which is declared above and so outlives the manager.
    ExportTaskManager manager(5000, &delegate);
    auto running = MakeTask();
    auto waiting = MakeTask();
    manager.AppendTask(running);
    manager.AppendTask(waiting);
    ASSERT_TRUE(manager.Start());
    QTRY_COMPARE(client->sent.empty() ? quint16(0) : client->sent.back(), StartMsg::TypeId);
    client->Report(2);
    QTRY_COMPARE(running->CurrentState(), AsyncTask::State_Started);

    // The client confirms the cancel while the notice waits.
    QTimer::singleShot(100, client.get(), [this] { client->Report(4); });
    manager.OnAboutToQuit();
    // Checked without waiting: the running task must be cancelled when OnAboutToQuit() returns.
    EXPECT_EQ(running->CurrentState(), AsyncTask::State_Cancelled);
    EXPECT_EQ(client->sent.back(), CancelMsg::TypeId);
    QTest::qWait(50); // the list's reactions are queued
    // Outside of quitting a manager may drop tasks from its list; here both must remain, in their
    // order, to be written to the queue file.
    EXPECT_EQ(manager.Tasks(), (std::vector<ExportTaskPtr>{running, waiting}));

    // Saved, the snapshots and the output stay for the next start.
    const QString snapshot = running->SnapshotPath();
    QFile(running->ExportPath()).open(QIODevice::WriteOnly);
    EXPECT_TRUE(manager.SaveQueue());
    // Saving changes the tasks: from now on the queue file refers to their snapshots, so
    // destroying a task must no longer delete them.
    EXPECT_FALSE(running->RemoveSnapshotOnDestroy());
    const QString output = running->ExportPath();
    // After these two resets the tasks are held by the manager alone, and nothing in the test
    // keeps them alive by accident.
    running.reset();
    waiting.reset();
    manager.RemoveTask(manager.Tasks().front()); // while quitting the list keeps it
    EXPECT_EQ(manager.Tasks().size(), 2u);
    QFile file(ExportTaskManager::StandardQueueFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // 7 is the cancelled state of `running`, so the file holds the result of the quit and not the
    // state before it.
    EXPECT_TRUE(file.readAll().contains("<State>7</State>"));
    EXPECT_TRUE(QFile::exists(snapshot));
}

TEST_F(ExportTaskTest, ASavedQueueComesBackInANewManagerWithItsTasksOrderStatesAndTimes)
{
    struct Delegate : ExportTaskManager::Delegate {
        std::shared_ptr<RecordingClientManager> client;
        std::shared_ptr<kesp::ui::exporter::ClientProcessManager> ClientProcessManager() override { return client; }
    } delegate;
    delegate.client = client;
    std::vector<QUuid> ids;
    std::vector<qint64> times;
    QString finishedSnapshot;
    {
        // The first manager lives only in this block. It and its tasks are destroyed before the
        // second one reads the file, as with a restart of the program.
        ExportTaskManager manager(5000, &delegate);
        auto done = MakeTask();
        auto failed = MakeTask();
        auto later = MakeTask();
        for (const auto& task : {done, failed, later}) {
            manager.AppendTask(task);
            ids.push_back(task->ID());
        }
        ASSERT_TRUE(manager.Start());
        QTRY_COMPARE(done->CurrentState(), AsyncTask::State_Starting);
        client->Report(2);
        QTRY_COMPARE(done->CurrentState(), AsyncTask::State_Started);
        // Lets some export time pass, so that the finished task has an elapsed time that can be
        // recognised after the restore.
        QTest::qWait(30);
        {
            // The output needs content before the client reports its end: a missing or empty file
            // would turn the task into a failed one.
            QFile output(done->ExportPath()); // what the client wrote
            ASSERT_TRUE(output.open(QIODevice::WriteOnly));
            output.write("ftyp");
        }
        client->Report(4);
        QTRY_COMPARE(done->CurrentState(), AsyncTask::State_Finished);
        // The queue goes on by itself, first after a finished task and then, below, after a failed
        // one.
        QTRY_COMPARE(failed->CurrentState(), AsyncTask::State_Starting);
        auto error = std::make_shared<ErrorMsg>();
        error->text = "disk full";
        emit client->MessageWasReceived(error);
        QTRY_COMPARE(failed->CurrentState(), AsyncTask::State_Error);
        QTRY_COMPARE(later->CurrentState(), AsyncTask::State_Starting);
        // Holds the queue before it is saved, with the third task caught in Starting. That task is
        // expected back as Inactive.
        manager.SuspendQueue();
        ASSERT_TRUE(manager.SaveQueue());
        // Read after the save, while the tasks still exist; the block's end destroys them.
        times = {done->ElapsedTimeMS(), failed->ElapsedTimeMS(), later->ElapsedTimeMS()};
        EXPECT_GE(times[0], 30);
        finishedSnapshot = done->SnapshotPath();
    }
    // The snapshots stay with the queue file.
    EXPECT_TRUE(QFile::exists(finishedSnapshot));

    ExportTaskManager restored(5000, &delegate);
    ASSERT_TRUE(restored.RestoreQueueIfPresent()) << restored.LastErrorMessage().toStdString();
    ASSERT_EQ(restored.Tasks().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(restored.Tasks()[i]->ID(), ids[i]) << i;
    // The manager's list holds a base type, so the export-specific members need a downcast.
    const auto task = [&](std::size_t i) { return std::dynamic_pointer_cast<ExportTask>(restored.Tasks()[i]); };
    EXPECT_EQ(task(0)->CurrentState(), AsyncTask::State_Finished);
    EXPECT_EQ(task(0)->ProgressValue(), 100);
    // Must be the exact time noted before, not merely a value above zero.
    EXPECT_EQ(task(0)->ElapsedTimeMS(), times[0]);
    // A failed task runs again from the start.
    EXPECT_EQ(task(1)->CurrentState(), AsyncTask::State_Inactive);
    EXPECT_EQ(task(1)->ElapsedTimeMS(), 0);
    EXPECT_EQ(task(2)->CurrentState(), AsyncTask::State_Inactive);
    EXPECT_EQ(task(0)->SnapshotPath(), finishedSnapshot);
}

TEST_F(ExportTaskTest, ASequenceTaskTakesTheSequencesRangeOrAClipsSpanWidenedToItsLinkedClip)
{
    using namespace kesp::ledra;
    const SnapshotFolderInUse snapshots(folder.Path("snapshots"));
    const AudioVideoSettings settings = SmallSettings(200);
    auto project = Project::Create(settings);
    const auto sequence = project->Sequence();
    sequence->SetName(L"Edit");
    // The points 12 and 150 lie close to the clips' frames, which together run from 12 to 148.
    // Only the end frame tells the two ranges apart.
    sequence->SetInPoint(12);
    sequence->SetOutPoint(150);
    zdtest::SequenceClips clips(project);
    auto picture = clips.AddVisual(24, 72);
    picture->SetName(L"Take");
    auto sound = clips.AddAudio(12, 96);
    // The link is set in both directions; the picture's span is widened with the sound found
    // through it.
    picture->SetLinkedObjectID(sound->ID());
    sound->SetLinkedObjectID(picture->ID());
    // This clip ends last, at 148, and so fixes the end of the content range. Its link leads
    // nowhere, which must not disturb the span.
    auto loose = clips.AddVisual(100, 148);
    loose->SetName(L"Loose");
    loose->SetLinkedObjectID(qvtl::QvID::Generate()); // names a clip the sequence does not hold

    ExportTask whole(project, sequence, nullptr, 0);
    EXPECT_EQ(whole.Name(), "Edit");
    EXPECT_EQ(whole.RenderRange().timelineId, sequence->ID());
    EXPECT_TRUE(whole.RenderRange().clipId.IsNull());
    EXPECT_EQ(whole.RenderRange().startFrame, 12); // the clips' frames
    EXPECT_EQ(whole.RenderRange().endFrame, 148);
    EXPECT_EQ(whole.InFrame(), 12);
    EXPECT_EQ(whole.OutFrame(), 150);
    EXPECT_FALSE(whole.SnapshotPath().isEmpty());

    // The first row joins the picture, 24 to 72, with its sound, 12 to 96. The result is 12 to 96,
    // or 84 frames: 3 seconds and 12 frames. The last row takes the sequence's in/out points
    // instead, 12 to 150, which makes 138 frames: 5 seconds and 18 frames.
    const struct {
        const char* what;
        std::shared_ptr<AbstractSequenceObject> clip;
        int area;
        QString name;
        int start, end;
        QString duration;
    } rows[] = {
        {"a linked clip spans both", picture, 0, "Take (00;00;00;12 - 00;00;04;00)", 12, 96, "00:00:03:12"},
        {"a link to nothing is its own span", loose, 0, "Loose (00;00;04;04 - 00;00;06;04)", 100, 148, "00:00:02:00"},
        {"the in/out area of a clip", picture, 1, "Take (00;00;00;12 - 00;00;06;06)", 12, 150, "00:00:05:18"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ExportTask task(project, sequence, row.clip, row.area);
        EXPECT_EQ(task.Name(), row.name);
        EXPECT_EQ(task.RenderRange().timelineId, sequence->ID());
        // The identifier stays that of the chosen clip, even where the range was widened by the
        // linked one.
        EXPECT_EQ(task.RenderRange().clipId, row.clip->ID());
        EXPECT_EQ(task.RenderRange().startFrame, row.start);
        EXPECT_EQ(task.RenderRange().endFrame, row.end);
        EXPECT_EQ(task.DurationTimeCode(), row.duration);
    }

    // The manager's task of a source narrowed to a range; without a default preset it keeps no
    // output path.
    kesp::ui::common::KespUserPref::SetValue("Options", "DefaultExportPreset", QString());
    ExportTaskManager manager(5000, nullptr);
    // Set before CreateTask(), whose source names only the sequence and not the project it belongs
    // to.
    manager.SetProject(project);
    const std::pair<int, int> range{30, 60};
    const auto made = std::dynamic_pointer_cast<ExportTask>(
        manager.CreateTask(ExportTaskManager::SequenceSource{sequence, nullptr}, 1, &range, "ignored.mp4"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Name(), "Edit");
    // The given range wins over the in/out points 12 and 150 that area 1 would use. Its 60 - 30 =
    // 30 frames last 1 second and 6 frames.
    EXPECT_EQ(made->RenderRange().startFrame, 30);
    EXPECT_EQ(made->RenderRange().endFrame, 60);
    EXPECT_EQ(made->DurationTimeCode(), "00:00:01:06");
    EXPECT_TRUE(made->ExportPath().isEmpty());
    // A source with a clip but no sequence is refused with null, not with an exception.
    EXPECT_EQ(manager.CreateTask(ExportTaskManager::SequenceSource{nullptr, picture}, 0, nullptr, {}), nullptr);
    // CreateTask() added the first task to the list itself; the refused call left nothing there.
    EXPECT_EQ(manager.Tasks().size(), 1u);
}

TEST_F(ExportTaskTest, ARestoredTasksSnapshotIsReadInTheBackgroundAndADamagedOneIsReported)
{
    using namespace kesp::ledra;
    const SnapshotFolderInUse snapshots(folder.Path("snapshots"));
    const AudioVideoSettings settings = SmallSettings(100);
    auto project = Project::Create(settings);
    auto shot = CompositionAsset::Create(L"Shot", settings);
    project->Assets().All().PushBack(shot);
    QByteArray projectSnapshot;
    {
        // A real snapshot is made by a task and read into memory. The file goes with the task at
        // the end of the block, but the bytes serve several rows.
        ExportTask written(project, shot, nullptr, 1);
        QFile file(written.SnapshotPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        projectSnapshot = file.readAll();
    }
    // Guards the rows below: with no project element in these bytes they would test something
    // else. The root tag `<ExportProject` does not match this text.
    ASSERT_TRUE(projectSnapshot.contains("<Project"));

    const QString damagedText = "The export project snapshot could not be loaded.";
    enum Duplicated { Copied, Refused };
    // One snapshot and the stored state it is restored under, with two results: whether the damage
    // is reported as a warning, and whether the task can be duplicated.
    struct Row {
        const char* name;
        int state;
        QByteArray snapshot; // empty: no file
        bool warned;
        Duplicated duplicated;
    };
    // Waiting (0) and finished (9) tasks have their snapshot read when they are restored, so
    // damage shows as a warning there. An empty document gives no warning yet still can't be
    // duplicated, and a missing file gives no warning and can.
    const std::vector<Row> rows{
        {"waiting with a project", 0, projectSnapshot, false, Copied},
        {"finished with a project", 9, projectSnapshot, false, Copied},
        {"waiting with a snapshot that is no XML", 0, "<ExportProject><Project", true, Refused},
        {"finished with a project of a newer version", 9, "<ExportProject><Project Version=\"999\"/></ExportProject>",
         true, Refused},
        // No project element: the start fails with its own message, nothing to say now.
        {"waiting with an empty snapshot document", 0, "<ExportProject/>", false, Refused},
        // Not read when restored: a copy reads its own.
        {"cancelled with a project", 7, projectSnapshot, false, Copied},
        {"waiting without its snapshot", 0, "", false, Copied},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = folder.Path(QStringLiteral("restored_%1.cvxs").arg(++n));
        // For the row without content no file is created, so the path in the element leads
        // nowhere.
        if (!row.snapshot.isEmpty()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(row.snapshot);
        }
        auto task = Read(Element(2,
                                 "<State>" + QByteArray::number(row.state) + "</State><ProjectFilePath>" + path.toUtf8()
                                     + "</ProjectFilePath>"));
        ASSERT_NE(task, nullptr);
        // The file belongs to the test, so the restored task must not delete it when the row ends.
        task->SetRemoveSnapshotOnDestroy(false);
        if (row.warned)
            QTRY_COMPARE(task->Warnings(), QStringList{damagedText});
        std::shared_ptr<ExportTask> copy;
        bool threw = false;
        try {
            copy = task->Duplicate();
        } catch (const std::runtime_error& e) {
            threw = true;
            EXPECT_STREQ(e.what(), "source ExportTask project is empty");
        }
        // Delivers whatever is still queued, so the next check can also catch a warning in a row
        // that expects none. It is a check for one text in the list, since the rows without damage
        // have no fixed list to wait for.
        QCoreApplication::processEvents();
        EXPECT_EQ(task->Warnings().contains(damagedText), row.warned);
        EXPECT_EQ(threw, row.duplicated == Refused);
        if (row.duplicated == Refused)
            continue;
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy->ID(), task->ID());
        EXPECT_EQ(copy->CurrentState(), AsyncTask::State_Inactive);
        if (row.snapshot.isEmpty()) {
            // With nothing to copy the new task has no snapshot at all, and doesn't take over the
            // path of the missing one.
            EXPECT_TRUE(copy->SnapshotPath().isEmpty());
            continue;
        }
        // The copy owns a file of its own with the same bytes. Sharing one would let the first
        // task destroyed take the snapshot from the other.
        EXPECT_NE(copy->SnapshotPath(), path);
        QFile copied(copy->SnapshotPath());
        ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
        EXPECT_EQ(copied.readAll(), row.snapshot);
        // The copy carries the project on: it can be duplicated in turn.
        std::shared_ptr<ExportTask> second;
        EXPECT_NO_THROW(second = copy->Duplicate());
        EXPECT_NE(second, nullptr);
    }
}

TEST_F(ExportTaskTest, DuplicatingARestoredTaskWhoseSnapshotIsDamagedIsAnErrorOfTheQueue)
{
    const QString path = folder.Path("damaged.cvxs");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<ExportProject><Project");
    }
    QFile queue(folder.Path("ExportQueue.cveq"));
    ASSERT_TRUE(queue.open(QIODevice::WriteOnly));
    queue.write("<ExportTasks Version=\"0\">"
                + Element(2, "<State>0</State><ProjectFilePath>" + path.toUtf8() + "</ProjectFilePath>")
                + "</ExportTasks>");
    // Closing writes out the buffered text, which the manager reads through a file object of its
    // own.
    queue.close();
    ExportTaskManager manager(5000, nullptr);
    // Set before the restore, so that this small queue is not written over a queue file by the
    // manager.
    manager.SetWritesQueueFile(false);
    ASSERT_TRUE(manager.RestoreQueue(queue.fileName())) << manager.LastErrorMessage().toStdString();
    ASSERT_EQ(manager.Tasks().size(), 1u);
    auto restored = std::dynamic_pointer_cast<ExportTask>(manager.Tasks()[0]);
    // Waits until the background reading has ended in its failure, so the duplicate below meets a
    // known state.
    QTRY_COMPARE(restored->Warnings(), QStringList{"The export project snapshot could not be loaded."});
    // Attached only now, so the single error counted is the one from duplicating.
    QSignalSpy errors(&manager, &ExportTaskManager::Error);
    // Where the task's own Duplicate() throws, the manager answers with null and its Error signal,
    // and adds nothing to the list.
    EXPECT_EQ(manager.DuplicateTask(restored), nullptr);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0][0].toString(), "One or more export tasks could not be duplicated.");
    EXPECT_EQ(manager.Tasks().size(), 1u);
    // The damaged snapshot stays where it was.
    EXPECT_TRUE(QFile::exists(path));
}

// A queue restored for a batch export leaves its snapshots to the render client: nothing is read
// in the background, so a damaged snapshot draws no warning here (the client reports it when the
// task runs), and a copy of a task still reads a project of its own.
TEST_F(ExportTaskTest, AQueueRestoredWithoutReadingProjectsReadsNoSnapshotYetItsTasksCanBeCopied)
{
    using namespace kesp::ledra;
    const SnapshotFolderInUse snapshots(folder.Path("snapshots"));
    const AudioVideoSettings settings = SmallSettings(100);
    auto project = Project::Create(settings);
    auto shot = CompositionAsset::Create(L"Shot", settings);
    project->Assets().All().PushBack(shot);
    QByteArray projectSnapshot;
    {
        ExportTask written(project, shot, nullptr, 1);
        QFile file(written.SnapshotPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        projectSnapshot = file.readAll();
    }
    const struct {
        const char* name;
        QByteArray snapshot;
        bool copied;
    } rows[] = {
        {"a damaged snapshot", "<ExportProject><Project", false},
        {"a project", projectSnapshot, true},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = folder.Path(QStringLiteral("unread_%1.cvxs").arg(++n));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(row.snapshot);
        }
        QFile queue(folder.Path(QStringLiteral("unread_%1.cveq").arg(n)));
        ASSERT_TRUE(queue.open(QIODevice::WriteOnly));
        queue.write("<ExportTasks Version=\"0\">"
                    + Element(2, "<State>0</State><ProjectFilePath>" + path.toUtf8() + "</ProjectFilePath>")
                    + "</ExportTasks>");
        queue.close();
        ExportTaskManager manager(5000, nullptr);
        manager.SetWritesQueueFile(false);
        // Has to come before RestoreQueue(), as the restore is what would begin the reading.
        manager.SetReadsTaskProjects(false);
        ASSERT_TRUE(manager.RestoreQueue(queue.fileName())) << manager.LastErrorMessage().toStdString();
        ASSERT_EQ(manager.Tasks().size(), 1u);
        auto restored = std::dynamic_pointer_cast<ExportTask>(manager.Tasks()[0]);
        // A fixed pause, because a warning that must not come can't be polled for. It gives a
        // background read time to show itself.
        QTest::qWait(200);
        EXPECT_EQ(restored->Warnings(), QStringList());
        const auto copy = std::dynamic_pointer_cast<ExportTask>(manager.DuplicateTask(restored));
        // Copying succeeds even for the damaged snapshot, as at this point no project has been
        // read that could be found wrong.
        EXPECT_EQ(copy != nullptr, true) << "the copy reads its own snapshot";
        if (!copy)
            continue;
        // The copy has read its project: it can be copied in turn, or says why not.
        std::shared_ptr<ExportTask> second;
        bool threw = false;
        try {
            // Copying the copy reveals whether its project could be read: the damaged one throws,
            // the good one gives a second task.
            second = copy->Duplicate();
        } catch (const std::runtime_error&) {
            threw = true;
        }
        EXPECT_EQ(threw, !row.copied);
        EXPECT_EQ(second != nullptr, row.copied);
    }
}

TEST_F(ExportTaskTest, AClientThatReportsTheEndIsBelievedOnlyWhenTheOutputHoldsSomething)
{
    // Each row puts something at the task's output path before the client reports its end. A file
    // counts only if it has content, a folder only if it holds a file, and the `.part` working
    // file doesn't count as the output.
    const struct {
        const char* what;
        std::function<void(const QString& output)> make;
        bool finished;
    } rows[] = {
        {"no file", [](const QString&) {}, false},
        {"an empty file",
         [](const QString& output) {
             QFile file(output);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         false},
        {"only the working file",
         [](const QString& output) {
             QFile file(output + ".part");
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("ftyp");
         },
         false},
        {"a written file",
         [](const QString& output) {
             QFile file(output);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("ftyp");
         },
         true},
        {"an empty image folder", [](const QString& output) { ASSERT_TRUE(QDir().mkpath(output)); }, false},
        {"an image folder with a frame",
         [](const QString& output) {
             ASSERT_TRUE(QDir().mkpath(output));
             QFile file(output + "/0000.png");
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("png");
         },
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::shared_ptr<ExportTask> task;
        // A new task for each row brings a new output name, so no row finds the files of the one
        // before.
        ASSERT_NO_FATAL_FAILURE(TaskIn(AsyncTask::State_Started, &task));
        ASSERT_NO_FATAL_FAILURE(row.make(task->ExportPath()));
        client->Report(4);
        if (row.finished) {
            QTRY_COMPARE(task->CurrentState(), AsyncTask::State_Finished);
            EXPECT_TRUE(task->Warnings().isEmpty());
            continue;
        }
        QTRY_COMPARE(task->CurrentState(), AsyncTask::State_Error);
        // Every way of ending without output gives this same message, with the path in the
        // platform's own notation.
        EXPECT_EQ(task->Warnings(),
                  QStringList{QString("The render process finished without writing the export "
                                      "file '%1'.")
                                  .arg(QDir::toNativeSeparators(task->ExportPath()))});
        // Nothing of the run stays under the working name either.
        EXPECT_FALSE(QFile::exists(task->ExportPath() + ".part"));
    }
}

TEST_F(ExportTaskTest, AFailedTaskReadBackIsReadyWithItsMessagesUntilItRunsAgain)
{
    std::shared_ptr<ExportTask> task;
    ASSERT_NO_FATAL_FAILURE(TaskIn(AsyncTask::State_Started, &task));
    // A warning raised during the run, ahead of the error, so the order of the two messages can be
    // checked as well.
    emit task->Warning("slow codec");
    auto error = std::make_shared<ErrorMsg>();
    error->text = "The export directory '/out' is not writable.\nPlease check that you have permission to write to it.";
    emit client->MessageWasReceived(error);
    QTRY_COMPARE(task->CurrentState(), AsyncTask::State_Error);
    // The second message has a line break in it, which must survive being written to XML and read
    // back.
    const QStringList messages{"slow codec", error->text};
    ASSERT_EQ(task->Warnings(), messages);

    const QByteArray element = Write(*task);
    EXPECT_EQ(Child(element, "State"), "10");
    auto restored = Read(element);
    ASSERT_TRUE(restored);
    // Ready to run again, as a failed task is restored, and still telling why it failed.
    EXPECT_EQ(restored->CurrentState(), AsyncTask::State_Inactive);
    EXPECT_EQ(restored->Warnings(), messages);
    // Written a second time from a task that is Inactive by now: the messages must last through
    // that too, not only while the state is the failed one.
    auto again = Read(Write(*restored));
    ASSERT_TRUE(again);
    again->SetRemoveSnapshotOnDestroy(false); // it names the same snapshot
    EXPECT_EQ(again->Warnings(), messages);
    // An element written without messages has none.
    EXPECT_TRUE(Read(Element(2, "<Name>a</Name><State>10</State>"))->Warnings().isEmpty());

    // Its new run shows only its own messages.
    restored->SetSnapshotPath(task->SnapshotPath());
    restored->SetPreset(preset);
    restored->SetClientProcessManager(client);
    // A start value that no run produces. The list can become empty only if the handler below ran
    // and found no warnings.
    QStringList atStart{"<none>"};
    // Looks at the warnings inside the signal, because the old messages must be gone by the time
    // the task announces Starting, not some time later.
    QObject::connect(restored.get(), &AsyncTask::StateHasChanged, [&](AsyncTask::State state) {
        if (state == AsyncTask::State_Starting)
            atStart = restored->Warnings();
    });
    restored->Start();
    QTRY_COMPARE(restored->CurrentState(), AsyncTask::State_Starting);
    EXPECT_TRUE(atStart.isEmpty()) << atStart.join('|').toStdString();
    QTRY_COMPARE(client->sent.back(), StartMsg::TypeId);
    client->Report(2);
    QTRY_COMPARE(restored->CurrentState(), AsyncTask::State_Started);
    emit restored->Warning("offline media");
    // The whole list is compared, so neither of the two messages from the failed run may have come
    // back.
    EXPECT_EQ(restored->Warnings(), QStringList{"offline media"});
}
