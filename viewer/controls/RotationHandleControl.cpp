/*
 * Turns the selected objects about one axis by a small square held at a fixed distance from the
 * object's position. A press must come first: it stores the start orientation, the axis and a zero
 * angle. Each drag step adds its angle to the running total, rebuilds the full orientation from
 * the stored start, splits it into angles and hands the change to the property modifiers. Painting
 * and hit testing take the square's place from the same method, so what is drawn and what reacts
 * stay together.
 */
#include "viewer/controls/RotationHandleControl.h"

#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/core/Orientation3D.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "qvtl/matl/QvQuaternion.h"
#include "render/TimelineProxy.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/HitTests.h"
#include "viewer/controls/LineBatch.h"
#include "viewer/controls/MouseState.h"
#include "viewer/controls/PropertyModifier.h"

#include <QCoreApplication>
#include <QRectF>

#include <boost/variant/get.hpp>

#include <cmath>
#include <stdexcept>

namespace kesp::ui::viewer {

namespace {

using Vector3 = Control::Vector3;
using Point3 = Control::Point3;
using Matrix4f = Control::Matrix4f;

constexpr float kDegreesPerRadian = 57.2957763671875f;
constexpr float kRadiansPerDegree = 0.017453292f;

// Each component is tested by itself, so this is a small box round zero and not a limit on the
// length.
bool NearZero(const Vector3& v) { return std::abs(v.x) <= 1e-5f && std::abs(v.y) <= 1e-5f && std::abs(v.z) <= 1e-5f; }

// A vector near zero comes back as it is, to avoid dividing by zero. The result is therefore not
// always of length 1, and callers that need an axis must test it again.
Vector3 Normalised(Vector3 v)
{
    if (NearZero(v))
        return v;
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / length, v.y / length, v.z / length};
}

// Takes the vector by value because RotateVector changes its argument in place.
Vector3 Rotated(const Matrix4f& m, Vector3 v)
{
    m.RotateVector(v);
    return v;
}

Vector3 Negated(const Vector3& v) { return {-v.x, -v.y, -v.z}; }

// Brings an angle into one turn counted from 0: 370 gives 10 and -30 gives 330. Truncation keeps
// the sign, hence the second step for negative remainders.
float Wrapped(float angle)
{
    float a = angle - std::trunc(angle / 360.0f) * 360.0f;
    if (a < 0.0f)
        a += 360.0f;
    return a;
}

float FloatOf(const ledra::PropertyValue& value) { return boost::get<float>(value); }

} // namespace

// The manager must not be null here, though its proxy may be. The orientation modifier depends on
// the object having that property, while the rotation modifier is added in either case.
RotationHandleControl::RotationHandleControl(const std::shared_ptr<ControlManager>& manager,
                                             const std::shared_ptr<TimelineObject>& object, int axis)
    : Control(manager, object, object->ID(), object->DataType(), 1004, 104)
    , m_axis(axis)
{
    const auto model = manager->Proxy() ? manager->Proxy()->Model() : nullptr;
    const auto properties = object->Properties();
    if (properties && properties->HasProperty(object->OrientationPropertyName()))
        AddPropertyModifier(PropertyModifier::Create(
            object->OrientationPropertyName(), QCoreApplication::translate("RotationHandleControl", "Orientation"),
            object->ObjectAsAny(), object->DataType(), model));
    AddPropertyModifier(PropertyModifier::Create(object->RotationZPropertyName(),
                                                 QCoreApplication::translate("RotationHandleControl", "Rotation (Z)"),
                                                 object->ObjectAsAny(), object->DataType(), model));
}

std::shared_ptr<RotationHandleControl> RotationHandleControl::Create(const std::shared_ptr<TimelineObject>& object,
                                                                     int axis,
                                                                     const std::shared_ptr<ControlManager>& manager)
{
    return std::make_shared<RotationHandleControl>(manager, object, axis);
}

Point3 RotationHandleControl::HandlePosition() { return HandlePosition(MakeViewMapping()); }

// The square sits on an axis other than the one it turns about: on Y for axis 0, on X for axis 1
// and on the negative side of X for axis 2, which keeps the last two apart. Multiplying by the
// pixel ratio keeps the distance looking alike on different screens.
Point3 RotationHandleControl::HandlePosition(const ViewMapping& mapping)
{
    const float ratio = static_cast<float>(TimelineProxy()->DevicePixelRatio());
    const Vector3 d = m_axis == 0 ? AxisY(false) : m_axis == 1 ? AxisX(false) : Negated(AxisX(false));
    return PointAlongAxis(ObjectPosition(), d, 50.0f * ratio, mapping);
}

