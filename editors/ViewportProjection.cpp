/*
 * Multiplies a point by the clip matrix, divides by w and maps the -1 to 1 range to viewport
 * pixels and depth.
 */
#include "editors/ViewportProjection.h"

namespace kesp::ui::composition {

qvtl::matl::QvPoint<3, float> ProjectToViewport(unsigned width, unsigned height,
                                                const qvtl::matl::QvMatrix<4, 4, float>& clip,
                                                const qvtl::matl::QvPoint<3, float>& point)
{
    float p[4];
    for (int row = 0; row < 4; ++row)
        p[row] = clip(row, 0) * point.x + clip(row, 1) * point.y + clip(row, 2) * point.z + clip(row, 3);
    float scale = p[3] != 0.0f ? 1.0f / p[3] : 1.0f;
    // 1 / w is negative here, so the negative factor keeps the signs of x and y: w = -2 gives a
    // scale of 500000.
    if (p[3] < 0.0f)
        scale *= -1000000.0f;
    const float x = p[0] * scale;
    const float y = p[1] * scale;
    const float z = p[2] * scale;
    return {(x + 1.0f) * static_cast<float>(width) * 0.5f, (y + 1.0f) * static_cast<float>(height) * 0.5f,
            (z + 1.0f) * 0.5f};
}

} // namespace kesp::ui::composition
