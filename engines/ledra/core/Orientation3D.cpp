/*
 * Compares rotations axis by axis with a tolerance that grows with the angle; angles aren't
 * wrapped, so 0 and 360 differ.
 */
#include "engines/ledra/core/Orientation3D.h"

#include <algorithm>
#include <cmath>

namespace kesp::ledra {

namespace {

bool NearlyEqual(float a, float b)
{
    return std::fabs(a - b) <= 1e-5f * std::min(std::fabs(a) + 1.0f, std::fabs(b) + 1.0f);
}

} // namespace

bool Orientation3D::operator==(const Orientation3D& other) const
{
    return NearlyEqual(x, other.x) && NearlyEqual(y, other.y) && NearlyEqual(z, other.z);
}

} // namespace kesp::ledra