bool RotationHandleControl::hitTest(int x, int y)
{
    // Sized from this view's own ratio: a size kept from the first view seen would no longer
    // match the square drawn on a screen of another ratio.
    const int size = static_cast<int>(12.0 * TimelineProxy()->DevicePixelRatio());
    // One mapping serves both the placing of the square and its projection, so the two agree and
    // it is built once.
    const ViewMapping mapping = MakeViewMapping();
    const QPointF v = ObjectToView(HandlePosition(mapping), mapping);
    return QRectF(v.x() - 0.5 * size, v.y() - 0.5 * size, size, size).contains(x, y);
}

// Draws the ring first, and only while pressed or hovered, then the square on top of it. Points
// are worked out in world space and projected one by one, so the shapes follow the perspective of
// the view.
void RotationHandleControl::paintSelected()
{
    using namespace qvtl::matl;
    const float ratio = static_cast<float>(TimelineProxy()->DevicePixelRatio());
    const Point3 p = ObjectPosition();
    const Point3 h = HandlePosition();
    auto glPoint = [&](const Point3& world) {
        const QPointF v = GLToWidgetPoint(ObjectToView(world));
        return QvPoint<2, float>{static_cast<float>(v.x()), static_cast<float>(v.y())};
    };
    const float idle[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const float lit[3][3] = {{1, 0.5f, 0.5f}, {0.5f, 1, 0.5f}, {0.25f, 0.5f, 1}};
    const bool active = IsPressed() || IsHovered();

    if (active) {
        // The arm from the object to the handle gives the ring its radius, so the ring passes
        // through the square.
        Vector3 r{h.x - p.x, h.y - p.y, h.z - p.z};
        const float e = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
        const Vector3 unit = Normalised(r);
        const Vector3 k = m_axis == 0 ? AxisX(false) : m_axis == 1 ? AxisY(false) : AxisZ(false);
        LineBatch ring(TimelineProxy(), Manager());
        bool degenerate = false;
        // Forty steps of 9 degrees each add an outer and an inner point, at 1.04 and 0.96 of the
        // radius. For a radius of 50 that makes a band from 48 to 52.
        for (int i = 0; i < 40 && !degenerate; ++i) {
            Matrix4f rotation;
            QuaternionToMatrix(rotation, QuaternionFromAxisAngle(k, static_cast<float>(i) / 40.0f * 6.2831853f));
            const Vector3 v = Rotated(rotation, unit);
            // A handle that falls on the object's position leaves no arm to turn, and the ring is
            // then left out.
            if (NearZero(v)) {
                degenerate = true;
                break;
            }
            ring.AddPoint(glPoint({p.x + v.x * e * 1.04f, p.y + v.y * e * 1.04f, p.z + v.z * e * 1.04f}));
            ring.AddPoint(glPoint({p.x + v.x * e * 0.96f, p.y + v.y * e * 0.96f, p.z + v.z * e * 0.96f}));
        }
        if (!degenerate) {
            // The first pair is repeated to close the strip; without it the last 9 degrees would
            // stay open.
            ring.AddPoint(glPoint({p.x + unit.x * e * 1.04f, p.y + unit.y * e * 1.04f, p.z + unit.z * e * 1.04f}));
            ring.AddPoint(glPoint({p.x + unit.x * e * 0.96f, p.y + unit.y * e * 0.96f, p.z + unit.z * e * 0.96f}));
            LineBatch::FillStyle style;
            style.r = idle[m_axis][0];
            style.g = idle[m_axis][1];
            style.b = idle[m_axis][2];
            style.a = 0.5f;
            style.primitive = 0x0005; // GL_TRIANGLE_STRIP
            ring.DrawFilled(style);
        }
    }

    // Both directions lie at right angles to the turning axis, so the square lies flat in the
    // plane of the ring.
    const Vector3 u = m_axis == 0 ? AxisY(false) : m_axis == 1 ? AxisX(false) : Negated(AxisX(false));
    const Vector3 v = m_axis == 2 ? Negated(AxisY(false)) : AxisZ(false);
    // Finds how long 4 pixels times the ratio are in world units at the handle. This is half the
    // square's side, so it is drawn about 8 wide while hitTest accepts 12.
    const Point3 step = PointAlongAxis(h, u, 4.0f * ratio);
    const float j =
        std::sqrt((step.x - h.x) * (step.x - h.x) + (step.y - h.y) * (step.y - h.y) + (step.z - h.z) * (step.z - h.z));
    LineBatch square(TimelineProxy(), Manager());
    // The signs go round the square, as the fan and the line loop both need neighbouring corners
    // in sequence.
    const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& s : signs)
        square.AddPoint(glPoint({h.x + (s[0] * v.x + s[1] * u.x) * j, h.y + (s[0] * v.y + s[1] * u.y) * j,
                                 h.z + (s[0] * v.z + s[1] * u.z) * j}));
    LineBatch::FillStyle fill;
    const float* colour = active ? lit[m_axis] : idle[m_axis];
    fill.r = colour[0];
    fill.g = colour[1];
    fill.b = colour[2];
    fill.primitive = 0x0006; // GL_TRIANGLE_FAN
    square.DrawFilled(fill);
    LineBatch::Style outline;
    outline.lineWidth = 1.5f * ratio;
    outline.primitive = 0x0002; // GL_LINE_LOOP
    outline.smooth = true;
    square.Draw(outline);
}

