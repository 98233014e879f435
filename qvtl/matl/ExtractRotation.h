#pragma once

#include "qvtl/matl/QvMatrix.h"

#include <cmath>

namespace qvtl::matl {

/// The rotation part of a transform: no translation, a fourth row of (0, 0, 0, 1) and each of the
/// three axis columns normalised. An axis of (nearly) zero length becomes its unit axis.
inline QvMatrix<4, 4, float> ExtractRotation(const QvMatrix<4, 4, float>& m)
{
    QvMatrix<4, 4, float> r = m;
    for (int c = 0; c < 3; ++c) {
        const float x = r(0, c);
        const float y = r(1, c);
        const float z = r(2, c);
        if (std::fabs(x) <= 1e-5f && std::fabs(y) <= 1e-5f && std::fabs(z) <= 1e-5f) {
            for (int row = 0; row < 3; ++row)
                r(row, c) = row == c ? 1.0f : 0.0f;
        } else {
            const float length = std::sqrt(x * x + y * y + z * z);
            for (int row = 0; row < 3; ++row)
                r(row, c) /= length;
        }
        r(3, c) = 0.0f;
    }
    r(0, 3) = 0.0f;
    r(1, 3) = 0.0f;
    r(2, 3) = 0.0f;
    r(3, 3) = 1.0f;
    return r;
}

} // namespace qvtl::matl
