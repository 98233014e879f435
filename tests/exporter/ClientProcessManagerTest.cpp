/*
 * Drives the manager of the render client through start, failure, time-out, shutdown and restart,
 * using real sockets but a client that lives in the test program. The manager gets its server and
 * process from a delegate, and the tests keep hold of the same objects to make them fail.
 * Launching the fake process queues a connection by the fake client, which then answers the
 * initialise message with ready, an error or silence. Server, process and manager must share one
 * name, or the client would connect elsewhere. The connection needs a running event loop, so tests
 * either wait for a state or check what holds before any loop has run.
 */
#include "exporter/ClientProcessManager.h"
#include "exporter/ClientProcess.h"
#include "exporter/ExportTask.h"
#include "exporter/Server.h"
#include "exporter/presets/MP4ExportPreset.h"
#include "exporter/protocol/ErrorMsg.h"
#include "exporter/protocol/InitializeMsg.h"
#include "exporter/protocol/StateChangedMsg.h"

#include "support/QtTestEnvironment.h"
#include "support/TempFolder.h"
#include "support/ThisProgram.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

using namespace kesp::ui::exporter;
using Manager = ClientProcessManager;

namespace {

// A client inside the test: it connects as soon as its process "starts" and answers the
// initialise message as told.
class FakeClient : public QObject {
public:
    // Ready replies with state 1 and Fails with an error message. Silent leaves the manager
    // waiting in its initialising state, which the time-out tests need.
    enum Answer { Ready, Fails, Silent };
    Answer answer = Ready;
    std::unique_ptr<Socket> socket;
    // One entry per initialise message received, so its size also shows whether the client was
    // asked again.
    QList<qint32> editions;

    void Connect(const QUuid& name)
    {
        // Each connection gets a new socket, replacing that of an earlier run. The handler is
        // attached before connecting so that no message can arrive unheard, and it reads `answer`
        // only when the message comes, which lets a test change the answer between two starts.
        socket = std::make_unique<Socket>();
        connect(socket.get(), &Socket::MessageReceived, this, [this](const MsgPtr& msg) {
            if (msg->Type() != InitializeMsg::TypeId)
                return;
            editions << static_cast<const InitializeMsg&>(*msg).edition;
            if (answer == Ready) {
                StateChangedMsg ready;
                ready.state = 1;
                socket->Send(ready, 1000);
            } else if (answer == Fails) {
                ErrorMsg error;
                error.text = QStringLiteral("No engines here");
                socket->Send(error, 1000);
            }
        });
        socket->ConnectToServer(name, 5000);
    }
};

// A process that is this test program: its connection comes from the test's own process id.
class FakeProcess : public ClientProcess {
public:
    // The client is kept by reference and must outlive the process.
    FakeProcess(const QUuid& name, FakeClient& client)
        : ClientProcess(QStringLiteral("fake"), {})
        , m_name(name)
        , m_client(client)
    {
    }
    bool launches = true;
    // Counts attempts, including those that fail because `launches` is false.
    int starts = 0;
    bool running = false;

