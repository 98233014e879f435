#pragma once

namespace kesp::ledra {

/// Rotations in degrees about the X, Y and Z axes.
struct Orientation3D {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Orientation3D() = default;
    Orientation3D(float ox, float oy, float oz)
        : x(ox)
        , y(oy)
        , z(oz)
    {
    }

    /// Components compare with a tolerance of 1e-5 times the smaller magnitude plus one.
    bool operator==(const Orientation3D& other) const;
    bool operator!=(const Orientation3D& other) const { return !(*this == other); }
};

} // namespace kesp::ledra
