#pragma once

#include "engines/ledra/core/LedraTypes.h"
#include "engines/ledra/layers/TransformMath.h"
#include "qvtl/matl/QvMatrix.h"

#include <memory>

namespace kesp::ledra {
class CameraLayer;
class Project;
} // namespace kesp::ledra

namespace kesp::glarn {

/// How a 3D layer is seen: where the eye is (`EyeMatrixView`, world to eye, the eye looking
/// along its -z) and the perspective from eye to clip space (`ClipEyeMatrix_64f`). World space
/// is the composite shot's: origin at its centre, +y up, +z away from the viewer, x in square
/// pixels. At the distance `Zoom` in front of the eye, one world unit covers one pixel.
class GlarnCamera {
public:
    using Matrix4d = qvtl::matl::QvMatrix<4, 4, double>;

    /// The camera of a camera layer at the layer's time `ms`: placed by the layer's world
    /// transform (looking along the layer's +z), with its "zoom" and its near and far clip.
    static std::shared_ptr<GlarnCamera> Create(int width, int height, float pixelAspectRatio,
                                               const std::shared_ptr<ledra::CameraLayer>& cameraLayer,
                                               const std::shared_ptr<ledra::Project>& project, ledra::RelativeTime ms);
    /// The camera that shows z = 0 exactly as a flat render: at z = -zoom looking along +z.
    static std::shared_ptr<GlarnCamera> CreateDefaultCamera(int width, int height, double pixelAspectRatio);
    std::shared_ptr<GlarnCamera> Copy() const;

    Matrix4d ClipEyeMatrix_64f() const;
    /// The same projection in single precision.
    ledra::Matrix4 ClipEyeMatrix() const;
    /// Whether a world point lies in front of the near clip plane (at eye depth `NearClip` or
    /// farther along the eye's -z).
    bool IsInFrontNearClipPlane(const qvtl::matl::QvPoint<3, float>& world) const;
    /// Cuts the world segment [p0, p1] to the part in front of the near clip plane, writing the
    /// new ends back; false (ends unchanged) when the whole segment lies behind it.
    bool ClipLineSegmentNearPlane(qvtl::matl::QvPoint<3, float>& p0, qvtl::matl::QvPoint<3, float>& p1) const;
    const ledra::Matrix4& EyeMatrixView() const { return m_eye; }

    double Zoom() const { return m_zoom; }
    double NearClip() const { return m_near; }
    double FarClip() const { return m_far; }

    /// The flat projection of a width x height canvas: eye origin at the canvas centre, +y up,
    /// x in square pixels (a pixel is `pixelAspectRatio` units wide).
    static Matrix4d FlatClipEyeMatrix(int width, int height, double pixelAspectRatio);
    /// The zoom of a default camera for a shot of that height (its vertical view angle is 40°).
    static double DefaultZoom(int height);

private:
    GlarnCamera() = default;

    int m_width = 0;
    int m_height = 0;
    double m_par = 1.0;
    double m_zoom = 1000.0;
    double m_near = 1.0;
    double m_far = 100000.0;
    ledra::Matrix4 m_eye;
};

} // namespace kesp::glarn
