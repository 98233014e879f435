/*
 * Collects pass timings of one effect into a bounded list of frames. BeginFrame opens an empty
 * frame, RecordPass appends to it, RecordKernel adds to its latest pass and EndFrame moves it to
 * the finished frames; between EndFrame and the next BeginFrame, records are ignored. The public
 * methods lock one mutex, since the recording and reading threads share the state.
 */
#include "engines/zelk/EffectProfiler.h"

#include "engines/ledra/effects/EffectInstance.h"

namespace kesp::zelk {

void EffectProfiler::SetEffect(const std::shared_ptr<ledra::EffectInstance>& effect)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_effect = effect;
    m_effectAddress = effect.get();
    m_effectId = effect ? effect->ID() : qvtl::QvID::Null();
    m_frames.clear();
    // A frame still open for the previous effect is abandoned; BeginFrame replaces what m_current
    // holds.
    m_open = false;
}

void EffectProfiler::ResetEffect() { SetEffect(nullptr); }

// Takes no lock: callers already hold m_mutex, and std::mutex must not be locked twice by one
// thread.
bool EffectProfiler::Profiles(const ledra::EffectInstance& effect) const
{
    // The render thread draws a copy of the project whose objects keep their identifiers.
    if (m_effect.expired())
        return false;
    // The expiry check above keeps a new object at a reused address from matching. Null
    // identifiers are excluded so that two effects without one are not confused.
    return m_effectAddress == &effect || (!m_effectId.IsNull() && effect.ID() == m_effectId);
}

bool EffectProfiler::IsProfiled(const ledra::EffectInstance& effect) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return Profiles(effect);
}

std::vector<EffectProfiler::FramePerformance> EffectProfiler::GetPerformanceData() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return {m_frames.begin(), m_frames.end()};
}

void EffectProfiler::EnableSubFrame(bool enabled)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_subFrame = enabled;
}

void EffectProfiler::EnableGL(bool enabled)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_gl = enabled;
}

void EffectProfiler::EnableCL(bool enabled)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_cl = enabled;
}

bool EffectProfiler::SubFrameEnabled() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_subFrame;
}

bool EffectProfiler::GLEnabled() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_gl;
}

bool EffectProfiler::CLEnabled() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_cl;
}

void EffectProfiler::BeginFrame(const ledra::EffectInstance& effect)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!Profiles(effect))
        return;
    // A second begin without an end discards the passes gathered so far.
    m_current = FramePerformance();
    m_open = true;
}

void EffectProfiler::RecordPass(const ledra::EffectInstance& effect, double fraction, double cpuTime, double glTime)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_open || !Profiles(effect))
        return;
    PassPerformance pass;
    // Clamped to 0..1, so 1.2 is stored as 1 and -0.1 as 0.
    pass.fraction = fraction < 0.0 ? 0.0 : fraction > 1.0 ? 1.0 : fraction;
    pass.cpuTime = m_subFrame ? cpuTime : 0.0;
    pass.glTime = m_gl ? glTime : 0.0;
    m_current.passes.push_back(std::move(pass));
}

void EffectProfiler::RecordKernel(const ledra::EffectInstance& effect, const std::string& name, double time)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // A kernel needs a pass to belong to; back() on an empty vector is undefined.
    if (!m_open || !m_cl || !Profiles(effect) || m_current.passes.empty())
        return;
    m_current.passes.back().kernels.push_back({name, time});
}

void EffectProfiler::EndFrame(const ledra::EffectInstance& effect, double totalTime)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_open || !Profiles(effect))
        return;
    m_current.totalTime = totalTime;
    m_frames.push_back(std::move(m_current));
    m_current = FramePerformance();
    m_open = false;
    // The 65th finished frame pushes out the first.
    while (m_frames.size() > MaxFrames)
        m_frames.pop_front();
}

} // namespace kesp::zelk
