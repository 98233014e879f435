#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <cstdint>
#include <memory>

class QProcess;

namespace kesp::ui::exporter {

/// Starts, watches and stops one render client program. The client's marked standard-error lines
/// (`ClientErrorLine`) come out as `Error`; everything else it writes is dropped. GUI thread only.
class ClientProcess : public QObject {
    Q_OBJECT

public:
    /// A process of `program` with `arguments`; nothing is started.
    ClientProcess(const QString& program, const QStringList& arguments);
    /// Stops a process that still runs (as `Stop`) before it goes.
    ~ClientProcess() override;

    /// The edition's render client with the server's brace name as its one argument.
    static std::shared_ptr<ClientProcess> Create(const QUuid& serverName, int edition);
    /// "<the editor's folder>/ZavoraDazezovRenderClient" for edition 5000,
    /// ".../CorvelRenderClient" for 6000; empty for any other edition, which has no client.
    static QString ProgramPath(int edition);

    /// Starts the program and waits up to 30000 ms until it runs; false when it does not.
    virtual bool Start();
    virtual bool IsRunning() const;
    /// Asks a running program to end (SIGTERM), waits up to 3000 ms and 3000 ms more, then
    /// kills it (SIGKILL) and waits up to 3000 ms. Nothing when it does not run.
    virtual void Stop();

    /// The running program's process id; 0 when it does not run.
    virtual qint64 ProcessId() const;
    QString Program() const;
    QStringList Arguments() const;

signals:
    void Error(QString errorMessage);
    void Finished(int32_t returnCode);

private:
    void OnStandardError();

    QProcess* m_process; // owned; made without a parent
};

} // namespace kesp::ui::exporter
