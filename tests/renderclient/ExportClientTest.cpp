/*
 * Checks ExportClient, first the parts that need no connection (editions, media start-up results,
 * installation folders), then its link to an editor. For the link the test plays the editor: a
 * Server lives on the test's thread, and the client connects to it over a local socket from within
 * the same process. Messages come out of the client through TakeIncoming and go in for sending
 * through Post. The server depends on the test thread's event loop, so waits on that thread have
 * to keep the loop turning.
 */
#include "renderclient/ExportClient.h"
#include "engines/zelk/PluginManager.h"
#include "exporter/Server.h"
#include "exporter/protocol/MsgReader.h"
#include "exporter/protocol/ProgressMsg.h"
#include "exporter/protocol/ResumeMsg.h"
#include "exporter/protocol/StateChangedMsg.h"
#include "exporter/protocol/SuspendMsg.h"

#include "support/TempFolder.h"
#include "support/ThisProgram.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

using namespace kesp::ui::exporter;

// SetEdition changes the application name and version of the whole process, so both are saved
// first and put back at the end for the tests that follow.
TEST(ExportClient, EditionsNameTheProductAndTheRuntimesHost)
{
    const QString savedName = QCoreApplication::applicationName();
    const QString savedVersion = QCoreApplication::applicationVersion();
    struct Case {
        int edition;
        QString name;
        QString version;
        int hostEdition;
    };
    for (const Case& c : {Case{5000, "Zavora Dazezov", "zavora-effects", 2500}, Case{6000, "Corvel", "corvel", 2200}}) {
        ExportClient client;
        client.SetEdition(c.edition);
        EXPECT_EQ(QCoreApplication::applicationName(), c.name);
        EXPECT_EQ(QCoreApplication::applicationVersion(), c.version);
        client.InitializePlugins();
        // The cast gives null for a plugin manager of another type, and the ASSERT stops before
        // Host() is read through it.
        auto runtime = std::dynamic_pointer_cast<kesp::zelk::PluginManager>(client.PluginManager());
        ASSERT_TRUE(runtime);
        EXPECT_EQ(runtime->Host().hostEdition, c.hostEdition);
        EXPECT_EQ(runtime->Host().applicationName, c.name.toStdWString());
        EXPECT_EQ(runtime->Host().mode, 3);
        EXPECT_TRUE(runtime->IsStarted());
    }
    ExportClient client;
    try {
        client.SetEdition(7000);
        // Reached when SetEdition returns normally, which is the failure for an unknown edition.
        ADD_FAILURE() << "edition 7000 was taken";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "invalid product edition");
    }
    QCoreApplication::setApplicationName(savedName);
    QCoreApplication::setApplicationVersion(savedVersion);
}

TEST(ExportClient, MediaStartupResultsAndInstallationFolders)
{
    // The accepted results are single values, not a range: 44 and 45 lie between 43 and 46 and are
    // refused.
    for (int accepted : {0, 41, 42, 43, 46})
        EXPECT_TRUE(ExportClient::IsMediaStartupAccepted(accepted)) << accepted;
    for (int refused : {1, 40, 44, 45, 47, -1})
        EXPECT_FALSE(ExportClient::IsMediaStartupAccepted(refused)) << refused;

    zdtest::TempFolder folder;
    EXPECT_TRUE(ExportClient::ExistingFolderOrEmpty(QString()).isNull()); // no entry: null
    // A null QString is also empty, so isEmpty alone could not tell "no entry" from "missing
    // folder"; the isNull checks do.
    const QString missing = ExportClient::ExistingFolderOrEmpty(folder.Path("gone"));
    EXPECT_TRUE(missing.isEmpty());
    EXPECT_FALSE(missing.isNull()); // a missing folder: empty
    EXPECT_EQ(ExportClient::ExistingFolderOrEmpty(folder.Path()), folder.Path());
}

class ExportClientConnection : public zdtest::OwnRuntimeFolderTest { };