    bool Start() override
    {
        ++starts;
        if (!launches)
            return false;
        running = true;
        // The zero timer puts the connection off until the event loop runs, after Start has
        // returned, as with a real process. The process may have been stopped by then, hence the
        // second look at `running`.
        QTimer::singleShot(0, this, [this] {
            if (running)
                m_client.Connect(m_name);
        });
        return true;
    }
    bool IsRunning() const override { return running; }
    qint64 ProcessId() const override { return running ? QCoreApplication::applicationPid() : 0; }
    // Stopping a process that is not running emits nothing, so Finished comes once per run.
    void Stop() override
    {
        if (!running)
            return;
        Crash(); // ends as a terminated process ends
    }
    void Crash()
    {
        // The flag is cleared and the connection dropped before Finished goes out, so a slot that
        // asks IsRunning gets false and one that starts the process again is not undone
        // afterwards.
        running = false;
        m_client.socket.reset();
        emit Finished(15);
    }
    // Raises the process's Error signal directly; the "marked line" case expects the manager to
    // adopt the text as its own error.
    void WriteMarkedLine(const QString& text) { emit Error(text); }

private:
    QUuid m_name;
    FakeClient& m_client;
};

class FakeServer : public Server {
public:
    using Server::Server;
    bool listens = true;
    // With `listens` false the real server is never started, so the failure does not depend on the
    // system.
    bool Start() override { return listens && Server::Start(); }
};

// Returns the same two objects on every request, so a restart reuses the process and `starts` adds
// up over all runs of a test.
class TestDelegate : public Manager::Delegate {
public:
    TestDelegate(const QUuid& name, FakeClient& client)
        : server(std::make_shared<FakeServer>(name))
        , process(std::make_shared<FakeProcess>(name, client))
    {
    }
    // The return type is written in full because inside this class `Server` names the method.
    std::shared_ptr<kesp::ui::exporter::Server> Server() override { return server; }
    std::shared_ptr<ClientProcess> Process() override { return process; }
    std::shared_ptr<FakeServer> server;
    std::shared_ptr<FakeProcess> process;
};

// The base is set up before the manager is made and torn down after the fixture lets go of it.
// `client` is declared before `delegate` and is therefore destroyed after it, as the process
// refers to it.
class ManagerTest : public zdtest::OwnRuntimeFolderTest {
protected:
    void SetUp() override
    {
        OwnRuntimeFolderTest::SetUp();
        delegate = std::make_shared<TestDelegate>(name, client);
        manager = Manager::Create(5000, name, delegate);
    }
    void TearDown() override
    {
        manager.reset();
        OwnRuntimeFolderTest::TearDown();
    }

    QUuid name = QUuid::createUuid();
    FakeClient client;
    std::shared_ptr<TestDelegate> delegate;
    std::shared_ptr<Manager> manager;
};

} // namespace

TEST_F(ManagerTest, StartsOnceInitialisesAndShutsDownAndStartsAgain)
{
    QSignalSpy started(manager.get(), &Manager::Started);
    QSignalSpy stopped(manager.get(), &Manager::Stopped);
    QSignalSpy received(manager.get(), &Manager::MessageWasReceived);
    EXPECT_EQ(manager->CurrentState(), Manager::State_Inactive);
    // The second call arrives while the first start is under way and must add neither a process
    // nor a second Started. The 50 ms wait further down gives a surplus signal time to show up.
    manager->Start(nullptr);
    manager->Start(nullptr);
    QTRY_COMPARE(started.count(), 1);
    EXPECT_EQ(manager->CurrentState(), Manager::State_Ready);
    EXPECT_EQ(delegate->process->starts, 1);
    EXPECT_EQ(client.editions, QList<qint32>{5000});
    QTest::qWait(50);
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(received.count(), 1); // the client's state 1

    // Ready: Started at once, nothing sent to the client.
    manager->Start(nullptr);
    EXPECT_EQ(started.count(), 2);
    EXPECT_EQ(client.editions.size(), 1);

    QEventLoop loop;
    // Given a loop, Shutdown is complete when it returns: Stopped and the end of the process are
    // checked without waiting.
    manager->Shutdown(&loop);
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_EQ(manager->CurrentState(), Manager::State_ShutDown);
    EXPECT_FALSE(delegate->process->running);
    EXPECT_FALSE(manager->Send(StateChangedMsg()));

    manager->Start(nullptr);
    QTRY_COMPARE(started.count(), 3);
    EXPECT_EQ(delegate->process->starts, 2);
}

// With nothing running there is nothing to end, so Stopped is emitted within the call and the
// state stays Inactive instead of becoming ShutDown.
TEST_F(ManagerTest, ShutdownWhenInactiveStopsAtOnce)
{
    QSignalSpy stopped(manager.get(), &Manager::Stopped);
    manager->Shutdown(nullptr);
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_EQ(delegate->process->starts, 0);
    EXPECT_EQ(manager->CurrentState(), Manager::State_Inactive);
}

