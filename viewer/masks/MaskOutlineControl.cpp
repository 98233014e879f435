/*
 * Draws, hit-tests and drags the selected masks of one layer as a single control. updateSelection
 * fills the weak list that painting, hit tests and the start of a drag read through Masks(). A
 * press captures the layer matrix, clip matrix and camera in PointOnLayer, keeps the press point
 * and records start states; later drags reuse that capture, and ApplyDrag works out new positions
 * from the start states. The release drops the start states and the camera. Pointer positions are
 * turned into picture pixels first, then into a mask's own space through its inverse
 * transformation.
 */
#include "viewer/masks/MaskOutlineControl.h"

#include "common/CommonModel.h"
#include "common/NearlyEqual.h"
#include "common/PropertyChangeMsg.h"
#include "common/TimelineModel.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "inspector/PropertyEditing.h"
#include "render/TimelineProxy.h"
#include "viewer/OpenGLView.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/MouseState.h"
#include "viewer/controls/ObjectChildControls.h"
#include "viewer/masks/MaskBezierControl.h"
#include "viewer/masks/MaskCurve.h"
#include "viewer/masks/MaskedLayerControl.h"
#include "viewer/tools/EditingToolModes.h"
#include "viewer/tools/MaskShapeToolMode.h"
#include "viewer/tools/MaskToolModeHelper.h"

#include <QCursor>
#include <QPainter>
#include <QPainterPath>

#include <iostream>
#include <stdexcept>

namespace kesp::ui::viewer {

namespace {

using Point2 = qvtl::matl::QvPoint<2, float>;
using Point3 = Control::Point3;

// Takes the matrix by value because Invert works in place; the caller's matrix stays as it was.
// Callers check IsInvertible first.
Control::Matrix4f Inverted(Control::Matrix4f m)
{
    m.Invert();
    return m;
}

/// The mask's curve in its own space, closed, so that a point inside the shape lies on it.
QPainterPath FilledCurve(const ledra::MotionPath& path, int frame)
{
    QPainterPath curve;
    const auto& points = path.Points();
    const std::size_t n = points.Count();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t next = i + 1 < n ? i + 1 : 0;
        // The last point has a segment back to point 0 only on a closed path. With three points, a
        // closed path gives 0-1, 1-2 and 2-0, an open one stops after 1-2.
        if (i + 1 >= n && !path.IsClosed())
            break;
        const auto& a = *points[i];
        const auto& b = *points[next];
        const auto p = boost::get<Point2>(a.Properties()->ValueAtTime("position", false, frame));
        const auto q = boost::get<Point2>(b.Properties()->ValueAtTime("position", false, frame));
        // QPainterPath counts as empty while it holds only a move, so if the first segment is
        // skipped below, the next one sets the start point again.
        if (curve.isEmpty())
            curve.moveTo(p.x, p.y);
        // Neighbours in nearly the same place add no segment. A path whose points all coincide
        // therefore stays empty, and hitTest passes over it.
        if (common::NearlyEqual(p.x, q.x) && common::NearlyEqual(p.y, q.y))
            continue;
        if (a.IsLinear() && b.IsLinear()) {
            curve.lineTo(q.x, q.y);
        } else {
            // Handles are stored as offsets from their point, so they are added to it: a point at
            // (10, 10) with a right handle of (5, 0) has its control point at (15, 10).
            const auto right = Vector2ValueAtTime(*a.Properties(), "rightHandle", frame);
            const auto left = Vector2ValueAtTime(*b.Properties(), "leftHandle", frame);
            curve.cubicTo(p.x + right.x, p.y + right.y, q.x + left.x, q.y + left.y, q.x, q.y);
        }
    }
    // An open path is closed here by a straight line from its last point to its first, so its
    // inside can be hit as well.
    curve.closeSubpath();
    return curve;
}

} // namespace

MaskOutlineControl::MaskOutlineControl(const std::shared_ptr<TimelineObject>& object,
                                       const std::shared_ptr<ControlManager>& manager)
    : Control(manager, object, object->ID(), object->DataType(), 1034, 613)
{
}

