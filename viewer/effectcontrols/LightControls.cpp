/*
 * Draws the overlay of point and spot lights and turns drags on its handles into property changes.
 * Handle positions start as world points and are projected to view pixels; painting converts them
 * once more for the overlay, while hit tests compare them with the mouse as they are. A press on a
 * handle opens an edit through the manager, and each drag after it works out one change from the
 * dragged light and applies it to the manager's modifiers of the same property name, so the press
 * has to come first. The spot light's cone is just painted; its child controls are added at
 * construction.
 */
#include <GL/glew.h>

#include "viewer/effectcontrols/LightControls.h"

#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "render/TimelineProxy.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/ControlFactory.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/MouseState.h"
#include "viewer/controls/ObjectChildControls.h"
#include "viewer/controls/OriginControl.h"
#include "viewer/controls/PropertyModifier.h"
#include "viewer/effectcontrols/IconSprite.h"

#include <QCoreApplication>
#include <QRect>

#include <boost/variant/get.hpp>

#include <algorithm>
#include <cmath>

namespace kesp::ui::viewer {

namespace {

using Point3d = qvtl::matl::QvPoint<3, double>;

constexpr double kTwoPi = 6.283185307179586;

// Used both as the views where the spot light control exists and as those where it is drawn.
const std::set<int> kSpotLightViews = {2, 3, 4, 5, 6, 7, 8};

double RatioOf(const Control& control)
{
    // Without a proxy the ratio falls back to 1, so sizes multiplied by it stay usable instead of
    // becoming zero.
    const auto proxy = control.TimelineProxy();
    return proxy ? proxy->DevicePixelRatio() : 1.0;
}

// Frame 0 stands in when the control has no animation, so values can still be read.
int TimeOf(const Control& control) { return control.Animation() ? control.Animation()->currentTime() : 0; }

float Length(const Control::Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

float Distance(const Control::Point3& a, const Control::Point3& b)
{
    return Length(Control::Vector3{a.x - b.x, a.y - b.y, a.z - b.z});
}

// A vector of unit length, unless it is next to nothing in every component.
Control::Vector3 Normalised(const Control::Vector3& v)
{
    // The test is made per component before dividing, so a zero vector comes back as it is rather
    // than as NaNs. Callers can therefore get a vector that is not of unit length.
    const float tiny = 1e-5f;
    if (std::fabs(v.x) <= tiny && std::fabs(v.y) <= tiny && std::fabs(v.z) <= tiny)
        return v;
    const float length = Length(v);
    return Control::Vector3{v.x / length, v.y / length, v.z / length};
}

// The square of side int(20 x ratio) around a view point, as the reach and target handles are hit.
bool HitsHandle(const QPointF& handle, int x, int y, double ratio)
{
    // At a ratio of 1.5 the side is 30, so a handle at (100, 50) gives a square that starts at
    // (85, 35) and contains x from 85 to 114 and y from 35 to 64. QRect's far edges are start +
    // side - 1.
    const int side = static_cast<int>(20.0 * ratio);
    const QRect square(static_cast<int>(handle.x() - side / 2.0), static_cast<int>(handle.y() - side / 2.0), side,
                       side);
    return square.contains(x, y);
}

// The handle icon centred on a view point: the hover image while hovered or pressed.
void DrawHandle(const Control& control, const QPointF& at)
{
    const auto manager = control.Manager();
    if (!manager)
        return;
    const int key = control.IsPressed() || control.IsHovered() ? 1 : 0;
    // Handle positions count y downwards, while IconSprite wants its centre with the origin at the
    // bottom left. Callers must pass the unconverted view point, or it would be converted twice.
    const QPointF centre = control.GLToWidgetPoint(at);
    const float position[2] = {static_cast<float>(centre.x()), static_cast<float>(centre.y())};
    const int side = control.MarkerSize();
    IconSprite(side, side, position, control.TimelineProxy(), manager).Draw(manager->Texture(key));
}

// The world point under a view point at the depth of `reference`. A reference behind the camera
// has its depth pushed far outside the clip range, so the point lands on the far side.
Control::Point3 WorldAtDepthOf(const Control& control, int x, int y, const Control::Point3& reference)
{
    const Control::ViewMapping mapping = control.MakeViewMapping();
    const Control::Matrix4d& m = mapping.projection;
    const double v[4] = {reference.x, reference.y, reference.z, 1.0};
    double clip[4] = {0.0, 0.0, 0.0, 0.0};
    // Multiplies by hand instead of using a point transform because the sign of the fourth
    // component is needed below, and a finished division would hide it.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            clip[row] += m(row, column) * v[column];
    // A fourth component of exactly 0 skips the division and takes the raw z, which avoids an
    // infinite depth.
    double z = clip[3] != 0.0 ? clip[2] / clip[3] : clip[2];
    if (clip[3] < 0.0)
        z *= -1000000.0;
    // ViewToWorld is given a depth of 0 to 1, so the -1 to 1 range is remapped: z = 0.5 becomes
    // 0.75.
    const Point3d world = control.ViewToWorld(x, y, (z + 1.0) * 0.5, mapping);
    return Control::Point3{static_cast<float>(world.x), static_cast<float>(world.y), static_cast<float>(world.z)};
}

// `name` is the property key and must match the one passed to BeginEdit and PropertyModifiers,
// whereas `label` is the text shown and gets translated. `object` must not be null; a missing
// manager or proxy just leaves the model null.
std::shared_ptr<PropertyModifier> MakeModifier(const std::shared_ptr<TimelineObject>& object,
                                               const std::shared_ptr<ControlManager>& manager, const char* name,
                                               const char* context, const char* label)
{
    const auto proxy = manager ? manager->Proxy() : nullptr;
    return PropertyModifier::Create(name, QCoreApplication::translate(context, label), object->ObjectAsAny(),
                                    object->DataType(), proxy ? proxy->Model() : nullptr);
}

// Makes the conversion to the base class explicit in one place. The controls store the result in a
// weak_ptr, so they do not keep the layer alive.
std::shared_ptr<ledra::AbstractLayer> LayerOf(const std::shared_ptr<ledra::LightLayer>& light) { return light; }

} // namespace

// ---------------------------------------------------------------------------------------------

PointLightReachControl::PointLightReachControl(const std::shared_ptr<TimelineObject>& object,
                                               const std::shared_ptr<ledra::LightLayer>& light,
                                               const std::shared_ptr<ControlManager>& manager)
    : Control(manager, object, object->ID(), object->DataType(), 1043, 105)
    , m_light(LayerOf(light))
    , m_reach(MakeModifier(object, manager, "reach", "PointLightReachControl", "Reach"))
{
    AddPropertyModifier(m_reach);
}

PointLightReachControl::~PointLightReachControl() = default;

float PointLightReachControl::Reach() const
{
    // The variant is kept in a local because boost::get on its address returns a pointer into it.
    // That pointer is null when another type is held, which gives the 0.
    const ledra::PropertyValue value = m_reach->ValueAtTime(TimeOf(*this));
    const float* reach = boost::get<float>(&value);
    return reach ? *reach : 0.0f;
}

// Works in world space and projects last: the direction that points right on screen is scaled to
// unit length, multiplied by the reach and added to the light's position. If 100 pixels span 250
// world units, a reach of 500 puts the handle 500 units away, or 200 pixels to the right in a view
// without perspective. With a reach of 0 the handle sits on the light.
QPointF PointLightReachControl::HandlePosition() const
{
    const Point3 p = ObjectPosition();
    const QPointF v = ObjectToView(p);
    // The world step that 100 view pixels to the right span at the light's depth.
    const Vector3 d = Normalised(ViewDeltaToWorld(v.x(), v.y(), v.x() + 100.0, v.y(), p));
    const float reach = Reach();
    return ObjectToView(Point3{p.x + d.x * reach, p.y + d.y * reach, p.z + d.z * reach});
}

// Must truncate in the same way as HitsHandle, or the reported side would differ from the square
// that is really tested. A ratio of 1.25 gives 25.
int PointLightReachControl::HitSide() const { return static_cast<int>(20.0 * RatioOf(*this)); }

bool PointLightReachControl::isInFrontOfCamera() { return IsInFrontOfNearClipPlane(ObjectPosition()); }

bool PointLightReachControl::hitTest(int x, int y) { return HitsHandle(HandlePosition(), x, y, RatioOf(*this)); }

void PointLightReachControl::Draw()
{
    // Both points are converted before the radius is measured, so the radius is in the units the
    // circle is drawn in and the circle passes through the centre of the handle.
    const QPointF handle = GLToWidgetPoint(HandlePosition());
    const QPointF centre = GLToWidgetPoint(ObjectToView(ObjectPosition()));
    const double radius = std::hypot(handle.x() - centre.x(), handle.y() - centre.y());
    LineBatch batch(TimelineProxy(), Manager());
    // The angles run from 0 to 99/100 of a turn, so the starting point is not added a second time.
    // The circle is round on screen and is not a projected world circle.
    for (int i = 0; i < 100; ++i) {
        const double angle = i / 100.0 * kTwoPi;
        batch.AddPoint(qvtl::matl::QvPoint<2, float>{static_cast<float>(centre.x() + std::cos(angle) * radius),
                                                     static_cast<float>(centre.y() + std::sin(angle) * radius)});
    }
    batch.Draw(OutlineStyle(RatioOf(*this), OverlaySelectionBlue, 2));
    // Drawn after the circle so that the icon covers the line. DrawHandle converts the point
    // itself, hence the fresh, unconverted position.
    DrawHandle(*this, HandlePosition());
}

void PointLightReachControl::paintSelected() { Draw(); }
void PointLightReachControl::paintUnselected() { Draw(); }

// A miss returns false and starts nothing. A hit returns true even when the manager is gone, in
// which case no edit is opened.
bool PointLightReachControl::mousePress(const MouseState& state)
{
    if (!hitTest(state.x, state.y))
        return false;
    if (const auto manager = Manager())
        PropertyModifier::BeginEdit("reach", TimeOf(*this), manager);
    return true;
}

bool PointLightReachControl::mouseDrag(const MouseState& state)
{
    const auto manager = Manager();
    if (!manager)
        return true;
    // The pointer is taken to the light's own depth, so its distance to the light is comparable
    // with the reach.
    const Point3 p = ObjectPosition();
    const Point3 q = WorldAtDepthOf(*this, state.x, state.y, p);
    // The change is fixed before the loop, so each light gets the same shift even after the
    // dragged light's own value has been written. With a reach of 300 and the pointer 350 away it
    // is 50, and another light goes from 100 to 150.
    const float delta = Distance(q, p) - Reach();
    const int time = TimeOf(*this);
    for (const auto& modifier : manager->PropertyModifiers("reach", 0)) {
        const ledra::PropertyValue value = modifier->ValueAtTime(time);
        // Values that are not floats are skipped. The clamp stops a light with a small reach from
        // going negative: 100 with a change of -200 becomes 0.
        if (const float* reach = boost::get<float>(&value))
            modifier->SetValue(ledra::PropertyValue(std::max(0.0f, *reach + delta)));
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

SpotLightControl::SpotLightControl(const std::shared_ptr<TimelineObject>& object,
                                   const std::shared_ptr<ledra::LightLayer>& light,
                                   const std::shared_ptr<ControlManager>& manager)
    : Control(manager, object, object->ID(), object->DataType(), 1040, 616)
    , m_light(LayerOf(light))
{
    SetExistViews(kSpotLightViews);
    SetDrawViews(kSpotLightViews);
    // The origin is made selectable by click before it is handed over as a child.
    auto origin = std::make_shared<OriginControl>(object, manager);
    origin->SetSelectableByClick(true);
    AddChild(origin);
    AddChild(ControlFactory::Create(1019, object, manager));
    // Decided once, at construction: this class does not add or remove the target child if the
    // light's orientation mode changes later. A null light gets the other children but no target.
    if (light && light->AutoOrientation() == ledra::AutoOrient_TowardsTargetPosition)
        AddChild(std::make_shared<SpotLightTargetControl>(object, light, manager));
}

SpotLightControl::~SpotLightControl() = default;

Control::Vector3 SpotLightControl::Direction() const
{
    // RotateVector changes the vector in place. Without an animation the world's -z is used
    // unturned.
    Vector3 direction{0.0f, 0.0f, -1.0f};
    if (Animation())
        Animation()->worldTransform().RotateVector(direction);
    return Normalised(direction);
}

float SpotLightControl::HalfAngle() const
{
    const ledra::PropertyValue value =
        Animation() ? Animation()->ValueAtTime("spotlightAngle") : ledra::PropertyValue();
    const float* angle = boost::get<float>(&value);
    // At 180 degrees the half angle would be 90, where the tangent used for the circle's radius
    // has no finite value. The cap gives 89.95 degrees and a tangent of about 1146. A missing or
    // non-float value counts as 0, which shrinks the cone to its axis.
    const float degrees = std::min(angle ? *angle : 0.0f, 179.9f);
    return degrees * 0.017453292f * 0.5f;
}

std::vector<Control::Point3> SpotLightControl::CirclePoints(const Point3& point, int count, int step) const
{
    const Point3 p = ObjectPosition();
    // The radius grows in proportion to the distance from the light: an angle of 90 degrees has a
    // half angle of 45 and a tangent of 1, so a point 200 units away gets a radius of 200.
    const float radius = std::tan(HalfAngle()) * Distance(point, p);
    const Matrix4f m = Animation() ? Animation()->worldTransform() : Matrix4f();
    // The circle is first built around the object's own origin and turned by its world transform,
    // which already includes the light's position. So just the difference between point and light
    // is added afterwards, not the point itself.
    const Vector3 shift{point.x - p.x, point.y - p.y, point.z - p.z};
    std::vector<Point3> points;
    // `step` must be positive or the loop would not end; both callers pass 1. The cast below keeps
    // i / count from being an integer division, which would make each angle 0.
    for (int i = 0; i < count; i += step) {
        const double angle = static_cast<double>(i) / count * kTwoPi;
        const Point3 local{static_cast<float>(std::cos(angle) * radius), static_cast<float>(std::sin(angle) * radius),
                           0.0f};
        const Point3 w = m.TransformPoint(local);
        points.push_back(Point3{w.x + shift.x, w.y + shift.y, w.z + shift.z});
    }
    return points;
}

void SpotLightControl::BuildConeCircle(const Point3& point, LineBatch& batch) const
{
    const std::vector<Point3> points = CirclePoints(point, 75, 1);
    const ViewMapping mapping = MakeViewMapping();
    // The modulo closes the ring: segment 74 joins the last point to point 0. The view mapping is
    // fetched once and reused for the whole circle.
    for (std::size_t i = 0; i < points.size(); ++i)
        AddWorldSegment(*this, batch, points[i], points[(i + 1) % points.size()], mapping);
}

void SpotLightControl::BuildConeLines(const Point3& point, LineBatch& batch) const
{
    const Point3 p = ObjectPosition();
    const ViewMapping mapping = MakeViewMapping();
    // A count of 4 gives the angles 0, 90, 180 and 270 degrees, measured in the light's own x-y
    // plane, so the lines turn with the light.
    for (const Point3& q : CirclePoints(point, 4, 1))
        AddWorldSegment(*this, batch, p, q, mapping);
}

void SpotLightControl::AxisPoints(Point3& nearPoint, Point3& farPoint) const
{
    const Point3 p = ObjectPosition();
    const Vector3 direction = Direction();
    // The distances are in device pixels, so the ratio keeps the cone's size steady between
    // displays: at a ratio of 2 they are 80 and 500.
    const float ratio = static_cast<float>(RatioOf(*this));
    nearPoint = OffsetByPixels(p, direction, 40.0f * ratio);
    farPoint = OffsetByPixels(p, direction, 250.0f * ratio);
}

void SpotLightControl::Draw(bool selected)
{
    Point3 a, b;
    AxisPoints(a, b);
    LineBatch batch(TimelineProxy(), Manager());
    BuildConeCircle(a, batch);
    const Point3 p = ObjectPosition();
    // Seen along its axis, the near point may lie farther out than the far one: the near cone
    // alone is drawn then.
    if (!selected || Distance(a, p) > Distance(b, p)) {
        BuildConeLines(a, batch);
    } else {
        // Lines to the far circle also run through the near one, since both radii follow from the
        // same tangent, so the near circle needs no lines of its own here.
        BuildConeCircle(b, batch);
        BuildConeLines(b, batch);
    }
    batch.Draw(OutlineStyle(RatioOf(*this), selected ? OverlaySelectionBlue : OverlayFaintWhite, 1));
}

void SpotLightControl::paintSelected() { Draw(true); }
void SpotLightControl::paintUnselected() { Draw(false); }

// ---------------------------------------------------------------------------------------------

SpotLightTargetControl::SpotLightTargetControl(const std::shared_ptr<TimelineObject>& object,
                                               const std::shared_ptr<ledra::LightLayer>& light,
                                               const std::shared_ptr<ControlManager>& manager)
    : Control(manager, object, object->ID(), object->DataType(), 1041, 106)
    , m_light(LayerOf(light))
    , m_target(MakeModifier(object, manager, "target", "SpotLightTargetControl", "Target"))
{
    AddPropertyModifier(m_target);
}

SpotLightTargetControl::~SpotLightTargetControl() = default;

Control::Point3 SpotLightTargetControl::TargetPosition() const
{
    // The reference form of boost::get throws where the pointer form would return null. Callers in
    // this class therefore wrap each use in a try block.
    return boost::get<Point3>(m_target->ValueAtTime(TimeOf(*this)));
}

bool SpotLightTargetControl::isInFrontOfCamera()
{
    try {
        return IsInFrontOfNearClipPlane(TargetPosition());
    } catch (const boost::bad_get&) {
        // A target without a position counts as not in front of the camera, and hitTest likewise
        // reports a miss, so mousePress cannot start an edit on it.
        return false;
    }
}

bool SpotLightTargetControl::hitTest(int x, int y)
{
    try {
        return HitsHandle(ObjectToView(TargetPosition()), x, y, RatioOf(*this));
    } catch (const boost::bad_get&) {
        return false;
    }
}

void SpotLightTargetControl::Draw()
{
    try {
        DrawHandle(*this, ObjectToView(TargetPosition()));
    } catch (const boost::bad_get&) {
        // A target that is no point shows nothing.
    }
}

void SpotLightTargetControl::paintSelected() { Draw(); }
void SpotLightTargetControl::paintUnselected() { Draw(); }

bool SpotLightTargetControl::mousePress(const MouseState& state)
{
    if (!hitTest(state.x, state.y))
        return false;
    if (const auto manager = Manager())
        PropertyModifier::BeginEdit("target", TimeOf(*this), manager);
    return true;
}

bool SpotLightTargetControl::mouseDrag(const MouseState& state)
{
    const auto manager = Manager();
    if (!manager)
        return true;
    try {
        // Read before the loop, so a target that is no point throws before a modifier has been
        // touched.
        const Point3 t = TargetPosition();
        const Point3 q = WorldAtDepthOf(*this, state.x, state.y, t);
        // One world offset serves all the modifiers and keeps the targets' spacing. Dragging (0,
        // 0, 500) to (30, -10, 500) gives (30, -10, 0), which takes another target from (100, 100,
        // 0) to (130, 90, 0).
        const Vector3 delta{q.x - t.x, q.y - t.y, q.z - t.z};
        const int time = TimeOf(*this);
        for (const auto& modifier : manager->PropertyModifiers("target", 0)) {
            const ledra::PropertyValue value = modifier->ValueAtTime(time);
            if (const Point3* p = boost::get<Point3>(&value))
                modifier->SetValue(ledra::PropertyValue(Point3{p->x + delta.x, p->y + delta.y, p->z + delta.z}));
        }
    } catch (const boost::bad_get&) {
        // A target that is no point is not moved.
    }
    return true;
}

} // namespace kesp::ui::viewer
