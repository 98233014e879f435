/*
 * Renders, for each shadow-casting light, the distance to the nearest caster into layers of one
 * float texture array. `Build` counts the layers it can give out, makes programs and texture fit,
 * then draws every caster once per layer through the light's view. For each layer it also hands on
 * the clip matrix and the row that gives a world point's distance, so that a reader can find the
 * texel and compare. Programs, frame buffer and texture are kept between calls, and a call
 * overwrites the layers it uses. Everything here needs a current context.
 */
#include <GL/glew.h>

#include "engines/glarn/render/ShaderProgram.h"
#include "engines/glarn/render/ShadowMaps.h"

#include "qvtl/gl/GLInfo.h"
#include "qvtl/gl/QvTexture.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kesp::glarn {

using qvtl::gl::CheckGLError;

namespace {

using Matrix4d = ShadowMaps::Matrix4d;
using Vec3 = std::array<double, 3>;

// Draws a unit square centred on the origin. `vDepth` is the distance along the light's view in
// world units, not the depth buffer's value, and `vUnit` runs from 0 to 1 across the square.
const char* const kQuadVertex = R"(#version 330 core
layout(location = 0) in vec2 in_Position;
uniform mat4 uMatrix;
uniform vec4 uDepthRow;
out vec2 vUnit;
out float vDepth;
void main()
{
    vUnit = in_Position + vec2(0.5);
    vDepth = dot(uDepthRow, vec4(in_Position, 0.0, 1.0));
    gl_Position = uMatrix * vec4(in_Position, 0.0, 1.0);
}
)";

// A shadow is all or nothing per texel: alpha below 0.5 leaves a hole, the rest blocks. The flip
// comes before the scaling by `uExtent`, so it stays inside the filled part: at height 0.25 with
// an extent of 0.5, a top-down picture is read at 0.75 * 0.5 = 0.375.
const char* const kQuadFragment = R"(#version 330 core
in vec2 vUnit;
in float vDepth;
uniform int uUseImage;
uniform vec4 uColour;
uniform sampler2D uImage;
uniform vec2 uExtent;
uniform int uTopDown;
out vec4 fragDepth;
void main()
{
    vec2 uv = vec2(vUnit.x, uTopDown != 0 ? 1.0 - vUnit.y : vUnit.y) * uExtent;
    float a = uUseImage != 0 ? texture(uImage, uv).a : uColour.a;
    if (a < 0.5)
        discard;
    fragDepth = vec4(vDepth, 0.0, 0.0, 1.0);
}
)";

const char* const kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 in_Position;
uniform mat4 uMatrix;
uniform vec4 uDepthRow;
out float vDepth;
void main()
{
    vDepth = dot(uDepthRow, vec4(in_Position, 1.0));
    gl_Position = uMatrix * vec4(in_Position, 1.0);
}
)";

// Has no alpha test: a mesh casts as a whole or not at all, which `DrawLayer` decides from the
// caster's alpha.
const char* const kMeshFragment = R"(#version 330 core
in float vDepth;
out vec4 fragDepth;
void main() { fragDepth = vec4(vDepth, 0.0, 0.0, 1.0); }
)";

// Gives a * b, which applies `b` to a point first; `a` is taken by value because `*=` changes it.
Matrix4d Multiply(Matrix4d a, const Matrix4d& b)
{
    a *= b;
    return a;
}

Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// A vector without length gives -z instead of a division by zero.
Vec3 Normalised(const Vec3& a)
{
    const double length = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    return length > 0.0 ? Vec3{a[0] / length, a[1] / length, a[2] / length} : Vec3{0, 0, -1};
}

/// World to the view of an eye at `from` looking along `forward` (its -z).
Matrix4d LookAlong(const Vec3& from, const Vec3& forward)
{
    const Vec3 f = Normalised(forward);
    // The up vector must not be parallel to the view, or the cross product below vanishes; views
    // within about 8 degrees of vertical take z instead of y.
    const Vec3 up = std::fabs(f[1]) > 0.99 ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
    const Vec3 r = Normalised(Cross(f, up));
    // Needs no normalising, as `r` and `f` are perpendicular unit vectors.
    const Vec3 u = Cross(r, f);
    // Only the upper three rows are written, so the default matrix has to be the identity.
    Matrix4d m;
    for (int c = 0; c < 3; ++c) {
        m(0, c) = r[c];
        m(1, c) = u[c];
        m(2, c) = -f[c];
    }
    // The translation is the eye's position turned into the view and negated; the third row is
    // built from -f, hence the other sign. An eye at (0, 0, 10) looking along -z gets -10 there,
    // which puts the world's origin 10 in front of it.
    for (int row = 0; row < 3; ++row) {
        const Vec3& axis = row == 0 ? r : (row == 1 ? u : f);
        const double sign = row == 2 ? -1.0 : 1.0;
        m(row, 3) = -sign * (axis[0] * from[0] + axis[1] * from[1] + axis[2] * from[2]);
    }
    return m;
}

