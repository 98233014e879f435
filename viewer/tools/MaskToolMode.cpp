/*
 * Draws and edits mask paths with the mouse, adding points at the ends of a path, splitting
 * segments, closing a path and selecting its points. A press decides what happens and may leave a
 * pending control, which later moves drag and the release finishes. The mask being worked on is
 * found again at each press from the selection, so the selection posted after adding a point is
 * what lets the next press continue the same path. Mouse moves without a pending control go to the
 * control manager first and then to a rubber band over the points of a closed mask.
 */
#include "viewer/tools/MaskToolMode.h"

#include "commands/PathPointCommands.h"
#include "commands/SetFieldCmd.h"
#include "commands/SetPropertyCmd.h"
#include "common/CommandTransaction.h"
#include "common/CommonModel.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/ExpandMsg.h"
#include "common/FieldChangeMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/TimelineModel.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "render/TimelineProxy.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/Control.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/MouseState.h"
#include "viewer/controls/PropertyModifier.h"
#include "viewer/controls/SelectedParts.h"
#include "viewer/geometry/ViewGeometry.h"
#include "viewer/masks/MaskBezierControl.h"
#include "viewer/masks/MaskHandleControl.h"
#include "viewer/masks/MaskPointControl.h"
#include "viewer/masks/MaskedLayerControl.h"
#include "viewer/tools/EditingToolModes.h"
#include "viewer/tools/MaskToolModeHelper.h"

#include <QApplication>
#include <QDateTime>
#include <QMenu>

#include <cmath>
#include <stdexcept>

namespace kesp::ui::viewer {

namespace {

using Matrix4 = qvtl::matl::QvMatrix<4, 4, float>;
using Point3 = qvtl::matl::QvPoint<3, float>;

using Point2 = qvtl::matl::QvPoint2_32f;
using Vector2 = qvtl::matl::QvVector2_32f;

// These are compared with ControlType(). MousePress and MouseMove cast statically on the strength
// of that comparison, so each number must stay tied to its control class.
constexpr int kPointControl = 1032;
constexpr int kHandleControl = 1033;
constexpr int kSegmentControl = 1031;
/// How long a press holds before a drag moves the new point or pulls its handle (ms).
constexpr qint64 kHoldBeforeDrag = 200;
/// The pull of a new handle starts, and a release leaves a corner point, at this distance.
constexpr int kHandlePullDistance = 20;

// The distance from the press as the sum of both axes, in view pixels: from (10, 10) to (22, 18)
// it is 12 + 8 = 20, which just reaches kHandlePullDistance.
int Manhattan(const MouseState& state) { return std::abs(state.pressX - state.x) + std::abs(state.pressY - state.y); }

// Tested per axis with a small tolerance, so rounding left in a handle does not make a corner
// point count as a curve.
bool IsZero(const Vector2& v) { return std::fabs(v.x) <= 1e-5f && std::fabs(v.y) <= 1e-5f; }

// The message carries the entire selection, not a change to it. Callers must include whatever
// should stay selected, as MouseRelease does by copying the current selection and removing only
// the points.
void PostSelection(const std::shared_ptr<common::CommonModel>& model, const QHash<int, QList<qvtl::QvID>>& selection)
{
    common::SelectionChangedMsg message(selection, common::TypeNone, qvtl::QvID::Null(), 0, 2);
    model->Notify(message);
}

/// The object time at which a control's mask is edited.
ledra::TimeMs TimeOf(const Control& control) { return control.Animation() ? control.Animation()->currentTime() : 0; }

// Null when the clip or layer has gone; AddPoint then stops before it opens a transaction.
std::shared_ptr<TimelineObject> ObjectOf(const MaskTarget& target)
{
    if (const auto* layer = boost::get<std::weak_ptr<ledra::AbstractLayer>>(&target))
        if (const auto locked = layer->lock())
            return std::make_shared<TimelineObject>(TimelineObject::Object(locked));
    if (const auto* clip = boost::get<std::weak_ptr<ledra::AbstractSequenceObject>>(&target))
        if (const auto locked = clip->lock())
            return std::make_shared<TimelineObject>(TimelineObject::Object(locked));
    return nullptr;
}

/// The mask position under a view point: onto the target's plane, from its pixels into the
/// picture's (the pixel aspect undone), then through the mask's own placement inverted. False
/// when the point misses the plane or the mask's placement is singular.
bool MaskPositionAt(const std::shared_ptr<TimelineProxy>& proxy,
                    const std::shared_ptr<AbstractObjectAnimation>& animation, const ledra::Mask& mask, int x, int y,
                    float out[2])
{
    float local[2];
    // A failed projection can show as a false result or as a std::runtime_error. Both become a
    // plain miss, so the exception does not escape into the mouse handling.
    try {
        if (!ViewToTimelineObject(proxy, animation, x, y, local))
            return false;
    } catch (const std::runtime_error&) {
        return false;
    }
    const double par = animation->pixelAspectRatio();
    // The placement is taken at the animation's current time, since an animated mask lies
    // elsewhere at other times. Invertibility is checked first because a mask scaled to zero has
    // no inverse.
    Matrix4 m = mask.TransformationAtTime(animation->currentTime(), false);
    if (!m.IsInvertible())
        return false;
    m.Invert();
    // Only x is divided by the pixel aspect: a local x of 200 with an aspect of 2 is pixel 100. An
    // aspect that is zero or negative counts as 1, which avoids dividing by zero.
    const Point3 p = m.TransformPoint(Point3{static_cast<float>(local[0] / (par > 0.0 ? par : 1.0)), local[1], 0.0f});
    out[0] = p.x;
    out[1] = p.y;
    return true;
}

} // namespace

// Looks at active controls only and returns the first hit, or null over empty space. MousePress
// reads the type of the result to choose between splitting a segment, closing the path and
// selecting.
std::shared_ptr<Control> MaskToolMode::MaskPartAt(int x, int y) const
{
    // Points first, then handles, then segments: a point sits on its segments' ends.
    for (int type : {kPointControl, kHandleControl, kSegmentControl})
        for (const auto& control : Manager()->ControlsOfType(type, ControlManager::FilterActive))
            if (control->hitTest(x, y))
                return control;
    return nullptr;
}

MaskToolMode::MaskToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                           const std::shared_ptr<Delegate>& delegate)
    : ToolMode(proxy, mode, QCursor(Qt::ArrowCursor), QCursor(Qt::ArrowCursor))
    , m_delegate(delegate ? delegate : Delegate::MakeDefault(proxy))
    , m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    // The delegate gets the control manager here, before a press can call SelectAtPoint or
    // ClickSelect on it.
    m_delegate->SetManager(Manager());
}

