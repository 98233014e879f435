/*
 * Finds the layers or clips whose picture meets a polygon on the canvas, finds the nearest 3D
 * point under a click, and draws the edges of selected model meshes. SetComposition and
 * SetSequence choose the one target and the frame, each clearing the other target. Select then
 * projects every candidate's quad or triangles to canvas pixels and runs a convex overlap test,
 * while ClickIntersect goes the other way and sends a ray from the canvas into the world. Project,
 * composition and sequence are locked anew in each call, so one that has gone yields no result.
 * GLEW's header stands first because it must precede other OpenGL headers.
 */
#include <GL/glew.h>

#include "engines/glarn/GlarnSelect.h"

#include "engines/glarn/render/AssetFrames.h"
#include "engines/glarn/text/GlarnTextData.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/glarn/view/GlarnCanvas.h"
#include "engines/glarn/view/GlarnView.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/LayerAlignment.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/sequence/VisualObject.h"
#include "qvtl/gl/QvVertexArrayObject.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace kesp::glarn {

namespace {

using Point2 = qvtl::matl::QvPoint<2, double>;
using Matrix4d = GlarnCamera::Matrix4d;
using Polygon = std::vector<Point2>;

// The left operand is taken by value and serves as the result. Matrices act on column vectors, so
// in a product the rightmost factor is applied first.
Matrix4d operator*(Matrix4d a, const Matrix4d& b)
{
    a *= b;
    return a;
}

Matrix4d ToDouble(const ledra::Matrix4& m)
{
    Matrix4d r;
    for (int i = 0; i < 16; ++i)
        r[i] = m[i];
    return r;
}

// The picture of a unit quad (-0.5 .. 0.5) under clip-from-quad, in canvas pixels; false when a
// corner lies on or behind the eye (it has no place on the canvas).
bool ProjectQuad(const Matrix4d& clip, int canvasWidth, int canvasHeight, Polygon& out)
{
    // The corners run around the outline, so the projected points form a polygon whose neighbours
    // share an edge, as ConvexPolygonsMeet needs.
    static const double corners[4][2] = {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}};
    out.clear();
    for (const auto& c : corners) {
        // The quad lies at z = 0, so the third column of the matrix drops out.
        const double x = clip(0, 0) * c[0] + clip(0, 1) * c[1] + clip(0, 3);
        const double y = clip(1, 0) * c[0] + clip(1, 1) * c[1] + clip(1, 3);
        const double w = clip(3, 0) * c[0] + clip(3, 1) * c[1] + clip(3, 3);
        // Written as a negation so that a NaN w is refused as well.
        if (!(w > 0.0))
            return false;
        // Maps -1 .. 1 to 0 .. size: x / w = 0.5 on a 1920 pixel canvas gives 1440. Y is not
        // flipped, so -1 is canvas row 0, and the selection polygon must use the same direction.
        out.push_back(Point2{(x / w + 1.0) * 0.5 * canvasWidth, (y / w + 1.0) * 0.5 * canvasHeight});
    }
    return true;
}

// Separating-axis test of two convex polygons (either winding); touching counts as meeting.
// A collapsed polygon (an object scaled to nothing) meets nothing.
bool ConvexPolygonsMeet(const Polygon& a, const Polygon& b)
{
    // Shoelace formula; the absolute value makes the winding irrelevant.
    auto area = [](const Polygon& p) {
        double s = 0.0;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const Point2& u = p[i];
            const Point2& v = p[(i + 1) % p.size()];
            s += u.x * v.y - v.x * u.y;
        }
        return std::fabs(s) * 0.5;
    };
    // Only `a` is tested for collapse, so the order of the arguments matters: callers pass the
    // projected object first and the selection polygon second. A selection squeezed to a line or a
    // point, but still with three or more points, can therefore hit an object.
    if (a.size() < 3 || b.size() < 3 || area(a) <= 1e-9)
        return false;
    // Convex shapes are apart exactly when some edge normal separates them, so the edges of both
    // polygons must be tried.
    for (const Polygon* p : {&a, &b}) {
        for (std::size_t i = 0; i < p->size(); ++i) {
            const Point2& u = (*p)[i];
            const Point2& v = (*p)[(i + 1) % p->size()];
            const double nx = -(v.y - u.y);
            const double ny = v.x - u.x;
            // Repeated points give an edge without a direction, which cannot separate anything.
            if (nx == 0.0 && ny == 0.0)
                continue;
            // Both ranges start inverted, so the first projected point sets both ends.
            double minA = std::numeric_limits<double>::max(), maxA = -minA;
            double minB = minA, maxB = -minA;
            for (const Point2& q : a) {
                const double d = q.x * nx + q.y * ny;
                minA = std::min(minA, d);
                maxA = std::max(maxA, d);
            }
            for (const Point2& q : b) {
                const double d = q.x * nx + q.y * ny;
                minB = std::min(minB, d);
                maxB = std::max(maxB, d);
            }
            // Strict comparisons make ranges that share just an end value overlap: 0 .. 5 and 5 ..
            // 9 do not separate.
            if (maxA < minB || maxB < minA)
                return false;
        }
    }
    return true;
}