TEST_F(ManagerTest, Failures)
{
    // `before` spoils the fakes ahead of Start, while `whenReady` breaks a client that has already
    // started. Each row gets its own name, client and manager, so an error state cannot leak into
    // the next.
    struct Case {
        const char* what;
        std::function<void(TestDelegate&, FakeClient&)> before;
        std::function<void(TestDelegate&)> whenReady; // null: fails while starting
        QString error;
    };
    const QString appName = QCoreApplication::applicationName();
    const Case cases[] = {
        {"no server", [](TestDelegate& d, FakeClient&) { d.server->listens = false; }, nullptr,
         "The rendering process server could not be started."},
        {"no program", [](TestDelegate& d, FakeClient&) { d.process->launches = false; }, nullptr,
         QString("Could not launch the render process. Please reinstall %1.").arg(appName)},
        {"marked line", nullptr, [](TestDelegate& d) { d.process->WriteMarkedLine("Server ID is invalid"); },
         "Server ID is invalid"},
        {"crash", nullptr, [](TestDelegate& d) { d.process->Crash(); },
         "The render process crashed. Please try again."},
    };
    for (const Case& c : cases) {
        FakeClient fakeClient;
        const QUuid id = QUuid::createUuid();
        auto d = std::make_shared<TestDelegate>(id, fakeClient);
        auto m = Manager::Create(5000, id, d);
        if (c.before)
            c.before(*d, fakeClient);
        // The spies exist before Start so that an error raised inside the call is counted too.
        QSignalSpy errors(m.get(), &Manager::Error);
        QSignalSpy started(m.get(), &Manager::Started);
        m->Start(nullptr);
        if (c.whenReady) {
            QTRY_COMPARE(started.count(), 1);
            c.whenReady(*d);
        }
        QTRY_COMPARE(m->CurrentState(), Manager::State_Error);
        // More than one error signal is allowed; the last one must carry the same text as
        // LastError.
        ASSERT_GE(errors.count(), 1) << c.what;
        EXPECT_EQ(errors.last().at(0).toString(), c.error) << c.what;
        EXPECT_EQ(m->LastError(), c.error) << c.what;
        // Start only repeats the error.
        m->Start(nullptr);
        EXPECT_EQ(errors.last().at(0).toString(), c.error) << c.what;
        EXPECT_EQ(m->CurrentState(), Manager::State_Error) << c.what;
    }
}

// An error reported by the client itself is not an error of the manager: it is passed on as a
// received message, the manager ends in ShutDown, and its Error signal stays silent.
TEST_F(ManagerTest, AnErrorWhileInitialisingIsRelayedAndShutsDown)
{
    client.answer = FakeClient::Fails;
    QSignalSpy received(manager.get(), &Manager::MessageWasReceived);
    QSignalSpy stopped(manager.get(), &Manager::Stopped);
    QSignalSpy errors(manager.get(), &Manager::Error);
    manager->Start(nullptr);
    QTRY_COMPARE(stopped.count(), 1);
    EXPECT_EQ(manager->CurrentState(), Manager::State_ShutDown);
    ASSERT_EQ(received.count(), 1);
    const MsgPtr msg = received.at(0).at(0).value<MsgPtr>();
    ASSERT_EQ(msg->Type(), ErrorMsg::TypeId);
    EXPECT_EQ(static_cast<const ErrorMsg&>(*msg).text, "No engines here");
    EXPECT_EQ(errors.count(), 0);
}

TEST_F(ManagerTest, StopAsyncFromErrorEndsReadyWithANewClient)
{
    QSignalSpy started(manager.get(), &Manager::Started);
    manager->Start(nullptr);
    QTRY_COMPARE(started.count(), 1);
    delegate->process->Crash();
    QTRY_COMPARE(manager->CurrentState(), Manager::State_Error);
    // No Start follows here: StopAsync itself leads out of the error state and launches the client
    // again, taking `starts` from 1 to 2.
    manager->StopAsync();
    QTRY_COMPARE(started.count(), 2);
    EXPECT_EQ(manager->CurrentState(), Manager::State_Ready);
    EXPECT_EQ(delegate->process->starts, 2);
    EXPECT_TRUE(manager->Send(StateChangedMsg()));
}

