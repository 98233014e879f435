/*
 * Lays out mask shapes from a mouse drag and writes them into the points of a mask's path.
 * Initialize must run first, since it sets up the camera and the matrices that carry viewport
 * pixels onto the target's plane. A shape's Generate then fixes the point count, fills a reusable
 * row buffer in drag coordinates and hands it to StorePath, which maps each row unless the drag is
 * already in object space. CenterOrigin separately places the mask's anchor and position. Values
 * are set directly on the points and announced by messages, with no undo commands involved.
 */
#include "viewer/masks/MaskShapeGenerator.h"

#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/InsertMsg.h"
#include "common/PropertyChangeMsg.h"
#include "common/RemoveMsg.h"
#include "common/TimelineModel.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/glarn/view/GlarnView.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "render/TimelineProxy.h"
#include "viewer/controls/PropertyModifier.h"
#include "viewer/tools/MaskToolModeHelper.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kesp::ui::viewer {

namespace {

using Vector2 = qvtl::matl::QvVector2_32f;

MaskPoint3 Sub(const MaskPoint3& a, const MaskPoint3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(const MaskPoint3& a, const MaskPoint3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Takes its matrix by value because Invert works in place, so the caller's matrix is unchanged.
// Callers test IsInvertible themselves.
MaskMatrix Inverted(MaskMatrix m)
{
    m.Invert();
    return m;
}

/// The mapping of viewport pixels onto one target plane, with its inverses made once.
class ViewportMapper {
public:
    // Two setups are possible. Without a camera a single matrix takes pixels to the object; with
    // one, each pixel becomes a ray that is met with the target's plane. Any failure leaves
    // m_valid false, and Map then refuses every point.
    ViewportMapper(int viewType, const int viewportSize[2], double pixelRatio,
                   const std::shared_ptr<glarn::GlarnCamera>& camera, const MaskMatrix& objectMatrix,
                   const MaskMatrix& viewProjection)
        : m_viewType(viewType)
        , m_height(static_cast<double>(viewportSize[1]) * pixelRatio)
        , m_camera(camera)
    {
        // A target flattened to nothing (scaled to 0) has no plane to map onto.
        m_valid = objectMatrix.IsInvertible();
        if (!m_valid)
            return;
        m_objectInverse = Inverted(objectMatrix);
        if (!camera) {
            m_valid = viewProjection.IsInvertible();
            if (!m_valid)
                return;
            // Applied to a point, the product first undoes the view projection and then the object
            // matrix, so one transform leads from pixel to object.
            m_flat = m_objectInverse;
            m_flat *= Inverted(viewProjection);
            // A bottom row of exactly 0, 0, 0, 1 means no perspective divide, so offsets map
            // independently of where they start. MapHandle relies on this for its short cut.
            m_affine = m_flat(3, 0) == 0.0f && m_flat(3, 1) == 0.0f && m_flat(3, 2) == 0.0f && m_flat(3, 3) == 1.0f;
            return;
        }
        // Row 2 produces the transformed z. Setting its entry for the z, x or y axis to 1 makes
        // that output vary with the axis being looked along, so that the inverse can turn two
        // depths into two distinct points on a ray.
        MaskMatrix axis = viewProjection;
        switch (viewType) {
        case 1:
        case 2: m_eye = camera->Position(); break;
        case 3:
        case 4: axis(2, 2) = 1.0f; break;
        case 5:
        case 6: axis(2, 0) = 1.0f; break;
        case 7:
        case 8: axis(2, 1) = 1.0f; break;
        // With a camera, a view type outside 1 to 8 has no ray construction, so nothing can be
        // mapped.
        default: m_valid = false; return;
        }
        if (viewType <= 2) {
            m_valid = viewProjection.IsInvertible();
            m_rayInverse = Inverted(viewProjection);
        } else {
            m_valid = axis.IsInvertible();
            m_rayInverse = Inverted(axis);
        }
        if (!m_valid)
            return;
        // Normals need the inverse transpose: under uneven scaling the object matrix itself would
        // tilt them off the perpendicular. The normal is not of unit length yet; Map normalises
        // it.
        m_normal = NormalMatrix(objectMatrix).TransformPoint(MaskPoint3{0.0f, 0.0f, 1.0f});
        m_planePoint = objectMatrix.TransformPoint(MaskPoint3{0.0f, 0.0f, 0.0f});
    }

    // Maps one viewport pixel to the object's own plane, z = 0. On false the result is untouched.
    // It is written only after the input has been read, so both arguments may be the same
    // variable.
    bool Map(const MaskPoint2& point, MaskPoint2& result) const
    {
        if (!m_valid)
            return false;
        const float x = point.x;
        // Viewport y runs down while the matrices expect it to run up. With a height of 600 and a
        // pixel ratio of 2, y = 100 becomes 1200 - 100 = 1100.
        const float y = static_cast<float>(m_height - static_cast<double>(point.y));
        if (!m_camera) {
            const MaskPoint3 p = m_flat.TransformPoint(MaskPoint3{x, y, 0.0f});
            result = MaskPoint2{p.x, p.y};
            return true;
        }
        MaskPoint3 o, e;
        // Types 1 and 2 send all rays out from the camera's position. The other types have
        // parallel rays, so both ends are unprojected from the same pixel, at depths 1 and 0.
        if (m_viewType <= 2) {
            o = m_eye;
            e = m_rayInverse.TransformPoint(MaskPoint3{x, y, 0.0f});
        } else {
            o = m_rayInverse.TransformPoint(MaskPoint3{x, y, 1.0f});
            e = m_rayInverse.TransformPoint(MaskPoint3{x, y, 0.0f});
        }
        // Only the target's front face is met.
        if (Dot(m_normal, Sub(e, o)) >= 0.0f)
            return false;
        // IntersectRayPlane compares against fixed tolerances that only mean distance and angle
        // for a unit normal. The length is not zero here, because a zero normal would have failed
        // the facing test above.
        const float length = std::sqrt(Dot(m_normal, m_normal));
        const MaskPoint3 n{m_normal.x / length, m_normal.y / length, m_normal.z / length};
        MaskPoint3 hit;
        // Accepts only a single crossing. A ray lying within the plane, result 4, gives no
        // definite place and is refused too.
        if (IntersectRayPlane(o, e, m_planePoint, n, hit) != 1)
            return false;
        const MaskPoint3 local = m_objectInverse.TransformPoint(hit);
        result = MaskPoint2{local.x, local.y};
        return true;
    }

    /// The tangent `handle` of a point at `point` (mapped to `mapped`) mapped with it: the map of
    /// the handle's end less `mapped`; false when the end has no place.
    bool MapHandle(const MaskPoint2& point, const MaskPoint2& mapped, const Vector2& handle, Vector2& result) const
    {
        // With m_flat(0, 0) = 0.5, m_flat(1, 1) = -0.5 and no cross terms, the handle (10, 20)
        // becomes hx = 10, hy = -20 and maps to (5, 10). The translation must stay out, since a
        // handle is an offset.
        if (m_affine) {
            // An affine flat mapping moves offsets by its linear part alone (viewport y runs down).
            const float hx = handle.x, hy = -handle.y;
            result = Vector2{m_flat(0, 0) * hx + m_flat(0, 1) * hy, m_flat(1, 0) * hx + m_flat(1, 1) * hy};
            return true;
        }
        MaskPoint2 end;
        // Under perspective the same offset covers different distances at different places, so the
        // handle's end is mapped as a point of its own. A zero handle lands on the point again and
        // stays zero.
        if (!Map(MaskPoint2{point.x + handle.x, point.y + handle.y}, end))
            return false;
        result = Vector2{end.x - mapped.x, end.y - mapped.y};
        return true;
    }

private:
    int m_viewType = 0;
    double m_height = 0.0;
    std::shared_ptr<glarn::GlarnCamera> m_camera;
    bool m_valid = false;
    // Set only in the setup without a camera; ray mappings always take the long way through Map.
    bool m_affine = false;
    MaskMatrix m_objectInverse;
    MaskMatrix m_flat;
    // Takes viewport coordinates back to world space, and is filled only when there is a camera.
    MaskMatrix m_rayInverse;
    MaskPoint3 m_eye{0.0f, 0.0f, 0.0f};
    MaskPoint3 m_normal{0.0f, 0.0f, 1.0f};
    MaskPoint3 m_planePoint{0.0f, 0.0f, 0.0f};
};

} // namespace

// Works on the upper 3x3 part alone, so the translation of m never enters the result. That part
// must be invertible, as det divides every entry. For a scale of (2, 1, 1) the cofactors on the
// diagonal are 1, 2, 2 and det is 2, which gives (0.5, 1, 1).
MaskMatrix NormalMatrix(const MaskMatrix& m)
{
    const float a = m(0, 0), b = m(0, 1), c = m(0, 2);
    const float d = m(1, 0), e = m(1, 1), f = m(1, 2);
    const float g = m(2, 0), h = m(2, 1), i = m(2, 2);
    const float c00 = e * i - f * h, c01 = -(d * i - f * g), c02 = d * h - e * g;
    const float c10 = -(b * i - c * h), c11 = a * i - c * g, c12 = -(a * h - b * g);
    const float c20 = b * f - c * e, c21 = -(a * f - c * d), c22 = a * e - b * d;
    const float det = a * c00 + b * c01 + c * c02;
    // The transpose of the inverse is the cofactor matrix over the determinant.
    MaskMatrix n;
    n(0, 0) = c00 / det;
    n(0, 1) = c01 / det;
    n(0, 2) = c02 / det;
    n(1, 0) = c10 / det;
    n(1, 1) = c11 / det;
    n(1, 2) = c12 / det;
    n(2, 0) = c20 / det;
    n(2, 1) = c21 / det;
    n(2, 2) = c22 / det;
    return n;
}

// Returns 1 for a crossing, 4 when p0 lies in a plane parallel to the line, and 0 for a parallel
// line off the plane, where hit is left alone. The normal must have unit length. The line is
// unbounded: p1 gives only its direction, and the crossing may lie beyond it or behind p0.
int IntersectRayPlane(const MaskPoint3& p0, const MaskPoint3& p1, const MaskPoint3& planePoint,
                      const MaskPoint3& normal, MaskPoint3& hit)
{
    MaskPoint3 d = Sub(p1, p0);
    // Two nearly equal points are not normalised, which avoids a division by zero; their tiny
    // direction then falls into the parallel cases below.
    if (std::fabs(d.x) > 0.00001f || std::fabs(d.y) > 0.00001f || std::fabs(d.z) > 0.00001f) {
        const float length = std::sqrt(Dot(d, d));
        d = MaskPoint3{d.x / length, d.y / length, d.z / length};
    }
    // s is the cosine between line and normal, a the signed distance of p0 from the plane. From
    // (0, 0, 10) towards the origin with the plane z = 4 and normal (0, 0, 1), s = -1 and a = 6,
    // so t = 6 and the hit is at z = 4.
    const float s = Dot(normal, d);
    const float a = Dot(normal, Sub(p0, planePoint));
    if (std::fabs(s) > 0.001f) {
        const float t = -a / s;
        hit = MaskPoint3{p0.x + t * d.x, p0.y + t * d.y, p0.z + t * d.z};
        return 1;
    }
    if (std::fabs(a) <= 0.001f) {
        hit = p0;
        return 4;
    }
    return 0;
}

// Builds a mapper for a single point, inverses included. For many points keep one ViewportMapper,
// as the path functions do.
bool ViewportToObjectPoint(int viewType, const MaskPoint2& point, const int viewportSize[2], double pixelRatio,
                           const std::shared_ptr<glarn::GlarnCamera>& camera, const MaskMatrix& objectMatrix,
                           const MaskMatrix& viewProjection, MaskPoint2& result)
{
    return ViewportMapper(viewType, viewportSize, pixelRatio, camera, objectMatrix, viewProjection).Map(point, result);
}

// One instance for the whole process, created on first use and handed out by mutable reference.
// The polygon, star and rounded rectangle generators read their starting parameters from it when
// they are constructed.
MaskShapeDefaults& MaskShapeDefaults::Shared()
{
    static MaskShapeDefaults defaults;
    return defaults;
}

// Proxy and mask are held weakly, so either can disappear between calls and each method locks them
// again. The rows are kept between runs to reuse their memory, and so still contain the last
// layout when the next one starts.
struct MaskShapeGenerator::Private {
    std::weak_ptr<TimelineProxy> proxy;
    std::weak_ptr<ledra::Mask> mask;
    std::shared_ptr<glarn::GlarnCamera> camera;
    MaskMatrix viewProjection;
    MaskMatrix objectMatrix;
    MaskShapeDrag drag;
    std::vector<PathRow> rows;
};

MaskShapeGenerator::MaskShapeGenerator(const std::weak_ptr<TimelineProxy>& proxy)
    : d(std::make_unique<Private>())
{
    d->proxy = proxy;
}

MaskShapeGenerator::~MaskShapeGenerator() = default;

void MaskShapeGenerator::SetMask(const std::shared_ptr<ledra::Mask>& mask) { d->mask = mask; }
std::shared_ptr<ledra::Mask> MaskShapeGenerator::Mask() const { return d->mask.lock(); }
MaskShapeDrag& MaskShapeGenerator::Drag() { return d->drag; }
const MaskShapeDrag& MaskShapeGenerator::Drag() const { return d->drag; }
const MaskMatrix& MaskShapeGenerator::ObjectMatrix() const { return d->objectMatrix; }
const MaskMatrix& MaskShapeGenerator::ViewProjection() const { return d->viewProjection; }
const std::shared_ptr<glarn::GlarnCamera>& MaskShapeGenerator::Camera() const { return d->camera; }
std::shared_ptr<TimelineProxy> MaskShapeGenerator::Proxy() const { return d->proxy.lock(); }

// True only for a living mask that has a parent. SetPointCount uses it to stay silent about points
// of a mask that belongs to nothing yet.
bool MaskShapeGenerator::Announces() const
{
    const auto mask = d->mask.lock();
    return mask && !mask->ParentID().IsNull();
}

// Prepares the matrices that all mapping depends on; it has to run again when the view, the camera
// or the target changes. Returns false without a proxy or when the view projection cannot be
// inverted.
bool MaskShapeGenerator::Initialize(bool is3D, const MaskMatrix& targetTransform, int width, int height)
{
    const auto proxy = d->proxy.lock();
    if (!proxy)
        return false;
    const auto timeline = std::dynamic_pointer_cast<common::TimelineModel>(proxy->Model());
    const ledra::AudioVideoSettings settings = timeline ? timeline->Settings() : ledra::AudioVideoSettings();
    if (is3D) {
        d->camera = proxy->Camera();
        // When the proxy offers no camera of its own, one is derived from the active camera layer
        // at the playhead's frame. This needs a timeline model.
        if (!d->camera && timeline)
            d->camera = CameraForLayer(proxy->Model()->Project(), settings, timeline->PlayheadFrame(),
                                       std::dynamic_pointer_cast<ledra::CameraLayer>(proxy->ActiveCameraLayer()));
    }
    const int viewSize[2] = {proxy->WidgetWidth(), proxy->WidgetHeight()};
    const auto canvas = proxy->View() ? proxy->View()->Canvas() : nullptr;
    d->viewProjection =
        ClipEyeMatrix(settings, proxy->ActiveViewStateConst(), canvas, d->camera, viewSize, proxy->Width(),
                      proxy->Height(), proxy->PixelAspectRatio(), proxy->DevicePixelRatio());
    // The view's matrix starts from the camera's eye space; the mapping needs world space.
    if (d->camera)
        d->viewProjection *= d->camera->EyeMatrixView();
    // Tested after the camera's matrix has been multiplied in, because it is the full product that
    // gets inverted later.
    if (!d->viewProjection.IsInvertible())
        return false;
    // Shifts by half the target's size before the target's transform applies, so object
    // coordinates are measured from the middle. For a 1920 by 1080 target, the point (1200, 540)
    // of the transform's input space is (240, 0) for the mask.
    MaskMatrix toCorner;
    toCorner(0, 3) = static_cast<float>(width) * 0.5f;
    toCorner(1, 3) = static_cast<float>(height) * 0.5f;
    d->objectMatrix = targetTransform;
    d->objectMatrix *= toCorner;
    return true;
}

namespace {

// Does nothing without a proxy or model, so callers may pass the result of a failed lock.
void Notify(const std::shared_ptr<TimelineProxy>& proxy, common::Message& message)
{
    if (proxy && proxy->Model()) {
        message.broadcast = true;
        proxy->Model()->Notify(message);
    }
}

void NotifyPosition(const std::shared_ptr<TimelineProxy>& proxy, int type, const boost::any& object,
                    const qvtl::QvID& id, const char* key)
{
    common::PropertyChangeMsg message;
    message.type = type;
    message.object = object;
    message.id = id;
    message.property = key;
    message.marker = 1;
    Notify(proxy, message);
}

void SetPoint(ledra::PathPoint& point, const char* key, const MaskPoint2& value)
{
    point.Properties()->SetStaticValue(key, ledra::PropertyValue(value));
}

void SetHandle(ledra::PathPoint& point, const char* key, const Vector2& value)
{
    point.Properties()->SetStaticValue(key, ledra::PropertyValue(value));
}

// The reference form of boost::get throws if the stored value has another type, so the position
// must always be written as a MaskPoint2, as SetPoint does.
MaskPoint2 StaticPosition(const ledra::PathPoint& point)
{
    return boost::get<MaskPoint2>(point.Properties()->StaticValue("position"));
}

Vector2 StaticHandle(const ledra::PathPoint& point, const char* key)
{
    return Vector2ValueAtTime(*point.Properties(), key, 0);
}

// Returns a copy of the list that shares ownership of the points, so a listener that alters the
// path during a notification cannot disturb the loop over it.
std::vector<std::shared_ptr<ledra::PathPoint>> PointsOf(const ledra::Mask& mask)
{
    return {mask.Path()->Points().begin(), mask.Path()->Points().end()};
}

float Distance(const MaskPoint2& a, const MaskPoint2& b) { return std::hypot(a.x - b.x, a.y - b.y); }

} // namespace

// Gives the path exactly n points and closes it. A matching count keeps the existing points, with
// their IDs, which matters while a drag regenerates the shape again and again. Otherwise all are
// replaced: going from 4 to 8 removes indices 3, 2, 1, 0 and then inserts 0 to 7. A negative n
// changes nothing.
void MaskShapeGenerator::SetPointCount(int n)
{
    const auto mask = d->mask.lock();
    if (!mask || n < 0)
        return;
    const auto proxy = d->proxy.lock();
    auto& path = *mask->Path();
    auto& points = path.Points();
    const bool announce = Announces();
    if (points.Count() != static_cast<std::size_t>(n)) {
        // Erasing from the back keeps each announced index equal to the place the point really
        // had. The unsigned counter is tested before it is decremented, so the loop also ends
        // properly on an empty path.
        for (std::size_t i = points.Count(); i-- > 0;) {
            const auto point = points.Erase(i);
            if (announce) {
                common::RemoveMsg message(common::TypePathPoint, boost::any(point), path.ID(), i, 0);
                Notify(proxy, message);
            }
            // The parent ID is cleared only after the message, so listeners can still see which
            // path the point came from.
            point->SetParentPathID(qvtl::QvID::Null());
        }
        for (int i = 0; i < n; ++i) {
            auto point = ledra::PathPoint::Create(0.0f, 0.0f, qvtl::QvID::Null());
            // Set before the insertion and its message, so that listeners meet a point that
            // already knows its path.
            point->SetParentPathID(path.ID());
            points.PushBack(point);
            if (announce) {
                common::InsertMsg message(common::TypePathPoint, boost::any(point), path.ID(),
                                          static_cast<std::size_t>(i));
                Notify(proxy, message);
            }
        }
    }
    path.SetClosed(true);
}

bool MaskShapeGenerator::UnprojectPoint(MaskPoint2& point) const
{
    const auto proxy = d->proxy.lock();
    if (!proxy)
        return false;
    const int size[2] = {proxy->WidgetWidth(), proxy->WidgetHeight()};
    // The same variable is input and output: it is overwritten on success and keeps its viewport
    // value on failure.
    return ViewportToObjectPoint(proxy->ActiveViewStateConst().viewType, point, size, proxy->DevicePixelRatio(),
                                 d->camera, d->objectMatrix, d->viewProjection, point);
}

// Converts a path whose points hold viewport coordinates in place. Running it twice would map
// values that are already in object space. It returns true even when there is nothing to do or
// some points have no place.
bool MaskShapeGenerator::UnprojectPoints()
{
    const auto mask = d->mask.lock();
    const auto proxy = d->proxy.lock();
    if (!mask || !proxy)
        return true;
    const int size[2] = {proxy->WidgetWidth(), proxy->WidgetHeight()};
    // One mapping for the whole path: its inverses are made once.
    const ViewportMapper mapper(proxy->ActiveViewStateConst().viewType, size, proxy->DevicePixelRatio(), d->camera,
                                d->objectMatrix, d->viewProjection);
    for (const auto& point : PointsOf(*mask)) {
        // The old position is kept in p because the handles are still offsets from it in viewport
        // space; the stored position is replaced before they are mapped.
        const MaskPoint2 p = StaticPosition(*point);
        MaskPoint2 q;
        if (!mapper.Map(p, q)) {
            SetPoint(*point, "position", MaskPoint2{0.0f, 0.0f});
            continue;
        }
        SetPoint(*point, "position", q);
        NotifyPosition(proxy, common::TypePathPoint, boost::any(point), point->ID(), "position");
        Vector2 mapped;
        if (!mapper.MapHandle(p, q, StaticHandle(*point, "leftHandle"), mapped)) {
            SetHandle(*point, "leftHandle", Vector2{0.0f, 0.0f});
            continue;
        }
        SetHandle(*point, "leftHandle", mapped);
        if (!mapper.MapHandle(p, q, StaticHandle(*point, "rightHandle"), mapped))
            mapped = Vector2{0.0f, 0.0f};
        SetHandle(*point, "rightHandle", mapped);
    }
    return true;
}

std::vector<MaskShapeGenerator::PathRow>& MaskShapeGenerator::Rows() { return d->rows; }

// Writes the rows to the points of the same index and ignores any surplus on either side, so
// SetPointCount has to come first. A negative linear value leaves the point's flag alone, and a
// row without handles supplies no tangents of its own.
void MaskShapeGenerator::StorePath(const std::vector<PathRow>& rows)
{
    const auto mask = d->mask.lock();
    if (!mask)
        return;
    const auto& points = mask->Path()->Points();
    const std::size_t count = std::min(rows.size(), points.Count());
    const auto proxy = d->proxy.lock();
    // Rows already in object space, or with no view to map through, are stored as they are and
    // without position messages.
    if (d->drag.inObjectSpace != 0 || !proxy) {
        for (std::size_t i = 0; i < count; ++i) {
            auto& point = *points[i];
            const PathRow& row = rows[i];
            if (row.linear >= 0)
                point.SetLinear(row.linear != 0);
            SetPoint(point, "position", row.position);
            if (row.handles) {
                SetHandle(point, "leftHandle", row.left);
                SetHandle(point, "rightHandle", row.right);
            }
        }
        return;
    }
    const int size[2] = {proxy->WidgetWidth(), proxy->WidgetHeight()};
    const ViewportMapper mapper(proxy->ActiveViewStateConst().viewType, size, proxy->DevicePixelRatio(), d->camera,
                                d->objectMatrix, d->viewProjection);
    const auto model = proxy->Model();
    // The same values as laying the shape out and then mapping it in place, each written once.
    for (std::size_t i = 0; i < count; ++i) {
        const auto& shared = points[i];
        auto& point = *shared;
        const PathRow& row = rows[i];
        if (row.linear >= 0)
            point.SetLinear(row.linear != 0);
        const MaskPoint2 p = row.position;
        // A row without handles falls back on the tangents the point already has, and these go
        // through the mapping as well. The zero tangents of a sharp corner come out as zero.
        const Vector2 left = row.handles ? row.left : StaticHandle(point, "leftHandle");
        MaskPoint2 q;
        // The outcomes for points and handles without a place have to match those of
        // UnprojectPoints, so a change to one needs the same change in the other.
        if (!mapper.Map(p, q)) {
            SetPoint(point, "position", MaskPoint2{0.0f, 0.0f});
            if (row.handles) {
                SetHandle(point, "leftHandle", row.left);
                SetHandle(point, "rightHandle", row.right);
            }
            continue;
        }
        SetPoint(point, "position", q);
        if (model) {
            common::PropertyChangeMsg message;
            message.type = common::TypePathPoint;
            message.object = shared;
            message.id = point.ID();
            message.property = "position";
            message.marker = 1;
            message.broadcast = true;
            model->Notify(message);
        }
        Vector2 mapped;
        if (!mapper.MapHandle(p, q, left, mapped)) {
            SetHandle(point, "leftHandle", Vector2{0.0f, 0.0f});
            if (row.handles)
                SetHandle(point, "rightHandle", row.right);
            continue;
        }
        SetHandle(point, "leftHandle", mapped);
        if (!mapper.MapHandle(p, q, row.handles ? row.right : StaticHandle(point, "rightHandle"), mapped))
            mapped = Vector2{0.0f, 0.0f};
        SetHandle(point, "rightHandle", mapped);
    }
}

// Gives anchor and position the same point, already in object space, so there is no offset between
// the two. Each property is announced separately.
void MaskShapeGenerator::SetMaskOrigin(const MaskPoint2& point)
{
    const auto mask = d->mask.lock();
    if (!mask)
        return;
    const auto proxy = d->proxy.lock();
    for (const char* key : {"anchorPoint", "position"}) {
        mask->Properties()->SetStaticValue(key, ledra::PropertyValue(point));
        NotifyPosition(proxy, common::TypeMask, boost::any(mask), mask->ID(), key);
    }
}

namespace {

// Checked before a shape touches the path, so a vanished view or mask leaves everything as it was.
bool Alive(const MaskShapeGenerator& generator, const std::shared_ptr<TimelineProxy>& proxy)
{
    return proxy && generator.Mask();
}

/// The centre of the dragged box, mapped; false (nothing changed) when it has no place.
bool CenterOnBox(MaskShapeGenerator& generator)
{
    const auto& c = generator.Drag().corners;
    // Corners 0 and 2 are opposite, so half way between them is the middle: (100, 100) and (300,
    // 200) give (200, 150).
    MaskPoint2 centre{c[0].x + (c[2].x - c[0].x) * 0.5f, c[0].y + (c[2].y - c[0].y) * 0.5f};
    if (!generator.UnprojectPoint(centre))
        return false;
    generator.SetMaskOrigin(centre);
    return true;
}

// Polygon and star grow outwards from where the drag began, so the press point is their centre,
// not the middle of the box.
bool CenterOnPress(MaskShapeGenerator& generator)
{
    MaskPoint2 centre = generator.Drag().pressPoint;
    if (!generator.UnprojectPoint(centre))
        return false;
    generator.SetMaskOrigin(centre);
    return true;
}

using PathRows = std::vector<MaskShapeGenerator::PathRow>;

/// The sharp rectangle's points, c0, c3, c2, c1 (their tangents and linear flags left).
void RectangleRows(const MaskShapeDrag& drag, PathRows& rows)
{
    // This order runs the opposite way round from the ellipse and the rounded rectangle, which go
    // from corner 0 towards corner 1.
    const int order[4] = {0, 3, 2, 1};
    // Assigning fresh rows, where a resize would keep old ones, clears the tangents and linear
    // flags that an earlier rounded layout may have left in the shared buffer.
    rows.assign(4, MaskShapeGenerator::PathRow{});
    for (std::size_t i = 0; i < 4; ++i)
        rows[i].position = drag.corners[order[i]];
}

/// Points round the press point: `count` vertices, every second one on `inner` (ratio of the
/// outer radius) for a star; handles from the roundness of each.
void RoundRows(const MaskShapeDrag& drag, int count, float step, bool star, float ratio, int outerRoundness,
               int innerRoundness, int shapePoints, PathRows& rows)
{
    const float dx = drag.currentPoint.x - drag.pressPoint.x;
    const float dy = drag.currentPoint.y - drag.pressPoint.y;
    // With this modifier bit the first vertex points straight up, as viewport y runs down;
    // otherwise it follows the drag. The drag's length is the outer radius, so with no drag at all
    // every vertex falls on the press point.
    const float a = (drag.modifiers & 0x02000000) != 0 ? -1.5707964f : std::atan2(dy, dx);
    const float r = std::sqrt(dx * dx + dy * dy);
    // The ratio is a percentage: 50 with an outer radius of 80 gives 40.
    const float inner = static_cast<float>(static_cast<double>(ratio) * (static_cast<double>(r) / 100.0));
    // Resizing is enough here, because the loop writes every field of every row.
    rows.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto& row = rows[static_cast<std::size_t>(i)];
        const float angle = static_cast<float>(i) * step + a;
        const bool outer = !star || i % 2 == 0;
        const float radius = outer ? r : inner;
        row.position =
            MaskPoint2{std::cos(angle) * radius + drag.pressPoint.x, std::sin(angle) * radius + drag.pressPoint.y};
        row.handles = true;
        const int roundness = outer ? outerRoundness : innerRoundness;
        if (roundness != 0) {
            // The handles stand at right angles to the radius, the right one towards the next
            // vertex. Roundness 100 with 5 shape points gives u = 0.5 / 5 * 3 = 0.3, so a vertex
            // at offset (100, 0) gets left (0, -30) and right (0, 30). A negative roundness swaps
            // the two directions.
            const float u = static_cast<float>(roundness) * 0.5f / 100.0f / static_cast<float>(shapePoints) * 3.0f;
            const float px = row.position.x - drag.pressPoint.x, py = row.position.y - drag.pressPoint.y;
            row.left = Vector2{py * u, -px * u};
            row.right = Vector2{-py * u, px * u};
            row.linear = 0;
        } else {
            row.left = Vector2{0.0f, 0.0f};
            row.right = Vector2{0.0f, 0.0f};
            row.linear = 1;
        }
    }
}

// Handle length with which one cubic Bezier segment approximates a quarter circle of radius size,
// 4/3 * tan(pi/8) * size. A radius of 100 gives about 55.2.
float Kappa(float size) { return static_cast<float>(static_cast<double>(4.0f * size) * 0.41421356237309515 / 3.0); }

} // namespace

bool MaskRectangleShapeGenerator::Generate()
{
    const auto proxy = Proxy();
    if (!Alive(*this, proxy))
        return false;
    SetPointCount(4);
    RectangleRows(Drag(), Rows());
    StorePath(Rows());
    return true;
}

bool MaskRectangleShapeGenerator::CenterOrigin() { return CenterOnBox(*this); }

// Four curve points at the middles of the box's sides, with handles parallel to those sides. For a
// box of 200 by 100, C is about 55.2 and H about 27.6. The handles run along x and y, so the box
// has to be aligned with the axes.
bool MaskEllipseShapeGenerator::Generate()
{
    const auto proxy = Proxy();
    if (!Alive(*this, proxy))
        return false;
    SetPointCount(4);
    const auto& c = Drag().corners;
    const float C = Kappa(Distance(c[0], c[1]) * 0.5f);
    const float H = Kappa(Distance(c[0], c[3]) * 0.5f);
    const auto mid = [](const MaskPoint2& a, const MaskPoint2& b) {
        return MaskPoint2{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
    };
    const MaskPoint2 positions[4] = {mid(c[0], c[1]), mid(c[1], c[2]), mid(c[2], c[3]), mid(c[3], c[0])};
    const Vector2 lefts[4] = {{-C, 0.0f}, {0.0f, -H}, {C, 0.0f}, {0.0f, H}};
    auto& rows = Rows();
    rows.resize(4);
    for (std::size_t i = 0; i < 4; ++i)
        rows[i] = PathRow{positions[i], lefts[i], Vector2{-lefts[i].x, -lefts[i].y}, true, 0};
    StorePath(rows);
    return true;
}

bool MaskEllipseShapeGenerator::CenterOrigin() { return CenterOnBox(*this); }

MaskPolygonShapeGenerator::MaskPolygonShapeGenerator(const std::weak_ptr<TimelineProxy>& proxy)
    : MaskShapeGenerator(proxy)
    , m_params{MaskShapeDefaults::Shared().polygonPoints, MaskShapeDefaults::Shared().polygonRoundness}
{
}

// A point count of zero or less is refused before the path is touched, which also keeps the step
// from dividing by zero. Ratio and inner roundness have no effect here because the star flag is
// off.
bool MaskPolygonShapeGenerator::Generate()
{
    const auto proxy = Proxy();
    if (!Alive(*this, proxy) || m_params.points <= 0)
        return false;
    SetPointCount(m_params.points);
    const float step = 6.2831855f / static_cast<float>(m_params.points);
    RoundRows(Drag(), m_params.points, step, false, 100.0f, m_params.roundness, m_params.roundness, m_params.points,
              Rows());
    StorePath(Rows());
    return true;
}

bool MaskPolygonShapeGenerator::CenterOrigin() { return CenterOnPress(*this); }

MaskStarShapeGenerator::MaskStarShapeGenerator(const std::weak_ptr<TimelineProxy>& proxy)
    : MaskShapeGenerator(proxy)
    , m_params{MaskShapeDefaults::Shared().starPoints, MaskShapeDefaults::Shared().starRatio,
               MaskShapeDefaults::Shared().starInnerRoundness, MaskShapeDefaults::Shared().starOuterRoundness}
{
}

bool MaskStarShapeGenerator::Generate()
{
    const auto proxy = Proxy();
    if (!Alive(*this, proxy) || m_params.points <= 0)
        return false;
    // Tips and notches alternate: 5 points make 10 vertices, the even ones outer and the odd ones
    // inner. The roundness is still scaled by the 5, not by the 10.
    const int count = 2 * m_params.points;
    SetPointCount(count);
    const float step = static_cast<float>(6.283185307179586 / static_cast<double>(count));
    RoundRows(Drag(), count, step, true, static_cast<float>(m_params.ratio), m_params.outerRoundness,
              m_params.innerRoundness, m_params.points, Rows());
    StorePath(Rows());
    return true;
}

bool MaskStarShapeGenerator::CenterOrigin() { return CenterOnPress(*this); }

MaskRoundedRectShapeGenerator::MaskRoundedRectShapeGenerator(const std::weak_ptr<TimelineProxy>& proxy)
    : MaskShapeGenerator(proxy)
    , m_params{MaskShapeDefaults::Shared().roundedRectRadius}
{
}

bool MaskRoundedRectShapeGenerator::Generate()
{
    const auto proxy = Proxy();
    if (!Alive(*this, proxy))
        return false;
    const int radius = m_params.radius;
    // Each rounded corner needs a point at both ends of its arc; without a radius the sharp
    // corners are enough.
    SetPointCount(radius != 0 ? 8 : 4);
    auto& rows = Rows();
    if (radius == 0) {
        RectangleRows(Drag(), rows);
    } else {
        const auto& c = Drag().corners;
        const float half = std::min(Distance(c[0], c[1]), Distance(c[0], c[3])) * 0.5f;
        // In viewport space the radius is scaled by the zoom, because mapping the points back
        // undoes it: 20 at zoom 0.5 is laid out as 10 pixels.
        float v = Drag().inObjectSpace == 1
            ? static_cast<float>(radius)
            : static_cast<float>(static_cast<double>(radius) * proxy->ActiveViewStateConst().zoom);
        // Half the shorter side is the limit, beyond which two arcs would overlap. A box of 200 by
        // 60 caps a radius of 50 at 30, which turns the short ends into half circles. A negative
        // radius becomes 0.
        v = v > half ? half : (v < 0.0f ? 0.0f : v);
        const float P = Kappa(v);
        const Vector2 zero{0.0f, 0.0f};
        struct Row {
            MaskPoint2 position;
            Vector2 left, right;
        };
        // Starts on the side between corners 0 and 1 and goes round with two points for each side.
        // The handles facing each other along a side are zero, which keeps it straight, while
        // those of length P face the corner and form the arc. The last point's right handle leads
        // back to the first.
        const Row layout[8] = {
            {{c[0].x + v, c[0].y}, {-P, 0.0f}, zero}, {{c[1].x - v, c[1].y}, zero, {P, 0.0f}},
            {{c[1].x, c[1].y + v}, {0.0f, -P}, zero}, {{c[2].x, c[2].y - v}, zero, {0.0f, P}},
            {{c[2].x - v, c[2].y}, {P, 0.0f}, zero},  {{c[3].x + v, c[3].y}, zero, {-P, 0.0f}},
            {{c[3].x, c[3].y - v}, {0.0f, P}, zero},  {{c[0].x, c[0].y + v}, zero, {0.0f, -P}},
        };
        rows.resize(8);
        for (std::size_t i = 0; i < 8; ++i)
            rows[i] = PathRow{layout[i].position, layout[i].left, layout[i].right, true, 0};
    }
    StorePath(rows);
    return true;
}

bool MaskRoundedRectShapeGenerator::CenterOrigin() { return CenterOnBox(*this); }

} // namespace kesp::ui::viewer
