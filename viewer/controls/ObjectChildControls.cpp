/*
 * Draws the outlines of particle shapes and layers, and finds where a view ray meets an object's
 * plane. Outlines are built as a flat list of world points in which each consecutive pair is one
 * segment. AddWorldSegment clips and projects a pair into a LineBatch, which is then drawn with
 * the style from OutlineStyle. The ray function works separately, undoing the view and object
 * matrices to return a point in object coordinates. glew.h stays the first include because it must
 * precede other OpenGL headers.
 */
#include <GL/glew.h>

#include "viewer/controls/ObjectChildControls.h"
#include "viewer/masks/MaskShapeGenerator.h"

#include "common/CommonModel.h"
#include "common/PropertyChangeMsg.h"
#include "common/TimelineModel.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextToken.h"
#include "engines/ledra/tracking/TrackingPoint.h"
#include "engines/pyxa/parts/DeflectorShape.h"
#include "engines/pyxa/parts/EmitterShape.h"
#include "engines/pyxa/parts/ForceShape.h"
#include "inspector/PropertyEditing.h"
#include "render/TimelineProxy.h"
#include "text/TextTools.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/ControlFactory.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/HitTests.h"
#include "viewer/controls/LineBatch.h"
#include "viewer/controls/MouseState.h"
#include "viewer/controls/PropertyModifier.h"
#include "viewer/controls/QuadHandleControl.h"
#include "viewer/controls/SelectedParts.h"
#include "viewer/selection/CanvasSelection.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>

#include <boost/variant/get.hpp>

#include <cmath>
#include <variant>

namespace kesp::ui::viewer {

namespace {

using Point2 = qvtl::matl::QvPoint<2, float>;
using Point3 = Control::Point3;
using Matrix4f = Control::Matrix4f;

double RatioOf(const Control& control)
{
    const auto proxy = control.TimelineProxy();
    return proxy ? proxy->DevicePixelRatio() : 1.0;
}

// The case numbers are positions in the variant's type list, so reordering that list would make
// boost::get throw here. Types beyond the four numeric ones read as 0.
float FloatOf(const ledra::PropertyValue& value)
{
    switch (value.which()) {
    case 0: return static_cast<float>(boost::get<int>(value));
    case 1: return static_cast<float>(boost::get<unsigned int>(value));
    case 2: return boost::get<float>(value);
    case 3: return static_cast<float>(boost::get<double>(value));
    default: return 0.0f;
    }
}

void AddCube(std::vector<Point3>& out, const Matrix4f& m, float s)
{
    // Bits 0, 1 and 2 of the index choose the sign of x, y and z. With s = 0.5, corner 5 (binary
    // 101) is (0.5, -0.5, 0.5) before the transform.
    auto corner = [&](int i) { return m.TransformPoint(Point3{(i & 1) ? s : -s, (i & 2) ? s : -s, (i & 4) ? s : -s}); };
    // Face z = -s, face z = +s, then the edges joining them.
    static const int face[4] = {0, 1, 3, 2};
    // The face order 0, 1, 3, 2 changes one bit per step and so follows the edges; counting 0, 1,
    // 2, 3 would draw diagonals. Adding 4 sets the z bit, giving the opposite face.
    for (int z : {0, 4}) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(corner(face[i] + z));
            out.push_back(corner(face[(i + 1) % 4] + z));
        }
    }
    for (int i = 0; i < 4; ++i) {
        out.push_back(corner(face[i]));
        out.push_back(corner(face[i] + 4));
    }
}

// Appends a circle of radius 1 in object space: plane 1 is yz, plane 2 is zx and other values give
// xy.
void AddCircle(std::vector<Point3>& out, const Matrix4f& m, int plane)
{
    constexpr int kSegments = 50;
    auto at = [&](int i) {
        const float a = static_cast<float>(2.0 * M_PI * i / kSegments);
        const float c = std::cos(a), s = std::sin(a);
        switch (plane) {
        case 1: return m.TransformPoint(Point3{0.0f, c, s});
        case 2: return m.TransformPoint(Point3{s, 0.0f, c});
        default: return m.TransformPoint(Point3{c, s, 0.0f});
        }
    };
    for (int i = 0; i < kSegments; ++i) {
        out.push_back(at(i));
        // The modulo joins point 49 back to point 0, closing the circle with 50 segments, or 100
        // points.
        out.push_back(at((i + 1) % kSegments));
    }
}

