/*
 * Takes a render client from server start through launch, connection and initialisation to ready,
 * and back down again, by means of a state machine. Entering a state assigns the CurrentState
 * property; SetCurrentState does that state's work and emits the signal that triggers the next
 * transition. Public calls mostly just start the machine or emit such a signal, and callers learn
 * the outcome from Started, Stopped or Error. The machine handles its transitions through the
 * event loop, so m_currentState can lag behind a signal already emitted.
 */
#include "exporter/ClientProcessManager.h"

#include "exporter/ClientProcess.h"
#include "exporter/protocol/ErrorMsg.h"
#include "exporter/protocol/InitializeMsg.h"
#include "exporter/protocol/StateChangedMsg.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QState>
#include <QTimer>

namespace kesp::ui::exporter {

namespace {
constexpr int kShutdownWaitMs = 5000;
}

// Server and client share one name: the server is made with it and the client receives it as its
// argument.
ClientProcessManager::DefaultDelegate::DefaultDelegate(const QUuid& serverName, int edition)
    : m_server(std::make_shared<exporter::Server>(serverName))
    , m_process(ClientProcess::Create(serverName, edition))
{
}

std::shared_ptr<ClientProcessManager> ClientProcessManager::Create(int edition, const QUuid& serverName,
                                                                   std::shared_ptr<Delegate> delegate)
{
    return std::make_shared<ClientProcessManager>(edition, serverName, std::move(delegate));
}

ClientProcessManager::ClientProcessManager(int edition, const QUuid& serverName, std::shared_ptr<Delegate> delegate)
    : m_edition(edition)
    , m_serverName(serverName)
    , m_delegate(delegate ? std::move(delegate) : std::make_shared<DefaultDelegate>(serverName, edition))
{
    // Both types travel as signal arguments, and queued delivery needs them registered.
    qRegisterMetaType<MsgPtr>();
    qRegisterMetaType<SocketPtr>();
    // Two parent states group the steps: a transition set on a parent holds in whichever child is
    // current, so a shutdown or an error needs no transition of its own in each step.
    auto* running = new QState(&m_machine);
    auto* stopping = new QState(&m_machine);
    const auto make = [this](QState* parent, State value) {
        auto* state = new QState(parent);
        state->assignProperty(this, "CurrentState", value);
        return state;
    };
    QState* startingServer = make(running, State_StartingServer);
    QState* launching = make(running, State_LaunchingProcess);
    QState* initializing = make(running, State_InitializingProcess);
    QState* ready = make(running, State_Ready);
    QState* shuttingDown = make(stopping, State_ShuttingDown);
    QState* shutDown = make(stopping, State_ShutDown);
    // Outside both groups, so an error leaves the starting or stopping sequence altogether; the
    // way out is ShutdownProcess, after which a new Start is possible.
    QState* failed = make(&m_machine, State_Error);
    running->setInitialState(startingServer);
    stopping->setInitialState(shuttingDown);
    m_machine.setInitialState(running);

    startingServer->addTransition(this, &ClientProcessManager::LaunchProcess, launching);
    launching->addTransition(this, &ClientProcessManager::ClientWasConnected, initializing);
    initializing->addTransition(this, &ClientProcessManager::ProcessIsReady, ready);
    running->addTransition(this, &ClientProcessManager::ShutdownProcess, shuttingDown);
    shuttingDown->addTransition(this, &ClientProcessManager::ProcessWasStopped, shutDown);
    running->addTransition(this, &ClientProcessManager::Error, failed);
    stopping->addTransition(this, &ClientProcessManager::Error, failed);
    failed->addTransition(this, &ClientProcessManager::ShutdownProcess, shuttingDown);

    // Kept so that a Start made in the error state can answer with the same text.
    connect(this, &ClientProcessManager::Error, this, [this](const QString& text) { m_lastError = text; });
    // A client that connects but never reports itself ready would keep every start waiting.
    m_startupTimer.setSingleShot(true);
    connect(&m_startupTimer, &QTimer::timeout, this, [this] {
        if (m_currentState == State_StartingServer || m_currentState == State_LaunchingProcess
            || m_currentState == State_InitializingProcess)
            emit Error(tr("Startup timed out"));
    });
    connect(&m_machine, &QStateMachine::stopped, this, [this] {
        if (m_startRequested)
            m_machine.start(); // a Start that came while the machine was still stopping
    });
    // Once the application is quitting, the destructor skips the orderly shutdown, which would
    // have to run an event loop of its own.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { m_quitting = true; });
}

ClientProcessManager::~ClientProcessManager()
{
    if (!m_quitting) {
        QEventLoop loop;
        Shutdown(&loop);
    }
    DisconnectClient();
    DisconnectProcess();
    if (auto server = m_delegate->Server())
        server->disconnect(this);
}

// The client is held weakly: once its socket is gone, lock gives null and the message is refused
// with false.
bool ClientProcessManager::Send(const Msg& msg)
{
    const SocketPtr client = m_client.lock();
    return client && client->Send(msg, 0);
}

void ClientProcessManager::StartMachine()
{
    // The flag stays set from the request until StartingServer is entered, so repeated calls in
    // between neither start the machine twice nor restart the timeout.
    if (m_startRequested)
        return;
    m_startRequested = true;
    m_startupTimer.start(m_startupTimeoutMs);
    if (!m_machine.isRunning())
        m_machine.start();
    // Otherwise the machine is still stopping; it starts again when it has stopped.
}

void ClientProcessManager::Start(QMessageBox* box)
{
    switch (m_currentState) {
    case State_Inactive:
    case State_ShutDown: break;
    // Emitted again for a client that is already up, so a caller waiting for Started gets its
    // answer in this call too.
    case State_Ready: emit Started(); return;
    case State_ShuttingDown: emit Error(tr("Server is shutting down")); return;
    case State_Error: emit Error(m_lastError); return;
    case State_InitializingProcess:
        // A client that has reported itself ready while the event loop was busy elsewhere is
        // believed now: Started comes before this returns.
        TakeReadyReport();
        return;
    default: return; // starting: Started follows
    }
    if (!box) {
        StartMachine();
        return;
    }
    box->setIcon(QMessageBox::Information);
    box->setText(tr("Please wait for the client process to startup..."));
    box->setStandardButtons(QMessageBox::NoButton);
    // This object is the receiver of this call's connections: destroying it at the end drops
    // them together with any of their calls still queued, so the closed box is never touched.
    auto* context = new QObject;
    QPointer<QMessageBox> guardedBox(box);
    // Connected before the machine starts, so no outcome is missed, and queued, so that the box is
    // accepted from within exec; an accept made before exec would be lost and the box would stay
    // open.
    const QMetaObject::Connection started = connect(
        this, &ClientProcessManager::Started, context,
        [guardedBox] {
            if (guardedBox)
                guardedBox->accept();
        },
        Qt::QueuedConnection);
    // On failure the box is not closed but becomes an error message with an Ok button, so exec
    // returns only when the user dismisses it.
    const QMetaObject::Connection failed = connect(
        this, &ClientProcessManager::Error, context,
        [guardedBox](const QString& text) {
            if (!guardedBox)
                return;
            guardedBox->setIcon(QMessageBox::Critical);
            guardedBox->setText(text);
            guardedBox->setStandardButtons(QMessageBox::Ok);
        },
        Qt::QueuedConnection);
    StartMachine();
    box->exec();
    disconnect(started);
    disconnect(failed);
    delete context;
}

void ClientProcessManager::TakeReadyReport()
{
    const SocketPtr client = m_client.lock();
    if (!client)
        return;
    // A report read here reaches OnMessage through MessageReceived, and that emits ProcessIsReady.
    client->ReadPending();
    // The report's transition is posted to the machine; delivered now, it enters Ready.
    if (m_currentState == State_InitializingProcess)
        QCoreApplication::sendPostedEvents(&m_machine, QEvent::MetaCall);
}

void ClientProcessManager::StartNow()
{
    Start(nullptr);
    // The machine posts its start and each transition to itself: delivered here, it opens the
    // server and launches the process before this returns. A few steps at most; an error or a
    // state beyond the launch ends them.
    for (int step = 0; step < 4; ++step) {
        // These are the states from which the launch has not been reached. ShutDown is among them
        // because m_currentState keeps that value while the machine finishes stopping and starts
        // again.
        if (m_currentState != State_Inactive && m_currentState != State_ShutDown
            && m_currentState != State_StartingServer)
            break;
        QCoreApplication::sendPostedEvents(&m_machine, QEvent::MetaCall);
    }
}

// Shuts the client down and starts it again once Stopped arrives. If nothing is running, Shutdown
// emits Stopped at once and the new start is requested before this returns.
void ClientProcessManager::StopAsync()
{
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(this, &ClientProcessManager::Stopped, this, [this, once] {
        // Disconnects itself first, so that later stops do not start the client again.
        disconnect(*once);
        Start(nullptr);
    });
    Shutdown(nullptr);
}

// Without a loop this only requests the shutdown and returns; with one it blocks until Stopped,
// Error or the time limit. A shutdown already under way returns at once in either case.
void ClientProcessManager::Shutdown(QEventLoop* loop)
{
    switch (m_currentState) {
    case State_Inactive:
    case State_ShutDown: emit Stopped(); return;
    case State_ShuttingDown: return;
    default: break;
    }
    if (!loop) {
        emit ShutdownProcess();
        return;
    }
    // The timer is also the receiver of the two connections below, so deleting it drops any of
    // their calls still queued before the caller's loop can go away.
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, loop, &QEventLoop::quit);
    const auto done = [timer, loop] {
        timer->stop();
        loop->quit();
    };
    // Queued because quit has no effect on a loop that is not yet running; a Stopped emitted
    // before exec is then still delivered inside it.
    connect(this, &ClientProcessManager::Stopped, timer, done, Qt::QueuedConnection);
    connect(this, &ClientProcessManager::Error, timer, done, Qt::QueuedConnection);
    emit ShutdownProcess();
    timer->start(kShutdownWaitMs);
    loop->exec(QEventLoop::ExcludeUserInputEvents);
    delete timer;
}

