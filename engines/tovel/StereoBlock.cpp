#include "engines/tovel/StereoBlock.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kesp::tovel {
namespace {

/// std::max(peak, value), by value so that a running peak stays in a register.
float Raise(float peak, float value) { return peak < value ? value : peak; }

/// The running peaks of one loop: eight values at a time in two vectors of (left, right, left,
/// right), where SSE is there, and one at a time for the rest.
class PeakRun {
public:
#if defined(__SSE2__)
    /// The levels of values i to i + 7, i a multiple of 8. `_mm_max_ps(level, peak)` keeps the
    /// peak where the level is not a number, as `Raise` does.
    void Raise8(__m128 first, __m128 second)
    {
        m_vector0 = _mm_max_ps(first, m_vector0);
        m_vector1 = _mm_max_ps(second, m_vector1);
    }
#endif
    void Raise1(std::size_t i, float level)
    {
        float& peak = i % 2 ? m_peaks.right : m_peaks.left;
        peak = Raise(peak, level);
    }
    StereoPeaks Result() const
    {
        StereoPeaks peaks = m_peaks;
#if defined(__SSE2__)
        float lanes[4];
        _mm_storeu_ps(lanes, _mm_max_ps(m_vector0, m_vector1));
        peaks.left = Raise(Raise(peaks.left, lanes[0]), lanes[2]);
        peaks.right = Raise(Raise(peaks.right, lanes[1]), lanes[3]);
#endif
        return peaks;
    }

private:
#if defined(__SSE2__)
    __m128 m_vector0 = _mm_setzero_ps();
    __m128 m_vector1 = _mm_setzero_ps();
#endif
    StereoPeaks m_peaks;
};

#if defined(__SSE2__)
__m128 AbsOf(__m128 values) { return _mm_and_ps(values, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff))); }
#endif

} // namespace

void AddScaledStereo(const float* in, std::size_t values, float left, float right, float* out, StereoPeaks* peaks)
{
    const float gains[2] = {left, right};
    PeakRun run;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128 gain = _mm_setr_ps(left, right, left, right);
    for (; i + 8 <= values; i += 8) {
        const __m128 first = _mm_mul_ps(gain, _mm_loadu_ps(in + i));
        const __m128 second = _mm_mul_ps(gain, _mm_loadu_ps(in + i + 4));
        _mm_storeu_ps(out + i, _mm_add_ps(_mm_loadu_ps(out + i), first));
        _mm_storeu_ps(out + i + 4, _mm_add_ps(_mm_loadu_ps(out + i + 4), second));
        if (peaks)
            run.Raise8(AbsOf(first), AbsOf(second));
    }
#endif
    for (; i < values; ++i) {
        const float value = gains[i % 2] * in[i];
        out[i] += value;
        run.Raise1(i, std::abs(value));
    }
    if (peaks) {
        const StereoPeaks added = run.Result();
        peaks->left = Raise(peaks->left, added.left);
        peaks->right = Raise(peaks->right, added.right);
    }
}

StereoPeaks AddStereo(const float* in, std::size_t values, float* out)
{
    PeakRun run;
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= values; i += 8) {
        const __m128 first = _mm_loadu_ps(in + i);
        const __m128 second = _mm_loadu_ps(in + i + 4);
        _mm_storeu_ps(out + i, _mm_add_ps(_mm_loadu_ps(out + i), first));
        _mm_storeu_ps(out + i + 4, _mm_add_ps(_mm_loadu_ps(out + i + 4), second));
        run.Raise8(AbsOf(first), AbsOf(second));
    }
#endif
    for (; i < values; ++i) {
        out[i] += in[i];
        run.Raise1(i, std::abs(in[i]));
    }
    return run.Result();
}

StereoPeaks StereoPeaksOf(const float* in, std::size_t values)
{
    PeakRun run;
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= values; i += 8)
        run.Raise8(AbsOf(_mm_loadu_ps(in + i)), AbsOf(_mm_loadu_ps(in + i + 4)));
#endif
    for (; i < values; ++i)
        run.Raise1(i, std::abs(in[i]));
    return run.Result();
}

StereoPeaks LimitedStereoPeaks(const float* in, std::size_t values)
{
    PeakRun run;
    std::size_t i = 0;
#if defined(__SSE2__)
    // `_mm_min_ps(level, one)` gives one where the level is not a number, as std::min(1.0f, it).
    const __m128 one = _mm_set1_ps(1.0f);
    for (; i + 8 <= values; i += 8)
        run.Raise8(_mm_min_ps(AbsOf(_mm_loadu_ps(in + i)), one), _mm_min_ps(AbsOf(_mm_loadu_ps(in + i + 4)), one));
#endif
    for (; i < values; ++i) {
        const float level = std::abs(in[i]);
        run.Raise1(i, level < 1.0f ? level : 1.0f);
    }
    return run.Result();
}

StereoPeaks ClampStereo(float* samples, std::size_t values)
{
    PeakRun run;
    std::size_t i = 0;
#if defined(__SSE2__)
    // `_mm_max_ps(-1, v)` and `_mm_min_ps(1, v)` keep a value that is not a number, as std::clamp.
    const __m128 low = _mm_set1_ps(-1.0f);
    const __m128 high = _mm_set1_ps(1.0f);
    for (; i + 8 <= values; i += 8) {
        const __m128 first = _mm_loadu_ps(samples + i);
        const __m128 second = _mm_loadu_ps(samples + i + 4);
        _mm_storeu_ps(samples + i, _mm_min_ps(high, _mm_max_ps(low, first)));
        _mm_storeu_ps(samples + i + 4, _mm_min_ps(high, _mm_max_ps(low, second)));
        run.Raise8(AbsOf(first), AbsOf(second));
    }
#endif
    for (; i < values; ++i) {
        const float value = samples[i];
        const float floored = value < -1.0f ? -1.0f : value;
        samples[i] = 1.0f < floored ? 1.0f : floored;
        run.Raise1(i, std::abs(value));
    }
    return run.Result();
}

} // namespace kesp::tovel
