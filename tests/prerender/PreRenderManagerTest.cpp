/*
 * Exercises the pre-render manager and its tasks, first against the real render client and then
 * against a link that records messages and lets the test inject replies. The fixture sets the
 * folder preference, the media backend, the media handler and the project before a test makes its
 * tasks. Requests go from the manager through a task to the link, replies return as the link's
 * signals, and the announcements that follow are gathered in `fields` by a listener on the
 * document. Some effects arrive only through the event loop, so those checks wait, while others
 * must hold as soon as the call returns.
 */
#include "prerender/PreRenderManager.h"

#include "../renderclient/ClientShot.h"
#include "common/AsyncTaskQueue.h"
#include "common/CommonModel.h"
#include "common/FieldChangeMsg.h"
#include "common/KespSignals.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/PreRenders.h"
#include "engines/ledra/media/MediaManager.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "exporter/ClientProcessManager.h"
#include "exporter/protocol/CancelMsg.h"
#include "exporter/protocol/ErrorMsg.h"
#include "exporter/protocol/ProgressMsg.h"
#include "exporter/protocol/ResumeMsg.h"
#include "exporter/protocol/StartMsg.h"
#include "exporter/protocol/StateChangedMsg.h"
#include "exporter/protocol/SuspendMsg.h"
#include "exporter/protocol/WarningMsg.h"
#include "prerender/PreRenderTask.h"
#include "projectio/MediaHandler.h"
#include "tests/prerender/FieldChangeListener.h"
#include "tests/support/QtTestEnvironment.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using kesp::ledra::AssetProxy;
using kesp::ui::common::AsyncTask;
using kesp::ui::common::FieldChangeMsg;
using kesp::ui::common::KespDocument;
using kesp::ui::common::KespUserPref;
using kesp::ui::exporter::ClientProcessManager;
using kesp::ui::prerender::PreRenderManager;
using kesp::ui::prerender::PreRenderTask;
using namespace kesp::ui::exporter;

// Polls the condition while Qt events are processed, so queued signals and deferred deletions can
// happen meanwhile; a plain sleep would hold them back. Gives false when the time runs out. The
// limit is multiplied by the environment's scale: with a scale of 2, a limit of 5000 becomes 10000
// ms.
bool WaitFor(const std::function<bool()>& condition, int milliseconds = 60000)
{
    return QTest::qWaitFor(condition, milliseconds * zdtest::kWaitScale);
}

using Listener = zdtest::FieldChangeListener;

/// A render-client link that never starts a program: it records what is sent and is "ready"
/// when the test says so.
class RecordingClient : public ClientProcessManager {
public:
    RecordingClient()
        : ClientProcessManager(5000, QUuid::createUuid(),
                               std::make_shared<zdtest::clientshot::BuiltClientDelegate>(QUuid::createUuid()))
    {
    }
    bool Send(const Msg& msg) override
    {
        // Only the type is kept, in sending order, so a test can compare the whole conversation or
        // just its last entry.
        sent.push_back(msg.Type());
        // The start message is copied whole because its fields are checked after this call has
        // returned. The type check is what makes the static_cast valid.
        if (msg.Type() == StartMsg::TypeId)
            start = static_cast<const StartMsg&>(msg);
        // Reports success for every message, so a task never sees a failed send here.
        return true;
    }
    void Start(QMessageBox*) override
    {
        // Counted even when the client is not ready. `Started` is emitted inside the call, so a
        // directly connected task can send its start message before this returns; with `ready`
        // false nothing is emitted and the task goes on waiting.
        ++starts;
        if (ready)
            emit Started();
    }
    // Only counted: no `Stopped` follows, so a test that wants the client to stop emits that
    // signal itself.
    void StopAsync() override { ++restarts; }
    void Shutdown(QEventLoop*) override { ++shutdowns; }
    void Receive(const MsgPtr& msg) { emit MessageWasReceived(msg); }
    void State(int state)
    {
        // Takes the same way in as the other replies, through `MessageWasReceived`, so the task's
        // own handling of state numbers is what gets tested.
        auto msg = std::make_shared<StateChangedMsg>();
        msg->state = state;
        Receive(msg);
    }