std::shared_ptr<MaskOutlineControl> MaskOutlineControl::Create(const std::shared_ptr<TimelineObject>& object,
                                                               const std::shared_ptr<ControlManager>& manager)
{
    const auto proxy = manager ? manager->Proxy() : nullptr;
    // The constructor reads the object's ID and type, so a null object has to be turned away
    // before it runs.
    if (!object || !proxy)
        return nullptr;
    auto control = std::make_shared<MaskOutlineControl>(object, manager);
    control->SetExistViews({0, 1, 2, 3, 4, 5, 6, 7, 8});
    control->updateSelection();
    control->SetCursor(QCursor(Qt::SizeAllCursor));
    return control;
}

void MaskOutlineControl::updateSelection()
{
    // The list is rebuilt from nothing. Without a view it stays empty, and the control goes
    // inactive at the end.
    m_masks.clear();
    const auto proxy = TimelineProxy();
    const auto& animation = Animation();
    if (proxy) {
        const int frame = animation ? animation->currentTime() : 0;
        // A mask flattened to nothing has no plane to draw or drag in.
        for (const auto& mask : SelectionOwningMasks(proxy, qvtl::QvID::Null()))
            if (mask->ParentID() == ObjectId() && mask->TransformationAtTime(frame, false).IsInvertible())
                m_masks.push_back(mask);
    }
    Control::setActive(!m_masks.empty());
}

// A caller can switch the control off, but not on while it lists no mask.
void MaskOutlineControl::setActive(bool active) { Control::setActive(active && !m_masks.empty()); }

// Masks deleted since the last updateSelection are left out. The returned pointers keep the others
// alive while the caller works through them.
std::vector<std::shared_ptr<ledra::Mask>> MaskOutlineControl::Masks() const
{
    std::vector<std::shared_ptr<ledra::Mask>> masks;
    for (const auto& weak : m_masks)
        if (auto mask = weak.lock())
            masks.push_back(std::move(mask));
    return masks;
}

void MaskOutlineControl::paintOverlay(QPainter& painter, const std::shared_ptr<glarn::GlarnCamera>& camera,
                                      const Matrix4d&)
{
    const auto proxy = TimelineProxy();
    const auto& animation = Animation();
    if (!isActive() || m_masks.empty() || !proxy || !animation)
        return;
    const int frame = animation->currentTime();
    // The ratio is a scale factor for the view points, so a missing or zero value falls back to 1.
    const double ratio = proxy->DevicePixelRatio() > 0 ? proxy->DevicePixelRatio() : 1.0;
    const glarn::GlarnCamera* clipCamera = camera && animation->is3D() ? camera.get() : nullptr;
    MaskPolyline line;
    QPolygonF drawn;
    for (const auto& mask : Masks()) {
        const auto& path = *mask->Path();
        // A lone point has no curve and is passed over quietly. Other paths that flatten to fewer
        // than two points are reported on the error stream and skipped, and the remaining masks
        // are still drawn.
        if (path.Points().Count() == 1)
            continue;
        line.clear();
        line.reserve(100);
        FlattenMaskPath(path, frame, line, 1.0f);
        if (line.size() < 2) {
            std::cerr << "Mask curve generation failed, point count: " << line.size() << std::endl;
            continue;
        }
        drawn.clear();
        AppendMaskViewPolyline(*this, line, MaskBezierControl::MaskToWorld(*animation, *mask, frame, true), ratio,
                               clipCamera, drawn);
        if (drawn.isEmpty())
            continue;
        const auto colour = mask->OutlineColor();
        // Hovering belongs to the control, not to one mask, so all the listed curves turn white
        // together. Otherwise each has its own outline colour at full opacity.
        DrawMaskCurve(painter, drawn,
                      IsHovered() ? QColor(Qt::white)
                                  : QColor::fromRgbF(colour.R(false), colour.G(false), colour.B(false), 1.0));
    }
}

