#pragma once

#include <cstddef>

namespace kesp::tovel {

/// The peaks of the left and right values of a block.
struct StereoPeaks {
    float left = 0.0f;
    float right = 0.0f;
};

// Loops over `values` interleaved stereo floats, the left at even indices. Each value comes out
// as the plain expression in the comment gives it, the same to the bit with or without SSE, and
// a peak passes over a value that is not a number, as std::max with the peak first does.

/// out[i] += gain * in[i], the gain `left` or `right`; with `peaks`, raises them to the
/// |gain * in[i]| added.
void AddScaledStereo(const float* in, std::size_t values, float left, float right, float* out, StereoPeaks* peaks);
/// out[i] += in[i]; the peaks of |in[i]|.
StereoPeaks AddStereo(const float* in, std::size_t values, float* out);
/// The peaks of |in[i]|.
StereoPeaks StereoPeaksOf(const float* in, std::size_t values);
/// The peaks of std::min(1.0f, |in[i]|), where a value that is not a number counts as 1.
StereoPeaks LimitedStereoPeaks(const float* in, std::size_t values);
/// samples[i] = std::clamp(samples[i], -1.0f, 1.0f); the peaks of |samples[i]| before.
StereoPeaks ClampStereo(float* samples, std::size_t values);

} // namespace kesp::tovel