// The picture of a triangle under world-to-clip, in canvas pixels; false when a corner lies on
// or behind the eye.
bool ProjectTriangle(const Matrix4d& clip, const float* a, const float* b, const float* c, int canvasWidth,
                     int canvasHeight, Polygon& out)
{
    // Nothing is clipped against the near plane: one corner at or behind the eye drops the whole
    // triangle. `out` may then hold the corners done so far and must not be used.
    out.clear();
    for (const float* p : {a, b, c}) {
        const double x = clip(0, 0) * p[0] + clip(0, 1) * p[1] + clip(0, 2) * p[2] + clip(0, 3);
        const double y = clip(1, 0) * p[0] + clip(1, 1) * p[1] + clip(1, 2) * p[2] + clip(1, 3);
        const double w = clip(3, 0) * p[0] + clip(3, 1) * p[1] + clip(3, 2) * p[2] + clip(3, 3);
        if (!(w > 0.0))
            return false;
        out.push_back(Point2{(x / w + 1.0) * 0.5 * canvasWidth, (y / w + 1.0) * 0.5 * canvasHeight});
    }
    return true;
}

// Sets only two diagonal entries and relies on a default matrix being the identity.
Matrix4d Scaling(double x, double y)
{
    Matrix4d m;
    m(0, 0) = x;
    m(1, 1) = y;
    return m;
}

/// The unit quad placed on a text box's laid-out bounds in its plane; false without text or data.
bool TextQuad(const std::weak_ptr<GlarnTextData>& textData, const ledra::TextBox* box, Matrix4d& quad)
{
    const auto data = textData.lock();
    QPointF min;
    QPointF max;
    if (!data || !box || !data->GetTextBoundingBox(box, min, max))
        return false;
    // For bounds (10, 20) to (110, 60) the scale is 100 x 40 and the centre (60, 40), so the quad
    // corner (-0.5, -0.5) lands on (10, 20).
    quad = Scaling(max.x() - min.x(), max.y() - min.y());
    quad(0, 3) = (min.x() + max.x()) / 2;
    quad(1, 3) = (min.y() + max.y()) / 2;
    // Bounds without width or height count as no text, although `quad` has been written by then.
    return max.x() > min.x() && max.y() > min.y();
}

} // namespace

std::shared_ptr<GlarnSelect> GlarnSelect::Create(const std::shared_ptr<ledra::Project>& project)
{
    auto select = std::make_shared<GlarnSelect>();
    select->SetProject(project);
    return select;
}

void GlarnSelect::SetProject(const std::shared_ptr<ledra::Project>& project) { m_project = project; }

// A null camera is allowed: PickingCamera then picks one from the composition at this frame.
void GlarnSelect::SetComposition(const std::shared_ptr<ledra::CompositionAsset>& composition, int frame,
                                 const std::shared_ptr<GlarnCamera>& camera, std::uint8_t flag)
{
    m_composition = composition;
    m_sequence.reset();
    m_frame = frame;
    m_camera = camera;
    m_flag = flag;
}

