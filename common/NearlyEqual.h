#pragma once

#include <algorithm>
#include <cmath>

namespace kesp::ui::common {

/// The tolerant comparison of single-precision components (handles, points, orientations):
/// true when |a - b| <= 1e-5 * min(|a| + 1, |b| + 1), so relative for large values and an
/// absolute 1e-5 near zero. False whenever a NaN takes part.
inline bool NearlyEqual(float a, float b)
{
    return std::fabs(a - b) <= 1e-5f * std::min(std::fabs(a) + 1.0f, std::fabs(b) + 1.0f);
}

} // namespace kesp::ui::common
