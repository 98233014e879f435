/*
 * Runs Socket over real local connections to check how a byte stream becomes MessageReceived
 * signals and how Send turns a message into bytes. Pair builds the connection: DescriptorServer
 * keeps the accepted descriptor, a Socket takes it over, and a plain QLocalSocket plays the peer
 * that writes raw frames. Most checks let the event loop run with QTRY_ macros or qWait, since
 * arriving bytes are noticed there; the last test does without it on purpose. A QSignalSpy has to
 * exist before the bytes are read, or their signals go uncounted.
 */
#include "exporter/protocol/Socket.h"
#include "exporter/protocol/InitializeMsg.h"
#include "exporter/protocol/MsgReader.h"
#include "exporter/protocol/ProgressMsg.h"
#include "exporter/protocol/ServerAddress.h"
#include "exporter/protocol/StateChangedMsg.h"

#include "support/QtTestEnvironment.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>

#include <memory>

using namespace kesp::ui::exporter;

namespace {

// The editor's side of a connection: a server that hands the accepted descriptor on, unopened.
class DescriptorServer : public QLocalServer {
public:
    // Stays -1 until a connection is accepted, which is what Pair::Connect waits on.
    qintptr descriptor = -1;

protected:
    // Replaces QLocalServer's own handling, which would wrap the descriptor in a QLocalSocket and
    // queue it as pending. Here the descriptor stays free for the Socket under test.
    void incomingConnection(quintptr socketDescriptor) override { descriptor = qintptr(socketDescriptor); }
};

// A real connection: the editor's `Socket` on an accepted descriptor, the peer a plain socket.
struct Pair {
    DescriptorServer server;
    QLocalSocket peer;
    // Declared last and so destroyed first, before the peer and the server.
    std::unique_ptr<Socket> socket;

    Pair() { Connect(); }

    void Connect()
    {
        // A random name for each Pair keeps tests that run side by side from meeting on one
        // server.
        const QString name = QUuid::createUuid().toString();
        EXPECT_TRUE(server.listen(name));
        peer.connectToServer(name);
        EXPECT_TRUE(peer.waitForConnected(5000));
        // The peer can count as connected before the server has accepted. This runs the event loop
        // until incomingConnection has stored the descriptor; a Socket built earlier would get -1.
        QTRY_VERIFY(server.descriptor >= 0);
        socket = std::make_unique<Socket>(server.descriptor);
    }

    void PeerWrite(const QByteArray& bytes)
    {
        peer.write(bytes);
        // Returns once the bytes have left the peer's buffer, so no event loop is needed on the
        // writing side.
        ASSERT_TRUE(peer.waitForBytesWritten(5000));
    }
};

QByteArray Frame(const Msg& msg) { return MsgReader::BuildFrame(msg); }

ProgressMsg Progress(quint8 percent)
{
    ProgressMsg msg;
    msg.percent = percent;
    return msg;
}

quint8 PercentOf(const QSignalSpy& spy, int i)
{
    // A message of another kind yields 255, which differs from each percentage sent in these
    // tests, so the comparison fails instead of reading through null.
    auto msg = std::dynamic_pointer_cast<ProgressMsg>(spy.at(i).at(0).value<MsgPtr>());
    return msg ? msg->percent : 255;
}

} // namespace

TEST(Socket, FrameSplitInsideItsLengthArrivesOnce)
{
    Pair pair;
    QSignalSpy received(pair.socket.get(), &Socket::MessageReceived);
    InitializeMsg init;
    init.edition = 5000;
    const QByteArray frame = Frame(init);
    // The frame has 12 bytes (2 of length, 10 of type and payload). Writing them singly also
    // splits the length field itself: after byte 0 the reader cannot yet know how much to wait
    // for.
    for (int i = 0; i < frame.size(); ++i) {
        pair.PeerWrite(frame.mid(i, 1));
        QTest::qWait(5);
        if (i + 1 < frame.size()) {
            EXPECT_EQ(received.count(), 0) << "after byte " << i;
        }
    }
    QTRY_COMPARE(received.count(), 1);
    auto got = std::dynamic_pointer_cast<InitializeMsg>(received.at(0).at(0).value<MsgPtr>());
    ASSERT_TRUE(got);
    EXPECT_EQ(got->edition, 5000);
    EXPECT_TRUE(got->reserved.isNull());
}

