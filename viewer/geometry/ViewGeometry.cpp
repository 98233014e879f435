/*
 * Converts mouse positions in the view into canvas, world and object coordinates. A view pixel is
 * mapped back to the canvas, then unprojected at the near and far depth to form a segment, which
 * is intersected with a plane given by three points; for objects that plane is their own, and the
 * hit is taken back through the inverse of their matrix. The proxy supplies the view's size, pan
 * and zoom as well as the projection, and these must describe the same moment. A miss returns
 * false, while a matrix that cannot be inverted raises std::runtime_error.
 */
#include "viewer/geometry/ViewGeometry.h"

#include "common/TimelineModel.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/glarn/view/GlarnCanvas.h"
#include "engines/glarn/view/GlarnView.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/KespTime.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "render/TimelineProxy.h"
#include "viewer/controls/AbstractObjectAnimation.h"

#include <cmath>
#include <stdexcept>

namespace kesp::ui::viewer {

namespace {

using Point2d = qvtl::matl::QvPoint<2, double>;
using Point3d = qvtl::matl::QvPoint<3, double>;
using Point3f = qvtl::matl::QvPoint<3, float>;
using Matrix4f = qvtl::matl::QvMatrix4_32f;

// `out` must not be the same array as `a` or `b`, because its components are written while the
// inputs are still being read.
void Cross(const float a[3], const float b[3], float out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// The unnormalised normal of the plane through its three points.
void PlaneNormal(const float plane[9], float n[3])
{
    // Points on one line give parallel edges and a zero normal, which IntersectViewRay rejects
    // through IsTiny.
    const float e1[3] = {plane[3] - plane[0], plane[4] - plane[1], plane[5] - plane[2]};
    const float e2[3] = {plane[6] - plane[0], plane[7] - plane[1], plane[8] - plane[2]};
    Cross(e1, e2, n);
}

bool IsTiny(const float v[3])
{
    return std::fabs(v[0]) <= 1e-5f && std::fabs(v[1]) <= 1e-5f && std::fabs(v[2]) <= 1e-5f;
}

Point3f Transform(const Matrix4f& m, float x, float y, float z) { return m.TransformPoint(Point3f{x, y, z}); }

// The object's z = 0 plane after the matrix.
void ObjectPlane(const Matrix4f& m, float plane[9])
{
    // Points 100 units apart keep the normal well above the IsTiny limit for small objects: an
    // unscaled object gives a length of 10000, and one scaled to 1% still gives 1.
    const Point3f p0 = Transform(m, 0, 0, 0);
    const Point3f p1 = Transform(m, 100, 0, 0);
    const Point3f p2 = Transform(m, 100, 100, 0);
    const float values[9] = {p0.x, p0.y, p0.z, p1.x, p1.y, p1.z, p2.x, p2.y, p2.z};
    for (int i = 0; i < 9; ++i)
        plane[i] = values[i];
}

const char* const kObjectInverseError =
    "You are trying to invert a matrix that is not invertible, ViewToTimelineObject.";

} // namespace

ViewMatrix CanvasToViewMatrix(int viewWidth, int viewHeight, int canvasWidth, int canvasHeight, const float pan[2],
                              float zoom, double pixelAspect, const float zoomAnchor[2])
{
    // The product translate(view centre) x translate(pan) x scale x translate(-anchor) x
    // translate(-canvas centre), written out with the sums in the order the products make them.
    const double sx = static_cast<float>(pixelAspect) * zoom;
    const double sy = zoom;
    const double centreX = viewWidth * 0.5f, centreY = viewHeight * 0.5f;
    const double canvasX = canvasWidth * -0.5f, canvasY = canvasHeight * -0.5f;
    // Just the scale and translation entries are written, so this relies on a new matrix being the
    // identity.
    ViewMatrix m;
    m[0] = sx;
    m[5] = sy;
    // In an 800 pixel wide view with a 400 wide canvas, zoom 2 and no pan, anchor or pixel aspect,
    // this is 2 x -200 + 400 = 0, so canvas x 0 to 400 fills the view from 0 to 800. At zoom 1 it
    // is 200, which centres the canvas.
    m[12] = sx * canvasX + (sx * -zoomAnchor[0] + (pan[0] + centreX));
    m[13] = sy * canvasY + (sy * -zoomAnchor[1] + (pan[1] + centreY));
    return m;
}

ViewMatrix CanvasToViewMatrix(const ViewParameters& v)
{
    return CanvasToViewMatrix(v.viewWidth, v.viewHeight, v.canvasWidth, v.canvasHeight, v.pan, v.zoom, v.pixelAspect,
                              v.zoomAnchor);
}

Point2d MapPoint(double x, double y, int viewWidth, int viewHeight, int canvasWidth, int canvasHeight,
                 const float pan[2], float zoom, double pixelAspect, const float zoomAnchor[2])
{
    ViewMatrix m =
        CanvasToViewMatrix(viewWidth, viewHeight, canvasWidth, canvasHeight, pan, zoom, pixelAspect, zoomAnchor);
    // A zoom or pixel aspect of 0 makes the scale singular and ends here.
    if (!m.IsInvertible())
        throw std::runtime_error("You are trying to invert a matrix in MapPoint that is not invertible.");
    m.Invert();
    // Mouse y counts down from the top while the matrix works upwards from the bottom, hence the
    // flip. With an 800 x 600 view, a 400 x 300 canvas and zoom 2, the point (400, 150) becomes
    // (400, 450) and then canvas (200, 225).
    const Point3d canvas = m.TransformPoint(Point3d{x, viewHeight - y, 0.0});
    return {canvas.x, canvas.y};
}

Point2d MapPoint(double x, double y, const ViewParameters& v)
{
    return MapPoint(x, y, v.viewWidth, v.viewHeight, v.canvasWidth, v.canvasHeight, v.pan, v.zoom, v.pixelAspect,
                    v.zoomAnchor);
}

Point3d UnprojectPoint(double x, double y, double depth, int viewWidth, int viewHeight, int canvasWidth,
                       int canvasHeight, const float pan[2], float zoom, double pixelAspect, const float zoomAnchor[2],
                       const ViewMatrix& clipEye)
{
    const Point2d c =
        MapPoint(x, y, viewWidth, viewHeight, canvasWidth, canvasHeight, pan, zoom, pixelAspect, zoomAnchor);
    if (!clipEye.IsInvertible())
        throw std::runtime_error("Clip eye matrix could not be inverted.");
    ViewMatrix inverse = clipEye;
    inverse.Invert();
    // Canvas positions and depth are brought to the -1 to 1 clip range: x = 300 on a 400 wide
    // canvas gives 0.5, depth 0 gives -1 and depth 1 gives 1. The canvas sizes must not be zero.
    const Point3d clip{2.0 * c.x * (1.0 / canvasWidth) - 1.0, 2.0 * c.y * (1.0 / canvasHeight) - 1.0,
                       2.0 * depth - 1.0};
    return inverse.TransformPoint(clip);
}

Point3d UnprojectPoint(double x, double y, double depth, const ViewParameters& v, const ViewMatrix& clipEye)
{
    return UnprojectPoint(x, y, depth, v.viewWidth, v.viewHeight, v.canvasWidth, v.canvasHeight, v.pan, v.zoom,
                          v.pixelAspect, v.zoomAnchor, clipEye);
}

// Returns 0 for no hit, 1 for a single point, which fills the first three floats of `out`, and 2
// for a segment lying in the plane, which is copied whole. `out` therefore needs room for six
// floats.
int IntersectSegmentPlane(const float segment[6], const float plane[9], float out[6])
{
    float n[3];
    PlaneNormal(plane, n);
    // With a unit normal, the 0.001 limits below are distances in world units whatever the size of
    // the plane's triangle. A zero normal is left alone to avoid dividing by zero; it would then
    // end as result 2, which is why IntersectViewRay checks for it first.
    if (!IsTiny(n)) {
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        n[0] /= length;
        n[1] /= length;
        n[2] /= length;
    }
    const float ab[3] = {segment[3] - segment[0], segment[4] - segment[1], segment[5] - segment[2]};
    const float ap[3] = {segment[0] - plane[0], segment[1] - plane[1], segment[2] - plane[2]};
    const float t = n[0] * ab[0] + n[1] * ab[1] + n[2] * ab[2];
    const float u = n[0] * ap[0] + n[1] * ap[1] + n[2] * ap[2];
    if (std::fabs(t) > 0.001f) {
        // `u` is the start's signed distance from the plane and `t` the change in that distance
        // along the segment. From z = 10 to z = -30 against z = 0 they are 10 and -40, so s =
        // 0.25. The small tolerance keeps hits at the end points from being lost to rounding.
        const float s = -u / t;
        if (s < -1e-6f || s > 1.000001f)
            return 0;
        for (int i = 0; i < 3; ++i)
            out[i] = segment[i] + s * ab[i];
        return 1;
    }
    // The segment runs parallel to the plane here, so the distance of its start decides for the
    // whole of it.
    if (std::fabs(u) > 0.001f)
        return 0;
    for (int i = 0; i < 6; ++i)
        out[i] = segment[i];
    return 2;
}

bool IntersectViewRay(float x, float y, const float plane[9], int viewWidth, int viewHeight, int canvasWidth,
                      int canvasHeight, const float pan[2], float zoom, double pixelAspect, const float zoomAnchor[2],
                      const ViewMatrix& clipEye, bool perspective, float out[3])
{
    Point3d nearPoint = UnprojectPoint(x, y, 0.0, viewWidth, viewHeight, canvasWidth, canvasHeight, pan, zoom,
                                       pixelAspect, zoomAnchor, clipEye);
    Point3d farPoint = UnprojectPoint(x, y, 1.0, viewWidth, viewHeight, canvasWidth, canvasHeight, pan, zoom,
                                      pixelAspect, zoomAnchor, clipEye);
    // For flat objects the unprojected x and y are kept, but the depth is replaced by a short span
    // from 1 to -1 that crosses z = 0 in the middle. A plane parallel to the view beyond that
    // span, such as z = 5, is missed.
    if (!perspective) {
        nearPoint.z = 1.0;
        farPoint.z = -1.0;
    }
    float n[3];
    PlaneNormal(plane, n);
    if (IsTiny(n))
        return false;
    const float segment[6] = {float(nearPoint.x), float(nearPoint.y), float(nearPoint.z),
                              float(farPoint.x),  float(farPoint.y),  float(farPoint.z)};
    float hit[6];
    const int r = IntersectSegmentPlane(segment, plane, hit);
    if (r == 0)
        return false;
    // When the ray lies within the plane, the first three floats are the segment's start, so its
    // near end is reported as the hit.
    for (int i = 0; i < 3; ++i)
        out[i] = hit[i];
    return true;
}

bool IntersectViewRay(float x, float y, const float plane[9], const ViewParameters& v, const ViewMatrix& clipEye,
                      bool perspective, float out[3])
{
    return IntersectViewRay(x, y, plane, v.viewWidth, v.viewHeight, v.canvasWidth, v.canvasHeight, v.pan, v.zoom,
                            v.pixelAspect, v.zoomAnchor, clipEye, perspective, out);
}

ViewParameters ViewParametersOf(const TimelineProxy& proxy)
{
    ViewParameters v;
    const double ratio = proxy.DevicePixelRatio();
    // Widget sizes become device pixels, truncated: 801 at a ratio of 1.5 gives 1201. Mouse
    // positions passed along with these parameters must be in device pixels too.
    v.viewWidth = static_cast<int>(proxy.WidgetWidth() * ratio);
    v.viewHeight = static_cast<int>(proxy.WidgetHeight() * ratio);
    const auto& view = proxy.View();
    // The asset size of the view's canvas takes precedence; the proxy's own canvas size is used
    // when there is no view or no canvas yet.
    if (view && view->Canvas()) {
        v.canvasWidth = view->Canvas()->AssetWidth();
        v.canvasHeight = view->Canvas()->AssetHeight();
    } else {
        v.canvasWidth = static_cast<int>(proxy.CanvasWidth());
        v.canvasHeight = static_cast<int>(proxy.CanvasHeight());
    }
    const auto& state = proxy.ActiveViewStateConst();
    v.pan[0] = static_cast<float>(state.panX);
    v.pan[1] = static_cast<float>(state.panY);
    v.zoom = static_cast<float>(state.zoom);
    v.pixelAspect = proxy.PixelAspectRatio();
    v.zoomAnchor[0] = static_cast<float>(state.zoomAnchorX);
    v.zoomAnchor[1] = static_cast<float>(state.zoomAnchorY);
    return v;
}

// Tries the proxy's own camera, then one made from the active camera layer, then a default one.
// The last two are built anew on each call, so changes made to such a camera are lost with it.
// Null sends ViewProjectionOf to the proxy's matrix.
std::shared_ptr<glarn::GlarnCamera> ViewCameraOf(const TimelineProxy& proxy)
{
    if (proxy.Camera())
        return proxy.Camera();
    if (proxy.ProxyType() != 1)
        return nullptr;
    const auto timeline = std::dynamic_pointer_cast<common::TimelineModel>(proxy.Model());
    const auto cameraLayer = std::dynamic_pointer_cast<ledra::CameraLayer>(proxy.ActiveCameraLayer());
    if (cameraLayer && timeline) {
        const ledra::AudioVideoSettings settings = timeline->Settings();
        ledra::KespTime time(settings);
        // The camera is evaluated at a time relative to its layer's start: with the playhead at
        // frame 120 and a layer starting at 30, frame 90 is converted to milliseconds.
        time.SetFrame(timeline->PlayheadFrame() - cameraLayer->StartFrame());
        return glarn::GlarnCamera::Create(proxy.Width(), proxy.Height(),
                                          static_cast<float>(settings.PixelAspectRatioValue()), cameraLayer,
                                          timeline->Project(), time.Milliseconds());
    }
    return glarn::GlarnCamera::CreateDefaultCamera(proxy.Width(), proxy.Height(), proxy.PixelAspectRatio());
}

ViewMatrix ViewProjectionOf(const TimelineProxy& proxy, bool flat)
{
    // A flat request skips the camera altogether, so 2D objects are not affected by the active
    // camera layer.
    const auto camera = flat ? nullptr : ViewCameraOf(proxy);
    if (!camera)
        return proxy.ClipEyeMatrix(flat);
    ViewMatrix m = camera->ClipEyeMatrix_64f();
    const Matrix4f& eye = camera->EyeMatrixView();
    ViewMatrix eyeDouble;
    // The eye matrix holds floats, so it is widened element by element before the two can be
    // multiplied. The order of the product matters, as matrix products do not commute.
    for (int i = 0; i < 16; ++i)
        eyeDouble[i] = eye[i];
    m *= eyeDouble;
    return m;
}

bool IntersectViewRayForObject(const std::shared_ptr<TimelineProxy>& proxy,
                               const std::shared_ptr<AbstractObjectAnimation>& object, int x, int y,
                               const float plane[9], float out[3])
{
    // A null object counts as flat. The same flag picks the projection and the kind of ray; if the
    // two disagreed, the segment would not fit the matrix it was unprojected with. `proxy` must
    // not be null.
    const bool is3D = object ? object->is3D() : false;
    const ViewMatrix clipEye = ViewProjectionOf(*proxy, !is3D);
    return IntersectViewRay(static_cast<float>(x), static_cast<float>(y), plane, ViewParametersOf(*proxy), clipEye,
                            is3D, out);
}

bool ViewToTimelineObject(const std::shared_ptr<TimelineProxy>& proxy, std::shared_ptr<AbstractObjectAnimation> object,
                          int x, int y, float out[2])
{
    // The object's own plane is the z = 0 plane of the offset form.
    float local[3];
    if (!ViewToTimelineObject(proxy, std::move(object), x, y, local, 0.0f))
        return false;
    out[0] = local[0];
    out[1] = local[1];
    return true;
}

bool ViewToTimelineObject(const std::shared_ptr<TimelineProxy>& proxy, std::shared_ptr<AbstractObjectAnimation> object,
                          int x, int y, float out[3], float zOffset)
{
    const Matrix4f m = object ? object->worldTransform() : Matrix4f();
    Matrix4f moved = m;
    Matrix4f offset;
    offset[14] = zOffset;
    // The offset is multiplied on the right, so it acts along the object's own z axis and turns
    // and scales with the object.
    moved *= offset;
    float plane[9];
    ObjectPlane(moved, plane);
    float hit[3];
    if (!IntersectViewRayForObject(proxy, object, x, y, plane, hit))
        return false;
    // A zero x or y scale has already returned false, since it flattens the plane to a line. A
    // zero z scale leaves a valid plane and reaches this error.
    if (!m.IsInvertible())
        throw std::runtime_error(kObjectInverseError);
    // Inverts the object's matrix without the offset, so the returned z is about zOffset: an
    // offset of 50 gives a local z near 50.
    Matrix4f inverse = m;
    inverse.Invert();
    const Point3f local = Transform(inverse, hit[0], hit[1], hit[2]);
    out[0] = local.x;
    out[1] = local.y;
    out[2] = local.z;
    return true;
}

// For callers that hold just a matrix, whose 16 floats must be in the order QvMatrix4_32f stores
// them. They state themselves whether the object is 3D. The local z, about 0 on the object's
// plane, is dropped.
bool ViewToTimelineObject(const std::shared_ptr<TimelineProxy>& proxy, const float objectMatrix[16], int x, int y,
                          bool is3D, float out[2])
{
    Matrix4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = objectMatrix[i];
    float plane[9];
    ObjectPlane(m, plane);
    float hit[3];
    if (!IntersectViewRay(static_cast<float>(x), static_cast<float>(y), plane, ViewParametersOf(*proxy),
                          ViewProjectionOf(*proxy, !is3D), is3D, hit))
        return false;
    if (!m.IsInvertible())
        throw std::runtime_error(kObjectInverseError);
    Matrix4f inverse = m;
    inverse.Invert();
    const Point3f local = Transform(inverse, hit[0], hit[1], hit[2]);
    out[0] = local.x;
    out[1] = local.y;
    return true;
}

namespace {
void HalfSource(const std::shared_ptr<AbstractObjectAnimation>& object, int half[2])
{
    const int w = object ? object->sourceWidth() : 0;
    const int h = object ? object->sourceHeight() : 0;
    // Halves are truncated to whole pixels, 1921 giving 960. Both tracker functions take them from
    // here, which keeps them exact opposites for odd sizes too. A null object has halves of 0.
    half[0] = static_cast<int>(w * 0.5f);
    half[1] = static_cast<int>(h * 0.5f);
}
} // namespace

// Goes from a corner-based point to a value relative to the source's centre, less the offset. For
// a 1920 x 1080 source, the point (1000, 600) and offset (10, 5) give (30, 55).
void TrackerFeaturePosition(const std::shared_ptr<AbstractObjectAnimation>& object, const float objectPoint[2],
                            const float offset[2], float out[2])
{
    int half[2];
    HalfSource(object, half);
    out[0] = objectPoint[0] - half[0] - offset[0];
    out[1] = objectPoint[1] - half[1] - offset[1];
}

// Undoes TrackerFeaturePosition when given the same object and offset: (30, 55) becomes (1000,
// 600) again.
void TrackerFeatureCenter(const std::shared_ptr<AbstractObjectAnimation>& object, const float value[2],
                          const float offset[2], float out[2])
{
    int half[2];
    HalfSource(object, half);
    out[0] = value[0] + half[0] + offset[0];
    out[1] = value[1] + half[1] + offset[1];
}

} // namespace kesp::ui::viewer
