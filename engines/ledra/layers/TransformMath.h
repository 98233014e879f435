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
    ///   T(position) * Turn(o.x, o.y, o.z) * Turn(rotX, rotY, rotZ) * S(scale / 100) * T(-anchor)
    /// so the anchor point lands on the position, and the orientation turns after the rotations.
    static Matrix4 Placement(const qvtl::matl::QvPoint<3, float>& anchor, const qvtl::matl::QvPoint<3, float>& position,
                             const Scale3D& scale, const Orientation3D& orientation, float rotationX, float rotationY,
                             float rotationZ);

    static float Radians(float degrees);
    /// The matrix angle (radians) of an object's turn of `degrees`. The frame's y points up and a
    /// positive turn goes clockwise on screen (seen from +z, the viewer's side), the opposite of
    /// the matrices' own counter-clockwise turns: the angle is negated.
    static float TurnRadians(float degrees);
    /// An object's turn by the angles x, y, z (degrees): Rx Ry Rz of the negated angles.
    static Matrix4 Turn(float x, float y, float z);
};

} // namespace kesp::ledra