Matrix4d Perspective(double fovDegrees, double nearDistance, double farDistance)
{
    // Takes the full angle: dividing by 360 halves it and turns it into radians at once, so 90
    // degrees gives 1. There is no aspect ratio because the maps are square.
    const double f = 1.0 / std::tan(fovDegrees * 3.14159265358979323846 / 360.0);
    Matrix4d m;
    m(0, 0) = f;
    m(1, 1) = f;
    m(2, 2) = (farDistance + nearDistance) / (nearDistance - farDistance);
    m(2, 3) = 2.0 * farDistance * nearDistance / (nearDistance - farDistance);
    m(3, 2) = -1.0;
    // Clears the 1 of the identity, so that w is the distance along the view alone.
    m(3, 3) = 0.0;
    return m;
}

// Near and far are distances in front of the eye and may be negative, for things behind it.
Matrix4d Orthographic(double left, double right, double bottom, double top, double nearDistance, double farDistance)
{
    Matrix4d m;
    m(0, 0) = 2.0 / (right - left);
    m(1, 1) = 2.0 / (top - bottom);
    m(2, 2) = -2.0 / (farDistance - nearDistance);
    m(0, 3) = -(right + left) / (right - left);
    m(1, 3) = -(top + bottom) / (top - bottom);
    m(2, 3) = -(farDistance + nearDistance) / (farDistance - nearDistance);
    return m;
}

// Products are worked out in double and rounded only here, so far-off world positions lose little
// precision.
qvtl::matl::QvMatrix<4, 4, float> ToFloat(const Matrix4d& m)
{
    qvtl::matl::QvMatrix<4, 4, float> f;
    for (int i = 0; i < 16; ++i)
        f[i] = static_cast<float>(m[i]);
    return f;
}

/// The distance along the view of a world point: the view's -z.
std::array<double, 4> DepthRow(const Matrix4d& view) { return {-view(2, 0), -view(2, 1), -view(2, 2), -view(2, 3)}; }

/// A world depth row taken into the space `world` places in the world.
std::array<float, 4> OwnRow(const std::array<double, 4>& row, const Matrix4d& world)
{
    // Row times matrix, so the shader gets the world distance from a local position with one dot
    // product. A scale in `world` is thus included: the distance stays in world units.
    std::array<float, 4> own{};
    for (int c = 0; c < 4; ++c)
        own[static_cast<std::size_t>(c)] = static_cast<float>(row[0] * world(0, c) + row[1] * world(1, c)
                                                              + row[2] * world(2, c) + row[3] * world(3, c));
    return own;
}

// The range of the perspective maps; casters nearer or farther are clipped. The depth buffer only
// picks the nearest caster, as the distance itself is written as a float colour.
constexpr double kNear = 0.5;
constexpr double kFar = 1.0e5;

} // namespace

ShadowMaps::~ShadowMaps()
{
    // Names still 0 are skipped, so a painter of shadows that never built any makes no GL call
    // here; otherwise the context has to be current.
    for (GLuint program : {m_quadProgram, m_meshProgram}) {
        if (program)
            glDeleteProgram(program);
    }
    if (m_frameBuffer)
        glDeleteFramebuffers(1, &m_frameBuffer);
    if (m_depth)
        glDeleteRenderbuffers(1, &m_depth);
    if (m_texture)
        glDeleteTextures(1, &m_texture);
    if (m_quad)
        glDeleteBuffers(1, &m_quad);
    if (m_vertexArray)
        glDeleteVertexArrays(1, &m_vertexArray);
}

