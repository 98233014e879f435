/*
 * Builds a camera as two separate parts: a world-to-eye matrix and a few projection numbers, from
 * which the clip matrix is computed anew on every request. The factories bound their input so that
 * far stays beyond near and the zoom above zero, because the projection divides by far minus near
 * without testing it again. Position and angles are not stored: the getters recover them from the
 * eye matrix, and each setter rebuilds that matrix from its new value and the recovered other
 * half. The orbit and facing helpers are static and work on their arguments alone.
 */
#include "engines/glarn/view/GlarnCamera.h"

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/LayerAlignment.h"
#include "engines/ledra/project/Project.h"
#include "qvtl/matl/QvQuaternion.h"

#include <algorithm>
#include <cmath>

namespace kesp::glarn {

GlarnCamera::Matrix4d GlarnCamera::FlatClipEyeMatrix(int width, int height, double pixelAspectRatio)
{
    // The factors multiply up from the left, so a point meets them in reverse: squeeze to canvas
    // pixels, move the origin to the corner, then scale to -1..1. With width 960 and a pixel
    // aspect of 2, x = 960 becomes 480, then 960, then 2 * 960 / 960 - 1 = 1, the right edge.
    Matrix4d result;
    // An empty canvas skips the division and leaves only the centring and the squeeze.
    if (width != 0 && height != 0) {
        Matrix4d ortho;
        ortho(0, 0) = 2.0 / width;
        ortho(1, 1) = 2.0 / height;
        // Depth maps as -2z - 1, so eye z from 0 to -1 covers clip depth -1 to 1.
        ortho(2, 2) = -2.0;
        ortho(0, 3) = -1.0;
        ortho(1, 3) = -1.0;
        ortho(2, 3) = -1.0;
        result *= ortho;
    }
    Matrix4d centre;
    centre(0, 3) = width * 0.5;
    centre(1, 3) = height * 0.5;
    result *= centre;
    Matrix4d squeeze;
    squeeze(0, 0) = pixelAspectRatio > 0.0 ? 1.0 / pixelAspectRatio : 1.0;
    result *= squeeze;
    return result;
}

double GlarnCamera::DefaultZoom(int height)
{
    // Half of the vertical view angle. Half the height over its tangent is the distance at which
    // the height fills the view: 1080 gives 540 / 0.364, about 1483.6.
    constexpr double kHalfAngle = 20.0 * 3.14159265358979323846 / 180.0;
    return std::max(1, height) * 0.5 / std::tan(kHalfAngle);
}

std::shared_ptr<GlarnCamera> GlarnCamera::CreateDefaultCamera(int width, int height, double pixelAspectRatio)
{
    // The default constructor is private, so std::make_shared cannot build the object. The aspect
    // keeps its 0, which tells the projection to use the view's own width.
    std::shared_ptr<GlarnCamera> camera(new GlarnCamera);
    camera->m_width = width;
    camera->m_height = height;
    camera->m_par = pixelAspectRatio > 0.0 ? pixelAspectRatio : 1.0;
    camera->m_zoom = DefaultZoom(height);
    camera->m_near = 1.0;
    camera->m_far = 100000.0;
    // Eye at world z = +zoom, looking along -z towards the shot's plane.
    ledra::Matrix4 eye;
    eye(2, 3) = -static_cast<float>(camera->m_zoom);
    camera->m_eye = eye;
    return camera;
}

std::shared_ptr<GlarnCamera> GlarnCamera::Create(int width, int height, float pixelAspectRatio,
                                                 const std::shared_ptr<ledra::CameraLayer>& cameraLayer,
                                                 const std::shared_ptr<ledra::Project>& project, ledra::RelativeTime ms)
{
    return CreateAtFractionalTime(width, height, pixelAspectRatio, cameraLayer, project, static_cast<double>(ms));
}

std::shared_ptr<GlarnCamera> GlarnCamera::CreateAtFractionalTime(int width, int height, float pixelAspectRatio,
                                                                 const std::shared_ptr<ledra::CameraLayer>& cameraLayer,
                                                                 const std::shared_ptr<ledra::Project>& project,
                                                                 double ms)
{
    if (!cameraLayer)
        return CreateDefaultCamera(width, height, pixelAspectRatio);
    std::shared_ptr<GlarnCamera> camera(new GlarnCamera);
    camera->m_width = width;
    camera->m_height = height;
    camera->m_par = pixelAspectRatio > 0.0f ? pixelAspectRatio : 1.0;
    const ledra::PropertyValue zoom = cameraLayer->Properties()->ValueAtFractionalTime("zoom", false, ms);
    // The property has to hold a float, as boost::get throws on another type. The floor of 1 keeps
    // the x and y scales of the projection above zero.
    camera->m_zoom = std::max(1.0f, boost::get<float>(zoom));
    camera->m_near = std::max(0.01f, cameraLayer->NearClip());
    // Far is kept at twice near or more, so their difference cannot reach zero: near 0.01 with far
    // 0 gives far 0.02.
    camera->m_far = std::max<double>(camera->m_near * 2.0, cameraLayer->FarClip());
    // The camera looks along its local -z, as the eye does: world to eye is the inverse of its
    // placement, turned first towards its target or its chosen layer when it is aimed at one.
    const std::shared_ptr<ledra::CompositionAsset> shot =
        project ? cameraLayer->ParentComposition(project->Assets()) : nullptr;
    ledra::Matrix4 world = ledra::AlignedWorldTransformation(*cameraLayer, ms, project, shot.get());
    if (world.IsInvertible())
        world.Invert();
    camera->m_eye = world;
    return camera;
}

namespace {

using Point3 = GlarnCamera::Point3;

Point3 Add(const Point3& a, const Point3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Point3 Subtract(const Point3& a, const Point3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point3 Scaled(const Point3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Point3 Cross(const Point3& a, const Point3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(const Point3& a) { return std::sqrt(Dot(a, a)); }
// Tests each component against a fixed bound rather than the length, so the result depends on the
// scale of the vector. Callers that need a relative test divide by a length first.
bool IsTiny(const Point3& a)
{
    constexpr float kTiny = 1e-5f;
    return std::abs(a.x) <= kTiny && std::abs(a.y) <= kTiny && std::abs(a.z) <= kTiny;
}
// A tiny vector comes back unchanged instead of being divided by a length near zero, so the result
// is not of unit length in that case.
Point3 Normalised(const Point3& a) { return IsTiny(a) ? a : Scaled(a, 1.0f / Length(a)); }

// v turned by angle (radians) about the unit axis k.
Point3 Turned(const Point3& v, const Point3& k, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Rodrigues' rotation formula, which needs k at unit length. The turn is counter-clockwise
    // seen from the tip of k: (1, 0, 0) about +y by 90 degrees gives (0, 0, -1).
    return Add(Add(Scaled(v, c), Scaled(Cross(k, v), s)), Scaled(k, Dot(k, v) * (1.0f - c)));
}

Point3 Column(const ledra::Matrix4& m, int c) { return {m(0, c), m(1, c), m(2, c)}; }

// The world-to-eye matrix of an eye at p with the orientation r, looking along its -z: the
// inverse of T(p) r.
ledra::Matrix4 EyeMatrixOf(const Point3& p, const ledra::Matrix4& r)
{
    // The columns of r become the rows here, which inverts r only while it is a pure rotation; a
    // scaled r would give a wrong inverse. With no turn and p = (0, 0, 5) the last column gets z =
    // -5, so the world origin lies 5 units in front of the eye.
    ledra::Matrix4 eye;
    for (int row = 0; row < 3; ++row) {
        const Point3 axis = Column(r, row);
        eye(row, 0) = axis.x;
        eye(row, 1) = axis.y;
        eye(row, 2) = axis.z;
        eye(row, 3) = -Dot(axis, p);
    }
    return eye;
}

ledra::Matrix4 RotationOf(const Point3& angles)
{
    // The order of the three turns must stay the one that EulerAngles reads back, or setting the
    // angles just read would turn the camera.
    ledra::Matrix4 r;
    r.RotateX(angles.x);
    r.RotateY(angles.y);
    r.RotateZ(angles.z);
    return r;
}

} // namespace

std::shared_ptr<GlarnCamera> GlarnCamera::Create(const Point3& position, const Point3& eulerAngles, double nearClip,
                                                 double farClip, double aspect, double fieldOfView, int width,
                                                 int height, double pixelAspectRatio)
{
    std::shared_ptr<GlarnCamera> camera(new GlarnCamera);
    camera->m_width = width;
    camera->m_height = height;
    camera->m_par = pixelAspectRatio > 0.0 ? pixelAspectRatio : 1.0;
    // This stays above zero even for an empty view, and a positive aspect is what marks a free
    // perspective camera for ClipEyeMatrix_64f.
    camera->m_aspect = aspect > 0.0 ? aspect : static_cast<double>(std::max(1, width)) / std::max(1, height);
    // Stored as passed in, before the clamp below, and left alone by SetZoom, so it does not
    // follow later zoom changes.
    camera->m_fieldOfView = fieldOfView;
    // Keeps the half angle strictly between 0 and 90 degrees, where the tangent is positive and
    // finite. A field of view of 90 degrees at height 1080 gives a zoom of 540 / tan 45 = 540.
    const double halfAngle = std::clamp(fieldOfView * 0.5, 1e-6, 1.5707963267948966 - 1e-6);
    camera->m_zoom = std::max(1, height) * 0.5 / std::tan(halfAngle);
    camera->m_near = nearClip > 0.0 ? nearClip : 0.1;
    camera->m_far = std::max(farClip, camera->m_near * 2.0);
    camera->m_eye = EyeMatrixOf(position, RotationOf(eulerAngles));
    return camera;
}

std::shared_ptr<GlarnCamera> GlarnCamera::Create(const Point3& position, const Point3& eulerAngles, double left,
                                                 double right, double bottom, double top, double nearClip,
                                                 double farClip, int width, int height, double pixelAspectRatio)
{
    std::shared_ptr<GlarnCamera> camera(new GlarnCamera);
    camera->m_width = width;
    camera->m_height = height;
    camera->m_par = pixelAspectRatio > 0.0 ? pixelAspectRatio : 1.0;
    camera->m_orthographic = true;
    camera->m_zoom = 1.0;
    // A window without a width or a height keeps one unit, so the projection stays invertible.
    camera->m_left = left;
    camera->m_right = right > left ? right : left + 1.0;
    camera->m_bottom = bottom;
    camera->m_top = top > bottom ? top : bottom + 1.0;
    // Near may be zero or negative here, since the orthographic projection divides only by far
    // minus near.
    camera->m_near = nearClip;
    camera->m_far = farClip > nearClip ? farClip : nearClip + 1.0;
    camera->m_eye = EyeMatrixOf(position, RotationOf(eulerAngles));
    return camera;
}

void GlarnCamera::SetClipAnchorPoint(float x, float y)
{
    m_anchor[0] = x;
    m_anchor[1] = y;
}

void GlarnCamera::SetClipPosition(float x, float y)
{
    m_shift[0] = x;
    m_shift[1] = y;
}

void GlarnCamera::SetZoom(double zoom)
{
    // Zero and negative values, and NaN, are ignored and the former zoom stays, because a zero
    // scale would make the projection singular.
    if (zoom > 0.0)
        m_zoom = zoom;
}

ledra::Matrix4 GlarnCamera::RotationMatrix() const
{
    // The eye's 3 x 3 block is r transposed.
    ledra::Matrix4 r;
    for (int c = 0; c < 3; ++c) {
        for (int row = 0; row < 3; ++row)
            r(row, c) = m_eye(c, row);
    }
    return r;
}

GlarnCamera::Point3 GlarnCamera::Position() const
{
    // eye translation t = -r^T p, so p = -r t.
    const ledra::Matrix4 r = RotationMatrix();
    // Undoing the translation this way relies on the 3 x 3 block being a pure rotation, as
    // EyeMatrixOf writes it.
    const Point3 t{m_eye(0, 3), m_eye(1, 3), m_eye(2, 3)};
    return {-(r(0, 0) * t.x + r(0, 1) * t.y + r(0, 2) * t.z), -(r(1, 0) * t.x + r(1, 1) * t.y + r(1, 2) * t.z),
            -(r(2, 0) * t.x + r(2, 1) * t.y + r(2, 2) * t.z)};
}

void GlarnCamera::UpdatePosition(const Point3& position) { m_eye = EyeMatrixOf(position, RotationMatrix()); }

GlarnCamera::Point3 GlarnCamera::EulerAngles() const
{
    // Angles that make the same matrix cannot be told apart here, so a triple set with an extra
    // full turn does not come back as it was given.
    return qvtl::matl::QuaternionToEulerAngles(qvtl::matl::QuaternionFromMatrix(RotationMatrix()));
}

// Position is read from the old matrix before the assignment replaces it, which keeps the eye in
// place.
void GlarnCamera::SetEulerAngles(const Point3& angles) { m_eye = EyeMatrixOf(Position(), RotationOf(angles)); }

GlarnCamera::Point3 GlarnCamera::RightVector() const { return Normalised(Column(RotationMatrix(), 0)); }
GlarnCamera::Point3 GlarnCamera::UpVector() const { return Normalised(Column(RotationMatrix(), 1)); }
GlarnCamera::Point3 GlarnCamera::HeadingVector() const
{
    // The third column of the orientation is the eye's +z in the world, which points backwards,
    // hence the sign.
    return Normalised(Scaled(Column(RotationMatrix(), 2), -1.0f));
}

GlarnCamera::Point3 GlarnCamera::OrbitCamera(const Point3& position, const Point3& centre, float angleA, float angleB,
                                             int& flip, const Point3& hint)
{
    Point3 v = Subtract(position, centre);
    if (IsTiny(v))
        return position;
    // Upside down (after going over a pole) the turns run about the world's down axis, so a
    // drag that carries on keeps moving the same way on screen.
    const Point3 up{0.0f, flip ? -1.0f : 1.0f, 0.0f};
    v = Turned(v, up, angleA);
    // Straight above or below the centre, the side the position came from (against its last
    // move) stands in for its own.
    Point3 side{v.x, 0.0f, v.z};
    // Dividing by the distance makes this a test of the angle to the pole, the same for near and
    // far positions.
    if (IsTiny(Scaled(side, 1.0f / Length(v))))
        side = {-hint.x, 0.0f, -hint.z};
    // About this axis a positive angleB lifts the position: from side (0, 0, 1) with up +y the
    // axis is (-1, 0, 0), which turns +z towards +y.
    Point3 axis = Cross(side, up);
    // The hint had no horizontal part either, so a fixed axis is used, as if the position had come
    // from -z.
    if (IsTiny(axis))
        axis = {flip ? -1.0f : 1.0f, 0.0f, 0.0f};
    axis = Normalised(axis);
    const Point3 before = side;
    v = Turned(v, axis, angleB);
    const Point3 after{v.x, 0.0f, v.z};
    // The horizontal part reverses exactly when an odd number of poles was passed. From 80 degrees
    // of elevation a turn of 20 ends at 100, the horizontal part changes sign and flip toggles;
    // the next call then gets the same axis from the reversed side and reversed up, so the motion
    // carries on.
    if (Dot(before, after) < 0.0f)
        flip = flip ? 0 : 1;
    return Add(centre, v);
}

ledra::Matrix4 GlarnCamera::AutoOrientMatrix(const Point3& from, const Point3& towards)
{
    ledra::Matrix4 m;
    m(0, 3) = from.x;
    m(1, 3) = from.y;
    m(2, 3) = from.z;
    const Point3 d = Subtract(towards, from);
    // With no direction to look in, the zeroed diagonal makes the matrix singular, so a caller can
    // detect the case with IsInvertible.
    if (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f) {
        for (int c = 0; c < 3; ++c)
            m(c, c) = 0.0f;
        return m;
    }
    // The placement's -z looks towards the point: its +z points back from it.
    const Point3 z = Scaled(d, -1.0f / Length(d));
    Point3 x = Cross({0.0f, 1.0f, 0.0f}, z);
    // The cross product vanishes when the view is vertical, so another up is needed. Looking
    // straight down, z is (0, 1, 0) and up is +z, which gives x = (-1, 0, 0) and y = (0, 0, 1).
    if (Length(x) < 1e-6f)
        x = Cross({0.0f, 0.0f, z.y > 0.0f ? 1.0f : -1.0f}, z);
    // The length of x is the sine of the angle between up and z, so it must be scaled to 1. After
    // that y is of unit length by itself, as z and x are perpendicular unit vectors.
    x = Scaled(x, 1.0f / Length(x));
    const Point3 y = Cross(z, x);
    const Point3 axes[3] = {x, y, z};
    for (int c = 0; c < 3; ++c) {
        m(0, c) = axes[c].x;
        m(1, c) = axes[c].y;
        m(2, c) = axes[c].z;
    }
    return m;
}

std::shared_ptr<GlarnCamera> GlarnCamera::Copy() const { return std::shared_ptr<GlarnCamera>(new GlarnCamera(*this)); }

GlarnCamera::Matrix4d GlarnCamera::ClipEyeMatrix_64f() const
{
    if (m_orthographic) {
        // View pixel px = zoom (ex - anchor) / par + anchor / par + shift, then the window to -1..1.
        Matrix4d m;
        const double width = m_right - m_left;
        const double height = m_top - m_bottom;
        m(0, 0) = 2.0 * m_zoom / (m_par * width);
        // The zoom leaves the anchor in place: with window [-400, 400], zoom 2, anchor 100 and
        // pixel aspect 1, eye x = 100 gives 0.5 - 0.25 = 0.25, the same as at zoom 1.
        m(0, 3) = (2.0 * ((1.0 - m_zoom) * m_anchor[0] / m_par + m_shift[0]) - (m_right + m_left)) / width;
        m(1, 1) = 2.0 * m_zoom / height;
        m(1, 3) = (2.0 * ((1.0 - m_zoom) * m_anchor[1] + m_shift[1]) - (m_top + m_bottom)) / height;
        // Eye z = -near maps to -1 and -far to 1, linearly, because w stays 1.
        m(2, 2) = -2.0 / (m_far - m_near);
        m(2, 3) = -(m_far + m_near) / (m_far - m_near);
        return m;
    }
    // At eye depth -zoom a world unit covers one pixel: x scale 2 zoom / (par w), y 2 zoom / h.
    Matrix4d m;
    const double w = std::max(1, m_width);
    const double h = std::max(1, m_height);
    // At height 1080 an eye y of 540 at depth -zoom gives clip y = zoom, and dividing by w = zoom
    // gives 1, the top edge. The x scale below agrees in both of its cases when the stored aspect
    // equals w / h.
    m(1, 1) = 2.0 * m_zoom / h;
    // A free camera keeps the aspect it was made with; the others take the view's.
    m(0, 0) = m_aspect > 0.0 ? m(1, 1) / (m_aspect * m_par) : 2.0 * m_zoom / (m_par * w);
    // Together with w = -z from the last row, eye z = -near gives -near / near = -1 and z = -far
    // gives far / far = 1.
    m(2, 2) = -(m_far + m_near) / (m_far - m_near);
    m(2, 3) = -2.0 * m_far * m_near / (m_far - m_near);
    m(3, 2) = -1.0;
    m(3, 3) = 0.0;
    return m;
}

ledra::Matrix4 GlarnCamera::ClipEyeMatrix() const
{
    const Matrix4d m = ClipEyeMatrix_64f();
    ledra::Matrix4 result;
    // Narrowing happens only after the whole calculation in double. The copy by flat index needs
    // both matrix types to store their elements in the same order.
    for (int i = 0; i < 16; ++i)
        result[i] = static_cast<float>(m[i]);
    return result;
}

namespace {
// The distance of a world point in front of the near plane along the eye's view direction.
float NearPlaneDistance(const ledra::Matrix4& eye, double nearClip, const qvtl::matl::QvPoint<3, float>& p)
{
    // Only the third row is needed: it gives eye z, which is negative in front of the eye. With z
    // = -5 and near 1 the distance is 4.
    const float z = eye(2, 0) * p.x + eye(2, 1) * p.y + eye(2, 2) * p.z + eye(2, 3);
    return static_cast<float>(-z - nearClip);
}
} // namespace

bool GlarnCamera::IsInFrontNearClipPlane(const qvtl::matl::QvPoint<3, float>& world) const
{
    return NearPlaneDistance(m_eye, m_near, world) >= 0.0f;
}

bool GlarnCamera::ClipLineSegmentNearPlane(qvtl::matl::QvPoint<3, float>& p0, qvtl::matl::QvPoint<3, float>& p1) const
{
    const float d0 = NearPlaneDistance(m_eye, m_near, p0);
    const float d1 = NearPlaneDistance(m_eye, m_near, p1);
    if (d0 < 0.0f && d1 < 0.0f)
        return false;
    if (d0 >= 0.0f && d1 >= 0.0f)
        return true;
    // The signs differ here, so the divisor is not zero and t lies in 0..1: d0 = -1 and d1 = 3
    // give t = 0.25. A segment that only touches the plane with one end shrinks to that point and
    // still counts as visible.
    const float t = d0 / (d0 - d1);
    const qvtl::matl::QvPoint<3, float> cut{p0.x + t * (p1.x - p0.x), p0.y + t * (p1.y - p0.y),
                                            p0.z + t * (p1.z - p0.z)};
    if (d0 < 0.0f)
        p0 = cut;
    else
        p1 = cut;
    return true;
}

ledra::Matrix4 GlarnCamera::OrientateToCamera(const Point3& pivot, const ledra::Matrix4& matrix,
                                              const std::shared_ptr<ledra::CameraLayer>& cameraLayer,
                                              const std::shared_ptr<ledra::Project>& project, ledra::RelativeTime time)
{
    if (!cameraLayer)
        return ledra::Matrix4();
    const ledra::Matrix4 cameraWorld = cameraLayer->WorldTransformationAtTime(time, project, true);
    const Point3 eye{cameraWorld(0, 3), cameraWorld(1, 3), cameraWorld(2, 3)};
    const Point3 centre = matrix.TransformPoint(pivot);
    if (IsTiny(Subtract(centre, eye)))
        return ledra::Matrix4();
    // The wanted orientation, and the one the matrix has now (its columns at unit length).
    ledra::Matrix4 wanted = AutoOrientMatrix(eye, centre);
    // The wanted placement stands at the camera and looks at the pivot, so its +z runs from the
    // pivot back to the camera, the way the layer's front must face. Unit columns leave the
    // layer's scale out of the turn, and a column scaled to zero ends in the identity below.
    ledra::Matrix4 current;
    for (int c = 0; c < 3; ++c) {
        const Point3 column = Column(matrix, c);
        const Point3 unit = IsTiny(column) ? column : Normalised(column);
        current(0, c) = unit.x;
        current(1, c) = unit.y;
        current(2, c) = unit.z;
    }
    // R = wanted x current^-1, turning about the pivot's world position.
    if (!current.IsInvertible())
        return ledra::Matrix4();
    current.Invert();
    // AutoOrientMatrix placed this at the camera; only its orientation may enter the turn, or the
    // pivot would move.
    for (int r = 0; r < 3; ++r)
        wanted(r, 3) = 0.0f;
    // Read from the right, the product brings the pivot to the origin, undoes the present
    // orientation, applies the wanted one and moves back. A layer that already faces the camera
    // has both orientations equal and gets the identity.
    ledra::Matrix4 turn;
    turn(0, 3) = centre.x;
    turn(1, 3) = centre.y;
    turn(2, 3) = centre.z;
    turn *= wanted;
    turn *= current;
    ledra::Matrix4 back;
    back(0, 3) = -centre.x;
    back(1, 3) = -centre.y;
    back(2, 3) = -centre.z;
    turn *= back;
    return turn;
}

void GlarnCamera::FrustumLineData(std::vector<Point3>& points, std::vector<int>& indices) const
{
    // Cleared before the inversion is tried, so a camera that cannot be inverted yields two empty
    // lists rather than old data.
    points.clear();
    indices.clear();
    // Clip space corners at the near (-1) and far (+1) depths, taken back into the world.
    Matrix4d clipToWorld = ClipEyeMatrix_64f();
    // The eye matrix is widened so that the product and its inverse are computed in double.
    Matrix4d eye;
    for (int i = 0; i < 16; ++i)
        eye[i] = m_eye[i];
    clipToWorld *= eye;
    if (!clipToWorld.IsInvertible())
        return;
    clipToWorld.Invert();
    static const double corners[4][2] = {{-1.0, -1.0}, {1.0, -1.0}, {1.0, 1.0}, {-1.0, 1.0}};
    for (const double depth : {-1.0, 1.0}) {
        for (const auto& corner : corners) {
            const auto p = clipToWorld.TransformPoint(qvtl::matl::QvPoint<3, double>{corner[0], corner[1], depth});
            points.push_back(Point3{static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
        }
    }
    for (int rectangle = 0; rectangle < 2; ++rectangle) {
        for (int i = 0; i < 4; ++i) {
            indices.push_back(rectangle * 4 + i);
            // The remainder closes each rectangle: the near one joins 0-1, 1-2, 2-3 and 3-0, the
            // far one 4-5 up to 7-4.
            indices.push_back(rectangle * 4 + (i + 1) % 4);
        }
    }
    for (int i = 0; i < 4; ++i) {
        indices.push_back(i);
        indices.push_back(4 + i);
    }
}

} // namespace kesp::glarn
