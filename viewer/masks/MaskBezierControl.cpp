/*
 * Places a mask's curve segment in the view, draws it and tests the mouse against it. Painting
 * goes forward: the segment is read at the current time, flattened in mask space, carried to the
 * world by the mask's matrix and from there to view pixels. Hit testing goes backward: a square
 * around the mouse is brought into mask space and compared with the segment there. Matrices shared
 * by the controls of a mask live in the current geometry pass, if there is one, while each control
 * keeps its own flattened curve and view polyline between paints. The control holds its mask and
 * points weakly, so painting and hit testing first check that they still exist.
 */
#include "viewer/masks/MaskBezierControl.h"

#include "viewer/controls/ShadowedLineBatch.h"

#include "common/NearlyEqual.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/PathPoint.h"
#include "render/TimelineProxy.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/GeometryPass.h"
#include "viewer/controls/ObjectChildControls.h"

#include <QCursor>
#include <QLineF>
#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>
#include <iostream>
#include <typeinfo>

namespace kesp::ui::viewer {

namespace {

using Point2 = qvtl::matl::QvPoint2_32f;
using Point3 = qvtl::matl::QvPoint3_32f;

// What the controls of one mask keep alike in a geometry pass (GeometryPass::KeepDerived tags).
constexpr int kMaskToWorld = 0;
constexpr int kMaskToWorldWithExtra = 1;
constexpr int kFlatViewToMask = 2; // and 3 through the 3D projection

// Compared in world space, before any camera or zoom, so which pieces count as collapsed does not
// depend on the view.
bool NearlyEqualPoints(const Point3& a, const Point3& b)
{
    return common::NearlyEqual(a.x, b.x) && common::NearlyEqual(a.y, b.y) && common::NearlyEqual(a.z, b.z);
}

// Exact on purpose of reuse: the smallest change of a control point makes the segments differ, and
// a NaN coordinate equals nothing, so a kept curve is then flattened again.
bool SameSegment(const BezierSegment& a, const BezierSegment& b)
{
    const auto same = [](const Point2& p, const Point2& q) { return p.x == q.x && p.y == q.y; };
    return same(a.p0, b.p0) && same(a.p1, b.p1) && same(a.p2, b.p2) && same(a.p3, b.p3);
}

} // namespace

// Walks the line piece by piece, carrying the end of one piece over as the start of the next. It
// appends to what `out` already holds, so a caller that wants a fresh polyline clears it first.
void AppendMaskViewPolyline(const Control& control, const MaskPolyline& line, const Control::Matrix4f& maskToWorld,
                            double ratio, const glarn::GlarnCamera* clipCamera, QPolygonF& out)
{
    if (line.size() < 2)
        return;
    const Control::ViewMapping mapping = control.MakeViewMapping();
    // Each point of the line goes through the matrices once: a piece's end is the next one's
    // start (and the flattened line holds its inner joints twice).
    Point3 from = maskToWorld.TransformPoint(Point3{line[0].x, line[0].y, 0.0f});
    // The view position of `from`, valid only while fromProjected is true; each path that moves
    // `from` without projecting it must reset the flag.
    QPointF fromView;
    bool fromProjected = false;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        Point3 to = maskToWorld.TransformPoint(Point3{line[i + 1].x, line[i + 1].y, 0.0f});
        // A collapsed piece adds nothing, but `from` still moves on. The flag is dropped because
        // fromView belongs to the point before it; the next piece then projects its own start.
        if (NearlyEqualPoints(from, to)) {
            from = to;
            fromProjected = false;
            continue;
        }
        QPointF start, end;
        if (clipCamera) {
            // The clipping works on copies. `from` must take the uncut end before the `continue`,
            // or the next piece would start from the wrong point after a piece is rejected.
            Point3 a = from, b = to;
            from = to;
            fromProjected = false;
            if (!clipCamera->ClipLineSegmentNearPlane(a, b))
                continue;
            start = control.ObjectToView(a, mapping) / ratio;
            end = control.ObjectToView(b, mapping) / ratio;
        } else {
            start = fromProjected ? fromView : control.ObjectToView(from, mapping) / ratio;
            end = control.ObjectToView(to, mapping) / ratio;
            from = to;
            fromView = end;
            fromProjected = true;
        }
        // For pieces A-B and B-C this stores A, B, C. Where the start differs from the last stored
        // point, as after a cut at the near plane, both ends are stored.
        if (out.isEmpty() || out.constLast() != start)
            out.append(start);
        out.append(end);
    }
}