// The clock must count milliseconds, because the difference of two readings is compared with
// kHoldBeforeDrag. A press at 1000 ignores a move at 1150 and accepts one at 1200. Changing the
// clock between a press and its moves would compare unrelated readings.
void MaskToolMode::SetClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

// Points and handles give their mask, everything else null, segments included. A double click that
// lands on a segment therefore selects nothing in MouseDoubleClick.
std::shared_ptr<ledra::Mask> MaskToolMode::MaskOfControl(const Control& control)
{
    if (control.ControlType() == kPointControl)
        if (const auto* point = dynamic_cast<const MaskPointControl*>(&control))
            return point->Mask();
    if (control.ControlType() == kHandleControl)
        if (const auto* handle = dynamic_cast<const MaskHandleControl*>(&control))
            return handle->Mask();
    return nullptr;
}

// A handle gives the point it belongs to, so a release can treat a dragged point and a pulled
// handle alike.
std::shared_ptr<ledra::PathPoint> MaskToolMode::PathPointOfControl(const Control& control)
{
    if (control.ControlType() == kPointControl)
        if (const auto* point = dynamic_cast<const MaskPointControl*>(&control))
            return point->Point();
    if (control.ControlType() == kHandleControl)
        if (const auto* handle = dynamic_cast<const MaskHandleControl*>(&control))
            return handle->Point();
    return nullptr;
}

// Pushes the change as a command on the model. It does not test whether the path is open or long
// enough; CloseAtPoint does that before calling.
void MaskToolMode::ClosePath(const std::shared_ptr<common::CommonModel>& model, const ledra::Mask& mask)
{
    common::CommonModel::Push(model,
                              new common::SetFieldCmd(model, common::TypeMotionPath, boost::any(mask.Path()),
                                                      common::FieldPathClosed, boost::any(true), boost::any(),
                                                      nullptr));
}

