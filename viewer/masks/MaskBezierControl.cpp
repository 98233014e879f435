#include "viewer/masks/MaskBezierControl.h"

#include "dazezov/NearlyEqual.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/PathPoint.h"
#include "viewer/TimelineObject.h"
#include "viewer/TimelineProxy.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/ObjectChildControls.h"

#include <QCursor>
#include <QLineF>
#include <QPainter>
#include <QPainterPathStroker>

#include <iostream>

namespace kesp::ui::viewer {

namespace {

using Point2 = qvtl::matl::QvPoint2_32f;
using Point3 = qvtl::matl::QvPoint3_32f;

/// The inverse of clipEye x full for flat views, kept for the last pair asked: every segment of
/// a mask asks with the same two matrices, so a hover pass inverts once, not once per segment.
bool FlatViewToMask(const Control::Matrix4f& clipEye, const Control::Matrix4f& full, Control::Matrix4f& inverse)
{
    struct Cache {
        Control::Matrix4f clipEye, full, inverse;
        bool valid = false, invertible = false;
    };
    static Cache cache;
    if (!cache.valid || cache.clipEye != clipEye || cache.full != full) {
        Control::Matrix4f product = clipEye;
        product *= full;
        cache.clipEye = clipEye;
        cache.full = full;
        cache.invertible = full.IsInvertible() && clipEye.IsInvertible() && product.IsInvertible();
        if (cache.invertible) {
            product.Invert();
            cache.inverse = product;
        }
        cache.valid = true;
    }
    inverse = cache.inverse;
    return cache.invertible;
}

bool NearlyEqualPoints(const Point3& a, const Point3& b)
{
    return common::NearlyEqual(a.x, b.x) && common::NearlyEqual(a.y, b.y) && common::NearlyEqual(a.z, b.z);
}

} // namespace

int MaskCurveHitSize(double devicePixelRatio)
{
    static const int size = static_cast<int>(10.0 * devicePixelRatio);
    return size;
}

bool CheckMaskCurve(const MaskPolyline& points, const BezierSegment& s, std::ostream& out)
{
    if (points.size() >= 2)
        return true;
    const Point2 right{s.p1.x - s.p0.x, s.p1.y - s.p0.y};
    const Point2 left{s.p2.x - s.p3.x, s.p2.y - s.p3.y};
    out << "Mask curve generation failed, point count: " << points.size() << "L: " << s.p0.x << " " << s.p0.y << " "
        << right.x << " " << right.y << "R: " << s.p3.x << " " << s.p3.y << " " << left.x << " " << left.y << std::endl;
    return false;
}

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
    // A mask's path lies in the picture's own pixels, which the object's space stretches by the
    // pixel aspect ratio.
    Matrix4f m = animation.worldTransform();
    Matrix4f aspect;
    aspect(0, 0) = static_cast<float>(animation.pixelAspectRatio());
    m *= aspect;
    m *= mask.TransformationAtTime(time, withExtraTransform);
    return m;
}