TEST_F(ManagerTest, StartupBoxClosesWhenReadyOrShowsTheTimeOut)
{
    struct Seen {
        QStringList texts;
        QList<QMessageBox::Icon> icons;
    };
    // Start with a box returns only once the startup has ended, so the test cannot look at the box
    // in between. This timer fires inside the box's event loop instead and records what is shown.
    // `seen` is held by reference and must outlive the timer.
    const auto watch = [](Seen& seen, QTimer& timer) {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&seen] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // A box that is not yet on screen is left for a later tick, so only texts that were
            // really shown are recorded.
            if (!box || !box->windowHandle() || !box->windowHandle()->isExposed())
                return;
            // Polling every 5 ms sees the same text many times; only a change adds an entry.
            if (seen.texts.isEmpty() || seen.texts.last() != box->text()) {
                seen.texts << box->text();
                seen.icons << box->icon();
            }
            // Where there is an OK button it is pressed, as nobody else would close the box and
            // let Start return.
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
        });
        timer.start();
    };

    {
        Seen seen;
        QTimer timer;
        watch(seen, timer);
        QSignalSpy started(manager.get(), &Manager::Started);
        QMessageBox box;
        manager->Start(&box);
        EXPECT_EQ(manager->CurrentState(), Manager::State_Ready);
        EXPECT_EQ(started.count(), 1);
        EXPECT_FALSE(box.isVisible());
    }

    client.answer = FakeClient::Silent;
    FakeClient silentClient;
    silentClient.answer = FakeClient::Silent;
    const QUuid id = QUuid::createUuid();
    auto d = std::make_shared<TestDelegate>(id, silentClient);
    auto m = Manager::Create(5000, id, d);
    EXPECT_EQ(m->StartupTimeoutMs(), 15000);
    // The default is checked first, then cut to 300 ms to keep the test short.
    m->SetStartupTimeoutMs(300);
    Seen seen;
    QTimer timer;
    watch(seen, timer);
    auto box = std::make_unique<QMessageBox>();
    m->Start(box.get());
    // One box shows both stages: the waiting text is replaced by the time-out, and the icon
    // changes with it.
    EXPECT_EQ(seen.texts, (QStringList{"Please wait for the client process to startup...", "Startup timed out"}));
    EXPECT_EQ(seen.icons, (QList<QMessageBox::Icon>{QMessageBox::Information, QMessageBox::Critical}));
    EXPECT_EQ(m->CurrentState(), Manager::State_Error);
    // The box is gone; later signals must not reach it.
    const QString last = box->text();
    box.reset();
    // Qt signals are public, so the test can emit them itself. A connection that still pointed at
    // the destroyed box would be run here.
    emit m->Error("later");
    emit m->Started();
    QCoreApplication::processEvents();
    EXPECT_EQ(last, "Startup timed out");
}

TEST_F(ManagerTest, AClientThatConnectsButNeverReportsReadyTimesOutWithoutABox)
{
    client.answer = FakeClient::Silent;
    manager->SetStartupTimeoutMs(300);
    QSignalSpy errors(manager.get(), &Manager::Error);
    QSignalSpy started(manager.get(), &Manager::Started);
    manager->Start(nullptr);
    QTRY_COMPARE(client.editions, QList<qint32>{5000}); // connected and asked, over the socket
    EXPECT_EQ(manager->CurrentState(), Manager::State_InitializingProcess);
    QTRY_COMPARE_WITH_TIMEOUT(manager->CurrentState(), Manager::State_Error, 5000);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), "Startup timed out");
    EXPECT_EQ(started.count(), 0);

    // A new client that answers starts in time, and no time-out is left to fire after it.
    client.answer = FakeClient::Ready;
    manager->StopAsync();
    QTRY_COMPARE(started.count(), 1);
    // Longer than the 300 ms limit, so a timer left over from either start would fire during this
    // wait and raise the error count to 2.
    QTest::qWait(500);
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(manager->CurrentState(), Manager::State_Ready);
}

