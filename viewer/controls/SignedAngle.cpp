/*
 * Subtracts the headings of two points seen from a common centre, so the sign of the result tells
 * the turning sense.
 */
#include "viewer/controls/SignedAngle.h"

#include <cmath>

namespace kesp::ui::viewer {

float SignedAngle(const qvtl::matl::QvPoint<2, float>& centre, const qvtl::matl::QvPoint<2, float>& a,
                  const qvtl::matl::QvPoint<2, float>& b)
{
    float ax = a.x - centre.x, ay = a.y - centre.y;
    float bx = b.x - centre.x, by = b.y - centre.y;
    const float tiny = 1e-5f;
    if ((std::fabs(ax) <= tiny && std::fabs(ay) <= tiny) || (std::fabs(bx) <= tiny && std::fabs(by) <= tiny))
        return 0.0f;
    const float la = std::sqrt(ax * ax + ay * ay);
    const float lb = std::sqrt(bx * bx + by * by);
    ax /= la;
    ay /= la;
    bx /= lb;
    by /= lb;
    // Nothing is wrapped: headings of 170 and -170 degrees give -340, not 20.
    return std::atan2(by, bx) - std::atan2(ay, ax);
}

} // namespace kesp::ui::viewer