void ShadowMaps::EnsurePrograms()
{
    if (m_quadProgram)
        return;
    m_quadProgram =
        LinkProgram("Shadow caster", {{GL_VERTEX_SHADER, kQuadVertex}, {GL_FRAGMENT_SHADER, kQuadFragment}});
    m_meshProgram =
        LinkProgram("Shadow caster", {{GL_VERTEX_SHADER, kMeshVertex}, {GL_FRAGMENT_SHADER, kMeshFragment}});
    // One vertex array serves quads and meshes, so `DrawLayer` sets the attribute layout anew for
    // each caster.
    glGenVertexArrays(1, &m_vertexArray);
    glGenBuffers(1, &m_quad);
    // The corners are in triangle strip order: bottom left, bottom right, top left, top right.
    const float quad[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    glBindBuffer(GL_ARRAY_BUFFER, m_quad);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glGenFramebuffers(1, &m_frameBuffer);
    CheckGLError();
}

void ShadowMaps::EnsureTexture(int side, int layers)
{
    // The side has to match exactly, since viewport and filter radius follow from it, but spare
    // layers do no harm. A scene switching between 6 and 1 layers keeps its 6.
    if (m_texture && m_side == side && m_layers >= layers)
        return;
    // Ends the texture name that an earlier `Build` put in its `SceneShadows`.
    if (m_texture)
        glDeleteTextures(1, &m_texture);
    if (!m_depth)
        glGenRenderbuffers(1, &m_depth);
    glGenTextures(1, &m_texture);
    glBindTexture(GL_TEXTURE_2D_ARRAY, m_texture);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_R32F, side, side, layers, 0, GL_RED, GL_FLOAT, nullptr);
    // Distances must not be averaged: between a caster and an empty texel, which holds the largest
    // float, linear filtering would give a distance where nothing is.
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
    // One depth buffer does for all layers, because each layer clears it before drawing.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, side, side);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    m_side = side;
    m_layers = layers;
    CheckGLError();
}

void ShadowMaps::DrawLayer(int layer, const Matrix4d& clip, const Matrix4d& view, const std::vector<Caster>& casters)
{
    // Expects the shadow frame buffer to be bound, as `Build` does, and swaps only its
    // attachments.
    glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, m_texture, 0, layer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
    glViewport(0, 0, m_side, m_side);
    // Where no caster is, the nearest caster is farther than anything.
    const float none = std::numeric_limits<float>::max();
    glClearColor(none, 0, 0, 0);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Blending would mix distances of different casters. Without culling, a caster blocks light
    // with either side, which flat layers need.
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    const auto row = DepthRow(view);
    for (const Caster& caster : casters) {
        if (caster.source) {
            const auto quadClip = ToFloat(Multiply(clip, caster.worldFromQuad));
            const auto quadRow = OwnRow(row, caster.worldFromQuad);
            glUseProgram(m_quadProgram);
            glUniformMatrix4fv(glGetUniformLocation(m_quadProgram, "uMatrix"), 1, GL_FALSE, quadClip.Data());
            glUniform4fv(glGetUniformLocation(m_quadProgram, "uDepthRow"), 1, quadRow.data());
            const auto& source = *caster.source;
            glUniform1i(glGetUniformLocation(m_quadProgram, "uUseImage"), source.texture ? 1 : 0);
            glUniform4fv(glGetUniformLocation(m_quadProgram, "uColour"), 1, source.colour.data());
            glUniform2f(glGetUniformLocation(m_quadProgram, "uExtent"), source.extent[0], source.extent[1]);
            glUniform1i(glGetUniformLocation(m_quadProgram, "uTopDown"), source.topDown ? 1 : 0);
            glUniform1i(glGetUniformLocation(m_quadProgram, "uImage"), 0);
            glActiveTexture(GL_TEXTURE0);
            // Without a texture the colour's alpha decides over the whole quad.
            glBindTexture(GL_TEXTURE_2D, source.texture ? source.texture->Name() : 0);
            glBindVertexArray(m_vertexArray);
            glBindBuffer(GL_ARRAY_BUFFER, m_quad);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            glDisableVertexAttribArray(0);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            glBindVertexArray(0);
            glBindTexture(GL_TEXTURE_2D, 0);
        } else if (caster.vertices && caster.triangleIndices && caster.alpha >= 0.5f) {
            // Reached only with alpha of at least 0.5, the threshold the quad shader applies per
            // texel.
            const auto meshClip = ToFloat(Multiply(clip, caster.worldFromQuad));
            const auto meshRow = OwnRow(row, caster.worldFromQuad);
            glUseProgram(m_meshProgram);
            glUniformMatrix4fv(glGetUniformLocation(m_meshProgram, "uMatrix"), 1, GL_FALSE, meshClip.Data());
            glUniform4fv(glGetUniformLocation(m_meshProgram, "uDepthRow"), 1, meshRow.data());
            glBindVertexArray(m_vertexArray);
            glBindBuffer(GL_ARRAY_BUFFER, caster.vertices);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, caster.triangles);
            glDrawElements(GL_TRIANGLES, caster.triangleIndices, GL_UNSIGNED_INT, nullptr);
            // This binding is part of the vertex array's state, so it is cleared while the array
            // is still bound; otherwise the array would keep referring to the caster's buffer.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
            glDisableVertexAttribArray(0);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            glBindVertexArray(0);
        }
    }
    // Depth test, blending and culling are left off and the viewport stays at the map's size;
    // whatever is drawn next sets its own.
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
    CheckGLError();
}

