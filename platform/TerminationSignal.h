#pragma once

#include <QObject>

class QSocketNotifier;

namespace kesp::platform {

/// Turns the termination request of the system (SIGTERM, sent when the desktop session ends or
/// another program asks this one to stop) into a signal on the GUI thread. The signal handler
/// only writes one byte into a pipe; a socket notifier on the pipe's other end emits
/// `TerminationRequested` from the event loop, where the program can end in its normal order.
/// One object per process; a second one while the first lives watches nothing.
class TerminationSignal : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignal(QObject* parent = nullptr);
    ~TerminationSignal() override;
    TerminationSignal(const TerminationSignal&) = delete;
    TerminationSignal& operator=(const TerminationSignal&) = delete;

    /// True when the handler is installed and this object is told of the requests.
    bool IsWatching() const { return m_notifier != nullptr; }

signals:
    void TerminationRequested();

private:
    void OnReadable();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace kesp::platform
