/*
 * Edits the selected points of one mask path by mouse, through child controls for points, tangent
 * handles, curves and box handles. A drag runs in three steps: BeginEdit records start values and
 * the inverse mask transformation, the move methods write new property values computed from those
 * start values, and EndEdit clears the record. Drag points arrive in the layer plane and pass
 * through ToMask before any arithmetic, since path points and the box live in the mask's space.
 * The box is cached behind a dirty flag that message handlers raise and Box() clears. Its record
 * is shared with the box handles, so painting and dragging change it in place.
 */
#include "viewer/masks/MaskControl.h"

#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/PropertyChangeMsg.h"
#include "common/RemoveMsg.h"
#include "common/TimelineModel.h"
#include "composition/tools/CompositionTools.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "inspector/PropertyEditing.h"
#include "render/TimelineProxy.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/HitTests.h"
#include "viewer/controls/MouseState.h"
#include "viewer/masks/MaskBezierControl.h"
#include "viewer/masks/MaskBoundingBoxHandleControl.h"
#include "viewer/masks/MaskHandleControl.h"
#include "viewer/masks/MaskPointControl.h"
#include "viewer/tools/MaskToolModeHelper.h"

#include <QCoreApplication>
#include <QCursor>
#include <QLine>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace kesp::ui::viewer {

namespace {

using Point2 = qvtl::matl::QvPoint2_32f;
using Point3 = qvtl::matl::QvPoint3_32f;
using Vector2 = qvtl::matl::QvVector2_32f;
using WeakPoint = std::weak_ptr<ledra::PathPoint>;
using PointOrder = std::owner_less<WeakPoint>;

QString Label(const char* text) { return QCoreApplication::translate("MaskControl", text); }

// Evaluates the animated position at one frame. boost::get throws if the property holds another
// type, so "position" must stay a two-component point.
Point2 PositionAt(const ledra::PathPoint& point, int frame)
{
    return boost::get<Point2>(point.Properties()->ValueAtTime("position", false, frame));
}

// onFieldChange marks the box stale for these four fields, because the box is measured from
// positions at the current time.
bool IsPlayheadField(int field) { return field == 1203 || field == 2609 || field == 5550 || field == 5551; }

// The mean of the four corners, which stays the centre when the box is turned or carries a margin.
// An empty box gives the origin, so callers that need a real centre test for emptiness first.
Point2 Centre(const RotatedRect& box)
{
    Point2 c{0.0f, 0.0f};
    if (box.IsEmpty())
        return c;
    for (std::size_t i = 0; i < 4; ++i) {
        c.x += box.corners[i].x;
        c.y += box.corners[i].y;
    }
    return Point2{c.x / 4.0f, c.y / 4.0f};
}

// Corners 0 and 2 are diagonal neighbours in UpdateBoundingBox's order, so a shared x or y means
// no width or no height. With no margin yet, points (2, 5) and (9, 5) give such a box, and it is
// neither painted nor hit.
bool IsValid(const RotatedRect& box)
{
    return !box.IsEmpty() && box.corners[0].x != box.corners[2].x && box.corners[0].y != box.corners[2].y;
}

/// Maps the four corners through `m` (a plane transform of the mask's space).
void MapCorners(RotatedRect& box, const Control::Matrix4f& m)
{
    for (auto& corner : box.corners) {
        const Point3 p = m.TransformPoint(Point3{corner.x, corner.y, 0.0f});
        corner = Point2{p.x, p.y};
    }
}

// Sets the last column only and relies on a default-constructed matrix being the identity, as do
// Scaling and Rotation.
Control::Matrix4f Translation(float x, float y)
{
    Control::Matrix4f m;
    m(0, 3) = x;
    m(1, 3) = y;
    return m;
}

Control::Matrix4f Scaling(float sx, float sy)
{
    Control::Matrix4f m;
    m(0, 0) = sx;
    m(1, 1) = sy;
    return m;
}

Control::Matrix4f Rotation(float angle)
{
    Control::Matrix4f m;
    m.RotateZ(angle);
    return m;
}

/// translate(c) x m x translate(-c).
Control::Matrix4f AboutPoint(const Point2& c, const Control::Matrix4f& m)
{
    // The product applies to a point from right to left: move c to the origin, transform, move
    // back. Scaling by 2 about (10, 0) takes (15, 0) to 5, then 10, then 20, while (10, 0) stays
    // put. Swapping the two translations would scale about the wrong point.
    Control::Matrix4f to = Translation(c.x, c.y);
    const Control::Matrix4f back = Translation(-c.x, -c.y);
    to *= m;
    to *= back;
    return to;
}

float Length(float x, float y) { return std::sqrt(x * x + y * y); }

} // namespace