bool RotationHandleControl::isInFrontOfCamera()
{
    // The flat view has no camera; asking for one would look for the shot's camera layer.
    const auto proxy = TimelineProxy();
    if (!proxy || proxy->ActiveViewStateConst().viewType == 0)
        return true;
    const auto camera = ViewCamera();
    // The object's position is tested, not the square's. Having no camera counts as being in
    // front.
    return !camera || camera->IsInFrontNearClipPlane(ObjectPosition());
}

// Stores all that mouseDrag later builds on. A miss returns before anything is changed.
bool RotationHandleControl::mousePress(const MouseState& state)
{
    if (!hitTest(state.x, state.y))
        return false;
    const auto& animation = Animation();
    const bool is3D = animation->is3D();
    const TimelineObject& object = *Object();
    // The property opened for editing has to be the one the drag writes: orientation for a 3D
    // object, z rotation for a flat one.
    PropertyModifier::BeginEdit(is3D ? object.OrientationPropertyName() : object.RotationZPropertyName(),
                                animation->currentTime(), Manager());
    // A flat object keeps x and y at 0, so both kinds share the quaternion code below.
    float x = 0.0f, y = 0.0f, z = 0.0f;
    if (is3D) {
        const auto orientation =
            boost::get<ledra::Orientation3D>(animation->ValueAtTime(object.OrientationPropertyName()));
        x = orientation.x;
        y = orientation.y;
        z = orientation.z;
    } else {
        z = FloatOf(animation->ValueAtTime(object.RotationZPropertyName()));
    }
    using namespace qvtl::matl;
    // The properties count angles against the quaternion's direction, so they are negated here and
    // negated back in mouseDrag. A z of 30 becomes about -0.524 radians, and a drag with no turn
    // yields 30 again. The order x, y, z has to match the way the drag splits the result into
    // angles.
    QvQuaternion q = QuaternionFromAxisAngle({1, 0, 0}, -x * kRadiansPerDegree);
    QuaternionMultiply(q, QuaternionFromAxisAngle({0, 1, 0}, -y * kRadiansPerDegree));
    QuaternionMultiply(q, QuaternionFromAxisAngle({0, 0, 1}, -z * kRadiansPerDegree));
    m_startOrientation = Matrix4f();
    QuaternionToMatrix(m_startOrientation, q);
    // Without this reset a new drag would begin with the turn of the last one.
    m_accumulatedAngle = 0.0f;
    // The axis is frozen at the press because the object's own axes may move as it turns.
    m_pressAxis = m_axis == 0 ? AxisX(true) : m_axis == 1 ? AxisY(true) : AxisZ(true);
    return true;
}

