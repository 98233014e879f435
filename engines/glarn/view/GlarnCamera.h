#pragma once

#include "engines/ledra/core/LedraTypes.h"
#include "engines/ledra/layers/TransformMath.h"
#include "qvtl/matl/QvMatrix.h"

#include <memory>
#include <vector>

namespace kesp::ledra {
class CameraLayer;
class Project;
} // namespace kesp::ledra

namespace kesp::glarn {

/// How a 3D layer is seen: where the eye is (`EyeMatrixView`, world to eye, the eye looking
/// along its -z) and the perspective from eye to clip space (`ClipEyeMatrix_64f`). World space
/// is the composite shot's: origin at its centre, +y up, +z towards the viewer, x in square
/// pixels. At the distance `Zoom` in front of the eye, one world unit covers one pixel.
class GlarnCamera {
public:
    using Matrix4d = qvtl::matl::QvMatrix<4, 4, double>;
    using Point3 = qvtl::matl::QvPoint<3, float>;

    /// The camera of a camera layer at the layer's time `ms`: placed by the layer's world
    /// transform (looking along the layer's -z), with its "zoom" and its near and far clip.
    static std::shared_ptr<GlarnCamera> Create(int width, int height, float pixelAspectRatio,
                                               const std::shared_ptr<ledra::CameraLayer>& cameraLayer,
                                               const std::shared_ptr<ledra::Project>& project, ledra::RelativeTime ms);
    /// The same at a fractional layer time (a sub-frame sample of motion blur).
    static std::shared_ptr<GlarnCamera> CreateAtFractionalTime(int width, int height, float pixelAspectRatio,
                                                               const std::shared_ptr<ledra::CameraLayer>& cameraLayer,
                                                               const std::shared_ptr<ledra::Project>& project,
                                                               double ms);
    /// The camera that shows z = 0 exactly as a flat render: at z = +zoom looking along -z.
    static std::shared_ptr<GlarnCamera> CreateDefaultCamera(int width, int height, double pixelAspectRatio);
    /// A free perspective camera at `position`, turned by `eulerAngles` (radians, R = Rx Ry Rz of
    /// the matrices' own counter-clockwise turns, the order `QuaternionToEulerAngles` gives) and
    /// looking along its own -z, as a camera layer at that position whose turn is the same matrix
    /// does (a layer's angles are the negated ones, in degrees). `fieldOfView` is the vertical view angle (radians)
    /// and `aspect` the view's width over its height; the zoom starts at the distance where one
    /// world unit covers one view pixel vertically.
    static std::shared_ptr<GlarnCamera> Create(const Point3& position, const Point3& eulerAngles, double nearClip,
                                               double farClip, double aspect, double fieldOfView, int width, int height,
                                               double pixelAspectRatio);
    /// A free orthographic camera at `position`, turned by `eulerAngles` as above, looking along
    /// its own -z. At zoom 1 the clip window [left, right] x [bottom, top] (world units in front of
    /// the eye, x in square pixels) fills the view. A zoom scales the picture about the clip anchor
    /// point (eye units), and the clip position then shifts it, in view pixels (y up).
    static std::shared_ptr<GlarnCamera> Create(const Point3& position, const Point3& eulerAngles, double left,
                                               double right, double bottom, double top, double nearClip, double farClip,
                                               int width, int height, double pixelAspectRatio);
    std::shared_ptr<GlarnCamera> Copy() const;
    bool IsOrthographic() const { return m_orthographic; }
    /// The eye point (x, y) the zoom of an orthographic camera scales about.
    void SetClipAnchorPoint(float x, float y);
    /// Shifts an orthographic camera's picture by (x, y) view pixels.
    void SetClipPosition(float x, float y);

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
    /// Narrows (larger) or widens the view; takes effect with the next render.
    void SetZoom(double zoom);
    double NearClip() const { return m_near; }
    double FarClip() const { return m_far; }
    /// The vertical view angle a free camera was made with (radians); 0 for the others.
    double FieldOfView() const { return m_fieldOfView; }
    double Aspect() const { return m_aspect; }
    /// The view size the camera was made for.
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    /// The size in pixels of the picture the clip matrix maps onto (the view's size).
    int ImagePlaneWidth() const { return m_width; }
    int ImagePlaneHeight() const { return m_height; }

    /// Where the eye is, in world space.
    Point3 Position() const;
    /// Moves the eye, keeping its orientation.
    void UpdatePosition(const Point3& position);
    /// The orientation as Euler angles (radians, R = Rx Ry Rz).
    Point3 EulerAngles() const;
    /// Turns the eye in place.
    void SetEulerAngles(const Point3& angles);
    /// The orientation alone (no translation).
    ledra::Matrix4 RotationMatrix() const;
    /// The world directions of the view's right, its up and the direction it looks in (unit
    /// vectors).
    Point3 RightVector() const;
    Point3 UpVector() const;
    Point3 HeadingVector() const;

    /// `position` turned about `centre`: by `angleA` (radians) about the vertical axis through
    /// the centre, then by `angleB` up over the centre. `flip` says the position went over the
    /// top (or under the bottom) an odd number of times and keeps the turns going the same way
    /// on screen; it is updated when this call passes a pole. `hint`, the position's last move,
    /// chooses the axis of the up-turn when the position stands straight above or below the
    /// centre. A position on the centre stays where it is.
    static Point3 OrbitCamera(const Point3& position, const Point3& centre, float angleA, float angleB, int& flip,
                              const Point3& hint);
    /// The placement at `from` whose -z looks towards `towards`, its +y as close to the world's
    /// up as that allows (looking straight down its up is the world's +z, straight up its -z). Not
    /// invertible when both points are the same.
    static ledra::Matrix4 AutoOrientMatrix(const Point3& from, const Point3& towards);
    /// The turn that makes a layer face a camera layer: with the layer's matrix `matrix` (layer
    /// space to world) and `pivot` a point of the layer's space, the result O is a rotation about
    /// the pivot's world position such that O x matrix keeps the pivot where it is and points the
    /// layer's +z from the pivot towards the camera's position (the layer's front, its +z, looks
    /// at the camera), its +y as close to the world's up as that allows. Scale and shear of
    /// `matrix` are kept. `time` is the camera layer's owner-local time. The identity without a
    /// camera, or when the pivot lies on the camera's position.
    static ledra::Matrix4 OrientateToCamera(const Point3& pivot, const ledra::Matrix4& matrix,
                                            const std::shared_ptr<ledra::CameraLayer>& cameraLayer,
                                            const std::shared_ptr<ledra::Project>& project, ledra::RelativeTime time);
    /// The outline of what the camera sees, in world space: `points` gets the four corners of
    /// the near clip rectangle (bottom left, bottom right, top right, top left as the camera
    /// sees them) and then the same four corners of the far clip rectangle; `indices` gets the
    /// 12 edges as 24 indices into `points`: the near rectangle's four, the far rectangle's four,
    /// then the four edges joining each near corner to its far corner. Both are replaced.
    void FrustumLineData(std::vector<Point3>& points, std::vector<int>& indices) const;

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
    double m_fieldOfView = 0.0;
    double m_aspect = 0.0;
    bool m_orthographic = false;
    double m_left = 0.0;
    double m_right = 0.0;
    double m_bottom = 0.0;
    double m_top = 0.0;
    double m_anchor[2] = {0.0, 0.0};
    double m_shift[2] = {0.0, 0.0};
    ledra::Matrix4 m_eye;
};

} // namespace kesp::glarn
