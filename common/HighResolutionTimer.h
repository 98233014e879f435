#pragma once

#include <cstdint>

namespace kesp::ui::common {

/// A stopwatch on the monotonic clock. Reading a timer that was never started raises
/// std::runtime_error "Timer has not been started".
class HighResolutionTimer {
public:
    HighResolutionTimer();

    void Start();
    bool IsStarted() const { return m_started; }
    double ElapsedSeconds() const;
    std::int64_t ElapsedMilliseconds() const;

private:
    std::int64_t Now() const;

    bool m_started = false;
    std::int64_t m_frequency = 0;
    std::int64_t m_start = 0;
};

} // namespace kesp::ui::common