TEST_F(ManagerTest, ATaskWaitingForAClientThatNeverReportsReadyEndsInErrorWithTheTimeOut)
{
    client.answer = FakeClient::Silent;
    manager->SetStartupTimeoutMs(300);
    zdtest::TempFolder files;
    QFile snapshot(files.Path("Shot_abcdef.cvxs"));
    ASSERT_TRUE(snapshot.open(QIODevice::WriteOnly));
    snapshot.write("<ExportProject/>");
    // Closing writes the buffered text to disk before the task is given the path.
    snapshot.close();
    auto preset = std::make_shared<MP4ExportPreset>();
    auto task = std::make_shared<ExportTask>("Shot 1", "Harbour", files.Path("out.mp4"));
    task->SetSnapshotPath(snapshot.fileName());
    task->SetPreset(preset);
    task->SetClientProcessManager(manager);
    // The task is given a manager that is still inactive, so it stays in Starting while the client
    // is brought up. The manager's error must then reach the task, which ends in its own error
    // state with that text among its warnings.
    task->Start();
    QTRY_COMPARE(task->CurrentState(), kesp::ui::common::AsyncTask::State_Starting);
    QTRY_COMPARE_WITH_TIMEOUT(task->CurrentState(), kesp::ui::common::AsyncTask::State_Error, 5000);
    EXPECT_EQ(task->Warnings(), QStringList{"Startup timed out"});
}

// Started now, the server listens and the process is launched when the call returns, before
// any event loop has run; a server or process that fails says so by then.
TEST_F(ManagerTest, StartNowLaunchesTheClientBeforeItReturns)
{
    const struct {
        const char* name;
        bool listens;
        bool launches;
        Manager::State state;
        const char* error;
    } rows[] = {
        {"both start", true, true, Manager::State_LaunchingProcess, ""},
        {"no server", false, true, Manager::State_Error, "The rendering process server could not be started."},
        {"no process", true, false, Manager::State_Error, "Could not launch the render process. Please reinstall %2."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakeClient own;
        auto rowDelegate = std::make_shared<TestDelegate>(QUuid::createUuid(), own);
        rowDelegate->server->listens = row.listens;
        rowDelegate->process->launches = row.launches;
        // The name is read back from the server, so the manager and both fakes agree on it.
        auto rowManager = Manager::Create(5000, rowDelegate->server->ServerName(), rowDelegate);
        QSignalSpy started(rowManager.get(), &Manager::Started);
        rowManager->StartNow();
        // No event loop has run yet, so even a successful launch has got no further than
        // LaunchingProcess; the client's connection is still queued.
        EXPECT_EQ(rowManager->CurrentState(), row.state);
        // The server comes first: if it does not listen, the process is not tried at all. A launch
        // that fails still counts as one attempt.
        EXPECT_EQ(rowDelegate->process->starts, row.listens ? 1 : 0);
        EXPECT_EQ(rowManager->LastError(),
                  QString::fromLatin1(row.error).replace("%2", QCoreApplication::applicationName()));
        if (row.state == Manager::State_LaunchingProcess) {
            QTRY_COMPARE(started.count(), 1);
            EXPECT_EQ(rowManager->CurrentState(), Manager::State_Ready);
        }
        // Every row is shut down, failed ones included, while its fakes still exist.
        QEventLoop loop;
        rowManager->Shutdown(&loop);
    }
}

// The client has reported itself ready, and the report waits unread while the event loop is
// busy: a start asked for meanwhile takes it and is answered at once.
TEST_F(ManagerTest, AStartWhileTheReadyReportWaitsUnreadIsAnsweredAtOnce)
{
    // Keeps the fake from replying by itself, so that the test decides when the ready report is
    // sent.
    client.answer = FakeClient::Silent;
    QSignalSpy started(manager.get(), &Manager::Started);
    manager->StartNow();
    QTRY_COMPARE(client.editions, QList<qint32>{5000});
    ASSERT_EQ(manager->CurrentState(), Manager::State_InitializingProcess);
    // The report is written with no event loop running after it.
    StateChangedMsg ready;
    ready.state = 1;
    ASSERT_TRUE(client.socket->Send(ready, 1000));
    manager->Start(nullptr);
    // Checked without waiting: Start has to read the pending report itself, since no event loop
    // runs between the send and this line.
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(manager->CurrentState(), Manager::State_Ready);
}
