#pragma once

namespace kesp::ledra {

/// A scale in percent along three axes (100 is unscaled).
struct Scale3D {
    double x = 100.0;
    double y = 100.0;
    double z = 100.0;

    Scale3D() = default;
    Scale3D(double sx, double sy, double sz)
        : x(sx)
        , y(sy)
        , z(sz)
    {
    }

    /// Components compare with a tolerance of 1e-12 times the smaller magnitude plus one.
    bool operator==(const Scale3D& other) const;
    bool operator!=(const Scale3D& other) const { return !(*this == other); }
};

} // namespace kesp::ledra