struct MaskControl::Private {
    // Held weakly, so this control does not keep a deleted mask alive. Methods lock it at the
    // start and return early once it is gone.
    std::weak_ptr<ledra::Mask> mask;
    std::vector<std::weak_ptr<MaskPointControl>> pointControls;
    std::vector<std::weak_ptr<MaskBezierControl>> curveControls;
    // Owned here, unlike the point and curve controls, so the same handles and their connections
    // survive each RebuildChildren.
    std::vector<std::shared_ptr<MaskBoundingBoxHandleControl>> boxHandles;
    // Ordered by owner instead of by address, so a point that dies keeps its place in the set and
    // in the maps below. Loops must therefore lock each entry and skip those that fail.
    std::set<WeakPoint, PointOrder> selection;
    /// Layer-plane points (as the children report them) into the mask's space.
    Matrix4f planeToMask;
    // Values at the start of the edit, filled by BeginEdit and emptied by EndEdit. Moves compute
    // from these and not from the current values, so repeated mouse events do not add up. An empty
    // map means there is no edit to write.
    std::map<WeakPoint, Point2, PointOrder> startPositions;
    std::map<WeakPoint, Vector2, PointOrder> startLeft;
    std::map<WeakPoint, Vector2, PointOrder> startRight;
    // The box as it stood when the edit began, margin included. Every step of a box drag starts
    // again from this copy, while the live rectangle shows the result.
    RotatedRect savedBox;
    // Starts true so that the first Box() call computes the rectangle.
    bool boxDirty = true;
    // The handles receive this same pointer in the constructor. Change the record's contents and
    // never replace the pointer, or the handles would go on showing the old box.
    std::shared_ptr<BoundingBox> box = std::make_shared<BoundingBox>();
    // Layer-plane point of a press inside the box, kept for mouseDrag. Child controls send their
    // own press point with each signal.
    Point2 pressPoint;
    /// Layer-plane points are stretched by the picture's pixel aspect ratio; the mask's space is not.
    float pixelAspect = 1.0f;

    Point2 ToMask(const Point2& p) const
    {
        // The stretch is taken out of x before the inverse transformation is applied: with an
        // aspect of 2, a plane x of 100 enters the matrix as 50.
        const Point3 q = planeToMask.TransformPoint(Point3{p.x / pixelAspect, p.y, 0.0f});
        return Point2{q.x, q.y};
    }
};

MaskControl::MaskControl(const std::shared_ptr<TimelineObject>& object, const std::shared_ptr<ControlManager>& manager,
                         const std::shared_ptr<ledra::Mask>& mask)
    : Control(manager, object, mask ? mask->ID() : qvtl::QvID::Null(), common::TypeMask, 1030, 501)
    , d(std::make_unique<Private>())
{
    d->mask = mask;
    SetExistViews({0, 1, 2, 3, 4, 5, 6, 7, 8});
    SetDrawViews({0, 1, 2, 3, 4, 5, 6, 7, 8});
    // The handles share the box record, so they see every recomputation at once.
    for (const int location : {3, 5, 2, 7, 1, 4, 0, 6}) {
        auto handle = std::make_shared<MaskBoundingBoxHandleControl>(manager, object, mask, d->box, location);
        // Connected once here because the handles are reused. Connecting again on each rebuild
        // would make one drag run the same edit several times.
        connect(handle.get(), &MaskBoundingBoxHandleControl::BeginEditing, this, &MaskControl::BeginEdit);
        connect(handle.get(), &MaskBoundingBoxHandleControl::PositionOnLayerWasChanged, this,
                &MaskControl::OnBoundingBoxHandleMoved);
        connect(handle.get(), &MaskBoundingBoxHandleControl::EndEditing, this, &MaskControl::EndEdit);
        d->boxHandles.push_back(handle);
    }
    SetCursor(QCursor(Qt::SizeAllCursor));
    // Has to follow the loop above, since on a closed path it adds the box handles as children.
    RebuildChildren();
}

MaskControl::~MaskControl() = default;

std::shared_ptr<ledra::Mask> MaskControl::Mask() const { return d->mask.lock(); }

const std::vector<std::weak_ptr<MaskPointControl>>& MaskControl::PointControls() const { return d->pointControls; }

const std::vector<std::weak_ptr<MaskBezierControl>>& MaskControl::CurveControls() const { return d->curveControls; }

const std::vector<std::shared_ptr<MaskBoundingBoxHandleControl>>& MaskControl::BoxHandles() const
{
    return d->boxHandles;
}

// False once the mask is gone. Without an animation object the transformation is tested at time 0.
bool MaskControl::TransformationInvertible() const
{
    const auto mask = d->mask.lock();
    return mask && mask->TransformationAtTime(Animation() ? Animation()->currentTime() : 0, false).IsInvertible();
}

void MaskControl::setActive(bool active) { Control::setActive(active && TransformationInvertible()); }