void AddLayerRectangle(std::vector<Point3>& out, const Matrix4f& m, const AbstractObjectAnimation& animation)
{
    // Where the renderer draws the layer's picture (centred on its origin).
    const Point2 size = QuadHandleControl::PictureSize(&animation);
    const Point2 o = QuadHandleControl::PictureOrigin(&animation, size);
    const float w = size.x, h = size.y;
    const Point3 c[4] = {{o.x, o.y, 0.0f}, {o.x + w, o.y, 0.0f}, {o.x + w, o.y + h, 0.0f}, {o.x, o.y + h, 0.0f}};
    static const int edges[4][2] = {{1, 0}, {2, 1}, {3, 2}, {0, 3}};
    for (const auto& e : edges) {
        out.push_back(m.TransformPoint(c[e[0]]));
        out.push_back(m.TransformPoint(c[e[1]]));
    }
}

// Puts the object's size into its matrix so that a unit cube becomes its box: with a half size of
// 0.5, a width of 200 reaches from -100 to 100 along the object's own x axis. Only three diagonal
// entries are written, so the default matrix has to be an identity.
Matrix4f BoxMatrix(const Matrix4f& world, const AbstractObjectAnimation& animation)
{
    Matrix4f box = world;
    Matrix4f scale;
    scale(0, 0) = FloatOf(animation.ValueAtTime("width"));
    scale(1, 1) = FloatOf(animation.ValueAtTime("height"));
    scale(2, 2) = FloatOf(animation.ValueAtTime("depth"));
    box *= scale;
    return box;
}

} // namespace

LineStyle OutlineStyle(double ratio, const ledra::KespColor& colour, int primitive)
{
    LineStyle style;
    // 1.5 logical pixels; at a device pixel ratio of 2 the line is 3 device pixels wide.
    style.lineWidth = static_cast<float>(ratio * 1.5);
    style.SetColor(colour);
    style.primitive = primitive;
    style.smooth = 1;
    style.shadow = 0;
    return style;
}

// The end points are taken by value so that clipping can shorten them without changing the
// caller's list.
void AddWorldSegment(const Control& control, LineBatch& batch, Point3 a, Point3 b, const Control::ViewMapping& mapping)
{
    const auto& animation = control.Animation();
    // Clipping has to come before projection, since a point behind the camera has no meaningful
    // place on screen. A segment with nothing left is dropped whole.
    if (control.ViewCamera() && animation && animation->is3D() && !control.ClipLineSegment(a, b))
        return;
    const QPointF from = control.GLToWidgetPoint(control.ObjectToView(a, mapping));
    const QPointF to = control.GLToWidgetPoint(control.ObjectToView(b, mapping));
    batch.AddSegment(Point2{static_cast<float>(from.x()), static_cast<float>(from.y())},
                     Point2{static_cast<float>(to.x()), static_cast<float>(to.y())});
}

ParticleShapeControl::ParticleShapeControl(const std::shared_ptr<TimelineObject>& object,
                                           const std::shared_ptr<ControlManager>& manager)
    : Control(manager, object, object->ID(), object->DataType(), 1017, 603)
{
    AddChild(ControlFactory::Create(1021, object, manager));
    AddChild(std::make_shared<OriginControl>(object, manager));
}