namespace {

/// The control a drag of a new point moves: the point's own, or for a curve point its right
/// handle's with the lengths locked; null unless the point has exactly one control.
std::shared_ptr<Control> DragControlOf(const std::shared_ptr<ControlManager>& manager, const ledra::PathPoint& point,
                                       bool handle)
{
    // A null manager is treated as having no controls. More than one control for the point also
    // gives null, and the press then leaves nothing to drag.
    const auto controls = manager ? manager->MaskPointControlsFor(point.ID()) : std::vector<std::shared_ptr<Control>>();
    if (controls.size() != 1)
        return nullptr;
    const auto& control = controls.front();
    if (!handle)
        return control;
    // The point has only just been selected, so its control is brought up to date before its
    // handles are asked for. If it has none, UpdateHandles is tried once; if there are still none,
    // the point's own control is dragged instead.
    control->updateSelection();
    if (auto* pointControl = dynamic_cast<MaskPointControl*>(control.get()))
        if (pointControl->Children().empty())
            pointControl->UpdateHandles();
    if (control->Children().empty())
        return control;
    // The last child is taken as the right handle, so this depends on the order in which the point
    // control keeps its children.
    const auto last = control->Children().back();
    if (auto* right = dynamic_cast<MaskHandleControl*>(last.get()))
        right->SetLockLengths(true);
    return last;
}

} // namespace

// Builds the point completely, with its key frames and flags, before pushing the insertion. The
// selection is posted next, and the control to drag is looked up last, by the new point's ID.
std::shared_ptr<Control> MaskToolMode::AddPathPoint(const std::shared_ptr<common::CommonModel>& model,
                                                    const std::shared_ptr<ControlManager>& manager,
                                                    const std::shared_ptr<ledra::Mask>& mask, const float position[2],
                                                    bool curved)
{
    const auto& path = mask->Path();
    auto point = ledra::PathPoint::Create(position[0], position[1], path->ID());
    point->SetLinear(!curved);
    // An animated path takes the point at the same place on every one of its key frames.
    auto& properties = *point->Properties();
    const std::vector<int> frames = mask->Properties()->KeyFrames("motionPath").Locations();
    // With path keys at 0 and 40 the point gets keys at 0 and 40 for its position and both
    // handles, all with the same values, so it holds still while the older points move.
    if (!frames.empty()) {
        const ledra::PropertyValue at = properties.StaticValue("position");
        const ledra::PropertyValue left = properties.StaticValue("leftHandle");
        const ledra::PropertyValue right = properties.StaticValue("rightHandle");
        for (int frame : frames) {
            properties.KeyFrames("position").Set(frame, at);
            properties.KeyFrames("leftHandle").Set(frame, left);
            properties.KeyFrames("rightHandle").Set(frame, right);
        }
    }
    if (curved)
        point->SetLocked(true);
    const std::size_t count = path->Points().Count();
    std::size_t index = count;
    // Normally the point goes to the end. If the first point is the only one selected, the path
    // grows from that side: with A, B, C and A selected the index is 0, otherwise 3. A path of one
    // point has no separate start, so it is appended to.
    if (count >= 2)
        if (const auto timeline = std::dynamic_pointer_cast<common::TimelineModel>(model)) {
            const auto selected = composition::CompositionTools::SelectedPathPoints(*timeline);
            if (selected.size() == 1 && *selected.begin() == path->Points().Front())
                index = 0;
        }
    common::CommonModel::Push(model, new common::InsertPathPointCmd(model, point, path, index));
    QHash<int, QList<qvtl::QvID>> selection;
    selection[common::TypeMask] << mask->ID();
    selection[common::TypePathPoint] << point->ID();
    PostSelection(model, selection);
    common::ExpandMsg expand;
    expand.items = selection;
    model->Notify(expand);
    return DragControlOf(manager, *point, curved);
}

