/*
 * Builds a rectangle as four corners around a centre and grows or shrinks it by moving each corner
 * diagonally.
 */
#include "viewer/effectcontrols/RotatedRect.h"

#include <cmath>

namespace kesp::ui::viewer {

void RotatedRect::Inflate(float m)
{
    if (IsEmpty())
        return;
    auto& p = corners;
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    // Projects an edge onto the rotated x axis, and below onto the rotated y axis, so a mirrored
    // corner order still grows outward. Unmirrored, a margin of 5 moves (80, 40) to (75, 35) and
    // (120, 60) to (125, 65).
    const float sx = s * (p[2].y - p[3].y) + c * (p[2].x - p[3].x) < 0.0f ? -1.0f : 1.0f;
    const float sy = c * (p[2].y - p[1].y) - s * (p[2].x - p[1].x) < 0.0f ? -1.0f : 1.0f;
    p[0].x -= m * sx;
    p[0].y -= m * sy;
    p[1].x += m * sx;
    p[1].y -= m * sy;
    p[2].x += m * sx;
    p[2].y += m * sy;
    p[3].x -= m * sx;
    p[3].y += m * sy;
}

RotatedRect MakeRotatedRect(const qvtl::matl::QvPoint2_32f& centre, int width, int height)
{
    const float hw = static_cast<float>(width) * 0.5f;
    const float hh = static_cast<float>(height) * 0.5f;
    RotatedRect rect;
    rect.corners = {{centre.x - hw, centre.y - hh},
                    {centre.x + hw, centre.y - hh},
                    {centre.x + hw, centre.y + hh},
                    {centre.x - hw, centre.y + hh}};
    return rect;
}

} // namespace kesp::ui::viewer
