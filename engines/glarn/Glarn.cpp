/*
 * Turns one frame of a shot or a sequence into pixels with OpenGL. Rendering runs through
 * RenderCompositionInto or RenderSequenceInto to DrawLayers or DrawClips, which fetch a picture
 * for a layer or clip, run its effects and composite it onto the bound canvas; DeliverFrame then
 * reads the canvas back. Nested shots and reflections re-enter RenderCompositionInto with a larger
 * depth and share the nesting list, switches and compositor set up at depth 0. The compositor
 * draws into one bound canvas, so code that rendered elsewhere must bind its own again.
 * BeginExport and EndExport bracket an export, during which files are decoded ahead on other
 * threads.
 */
#include <GL/glew.h>

#include "engines/glarn/Glarn.h"
#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/PreRenders.h"

#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/glarn/GlarnSelect.h"
#include "engines/glarn/render/AssetFrames.h"
#include "engines/glarn/render/DepthOrder.h"
#include "engines/glarn/render/EffectPasses.h"
#include "engines/glarn/render/ExportTarget.h"
#include "engines/glarn/render/LayerCompositor.h"
#include "engines/glarn/render/LensBlur.h"
#include "engines/glarn/render/MaskRasterizer.h"
#include "engines/glarn/render/SceneLights.h"
#include "engines/glarn/render/ShadowMaps.h"
#include "engines/glarn/render/TextPainter.h"
#include "engines/glarn/render/TransitionMix.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DGroup.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/KespTime.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/layers/LayerAlignment.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/layers/TransformMath.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/GradeVisualObject.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VisualObject.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/zelk/BuiltInEffects.h"
#include "engines/zelk/PluginManager.h"
#include "engines/zelk/ScopeEffects.h"

#include "qvtl/gl/GLDrawing.h"
#include "qvtl/gl/GLInfo.h"
#include "qvtl/gl/QvFrameBuffer.h"
#include "qvtl/gl/QvShaderProgramTable.h"
#include "qvtl/gl/QvTexture.h"
#include "qvtl/gl/QvVertexArrayObject.h"
#include "qvtl/gl/QvVertexBufferObject.h"

#include <boost/variant/get.hpp>

#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <future>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kesp::glarn {

using qvtl::gl::CheckGLError;

namespace {

// DrawTextureQuad sends corners that are already in clip space, so its program gets this matrix
// and leaves them where they are.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

/// Pictures larger than this on a side, or than kMaxPictureBytes, are not loaded.
constexpr int kMaxPictureSide = 16384;
// For large square pictures this is the tighter of the two limits: 16384 x 16384 at four bytes a
// pixel would take 1 GiB, while about 11585 x 11585 just fits into these 512 MiB.
constexpr qint64 kMaxPictureBytes = 512ll * 1024 * 1024;

/// The picture of the file, premultiplied RGBA; a null image for a file that cannot be read or
/// is too large. Safe on any thread.
QImage ReadPicture(const std::wstring& path)
{
    QImageReader reader(QString::fromStdWString(path));
    // The size comes from the file's header, so an oversized picture is turned away before memory
    // is spent on its pixels. Formats that cannot tell their size up front give an invalid one;
    // they pass here and meet the side limit after decoding.
    const QSize size = reader.size();
    if (size.isValid()
        && (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide
            || qint64(size.width()) * size.height() * 4 > kMaxPictureBytes))
        return {};
    const QImage image = reader.read();
    if (image.isNull() || image.width() > kMaxPictureSide || image.height() > kMaxPictureSide)
        return {};
    // This layout is byte for byte what OpenGL reads as GL_RGBA with GL_UNSIGNED_BYTE, which is
    // how ImagePixels uploads it. The colour is premultiplied because the blending here adds the
    // source colour as it is.
    return image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
}

/// Composite shots nested deeper than this draw nothing there.
constexpr int kMaxNesting = 16;

using Matrix4d = qvtl::matl::QvMatrix<4, 4, double>;
using Matrix4f = qvtl::matl::QvMatrix<4, 4, float>;
using Point3f = qvtl::matl::QvPoint<3, float>;

// Transforms arrive as floats, but the products of projection, eye and world matrices are taken in
// doubles and narrowed once by ToFloat just before drawing, so rounding does not pile up along the
// chain. The copy goes by linear index, so both matrix types must store their elements in the same
// order.
Matrix4d ToDouble(const Matrix4f& m)
{
    Matrix4d d;
    for (int i = 0; i < 16; ++i)
        d[i] = m[i];
    return d;
}

Matrix4f ToFloat(const Matrix4d& m)
{
    Matrix4f f;
    for (int i = 0; i < 16; ++i)
        f[i] = static_cast<float>(m[i]);
    return f;
}

/// A request the engine can serve: a size of at least one pixel within the largest texture.
bool IsValidRequest(const FrameRequest& r)
{
    return r.width > 0 && r.height > 0 && r.width <= GlarnOpenGLInfo::MaxTextureWidth()
        && r.height <= GlarnOpenGLInfo::MaxTextureHeight();
}

// Points are column vectors with the translation in column 3, so the right-hand matrix acts first:
// projection * eye * world takes a point from the layer to the world, then to the eye, then to
// clip space. The left side is taken by value and becomes the result.
Matrix4d operator*(Matrix4d a, const Matrix4d& b)
{
    a *= b;
    return a;
}

/// A 2D layer is drawn flat whatever its depth, stacked by the layer order alone: its clip
/// depth is dropped to 0, so that no depth clipping hides it.
Matrix4d FlatAtAnyDepth(Matrix4d clip)
{
    // Row 2 is the one that yields clip z. With it zeroed, z is 0 for any point, which lies within
    // -w to w while w is positive; x, y and w are untouched, so the place on screen does not
    // change.
    for (int c = 0; c < 4; ++c)
        clip(2, c) = 0.0;
    return clip;
}

// Builds on a default-constructed matrix being the identity, as the empty prefix Matrix4d() given
// to UnrollInto does too.
Matrix4d Scaling(double x, double y)
{
    Matrix4d m;
    m(0, 0) = x;
    m(1, 1) = y;
    return m;
}

/// A picture of width x height with its centre at (cx, cy) of its plane.
Matrix4d PictureQuad(double cx, double cy, double width, double height)
{
    // Maps the compositor's unit quad, whose corners lie at -0.5 and 0.5, onto the picture's
    // rectangle. With width 1920 and cx 0, the left edge lands at -960 and the right one at 960.
    Matrix4d m = Scaling(width, height);
    m(0, 3) = cx;
    m(1, 3) = cy;
    return m;
}

/// How many screen pixels one unit of a layer's plane covers at most (1 for a layer drawn
/// through a camera): text is painted that sharp.
double LargestScale(const Matrix4f& world, bool threeD)
{
    if (threeD)
        return 1.0;
    // The lengths of the matrix's first two columns are the scales along the layer's x and y axes,
    // whatever its rotation. Scales of 2 and 3 give 3; anything at or below 1, or not finite,
    // gives 1; 64 is the ceiling, so that a huge zoom does not ask for a huge text image.
    const double x = std::hypot(double(world(0, 0)), double(world(1, 0)));
    const double y = std::hypot(double(world(0, 1)), double(world(1, 1)));
    const double s = std::max(x, y);
    return std::isfinite(s) && s > 1.0 ? std::min(s, 64.0) : 1.0;
}

/// The scale a painted content of width x height is painted at, so that its image fits the
/// largest texture and kMaxPictureBytes; 1 when it fits already. It is drawn at its full size.
double PaintScale(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 1.0;
    double scale = 1.0;
    const int maxW = GlarnOpenGLInfo::MaxTextureWidth();
    const int maxH = GlarnOpenGLInfo::MaxTextureHeight();
    // Each side limit can only lower the scale. With a largest texture of 16384, a content 32768
    // wide gets 0.5, and both sides shrink by it so that the proportions hold.
    if (maxW > 0 && width > maxW)
        scale = std::min(scale, double(maxW) / width);
    if (maxH > 0 && height > maxH)
        scale = std::min(scale, double(maxH) / height);
    // The bytes are counted after the side limits have had their effect; the scale goes in squared
    // because it shrinks both sides. The root below turns the ratio of areas back into a ratio of
    // sides: 1 GiB against the limit of 512 MiB gives about 0.707.
    const double bytes = 4.0 * width * height * scale * scale;
    if (bytes > double(kMaxPictureBytes))
        scale *= std::sqrt(double(kMaxPictureBytes) / bytes);
    return scale;
}

float LayerOpacity(const ledra::PropertyManager& properties, double time)
{
    const ledra::PropertyValue value = properties.ValueAtFractionalTime("opacity", false, time);
    // The pointer form of boost::get yields null instead of throwing, so a property that holds
    // another type counts as fully opaque. The stored value is a percentage: 25 gives 0.25, and
    // 150 is held at 1.
    if (const float* percent = boost::get<float>(&value))
        return std::clamp(*percent / 100.0f, 0.0f, 1.0f);
    return 1.0f;
}

std::array<float, 4> Premultiplied(const ledra::KespColor& colour)
{
    // Half-transparent pure red (1, 0, 0, 0.5) becomes (0.5, 0, 0, 0.5). The components are read
    // with the linear flag off.
    const float a = colour.A();
    return {colour.R(false) * a, colour.G(false) * a, colour.B(false) * a, a};
}

} // namespace

namespace {

/// Layers whose picture motion blur smears: pictures, 3D effects, 3D models, grades and text,
/// with their own motion-blur switch on.
bool IsBlurredLayer(const ledra::AbstractLayer& layer)
{
    // Layers turned away here are read in a sub-frame sample at the frame's own time and through
    // the frame's own camera, so averaging the samples leaves them sharp. The exception is a layer
    // inside an unrolled shot that is itself blurred: it is seen through the sample's camera.
    switch (layer.Type()) {
    case ledra::LayerType_Asset:
    case ledra::LayerType_Effect3D:
    case ledra::LayerType_Model3D:
    case ledra::LayerType_Grade:
    case ledra::LayerType_Text: return layer.IsMotionBlurEnabled();
    default: return false;
    }
}

/// The longest path, in pixels of a width x height canvas, of a corner of the unit quad whose
/// clip matrix at step s (0 to `steps`) `clipAt(s)` gives.
template <class ClipAt>
double LongestCornerPath(int steps, double width, double height, const ClipAt& clipAt)
{
    // Holds where each corner stood at the step before, in pixels from the canvas centre. Leaving
    // out the shift to the canvas corner is harmless, as only differences of positions are used.
    std::array<std::array<double, 2>, 4> previous{};
    double travelled[4] = {0, 0, 0, 0};
    for (int s = 0; s <= steps; ++s) {
        const Matrix4d clip = clipAt(s);
        static const double corners[4][2] = {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}};
        for (int c = 0; c < 4; ++c) {
            const double x = corners[c][0];
            const double y = corners[c][1];
            const double w = clip(3, 0) * x + clip(3, 1) * y + clip(3, 3);
            // A corner at or behind the eye has no place on screen, so it adds no length at this
            // step. Written as a negation, the test turns a NaN away as well.
            if (!(w > 1e-9))
                continue;
            const std::array<double, 2> p{(clip(0, 0) * x + clip(0, 1) * y + clip(0, 3)) / w * 0.5 * width,
                                          (clip(1, 0) * x + clip(1, 1) * y + clip(1, 3)) / w * 0.5 * height};
            // The length is summed step by step rather than taken from start to end: a corner that
            // swings 10 pixels out and 10 back counts as 20, though it ends where it began, and
            // needs samples for those 20.
            if (s > 0)
                travelled[c] += std::hypot(p[0] - previous[c][0], p[1] - previous[c][1]);
            previous[c] = p;
        }
    }
    return std::max({travelled[0], travelled[1], travelled[2], travelled[3]});
}

/// The sample offsets (ms after the frame's time) of a shutter open from `open` for `length`
/// ms: `most` samples, or with `adaptive` one for every 2 pixels of `movement` (1 to `most`).
int ShutterSamples(double open, double length, int most, bool adaptive, double movement, std::vector<double>& offsets)
{
    // With `adaptive`, a path of 7 pixels gives 4 samples and a still picture gives 1. `most` must
    // be at least 1 for the clamp to hold.
    int samples = most;
    if (adaptive)
        // (a thousandth of a pixel below a whole count is that count: the path is summed in steps)
        samples = static_cast<int>(std::clamp(std::ceil(movement / 2.0 - 1e-3), 1.0, double(most)));
    // Each sample sits in the middle of its share of the open time, so the set is balanced around
    // the shutter's middle. From 0 for 20 ms, four samples lie at 2.5, 7.5, 12.5 and 17.5 ms.
    for (int i = 0; i < samples; ++i)
        offsets.push_back(open + length * (i + 0.5) / samples);
    return samples;
}

/// Steps a blurred picture's path across the open shutter is followed in.
constexpr int kPathSteps = 16;

/// What a clip's motion blur uses, the shot settings' defaults: a sequence has no settings of its own.
constexpr double kClipShutterAngle = 180.0;
// A quarter turn before the frame's time with half a turn open puts the frame's time in the
// middle: at 25 frames a second a frame lasts 40 ms and the shutter is open from -10 to +10 ms.
constexpr double kClipShutterPhase = -90.0;
// An upper bound: ClipMotionBlurSamples asks for adaptive sampling, so slower clips take fewer.
constexpr int kClipSamples = 20;

/// The viewport pixels [x0, x1) x [y0, y1) around `points` (clip space, each in front of the
/// eye) grown by `grow` pixels, within the viewport; empty (x0 >= x1) for none.
std::array<int, 4> PixelBox(const std::vector<std::array<double, 4>>& points, const std::array<int, 2>& viewport,
                            double grow)
{
    // The bounds start inside out, so with no points hi stays below lo and the empty box is
    // returned.
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (const auto& p : points) {
        for (int a = 0; a < 2; ++a) {
            // Dividing by w gives -1 to 1 across the viewport, which is moved to 0 to 1 and then
            // scaled to pixels counted from the lower left corner.
            const double at = (p[a] / p[3] * 0.5 + 0.5) * viewport[a];
            lo[a] = std::min(lo[a], at);
            hi[a] = std::max(hi[a], at);
        }
    }
    std::array<int, 4> box{0, 0, 0, 0};
    if (!(hi[0] >= lo[0]) || !(hi[1] >= lo[1]))
        return box;
    // Limiting happens on the double, before the conversion, so a corner projected very far off
    // screen cannot overflow the int.
    const auto clamp = [](double v, int most) { return int(std::max(0.0, std::min(double(most), v))); };
    // Low edges round down and high edges round up, so partly covered pixels stay inside. From
    // 10.4 to 20.2 grown by 3 gives the pixels 7 to 24.
    box[0] = clamp(std::floor(lo[0] - grow), viewport[0]);
    box[1] = clamp(std::floor(lo[1] - grow), viewport[1]);
    box[2] = clamp(std::ceil(hi[0] + grow), viewport[0]);
    box[3] = clamp(std::ceil(hi[1] + grow), viewport[1]);
    return box;
}

/// Limits drawing to `box` (pixels [x0, x1) x [y0, y1)).
void ScissorTo(const std::array<int, 4>& box)
{
    // Leaves the scissor test on, and it also limits glClear. Callers switch it off when they are
    // done, or later drawing would be cut to this box.
    glEnable(GL_SCISSOR_TEST);
    // A negative width or height is an OpenGL error, so an inside-out box is turned into an empty
    // one.
    glScissor(box[0], box[1], std::max(0, box[2] - box[0]), std::max(0, box[3] - box[1]));
}

/// The eight corners of the box around a mesh's positions (x, y, z triples); none for no positions.
std::vector<std::array<double, 3>> BoxCorners(const std::vector<float>& positions)
{
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    // Stops while a full triple is left, so stray floats at the end of the array are not read as a
    // vertex.
    for (std::size_t v = 0; v + 2 < positions.size(); v += 3) {
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], double(positions[v + a]));
            hi[a] = std::max(hi[a], double(positions[v + a]));
        }
    }
    std::vector<std::array<double, 3>> corners;
    // A vertex updates the three axes together, so looking at x is enough to see that there were
    // no positions.
    if (!(hi[0] >= lo[0]))
        return corners;
    // The lowest three bits of c pick the high or low side of x, y and z: c = 5 is binary 101 and
    // gives high x, low y, high z.
    for (int c = 0; c < 8; ++c)
        corners.push_back({c & 1 ? hi[0] : lo[0], c & 2 ? hi[1] : lo[1], c & 4 ? hi[2] : lo[2]});
    return corners;
}

/// How wide, in pixels, the model dialog outlines the selected parts of its model.
constexpr float kOutlineWidth = 2.0f;

/// Per mesh of `geometry`, whether the model dialog outlines it: its material is among the
/// asset's selected materials, or its node or a node above it matches a selected group (groups
/// match the file's nodes by name down from the root group). Empty when nothing is selected.
std::vector<bool> OutlinedMeshes(const ledra::Model3DAsset& asset, const ledra::Model3DGeometry& geometry)
{
    // Works in two passes over one flag per mesh: first by material, then by walking the file's
    // node tree side by side with the asset's group tree. The passes only set flags in addition to
    // each other, so a mesh picked by either is outlined.
    const auto& groups = asset.SelectedGroupIDList();
    const auto& materials = asset.SelectedMaterialIDList();
    if (groups.empty() && materials.empty())
        return {};
    const auto& meshes = geometry.Meshes();
    std::vector<bool> outlined(meshes.size(), false);
    for (std::size_t m = 0; m < meshes.size(); ++m) {
        const auto material = ledra::AssetMaterialFor(asset, geometry, meshes[m].material);
        outlined[m] = material && std::find(materials.begin(), materials.end(), material->ID()) != materials.end();
    }
    // Without selected groups, or without a group tree to match them in, the result by material is
    // complete.
    if (groups.empty() || !asset.RootGroup())
        return outlined;
    struct Visit {
        const ledra::Model3DGeometry::Node* node;
        const ledra::Model3DGroup* group; // null below an unmatched node
        bool selected;
    };
    const auto isSelected = [&](const ledra::Model3DGroup* group) {
        return group && std::find(groups.begin(), groups.end(), group->ID()) != groups.end();
    };
    // An explicit stack replaces recursion, so a deeply nested file cannot exhaust the call stack.
    // The root node and the root group are paired without comparing names; matching by name begins
    // with their children.
    std::vector<Visit> stack{{&geometry.Root(), asset.RootGroup().get(), isSelected(asset.RootGroup().get())}};
    while (!stack.empty()) {
        const Visit visit = stack.back();
        stack.pop_back();
        if (visit.selected) {
            for (const unsigned m : visit.node->meshes) {
                // Node lists hold mesh indices from the file; one beyond the mesh list is passed
                // over.
                if (m < outlined.size())
                    outlined[m] = true;
            }
        }
        for (const auto& child : visit.node->children) {
            // Stays null when no child group has the node's name. Nodes below it then cannot match
            // either, but they are still visited, because a selection made higher up reaches down
            // to them.
            const ledra::Model3DGroup* match = nullptr;
            if (visit.group) {
                const std::wstring name = QString::fromStdString(child.name).toStdWString();
                for (const auto& group : visit.group->ChildGroups()) {
                    // Among sibling groups with the same name the first one is taken, so equally
                    // named nodes of one parent share that group's selection.
                    if (group && group->Name() == name) {
                        match = group.get();
                        break;
                    }
                }
            }
            // Selection is inherited: once a node or one above it is selected, its whole subtree
            // is.
            stack.push_back({&child, match, visit.selected || isSelected(match)});
        }
    }
    return outlined;
}

} // namespace

/// Decoded pixels of a still picture and their texture, made on first use.
struct Glarn::PixelData {
    QImage image; // premultiplied RGBA8888, null when the file could not be used
    // Null along with the image. AssetContent then shows the offline picture, and ShadeWith leaves
    // the map out.
    std::shared_ptr<qvtl::gl::QvTexture> texture;
};

/// An effect layer's sprites as quads: each one's eye depth, batch, placement and colour, the
/// order they are drawn in (by depth, farthest first, in sprite order where depths are equal)
/// and a run of them as the compositor takes it.
struct Glarn::EffectQuads {
    struct Quad {
        // The eye space z of the centre, negative in front of the eye; 0 for all sprites when
        // there is no camera, which keeps them in sprite order.
        double depth;
        std::size_t batch;
        Matrix4d clip;
        // Kept beside the premultiplied colour because textured batches take it as opacity, while
        // plain coloured ones already have it in `colour`.
        float alpha;
        std::array<float, 4> colour;
    };
    // The engine keeps this object between effect layers and frames, and the vectors are cleared
    // or resized rather than rebuilt, so their storage is reused.
    std::vector<Quad> quads;
    std::vector<double> depths;
    std::vector<std::uint32_t> order;
    DepthOrderScratch scratch;
    std::vector<LayerCompositor::Quad> run;
};

/// Where a layer is drawn: the canvas, its projection and cameras, and the shot's settings.
struct Glarn::Target {
    // Handed on by const reference and copied where a part must differ, such as a sample's time,
    // an unrolled layer's prefix or one side of a transition, so a change ends with the copy.
    std::shared_ptr<GlarnCanvas> canvas;
    // Takes a 2D layer's world coordinates, which are frame pixels around the centre, straight to
    // clip space.
    Matrix4d flat;
    std::shared_ptr<GlarnCamera> camera; // for 3D layers
    // On for canvases of bit depth 1000, which hold unsigned bytes, and off for float canvases.
    bool clampHigh = true;
    /// While a sub-frame sample of motion blur is drawn: the blurred layers, and the camera
    /// they are seen through, are read `sampleOffset` milliseconds after the frame's own time.
    bool sampling = false;
    // Matters while `sampling` is set, and then for layers with motion blur; the others ignore it.
    double sampleOffset = 0.0;
    // May be null, in which case `camera` serves the blurred layers as well.
    std::shared_ptr<GlarnCamera> sampleCamera;
    /// Milliseconds after the frame's own time at which every layer is read (a nested shot
    /// drawn for a sub-frame sample of the layer showing it).
    double shift = 0.0;
    /// Whether drawn layers count in `LayersDrawn` (the first sample of a frame only).
    bool countLayers = true;
    /// While an inner layer of an unrolled shot is drawn: its world matrix is `prefix` times its
    /// own (an inner 2D layer's flattened onto its shot's z = 0 plane), seen through the camera.
    bool unrolled = false;
    // Set for inner 2D layers, which are also left without lighting, fog and lens blur.
    bool flatten = false;
    Matrix4d prefix;
    /// The lights that light the 3D layers drawn (none: drawn unlit).
    std::vector<LayerCompositor::Light> lights;
    /// The shadow maps the lights cast this frame (none: no texture).
    SceneShadows shadows;
    /// The shot's fog over its 3D layers, when it has one.
    bool fogged = false;
    SceneFog fog;
    /// The active camera's depth of field over the 3D layers: the focus distance and the
    /// diameter scale ("blurDoF" x "aperture" x "zoom" / downsample) of the blur discs.
    bool lens = false;
    // Eye depth, in scene units, at which a picture stays sharp.
    double focus = 1.0;
    // A point at eye depth z spreads over a disc lensScale * |1 / focus - 1 / z| canvas pixels
    // wide. With a scale of 5000 and focus at 500, a point at 1000 spreads over 5 pixels.
    double lensScale = 0.0;
};

// One layer waiting to be drawn, once unrolled shots have been opened up. DrawLayers sorts these
// by depth before it draws the first, so an item carries what is needed to draw it away from the
// shot it came from.
struct Glarn::DrawItem {
    // The shot the layer belongs to, which for an inner layer is the nested one. Both pointers are
    // borrowed: the shot and its layers must outlive the drawing of the frame.
    const ledra::CompositionAsset* composition = nullptr;
    const ledra::AbstractLayer* layer = nullptr;
    // Counted in that shot's own frames and rate, not the outer shot's.
    ledra::FrameNumber frame = 0;
    double shift = 0.0; // ms after the frame's time at which the layer is read
    bool unrolled = false;
    bool flatten = false;
    /// Seen through the sample's camera: the layer or a layer unrolling it is blurred.
    bool sampled = false;
    // Takes the inner shot's world into the outer one's; used when `unrolled` is set.
    Matrix4d prefix;
    std::vector<qvtl::QvID> chain; // the shots unrolled on the way to the layer
    std::vector<LayerCompositor::Light> lights; // an inner layer's: the outer lights and its shot's
};

Glarn::Glarn(std::int64_t textureBudgetBytes)
    : m_textures(textureBudgetBytes)
{
}

Glarn::~Glarn()
{
    // The plain OpenGL names have no owning object, so they are deleted by hand. That needs the
    // context they were made in to be current when the engine goes.
    m_glyphPass.reset();
    m_modelPainter.reset();
    m_modelColour.reset();
    if (m_modelFrameBuffer)
        glDeleteFramebuffers(1, &m_modelFrameBuffer);
    if (m_modelDepth)
        glDeleteTextures(1, &m_modelDepth);
    if (m_modelVertexArray)
        glDeleteVertexArrays(1, &m_modelVertexArray);
}

std::shared_ptr<Glarn> Glarn::Create(const std::weak_ptr<qvtl::gl::QvRenderContext>& context,
                                     const std::shared_ptr<ledra::FontCache>& fontCache, const std::string&,
                                     const std::string&, bool hardwareDecoding, bool, bool)
{
    auto engine = std::make_shared<Glarn>();
    engine->m_context = context;
    engine->m_fontCache = fontCache;
    // An engine made with the constructor alone lacks this cache, which is why the text methods
    // make one when they find it missing.
    engine->m_textLayouts = std::make_unique<GlarnTextLayoutCache>(fontCache);
    engine->m_hardwareDecoding = hardwareDecoding;
    return engine;
}