// Runs on each state entry. The new state is stored first, because slots called by the signals
// below read it.
void ClientProcessManager::SetCurrentState(State state)
{
    m_currentState = state;
    // Stopped before any signal is emitted: a slot on Stopped may call Start, and the timer that
    // sets going must keep running.
    if (state == State_Ready || state == State_ShuttingDown || state == State_ShutDown || state == State_Error)
        m_startupTimer.stop();
    const std::shared_ptr<exporter::Server> server = m_delegate->Server();
    const std::shared_ptr<ClientProcess> process = m_delegate->Process();
    switch (state) {
    case State_StartingServer:
        // The request is now taken up; left set, it would make the machine start again after the
        // next stop and block further Start calls.
        m_startRequested = false;
        if (server->Start())
            emit LaunchProcess();
        else
            emit Error(tr("The rendering process server could not be started."));
        break;
    case State_LaunchingProcess:
        // The state can be entered again after a restart; a second connection would report each
        // client twice.
        connect(server.get(), &exporter::Server::ClientConnected, this, &ClientProcessManager::OnClientConnected,
                Qt::UniqueConnection);
        // Lambda connections cannot be made unique, so those of an earlier launch are dropped
        // before new ones are made.
        DisconnectProcess();
        connect(process.get(), &ClientProcess::Error, this, [this](const QString& text) {
            // Dropped before the error is passed on, so that the exit which may follow is not
            // reported as a crash as well.
            DisconnectProcess();
            emit Error(text);
        });
        if (process->Start()) {
            // The process id exists only after a successful start, so the server is told it here.
            server->SetClientProcessId(process->ProcessId());
            connect(process.get(), &ClientProcess::Finished, this, &ClientProcessManager::OnProcessFinished);
        } else {
            emit Error(tr("Could not launch the render process. Please reinstall %2.")
                           .arg(QCoreApplication::applicationName()));
        }
        break;
    case State_InitializingProcess: {
        InitializeMsg msg;
        msg.edition = m_edition;
        Send(msg);
        break;
    }
    case State_Ready: emit Started(); break;
    case State_ShuttingDown:
        // The server is silenced and stopped before the process, so a late connection cannot raise
        // an error during the shutdown.
        server->disconnect(this);
        server->Stop();
        DisconnectClient();
        m_client.reset();
        process->Stop();
        // Needed when the process had already ended or its signals were disconnected after an
        // error, as Finished then does not arrive here. If OnProcessFinished has emitted the same
        // signal during Stop, the second one finds no transition in ShutDown and does nothing.
        emit ProcessWasStopped();
        break;
    case State_ShutDown:
        // The machine completes its stop only after this entry is done. A Start made from a slot
        // on Stopped therefore just sets m_startRequested, and the handler of the machine's
        // stopped signal carries it out.
        m_machine.stop();
        emit Stopped();
        break;
    case State_Error:
        // Only the listening ends here; the server and the process are stopped when
        // ShutdownProcess leads on to ShuttingDown.
        server->disconnect(this);
        DisconnectClient();
        DisconnectProcess();
        break;
    case State_Inactive: break;
    }
}