std::shared_ptr<GlarnCamera> GlarnSelect::PickingCamera(const ledra::CompositionAsset& composition, int canvasWidth,
                                                        int canvasHeight) const
{
    // The camera given to SetComposition wins, then the camera layer active at the frame, then a
    // default camera for the canvas size.
    if (m_camera)
        return m_camera;
    const auto& settings = composition.Settings();
    // A pixel aspect ratio that is zero or negative is taken as square pixels.
    const double par = settings.PixelAspectRatioValue() > 0.0 ? settings.PixelAspectRatioValue() : 1.0;
    const auto cameraLayer = composition.ActiveCameraLayer(m_frame);
    if (cameraLayer) {
        return GlarnCamera::Create(canvasWidth, canvasHeight, static_cast<float>(par), cameraLayer, m_project.lock(),
                                   cameraLayer->GlobalFrameToRelativeTime(m_frame, settings.FrameRate()));
    }
    return GlarnCamera::CreateDefaultCamera(canvasWidth, canvasHeight, par);
}

// Draws the edges of each mesh whose material override is selected, over whatever is already in
// the current framebuffer. It needs a current OpenGL context, and `m_painter` and the uploaded
// buffers come into being only once a selected mesh is found.
void GlarnSelect::RenderSelectedWireFrameTriangles(const qvtl::matl::QvMatrix4_32f& projection,
                                                   const std::shared_ptr<qvtl::gl::QvShaderProgramTable>&,
                                                   const std::shared_ptr<qvtl::gl::QvVertexArrayObject>& quad,
                                                   const std::shared_ptr<ledra::Model3DLayer>& layer, float width) const
{
    const auto composition = m_composition.lock();
    const auto project = m_project.lock();
    if (!composition || !project || !layer || !quad)
        return;
    const auto camera = PickingCamera(*composition, composition->Width(), composition->Height());
    Matrix4d view;
    for (int i = 0; i < 16; ++i)
        view[i] = projection[i];
    // The caller's projection replaces the camera's own clip matrix; the camera contributes only
    // its eye matrix.
    view *= ToDouble(camera->EyeMatrixView());
    const ledra::RelativeTime time = layer->GlobalFrameToRelativeTime(m_frame, composition->Settings().FrameRate());
    const ledra::Matrix4 world =
        ledra::AlignedWorld(*layer, layer->WorldTransformationAtTime(time, project, true), time, project);
    GLint viewport[4] = {0, 0, 0, 0};
    // The edges are drawn with the size of the viewport in force, which need not be the
    // composition's size.
    glGetIntegerv(GL_VIEWPORT, viewport);
    const std::array<float, 2> size{float(viewport[2]), float(viewport[3])};
    bool stateSet = false;
    for (const auto& instance : layer->Model3DAssetInstances()) {
        const auto asset = instance
            ? std::dynamic_pointer_cast<ledra::Model3DAsset>(project->Assets().GetByID(instance->AssetID()))
            : nullptr;
        const auto geometry = asset ? m_geometries.Get(*asset) : nullptr;
        if (!geometry)
            continue;
        // Looked up at the first selected mesh of an instance and reused for its other meshes.
        const Model3DPainter::Buffers* buffers = nullptr;
        for (const auto& placed : ledra::PlaceModel3DMeshes(*geometry, *instance, world, time)) {
            const auto& mesh = geometry->Meshes()[placed.mesh];
            const auto override = ledra::MeshMaterialOverride(*instance, *asset, *geometry, mesh);
            if (!override || !override->IsSelected())
                continue;
            if (!m_painter)
                m_painter = std::make_unique<Model3DPainter>();
            if (!buffers)
                buffers = &m_painter->Upload(asset->ID(), *geometry);
            // Depth test and blending are switched off once, so that edges behind other surfaces
            // show too. They are left off on return, and remain untouched when nothing is
            // selected.
            if (!stateSet) {
                glDisable(GL_BLEND);
                glDisable(GL_DEPTH_TEST);
                stateSet = true;
            }
            Matrix4d clip = view;
            clip *= ToDouble(placed.world);
            qvtl::matl::QvMatrix4_32f clip32;
            // Narrowed to float only after the whole product is formed in double, which keeps
            // rounding small for distant models.
            for (int i = 0; i < 16; ++i)
                clip32[i] = static_cast<float>(clip[i]);
            m_painter->DrawEdges(buffers->meshes[placed.mesh], clip32, WireFrameColour(), width, size, quad->Name());
        }
    }
}

