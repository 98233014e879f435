#pragma once

#include <QtGlobal>

namespace kesp::platform {

/// A wait for a descriptor to become readable that another thread can end at once (`Wake`):
/// one thread that both reads a connection and sends what others give it waits for either with
/// no polling delay. Without a wake-up descriptor of the system, `Wait` sleeps on the descriptor
/// alone for the time given.
class WakeableWait {
public:
    WakeableWait();
    ~WakeableWait();
    WakeableWait(const WakeableWait&) = delete;
    WakeableWait& operator=(const WakeableWait&) = delete;

    /// True when `Wake` ends a wait before its time.
    bool CanWake() const { return m_wake >= 0; }

    /// Ends the current or the next `Wait` (any thread; wakes that come before a wait count as one).
    void Wake();

    enum Outcome { TimedOut = 0, Readable = 1, Woken = 2 };

    /// Waits up to `timeoutMs` until `descriptor` has bytes to read or was closed, or `Wake` was
    /// called; returns a combination of `Readable` and `Woken`, and takes the wake-up away.
    int Wait(qintptr descriptor, int timeoutMs);

private:
    int m_wake = -1;
};

} // namespace kesp::platform