// Chooses geometry by object kind and then by the shape's type code. Codes and kinds without a
// case leave the point list empty, which Draw takes as nothing to paint.
ParticleShapeControl::Outline ParticleShapeControl::BuildOutline() const
{
    Outline outline;
    const auto& animation = Animation();
    if (!animation)
        return outline;
    const auto& held = Object()->GetObject();
    const Matrix4f world = animation->worldTransform();
    switch (ObjectKind()) {
    case 1701: {
        const auto* shape = std::get_if<std::shared_ptr<pyxa::EmitterShape>>(&held);
        // Covers two failures: the object holds another type, or it holds this type with an empty
        // pointer. Both throw instead of giving an empty outline.
        if (!shape || !*shape)
            throw boost::bad_get();
        outline.colour = 1;
        switch ((*shape)->TypeCode()) {
        case 1:
            AddCircle(outline.points, world, 0);
            outline.loop = true;
            break;
        case 2: {
            // A square of side 1 centred on the origin, so it reaches 0.5 each way where the
            // circle above reaches 1.
            const Point3 c[4] = {{-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}};
            for (int i = 0; i < 4; ++i) {
                outline.points.push_back(world.TransformPoint(c[i]));
                outline.points.push_back(world.TransformPoint(c[(i + 1) % 4]));
            }
            outline.loop = true;
            break;
        }
        case 3:
            // One circle in each of the three coordinate planes together suggests a sphere.
            for (int plane = 0; plane < 3; ++plane)
                AddCircle(outline.points, world, plane);
            break;
        // Unlike the deflector and force boxes, this cube takes its size from the world matrix
        // alone, without width, height or depth.
        case 4: AddCube(outline.points, world, 0.5f); break;
        case 5: AddLayerRectangle(outline.points, world, *animation); break;
        default: break;
        }
        break;
    }
    case 1800: {
        const auto* shape = std::get_if<std::shared_ptr<pyxa::DeflectorShape>>(&held);
        if (!shape || !*shape)
            throw boost::bad_get();
        outline.colour = 2;
        if ((*shape)->TypeCode() == 0)
            AddCube(outline.points, BoxMatrix(world, *animation), 0.5f);
        else if ((*shape)->TypeCode() == 1)
            AddLayerRectangle(outline.points, world, *animation);
        break;
    }
    case 1801: {
        const auto* shape = std::get_if<std::shared_ptr<pyxa::ForceShape>>(&held);
        if (!shape || !*shape)
            throw boost::bad_get();
        outline.colour = 3;
        // Force shapes with any other type code get a colour but no points, so nothing is drawn
        // for them.
        if ((*shape)->TypeCode() == 1)
            AddCube(outline.points, BoxMatrix(world, *animation), 0.5f);
        break;
    }
    default: break;
    }
    return outline;
}

void ParticleShapeControl::Draw()
{
    const Outline outline = BuildOutline();
    if (outline.points.empty())
        return;
    LineBatch batch(TimelineProxy(), Manager());
    const auto mapping = MakeViewMapping();
    // Steps by two because points come in pairs; testing i + 1 keeps the second read inside the
    // list, also when it is empty.
    for (std::size_t i = 0; i + 1 < outline.points.size(); i += 2)
        AddWorldSegment(*this, batch, outline.points[i], outline.points[i + 1], mapping);
    // The codes set by BuildOutline are 1 for emitters, 2 for deflectors and 3 for forces.
    const ledra::KespColor& colour =
        outline.colour == 1 ? OverlaySelectionBlue : (outline.colour == 2 ? OverlayRed : OverlayGreen);
    // A loop's segments are drawn as separate lines: each carries both of its ends, and a
    // clipped loop must not join its pieces.
    batch.Draw(OutlineStyle(RatioOf(*this), colour, GL_LINES));
}

void ParticleShapeControl::paintSelected() { Draw(); }
void ParticleShapeControl::paintUnselected() { Draw(); }

OutlineControl::OutlineControl(const std::shared_ptr<TimelineObject>& object,
                               const std::shared_ptr<ControlManager>& manager)
    : Control(manager, object, object->ID(), object->DataType(), 1022, 608)
{
}

void OutlineControl::Draw(bool selected)
{
    const auto& animation = Animation();
    if (!animation)
        return;
    // The same rectangle serves both states; selection changes only the colour.
    std::vector<Point3> points;
    AddLayerRectangle(points, animation->worldTransform(), *animation);
    LineBatch batch(TimelineProxy(), Manager());
    const auto mapping = MakeViewMapping();
    for (std::size_t i = 0; i + 1 < points.size(); i += 2)
        AddWorldSegment(*this, batch, points[i], points[i + 1], mapping);
    batch.Draw(OutlineStyle(RatioOf(*this), selected ? OverlaySelectionBlue : OverlayFaintWhite, GL_LINES));
}

void OutlineControl::paintSelected() { Draw(true); }
void OutlineControl::paintUnselected() { Draw(false); }

