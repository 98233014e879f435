/*
 * Measures elapsed time as the difference between two steady_clock tick counts, one stored by
 * Start and one read at each query, so a query leaves the timer running and another Start begins
 * afresh.
 */
#include "common/HighResolutionTimer.h"

#include <chrono>
#include <stdexcept>

namespace kesp::ui::common {

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

HighResolutionTimer::HighResolutionTimer()
    : m_frequency(static_cast<std::int64_t>(Clock::period::den / Clock::period::num))
{
}

std::int64_t HighResolutionTimer::Now() const
{
    return static_cast<std::int64_t>(Clock::now().time_since_epoch().count());
}

void HighResolutionTimer::Start()
{
    m_start = Now();
    m_started = true;
}

double HighResolutionTimer::ElapsedSeconds() const
{
    if (!m_started)
        throw std::runtime_error("Timer has not been started");
    return static_cast<double>(Now() - m_start) / static_cast<double>(m_frequency);
}

std::int64_t HighResolutionTimer::ElapsedMilliseconds() const
{
    if (!m_started)
        throw std::runtime_error("Timer has not been started");
    // Multiplying before dividing keeps times under a second: 1,500,000 ticks at 1,000,000,000 per
    // second give 1 ms, the remainder being cut off.
    return (Now() - m_start) * 1000 / m_frequency;
}

} // namespace kesp::ui::common
