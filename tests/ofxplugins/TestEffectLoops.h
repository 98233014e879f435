#pragma once

// The pixel loops of the test effects on float RGBA pictures (premultiplied), shared by the
// bundle and by the benchmark that runs them without the host.

#include <algorithm>
#include <cstddef>

namespace zdtest::ofxloops {

/// Inverts the colour within its alpha, a' = a or 1 - a, over `count` texels.
inline void Invert(const float* from, float* to, std::size_t count, bool invertAlpha)
{
    for (std::size_t i = 0; i < count * 4; i += 4) {
        const float a = from[i + 3];
        const float outA = invertAlpha ? 1.0f - a : a;
        const float scale = outA / (a > 0 ? a : 1.0f);
        for (int c = 0; c < 3; ++c)
            to[i + c] = outA - from[i + c] * scale;
        to[i + 3] = outA;
    }
}

/// One pass of the separable box blur over the lines [first, last) of `from` into `to`
/// (rows when `horizontal`, else columns), the picture's edge repeated beyond it.
inline void BoxBlurLines(const float* from, float* to, int width, int height, int radius, bool horizontal, int first,
                         int last)
{
    const int length = horizontal ? width : height;
    const float scale = 1.0f / static_cast<float>(2 * radius + 1);
    for (int line = first; line < last; ++line) {
        for (int i = 0; i < length; ++i) {
            float sum[4] = {0, 0, 0, 0};
            for (int k = -radius; k <= radius; ++k) {
                const int j = std::clamp(i + k, 0, length - 1);
                const std::size_t index = horizontal ? std::size_t(line) * width + j : std::size_t(j) * width + line;
                for (int c = 0; c < 4; ++c)
                    sum[c] += from[index * 4 + c];
            }
            const std::size_t index = horizontal ? std::size_t(line) * width + i : std::size_t(i) * width + line;
            for (int c = 0; c < 4; ++c)
                to[index * 4 + c] = sum[c] * scale;
        }
    }
}

} // namespace zdtest::ofxloops