void DrawMaskCurve(QPainter& painter, const QPolygonF& curve, const QColor& colour)
{
    if (ShadowedLineBatch* batch = ShadowedLineBatch::Current())
        batch->Add(painter, curve, colour);
    else
        ShadowedLineBatch::Draw(painter, curve, colour);
}

int MaskCurveHitSize(double devicePixelRatio)
{
    // A function-local static is initialised by the first call alone: if that passes 1.5 the size
    // is 15, and a later call with 2.0 still returns 15.
    static const int size = static_cast<int>(10.0 * devicePixelRatio);
    return size;
}

bool CheckMaskCurve(const MaskPolyline& points, const BezierSegment& s, std::ostream& out)
{
    if (points.size() >= 2)
        return true;
    // The handles are reported relative to their end points: p0 (10, 10) with p1 (14, 10) is
    // written as "4 0".
    const Point2 right{s.p1.x - s.p0.x, s.p1.y - s.p0.y};
    const Point2 left{s.p2.x - s.p3.x, s.p2.y - s.p3.y};
    out << "Mask curve generation failed, point count: " << points.size() << "L: " << s.p0.x << " " << s.p0.y << " "
        << right.x << " " << right.y << "R: " << s.p3.x << " " << s.p3.y << " " << left.x << " " << left.y << std::endl;
    return false;
}

// A null mask gives the control the null ID instead of being dereferenced. Only weak references
// are stored, so the control does not keep the mask or its points alive.
MaskBezierControl::MaskBezierControl(const std::shared_ptr<TimelineObject>& object,
                                     const std::shared_ptr<ControlManager>& manager,
                                     const std::shared_ptr<ledra::PathPoint>& firstPoint,
                                     const std::shared_ptr<ledra::PathPoint>& secondPoint,
                                     const std::shared_ptr<ledra::Mask>& mask)
    : Control(manager, object, mask ? mask->ID() : qvtl::QvID::Null(), 1600, 1031, 400)
    , m_mask(mask)
    , m_firstPoint(firstPoint)
    , m_secondPoint(secondPoint)
{
    SetCursor(QCursor(Qt::ArrowCursor));
}

Control::Matrix4f MaskBezierControl::MaskToWorld(const AbstractObjectAnimation& animation, const ledra::Mask& mask,
                                                 int time, bool withExtraTransform)
{
    // Every control of a mask asks this for each of its segments and points: once per pass.
    GeometryPass* pass = GeometryPass::Current();
    // A type_info object lives until the program ends, so its address can serve as part of the key
    // together with the mask, the tag and the time.
    const void* kind = &typeid(animation);
    const int tag = withExtraTransform ? kMaskToWorldWithExtra : kMaskToWorld;
    if (pass) {
        if (const auto* kept = pass->FindDerived(&mask, kind, tag, time))
            return kept->matrix;
    }
    // A mask's path lies in the picture's own pixels, which the object's space stretches by the
    // pixel aspect ratio.
    Matrix4f m = animation.worldTransform();
    // Only the x scale is set; the rest relies on a default-constructed matrix being the identity.
    // As matrices multiply on the right, a point passes the mask's transformation first, then this
    // stretch, then the world transform: with a ratio of 2, (100, 50) becomes (200, 50) before the
    // world transform.
    Matrix4f aspect;
    aspect(0, 0) = static_cast<float>(animation.pixelAspectRatio());
    m *= aspect;
    m *= mask.TransformationAtTime(time, withExtraTransform);
    if (pass)
        pass->KeepDerived(&mask, kind, tag, time, GeometryPass::Derived{m, true});
    return m;
}

