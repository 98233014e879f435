#pragma once

#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace kesp::platform {

/// The named event of a host process: a POSIX named semaphore the host has created. The host
/// passes the name without its leading '/', which is added here. Events are only ever opened,
/// never created or removed: their life is the host's.
class HostEvent {
public:
    enum class WaitResult {
        Signalled,
        TimedOut,
        Failed,
    };

    /// The event of that name, or null when no such semaphore exists (or the name cannot be one).
    static std::unique_ptr<HostEvent> Open(const QString& name);
    ~HostEvent();
    HostEvent(const HostEvent&) = delete;
    HostEvent& operator=(const HostEvent&) = delete;

    /// Signals the event once; false when the system refuses.
    bool Post();
    /// Waits at most `milliseconds` on the monotonic clock for the event to be signalled.
    WaitResult Wait(int milliseconds);

private:
    explicit HostEvent(void* semaphore);
    void* m_semaphore;
};

/// The descriptors a host leaves open across `exec` for its child: the two pipes and the host's
/// process descriptor (pidfd). They are the child's as they stand and are never duplicated.
class HostChannel {
public:
    /// A descriptor number as the command line gives it, read like `atoi`: leading blanks, an
    /// optional sign, then digits up to the first other character; no digits, or a value beyond
    /// 32 bits, give 0.
    static int ParseHandle(const QString& text);

    /// Reads up to `size` bytes, waiting until at least one is there. The count read; 0 at the
    /// end of the pipe; -1 on a failure.
    static std::ptrdiff_t ReadSome(int fd, void* buffer, std::size_t size);
    /// Reads exactly `size` bytes, repeating partial reads; false at the end of the pipe or on a
    /// failure.
    static bool ReadExactly(int fd, void* buffer, std::size_t size);
    /// One write of `size` bytes; the count written, or -1.
    static std::ptrdiff_t WriteOnce(int fd, const void* buffer, std::size_t size);
    /// Bytes waiting in the pipe without reading them; -1 on a failure.
    static int BytesWaiting(int fd);
    /// True when the process of the descriptor (a pidfd) has ended, without waiting.
    static bool ProcessHasEnded(int processFd);
    static void Close(int fd);
    /// A write to a pipe whose reader has gone reports the failure instead of ending the program.
    static void IgnoreBrokenPipeSignal();
};

/// Watches a process, by its descriptor, on a thread of its own. Once the process has ended,
/// `ended` runs on that thread while the watch is serving (at once, or as soon as serving is
/// set); not while it is not. A descriptor the kernel refuses counts as an ended process.
class ProcessWatch {
public:
    ProcessWatch(int processFd, std::function<void()> ended);
    ~ProcessWatch();
    ProcessWatch(const ProcessWatch&) = delete;
    ProcessWatch& operator=(const ProcessWatch&) = delete;

    void SetServing(bool serving) { m_serving.store(serving); }

private:
    void Watch();

    const int m_processFd;
    const std::function<void()> m_ended;
    int m_stop[2] = {-1, -1};
    std::atomic<bool> m_serving{false};
    std::thread m_thread;
};

} // namespace kesp::platform
