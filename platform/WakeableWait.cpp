#include "platform/WakeableWait.h"

#include <cerrno>
#include <cstdint>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace kesp::platform {

WakeableWait::WakeableWait()
    : m_wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

WakeableWait::~WakeableWait()
{
    if (m_wake >= 0)
        close(m_wake);
}

void WakeableWait::Wake()
{
    if (m_wake < 0)
        return;
    const std::uint64_t one = 1;
    // A counter already at its limit is woken all the same; nothing else can fail here.
    while (write(m_wake, &one, sizeof one) < 0 && errno == EINTR) { }
}

int WakeableWait::Wait(qintptr descriptor, int timeoutMs)
{
    pollfd fds[2] = {{int(descriptor), POLLIN, 0}, {m_wake, POLLIN, 0}};
    const nfds_t count = m_wake >= 0 ? 2 : 1;
    int ready = 0;
    do {
        ready = poll(fds, count, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0)
        return TimedOut;
    int outcome = TimedOut;
    // A closed or failed descriptor counts as readable: the reader finds out what happened.
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))
        outcome |= Readable;
    if (count == 2 && (fds[1].revents & POLLIN)) {
        std::uint64_t taken = 0;
        while (read(m_wake, &taken, sizeof taken) < 0 && errno == EINTR) { }
        outcome |= Woken;
    }
    return outcome;
}

} // namespace kesp::platform
