#pragma once

#include <algorithm>
#include <cmath>

namespace qvtl::matl {

/// True when |a - b| <= 1e-12 * min(|a| + 1, |b| + 1): relative, but never tighter than an
/// absolute 1e-12 near zero. False whenever NaN takes part.
inline bool AlmostEqual(double a, double b)
{
    return std::fabs(a - b) <= 1e-12 * std::min(std::fabs(a) + 1.0, std::fabs(b) + 1.0);
}

/// The single-precision form, with 1e-5.
inline bool AlmostEqual(float a, float b)
{
    return std::fabs(a - b) <= 1e-5f * std::min(std::fabs(a) + 1.0f, std::fabs(b) + 1.0f);
}

} // namespace qvtl::matl