// Works in three stages: measure the pointer's turn in the ring's plane, apply the total to the
// start orientation in the object's parent space, and spread the change over the modifiers.
bool RotationHandleControl::mouseDrag(const MouseState& state)
{
    using namespace qvtl::matl;
    const Vector3 ax = AxisX(false);
    const Vector3 ay = AxisY(false);
    const Vector3 az = AxisZ(false);
    Matrix4f m;
    // The object's axes become the columns of the matrix. The quarter turn that follows makes its
    // first two columns span the plane across the handle's axis; for axis 2 they already do.
    m(0, 0) = ax.x, m(1, 0) = ax.y, m(2, 0) = ax.z;
    m(0, 1) = ay.x, m(1, 1) = ay.y, m(2, 1) = ay.z;
    m(0, 2) = az.x, m(1, 2) = az.y, m(2, 2) = az.z;
    if (m_axis == 0)
        m.RotateY(1.5707964f);
    else if (m_axis == 1)
        m.RotateX(-1.5707964f);

    const Point3 p = ObjectPosition();
    const Vector3 e1 = Rotated(m, {100, 0, 0});
    const Vector3 e2 = Rotated(m, {100, 100, 0});
    const float plane[9] = {p.x, p.y, p.z, p.x + e1.x, p.y + e1.y, p.z + e1.z, p.x + e2.x, p.y + e2.y, p.z + e2.z};
    float kp[3], kc[3];
    // If either pointer ray gives no point on the plane, the step is dropped and the total stays
    // as it was, yet the drag still counts as handled.
    if (!IntersectViewRay(state.previousX, state.previousY, plane, kp)
        || !IntersectViewRay(state.x, state.y, plane, kc))
        return true;
    if (!m.IsInvertible())
        throw std::runtime_error("You are trying to invert an invertible matrix changing RotationHandleControl.");
    Matrix4f mi = m;
    mi.Invert();
    // In the matrix's own frame the plane is x and y, so z can be left out and the angle measured
    // in 2D.
    const Vector3 a = Rotated(mi, {kp[0] - p.x, kp[1] - p.y, kp[2] - p.z});
    const Vector3 b = Rotated(mi, {kc[0] - p.x, kc[1] - p.y, kc[2] - p.z});
    // Adding small steps lets the total pass half a turn: twenty steps of 10 degrees make 200,
    // which a single angle measured from the press could not tell from -160.
    m_accumulatedAngle += AngleAroundPoint({0.0f, 0.0f}, {a.x, a.y}, {b.x, b.y});

    const auto& animation = Animation();
    // The press axis is taken back through the parent's transform and then through the anchor
    // orientation, since the start orientation is relative to both. An anchor matrix without an
    // inverse is left out of the product.
    Matrix4f l = animation->parentTransform();
    if (l.IsInvertible())
        l.Invert();
    Matrix4f s = animation->anchorOrientation();
    if (s.IsInvertible()) {
        s.Invert();
        s *= l;
        l = s;
    }
    // The axis must have length 1 for the quaternion to be a pure rotation.
    const Vector3 k = Normalised(Rotated(l, m_pressAxis));
    // A parent that flattens the press axis to nothing (scaled to 0) leaves no axis to turn
    // about: the quaternion would be NaN and so would every angle written.
    if (std::abs(k.x) <= 1e-5f && std::abs(k.y) <= 1e-5f && std::abs(k.z) <= 1e-5f)
        throw std::runtime_error("You are trying to invert an invertible matrix changing RotationHandleControl.");
    Matrix4f rm;
    QuaternionToMatrix(rm, QuaternionFromAxisAngle(k, m_accumulatedAngle));
    // The whole turn is applied to the stored start each time, so rounding errors do not build up
    // over a long drag.
    rm *= m_startOrientation;
    // The axes are brought back to length 1 before the conversion, which expects a matrix without
    // scale.
    const Vector3 c0 = Normalised(Rotated(rm, {1, 0, 0}));
    const Vector3 c1 = Normalised(Rotated(rm, {0, 1, 0}));
    const Vector3 c2 = Normalised(Rotated(rm, {0, 0, 1}));
    Matrix4f basis;
    basis(0, 0) = c0.x, basis(1, 0) = c0.y, basis(2, 0) = c0.z;
    basis(0, 1) = c1.x, basis(1, 1) = c1.y, basis(2, 1) = c1.z;
    basis(0, 2) = c2.x, basis(1, 2) = c2.y, basis(2, 2) = c2.z;
    const auto euler = QuaternionToEulerAngles(QuaternionFromMatrix(basis));

    const TimelineObject& object = *Object();
    const int time = animation->currentTime();
    const auto manager = Manager();
    if (animation->is3D()) {
        // Read before the loop, because the loop may also write the dragged object's own value and
        // would otherwise shift the base for the objects after it.
        const auto now = boost::get<ledra::Orientation3D>(animation->ValueAtTime(object.OrientationPropertyName()));
        for (const auto& modifier : manager->PropertyModifiers(object.OrientationPropertyName(), 0)) {
            const auto v = boost::get<ledra::Orientation3D>(modifier->ValueAtTime(time));
            // Each object receives the dragged object's change on top of its own angle. If the
            // dragged one goes from 10 to 25, another at 40 goes to 55, and the dragged one itself
            // ends at the computed angle.
            modifier->SetValue(ledra::Orientation3D(Wrapped(-euler.x * kDegreesPerRadian - now.x + v.x),
                                                    Wrapped(-euler.y * kDegreesPerRadian - now.y + v.y),
                                                    Wrapped(-euler.z * kDegreesPerRadian - now.z + v.z)));
        }
    } else {
        const float now = FloatOf(animation->ValueAtTime(object.RotationZPropertyName()));
        for (const auto& modifier : manager->PropertyModifiers(object.RotationZPropertyName(), 0)) {
            const float u = FloatOf(modifier->ValueAtTime(time));
            // A flat object uses the z angle alone, shared out in the same way but written without
            // wrapping.
            modifier->SetValue(-euler.z * kDegreesPerRadian - now + u);
        }
    }
    return true;
}

} // namespace kesp::ui::viewer
