/*
 * Drives the local-socket server and the child-process wrapper with real sockets and real
 * programs. The server tests listen on an address made from a fresh QUuid and connect plain
 * QLocalSocket clients from this same process, so the process ID the server is told to expect
 * decides whether a connection is taken. The process tests run small shell scripts and watch the
 * Error and Finished signals through spies. Connections, disconnections and process ends arrive
 * through the event loop, which is why the checks on them wait with QTRY_COMPARE.
 */
#include "exporter/Server.h"
#include "exporter/ClientProcess.h"
#include "exporter/protocol/ClientErrorLine.h"
#include "exporter/protocol/ServerAddress.h"

#include "support/QtTestEnvironment.h"
#include "support/ThisProgram.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace kesp::ui::exporter;

namespace {

class ServerTest : public zdtest::OwnRuntimeFolderTest { };

// True only says that the connection was made, not that the server kept it. A refused client also
// gets true here and drops to UnconnectedState afterwards, so callers check the state separately.
bool Connect(QLocalSocket& socket, const QUuid& name)
{
    socket.connectToServer(ServerAddress(name));
    return socket.waitForConnected(5000);
}

} // namespace

TEST_F(ServerTest, TakesOnlyTheFirstClientUntilStoppedAndStartedAgain)
{
    const QUuid name = QUuid::createUuid();
    Server server(name);
    // The clients below live in the test process, so its own ID is the one to expect.
    server.SetClientProcessId(QCoreApplication::applicationPid());
    QSignalSpy connected(&server, &Server::ClientConnected);
    ASSERT_TRUE(server.Start());
    EXPECT_TRUE(server.Start()); // already listening
    QLocalSocket first, second;
    ASSERT_TRUE(Connect(first, name));
    QTRY_COMPARE(connected.count(), 1);
    ASSERT_TRUE(Connect(second, name));
    // The second one is closed at once and gets no socket.
    QTRY_COMPARE(second.state(), QLocalSocket::UnconnectedState);
    EXPECT_EQ(connected.count(), 1);
    // The spy keeps signal arguments as QVariants, so the socket handed out with the first signal
    // has to be converted back to a SocketPtr.
    const SocketPtr socket = connected.at(0).at(0).value<SocketPtr>();
    ASSERT_TRUE(socket);
    EXPECT_TRUE(socket->IsConnected());

    QSignalSpy disconnected(&server, &Server::ClientDisconnected);
    first.disconnectFromServer();
    QTRY_COMPARE(disconnected.count(), 1);

    server.Stop();
    EXPECT_FALSE(server.IsListening());
    // The server keeps its name across Stop and Start, so the third client finds it at the same
    // address.
    ASSERT_TRUE(server.Start());
    QLocalSocket third;
    ASSERT_TRUE(Connect(third, name));
    // The spy still holds the first client's signal, so 2 means the restarted server took exactly
    // one more.
    QTRY_COMPARE(connected.count(), 2);
}

TEST_F(ServerTest, RefusesAPeerThatIsNotTheClientProcess)
{
    const QUuid name = QUuid::createUuid();
    Server server(name);
    QSignalSpy connected(&server, &Server::ClientConnected);
    ASSERT_TRUE(server.Start());
    zdtest::ExpectQtMessage refused("Refused a connection");
    // The connecting process is this one both times, so neither value matches it: 0 is no ordinary
    // process's ID, and the other is this process's own ID plus 100000.
    for (qint64 pid : {qint64(0), QCoreApplication::applicationPid() + 100000}) {
        server.SetClientProcessId(pid);
        QLocalSocket intruder;
        ASSERT_TRUE(Connect(intruder, name));
        QTRY_COMPARE(intruder.state(), QLocalSocket::UnconnectedState);
        EXPECT_EQ(connected.count(), 0) << pid;
    }
    // The expected process is still taken afterwards.
    server.SetClientProcessId(QCoreApplication::applicationPid());
    QLocalSocket client;
    ASSERT_TRUE(Connect(client, name));
    QTRY_COMPARE(connected.count(), 1);
}

TEST_F(ServerTest, ReplacesAStaleSocketFile)
{
    const QUuid name = QUuid::createUuid();
    // Binding a Unix socket to a path that already exists fails, so Start can return true only if
    // it gets this file out of the way first.
    QFile stale(ServerAddress(name));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    Server server(name);
    EXPECT_TRUE(server.Start());
}

