#pragma once

// Small vector sums for the tests that work out lit pixels on the CPU.

#include <array>
#include <cmath>

namespace zdtest::glarn {

struct Vec {
    double x = 0, y = 0, z = 0;
};
inline Vec operator-(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec operator+(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec operator*(const Vec& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec operator*(const Vec& a, const Vec& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline double Length(const Vec& a) { return std::sqrt(Dot(a, a)); }
inline Vec Unit(const Vec& a) { return a * (1.0 / Length(a)); }

/// The pixel (column, row from the top) of a picture `width` x `height` that point `p` falls in
/// through the 4 x 4 matrix `clip` (read as clip(row, column)).
template <typename Matrix>
std::array<int, 2> PixelOf(const Matrix& clip, const Vec& p, int width, int height)
{
    double r[4];
    for (int k = 0; k < 4; ++k)
        r[k] = clip(k, 0) * p.x + clip(k, 1) * p.y + clip(k, 2) * p.z + clip(k, 3);
    return {static_cast<int>(std::floor((r[0] / r[3] + 1.0) * 0.5 * width)),
            static_cast<int>(std::floor((1.0 - (r[1] / r[3] + 1.0) * 0.5) * height))};
}

} // namespace zdtest::glarn