// Fills `inverse` even when it returns false, but the matrix means something only on true. Without
// a pass the result is worked out on every call.
bool MaskBezierControl::FlatViewToMask(const ledra::Mask& mask, int time, bool is3D, Matrix4f& inverse) const
{
    // The inverse of the view's mapping times the mask's: made once per pass for all segments.
    GeometryPass* pass = GeometryPass::Current();
    const auto proxy = TimelineProxy();
    const int tag = kFlatViewToMask + (is3D ? 1 : 0);
    if (pass) {
        // The proxy's address is part of the key here, so two views of one mask do not share an
        // inverse. Failures are kept as well, which spares the other segments the same attempt.
        if (const auto* kept = pass->FindDerived(&mask, proxy.get(), tag, time)) {
            inverse = kept->matrix;
            return kept->usable;
        }
    }
    GeometryPass::Derived made;
    const Matrix4f full = MaskToWorld(*Animation(), mask, time, false);
    const Matrix4f clipEye = ClipEyeMatrix(is3D);
    Matrix4f product = clipEye;
    product *= full;
    // The product is checked besides its two factors, since rounding can make it singular even
    // when both can be inverted. Invert runs only after all three checks.
    made.usable = full.IsInvertible() && clipEye.IsInvertible() && product.IsInvertible();
    if (made.usable) {
        product.Invert();
        made.matrix = product;
    }
    if (pass)
        pass->KeepDerived(&mask, proxy.get(), tag, time, made);
    inverse = made.matrix;
    return made.usable;
}