// Splits the segment at the parameter nearest to `position`; the new point lies on the curve, not
// exactly under the pointer. Without Shift the returned control is the point's own, with Shift its
// right handle.
std::shared_ptr<Control> MaskToolMode::InsertBezierPoint(const std::shared_ptr<common::CommonModel>& model,
                                                         const std::shared_ptr<ControlManager>& manager,
                                                         const MaskBezierControl& segment, const float position[2],
                                                         bool shift)
{
    const auto a = segment.FirstPoint(), b = segment.SecondPoint();
    const auto mask = segment.Mask();
    // The segment's ends or its mask may have been deleted since the control was made; the split
    // then throws before anything is changed.
    if (!a || !b || !mask)
        throw std::bad_weak_ptr();
    const auto& path = mask->Path();
    const auto& points = path->Points();
    // Finds the first end's place in the path, so that the new point goes to i + 1. If that end is
    // the last of four points, i is 3 and the new point is appended at 4.
    std::size_t i = 0;
    while (i < points.Count() && points[i] != a)
        ++i;
    const ledra::TimeMs e = TimeOf(segment);
    const float t = MaskToolModeHelper::ClosestParameter(*a, *b, position[0], position[1], e);
    // Positions and handles are all read at the same object time `e` that gave `t`, so the split
    // fits the curve as it stands at that time on an animated path.
    const Point2 p0 = boost::get<Point2>(a->Properties()->ValueAtTime("position", false, e));
    const Point2 p3 = boost::get<Point2>(b->Properties()->ValueAtTime("position", false, e));
    const Vector2 out = Vector2ValueAtTime(*a->Properties(), "rightHandle", e);
    const Vector2 in = Vector2ValueAtTime(*b->Properties(), "leftHandle", e);
    const auto lerp = [t](const Point2& u, const Point2& v) {
        return Point2{u.x + (v.x - u.x) * t, u.y + (v.y - u.y) * t};
    };
    // Handles are offsets from their point, so they are added to get control points, and results
    // are turned back into offsets later. For (0,0), (0,10), (10,10), (10,0) and t = 0.5, q01 is
    // (0,5), q12 (5,10), q23 (10,5), r1 (2.5,7.5), r2 (7.5,7.5) and s (5,7.5). The new handles are
    // then (-2.5,0) and (2.5,0).
    const Point2 p1{p0.x + out.x, p0.y + out.y}, p2{p3.x + in.x, p3.y + in.y};
    const Point2 q01 = lerp(p0, p1), q12 = lerp(p1, p2), q23 = lerp(p2, p3);
    const Point2 r1 = lerp(q01, q12), r2 = lerp(q12, q23);
    const Point2 s = lerp(r1, r2);
    const auto value = [](float x, float y) { return ledra::PropertyValue(Vector2{x, y}); };

    std::shared_ptr<ledra::PathPoint> inserted;
    {
        // Groups the neighbours' handle changes with the insertion under one name. The block ends
        // before the control lookup.
        common::CommandTransaction transaction(model, QCoreApplication::translate("MaskToolMode", "Add Bezier Point"));
        if (a->IsLinear() && b->IsLinear()) {
            inserted = ledra::PathPoint::Create(s.x, s.y, path->ID());
            // The copy brings over the first end's own position and handles as well, so these must
            // be set or reset afterwards; otherwise the new point would lie on its neighbour.
            inserted->Properties()->TakeCopyOf(*a->Properties(), 0);
            common::CommonModel::Push(model, new common::InsertPathPointCmd(model, inserted, path, i + 1));
            MaskToolModeHelper::SetPointProperty(model, inserted, "position", ledra::PropertyValue(s));
            MaskToolModeHelper::ResetPointProperty(model, inserted, "leftHandle");
            MaskToolModeHelper::ResetPointProperty(model, inserted, "rightHandle");
        } else {
            // The neighbours' handles shrink to the halves' so that both draw the old curve.
            if (!a->IsLinear())
                MaskToolModeHelper::SetPointProperty(model, a, "rightHandle", value(q01.x - p0.x, q01.y - p0.y));
            if (!b->IsLinear())
                MaskToolModeHelper::SetPointProperty(model, b, "leftHandle", value(q23.x - p3.x, q23.y - p3.y));
            // If only one neighbour is linear, the new point is still a curve point, while the
            // linear neighbour's handle is left alone. As above, the copied values are replaced
            // after the insertion.
            inserted = ledra::PathPoint::Create(s.x, s.y, path->ID());
            inserted->SetLinear(false);
            inserted->Properties()->TakeCopyOf(*a->Properties(), 0);
            common::CommonModel::Push(model, new common::InsertPathPointCmd(model, inserted, path, i + 1));
            MaskToolModeHelper::SetPointProperty(model, inserted, "position", ledra::PropertyValue(s));
            MaskToolModeHelper::SetPointProperty(model, inserted, "leftHandle", value(r1.x - s.x, r1.y - s.y));
            MaskToolModeHelper::SetPointProperty(model, inserted, "rightHandle", value(r2.x - s.x, r2.y - s.y));
        }
        // Shift forces a locked curve point even between two linear neighbours. This is the
        // reverse of AddPoint, where Shift alone gives a corner point.
        if (shift) {
            inserted->SetLinear(false);
            inserted->SetLocked(true);
        }
        QHash<int, QList<qvtl::QvID>> selection;
        selection[common::TypeMask] << mask->ID();
        selection[common::TypePathPoint] << inserted->ID();
        PostSelection(model, selection);
    }
    return DragControlOf(manager, *inserted, shift);
}