// Casts a ray from the pointer to the layer's plane and returns the meeting point in picture
// pixels. With `captured` false it first overwrites the stored matrices, and the camera too for a
// 3D layer; with true it uses those already stored, so a drag is measured through the same view as
// its press. On false, `point` is not written, but the stored matrices may already be new.
bool MaskOutlineControl::PointOnLayer(int x, int y, bool captured, Point3& point)
{
    const auto proxy = TimelineProxy();
    const auto& animation = Animation();
    if (!proxy || !animation)
        return false;
    const bool is3D = animation->is3D();
    try {
        if (!captured) {
            m_layerMatrix = animation->worldTransform();
            if (is3D)
                m_camera = ViewCamera();
            m_clipEyeMatrix = ClipEyeMatrix(is3D);
        }
        if (!m_clipEyeMatrix.IsInvertible())
            return false;
        const int size[2] = {proxy->WidgetWidth(), proxy->WidgetHeight()};
        Point3 local;
        if (!IntersectViewRayWithPlane(
                proxy->ActiveViewStateConst().viewType, Point2{static_cast<float>(x), static_cast<float>(y)}, size,
                proxy->DevicePixelRatio(), is3D ? m_camera : nullptr, m_layerMatrix, m_clipEyeMatrix, local))
            return false;
        point = InPicturePixels(local);
        return true;
    } catch (const std::runtime_error&) {
        // A view or layer flattened to nothing has no plane to meet.
        return false;
    }
}

Control::Point3 MaskOutlineControl::InPicturePixels(const Point3& local) const
{
    // A mask's path lies in the picture's own pixels, which the layer's space stretches by the
    // pixel aspect ratio.
    const double par = Animation() ? Animation()->pixelAspectRatio() : 1.0;
    // With a pixel aspect ratio of 2, a layer x of 100 becomes 50; y and z pass through.
    return Point3{static_cast<float>(local.x / par), local.y, local.z};
}

bool MaskOutlineControl::hitTest(int x, int y)
{
    const auto proxy = TimelineProxy();
    const auto& animation = Animation();
    if (!proxy || !animation)
        return false;
    // The diameter of the hit circle, cut to a whole number: 15 at a pixel ratio of 1.5. It is
    // used as a length in the mask's own space.
    const float d = static_cast<float>(static_cast<int>(10.0 * proxy->DevicePixelRatio()));
    const int frame = animation->currentTime();
    // The hit test must not disturb a drag's captured matrices.
    const Matrix4f layerMatrix = m_layerMatrix, clipEye = m_clipEyeMatrix;
    const auto camera = m_camera;
    Point3 p;
    // This call refreshes the stored matrices and camera, so all three are put back straight after
    // it, before the early return for a miss.
    const bool onLayer = PointOnLayer(x, y, false, p);
    m_layerMatrix = layerMatrix;
    m_clipEyeMatrix = clipEye;
    m_camera = camera;
    if (!onLayer)
        return false;
    for (const auto& mask : Masks()) {
        const auto& path = *mask->Path();
        if (path.Points().Count() < 2)
            continue;
        const Matrix4f M = mask->TransformationAtTime(frame, false);
        if (!M.IsInvertible())
            continue;
        const Point3 m = Inverted(M).TransformPoint(p);
        const QPainterPath curve = FilledCurve(path, frame);
        if (curve.isEmpty())
            continue;
        const QRectF rect(m.x - d / 2.0f, m.y - d / 2.0f, d, d);
        QPainterPath circle;
        circle.addEllipse(rect);
        // The rectangle test is cheap and rules out most distant masks before the exact one.
        // QPainterPath intersects paths as areas, so a circle wholly inside the shape also counts
        // as a hit.
        if (curve.controlPointRect().intersects(rect) && curve.intersects(circle))
            return true;
    }
    return false;
}

