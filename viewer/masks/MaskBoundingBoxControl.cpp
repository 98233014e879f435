/*
 * Draws the frame around one mask's curve and turns drags of the box, its handles and the mask's
 * origin into writes of the mask's transform properties. The box is kept in mask space in a record
 * shared with the handles; change messages only mark it stale, and the next paint recomputes it.
 * An edit starts with BeginEdit, which stores the mask's matrix, its inverse and its transform
 * values. Later moves are measured from the press point and applied to those stored values, so
 * they replace one another and do not add up.
 */
#include "viewer/masks/MaskBoundingBoxControl.h"

#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/PropertyChangeMsg.h"
#include "common/TimelineModel.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/layers/TransformMath.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "inspector/PropertyEditing.h"
#include "render/TimelineProxy.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/HitTests.h"
#include "viewer/controls/MouseState.h"
#include "viewer/masks/MaskBezierControl.h"
#include "viewer/masks/MaskBoundingBoxHandleControl.h"
#include "viewer/masks/MaskCurve.h"
#include "viewer/masks/MaskOriginControl.h"
#include "viewer/masks/MaskPointControl.h"

#include <QCursor>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace kesp::ui::viewer {

namespace {

using Point2 = qvtl::matl::QvPoint2_32f;
using Point3 = qvtl::matl::QvPoint3_32f;

} // namespace

// The mask must not be null, because its ID is read in the initializer list. The BoundingBox
// record is made once and only its contents change afterwards: the handles hold weak pointers to
// it, which would expire if it were replaced.
MaskBoundingBoxControl::MaskBoundingBoxControl(const std::shared_ptr<ledra::Mask>& mask,
                                               const std::shared_ptr<TimelineObject>& object,
                                               const std::shared_ptr<ControlManager>& manager)
    : Control(manager, object, mask->ID(), 1600, 1035, 401)
    , m_mask(mask)
    , m_box(std::make_shared<BoundingBox>())
{
    UpdateBox();
    // Round the rectangle, so that the dashed frame can join them in this order.
    for (const int location : {3, 5, 2, 7, 1, 4, 0, 6}) {
        auto handle = std::make_shared<MaskBoundingBoxHandleControl>(manager, object, mask, m_box, location);
        // BeginEdit has to run before the first move arrives, since OnBoundingBoxHandleMoved drops
        // moves while m_editing is false.
        connect(handle.get(), &MaskBoundingBoxHandleControl::BeginEditing, this, &MaskBoundingBoxControl::BeginEdit);
        connect(handle.get(), &MaskBoundingBoxHandleControl::PositionOnLayerWasChanged, this,
                &MaskBoundingBoxControl::OnBoundingBoxHandleMoved);
        connect(handle.get(), &MaskBoundingBoxHandleControl::EndEditing, this, [this] { m_editing = false; });
        m_handles.push_back(handle);
        AddChild(handle);
    }
    m_origin = std::make_shared<MaskOriginControl>(object, manager, mask);
    connect(m_origin.get(), &MaskOriginControl::BeginEditing, this, &MaskBoundingBoxControl::BeginEdit);
    connect(m_origin.get(), &MaskOriginControl::PositionOnLayerWasChanged, this,
            [this](Point2 press, Point2 move, Qt::KeyboardModifiers modifiers) {
                // This is an equality, not a flag test: Shift together with Control moves the mask
                // as a plain drag does.
                MoveMask(press, move, modifiers == Qt::ShiftModifier);
            });
    connect(m_origin.get(), &MaskOriginControl::EndEditing, this, [this] { m_editing = false; });
    AddChild(m_origin);
    SetCursor(QCursor(Qt::SizeAllCursor));
}

MaskBoundingBoxControl::~MaskBoundingBoxControl() = default;

std::shared_ptr<MaskBoundingBoxControl> MaskBoundingBoxControl::Create(const std::shared_ptr<ledra::Mask>& mask,
                                                                       const std::shared_ptr<TimelineObject>& object,
                                                                       const std::shared_ptr<ControlManager>& manager)
{
    return mask ? std::make_shared<MaskBoundingBoxControl>(mask, object, manager) : nullptr;
}