TEST(ClientProcess, ProgramPathByEdition)
{
    const QString folder = QCoreApplication::applicationDirPath();
    EXPECT_EQ(ClientProcess::ProgramPath(5000), folder + "/ZavoraDazezovRenderClient");
    EXPECT_EQ(ClientProcess::ProgramPath(6000), folder + "/CorvelRenderClient");
    EXPECT_TRUE(ClientProcess::ProgramPath(7000).isEmpty());
    const QUuid name = QUuid::createUuid();
    const auto process = ClientProcess::Create(name, 5000);
    EXPECT_EQ(process->Arguments(), QStringList{name.toString()});
    EXPECT_FALSE(process->IsRunning());
    // An edition without a program still yields a process object; the failure shows only when
    // Start returns false.
    EXPECT_FALSE(ClientProcess::Create(name, 7000)->Start());
}

TEST(ClientProcess, MarkedStandardErrorLinesBecomeErrors)
{
    struct Case {
        QByteArray output;
        QStringList errors;
    };
    // A lower-cased marker has to be recognised just like the one ClientErrorLine::Make writes.
    const QByteArray marker = ClientErrorLine::Marker().toLower().toUtf8();
    // An error is the text after the marker, without the line ending. The first row has two lines
    // but gives one error, and a marker with nothing behind it gives none.
    const Case cases[] = {
        {"plain line\r\n" + marker + "Server ID is invalid\r\n", {"Server ID is invalid"}},
        {marker + "\r\n", {}},
        {"no marker at all\n", {}},
        {ClientErrorLine::Make("Server ID not supplied"), {"Server ID not supplied"}},
    };
    for (const Case& c : cases) {
        // With sh -c, the argument after the script becomes $0, so the shell writes the case's
        // text to standard error. The quotes and the %s format keep spaces and percent signs in it
        // from being interpreted.
        ClientProcess process(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("printf '%s' \"$0\" >&2"), QString::fromUtf8(c.output)});
        QSignalSpy errors(&process, &ClientProcess::Error);
        QSignalSpy finished(&process, &ClientProcess::Finished);
        ASSERT_TRUE(process.Start());
        QTRY_COMPARE(finished.count(), 1);
        QStringList texts;
        for (const auto& args : errors)
            texts << args.at(0).toString();
        EXPECT_EQ(texts, c.errors) << c.output.toStdString();
    }
}

TEST(ClientProcess, StopKillsAProgramThatIgnoresTermination)
{
    // This process was never started, so Stop has nothing to wait for and must return at once.
    ClientProcess never(QStringLiteral("/bin/true"), {});
    QElapsedTimer clock;
    clock.start();
    never.Stop();
    EXPECT_LT(clock.elapsed(), 100);

    // The shell ignores SIGTERM and so does its sleep.
    ClientProcess stubborn(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("trap '' TERM; sleep 60")});
    QSignalSpy finished(&stubborn, &ClientProcess::Finished);
    ASSERT_TRUE(stubborn.Start());
    EXPECT_TRUE(stubborn.IsRunning());
    EXPECT_GT(stubborn.ProcessId(), 0);
    QTest::qWait(200); // let the shell install its trap
    clock.restart();
    stubborn.Stop();
    const qint64 waited = clock.elapsed();
    EXPECT_FALSE(stubborn.IsRunning());
    // Stop has to give the program time to end by itself before killing it. The bounds put that
    // wait at about six seconds, with 100 ms of tolerance below and three seconds above.
    EXPECT_GE(waited, 6000 - 100);
    EXPECT_LT(waited, 9000);
    EXPECT_EQ(finished.count(), 1);
}

TEST(ClientProcess, StartsAgainAfterItEndedReportingEachEndOnce)
{
    ClientProcess process(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")});
    QSignalSpy finished(&process, &ClientProcess::Finished);
    for (int run = 1; run <= 2; ++run) {
        ASSERT_TRUE(process.Start());
        QTRY_COMPARE(finished.count(), run);
        // The exit code is the first argument of Finished, so "exit 3" must give 3 on both runs.
        EXPECT_EQ(finished.last().at(0).toInt(), 3);
    }
    // Gives a late duplicate signal time to arrive; the loop alone would miss one that follows the
    // second run.
    QTest::qWait(50);
    EXPECT_EQ(finished.count(), 2);
}
