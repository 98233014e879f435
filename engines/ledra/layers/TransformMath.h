#pragma once

#include "engines/ledra/core/Orientation3D.h"
#include "engines/ledra/core/Scale3D.h"
#include "qvtl/matl/QvMatrix.h"
#include "qvtl/matl/QvPoint.h"

namespace kesp::ledra {

using Matrix4 = qvtl::matl::QvMatrix<4, 4, float>;

/// The matrices of the model's transforms. Angles are in degrees, scales in percent.
class TransformMath {
public:
    static Matrix4 Translation(float x, float y, float z);
    static Matrix4 Scaling(float x, float y, float z);

    /// The placement of an object in its parent's space:
    ///   T(position) * Rx(o.x) Ry(o.y) Rz(o.z) * Rx(rotX) Ry(rotY) Rz(rotZ) * S(scale / 100) * T(-anchor)
    /// so the anchor point lands on the position, and the orientation turns after the rotations.
    static Matrix4 Placement(const qvtl::matl::QvPoint<3, float>& anchor, const qvtl::matl::QvPoint<3, float>& position,
                             const Scale3D& scale, const Orientation3D& orientation, float rotationX, float rotationY,
                             float rotationZ);

    static float Radians(float degrees);
};

} // namespace kesp::ledra