void Glarn::SetProject(const std::shared_ptr<ledra::Project>& project)
{
    // The render thread empties the project after every render; the pictures read stay until
    // another project comes.
    if (project && project != m_pixelsProject.lock()) {
        m_pixels.clear();
        // Held weakly, so remembering whose pictures these are does not keep the project alive.
        // Once it has expired, lock() gives null and the next project clears the pictures.
        m_pixelsProject = project;
    }
    m_project = project;
}

void Glarn::SetProject(const std::shared_ptr<ledra::Project>& project, bool) { SetProject(project); }

void Glarn::StartPlayback(const std::shared_ptr<ledra::Project>&, const std::shared_ptr<ledra::EditorSequence>&,
                          int downsample, bool flag)
{
    // Playback only records state here. While it runs, RenderScopes skips its costly read-back
    // unless the flag asks for scopes during playback too.
    m_playing = true;
    m_scopesDuringPlayback = flag;
    // Held at 1 or more, so that a zero or negative request means full size.
    m_playbackDownsample = std::max(1, downsample);
}

void Glarn::StartPlayback(const std::shared_ptr<ledra::Project>&, const std::shared_ptr<ledra::CompositionAsset>&,
                          int downsample, bool flag)
{
    m_playing = true;
    m_scopesDuringPlayback = flag;
    m_playbackDownsample = std::max(1, downsample);
}

void Glarn::StopPlayback(int downsample)
{
    // The scopes flag may keep its last value, as it counts for nothing while m_playing is off.
    m_playing = false;
    m_playbackDownsample = std::max(1, downsample);
}

void Glarn::RemoveModel3DAsset(const qvtl::QvID& asset, std::uint64_t)
{
    // The parsed geometry and the uploaded buffers go by the same asset ID and the same mesh
    // indices. Dropping one without the other could pair new geometry with old buffers.
    m_modelGeometries.Remove(asset);
    if (m_modelPainter)
        m_modelPainter->Remove(asset);
}

void Glarn::RemoveModel3DAnimationAsset(const qvtl::QvID& asset) { m_animationCache.Remove(asset); }

void Glarn::SetRenderInModel3DDialog(bool inDialog, const std::shared_ptr<ledra::AbstractLayer>&)
{
    m_inModelDialog = inDialog;
}

int Glarn::RenderScopes(const std::shared_ptr<qvtl::gl::QvTexture>& texture)
{
    // Returns how many scopes were evaluated, 0 when there was nothing to do. The early way out
    // matters for speed: the read-back below makes the processor wait for the graphics card.
    if (!texture || texture->Name() == 0 || m_scopeEffects.empty() || (m_playing && !m_scopesDuringPlayback))
        return 0;
    // The read-back fills the level as GL holds it, with packing that writes exactly its bytes.
    GLint width = 0;
    GLint height = 0;
    glBindTexture(GL_TEXTURE_2D, texture->Name());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    if (width <= 0 || height <= 0) {
        glBindTexture(GL_TEXTURE_2D, 0);
        return 0;
    }
    // glGetTexImage writes by the context's packing state. It is saved, set to plain gapless rows
    // and put back, since other code in the same context may count on its own settings.
    GLint pack[4] = {};
    glGetIntegerv(GL_PACK_ALIGNMENT, &pack[0]);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &pack[1]);
    glGetIntegerv(GL_PACK_SKIP_ROWS, &pack[2]);
    glGetIntegerv(GL_PACK_SKIP_PIXELS, &pack[3]);
    GLint packBuffer = 0;
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    // While a pixel pack buffer is bound, the pointer given to glGetTexImage would be taken as an
    // offset into that buffer and nothing would reach the vector.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    // The member vector keeps its storage from frame to frame. A 1920 x 1080 picture takes
    // 8,294,400 bytes.
    m_scopePixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, m_scopePixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, pack[0]);
    glPixelStorei(GL_PACK_ROW_LENGTH, pack[1]);
    glPixelStorei(GL_PACK_SKIP_ROWS, pack[2]);
    glPixelStorei(GL_PACK_SKIP_PIXELS, pack[3]);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer));
    glBindTexture(GL_TEXTURE_2D, 0);
    CheckGLError();
    // The stride of width * 4 holds because the packing above leaves no gaps: rows of four-byte
    // pixels meet the alignment of 4 without padding.
    zelk::ScopeEffects::Evaluate(m_scopeEffects, m_scopePixels.data(), width, height, width * 4);
    return static_cast<int>(m_scopeEffects.size());
}

const std::shared_ptr<qvtl::gl::QvVertexArrayObject>& Glarn::VertexArrayObject()
{
    // Made on first use, when a context is sure to be current, and kept for later quads.
    if (!m_vertexArray)
        m_vertexArray = qvtl::gl::QvVertexArrayObject::Create();
    return m_vertexArray;
}

const std::shared_ptr<qvtl::gl::QvVertexBufferObject>& Glarn::VertexBufferObject()
{
    // Room for four corners of x, y, s and t. The storage is allocated once without data and
    // refilled for every quad, hence the dynamic usage hint.
    if (!m_quad)
        m_quad = std::make_shared<qvtl::gl::QvVertexBufferObject>(GL_ARRAY_BUFFER, 16 * sizeof(float), nullptr,
                                                                  GL_DYNAMIC_DRAW);
    return m_quad;
}

int Glarn::SetComposition(const std::shared_ptr<ledra::CompositionAsset>& composition, ledra::FrameNumber frame,
                          const std::shared_ptr<GlarnView>& view)
{
    // Nothing is drawn yet: the view notes what it shows, and Render draws it later.
    return ShowOnView(view, composition, nullptr, frame);
}

int Glarn::SetSequence(const std::shared_ptr<ledra::EditorSequence>& sequence, ledra::FrameNumber frame,
                       const std::shared_ptr<GlarnView>& view)
{
    return ShowOnView(view, nullptr, sequence, frame);
}

int Glarn::ShowOnView(const std::shared_ptr<GlarnView>& view,
                      const std::shared_ptr<ledra::CompositionAsset>& composition,
                      const std::shared_ptr<ledra::EditorSequence>& sequence, ledra::FrameNumber frame)
{
    if (!view)
        return 1;
    // Both slots are written, one of them with null, so that a view shows one thing. Render looks
    // at the sequence first, so one left over from before would hide the shot.
    view->m_composition = composition;
    view->m_sequence = sequence;
    view->m_frame = frame;
    return 0;
}

int Glarn::Render(const std::shared_ptr<GlarnView>& view)
{
    if (!view || !view->Canvas())
        return 1;
    // The view holds its sequence and shot weakly. Locking gives a shared pointer that keeps the
    // object alive for the whole render, or null if it is gone. As in the other render calls, 0 is
    // success and 1 means no picture.
    if (const auto sequence = view->m_sequence.lock())
        return RenderSequence(sequence, view->m_frame, view->Canvas(), view->Options());
    const auto composition = view->m_composition.lock();
    if (!composition)
        return 1;
    // The canvas must know the shot's size and the downsampling first: RenderCompositionInto
    // builds its projections from the canvas, not from the shot.
    view->Canvas()->Update(composition->Width(), composition->Height(), view->Options().downsample);
    return RenderCompositionInto(*composition, view->m_frame, view->Canvas(), view->Options(), view->ViewCamera(),
                                 view->Options().backgroundColor, 0);
}

bool Glarn::Cancelled(const FrameRequest* request) const
{
    // The engine's own flag is atomic, so another thread can raise it. Drawing polls this between
    // layers and clips, so a cancel takes effect at the next one rather than in the middle.
    if (m_cancel.load())
        return true;
    // The callback is optional. With no request, as for a view, the flag above is the sole way to
    // stop.
    return request && request->isCancelled && request->isCancelled();
}

// Draws one frame of a shot into a canvas whose size has been set by Update. AssetContent and
// ShotEnvironment come back here for nested shots and reflections with a larger `depth`; these
// arrive with plain default options, so the switches they follow are read from members set at
// depth 0. `shift` moves the reading time by milliseconds after the frame. Returns 0, or 1 on
// failure or cancel.
int Glarn::RenderCompositionInto(const ledra::CompositionAsset& composition, ledra::FrameNumber frame,
                                 const std::shared_ptr<GlarnCanvas>& canvas, const RenderOptions& options,
                                 const std::shared_ptr<GlarnCamera>& viewCamera, const std::array<float, 4>& background,
                                 int depth, double shift)
{
    if (!canvas || !canvas->Texture() || composition.Width() <= 0 || composition.Height() <= 0)
        return 1;
    if (depth == 0) {
        m_layersDrawn.store(0);
        // The list starts with the shot itself. If A shows B and B shows A, the inner A is found
        // here and draws nothing, which ends the loop.
        m_nesting.assign(1, composition.ID());
    }
    if (!m_compositor)
        m_compositor = std::make_unique<LayerCompositor>();
    Target target;
    target.canvas = canvas;
    const double par = composition.PixelAspectRatioValue() > 0.0 ? composition.PixelAspectRatioValue() : 1.0;
    target.flat = GlarnCamera::FlatClipEyeMatrix(canvas->AssetWidth(), canvas->AssetHeight(), par);
    target.clampHigh = canvas->BitDepth() == 1000;
    target.camera = viewCamera;
    target.shift = std::isfinite(shift) ? shift : 0.0;
    // A view's own camera wins. Otherwise the shot's camera active at this frame is used, or a
    // default one when it has none, so a camera is set from here on.
    if (!target.camera)
        target.camera = SampleCamera(composition, frame, 0.0, target);
    const bool linear = m_project && m_project->Settings().UseLinearColor();
    m_compositor->SetLinearLight(linear);
    // Nested shots follow the lights switch of the render they are drawn for.
    if (depth == 0) {
        m_lightsSwitch = options.lights;
        m_shadowsSwitch = options.shadows;
        m_reflectionsSwitch = options.reflections;
    }
    target.fogged = ShotFog(composition, linear, target.fog);
    // Depth of field belongs to the outermost shot seen through its own camera; nested shots and
    // views with a camera of their own stay sharp. It must follow the camera set above, as the
    // focus may be measured from it.
    if (depth == 0 && !viewCamera && options.depthOfField)
        LensOf(composition, frame, target);
    if (m_lightsSwitch) {
        target.lights = ShotLights(composition, frame, target.shift, Matrix4d(), m_project, linear);
        // Lights of unrolled shots with "Promote Lights" on light this shot's layers too.
        const double rate = composition.Settings().FrameRate();
        // Only layers of this very shot are looked at. Lights deeper inside are added by
        // UnrollInto, which skips the ones gathered here.
        for (std::size_t i = composition.Layers().Count(); i-- > 0;) {
            const ledra::LayerPtr& layer = composition.Layers().At(i);
            const ledra::CompositionAsset* nested = layer ? UnrolledShot(*layer) : nullptr;
            if (!nested || !static_cast<const ledra::AssetLayer&>(*layer).PromoteLights() || !layer->IsVisible()
                || frame < layer->StartFrame() || frame >= layer->EndFrame())
                continue;
            const ledra::RelativeTime time = layer->GlobalFrameToRelativeTime(frame, rate);
            // Where the unrolled layer stands in this shot's world; ShotLights places the nested
            // shot's lights through it.
            const Matrix4d outer = ToDouble(LayerPlacement(*layer, time, target.shift).world);
            const double assetFrame = AssetFrame(*nested, static_cast<const ledra::AssetLayer&>(*layer), frame, rate);
            // The small addition before rounding down keeps a frame number that arithmetic left at
            // 11.9999999 from falling back to 11. The same step guards the other places where a
            // fractional asset frame becomes a whole one.
            const auto promoted = ShotLights(*nested, static_cast<ledra::FrameNumber>(std::floor(assetFrame + 1e-6)),
                                             0.0, outer, m_project, linear);
            target.lights.insert(target.lights.end(), promoted.begin(), promoted.end());
        }
    }

    std::vector<double> offsets;
    // Nested shots follow the motion-blur switch of the render they are drawn for.
    if (depth == 0)
        m_motionBlurSwitch = options.motionBlur;
    // The outermost render decides for the nested ones too: a nested shot samples its own motion
    // only if both its options and the stored switch allow it. Reflections pass options with blur
    // off, so they are drawn once.
    RenderOptions blurOptions = options;
    blurOptions.motionBlur = depth == 0 ? options.motionBlur : options.motionBlur && m_motionBlurSwitch;
    const int samples = MotionBlurSamples(composition, frame, blurOptions, target, offsets);
    // No samples means an ordinary single drawing, so a frame without visible motion costs no more
    // than with blur switched off.
    if (samples == 0)
        return DrawLayers(composition, frame, target, background, depth) ? 0 : 1;

    // The still 2D layers below the lowest blurred or 3D layer look the same in every sample:
    // they are drawn once, and each sample starts from that picture.
    std::size_t still = 0;
    const auto& layers = composition.Layers();
    for (std::size_t i = layers.Count(); i-- > 0;) {
        const ledra::LayerPtr& layer = layers.At(i);
        // Hidden layers and layers outside their time are passed over without being counted.
        // `still` is used as an index into the drawing order DrawLayers builds, and that order
        // leaves them out too; counting them would shift the split.
        if (!layer || !layer->IsVisible() || frame < layer->StartFrame() || frame >= layer->EndFrame())
            continue;
        // A 3D layer ends the run even when it is still, because its place in the order depends on
        // depth and could fall among the layers above it.
        if (IsBlurredLayer(*layer) || layer->Dimension() != ledra::LayerDimensions_2D)
            break;
        ++still;
    }
    // The copy is shared by both callbacks. The still layers are drawn first, while `sampling` is
    // off, so they are read at the frame's own time.
    Target sampleTarget = target;
    const bool averaged = AverageSamples(
        canvas, samples,
        [&](const std::shared_ptr<GlarnCanvas>& stillCanvas) {
            // The answer has three values: 0 for no still layers, 1 for a still picture drawn, -1
            // for a failed or cancelled drawing.
            if (still == 0)
                return 0;
            sampleTarget.canvas = stillCanvas;
            return DrawLayers(composition, frame, sampleTarget, background, depth, 0, still) ? 1 : -1;
        },
        [&](int i, const std::shared_ptr<GlarnCanvas>& sampleCanvas, bool overStill) {
            sampleTarget.canvas = sampleCanvas;
            sampleTarget.sampling = true;
            sampleTarget.sampleOffset = offsets[static_cast<std::size_t>(i)];
            // The still layers were counted when they were drawn, and the first sample counts
            // those above, so each layer counts once however many samples follow.
            sampleTarget.countLayers = i == 0;
            // A view's camera stands still during the frame. The shot's camera is read again at
            // the sample's time, which is what smears a still layer under a moving camera.
            sampleTarget.sampleCamera =
                viewCamera ? viewCamera : SampleCamera(composition, frame, sampleTarget.sampleOffset, target);
            // Over the still picture, drawing begins with the first layer above it and the canvas
            // is not cleared, as that would wipe out the picture. Without one, the sample draws
            // the whole shot on the background.
            return DrawLayers(composition, frame, sampleTarget, background, depth, overStill ? still : 0,
                              std::size_t(-1), !overStill);
        });
    return averaged ? 0 : 1;
}

// Averages `samples` pictures into the canvas. `drawStill` may first draw what they have in common
// and answers 1, 0 for nothing, or -1 for failure; `drawSample` then draws sample i, over that
// picture if there is one. Returns false as soon as either fails, and the canvas keeps its old
// pixels until the last step.
template <class DrawStill, class DrawSample>
bool Glarn::AverageSamples(const std::shared_ptr<GlarnCanvas>& canvas, int samples, DrawStill drawStill,
                           DrawSample drawSample)
{
    // Each sample is drawn into a float canvas and added with weight 1 / N into a float sum,
    // which is rounded once into the canvas.
    const auto& texture = canvas->Texture();
    const int width = texture->Width();
    const int height = texture->Height();
    // Floats rather than the canvas's format: with 20 samples, rounding each to a byte before the
    // sum would show as banding.
    const auto sampleTexture =
        CreateTextureFromLFUCache(width, height, GL_RGBA32F, GL_RGBA, GL_FLOAT, 0, nullptr, true);
    const auto sum = CreateTextureFromLFUCache(width, height, GL_RGBA32F, GL_RGBA, GL_FLOAT, 0, nullptr, true);
    std::shared_ptr<qvtl::gl::QvTexture> base;
    const auto sampleCanvas = GlarnCanvas::Create(sampleTexture);
    // The same size and downsampling as the canvas, so that projections and the filled part come
    // out the same for a sample as for a single drawing.
    sampleCanvas->Update(canvas->AssetWidth(), canvas->AssetHeight(), canvas->Downsample());
    // The sums copy texel onto texel: nearest sampling gives the same values for less work than
    // filtering 32-bit floats. The textures go back to the cache as it made them.
    const auto filter = [](const std::shared_ptr<qvtl::gl::QvTexture>& t, GLint mode) {
        // finish() passes the still picture's texture too, which is null when none was made.
        if (!t)
            return;
        glBindTexture(GL_TEXTURE_2D, t->Name());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mode);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mode);
        glBindTexture(GL_TEXTURE_2D, 0);
    };
    // Runs on each way out after the filters were changed. Cached textures are handed to later
    // users who expect linear filtering.
    const auto finish = [&](bool result) {
        for (const auto& t : {sampleTexture, sum, base})
            filter(t, GL_LINEAR);
        return result;
    };
    filter(sampleTexture, GL_NEAREST);
    filter(sum, GL_NEAREST);
    const auto filled = canvas->TopRight();
    // A texture may be larger than the part the frame fills. If 960 of 1920 columns are filled, s
    // runs to 0.5, and the copies take just that part.
    const std::array<float, 2> scale{float(filled[0]) / width, float(filled[1]) / height};
    const int shader = qvtl::gl::QvShaderProgramTable::TextureRGBA;
    const int stillDrawn = drawStill(sampleCanvas);
    if (stillDrawn < 0)
        return finish(false);
    if (stillDrawn > 0) {
        base = CreateTextureFromLFUCache(width, height, GL_RGBA32F, GL_RGBA, GL_FLOAT, 0, nullptr, true);
        filter(base, GL_NEAREST);
        // The still picture is put aside in its own texture, because the sample canvas it was
        // drawn into is overwritten by every sample.
        DrawTextureQuad(false, filled[0], filled[1], base, sampleTexture, shader, {0, 0, 0, 0}, QuadBlend::Replace,
                        1.0f, scale);
    }
    for (int i = 0; i < samples; ++i) {
        // Each sample starts from the same still picture, copied over what the sample before left.
        if (base)
            DrawTextureQuad(false, filled[0], filled[1], sampleTexture, base, shader, {0, 0, 0, 0}, QuadBlend::Replace,
                            1.0f, scale);
        if (!drawSample(i, sampleCanvas, base != nullptr))
            return finish(false);
        // The first pass clears the sum to zero before adding. With four samples each counts a
        // quarter, so a pixel equal in all of them keeps its value, alpha included.
        DrawTextureQuad(i == 0, filled[0], filled[1], sum, sampleTexture, shader, {0, 0, 0, 0}, QuadBlend::Add,
                        1.0f / static_cast<float>(samples), scale);
    }
    // The one place where the canvas is written, so rounding to its format happens once.
    DrawTextureQuad(false, filled[0], filled[1], texture, sum, shader, {0, 0, 0, 0}, QuadBlend::Replace, 1.0f, scale);
    return finish(true);
}

// Works in two steps: the complete drawing order is worked out first, then the items from `first`
// up to `end` are drawn. The range counts entries of that order, not layer indices, which lets the
// caller split off the still layers at the bottom. Returns false when a drawing failed or was
// cancelled; the compositor has released the canvas either way.
bool Glarn::DrawLayers(const ledra::CompositionAsset& composition, ledra::FrameNumber frame, const Target& target,
                       const std::array<float, 4>& background, int depth, std::size_t first, std::size_t end,
                       bool clear)
{
    const auto& canvas = target.canvas;
    m_compositor->BindCanvas(canvas->Texture(), canvas->TopRight());
    if (clear)
        m_compositor->Clear(background);
    // Bottom to top; a run of consecutive 3D layers draws back to front by the eye depth of
    // their centres (the list order among equal depths). The inner layers of an unrolled shot
    // join the run.
    const auto& layers = composition.Layers();
    std::vector<DrawItem> order;
    std::vector<std::pair<double, DrawItem>> run;
    const auto endRun = [&] {
        // Eye depths are negative in front of the eye, so ascending order is farthest first: -500
        // comes before -100. The sort must be stable to keep the layer order among equal depths,
        // which is what stacks the inner 2D layers of an unrolled shot.
        std::stable_sort(run.begin(), run.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& entry : run)
            order.push_back(std::move(entry.second));
        run.clear();
    };
    const double rate = composition.Settings().FrameRate();
    // The layer list begins with the topmost layer, so counting down goes from bottom to top.
    for (std::size_t i = layers.Count(); i-- > 0;) {
        const ledra::LayerPtr& layer = layers.At(i);
        if (!layer || !DrawnInShot(composition, *layer) || frame < layer->StartFrame() || frame >= layer->EndFrame())
            continue;
        DrawItem item;
        item.composition = &composition;
        item.layer = layer.get();
        item.frame = frame;
        item.shift = target.shift;
        // A 2D layer ends the run before it. 3D layers below it and above it are therefore not
        // sorted against each other, and the 2D layer keeps its place between them.
        if (layer->Dimension() == ledra::LayerDimensions_2D || !target.camera) {
            endRun();
            order.push_back(std::move(item));
            continue;
        }
        if (UnrolledShot(*layer)) {
            UnrollInto(composition, *layer, frame, target.shift, Matrix4d(), {}, false, depth, target, run,
                       target.lights);
            continue;
        }
        // The sort key is taken at the same time and through the same camera as the drawing will
        // be. With other values a moving layer could be sorted on the wrong side of its neighbour
        // in a sample.
        const bool sampled = target.sampling && IsBlurredLayer(*layer);
        const auto& camera = sampled && target.sampleCamera ? target.sampleCamera : target.camera;
        const ledra::Matrix4 world = layer->WorldTransformationAtFractionalTime(
            layer->GlobalFrameToRelativeTime(frame, rate) + target.shift + (sampled ? target.sampleOffset : 0.0),
            m_project);
        // The layer's origin stands for the whole layer, so layers that cut through each other are
        // drawn one over the other, not split along the line where they meet.
        const auto centre = camera->EyeMatrixView().TransformPoint(world.TransformPoint(Point3f{0, 0, 0}));
        run.emplace_back(static_cast<double>(centre.z), std::move(item));
    }
    endRun();
    // A copy, because the shadow pass marks the lights and fills in the maps for this drawing
    // alone.
    Target shadowed = target;
    if (!CastShadows(composition, frame, order, target, depth, shadowed)) {
        m_compositor->ReleaseCanvas();
        return false;
    }
    // Drawing the casters' pictures and the shadow maps takes the compositor away from the canvas,
    // so it is bound again before the first layer.
    m_compositor->BindCanvas(canvas->Texture(), canvas->TopRight());
    // `end` may be the largest size value, meaning to the end of the order.
    for (std::size_t i = first; i < std::min(end, order.size()); ++i) {
        const DrawItem& item = order[i];
        bool drawn = !Cancelled(m_request);
        if (drawn && !item.unrolled) {
            drawn = DrawLayer(composition, *item.layer, frame, shadowed, depth);
        } else if (drawn) {
            // An inner layer of an unrolled shot is drawn straight into this canvas, as seen from
            // its own shot, frame and time.
            double offset = 0.0;
            const Target seen = ItemTarget(item, shadowed, offset);
            // Nested pictures inside know the shots unrolled on the way, so that none reaches itself.
            const std::size_t known = m_nesting.size();
            m_nesting.insert(m_nesting.end(), item.chain.begin(), item.chain.end());
            // Each unrolled shot on the way counts as a nesting level, so the nesting limit holds
            // for pictures and unrolled shots mixed.
            drawn = DrawLayerAt(*item.composition, *item.layer, item.frame, seen,
                                depth + static_cast<int>(item.chain.size()), offset);
            // Taken back before the result is looked at, so a failed layer does not leave its
            // shots on the list.
            m_nesting.resize(known);
        }
        if (!drawn) {
            m_compositor->ReleaseCanvas();
            return false;
        }
        // Nested shots do not add to the count: a nested picture is one layer of the shot that
        // shows it.
        if (depth == 0 && target.countLayers)
            m_layersDrawn.fetch_add(1);
    }
    m_compositor->ReleaseCanvas();
    return true;
}

