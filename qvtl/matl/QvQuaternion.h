#pragma once

#include "qvtl/matl/QvMatrix.h"
#include "qvtl/matl/QvPoint.h"
#include "qvtl/matl/QvVector.h"

#include <algorithm>
#include <cmath>

namespace qvtl::matl {

/// A rotation quaternion stored as w, x, y, z (scalar part first). The default is the identity
/// rotation (1, 0, 0, 0).
struct QvQuaternion {
    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    bool operator==(const QvQuaternion& o) const { return w == o.w && x == o.x && y == o.y && z == o.z; }
    bool operator!=(const QvQuaternion& o) const { return !(*this == o); }
};

static_assert(sizeof(QvQuaternion) == 4 * sizeof(float), "a quaternion holds its four floats only");

namespace detail {

constexpr float kPi = 3.14159265358979f;

inline void Normalize(QvQuaternion& q)
{
    const float length = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    q.w /= length;
    q.x /= length;
    q.y /= length;
    q.z /= length;
}

} // namespace detail

/// The unit quaternion of a rotation by `angle` radians about `axis` (which must not be zero).
inline QvQuaternion QuaternionFromAxisAngle(const QvVector<3, float>& axis, float angle)
{
    const float axisLength = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    const float ax = axis.x / axisLength;
    const float ay = axis.y / axisLength;
    const float az = axis.z / axisLength;
    const float h = angle / 2.0f;
    const float s = std::sin(h);
    QvQuaternion q{std::cos(h), ax * s, ay * s, az * s};
    detail::Normalize(q);
    return q;
}

/// q = q (x) other, the Hamilton product: the rotation `other` followed by `q`.
inline void QuaternionMultiply(QvQuaternion& q, const QvQuaternion& other)
{
    const float w1 = q.w, x1 = q.x, y1 = q.y, z1 = q.z;
    const float w2 = other.w, x2 = other.x, y2 = other.y, z2 = other.z;
    q.w = w1 * w2 - (x1 * x2 + y1 * y2 + z1 * z2);
    q.x = w1 * x2 + w2 * x1 + (y1 * z2 - z1 * y2);
    q.y = w1 * y2 + w2 * y1 + (z1 * x2 - x1 * z2);
    q.z = w1 * z2 + w2 * z1 + (x1 * y2 - y1 * x2);
}

/// m = m * R(q); on an identity matrix this gives the rotation matrix of q.
inline void QuaternionToMatrix(QvMatrix<4, 4, float>& m, const QvQuaternion& q)
{
    const float w = q.w, x = q.x, y = q.y, z = q.z;
    QvMatrix<4, 4, float> r;
    r(0, 0) = 1.0f - 2.0f * (y * y + z * z);
    r(0, 1) = 2.0f * (x * y - w * z);
    r(0, 2) = 2.0f * (x * z + w * y);
    r(1, 0) = 2.0f * (x * y + w * z);
    r(1, 1) = 1.0f - 2.0f * (x * x + z * z);
    r(1, 2) = 2.0f * (y * z - w * x);
    r(2, 0) = 2.0f * (x * z - w * y);
    r(2, 1) = 2.0f * (y * z + w * x);
    r(2, 2) = 1.0f - 2.0f * (x * x + y * y);
    m *= r;
}

/// The unit quaternion of the upper-left 3 x 3 (rotation) block of m. The sign of w is not
/// normalised.
inline QvQuaternion QuaternionFromMatrix(const QvMatrix<4, 4, float>& m)
{
    const float t = m(0, 0) + m(1, 1) + m(2, 2);
    QvQuaternion q;
    if (t > 0.0f) {
        q = {t + 1.0f, m(2, 1) - m(1, 2), m(0, 2) - m(2, 0), m(1, 0) - m(0, 1)};
    } else if (m(0, 0) > m(1, 1) && m(0, 0) > m(2, 2)) {
        q = {m(2, 1) - m(1, 2), 1.0f + m(0, 0) - m(1, 1) - m(2, 2), m(0, 1) + m(1, 0), m(0, 2) + m(2, 0)};
    } else if (m(1, 1) > m(2, 2)) {
        q = {m(0, 2) - m(2, 0), m(0, 1) + m(1, 0), 1.0f + m(1, 1) - m(0, 0) - m(2, 2), m(1, 2) + m(2, 1)};
    } else {
        q = {m(1, 0) - m(0, 1), m(0, 2) + m(2, 0), m(1, 2) + m(2, 1), 1.0f + m(2, 2) - m(0, 0) - m(1, 1)};
    }
    detail::Normalize(q);
    return q;
}

/// The angles (a1, a2, a3) with R(q) = Rx(a1) * Ry(a2) * Rz(a3), the matrix that RotateX(a1),
/// RotateY(a2), RotateZ(a3) build from the identity. a1 lies in [0, 2 pi); at the poles
/// (a2 = +-pi/2) a3 is 0 and a1 carries the whole turn about the first axis.
inline QvPoint<3, float> QuaternionToEulerAngles(const QvQuaternion& q)
{
    const float w = q.w, x = q.x, y = q.y, z = q.z;
    const float n = w * w + x * x + y * y + z * z;
    const float t = x * z + w * y;
    float a1, a2, a3;
    if (t > 0.49999f * n) {
        a1 = 2.0f * std::atan2(x, w);
        a2 = detail::kPi / 2.0f;
        a3 = 0.0f;
    } else if (t < -0.49999f * n) {
        a1 = 2.0f * std::atan2(x, w);
        a2 = -detail::kPi / 2.0f;
        a3 = 0.0f;
    } else {
        a1 = std::atan2(2.0f * (w * x - y * z), w * w - x * x - y * y + z * z);
        a2 = std::asin(std::clamp(2.0f * t, -1.0f, 1.0f));
        a3 = std::atan2(2.0f * (w * z - x * y), w * w + x * x - y * y - z * z);
    }
    if (a1 < 0.0f)
        a1 += 2.0f * detail::kPi;
    return {a1, a2, a3};
}

} // namespace qvtl::matl
