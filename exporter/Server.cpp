/*
 * Listens on a local socket whose address derives from a UUID and admits one client, whose process
 * must pass the peer check. The listener reports connect and disconnect through its owner's
 * signals. An accepted client keeps the slot even after it disconnects; `Stop` frees it, so
 * admitting another takes `Stop` and then `Start`.
 */
#include "exporter/Server.h"

#include "exporter/protocol/ServerAddress.h"
#include "platform/PeerCredentials.h"

#include <QDebug>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

namespace kesp::ui::exporter {

/// The listening socket of a `Server`; it emits the server's signals.
class LocalServer : public QLocalServer {
public:
    LocalServer(Server* owner, const QUuid& name)
        : QLocalServer(owner)
        , server(owner)
        , serverName(name)
    {
        setMaxPendingConnections(1);
    }

    // Already null when the owner's destruction reaches its children, this listener among them, so
    // a late disconnect emits nothing.
    QPointer<Server> server;
    SocketPtr client;
    QUuid serverName;
    qint64 clientProcessId = 0;

protected:
    void incomingConnection(quintptr descriptor) override
    {
        // An occupied slot short-circuits the peer check, so a second connection is dropped
        // without the warning.
        if (client || !platform::IsLocalPeerProcessOfThisUser(qintptr(descriptor), clientProcessId)) {
            if (!client)
                qWarning() << "Refused a connection to the render client's server from another process";
            // Closing our end at once: the peer sees the connection end.
            QLocalSocket refused;
            refused.setSocketDescriptor(qintptr(descriptor));
            refused.abort();
            return;
        }
        client = std::make_shared<Socket>(qintptr(descriptor));
        Socket* socket = client.get();
        if (server)
            emit server->ClientConnected(client);
        connect(socket, &Socket::Disconnected, this, [this, socket] {
            // Unhooked first, so that one connection reports its end once.
            socket->disconnect(this);
            if (server)
                emit server->ClientDisconnected();
        });
    }
};

Server::Server(const QUuid& serverName, QObject* parent)
    : QObject(parent)
    , m_server(new LocalServer(this, serverName))
{
    qRegisterMetaType<SocketPtr>();
}

Server::~Server() = default;

bool Server::Start()
{
    if (m_server->isListening())
        return true;
    const QString address = ServerAddress(m_server->serverName);
    // A socket file left behind by a crashed run would make `listen` fail with the address in use.
    if (!QLocalServer::removeServer(address))
        return false;
    return m_server->listen(address);
}

void Server::Stop()
{
    if (!m_server->isListening())
        return;
    m_server->close();
    // Detached before the release, so a deliberate stop emits no `ClientDisconnected`.
    if (m_server->client)
        m_server->client->disconnect(m_server);
    m_server->client.reset();
}

bool Server::IsListening() const { return m_server->isListening(); }
QUuid Server::ServerName() const { return m_server->serverName; }
// Read when a connection arrives; a later change does not affect a client already accepted.
void Server::SetClientProcessId(qint64 processId) { m_server->clientProcessId = processId; }
qint64 Server::ClientProcessId() const { return m_server->clientProcessId; }

} // namespace kesp::ui::exporter
