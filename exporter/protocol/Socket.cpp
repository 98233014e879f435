#include "exporter/protocol/Socket.h"

#include "exporter/protocol/ServerAddress.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QLocalSocket>

namespace kesp::ui::exporter {

Socket::Socket(QObject* parent)
    : QObject(parent)
    , m_socket(new QLocalSocket(this))
{
    qRegisterMetaType<MsgPtr>();
    connect(m_socket, &QLocalSocket::disconnected, this, &Socket::Disconnected);
    connect(m_socket, &QLocalSocket::readyRead, this, &Socket::OnReadyRead);
}

Socket::Socket(qintptr descriptor, QObject* parent)
    : Socket(parent)
{
    m_socket->setSocketDescriptor(descriptor, QLocalSocket::ConnectedState, QIODevice::ReadWrite);
}

Socket::~Socket() = default;

bool Socket::IsConnected() const { return m_socket->isValid() && m_socket->state() == QLocalSocket::ConnectedState; }

bool Socket::Send(const Msg& msg, int timeoutMs)
{
    if (!IsConnected())
        return false;
    const QByteArray frame = MsgReader::BuildFrame(msg);
    if (frame.isEmpty()) {
        qWarning() << "Message" << msg.Name() << "is too long for one frame";
        return false;
    }
    if (m_socket->write(frame) != frame.size())
        return false;
    // Handed to the system now, as far as it takes it without waiting: left to the event loop, a
    // frame would wait for whatever that loop does first (a window's paint, say).
    m_socket->flush();
    if (timeoutMs <= 0)
        return true;
    QElapsedTimer timer;
    timer.start();
    while (m_socket->bytesToWrite() > 0) {
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0 || !m_socket->waitForBytesWritten(int(left)))
            return m_socket->bytesToWrite() == 0;
    }
    return true;
}

bool Socket::ConnectToServer(const QUuid& serverName, int timeoutMs)
{
    m_socket->connectToServer(ServerAddress(serverName), QIODevice::ReadWrite);
    return m_socket->waitForConnected(timeoutMs);
}

void Socket::ReadPending()
{
    // Reads what waits on the connection and announces it (readyRead) without waiting.
    if (IsConnected())
        m_socket->waitForReadyRead(0);
}

void Socket::OnReadyRead()
{
    std::vector<MsgPtr> received;
    const bool intact = m_reader.ReadAvailable(*m_socket, received);
    for (const MsgPtr& msg : received)
        emit MessageReceived(msg);
    if (!intact) {
        qWarning() << "Closing the render client's connection: its messages are broken";
        m_socket->abort(); // emits disconnected, forwarded as Disconnected
    }
}

} // namespace kesp::ui::exporter