std::map<int, int> MaskToolMode::DefaultControlTypes() { return MaskToolControlTypes(TimelineProxy()->ProxyType()); }

// Closes an open path when one end is clicked while the other end is the only selected point. It
// reads the selection, so it must run before the press selects the clicked point. False means that
// nothing was changed and the press goes on to its other uses.
bool MaskToolMode::CloseAtPoint(const std::shared_ptr<Control>& control)
{
    if (Mode() != 1009 || !control || control->ControlType() != kPointControl)
        return false;
    const auto* pointControl = dynamic_cast<const MaskPointControl*>(control.get());
    const auto point = pointControl ? pointControl->Point() : nullptr;
    const auto model = std::dynamic_pointer_cast<common::TimelineModel>(TimelineProxy()->Model());
    if (!point || !model)
        return false;
    // The mask whose path holds the clicked point.
    std::shared_ptr<ledra::Mask> mask;
    // The clicked control alone is not enough: the point's mask must also be among the masks that
    // own the selection.
    for (const auto& owner : SelectionOwningMasks(TimelineProxy(), qvtl::QvID::Null()))
        if (owner->Path() && owner->Path()->Points().Contains(point))
            mask = owner;
    if (!mask)
        return false;
    const auto& path = *mask->Path();
    const auto& points = path.Points();
    // At least three points are needed, since two would close into a line back over itself.
    if (path.IsClosed() || points.Count() <= 2)
        return false;
    const auto selected = composition::CompositionTools::SelectedPathPoints(*model);
    if (selected.size() != 1)
        return false;
    const auto& only = *selected.begin();
    // With points A, B, C, D and D selected, a click on A closes the path, and the reverse works
    // too. A click on B or C does not, whatever is selected.
    const bool closes =
        (point == points.Front() && only == points.Back()) || (point == points.Back() && only == points.Front());
    if (!closes)
        return false;
    ClosePath(model, *mask);
    return true;
}

// Adds a point to the current mask, or starts a new mask on the target. The target is needed in
// both cases, because its animation maps the pointer into the picture.
bool MaskToolMode::AddPoint(const MouseState& state, const MaskTarget& target)
{
    const auto proxy = TimelineProxy();
    const auto model = std::dynamic_pointer_cast<common::TimelineModel>(proxy->Model());
    const auto object = ObjectOf(target);
    const auto animation = object ? CreateObjectAnimation(object, proxy) : nullptr;
    if (!model || !animation)
        return false;
    const std::shared_ptr<common::CommonModel> common = model;
    bool added = false;
    {
        // Creating a mask and adding its first point share this transaction, so they belong
        // together as one command. It closes before the view is refreshed.
        common::CommandTransaction transaction(common, QCoreApplication::translate("MaskToolMode", "Add Mask Point"));
        // A new mask is not stored in m_currentMask. AddPathPoint selects it, and the next press
        // finds it again through the selection.
        auto mask = m_currentMask.lock();
        if (!mask) {
            mask = ledra::Mask::Create(qvtl::QvID::Null(), L"Mask");
            // A drawn path stays open until its other end point is clicked.
            mask->Path()->SetClosed(false);
            if (!AppendMaskToTarget(target, common, mask))
                return false;
        }
        float at[2];
        if (MaskPositionAt(proxy, animation, *mask, state.x, state.y, at)) {
            // Shift alone makes a corner point that the drag moves; otherwise the drag pulls
            // out the new point's handle.
            const bool curved = state.modifiers != Qt::ShiftModifier;
            // The modifiers are compared for equality, so Shift together with another key still
            // gives a curve point.
            m_pendingControl = AddPathPoint(common, Manager(), mask, at, curved);
            added = true;
        }
    }
    emit RefreshView();
    return added;
}