// Works in two cached stages: the flattened curve in m_line, then its view polyline in m_painted.
// Leaving early through ForgetPainted keeps PaintedPath from reporting a curve that this paint did
// not draw.
void MaskBezierControl::paintOverlay(QPainter& painter, const std::shared_ptr<glarn::GlarnCamera>& camera,
                                     const Matrix4d&)
{
    const auto mask = m_mask.lock();
    const auto a = m_firstPoint.lock();
    const auto b = m_secondPoint.lock();
    const auto proxy = TimelineProxy();
    const auto& animation = Animation();
    if (!mask || !a || !b || !proxy || !animation)
        return ForgetPainted();
    const int time = animation->currentTime();
    bool straight = false;
    const BezierSegment segment = m_reading.Read(*a, *b, time, straight);
    // Coinciding end points end the paint here, whatever the handles are.
    if (common::NearlyEqual(segment.p0.x, segment.p3.x) && common::NearlyEqual(segment.p0.y, segment.p3.y))
        return ForgetPainted();
    // The flattened curve depends on the segment's values and the zoom's tolerance alone: it is
    // made again only when one of them changed since the last paint.
    const float tolerance = straight ? 0.0f : MaskCurveTolerance(proxy->ActiveViewStateConst().zoom);
    // A straight segment has tolerance 0 at any zoom, so zooming does not rebuild it. lineUsable
    // is false until the first flattening, which forces that one.
    if (!m_kept.lineUsable || straight != m_kept.straight || tolerance != m_kept.tolerance
        || !SameSegment(segment, m_kept.segment)) {
        MaskPolyline& line = m_line;
        line.clear();
        if (straight) {
            line.push_back(segment.p0);
            line.push_back(segment.p3);
        } else {
            segment.Flatten(line, tolerance, 0);
        }
        ++m_flattenings;
        m_kept.segment = segment;
        m_kept.straight = straight;
        m_kept.tolerance = tolerance;
        m_kept.lineUsable = true;
        // The view comparison below looks at matrices and sizes, not at the curve; without this
        // reset a moved point would go on showing the old polyline.
        m_kept.viewUsable = false;
    }
    if (!CheckMaskCurve(m_line, segment, std::cerr))
        return ForgetPainted();

    const Matrix4f m = MaskToWorld(*animation, *mask, time, true);
    // The ratio is divided by later, so a zero or negative one is replaced by 1.
    const double ratio = proxy->DevicePixelRatio() > 0 ? proxy->DevicePixelRatio() : 1.0;
    const glarn::GlarnCamera* clip = camera && animation->is3D() ? camera.get() : nullptr;
    // The view's polyline is kept too while the mask's placement and the view stay as they were
    // (not through a camera's near plane, which is not part of the comparison).
    const ViewMapping mapping = MakeViewMapping();
    // All comparisons are exact. A paint through a clip camera leaves viewUsable false, so the
    // first flat paint after it builds the polyline anew.
    const bool sameView = m_kept.viewUsable && !clip && mapping.valid && m == m_kept.maskToWorld
        && ratio == m_kept.ratio && mapping.projection == m_kept.projection
        && mapping.canvasToView == m_kept.canvasToView && mapping.view.canvasWidth == m_kept.canvasWidth
        && mapping.view.canvasHeight == m_kept.canvasHeight && mapping.view.viewHeight == m_kept.viewHeight;
    if (!sameView) {
        // Needed because AppendMaskViewPolyline adds to the polygon rather than replacing it.
        m_painted.clear();
        AppendMaskViewPolyline(*this, m_line, m, ratio, clip, m_painted);
        m_kept.viewUsable = !clip && mapping.valid;
        m_kept.maskToWorld = m;
        m_kept.ratio = ratio;
        m_kept.projection = mapping.projection;
        m_kept.canvasToView = mapping.canvasToView;
        m_kept.canvasWidth = mapping.view.canvasWidth;
        m_kept.canvasHeight = mapping.view.canvasHeight;
        m_kept.viewHeight = mapping.view.viewHeight;
    }
    if (m_painted.isEmpty())
        return;

    const auto colour = mask->OutlineColor();
    // Colour and hover state are applied while drawing and are not part of the kept values, so
    // hovering restrokes the same polyline.
    DrawMaskCurve(painter, m_painted,
                  IsHovered() ? QColor(Qt::white)
                              : QColor::fromRgbF(colour.R(false), colour.G(false), colour.B(false), 1.0));
}

// lineUsable is left as it is: the flattened curve can be used again once the segment is drawn
// again, and only the view stage is redone.
void MaskBezierControl::ForgetPainted()
{
    m_painted.clear();
    m_kept.viewUsable = false;
}

QPainterPath MaskBezierControl::PaintedPath() const
{
    QPainterPath path;
    path.addPolygon(m_painted);
    return path;
}