const RotatedRect& MaskBoundingBoxControl::Box() const { return m_box->rect; }

void MaskBoundingBoxControl::UpdateBox()
{
    const auto mask = m_mask.lock();
    const int frame = Animation() ? Animation()->currentTime() : 0;
    m_boxStale = false;
    // Copied into the shared record: the handles see the new box at once.
    m_box->rect = mask ? MaskPathBoundingQuad(*mask->Path(), frame) : RotatedRect();
}

bool MaskBoundingBoxControl::TransformationInvertible() const
{
    const auto mask = m_mask.lock();
    return mask && mask->TransformationAtTime(Animation() ? Animation()->currentTime() : 0, false).IsInvertible();
}

void MaskBoundingBoxControl::setActive(bool active) { Control::setActive(active && TransformationInvertible()); }

// Several messages between two paints cost one recomputation, because only the flag is set here. A
// static "motionPath" has the same shape at each time and needs none.
void MaskBoundingBoxControl::onFieldChange(const common::FieldChangeMsg& message)
{
    Control::onFieldChange(message);
    // The playhead moved: an animated path has another shape now.
    static const int kPlayheadFields[] = {1203, 2609, 5550, 5551};
    const auto mask = m_mask.lock();
    if (mask
        && std::find(std::begin(kPlayheadFields), std::end(kPlayheadFields), message.field)
            != std::end(kPlayheadFields))
        if (!mask->Properties()->IsStatic("motionPath"))
            m_boxStale = true;
}

// Two kinds of message matter: a transform property of this mask, matched by ID, and the position
// of a path point, which has to be looked up in this mask's path because the message carries the
// point's ID.
void MaskBoundingBoxControl::onPropertyChange(const common::PropertyChangeMsg& message)
{
    Control::onPropertyChange(message);
    const auto mask = m_mask.lock();
    if (!mask)
        return;
    if (message.type == common::TypeMask) {
        static const char* const kTransformKeys[] = {"position", "anchorPoint", "scale", "rotationZ", "extraTransform"};
        if (message.id != mask->ID()
            || std::none_of(std::begin(kTransformKeys), std::end(kTransformKeys),
                            [&](const char* key) { return message.property == key; }))
            return;
        m_boxStale = true;
        // A zero scale leaves nothing to draw or grab until the scale comes back.
        if (message.property == "scale")
            Control::setActive(TransformationInvertible());
    } else if (message.type == common::TypePathPoint && message.property == "position") {
        // Only a point's position moves the curve's bounds; its handles alone do not.
        for (const auto& point : mask->Path()->Points())
            if (point && point->ID() == message.id) {
                m_boxStale = true;
                return;
            }
    }
}

// Corners (0, 0), (100, 0), (100, 60) and (0, 60) give (50, 30); fewer than four corners give (0,
// 0). The box is computed from the path and the time, so the scale, rotation and position written
// during a drag do not move this point.
Point2 MaskBoundingBoxControl::BoxCentre() const
{
    Point2 c{0.0f, 0.0f};
    const auto& corners = m_box->rect.corners;
    if (corners.size() < 4)
        return c;
    for (std::size_t i = 0; i < 4; ++i) {
        c.x += corners[i].x;
        c.y += corners[i].y;
    }
    return Point2{c.x / 4.0f, c.y / 4.0f};
}