bool MaskOutlineControl::mousePress(const MouseState& state)
{
    if (state.pressButton != Qt::LeftButton)
        return false;
    const auto proxy = TimelineProxy();
    const auto* view = proxy ? qobject_cast<OpenGLView*>(proxy->Widget()) : nullptr;
    if (view && view->CurrentToolMode()) {
        const auto& mode = view->CurrentToolMode();
        // With a tool mode outside 1004 to 1008 the press is refused and dragging is barred; both
        // end values are accepted. Without a view or a current mode, the branch further down
        // allows an undoable drag.
        if (mode->Mode() < 1004 || mode->Mode() > 1008) {
            m_dragAllowed = false;
            return false;
        }
        m_dragAllowed = true;
        const auto* shapes = qobject_cast<MaskShapeToolMode*>(mode.get());
        // The drag skips undo only while the shape tool's own widget exists and is visible.
        m_undoable = !(shapes && shapes->ShapeWidget() && shapes->ShapeWidget()->isVisible());
    } else {
        m_dragAllowed = true;
        m_undoable = true;
    }
    Point3 point;
    // Passing false captures the matrices and camera that mouseDrag will reuse. If the pointer
    // misses the layer's plane, the press is refused and no start states are taken.
    if (!PointOnLayer(state.x, state.y, false, point))
        return false;
    m_pressPoint = point;
    RecordStartStates();
    return true;
}

bool MaskOutlineControl::mouseDrag(const MouseState& state)
{
    if (!state.leftDown || !m_dragAllowed)
        return false;
    const auto proxy = TimelineProxy();
    Point3 point;
    // When the pointer leaves the plane, the masks stay where the last successful drag put them.
    if (!proxy || !PointOnLayer(state.x, state.y, true, point))
        return false;
    ApplyDrag(proxy->Model(), point);
    return true;
}

bool MaskOutlineControl::mouseRelease(const MouseState&)
{
    // With no start states left, a drag that arrives without a new press moves nothing.
    m_startStates.clear();
    m_camera.reset();
    return true;
}

void MaskOutlineControl::RecordStartStates()
{
    m_startStates.clear();
    const int frame = Animation() ? Animation()->currentTime() : 0;
    for (const auto& mask : Masks()) {
        const Matrix4f m = mask->TransformationAtTime(frame, true);
        // ApplyDrag inverts the stored matrix without checking it again, so this test has to stay
        // ahead of the emplace.
        if (!m.IsInvertible())
            continue;
        const auto position = boost::get<Point2>(mask->Properties()->ValueAtTime("position", false, frame));
        m_startStates.emplace(mask, StartState{position, m});
    }
}

void MaskOutlineControl::ApplyDrag(const std::shared_ptr<common::CommonModel>& model, const Point3& point)
{
    // Press and current points go into the mask's space, their difference loses its z, and the
    // result comes back through the same matrix less its translation. At a scale of 2, a drag from
    // x 10 to x 30 is 10 in mask space and 20 again afterwards, so a start position of 100 becomes
    // 120. Starting from the recorded position keeps repeated drags from adding up.
    for (const auto& [weak, start] : m_startStates) {
        const auto mask = weak.lock();
        if (!mask)
            continue;
        const Matrix4f inverse = Inverted(start.transformation);
        const Point3 s = inverse.TransformPoint(m_pressPoint);
        const Point3 c = inverse.TransformPoint(point);
        const Point3 moved = start.transformation.TransformPoint(Point3{c.x - s.x, c.y - s.y, 0.0f});
        const Point3 origin = start.transformation.TransformPoint(Point3{0.0f, 0.0f, 0.0f});
        const Point2 value{start.position.x + moved.x - origin.x, start.position.y + moved.y - origin.y};
        // The undoable edit needs a TimelineModel; with another kind of model, or none, the mask
        // is left unchanged.
        if (m_undoable) {
            if (const auto timeline = std::dynamic_pointer_cast<common::TimelineModel>(model))
                common::PropertyEditing::SetValue(timeline, mask, "position", value);
        } else if (model) {
            // The live branch writes the property directly instead of through PropertyEditing, so
            // it also builds and sends the change message itself.
            mask->Properties()->SetStaticValue("position", value);
            common::PropertyChangeMsg message;
            message.type = 1600;
            message.broadcast = true;
            message.id = mask->ID();
            message.object = mask;
            message.property = "position";
            message.marker = 1;
            model->Notify(message);
        }
    }
}

} // namespace kesp::ui::viewer