// Uses the segment's own mask and animation instead of the selected target, so no target search is
// needed. A miss changes nothing and leaves no pending control.
bool MaskToolMode::InsertAt(const MouseState& state, const MaskBezierControl& segment)
{
    const auto proxy = TimelineProxy();
    const auto mask = segment.Mask();
    const auto& animation = segment.Animation();
    float at[2];
    if (!mask || !animation || !MaskPositionAt(proxy, animation, *mask, state.x, state.y, at))
        return false;
    m_pendingControl = InsertBezierPoint(proxy->Model(), Manager(), segment, at, state.modifiers == Qt::ShiftModifier);
    emit RefreshView();
    return true;
}

bool MaskToolMode::MousePress(MouseState& state)
{
    const auto proxy = TimelineProxy();
    const auto model = proxy ? proxy->Model() : nullptr;
    if (!model)
        return false;
    // Drops what an earlier press may have left, so that a move after this press cannot drag an
    // old point.
    m_pendingControl.reset();
    // The current mask: the one mask that owns the selection.
    const auto owners = SelectionOwningMasks(model, qvtl::QvID::Null());
    // With no owner or several there is no clear mask to extend, and m_currentMask is left as it
    // was; the release and the double click empty it.
    if (owners.size() == 1)
        m_currentMask = *owners.begin();
    if (state.pressButton == Qt::LeftButton) {
        m_pressTime = m_clock();
        const auto control = MaskPartAt(state.x, state.y);
        // A segment is dealt with before any selecting, so a press on it inserts a point and does
        // not pick the segment. The static cast rests on the type test.
        if (control && control->ControlType() == kSegmentControl)
            return InsertAt(state, static_cast<const MaskBezierControl&>(*control));
        if (CloseAtPoint(control)) {
            emit RefreshView();
            return true;
        }
        // The pick comes first, so the manager receives the press with the clicked part already
        // selected.
        if (control) {
            qvtl::QvID picked = qvtl::QvID::Null();
            m_delegate->SelectAtPoint(state, picked);
            const bool taken = Manager()->MousePress(state, qvtl::QvID::Null());
            emit RefreshView();
            return taken;
        }
        const auto current = m_currentMask.lock();
        if (current && current->Path()->IsClosed()) {
            // Beside a closed mask: the mask's own controls (its box) take the press; otherwise a
            // drag bands points onto those already picked, and a plain click lets them go.
            if (Manager()->MousePress(state, qvtl::QvID::Null())) {
                emit RefreshView();
                return true;
            }
            // Nothing is selected yet: whether this is a band or a click is known only at the
            // release. The points are saved because each move builds its selection from them.
            m_bandPress = true;
            m_bandMoved = false;
            m_pointsBeforeBand = model->Selection().value(common::TypePathPoint);
            return true;
        }
        MaskTarget target;
        // The existing selection is preferred. Only if it offers no target is the object under the
        // pointer selected, and then just the first selected object may serve, so the point does
        // not land on some other object.
        if (!FindMaskTarget(proxy, false, target)) {
            if (!m_delegate->ClickSelect(state) || !FindMaskTarget(proxy, true, target))
                return false;
        }
        return AddPoint(state, target);
    }
    // The right button only selects and passes the press on; the context menu opens at the
    // release.
    if (state.pressButton == Qt::RightButton) {
        qvtl::QvID picked = qvtl::QvID::Null();
        m_delegate->SelectAtPoint(state, picked);
        const bool taken = Manager()->MousePress(state, qvtl::QvID::Null());
        if (taken)
            emit RefreshView();
        return taken;
    }
    return false;
}

bool MaskToolMode::SelectPointsInBand(const MouseState& state)
{
    const auto mask = m_currentMask.lock();
    if (!mask)
        return false;
    // AcceptsRubberBand reports this flag, so a band is allowed only for a left drag beside a
    // closed mask. On an open path a press adds points instead.
    m_rubberBandActive = state.pressButton == Qt::LeftButton && mask->Path()->IsClosed();
    if (!m_rubberBandActive)
        return false;
    // Normalized so that a drag up or to the left tests the same area as one down or to the right.
    const QRect band = QRect(QPoint(state.pressX, state.pressY), QPoint(state.x, state.y)).normalized();
    QHash<int, QList<qvtl::QvID>> selection;
    selection[common::TypeMask] << mask->ID();
    // The reference points into the hash, so no further key may be inserted while it is in use.
    auto& points = selection[common::TypePathPoint];
    // Each move starts again from the saved points, not from the last result, so a point drops out
    // when the band shrinks away from it. Points picked before the press stay.
    if (m_bandPress)
        points = m_pointsBeforeBand;
    m_bandMoved = true;
    // Points already in the list are skipped, so one that was saved and also lies in the band is
    // not listed twice.
    for (const auto& control : Manager()->ControlsOfType(kPointControl, ControlManager::FilterActive))
        if (control->MarqueeSelectable() && control->intersectsRect(band) && !points.contains(control->ObjectId()))
            points << control->ObjectId();
    PostSelection(TimelineProxy()->Model(), selection);
    emit RefreshView();
    return true;
}

