/*
 * Draws the four edges between an object's corner handles and moves the selected objects when a
 * drag starts inside them. Build makes the handles, and the edges are computed from the handles'
 * corners on each paint: EdgeSegment clips, maps and trims one edge, and BuildEdgeBatch collects
 * them for drawing. A press that passes hitTest calls PropertyModifier::BeginEdit, and each drag
 * event then goes through DragObjectPosition to ApplyDelta. The GLEW header has to stay ahead of
 * any other OpenGL header.
 */
#include <GL/glew.h>

#include "viewer/controls/QuadControl.h"

#include "render/TimelineProxy.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/HitTests.h"
#include "viewer/controls/MouseState.h"
#include "viewer/controls/PropertyModifier.h"
#include "viewer/controls/QuadHandleControl.h"

#include <QLineF>
#include <QRectF>

#include <cmath>
#include <stdexcept>

namespace kesp::ui::viewer {

namespace {

using Point2 = qvtl::matl::QvPoint<2, float>;

// Where the segment first crosses a side of the square; the point itself when it crosses none.
QPointF CutAtSquare(const QLineF& segment, const QRectF& square, const QPointF& point)
{
    const QLineF sides[4] = {
        QLineF(square.topLeft(), square.topRight()), QLineF(square.topRight(), square.bottomRight()),
        QLineF(square.bottomRight(), square.bottomLeft()), QLineF(square.bottomLeft(), square.topLeft())};
    for (const QLineF& side : sides) {
        // Only a crossing within both segments counts, not one on their extensions. For a square
        // from (0, 0) to (10, 10), the segment from (5, 5) to (50, 5) misses the top, which is
        // parallel to it, and is cut at (10, 5) on the right side.
        QPointF crossing;
        if (segment.intersects(side, &crossing) == QLineF::BoundedIntersection)
            return crossing;
    }
    return point;
}

} // namespace

QuadControl::QuadControl(const std::shared_ptr<TimelineObject>& object,
                         const std::shared_ptr<PropertyModifier>& modifier,
                         const std::shared_ptr<ControlManager>& manager)
    : Control(manager, object, object->ID(), object->DataType(), 1005, 500)
{
    Build(modifier, manager);
}

QuadControl::QuadControl(const std::shared_ptr<ControlManager>& manager, const std::shared_ptr<TimelineObject>& object,
                         const std::shared_ptr<PropertyModifier>& modifier, int controlType, int priority)
    : Control(manager, object, object->ID(), object->DataType(), controlType, priority)
{
    Build(modifier, manager);
}

void QuadControl::Build(const std::shared_ptr<PropertyModifier>& modifier,
                        const std::shared_ptr<ControlManager>& manager)
{
    // The modifier may be null; the outline and its handles are built all the same.
    if (modifier)
        AddPropertyModifier(modifier);
    SetExistViews({0, 1, 2, 3, 4, 5, 6, 7, 8});
    SetDrawViews({2, 3, 4, 5, 6, 7, 8});
    // The control taken for the object when a pick under the cursor returns it.
    SetPickPreferred(true);
    for (int corner = 0; corner < 4; ++corner)
        m_handles[corner] = QuadHandleControl::Create(Object(), corner, manager);
    // A separate loop, because a handle's opposite must exist before it can be set. Corners pair
    // up as 0 with 2 and 1 with 3.
    for (int corner = 0; corner < 4; ++corner)
        m_handles[corner]->SetOpposite(m_handles[(corner + 2) % 4]);
    for (const auto& handle : m_handles)
        AddChild(handle);
}

QuadControl::~QuadControl()
{
    for (auto& handle : m_handles)
        handle.reset();
}

bool QuadControl::EdgeSegment(int i, int j, bool cutAtHandles, Point2& start, Point2& end) const
{
    Point3 a = m_handles[i]->CornerWorldPoint();
    Point3 b = m_handles[j]->CornerWorldPoint();
    // Clipping works on world points and has to come before the mapping, since a point behind the
    // camera has no usable projection. When it refuses the edge, `start` and `end` are left
    // untouched.
    if (ViewCamera() && Animation() && Animation()->is3D() && !ClipLineSegment(a, b))
        return false;
    const auto mapping = MakeViewMapping();
    QPointF from = ObjectToView(a, mapping);
    QPointF to = ObjectToView(b, mapping);
    if (cutAtHandles) {
        // The segment is kept from before the cuts, so both ends are tested against the whole edge
        // and the second cut does not depend on the first.
        const QLineF segment(from, to);
        from = CutAtSquare(segment, m_handles[i]->HandleRect(), from);
        to = CutAtSquare(segment, m_handles[j]->HandleRect(), to);
    }
    start = Point2{static_cast<float>(from.x()), static_cast<float>(from.y())};
    end = Point2{static_cast<float>(to.x()), static_cast<float>(to.y())};
    return true;
}

LineBatch QuadControl::BuildEdgeBatch(bool cutAtHandles) const
{
    LineBatch batch(TimelineProxy(), Manager());
    // Each pair joins neighbouring corners and the four together close the quad. An edge refused
    // by EdgeSegment is left out while the others are still drawn.
    static const int edges[4][2] = {{2, 3}, {3, 0}, {0, 1}, {1, 2}};
    for (const auto& edge : edges) {
        Point2 start, end;
        if (!EdgeSegment(edge[0], edge[1], cutAtHandles, start, end))
            continue;
        const QPointF a = GLToWidgetPoint(QPointF(start.x, start.y));
        const QPointF b = GLToWidgetPoint(QPointF(end.x, end.y));
        batch.AddSegment(Point2{static_cast<float>(a.x()), static_cast<float>(a.y())},
                         Point2{static_cast<float>(b.x()), static_cast<float>(b.y())});
    }
    return batch;
}

namespace {
LineStyle OutlineStyle(float ratio, const ledra::KespColor& colour)
{
    LineStyle style;
    style.lineWidth = 1.5f * ratio;
    style.SetColor(colour);
    // GL_LINES draws separate pairs of points, which is why a missing edge leaves a gap and does
    // not join its neighbours.
    style.primitive = GL_LINES;
    style.smooth = 1;
    style.shadow = 0;
    return style;
}
} // namespace

void QuadControl::paintSelected()
{
    BuildEdgeBatch(true).Draw(OutlineStyle(HandleSize() / 4.0f, OverlaySelectionBlue));
}

void QuadControl::paintUnselected()
{
    BuildEdgeBatch(false).Draw(OutlineStyle(HandleSize() / 4.0f, OverlayFaintWhite));
}

bool QuadControl::hitTest(int x, int y)
{
    Point2 corners[4];
    if (Animation() && Animation()->is3D()) {
        float object[2] = {0.0f, 0.0f};
        try {
            // For a 3D object the cursor is brought into the object's own plane and compared with
            // the local corners, so the test needs no projected corners, which could lie behind
            // the camera.
            if (!ViewToObject(x, y, object))
                return false;
        } catch (const std::runtime_error&) {
            // An object flattened to nothing has no plane to hit.
            return false;
        }
        for (int i = 0; i < 4; ++i)
            corners[i] = m_handles[i]->CornerPoint();
        return QuadContainsPoint(static_cast<int>(object[0]), static_cast<int>(object[1]), corners);
    }
    // The four corners through one world matrix and one view mapping.
    const auto& a = Animation();
    const Point2 size = QuadHandleControl::PictureSize(a.get());
    const float w = size.x, h = size.y;
    const Matrix4f world = a ? a->worldTransform() : Matrix4f();
    const auto mapping = MakeViewMapping();
    const Point2 o = QuadHandleControl::PictureOrigin(a.get(), size);
    // The corners must go round the outline for the containment test. A 200 by 100 picture with
    // origin (-100, -50) gives (-100, -50), (100, -50), (100, 50) and (-100, 50).
    const Point3 local[4] = {{o.x, o.y, 0.0f}, {o.x + w, o.y, 0.0f}, {o.x + w, o.y + h, 0.0f}, {o.x, o.y + h, 0.0f}};
    for (int i = 0; i < 4; ++i) {
        const QPointF v = ObjectToView(world.TransformPoint(local[i]), mapping);
        corners[i] = Point2{static_cast<float>(v.x()), static_cast<float>(v.y())};
    }
    return QuadContainsPoint(x, y, corners);
}

bool QuadControl::mousePress(const MouseState& state)
{
    if (!hitTest(state.x, state.y))
        return false;
    const char* name = Object()->PositionPropertyName();
    // Without a position property the press is still accepted, but no edit is started.
    if (name)
        PropertyModifier::BeginEdit(name, Animation() ? Animation()->currentTime() : 0, Manager());
    return true;
}

void DragObjectPosition(const Control& control, const MouseState& state)
{
    const char* name = control.Object()->PositionPropertyName();
    const auto& animation = control.Animation();
    if (!name || !animation)
        return;
    // Both steps are computed because the selection may mix flat and 3D objects, and ApplyDelta
    // chooses per object. They cover the movement since the previous event, not since the press.
    const auto delta2D = control.DragDelta2D(state);
    const auto delta3D =
        control.DragDelta3D(state.previousX, state.previousY, state.x, state.y, control.ObjectPosition());
    PropertyModifier::ApplyDelta(name, delta2D, delta3D, animation->currentTime(), control.Manager());
}

bool QuadControl::mouseDrag(const MouseState& state)
{
    DragObjectPosition(*this, state);
    return true;
}

bool QuadControl::isInFrontOfCamera()
{
    if (!ViewCamera())
        return true;
    // One corner in front of the near plane is enough. A quad that crosses the plane stays in use,
    // and EdgeSegment clips the part behind it.
    for (const int corner : {0, 1, 3, 2}) {
        if (IsInFrontOfNearClipPlane(m_handles[corner]->CornerWorldPoint()))
            return true;
    }
    return false;
}

} // namespace kesp::ui::viewer