// Walks the triangles of all of the layer's model instances and stops with true as soon as the
// callback returns true. The corners are handed over in mesh space together with the mesh's world
// matrix, so the callback has to apply that matrix itself. False means that no callback accepted a
// triangle, or that the project is gone.
bool GlarnSelect::ForEachModelTriangle(
    const ledra::Model3DLayer& layer, int frame, double rate,
    const std::function<bool(const Matrix4d& world, const float* a, const float* b, const float* c)>& triangle) const
{
    const auto project = m_project.lock();
    if (!project)
        return false;
    const ledra::RelativeTime time = layer.GlobalFrameToRelativeTime(frame, rate);
    const ledra::Matrix4 world =
        ledra::AlignedWorld(layer, layer.WorldTransformationAtTime(time, project, true), time, project);
    for (const auto& instance : layer.Model3DAssetInstances()) {
        // An empty instance, an asset that is not a model, or one without geometry is skipped and
        // the walk goes on.
        const auto asset = instance
            ? std::dynamic_pointer_cast<ledra::Model3DAsset>(project->Assets().GetByID(instance->AssetID()))
            : nullptr;
        const auto geometry = asset ? m_geometries.Get(*asset) : nullptr;
        if (!geometry)
            continue;
        for (const auto& placed : ledra::PlaceModel3DMeshes(*geometry, *instance, world, time)) {
            const auto& mesh = geometry->Meshes()[placed.mesh];
            const Matrix4d meshWorld = ToDouble(placed.world);
            const float* p = mesh.positions.data();
            // The bound `t + 2` ignores an incomplete group at the end. Each index counts vertices
            // of three floats, so index 7 starts at float 21.
            for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
                if (triangle(meshWorld, p + 3 * mesh.triangles[t], p + 3 * mesh.triangles[t + 1],
                             p + 3 * mesh.triangles[t + 2]))
                    return true;
            }
        }
    }
    return false;
}

// A model is met when a single projected triangle meets the polygon, so a click in a hole of the
// mesh does not pick it. `triangle` lives outside the callback so that its storage is reused for
// every triangle.
bool GlarnSelect::ModelLayerMeets(const ledra::Model3DLayer& layer, const Matrix4d& view, int frame, double rate,
                                  int canvasWidth, int canvasHeight, const Polygon& polygon) const
{
    Polygon triangle;
    return ForEachModelTriangle(layer, frame, rate,
                                [&](const Matrix4d& world, const float* a, const float* b, const float* c) {
                                    return ProjectTriangle(view * world, a, b, c, canvasWidth, canvasHeight, triangle)
                                        && ConvexPolygonsMeet(triangle, polygon);
                                });
}

// Builds the matrix that takes the unit quad to the layer's picture in its own plane, before the
// layer's world transformation. Layers other than text and assets keep a size of zero and have no
// quad.
bool GlarnSelect::PictureQuad(const ledra::AbstractLayer& layer, const ledra::Project* project, Matrix4d& quad) const
{
    double width = 0.0, height = 0.0, contentPar = 1.0;
    quad = Scaling(1, 1);
    if (layer.Type() == ledra::LayerType_Text) {
        // Text is met where its layout lies, whatever the layer's size.
        if (!TextQuad(m_textData, static_cast<const ledra::TextLayer&>(layer).Text().get(), quad))
            return false;
        // TextQuad has already put the size into `quad`, so the final scaling must leave it
        // unchanged.
        width = height = 1.0;
    } else if (layer.Type() == ledra::LayerType_Asset && project) {
        const auto asset = project->Assets().GetByID(static_cast<const ledra::AssetLayer&>(layer).AssetID());
        if (asset) {
            width = asset->Width();
            height = asset->Height();
            contentPar = asset->PixelAspectRatioValue() > 0.0 ? asset->PixelAspectRatioValue() : 1.0;
        }
    }
    if (width <= 0.0 || height <= 0.0)
        return false;
    // The width is stretched by the pixel aspect ratio: a 720 x 576 asset with a ratio of 1.5 gets
    // a quad of 1080 x 576.
    quad = quad * Scaling(width * contentPar, height);
    return true;
}

