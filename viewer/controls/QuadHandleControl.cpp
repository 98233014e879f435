/*
 * Lets a dragged picture corner scale or turn the selected objects. A press must come first: it
 * stores a snapshot of each selected object that has a handle at this corner, and fixes whether
 * the drag scales or rotates. Scaling works out every step from those snapshots, so the result
 * depends on where the pointer is and not on its path. Rotation uses no snapshot and adds the
 * small turn between the previous and the present pointer place. Corner points go from object
 * space through the world matrix to view pixels, and painting, hit testing and the camera check
 * all build on that chain.
 */
#include <GL/glew.h>

#include "viewer/controls/QuadHandleControl.h"

#include "commands/MergePropertyCmd.h"
#include "common/CommonModel.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/properties/PropertyValue.h"
#include "render/TimelineProxy.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/HitTests.h"
#include "viewer/controls/LayerAnimations.h"
#include "viewer/controls/LineBatch.h"
#include "viewer/controls/MouseState.h"
#include "viewer/controls/PropertyModifier.h"
#include "viewer/geometry/ViewGeometry.h"

#include <QCoreApplication>

#include <boost/variant/get.hpp>

#include <cmath>
#include <stdexcept>

namespace kesp::ui::viewer {

namespace {

using Point2 = qvtl::matl::QvPoint<2, float>;

// Position properties hold either a 2D or a 3D point, and callers work in 3D throughout. A 2D
// value gets z = 0.
Control::Point3 AsPoint3(const ledra::PropertyValue& value)
{
    if (const auto* p2 = boost::get<Point2>(&value))
        return Control::Point3{p2->x, p2->y, 0.0f};
    // The reference form of boost::get throws boost::bad_get when the value is neither kind of
    // point.
    return boost::get<Control::Point3>(value);
}

QString Tr(const char* text) { return QCoreApplication::translate("QuadHandleControl", text); }

} // namespace

std::shared_ptr<QuadHandleControl> QuadHandleControl::Create(const std::shared_ptr<TimelineObject>& object, int corner,
                                                             const std::shared_ptr<ControlManager>& manager)
{
    return std::make_shared<QuadHandleControl>(object, corner, manager);
}

// The type number 1006 is the one SameCornerHandles asks the manager for, so the two must change
// together. A modifier is added just for a property the object names, and the model passed on is
// null when there is no manager or proxy.
QuadHandleControl::QuadHandleControl(const std::shared_ptr<TimelineObject>& object, int corner,
                                     const std::shared_ptr<ControlManager>& manager)
    : Control(manager, object, object->ID(), object->DataType(), 1006, 301)
    , m_corner(corner)
{
    m_pressStates.reserve(8);
    m_pressStates.max_load_factor(1.0f);
    const auto proxy = manager ? manager->Proxy() : nullptr;
    const auto model = proxy ? proxy->Model() : nullptr;
    if (object->RotationZPropertyName())
        AddPropertyModifier(PropertyModifier::Create(object->RotationZPropertyName(), Tr("Rotation (Z)"),
                                                     object->ObjectAsAny(), object->DataType(), model));
    if (object->ScalePropertyName())
        AddPropertyModifier(PropertyModifier::Create(object->ScalePropertyName(), Tr("Scale"), object->ObjectAsAny(),
                                                     object->DataType(), model));
}

QuadHandleControl::~QuadHandleControl() = default;

Point2 QuadHandleControl::PictureOrigin(const AbstractObjectAnimation* a)
{
    // The renderer draws a layer's or clip's picture centred on the origin of its space; a
    // layer shown on its own is already moved by half its size by its world matrix.
    return PictureOrigin(a, PictureSize(a));
}

// The order of the tests matters: a content area wins even for a layer shown on its own, and the
// centred case is what remains. A 200 x 100 picture without such an area starts at (-100, -50).
Point2 QuadHandleControl::PictureOrigin(const AbstractObjectAnimation* a, const Point2& size)
{
    float area[4];
    if (a && a->contentArea(area))
        return Point2{area[0], area[1]};
    if (!a || dynamic_cast<const LayerNoAnimation*>(a))
        return Point2{0.0f, 0.0f};
    return Point2{-size.x * 0.5f, -size.y * 0.5f};
}

// The area holds x, y, width and height, and its size is taken as it is. Otherwise the pixel
// aspect ratio stretches the width alone: a source of 720 x 480 at ratio 1.5 gives 1080 x 480.
Point2 QuadHandleControl::PictureSize(const AbstractObjectAnimation* a)
{
    if (!a)
        return Point2{0.0f, 0.0f};
    float area[4];
    if (a->contentArea(area))
        return Point2{area[2], area[3]};
    return Point2{static_cast<float>(a->sourceWidth() * a->pixelAspectRatio()), static_cast<float>(a->sourceHeight())};
}

// Corners run round the rectangle, so diagonal ones differ by 2. For a centred 200 x 100 picture
// they are (-100, -50), (100, -50), (100, 50) and (-100, 50).
Point2 QuadHandleControl::CornerPoint() const
{
    const auto& a = Animation();
    const Point2 size = PictureSize(a.get());
    const float w = size.x, h = size.y;
    const Point2 o = PictureOrigin(a.get(), size);
    switch (m_corner) {
    case 1: return Point2{o.x + w, o.y};
    case 2: return Point2{o.x + w, o.y + h};
    case 3: return Point2{o.x, o.y + h};
    default: return o;
    }
}

// Without an animation there is no world matrix, and the local point is returned unchanged.
Control::Point3 QuadHandleControl::CornerWorldPoint() const
{
    const Point2 c = CornerPoint();
    const auto& a = Animation();
    const Point3 local{c.x, c.y, 0.0f};
    return a ? a->worldTransform().TransformPoint(local) : local;
}

Point2 QuadHandleControl::CornerViewPoint() const
{
    const QPointF v = ObjectToView(CornerWorldPoint());
    return Point2{static_cast<float>(v.x()), static_cast<float>(v.y())};
}

QRectF QuadHandleControl::HandleRect() const
{
    const float side = IsPressed() || IsHovered() ? HandleOuterSize() : HandleSize();
    const Point2 c = CornerViewPoint();
    // Rounding the centre down keeps the square on the same pixel offset while the corner moves by
    // fractions. With side 4, a corner at (100.7, 50.2) gives a square from (98, 48) to (102, 52).
    return QRectF(std::floor(c.x) - side * 0.5f, std::floor(c.y) - side * 0.5f, side, side);
}

Control::Point3 QuadHandleControl::PositionValue() const
{
    const auto& a = Animation();
    const char* name = Object()->PositionPropertyName();
    if (!a || !name)
        return Point3{0.0f, 0.0f, 0.0f};
    return AsPoint3(a->ValueAtTime(name));
}

void QuadHandleControl::paintSelected()
{
    const QRectF r = HandleRect();
    LineBatch batch(TimelineProxy(), Manager());
    // The corners are listed in order round the square, because both the fan and the loop below
    // join the points as they come; another order would cross the edges.
    for (const QPointF& p : {r.bottomLeft(), r.bottomRight(), r.topRight(), r.topLeft()}) {
        const QPointF gl = GLToWidgetPoint(p);
        batch.AddPoint(Point2{static_cast<float>(gl.x()), static_cast<float>(gl.y())});
    }
    // The fill is drawn before the outline so that it does not cover the inner half of the line.
    if (IsPressed() || IsHovered()) {
        FillStyle fill;
        fill.SetColor(OverlaySelectionBlue);
        fill.primitive = GL_TRIANGLE_FAN;
        batch.DrawFilled(fill);
    }
    LineStyle outline;
    outline.lineWidth = HandleSize() / 4.0f; // one device pixel ratio
    outline.SetColor(OverlayWhite);
    outline.primitive = GL_LINE_LOOP;
    batch.Draw(outline);
}

// Tests against the exact corner and a hit size of its own, not against HandleRect, so hovering
// does not change the area that reacts.
bool QuadHandleControl::hitTest(int x, int y)
{
    return HandleContainsPoint(Point2{static_cast<float>(x), static_cast<float>(y)}, CornerViewPoint(),
                               HandleHitSize());
}

bool QuadHandleControl::isInFrontOfCamera()
{
    if (!ViewCamera())
        return true;
    return IsInFrontOfNearClipPlane(CornerWorldPoint());
}

// Returns an empty list once the manager is gone. Controls of the type that are not quad handles
// are passed over by the cast.
std::vector<std::shared_ptr<QuadHandleControl>> QuadHandleControl::SameCornerHandles() const
{
    std::vector<std::shared_ptr<QuadHandleControl>> handles;
    const auto manager = Manager();
    if (!manager)
        return handles;
    for (const auto& control : manager->ControlsOfType(1006, 2)) {
        auto handle = std::dynamic_pointer_cast<QuadHandleControl>(control);
        if (handle && handle->m_corner == m_corner)
            handles.push_back(handle);
    }
    return handles;
}

// A miss returns before any state is touched. A hit replaces the snapshots of the last drag and
// opens the edits that the drag's writes belong to.
bool QuadHandleControl::mousePress(const MouseState& state)
{
    if (!hitTest(state.x, state.y))
        return false;
    float object[2] = {0.0f, 0.0f};
    try {
        if (ViewToObject(state.x, state.y, object))
            m_pressPoint = Point2{object[0], object[1]};
    } catch (const std::runtime_error&) {
        // An object flattened to nothing has no plane to map onto: the press point stays.
    }
    // Objects selected in an earlier drag must not keep a snapshot, since ScaleDrag treats a
    // stored entry as leave to write.
    m_pressStates.clear();
    for (const auto& handle : SameCornerHandles()) {
        PressState press;
        const auto& a = handle->Animation();
        const char* scaleName = handle->Object()->ScalePropertyName();
        if (a && scaleName) {
            // The value needs a named local because the pointer from boost::get points into it.
            const ledra::PropertyValue scale = a->ValueAtTime(scaleName);
            if (const auto* s = boost::get<ledra::Scale3D>(&scale))
                press.startScale = *s;
        }
        press.startPosition = handle->PositionValue();
        if (const auto opposite = handle->Opposite())
            press.oppositeCornerWorld = opposite->CornerWorldPoint();
        // The matrix is kept as it was at the press, since the drag itself will change the
        // object's transform.
        if (a)
            press.worldMatrix = a->worldTransform();
        m_pressStates[handle->ObjectId()] = press;
    }
    // Alt is read here alone, so pressing or releasing it during the drag changes nothing. Ctrl
    // and Shift are read again at each scale step.
    m_scaleMode = (state.modifiers & Qt::AltModifier) == 0;
    const int t = Animation() ? Animation()->currentTime() : 0;
    if (Object()->RotationZPropertyName())
        PropertyModifier::BeginEdit(Object()->RotationZPropertyName(), t, Manager());
    if (Object()->ScalePropertyName())
        PropertyModifier::BeginEdit(Object()->ScalePropertyName(), t, Manager());
    return true;
}

// The drag counts as handled even when a step is skipped. Only std::runtime_error is absorbed; a
// boost::bad_get from a property of an unexpected type still reaches the caller.
bool QuadHandleControl::mouseDrag(const MouseState& state)
{
    if (m_scaleMode) {
        ScaleDrag(state);
    } else {
        try {
            RotateDrag(state);
        } catch (const std::runtime_error&) {
            // A matrix that cannot be inverted: this step is skipped, the drag goes on.
        }
    }
    return true;
}

// Compares the pointer's and the press point's distances from the reference. For a centred 200 x
// 100 picture pressed at (100, 50) and dragged to (150, 50), x gets 150 / 100 = 1.5 about the
// centre, or 250 / 200 = 1.25 against the opposite corner. Crossing the reference makes a factor
// negative, which mirrors the object.
void QuadHandleControl::ScaleFactors(bool againstOpposite, const Point2& current, double factors[3]) const
{
    const auto& a = Animation();
    const Point2 size = PictureSize(a.get());
    const Point2 o = PictureOrigin(a.get(), size);
    Point2 reference{o.x + size.x * 0.5f, o.y + size.y * 0.5f};
    if (againstOpposite) {
        if (const auto opposite = Opposite())
            reference = opposite->CornerPoint();
    }
    const float cx = current.x - reference.x, cy = current.y - reference.y;
    const float px = m_pressPoint.x - reference.x, py = m_pressPoint.y - reference.y;
    factors[0] = px != 0.0f ? static_cast<double>(cx / px) : 1.0;
    factors[1] = py != 0.0f ? static_cast<double>(cy / py) : 1.0;
    factors[2] = 1.0;
}

void QuadHandleControl::ScaleDrag(const MouseState& state)
{
    const PressState s0 = m_pressStates[ObjectId()];
    const auto& a = Animation();
    const auto proxy = TimelineProxy();
    if (!a || !proxy)
        return;
    float mapped[2] = {0.0f, 0.0f};
    try {
        // The pointer is mapped through the press-time matrix because the present one already
        // contains the scale written by earlier steps, and would feed it back into the factors.
        if (!ViewToTimelineObject(proxy, s0.worldMatrix.Data(), state.x, state.y, a->is3D(), mapped))
            return;
    } catch (const std::runtime_error&) {
        // The press-time matrix cannot be inverted: no step.
        return;
    }
    const bool shift = (state.modifiers & Qt::ShiftModifier) != 0;
    const bool ctrl = (state.modifiers & Qt::ControlModifier) != 0;
    double f[3];
    // The factors come from the dragged handle once and are applied to the start scale of each
    // object below.
    ScaleFactors(ctrl, Point2{mapped[0], mapped[1]}, f);
    const int t = a->currentTime();
    const auto model = proxy->Model();
    if (!model)
        return;
    for (const auto& handle : SameCornerHandles()) {
        // An object without a snapshot, such as one selected after the press, is left alone.
        const auto found = m_pressStates.find(handle->ObjectId());
        if (found == m_pressStates.end())
            continue;
        const PressState& s = found->second;
        const auto& object = handle->Object();
        const boost::any holder = object->ObjectAsAny();
        if (const char* scaleName = object->ScalePropertyName()) {
            const double x = s.startScale.x * f[0];
            // Shift gives y the new x scale itself, not x's factor: a start of 100 by 50 with
            // factor 1.5 becomes 150 by 150.
            const double y = shift ? x : s.startScale.y * f[1];
            common::CommonModel::Push(model,
                                      new common::MergePropertyCmd(model, object->DataType(), holder, scaleName,
                                                                   Tr("Scale"), t,
                                                                   ledra::Scale3D(x, y, s.startScale.z)));
        }
        const char* positionName = object->PositionPropertyName();
        if (!positionName)
            continue;
        const ledra::PropertyValue present = handle->Animation()->ValueAtTime(positionName);
        // Without Ctrl the start position is written back, so letting go of Ctrl during a drag
        // removes the shift that earlier steps made.
        Point3 value = s.startPosition;
        if (ctrl) {
            const auto opposite = handle->Opposite();
            // This read has to follow the scale command, as it measures how far the new scale
            // carried the opposite corner. If that corner was at x = 10 and is now at 4, a
            // position of 50 becomes 56. With no opposite handle the correction is zero.
            const Point3 now = opposite ? opposite->CornerWorldPoint() : s.oppositeCornerWorld;
            const Point3 p = AsPoint3(present);
            value = Point3{p.x + s.oppositeCornerWorld.x - now.x, p.y + s.oppositeCornerWorld.y - now.y,
                           p.z + s.oppositeCornerWorld.z - now.z};
        }
        // The value is written in the kind the property already holds, so a 2D position stays 2D
        // and the comparison with the present value is between like types.
        ledra::PropertyValue written;
        if (boost::get<Point2>(&present))
            written = Point2{value.x, value.y};
        else
            written = value;
        // A position that keeps its value needs no command: the drag's entry is the same.
        if (written == present)
            continue;
        common::CommonModel::Push(
            model,
            new common::MergePropertyCmd(model, object->DataType(), holder, positionName, Tr("Position"), t, written));
    }
}

// Turns by the angle between the previous and the present pointer place, both projected onto the
// object's plane.
void QuadHandleControl::RotateDrag(const MouseState& state)
{
    const auto& a = Animation();
    const char* rotationName = Object()->RotationZPropertyName();
    if (!a || !rotationName)
        return;
    const Point3 p = PositionValue();
    Matrix4f m = a->worldTransform();
    // Three points of the object's z = 0 plane in world space are enough to fix the plane for the
    // two pointer rays.
    const Point3 plane[3] = {m.TransformPoint(Point3{0, 0, 0}), m.TransformPoint(Point3{100, 0, 0}),
                             m.TransformPoint(Point3{100, 100, 0})};
    Point3 q0{0, 0, 0}, q1{0, 0, 0};
    // When either ray gives no point on the plane the step is dropped without an error.
    if (!ViewPointOnPlane(state.previousX, state.previousY, plane, q0)
        || !ViewPointOnPlane(state.x, state.y, plane, q1))
        return;
    if (!m.IsInvertible())
        throw std::runtime_error(
            "You are trying to invert a matrix applying z-rotation in QuadHandleControl that is not invertible.");
    m.Invert();
    Vector3 u{q0.x - p.x, q0.y - p.y, q0.z - p.z};
    Vector3 v{q1.x - p.x, q1.y - p.y, q1.z - p.z};
    // The inverse matrix brings both offsets back to the object's own axes, where the picture
    // plane is x and y and the angle can be measured in 2D.
    m.RotateVector(u);
    m.RotateVector(v);
    const float angle = AngleAroundPoint(Point2{0.0f, 0.0f}, Point2{u.x, u.y}, Point2{v.x, v.y});
    const int t = a->currentTime();
    for (const auto& modifier : Manager()->PropertyModifiers(rotationName, 0)) {
        const ledra::PropertyValue value = modifier->ValueAtTime(t);
        // Each modifier adds the step to its own value, so objects keep their differences. The
        // measured angle runs against the property's direction and is subtracted: 0.1 radians
        // takes 30 degrees to about 24.27.
        modifier->SetValue(boost::get<float>(value) - angle * 57.2957763671875f);
    }
}

} // namespace kesp::ui::viewer