// Gives an inner layer a target and a time offset of its own, so that DrawLayerAt can treat it
// much like an ordinary layer. The caller's target is left as it is.
Glarn::Target Glarn::ItemTarget(const DrawItem& item, const Target& target, double& offset) const
{
    Target seen = target;
    // The sample's time is settled in `offset` below and the sample's camera is chosen here, so
    // nothing further on needs to treat this layer as part of a sample.
    seen.sampling = false;
    seen.unrolled = true;
    seen.flatten = item.flatten;
    seen.prefix = item.prefix;
    seen.lights = item.lights;
    // The outer lights lead the inner layer's list: they take the outer shot's shadows.
    for (std::size_t k = 0; k < std::min(seen.lights.size(), target.lights.size()); ++k)
        seen.lights[k] = target.lights[k];
    if (item.sampled && target.sampleCamera)
        seen.camera = target.sampleCamera;
    // The sample's offset is added for the layer's own blur alone. Movement of the layer that
    // unrolls it is already in `prefix`, which UnrollInto took at the sample's time.
    offset = item.shift + (target.sampling && IsBlurredLayer(*item.layer) ? target.sampleOffset : 0.0);
    return seen;
}

// Draws the pictures of the shadow-casting layers and builds the lights' maps from them, writing
// lights and maps into `shadowed`. Having nothing to cast is success and leaves `shadowed` as the
// plain copy it was. False means that a caster's picture could not be drawn, which ends the frame.
bool Glarn::CastShadows(const ledra::CompositionAsset& composition, ledra::FrameNumber frame,
                        const std::vector<DrawItem>& order, const Target& target, int depth, Target& shadowed)
{
    if (!m_shadowsSwitch || !target.camera
        || std::none_of(target.lights.begin(), target.lights.end(),
                        [](const LayerCompositor::Light& light) { return light.castsShadows; }))
        return true;
    // The casters: the 3D layers drawn and the hidden ones that cast all the same.
    std::vector<const DrawItem*> items;
    for (const DrawItem& item : order)
        items.push_back(&item);
    // Kept apart from `order`, since these layers cast a shadow but must not be drawn.
    std::vector<DrawItem> hidden;
    const auto& layers = composition.Layers();
    for (std::size_t i = 0; i < layers.Count(); ++i) {
        const ledra::LayerPtr& layer = layers.At(i);
        if (layer && !layer->IsVisible() && frame >= layer->StartFrame() && frame < layer->EndFrame()
            && IsSurfaceLayer(*layer) && layer->Properties()->HasProperty("castShadowsIfLayerDisabled")
            && boost::get<bool>(layer->Properties()->StaticValue("castShadowsIfLayerDisabled"))) {
            DrawItem item;
            item.composition = &composition;
            item.layer = layer.get();
            item.frame = frame;
            item.shift = target.shift;
            hidden.push_back(std::move(item));
        }
    }
    // Pointers into `hidden` are taken once it is complete: a vector that grows moves its elements
    // and would leave them dangling.
    for (const DrawItem& item : hidden)
        items.push_back(&item);
    // The casters point into `sources`. A deque does not move its elements when more are appended,
    // so those addresses hold until the maps are built; the contents keep the textures alive just
    // as long.
    std::deque<Content> contents;
    std::deque<LayerCompositor::Source> sources;
    std::vector<ShadowMaps::Caster> casters;
    for (const DrawItem* item : items) {
        const ledra::AbstractLayer& layer = *item->layer;
        if (!IsSurfaceLayer(layer) || !layer.Properties()->HasProperty("castShadows")
            || !boost::get<bool>(layer.Properties()->StaticValue("castShadows")))
            continue;
        // The offset follows the same rules as in drawing, so a blurred layer's shadow moves with
        // it from sample to sample.
        double offset = target.shift;
        Target seen = target;
        if (item->unrolled)
            seen = ItemTarget(*item, target, offset);
        else if (target.sampling && IsBlurredLayer(layer))
            offset += target.sampleOffset;
        const double rate = item->composition->Settings().FrameRate();
        const ledra::RelativeTime time = layer.GlobalFrameToRelativeTime(item->frame, rate);
        // A model casts with its own triangles, so it needs no picture.
        if (layer.Type() == ledra::LayerType_Model3D) {
            Placement placement = LayerPlacement(layer, time, offset);
            PlaceInOuterSpace(seen, placement);
            ModelCasters(layer, time, placement, casters);
            continue;
        }
        contents.emplace_back();
        Content& content = contents.back();
        Placement placement;
        const std::size_t known = m_nesting.size();
        // The picture may itself be a nested shot, so the shots unrolled on the way are put on the
        // list here as they are when the layer is drawn.
        m_nesting.insert(m_nesting.end(), item->chain.begin(), item->chain.end());
        const bool done = LayerSurface(*item->composition, layer, item->frame, seen,
                                       depth + static_cast<int>(item->chain.size()), offset, content, placement);
        m_nesting.resize(known);
        if (!done)
            return false;
        // An empty text or a missing asset gives no picture and so no shadow.
        if (content.width <= 0 || content.height <= 0)
            continue;
        sources.push_back(content.source);
        ShadowMaps::Caster caster;
        caster.source = &sources.back();
        caster.worldFromQuad = ToDouble(placement.world)
            * PictureQuad(content.centreX, content.centreY, content.width * content.par, content.height);
        // The unit quad lies at z = 0, so the matrix's third column adds nothing to its corners.
        for (const auto& corner : {std::array<double, 2>{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}}) {
            const Matrix4d& w = caster.worldFromQuad;
            caster.corners.push_back({w(0, 0) * corner[0] + w(0, 1) * corner[1] + w(0, 3),
                                      w(1, 0) * corner[0] + w(1, 1) * corner[1] + w(1, 3),
                                      w(2, 0) * corner[0] + w(2, 1) * corner[1] + w(2, 3)});
        }
        casters.push_back(std::move(caster));
    }
    if (casters.empty())
        return true;
    if (!m_shadowMaps)
        m_shadowMaps = std::make_unique<ShadowMaps>();
    // The project's size, lowered to what the graphics memory allows.
    int side = std::clamp(m_project ? m_project->Settings().ShadowMapSize() : 2048, 256, 4096);
    // Halves until the graphics memory takes the size, for example 4096, 2048, 1024. Once it is at
    // 256 or below it is used without asking further.
    while (side > 256 && !GlarnOpenGLInfo::IsShadowMapSupported(side))
        side /= 2;
    // The maps are drawn outside the canvas; DrawLayers binds it again when this returns.
    m_compositor->ReleaseCanvas();
    m_shadowMaps->Build(shadowed.lights, casters, side, shadowed.shadows);
    return true;
}

// Adds one caster for each placed mesh of the layer, with its triangles, world matrix and box.
void Glarn::ModelCasters(const ledra::AbstractLayer& layer, ledra::RelativeTime time, const Placement& placement,
                         std::vector<ShadowMaps::Caster>& casters)
{
    const auto* modelLayer = dynamic_cast<const ledra::Model3DLayer*>(&layer);
    if (!modelLayer)
        return;
    ForEachPlacedMesh(*modelLayer, placement.world, time,
                      [&](const ledra::Model3DAsset& asset, const ledra::Model3DGeometry& geometry,
                          const Model3DPainter::Buffers& buffers, const ledra::PlacedModel3DMesh& placed) {
                          const auto& mesh = geometry.Meshes()[placed.mesh];
                          ShadowMaps::Caster caster;
                          // Buffers and geometry list their meshes in the same order, so one index
                          // serves both. The buffer names stay the painter's; the caster borrows
                          // them.
                          caster.vertices = buffers.meshes[placed.mesh].vertices;
                          caster.triangles = buffers.meshes[placed.mesh].triangles;
                          caster.triangleIndices = buffers.meshes[placed.mesh].triangleIndices;
                          // How solid the mesh is drawn: a material at 0.5 in a layer at 0.5 gives
                          // 0.25.
                          caster.alpha = ledra::MeshDiffuseColour(asset, geometry, mesh)[3] * placement.opacity;
                          caster.worldFromQuad = ToDouble(placed.world);
                          // The mesh's box corners in the world.
                          const auto box = BoxCorners(mesh.positions);
                          // A mesh without vertices has no box and casts nothing.
                          if (box.empty())
                              return;
                          const Matrix4d& w = caster.worldFromQuad;
                          for (const auto& p : box) {
                              caster.corners.push_back({w(0, 0) * p[0] + w(0, 1) * p[1] + w(0, 2) * p[2] + w(0, 3),
                                                        w(1, 0) * p[0] + w(1, 1) * p[1] + w(1, 2) * p[2] + w(1, 3),
                                                        w(2, 0) * p[0] + w(2, 1) * p[1] + w(2, 2) * p[2] + w(2, 3)});
                          }
                          casters.push_back(std::move(caster));
                      });
}

// Walks the layer's models and calls `visit` for each mesh with its place in the world at `time`.
// Drawing and shadow casting both go through it, so a model and its shadow cannot disagree about
// which meshes there are or where they stand.
template <class Visit>
void Glarn::ForEachPlacedMesh(const ledra::Model3DLayer& layer, const ledra::Matrix4& world, ledra::RelativeTime time,
                              Visit visit)
{
    if (!m_project)
        return;
    if (!m_modelPainter)
        m_modelPainter = std::make_unique<Model3DPainter>();
    for (const auto& instance : layer.Model3DAssetInstances()) {
        // An instance may be null, its asset may have left the project, or the ID may belong to
        // another kind of asset; each of these ends in a null geometry and is passed over.
        const auto asset = instance
            ? std::dynamic_pointer_cast<ledra::Model3DAsset>(m_project->Assets().GetByID(instance->AssetID()))
            : nullptr;
        const auto geometry = asset ? m_modelGeometries.Get(*asset) : nullptr;
        if (!geometry)
            continue; // an unreadable file draws nothing
        const auto& buffers = m_modelPainter->Upload(asset->ID(), *geometry);
        for (const auto& placed : ledra::PlaceModel3DMeshes(*geometry, *instance, world, time))
            visit(*asset, *geometry, buffers, placed);
    }
}

// Tells whether a layer is opened up into the layers of the shot it shows instead of being drawn
// as one flat picture, and returns that shot, else null. The pointer is borrowed from the
// project's assets.
const ledra::CompositionAsset* Glarn::UnrolledShot(const ledra::AbstractLayer& layer) const
{
    if (layer.Type() != ledra::LayerType_Asset || layer.Dimension() != ledra::LayerDimensions_3DUnrolled || !m_project)
        return nullptr;
    const auto asset = m_project->Assets().GetByID(static_cast<const ledra::AssetLayer&>(layer).AssetID());
    if (!asset || asset->Type() != ledra::AssetType_Composition)
        return nullptr;
    return static_cast<const ledra::CompositionAsset*>(asset.get());
}

// Adds the layers of an unrolled shot to the run of 3D layers, where they are sorted by depth
// among the outer ones; it calls itself for unrolled shots inside. `prefix` places the layer's
// shot in the outermost world, and `chain` lists the shots opened on the way. The target must have
// a camera.
void Glarn::UnrollInto(const ledra::CompositionAsset& composition, const ledra::AbstractLayer& layer,
                       ledra::FrameNumber frame, double shift, const Matrix4dT& prefix,
                       const std::vector<qvtl::QvID>& chain, bool sampled, int depth, const Target& target,
                       std::vector<std::pair<double, DrawItem>>& run,
                       const std::vector<LayerCompositor::Light>& outerLights)
{
    const ledra::CompositionAsset* nested = UnrolledShot(layer);
    // Both lists must be searched: m_nesting holds the shots being rendered as pictures around
    // this one, `chain` the ones unrolled since. Either alone would let some loops through.
    if (!nested || depth + static_cast<int>(chain.size()) + 1 > kMaxNesting
        || std::find(m_nesting.begin(), m_nesting.end(), nested->ID()) != m_nesting.end()
        || std::find(chain.begin(), chain.end(), nested->ID()) != chain.end())
        return;
    const double rate = composition.Settings().FrameRate();
    const bool blurred = target.sampling && IsBlurredLayer(layer);
    // Blur is inherited downwards: once a shot is unrolled by a blurred layer, what lies inside is
    // seen through the sample's camera.
    sampled = sampled || blurred;
    const ledra::RelativeTime time = layer.GlobalFrameToRelativeTime(frame, rate);
    // A "3D Plane" layer shows the nested picture with its centre, the nested shot's world
    // origin, at its own origin: the inner world lies in the layer's space as it is.
    const Matrix4d outer =
        prefix * ToDouble(LayerPlacement(layer, time, shift + (blurred ? target.sampleOffset : 0.0)).world);
    // The inner frame as a nested picture shows it: through both rates from the asset start.
    const auto& assetLayer = static_cast<const ledra::AssetLayer&>(layer);
    const double innerRate = nested->Settings().FrameRate();
    // The shift in milliseconds is turned into asset frames: 20 ms at an asset rate of 25 add half
    // a frame.
    const double assetFrame = AssetFrame(*nested, assetLayer, frame, rate) + shift / 1000.0 * AssetRate(*nested, rate);
    const double whole = std::floor(assetFrame + 1e-6);
    // The fraction of a frame becomes the inner shot's shift: frame 12.5 at 25 frames a second is
    // frame 12 read 20 ms later. Without an outer shift the fraction is dropped, so inner layers
    // are read on whole frames, as a nested picture would be.
    const double innerShift = shift != 0.0 && innerRate > 0.0 ? (assetFrame - whole) * 1000.0 / innerRate : 0.0;
    const auto innerFrame = static_cast<ledra::FrameNumber>(whole);
    std::vector<qvtl::QvID> innerChain = chain;
    innerChain.push_back(nested->ID());
    // Inner layers take the outer lights and their own shot's (already among the outer ones
    // when the layer promotes them).
    std::vector<LayerCompositor::Light> lights = outerLights;
    // Only the outermost level is skipped. RenderCompositionInto collects promoted lights from its
    // own shot's layers and not from shots further inside, so those are added here.
    if (m_lightsSwitch && !(chain.empty() && static_cast<const ledra::AssetLayer&>(layer).PromoteLights())) {
        const auto inner = ShotLights(*nested, innerFrame, innerShift, outer, m_project,
                                      m_project && m_project->Settings().UseLinearColor());
        lights.insert(lights.end(), inner.begin(), inner.end());
    }
    // The eye depth of a world matrix's origin as `camera` sees it.
    const auto eyeDepth = [](const GlarnCamera& camera, const Matrix4d& world) {
        // The third row of the eye matrix times the world matrix's last column: the z of the
        // transformed origin without computing the rest.
        const Matrix4d eye = ToDouble(camera.EyeMatrixView());
        return eye(2, 0) * world(0, 3) + eye(2, 1) * world(1, 3) + eye(2, 2) * world(2, 3) + eye(2, 3);
    };
    // Measured through the sample's camera where the items will be drawn through it, so order and
    // drawing agree.
    const double planeDepth = eyeDepth(sampled && target.sampleCamera ? *target.sampleCamera : *target.camera, outer);
    const auto& layers = nested->Layers();
    for (std::size_t i = layers.Count(); i-- > 0;) {
        const ledra::LayerPtr& inner = layers.At(i);
        if (!inner || !inner->IsVisible() || innerFrame < inner->StartFrame() || innerFrame >= inner->EndFrame()
            || inner->Type() == ledra::LayerType_Camera) // the outer shot's camera looks
            continue;
        if (UnrolledShot(*inner)) {
            // The nested shot becomes the outer one for this call, with its own frame, shift,
            // world and lights.
            UnrollInto(*nested, *inner, innerFrame, innerShift, outer, innerChain, sampled, depth, target, run, lights);
            continue;
        }
        DrawItem item;
        item.composition = nested;
        item.layer = inner.get();
        item.frame = innerFrame;
        item.shift = innerShift;
        item.unrolled = true;
        item.flatten = inner->Dimension() == ledra::LayerDimensions_2D;
        item.sampled = sampled || (target.sampling && IsBlurredLayer(*inner));
        item.prefix = outer;
        item.chain = innerChain;
        item.lights = lights;
        // Inner 2D layers lie on the inner z = 0 plane in their order: they share its depth.
        double key = planeDepth;
        // A 3D inner layer is sorted by its own origin, read at its own sample time like the outer
        // 3D layers in DrawLayers.
        if (!item.flatten) {
            const double offset = innerShift + (target.sampling && IsBlurredLayer(*inner) ? target.sampleOffset : 0.0);
            const Matrix4d world = outer
                * ToDouble(inner->WorldTransformationAtFractionalTime(
                    inner->GlobalFrameToRelativeTime(innerFrame, innerRate) + offset, m_project));
            key = eyeDepth(item.sampled && target.sampleCamera ? *target.sampleCamera : *target.camera, world);
        }
        // The caller sorts the run, so the order of adding counts only among equal depths; there
        // it is bottom to top.
        run.emplace_back(key, std::move(item));
    }
}

// Moves an inner layer's placement from its own shot into the world it is drawn in. Outside an
// unrolled shot it changes nothing, so callers use it without asking.
void Glarn::PlaceInOuterSpace(const Target& target, Placement& placement)
{
    if (!target.unrolled)
        return;
    Matrix4d inner = ToDouble(placement.world);
    if (target.flatten) {
        // With the third row zero, both the axes and the origin lose their z, which lays the layer
        // flat onto its shot's plane before the prefix tilts and moves that plane.
        for (int c = 0; c < 4; ++c)
            inner(2, c) = 0.0;
    }
    placement.world = ToFloat(target.prefix * inner);
    // Set for flattened 2D layers too: the plane they lie on is seen in perspective, so
    // ContentClip has to go through the camera.
    placement.threeD = true;
}

// The camera active at the frame, read `offset` milliseconds later. Which camera is active is
// decided by the frame, so a cut between cameras does not fall inside an open shutter.
std::shared_ptr<GlarnCamera> Glarn::SampleCamera(const ledra::CompositionAsset& composition, ledra::FrameNumber frame,
                                                 double offset, const Target& target) const
{
    const auto& canvas = target.canvas;
    const double par = composition.PixelAspectRatioValue() > 0.0 ? composition.PixelAspectRatioValue() : 1.0;
    const auto cameraLayer = composition.ActiveCameraLayer(frame);
    // The default camera depends on the canvas alone and so does not move from sample to sample.
    if (!cameraLayer)
        return GlarnCamera::CreateDefaultCamera(canvas->AssetWidth(), canvas->AssetHeight(), par);
    const double time =
        cameraLayer->GlobalFrameToRelativeTime(frame, composition.Settings().FrameRate()) + target.shift + offset;
    return GlarnCamera::CreateAtFractionalTime(canvas->AssetWidth(), canvas->AssetHeight(), static_cast<float>(par),
                                               cameraLayer, m_project, time);
}

// Decides whether the frame needs sub-frame samples, and fills `offsets` with their times in
// milliseconds after the frame. 0 means to draw once as usual. The number follows how far the
// blurred layers travel on the canvas, so they are traced across the open shutter before anything
// is drawn.
int Glarn::MotionBlurSamples(const ledra::CompositionAsset& composition, ledra::FrameNumber frame,
                             const RenderOptions& options, const Target& target, std::vector<double>& offsets)
{
    offsets.clear();
    const auto& settings = composition.RenderSettings();
    const double rate = composition.Settings().FrameRate();
    // The negated comparison turns away a rate that is zero, negative or NaN, before it is divided
    // by below.
    if (!options.motionBlur || !settings.MotionBlurEnabled() || !(rate > 0.0))
        return 0;
    const double angleSetting = settings.ShutterAngle();
    const double phaseSetting = settings.ShutterPhase();
    if (!std::isfinite(angleSetting) || !std::isfinite(phaseSetting)) {
        // Static, so that the message comes once per run of the program instead of with each
        // frame.
        static bool warned = false;
        if (!warned) {
            warned = true;
            qWarning("Motion blur is off: the shot's shutter angle or phase is not a number.");
        }
        return 0;
    }
    // 720 degrees leaves the shutter open for two whole frames.
    const double angle = std::clamp(angleSetting, 0.0, 720.0);
    const double phase = std::clamp(phaseSetting, -360.0, 360.0);
    if (angle == 0.0)
        return 0;
    std::vector<const ledra::AbstractLayer*> blurred;
    const auto& layers = composition.Layers();
    for (std::size_t i = 0; i < layers.Count(); ++i) {
        const ledra::LayerPtr& layer = layers.At(i);
        if (layer && layer->IsVisible() && frame >= layer->StartFrame() && frame < layer->EndFrame()
            && IsBlurredLayer(*layer))
            blurred.push_back(layer.get());
    }
    // The largest path of a blurred layer's corner on the canvas across the open shutter, in
    // canvas pixels (as its camera sees it), followed in small steps.
    const double frameMs = 1000.0 / rate;
    // Angle and phase count a frame as 360 degrees. At 25 frames a second, phase 0 and angle 360
    // open the shutter at the frame's time for the full 40 ms.
    const double open = phase / 360.0 * frameMs;
    const double length = angle / 360.0 * frameMs;
    constexpr int kSteps = kPathSteps;
    std::vector<std::shared_ptr<GlarnCamera>> cameras;
    // The inner layers of unrolled shots at each step; those with blur (their own, or of a layer
    // unrolling them) are blurred by this shot's shutter.
    std::vector<std::vector<std::pair<double, DrawItem>>> innerSteps(kSteps + 1);
    bool innerBlurred = false;
    for (int s = 0; s <= kSteps; ++s) {
        cameras.push_back(SampleCamera(composition, frame, open + length * s / kSteps, target));
        Target seen = target;
        // UnrollInto takes the step's time and camera from these fields, exactly as when a sample
        // is drawn.
        seen.sampling = true;
        seen.sampleOffset = open + length * s / kSteps;
        seen.sampleCamera = cameras.back();
        for (std::size_t i = layers.Count(); i-- > 0;) {
            const ledra::LayerPtr& layer = layers.At(i);
            if (layer && layer->IsVisible() && frame >= layer->StartFrame() && frame < layer->EndFrame()
                && UnrolledShot(*layer))
                UnrollInto(composition, *layer, frame, target.shift, Matrix4d(), {}, false, 0, seen,
                           innerSteps[static_cast<std::size_t>(s)], {});
        }
    }
    // Whether an item is blurred depends on layer switches and not on time, so the first step
    // answers for all.
    for (const auto& entry : innerSteps[0])
        innerBlurred = innerBlurred || entry.second.sampled;
    if (blurred.empty() && !innerBlurred)
        return 0;
    double movement = 0.0;
    // The shot's full width and height, not the downsampled canvas: the number of samples, and so
    // the look, stays the same between a small preview and the final render.
    const double canvasWidth = target.canvas->AssetWidth();
    const double canvasHeight = target.canvas->AssetHeight();
    // Adds the path of the corners of the picture whose clip matrix at step s `clipAt` gives.
    const auto follow = [&](const auto& clipAt) {
        movement = std::max(movement, LongestCornerPath(kSteps, canvasWidth, canvasHeight, clipAt));
    };
    for (const ledra::AbstractLayer* layer : blurred) {
        // Unrolled shots are left out because their inner layers are traced one by one below;
        // tracing the plane as well would count a shape that is not drawn.
        const auto size = LayerContentSize(composition, *layer);
        if (size[0] <= 0.0 || size[1] <= 0.0 || UnrolledShot(*layer))
            continue;
        const ledra::RelativeTime time = layer->GlobalFrameToRelativeTime(frame, rate);
        // The layer's own movement and the camera's are both in the matrix, so a still layer under
        // a panning camera counts as moving.
        follow([&](int s) {
            Target seen = target;
            seen.camera = cameras[static_cast<std::size_t>(s)];
            return ContentClip(LayerPlacement(*layer, time, target.shift + open + length * s / kSteps),
                               Scaling(size[0], size[1]), seen);
        });
    }
    bool movingContent = false;
    for (std::size_t k = 0; k < innerSteps[0].size(); ++k) {
        const DrawItem& item = innerSteps[0][k].second;
        if (!item.sampled)
            continue;
        const auto size = LayerContentSize(*item.composition, *item.layer);
        if (size[0] <= 0.0 || size[1] <= 0.0)
            continue;
        const double innerRate = item.composition->Settings().FrameRate();
        const ledra::RelativeTime time = item.layer->GlobalFrameToRelativeTime(item.frame, innerRate);
        const bool own = IsBlurredLayer(*item.layer);
        follow([&](int s) {
            // Item k is the same layer at each step. The layers are chosen by whole frame and
            // visibility, neither of which depends on the sample offset, so the lists match in
            // length and order.
            const DrawItem& at = innerSteps[static_cast<std::size_t>(s)][k].second;
            Target seen = target;
            seen.camera = cameras[static_cast<std::size_t>(s)];
            seen.unrolled = true;
            seen.flatten = at.flatten;
            seen.prefix = at.prefix;
            // A layer that is blurred by the shot around it keeps its own time; its movement comes
            // from the prefix, which differs from step to step.
            Placement placement = LayerPlacement(*at.layer, time, at.shift + (own ? open + length * s / kSteps : 0.0));
            PlaceInOuterSpace(seen, placement);
            return ContentClip(placement, Scaling(size[0], size[1]), seen);
        });
        if (item.layer->Type() == ledra::LayerType_Asset && m_project) {
            const auto asset =
                m_project->Assets().GetByID(static_cast<const ledra::AssetLayer&>(*item.layer).AssetID());
            // The path of the corners says nothing about what happens inside a picture, so nested
            // shots and videos are noted separately.
            movingContent = movingContent
                || (asset
                    && (asset->Type() == ledra::AssetType_Composition || asset->Type() == ledra::AssetType_Media));
        }
    }
    // A frame where nothing blurred moves renders once, exactly as without motion blur; a
    // nested shot or a video may move inside a still layer.
    for (const ledra::AbstractLayer* layer : blurred) {
        if (layer->Type() != ledra::LayerType_Asset || !m_project || UnrolledShot(*layer))
            continue;
        const auto asset = m_project->Assets().GetByID(static_cast<const ledra::AssetLayer&>(*layer).AssetID());
        movingContent = movingContent
            || (asset && (asset->Type() == ledra::AssetType_Composition || asset->Type() == ledra::AssetType_Media));
    }
    // A thousandth of a pixel is taken as standing still, so rounding noise does not set off
    // sampling. A NaN counts as no movement.
    if (!(movement > 1e-3) && !movingContent)
        return 0;
    // The setting is held within 1 to 100, which also meets what ShutterSamples expects.
    return ShutterSamples(open, length, std::clamp(settings.MaxNumOfSamples(), 1, 100), settings.UseAdaptiveSamples(),
                          movement, offsets);
}