// A pending control is pressed late, once the hold time has passed and, for a handle, the pointer
// is far enough away. Later moves go straight to the drag. Without a pending control or an active
// drag the manager has the first claim.
bool MaskToolMode::MouseMove(MouseState& state)
{
    // Cleared on each move and set again only by SelectPointsInBand, so a move taken by a control
    // shows no band.
    m_rubberBandActive = false;
    if (!m_pendingControl || !state.bandActive) {
        if (Manager()->MouseMove(state)) {
            emit RefreshView();
            return true;
        }
        // Small jitters below the platform's drag distance are not a band, so the release still
        // counts them as a click.
        if (!state.bandActive || Manhattan(state) < QApplication::startDragDistance())
            return false;
        return SelectPointsInBand(state);
    }
    const auto& pending = m_pendingControl;
    if (!pending->IsPressed()) {
        // Guards against a hasty click with a slight movement shifting the point just placed.
        if (m_clock() - m_pressTime < kHoldBeforeDrag)
            return false;
        if (pending->ControlType() == kHandleControl) {
            if (Manhattan(state) < kHandlePullDistance)
                return false;
            // The handle is pulled out from the point itself.
            const auto point = PathPointOfControl(*pending);
            const ledra::TimeMs time = TimeOf(*pending);
            // The press below finds the handle where it lies now, not where it was drawn.
            static_cast<MaskHandleControl&>(*pending).ForgetPaintedPosition();
            // A split curve's point already has handles. Both are set to zero, even if only one is
            // non-zero, so that the pull starts at the point.
            if (point
                && (!IsZero(Vector2ValueAtTime(*point->Properties(), "leftHandle", time))
                    || !IsZero(Vector2ValueAtTime(*point->Properties(), "rightHandle", time)))) {
                const auto model = TimelineProxy()->Model();
                for (const char* key : {"leftHandle", "rightHandle"})
                    common::CommonModel::Push(
                        model,
                        new common::SetPropertyCmd(model, common::TypePathPoint, boost::any(point), key,
                                                   QString::fromLatin1(key), ledra::PropertyValue(Vector2{0.0f, 0.0f}),
                                                   nullptr, false));
            }
        }
        // The press is replayed at the original press position, not at the current one, so the
        // drag covers the whole way since the button went down. If the control refuses it, the
        // move is still taken and the next one tries again.
        MouseState press;
        press.Press(state.pressX, state.pressY, state.pressButton, state.modifiers);
        if (!pending->HandleMousePress(press))
            return true;
    }
    if (pending->isActive() && pending->IsPressed())
        pending->mouseDrag(state);
    emit RefreshView();
    return true;
}

