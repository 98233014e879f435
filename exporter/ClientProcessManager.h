#pragma once

#include "exporter/Server.h"
#include "exporter/protocol/Msg.h"

#include <QObject>
#include <QStateMachine>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <memory>

class QEventLoop;
class QMessageBox;

namespace kesp::ui::exporter {

class ClientProcess;

/// Drives one render client through its life: opens the local server, launches the client with
/// the server's name, waits for its connection, initialises it, announces it ready (`Started`),
/// relays every message it sends and shuts it down again (`Stopped`).
///
///   Inactive -> StartingServer -> LaunchingProcess -> (client connects) InitializingProcess
///     -> (client reports state 1) Ready -> ShuttingDown -> ShutDown -> (Start) StartingServer ...
///   any running or stopping state -> (Error) Error -> (Shutdown) ShuttingDown
///
/// The life is a state machine whose states write `CurrentState`; writing it does the work of
/// the state entered. GUI thread only; the waits run nested event loops with time-outs.
class ClientProcessManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(State CurrentState READ CurrentState WRITE SetCurrentState)

public:
    enum State {
        State_Inactive = 0,
        State_StartingServer = 1,
        State_LaunchingProcess = 2,
        State_InitializingProcess = 3,
        State_Ready = 4,
        State_ShuttingDown = 5,
        State_ShutDown = 6,
        State_Error = 7
    };
    Q_ENUM(State)

    /// Makes the server and the process of a manager; each call gives the same object.
    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual std::shared_ptr<exporter::Server> Server() = 0;
        virtual std::shared_ptr<ClientProcess> Process() = 0;
    };

    /// The edition's client program (`ClientProcess::Create`) and a server named `serverName`.
    class DefaultDelegate : public Delegate {
    public:
        DefaultDelegate(const QUuid& serverName, int edition);
        std::shared_ptr<exporter::Server> Server() override { return m_server; }
        std::shared_ptr<ClientProcess> Process() override { return m_process; }

    private:
        std::shared_ptr<exporter::Server> m_server;
        std::shared_ptr<ClientProcess> m_process;
    };

    /// `edition` is the product edition code sent to the client; a null `delegate` means the
    /// `DefaultDelegate`.
    static std::shared_ptr<ClientProcessManager> Create(int edition, const QUuid& serverName,
                                                        std::shared_ptr<Delegate> delegate);
    ClientProcessManager(int edition, const QUuid& serverName, std::shared_ptr<Delegate> delegate);
    /// Unless the application is quitting, shuts the client down first, waiting at most 5000 ms.
    ~ClientProcessManager() override;

    /// Sends to the connected client without waiting; false when none is connected.
    virtual bool Send(const Msg& msg);
    /// Starts the client. No `Started` within the start-up time-out is the error "Startup timed
    /// out", with or without a box. With a box, shows "Please wait for the client process to
    /// startup..." in it and runs it modally until the client is ready (the box closes) or
    /// start-up failed (the box shows the error with an OK button). Without a box, returns at
    /// once.
    virtual void Start(QMessageBox* box);
    /// `Start` without a box that returns once the server listens and the client process has
    /// been launched (or start-up failed), rather than leaving both to the event loop: the client
    /// then starts while the caller goes on with its own work.
    void StartNow();
    /// Shuts the client down and starts a new one.
    virtual void StopAsync();
    /// Shuts the client down; with a loop, waits in it (user input excluded) up to 5000 ms for
    /// `Stopped` or `Error`.
    virtual void Shutdown(QEventLoop* loop);

    State CurrentState() const { return m_currentState; }
    void SetCurrentState(State state);
    QString LastError() const { return m_lastError; }
    QUuid ServerName() const { return m_serverName; }
    int Edition() const { return m_edition; }

    /// How long a start waits for `Started` (15000 ms); tests shorten it.
    int StartupTimeoutMs() const { return m_startupTimeoutMs; }
    void SetStartupTimeoutMs(int ms) { m_startupTimeoutMs = ms; }

signals:
    void MessageWasReceived(kesp::ui::exporter::MsgPtr msg);
    void Started();
    void Stopped();
    void Output(QString outputMessage);
    void Warning(QString warningMsg);
    void Error(QString errorMsg);

    // The state machine's own.
    void LaunchProcess();
    void ClientWasConnected();
    void ProcessIsReady();
    void ShutdownProcess();
    void ProcessWasStopped();

private:
    /// While initialising: takes the client's messages that wait unread, and with them its
    /// ready report when it has come.
    void TakeReadyReport();
    void OnClientConnected(SocketPtr socket);
    void OnMessage(MsgPtr msg);
    void OnProcessFinished(int returnCode);
    void StartMachine();
    void DisconnectClient();
    void DisconnectProcess();

    int m_edition;
    QUuid m_serverName;
    std::shared_ptr<Delegate> m_delegate;
    QStateMachine m_machine;
    State m_currentState = State_Inactive;
    std::weak_ptr<Socket> m_client;
    QString m_lastError;
    bool m_quitting = false;
    bool m_startRequested = false;
    int m_startupTimeoutMs = 15000;
    /// Runs from the start of the machine until the client is ready or the start has ended.
    QTimer m_startupTimer;
};

} // namespace kesp::ui::exporter
