#pragma once

#include "exporter/protocol/Msg.h"
#include "exporter/protocol/MsgReader.h"

#include <QObject>
#include <QUuid>

#include <memory>

class QLocalSocket;

namespace kesp::ui::exporter {

/// The editor's end of the link to a render client: one local socket that sends and receives
/// the frames of `Msg`. Lives on the thread that made it; its signals come from that thread's
/// event loop. A broken stream (a frame length below 2, or a payload that does not fit its
/// kind) closes the connection: the bytes after it could not be trusted to start a frame.
class Socket : public QObject {
    Q_OBJECT

public:
    explicit Socket(QObject* parent = nullptr);
    /// An accepted connection: the socket takes the descriptor, connected, for reading and writing.
    explicit Socket(qintptr descriptor, QObject* parent = nullptr);
    ~Socket() override;

    /// Writes one frame. False at once, writing nothing, unless connected. With `timeoutMs` > 0,
    /// true only when the whole frame was written within that time; otherwise whether the
    /// socket took the whole frame.
    bool Send(const Msg& msg, int timeoutMs);
    /// Connects to the local server of `serverName` (`ServerAddress`), waiting up to `timeoutMs`.
    bool ConnectToServer(const QUuid& serverName, int timeoutMs);

    bool IsConnected() const;
    /// Takes what the peer has sent and the event loop has not yet read, at once: its messages
    /// are announced before this returns.
    void ReadPending();
    QLocalSocket* LocalSocket() const { return m_socket; }

signals:
    void Disconnected();
    void MessageReceived(kesp::ui::exporter::MsgPtr msg);

private:
    void OnReadyRead();

    QLocalSocket* m_socket;
    MsgReader m_reader;
};

} // namespace kesp::ui::exporter

Q_DECLARE_METATYPE(kesp::ui::exporter::MsgPtr)
