#pragma once

#include "qvtl/matl/QvPoint.h"
#include "qvtl/matl/QvVector.h"

#include <cmath>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace qvtl::matl {

template <int R, int C, typename T>
class QvMatrix;

/// A 4 x 4 matrix of float or double in column-major order: element (row r, column c) is at
/// index 4c + r; the translation is at 12, 13 and 14. Points are column vectors multiplied on the
/// right (p' = M * p). Every transform applied to a matrix multiplies it on the right (M = M * T),
/// so a chain of calls applies the last one first. Angles are in radians. A default-constructed
/// matrix is the identity.
template <typename T>
class QvMatrix<4, 4, T> {
public:
    QvMatrix()
        : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}
    {
    }
    /// From 16 elements in column-major order.
    explicit QvMatrix(const T (&elements)[16])
    {
        for (int i = 0; i < 16; ++i)
            m[i] = elements[i];
    }

    static QvMatrix Identity() { return QvMatrix(); }

    T& operator[](int index) { return m[index]; }
    const T& operator[](int index) const { return m[index]; }
    /// Element of row r and column c.
    T& operator()(int r, int c) { return m[4 * c + r]; }
    const T& operator()(int r, int c) const { return m[4 * c + r]; }
    T* Data() { return m; }
    const T* Data() const { return m; }

    bool operator==(const QvMatrix& o) const
    {
        for (int i = 0; i < 16; ++i) {
            if (m[i] != o.m[i])
                return false;
        }
        return true;
    }
    bool operator!=(const QvMatrix& o) const { return !(*this == o); }

    /// this = this * other.
    QvMatrix& operator*=(const QvMatrix& other)
    {
        T r[16];
        for (int j = 0; j < 4; ++j) {
            for (int i = 0; i < 4; ++i) {
                T sum = m[i] * other.m[4 * j];
                sum += m[4 + i] * other.m[4 * j + 1];
                sum += m[8 + i] * other.m[4 * j + 2];
                sum += m[12 + i] * other.m[4 * j + 3];
                r[4 * j + i] = sum;
            }
        }
        for (int i = 0; i < 16; ++i)
            m[i] = r[i];
        return *this;
    }

    /// this = this * orthographic projection; no change for an empty range.
    void Ortho(float left, float right, float bottom, float top, float nearPlane, float farPlane)
    {
        if (left == right || bottom == top || nearPlane == farPlane)
            return;
        QvMatrix o = Zero();
        o.m[0] = T(2.0f / (right - left));
        o.m[5] = T(2.0f / (top - bottom));
        o.m[10] = T(-2.0f / (farPlane - nearPlane));
        o.m[12] = T(-(left + right) / (right - left));
        o.m[13] = T(-(top + bottom) / (top - bottom));
        o.m[14] = T(-(farPlane + nearPlane) / (farPlane - nearPlane));
        o.m[15] = T(1);
        *this *= o;
    }

    void RotateX(T angle)
    {
        const T c = std::cos(angle);
        const T s = std::sin(angle);
        QvMatrix r;
        r(1, 1) = c;
        r(2, 1) = s;
        r(1, 2) = -s;
        r(2, 2) = c;
        *this *= r;
    }

    void RotateY(T angle)
    {
        const T c = std::cos(angle);
        const T s = std::sin(angle);
        QvMatrix r;
        r(0, 0) = c;
        r(2, 0) = -s;
        r(0, 2) = s;
        r(2, 2) = c;
        *this *= r;
    }

    void RotateZ(T angle)
    {
        const T c = std::cos(angle);
        const T s = std::sin(angle);
        QvMatrix r;
        r(0, 0) = c;
        r(1, 0) = s;
        r(0, 1) = -s;
        r(1, 1) = c;
        *this *= r;
    }

    /// The full determinant, expanded along the first row.
    T Determinant() const
    {
        return m[0] * Cofactor(0, 0) + m[4] * Cofactor(0, 1) + m[8] * Cofactor(0, 2) + m[12] * Cofactor(0, 3);
    }

    /// True when the determinant is not exactly zero.
    bool IsInvertible() const { return Determinant() != T(0); }

    /// this = adjugate / determinant. Callers test `IsInvertible` first; a singular matrix
    /// fills with infinities and NaN.
    void Invert()
    {
        T cofactor[4][4];
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 4; ++col)
                cofactor[row][col] = Cofactor(row, col);
        }
        // The same expansion as Determinant(), from the cofactors already at hand.
        const T determinant =
            m[0] * cofactor[0][0] + m[4] * cofactor[0][1] + m[8] * cofactor[0][2] + m[12] * cofactor[0][3];
        const T inverseDeterminant = T(1) / determinant;
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 4; ++col)
                m[4 * col + row] = cofactor[col][row] * inverseDeterminant;
        }
    }

    /// The transformed point, divided by w unless w is zero. Computed in U's precision.
    template <typename U>
    QvPoint<3, U> TransformPoint(const QvPoint<3, U>& p) const
    {
        const U w = U(m[3]) * p.x + U(m[7]) * p.y + U(m[11]) * p.z + U(m[15]);
        const U x = U(m[0]) * p.x + U(m[4]) * p.y + U(m[8]) * p.z + U(m[12]);
        const U y = U(m[1]) * p.x + U(m[5]) * p.y + U(m[9]) * p.z + U(m[13]);
        const U z = U(m[2]) * p.x + U(m[6]) * p.y + U(m[10]) * p.z + U(m[14]);
        if (w == U(0))
            return {x, y, z};
        return {x / w, y / w, z / w};
    }

    /// Rotates v in place by the rotation part only: translation, perspective and scale are
    /// ignored, so v keeps its length. An axis of three near-zero components contributes nothing.
    void RotateVector(QvVector<3, T>& v) const
    {
        T axis[3][3];
        for (int c = 0; c < 3; ++c) {
            T a0 = m[4 * c], a1 = m[4 * c + 1], a2 = m[4 * c + 2];
            const T tiny = T(1e-5);
            if (!(std::fabs(a0) <= tiny && std::fabs(a1) <= tiny && std::fabs(a2) <= tiny)) {
                const T length = std::sqrt(a0 * a0 + a1 * a1 + a2 * a2);
                a0 /= length;
                a1 /= length;
                a2 /= length;
            }
            axis[c][0] = a0;
            axis[c][1] = a1;
            axis[c][2] = a2;
        }
        const QvVector<3, T> in = v;
        v.x = axis[0][0] * in.x + axis[1][0] * in.y + axis[2][0] * in.z;
        v.y = axis[0][1] * in.x + axis[1][1] * in.y + axis[2][1] * in.z;
        v.z = axis[0][2] * in.x + axis[1][2] * in.y + axis[2][2] * in.z;
    }

