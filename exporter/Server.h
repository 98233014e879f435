#pragma once

#include "exporter/protocol/Socket.h"

#include <QObject>
#include <QUuid>

#include <memory>

namespace kesp::ui::exporter {

using SocketPtr = std::shared_ptr<Socket>;

class LocalServer;

/// The editor's local server for one render client. It listens at `ServerAddress(serverName)`
/// and takes exactly one connection, and only from the process it was told to expect
/// (`SetClientProcessId`), running as this user; any other peer is closed at once. The one
/// client is held until `Stop`; later connections are not taken. GUI thread only.
class Server : public QObject {
    Q_OBJECT

public:
    explicit Server(const QUuid& serverName, QObject* parent = nullptr);
    ~Server() override;

    /// Listens; true at once when already listening. A stale socket file of the same name is
    /// removed first.
    virtual bool Start();
    /// Stops listening and drops the held client. Nothing when not listening.
    virtual void Stop();

    bool IsListening() const;
    QUuid ServerName() const;
    /// The process whose connection is taken; 0 (the start) takes none.
    void SetClientProcessId(qint64 processId);
    qint64 ClientProcessId() const;

signals:
    void ClientConnected(kesp::ui::exporter::SocketPtr socket);
    void ClientDisconnected();

private:
    LocalServer* m_server; // owned as a child
};

} // namespace kesp::ui::exporter

Q_DECLARE_METATYPE(kesp::ui::exporter::SocketPtr)
