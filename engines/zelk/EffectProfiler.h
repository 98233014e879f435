#pragma once

#include "qvtl/QvID.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kesp::ledra {
class EffectInstance;
}

namespace kesp::zelk {

/// Keeps how long the passes of one profiled effect instance take, frame by frame. The render
/// thread records (`BeginFrame`, `RecordPass`, `RecordKernel`, `EndFrame`); the GUI reads a copy
/// (`GetPerformanceData`). Times are milliseconds. The switches say which measurements the
/// renderer takes: CPU time of a pass (a steady clock around it), GL time (timer queries) and the
/// kernels' times; a measurement that is switched off is recorded as 0.
class EffectProfiler {
public:
    struct KernelPerformance {
        std::string name;
        double time = 0.0;
    };
    struct PassPerformance {
        /// Where the pass ends within the frame, 0 to 1; the previous pass's value is its start.
        double fraction = 0.0;
        double cpuTime = 0.0;
        double glTime = 0.0;
        std::vector<KernelPerformance> kernels;
    };
    struct FramePerformance {
        double totalTime = 0.0;
        std::vector<PassPerformance> passes;
    };

    /// The frames kept; older ones are dropped.
    static constexpr std::size_t MaxFrames = 64;

    /// Starts profiling `effect` with no frames; null stops profiling.
    void SetEffect(const std::shared_ptr<ledra::EffectInstance>& effect);
    /// Stops profiling and forgets the frames.
    void ResetEffect();
    /// Whether `effect` is the one profiled, or the render thread's copy of it (the same
    /// identifier).
    bool IsProfiled(const ledra::EffectInstance& effect) const;

    /// A copy of the frames, oldest first.
    std::vector<FramePerformance> GetPerformanceData() const;

    void EnableSubFrame(bool enabled);
    void EnableGL(bool enabled);
    /// Kept and passed on; a build without an OpenCL runtime records no kernels.
    void EnableCL(bool enabled);
    bool SubFrameEnabled() const;
    bool GLEnabled() const;
    bool CLEnabled() const;

    // Recording, by the renderer of the profiled effect. Calls for another effect do nothing.
    void BeginFrame(const ledra::EffectInstance& effect);
    /// One pass of the frame begun last; a switched-off measurement counts 0.
    void RecordPass(const ledra::EffectInstance& effect, double fraction, double cpuTime, double glTime);
    /// One kernel of the pass recorded last.
    void RecordKernel(const ledra::EffectInstance& effect, const std::string& name, double time);
    void EndFrame(const ledra::EffectInstance& effect, double totalTime);

    /// Measures the CPU time of one pass with the steady clock, from construction to `Elapsed`.
    class CpuTimer {
    public:
        CpuTimer()
            : m_start(std::chrono::steady_clock::now())
        {
        }
        double Elapsed() const
        {
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count();
        }

    private:
        std::chrono::steady_clock::time_point m_start;
    };

private:
    bool Profiles(const ledra::EffectInstance& effect) const;

    mutable std::mutex m_mutex;
    std::weak_ptr<ledra::EffectInstance> m_effect;
    const ledra::EffectInstance* m_effectAddress = nullptr;
    qvtl::QvID m_effectId = qvtl::QvID::Null();
    std::deque<FramePerformance> m_frames;
    bool m_open = false;
    FramePerformance m_current;
    bool m_subFrame = true;
    bool m_gl = true;
    bool m_cl = true;
};

} // namespace kesp::zelk