namespace {

// Where the segment from `from` along `along` (t from 0 to 1) meets the triangle; false when it
// misses it or runs in its plane.
bool SegmentMeetsTriangle(const qvtl::matl::QvPoint<3, double>& from, const qvtl::matl::QvPoint<3, double>& along,
                          const qvtl::matl::QvPoint<3, double>& a, const qvtl::matl::QvPoint<3, double>& b,
                          const qvtl::matl::QvPoint<3, double>& c, double& t)
{
    using P = qvtl::matl::QvPoint<3, double>;
    auto minus = [](const P& u, const P& v) { return P{u.x - v.x, u.y - v.y, u.z - v.z}; };
    auto cross = [](const P& u, const P& v) {
        return P{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    };
    auto dot = [](const P& u, const P& v) { return u.x * v.x + u.y * v.y + u.z * v.z; };
    // This is the Möller-Trumbore method: u and v are the weights of b and c at the hit, and t is
    // the position along the segment.
    const P e1 = minus(b, a);
    const P e2 = minus(c, a);
    const P h = cross(along, e2);
    // Near zero when the segment runs parallel to the plane or the triangle has collapsed. Either
    // sign is accepted, so a triangle is hit from both sides.
    const double det = dot(e1, h);
    if (std::abs(det) < 1e-12)
        return false;
    const P s = minus(from, a);
    const double u = dot(s, h) / det;
    if (u < 0.0 || u > 1.0)
        return false;
    const P q = cross(s, e1);
    const double v = dot(along, q) / det;
    // The weight of a is 1 - u - v, so a sum above 1 lies beyond the edge from b to c.
    if (v < 0.0 || u + v > 1.0)
        return false;
    t = dot(e2, q) / det;
    // `t` is written even when the hit lies outside the segment; callers may read it only after
    // true.
    return t >= 0.0 && t <= 1.0;
}

} // namespace

// Works on a composition only; after SetSequence it returns false. `point` is written only when
// something is hit.
bool GlarnSelect::ClickIntersect(const std::shared_ptr<GlarnView>& view, int x, int y,
                                 qvtl::matl::QvPoint<3, float>& point) const
{
    using P = qvtl::matl::QvPoint<3, double>;
    const auto composition = m_composition.lock();
    const auto project = m_project.lock();
    if (!view || !view->Canvas() || !composition || !project)
        return false;
    const int canvasWidth = view->Canvas()->AssetWidth();
    const int canvasHeight = view->Canvas()->AssetHeight();
    if (canvasWidth <= 0 || canvasHeight <= 0)
        return false;
    const std::shared_ptr<GlarnCamera> camera = PickingCamera(*composition, canvasWidth, canvasHeight);
    // World to clip space; it has to be inverted to turn a canvas position into a ray, so a
    // singular camera gives no hit.
    Matrix4d clipToWorld = camera->ClipEyeMatrix_64f() * ToDouble(camera->EyeMatrixView());
    if (!clipToWorld.IsInvertible())
        return false;
    clipToWorld.Invert();
    // The ray from the near plane to the far plane through the point.
    const double ndcX = 2.0 * x / canvasWidth - 1.0;
    // The inverse of the mapping in ProjectQuad: row 270 of 1080 gives -0.5.
    const double ndcY = 2.0 * y / canvasHeight - 1.0;
    // Clip depth -1 is the near plane and 1 the far plane. `along` keeps its full length, so t
    // from 0 to 1 covers just the visible depth.
    const P from = clipToWorld.TransformPoint(P{ndcX, ndcY, -1.0});
    const P to = clipToWorld.TransformPoint(P{ndcX, ndcY, 1.0});
    const P along{to.x - from.x, to.y - from.y, to.z - from.z};
    // Infinity stands for no hit yet, and any real t is smaller.
    double nearest = std::numeric_limits<double>::infinity();
    // Moves the corners to world space, where the ray lives, and keeps the smallest t across all
    // layers, so the order of the layers does not decide.
    auto test = [&](const Matrix4d& world, const double* a, const double* b, const double* c) {
        const P corners[3] = {world.TransformPoint(P{a[0], a[1], a[2]}), world.TransformPoint(P{b[0], b[1], b[2]}),
                              world.TransformPoint(P{c[0], c[1], c[2]})};
        double t = 0.0;
        if (SegmentMeetsTriangle(from, along, corners[0], corners[1], corners[2], t) && t < nearest)
            nearest = t;
    };
    const auto& settings = composition->Settings();
    const auto& layers = composition->Layers();
    for (std::size_t i = 0; i < layers.Count(); ++i) {
        const ledra::LayerPtr& layer = layers.At(i);
        // The end frame is exclusive: a layer from 10 to 20 is tested at frames 10 to 19. 2D
        // layers are left out because they are not seen through the camera.
        if (!layer || !layer->IsVisible() || m_frame < layer->StartFrame() || m_frame >= layer->EndFrame()
            || layer->Dimension() == ledra::LayerDimensions_2D)
            continue;
        if (layer->Type() == ledra::LayerType_Model3D) {
            ForEachModelTriangle(static_cast<const ledra::Model3DLayer&>(*layer), m_frame, settings.FrameRate(),
                                 [&](const Matrix4d& world, const float* a, const float* b, const float* c) {
                                     const double da[3] = {a[0], a[1], a[2]};
                                     const double db[3] = {b[0], b[1], b[2]};
                                     const double dc[3] = {c[0], c[1], c[2]};
                                     test(world, da, db, dc);
                                     // Returning false keeps the walk going, since a later
                                     // triangle may be nearer.
                                     return false;
                                 });
            continue;
        }
        Matrix4d quad;
        if (!PictureQuad(*layer, project.get(), quad))
            continue;
        const ledra::RelativeTime time = layer->GlobalFrameToRelativeTime(m_frame, settings.FrameRate());
        const Matrix4d world =
            ToDouble(ledra::AlignedWorld(*layer, layer->WorldTransformationAtTime(time, project, true), time, project))
            * quad;
        static const double corners[4][3] = {{-0.5, -0.5, 0}, {0.5, -0.5, 0}, {0.5, 0.5, 0}, {-0.5, 0.5, 0}};
        // The quad is split along the diagonal from corner 0 to corner 2, so the two triangles
        // cover it without a gap.
        test(world, corners[0], corners[1], corners[2]);
        test(world, corners[0], corners[2], corners[3]);
    }
    if (!std::isfinite(nearest))
        return false;
    point = {static_cast<float>(from.x + nearest * along.x), static_cast<float>(from.y + nearest * along.y),
             static_cast<float>(from.z + nearest * along.z)};
    return true;
}

// The camera is cleared as well, because clips of a sequence are placed with a flat matrix.
void GlarnSelect::SetSequence(const std::shared_ptr<ledra::EditorSequence>& sequence, int frame)
{
    m_sequence = sequence;
    m_composition.reset();
    m_frame = frame;
    m_camera.reset();
}

// Appends to `ids` without clearing it. The polygon must be convex, in canvas pixels, and have at
// least three points; with fewer nothing is added. The canvas supplies the size on which the
// projection is based.
void GlarnSelect::Select(const std::shared_ptr<GlarnView>& view, const Polygon& polygon,
                         std::vector<qvtl::QvID>& ids) const
{
    if (!view || !view->Canvas() || polygon.size() < 3)
        return;
    const int canvasWidth = view->Canvas()->AssetWidth();
    const int canvasHeight = view->Canvas()->AssetHeight();
    if (const auto composition = m_composition.lock())
        SelectInComposition(*composition, canvasWidth, canvasHeight, polygon, ids);
    else if (const auto sequence = m_sequence.lock())
        SelectInSequence(*sequence, canvasWidth, canvasHeight, polygon, ids);
}

void GlarnSelect::SelectInComposition(const ledra::CompositionAsset& composition, int canvasWidth, int canvasHeight,
                                      const Polygon& polygon, std::vector<qvtl::QvID>& ids) const
{
    const auto& settings = composition.Settings();
    const double par = settings.PixelAspectRatioValue() > 0.0 ? settings.PixelAspectRatioValue() : 1.0;
    // The chain starts with this composition's ID, so a nested shot that leads back to it is
    // refused in LayerMeets.
    Picking picking{canvasWidth, canvasHeight,
                    polygon,     GlarnCamera::FlatClipEyeMatrix(canvasWidth, canvasHeight, par),
                    Matrix4d(),  {composition.ID()}};
    const std::shared_ptr<GlarnCamera> camera = PickingCamera(composition, canvasWidth, canvasHeight);
    // Used for 3D layers, while the flat matrix above serves 2D layers.
    picking.cameraClip = camera->ClipEyeMatrix_64f() * ToDouble(camera->EyeMatrixView());
    const auto& layers = composition.Layers();
    // Index 0 is drawn last, on top.
    for (std::size_t i = 0; i < layers.Count(); ++i) {
        const ledra::LayerPtr& layer = layers.At(i);
        if (!layer || !layer->IsVisible() || m_frame < layer->StartFrame() || m_frame >= layer->EndFrame())
            continue;
        // A top-level layer has no prefix and follows its own dimension setting. IDs are appended
        // in layer order, so the topmost hit comes first.
        if (LayerMeets(*layer, m_frame, settings.FrameRate(), nullptr, false, picking))
            ids.push_back(layer->ID());
    }
}

// Returns the composition behind an asset layer set to 3DUnrolled, otherwise null. The pointer is
// borrowed and does not extend the asset's life, so the project must keep the asset while it is
// used.
const ledra::CompositionAsset* GlarnSelect::UnrolledShot(const ledra::AbstractLayer& layer,
                                                         const ledra::Project& project)
{
    if (layer.Type() != ledra::LayerType_Asset || layer.Dimension() != ledra::LayerDimensions_3DUnrolled)
        return nullptr;
    const auto asset = project.Assets().GetByID(static_cast<const ledra::AssetLayer&>(layer).AssetID());
    if (!asset || asset->Type() != ledra::AssetType_Composition)
        return nullptr;
    return static_cast<const ledra::CompositionAsset*>(asset.get());
}

// Tests one layer against the polygon and calls itself for the inner layers of an unrolled shot.
// `prefix` is the world placement of the enclosing shots, null at the top level, and `frame` and
// `rate` belong to the composition that directly holds the layer.
bool GlarnSelect::LayerMeets(const ledra::AbstractLayer& layer, int frame, double rate, const Matrix4d* prefix,
                             bool flatten, Picking& picking) const
{
    const auto project = m_project.lock();
    const ledra::RelativeTime time = layer.GlobalFrameToRelativeTime(frame, rate);
    // An inner layer of an unrolled shot is seen through the camera, placed by the prefix (an
    // inner 2D layer flat on its shot's z = 0 plane).
    Matrix4d place;
    if (prefix) {
        place = *prefix;
        if (flatten) {
            // Scaling z by zero is applied before the prefix, so the layer is flattened in its
            // shot's space and then placed with the shot.
            Matrix4d drop;
            drop(2, 2) = 0.0;
            place *= drop;
        }
    }
    const bool threeD = prefix || layer.Dimension() != ledra::LayerDimensions_2D;
    const Matrix4d view = (threeD ? picking.cameraClip : picking.flat) * place;
    // Handled before the quad path because models are tested triangle by triangle; ModelLayerMeets
    // adds the layer's own world transformation to `view`.
    if (layer.Type() == ledra::LayerType_Model3D)
        return ModelLayerMeets(static_cast<const ledra::Model3DLayer&>(layer), view, frame, rate, picking.width,
                               picking.height, picking.polygon);
    if (const ledra::CompositionAsset* nested = project ? UnrolledShot(layer, *project) : nullptr) {
        // Picked by the pixels of its inner layers; a shot reaching itself, or nesting beyond
        // the bound, has none there.
        constexpr std::size_t kMaxNesting = 16;
        // The chain also holds the outermost composition, so 16 nested shots can be entered and a
        // seventeenth is refused.
        if (picking.chain.size() > kMaxNesting
            || std::find(picking.chain.begin(), picking.chain.end(), nested->ID()) != picking.chain.end())
            return false;
        // Each level multiplies its own placement onto the prefix, so deeper layers carry the
        // placement of all the shots around them.
        const Matrix4d outer = place
            * ToDouble(ledra::AlignedWorld(layer, layer.WorldTransformationAtTime(time, project, true), time, project));
        const double innerRate = nested->Settings().FrameRate();
        // The small addition absorbs rounding before the floor: 11.9999999 becomes frame 12, not
        // 11.
        const int innerFrame = static_cast<int>(
            std::floor(AssetFrame(*nested, static_cast<const ledra::AssetLayer&>(layer), frame, rate) + 1e-6));
        picking.chain.push_back(nested->ID());
        bool meets = false;
        const auto& layers = nested->Layers();
        // The loop ends through its condition rather than a return, so the ID pushed above is
        // popped on a hit too. Without that, a second layer showing the same shot would look like
        // a cycle.
        for (std::size_t i = 0; i < layers.Count() && !meets; ++i) {
            const ledra::LayerPtr& inner = layers.At(i);
            // Inner layers are timed by the shot's own frame, not the outer one. Camera layers
            // have no picture to hit.
            if (!inner || !inner->IsVisible() || innerFrame < inner->StartFrame() || innerFrame >= inner->EndFrame()
                || inner->Type() == ledra::LayerType_Camera)
                continue;
            meets = LayerMeets(*inner, innerFrame, innerRate, &outer, inner->Dimension() == ledra::LayerDimensions_2D,
                               picking);
        }
        picking.chain.pop_back();
        return meets;
    }
    Matrix4d quad;
    if (!PictureQuad(layer, project.get(), quad))
        return false;
    // Read from right to left: unit quad to picture, picture to world, then through the enclosing
    // shots and the view to clip space.
    const Matrix4d clip = view
        * ToDouble(ledra::AlignedWorld(layer, layer.WorldTransformationAtTime(time, project, true), time, project))
        * quad;
    Polygon projected;
    return ProjectQuad(clip, picking.width, picking.height, projected)
        && ConvexPolygonsMeet(projected, picking.polygon);
}

// The counterpart of SelectInComposition for a sequence: clips are placed by the flat matrix
// alone, without camera or nesting. Tracks are walked from last to first, so IDs from the topmost
// track come first.
void GlarnSelect::SelectInSequence(const ledra::EditorSequence& sequence, int canvasWidth, int canvasHeight,
                                   const Polygon& polygon, std::vector<qvtl::QvID>& ids) const
{
    const auto project = m_project.lock();
    const auto& settings = sequence.Settings();
    const double par = settings.PixelAspectRatioValue() > 0.0 ? settings.PixelAspectRatioValue() : 1.0;
    const Matrix4d flat = GlarnCamera::FlatClipEyeMatrix(canvasWidth, canvasHeight, par);
    Polygon quad;
    const auto& tracks = sequence.VideoTracks();
    // The last track is drawn last, on top.
    for (auto track = tracks.rbegin(); track != tracks.rend(); ++track) {
        if (!*track)
            continue;
        for (const auto& object : (*track)->Objects()) {
            const auto visual = std::dynamic_pointer_cast<ledra::VisualObject>(object);
            if (!visual || m_frame < visual->StartFrame() || m_frame >= visual->EndFrame())
                continue;
            // The sequence's frame size is the default, kept by clips that show no asset and by
            // those whose asset is missing or has no size.
            double width = settings.Width(), height = settings.Height(), contentPar = 1.0;
            Matrix4d area = Scaling(1, 1);
            if (visual->ContentType() == ledra::AbstractSequenceObject::Content_Text) {
                if (!TextQuad(m_textData, static_cast<const ledra::TextVisualObject&>(*visual).Text().get(), area))
                    continue;
                // The text bounds are already in `area`; for other clips `area` is the identity
                // and the size comes from width and height.
                width = height = 1.0;
            } else if (const auto assetClip = std::dynamic_pointer_cast<ledra::AssetVisualObject>(visual)) {
                const auto asset = project ? project->Assets().GetByID(assetClip->AssetID()) : nullptr;
                if (asset && asset->Width() > 0 && asset->Height() > 0) {
                    width = asset->Width();
                    height = asset->Height();
                    contentPar = asset->PixelAspectRatioValue() > 0.0 ? asset->PixelAspectRatioValue() : 1.0;
                }
            }
            const auto time = visual->PlayheadRelativeTime(m_frame, settings.FrameRate());
            const Matrix4d clip =
                flat * ToDouble(visual->TransformationAtTime(time)) * area * Scaling(width * contentPar, height);
            if (ProjectQuad(clip, canvasWidth, canvasHeight, quad) && ConvexPolygonsMeet(quad, polygon))
                ids.push_back(visual->ID());
        }
    }
}

// A second call for the same asset replaces the stored count.
void GlarnSelect::AddModel3D(const qvtl::QvID& assetId, std::uint64_t geometryBatchCount)
{
    m_models[assetId] = geometryBatchCount;
}

// Drops the asset from all three stores whatever the count. The painter may not exist, since it is
// created only when a selected mesh is first drawn.
void GlarnSelect::RemoveFromCache(const qvtl::QvID& assetId, std::uint64_t geometryBatchCount)
{
    (void)geometryBatchCount;
    m_models.erase(assetId);
    m_geometries.Remove(assetId);
    if (m_painter)
        m_painter->Remove(assetId);
}

} // namespace kesp::glarn