namespace {

/// The box of the model's selected path points at `frame` (mask space); empty below two points.
void UpdateBoundingBox(const common::TimelineModel* model, int frame, std::set<WeakPoint, PointOrder>& selection,
                       RotatedRect& saved, RotatedRect& live)
{
    // Refills the caller's selection as well as the rectangle, so the set follows the model
    // whenever a stale box is recomputed. Points recorded for a running edit are tracked
    // separately in the start maps.
    selection.clear();
    if (model)
        for (const auto& point : composition::CompositionTools::SelectedPathPoints(*model))
            selection.insert(point);
    std::vector<Point2> positions;
    for (const auto& weak : selection)
        if (const auto point = weak.lock())
            positions.push_back(PositionAt(*point, frame));
    // One point spans no area. The saved box is emptied too, so a later box drag finds nothing to
    // scale, while moving a single point still works because MoveSelection does not need a box.
    if (positions.size() < 2) {
        saved = RotatedRect();
        live.corners.clear();
        live.margin = 0.0f;
        live.angle = 0.0f;
        return;
    }
    Point2 lo = positions.front(), hi = positions.front();
    for (const Point2& p : positions) {
        lo = Point2{std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = Point2{std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    // Corners run round the box, which paintOverlay relies on when it joins each to the next.
    // Points (2, 8) and (6, 3) give (2, 3), (6, 3), (6, 8), (2, 8). The angle returns to zero, so
    // the box of rotated points is upright again after the edit.
    live.corners = {lo, Point2{hi.x, lo.y}, hi, Point2{lo.x, hi.y}};
    live.angle = 0.0f;
    // The box keeps the margin it was last drawn with.
    if (live.margin != 0.0f)
        live.Inflate(live.margin);
}

// Null when there is no proxy or its model is of another type. The editing methods check for this
// and then write nothing.
std::shared_ptr<common::TimelineModel> ModelOf(const Control& control)
{
    const auto proxy = control.TimelineProxy();
    return std::dynamic_pointer_cast<common::TimelineModel>(proxy ? proxy->Model() : nullptr);
}

} // namespace

const RotatedRect& MaskControl::Box()
{
    // The flag is lowered before the work and raised again by the message handlers,
    // updateSelection and EndEdit. Code that changes what the box depends on must raise it, or
    // painting and hit tests keep using the old rectangle.
    if (d->boxDirty) {
        d->boxDirty = false;
        const auto model = ModelOf(*this);
        UpdateBoundingBox(model.get(), Animation() ? Animation()->currentTime() : 0, d->selection, d->savedBox,
                          d->box->rect);
    }
    return d->box->rect;
}

void MaskControl::ConnectPoint(const std::shared_ptr<MaskPointControl>& control)
{
    // The lambdas below capture this weak pointer, so the connections do not keep a removed path
    // point alive.
    const WeakPoint point = control->Point();
    connect(control.get(), &MaskPointControl::BeginEditing, this, &MaskControl::BeginEdit);
    connect(control.get(), &MaskPointControl::PositionOnLayerWasChanged, this, &MaskControl::MoveSelection);
    connect(control.get(), &MaskPointControl::EndEditing, this, &MaskControl::EndEdit);
    for (const auto& handle : {control->LeftHandle(), control->RightHandle()}) {
        if (!handle)
            continue;
        // The side is read once at connection time and decides which start vector a drag of this
        // handle changes.
        const bool left = handle->Side() == 0;
        connect(handle.get(), &MaskHandleControl::BeginEditing, this, &MaskControl::BeginEdit);
        connect(handle.get(), &MaskHandleControl::PositionOnLayerWasChanged, this,
                [this, point, left](Point2 press, Point2 move, bool lockLengths) {
                    if (left)
                        OnLeftHandleMoved(point, press, move, lockLengths);
                    else
                        OnRightHandleMoved(point, press, move, lockLengths);
                });
        connect(handle.get(), &MaskHandleControl::EndEditing, this, &MaskControl::OnHandleEditingEnded);
    }
}

void MaskControl::RebuildChildren()
{
    // The old lists go first, so every early return below leaves both empty and without children:
    // when the mask is gone and when the path has no points.
    d->pointControls.clear();
    d->curveControls.clear();
    RemoveAllChildren();
    const auto mask = d->mask.lock();
    if (!mask)
        return;
    // Works on a copy of the point list, so back() and front() below refer to the same sequence
    // the loop ran through.
    const std::vector<std::shared_ptr<ledra::PathPoint>> points(mask->Path()->Points().begin(),
                                                                mask->Path()->Points().end());
    if (points.empty())
        return;
    Box();
    const auto manager = Manager();
    for (std::size_t i = 0; i < points.size(); ++i) {
        auto control = std::make_shared<MaskPointControl>(Object(), manager, mask, points[i]);
        AddChild(control);
        d->pointControls.push_back(control);
        ConnectPoint(control);
        // Adjacent points share a curve, so four points give three curves here and a closed path
        // adds a fourth below. A closed path with one point gets a curve from that point to
        // itself.
        if (i + 1 < points.size()) {
            auto curve = std::make_shared<MaskBezierControl>(Object(), manager, points[i], points[i + 1], mask);
            AddChild(curve);
            d->curveControls.push_back(curve);
        }
    }
    // An open path has no closing segment and no box to scale.
    if (!mask->Path()->IsClosed())
        return;
    auto closing = std::make_shared<MaskBezierControl>(Object(), manager, points.back(), points.front(), mask);
    AddChild(closing);
    d->curveControls.push_back(closing);
    for (const auto& handle : d->boxHandles)
        AddChild(handle);
}

void MaskControl::paintOverlay(QPainter& painter, const std::shared_ptr<glarn::GlarnCamera>& camera, const Matrix4d&)
{
    const auto mask = d->mask.lock();
    const auto proxy = TimelineProxy();
    const auto& animation = Animation();
    if (!isActive() || !mask || !proxy || !animation || !mask->Path()->IsClosed())
        return;
    // The const is cast away because painting stores the margin in the record shared with the box
    // handles. The margin depends on zoom, so it can only be measured here, and hit tests and new
    // edits use the value from the last paint.
    RotatedRect& box = const_cast<RotatedRect&>(Box());
    if (!IsValid(box))
        return;
    const int frame = animation->currentTime();
    const Matrix4f c = MaskBezierControl::MaskToWorld(*animation, *mask, frame, true);
    const double ratio = proxy->DevicePixelRatio() > 0 ? proxy->DevicePixelRatio() : 1.0;
    // The margin is 15 view pixels measured through the mapping to the view at this zoom.
    if (box.margin != 0.0f)
        box.Inflate(-box.margin);
    box.margin = 0.0f;
    {
        // Maps the origin and both unit vectors to the view and takes the longer image as pixels
        // per mask unit. At 3 pixels per unit the margin becomes 15 / 3 = 5 mask units. The old
        // margin was removed above, otherwise the box would grow with every repaint.
        const QPointF o = ObjectToView(c.TransformPoint(Point3{0.0f, 0.0f, 0.0f}));
        const QPointF x = ObjectToView(c.TransformPoint(Point3{1.0f, 0.0f, 0.0f}));
        const QPointF y = ObjectToView(c.TransformPoint(Point3{0.0f, 1.0f, 0.0f}));
        const double unit =
            std::max(std::hypot(x.x() - o.x(), x.y() - o.y()), std::hypot(y.x() - o.x(), y.y() - o.y()));
        const float margin = unit > 0.0 ? static_cast<float>(15.0 / unit) : 15.0f;
        // Corners and the margin field change together: the corners already include the stored
        // margin, and other code subtracts it on that assumption.
        if (margin != 0.0f) {
            box.Inflate(margin);
            box.margin = margin;
        }
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, proxy->ActiveViewStateConst().viewType == 2);
    QPen pen = painter.pen();
    pen.setStyle(Qt::DashLine);
    const bool clip = camera && animation->is3D();
    for (std::size_t i = 0; i < 4; ++i) {
        const Point2 a = box.corners[i];
        const Point2 b = box.corners[(i + 1) % 4];
        Point3 from = c.TransformPoint(Point3{a.x, a.y, 0.0f});
        Point3 to = c.TransformPoint(Point3{b.x, b.y, 0.0f});
        // An edge that the near plane removes entirely is skipped alone; the remaining edges are
        // still drawn.
        if (clip && !camera->ClipLineSegmentNearPlane(from, to))
            continue;
        // View coordinates are divided by the device pixel ratio before drawing: with a ratio of
        // 2, a view x of 300 is drawn at 150.
        const QPointF start = ObjectToView(from) / ratio;
        const QPointF end = ObjectToView(to) / ratio;
        const QLine line(int(start.x()), int(start.y()), int(end.x()), int(end.y()));
        pen.setColor(QColor::fromRgbF(0, 0, 0, 0.5));
        painter.setPen(pen);
        // The half-transparent black copy goes first, one pixel right and down, so the grey line
        // lies on top of it.
        painter.drawLine(line.translated(1, 1));
        pen.setColor(QColor::fromRgbF(0.5, 0.5, 0.5, 1));
        painter.setPen(pen);
        painter.drawLine(line);
    }
    painter.restore();
}

bool MaskControl::hitTest(int x, int y)
{
    const auto mask = d->mask.lock();
    const auto& animation = Animation();
    // Calling Box() here also refreshes the shared rectangle whose corners are read further down.
    if (!mask || !animation || !IsValid(Box()))
        return false;
    MouseState state;
    state.x = x;
    state.y = y;
    Point2 p;
    if (!LayerPointOf(*this, state, p))
        return false;
    Matrix4f inverse = mask->TransformationAtTime(animation->currentTime(), false);
    if (!inverse.IsInvertible())
        return false;
    // The click is carried into the mask's space instead of the box into the view, so the test
    // works for rotated and scaled masks. The corners include the margin, so a press between the
    // points and the dashed line counts as inside.
    inverse.Invert();
    const float par = static_cast<float>(animation->pixelAspectRatio());
    const Point3 q = inverse.TransformPoint(Point3{p.x / par, p.y, 0.0f});
    const auto& corners = d->box->rect.corners;
    QPolygonF quad;
    for (const auto& corner : corners)
        quad << QPointF(corner.x, corner.y);
    return quad.containsPoint(QPointF(q.x, q.y), Qt::OddEvenFill);
}

bool MaskControl::mousePress(const MouseState& state)
{
    // A press that cannot be mapped to the layer starts no edit. The start maps are then still
    // empty from the last EndEdit, and the drags that follow write nothing.
    if (LayerPointOf(*this, state, d->pressPoint))
        BeginEdit();
    return true;
}

bool MaskControl::mouseDrag(const MouseState& state)
{
    Point2 current;
    // Passes the whole distance since the press, not the step since the last event, because
    // MoveSelection adds it to the start positions.
    if (LayerPointOf(*this, state, current))
        MoveSelection(d->pressPoint, current);
    return true;
}

bool MaskControl::mouseRelease(const MouseState&)
{
    EndEdit();
    return false;
}

void MaskControl::updateSelection()
{
    Control::updateSelection();
    d->boxDirty = true;
}

namespace {

/// Whether `point` (a path point message's object or id) lies on the mask's shape path.
bool IsPointOfMask(const ledra::Mask& mask, const boost::any& object, const qvtl::QvID& parentId)
{
    const auto& path = *mask.Path();
    if (path.Type() != ledra::MotionPath::MaskShape)
        return false;
    // A matching parent id settles it without looking at the object. Property messages pass a null
    // id and depend on the object check below, where the pointer form of any_cast yields null for
    // another type instead of throwing.
    if (parentId == path.ID())
        return true;
    const auto* point = boost::any_cast<std::shared_ptr<ledra::PathPoint>>(&object);
    return point && *point && (*point)->ParentPathID() == path.ID();
}

} // namespace

void MaskControl::onInsert(const common::Message& message)
{
    const auto* insert = dynamic_cast<const common::InsertMsg*>(&message);
    const auto mask = d->mask.lock();
    if (!insert || !mask || insert->type != common::TypePathPoint)
        return;
    if (!IsPointOfMask(*mask, insert->object, insert->parentId))
        return;
    // Set before the rebuild, because RebuildChildren calls Box() and would otherwise keep the
    // rectangle from before the insertion.
    d->boxDirty = true;
    RebuildChildren();
}

void MaskControl::onRemove(const common::Message& message)
{
    const auto* remove = dynamic_cast<const common::RemoveMsg*>(&message);
    const auto mask = d->mask.lock();
    if (!remove || !mask || remove->type != common::TypePathPoint)
        return;
    if (!IsPointOfMask(*mask, remove->object, remove->parentId))
        return;
    d->boxDirty = true;
    RebuildChildren();
}

void MaskControl::onFieldChange(const common::FieldChangeMsg& message)
{
    Control::onFieldChange(message);
    const auto mask = d->mask.lock();
    if (!mask)
        return;
    if (IsPlayheadField(message.field)) {
        // A new time moves the box but leaves the list of points as it was, so the children are
        // kept.
        d->boxDirty = true;
        return;
    }
    // The closed flag of this mask's path: the closing segment and the box handles come or go.
    if (message.field == 3600 && message.id == mask->Path()->ID()
        && mask->Path()->Type() == ledra::MotionPath::MaskShape) {
        d->boxDirty = true;
        RebuildChildren();
    }
}

void MaskControl::onPropertyChange(const common::PropertyChangeMsg& message)
{
    Control::onPropertyChange(message);
    const auto mask = d->mask.lock();
    if (!mask)
        return;
    if (message.type == common::TypeMask) {
        static const char* const kTransformKeys[] = {"position", "anchorPoint", "scale", "rotationZ", "extraTransform"};
        // Ignores other masks and properties that do not affect the mask's transformation.
        if (message.id != mask->ID()
            || std::none_of(std::begin(kTransformKeys), std::end(kTransformKeys),
                            [&](const char* key) { return message.property == key; }))
            return;
        d->boxDirty = true;
        // A zero scale leaves nothing to draw or grab until the scale comes back.
        if (message.property == "scale")
            Control::setActive(TransformationInvertible());
    } else if (message.type == common::TypePathPoint && message.property == "position") {
        // A moved point changes the box but not the path's structure, so no rebuild is needed.
        // Edits made by this control can mark the box stale through here too.
        if (IsPointOfMask(*mask, message.object, qvtl::QvID::Null()))
            d->boxDirty = true;
    }
}

// The edits ------------------------------------------------------------------------------------

namespace {

/// The playhead in the time of the mask's layer (or clip), where moves, scaling and rotation
/// write; the object's own time when the model does not know the owner.
int ModelFrameOf(const common::TimelineModel& model, const ledra::Mask& mask, int fallback)
{
    try {
        return model.ObjectPlayheadTime(mask.ParentID());
    } catch (const std::exception&) {
        return fallback;
    }
}

} // namespace

void MaskControl::BeginEdit()
{
    // Taken before anything is written, so the saved box belongs to the untouched points. It
    // carries the margin of the last paint, which the box drag subtracts again.
    d->savedBox = Box();
    const auto mask = d->mask.lock();
    const auto model = ModelOf(*this);
    const auto& animation = Animation();
    if (!mask || !model || !animation)
        return;
    const int f = animation->currentTime();
    // On an animated path every point and the path itself get a key frame where the edit writes.
    if (!mask->Properties()->IsStatic("motionPath")) {
        const std::vector<std::shared_ptr<ledra::PathPoint>> points(mask->Path()->Points().begin(),
                                                                    mask->Path()->Points().end());
        for (const auto& point : points) {
            if (!point)
                continue;
            const auto& properties = *point->Properties();
            // Existing key frames are left alone; only missing ones are added. This comes before
            // the start values are read below, so those describe the points with their keys in
            // place.
            if (!properties.KeyFrames("position").Exists(f))
                common::PropertyEditing::SetValueWithLabel(model, point, "position", f, Label("Position(s)"));
            if (!properties.KeyFrames("leftHandle").Exists(f))
                common::PropertyEditing::SetValueWithLabel(model, point, "leftHandle", f, Label("Handle(s)"));
            if (!properties.KeyFrames("rightHandle").Exists(f))
                common::PropertyEditing::SetValueWithLabel(model, point, "rightHandle", f, Label("Handle(s)"));
        }
        if (!mask->Properties()->KeyFrames("motionPath").Exists(f))
            common::PropertyEditing::SetValueWithLabel(model, mask, "motionPath", f, Label("Path"));
    }
    d->startPositions.clear();
    d->startLeft.clear();
    d->startRight.clear();
    d->selection.clear();
    for (const auto& point : composition::CompositionTools::SelectedPathPoints(*model)) {
        d->selection.insert(point);
        const auto& properties = *point->Properties();
        d->startPositions[point] = PositionAt(*point, f);
        d->startLeft[point] = Vector2ValueAtTime(properties, "leftHandle", f);
        d->startRight[point] = Vector2ValueAtTime(properties, "rightHandle", f);
    }
    // Maps mask to plane at first and is inverted just below. It is kept for the whole drag, so
    // press and move points go through the same matrix.
    d->planeToMask = mask->TransformationAtTime(f, true);
    // A transformation flattened to nothing maps no point into the mask; the edit writes nothing.
    if (d->planeToMask.IsInvertible())
        d->planeToMask.Invert();
    else
        d->startPositions.clear(), d->startLeft.clear(), d->startRight.clear();
    d->pixelAspect = static_cast<float>(animation->pixelAspectRatio());
    // ToMask divides by this value, so zero or a negative ratio falls back to 1.
    if (d->pixelAspect <= 0.0f)
        d->pixelAspect = 1.0f;
}

void MaskControl::EndEdit()
{
    // Emptying the start maps is what ends the edit: any late move signal then finds no recorded
    // point and returns.
    d->selection.clear();
    d->startPositions.clear();
    d->startLeft.clear();
    d->startRight.clear();
    d->boxDirty = true;
}

void MaskControl::MoveSelection(const Point2& press, const Point2& move)
{
    const auto mask = d->mask.lock();
    const auto model = ModelOf(*this);
    if (!mask || !model || d->startPositions.empty())
        return;
    const Point2 p = d->ToMask(press), m = d->ToMask(move);
    // Both ends are mapped before subtracting, so the shift is in mask units. A press at (2, 3)
    // and a move to (7, 1) give (5, -2), and a point that started at (10, 10) goes to (15, 8).
    const Point2 delta{m.x - p.x, m.y - p.y};
    // Only the picture of the box depends on a valid saved box. Without one the points are moved
    // all the same.
    if (IsValid(d->savedBox)) {
        RotatedRect moved = d->savedBox;
        for (auto& corner : moved.corners)
            corner = Point2{corner.x + delta.x, corner.y + delta.y};
        d->box->rect = moved;
    }
    const int frame = ModelFrameOf(*model, *mask, Animation() ? Animation()->currentTime() : 0);
    for (const auto& weak : d->selection) {
        const auto point = weak.lock();
        const auto start = d->startPositions.find(weak);
        // A point gone, or selected after the edit began, is left alone.
        if (!point || start == d->startPositions.end())
            continue;
        common::PropertyEditing::SetValueAtFrame(
            model, point, "position", frame,
            ledra::PropertyValue(Point2{start->second.x + delta.x, start->second.y + delta.y}), Label("Position"));
    }
}

void MaskControl::OnLeftHandleMoved(const WeakPoint& point, const Point2& press, const Point2& move, bool lockLengths)
{
    MoveHandle(point, press, move, true, lockLengths);
}

void MaskControl::OnRightHandleMoved(const WeakPoint& point, const Point2& press, const Point2& move, bool lockLengths)
{
    MoveHandle(point, press, move, false, lockLengths);
}

void MaskControl::MoveHandle(const WeakPoint& weak, const Point2& press, const Point2& move, bool left,
                             bool lockLengths)
{
    const auto point = weak.lock();
    const auto model = ModelOf(*this);
    const auto& animation = Animation();
    if (!point || !model || !animation)
        return;
    const auto& dragged = left ? d->startLeft : d->startRight;
    const auto& opposite = left ? d->startRight : d->startLeft;
    const auto a = dragged.find(weak);
    const auto b = opposite.find(weak);
    // A point that was not selected when the edit began has no start vectors, so dragging its
    // handle changes nothing.
    if (a == dragged.end() || b == opposite.end())
        return;
    const Point2 p = d->ToMask(press), m = d->ToMask(move);
    // Handles are vectors, so the drag distance is added to the start vector, whatever the point's
    // own position.
    const Vector2 n{a->second.x + (m.x - p.x), a->second.y + (m.y - p.y)};
    const int frame = animation->currentTime();
    common::PropertyEditing::SetValueAtFrame(model, point, left ? "leftHandle" : "rightHandle", frame,
                                             ledra::PropertyValue(n), Label("Handle(s)"));
    if (!point->IsLocked())
        return;
    // A locked point keeps its tangent straight: the other handle turns opposite, at its own
    // length, or at the dragged one's when the lengths are locked too.
    const float length = lockLengths ? Length(n.x, n.y) : Length(b->second.x, b->second.y);
    // The direction is normalised only above a small threshold, which avoids dividing by a zero
    // length. For n = (3, 4) the unit is (0.6, 0.8): an opposite handle of length 10 becomes (-6,
    // -8), or (-3, -4) when lengths are locked.
    Vector2 unit = n;
    if (!(std::fabs(n.x) <= 1e-5f && std::fabs(n.y) <= 1e-5f)) {
        const float l = Length(n.x, n.y);
        unit = Vector2{n.x / l, n.y / l};
    }
    common::PropertyEditing::SetValueAtFrame(model, point, left ? "rightHandle" : "leftHandle", frame,
                                             ledra::PropertyValue(Vector2{-unit.x * length, -unit.y * length}),
                                             Label("Handle(s)"));
}

void MaskControl::OnHandleEditingEnded() { EndEdit(); }

namespace {

/// A component less the margin, towards zero and never past it.
float LessMargin(float v, float m) { return v > 0.0f ? std::max(v - m, 0.0f) : std::min(v + m, 0.0f); }

} // namespace

void MaskControl::OnBoundingBoxHandleMoved(int location, const Point2& press, const Point2& move,
                                           Qt::KeyboardModifiers modifiers)
{
    const auto mask = d->mask.lock();
    const auto model = ModelOf(*this);
    // A box without its four corners (a saved one, say) has no centre to scale about.
    if (!mask || !model || d->savedBox.IsEmpty() || d->startPositions.empty())
        return;
    // Press and move are measured from this centre. Locations 4 and 5 then keep only their
    // vertical part and 6 and 7 only their horizontal part, so sideways mouse movement on an edge
    // handle has no effect.
    const Point2 c = Centre(d->savedBox);
    const Point2 pm = d->ToMask(press), mm = d->ToMask(move);
    Point2 P{pm.x - c.x, pm.y - c.y}, M{mm.x - c.x, mm.y - c.y};
    if (location == 4 || location == 5)
        P.x = M.x = 0.0f;
    else if (location == 6 || location == 7)
        P.y = M.y = 0.0f;
    const float margin = d->savedBox.margin;
    // Removing the margin makes factors relate to the points, not to the drawn box. With a half
    // width of 10 and a margin of 5, pulling from 15 to 25 gives 10 and 20, a factor of 2 instead
    // of 25 / 15.
    const Point2 p{LessMargin(P.x, margin), LessMargin(P.y, margin)};
    const Point2 q{LessMargin(M.x, margin), LessMargin(M.y, margin)};

    const int frame = ModelFrameOf(*model, *mask, Animation() ? Animation()->currentTime() : 0);
    // Writes every recorded point through `m` (positions) with its handles scaled by (sx, sy) or
    // turned by `angle`.
    const auto write = [&](const Matrix4f& m, float sx, float sy, float angle) {
        const float cs = std::cos(angle), sn = std::sin(angle);
        for (const auto& weak : d->selection) {
            const auto point = weak.lock();
            const auto start = d->startPositions.find(weak);
            const auto left = d->startLeft.find(weak);
            const auto right = d->startRight.find(weak);
            if (!point || start == d->startPositions.end() || left == d->startLeft.end()
                || right == d->startRight.end())
                continue;
            const Point3 moved = m.TransformPoint(Point3{start->second.x, start->second.y, 0.0f});
            // Tangent handles are offsets, so they get the rotation and scale without the matrix's
            // translation. Callers pass either a zero angle or factors of 1, so the two are not
            // combined.
            const auto turn = [&](const Vector2& v) {
                return Vector2{(v.x * cs - v.y * sn) * sx, (v.x * sn + v.y * cs) * sy};
            };
            common::PropertyEditing::SetValueAtFrame(
                model, point, "position", frame, ledra::PropertyValue(Point2{moved.x, moved.y}), Label("Position(s)"));
            common::PropertyEditing::SetValueAtFrame(model, point, "leftHandle", frame,
                                                     ledra::PropertyValue(turn(left->second)), Label("Left Handle(s)"));
            common::PropertyEditing::SetValueAtFrame(model, point, "rightHandle", frame,
                                                     ledra::PropertyValue(turn(right->second)),
                                                     Label("Right Handle(s)"));
        }
    };
    const auto scaleAbout = [&](const Point2& anchor, float sx, float sy) {
        // The margin is taken off before mapping and put back afterwards, so it keeps its width
        // while the box scales.
        RotatedRect box = d->savedBox;
        const float m = box.margin;
        if (m != 0.0f)
            box.Inflate(-m);
        const Matrix4f about = AboutPoint(anchor, Scaling(sx, sy));
        MapCorners(box, about);
        if (m != 0.0f)
            box.Inflate(m);
        d->box->rect = box;
        write(about, sx, sy, 0.0f);
    };
    // Scales about the centre. Edge handles hold their fixed axis at 1, so even an equal pair of
    // factors stretches the box in one direction.
    const auto scaleSelection = [&](float sx, float sy) {
        if (location == 4 || location == 5)
            sx = 1.0f;
        if (location == 6 || location == 7)
            sy = 1.0f;
        if (!IsValid(d->savedBox))
            return;
        scaleAbout(Centre(d->savedBox), sx, sy);
    };
    // h is the full span from the fixed side to the dragged one, so going back half of it from the
    // centre lands on the opposite corner or edge, which stays in place.
    const auto scaleFromAnchor = [&](float sx, float sy, const Point2& h) {
        const Point2 centre = Centre(d->savedBox);
        scaleAbout(Point2{centre.x - h.x / 2.0f, centre.y - h.y / 2.0f}, sx, sy);
    };

    // Modifiers are compared as a whole, so a combination without a branch, such as Ctrl with Alt,
    // changes nothing.
    if (modifiers == Qt::NoModifier) {
        const float lp = Length(p.x, p.y);
        if (lp == 0.0f)
            return;
        // The ratio of distances from the centre, negated when the mouse has crossed to the other
        // side. From (10, 0) to (20, 0) gives 2; to (-5, 0) gives -0.5, which mirrors the points.
        float s = Length(q.x, q.y) / lp;
        if (p.x * q.x + p.y * q.y < 0.0f)
            s = -s;
        scaleSelection(s, s);
    } else if (modifiers == Qt::ShiftModifier) {
        // Each axis gets its own factor. An axis where the press lies within one unit of the
        // centre keeps 1, since dividing by so small a distance would make the scale jump.
        const float sx = std::fabs(p.x) > 1.0f ? q.x / p.x : 1.0f;
        const float sy = std::fabs(p.y) > 1.0f ? q.y / p.y : 1.0f;
        if (sx == 1.0f && sy == 1.0f)
            return;
        scaleSelection(sx, sy);
    } else if (modifiers == Qt::ControlModifier) {
        // Measures from the opposite side: h is the old span and j the new one. With p = (10, 0)
        // and q = (20, 0) the spans are 20 and 30, so the factor is 1.5 and the dragged side ends
        // at 20 while the one at -10 stays.
        const Point2 h{2.0f * p.x, 2.0f * p.y}, j{p.x + q.x, p.y + q.y};
        const float lh = Length(h.x, h.y);
        if (lh == 0.0f)
            return;
        float s = Length(j.x, j.y) / lh;
        if (j.x * h.x + j.y * h.y < 0.0f)
            s = -s;
        scaleFromAnchor(s, s, h);
    } else if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) {
        const Point2 h{2.0f * p.x, 2.0f * p.y}, j{p.x + q.x, p.y + q.y};
        // An axis with no span, as on edge handles, keeps a factor of 1 and avoids a division by
        // zero.
        const float fx = h.x != 0.0f ? j.x / h.x : 1.0f;
        const float fy = h.y != 0.0f ? j.y / h.y : 1.0f;
        float sx = 1.0f, sy = 1.0f;
        if (location >= 0 && location <= 3)
            sx = fx, sy = fy;
        else if (location == 4 || location == 5)
            sy = fy;
        else if (location == 6 || location == 7)
            sx = fx;
        scaleFromAnchor(sx, sy, h);
    } else if (modifiers == Qt::AltModifier) {
        const auto zero = [](const Point2& v) { return std::fabs(v.x) <= 1e-5f && std::fabs(v.y) <= 1e-5f; };
        // A vector of almost no length has no direction to measure an angle from, so the drag step
        // is ignored.
        if (zero(q) || zero(p))
            return;
        const float lp = Length(p.x, p.y), lq = Length(q.x, q.y);
        // The difference can lie outside half a turn: from 170 to -170 degrees gives -340, which
        // rotates the points exactly as 20 would.
        const float angle = std::atan2(q.y / lq, q.x / lq) - std::atan2(p.y / lp, p.x / lp);
        RotatedRect box = d->savedBox;
        const Matrix4f about = AboutPoint(Centre(box), Rotation(angle));
        MapCorners(box, about);
        box.angle = angle;
        d->box->rect = box;
        write(about, 1.0f, 1.0f, angle);
    }
}

} // namespace kesp::ui::viewer