// Takes the snapshot that the whole drag is computed from. If the matrix cannot be inverted,
// m_editing becomes false and the moves that follow are ignored. boost::get throws when a value
// holds another type, so the types named here must match the mask's properties.
void MaskBoundingBoxControl::BeginEdit()
{
    const auto mask = m_mask.lock();
    if (!mask || !Animation())
        return;
    const int frame = Animation()->currentTime();
    m_startMatrix = mask->TransformationAtTime(frame, true);
    m_editing = m_startMatrix.IsInvertible();
    if (!m_editing)
        return;
    m_startInverse = m_startMatrix;
    m_startInverse.Invert();
    m_startPosition = boost::get<Point2>(mask->Properties()->ValueAtTime("position", false, frame));
    m_startAnchor = boost::get<Point2>(mask->Properties()->ValueAtTime("anchorPoint", false, frame));
    m_startScale = boost::get<ledra::Scale3D>(mask->Properties()->ValueAtTime("scale", false, frame));
    m_startRotation = boost::get<float>(mask->Properties()->ValueAtTime("rotationZ", false, frame));
    m_startExtra = boost::get<Matrix4f>(mask->Properties()->ValueAtTime("extraTransform", false, frame));
}

// Works relative to the box centre: (t, u) is the press and (w, v) the current point. Ratios
// between the two become scale factors, and the angle between them a rotation.
void MaskBoundingBoxControl::OnBoundingBoxHandleMoved(int location, const Point2& press, const Point2& move,
                                                      Qt::KeyboardModifiers modifiers)
{
    if (!m_editing || !Animation() || m_box->rect.corners.size() < 4)
        return;
    // Layer-plane points are stretched by the picture's pixel aspect ratio; the mask's space is not.
    const float par = static_cast<float>(Animation()->pixelAspectRatio());
    // Both points go through the inverse from the edit's start. The current matrix already
    // contains this drag's own edits, which would feed back into the next result.
    const Point3 s = m_startInverse.TransformPoint(Point3{press.x / par, press.y, 0.0f});
    const Point3 m = m_startInverse.TransformPoint(Point3{move.x / par, move.y, 0.0f});
    const Point2 c = BoxCentre();
    float t = s.x - c.x, u = s.y - c.y, w = m.x - c.x, v = m.y - c.y;
    // An edge handle counts along one axis only: y for locations 4 and 5, x for 6 and 7.
    if (location == 4 || location == 5)
        t = w = 0.0f;
    else if (location == 6 || location == 7)
        u = v = 0.0f;
    // The opposite handle lies at the centre minus (t, u), so a runs from it to the press and b
    // from it to the current point. With the press 50 right of the centre and the mouse now at
    // 100, a.x is 100 and b.x is 150: a factor of 1.5, where measuring from the centre gives 2.
    const Point2 a{2.0f * t, 2.0f * u};
    const Point2 b{t + w, u + v};
    if (modifiers == Qt::NoModifier) {
        // The factor is a ratio of distances from the centre, negative once the mouse has crossed
        // to the other side. Press (50, 0) and move (-25, 0) give k = -0.5. A press exactly on the
        // centre has no ratio and is ignored.
        const float g = std::hypot(t, u);
        if (g == 0.0f)
            return;
        float k = std::hypot(w, v) / g;
        if (t * w + u * v < 0.0f)
            k = -k;
        ScaleMask(location, k, k);
    } else if (modifiers == Qt::ShiftModifier) {
        // An axis on which the press has no offset would divide by zero, so it keeps the factor 1.
        const float sx = t == 0.0f ? 1.0f : w / t;
        const float sy = u == 0.0f ? 1.0f : v / u;
        if (sx == 1.0f && sy == 1.0f)
            return;
        ScaleMask(location, sx, sy);
    } else if (modifiers == Qt::ControlModifier) {
        // The same signed ratio as without modifiers, with the opposite handle in place of the
        // centre.
        const float g = std::hypot(a.x, a.y);
        if (g == 0.0f)
            return;
        float k = std::hypot(b.x, b.y) / g;
        if (a.x * b.x + a.y * b.y < 0.0f)
            k = -k;
        ScaleMaskFromAnchor(k, k, a);
    } else if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) {
        const float fx = a.x == 0.0f ? 1.0f : b.x / a.x;
        const float fy = a.y == 0.0f ? 1.0f : b.y / a.y;
        float sx = 1.0f, sy = 1.0f;
        if (location >= 0 && location <= 3) {
            sx = fx;
            sy = fy;
        } else if (location == 4 || location == 5) {
            sy = fy;
        } else if (location == 6 || location == 7) {
            sx = fx;
        }
        ScaleMaskFromAnchor(sx, sy, a);
    } else if (modifiers == Qt::AltModifier) {
        // Scale is in percent, hence the 0.01. The angle is measured on the scaled shape: at a
        // scale of (200, 100) the offset (10, 10) becomes (20, 10), which points in another
        // direction.
        const float gx = static_cast<float>(m_startScale.x * 0.01f);
        const float gy = static_cast<float>(m_startScale.y * 0.01f);
        RotateMask(AngleAroundPoint(Point2{0.0f, 0.0f}, Point2{t * gx, u * gy}, Point2{w * gx, v * gy}));
    }
}

