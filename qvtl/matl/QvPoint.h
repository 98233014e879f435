#pragma once

namespace qvtl::matl {

/// A position of N components (N = 2 or 3), stored as x, y (and z) with nothing else.
template <int N, typename T>
struct QvPoint;

template <typename T>
struct QvPoint<2, T> {
    T x = T(0);
    T y = T(0);

    bool operator==(const QvPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const QvPoint& o) const { return !(*this == o); }
};

template <typename T>
struct QvPoint<3, T> {
    T x = T(0);
    T y = T(0);
    T z = T(0);

    bool operator==(const QvPoint& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const QvPoint& o) const { return !(*this == o); }
};

using QvPoint2_32f = QvPoint<2, float>;
using QvPoint3_32f = QvPoint<3, float>;

static_assert(sizeof(QvPoint2_32f) == 2 * sizeof(float), "a point holds its components only");
static_assert(sizeof(QvPoint3_32f) == 3 * sizeof(float), "a point holds its components only");

} // namespace qvtl::matl
