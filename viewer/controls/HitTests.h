#pragma once

#include "qvtl/matl/QvPoint.h"

namespace kesp::ui::viewer {

// The small geometric tests the controls share; positions are view device pixels, y down.

/// Whether (x, y) lies inside the quadrilateral c0 c1 c2 c3 (either winding): the point is on
/// the same side of all four edges, a point on an edge counting as the positive side and a
/// degenerate edge as the negative one. A quad whose corners are all equal contains every point.
bool QuadContainsPoint(int x, int y, const qvtl::matl::QvPoint<2, float> corners[4]);
/// Whether the point lies in the square handle of side `size` centred on `centre`, edges
/// included; a handle of size 0 contains nothing.
bool HandleContainsPoint(const qvtl::matl::QvPoint<2, float>& point, const qvtl::matl::QvPoint<2, float>& centre,
                         int size);
/// The angle in radians from the direction centre -> from to the direction centre -> to
/// (atan2(to - centre) - atan2(from - centre), not wrapped into one turn, so in (-2 pi, 2 pi));
/// 0 when either direction has both components within 1e-5 of zero.
float AngleAroundPoint(const qvtl::matl::QvPoint<2, float>& centre, const qvtl::matl::QvPoint<2, float>& from,
                       const qvtl::matl::QvPoint<2, float>& to);

} // namespace kesp::ui::viewer