// Builds the matrix from the snapshot without reading the mask, so the result does not depend on
// what the current drag has already written.
Control::Matrix4f MaskBoundingBoxControl::StartMatrixWith(double scaleX, double scaleY, float rotation) const
{
    Matrix4f n = ledra::TransformMath::Placement(
        Point3{m_startAnchor.x, m_startAnchor.y, 0.0f}, Point3{m_startPosition.x, m_startPosition.y, 0.0f},
        ledra::Scale3D(scaleX, scaleY, 100.0), ledra::Orientation3D(), 0.0f, 0.0f, rotation);
    n *= m_startExtra;
    return n;
}

// The rebuilt matrix still holds the start position, so the distance between the two images of c
// is the drift to subtract. With anchor and position at (0, 0), c at (50, 0), no rotation, an
// identity extra transform and a scale going from 100 to 200, c lands at x = 100 instead of 50,
// and the new position.x is -50.
void MaskBoundingBoxControl::KeepPointInPlace(const Matrix4f& rebuilt, const Point2& c)
{
    const auto mask = m_mask.lock();
    const auto proxy = TimelineProxy();
    const auto model = std::dynamic_pointer_cast<common::TimelineModel>(proxy ? proxy->Model() : nullptr);
    if (!mask || !model)
        return;
    const Point3 now = rebuilt.TransformPoint(Point3{c.x, c.y, 0.0f});
    const Point3 before = m_startMatrix.TransformPoint(Point3{c.x, c.y, 0.0f});
    common::PropertyEditing::SetValue(
        model, mask, "position",
        ledra::PropertyValue(Point2{m_startPosition.x - (now.x - before.x), m_startPosition.y - (now.y - before.y)}));
}

void MaskBoundingBoxControl::ScaleMask(int location, float sx, float sy)
{
    const auto mask = m_mask.lock();
    const auto proxy = TimelineProxy();
    const auto model = std::dynamic_pointer_cast<common::TimelineModel>(proxy ? proxy->Model() : nullptr);
    if (!m_editing || !mask || !model)
        return;
    // The axis is chosen again here because a drag without modifiers passes the same factor twice:
    // locations 4 and 5 scale y alone, 6 and 7 scale x alone.
    const float fx = location == 4 || location == 5 ? 1.0f : sx;
    const float fy = location == 6 || location == 7 ? 1.0f : sy;
    const double scaleX = fx * m_startScale.x, scaleY = fy * m_startScale.y;
    common::PropertyEditing::SetValue(model, mask, "scale",
                                      ledra::PropertyValue(ledra::Scale3D(scaleX, scaleY, 100.0)));
    // Scaling works about the anchor point, which need not be the box centre, so "position" has to
    // make up for the shift.
    KeepPointInPlace(StartMatrixWith(scaleX, scaleY, m_startRotation), BoxCentre());
}

