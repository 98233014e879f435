/*
 * Draws an arrow along one axis of an object and moves the object along it when dragged, with the
 * arrow's size fixed in screen pixels times the device pixel ratio. Painting, hit test and drag
 * each derive the arrow afresh from the object's position and axis, so they match only while they
 * use the same distances. A press on the cone opens an edit of the position property. Each drag
 * event then projects the mouse movement since the previous event onto the arrow's screen
 * direction, converts it to a world distance and applies it as a step in the parent's space.
 */
#include <GL/glew.h>

#include "viewer/controls/ArrowControl.h"

#include "common/application/KespDocument.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "qvtl/gl/GLInfo.h"
#include "qvtl/gl/QvShaderProgramTable.h"
#include "qvtl/gl/QvVertexArrayObject.h"
#include "qvtl/gl/QvVertexBufferObject.h"
#include "qvtl/matl/QvQuaternion.h"
#include "render/TimelineProxy.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/HitTests.h"
#include "viewer/controls/LineBatch.h"
#include "viewer/controls/MouseState.h"
#include "viewer/controls/PropertyModifier.h"

#include <cmath>
#include <stdexcept>

namespace kesp::ui::viewer {

namespace {

constexpr float kTipDistance = 40.0f;
constexpr float kConeLength = 10.0f;
constexpr float kHitRadius = 10.0f;

} // namespace

ArrowControl::ArrowControl(const std::shared_ptr<ControlManager>& manager,
                           const std::shared_ptr<TimelineObject>& object, int axis)
    : Control(manager, object, object->ID(), object->DataType(), 1007, 103)
    , m_axis(axis)
{
}

std::shared_ptr<ArrowControl> ArrowControl::Create(const std::shared_ptr<TimelineObject>& object, int axis,
                                                   const std::shared_ptr<ControlManager>& manager)
{
    return std::make_shared<ArrowControl>(manager, object, axis);
}

Control::Vector3 ArrowControl::AxisVector()
{
    switch (m_axis) {
    case 0: return AxisX(false);
    case 1: return AxisY(false);
    default: return AxisZ(false);
    }
}

bool ArrowControl::hitTest(int x, int y)
{
    const float ratio = static_cast<float>(TimelineProxy()->DevicePixelRatio());
    const Point3 p = ObjectPosition();
    const Vector3 a = AxisVector();
    // The middle of the cone, between its base and its apex: a point along the axis moves
    // linearly with the distance in pixels, so one step to the middle does.
    const ViewMapping mapping = MakeViewMapping();
    const QPointF v = ObjectToView(PointAlongAxis(p, a, (kTipDistance - 0.5f * kConeLength) * ratio, mapping), mapping);
    // The target is a disc about that middle: at ratio 2 it lies 70 pixels from the object and has
    // a radius of 20. The comparison is strict, so a point at exactly the radius misses.
    const double radius = kHitRadius * ratio;
    const double dx = x - v.x();
    const double dy = y - v.y();
    return static_cast<float>(radius * radius) > static_cast<float>(dx * dx + dy * dy);
}

void ArrowControl::paintSelected()
{
    const float ratio = static_cast<float>(TimelineProxy()->DevicePixelRatio());
    const Point3 p = ObjectPosition();
    const Vector3 a = AxisVector();
    const Point3 tip = PointAlongAxis(p, a, kTipDistance * ratio);
    // With just one end behind the camera painting goes on; a tip behind it only drops the cone
    // further down.
    if (IsBehindCamera(p) && IsBehindCamera(tip))
        return;
    // Serves twice: it lightens the two other channels, so a hovered X arrow is (1, 0.5, 0.5), and
    // its being 0 selects the short shaft below.
    const float f = (IsPressed() || IsHovered()) ? 0.5f : 0.0f;
    const float colour[3] = {m_axis == 0 ? 1.0f : f, m_axis == 1 ? 1.0f : f, m_axis == 2 ? 1.0f : f};
    auto glPoint = [&](const Point3& world) {
        const QPointF v = GLToWidgetPoint(ObjectToView(world));
        return qvtl::matl::QvPoint<2, float>{static_cast<float>(v.x()), static_cast<float>(v.y())};
    };

    bool childPressed = false;
    for (const auto& child : Children())
        childPressed = childPressed || child->IsPressedInTree();
    LineBatch shaft(TimelineProxy(), Manager());
    LineBatch::Style style;
    style.r = colour[0];
    style.g = colour[1];
    style.b = colour[2];
    style.primitive = 0x0001; // GL_LINES
    style.smooth = true;
    if (!childPressed && f == 0.0f) {
        shaft.AddPoint(glPoint(p));
        shaft.AddPoint(glPoint(tip));
        style.lineWidth = 1.5f * ratio;
        shaft.Draw(style);
    } else {
        // While the arrow or a control below it is in use, the shaft gives way to a line reaching
        // 200 pixels, times the ratio, to both sides of the object.
        Point3 ends[2] = {PointAlongAxis(p, a, -200.0f * ratio), PointAlongAxis(p, a, 200.0f * ratio)};
        // Clipping applies only to a 3D object seen through a camera; otherwise the ends stay as
        // computed. When the clip answers false the line is left out, but the cone can still be
        // drawn.
        const bool kept = !(ViewCamera() && Animation()->is3D()) || ClipLineSegment(ends[0], ends[1]);
        if (kept)
            DrawFadingAxis(glPoint(ends[0]), glPoint(p), glPoint(ends[1]), colour, ratio);
    }
    if (IsBehindCamera(tip))
        return;

    const Point3 base = PointAlongAxis(p, a, (kTipDistance - kConeLength) * ratio);
    const Vector3 main = AxisVector();
    // This must differ from the cone's own axis: a vector turned about itself stays put, and the
    // whole rim would fall on one point.
    const Vector3 side = m_axis == 2 ? AxisX(false) : AxisZ(false);
    const auto tipPoint = glPoint(tip);
    LineBatch cone(TimelineProxy(), Manager());
    auto rim = [&](int i) {
        using namespace qvtl::matl;
        const QvQuaternion q = QuaternionFromAxisAngle(main, static_cast<float>(i) / 9.0f * 6.2831853f);
        Matrix4f rotation;
        QuaternionToMatrix(rotation, q);
        Vector3 turned = side;
        rotation.RotateVector(turned);
        return PointAlongAxis(base, turned, 0.5f * kConeLength * ratio);
    };
    // Rim and tip alternate, so every second triangle of the strip holds the tip twice and has no
    // area. With rim(0) repeated to close the cone, the 20 points give 18 triangles, 9 of which
    // are its sides, 40 degrees apart.
    for (int i = 0; i < 9; ++i) {
        cone.AddPoint(glPoint(rim(i)));
        cone.AddPoint(tipPoint);
    }
    cone.AddPoint(glPoint(rim(0)));
    cone.AddPoint(tipPoint);
    LineBatch::FillStyle fill;
    fill.r = colour[0];
    fill.g = colour[1];
    fill.b = colour[2];
    fill.a = 0.5f;
    fill.primitive = 0x0005; // GL_TRIANGLE_STRIP
    fill.fade = 1;
    cone.DrawFilled(fill);
}

void ArrowControl::DrawFadingAxis(const qvtl::matl::QvPoint<2, float>& from,
                                  const qvtl::matl::QvPoint<2, float>& centre, const qvtl::matl::QvPoint<2, float>& to,
                                  const float colour[3], float ratio)
{
    const auto proxy = TimelineProxy();
    const auto manager = Manager();
    const auto document = proxy ? proxy->Document() : nullptr;
    if (!manager || !document)
        return;
    if (!document->ShaderProgramTable())
        document->CreateShaderProgramTable();
    const auto table = document->ShaderProgramTable();
    if (!table)
        return;
    // Opaque at the object, transparent at both ends: two lines of per-vertex colour.
    const float r = colour[0], g = colour[1], b = colour[2];
    // Six floats per vertex: x, y and then the colour with its alpha. GL_LINES takes vertices in
    // pairs, so the centre appears twice, ending one line and starting the other.
    const float vertices[24] = {from.x,   from.y,   r, g, b, 0.0f, centre.x, centre.y, r, g, b, 1.0f,
                                centre.x, centre.y, r, g, b, 1.0f, to.x,     to.y,     r, g, b, 0.0f};
    const float width = static_cast<float>(proxy->WidgetWidth() * ratio);
    const float height = static_cast<float>(proxy->WidgetHeight() * ratio);
    Matrix4f m;
    // Maps device pixels with y upwards to clip space, so the three points must arrive in that
    // form.
    m.Ortho(0.0f, width, 0.0f, height, 0.0f, 1.0f);

    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const int index = qvtl::gl::QvShaderProgramTable::LineWidthColorRGBA;
    const GLuint program = table->ProgramName(index);
    glUseProgram(program);
    glUniformMatrix4fv(table->Locations(index).clipEyeMatrix, 1, GL_FALSE, m.Data());
    glUniform1f(glGetUniformLocation(program, "lineWidth"), ratio);
    glUniform2f(glGetUniformLocation(program, "viewportSize"), width, height);
    // The manager's vertex array for the view; the one bound before comes back afterwards, as
    // the batches drawn next rely on it.
    GLint previousArray = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousArray);
    const auto vertexArray = manager->DrawResources().vertexArray.lock();
    if (vertexArray)
        glBindVertexArray(vertexArray->Name());
    // Without a buffer only the drawing is skipped; the bindings and blending set above are still
    // undone below.
    if (const auto buffer = manager->UploadVertices(static_cast<int>(sizeof(vertices)), vertices)) {
        glBindBuffer(GL_ARRAY_BUFFER, buffer->Name());
        DrawVertexColorArrays(4, GL_LINES);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    glBindVertexArray(static_cast<GLuint>(previousArray));
    glUseProgram(0);
    glDisable(GL_BLEND);
    glDisable(GL_LINE_SMOOTH);
    qvtl::gl::CheckGLError();
}

bool ArrowControl::isInFrontOfCamera()
{
    // The flat view has no camera; asking for one would look for the shot's camera layer.
    const auto proxy = TimelineProxy();
    if (!proxy || proxy->ActiveViewStateConst().viewType == 0)
        return true;
    // Having no camera counts as being in front. Only the object's position is tested, not the
    // arrow's tip.
    const auto camera = ViewCamera();
    return !camera || camera->IsInFrontNearClipPlane(ObjectPosition());
}

bool ArrowControl::mousePress(const MouseState& state)
{
    if (!hitTest(state.x, state.y))
        return false;
    // Opens the edit on the same property that mouseDrag later changes; a press that misses
    // returns earlier and opens none.
    PropertyModifier::BeginEdit(Object()->PositionPropertyName(), Animation()->currentTime(), Manager());
    return true;
}

bool ArrowControl::mouseDrag(const MouseState& state)
{
    const float ratio = static_cast<float>(TimelineProxy()->DevicePixelRatio());
    const Point3 p = ObjectPosition();
    const Vector3 a = AxisVector();
    const QPointF o = ObjectToView(p);
    const QPointF t = ObjectToView(PointAlongAxis(p, a, kTipDistance * ratio));

    float nx = static_cast<float>(t.x() - o.x());
    float ny = static_cast<float>(t.y() - o.y());
    // An axis pointing at the viewer has almost no length on screen. Vertical mouse movement then
    // drives the arrow, and the division by nl stays clear of zero.
    if (std::abs(nx) <= 1e-5f && std::abs(ny) <= 1e-5f) {
        nx = 0.0f;
        ny = 1.0f;
    }
    const float nl = std::sqrt(nx * nx + ny * ny);
    nx /= nl;
    ny /= nl;
    const float mx = static_cast<float>(state.x - state.previousX);
    const float my = static_cast<float>(state.y - state.previousY);
    const float angle = AngleAroundPoint({0.0f, 0.0f}, {mx, my}, {nx, ny});
    // The signed part of the movement that runs along the arrow: on a direction of (1, 0), a
    // movement of (3, 4) has length 5 and cosine 0.6, which gives 3. Movement across the arrow is
    // dropped.
    const float length = std::cos(angle) * std::sqrt(mx * mx + my * my);

    const Vector3 d = ViewDeltaToWorld(static_cast<int>(o.x()), static_cast<int>(o.y()),
                                       static_cast<int>(o.x() + length * nx), static_cast<int>(o.y() + length * ny), p);
    float s = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // The root above loses the direction, so the dot product restores it: on (1, 0), a movement of
    // (-3, 4) gives -3 and moves the object back along its axis.
    if (mx * nx + my * ny < 0.0f)
        s = -s;

    Matrix4f parent = Animation()->parentTransform();
    // A parent scaled to zero along an axis has no inverse; the exception leaves before anything
    // is written.
    if (!parent.IsInvertible())
        throw std::runtime_error("You are trying to invert a matrix in ArrowControl that is not invertible.");
    const Matrix4f toParent = [&] {
        Matrix4f inverse = parent;
        inverse.Invert();
        return inverse;
    }();
    const Point3 moved = toParent.TransformPoint(Point3{p.x + s * a.x, p.y + s * a.y, p.z + s * a.z});
    // The step is a difference of two transformed points, so the parent's translation cancels out.
    // Under a parent that scales by 2, a move of 10 world units becomes a step of 5.
    const Point3 start = toParent.TransformPoint(p);
    const float step[3] = {moved.x - start.x, moved.y - start.y, moved.z - start.z};

    // Tries the step out first: if the object would no longer be in front of the near clip plane,
    // nothing is written and the event still counts as handled, so the object stops where it was.
    // Without a camera there is no such limit.
    if (const auto camera = ViewCamera()) {
        const Point3 local = Animation()->localTransform().TransformPoint(Point3{0.0f, 0.0f, 0.0f});
        const Point3 world = parent.TransformPoint(Point3{local.x + step[0], local.y + step[1], local.z + step[2]});
        if (!camera->IsInFrontNearClipPlane(world))
            return true;
    }
    // A step that moves nothing writes nothing (no empty undo entry).
    if (step[0] == 0.0f && step[1] == 0.0f && step[2] == 0.0f)
        return true;
    const float planar[2] = {step[0], step[1]};
    PropertyModifier::ApplyDelta(Object()->PositionPropertyName(), planar, step, Animation()->currentTime(), Manager());
    return true;
}

} // namespace kesp::ui::viewer
