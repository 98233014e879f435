#pragma once

#include "engines/zelk/EffectPlugin.h"

namespace kesp::ledra {
class EffectInstance;
}

/// The 360 view effect: what a camera inside a sphere sees of an equirectangular (spherical)
/// picture. Properties: "envTrasnformXRot", "envTrasnformYRot", "envTrasnformZRot" (degrees),
/// "fov" (the vertical field of view in degrees, 10 to 150, 90 by default), "useCameraFOV",
/// "envWrapX" and "envWrapY".
///
/// The projection, for the output pixel whose centre is at (u, v) in 0..1 (v up) of a W x H
/// output, with f = tan(fov / 2):
/// - the view ray d = normalize((2u - 1) f W / H, (2v - 1) f, 1) (x right, y up, z ahead);
/// - rolled by Z about the z axis: (x cos Z - y sin Z, x sin Z + y cos Z, z);
/// - pitched by X (up for positive X): (x, y cos X + z sin X, -y sin X + z cos X);
/// - turned by Y (left for positive Y): (x cos Y - z sin Y, y, x sin Y + z cos Y);
/// - longitude atan2(x, z) and latitude asin(y) give the picture point s = 0.5 + longitude / 2 pi,
///   t = 0.5 + latitude / pi (t up), and the texel (floor(s w) modulo w, floor(t h) limited to the
///   rows) of the w x h source is taken as it is.
/// So the front (all 0) looks at the picture's centre, Back (Y 180) at its left and right edges,
/// Left (Y 90) at a quarter of its width, Right (Y -90) at three quarters, Top (X 90) at its top
/// row and Bottom (X -90) at its bottom row.
namespace kesp::zelk::View360Effect {

extern const qvtl::QvID ID;

std::shared_ptr<EffectPlugin> Create();
/// Gives a new instance of the effect its render operation. Nothing happens for others.
void Attach(ledra::EffectInstance& instance);
/// The GLSL of the projection: a full-view strip of four vertices (no attributes) and the
/// fragment program with the uniforms "image", "size", "fov" and "rotation" (degrees).
const char* VertexShaderSource();
const char* FragmentShaderSource();

} // namespace kesp::zelk::View360Effect