void MaskBoundingBoxControl::ScaleMaskFromAnchor(float sx, float sy, const Point2& diagonal)
{
    const auto mask = m_mask.lock();
    const auto proxy = TimelineProxy();
    const auto model = std::dynamic_pointer_cast<common::TimelineModel>(proxy ? proxy->Model() : nullptr);
    if (!m_editing || !mask || !model)
        return;
    common::PropertyEditing::SetValue(
        model, mask, "scale", ledra::PropertyValue(ledra::Scale3D(sx * m_startScale.x, sy * m_startScale.y, 100.0)));
    const Point2 c = BoxCentre();
    // The opposite point, relative to the anchor point.
    const Point2 o{c.x - diagonal.x / 2.0f - m_startAnchor.x, c.y - diagonal.y / 2.0f - m_startAnchor.y};
    // Scaling multiplies a point's offset from the anchor: p1 is where the opposite point was, p2
    // where the new scale alone would put it. With the anchor at (0, 0), that point at (-50, 0),
    // sx = 1.5 and an identity start matrix, p1.x is -50 and p2.x is -75, so position.x grows by
    // 25.
    const Point3 p1 = m_startMatrix.TransformPoint(Point3{m_startAnchor.x + o.x, m_startAnchor.y + o.y, 0.0f});
    const Point3 p2 =
        m_startMatrix.TransformPoint(Point3{m_startAnchor.x + o.x * sx, m_startAnchor.y + o.y * sy, 0.0f});
    common::PropertyEditing::SetValue(
        model, mask, "position",
        ledra::PropertyValue(Point2{m_startPosition.x + (p1.x - p2.x), m_startPosition.y + (p1.y - p2.y)}));
}

void MaskBoundingBoxControl::RotateMask(float angle)
{
    const auto mask = m_mask.lock();
    const auto proxy = TimelineProxy();
    const auto model = std::dynamic_pointer_cast<common::TimelineModel>(proxy ? proxy->Model() : nullptr);
    if (!m_editing || !mask || !model)
        return;
    // Converts radians to degrees and subtracts: a start of 30 and an angle of 0.5 give about
    // 1.35.
    const float rotation = m_startRotation - angle * 57.295776f;
    common::PropertyEditing::SetValue(model, mask, "rotationZ", ledra::PropertyValue(rotation));
    KeepPointInPlace(StartMatrixWith(m_startScale.x, m_startScale.y, rotation), BoxCentre());
}

void MaskBoundingBoxControl::MoveMask(const Point2& press, const Point2& move, bool moveAnchor)
{
    const auto mask = m_mask.lock();
    const auto proxy = TimelineProxy();
    const auto model = std::dynamic_pointer_cast<common::TimelineModel>(proxy ? proxy->Model() : nullptr);
    if (!m_editing || !mask || !model || !Animation())
        return;
    // Layer-plane points are stretched by the picture's pixel aspect ratio; the mask's space is not.
    const float par = static_cast<float>(Animation()->pixelAspectRatio());
    const Point3 s = m_startInverse.TransformPoint(Point3{press.x / par, press.y, 0.0f});
    const Point3 m = m_startInverse.TransformPoint(Point3{move.x / par, move.y, 0.0f});
    const Point2 d{m.x - s.x, m.y - s.y};
    if (moveAnchor)
        common::PropertyEditing::SetValue(model, mask, "anchorPoint",
                                          ledra::PropertyValue(Point2{m_startAnchor.x + d.x, m_startAnchor.y + d.y}));
    // A drag is a direction, not a point, so the mapped origin is subtracted to remove the
    // matrix's translation. When the anchor point moves by d as well, the two shifts cancel for a
    // mask with an identity extra transform, and the curve stays where it is.
    const Point3 moved = m_startMatrix.TransformPoint(Point3{d.x, d.y, 0.0f});
    const Point3 origin = m_startMatrix.TransformPoint(Point3{0.0f, 0.0f, 0.0f});
    common::PropertyEditing::SetValue(
        model, mask, "position",
        ledra::PropertyValue(Point2{m_startPosition.x + moved.x - origin.x, m_startPosition.y + moved.y - origin.y}));
}

