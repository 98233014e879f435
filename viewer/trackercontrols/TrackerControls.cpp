/*
 * Shows one tracking point over its layer and lets the mouse move its target point, feature area
 * and search area, or resize the areas by corner handles. Each control reads the point's values at
 * the current time, maps them to the view through TrackerSpace, and maps the pointer back the same
 * way. A press records start values in property modifiers, and drags write new values through
 * those modifiers, so a press has to come first. Handles take their positions from the parent
 * area, and the area's edges are cut at the handles' squares. GLEW is included first because its
 * header must precede other OpenGL headers.
 */
#include <GL/glew.h>

#include "viewer/trackercontrols/TrackerControls.h"

#include "commands/MergePropertyCmd.h"
#include "common/CommonModel.h"
#include "common/DataUtilities.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/tracking/TrackingPoint.h"
#include "render/TimelineProxy.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/HitTests.h"
#include "viewer/controls/LineBatch.h"
#include "viewer/controls/MouseState.h"
#include "viewer/controls/PropertyModifier.h"
#include "viewer/effectcontrols/IconSprite.h"

#include <QCoreApplication>

#include <boost/variant/get.hpp>

#include <cmath>
#include <exception>
#include <stdexcept>

namespace kesp::ui::viewer {

namespace {

using Point2 = qvtl::matl::QvPoint<2, float>;
// Goes with the point's ID into the controls, the modifiers and the model lookup, which must all
// use the same kind to mean the same object.
constexpr int kTrackingPointKind = 2401;

// A control without an animation reads and writes its values at time 0.
int TimeOf(const Control& control) { return control.Animation() ? control.Animation()->currentTime() : 0; }

// Scales line widths and hit tolerances to device pixels; without a proxy they stay unscaled.
double RatioOf(const Control& control)
{
    const auto proxy = control.TimelineProxy();
    return proxy ? proxy->DevicePixelRatio() : 1.0;
}

// Gives null when there is no point. The press handlers refuse the mouse in that case, so a
// control built without a point cannot start an edit.
std::shared_ptr<PropertyModifier> MakeModifier(const char* key, const char* context, const char* label,
                                               const std::shared_ptr<ledra::TrackingPoint>& point,
                                               const std::shared_ptr<ControlManager>& manager)
{
    if (!point)
        return nullptr;
    return PropertyModifier::CreateForObject(key, QCoreApplication::translate(context, label), point->ID(),
                                             kTrackingPointKind, manager ? manager->Proxy() : nullptr);
}

qvtl::QvID IdOf(const std::shared_ptr<ledra::TrackingPoint>& point) { return point ? point->ID() : qvtl::QvID::Null(); }

// Corners go round the rectangle, so neighbouring indices share a side. Centre (10, 20) with size
// (4, 6) gives (8, 17), (12, 17), (12, 23), (8, 23).
std::array<Point2, 4> CornersAbout(const Point2& centre, const Point2& size)
{
    const float hw = size.x * 0.5f, hh = size.y * 0.5f;
    return {Point2{centre.x - hw, centre.y - hh}, Point2{centre.x + hw, centre.y - hh},
            Point2{centre.x + hw, centre.y + hh}, Point2{centre.x - hw, centre.y + hh}};
}

// Where the segment a-b first crosses a side of the square, the sides taken in a fixed order.
std::optional<QPointF> CrossingOfSquare(const QPointF& a, const QPointF& b, float left, float top, int size)
{
    // With y down, the sides run bottom, right, top, left. A segment that cuts two sides yields
    // the crossing on the earlier side in this order, which need not be the one nearest to a.
    const QPointF corners[4] = {QPointF(left, top + size), QPointF(left + size, top + size), QPointF(left + size, top),
                                QPointF(left, top)};
    for (int i = 0; i < 4; ++i) {
        const QPointF& c = corners[i];
        const QPointF& d = corners[(i + 1) % 4];
        const double rx = b.x() - a.x(), ry = b.y() - a.y();
        const double sx = d.x() - c.x(), sy = d.y() - c.y();
        const double denominator = rx * sy - ry * sx;
        // A zero cross product means the segment is parallel to this side or has no length, and
        // the divisions below would fail.
        if (denominator == 0.0)
            continue;
        // Solves a + t*r = c + u*s, where t runs along the segment and u along the side; both must
        // lie in 0 to 1. For a (0, 0), b (10, 0) and a square at left 8, top -2, size 4, the right
        // side gives t = 1.2 and is passed over, then the left side gives t = 0.8, u = 0.5 and the
        // point (8, 0).
        const double t = ((c.x() - a.x()) * sy - (c.y() - a.y()) * sx) / denominator;
        const double u = ((c.x() - a.x()) * ry - (c.y() - a.y()) * rx) / denominator;
        if (t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0)
            return QPointF(a.x() + t * rx, a.y() + t * ry);
    }
    return std::nullopt;
}

} // namespace

Point2 TrackingValue(const ledra::TrackingPoint& point, const char* key, int time)
{
    return boost::get<Point2>(point.Properties()->ValueAtTime(key, false, time));
}

std::array<Point2, 4> FeatureAreaCorners(int time, const ledra::TrackingPoint& point)
{
    return CornersAbout(TrackingValue(point, "featurePosition", time), TrackingValue(point, "featureDimensions", time));
}

std::array<Point2, 4> SearchAreaCorners(int time, const ledra::TrackingPoint& point)
{
    return CornersAbout(TrackingValue(point, "searchPosition", time), TrackingValue(point, "searchDimensions", time));
}

// Dragging a handle through the centre makes a size negative, and the tests on each side catch
// that as well as small sizes. (5, 2) passes, (0.5, 4) becomes (1, 4), and (-4, 5) becomes (1, 5).
// (1.5, 1.5) covers only 2.25, so it falls through to the last line and becomes (3, 1).
Point2 LimitFeatureSize(Point2 size)
{
    const float w = size.x, h = size.y;
    if (w >= 1.0f && h >= 1.0f && w * h >= 3.0f)
        return size;
    if (w < 1.0f && h >= 3.0f)
        return Point2{1.0f, h};
    if (h < 1.0f && w >= 3.0f)
        return Point2{w, 1.0f};
    return w >= h ? Point2{3.0f, 1.0f} : Point2{1.0f, 3.0f};
}

// ---------------------------------------------------------------------------------------------

TrackerSpace::TrackerSpace(const Control& control)
    : m_control(control)
{
    // The half size is cut to whole pixels, so a width of 101 gives 50. Without an animation it
    // stays zero and tracker space equals the image plane. The control is kept by reference, so a
    // TrackerSpace must not outlive it; the code here makes one per call.
    if (const auto& animation = control.Animation())
        m_half = Point2{static_cast<float>(static_cast<int>(animation->sourceWidth() * 0.5f)),
                        static_cast<float>(static_cast<int>(animation->sourceHeight() * 0.5f))};
}

// Adding the half size moves the origin from the picture's centre to its corner before the layer's
// matrix applies. In a 1920 x 1080 picture, tracker (0, 0) is image (960, 540, 0).
Control::Point3 TrackerSpace::ToWorld(const Point2& tracker) const
{
    const auto& animation = m_control.Animation();
    const Control::Point3 image{tracker.x + m_half.x, tracker.y + m_half.y, 0.0f};
    return animation ? animation->worldTransform().TransformPoint(image) : image;
}

QPointF TrackerSpace::ToView(const Point2& tracker) const { return m_control.ObjectToView(ToWorld(tracker)); }

// The inverse of ToView: image (970, 530) in a 1920 x 1080 picture comes back as (10, -10).
// Callers must handle the empty result, and the drags here do so by leaving the value alone.
std::optional<Point2> TrackerSpace::FromView(int x, int y) const
{
    float image[2] = {0.0f, 0.0f};
    try {
        if (!m_control.ViewToObject(x, y, image))
            return std::nullopt;
    } catch (const std::exception&) {
        // A layer scaled to nothing has no plane to map onto.
        return std::nullopt;
    }
    return Point2{image[0] - m_half.x, image[1] - m_half.y};
}

// ---------------------------------------------------------------------------------------------

Tracking2DControl::Tracking2DControl(const std::shared_ptr<TimelineObject>& object,
                                     const std::shared_ptr<ControlManager>& manager,
                                     const std::shared_ptr<ledra::TrackingPoint>& point)
    : Control(manager, object, IdOf(point), kTrackingPointKind, 1047, 502)
    , m_point(point)
{
    SetExistViews({0});
    SetDrawViews({0});
    // The three children must exist before update() runs, because it attaches these members and
    // does not create them.
    m_offset = std::make_shared<TrackingOffsetControl>(object, manager, point);
    m_feature = std::make_shared<TrackingAreaControl>(object, manager, point, 1050, 403);
    m_search = std::make_shared<TrackingAreaControl>(object, manager, point, 1051, 503);
    update();
}

Tracking2DControl::~Tracking2DControl() = default;

void Tracking2DControl::update()
{
    // Children are detached before any check, so a rebuild adds none twice and each early return
    // leaves the node without controls.
    RemoveAllChildren();
    // A point that is gone, or that the shot's model does not know, gets no editing controls.
    const auto point = m_point.lock();
    const auto proxy = TimelineProxy();
    const auto model = proxy ? proxy->Model() : nullptr;
    if (!point || !model)
        return;
    try {
        // The lookup can report an unknown point by an empty result or by out_of_range, and both
        // end the same way. Other exceptions pass on to the caller.
        if (model->Object(point->ID(), kTrackingPointKind).empty())
            return;
    } catch (const std::out_of_range&) {
        return;
    }
    AddChild(m_offset);
    AddChild(m_feature);
    AddChild(m_search);
}

// ---------------------------------------------------------------------------------------------

TrackingOffsetControl::TrackingOffsetControl(const std::shared_ptr<TimelineObject>& object,
                                             const std::shared_ptr<ControlManager>& manager,
                                             const std::shared_ptr<ledra::TrackingPoint>& point)
    : Control(manager, object, IdOf(point), kTrackingPointKind, 1049, 107)
    , m_point(point)
    , m_modifier(MakeModifier("featureOffset", "TrackingOffsetControl", "Feature Offset", point, manager))
{
    SetFollowsDrags(true);
}

TrackingOffsetControl::~TrackingOffsetControl() = default;

// The offset is relative to the feature position: position (100, 50) with offset (5, -5) puts the
// target at (105, 45). The point is read without a test, so callers check m_point first.
QPointF TrackingOffsetControl::OffsetViewPoint() const
{
    const int time = TimeOf(*this);
    const Point2 position = TrackingValue(*m_point, "featurePosition", time);
    const Point2 offset = TrackingValue(*m_point, "featureOffset", time);
    return TrackerSpace(*this).ToView(Point2{position.x + offset.x, position.y + offset.y});
}

bool TrackingOffsetControl::hitTest(int x, int y)
{
    if (!m_point)
        return false;
    const QPointF at = OffsetViewPoint();
    // The tolerance grows with the pixel ratio and is cut to an integer: 10 at ratio 1, 15 at 1.5.
    return HandleContainsPoint(Point2{float(x), float(y)}, Point2{float(at.x()), float(at.y())},
                               static_cast<int>(10.0 * RatioOf(*this)));
}

void TrackingOffsetControl::Draw()
{
    const auto manager = Manager();
    if (!manager || !m_point)
        return;
    // Texture 1 serves the pressed and hovered states, 0 the idle one; the || is evaluated before
    // the ?:.
    const int key = IsPressed() || IsHovered() ? 1 : 0;
    const QPointF centre = GLToWidgetPoint(OffsetViewPoint());
    const float at[2] = {static_cast<float>(centre.x()), static_cast<float>(centre.y())};
    IconSprite(MarkerSize(), MarkerSize(), at, TimelineProxy(), manager).Draw(manager->Texture(key));
}

void TrackingOffsetControl::paintSelected() { Draw(); }
void TrackingOffsetControl::paintUnselected() { Draw(); }

bool TrackingOffsetControl::mousePress(const MouseState& state)
{
    if (!m_modifier || !hitTest(state.x, state.y))
        return false;
    const int time = TimeOf(*this);
    // Fixes the value and the time that this drag starts from, before the first SetValue.
    m_modifier->SetStart(m_modifier->ValueAtTime(time), time);
    return true;
}

bool TrackingOffsetControl::mouseDrag(const MouseState& state)
{
    if (!m_modifier || !m_point)
        return true;
    const auto tracker = TrackerSpace(*this).FromView(state.x, state.y);
    if (!tracker)
        return true;
    const Point2 position = TrackingValue(*m_point, "featurePosition", TimeOf(*this));
    // The target goes right under the pointer, whatever its distance from the icon's centre at the
    // press. With the pointer at (120, 60) and the feature position at (100, 50), the stored
    // offset is (20, 10).
    m_modifier->SetValue(ledra::PropertyValue(Point2{tracker->x - position.x, tracker->y - position.y}));
    return true;
}

bool TrackingOffsetControl::mouseRelease(const MouseState&) { return true; }

// ---------------------------------------------------------------------------------------------

TrackingAreaControl::TrackingAreaControl(const std::shared_ptr<TimelineObject>& object,
                                         const std::shared_ptr<ControlManager>& manager,
                                         const std::shared_ptr<ledra::TrackingPoint>& point, int controlType,
                                         int priority)
    : Control(manager, object, IdOf(point), kTrackingPointKind, controlType, priority)
    , m_point(point)
{
    // Any other type leaves the modifier null, so the area takes no press, and update() gives it
    // no handles.
    if (controlType == 1050)
        m_modifier = MakeModifier("featurePosition", "TrackingAreaControl", "Feature Position", point, manager);
    else if (controlType == 1051)
        m_modifier = MakeModifier("searchPosition", "TrackingAreaControl", "Search Position", point, manager);
    SetFollowsDrags(true);
    update();
}

TrackingAreaControl::~TrackingAreaControl() = default;

void TrackingAreaControl::update()
{
    // Handles are made anew at each rebuild, so a pointer to an old one must not be relied on
    // afterwards. Clearing the array as well as the children drops this control's hold on the old
    // set.
    RemoveAllChildren();
    m_handles = {};
    if (ControlType() != 1050 && ControlType() != 1051)
        return;
    const int handleType = ControlType() == 1050 ? 1052 : 1053;
    for (int corner = 0; corner < 4; ++corner) {
        // The handle keeps this area as a plain pointer and must not outlive it. Subtracting 748
        // gives priority 304 to feature handles (1052) and 305 to search handles (1053).
        m_handles[corner] = std::make_shared<TrackingAreaHandleControl>(Object(), corner, Manager(), m_point, this,
                                                                        handleType, handleType - 748);
        AddChild(m_handles[corner]);
    }
}

RotatedRect TrackingAreaControl::AreaQuad() const
{
    if (!m_point)
        return RotatedRect();
    const int time = TimeOf(*this);
    Point2 centre = TrackingValue(*m_point, "featurePosition", time);
    Point2 size = TrackingValue(*m_point, "featureDimensions", time);
    // The search position is stored relative to the feature position, so moving the feature area
    // carries the search area along. Feature (100, 50) with search (5, 0) centres the search area
    // at (105, 50).
    if (!IsFeature()) {
        const Point2 search = TrackingValue(*m_point, "searchPosition", time);
        centre = Point2{centre.x + search.x, centre.y + search.y};
        size = TrackingValue(*m_point, "searchDimensions", time);
    }
    // The casts drop fractions of the size, so 20.9 becomes 20; the centre keeps its fraction.
    return MakeRotatedRect(centre, static_cast<int>(size.x), static_cast<int>(size.y));
}

bool TrackingAreaControl::EdgeBetweenHandles(int i, int j, QPointF& from, QPointF& to) const
{
    const auto& a = m_handles[i];
    const auto& b = m_handles[j];
    if (!a || !b)
        return false;
    const TrackerSpace space(*this);
    Point3 p = space.ToWorld(a->Corner());
    Point3 q = space.ToWorld(b->Corner());
    // Clipping works on world points and so has to come before the projection, which has no
    // meaningful result behind the camera. Flat layers and views without a camera skip it.
    if (ViewCamera() && Animation() && Animation()->is3D() && !ClipLineSegment(p, q))
        return false;
    // One mapping serves both ends, so they are projected alike.
    const ViewMapping mapping = MakeViewMapping();
    const QPointF start = ObjectToView(p, mapping);
    const QPointF end = ObjectToView(q, mapping);
    float left = 0.0f, top = 0.0f;
    int size = 0;
    // Each end is pulled back to the border of its handle's square, so the line does not run
    // through the handle. For corners at (100, 100) and (200, 100) with squares of size 8, the
    // edge is drawn from x = 104 to x = 196. If nothing crosses, as when a short edge lies inside
    // the square, the projected end is kept.
    a->HandleSquare(left, top, size);
    from = CrossingOfSquare(start, end, left, top, size).value_or(start);
    b->HandleSquare(left, top, size);
    to = CrossingOfSquare(start, end, left, top, size).value_or(end);
    // Converted last, because HandleSquare and the crossings work in view points.
    from = GLToWidgetPoint(from);
    to = GLToWidgetPoint(to);
    return true;
}

void TrackingAreaControl::Draw()
{
    if (!m_point)
        return;
    LineBatch batch(TimelineProxy(), Manager());
    // Each pair names neighbouring corners, so the four edges close the rectangle without a
    // diagonal. The edges are separate segments, and one that is clipped away does not stop the
    // others.
    static const int pairs[4][2] = {{2, 3}, {3, 0}, {0, 1}, {1, 2}};
    for (const auto& pair : pairs) {
        QPointF from, to;
        if (!EdgeBetweenHandles(pair[0], pair[1], from, to))
            continue;
        batch.AddSegment(Point2{float(from.x()), float(from.y())}, Point2{float(to.x()), float(to.y())});
    }
    LineStyle style;
    style.lineWidth = static_cast<float>(1.5 * RatioOf(*this));
    style.SetColor(IsFeature() ? OverlayLightRed : OverlayLightGreen);
    style.primitive = 2;
    style.smooth = 1;
    batch.Draw(style);
}

void TrackingAreaControl::paintSelected() { Draw(); }
void TrackingAreaControl::paintUnselected() { Draw(); }

bool TrackingAreaControl::hitTest(int x, int y)
{
    if (!m_point)
        return false;
    const auto tracker = TrackerSpace(*this).FromView(x, y);
    if (!tracker)
        return false;
    const int time = TimeOf(*this);
    if (IsFeature()) {
        const auto corners = FeatureAreaCorners(time, *m_point);
        return QuadContainsPoint(static_cast<int>(tracker->x), static_cast<int>(tracker->y), corners.data());
    }
    // SearchAreaCorners is relative to the feature position, so the pointer is shifted instead of
    // the corners. With the feature at (100, 50), a pointer at (130, 60) is tested as (30, 10).
    // The casts cut towards zero, so 10.7 becomes 10 and -10.7 becomes -10.
    const Point2 position = TrackingValue(*m_point, "featurePosition", time);
    const auto corners = SearchAreaCorners(time, *m_point);
    return QuadContainsPoint(static_cast<int>(tracker->x - position.x), static_cast<int>(tracker->y - position.y),
                             corners.data());
}

bool TrackingAreaControl::mousePress(const MouseState& state)
{
    if (!m_modifier || !hitTest(state.x, state.y))
        return false;
    const int time = TimeOf(*this);
    // The press is kept in view points and converted during the drag. The offset has to be saved
    // now, because an Alt drag overwrites it while still needing the original.
    m_pressPoint = QPointF(state.x, state.y);
    m_offsetAtPress = TrackingValue(*m_point, "featureOffset", time);
    m_modifier->SetStart(m_modifier->ValueAtTime(time), time);
    return true;
}

bool TrackingAreaControl::mouseDrag(const MouseState& state)
{
    if (!m_modifier || !m_point)
        return true;
    const TrackerSpace space(*this);
    const auto now = space.FromView(state.x, state.y);
    // Press and pointer go through the same conversion at every step, so their difference belongs
    // to one mapping even if the layer or view has changed since the press.
    const auto press = space.FromView(static_cast<int>(m_pressPoint.x()), static_cast<int>(m_pressPoint.y()));
    if (!now || !press)
        return true;
    const Point2 delta{now->x - press->x, now->y - press->y};
    // Each step starts from the value at the press, not from the last step, so rounding does not
    // build up. Start (100, 50) with press (10, 10) and pointer (16, 7) gives delta (6, -3) and
    // position (106, 47).
    const Point2 start = boost::get<Point2>(m_modifier->StartValue());
    Point2 position{start.x + delta.x, start.y + delta.y};
    const int time = m_modifier->Frame();
    // The comparison is exact, so Alt together with another modifier key is an ordinary move. With
    // offset (20, 10) at the press and delta (6, -3), the new offset is (14, 13), and 106 + 14, 47
    // + 13 is still the old target (120, 60).
    if (IsFeature() && state.modifiers == Qt::AltModifier) {
        // The target point stays where it was: the offset takes the move back.
        const ledra::PropertyValue offset(Point2{m_offsetAtPress.x - delta.x, m_offsetAtPress.y - delta.y});
        const auto model = m_modifier->Model();
        const ledra::KeyFrameList& keys = m_point->Properties()->KeyFrames("featureOffset");
        const QString label = QCoreApplication::translate("TrackingAreaControl", "Offset");
        common::AbstractCommand* command = nullptr;
        // An unanimated offset, or one with a key at this frame, only has its value changed. With
        // keys at 0 and 20 and a drag at 10, a key has to be inserted first, and it is given
        // constant interpolation.
        if (keys.IsEmpty() || keys.Exists(time))
            command = new common::MergePropertyCmd(model, kTrackingPointKind, boost::any(m_point), "featureOffset",
                                                   label, time, offset);
        else
            command =
                new common::InsertAndMergePropertyCmd(model, kTrackingPointKind, boost::any(m_point), "featureOffset",
                                                      label, time, offset, ledra::KeyFrame::TemporalConstant);
        // Without a model the command is not pushed, and since only this function holds it, it
        // must be deleted here.
        if (model)
            common::CommonModel::Push(model, command);
        else
            delete command;
    }
    // Only the search area is limited, and this must come before SetValue because the result is
    // written back into position.
    if (!IsFeature())
        common::DataUtilities::ClampTrackingSearchPosition(time, m_point, position);
    m_modifier->SetValue(ledra::PropertyValue(position));
    return true;
}

bool TrackingAreaControl::mouseRelease(const MouseState&) { return true; }

// ---------------------------------------------------------------------------------------------

TrackingAreaHandleControl::TrackingAreaHandleControl(const std::shared_ptr<TimelineObject>& object, int corner,
                                                     const std::shared_ptr<ControlManager>& manager,
                                                     const std::shared_ptr<ledra::TrackingPoint>& point,
                                                     TrackingAreaControl* parent, int controlType, int priority)
    : Control(manager, object, object->ID(), object->DataType(), controlType, priority)
    , m_corner(corner)
    , m_parent(parent)
    , m_point(point)
{
    // The base initializer above reads the ID and type from object, so object must not be null
    // here; the sibling controls take the point's ID instead.
    m_normalSize = static_cast<int>(HandleSize());
    m_highlightedSize = static_cast<int>(HandleOuterSize());
    // Set only for feature handles, and Resize() uses its presence to tell a feature handle from a
    // search handle.
    if (controlType == 1052)
        m_featureDimensions =
            MakeModifier("featureDimensions", "TrackingAreaHandleControl", "Feature Dimensions", point, manager);
    // Made for both kinds, because resizing the feature area also refits the search area.
    m_searchDimensions =
        MakeModifier("searchDimensions", "TrackingAreaHandleControl", "Search Dimensions", point, manager);
}

TrackingAreaHandleControl::~TrackingAreaHandleControl() = default;

// Asks the parent afresh on every call, so a handle follows its area without storing a position.
// With no parent or an empty rectangle it falls back to the picture's centre, (0, 0).
Point2 TrackingAreaHandleControl::Corner() const
{
    const RotatedRect quad = m_parent ? m_parent->AreaQuad() : RotatedRect();
    if (quad.IsEmpty())
        return Point2{0.0f, 0.0f};
    return quad.corners[m_corner];
}

QPointF TrackingAreaHandleControl::CornerViewPoint() const { return TrackerSpace(*this).ToView(Corner()); }

void TrackingAreaHandleControl::HandleSquare(float& left, float& top, int& size) const
{
    // The square grows on hover or press, and since EdgeBetweenHandles uses the same square, the
    // area's edges shorten with it.
    size = IsPressed() || IsHovered() ? m_highlightedSize : m_normalSize;
    const QPointF at = CornerViewPoint();
    // Rounding the corner down first keeps the square from shifting by fractions of a pixel: a
    // corner at (100.7, 50.2) with size 6 gives left 97, top 47.
    left = std::floor(static_cast<float>(at.x())) - size * 0.5f;
    top = std::floor(static_cast<float>(at.y())) - size * 0.5f;
}

bool TrackingAreaHandleControl::hitTest(int x, int y)
{
    if (!m_point)
        return false;
    const QPointF at = CornerViewPoint();
    // The tolerance does not depend on the drawn size, so hovering does not change what counts as
    // a hit. At ratio 1.25 it is 7.5, cut to 7.
    return HandleContainsPoint(Point2{float(x), float(y)}, Point2{float(at.x()), float(at.y())},
                               static_cast<int>(6.0 * RatioOf(*this)));
}

void TrackingAreaHandleControl::Draw()
{
    if (!m_point)
        return;
    float left = 0.0f, top = 0.0f;
    int size = 0;
    HandleSquare(left, top, size);
    LineBatch batch(TimelineProxy(), Manager());
    for (const QPointF& corner :
         {QPointF(left, top + size), QPointF(left + size, top + size), QPointF(left + size, top), QPointF(left, top)}) {
        const QPointF gl = GLToWidgetPoint(corner);
        batch.AddPoint(Point2{float(gl.x()), float(gl.y())});
    }
    // The fill is drawn before the outline, which would otherwise be partly covered; both use the
    // points gathered above.
    if (IsPressed() || IsHovered()) {
        FillStyle fill;
        fill.SetColor(OverlaySelectionBlue);
        fill.primitive = 6;
        batch.DrawFilled(fill);
    }
    LineStyle style;
    style.lineWidth = static_cast<float>(RatioOf(*this));
    style.SetColor(OverlayWhite);
    style.primitive = 2;
    batch.Draw(style);
}

void TrackingAreaHandleControl::paintSelected() { Draw(); }
void TrackingAreaHandleControl::paintUnselected() { Draw(); }

bool TrackingAreaHandleControl::mousePress(const MouseState& state)
{
    if (!m_point || !m_parent || !hitTest(state.x, state.y))
        return false;
    const auto press = TrackerSpace(*this).FromView(state.x, state.y);
    // A press that hits the handle but maps to no tracker point is still consumed, and the cleared
    // flag makes the following drags do nothing.
    m_dragging = press.has_value();
    if (m_dragging) {
        m_pressPoint = *press;
        const int time = TimeOf(*this);
        if (m_featureDimensions)
            m_featureDimensions->SetStart(m_featureDimensions->ValueAtTime(time), time);
        m_searchDimensions->SetStart(m_searchDimensions->ValueAtTime(time), time);
        // The rectangle is frozen here because the drag changes the live one, and scaling has to
        // refer to the size and centre at the press.
        m_quadAtPress = m_parent->AreaQuad();
    }
    return true;
}

bool TrackingAreaHandleControl::mouseDrag(const MouseState& state)
{
    if (!m_dragging || m_quadAtPress.IsEmpty())
        return true;
    const auto now = TrackerSpace(*this).FromView(state.x, state.y);
    if (!now)
        return true;
    // The mean of the four corners is the centre that the resize keeps fixed.
    Point2 centre{0.0f, 0.0f};
    for (const Point2& corner : m_quadAtPress.corners) {
        centre.x += corner.x * 0.25f;
        centre.y += corner.y * 0.25f;
    }
    // The scale is the pointer's distance from the centre over that of the press, per axis. With
    // centre (100, 50), press (110, 60) and pointer (120, 55), p is (10, 10) and q is (20, 5), so
    // a 20 x 20 area becomes 40 x 10 before limits. A zero in p on either axis skips the whole
    // step.
    const Point2 p{m_pressPoint.x - centre.x, m_pressPoint.y - centre.y};
    const Point2 q{now->x - centre.x, now->y - centre.y};
    // A press on the area's centre line has nothing to scale by on that axis.
    if (p.x != 0.0f && p.y != 0.0f)
        Resize(q.x / p.x, q.y / p.y);
    return true;
}

bool TrackingAreaHandleControl::mouseRelease(const MouseState&)
{
    // Drags are ignored from here until the next press sets the flag again.
    m_dragging = false;
    return true;
}

void TrackingAreaHandleControl::Resize(float sx, float sy)
{
    if (!m_point)
        return;
    // The press gave both modifiers the same time, so this frame also holds for the feature size.
    const int time = m_searchDimensions->Frame();
    if (m_featureDimensions) {
        const Point2 start = boost::get<Point2>(m_featureDimensions->StartValue());
        // The feature size is stored before the search size is fitted, because the fitting call is
        // given the point and not the new size.
        m_featureDimensions->SetValue(ledra::PropertyValue(LimitFeatureSize(Point2{start.x * sx, start.y * sy})));
        // Begins with the search size the point holds now, not the one at the press, and stores
        // whatever the fitting makes of it.
        Point2 search = TrackingValue(*m_point, "searchDimensions", time);
        common::DataUtilities::FitTrackingSearchSize(time, m_point, search);
        m_searchDimensions->SetValue(ledra::PropertyValue(search));
        return;
    }
    // A search handle scales the size from the press and then fits it; LimitFeatureSize plays no
    // part. A start of (40, 30) scaled by (1.5, 0.5) enters the fitting as (60, 15).
    const Point2 start = boost::get<Point2>(m_searchDimensions->StartValue());
    Point2 search{start.x * sx, start.y * sy};
    common::DataUtilities::FitTrackingSearchSize(time, m_point, search);
    m_searchDimensions->SetValue(ledra::PropertyValue(search));
}

} // namespace kesp::ui::viewer