void ClientProcessManager::OnClientConnected(SocketPtr socket)
{
    // One client is expected, and only while launching: a second connection during initialisation
    // or later turns the whole run into an error.
    if (m_currentState != State_LaunchingProcess) {
        emit Error(tr("Unexpected client connection."));
        return;
    }
    m_client = socket;
    connect(socket.get(), &Socket::MessageReceived, this, &ClientProcessManager::OnMessage);
    emit ClientWasConnected();
}

void ClientProcessManager::OnMessage(MsgPtr msg)
{
    // Passed on before it is examined, so listeners see each message, including those that change
    // the state.
    emit MessageWasReceived(msg);
    if (msg->Type() == StateChangedMsg::TypeId) {
        if (static_cast<const StateChangedMsg&>(*msg).state == 1)
            emit ProcessIsReady();
    } else if (msg->Type() == ErrorMsg::TypeId && m_currentState == State_InitializingProcess) {
        // A client that reports an error while initialising is shut down without Error being
        // emitted here; its message has already gone out through MessageWasReceived.
        Shutdown(nullptr);
    }
}

// The exit code is ignored: outside a shutdown any end of the process counts as a crash, even one
// with code 0.
void ClientProcessManager::OnProcessFinished(int)
{
    DisconnectClient();
    DisconnectProcess();
    if (m_currentState == State_ShuttingDown)
        emit ProcessWasStopped();
    else
        emit Error(tr("The render process crashed. Please try again."));
}

void ClientProcessManager::DisconnectClient()
{
    if (const SocketPtr client = m_client.lock())
        client->disconnect(this);
}

void ClientProcessManager::DisconnectProcess()
{
    if (const std::shared_ptr<ClientProcess> process = m_delegate->Process())
        process->disconnect(this);
}

} // namespace kesp::ui::exporter
