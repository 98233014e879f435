/*
 * Builds the 4x4 matrices that place objects: Placement multiplies the results of the smaller
 * builders from left to right, so the factor written last acts first on a point.
 */
#include "engines/ledra/layers/TransformMath.h"

namespace kesp::ledra {

Matrix4 TransformMath::Translation(float x, float y, float z)
{
    // Only the last column is written, so this relies on a default-constructed Matrix4 being the
    // identity; Scaling relies on the same.
    Matrix4 m;
    m(0, 3) = x;
    m(1, 3) = y;
    m(2, 3) = z;
    return m;
}

Matrix4 TransformMath::Scaling(float x, float y, float z)
{
    Matrix4 m;
    m(0, 0) = x;
    m(1, 1) = y;
    m(2, 2) = z;
    return m;
}

float TransformMath::Radians(float degrees) { return degrees * 3.14159265358979323846f / 180.0f; }

float TransformMath::TurnRadians(float degrees) { return -Radians(degrees); }

Matrix4 TransformMath::Turn(float x, float y, float z)
{
    Matrix4 m;
    m.RotateX(TurnRadians(x));
    m.RotateY(TurnRadians(y));
    m.RotateZ(TurnRadians(z));
    return m;
}

Matrix4 TransformMath::Placement(const qvtl::matl::QvPoint<3, float>& anchor,
                                 const qvtl::matl::QvPoint<3, float>& position, const Scale3D& scale,
                                 const Orientation3D& orientation, float rotationX, float rotationY, float rotationZ)
{
    Matrix4 m = Translation(position.x, position.y, position.z);
    m *= Turn(orientation.x, orientation.y, orientation.z);
    m *= Turn(rotationX, rotationY, rotationZ);
    // Without turns, anchor x 10, position x 50 and scale 200 take a point at x 15 to 5, then 10,
    // then 60.
    m *= Scaling(static_cast<float>(scale.x / 100.0), static_cast<float>(scale.y / 100.0),
                 static_cast<float>(scale.z / 100.0));
    m *= Translation(-anchor.x, -anchor.y, -anchor.z);
    return m;
}

} // namespace kesp::ledra