bool ShadowMaps::Build(std::vector<SceneLight>& lights, const std::vector<Caster>& casters, int side,
                       SceneShadows& shadows)
{
    shadows = SceneShadows();
    if (casters.empty() || side <= 0)
        return false;
    // Hands out layers in list order. A light that no longer fits is passed over, but a later one
    // needing fewer may still fit: were the limit 8, two lights of type 2 and one of type 3 would
    // give 6 + 1 = 7, without the second.
    int layers = 0;
    for (const SceneLight& light : lights) {
        const int needs = light.type == 2 ? 6 : 1;
        if (light.castsShadows && light.type != 1 && layers + needs <= kMaxShadowLayers)
            layers += needs;
    }
    if (layers == 0)
        return false;
    EnsurePrograms();
    EnsureTexture(side, layers);
    // `Build` may run while another frame buffer is being drawn to, so that binding is kept and
    // put back at the end.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer);
    int next = 0;
    // Matrix, row and layer are added together, so index n of both lists describes layer n of the
    // texture.
    const auto add = [&](const Matrix4d& view, const Matrix4d& projection) {
        const Matrix4d clip = Multiply(projection, view);
        DrawLayer(next, clip, view, casters);
        shadows.clips.push_back(ToFloat(clip));
        const auto row = DepthRow(view);
        shadows.depthRows.push_back({float(row[0]), float(row[1]), float(row[2]), float(row[3])});
        ++next;
    };
    for (SceneLight& light : lights) {
        light.shadowLayers = 0;
        // Limiting by the counted `layers` picks the same lights as the count did: one passed over
        // there was beyond the maximum, which is at least as large. The two conditions have to
        // change together.
        const int needs = light.type == 2 ? 6 : 1;
        if (!light.castsShadows || light.type == 1 || next + needs > layers)
            continue;
        const Vec3 position{light.position[0], light.position[1], light.position[2]};
        const Vec3 axis{light.axis[0], light.axis[1], light.axis[2]};
        light.shadowLayer = next;
        light.shadowLayers = needs;
        // In texels and proportional to the side, so the blur covers the same share of the map at
        // any resolution: diffusion 0.5 gives 8 at a side of 1024 and 16 at 2048.
        light.shadowRadius = light.shadowDiffusion * static_cast<float>(side) / 64.0f;
        // A half angle of 45 gives a view of 94 degrees. The cap keeps the tangent in the
        // projection from running off near 180.
        if (light.type == 3) {
            // The cone and a little more, so that filtering at its edge reads inside the map.
            add(LookAlong(position, axis), Perspective(std::min(2.0 * light.halfAngle + 4.0, 170.0), kNear, kFar));
        } else if (light.type == 2) {
            // The order fixes the layers: +x is at `shadowLayer`, -z five after it. Each view
            // spans 92 degrees, not 90, so neighbouring faces overlap and filtering at a seam
            // stays inside the map.
            static const Vec3 faces[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
            for (const Vec3& face : faces)
                add(LookAlong(position, face), Perspective(92.0, kNear, kFar));
        } else {
            // Orthographic over the casters as the light sees them.
            const Matrix4d view = LookAlong(position, axis);
            // Starts inside out, so the first corner sets both ends.
            double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
            for (const Caster& caster : casters) {
                for (const auto& p : caster.corners) {
                    for (int r = 0; r < 3; ++r) {
                        const double v = view(r, 0) * p[0] + view(r, 1) * p[1] + view(r, 2) * p[2] + view(r, 3);
                        lo[r] = std::min(lo[r], v);
                        hi[r] = std::max(hi[r], v);
                    }
                }
            }
            // Holds when there are no corners or when they have no width or height in this view,
            // where the projection would divide by 0 or turn over. A box of 2 by 2 around the
            // light stands in.
            if (!(hi[0] > lo[0]) || !(hi[1] > lo[1])) {
                lo[0] = lo[1] = -1.0;
                hi[0] = hi[1] = 1.0;
                lo[2] = -1.0;
                hi[2] = 1.0;
            }
            // A margin of 2 percent and one unit on each side: casters 100 wide get 3, making 106.
            const double padX = (hi[0] - lo[0]) * 0.02 + 1.0;
            const double padY = (hi[1] - lo[1]) * 0.02 + 1.0;
            // View z is negative in front of the light, so the largest z is the nearest. Casters
            // from -200 to -50 give near 40 and far 210. Casters behind the light's position give
            // a negative near and are still drawn, as only its direction matters.
            add(view,
                Orthographic(lo[0] - padX, hi[0] + padX, lo[1] - padY, hi[1] + padY, -hi[2] - 10.0, -lo[2] + 10.0));
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    // The texture may have more layers than were drawn; the length of `clips` tells how many
    // count.
    shadows.texture = m_texture;
    shadows.side = m_side;
    return next > 0;
}

} // namespace kesp::glarn