bool MaskToolMode::MouseRelease(MouseState& state)
{
    // The current mask lasts from press to release only; the next press works it out again from
    // the selection.
    m_currentMask.reset();
    // The local pointer keeps the control alive while the member is already empty, so nothing
    // called during the release finds a pending control.
    if (const auto pending = std::move(m_pendingControl)) {
        m_pendingControl.reset();
        pending->HandleMouseRelease(state);
        const auto point = PathPointOfControl(*pending);
        if (point) {
            const ledra::TimeMs time = TimeOf(*pending);
            const Vector2 left = Vector2ValueAtTime(*point->Properties(), "leftHandle", time);
            const Vector2 right = Vector2ValueAtTime(*point->Properties(), "rightHandle", time);
            // After a drag the distance decides: from (100, 100) to (108, 106) is 14, below 20, so
            // the point becomes a corner. After a click the handles decide, so a split curve's
            // point keeps its non-zero handles.
            const bool corner =
                state.bandWasActive ? Manhattan(state) < kHandlePullDistance : IsZero(left) && IsZero(right);
            if (corner) {
                // In place, without an undo step: the press's own step holds the point.
                auto& properties = *point->Properties();
                properties.SetStaticValue("leftHandle", ledra::PropertyValue(Vector2{0.0f, 0.0f}));
                properties.SetStaticValue("rightHandle", ledra::PropertyValue(Vector2{0.0f, 0.0f}));
                point->SetLinear(true);
                // The values were written directly, without a command that would announce them, so
                // listeners are told here that the point has changed.
                common::FieldChangeMsg message;
                message.type = common::TypePathPoint;
                message.id = point->ID();
                message.object = point;
                message.field = common::FieldPathPointLinear;
                message.marker = 1;
                TimelineProxy()->Model()->Notify(message);
            }
        }
        emit RefreshView();
        return true;
    }
    Manager()->MouseRelease(state);
    // Worked out before the flags are cleared. A press beside a closed mask that never became a
    // band lets the picked points go, while the other selected types, the mask included, are kept.
    const bool click = m_bandPress && !m_bandMoved;
    m_bandPress = false;
    m_bandMoved = false;
    if (click) {
        const auto model = TimelineProxy()->Model();
        QHash<int, QList<qvtl::QvID>> selection = model->Selection();
        selection.remove(common::TypePathPoint);
        PostSelection(model, selection);
    }
    emit RefreshView();
    if (state.releaseButton != Qt::RightButton)
        return true;
    // The control is looked up at the release position, after the manager has finished the press.
    // A control without a menu, or no control, gives false.
    auto control = Manager()->ControlAt(state.x, state.y, ControlManager::FilterActive);
    if (QMenu* menu = control ? control->contextMenu() : nullptr) {
        menu->exec(QCursor::pos());
        return true;
    }
    return false;
}

// On a point or handle it selects the whole path. Beside all controls it leaves mask editing by
// selecting the object that owns the mask.
bool MaskToolMode::MouseDoubleClick(MouseState& state)
{
    // The view sends no release for a double click: what the second press began ends here.
    m_currentMask.reset();
    m_bandPress = false;
    m_bandMoved = false;
    if (const auto pending = std::move(m_pendingControl)) {
        m_pendingControl.reset();
        pending->HandleMouseRelease(state);
    }
    // The manager sees the double click first, but its answer does not stop the selection below.
    Manager()->MouseDoubleClick(state);
    if (state.bandActive || state.pressButton != Qt::LeftButton)
        return false;
    const auto proxy = TimelineProxy();
    const auto model = proxy->Model();
    const auto control = Manager()->ControlAt(state.x, state.y, ControlManager::FilterActive);
    if (control) {
        const auto mask = MaskOfControl(*control);
        if (!mask)
            return false;
        // The mask is selected along with all its points, so it remains the one owner and the next
        // press finds it as the current mask.
        QHash<int, QList<qvtl::QvID>> selection;
        selection[common::TypeMask] << mask->ID();
        for (const auto& point : mask->Path()->Points())
            selection[common::TypePathPoint] << point->ID();
        PostSelection(model, selection);
        emit RefreshView();
        return true;
    }
    const auto masks = SelectionOwningMasks(model, qvtl::QvID::Null());
    if (masks.empty())
        return false;
    const auto& mask = *masks.begin();
    QHash<int, QList<qvtl::QvID>> selection;
    // The viewer kind tells whether the mask's parent is looked up as a clip or as a layer. A
    // layer is filed under the data type that matches its own type. If the parent is not found, an
    // empty selection is posted.
    const int kind = proxy->ProxyType();
    if (kind == 0) {
        if (const auto clip = model->ObjectAs<ledra::AbstractSequenceObject>(mask->ParentID(), 1206))
            selection[common::TypeVisualClip] << clip->ID();
    } else if (kind == 1 || kind == 2) {
        if (const auto layer = model->ObjectAs<ledra::AbstractLayer>(mask->ParentID(), 1000))
            selection[common::DataUtilities::LayerDataType(static_cast<int>(layer->Type()))] << layer->ID();
    }
    PostSelection(model, selection);
    emit RefreshView();
    return true;
}

bool MaskToolMode::MouseWheel(MouseState& state, int)
{
    // No zoom while a new point's handle is being pulled.
    return state.bandActive && m_currentMask.lock() != nullptr;
}

// Tells the state as of the last move, since MouseMove recomputes the flag each time.
bool MaskToolMode::AcceptsRubberBand() { return m_rubberBandActive; }

} // namespace kesp::ui::viewer