namespace {

// Works on its own copy, so the caller's matrix stays unchanged. A singular matrix throws, so
// callers wanting a plain failure test IsInvertible beforehand.
Matrix4f Inverted(Matrix4f m)
{
    if (!m.IsInvertible())
        throw std::runtime_error("The matrix cannot be inverted.");
    m.Invert();
    return m;
}

// The inverse transpose of the upper 3 x 3 part, as a 4 x 4 matrix; a flattened matrix throws.
Matrix4f PlaneNormalMatrix(const Matrix4f& m)
{
    Matrix4f upper;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            upper(r, c) = m(r, c);
    Matrix4f inverse = Inverted(upper);
    Matrix4f result;
    // Swapping the indices does the transpose. Normals need it under uneven scaling: doubling x
    // turns the direction (1, -1, 0) into (2, -1, 0), and the normal (1, 1, 0) must become (0.5,
    // 1, 0) to stay perpendicular.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result(r, c) = inverse(c, r);
    return result;
}

float Dot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

} // namespace

// Finds the point of the object's z = 0 plane under a view position, in object coordinates. On
// false, out is left untouched.
bool IntersectViewRayWithPlane(int viewType, const qvtl::matl::QvPoint<2, float>& viewPoint, const int viewSize[2],
                               double devicePixelRatio, const std::shared_ptr<glarn::GlarnCamera>& camera,
                               const qvtl::matl::QvMatrix<4, 4, float>& objectMatrix,
                               const qvtl::matl::QvMatrix<4, 4, float>& clipEyeMatrix,
                               qvtl::matl::QvPoint<3, float>& out)
{
    // Flips y to point upwards. The height is logical and the point is in device pixels: a height
    // of 600 at ratio 2 turns y = 100 into 1100.
    const Point3 p{viewPoint.x, static_cast<float>(viewSize[1] * devicePixelRatio) - viewPoint.y, 0.0f};
    if (!objectMatrix.IsInvertible() || !clipEyeMatrix.IsInvertible())
        return false;
    const Matrix4f objectInverse = Inverted(objectMatrix);
    if (!camera) {
        // Without a camera no ray is needed: the view is undone first, then the object's
        // transform.
        out = objectInverse.TransformPoint(Inverted(clipEyeMatrix).TransformPoint(p));
        return true;
    }
    Point3 a{0.0f, 0.0f, 0.0f}, b{0.0f, 0.0f, 0.0f};
    switch (viewType) {
    case 0: return false;
    case 1:
    case 2:
        // The ray starts at the camera and runs through the unprojected view point.
        a = camera->Position();
        b = Inverted(clipEyeMatrix).TransformPoint(p);
        break;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8: {
        // The depth row takes the viewing axis, so the two points differ along it only.
        Matrix4f axisView = clipEyeMatrix;
        // Types 3 and 4 look along z, 5 and 6 along x, 7 and 8 along y.
        const int column = viewType <= 4 ? 2 : (viewType <= 6 ? 0 : 1);
        axisView(2, column) = 1.0f;
        // The altered matrix needs its own test, as the one at the top covered only the unaltered
        // matrix and Inverted would throw.
        if (!axisView.IsInvertible())
            return false;
        const Matrix4f inverse = Inverted(axisView);
        a = inverse.TransformPoint(Point3{p.x, p.y, 1.0f});
        b = inverse.TransformPoint(p);
        break;
    }
    default: break;
    }
    // The normal matrix carries no translation, so TransformPoint can be used on a direction. Its
    // result need not have length 1, hence the division below, guarded against zero.
    Point3 n = PlaneNormalMatrix(objectMatrix).TransformPoint(Point3{0.0f, 0.0f, 1.0f});
    const float length = std::sqrt(Dot(n, n));
    if (length == 0.0f)
        return false;
    n = Point3{n.x / length, n.y / length, n.z / length};
    // The object's origin lies on its own z = 0 plane, so its world position fixes the plane
    // together with the normal.
    const Point3 p0 = objectMatrix.TransformPoint(Point3{0.0f, 0.0f, 0.0f});
    Point3 hit;
    if (IntersectRayPlane(a, b, p0, n, hit) != 1)
        return false;
    // The hit is in world space, so only the object's matrix remains to be undone.
    out = objectInverse.TransformPoint(hit);
    return true;
}

std::shared_ptr<OutlineControl> OutlineControl::Create(const std::shared_ptr<TimelineObject>& object,
                                                       const std::shared_ptr<ControlManager>& manager)
{
    return std::make_shared<OutlineControl>(object, manager);
}

} // namespace kesp::ui::viewer