void MaskBoundingBoxControl::paintOverlay(QPainter& painter, const std::shared_ptr<glarn::GlarnCamera>& camera,
                                          const Matrix4d&)
{
    const auto mask = m_mask.lock();
    const auto proxy = TimelineProxy();
    const auto& animation = Animation();
    if (!isActive() || !mask || !proxy || !animation || mask->Path()->Points().size() < 2)
        return;
    // This comes after the early return, so the box of an inactive control stays stale until the
    // first paint after it is active again.
    if (m_boxStale)
        UpdateBox();
    if (m_box->rect.IsEmpty())
        return;
    const Matrix4f t = MaskBezierControl::MaskToWorld(*animation, *mask, animation->currentTime(), true);
    const double ratio = proxy->DevicePixelRatio() > 0 ? proxy->DevicePixelRatio() : 1.0;
    const bool clip = camera && animation->is3D();
    painter.save();
    QPen pen = painter.pen();
    pen.setStyle(Qt::DashLine);
    // Through the handles in their order round the box, closing from the last to the first.
    for (std::size_t i = 0; i < m_handles.size(); ++i) {
        const Point2 a = m_handles[i]->Position();
        const Point2 b = m_handles[(i + 1) % m_handles.size()]->Position();
        Point3 from = t.TransformPoint(Point3{a.x, a.y, 0.0f});
        Point3 to = t.TransformPoint(Point3{b.x, b.y, 0.0f});
        // Each side of the box is two segments meeting at its midpoint handle, clipped one by one.
        // A rejected segment is left out and the rest of the frame is still drawn.
        if (clip && !camera->ClipLineSegmentNearPlane(from, to))
            continue;
        const QPointF start = ObjectToView(from) / ratio;
        const QPointF end = ObjectToView(to) / ratio;
        pen.setColor(QColor::fromRgbF(0, 0, 0, 0.5));
        painter.setPen(pen);
        painter.drawLine(start + QPointF(1, 1), end + QPointF(1, 1));
        pen.setColor(QColor::fromRgbF(0.5, 0.5, 0.5, 1));
        painter.setPen(pen);
        painter.drawLine(start, end);
    }
    painter.restore();
}

// Takes the mouse point back into mask space and tests it against the box as last computed; the
// stale flag is not looked at here.
bool MaskBoundingBoxControl::hitTest(int x, int y)
{
    const auto mask = m_mask.lock();
    const auto& animation = Animation();
    if (!mask || !animation || m_box->rect.IsEmpty())
        return false;
    MouseState state;
    state.x = x;
    state.y = y;
    Point2 p;
    if (!LayerPointOf(*this, state, p))
        return false;
    // Uses the matrix at the current time, not the snapshot, since a hit test can come before an
    // edit has begun.
    Matrix4f inverse = mask->TransformationAtTime(animation->currentTime(), false);
    if (!inverse.IsInvertible())
        return false;
    inverse.Invert();
    const float par = static_cast<float>(animation->pixelAspectRatio());
    const Point3 q = inverse.TransformPoint(Point3{p.x / par, p.y, 0.0f});
    QPolygonF quad;
    for (const auto& c : m_box->rect.corners)
        quad << QPointF(c.x, c.y);
    return quad.containsPoint(QPointF(q.x, q.y), Qt::OddEvenFill);
}

bool MaskBoundingBoxControl::mousePress(const MouseState& state)
{
    if (LayerPointOf(*this, state, m_pressPoint))
        BeginEdit();
    return true;
}

bool MaskBoundingBoxControl::mouseDrag(const MouseState& state)
{
    Point2 current;
    // Passes the whole way from the press, not the step since the last call, because MoveMask adds
    // it to the start position. The anchor point stays unchanged here whatever the modifiers.
    if (LayerPointOf(*this, state, current))
        MoveMask(m_pressPoint, current, false);
    return true;
}

bool MaskBoundingBoxControl::mouseRelease(const MouseState&)
{
    m_editing = false;
    return false;
}

} // namespace kesp::ui::viewer