// The width and height of a layer's picture on its own plane, with the pixel aspect ratio already
// in the width. It is used for tracing motion and for placing sprites on a layer, where no picture
// needs to be drawn. Zero means that there is none.
std::array<double, 2> Glarn::LayerContentSize(const ledra::CompositionAsset& composition,
                                              const ledra::AbstractLayer& layer)
{
    if (layer.Type() == ledra::LayerType_Text) {
        const auto& text = static_cast<const ledra::TextLayer&>(layer);
        return {text.Width(), text.Height()};
    }
    if (layer.Type() == ledra::LayerType_Asset && m_project) {
        const auto asset = m_project->Assets().GetByID(static_cast<const ledra::AssetLayer&>(layer).AssetID());
        if (!asset)
            return {0.0, 0.0};
        const double par = asset->PixelAspectRatioValue() > 0.0 ? asset->PixelAspectRatioValue() : 1.0;
        double width = asset->Width();
        double height = asset->Height();
        // A picture whose asset has no size yet is as large as its decoded pixels.
        if ((width <= 0 || height <= 0) && asset->Type() == ledra::AssetType_Image && !asset->IsOffline()) {
            // Loads the file if it has not been read yet; the pixels are cached and serve the
            // drawing afterwards.
            const auto pixels = ImagePixels(static_cast<const ledra::ImageAsset&>(*asset).Filename());
            if (pixels && !pixels->image.isNull()) {
                width = pixels->image.width();
                height = pixels->image.height();
            }
        }
        // Storage 720 pixels wide at a pixel aspect ratio of 1.5 covers 1080 units.
        return {width * par, height};
    }
    // Models, effects and the other types without a picture size are taken to be as large as the
    // shot.
    return {double(composition.Width()), double(composition.Height())};
}

namespace {

/// Frame `index` of a video as premultiplied RGBA into `pixels` (its buffer reused when it has
/// the size already); false when it cannot be read. `opaque` tells whether every pixel's alpha
/// is one.
bool DecodeVideoFrame(ledra::MediaAssetReader& reader, int index, ledra::VideoFramePixels& pixels, bool& opaque)
{
    // Runs on the render thread and, in an export, on the thread that reads ahead. It touches
    // nothing but the reader and the buffer it is given; AssetContent waits for a read ahead to
    // end before it reads itself.
    opaque = false;
    if (!reader.ReadVideoFrame(index, pixels))
        return false;
    bool allOpaque = true;
    // Decoded video is opaque or straight; the canvas takes premultiplied colour. Opaque runs
    // (most video is opaque throughout) are passed over eight pixels at a time.
    std::uint8_t* rgba = pixels.rgba.data();
    const std::size_t count = pixels.rgba.size() / 4;
    constexpr std::size_t kRun = 8;
    std::size_t i = 0;
    while (i < count) {
        if (i + kRun <= count) {
            // Eight pixels of four bytes fill four 64-bit words. memcpy avoids reading the bytes
            // through a pointer of another type.
            std::uint64_t words[kRun / 2];
            std::memcpy(words, rgba + i * 4, sizeof words);
            // An AND over the words keeps a bit only if it is set in all of them, so one
            // comparison tells whether the eight alphas are 255. The mask picks bytes 3 and 7 of a
            // word in little-endian order.
            std::uint64_t all = ~std::uint64_t(0);
            for (std::uint64_t word : words)
                all &= word;
            // Alpha is each pixel's fourth byte: both alphas of every word at 255.
            if ((all & 0xff000000ff000000ull) == 0xff000000ff000000ull) {
                i += kRun;
                continue;
            }
        }
        // Handles just this run, then goes back to trying eight at a time. The last pixels, when
        // fewer than eight are left, come here as well.
        const std::size_t end = std::min(count, i + kRun);
        for (; i < end; ++i) {
            std::uint8_t* p = rgba + i * 4;
            const unsigned a = p[3];
            if (a != 255) {
                allOpaque = false;
                // Adding 127 before dividing rounds to the nearest value: 201 at alpha 128 gives
                // 101, where plain division would give 100. Alpha 0 leaves black.
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<std::uint8_t>((p[c] * a + 127) / 255);
            }
        }
    }
    // Lets the compositor know that no pixel shows what is beneath.
    opaque = allOpaque;
    return true;
}

/// The media that stand in for the asset: the video of a shot's ready pre-render (always), the
/// video of a media asset's ready proxy (where the layer or clip asks for it and the renderer
/// draws proxies). Null when there is none or it cannot be read, so that the asset is drawn
/// itself.
std::shared_ptr<ledra::MediaAsset> StandIn(const ledra::AbstractAsset& asset, bool useProxy)
{
    std::shared_ptr<ledra::AssetProxy> record;
    if (asset.Type() == ledra::AssetType_Composition)
        record = ledra::PreRenderOf(static_cast<const ledra::CompositionAsset&>(asset));
    else if (useProxy && asset.Type() == ledra::AssetType_Media)
        record = static_cast<const ledra::MediaAsset&>(asset).Proxy();
    if (!record || record->State() != ledra::AssetProxy::ProxyState_Ready || !record->VideoAsset())
        return nullptr;
    const auto reader = record->VideoAsset()->GetReader();
    if (!reader || reader->Status() != ledra::MediaAssetReader::Usable || !reader->HasVideo())
        return nullptr;
    return record->VideoAsset();
}

/// The size a proxy is drawn at: its source's.
void ProxySized(const ledra::AbstractAsset& source, double& width, double& height, double& par)
{
    // A source of unknown size leaves the proxy's own size in place.
    if (source.Width() > 0 && source.Height() > 0) {
        width = source.Width();
        height = source.Height();
    }
    par = source.PixelAspectRatioValue() > 0.0 ? source.PixelAspectRatioValue() : 1.0;
}

} // namespace

// Fills `content` with an asset's picture at a fractional frame and the size it is drawn at. Width
// 0 is how it says that there is nothing to draw. A file that cannot be used gives the offline
// picture and still returns true; false means that a render inside failed or was cancelled, and
// the frame should be given up. `outer` lends nested shots its format and downsampling.
bool Glarn::AssetContent(const std::shared_ptr<ledra::AbstractAsset>& asset, double assetFrame,
                         const std::shared_ptr<GlarnCanvas>& outer, int depth, Content& content, bool subFrame)
{
    content.width = asset->Width();
    content.height = asset->Height();
    content.par = asset->PixelAspectRatioValue() > 0.0 ? asset->PixelAspectRatioValue() : 1.0;
    auto& source = content.source;
    // The offline picture is stretched over the asset's known size, so a missing file does not
    // change the layout; only without a size does it bring its own.
    const auto offline = [&] {
        source.texture = OfflineTexture();
        if (content.width <= 0 || content.height <= 0) {
            content.width = source.texture->Width();
            content.height = source.texture->Height();
        }
    };
    // A shot with a ready pre-render is shown from it, at the shot's own size.
    if (asset->Type() == ledra::AssetType_Composition) {
        if (const auto preRender = StandIn(*asset, false)) {
            const Content sized = content;
            if (!AssetContent(preRender, assetFrame, outer, depth, content, false))
                return false;
            content.width = sized.width;
            content.height = sized.height;
            content.par = sized.par;
            return true;
        }
    }
    if (asset->IsOffline()) {
        offline();
        return true;
    }
    switch (asset->Type()) {
    case ledra::AssetType_Solid:
        // No texture is set, so the source is drawn as a plain area of this colour.
        source.colour = Premultiplied(static_cast<const ledra::SolidAsset&>(*asset).Color());
        return true;
    case ledra::AssetType_Image: {
        const auto pixels = ImagePixels(static_cast<const ledra::ImageAsset&>(*asset).Filename());
        if (!pixels || !pixels->texture) {
            offline();
            return true;
        }
        source.texture = pixels->texture;
        if (content.width <= 0 || content.height <= 0) {
            content.width = pixels->image.width();
            content.height = pixels->image.height();
        }
        return true;
    }
    case ledra::AssetType_Media: {
        const auto& media = static_cast<const ledra::MediaAsset&>(*asset);
        const auto reader = media.GetReader();
        if (reader && reader->Status() == ledra::MediaAssetReader::Usable && !reader->HasVideo()
            && reader->HasAudio()) {
            // Sound alone has no picture: the layer is heard, not seen.
            content.width = 0;
            return true;
        }
        if (!reader || reader->Status() != ledra::MediaAssetReader::Usable || !reader->HasVideo()) {
            offline();
            return true;
        }
        int index = static_cast<int>(std::floor(assetFrame + 1e-6));
        const int count = reader->Info().frameCount;
        // Past the end the last frame is held. A count of 0 or less sets no upper limit.
        if (count > 0)
            index = std::min(index, count - 1);
        // A clip read before its start, as in a transition, shows the first frame.
        index = std::max(0, index);
        // The frame shown last is kept, so that a frame shown again (a slower shot rate, a
        // repeated render) is not decoded again.
        auto& shown = m_videoFrames[asset->ID()];
        if (!shown.texture || shown.index != index) {
            std::shared_ptr<ledra::VideoFramePixels> pixels;
            bool decoded = false;
            bool opaque = false;
            // get() blocks until the other thread is done and empties the future. It is called
            // even if another frame is wanted now, since the reader cannot serve two threads.
            if (shown.ahead.valid()) {
                // The reader is free again only once the frame read ahead is in.
                DecodedFrame ahead = shown.ahead.get();
                pixels = std::move(ahead.pixels);
                opaque = ahead.opaque;
                // The frame counts only when the guess was right. Otherwise its buffer is still
                // used for the decoding below.
                decoded = pixels && shown.aheadIndex == index && pixels->width > 0;
            }
            // A buffer nothing else holds is decoded into: a source drawn from it may still be in use.
            const auto freeBuffer = [&shown] {
                // A count of one means that no source made from this buffer is left. Otherwise a
                // new buffer is made, so pixels still waiting to be read are not overwritten.
                auto buffer = std::move(shown.spare);
                return buffer && buffer.use_count() == 1 ? buffer : std::make_shared<ledra::VideoFramePixels>();
            };
            if (!pixels)
                pixels = freeBuffer();
            const bool wasAhead = decoded;
            // The entry is removed, so the next request starts afresh instead of taking an old
            // texture for the frame.
            if (!decoded && !DecodeVideoFrame(*reader, index, *pixels, opaque)) {
                m_videoFrames.erase(asset->ID());
                offline();
                return true;
            }
            shown.texture = CreateTextureFromLFUCache(pixels->width, pixels->height, GL_RGBA8, GL_RGBA,
                                                      GL_UNSIGNED_BYTE, pixels->width * 4, pixels->rgba.data(), true);
            // The index shown before is needed below to see whether frames are asked for in order.
            const int previous = shown.index;
            shown.index = index;
            shown.opaque = opaque;
            // The buffers rotate: the one on show becomes the spare and the new one takes its
            // place. In a steady walk two buffers take turns.
            shown.spare = std::move(shown.pixels);
            shown.pixels = pixels;
            // An export walks its frames in order: the next one is decoded on its own thread
            // while this one is drawn, into the buffer of the frame shown before. Reads that jump
            // (the same footage at two times in one frame) are left to the render thread.
            const int next = index + 1;
            // Reading ahead begins with the first frame shown, goes on while guesses hold or
            // frames follow each other, and stops at a jump or at the last frame.
            if (m_exportTarget && (wasAhead || previous < 0 || previous + 1 == index) && (count <= 0 || next < count)) {
                shown.aheadIndex = next;
                // The lambda owns shares of the reader and the buffer, so both outlive the read.
                // The future of std::async waits when it is destroyed, so dropping the entry
                // cannot leave a thread writing behind it.
                shown.ahead = std::async(std::launch::async, [reader, next, into = freeBuffer()] {
                    DecodedFrame frame;
                    if (DecodeVideoFrame(*reader, next, *into, frame.opaque))
                        frame.pixels = into;
                    return frame;
                });
            }
        }
        source.texture = shown.texture;
        source.opaque = shown.opaque;
        // Offers the decoded pixels beside the texture when both have the same size. The pointer
        // shares ownership of the whole frame, and it is this share that freeBuffer() sees in the
        // use count.
        if (shown.pixels && shown.pixels->width == shown.texture->Width()
            && shown.pixels->height == shown.texture->Height()) {
            source.texels = std::shared_ptr<const unsigned char>(shown.pixels, shown.pixels->rgba.data());
            source.texelRowBytes = shown.pixels->width * 4;
            source.texelFormat = GL_RGBA;
        }
        if (content.width <= 0 || content.height <= 0) {
            content.width = shown.texture->Width();
            content.height = shown.texture->Height();
        }
        return true;
    }
    case ledra::AssetType_Composition: {
        const auto& nested = static_cast<const ledra::CompositionAsset&>(*asset);
        // A shot that reaches itself, or nesting beyond the bound, draws nothing there.
        if (depth + 1 > kMaxNesting || std::find(m_nesting.begin(), m_nesting.end(), nested.ID()) != m_nesting.end()) {
            // Width 0 leaves a hole in place of the shot and lets the rest of the frame be drawn.
            content.width = 0;
            return true;
        }
        // The nested shot is drawn at the same downsampling as the outer one: 1920 wide at 2
        // becomes 960.
        const int downsample = outer->Downsample();
        const int w = std::max(1, nested.Width() / downsample);
        const int h = std::max(1, nested.Height() / downsample);
        // At least 1, so that the sizes below stay positive even if the limit is reported as 0.
        const int maxW = std::max(1, GlarnOpenGLInfo::MaxTextureWidth());
        const int maxH = std::max(1, GlarnOpenGLInfo::MaxTextureHeight());
        auto texture =
            CreateTextureFromLFUCache(std::min(w, maxW), std::min(h, maxH), outer->Texture()->InternalFormat(), GL_RGBA,
                                      outer->Texture()->Type(), 0, nullptr, true);
        // The content keeps the canvas, and with it the texture, for as long as it is in use. A
        // set `keep` also tells the caller that another canvas was bound in between.
        content.keep = GlarnCanvas::Create(texture);
        content.keep->Update(nested.Width(), nested.Height(), downsample);
        m_nesting.push_back(nested.ID());
        const double whole = std::floor(assetFrame + 1e-6);
        const double nestedRate = nested.Settings().FrameRate();
        // The remaining fraction of a frame as milliseconds of the nested shot. It counts for
        // sub-frame samples; an ordinary frame shows the nested shot on its whole frames.
        const double shift = subFrame && nestedRate > 0.0 ? (assetFrame - whole) * 1000.0 / nestedRate : 0.0;
        const int result = RenderCompositionInto(nested, static_cast<ledra::FrameNumber>(whole), content.keep,
                                                 RenderOptions(), nullptr, {0, 0, 0, 0}, depth + 1, shift);
        // Removed before the result is examined, so a failed render leaves the list as it was.
        m_nesting.pop_back();
        if (result != 0)
            return false;
        source.texture = texture;
        source.topDown = false;
        const auto filled = content.keep->TopRight();
        // The share of the texture that the nested frame fills; the rest must not be sampled.
        source.extent = {float(filled[0]) / texture->Width(), float(filled[1]) / texture->Height()};
        return true;
    }
    default: content.width = 0; return true;
    }
}

// Works out when and through which camera a layer of this shot is read, then leaves the drawing to
// DrawLayerAt. Inner layers of unrolled shots skip this step, as ItemTarget does it for them.
bool Glarn::DrawLayer(const ledra::CompositionAsset& composition, const ledra::AbstractLayer& layer,
                      ledra::FrameNumber frame, const Target& target, int depth)
{
    // A blurred layer of a sub-frame sample is read at the sample's time through the camera of that time.
    const bool blurred = target.sampling && IsBlurredLayer(layer);
    if (blurred) {
        Target seen = target;
        // The sample is settled by the camera and the offset passed on, so the copy no longer says
        // that one is being drawn.
        seen.sampling = false;
        seen.camera = target.sampleCamera ? target.sampleCamera : target.camera;
        return DrawLayerAt(composition, layer, frame, seen, depth, target.shift + target.sampleOffset);
    }
    return DrawLayerAt(composition, layer, frame, target, depth, target.shift);
}

// Draws a layer as it is `offset` milliseconds after the frame's time. Models and 3D effects make
// and composite their own picture; other layers pass through LayerSurface and DrawContent.
bool Glarn::DrawLayerAt(const ledra::CompositionAsset& composition, const ledra::AbstractLayer& layer,
                        ledra::FrameNumber frame, const Target& target, int depth, double offset)
{
    const double rate = composition.Settings().FrameRate();
    const ledra::RelativeTime time = layer.GlobalFrameToRelativeTime(frame, rate);
    if (layer.Type() == ledra::LayerType_Model3D) {
        DrawModel3DLayer(composition, layer, frame, target, depth, offset);
        return true;
    }
    if (layer.Type() == ledra::LayerType_Effect3D) {
        DrawEffect3DLayer(composition, layer, frame, target, offset);
        return true;
    }
    Content content;
    Placement placement;
    if (!LayerSurface(composition, layer, frame, target, depth, offset, content, placement))
        return false;
    return DrawContent(placement, content, target, frame, LightingFor(layer, time + offset, target));
}

// Prepares a flat layer without drawing it: its picture with effects applied, and its placement.
// Drawing, shadow casting and reflections share this, so they show the same thing. `content.width`
// of 0 means nothing to show and is still success.
bool Glarn::LayerSurface(const ledra::CompositionAsset& composition, const ledra::AbstractLayer& layer,
                         ledra::FrameNumber frame, const Target& target, int depth, double offset, Content& content,
                         Placement& placement)
{
    const double rate = composition.Settings().FrameRate();
    const ledra::RelativeTime time = layer.GlobalFrameToRelativeTime(frame, rate);
    content.width = 0;
    if (layer.Type() == ledra::LayerType_Text) {
        const auto& textLayer = static_cast<const ledra::TextLayer&>(layer);
        // Placed before it is painted, because the world matrix decides how finely the text must
        // be painted to look sharp.
        placement = LayerPlacement(layer, time, offset);
        PlaceInOuterSpace(target, placement);
        if (!textLayer.Text()
            || !TextContent(*textLayer.Text(), LargestScale(placement.world, placement.threeD), content)) {
            content.width = 0;
            return true;
        }
        ApplyLayerEffects(layer, time, content, target);
        return true;
    }
    if (layer.Type() != ledra::LayerType_Asset || !m_project)
        return true;
    const auto& assetLayer = static_cast<const ledra::AssetLayer&>(layer);
    const auto asset = m_project->Assets().GetByID(assetLayer.AssetID());
    if (!asset)
        return true;
    // The offset turns into asset frames at the asset's own rate: 10 ms at 25 frames a second is a
    // quarter of a frame.
    const double assetFrame = AssetFrame(*asset, assetLayer, frame, rate) + offset / 1000.0 * AssetRate(*asset, rate);
    // A ready proxy the layer asks for is drawn at the source's size.
    const auto proxy =
        asset->Type() == ledra::AssetType_Media ? StandIn(*asset, m_useProxies && assetLayer.UseProxyMedia()) : nullptr;
    if (!AssetContent(proxy ? proxy : asset, assetFrame, target.canvas, depth, content, offset != 0.0))
        return false;
    if (proxy)
        ProxySized(*asset, content.width, content.height, content.par);
    // A nested shot was rendered into its own canvas and released the compositor, so the outer
    // canvas is bound again before anything is drawn for this layer.
    if (content.keep)
        m_compositor->BindCanvas(target.canvas->Texture(), target.canvas->TopRight());
    // Effects are read at the frame's time, without the sub-frame offset that the placement gets.
    ApplyLayerEffects(layer, time, content, target);
    placement = LayerPlacement(layer, time, offset);
    PlaceInOuterSpace(target, placement);
    return true;
}

// Gathers what the compositor needs to light a surface and put fog over it; null means to draw it
// as it is. The caller still has to set the matrix that takes the picture into the world.
std::unique_ptr<LayerCompositor::Lighting> Glarn::LightingFor(const ledra::AbstractLayer& layer, double time,
                                                              const Target& target) const
{
    // Fog and lights are independent: a layer that takes no light can still fade into the fog.
    const bool lit = !target.lights.empty() && IsLitLayer(layer);
    const bool fogged = target.fogged && IsSurfaceLayer(layer);
    if (!target.camera || target.flatten || (!lit && !fogged))
        return nullptr;
    auto lighting = std::make_unique<LayerCompositor::Lighting>();
    lighting->lit = lit;
    lighting->fogged = fogged;
    lighting->fog = target.fog;
    LayerMaterial(layer, time, m_project && m_project->Settings().UseLinearColor(), *lighting);
    lighting->lights = target.lights;
    lighting->shadows = target.shadows;
    const auto& properties = *layer.Properties();
    lighting->receivesShadows =
        properties.HasProperty("receiveShadows") && boost::get<bool>(properties.StaticValue("receiveShadows"));
    // A model's own bias raises the depth a caster must be nearer by (percent of 10 units).
    if (properties.HasProperty("selfShadowBias")) {
        // A bias of 50 percent gives 5 units. Negative values are held at 0, and a value that is
        // not finite leaves the default.
        const ledra::PropertyValue bias = properties.ValueAtFractionalTime("selfShadowBias", false, time);
        if (const float* percent = boost::get<float>(&bias); percent && std::isfinite(*percent))
            lighting->bias = std::max(0.0f, *percent) / 10.0f;
    }
    ledra::Matrix4 eye = target.camera->EyeMatrixView();
    // The third row of the eye matrix is enough to get a world point's eye depth, which is what
    // the fog goes by.
    lighting->fog.depthRow = {eye(2, 0), eye(2, 1), eye(2, 2), eye(2, 3)};
    // The inverse takes eye space back to the world, so its last column is where the eye stands.
    // Highlights depend on that point.
    if (eye.IsInvertible())
        eye.Invert();
    lighting->eye = {eye(0, 3), eye(1, 3), eye(2, 3)};
    return lighting;
}

// Grades the tracks below instead of bringing a picture of its own: the canvas drawn so far is the
// source of the clip's effects, and the result is drawn back over it. The canvas is bound before
// and after.
void Glarn::ApplyGradeClip(const ledra::VisualObject& clip, ledra::RelativeTime time, const Target& target,
                           ledra::FrameNumber frame)
{
    const auto& canvas = target.canvas;
    const auto& texture = canvas ? canvas->Texture() : nullptr;
    if (clip.Dazezov().IsEmpty() || !texture || texture->Width() <= 0 || texture->Height() <= 0)
        return;
    const std::array<int, 2> filled = canvas->TopRight();
    if (filled[0] <= 0 || filled[1] <= 0)
        return;
    LayerCompositor::Source source;
    source.texture = texture;
    // Only the filled part of the canvas texture is the frame; the passes must not read beyond it.
    source.extent = {float(filled[0]) / float(texture->Width()), float(filled[1]) / float(texture->Height())};
    source.topDown = false; // rendered by OpenGL
    if (!m_effects)
        m_effects = std::make_unique<EffectPasses>();
    const std::vector<std::shared_ptr<ledra::EffectInstance>> effects(clip.Dazezov().begin(), clip.Dazezov().end());
    // The locked runtime has to stay in scope while the plain profiler pointer into it is used.
    const auto runtime = m_effectRuntime.lock();
    zelk::EffectProfiler* profiler = runtime ? &runtime->GetEffectProfiler() : nullptr;
    // The passes read the canvas while no frame buffer draws into it.
    m_compositor->ReleaseCanvas();
    // The passes replace `source` with their result, which is drawn below. When none of them ran,
    // the canvas is already right.
    const bool ran = m_effects->Apply(effects, time, source, filled[0], filled[1], profiler);
    m_compositor->BindCanvas(texture, filled);
    if (!ran)
        return;
    // The graded picture covers the frame, untransformed, in the clip's own plane (its size
    // stretched over the frame's). Fully opaque, normal and unmasked, it replaces the canvas's
    // pixels one for one; otherwise it goes over the ungraded picture as a clip does: mixed by
    // the clip's opacity, blended by its mode and limited to its masks.
    const auto* grade = dynamic_cast<const ledra::GradeVisualObject*>(&clip);
    // Without a size of its own the clip covers the frame as it is.
    const bool ownSize = grade && grade->Width() > 0 && grade->Height() > 0;
    const int width = ownSize ? grade->Width() : canvas->AssetWidth();
    const int height = ownSize ? grade->Height() : canvas->AssetHeight();
    Content content;
    content.source = source;
    content.width = width;
    content.height = height;
    Placement placement;
    placement.opacity = LayerOpacity(*clip.Properties(), time);
    placement.blendMode = static_cast<int>(clip.BlendMode());
    placement.masks = MaskRasterizer::MasksOf(clip.Masks());
    placement.time = time;
    Target flat = target;
    // The projection is made for the clip's plane, so a quad of width x height fills the whole
    // frame whatever the canvas measures.
    flat.flat = GlarnCamera::FlatClipEyeMatrix(width, height, 1.0);
    // Cleared first, because compositing over the ungraded picture would let it show through
    // wherever the graded alpha is below one. With opacity, a blend mode or masks in play, that
    // picture is needed underneath.
    if (placement.opacity >= 1.0f && placement.blendMode == 0 && placement.masks.empty())
        m_compositor->Clear({0, 0, 0, 0});
    DrawContent(placement, content, flat, frame);
}

