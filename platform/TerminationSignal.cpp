/*
 * Carries SIGTERM from the signal handler to the event loop through a pipe shared by the whole
 * process. The constructor opens the pipe, installs the handler and only then creates the
 * notifier, which thus marks the object in charge. The destructor restores the previous handler
 * before it closes the pipe.
 */
#include "platform/TerminationSignal.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace kesp::platform {
namespace {

// Read end [0] and write end [1] of the pipe; -1 while no object watches.
int g_pipe[2] = {-1, -1};
struct sigaction g_previous;

void OnTerminationSignal(int)
{
    // The interrupted code may be about to read errno, which the write can change.
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a pending request.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignal::TerminationSignal(QObject* parent)
    : QObject(parent)
{
    if (g_pipe[0] >= 0)
        return;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    if (::sigaction(SIGTERM, &sa, &g_previous) != 0) {
        ::close(g_pipe[0]);
        ::close(g_pipe[1]);
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { OnReadable(); });
}

TerminationSignal::~TerminationSignal()
{
    // An object without a notifier does not own the pipe or the handler and must leave both alone.
    if (!m_notifier)
        return;
    ::sigaction(SIGTERM, &g_previous, nullptr);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void TerminationSignal::OnReadable()
{
    // Several signals may have queued bytes; draining them all gives one emission.
    char bytes[16];
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) { }
    emit TerminationRequested();
}

} // namespace kesp::platform
