/*
 * Pure geometry on view positions, without shared state: a side test for quads, a square test for
 * handles and a signed angle for rotation. Near-zero lengths are caught before they could upset a
 * sign or a division.
 */
#include "viewer/controls/HitTests.h"

#include <QRectF>

#include <algorithm>
#include <cmath>

namespace kesp::ui::viewer {

namespace {

bool AlmostEqual(float a, float b)
{
    // The tolerance grows with the smaller magnitude: 1e-5 near zero, about 0.01 near 1000.
    return std::fabs(a - b) <= std::min(std::fabs(a) + 1.0f, std::fabs(b) + 1.0f) * 1e-5f;
}

} // namespace

bool QuadContainsPoint(int x, int y, const qvtl::matl::QvPoint<2, float> corners[4])
{
    bool flags[4];
    for (int i = 0; i < 4; ++i) {
        const auto& a = corners[i];
        const auto& b = corners[(i + 1) % 4];
        if (AlmostEqual(a.x, b.x) && AlmostEqual(a.y, b.y)) {
            flags[i] = false;
            continue;
        }
        // For the square (0,0) (10,0) (10,10) (0,10), the point (5,5) gives 50 on every edge and
        // is inside; (15,5) gives 50 on the first edge and -50 on the second, so the flags differ.
        const double cross = (static_cast<double>(y) - a.y) * (static_cast<double>(b.x) - a.x)
            - (static_cast<double>(b.y) - a.y) * (static_cast<double>(x) - a.x);
        const bool zero = std::fabs(cross) <= static_cast<double>(1e-5f);
        flags[i] = zero || cross > 0.0;
    }
    return flags[0] == flags[1] && flags[1] == flags[2] && flags[2] == flags[3];
}

bool HandleContainsPoint(const qvtl::matl::QvPoint<2, float>& point, const qvtl::matl::QvPoint<2, float>& centre,
                         int size)
{
    const double half = size * 0.5;
    const QRectF square(centre.x - half, centre.y - half, size, size);
    return square.contains(point.x, point.y);
}

float AngleAroundPoint(const qvtl::matl::QvPoint<2, float>& centre, const qvtl::matl::QvPoint<2, float>& from,
                       const qvtl::matl::QvPoint<2, float>& to)
{
    float ux = from.x - centre.x, uy = from.y - centre.y;
    const float tiny = 1e-5f;
    if (std::fabs(ux) <= tiny && std::fabs(uy) <= tiny)
        return 0.0f;
    float vx = to.x - centre.x, vy = to.y - centre.y;
    if (std::fabs(vx) <= tiny && std::fabs(vy) <= tiny)
        return 0.0f;
    // Both lengths are above zero here because of the returns above.
    const float lu = std::sqrt(ux * ux + uy * uy);
    const float lv = std::sqrt(vx * vx + vy * vy);
    ux /= lu;
    uy /= lu;
    vx /= lv;
    vy /= lv;
    return std::atan2(vy, vx) - std::atan2(uy, ux);
}

} // namespace kesp::ui::viewer