void Glarn::ApplyLayerEffects(const ledra::AbstractLayer& layer, ledra::RelativeTime time, Content& content,
                              const Target& target)
{
    if (layer.Dazezov().IsEmpty())
        return;
    ApplyEffects({layer.Dazezov().begin(), layer.Dazezov().end()}, time, content, target);
}

void Glarn::ApplyClipEffects(const ledra::VisualObject& clip, ledra::RelativeTime time, Content& content,
                             const Target& target)
{
    if (clip.Dazezov().IsEmpty())
        return;
    ApplyEffects({clip.Dazezov().begin(), clip.Dazezov().end()}, time, content, target);
}

void Glarn::ApplyEffects(const std::vector<std::shared_ptr<ledra::EffectInstance>>& effects, ledra::RelativeTime time,
                         Content& content, const Target& target)
{
    if (effects.empty() || content.width <= 0 || content.height <= 0)
        return;
    int width = 0;
    int height = 0;
    // The passes work at the picture's real pixel size: a texture 1920 wide of which half is
    // filled gives 960. A plain colour has no texture and is worked on at its drawn size.
    if (content.source.texture) {
        width = static_cast<int>(std::lround(content.source.extent[0] * content.source.texture->Width()));
        height = static_cast<int>(std::lround(content.source.extent[1] * content.source.texture->Height()));
    } else {
        width = static_cast<int>(std::lround(content.width));
        height = static_cast<int>(std::lround(content.height));
    }
    if (!m_effects)
        m_effects = std::make_unique<EffectPasses>();
    const auto runtime = m_effectRuntime.lock();
    zelk::EffectProfiler* profiler = runtime ? &runtime->GetEffectProfiler() : nullptr;
    // The passes draw into frame buffers of their own, so the canvas has to be bound again, though
    // only if they did run. Their result is left in `content.source`.
    if (m_effects->Apply(effects, time, content.source, width, height, profiler))
        m_compositor->BindCanvas(target.canvas->Texture(), target.canvas->TopRight());
}

Glarn::Placement Glarn::LayerPlacement(const ledra::AbstractLayer& layer, ledra::RelativeTime time, double offset) const
{
    Placement placement;
    // Without an offset the whole-millisecond evaluation is used, so a frame without motion blur
    // does not go through the fractional one at all.
    placement.world = offset == 0.0 ? layer.WorldTransformationAtTime(time, m_project, true)
                                    : layer.WorldTransformationAtFractionalTime(time + offset, m_project);
    // Alignment can shift the layer further and is read at the same moment as the matrix.
    placement.world = ledra::AlignedWorld(layer, placement.world, time + offset, m_project);
    placement.threeD = layer.Dimension() != ledra::LayerDimensions_2D;
    placement.opacity = LayerOpacity(*layer.Properties(), time + offset);
    placement.blendMode = static_cast<int>(layer.BlendMode());
    placement.masks = MaskRasterizer::MasksOf(layer.Masks());
    // Masks are read at the whole millisecond nearest a sub-frame sample.
    placement.time = offset == 0.0 || !std::isfinite(time + offset)
        ? time
        : static_cast<ledra::RelativeTime>(std::lround(time + offset));
    return placement;
}

// Draws the layer's meshes into a colour and depth buffer of their own and composites the result
// as one picture. Opacity and blend mode therefore apply to the model as a whole, and the depth
// test sorts out meshes within the layer, not against other layers.
void Glarn::DrawModel3DLayer(const ledra::CompositionAsset& composition, const ledra::AbstractLayer& layer,
                             ledra::FrameNumber frame, const Target& target, int depth, double offset)
{
    const auto* modelLayer = dynamic_cast<const ledra::Model3DLayer*>(&layer);
    const auto& canvasTexture = target.canvas->Texture();
    if (!modelLayer || !m_project || !canvasTexture)
        return;
    const ledra::RelativeTime time = layer.GlobalFrameToRelativeTime(frame, composition.Settings().FrameRate());
    Placement placement = LayerPlacement(layer, time, offset);
    PlaceInOuterSpace(target, placement);
    // For a 2D model layer the flat projection takes the place of camera and eye.
    const Matrix4d view = placement.threeD && target.camera
        ? target.camera->ClipEyeMatrix_64f() * ToDouble(target.camera->EyeMatrixView())
        : target.flat;
    if (!m_modelPainter)
        m_modelPainter = std::make_unique<Model3DPainter>();
    // Lit, each mesh takes its asset material's specular and emissive colours and shininess.
    const auto lighting = placement.threeD ? LightingFor(layer, time + offset, target) : nullptr;
    const bool linear = m_project->Settings().UseLinearColor();
    struct MeshDraw {
        const Model3DPainter::Buffers::Mesh* mesh;
        Matrix4f clip;
        std::array<float, 4> colour; // premultiplied; straight when lit
        Matrix4f world;
        // Each mesh has its own copy, since materials differ while lights, fog and shadows come
        // from the layer.
        SceneLighting lighting;
        Model3DPainter::Shading shading;
        // The shading holds bare texture names, so these shares keep the textures from being freed
        // before the drawing.
        std::vector<std::shared_ptr<PixelData>> maps; // held while drawn
        bool outlined = false;
        bool unlitMapped = false; // unlit, through the lit program for its diffuse map
    };
    // The meshes are gathered before the first is drawn, because loading maps and finding the
    // largest blur disc must be done before the buffers below are bound and filled.
    std::vector<MeshDraw> draws;
    Environment environment;
    // This may render a whole shot, other models included, through the same m_modelColour and
    // m_modelDepth, so it has to be finished before this layer uses them.
    if (lighting && !EnvironmentOf(composition, layer, frame, target, depth, offset, environment))
        return;
    // In the model dialog the meshes of the selected groups and materials are outlined.
    const ledra::Model3DAsset* outlinedAsset = nullptr;
    const ledra::Model3DGeometry* outlinedGeometry = nullptr;
    std::vector<bool> outlined;
    // Out of focus through the camera's lens, the picture spreads by each texel's eye depth: the
    // largest disc is found over the eye depths of the meshes' box corners.
    const bool lens = target.lens && placement.threeD && !target.flatten && target.camera;
    const Matrix4d eyeFromWorld = lens ? ToDouble(target.camera->EyeMatrixView()) : Matrix4d();
    // Start inside out, so that the test below fails if there was no corner.
    double nearest = 1e300, farthest = -1e300;
    std::vector<std::array<double, 4>> onScreen; // the boxes' corners in clip space
    ForEachPlacedMesh(
        *modelLayer, placement.world, time,
        [&](const ledra::Model3DAsset& asset, const ledra::Model3DGeometry& geometry,
            const Model3DPainter::Buffers& buffers, const ledra::PlacedModel3DMesh& placed) {
            const auto& mesh = geometry.Meshes()[placed.mesh];
            if (lens) {
                const Matrix4d eye = eyeFromWorld * ToDouble(placed.world);
                const Matrix4d clip = view * ToDouble(placed.world);
                for (const auto& corner : BoxCorners(mesh.positions)) {
                    // The sign is turned so that depth is positive in front of the eye.
                    const double depth =
                        -(eye(2, 0) * corner[0] + eye(2, 1) * corner[1] + eye(2, 2) * corner[2] + eye(2, 3));
                    nearest = std::min(nearest, depth);
                    farthest = std::max(farthest, depth);
                    std::array<double, 4> p{};
                    for (int r = 0; r < 4; ++r)
                        p[r] = clip(r, 0) * corner[0] + clip(r, 1) * corner[1] + clip(r, 2) * corner[2] + clip(r, 3);
                    onScreen.push_back(p);
                }
            }
            const auto colour = ledra::MeshDiffuseColour(asset, geometry, mesh);
            MeshDraw draw{&buffers.meshes[placed.mesh],
                          ToFloat(view * ToDouble(placed.world)),
                          {colour[0] * colour[3], colour[1] * colour[3], colour[2] * colour[3], colour[3]},
                          placed.world,
                          {},
                          {},
                          {}};
            if (lighting) {
                // The lit program works on the straight colour; the unlit one gets it
                // premultiplied above.
                draw.colour = colour;
                draw.lighting = *lighting;
                // The layer's own material values make way for neutral ones, so that a mesh looks
                // the way its asset's material says. Lights, fog, shadows and bias from the layer
                // stay.
                draw.lighting.ambient = draw.lighting.diffuse = 1.0f;
                draw.lighting.specular = {0, 0, 0};
                draw.lighting.emissive = {0, 0, 0};
                draw.lighting.shininess = 32.0f;
                if (const auto material = ledra::AssetMaterialFor(asset, geometry, mesh.material)) {
                    const ledra::KespColor& specular = material->SpecularColor();
                    const ledra::KespColor& emissive = material->EmissiveColor();
                    draw.lighting.specular = {specular.R(linear), specular.G(linear), specular.B(linear)};
                    draw.lighting.emissive = {emissive.R(linear), emissive.G(linear), emissive.B(linear)};
                    draw.lighting.shininess = material->Shininess();
                    ShadeWith(*material, draw.shading, draw.maps);
                    // Phong and Cook-Torrance materials give ambient light back in a colour of
                    // their own; the others in their diffuse colour.
                    const auto model = material->IlluminationModel();
                    draw.shading.ownAmbient =
                        model == ledra::IlluminationType_Phong || model == ledra::IlluminationType_CookTorrance;
                    const ledra::KespColor& ambient = material->AmbientColor();
                    draw.shading.ambient = {ambient.R(linear), ambient.G(linear), ambient.B(linear)};
                    if (environment.texture) {
                        const auto share = [](float percent) { return std::clamp(percent / 100.0f, 0.0f, 1.0f); };
                        // A borrowed name: `environment` holds the texture until the end of this
                        // method.
                        draw.shading.environment = environment.texture->Name();
                        draw.shading.environmentExtent = environment.extent;
                        draw.shading.environmentTopDown = environment.topDown;
                        draw.shading.sphericalEnvironment = material->ReflectionMode() != ledra::ReflectionType_Planar;
                        draw.shading.reflectivity = share(material->SpecularReflectivity());
                        draw.shading.refraction = share(material->RefractionAmount());
                        // Below 1 is held at 1, where light passes without bending.
                        draw.shading.refractionIndex = std::max(1.0f, material->RefractionIndex());
                    }
                }
                draw.shading.colour = colour;
            } else if (const auto material = ledra::AssetMaterialFor(asset, geometry, mesh.material)) {
                // Unlit, a material's diffuse map still shows: its picture times the colour, in
                // the lit program with the lights off.
                Model3DPainter::Shading shading;
                std::vector<std::shared_ptr<PixelData>> maps;
                ShadeWith(*material, shading, maps);
                // The first slot is the diffuse map. A material without a readable one stays with
                // the cheaper plain program.
                if (shading.maps[0]) {
                    draw.unlitMapped = true;
                    draw.colour = colour;
                    draw.shading = shading;
                    draw.shading.colour = colour;
                    draw.maps = std::move(maps);
                    draw.lighting.lit = false;
                }
            }
            if (m_inModelDialog) {
                // The visits come mesh by mesh, so the flags are worked out once and kept until
                // another asset's mesh arrives.
                if (outlinedAsset != &asset || outlinedGeometry != &geometry) {
                    outlinedAsset = &asset;
                    outlinedGeometry = &geometry;
                    outlined = OutlinedMeshes(asset, geometry);
                }
                draw.outlined = placed.mesh < outlined.size() && outlined[placed.mesh];
            }
            draws.push_back(std::move(draw));
        });
    if (draws.empty())
        return;

    const int width = canvasTexture->Width();
    const int height = canvasTexture->Height();
    const auto filled = target.canvas->TopRight();
    // The layer's own colour and depth buffers stay attached to its frame buffer while the
    // canvas keeps its size and format.
    if (!m_modelFrameBuffer)
        glGenFramebuffers(1, &m_modelFrameBuffer);
    if (!m_modelVertexArray)
        glGenVertexArrays(1, &m_modelVertexArray);
    // Size and format are both compared, since nested shots and previews can use other canvases
    // between two layers of one frame.
    const bool fits = m_modelColour && m_modelColour->Width() == width && m_modelColour->Height() == height
        && m_modelColour->InternalFormat() == canvasTexture->InternalFormat()
        && m_modelColour->Type() == canvasTexture->Type();
    glBindFramebuffer(GL_FRAMEBUFFER, m_modelFrameBuffer);
    if (!fits) {
        m_modelColour = std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, canvasTexture->InternalFormat(), width,
                                                              height, GL_RGBA, canvasTexture->Type());
        // Depth is a texture: the lens reads it back.
        if (!m_modelDepth)
            glGenTextures(1, &m_modelDepth);
        glBindTexture(GL_TEXTURE_2D, m_modelDepth);
        // The depth texture must match the colour texture in size, so the two are made anew
        // together.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        // Attachments stay with the frame buffer object, so they are set here only when the
        // textures change.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_modelColour->Name(), 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_modelDepth, 0);
    }
    // Drawing is limited to the part of the buffer that the frame fills, as on the canvas.
    glViewport(0, 0, filled[0], filled[1]);
    // Meshes overwrite each other by depth rather than blend, and the picture is composited later.
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    for (const auto& draw : draws) {
        if (lighting || draw.unlitMapped)
            m_modelPainter->DrawLitTriangles(*draw.mesh, draw.clip, draw.world, draw.shading, draw.lighting, linear,
                                             m_modelVertexArray);
        else
            m_modelPainter->DrawTriangles(*draw.mesh, draw.clip, draw.colour, m_modelVertexArray);
    }
    // Outlines are drawn after the meshes and without the depth test, so a selected part shows
    // even behind others.
    glDisable(GL_DEPTH_TEST);
    const std::array<float, 2> viewport{float(filled[0]), float(filled[1])};
    for (const auto& draw : draws) {
        if (draw.outlined)
            m_modelPainter->DrawEdges(*draw.mesh, draw.clip, GlarnSelect::WireFrameColour(), kOutlineWidth, viewport,
                                      m_modelVertexArray);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    CheckGLError();

    // The layer's picture covers the canvas: the unit quad scaled to the whole clip space.
    LayerCompositor::Source source;
    source.texture = m_modelColour;
    double largest = 0.0;
    std::array<int, 4> spread{0, 0, filled[0], filled[1]};
    if (lens && nearest > 0.0 && farthest >= nearest) {
        // The disc grows steadily with the distance of 1/depth from 1/focus, so the largest one
        // lies at the nearest or the farthest depth, whatever is between.
        for (const double depth : {nearest, farthest})
            largest = std::max(largest, target.lensScale * std::fabs(1.0 / target.focus - 1.0 / depth));
    }
    // Drawn sharp under half a pixel, or when the model reaches behind the eye.
    if (largest >= 0.5 && std::isfinite(largest)) {
        const auto blurred = CreateTextureFromLFUCache(width, height, GL_RGBA32F, GL_RGBA, GL_FLOAT, 0, nullptr, true);
        const Matrix4d projection = target.camera->ClipEyeMatrix_64f();
        LensBlur::DepthTerms terms;
        // The projection elements that tie eye depth to the stored depth value; the blur uses them
        // to get each pixel's eye depth back.
        terms.projection = {float(projection(2, 2)), float(projection(2, 3)), float(projection(3, 2)),
                            float(projection(3, 3))};
        if (!m_lensBlur)
            m_lensBlur = std::make_unique<LensBlur>();
        // Only the model's pixels grown by its largest disc take the blur (its own picture was
        // cleared whole).
        const float gathered = float(std::min(largest, 512.0));
        // The disc's diameter is capped at 512 pixels and half of it is its reach. A disc of 10
        // grows the box by 2 + 5 + 1 = 8 pixels, the extra ones leaving room for soft edges.
        spread = PixelBox(onScreen, filled, 2.0 + std::ceil(gathered * 0.5) + 1.0);
        // The scissor stays on through the compositing below, so the blurred picture is read only
        // where it was written.
        ScissorTo(spread);
        m_lensBlur->Apply(*m_modelColour, m_modelDepth, *blurred, filled, terms, float(target.lensScale),
                          float(target.focus), gathered);
        source.texture = blurred;
    }
    source.topDown = false;
    // The picture has the canvas's own pixels one to one, so filtering could only soften it.
    source.linearFilter = false;
    source.extent = {float(filled[0]) / width, float(filled[1]) / height};
    m_compositor->BindCanvas(canvasTexture, filled);
    // Scaling the unit quad by 2 makes it run from -1 to 1, which is all of clip space. Opacity
    // and blend mode are applied here, once for the model.
    m_compositor->Draw(source, ToFloat(Scaling(2.0, 2.0)), placement.opacity, placement.blendMode, nullptr,
                       target.clampHigh, frame);
    // Turned off whether or not the blur turned it on, which does no harm.
    glDisable(GL_SCISSOR_TEST);
}

/// The shot's layers as a 3D effect layer's sprite source sees them: placed in the effect
/// layer's space, their pictures centred on their origin.
class Glarn::ShotAroundEffect : public Effect3DScene {
public:
    ShotAroundEffect(Glarn& glarn, const ledra::CompositionAsset& composition, const ledra::AbstractLayer& effect)
        : m_glarn(glarn)
        , m_composition(composition)
        , m_effect(effect)
    {
    }

    // Describes another layer's picture as a centre and two half axes in the effect layer's space,
    // so sprites can be born on it. False when that layer is gone, has no size, or the effect
    // layer is scaled flat and its matrix cannot be inverted.
    bool LayerPlane(const qvtl::QvID& id, double layerTimeMs, float centre[3], float halfWidth[3],
                    float halfHeight[3]) const override
    {
        const auto layer = m_composition.FindLayerByID(id);
        if (!layer)
            return false;
        const auto size = m_glarn.LayerContentSize(m_composition, *layer);
        if (!(size[0] > 0 && size[1] > 0))
            return false;
        // The other layer's own time: both count from their starts in the shot.
        const double rate = m_composition.Settings().FrameRate();
        // Both layers are asked for their time at shot frame 0, and the difference is how far
        // their starts lie apart. With starts at 1000 and 3000 ms that is -1000 - (-3000) = 2000,
        // so at the effect's time 0 the layer is read at 2000 ms.
        const double shift =
            double(layer->GlobalFrameToRelativeTime(0, rate)) - double(m_effect.GlobalFrameToRelativeTime(0, rate));
        ledra::Matrix4 effectWorld = m_effect.WorldTransformationAtFractionalTime(layerTimeMs, m_glarn.m_project);
        if (!effectWorld.IsInvertible())
            return false;
        effectWorld.Invert();
        // Layer to world, then world into the effect layer's space: the inverse stands on the left
        // because it acts last.
        ledra::Matrix4 place = effectWorld;
        place *= layer->WorldTransformationAtFractionalTime(layerTimeMs + shift, m_glarn.m_project);
        // The first two columns are the directions of the layer's width and height with its scale
        // in them; the last is its origin, where the picture is centred.
        for (int i = 0; i < 3; ++i) {
            centre[i] = place(i, 3);
            halfWidth[i] = place(i, 0) * float(size[0] / 2);
            halfHeight[i] = place(i, 1) * float(size[1] / 2);
        }
        return true;
    }

    // A text that changes whenever something changes that decides where the layer's plane lies, so
    // that results worked out from the plane can be checked for being out of date. It is empty for
    // a layer that is gone.
    QString LayerRevision(const qvtl::QvID& id) const override
    {
        const auto layer = m_composition.FindLayerByID(id);
        if (!layer)
            return QString();
        ledra::XmlDocument document;
        ledra::XmlNode root = document.AppendRootElementNode(QStringLiteral("Planes"));
        // Both layers are placed through their parents, so a parent that moves moves the plane.
        const auto withParents = [&](const ledra::AbstractLayer& first) {
            const ledra::AbstractLayer* at = &first;
            // The count of hops is bounded by the number of layers, so a ring of parents cannot
            // keep the loop running.
            for (std::size_t hops = 0; at && hops <= m_composition.Layers().size(); ++hops) {
                at->Serialize(root);
                at = at->ParentLayerID().IsNull() ? nullptr : m_composition.FindLayerByID(at->ParentLayerID()).get();
            }
        };
        withParents(*layer);
        withParents(m_effect);
        // The size comes from the asset and not from the layer, so it is not in the XML and is
        // added.
        const auto size = m_glarn.LayerContentSize(m_composition, *layer);
        return document.ToXmlString(ledra::XmlDocument::ScratchFile) + QString::number(size[0]) + QLatin1Char('x')
            + QString::number(size[1]);
    }

private:
    // References only: the object lives on the stack while the sprite source is called and must
    // not be kept beyond it.
    Glarn& m_glarn;
    const ledra::CompositionAsset& m_composition;
    const ledra::AbstractLayer& m_effect;
};

// Draws the sprites of a 3D effect as quads, blended in order of depth across the whole layer. A
// billboard sprite faces the eye; another keeps its orientation in the layer's space and is seen
// in perspective like a small plane.
void Glarn::DrawEffect3DLayer(const ledra::CompositionAsset& composition, const ledra::AbstractLayer& layer,
                              ledra::FrameNumber frame, const Target& target, double offset)
{
    const auto* effectLayer = dynamic_cast<const ledra::Effect3DLayer*>(&layer);
    if (!effectLayer || !m_spriteSource || !target.canvas->Texture())
        return;
    const ledra::RelativeTime time = layer.GlobalFrameToRelativeTime(frame, composition.Settings().FrameRate());
    const ShotAroundEffect scene(*this, composition, *effectLayer);
    std::vector<Effect3DSpriteBatch> batches = m_spriteSource(*effectLayer, double(time) + offset, scene);
    if (batches.empty())
        return;
    Placement placement = LayerPlacement(layer, time, offset);
    PlaceInOuterSpace(target, placement);
    const Matrix4d world = ToDouble(placement.world);
    // Seen through the camera, a sprite's quad is built in eye space about its centre, so that it
    // faces the eye whatever the layer's turn; its side grows with the layer's scale.
    const bool seen = target.camera != nullptr;
    // Without a camera the flat projection is part of this matrix, so what it yields is in clip
    // space already and needs no further step.
    const Matrix4d eyeFromLayer = seen ? ToDouble(target.camera->EyeMatrixView()) * world : target.flat * world;
    const Matrix4d clipFromEye = seen ? target.camera->ClipEyeMatrix_64f() : Matrix4d();
    // The length of the first column is the layer's scale along x. Billboards are built in eye
    // space, where the layer's matrix no longer acts on their size, so it is passed on to them
    // this way.
    const double unit = std::sqrt(world(0, 0) * world(0, 0) + world(1, 0) * world(1, 0) + world(2, 0) * world(2, 0));
    if (!m_effectQuads)
        m_effectQuads = std::make_unique<EffectQuads>();
    std::vector<EffectQuads::Quad>& quads = m_effectQuads->quads;
    quads.clear();
    for (std::size_t b = 0; b < batches.size(); ++b) {
        for (const auto& sprite : batches[b].sprites) {
            const double turn = sprite.angle * 3.14159265358979323846 / 180.0;
            // The quad's frame: its turn in its own plane, and for a quad that is not billboarded
            // its orientation in the layer's space.
            Matrix4d frame;
            // A plain rotation about z in the first two columns. The rest of the matrix stays the
            // identity.
            frame(0, 0) = std::cos(turn);
            frame(1, 0) = std::sin(turn);
            frame(0, 1) = -std::sin(turn);
            frame(1, 1) = std::cos(turn);
            if (!sprite.billboard) {
                const ledra::Matrix4 oriented =
                    ledra::TransformMath::Turn(sprite.orientation[0], sprite.orientation[1], sprite.orientation[2]);
                frame = ToDouble(oriented) * frame;
            }
            // The centre of mass stands at the sprite's place: the quad's centre lies away from it.
            const double com[3] = {sprite.centreOfMass[0], sprite.centreOfMass[1], sprite.centreOfMass[2]};
            // Sprites placed through the layer's matrix are scaled by it; multiplying them here as
            // well would apply the scale twice.
            const double scale = sprite.billboard && seen ? unit : 1.0;
            double away[3];
            for (int r = 0; r < 3; ++r)
                away[r] = -(frame(r, 0) * com[0] + frame(r, 1) * com[1] + frame(r, 2) * com[2]) * scale;
            double p[3] = {sprite.position[0], sprite.position[1], sprite.position[2]};
            // The offset of the centre of mass is added in the space where the quad is built:
            // here, in the layer's, for quads the layer's matrix will place.
            if (!sprite.billboard || !seen) {
                for (int r = 0; r < 3; ++r)
                    p[r] += away[r];
            }
            double centre[3];
            for (int r = 0; r < 3; ++r)
                centre[r] = eyeFromLayer(r, 0) * p[0] + eyeFromLayer(r, 1) * p[1] + eyeFromLayer(r, 2) * p[2]
                    + eyeFromLayer(r, 3);
            // A billboard's offset is added in eye space instead, so it turns in the picture plane
            // together with the quad.
            if (sprite.billboard && seen) {
                for (int r = 0; r < 3; ++r)
                    centre[r] += away[r];
            }
            // Behind the eye: not drawn.
            if (seen && centre[2] >= -1e-3)
                continue;
            // The side in the units of that same space: eye units for a billboard, layer units
            // otherwise.
            const double side = sprite.size * (sprite.billboard && seen ? unit : 1.0);
            Matrix4d quad;
            for (int r = 0; r < 3; ++r) {
                quad(r, 0) = frame(r, 0) * side;
                quad(r, 1) = frame(r, 1) * side;
                quad(r, 2) = frame(r, 2);
            }
            if (sprite.billboard && seen) {
                quad(0, 3) = centre[0];
                quad(1, 3) = centre[1];
                quad(2, 3) = centre[2];
            } else {
                // In the layer's space: the layer's own matrix places the sprite (on the canvas
                // when flat).
                quad(0, 3) = p[0];
                quad(1, 3) = p[1];
                quad(2, 3) = p[2];
                quad = eyeFromLayer * quad;
            }
            const float a = std::clamp(sprite.colour[3], 0.0f, 1.0f);
            // Without a camera the depths are equal and the sprites keep their order. Alpha is
            // clamped first, so the premultiplied colour is consistent with it.
            quads.push_back({seen ? centre[2] : 0.0,
                             b,
                             seen ? clipFromEye * quad : FlatAtAnyDepth(quad),
                             a,
                             {sprite.colour[0] * a, sprite.colour[1] * a, sprite.colour[2] * a, a}});
        }
    }
    // Farthest first (the most negative eye depth), in sprite order where depths are equal: the
    // order is sorted, not the quads themselves.
    std::vector<double>& depths = m_effectQuads->depths;
    depths.resize(quads.size());
    for (std::size_t i = 0; i < quads.size(); ++i)
        depths[i] = quads[i].depth;
    std::vector<std::uint32_t>& order = m_effectQuads->order;
    // Just the indices are sorted: a quad with its matrix is far larger to move than a 32-bit
    // number.
    DepthOrder(depths, order, m_effectQuads->scratch);
    std::vector<LayerCompositor::Source> sources(batches.size());
    for (std::size_t b = 0; b < batches.size(); ++b) {
        // A batch without an image keeps a source without a texture, whose sprites are drawn in
        // their plain colours.
        if (batches[b].image.isNull())
            continue;
        const QImage image = batches[b].image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        sources[b].texture = CreateTextureFromLFUCache(image.width(), image.height(), GL_RGBA8, GL_RGBA,
                                                       GL_UNSIGNED_BYTE, image.bytesPerLine(), image.constBits(), true);
    }
    // The sprite source and the uploads above are outside code as far as the canvas is concerned,
    // so it is bound anew before drawing.
    m_compositor->BindCanvas(target.canvas->Texture(), target.canvas->TopRight());
    // Neighbours in depth order from one batch share its image and blend: drawn as one run.
    std::vector<LayerCompositor::Quad>& run = m_effectQuads->run;
    // Runs may not be merged across other batches, or the depth order would be lost. An order of A
    // A B A makes three draws: A A, B, A.
    for (std::size_t first = 0; first < order.size();) {
        const std::size_t batch = quads[order[first]].batch;
        const bool flatColour = !sources[batch].texture;
        run.clear();
        std::size_t next = first;
        for (; next < order.size() && quads[order[next]].batch == batch; ++next) {
            const EffectQuads::Quad& quad = quads[order[next]];
            // The sprite's alpha must count once. A plain colour has it multiplied in already, so
            // opacity carries it for textured sprites alone.
            run.push_back({ToFloat(quad.clip), placement.opacity * (flatColour ? 1.0f : quad.alpha), quad.colour});
        }
        m_compositor->DrawQuads(sources[batch], run, batches[batch].blend, target.clampHigh, frame);
        first = next;
    }
}