void MaskBezierControl::paintOverlay(QPainter& painter, const std::shared_ptr<glarn::GlarnCamera>& camera,
                                     const Matrix4d&)
{
    m_painted = QPainterPath();
    const auto mask = m_mask.lock();
    const auto a = m_firstPoint.lock();
    const auto b = m_secondPoint.lock();
    const auto proxy = TimelineProxy();
    const auto& animation = Animation();
    if (!mask || !a || !b || !proxy || !animation)
        return;
    const int time = animation->currentTime();
    const BezierSegment segment = BezierSegment::Between(*a, *b, time);
    if (common::NearlyEqual(segment.p0.x, segment.p3.x) && common::NearlyEqual(segment.p0.y, segment.p3.y))
        return;
    MaskPolyline line;
    if (IsStraightSegment(*a, *b, time))
        line = {segment.p0, segment.p3};
    else
        segment.Flatten(line, MaskCurveTolerance(proxy->ActiveViewStateConst().zoom), 0);
    if (!CheckMaskCurve(line, segment, std::cerr))
        return;

    const Matrix4f m = MaskToWorld(*animation, *mask, time, true);
    const ViewMapping mapping = MakeViewMapping();
    const double ratio = proxy->DevicePixelRatio() > 0 ? proxy->DevicePixelRatio() : 1.0;
    const bool clip = camera && animation->is3D();
    QPainterPath path;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        Point3 from = m.TransformPoint(Point3{line[i].x, line[i].y, 0.0f});
        Point3 to = m.TransformPoint(Point3{line[i + 1].x, line[i + 1].y, 0.0f});
        if (NearlyEqualPoints(from, to))
            continue;
        if (clip && !camera->ClipLineSegmentNearPlane(from, to))
            continue;
        const QPointF start = ObjectToView(from, mapping) / ratio;
        const QPointF end = ObjectToView(to, mapping) / ratio;
        if (path.isEmpty())
            path.moveTo(start);
        path.lineTo(start);
        path.lineTo(end);
    }
    if (path.isEmpty())
        return;
    m_painted = path;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen = painter.pen();
    pen.setStyle(Qt::SolidLine);
    pen.setColor(QColor(0, 0, 0, 128));
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.translate(1, 1);
    painter.drawPath(path);
    painter.translate(-1, -1);
    if (IsHovered()) {
        pen.setColor(Qt::white);
    } else {
        const auto colour = mask->OutlineColor();
        pen.setColor(QColor::fromRgbF(colour.R(false), colour.G(false), colour.B(false), 1.0));
    }
    painter.setPen(pen);
    painter.drawPath(path);
    painter.restore();
}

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
    const Matrix4f full = MaskToWorld(*animation, *mask, time, false);
    if (!full.IsInvertible())
        return false;
    const bool is3D = animation->is3D();
    const int viewSize[2] = {proxy->WidgetWidth(), proxy->WidgetHeight()};
    const double ratio = proxy->DevicePixelRatio();
    const int s = MaskCurveHitSize(ratio);
    const auto camera = is3D ? ViewCamera() : nullptr;
    Point3 corners[2];
    const float half = static_cast<float>(s) / 2.0f;
    const Point2 viewCorners[2] = {{x - half, y - half}, {x + half, y + half}};
    try {
        const Matrix4f clipEye = ClipEyeMatrix(is3D);
        if (!camera) {
            // Flat: the point goes back through the view and the mask's transformation at once.
            Matrix4f inverse;
            if (!FlatViewToMask(clipEye, full, inverse))
                return false;
            const float deviceHeight = static_cast<float>(viewSize[1] * ratio);
            for (int i = 0; i < 2; ++i)
                corners[i] = inverse.TransformPoint(Point3{viewCorners[i].x, deviceHeight - viewCorners[i].y, 0.0f});
        } else {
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
    const QRectF square = QRectF(QPointF(corners[0].x, corners[0].y), QPointF(corners[1].x, corners[1].y)).normalized();
    const BezierSegment segment = BezierSegment::Between(*a, *b, time);
    if (a->IsLinear() && b->IsLinear()) {
        const QLineF line(segment.p0.x, segment.p0.y, segment.p3.x, segment.p3.y);
        const QPointF c[4] = {square.topLeft(), square.topRight(), square.bottomRight(), square.bottomLeft()};
        for (int i = 0; i < 4; ++i) {
            QPointF crossing;
            if (line.intersects(QLineF(c[i], c[(i + 1) % 4]), &crossing) == QLineF::BoundedIntersection)
                return true;
        }
        return false;
    }
    QPainterPath cubic(QPointF(segment.p0.x, segment.p0.y));
    cubic.cubicTo(segment.p1.x, segment.p1.y, segment.p2.x, segment.p2.y, segment.p3.x, segment.p3.y);
    if (!cubic.controlPointRect().intersects(square))
        return false;
    QPainterPathStroker stroker;
    // The stroke is as wide as the hit square has pixels, taken in mask units.
    stroker.setWidth(static_cast<qreal>(s));
    QPainterPath ellipse;
    ellipse.addEllipse(square);
    return stroker.createStroke(cubic).intersects(ellipse);
}

} // namespace kesp::ui::viewer