    // Read at the moment of `Start`, so a test has to change it before it requests a task.
    bool ready = true;
    int starts = 0;
    int restarts = 0;
    int shutdowns = 0;
    std::vector<quint16> sent;
    StartMsg start;
};

/// Hands the manager `client` in place of a server of its own, with a queue of its own.
struct ClientDelegate : PreRenderManager::Delegate {
    explicit ClientDelegate(std::shared_ptr<ClientProcessManager> link)
        : client(std::move(link))
    {
    }
    // Shared with the test, which goes on reading the recorded messages and counters while the
    // manager and its tasks use the same link.
    std::shared_ptr<ClientProcessManager> client;
    // One queue per delegate, so tasks of one test cannot occupy the queue of another.
    std::shared_ptr<kesp::ui::common::AsyncTaskQueue> queue = std::make_shared<kesp::ui::common::AsyncTaskQueue>();
    std::shared_ptr<ClientProcessManager> ProcessManager() override { return client; }
    std::shared_ptr<kesp::ui::common::AsyncTaskQueue> TaskQueue() override { return queue; }
    PreRenderManager::TaskPtr MakeTask(const QUuid& id, const std::shared_ptr<kesp::ledra::CompositionAsset>& asset,
                                       const std::shared_ptr<kesp::ui::common::MediaHandler>& handler,
                                       const std::shared_ptr<kesp::ledra::Project>& project,
                                       const QString& taskFolder) override
    {
        // The task is the real class; only the link it talks through is replaced, so its state
        // changes and folder handling are still the ones under test.
        return std::make_shared<PreRenderTask>(id, client, asset, handler, project, taskFolder);
    }
};

// Holds the project, document and listener the tests share. The manager is left null here, because
// some tests need a special delegate and others drive a task directly without any manager.
class PreRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(root()));
        // Has to be set before the first request: with an empty path `CreateTasks` makes nothing.
        KespUserPref::SetValue("Options", "PreRenderDirectoryPath", root());
        backend = tso::media::QvMediaBackend::InstallAsDefault();
        document->SetMediaHandler(kesp::ui::common::MediaHandler::Create());
        document->SetProject(shot.project);
        listener = std::make_shared<Listener>(document, [this](const FieldChangeMsg& change) {
            // Lets through 2625 to 2628 only. Other fields, 2624 or 2629 for instance, leave
            // before the checks below, which describe just these announcements.
            if (change.field < 2625 || change.field > 2628)
                return;
            EXPECT_EQ(change.origin, nullptr);
            EXPECT_FALSE(change.broadcast);
            EXPECT_EQ(change.type, 1404);
            EXPECT_EQ(change.marker, 1);
            // The pointer form of any_cast gives null instead of throwing. The type must match
            // exactly: a shared_ptr to a derived asset class would not be found, even though it
            // converts to this one.
            const auto* held = boost::any_cast<std::shared_ptr<kesp::ledra::AbstractAsset>>(&change.object);
            // A failed assertion leaves only this lambda, not the test. The field is then not
            // recorded, so a later comparison of the sequence fails too.
            ASSERT_NE(held, nullptr);
            EXPECT_EQ(*held, shot.shot);
            fields.push_back(change.field);
        });
    }
    void TearDown() override
    {
        // Work is stopped from the top down: first the tasks, then the media jobs, and last the
        // backend. The check is needed because tests that drive a task directly never make a
        // manager.
        if (manager)
            manager->CancelAll();
        document->MediaHandler()->CancelAll();
        // The default backend is shared by the whole process, so it is cleared here and not left
        // for the next test.
        kesp::ledra::AbstractMediaBackend::SetDefault(nullptr);
    }
    QString root() const { return folder.Path("prerenders"); }
    // An empty list means that no task folder is left under the root.
    QStringList TaskFolders() const { return QDir(root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }
    bool WaitForState(int state)
    {
        // The record is looked up again on every poll, since it may not exist yet or may be
        // dropped while waiting; a missing record counts as "not reached".
        return WaitFor([&] {
            return kesp::ledra::PreRenderOf(*shot.shot) && kesp::ledra::PreRenderOf(*shot.shot)->State() == state;
        });
    }

    // Declared first and therefore destroyed last, after the manager and the document that work
    // with files in it.
    zdtest::TempFolder folder;
    zdtest::clientshot::ShotProject shot{10};
    std::shared_ptr<tso::media::QvMediaBackend> backend;
    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<PreRenderManager> manager;
    std::shared_ptr<Listener> listener;
    // Field numbers in order of arrival. A test clears the list before a step to see only what
    // that step announces.
    std::vector<int> fields;
};