TEST(Socket, ThreeFramesInOneWriteGiveThreeSignalsInOrder)
{
    Pair pair;
    QSignalSpy received(pair.socket.get(), &Socket::MessageReceived);
    pair.PeerWrite(Frame(Progress(10)) + Frame(Progress(20)) + Frame(Progress(30)));
    QTRY_COMPARE(received.count(), 3);
    // QTRY_COMPARE stops as soon as the count is 3. The extra wait gives a surplus signal time to
    // appear before the count is checked again.
    QTest::qWait(20);
    ASSERT_EQ(received.count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(PercentOf(received, i), quint8(10 * (i + 1)));
}

TEST(Socket, UnknownTypesAreSkippedWhole)
{
    Pair pair;
    QSignalSpy received(pair.socket.get(), &Socket::MessageReceived);
    // Type 1000 with a payload that would read as a message, type 2000 without one.
    pair.PeerWrite(QByteArray::fromHex("000603E80000002A") + QByteArray::fromHex("000207D0") + Frame(Progress(42)));
    QTRY_COMPARE(received.count(), 1);
    QTest::qWait(20);
    EXPECT_EQ(received.count(), 1);
    EXPECT_EQ(PercentOf(received, 0), 42);
    // An unknown type is not a broken stream: its length still tells where the next frame starts,
    // so the connection stays open.
    EXPECT_TRUE(pair.socket->IsConnected());
}

TEST(Socket, BrokenStreamClosesTheConnection)
{
    Pair pair;
    QSignalSpy received(pair.socket.get(), &Socket::MessageReceived);
    QSignalSpy disconnected(pair.socket.get(), &Socket::Disconnected);
    zdtest::ExpectQtMessage closing("messages are broken");
    // A Progress frame whose payload is one byte longer than the kind reads, then a good frame.
    pair.PeerWrite(QByteArray::fromHex("000403F12A2B") + Frame(Progress(5)));
    QTRY_COMPARE(disconnected.count(), 1);
    EXPECT_EQ(received.count(), 0);
    EXPECT_FALSE(pair.socket->IsConnected());
    QTRY_COMPARE(pair.peer.state(), QLocalSocket::UnconnectedState);
}

TEST(Socket, SendWritesOneFrameAndRefusesWhenNotConnected)
{
    Pair pair;
    StateChangedMsg state;
    state.state = 2;
    // A send without waiting and one with a time limit must put the same bytes on the wire. These
    // are 8: length 6, type 0x03F0 and the four-byte state 2. readAll empties the peer for the
    // second round.
    for (int timeout : {0, 3000}) {
        ASSERT_TRUE(pair.socket->Send(state, timeout));
        pair.socket->LocalSocket()->flush();
        QTRY_COMPARE(pair.peer.bytesAvailable(), qint64(8));
        EXPECT_EQ(pair.peer.readAll().toHex(), QByteArray("000603f000000002"));
    }
    Socket unconnected;
    EXPECT_FALSE(unconnected.Send(state, 0));
    EXPECT_FALSE(unconnected.Send(state, 1000));
}

TEST(Socket, ConnectsToAServerByItsBraceNameInTheRuntimeFolder)
{
    QLocalServer server;
    const QUuid name = QUuid::createUuid();
    const QString address = ServerAddress(name);
    // QUuid::toString includes the braces, so they are part of the socket's file name.
    EXPECT_TRUE(address.endsWith(QLatin1Char('/') + name.toString()));
    ASSERT_TRUE(server.listen(address));
    Socket client;
    // The client gets the bare identifier and must arrive at the same address that the server
    // listens on.
    EXPECT_TRUE(client.ConnectToServer(name, 5000));
    QTRY_VERIFY(server.hasPendingConnections());
    Socket nowhere;
    EXPECT_FALSE(nowhere.ConnectToServer(QUuid::createUuid(), 200));
}

// A frame sent without waiting and one the peer sent reach the other end with no event loop in
// between: a busy loop (a window painting) delays neither a start message nor a ready report.
TEST(Socket, AFrameSentWithoutWaitingAndOneWaitingUnreadNeedNoEventLoop)
{
    Pair pair;
    StateChangedMsg state;
    state.state = 2;
    ASSERT_TRUE(pair.socket->Send(state, 0));
    // waitForReadyRead serves this one socket and runs no event loop, so the frame must already
    // have left the sender during Send.
    ASSERT_TRUE(pair.peer.waitForReadyRead(5000));
    EXPECT_EQ(pair.peer.readAll(), Frame(state));

    QSignalSpy received(pair.socket.get(), &Socket::MessageReceived);
    pair.PeerWrite(Frame(Progress(40)) + Frame(Progress(41)));
    // The signals are emitted inside this call, which is why the count is checked directly and not
    // with QTRY_COMPARE.
    pair.socket->ReadPending();
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(PercentOf(received, 0), 40);
    EXPECT_EQ(PercentOf(received, 1), 41);
    // Nothing is waiting: nothing more comes.
    pair.socket->ReadPending();
    EXPECT_EQ(received.size(), 2);
}