TEST_F(ExportClientConnection, QueuesFramesOfOneReadAndSendsOnlyTheClientsKinds)
{
    const QUuid name = QUuid::createUuid();
    Server server(name);
    // The client runs in this very process, so the process ID given to the server is the test's
    // own.
    server.SetClientProcessId(QCoreApplication::applicationPid());
    ASSERT_TRUE(server.Start());
    SocketPtr editor;
    QObject::connect(&server, &Server::ClientConnected, [&editor](const SocketPtr& s) { editor = s; });
    std::vector<MsgPtr> received;

    ExportClient client;
    // ConnectionThread holds its thread until the connection ends, so it gets one of its own while
    // this thread turns the event loop in which the server accepts.
    std::thread connection([&client, &name] { client.ConnectionThread(name.toString(), 5000); });
    QTRY_VERIFY_WITH_TIMEOUT(editor != nullptr, 10000);
    QObject::connect(editor.get(), &Socket::MessageReceived, [&received](const MsgPtr& m) { received.push_back(m); });

    // Three frames in one write.
    ProgressMsg progress;
    progress.percent = 7;
    // Joined into one buffer, so that a single read can bring three frames and the client has to
    // split them.
    const QByteArray frames =
        MsgReader::BuildFrame(SuspendMsg()) + MsgReader::BuildFrame(progress) + MsgReader::BuildFrame(ResumeMsg());
    ASSERT_EQ(editor->LocalSocket()->write(frames), frames.size());
    ASSERT_TRUE(editor->LocalSocket()->waitForBytesWritten(5000));
    std::deque<MsgPtr> taken;
    // Up to 500 tries of 5 ms, about 2.5 s. The loop stops at the first batch that is not empty,
    // so the size check below also asks that the three were queued together.
    for (int i = 0; i < 500 && taken.empty(); ++i) {
        taken = client.TakeIncoming();
        QTest::qWait(5);
    }
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0]->Type(), SuspendMsg::TypeId);
    EXPECT_EQ(taken[1]->Type(), ProgressMsg::TypeId);
    EXPECT_EQ(static_cast<const ProgressMsg&>(*taken[1]).percent, 7);
    EXPECT_EQ(taken[2]->Type(), ResumeMsg::TypeId);
    EXPECT_TRUE(client.TakeIncoming().empty());

    // A kind the client does not send is not queued; the copy is the client's own.
    client.Post(SuspendMsg());
    StateChangedMsg state;
    state.state = 2;
    client.Post(state);
    // Changed after Post: the editor must still read 2.
    state.state = 9;
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), std::size_t(1), 5000);
    // Leaves time for a message that should not come; without the wait the SuspendMsg could arrive
    // unnoticed after the check.
    QTest::qWait(300);
    ASSERT_EQ(received.size(), 1u);
    ASSERT_EQ(received[0]->Type(), StateChangedMsg::TypeId);
    EXPECT_EQ(static_cast<const StateChangedMsg&>(*received[0]).state, 2);

    // The editor goes: the thread ends.
    server.Stop();
    editor.reset();
    // Returns once ConnectionThread has seen the close. Destroying a std::thread that is still
    // joinable would end the program.
    connection.join();
}

TEST_F(ExportClientConnection, AnEditorThatClosesBeforeTheRunLoopLooksStillEndsTheRunWithTrue)
{
    const QUuid name = QUuid::createUuid();
    Server server(name);
    server.SetClientProcessId(QCoreApplication::applicationPid());
    ASSERT_TRUE(server.Start());
    SocketPtr editor;
    QObject::connect(&server, &Server::ClientConnected, [&editor](const SocketPtr& s) { editor = s; });

    // The connection is made, and the editor closes it and the connection thread sees that,
    // all before the run loop looks at the attempt.
    ExportClient client;
    bool closedFirst = false;
    // One clock covers both waits: up to 10 s for the connection, then until 20 s from the same
    // start for the client to see the close. If no editor came, closedFirst stays false and the
    // last check fails.
    client.SetAttemptEndedHook([&] {
        QElapsedTimer clock;
        clock.start();
        while (!editor && clock.elapsed() < 10000)
            QTest::qWait(5);
        if (!editor)
            return;
        server.Stop();
        editor.reset();
        while (client.IsConnected() && clock.elapsed() < 20000)
            QTest::qWait(5);
        closedFirst = !client.IsConnected();
    });
    // Run meets a connection that is already over and has to count it as a finished run, not as a
    // failed attempt.
    EXPECT_TRUE(client.Run(name.toString()));
    EXPECT_TRUE(closedFirst);
}
