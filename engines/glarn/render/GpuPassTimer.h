#pragma once

namespace kesp::glarn {

/// The GPU time of the GL commands issued between `Begin` and `End`, by a GL_TIME_ELAPSED timer
/// query. `End` waits for the result, so it is for profiling only. Without timer queries (neither
/// GL 3.3 nor GL_ARB_timer_query) it measures nothing and `End` answers 0. Needs the context it
/// was made in current; one query is open at a time.
class GpuPassTimer {
public:
    GpuPassTimer();
    ~GpuPassTimer();
    GpuPassTimer(const GpuPassTimer&) = delete;
    GpuPassTimer& operator=(const GpuPassTimer&) = delete;

    static bool Available();

    void Begin();
    /// Milliseconds between `Begin` and now on the GPU; 0 when nothing was begun.
    double End();

private:
    unsigned int m_query = 0;
    bool m_open = false;
};

} // namespace kesp::glarn
