#pragma once

namespace qvtl::matl {

/// A direction or offset of N components (N = 2 or 3), stored as x, y (and z) with nothing else.
template <int N, typename T>
struct QvVector;

template <typename T>
struct QvVector<2, T> {
    T x = T(0);
    T y = T(0);

    bool operator==(const QvVector& o) const { return x == o.x && y == o.y; }
    bool operator!=(const QvVector& o) const { return !(*this == o); }
};

template <typename T>
struct QvVector<3, T> {
    T x = T(0);
    T y = T(0);
    T z = T(0);

    bool operator==(const QvVector& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const QvVector& o) const { return !(*this == o); }
};

using QvVector2_32f = QvVector<2, float>;
using QvVector3_32f = QvVector<3, float>;
using QvVector2_64f = QvVector<2, double>;
using QvVector3_64f = QvVector<3, double>;

static_assert(sizeof(QvVector3_32f) == 3 * sizeof(float), "a vector holds its components only");
static_assert(sizeof(QvVector3_64f) == 3 * sizeof(double), "a vector holds its components only");

} // namespace qvtl::matl