// Puts a prepared picture on the canvas with its placement, masks and lighting, through the lens
// blur if it applies. Nothing to draw is success.
bool Glarn::DrawContent(const Placement& placement, const Content& content, const Target& target,
                        ledra::FrameNumber frame, std::unique_ptr<LayerCompositor::Lighting> lighting)
{
    if (content.width <= 0 || content.height <= 0)
        return true;
    // Storage pixels become square ones here: the pixel aspect ratio widens the quad.
    const Matrix4d quad = PictureQuad(content.centreX, content.centreY, content.width * content.par, content.height);
    const Matrix4d clip = ContentClip(placement, quad, target);
    // Lighting works on world positions, so it needs the matrix that takes the quad to the world
    // as well as the one to the screen.
    if (lighting)
        lighting->worldFromQuad = ToFloat(ToDouble(placement.world) * quad);
    // False from DrawOutOfFocus means that it drew nothing because the layer is sharp or cannot be
    // blurred, and the drawing goes on below.
    if (target.lens && placement.threeD && !target.flatten && target.camera
        && DrawOutOfFocus(placement, content, quad, clip, target, frame, lighting.get()))
        return true;
    std::shared_ptr<qvtl::gl::QvTexture> mask;
    // The masks are painted at the picture's own size around its centre, so they follow the layer
    // through any transform. No image means no masks, and the picture is drawn whole.
    const QImage coverage =
        MaskRasterizer::Rasterize(placement.masks, placement.time, static_cast<int>(std::lround(content.width)),
                                  static_cast<int>(std::lround(content.height)), content.centreX, content.centreY);
    if (!coverage.isNull()) {
        mask = CreateTextureFromLFUCache(coverage.width(), coverage.height(), GL_R8, GL_RED, GL_UNSIGNED_BYTE,
                                         coverage.bytesPerLine(), coverage.constBits(), true);
    }
    m_compositor->Draw(content.source, ToFloat(clip), placement.opacity, placement.blendMode, mask, target.clampHigh,
                       frame, lighting.get());
    return true;
}

// Reads the active camera's depth of field into the target. `lens` stays off unless the camera has
// it switched on and its values give a blur, and everything else checks that flag first.
void Glarn::LensOf(const ledra::CompositionAsset& composition, ledra::FrameNumber frame, Target& target) const
{
    target.lens = false;
    const auto camera = composition.ActiveCameraLayer(frame);
    if (!camera || !camera->HasDepthOfField() || !target.camera)
        return;
    const double time = camera->GlobalFrameToRelativeTime(frame, composition.Settings().FrameRate()) + target.shift;
    const auto value = [&](const char* name) {
        const ledra::PropertyValue v = camera->Properties()->ValueAtFractionalTime(name, false, time);
        const float* f = boost::get<float>(&v);
        // A missing property counts as 0, which the test for positive values below turns into no
        // blur.
        return f ? double(*f) : 0.0;
    };
    const double aperture = value("aperture");
    const double zoom = value("zoom");
    const double blur = value("blurDoF") / 100.0;
    double focus = value("focusDistance");
    // A focus layer sets the focus at the eye depth of its origin; a gone one leaves "focusDistance".
    if (!camera->FocusDistanceLayerID().IsNull()) {
        const auto& layers = composition.Layers();
        for (std::size_t i = 0; i < layers.Count(); ++i) {
            const ledra::LayerPtr& layer = layers.At(i);
            if (!layer || layer->ID() != camera->FocusDistanceLayerID())
                continue;
            // Read at the frame's time and not at a sample's, so the focus holds still while the
            // shutter is open.
            const ledra::Matrix4 world = layer->WorldTransformationAtFractionalTime(
                layer->GlobalFrameToRelativeTime(frame, composition.Settings().FrameRate()) + target.shift, m_project);
            const auto eye = target.camera->EyeMatrixView().TransformPoint(world.TransformPoint(Point3f{0, 0, 0}));
            // Points in front of the eye have negative z; the focus distance is the positive one.
            // A focus layer behind the eye gives a negative distance and so no blur.
            focus = -double(eye.z);
            break;
        }
    }
    if (!std::isfinite(aperture) || !std::isfinite(zoom) || !std::isfinite(blur) || !std::isfinite(focus)) {
        // Static for the same reason as in MotionBlurSamples: one message, not one per frame.
        static bool warned = false;
        if (!warned) {
            warned = true;
            qWarning("Depth of field is off: one of the camera's values is not a number.");
        }
        return;
    }
    // Each comparison is written to fail for zero. A focus of 0 would be divided by later.
    if (!(aperture > 0.0) || !(focus > 0.0) || !(blur > 0.0) || !(zoom > 0.0))
        return;
    target.lens = true;
    target.focus = focus;
    // A downsampled canvas has fewer pixels for the same picture, so discs shrink alike. A blur of
    // 100 percent, aperture 20 and zoom 1000 at a downsampling of 2 give 10000; with focus at 500,
    // a point at 1000 spreads over 10 pixels.
    target.lensScale = blur * aperture * zoom / std::max(1, target.canvas->Downsample());
}

// Draws the layer sharp into a picture of its own, blurs that by the distance of its plane from
// the focus, and composites the result. Returns false before anything is drawn when the layer
// should stay sharp, so the caller can draw it as usual.
bool Glarn::DrawOutOfFocus(const Placement& placement, const Content& content, const Matrix4dT& quad,
                           const Matrix4dT& clip, const Target& target, ledra::FrameNumber frame,
                           const LayerCompositor::Lighting* lighting)
{
    // The plane in eye space, and the largest disc over its corners (drawn sharp under half a pixel).
    const Matrix4d eyeFromQuad = ToDouble(target.camera->EyeMatrixView()) * ToDouble(placement.world) * quad;
    double largest = 0.0;
    // Depth changes evenly across a plane, so its nearest and farthest points are corners, and the
    // largest disc is found there.
    for (const auto& corner : {std::array<double, 2>{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}}) {
        const double depth = -(eyeFromQuad(2, 0) * corner[0] + eyeFromQuad(2, 1) * corner[1] + eyeFromQuad(2, 3));
        if (!(depth > 0.0))
            return false; // the plane reaches behind the eye: drawn sharp
        largest = std::max(largest, target.lensScale * std::fabs(1.0 / target.focus - 1.0 / depth));
    }
    // The negated comparison sends a NaN to the sharp drawing too.
    if (!(largest >= 0.5) || !std::isfinite(largest))
        return false;
    const double ax[3] = {eyeFromQuad(0, 0), eyeFromQuad(1, 0), eyeFromQuad(2, 0)};
    const double ay[3] = {eyeFromQuad(0, 1), eyeFromQuad(1, 1), eyeFromQuad(2, 1)};
    // The cross product of the quad's two axes, which is the plane's normal in eye space. It need
    // not have length 1, as the offset below has the same factor in it.
    const double n[3] = {ax[1] * ay[2] - ax[2] * ay[1], ax[2] * ay[0] - ax[0] * ay[2], ax[0] * ay[1] - ax[1] * ay[0]};
    LensBlur::Plane plane;
    plane.normal = {float(n[0]), float(n[1]), float(n[2])};
    // A point of the plane times the normal. A point x lies on the plane when normal * x equals
    // this, so the blur can find the depth under any pixel by meeting its ray with the plane.
    plane.offset = float(n[0] * eyeFromQuad(0, 3) + n[1] * eyeFromQuad(1, 3) + n[2] * eyeFromQuad(2, 3));
    const Matrix4d projection = target.camera->ClipEyeMatrix_64f();
    plane.projection = {float(projection(0, 0)), float(projection(1, 1)), float(projection(0, 2)),
                        float(projection(1, 2))};
    // The layer alone into a float picture, blurred into another, composited as the layer.
    const auto& canvasTexture = target.canvas->Texture();
    const int width = canvasTexture->Width();
    const int height = canvasTexture->Height();
    const auto filled = target.canvas->TopRight();
    // Floats, so that spreading light over a large disc does not round faint parts away.
    const auto sharp = CreateTextureFromLFUCache(width, height, GL_RGBA32F, GL_RGBA, GL_FLOAT, 0, nullptr, true);
    const auto blurred = CreateTextureFromLFUCache(width, height, GL_RGBA32F, GL_RGBA, GL_FLOAT, 0, nullptr, true);
    // The work stays within the layer's own pixels grown by its largest disc: the blurred picture
    // there, read from the sharp one grown by the disc again (cleared around the layer).
    const float gathered = float(std::min(largest, 512.0));
    std::vector<std::array<double, 4>> onScreen;
    for (const auto& corner : {std::array<double, 2>{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}}) {
        std::array<double, 4> p{};
        for (int r = 0; r < 4; ++r)
            p[r] = clip(r, 0) * corner[0] + clip(r, 1) * corner[1] + clip(r, 3);
        onScreen.push_back(p);
    }
    // Half the disc's width, rounded up, and one pixel more.
    const double reach = std::ceil(gathered * 0.5) + 1.0;
    // Two boxes are needed: `spread` is where blurred pixels can land, and `read` is what those
    // pixels gather from, one reach further out. A disc of 20 has a reach of 11 and grows them by
    // 13 and 24 pixels.
    const std::array<int, 4> spread = PixelBox(onScreen, filled, 2.0 + reach);
    const std::array<int, 4> read = PixelBox(onScreen, filled, 2.0 + 2.0 * reach);
    std::shared_ptr<qvtl::gl::QvTexture> mask;
    const QImage coverage =
        MaskRasterizer::Rasterize(placement.masks, placement.time, static_cast<int>(std::lround(content.width)),
                                  static_cast<int>(std::lround(content.height)), content.centreX, content.centreY);
    if (!coverage.isNull())
        mask = CreateTextureFromLFUCache(coverage.width(), coverage.height(), GL_R8, GL_RED, GL_UNSIGNED_BYTE,
                                         coverage.bytesPerLine(), coverage.constBits(), true);
    // Returns true because the layer is dealt with: drawing it sharp would not show it either.
    if (spread[0] >= spread[2] || spread[1] >= spread[3])
        return true; // nothing of it on screen
    m_compositor->BindCanvas(sharp, filled);
    // The cached texture holds an older picture. Clearing the larger box is enough, as the blur
    // reads no further.
    ScissorTo(read);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // Opacity, mask and lighting go into the sharp picture, so the edges of a mask blur as well.
    // The blend mode waits for the compositing below, and high values are not cut off before they
    // are spread.
    m_compositor->Draw(content.source, ToFloat(clip), placement.opacity, 0, mask, false, frame, lighting);
    // The blur samples this texture, which must not be attached as the drawing target at the same
    // time.
    m_compositor->ReleaseCanvas();
    if (!m_lensBlur)
        m_lensBlur = std::make_unique<LensBlur>();
    ScissorTo(spread);
    m_lensBlur->Apply(*sharp, *blurred, filled, plane, float(target.lensScale), float(target.focus), gathered);
    LayerCompositor::Source source;
    source.texture = blurred;
    source.topDown = false;
    source.linearFilter = false;
    source.extent = {float(filled[0]) / width, float(filled[1]) / height};
    m_compositor->BindCanvas(canvasTexture, filled);
    // Opacity is 1 here because the picture already carries it.
    m_compositor->Draw(source, ToFloat(Scaling(2.0, 2.0)), 1.0f, placement.blendMode, nullptr, target.clampHigh, frame);
    glDisable(GL_SCISSOR_TEST);
    return true;
}

// The matrix from the unit quad to clip space. Drawing and motion tracing both use it, so a traced
// path is the one the picture really takes.
Glarn::Matrix4dT Glarn::ContentClip(const Placement& placement, const Matrix4dT& quad, const Target& target)
{
    const Matrix4d model = ToDouble(placement.world) * quad;
    if (placement.threeD && target.camera)
        return target.camera->ClipEyeMatrix_64f() * ToDouble(target.camera->EyeMatrixView()) * model;
    return FlatAtAnyDepth(target.flat * model);
}

// Uploads a picture painted on the processor. The image may have fewer pixels than width x height
// says; it is drawn at the size given.
bool Glarn::PaintedContent(const QImage& painted, double width, double height, Content& content)
{
    if (painted.isNull() || width <= 0 || height <= 0)
        return false;
    content.source.texture =
        CreateTextureFromLFUCache(painted.width(), painted.height(), GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE,
                                  painted.bytesPerLine(), painted.constBits(), true);
    content.width = width;
    content.height = height;
    return true;
}

// Paints a text box into a texture at `scale` pixels per unit. False means that nothing would
// show, as for an empty text, and leaves `content` untouched up to that point.
bool Glarn::TextContent(const ledra::TextBox& box, double scale, Content& content)
{
    if (!m_textLayouts)
        m_textLayouts = std::make_unique<GlarnTextLayoutCache>(m_fontCache);
    const auto layout = m_textLayouts->Get(box);
    const QRectF bounds = layout->DrawBounds();
    if (bounds.isEmpty())
        return false;
    const int w = static_cast<int>(std::ceil(bounds.width() * scale));
    const int h = static_cast<int>(std::ceil(bounds.height() * scale));
    QRectF area;
    QSize size;
    // The wanted sharpness is lowered where the texture would be too large. With a limit of 16384,
    // a text 8000 wide at scale 4 would need 32000 pixels; the factor 0.512 brings the scale to
    // 2.048.
    const double paintScale = scale * PaintScale(w, h);
    if (!GlarnGlyphPass::Extent(*layout, paintScale, area, size))
        return false;
    const auto texture =
        CreateTextureFromLFUCache(size.width(), size.height(), GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 0, nullptr, true);
    if (!texture)
        return false;
    if (!m_glyphPass)
        m_glyphPass = std::make_unique<GlarnGlyphPass>();
    m_glyphPass->Draw(*layout, paintScale, area, size, texture);
    CheckGLError();
    content.source.texture = texture;
    // The area is in the text's own units, not in pixels, so the paint scale changes how sharp the
    // text is and not how large.
    content.width = area.width();
    content.height = area.height();
    // A text's box seldom lies around its origin, so the centre goes along to place the quad.
    content.centreX = area.center().x();
    content.centreY = area.center().y();
    return true;
}

// The height of each laid out line, top line first as the layout lists them. The list is emptied
// first, so on failure the caller does not see old values.
bool Glarn::GetTextBoxLineHeightsInCurrentContext(const ledra::TextBox& box, std::vector<float>& heights)
{
    heights.clear();
    if (!m_textLayouts)
        m_textLayouts = std::make_unique<GlarnTextLayoutCache>(m_fontCache);
    const auto layout = m_textLayouts->Get(box);
    if (!layout)
        return false;
    // Ascent plus descent is the height of the glyph band without extra spacing between lines.
    for (const GlarnTextLayout::Line& line : layout->Lines())
        heights.push_back(static_cast<float>(line.ascent + line.descent));
    return !heights.empty();
}

// Draws a text box into whatever frame buffer and viewport the caller has bound, through the
// caller's matrices. The text is painted into a texture first and then placed as one quad.
bool Glarn::RenderTextUsingCurrentContext(const qvtl::matl::QvMatrix4_32f& projection,
                                          const qvtl::matl::QvMatrix4_32f& model, const ledra::TextBox& box)
{
    if (!m_textLayouts)
        m_textLayouts = std::make_unique<GlarnTextLayoutCache>(m_fontCache);
    const auto layout = m_textLayouts->Get(box);
    if (!layout)
        return false;
    QRectF area;
    QSize size;
    if (!GlarnGlyphPass::Extent(*layout, 1.0, area, size))
        return false;
    const auto texture =
        CreateTextureFromLFUCache(size.width(), size.height(), GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 0, nullptr, true);
    if (!texture)
        return false;
    if (!m_glyphPass)
        m_glyphPass = std::make_unique<GlarnGlyphPass>();
    // The pass keeps the bound frame buffer, viewport, program and blending as it found them.
    m_glyphPass->Draw(*layout, 1.0, area, size, texture);

    const auto& shaders = *Shaders();
    const int program = qvtl::gl::QvShaderProgramTable::TextureRGBA;
    // The model matrix acts first, then the projection.
    qvtl::matl::QvMatrix4_32f clipEye = projection;
    clipEye *= model;
    glUseProgram(shaders.ProgramName(program));
    glUniformMatrix4fv(shaders.Locations(program).clipEyeMatrix, 1, GL_FALSE, clipEye.Data());
    // A location of -1 means that the program has no such uniform.
    if (shaders.Locations(program).textureMap >= 0)
        glUniform1i(shaders.Locations(program).textureMap, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture->Name());
    glBindVertexArray(VertexArrayObject()->Name());
    glBindBuffer(GL_ARRAY_BUFFER, VertexBufferObject()->Name());
    // The area is y up (its top() the lowest y); the texture's first row is the picture's top.
    const auto left = static_cast<float>(area.left());
    const auto right = static_cast<float>(area.right());
    const auto bottom = static_cast<float>(area.top());
    const auto top = static_cast<float>(area.bottom());
    // The texture coordinates end where the text does, in case the texture is larger.
    const float s = static_cast<float>(size.width()) / static_cast<float>(texture->Width());
    const float t = static_cast<float>(size.height()) / static_cast<float>(texture->Height());
    // Four corners of x, y, s, t: lower left, lower right, upper left, upper right. The lower
    // corners take the larger t, because row 0 of the texture is the top of the text.
    const float quad[16] = {left, bottom, 0, t, right, bottom, s, t, left, top, 0, 0, right, top, s, 0};
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof quad, quad);
    glEnable(GL_BLEND);
    // The usual blending for premultiplied colour: the source as it is, over what its alpha leaves
    // of the target.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    qvtl::gl::DrawTexturedQuad();
    // On return blending is off and no texture, array, buffer or program is bound, whatever the
    // caller had set.
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    glUseProgram(0);
    CheckGLError();
    return true;
}

// The sequence's counterpart to LayerSurface: it finds the clip's picture at a frame, leaving
// effects and placement to the caller. False means that a nested render failed.
bool Glarn::ClipContent(const ledra::VisualObject& clip, ledra::FrameNumber frame, double rate, int width, int height,
                        const std::shared_ptr<GlarnCanvas>& canvas, Content& content, double offset)
{
    if (clip.ContentType() == ledra::AbstractSequenceObject::Content_Text) {
        const auto& text = static_cast<const ledra::TextVisualObject&>(clip);
        if (text.Text())
            TextContent(*text.Text(), 1.0, content);
        return true;
    }
    if (clip.ContentType() != ledra::AbstractSequenceObject::Content_Asset || !m_project)
        return true; // grade clips are drawn by later work
    const auto& assetClip = static_cast<const ledra::AssetVisualObject&>(clip);
    const auto asset = assetClip.Asset(m_project->Assets());
    if (!asset)
        return true;
    const double assetRate = AssetRate(*asset, rate);
    // The instance start counts sequence frames, as the clip's own frames do: both go through
    // the clip's speed and the two rates together.
    const double sequenceFrames = assetClip.AssetInstance()->InstanceStart() + (frame - clip.StartFrame());
    // Fifteen sequence frames at speed 2, from a sequence of 25 to an asset of 50 frames a second,
    // give 15 * 2 * 50 / 25 = asset frame 60. A rate of 0 on either side gives the first frame
    // rather than a division by zero.
    const double assetFrame = (rate > 0.0 && assetRate > 0.0 ? sequenceFrames * clip.Speed() * assetRate / rate : 0.0)
        + offset / 1000.0 * assetRate;
    // A ready proxy the clip asks for is drawn at the source's size.
    const auto proxy =
        asset->Type() == ledra::AssetType_Media ? StandIn(*asset, m_useProxies && assetClip.UseProxyMedia()) : nullptr;
    if (!AssetContent(proxy ? proxy : asset, assetFrame, canvas, 0, content, offset != 0.0))
        return false;
    if (proxy)
        ProxySized(*asset, content.width, content.height, content.par);
    return true;
}

// Shows one clip by itself, centred and at its own size: its effects run, but its transform,
// opacity, masks and blend mode are left out.
int Glarn::RenderVisualObject(const std::shared_ptr<ledra::VisualObject>& object, ledra::FrameNumber frame,
                              const std::shared_ptr<GlarnCanvas>& canvas, const RenderOptions&, int downsample)
{
    if (!object || !canvas || !canvas->Texture() || !m_project || Cancelled(nullptr))
        return 1;
    canvas->Update(canvas->AssetWidth(), canvas->AssetHeight(), downsample);
    const auto& sequence = m_project->Sequence();
    // Without a sequence the rate is 0, and the clip then shows its asset's first frame.
    const double rate = sequence ? sequence->Settings().FrameRate() : 0.0;
    Content content;
    if (!ClipContent(*object, frame, rate, canvas->AssetWidth(), canvas->AssetHeight(), canvas, content))
        return 1;
    // The clip shows alone as it does in the sequence: its own effects run over its picture.
    if (!m_compositor)
        m_compositor = std::make_unique<LayerCompositor>();
    // The effects need no more than the canvas, which they bind again when they are done.
    Target target;
    target.canvas = canvas;
    ApplyClipEffects(*object, object->GlobalFrameToRelativeTime(frame, rate), content, target);
    return DrawContentAlone(content, canvas, {0, 0, 0, 0}, 1.0f);
}

int Glarn::RenderVisualObject(const std::shared_ptr<ledra::VisualObject>& object, ledra::FrameNumber frame,
                              const std::shared_ptr<qvtl::gl::QvTexture>& texture, const RenderOptions& options,
                              int downsample)
{
    auto canvas = GlarnCanvas::Create(texture);
    if (!canvas)
        return 1;
    return RenderVisualObject(object, frame, canvas, options, downsample);
}

