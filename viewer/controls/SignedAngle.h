#pragma once

#include "qvtl/matl/QvPoint.h"

namespace kesp::ui::viewer {

/// The angle in radians from the direction centre -> a to the direction centre -> b
/// (atan2(b - centre) - atan2(a - centre), not wrapped into one turn); 0 when either direction has
/// both components within 1e-5 of zero.
float SignedAngle(const qvtl::matl::QvPoint<2, float>& centre, const qvtl::matl::QvPoint<2, float>& a,
                  const qvtl::matl::QvPoint<2, float>& b);

} // namespace kesp::ui::viewer
