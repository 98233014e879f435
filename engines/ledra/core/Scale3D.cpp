/*
 * Compares scales axis by axis; near 100 percent the tolerance is about 1e-10, which covers
 * rounding noise of doubles.
 */
#include "engines/ledra/core/Scale3D.h"

#include <algorithm>
#include <cmath>

namespace kesp::ledra {

namespace {

bool AlmostEqual(double a, double b)
{
    return std::fabs(a - b) <= 1e-12 * std::min(std::fabs(a) + 1.0, std::fabs(b) + 1.0);
}

} // namespace

bool Scale3D::operator==(const Scale3D& other) const
{
    return AlmostEqual(x, other.x) && AlmostEqual(y, other.y) && AlmostEqual(z, other.z);
}

} // namespace kesp::ledra