int Glarn::RenderVisualObject(const std::shared_ptr<ledra::VisualObject>& object, ledra::FrameNumber frame,
                              const std::shared_ptr<qvtl::gl::QvTexture>& texture, int width, int height,
                              const RenderOptions& options, int, const qvtl::QvID&, bool)
{
    auto canvas = GlarnCanvas::Create(texture);
    if (!canvas || width <= 0 || height <= 0)
        return 1;
    const int downsample = std::max(1, options.downsample);
    // The canvas takes its frame size here, before the call below reads it back to update the
    // downsampling.
    canvas->Update(width, height, downsample);
    return RenderVisualObject(object, frame, canvas, options, downsample);
}

int Glarn::RenderSequence(const std::shared_ptr<ledra::EditorSequence>& sequence, ledra::FrameNumber frame,
                          const std::shared_ptr<GlarnCanvas>& canvas, const RenderOptions& options)
{
    if (!sequence || !canvas)
        return 1;
    // The size has to be set first, since RenderSequenceInto takes its projection from the canvas.
    canvas->Update(sequence->Settings().Width(), sequence->Settings().Height(), std::max(1, options.downsample));
    return RenderSequenceInto(*sequence, frame, canvas, options, options.backgroundColor);
}

// Draws one frame of a sequence into a canvas already sized by Update, with sub-frame samples
// where a clip's motion calls for them. Returns 0, or 1 on failure or cancel.
int Glarn::RenderSequenceInto(const ledra::EditorSequence& sequence, ledra::FrameNumber frame,
                              const std::shared_ptr<GlarnCanvas>& canvas, const RenderOptions& options,
                              const std::array<float, 4>& background)
{
    const ledra::AudioVideoSettings& settings = sequence.Settings();
    if (!canvas || !canvas->Texture() || settings.Width() <= 0 || settings.Height() <= 0)
        return 1;
    m_layersDrawn.store(0);
    // A sequence is not a shot and cannot be shown inside one, so the list starts empty and nested
    // shots add themselves as they are drawn.
    m_nesting.clear();
    if (!m_compositor)
        m_compositor = std::make_unique<LayerCompositor>();
    // No camera is set, so clips go through the flat projection.
    Target target;
    target.canvas = canvas;
    const double par = settings.PixelAspectRatioValue() > 0.0 ? settings.PixelAspectRatioValue() : 1.0;
    target.flat = GlarnCamera::FlatClipEyeMatrix(canvas->AssetWidth(), canvas->AssetHeight(), par);
    target.clampHigh = canvas->BitDepth() == 1000;
    m_compositor->SetLinearLight(m_project && m_project->Settings().UseLinearColor());
    std::vector<double> offsets;
    const int samples = options.motionBlur ? ClipMotionBlurSamples(sequence, frame, target, offsets) : 0;
    if (samples == 0)
        return DrawClips(sequence, frame, target, background) ? 0 : 1;
    Target sampleTarget = target;
    // Sequences have no still picture to share: the first callback answers 0, and each sample
    // draws its clips from the background up.
    const bool averaged = AverageSamples(
        canvas, samples, [](const std::shared_ptr<GlarnCanvas>&) { return 0; },
        [&](int i, const std::shared_ptr<GlarnCanvas>& sampleCanvas, bool) {
            sampleTarget.canvas = sampleCanvas;
            sampleTarget.sampling = true;
            sampleTarget.sampleOffset = offsets[static_cast<std::size_t>(i)];
            sampleTarget.countLayers = i == 0;
            return DrawClips(sequence, frame, sampleTarget, background);
        });
    return averaged ? 0 : 1;
}

// As LayerPlacement, for a clip: matrix, opacity and masks are read at the same moment, which for
// a sample lies between frames.
Glarn::Placement Glarn::ClipPlacement(const ledra::VisualObject& clip, ledra::RelativeTime time, double offset) const
{
    Placement placement;
    placement.world = offset == 0.0 ? clip.WorldTransformationAtTime(m_project, time, true, qvtl::QvID::Null())
                                    : clip.TransformationAtFractionalTime(time + offset);
    placement.opacity = LayerOpacity(*clip.Properties(), time + offset);
    placement.blendMode = static_cast<int>(clip.BlendMode());
    placement.masks = MaskRasterizer::MasksOf(clip.Masks());
    // Masks are read at the whole millisecond nearest a sub-frame sample.
    placement.time = offset == 0.0 || !std::isfinite(time + offset)
        ? time
        : static_cast<ledra::RelativeTime>(std::lround(time + offset));
    return placement;
}

// As MotionBlurSamples, with fixed shutter values and adaptive sampling. It measures how far the
// blurred clips at this frame travel on the canvas and returns 0 when one plain drawing will do.
int Glarn::ClipMotionBlurSamples(const ledra::EditorSequence& sequence, ledra::FrameNumber frame, const Target& target,
                                 std::vector<double>& offsets)
{
    offsets.clear();
    const ledra::AudioVideoSettings& settings = sequence.Settings();
    const double rate = settings.FrameRate();
    if (!(rate > 0.0))
        return 0;
    const double frameMs = 1000.0 / rate;
    const double open = kClipShutterPhase / 360.0 * frameMs;
    const double length = kClipShutterAngle / 360.0 * frameMs;
    double movement = 0.0;
    bool movingContent = false;
    bool blurred = false;
    for (const auto& track : sequence.VideoTracks()) {
        // Tracks and clips that will not be drawn must not count, or they would bring samples into
        // a frame that shows no motion.
        if (!track || !track->IsVisible())
            continue;
        for (const auto& object : track->Objects()) {
            if (!object || object->Type() != ledra::AbstractSequenceObject::Visual || frame < object->StartFrame()
                || frame >= object->EndFrame())
                continue;
            const auto& clip = static_cast<const ledra::VisualObject&>(*object);
            if (!clip.IsMotionBlurEnabled())
                continue;
            blurred = true;
            // The picture's size as picking takes it: the asset's, else the sequence frame's.
            double width = settings.Width(), height = settings.Height();
            if (clip.ContentType() == ledra::AbstractSequenceObject::Content_Asset && m_project) {
                const auto asset = static_cast<const ledra::AssetVisualObject&>(clip).Asset(m_project->Assets());
                if (asset && asset->Width() > 0 && asset->Height() > 0) {
                    const double assetPar = asset->PixelAspectRatioValue() > 0.0 ? asset->PixelAspectRatioValue() : 1.0;
                    // Width with the pixel aspect ratio in it, so that the traced corners are
                    // those of the picture as drawn.
                    width = asset->Width() * assetPar;
                    height = asset->Height();
                }
                movingContent = movingContent
                    || (asset
                        && (asset->Type() == ledra::AssetType_Composition || asset->Type() == ledra::AssetType_Media));
            }
            const ledra::RelativeTime time = clip.GlobalFrameToRelativeTime(frame, rate);
            movement = std::max(
                movement,
                LongestCornerPath(kPathSteps, target.canvas->AssetWidth(), target.canvas->AssetHeight(), [&](int s) {
                    return ContentClip(ClipPlacement(clip, time, open + length * s / kPathSteps),
                                       Scaling(width, height), target);
                }));
        }
    }
    // A frame where nothing blurred moves renders once, exactly as without motion blur.
    if (!blurred || (!(movement > 1e-3) && !movingContent))
        return 0;
    // A movement of 30 pixels gives 15 samples; one of 100 would give 50 and is held at 20.
    return ShutterSamples(open, length, kClipSamples, true, movement, offsets);
}

// Draws the tracks from bottom to top onto the background. Grade clips change what is already
// there, so the order counts for them as well as for overlapping pictures. Returns false when
// cancelled or when a nested render failed, with the canvas released.
bool Glarn::DrawClips(const ledra::EditorSequence& sequence, ledra::FrameNumber frame, const Target& target,
                      const std::array<float, 4>& background)
{
    const auto& canvas = target.canvas;
    m_compositor->BindCanvas(canvas->Texture(), canvas->TopRight());
    m_compositor->Clear(background);
    const double rate = sequence.Settings().FrameRate();
    for (const auto& track : sequence.VideoTracks()) { // index 0 is the bottom track
        // A hidden track draws nothing.
        if (!track || !track->IsVisible())
            continue;
        const auto& objects = track->Objects();
        for (std::size_t i = 0; i < objects.Count(); ++i) {
            const auto& object = objects.At(i);
            if (!object || object->Type() != ledra::AbstractSequenceObject::Visual || frame < object->StartFrame()
                || frame >= object->EndFrame())
                continue;
            // Asked before each clip, so a cancelled request stops here instead of decoding
            // further.
            if (Cancelled(m_request)) {
                m_compositor->ReleaseCanvas();
                return false;
            }
            const auto& clip = static_cast<const ledra::VisualObject&>(*object);
            // A blurred clip of a sub-frame sample is read at the sample's time.
            const double offset = target.sampling && clip.IsMotionBlurEnabled() ? target.sampleOffset : 0.0;
            const ledra::RelativeTime time = clip.GlobalFrameToRelativeTime(frame, rate);
            // Inside a transition both of its clips are drawn, mixed, a grade clip among them.
            if (const ledra::Transition* transition = VideoTransitionAt(clip, frame)) {
                // The transition draws both sides itself, so whichever clip the frame falls in
                // brings it up and neither is drawn on its own.
                if (!DrawTransition(*transition, frame, rate, target, sequence.Settings().Width(),
                                    sequence.Settings().Height())) {
                    m_compositor->ReleaseCanvas();
                    return false;
                }
                if (target.countLayers)
                    m_layersDrawn.fetch_add(1);
                continue;
            }
            if (clip.ContentType() == ledra::AbstractSequenceObject::Content_Grade) {
                // A grade is not counted as a drawn layer, as it adds no picture of its own.
                ApplyGradeClip(clip, time, target, frame);
                continue;
            }
            Content content;
            if (!ClipContent(clip, frame, rate, sequence.Settings().Width(), sequence.Settings().Height(), canvas,
                             content, offset)) {
                m_compositor->ReleaseCanvas();
                return false;
            }
            // A nested shot was rendered in between and took the compositor to another canvas.
            if (content.keep)
                m_compositor->BindCanvas(canvas->Texture(), canvas->TopRight());
            // The clip's own effects work on its picture before it is placed.
            ApplyClipEffects(clip, time, content, target);
            DrawContent(ClipPlacement(clip, time, offset), content, target, frame);
            if (target.countLayers)
                m_layersDrawn.fetch_add(1);
        }
    }
    m_compositor->ReleaseCanvas();
    return true;
}

// The video transition covering the frame at either end of a clip, the incoming one looked at
// first. The start frame belongs to it and the end frame does not; transitions of length 0 or of
// another type are passed over. The pointer is borrowed and holds while the clip keeps the
// transition.
const ledra::Transition* Glarn::VideoTransitionAt(const ledra::VisualObject& clip, ledra::FrameNumber frame)
{
    for (const auto& transition : {clip.IncomingTransition(), clip.OutgoingTransition()}) {
        if (transition && transition->PluginType() == ledra::Transition::VideoTransition && transition->Length() > 0
            && frame >= transition->StartFrame() && frame < transition->EndFrame())
            return transition.get();
    }
    return nullptr;
}

// Draws both clips of a transition into separate pictures, mixes them by how far it has come, and
// puts the mix over the tracks below. The canvas is bound on entry and again on success; on
// failure the caller releases it.
bool Glarn::DrawTransition(const ledra::Transition& transition, ledra::FrameNumber frame, double rate,
                           const Target& target, int width, int height)
{
    const auto& canvas = target.canvas;
    const auto& texture = canvas->Texture();
    const std::array<int, 2> filled = canvas->TopRight();
    if (filled[0] <= 0 || filled[1] <= 0)
        return true;
    // The scratch pictures have the canvas's precision: bytes for bit depth 1000, floats for the
    // others.
    const int internalFormat = GlarnCanvas::InternalFormatOf(canvas->BitDepth());
    const unsigned int type = canvas->BitDepth() == 1000 ? GL_UNSIGNED_BYTE : GL_FLOAT;
    const auto scratch = [&] {
        return CreateTextureFromLFUCache(texture->Width(), texture->Height(), internalFormat, GL_RGBA, type, 0, nullptr,
                                         true);
    };
    // The picture of the tracks below, drawn into the bound canvas as it is.
    const Matrix4d flat = GlarnCamera::FlatClipEyeMatrix(canvas->AssetWidth(), canvas->AssetHeight(), 1.0);
    // Draws a picture of the frame's own size over the whole canvas, through a projection with
    // square pixels. No further aspect ratio is applied, since it went in when the picture was
    // drawn.
    const auto drawWhole = [&](const std::shared_ptr<qvtl::gl::QvTexture>& picture) {
        LayerCompositor::Source source;
        source.texture = picture;
        source.extent = {float(filled[0]) / float(picture->Width()), float(filled[1]) / float(picture->Height())};
        source.topDown = false; // rendered by OpenGL
        m_compositor->Draw(source, ToFloat(flat * PictureQuad(0.0, 0.0, canvas->AssetWidth(), canvas->AssetHeight())),
                           1.0f, 0, nullptr, target.clampHigh, frame);
    };
    // Each side is drawn alone, with its own placement, opacity and masks, into a transparent
    // canvas of the frame's size: the from-clip past its end and the to-clip before its start
    // read their sources on (the source's last frame held, its first frame at most). A grade
    // clip's side is the picture of the tracks below as the clip grades it.
    std::shared_ptr<qvtl::gl::QvTexture> sides[2];
    const std::shared_ptr<ledra::AbstractSequenceObject> clips[2] = {transition.FromObject(), transition.ToObject()};
    for (int i = 0; i < 2; ++i) {
        const auto clip = std::dynamic_pointer_cast<ledra::VisualObject>(clips[i]);
        // A transition at the edge of a gap has a clip on one side only. The other picture stays
        // null and is handed to the mix like that.
        if (!clip)
            continue;
        sides[i] = scratch();
        const auto sideCanvas = GlarnCanvas::Create(sides[i]);
        // The same frame size and downsampling as the canvas, so that a clip lands on the same
        // pixels as it would without the transition.
        sideCanvas->Update(canvas->AssetWidth(), canvas->AssetHeight(), canvas->Downsample());
        Target side = target;
        side.canvas = sideCanvas;
        m_compositor->BindCanvas(sides[i], filled);
        m_compositor->Clear({0, 0, 0, 0});
        const double offset = target.sampling && clip->IsMotionBlurEnabled() ? target.sampleOffset : 0.0;
        const ledra::RelativeTime time = clip->GlobalFrameToRelativeTime(frame, rate);
        if (clip->ContentType() == ledra::AbstractSequenceObject::Content_Grade) {
            // The tracks below are copied into the side before they are graded there. Grading the
            // real canvas would let one side's grade reach the other.
            drawWhole(texture);
            ApplyGradeClip(*clip, time, side, frame);
            continue;
        }
        Content content;
        if (!ClipContent(*clip, frame, rate, width, height, sideCanvas, content, offset))
            return false;
        // Needed for a nested shot, as in DrawClips, but the canvas to go back to is this side's.
        if (content.keep)
            m_compositor->BindCanvas(sides[i], filled);
        // Each side shows its own effects before the two are mixed.
        ApplyClipEffects(*clip, time, content, side);
        DrawContent(ClipPlacement(*clip, time, offset), content, side, frame);
    }
    // Before the mix, the side pictures must no longer be attached as a drawing target, since they
    // are about to be read.
    m_compositor->ReleaseCanvas();

    TransitionMix::Look look;
    look.progress = static_cast<float>(TransitionMix::Progress(frame, transition.StartFrame(), transition.Length()));
    // Other transitions keep the look's defaults and differ by their progress alone.
    if (transition.PluginID() == zelk::BuiltInEffects::WipeID) {
        look.kind = TransitionMix::Wipe;
        const ledra::PropertyManager& properties = *transition.Properties();
        // The settings may be animated, and their time counts from the start of the transition,
        // not of the sequence.
        const ledra::TimeMs time = ledra::KespTime::FrameToMilliseconds(frame - transition.StartFrame(), rate);
        if (properties.HasProperty("direction")) {
            const ledra::PropertyValue value = properties.ValueAtTime("direction", time);
            // Clamped before the cast, so a stored number outside the four directions still names
            // one of them.
            if (const int* direction = boost::get<int>(&value))
                look.direction = static_cast<TransitionMix::Direction>(std::clamp(*direction, 0, 3));
        }
        if (properties.HasProperty("softness")) {
            const ledra::PropertyValue value = properties.ValueAtTime("softness", time);
            // Softness counts frame pixels; the canvas may hold the frame smaller.
            if (const float* softness = boost::get<float>(&value))
                look.softness = *softness * float(filled[0]) / float(std::max(1, canvas->AssetWidth()));
        }
    }
    const auto mixed = scratch();
    if (!m_transitionMix)
        m_transitionMix = std::make_unique<TransitionMix>();
    m_transitionMix->Mix(sides[0], sides[1], mixed, filled[0], filled[1], look);

    // The mix is composited over the tracks below as a normal layer.
    m_compositor->BindCanvas(texture, filled);
    // The mix keeps its transparency, so the tracks below show wherever both sides let them.
    drawWhole(mixed);
    return true;
}

int Glarn::DrawAlone(const std::shared_ptr<ledra::AbstractAsset>& asset, double assetFrame,
                     const std::shared_ptr<GlarnCanvas>& canvas, const std::array<float, 4>& background, float opacity)
{
    if (!asset || !canvas || !canvas->Texture())
        return 1;
    Content content;
    if (!AssetContent(asset, assetFrame, canvas, 0, content))
        return 1;
    return DrawContentAlone(content, canvas, background, opacity);
}

// Draws a prepared picture centred at its own size over a background, without transform, masks or
// blending. Empty content leaves the plain background and is a success.
int Glarn::DrawContentAlone(const Content& content, const std::shared_ptr<GlarnCanvas>& canvas,
                            const std::array<float, 4>& background, float opacity)
{
    if (!m_compositor)
        m_compositor = std::make_unique<LayerCompositor>();
    m_compositor->SetLinearLight(m_project && m_project->Settings().UseLinearColor());
    m_compositor->BindCanvas(canvas->Texture(), canvas->TopRight());
    m_compositor->Clear(background);
    if (content.width > 0 && content.height > 0) {
        // The frame is taken to have square pixels; the content's own ratio widens its quad.
        const Matrix4d flat = GlarnCamera::FlatClipEyeMatrix(canvas->AssetWidth(), canvas->AssetHeight(), 1.0);
        m_compositor->Draw(
            content.source,
            ToFloat(flat * PictureQuad(content.centreX, content.centreY, content.width * content.par, content.height)),
            opacity, 0, nullptr, canvas->BitDepth() == 1000, 0);
    }
    m_compositor->ReleaseCanvas();
    // Asked after the drawing, so the caller does not take a picture from a render that was
    // cancelled meanwhile.
    return Cancelled(nullptr) ? 1 : 0;
}

// Copies an asset material's values into the form the painter takes, and loads its texture maps.
// `held` gets a share of each map: the shading stores bare texture names, and the caller must keep
// `held` until the drawing is done.
void Glarn::ShadeWith(const ledra::Model3DMaterial& material, Model3DPainter::Shading& shading,
                      std::vector<std::shared_ptr<PixelData>>& held)
{
    using Material = ledra::Model3DMaterial;
    // Materials store percentages, the shader takes fractions: 35 becomes 0.35, and values outside
    // 0 to 100 are held at the ends.
    const auto share = [](float percent) { return std::clamp(percent / 100.0f, 0.0f, 1.0f); };
    shading.model = material.IlluminationModel();
    const auto& cookTorrance = material.GetCookTorranceSettings();
    shading.specularReflectance = share(cookTorrance.specularReflectance);
    shading.roughness = share(cookTorrance.roughness);
    shading.fresnel = {cookTorrance.fresnel.x, cookTorrance.fresnel.y, cookTorrance.fresnel.z};
    const auto& metallicRoughness = material.GetMetallicRoughnessSettings();
    shading.metallic = share(metallicRoughness.metallicFactor);
    shading.metallicRoughness = share(metallicRoughness.roughnessFactor);
    shading.clearCoat = share(metallicRoughness.clearCoatFactor);
    shading.clearCoatRoughness = share(metallicRoughness.clearCoatRoughnessFactor);
    shading.glossiness = share(material.GetSpecularGlossinessSettings().glossinessFactor);
    // When the glossiness and specular slots name the same file, the glossiness lies in that
    // picture's alpha. The test for an empty name comes first, because two unset slots are equal
    // as well.
    shading.glossinessInAlpha = !material.TextureMapFilename(Material::SG_Glossiness).empty()
        && material.TextureMapFilename(Material::SG_Glossiness) == material.TextureMapFilename(Material::SG_Specular);
    shading.diffuseReflectivity = share(material.DiffuseReflectivity());
    shading.occlusionStrength = share(material.OcclusionStrength());
    shading.bumpDepth = std::max(0.0f, material.MaxBumpDepth());
    shading.alphaMode = material.GetAlphaMode();
    shading.alphaCutOff = share(material.GetAlphaCutOff());
    for (int slot = 0; slot < Material::TextureMapCount; ++slot) {
        const std::wstring& path = material.TextureMapFilename(static_cast<Material::TextureMap>(slot));
        if (path.empty())
            continue;
        auto pixels = ImagePixels(path);
        // An unreadable map leaves its slot unset, and the material is drawn by its plain value.
        if (!pixels->texture)
            continue;
        shading.maps[static_cast<std::size_t>(slot)] = pixels->texture->Name();
        held.push_back(std::move(pixels));
    }
}

// Tells whether any material of the layer's models mirrors or refracts. It is asked before an
// environment is rendered, because that costs about as much as drawing the shot again.
bool Glarn::TakesEnvironment(const ledra::AbstractLayer& layer) const
{
    const auto* modelLayer = dynamic_cast<const ledra::Model3DLayer*>(&layer);
    if (!modelLayer || !m_project)
        return false;
    for (const auto& instance : modelLayer->Model3DAssetInstances()) {
        const auto asset = instance
            ? std::dynamic_pointer_cast<ledra::Model3DAsset>(m_project->Assets().GetByID(instance->AssetID()))
            : nullptr;
        if (!asset)
            continue;
        for (const auto& material : asset->Materials()) {
            if (material && (material->SpecularReflectivity() > 0.0f || material->RefractionAmount() > 0.0f))
                return true;
        }
    }
    return false;
}

// Which layers are drawn depends on what the shot is drawn for: an ordinary picture goes by
// visibility, a reflection by the layers' own reflection switches.
bool Glarn::DrawnInShot(const ledra::CompositionAsset& composition, const ledra::AbstractLayer& layer) const
{
    // Compared by address, so the reflection's rule holds for the shot being reflected and not for
    // shots nested in it, whose layers go by visibility.
    if (m_reflectionShot != &composition)
        return layer.IsVisible();
    // A model must not stand in its own reflection, where it would cover the surroundings.
    if (&layer == m_reflectingLayer)
        return false;
    const auto& properties = *layer.Properties();
    const auto flag = [&properties](const char* key) {
        if (!properties.HasProperty(key))
            return false;
        const bool* on = boost::get<bool>(&properties.StaticValue(key));
        return on && *on;
    };
    // Layers without reflection switches (grade layers) take part as they take part in the shot.
    if (!properties.HasProperty("castReflections"))
        return layer.IsVisible();
    // A hidden layer can still be reflected, but it takes both switches: the one for reflections
    // and the one that lets it in while disabled.
    return flag("castReflections") && (layer.IsVisible() || flag("castReflectionsIfLayerDisabled"));
}

// Renders the shot as the reflecting layer's surroundings, without that layer and at a reduced
// size. It returns true with `environment` empty when no reflection is to be drawn, and false when
// the render failed.
bool Glarn::ShotEnvironment(const ledra::CompositionAsset& composition, const ledra::AbstractLayer& layer,
                            ledra::FrameNumber frame, const Target& target, int depth, double offset,
                            Environment& environment)
{
    // A set m_reflectionShot means that a reflection is being drawn already. Models inside it get
    // no reflection of their own, which is what ends the recursion between two mirrors.
    if (m_reflectionShot || depth + 1 > kMaxNesting || composition.Width() <= 0 || composition.Height() <= 0
        || !target.canvas || !target.canvas->Texture())
        return true;
    const int mapSize = std::clamp(m_project ? m_project->Settings().ReflectionMapSize()
                                             : ledra::ProjectSettings::DefaultReflectionMapSize,
                                   16, 8192);
    const int longer = std::max(composition.Width(), composition.Height());
    // Rounded up, so that the longer side stays within the map size: 1920 with a map of 512 gives
    // (1920 + 511) / 512 = 4 and a picture 480 wide. It does not go finer than the canvas itself.
    const int downsample = std::max(target.canvas->Downsample(), (longer + mapSize - 1) / mapSize);
    const int w =
        std::min(std::max(1, composition.Width() / downsample), std::max(1, GlarnOpenGLInfo::MaxTextureWidth()));
    const int h =
        std::min(std::max(1, composition.Height() / downsample), std::max(1, GlarnOpenGLInfo::MaxTextureHeight()));
    const auto& outer = target.canvas->Texture();
    auto texture = CreateTextureFromLFUCache(w, h, outer->InternalFormat(), GL_RGBA, outer->Type(), 0, nullptr, true);
    auto canvas = GlarnCanvas::Create(texture);
    canvas->Update(composition.Width(), composition.Height(), downsample);
    RenderOptions options;
    // One sharp drawing is enough here. Rendering samples inside samples would multiply the cost.
    options.motionBlur = false;
    int result = 1;
    {
        // Marks the shot as drawn for the reflection until the drawing ends, however it ends.
        struct Marked {
            Glarn& glarn;
            Marked(Glarn& g, const ledra::CompositionAsset& shot, const ledra::AbstractLayer& reflecting)
                : glarn(g)
            {
                glarn.m_reflectionShot = &shot;
                glarn.m_reflectingLayer = &reflecting;
            }
            // The destructor takes the marks back even if the render throws; left set, they would
            // turn off reflections and hide layers in later frames.
            ~Marked()
            {
                glarn.m_reflectionShot = nullptr;
                glarn.m_reflectingLayer = nullptr;
            }
        } marked(*this, composition, layer);
        // A depth above 0 keeps the layer count, the switches and the nesting list of the frame in
        // progress. The shot is read at the moment the reflecting layer is.
        result = RenderCompositionInto(composition, frame, canvas, options, nullptr, {0, 0, 0, 0}, depth + 1,
                                       target.shift + offset);
    }
    // The layer's own drawing goes on in the canvas it was drawn into.
    m_compositor->BindCanvas(target.canvas->Texture(), target.canvas->TopRight());
    if (result != 0)
        return false;
    const auto filled = canvas->TopRight();
    environment.texture = texture;
    environment.topDown = false;
    environment.extent = {float(filled[0]) / texture->Width(), float(filled[1]) / texture->Height()};
    // Keeps the rendered texture alive for as long as the environment is used.
    environment.keep = std::move(canvas);
    return true;
}