// Brings two opposite corners of the hit square into mask space, by one inverse matrix without a
// camera or by a ray per corner with one, then tests the segment against the rectangle they span.
// It reads the points afresh and does not need an earlier paint.
bool MaskBezierControl::hitTest(int x, int y)
{
    const auto mask = m_mask.lock();
    const auto a = m_firstPoint.lock();
    const auto b = m_secondPoint.lock();
    const auto proxy = TimelineProxy();
    const auto& animation = Animation();
    if (!mask || !a || !b || !proxy || !animation)
        return false;
    const int time = animation->currentTime();
    const bool is3D = animation->is3D();
    // Widget size in logical pixels, whereas x, y and the hit square are in device pixels; hence
    // the ratio is handed over separately or multiplied in.
    const int viewSize[2] = {proxy->WidgetWidth(), proxy->WidgetHeight()};
    const double ratio = proxy->DevicePixelRatio();
    const int s = MaskCurveHitSize(ratio);
    const auto camera = is3D ? ViewCamera() : nullptr;
    Point3 corners[2];
    const float half = static_cast<float>(s) / 2.0f;
    const Point2 viewCorners[2] = {{x - half, y - half}, {x + half, y + half}};
    try {
        if (!camera) {
            // Flat: the point goes back through the view and the mask's transformation at once.
            Matrix4f inverse;
            if (!FlatViewToMask(*mask, time, is3D, inverse))
                return false;
            // Flips y to the upward axis the inverse expects. With a widget height of 600, a ratio
            // of 2 and s = 20, y = 100 gives corner heights of 1110 and 1090.
            const float deviceHeight = static_cast<float>(viewSize[1] * ratio);
            for (int i = 0; i < 2; ++i)
                corners[i] = inverse.TransformPoint(Point3{viewCorners[i].x, deviceHeight - viewCorners[i].y, 0.0f});
        } else {
            const Matrix4f full = MaskToWorld(*animation, *mask, time, false);
            if (!full.IsInvertible())
                return false;
            const Matrix4f clipEye = ClipEyeMatrix(true);
            for (int i = 0; i < 2; ++i) {
                if (!IntersectViewRayWithPlane(proxy->ActiveViewStateConst().viewType, viewCorners[i], viewSize, ratio,
                                               camera, full, clipEye, corners[i]))
                    return false;
            }
        }
    } catch (const std::runtime_error&) {
        // A view or object flattened to nothing has no plane to meet.
        return false;
    }
    // The flip or a mirroring transform can put the second corner left of or above the first;
    // normalized() restores a non-negative size, which the side comparisons below depend on.
    const QRectF square = QRectF(QPointF(corners[0].x, corners[0].y), QPointF(corners[1].x, corners[1].y)).normalized();
    bool straight = false;
    const BezierSegment segment = m_reading.Read(*a, *b, time, straight);
    if (a->IsLinear() && b->IsLinear()) {
        // A hit is a crossing within both the segment and a side of the square: a line from (0, 0)
        // to (100, 0) meets a square spanning 45 to 55 in x and -5 to 5 in y at its left side, x =
        // 45.
        const QLineF line(segment.p0.x, segment.p0.y, segment.p3.x, segment.p3.y);
        const QPointF c[4] = {square.topLeft(), square.topRight(), square.bottomRight(), square.bottomLeft()};
        for (int i = 0; i < 4; ++i) {
            QPointF crossing;
            if (line.intersects(QLineF(c[i], c[(i + 1) % 4]), &crossing) == QLineF::BoundedIntersection)
                return true;
        }
        return false;
    }
    // The curve lies within the rectangle of its control points: far segments are done here.
    const float left = std::min({segment.p0.x, segment.p1.x, segment.p2.x, segment.p3.x});
    const float right = std::max({segment.p0.x, segment.p1.x, segment.p2.x, segment.p3.x});
    const float top = std::min({segment.p0.y, segment.p1.y, segment.p2.y, segment.p3.y});
    const float bottom = std::max({segment.p0.y, segment.p1.y, segment.p2.y, segment.p3.y});
    // (Compared by hand: a flat rectangle, as of a level curve, still meets the square.)
    if (right < square.left() || left > square.right() || bottom < square.top() || top > square.bottom())
        return false;
    QPainterPath cubic(QPointF(segment.p0.x, segment.p0.y));
    cubic.cubicTo(segment.p1.x, segment.p1.y, segment.p2.x, segment.p2.y, segment.p3.x, segment.p3.y);
    QPainterPathStroker stroker;
    // The stroke is as wide as the hit square has pixels, taken in mask units.
    stroker.setWidth(static_cast<qreal>(s));
    QPainterPath ellipse;
    ellipse.addEllipse(square);
    // The stroke reaches s / 2 to either side of the curve, and the ellipse fills the square. With
    // s = 10 and one mask unit per device pixel, a curve about 10 units from the mouse is still
    // hit.
    return stroker.createStroke(cubic).intersects(ellipse);
}

} // namespace kesp::ui::viewer
