/*
 * Wraps a QProcess and turns its end and its parsed standard-error output into signals. Start and
 * Stop block the calling thread while they wait, and Stop moves from a polite request to a forced
 * kill. The QProcess and its connections are made once in the constructor and serve every later
 * start.
 */
#include "exporter/ClientProcess.h"

#include "common/settings/EditionConstants.h"
#include "exporter/protocol/ClientErrorLine.h"
#include "platform/ExecutableSuffix.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <stdexcept>

namespace kesp::ui::exporter {

namespace {
constexpr int kStartTimeoutMs = 30000;
constexpr int kStopWaitMs = 3000;
} // namespace

ClientProcess::ClientProcess(const QString& program, const QStringList& arguments)
    : m_process(new QProcess)
{
    // Queued delivery of Finished looks its argument type up by the name written in the signal, so
    // that name is registered.
    qRegisterMetaType<int32_t>("int32_t");
    m_process->setProgram(program);
    m_process->setArguments(arguments);
    m_process->setStandardOutputFile(QProcess::nullDevice()); // never read
    // Made once: the process may be started again after it stopped.
    connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this](int exitCode, QProcess::ExitStatus) { emit Finished(exitCode); });
    connect(m_process, &QProcess::readyReadStandardError, this, &ClientProcess::OnStandardError);
}

ClientProcess::~ClientProcess()
{
    // Cut before stopping: the waits in Stop can make the QProcess report its end, and Finished
    // would then be emitted from an object being destroyed. Being called in a destructor, Stop is
    // this class's own version, not an override.
    m_process->disconnect(this);
    Stop();
    delete m_process;
}

std::shared_ptr<ClientProcess> ClientProcess::Create(const QUuid& serverName, int edition)
{
    return std::make_shared<ClientProcess>(ProgramPath(edition), QStringList{serverName.toString()});
}

QString ClientProcess::ProgramPath(int edition)
{
    QString name;
    try {
        name = common::EditionConstants::RenderClientProgramName(edition);
    } catch (const std::exception&) {
        // An empty path stands for an edition without a client; Start refuses it without trying to
        // launch anything.
        return {};
    }
    return QDir(QCoreApplication::applicationDirPath()).absolutePath() + QLatin1Char('/') + name
        + platform::ExecutableSuffix();
}

bool ClientProcess::Start()
{
    if (m_process->program().isEmpty())
        return false;
    m_process->start(QIODevice::ReadOnly | QIODevice::Text);
    return m_process->waitForStarted(kStartTimeoutMs);
}

bool ClientProcess::IsRunning() const { return m_process->isOpen() && m_process->state() == QProcess::Running; }

void ClientProcess::Stop()
{
    if (!IsRunning())
        return;
    m_process->terminate();
    // waitForFinished answers false on a timeout, so the second call grants another 3000 ms. A
    // client that ignores the request thus holds the caller for 6000 ms before the kill and up to
    // 9000 ms in all.
    if (m_process->waitForFinished(kStopWaitMs) || m_process->waitForFinished(kStopWaitMs))
        return;
    m_process->kill();
    m_process->waitForFinished(kStopWaitMs);
}

qint64 ClientProcess::ProcessId() const { return IsRunning() ? m_process->processId() : 0; }
QString ClientProcess::Program() const { return m_process->program(); }
QStringList ClientProcess::Arguments() const { return m_process->arguments(); }

void ClientProcess::OnStandardError()
{
    for (const QString& text : ClientErrorLine::Parse(m_process->readAllStandardError()))
        emit Error(text);
}

} // namespace kesp::ui::exporter
