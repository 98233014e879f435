/*
 * Lets a child process signal and read from its host through named semaphores and inherited
 * descriptors, and notice when the host ends. Reads, writes and waits start again when a signal
 * interrupts them, so callers do not have to handle EINTR. ProcessWatch polls the process
 * descriptor on its own thread together with a private pipe, through which the destructor wakes
 * that thread. An atomic flag shared with that thread decides when the callback may run.
 */
#include "platform/HostChannel.h"

#include <cerrno>
#include <climits>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <utility>

namespace kesp::platform {

std::unique_ptr<HostEvent> HostEvent::Open(const QString& name)
{
    // A semaphore name takes one leading slash and no other, so a name that already holds one is
    // refused before the prefix is added.
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return nullptr;
    const QByteArray path = QByteArray("/") + name.toUtf8();
    sem_t* semaphore = sem_open(path.constData(), 0);
    if (semaphore == SEM_FAILED)
        return nullptr;
    return std::unique_ptr<HostEvent>(new HostEvent(semaphore));
}

HostEvent::HostEvent(void* semaphore)
    : m_semaphore(semaphore)
{
}

HostEvent::~HostEvent() { sem_close(static_cast<sem_t*>(m_semaphore)); }

bool HostEvent::Post() { return sem_post(static_cast<sem_t*>(m_semaphore)) == 0; }

HostEvent::WaitResult HostEvent::Wait(int milliseconds)
{
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += milliseconds / 1000;
    deadline.tv_nsec += long(milliseconds % 1000) * 1000000L;
    // The nanoseconds must stay below one second or the wait is rejected. With the clock at 10 s
    // 700000000 ns and 1500 ms to wait, the sum is 11 s 1200000000 ns, which becomes 12 s
    // 200000000 ns. The deadline is absolute, so a wait resumed after a signal does not start its
    // time again.
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    for (;;) {
        if (sem_clockwait(static_cast<sem_t*>(m_semaphore), CLOCK_MONOTONIC, &deadline) == 0)
            return WaitResult::Signalled;
        if (errno == EINTR)
            continue;
        return errno == ETIMEDOUT ? WaitResult::TimedOut : WaitResult::Failed;
    }
}

int HostChannel::ParseHandle(const QString& text)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n
           && (text.at(i) == QLatin1Char(' ') || (text.at(i) >= QLatin1Char('\t') && text.at(i) <= QLatin1Char('\r'))))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    long long value = 0;
    bool any = false;
    for (; i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        any = true;
        value = value * 10 + (text.at(i).unicode() - '0');
        // Testing after each digit keeps the value from overflowing. One past INT_MAX is let
        // through because 2147483648 with a minus sign is INT_MIN; without the sign, the range
        // check below turns it into 0.
        if (value > (long long)INT_MAX + 1)
            return 0;
    }
    if (!any)
        return 0;
    if (negative)
        value = -value;
    if (value > INT_MAX || value < INT_MIN)
        return 0;
    return int(value);
}

std::ptrdiff_t HostChannel::ReadSome(int fd, void* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t got = read(fd, buffer, size);
        if (got < 0 && errno == EINTR)
            continue;
        return got;
    }
}

bool HostChannel::ReadExactly(int fd, void* buffer, std::size_t size)
{
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const std::ptrdiff_t got = ReadSome(fd, bytes + done, size - done);
        // Bytes read before the failure have already left the pipe, so the caller cannot simply
        // repeat the whole read.
        if (got <= 0)
            return false;
        done += std::size_t(got);
    }
    return true;
}

std::ptrdiff_t HostChannel::WriteOnce(int fd, const void* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t put = write(fd, buffer, size);
        if (put < 0 && errno == EINTR)
            continue;
        return put;
    }
}

int HostChannel::BytesWaiting(int fd)
{
    int count = 0;
    if (ioctl(fd, FIONREAD, &count) != 0)
        return -1;
    return count;
}

bool HostChannel::ProcessHasEnded(int processFd)
{
    pollfd entry{};
    entry.fd = processFd;
    entry.events = POLLIN;
    // The zero timeout makes this a check without waiting. A pidfd turns readable when its process
    // ends, and a closed descriptor reports POLLNVAL, which counts as ended too.
    const int ready = poll(&entry, 1, 0);
    return ready > 0 && (entry.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void HostChannel::Close(int fd)
{
    // ParseHandle gives 0 for unusable text, so 0 means "no descriptor" here and standard input is
    // left open.
    if (fd > 0)
        close(fd);
}

void HostChannel::IgnoreBrokenPipeSignal() { signal(SIGPIPE, SIG_IGN); }

namespace {

/// Waits up to `milliseconds` (-1: without end); true when the stop descriptor, the first, is
/// ready.
bool StopAsked(pollfd* entries, nfds_t count, int milliseconds)
{
    for (;;) {
        // Cleared first, so that a failed poll leaves no old events for the callers to test.
        for (nfds_t i = 0; i < count; ++i)
            entries[i].revents = 0;
        const int ready = poll(entries, count, milliseconds);
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0 && entries[0].revents != 0;
    }
}

constexpr int kServingPollMilliseconds = 10;

} // namespace

ProcessWatch::ProcessWatch(int processFd, std::function<void()> ended)
    : m_processFd(processFd)
    , m_ended(std::move(ended))
{
    // Without the pipe no thread is started, and the destructor then has nothing to join or close.
    if (pipe2(m_stop, O_CLOEXEC) != 0) {
        m_stop[0] = m_stop[1] = -1;
        return;
    }
    m_thread = std::thread([this] { Watch(); });
}

ProcessWatch::~ProcessWatch()
{
    if (m_thread.joinable()) {
        const char stop = 1;
        // The byte makes the thread's stop entry ready. The join has to come before the closing
        // below, because the thread polls these descriptors until it returns.
        while (write(m_stop[1], &stop, 1) < 0 && errno == EINTR) { }
        m_thread.join();
    }
    for (int fd : m_stop)
        if (fd >= 0)
            close(fd);
}

void ProcessWatch::Watch()
{
    pollfd entries[2] = {{m_stop[0], POLLIN, 0}, {m_processFd, POLLIN, 0}};
    while (entries[1].revents == 0) {
        if (StopAsked(entries, 2, -1))
            return;
    }
    for (;;) {
        if (m_serving.load()) {
            if (m_ended)
                m_ended();
            return;
        }
        // An ended process keeps its descriptor ready, so polling it again would return at once
        // and spin. Only the stop pipe is waited on, and the timeout brings the loop back to look
        // at the serving flag.
        if (StopAsked(entries, 1, kServingPollMilliseconds))
            return;
    }
}

} // namespace kesp::platform