private:
    static QvMatrix Zero()
    {
        QvMatrix z;
        for (T& e : z.m)
            e = T(0);
        return z;
    }

    // Signed determinant of the 3 x 3 matrix left by removing row r and column c.
    T Cofactor(int r, int c) const
    {
        auto e = [this, r, c](int i, int j) { return (*this)(i + (i >= r ? 1 : 0), j + (j >= c ? 1 : 0)); };
        const T minor = e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1))
            - e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0)) + e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
        return ((r + c) % 2 == 0) ? minor : -minor;
    }

    T m[16];
};

#if defined(__SSE__)
/// The float product loads each column of the left matrix once as a four-float vector. The
/// sums run in the same order as the generic form, so both give the same bits.
template <>
inline QvMatrix<4, 4, float>& QvMatrix<4, 4, float>::operator*=(const QvMatrix<4, 4, float>& other)
{
    const __m128 c0 = _mm_loadu_ps(m);
    const __m128 c1 = _mm_loadu_ps(m + 4);
    const __m128 c2 = _mm_loadu_ps(m + 8);
    const __m128 c3 = _mm_loadu_ps(m + 12);
    __m128 r[4];
    for (int j = 0; j < 4; ++j) {
        const float* b = other.m + 4 * j;
        __m128 sum = _mm_mul_ps(c0, _mm_set1_ps(b[0]));
        sum = _mm_add_ps(sum, _mm_mul_ps(c1, _mm_set1_ps(b[1])));
        sum = _mm_add_ps(sum, _mm_mul_ps(c2, _mm_set1_ps(b[2])));
        sum = _mm_add_ps(sum, _mm_mul_ps(c3, _mm_set1_ps(b[3])));
        r[j] = sum;
    }
    for (int j = 0; j < 4; ++j)
        _mm_storeu_ps(m + 4 * j, r[j]);
    return *this;
}
#endif

using QvMatrix4_32f = QvMatrix<4, 4, float>;
using QvMatrix4_64f = QvMatrix<4, 4, double>;

static_assert(sizeof(QvMatrix4_32f) == 16 * sizeof(float), "a matrix holds its 16 elements only");
static_assert(sizeof(QvMatrix4_64f) == 16 * sizeof(double), "a matrix holds its 16 elements only");

} // namespace qvtl::matl