// The whole road: the real client renders the shot into the task's folder, the media are
// attached to the record and every step is announced.
TEST_F(PreRenderTest, AShotIsRenderedByTheClientAndItsMediaAttached)
{
    // Without a delegate the manager provides its own client link and queue.
    manager = std::make_shared<PreRenderManager>(document, nullptr);
    const auto tasks = manager->CreateTasks({shot.shot});
    ASSERT_EQ(tasks.size(), 1u);
    ASSERT_NE(kesp::ledra::PreRenderOf(*shot.shot), nullptr) << "the record is made with the request";
    ASSERT_FALSE(fields.empty());
    EXPECT_EQ(fields.front(), 2625);
    const QString taskFolder = tasks.front()->Folder();
    EXPECT_EQ(QFileInfo(taskFolder).fileName(), tasks.front()->ID().toString(QUuid::WithoutBraces));

    ASSERT_TRUE(WaitForState(AssetProxy::ProxyState_Ready))
        << (kesp::ledra::PreRenderOf(*shot.shot) ? kesp::ledra::PreRenderOf(*shot.shot)->State() : -1) << " "
        << tasks.front()->Warnings().join("; ").toStdString();
    const auto record = kesp::ledra::PreRenderOf(*shot.shot);
    EXPECT_EQ(record->Progress(), 100);
    ASSERT_NE(record->VideoAsset(), nullptr);
    ASSERT_NE(record->AudioAsset(), nullptr);
    EXPECT_EQ(record->SecondVideoAsset(), nullptr);
    EXPECT_TRUE(record->VideoAsset()->HasVideo());
    EXPECT_TRUE(record->AudioAsset()->HasAudio());
    EXPECT_EQ(record->VideoAsset()->Width(), zdtest::clientshot::kWidth);
    EXPECT_EQ(QString::fromStdWString(record->VideoAssetPath()), taskFolder + "/video.pvx");
    EXPECT_EQ(QString::fromStdWString(record->AudioAssetPath()), taskFolder + "/audio.mp4");
    // By the time the record is ready, the finished task has already left the manager's list.
    EXPECT_TRUE(manager->Tasks().empty());
    // The run ends with these four in this order. The search for 2626 below stops before them, so
    // it can only find an announcement made earlier.
    const std::vector<int> tail(fields.end() - 4, fields.end());
    EXPECT_EQ(tail, (std::vector<int>{2625, 2626, 2627, 2628}));
    EXPECT_NE(std::find(fields.begin(), fields.end() - 4, 2626), fields.end() - 4) << "progress on the way";

    // The pre-rendered video is the shot, frame by frame.
    const QByteArray decoded = zdtest::clientshot::RunTool(
        "ffmpeg", {"-v", "error", "-i", taskFolder + "/video.pvx", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    // Raw rgb24 output has no headers, so the frames simply follow each other: frame 4 starts at 4
    // times the size of one frame. One expected picture serves for every frame compared.
    const QByteArray expected =
        zdtest::clientshot::ExpectedFrame(zdtest::clientshot::kWidth, zdtest::clientshot::kHeight);
    // Must hold before the frames are cut out, as `mid` returns short or empty data past the end
    // instead of failing.
    ASSERT_EQ(decoded.size(), expected.size() * shot.frames);
    for (const int frame : {0, 4, 9})
        EXPECT_GE(zdtest::clientshot::LumaPsnr(decoded.mid(frame * expected.size(), expected.size()), expected), 45.0)
            << frame;

    // Saving marks it; dropping the unsaved ones then keeps it.
    EXPECT_TRUE(manager->MarkPreRendersSaved());
    EXPECT_TRUE(record->SaveWithProject());
    EXPECT_TRUE(manager->RemoveUnsavedPreRenders());
    EXPECT_EQ(kesp::ledra::PreRenderOf(*shot.shot), record);

    // A second pre-render replaces the first: the old files go, the old folder stays.
    const auto again = manager->CreateTasks({shot.shot});
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(kesp::ledra::PreRenderOf(*shot.shot), record) << "the record is reused";
    // Waits for the new task's own video, since the reused record may still hold the first one and
    // a mere null check would then pass too early. The null check is still needed: two null
    // pointers would compare equal.
    ASSERT_TRUE(WaitFor([&] { return record->VideoAsset() && record->VideoAsset() == again.front()->VideoMedia(); }));
    EXPECT_FALSE(QFile::exists(taskFolder + "/video.pvx"));
    EXPECT_FALSE(QFile::exists(taskFolder + "/audio.mp4"));
    EXPECT_TRUE(QDir(taskFolder).exists());

    // Removing it drops the record and its folder.
    const QString second = again.front()->Folder();
    // With no task pending, the record and the folder are gone when this returns; the next test
    // shows the case where a pending task delays it.
    EXPECT_TRUE(manager->RemovePreRender(shot.shot));
    EXPECT_EQ(kesp::ledra::PreRenderOf(*shot.shot), nullptr);
    EXPECT_FALSE(QDir(second).exists());
}

// A second request cancels the first and reuses its record; cancelling the only task drops the
// record, announces all four fields and deletes the task's folder with its snapshot.
TEST_F(PreRenderTest, RequestsAndCancellations)
{
    auto client = std::make_shared<RecordingClient>();
    client->ready = false; // the client never gets ready: tasks wait in Starting
    auto delegate = std::make_shared<ClientDelegate>(client);
    manager = std::make_shared<PreRenderManager>(document, delegate);
    EXPECT_EQ(manager->TaskQueue()->MaximumActiveTasks(), 1);

    const auto first = manager->CreateTasks({shot.shot});
    ASSERT_EQ(first.size(), 1u);
    const auto record = kesp::ledra::PreRenderOf(*shot.shot);
    ASSERT_NE(record, nullptr);
    // The first task was started inside `CreateTasks`, without the event loop having run.
    EXPECT_EQ(client->starts, 1);
    const QString firstFolder = first.front()->Folder();
    EXPECT_TRUE(QFileInfo::exists(first.front()->SnapshotPath()));

    const auto second = manager->CreateTasks({shot.shot});
    ASSERT_EQ(second.size(), 1u);
    // The cancel is complete on return, as this task was still waiting for the client and had no
    // export to end. Its folder may go later, hence the wait.
    EXPECT_EQ(first.front()->CurrentState(), AsyncTask::State_Cancelled);
    ASSERT_TRUE(WaitFor([&] { return !QDir(firstFolder).exists(); }, 5000)) << "the cancelled task's folder";
    EXPECT_EQ(kesp::ledra::PreRenderOf(*shot.shot), record) << "kept for the second task";
    ASSERT_TRUE(WaitFor([&] { return record->State() == AssetProxy::ProxyState_Starting; }, 5000));

    // `RemovePreRender` with a task only cancels it; the record goes when the cancel arrives.
    fields.clear();
    EXPECT_TRUE(manager->RemovePreRender(shot.shot));
    ASSERT_TRUE(WaitFor([&] { return kesp::ledra::PreRenderOf(*shot.shot) == nullptr; }, 5000));
    // Compared as a whole, so a repeated, missing or reordered announcement fails as well.
    EXPECT_EQ(fields, (std::vector<int>{2625, 2626, 2627, 2628}));
    EXPECT_TRUE(TaskFolders().isEmpty());

    // An empty pointer answers false, the rest is still done.
    EXPECT_FALSE(manager->RemovePreRenders({nullptr, shot.shot}));
    // The shot has no record any more, and having nothing to remove still counts as success.
    EXPECT_TRUE(manager->RemovePreRenders({shot.shot}));

    // `CancelAll` with nothing queued leaves the client alone.
    const int shutdowns = client->shutdowns;
    manager->CancelAll();
    EXPECT_EQ(client->shutdowns, shutdowns);

    // No folder preference: no task and no record.
    KespUserPref::SetValue("Options", "PreRenderDirectoryPath", QString());
    // The manager was built while the path was still set, so this also shows that the preference
    // is not fixed at construction.
    EXPECT_TRUE(manager->CreateTasks({shot.shot}).empty());
    EXPECT_EQ(kesp::ledra::PreRenderOf(*shot.shot), nullptr);
}

// A client that never answers a cancel: after the time-out the client is shut down, the task
// is cancelled and the wait box closes.
TEST_F(PreRenderTest, CancellingAHungClientEndsAfterTheTimeOut)
{
    auto client = std::make_shared<RecordingClient>();
    auto delegate = std::make_shared<ClientDelegate>(client);
    manager = std::make_shared<PreRenderManager>(document, delegate);
    // Keeps the test short, because `CancelAll` below has to sit out this time.
    manager->SetCancelTimeoutMs(300);
    const auto tasks = manager->CreateTasks({shot.shot});
    ASSERT_EQ(tasks.size(), 1u);
    client->State(2); // exporting: a cancel now waits for the client's "finished"
    ASSERT_EQ(tasks.front()->CurrentState(), AsyncTask::State_Started);
    // Returns only once the wait is over, so the results are read directly afterwards without
    // `WaitFor`.
    manager->CancelAll();
    EXPECT_EQ(tasks.front()->CurrentState(), AsyncTask::State_Cancelled);
    EXPECT_NE(std::find(client->sent.begin(), client->sent.end(), CancelMsg::TypeId), client->sent.end());
    // A lower bound: further shutdowns during the same cancel are allowed.
    EXPECT_GE(client->shutdowns, 1);
    EXPECT_EQ(kesp::ledra::PreRenderOf(*shot.shot), nullptr);
    EXPECT_TRUE(TaskFolders().isEmpty());
}

// The start message, the reactions to the client's messages and the failure texts.
TEST_F(PreRenderTest, TheTaskTalksToTheClient)
{
    auto client = std::make_shared<RecordingClient>();
    const QString taskFolder = root() + "/" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Built without a manager, so the test picks the folder itself. Only the root exists at this
    // point; the task makes its own folder and writes the snapshot there during construction.
    auto task = std::make_shared<PreRenderTask>(QUuid::createUuid(), client, shot.shot, document->MediaHandler(),
                                                shot.project, taskFolder);
    // The snapshot is the project as it was: an edit made now does not reach it.
    shot.shot->SetName(L"Renamed");
    const QString snapshot = task->SnapshotPath();
    ASSERT_EQ(snapshot, taskFolder + "/project.cvxs");
    QFile written(snapshot);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray xml = written.readAll();
    EXPECT_TRUE(xml.contains("<ExportProject"));
    EXPECT_FALSE(xml.contains("Renamed"));
    // The task's name does not follow the rename either.
    EXPECT_EQ(task->Name(), QString("Shot"));

    task->Start(); // the client is ready: the start message goes out inside the start
    ASSERT_EQ(client->sent, (std::vector<quint16>{StartMsg::TypeId}));
    const StartMsg& start = client->start;
    EXPECT_EQ(start.taskId, task->ID());
    EXPECT_EQ(start.projectPath, snapshot);
    // The asset and Qt use different id types, so they are compared by way of the text form.
    EXPECT_EQ(start.timelineId, QUuid(QString::fromStdString(shot.shot->ID().ToStdString())));
    EXPECT_TRUE(start.clipId.isNull());
    EXPECT_EQ(start.startFrame, 0);
    EXPECT_EQ(start.resumeOffset, 0);
    EXPECT_EQ(start.endFrame, -1);
    EXPECT_EQ(start.outputPath, taskFolder);
    EXPECT_EQ(start.diskSpaceLimitMB, 0u);
    EXPECT_EQ(start.presetPath, QString("PreRenderPreset"));
    EXPECT_EQ(start.previewWidth, -1);
    EXPECT_EQ(start.previewHeight, -1);
    EXPECT_FALSE(start.useProxies);

    QSignalSpy progress(task.get(), &AsyncTask::ProgressValueChanged);
    client->State(2);
    EXPECT_EQ(task->CurrentState(), AsyncTask::State_Started);
    // The first 10 changes the value and is announced, the second equals the current value and is
    // not, and 40 is announced again: three messages, two signals.
    for (const int percent : {10, 10, 40}) {
        auto msg = std::make_shared<ProgressMsg>();
        msg->percent = quint8(percent);
        client->Receive(msg);
    }
    EXPECT_EQ(progress.count(), 2) << "a repeated percent emits nothing";
    EXPECT_EQ(task->ProgressValue(), 40);
    auto warning = std::make_shared<WarningMsg>();
    warning->text = "low on space";
    client->Receive(warning);
    EXPECT_EQ(task->Warnings(), QStringList({"low on space"}));
    EXPECT_EQ(task->CurrentState(), AsyncTask::State_Started) << "a warning only";

    // Suspending is passed on while exporting; resuming while suspended.
    task->Suspend();
    EXPECT_EQ(client->sent.back(), SuspendMsg::TypeId);
    client->State(3);
    EXPECT_EQ(task->CurrentState(), AsyncTask::State_Suspended);
    task->Resume();
    EXPECT_EQ(client->sent.back(), ResumeMsg::TypeId);
    client->State(2);
    EXPECT_EQ(task->CurrentState(), AsyncTask::State_Started);

    // The client's error: its text, then Error, which tells the client to stop.
    auto error = std::make_shared<ErrorMsg>();
    error->text = "disk full";
    client->Receive(error);
    EXPECT_EQ(task->CurrentState(), AsyncTask::State_Error);
    // The error text joins the same list as the earlier warning, so it is looked for at the end.
    EXPECT_EQ(task->Warnings().back(), QString("disk full"));
    EXPECT_EQ(client->sent.back(), CancelMsg::TypeId);
    // Releases the last reference, so the destructor runs here and the file can be checked on the
    // next line.
    task.reset();
    EXPECT_FALSE(QFile::exists(snapshot)) << "the snapshot goes with the task";
}

// The failures found at the start, each with its texts.
TEST_F(PreRenderTest, StartFailures)
{
    struct Case {
        const char* name;
        bool folderMade;
        bool clientInError;
        QStringList texts;
    };
    // A file where the folder should be: it cannot be made.
    QFile blocker(folder.Path("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto client = std::make_shared<RecordingClient>();
    auto task = std::make_shared<PreRenderTask>(QUuid::createUuid(), client, shot.shot, document->MediaHandler(),
                                                shot.project, folder.Path("blocked/task"));
    QSignalSpy errors(task.get(), &AsyncTask::Error);
    QStringList texts;
    QObject::connect(task.get(), &AsyncTask::Warning, [&](const QString& text) { texts << text; });
    // Construction has already failed to make the folder, yet the text is sent only by `Start`.
    // Listeners connected after construction therefore still hear it.
    EXPECT_TRUE(task->SnapshotPath().isEmpty());
    task->Start();
    EXPECT_EQ(texts, QStringList({"Could not create the pre-render directory."}));
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(client->sent, (std::vector<quint16>{CancelMsg::TypeId})) << "no start; the failure stops the client";

    // The shot gone before the start.
    texts.clear();
    auto lonely = kesp::ledra::CompositionAsset::Create(L"Gone", shot.shot->Settings());
    auto orphan =
        std::make_shared<PreRenderTask>(QUuid::createUuid(), client, lonely, document->MediaHandler(), shot.project,
                                        root() + "/" + QUuid::createUuid().toString(QUuid::WithoutBraces));
    QObject::connect(orphan.get(), &AsyncTask::Warning, [&](const QString& text) { texts << text; });
    // Drops the last strong reference. The task keeps none of its own, so at `Start` it finds the
    // shot gone even though it was there at construction.
    lonely.reset();
    orphan->Start();
    EXPECT_EQ(texts, QStringList({"The composite shot or its project no longer exists."}));
    EXPECT_EQ(orphan->CurrentState(), AsyncTask::State_Error);

    // A client that stops once it was ready for the task.
    texts.clear();
    auto stopped =
        std::make_shared<PreRenderTask>(QUuid::createUuid(), client, shot.shot, document->MediaHandler(), shot.project,
                                        root() + "/" + QUuid::createUuid().toString(QUuid::WithoutBraces));
    QObject::connect(stopped.get(), &AsyncTask::Warning, [&](const QString& text) { texts << text; });
    stopped->Start();
    // The two failed tasks are still alive, and their warnings go to the same list. The single
    // text expected below therefore also shows that they stay silent when the client stops.
    emit client->Stopped();
    EXPECT_EQ(texts, QStringList({"The ClientProcessManager was stopped unexpectedly."}));
    EXPECT_EQ(stopped->CurrentState(), AsyncTask::State_Error);
}

} // namespace