// Finds the picture a model layer mirrors, by its environment type. An environment without a
// texture is a valid answer and means no reflection; false is kept for a failed render.
bool Glarn::EnvironmentOf(const ledra::CompositionAsset& composition, const ledra::AbstractLayer& layer,
                          ledra::FrameNumber frame, const Target& target, int depth, double offset,
                          Environment& environment)
{
    // 1000 none, 1001 the shot, 1002 a layer of the shot, 1003 the engine's default map.
    constexpr int kShotEnvironment = 1001;
    constexpr int kLayerEnvironment = 1002;
    constexpr int kDefaultEnvironmentMap = 1003;
    // Emptied first, so the early returns below leave no earlier picture in it.
    environment = Environment();
    const auto& properties = *layer.Properties();
    if (!m_reflectionsSwitch || !properties.HasProperty("environmentMapType"))
        return true;
    const int* type = boost::get<int>(&properties.StaticValue("environmentMapType"));
    if (type && *type == kDefaultEnvironmentMap) {
        if (m_environmentMap.empty())
            return true;
        // A path without its folder (no environment maps installed) reads as no picture.
        auto pixels = ImagePixels(m_environmentMap);
        if (pixels->texture) {
            environment.texture = pixels->texture;
            environment.pixels = std::move(pixels);
        }
        return true;
    }
    // The shot and a layer's picture are drawn only for a model that mirrors or refracts them.
    if ((type && (*type == kShotEnvironment || *type == kLayerEnvironment)) && !TakesEnvironment(layer))
        return true;
    if (type && *type == kShotEnvironment)
        return ShotEnvironment(composition, layer, frame, target, depth, offset, environment);
    if (!type || *type != kLayerEnvironment || !properties.HasProperty("environmentMapLayerID"))
        return true;
    const auto* id = boost::get<qvtl::QvID>(&properties.StaticValue("environmentMapLayerID"));
    const auto source = id && !id->IsNull() ? composition.FindLayerByID(*id) : nullptr;
    // A layer cannot reflect itself, and the source must have a flat picture and be on at this
    // frame. Its visibility is not asked for, so a hidden layer can serve as environment.
    if (!source || source.get() == &layer
        || (source->Type() != ledra::LayerType_Asset && source->Type() != ledra::LayerType_Text)
        || frame < source->StartFrame() || frame >= source->EndFrame())
        return true;
    Content content;
    Placement placement;
    // The layer's picture is taken with its effects; its placement is worked out too but not used,
    // as the environment surrounds the model.
    if (!LayerSurface(composition, *source, frame, target, depth, offset, content, placement))
        return false;
    if (content.width <= 0)
        return true;
    if (!content.source.texture) {
        // A plane of one colour is reflected as that colour every way.
        environment.texture =
            CreateTextureFromLFUCache(1, 1, GL_RGBA32F, GL_RGBA, GL_FLOAT, 16, content.source.colour.data(), false);
        return true;
    }
    environment.texture = content.source.texture;
    environment.extent = content.source.extent;
    environment.topDown = content.source.topDown;
    environment.keep = content.keep;
    return true;
}

// The decoded picture and texture of a file, from the cache or made now. The result itself is not
// null; its image and texture are when the file could not be used. Uploading needs the context
// current, while the decoding may have been done on another thread.
std::shared_ptr<Glarn::PixelData> Glarn::ImagePixels(const std::wstring& path)
{
    auto found = m_pixels.find(path);
    if (found != m_pixels.end())
        return found->second;
    auto data = std::make_shared<PixelData>();
    if (const auto ahead = m_picturesAhead.find(path); ahead != m_picturesAhead.end()) {
        // Waits if the read is still under way, which is no longer than reading it here would take
        // from the start.
        data->image = ahead->second.get();
        m_picturesAhead.erase(ahead);
    } else {
        data->image = ReadPicture(path);
    }
    if (!data->image.isNull()) {
        data->texture = std::make_shared<qvtl::gl::QvTexture>(
            GL_TEXTURE_2D, GL_RGBA8, data->image.width(), data->image.height(), GL_RGBA, GL_UNSIGNED_BYTE,
            data->image.bytesPerLine(), data->image.constBits(), GL_LINEAR);
    }
    // A file that failed is remembered too, so it is not tried again for each frame.
    // RemovePixelData or clearing the caches gives it another chance.
    m_pixels[path] = data;
    return data;
}

// Starts reading the still pictures of a shot and its nested shots on other threads, so that the
// first frames of an export do not wait for them one after another. It starts no OpenGL work;
// ImagePixels picks up the results and uploads them.
void Glarn::ReadPicturesAhead(const ledra::CompositionAsset& composition)
{
    if (!m_project)
        return;
    // As many as the machine runs at once, the first ones the walk meets: a shot of many
    // pictures reads the rest when they are drawn.
    const std::size_t most = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
    std::vector<const ledra::CompositionAsset*> shots{&composition};
    std::unordered_set<qvtl::QvID> seen{composition.ID()};
    // The list grows while it is walked, so the loop goes by index. Shots are visited level by
    // level, and those nearest the top get their pictures first.
    for (std::size_t next = 0; next < shots.size() && m_picturesAhead.size() < most; ++next) {
        for (const auto& layer : shots[next]->Layers()) {
            if (!layer || layer->Type() != ledra::LayerType_Asset)
                continue;
            const auto asset = m_project->Assets().GetByID(static_cast<const ledra::AssetLayer&>(*layer).AssetID());
            if (!asset || asset->IsOffline())
                continue;
            if (asset->Type() == ledra::AssetType_Composition) {
                // Each shot once, however often it is nested, and no more shots than a render nests.
                if (shots.size() <= std::size_t(kMaxNesting) && seen.insert(asset->ID()).second)
                    shots.push_back(static_cast<const ledra::CompositionAsset*>(asset.get()));
                continue;
            }
            if (asset->Type() != ledra::AssetType_Image)
                continue;
            const std::wstring& path = static_cast<const ledra::ImageAsset&>(*asset).Filename();
            // A path used by several layers must start one read. A second future for it would be
            // refused by the map and destroyed at once, and its destructor would wait for the
            // read.
            if (m_pixels.count(path) || m_picturesAhead.count(path))
                continue;
            try {
                m_picturesAhead.emplace(path, std::async(std::launch::async, ReadPicture, path));
            } catch (const std::system_error&) {
                return; // no thread to spare: the pictures are read when drawn
            }
            if (m_picturesAhead.size() >= most)
                break;
        }
    }
}

void Glarn::ClearInternalCaches()
{
    // Destroying a future from std::async waits for its thread, so this may take as long as the
    // reads under way. The same goes for the frames being read ahead in m_videoFrames.
    m_picturesAhead.clear();
    m_pixels.clear();
    m_videoFrames.clear();
    m_canvasCache.Clear();
}

void Glarn::RemovePixelData(const std::wstring& path)
{
    // Both places are emptied: a read already under way could otherwise put the file's former
    // content into the cache.
    m_picturesAhead.erase(path);
    m_pixels.erase(path);
}

void Glarn::SetOfflineMediaImage(const QImage& image)
{
    // The image may be set from another thread than the one that renders. Nothing is uploaded
    // here; the raised serial number tells OfflineTexture to make a new texture when it is next
    // needed.
    std::lock_guard<std::mutex> lock(m_offlineMutex);
    m_offlineImage = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    ++m_offlineSerial;
}

QImage Glarn::OfflineMediaImage() const
{
    std::lock_guard<std::mutex> lock(m_offlineMutex);
    // QImage shares its pixels until one side changes them, so the copy made under the lock is
    // cheap.
    return m_offlineImage;
}

// The picture shown in place of missing media, uploaded when it is first needed or has changed.
// The upload happens outside the lock, so a thread that sets a new image does not wait for OpenGL.
std::shared_ptr<qvtl::gl::QvTexture> Glarn::OfflineTexture()
{
    QImage image;
    {
        std::lock_guard<std::mutex> lock(m_offlineMutex);
        if (m_offlineTexture && m_offlineTextureSerial == m_offlineSerial)
            return m_offlineTexture;
        image = m_offlineImage;
        // Image and serial number are taken under one lock and so belong together. An image set
        // during the upload has a higher number and is picked up by the next call.
        m_offlineTextureSerial = m_offlineSerial;
    }
    if (image.isNull()) {
        // Without an image of the program's: a dark red picture that no real media matches.
        image = QImage(64, 36, QImage::Format_RGBA8888_Premultiplied);
        image.fill(QColor(128, 0, 0));
    }
    m_offlineTexture =
        std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA8, image.width(), image.height(), GL_RGBA,
                                              GL_UNSIGNED_BYTE, image.bytesPerLine(), image.constBits(), GL_LINEAR);
    return m_offlineTexture;
}

// Draws a single layer's picture over a background for previews, without its place in the shot; in
// mode 9 it draws the whole of a private shot instead.
int Glarn::RenderLayer(const std::shared_ptr<ledra::AbstractLayer>& layer,
                       const std::shared_ptr<ledra::CompositionAsset>& composition, ledra::FrameNumber frame,
                       const std::shared_ptr<GlarnCanvas>& canvas, const RenderOptions& options,
                       const std::shared_ptr<GlarnCamera>&, const std::array<float, 4>& background, int mode,
                       int downsample, const qvtl::QvID&, bool)
{
    if (!layer || !composition || !canvas || !canvas->Texture() || Cancelled(nullptr))
        return 1;
    if (mode == 9) {
        // The model dialog's preview: its private shot holds only the model layer, the camera and
        // the lights, drawn at full size of the shot through that camera over the background.
        if (layer->Type() != ledra::LayerType_Model3D || !m_project)
            return 1;
        canvas->Update(composition->Width(), composition->Height(), 1);
        return RenderCompositionInto(*composition, frame, canvas, options, nullptr, background, 0);
    }
    if (layer->Type() == ledra::LayerType_Text) {
        const auto& textLayer = static_cast<const ledra::TextLayer&>(*layer);
        // Keeps the frame size the caller gave the canvas and changes just the downsampling.
        canvas->Update(canvas->AssetWidth(), canvas->AssetHeight(), downsample);
        Content content;
        if (textLayer.Text())
            TextContent(*textLayer.Text(), 1.0, content);
        // A text box without text leaves the content empty, so the plain background is shown.
        return DrawContentAlone(content, canvas, background, 1.0f);
    }
    if (layer->Type() != ledra::LayerType_Asset || !m_project)
        return 1; // other layer types have no content of their own yet
    const auto& assetLayer = static_cast<const ledra::AssetLayer&>(*layer);
    const auto asset = m_project->Assets().GetByID(assetLayer.AssetID());
    if (!asset)
        return 1;
    canvas->Update(canvas->AssetWidth(), canvas->AssetHeight(), downsample);
    const double rate = composition->Settings().FrameRate();
    // The layer's start and speed are taken into account, so the preview shows the same frame of
    // the asset as the shot does at this frame.
    const double assetFrame = AssetFrame(*asset, assetLayer, frame, rate);
    return DrawAlone(asset, assetFrame, canvas, background, 1.0f);
}

// Shows an asset by itself; here the frame number counts the asset's own frames.
int Glarn::RenderAsset(const std::shared_ptr<ledra::AbstractAsset>& asset, ledra::FrameNumber frame,
                       const std::shared_ptr<GlarnCanvas>& canvas, const RenderOptions&, int downsample)
{
    if (!asset || !canvas || Cancelled(nullptr))
        return 1;
    canvas->Update(canvas->AssetWidth(), canvas->AssetHeight(), downsample);
    return DrawAlone(asset, frame, canvas, {0, 0, 0, 0}, 1.0f);
}

int Glarn::RenderFrame(const std::shared_ptr<ledra::CompositionAsset>& composition, ledra::FrameNumber frame,
                       FrameRequest& request, FrameRequest* second)
{
    if (!composition)
        return 1;
    // The exchange sets the flag and returns its former value, so the reading starts with the
    // first frame of an export and not again. Outside an export the flag is not touched.
    if (m_exportTarget && !std::exchange(m_picturesStarted, true))
        ReadPicturesAhead(*composition);
    // The lambda reads m_frameCanvas when it is called, by which time RenderFrameWith has made it
    // and set its size.
    return RenderFrameWith(composition->Width(), composition->Height(), request, second, [&] {
        return RenderCompositionInto(*composition, frame, m_frameCanvas, request.options, nullptr,
                                     request.options.backgroundColor, 0);
    });
}

int Glarn::RenderFrame(const std::shared_ptr<ledra::EditorSequence>& sequence, ledra::FrameNumber frame,
                       FrameRequest& request, FrameRequest* second)
{
    if (!sequence)
        return 1;
    return RenderFrameWith(sequence->Settings().Width(), sequence->Settings().Height(), request, second, [&] {
        return RenderSequenceInto(*sequence, frame, m_frameCanvas, request.options, request.options.backgroundColor);
    });
}

// Renders once and hands the picture to one or two requests, such as an output file and a preview
// of another size. Downsampling, bit depth and cancelling follow the first request. `draw` must
// draw into m_frameCanvas and return 0 on success.
template <class Draw>
int Glarn::RenderFrameWith(int width, int height, FrameRequest& request, FrameRequest* second, Draw draw)
{
    // Both requests are checked before the rendering, so a bad second one does not waste a frame.
    if (!IsValidRequest(request) || (second && !IsValidRequest(*second)))
        return 1;
    // The canvas is kept from frame to frame. Another bit depth means another texture format and
    // so a new canvas; a change of size is left to Update.
    if (!m_frameCanvas || m_frameCanvas->BitDepth() != request.options.bitDepth)
        m_frameCanvas = GlarnCanvas::Create(width, height, request.options.bitDepth);
    if (!m_frameCanvas)
        return 1;
    m_frameCanvas->Update(width, height, request.downsample);
    // DrawLayers and DrawClips ask this request whether to stop. It is a plain pointer to the
    // caller's object, so it is cleared again before this method returns.
    m_request = &request;
    const int result = draw();
    m_request = nullptr;
    if (result != 0)
        return result;
    if (DeliverFrame(m_frameCanvas, request) != 0)
        return 1;
    // Scaled and read from the same canvas, without drawing the frame again.
    return second ? DeliverFrame(m_frameCanvas, *second) : 0;
}

// Must come before the first frame of an export: the existing target is what turns on reading
// ahead and deferred delivery.
void Glarn::BeginExport()
{
    if (!m_exportTarget)
        m_exportTarget = std::make_unique<ExportTarget>();
    // A frame an earlier export left waiting belongs to buffers that may be gone.
    m_exportTarget->DropQueued();
    // Lets the next frame start reading pictures ahead once more.
    m_picturesStarted = false;
}

// Ends reading ahead and deferred delivery and waits for the threads still at work, so nothing of
// the export runs on after it. The textures and frames already cached stay.
void Glarn::EndExport()
{
    if (m_exportTarget)
        m_exportTarget->DropQueued();
    m_exportTarget.reset();
    // The entries themselves are kept with the frame they show; only the future is replaced, and
    // letting the old one go waits for its thread.
    for (auto& entry : m_videoFrames)
        entry.second.ahead = {}; // waits for a frame still being read ahead
    // Pictures read ahead that no frame drew are let go (waiting for their reads).
    m_picturesAhead.clear();
    m_picturesStarted = false;
}

// False when no export is running.
bool Glarn::CollectExportFrame() { return m_exportTarget && m_exportTarget->Collect(); }

// Hands over the finished canvas in one of three ways: queued for later in an export, written into
// the request's buffer now, or read into memory and given to its callback with the top row first.
// Returns 0 on success.
int Glarn::DeliverFrame(const std::shared_ptr<GlarnCanvas>& canvas, FrameRequest& request)
{
    const std::array<int, 2> filled = canvas->TopRight();
    // A queued frame is not in the buffer yet when this returns; CollectExportFrame brings it in.
    if (request.buffer && request.deferred && m_exportTarget)
        return m_exportTarget->Queue(*canvas->Texture(), filled[0], filled[1], request);
    if (request.buffer) {
        // Outside an export the writer lives for this frame only.
        std::unique_ptr<ExportTarget> once;
        ExportTarget* target = m_exportTarget.get();
        if (!target) {
            once = std::make_unique<ExportTarget>();
            target = once.get();
        }
        return target->Deliver(*canvas->Texture(), filled[0], filled[1], request);
    }
    const bool floats = request.pixelFormat == FrameRequest::PixelFormat_RGBA32F;
    // Four floats or four bytes for each pixel.
    const int pixelBytes = floats ? 16 : 4;
    const int rowBytes = request.width * pixelBytes;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(rowBytes) * request.height);
    GLuint frameBuffers[2] = {0, 0};
    glGenFramebuffers(2, frameBuffers);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frameBuffers[0]);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, canvas->Texture()->Name(), 0);
    std::shared_ptr<qvtl::gl::QvTexture> scaled;
    // The canvas holds the frame at its rendered size. When another is asked for, the graphics
    // card scales it into a texture of that size first, so that no more pixels than needed are
    // read back.
    if (filled[0] != request.width || filled[1] != request.height) {
        scaled =
            std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, canvas->Texture()->InternalFormat(), request.width,
                                                  request.height, GL_RGBA, canvas->Texture()->Type());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frameBuffers[1]);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scaled->Name(), 0);
        glBlitFramebuffer(0, 0, filled[0], filled[1], 0, 0, request.width, request.height, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // The scaled texture becomes the one to read from. It is attached to the second frame
        // buffer already.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, frameBuffers[1]);
    }
    // Rows are read without padding, so that rowBytes is exact for any width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, request.width, request.height, GL_RGBA, floats ? GL_FLOAT : GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glDeleteFramebuffers(2, frameBuffers);
    CheckGLError();
    // OpenGL's first row is the bottom one; the caller gets rows top-down.
    std::vector<unsigned char> row(static_cast<std::size_t>(rowBytes));
    // Swaps rows from the outside in. With 5 rows, 0 and 4 change places, then 1 and 3, and the
    // middle row stays, which is why half the height rounded down is right.
    for (int y = 0; y < request.height / 2; ++y) {
        unsigned char* a = pixels.data() + static_cast<std::size_t>(y) * rowBytes;
        unsigned char* b = pixels.data() + static_cast<std::size_t>(request.height - 1 - y) * rowBytes;
        std::memcpy(row.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, row.data(), rowBytes);
    }
    // The pixels live until this method returns, so the callback has to copy what it wants to
    // keep.
    if (request.deliver)
        request.deliver(pixels.data(), request.width, request.height, rowBytes);
    return 0;
}

const std::shared_ptr<qvtl::gl::QvShaderProgramTable>& Glarn::Shaders()
{
    // Compiling shaders needs a current context, so the table is made when the first quad is
    // drawn.
    if (!m_shaders)
        m_shaders = std::make_shared<qvtl::gl::QvShaderProgramTable>(false);
    return m_shaders;
}

std::shared_ptr<qvtl::gl::QvTexture> Glarn::CreateTextureFromLFUCache(int width, int height, int internalFormat,
                                                                      unsigned int format, unsigned int type,
                                                                      int rowBytes, const void* pixels, bool keep)
{
    // Passing no pixels and a row size of 0 asks for a texture to draw into; its old content is
    // undefined, so callers clear or cover it.
    return m_textures.Acquire(width, height, internalFormat, format, type, rowBytes, pixels, keep);
}

// Attaches a texture as the drawing target. ReleaseTarget must follow: it relies on the frame
// buffer made here and takes the texture off again.
void Glarn::BindTarget(const std::shared_ptr<qvtl::gl::QvTexture>& target)
{
    if (!m_frameBuffer)
        m_frameBuffer = qvtl::gl::QvFrameBuffer::Create();
    glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer->Name());
    CheckGLError();
    m_frameBuffer->SetBoundTarget(GL_FRAMEBUFFER);
    m_frameBuffer->AttachColorTexture(target);
}

void Glarn::ReleaseTarget()
{
    // Detached while the frame buffer is still bound, so that the texture can be sampled next
    // without also being a target.
    m_frameBuffer->Detach(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    CheckGLError();
}

void Glarn::CopyTexture(bool clear, int width, int height, const std::shared_ptr<qvtl::gl::QvTexture>& target,
                        const std::shared_ptr<qvtl::gl::QvTexture>& source, int shaderType,
                        const std::array<float, 4>& colour, bool blend, const std::array<float, 2>& scale)
{
    // The plain form of DrawTextureQuad: full weight, and either blended over the target or
    // replacing it.
    DrawTextureQuad(clear, width, height, target, source, shaderType, colour,
                    blend ? QuadBlend::Over : QuadBlend::Replace, 1.0f, scale);
}

// Draws the lower left part of `source`, as large as `scale` says, over the lower left width x
// height pixels of `target`. AverageSamples uses it to copy, add up and round its samples. Source
// and target must differ, since a texture cannot be read and drawn into at once.
void Glarn::DrawTextureQuad(bool clear, int width, int height, const std::shared_ptr<qvtl::gl::QvTexture>& target,
                            const std::shared_ptr<qvtl::gl::QvTexture>& source, int shaderType,
                            const std::array<float, 4>& colour, QuadBlend blend, float weight,
                            const std::array<float, 2>& scale)
{
    if (!target || !source)
        throw std::invalid_argument("CopyTexture needs a target and a source texture");
    const auto& shaders = Shaders();
    // Called for their effect: they make the two members that are used directly further down.
    VertexArrayObject();
    VertexBufferObject();
    BindTarget(target);
    if (clear) {
        // A clear ignores the viewport, so the whole target gets the colour and not just the part
        // drawn into.
        glClearColor(colour[0], colour[1], colour[2], colour[3]);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glViewport(0, 0, width, height);
    if (blend == QuadBlend::Over) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else if (blend == QuadBlend::Add) {
        glEnable(GL_BLEND);
        // Adds the source times a constant weight to what is there. With weight 0.25, a source
        // value of 0.8 adds 0.2, and alpha is weighted in the same way.
        glBlendColor(0.0f, 0.0f, 0.0f, weight);
        glBlendFunc(GL_CONSTANT_ALPHA, GL_ONE);
    } else {
        glDisable(GL_BLEND);
    }
    const GLuint program = shaders->ProgramName(shaderType);
    glUseProgram(program);
    glUniformMatrix4fv(shaders->Locations(shaderType).clipEyeMatrix, 1, GL_FALSE, kIdentity);
    if (shaders->Locations(shaderType).textureMap >= 0)
        glUniform1i(shaders->Locations(shaderType).textureMap, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(source->Target(), source->Name());
    const float s = scale[0];
    const float t = scale[1];
    // Corners in clip space with their texture coordinates, in the order lower left, lower right,
    // upper left, upper right.
    const float quad[16] = {-1, -1, 0, 0, 1, -1, s, 0, -1, 1, 0, t, 1, 1, s, t};
    glBindVertexArray(m_vertexArray->Name());
    glBindBuffer(GL_ARRAY_BUFFER, m_quad->Name());
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof quad, quad);
    qvtl::gl::DrawTexturedQuad();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    glBindTexture(source->Target(), 0);
    glUseProgram(0);
    // Off again, so that code which draws without setting the blend state is not affected.
    if (blend != QuadBlend::Replace)
        glDisable(GL_BLEND);
    CheckGLError();
    ReleaseTarget();
}

void Glarn::RenderDebugSquare(const std::array<int, 2>& position, int size, const std::array<float, 4>& colour,
                              const std::shared_ptr<qvtl::gl::QvTexture>& texture)
{
    if (!texture)
        return;
    BindTarget(texture);
    glViewport(0, 0, texture->Width(), texture->Height());
    glEnable(GL_SCISSOR_TEST);
    // glClear obeys the scissor box, so clearing within it fills the square without a shader or
    // vertices. The position counts from the lower left corner of the texture.
    glScissor(position[0], position[1], size, size);
    glClearColor(colour[0], colour[1], colour[2], colour[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    CheckGLError();
    ReleaseTarget();
}

} // namespace kesp::glarn
