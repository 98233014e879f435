#include <GL/glew.h>

#include "engines/glarn/render/LayerCompositor.h"
#include "engines/glarn/render/ShaderProgram.h"

#include "qvtl/gl/GLInfo.h"
#include "qvtl/gl/QvFrameBuffer.h"
#include "qvtl/gl/QvTexture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace kesp::glarn {

using qvtl::gl::CheckGLError;

namespace {

// The quad is drawn grown by uGrow (unit fractions, about a pixel and a half on screen) so that
// the pixels its edges cross are all drawn; each takes the share of the unit square it covers.
const char* const kVertexSource = R"(#version 330 core
layout(location = 0) in vec2 in_Position;
uniform mat4 uMatrix;
uniform vec2 uGrow;
uniform mat4 uWorld;
out vec2 vUnit;
out vec3 vWorld;
void main()
{
    vec2 unit = in_Position * (vec2(1.0) + 2.0 * uGrow) + vec2(0.5);
    vUnit = unit;
    vWorld = (uWorld * vec4(unit - vec2(0.5), 0.0, 1.0)).xyz;
    gl_Position = uMatrix * vec4(unit - vec2(0.5), 0.0, 1.0);
}
)";

// A run of quads: each vertex carries its clip position, its place on the unit square (grown like
// the single quad's) and the factor the source is multiplied by.
const char* const kRunVertexSource = R"(#version 330 core
layout(location = 0) in vec4 in_Clip;
layout(location = 1) in vec2 in_Unit;
layout(location = 2) in vec4 in_Tint;
out vec2 vUnit;
out vec3 vWorld;
out vec4 vTint;
void main()
{
    vUnit = in_Unit;
    vWorld = vec3(0.0);
    vTint = in_Tint;
    gl_Position = in_Clip;
}
)";

// co = as (1 - ab) cs + ab (1 - as) cb + as ab B(cb, cs) on straight colours; ao = as + ab (1 - as).
// With LINEAR both straight colours are taken from the sRGB curve into linear light first and the
// result back onto it, so that normal blending too reads the backdrop. Compiled once per blend
// mode, source kind, mask use, colour space and lighting (BLEND, USE_IMAGE, USE_MASK, LINEAR, LIT
// are defined in front), so that every program runs only its own mode's code.
const char* const kFragmentSource = R"(
in vec2 vUnit;
in vec3 vWorld;
#if RUN
in vec4 vTint;
#endif
const int uLit = LIT;
uniform vec3 uNormal;
uniform vec2 uExtent;
uniform int uTopDown;
const int uUseImage = USE_IMAGE;
uniform vec4 uColour;
uniform sampler2D uImage;
uniform float uOpacity;
const int uBlend = BLEND;
uniform sampler2D uBackdrop;
const int uUseMask = USE_MASK;
uniform sampler2D uMask;
uniform int uClampHigh;
uniform int uFrame;
const int uLinear = LINEAR;
out vec4 fragColour;

float Lum(vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }
vec3 ClipColour(vec3 c)
{
    float l = Lum(c);
    float n = min(c.r, min(c.g, c.b));
    float x = max(c.r, max(c.g, c.b));
    if (n < 0.0) c = l + (c - l) * l / (l - n);
    if (x > 1.0) c = l + (c - l) * (1.0 - l) / (x - l);
    return c;
}
vec3 SetLum(vec3 c, float l) { return ClipColour(c + (l - Lum(c))); }
float Sat(vec3 c) { return max(c.r, max(c.g, c.b)) - min(c.r, min(c.g, c.b)); }
vec3 SetSat(vec3 c, float s)
{
    float n = min(c.r, min(c.g, c.b));
    float x = max(c.r, max(c.g, c.b));
    return x > n ? (c - n) * s / (x - n) : vec3(0.0);
}
float Screen(float b, float s) { return b + s - b * s; }
float HardLight(float b, float s) { return s <= 0.5 ? 2.0 * b * s : Screen(b, 2.0 * s - 1.0); }
float SoftLight(float b, float s)
{
    if (s <= 0.5) return b - (1.0 - 2.0 * s) * b * (1.0 - b);
    float d = b <= 0.25 ? ((16.0 * b - 12.0) * b + 4.0) * b : sqrt(b);
    return b + (2.0 * s - 1.0) * (d - b);
}
float Separable(int mode, float b, float s)
{
    if (mode == 2) return uClampHigh != 0 ? min(b + s, 1.0) : b + s;
    if (mode == 3) return max(b, s);
    if (mode == 4) return Screen(b, s);
    if (mode == 5) return b <= 0.0 ? 0.0 : (s >= 1.0 ? 1.0 : min(1.0, b / (1.0 - s)));
    if (mode == 6) return HardLight(s, b);
    if (mode == 7) return SoftLight(b, s);
    if (mode == 8) return HardLight(b, s);
    if (mode == 9) return b * s;
    if (mode == 10) return s <= 0.0 ? (b <= 0.0 ? 0.0 : 1.0) : min(1.0, b / s);
    if (mode == 11) return min(b, s);
    if (mode == 12) return b >= 1.0 ? 1.0 : (s <= 0.0 ? 0.0 : 1.0 - min(1.0, (1.0 - b) / s));
    if (mode == 13) return max(b - s, 0.0);
    if (mode == 14) return abs(b - s);
    if (mode == 15) return b + s - 2.0 * b * s;
    return s;
}
vec3 Blend(int mode, vec3 b, vec3 s)
{
    if (mode == 16) return SetLum(SetSat(s, Sat(b)), Lum(b));
    if (mode == 17) return SetLum(SetSat(b, Sat(s)), Lum(b));
    if (mode == 18) return SetLum(s, Lum(b));
    if (mode == 19) return SetLum(b, Lum(s));
    return vec3(Separable(mode, b.r, s.r), Separable(mode, b.g, s.g), Separable(mode, b.b, s.b));
}
float Hash(uvec3 v)
{
    uint h = v.x * 73856093u ^ v.y * 19349663u ^ v.z * 83492791u;
    h ^= h >> 16; h *= 0x7feb352du; h ^= h >> 15; h *= 0x846ca68bu; h ^= h >> 16;
    return float(h >> 8) / 16777216.0;
}
// The share of the pixel inside the unit square along one axis: the distance to the nearer edge
// in pixels (the unit's screen gradient gives the pixel's size), a ramp one pixel wide.
float EdgeCoverage(float u)
{
    float perPixel = length(vec2(dFdx(u), dFdy(u)));
    float inside = min(u, 1.0 - u);
    return perPixel > 0.0 ? clamp(inside / perPixel + 0.5, 0.0, 1.0) : (inside >= 0.0 ? 1.0 : 0.0);
}
void main()
{
    vec2 unit = clamp(vUnit, 0.0, 1.0);
    vec2 uv = vec2(unit.x, uTopDown != 0 ? 1.0 - unit.y : unit.y) * uExtent;
#if RUN
    vec4 s = (uUseImage != 0 ? texture(uImage, uv) : vec4(1.0)) * vTint;
#else
    vec4 s = uUseImage != 0 ? texture(uImage, uv) : uColour;
#endif
    if (uLit != 0 && s.a > 0.0)
        s = vec4(SurfaceColour(s.rgb / s.a, vWorld, uNormal) * s.a, s.a);
    if (uUseMask != 0)
        s *= texture(uMask, vec2(unit.x, 1.0 - unit.y)).r;
#if EDGE_SHARES
    s *= EdgeCoverage(vUnit.x) * EdgeCoverage(vUnit.y);
#endif
    s *= uOpacity;
    if (uBlend == 0 && uLinear == 0) { fragColour = s; return; }
    if (uBlend == 1) {
        // Dissolve: the pixel is kept whole where the hash falls below the source's alpha.
        if (s.a <= 0.0 || Hash(uvec3(uvec2(gl_FragCoord.xy), uint(uFrame))) >= s.a) discard;
        s = vec4(s.rgb / s.a, 1.0);
    }
    vec4 b = texelFetch(uBackdrop, ivec2(gl_FragCoord.xy), 0);
    vec3 cs = s.a > 0.0 ? s.rgb / s.a : vec3(0.0);
    vec3 cb = b.a > 0.0 ? b.rgb / b.a : vec3(0.0);
    if (uLinear != 0) {
        cs = ToLinear(cs);
        cb = ToLinear(cb);
    }
    vec3 mixed = uBlend <= 1 ? cs : Blend(uBlend, cb, cs);
    vec3 co = s.a * (1.0 - b.a) * cs + b.a * (1.0 - s.a) * cb + s.a * b.a * mixed;
    float ao = s.a + b.a * (1.0 - s.a);
    if (uLinear != 0)
        co = ao > 0.0 ? FromLinear(co / ao) * ao : vec3(0.0);
    fragColour = vec4(co, ao);
}
)";

// Whether the quad puts the source's texels on the viewport's pixels one to one: no rotation,
// shear or perspective, as many pixels across and up as the part shown has texels (either way
// round), and its edges on pixel edges. Each pixel centre then falls on a texel centre, where
// linear filtering weighs one texel alone: nearest sampling gives the same colours for less work.
bool TexelOnPixel(const LayerCompositor::Source& source, const qvtl::matl::QvMatrix<4, 4, float>& m,
                  const std::array<int, 2>& viewport)
{
    // The quad's plane is drawn flat when w does not change over it; x and y then follow one
    // scale each.
    const double w = m(3, 3);
    if (!source.texture || m(3, 0) != 0.0f || m(3, 1) != 0.0f || !(w > 0.0)
        || std::fabs(m(0, 1)) > 1e-6f * std::fabs(m(0, 0)) || std::fabs(m(1, 0)) > 1e-6f * std::fabs(m(1, 1)))
        return false;
    constexpr double kSlack = 1e-3;
    const auto fits = [&](int axis, int size, int texels) {
        const double scale = m(axis, axis) / w;
        const double across = scale * size / 2.0;
        const double first = (m(axis, 3) / w - std::fabs(scale) / 2.0 + 1.0) * size / 2.0;
        return std::fabs(std::fabs(across) - texels) < kSlack && std::fabs(first - std::round(first)) < kSlack;
    };
    const double texelsX = double(source.extent[0]) * source.texture->Width();
    const double texelsY = double(source.extent[1]) * source.texture->Height();
    const auto whole = [&](double t) { return t >= 1.0 && std::fabs(t - std::round(t)) < kSlack; };
    return whole(texelsX) && whole(texelsY) && fits(0, viewport[0], int(std::lround(texelsX)))
        && fits(1, viewport[1], int(std::lround(texelsY)));
}

// Whether the quad lies flat (w the same all over it) and upright (no rotation or shear).
bool FlatUpright(const qvtl::matl::QvMatrix<4, 4, float>& m)
{
    return m(3, 0) == 0.0f && m(3, 1) == 0.0f && m(3, 3) > 0.0f && m(0, 1) == 0.0f && m(1, 0) == 0.0f;
}

// Where a flat, upright quad's unit coordinates 0 and 1 land on one axis of the viewport, in
// pixels from its first edge (in that order, so a mirrored quad gives them the other way round).
std::pair<double, double> QuadEdges(const qvtl::matl::QvMatrix<4, 4, float>& m, int axis, int size)
{
    const double w = m(3, 3);
    const double scale = double(m(axis, axis)) / w;
    const double centre = double(m(axis, 3)) / w;
    return {(centre - 0.5 * scale + 1.0) * 0.5 * size, (centre + 0.5 * scale + 1.0) * 0.5 * size};
}

// Whether no corner of the quad lies nearer or farther than the clip volume's depth allows, so
// that none of its pixels is clipped away (a clear is not clipped in depth).
bool WithinDepthRange(const qvtl::matl::QvMatrix<4, 4, float>& m)
{
    for (const float x : {-0.5f, 0.5f}) {
        for (const float y : {-0.5f, 0.5f}) {
            const double w = double(m(3, 0)) * x + double(m(3, 1)) * y + m(3, 3);
            const double z = double(m(2, 0)) * x + double(m(2, 1)) * y + m(2, 3);
            if (!(w > 0.0) || !(std::fabs(z) < w * 0.999))
                return false;
        }
    }
    return true;
}

// Whether a flat, upright quad covers every pixel of the viewport whole: its edges lie on or
// beyond the viewport's, so that each pixel centre is at least half a pixel inside.
bool CoversViewport(const qvtl::matl::QvMatrix<4, 4, float>& m, const std::array<int, 2>& viewport)
{
    if (!FlatUpright(m))
        return false;
    constexpr double kSlack = 1e-4; // pixels
    for (int axis = 0; axis < 2; ++axis) {
        const auto [p0, p1] = QuadEdges(m, axis, viewport[std::size_t(axis)]);
        if (!(std::min(p0, p1) <= kSlack && std::max(p0, p1) >= viewport[std::size_t(axis)] - kSlack))
            return false;
    }
    return true;
}

// Whether a flat, upright quad's four edges lie on pixel edges, and then the viewport pixels
// between them (x, y from the bottom left, width, height; clipped to the viewport, possibly
// empty). Each of those takes a share of one of the quad, and each pixel around them none.
bool PixelExactRect(const qvtl::matl::QvMatrix<4, 4, float>& m, const std::array<int, 2>& viewport,
                    std::array<int, 4>& rect)
{
    if (!FlatUpright(m))
        return false;
    constexpr double kSlack = 1e-4; // pixels
    std::array<int, 2> from{};
    std::array<int, 2> to{};
    for (std::size_t axis = 0; axis < 2; ++axis) {
        const double size = viewport[axis];
        const auto [p0, p1] = QuadEdges(m, int(axis), viewport[axis]);
        const double lo = std::min(p0, p1);
        const double hi = std::max(p0, p1);
        if (!std::isfinite(lo) || !std::isfinite(hi) || std::fabs(lo - std::round(lo)) > kSlack
            || std::fabs(hi - std::round(hi)) > kSlack)
            return false;
        from[axis] = int(std::clamp(std::round(lo), 0.0, size));
        to[axis] = int(std::clamp(std::round(hi), 0.0, size));
    }
    rect = {from[0], from[1], to[0] - from[0], to[1] - from[1]};
    return true;
}

// Appends the rectangle from (x0, y0) to (x1, y1) in viewport pixels as two triangles, each
// corner given as the quad's own corners are (its place on the unit square less one half);
// `edges` are where the unit's 0 and 1 land on each axis (see QuadEdges).
void AppendPart(std::vector<float>& vertices, const std::array<std::pair<double, double>, 2>& edges, double x0,
                double y0, double x1, double y1)
{
    const auto unit = [&](std::size_t axis, double p) {
        const auto [p0, p1] = edges[axis];
        return float((p - p0) / (p1 - p0) - 0.5);
    };
    const float u0 = unit(0, x0);
    const float u1 = unit(0, x1);
    const float v0 = unit(1, y0);
    const float v1 = unit(1, y1);
    for (const float c : {u0, v0, u1, v0, u1, v1, u0, v0, u1, v1, u0, v1})
        vertices.push_back(c);
}

// Writes the rows of `texels` (`rowBytes` apart) into the `width` x `height` texels of `canvas`
// at (x, y), the first row lowest, or the last row lowest when `turned`, through `scratch`.
void WriteTexels(const qvtl::gl::QvTexture& canvas, int x, int y, int width, int height, unsigned int format,
                 const unsigned char* texels, int rowBytes, bool turned, std::vector<unsigned char>& scratch)
{
    const std::size_t packed = std::size_t(width) * 4;
    if (turned) {
        scratch.resize(packed * std::size_t(height));
        for (int row = 0; row < height; ++row)
            std::memcpy(scratch.data() + std::size_t(height - 1 - row) * packed, texels + std::size_t(row) * rowBytes,
                        packed);
        texels = scratch.data();
        rowBytes = int(packed);
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowBytes / 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, canvas.Name());
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, format, GL_UNSIGNED_BYTE, texels);
    glBindTexture(GL_TEXTURE_2D, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

} // namespace

// Copies an opaque picture placed texel on pixel (see TexelOnPixel) into the bound canvas:
// drawn, each pixel it covers would take its texel's colour as it stands and the pixels around
// it would keep theirs. Where the source's own bytes are at hand and the picture is not mirrored
// left to right, they are written into the canvas; otherwise the texture is blitted. False,
// with nothing done, where the picture does not lie wholly within the viewport or the formats
// differ, so that it is drawn.
bool LayerCompositor::CopyTexelOnPixel(const Source& source, const qvtl::matl::QvMatrix<4, 4, float>& m)
{
    const auto& texture = *source.texture;
    const auto& canvas = *m_canvas;
    if (texture.InternalFormat() != canvas.InternalFormat())
        return false;
    // The pixel edges where the picture's unit coordinate 0 and 1 land, on each axis.
    const auto edges = [&](int axis, int size, int& from, int& to) {
        const auto [p0, p1] = QuadEdges(m, axis, size);
        from = int(std::lround(p0));
        to = int(std::lround(p1));
        return std::min(from, to) >= 0 && std::max(from, to) <= size;
    };
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    if (!edges(0, m_viewport[0], x0, x1) || !edges(1, m_viewport[1], y0, y1))
        return false;
    const int texelsX = int(std::lround(double(source.extent[0]) * texture.Width()));
    const int texelsY = int(std::lround(double(source.extent[1]) * texture.Height()));
    // A picture stored top row first shows its first row where the unit's y is one.
    if (source.topDown)
        std::swap(y0, y1);
    GLint drawing = 0;
    GLint reading = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawing);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &reading);
    // The bytes go straight into the canvas when it is what the blit would draw into; a blit is
    // cut by the scissor box and a write is not, so that case is left to the blit.
    if (source.texels && canvas.InternalFormat() == GL_RGBA8 && x1 - x0 == texelsX && std::abs(y1 - y0) == texelsY
        && source.texelRowBytes >= texelsX * 4 && source.texelRowBytes % 4 == 0 && m_frameBuffer
        && GLuint(drawing) == m_frameBuffer->Name() && !glIsEnabled(GL_SCISSOR_TEST)) {
        WriteTexels(canvas, x0, std::min(y0, y1), texelsX, texelsY, source.texelFormat, source.texels.get(),
                    source.texelRowBytes, y0 > y1, m_turnedRows);
        CheckGLError();
        return true;
    }
    GLuint frameBuffer = 0;
    glGenFramebuffers(1, &frameBuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frameBuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.Name(), 0);
    const bool complete = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete)
        glBlitFramebuffer(0, 0, texelsX, texelsY, x0, y0, x1, y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(reading));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawing));
    glDeleteFramebuffers(1, &frameBuffer);
    CheckGLError();
    return complete;
}

namespace {

// Binds a layer's picture to the current unit with its filter and edges clamped; nothing for a
// source without a picture. `oneToOne` (see TexelOnPixel) samples the nearest texel.
void BindSourceImage(const LayerCompositor::Source& source, bool oneToOne = false)
{
    if (!source.texture)
        return;
    glBindTexture(GL_TEXTURE_2D, source.texture->Name());
    const GLint filter = source.linearFilter && !oneToOne ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

} // namespace

std::array<float, 2> LayerCompositor::EdgeGrowth(const qvtl::matl::QvMatrix<4, 4, float>& clipFromQuad,
                                                 const std::array<int, 2>& viewport)
{
    // The quad's corners in viewport pixels; behind the eye there is no screen size to go by.
    static const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    std::array<std::array<float, 2>, 4> p{};
    for (int i = 0; i < 4; ++i) {
        const float x = corners[i][0];
        const float y = corners[i][1];
        const float w = clipFromQuad(3, 0) * x + clipFromQuad(3, 1) * y + clipFromQuad(3, 3);
        if (!(w > 0.0f))
            return {0.0f, 0.0f};
        p[i] = {(clipFromQuad(0, 0) * x + clipFromQuad(0, 1) * y + clipFromQuad(0, 3)) / w * 0.5f * viewport[0],
                (clipFromQuad(1, 0) * x + clipFromQuad(1, 1) * y + clipFromQuad(1, 3)) / w * 0.5f * viewport[1]};
    }
    const auto length = [&](int a, int b) { return std::hypot(p[a][0] - p[b][0], p[a][1] - p[b][1]); };
    const float alongX = std::min(length(0, 1), length(3, 2));
    const float alongY = std::min(length(0, 3), length(1, 2));
    constexpr float kPixels = 1.5f;
    return {alongX > 0.0f ? std::min(1.0f, kPixels / alongX) : 0.0f,
            alongY > 0.0f ? std::min(1.0f, kPixels / alongY) : 0.0f};
}

LayerCompositor::LayerCompositor() = default;

LayerCompositor::~LayerCompositor()
{
    for (const auto& program : m_programs)
        glDeleteProgram(program.second.first);
    if (m_buffer)
        glDeleteBuffers(1, &m_buffer);
    if (m_runBuffer)
        glDeleteBuffers(1, &m_runBuffer);
    if (m_partBuffer)
        glDeleteBuffers(1, &m_partBuffer);
    if (m_partArray)
        glDeleteVertexArrays(1, &m_partArray);
    if (m_runArray)
        glDeleteVertexArrays(1, &m_runArray);
    if (m_vertexArray)
        glDeleteVertexArrays(1, &m_vertexArray);
}

std::array<int, 4> LayerCompositor::WholeInterior(const qvtl::matl::QvMatrix<4, 4, float>& clipFromQuad,
                                                  const std::array<int, 2>& viewport)
{
    const auto& m = clipFromQuad;
    if (!FlatUpright(m))
        return {0, 0, 0, 0};
    const float w = m(3, 3);
    // A pixel whose centre lies d pixels inside an edge takes a share of d + 1/2 there (clamped to
    // one); two pixels leave room for the rounding of the unit's screen gradient.
    constexpr double kMargin = 2.0;
    constexpr int kLeast = 16;
    const auto span = [&](int row, int size, int& first, int& count) {
        const double a = double(m(row, row)) / w;
        const double c = double(m(row, 3)) / w;
        const double p0 = (c - 0.5 * a + 1.0) * 0.5 * size;
        const double p1 = (c + 0.5 * a + 1.0) * 0.5 * size;
        const double lo = std::min(p0, p1) + kMargin - 0.5;
        const double hi = std::max(p0, p1) - kMargin - 0.5;
        if (!std::isfinite(lo) || !std::isfinite(hi)) {
            count = 0;
            return;
        }
        const double from = std::max(0.0, std::ceil(lo));
        const double to = std::min(double(size) - 1.0, std::floor(hi));
        first = int(from);
        count = to >= from ? int(to - from) + 1 : 0;
    };
    int x = 0;
    int width = 0;
    int y = 0;
    int height = 0;
    span(0, viewport[0], x, width);
    span(1, viewport[1], y, height);
    if (width < kLeast || height < kLeast)
        return {0, 0, 0, 0};
    return {x, y, width, height};
}

void LayerCompositor::EnsureProgram(int blendMode, bool useImage, bool useMask, const Lighting* lighting, bool quadRun,
                                    bool edgeShares)
{
    const bool lit = lighting != nullptr;
    // A layer without a specular colour (the usual one) works out no highlight.
    const bool matte = lit && lighting->specular == std::array<float, 3>{0, 0, 0};
    const std::pair<int, std::string> key{(edgeShares ? 0 : 1 << 13) + (quadRun ? 1 << 12 : 0) + blendMode * 16
                                              + (lit ? 8 : 0) + (m_linear ? 4 : 0) + (useImage ? 2 : 0)
                                              + (useMask ? 1 : 0),
                                          LightingDefines(lighting) + (matte ? "#define SPECULAR_ON 0\n" : "")};
    const auto found = m_programs.find(key);
    if (found != m_programs.end()) {
        m_program = found->second.first;
        m_at = found->second.second;
        return;
    }
    const std::string fragmentSource = "#version 330 core\n#define BLEND " + std::to_string(blendMode)
        + "\n#define USE_IMAGE " + (useImage ? "1" : "0") + "\n#define USE_MASK " + (useMask ? "1" : "0")
        + "\n#define LINEAR " + (m_linear ? "1" : "0") + "\n#define LIT " + (lit ? "1" : "0") + "\n#define RUN "
        + (quadRun ? "1" : "0") + "\n#define EDGE_SHARES " + (edgeShares ? "1" : "0") + "\n" + key.second
        + kLightingGlsl + kFragmentSource;
    m_program = LinkProgram(
        "Layer",
        {{GL_VERTEX_SHADER, quadRun ? kRunVertexSource : kVertexSource}, {GL_FRAGMENT_SHADER, fragmentSource.c_str()}});
    PrepareLightingProgram(m_program);
    const auto at = [this](const char* name) { return glGetUniformLocation(m_program, name); };
    m_at = {at("uMatrix"),  at("uUseImage"),  at("uColour"), at("uImage"),    at("uExtent"),
            at("uTopDown"), at("uOpacity"),   at("uBlend"),  at("uBackdrop"), at("uUseMask"),
            at("uMask"),    at("uClampHigh"), at("uFrame"),  at("uGrow")};
    m_at.world = at("uWorld");
    m_at.normal = at("uNormal");
    m_at.lighting = LightingUniforms::Of(m_program);
    m_programs[key] = {m_program, m_at};
    if (m_vertexArray)
        return;
    glGenVertexArrays(1, &m_vertexArray);
    glGenBuffers(1, &m_buffer);
    const float quad[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    glBindVertexArray(m_vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    CheckGLError();
}

void LayerCompositor::SetLighting(const Lighting& lighting)
{
    const auto& w = lighting.worldFromQuad;
    glUniformMatrix4fv(m_at.world, 1, GL_FALSE, w.Data());
    // The plane's normal: its x and y axes crossed.
    const float ax[3] = {w(0, 0), w(1, 0), w(2, 0)};
    const float ay[3] = {w(0, 1), w(1, 1), w(2, 1)};
    float normal[3] = {ax[1] * ay[2] - ax[2] * ay[1], ax[2] * ay[0] - ax[0] * ay[2], ax[0] * ay[1] - ax[1] * ay[0]};
    if (!(std::fabs(normal[0]) + std::fabs(normal[1]) + std::fabs(normal[2]) > 0.0f)) {
        normal[0] = normal[1] = 0.0f;
        normal[2] = 1.0f;
    }
    glUniform3fv(m_at.normal, 1, normal);
    SetLightingUniforms(m_at.lighting, lighting);
}

void LayerCompositor::BindCanvas(const std::shared_ptr<qvtl::gl::QvTexture>& canvas, const std::array<int, 2>& viewport)
{
    if (!m_frameBuffer)
        m_frameBuffer = qvtl::gl::QvFrameBuffer::Create();
    glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer->Name());
    m_frameBuffer->SetBoundTarget(GL_FRAMEBUFFER);
    m_frameBuffer->AttachColorTexture(canvas);
    m_canvas = canvas;
    m_viewport = viewport;
    glViewport(0, 0, viewport[0], viewport[1]);
    CheckGLError();
}

void LayerCompositor::ReleaseCanvas()
{
    if (!m_canvas)
        return;
    m_frameBuffer->Detach(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    m_canvas.reset();
    CheckGLError();
}

void LayerCompositor::Clear(const std::array<float, 4>& c)
{
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, m_viewport[0], m_viewport[1]);
    glClearColor(c[0] * c[3], c[1] * c[3], c[2] * c[3], c[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

void LayerCompositor::CopyBackdrop()
{
    const int w = m_viewport[0];
    const int h = m_viewport[1];
    if (!m_backdrop || m_backdrop->Width() < w || m_backdrop->Height() < h
        || m_backdrop->InternalFormat() != m_canvas->InternalFormat()) {
        m_backdrop = std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, m_canvas->InternalFormat(), w, h, GL_RGBA,
                                                           m_canvas->Type());
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, m_backdrop->Name());
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w, h);
}

void LayerCompositor::Draw(const Source& source, const qvtl::matl::QvMatrix<4, 4, float>& clipFromQuad, float opacity,
                           int blendMode, const std::shared_ptr<qvtl::gl::QvTexture>& mask, bool clampHigh, int frame,
                           const Lighting* lighting)
{
    // An opaque picture on its own pixels, drawn plainly, is its texels: they are copied.
    // A copy is not clipped in depth, so the quad must lie within the depth range as a draw would.
    if (source.opaque && source.texture && opacity == 1.0f && blendMode == 0 && !mask && !lighting && !m_linear
        && m_canvas && TexelOnPixel(source, clipFromQuad, m_viewport) && WithinDepthRange(clipFromQuad)
        && CopyTexelOnPixel(source, clipFromQuad))
        return;
    const std::array<float, 2> grow = EdgeGrowth(clipFromQuad, m_viewport);
    const auto use = [&](bool edgeShares, const std::array<float, 2>& drawnGrowth) {
        EnsureProgram(blendMode, source.texture != nullptr, mask != nullptr, lighting, false, edgeShares);
        glUseProgram(m_program);
        if (lighting)
            SetLighting(*lighting);
        glUniformMatrix4fv(m_at.matrix, 1, GL_FALSE, clipFromQuad.Data());
        glUniform2f(m_at.grow, drawnGrowth[0], drawnGrowth[1]);
        glUniform1i(m_at.useImage, source.texture ? 1 : 0);
        glUniform4f(m_at.colour, source.colour[0], source.colour[1], source.colour[2], source.colour[3]);
        glUniform2f(m_at.extent, source.extent[0], source.extent[1]);
        glUniform1i(m_at.topDown, source.topDown ? 1 : 0);
        glUniform1f(m_at.opacity, opacity);
        glUniform1i(m_at.blend, blendMode);
        glUniform1i(m_at.clampHigh, clampHigh ? 1 : 0);
        glUniform1i(m_at.frame, frame);
        glUniform1i(m_at.image, 0);
        glUniform1i(m_at.backdrop, 1);
        glUniform1i(m_at.mask, 2);
        glUniform1i(m_at.useMask, mask ? 1 : 0);
    };
    const bool fixedBlend = blendMode == 0 && !m_linear;
    // An opaque picture at full strength, unmasked and unlit, has alpha one wherever its edge
    // shares are one: there the blend keeps none of the backdrop, so the interior is written
    // without blending (the same bytes, and no backdrop read).
    const bool opaquePicture = fixedBlend && source.texture && source.opaque && !mask && !lighting && opacity == 1.0f;
    // An opaque colour at full strength hides the backdrop wherever it covers whole pixels: there
    // the blend writes the colour itself, which a clear writes without shading a fragment.
    const bool opaqueColour = fixedBlend && !source.texture && !mask && !lighting && opacity == 1.0f
        && source.colour[3] == 1.0f && WithinDepthRange(clipFromQuad);
    // Over the whole canvas that is one clear of all of it, which needs no fragment at all.
    if (opaqueColour && !glIsEnabled(GL_SCISSOR_TEST) && m_canvas && m_viewport[0] == m_canvas->Width()
        && m_viewport[1] == m_canvas->Height() && CoversViewport(clipFromQuad, m_viewport)) {
        glClearColor(source.colour[0], source.colour[1], source.colour[2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        CheckGLError();
        return;
    }
    // A caller's own scissor is left as it is, and the quad drawn whole within it.
    const bool callerScissor = glIsEnabled(GL_SCISSOR_TEST);
    // Edges on pixel edges give every pixel of the rectangle between them a share of one and
    // every pixel around it none, which under the fixed blend leaves those as they are: the
    // rectangle alone is drawn, without shares.
    std::array<int, 4> exact{0, 0, 0, 0};
    const bool pixelExact = fixedBlend && !callerScissor && PixelExactRect(clipFromQuad, m_viewport, exact);
    if (pixelExact && (exact[2] <= 0 || exact[3] <= 0))
        return;
    // An opaque colour over whole pixels is a clear of those pixels.
    const auto clearTo = [&](const std::array<int, 4>& rect) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(rect[0], rect[1], rect[2], rect[3]);
        glClearColor(source.colour[0], source.colour[1], source.colour[2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    };
    if (pixelExact && opaqueColour) {
        clearTo(exact);
        CheckGLError();
        return;
    }
    const std::array<int, 4> inner =
        pixelExact || callerScissor ? std::array<int, 4>{0, 0, 0, 0} : WholeInterior(clipFromQuad, m_viewport);
    const bool parts = pixelExact || (inner[2] > 0 && inner[3] > 0);
    use(!pixelExact, parts ? std::array<float, 2>{0.0f, 0.0f} : grow);
    if (!fixedBlend)
        CopyBackdrop();
    if (mask) {
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, mask->Name());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glActiveTexture(GL_TEXTURE0);
    BindSourceImage(source, TexelOnPixel(source, clipFromQuad, m_viewport));
    if (fixedBlend && !(pixelExact && opaquePicture)) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    // Where the unit square's 0 and 1 land on each axis, for the parts drawn apart.
    std::array<std::pair<double, double>, 2> edges{};
    if (parts)
        edges = {QuadEdges(clipFromQuad, 0, m_viewport[0]), QuadEdges(clipFromQuad, 1, m_viewport[1])};
    if (pixelExact) {
        m_partVertices.clear();
        AppendPart(m_partVertices, edges, exact[0], exact[1], exact[0] + exact[2], exact[1] + exact[3]);
        DrawParts(0, 6);
    } else if (parts) {
        // The same quad in disjoint parts, each pixel drawn once: the band around the whole
        // interior with the edge shares, the interior without them, where they are all one. Each
        // part is drawn as its own rectangle, its corners placed on the unit square, so that the
        // rasteriser covers exactly its pixels.
        // The grown quad's extent on each axis, within the viewport.
        std::array<std::pair<double, double>, 2> outer{};
        for (std::size_t axis = 0; axis < 2; ++axis) {
            const auto [p0, p1] = edges[axis];
            const double lo = std::min(p0, p1) - grow[axis] * std::fabs(p1 - p0);
            const double hi = std::max(p0, p1) + grow[axis] * std::fabs(p1 - p0);
            outer[axis] = {std::max(lo, 0.0), std::min(hi, double(m_viewport[axis]))};
        }
        const double left = outer[0].first;
        const double right = outer[0].second;
        const double bottom = outer[1].first;
        const double top = outer[1].second;
        const int x0 = inner[0];
        const int y0 = inner[1];
        const int x1 = inner[0] + inner[2];
        const int y1 = inner[1] + inner[3];
        m_partVertices.clear();
        AppendPart(m_partVertices, edges, left, bottom, right, y0);
        AppendPart(m_partVertices, edges, left, y1, right, top);
        AppendPart(m_partVertices, edges, left, y0, x0, y1);
        AppendPart(m_partVertices, edges, x1, y0, right, y1);
        AppendPart(m_partVertices, edges, x0, y0, x1, y1);
        DrawParts(0, 24);
        if (opaqueColour) {
            clearTo(inner);
        } else {
            use(false, {0.0f, 0.0f});
            if (opaquePicture)
                glDisable(GL_BLEND);
            DrawParts(24, 6);
        }
    } else {
        glBindVertexArray(m_vertexArray);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    for (int unit : {2, 1, 0}) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glUseProgram(0);
    CheckGLError();
}

void LayerCompositor::DrawParts(int first, int count)
{
    constexpr std::size_t kMostFloats = 5 * 12;
    if (!m_partArray) {
        glGenVertexArrays(1, &m_partArray);
        glGenBuffers(1, &m_partBuffer);
        glBindVertexArray(m_partArray);
        glBindBuffer(GL_ARRAY_BUFFER, m_partBuffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(kMostFloats * sizeof(float)), nullptr, GL_STREAM_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    } else {
        glBindVertexArray(m_partArray);
        glBindBuffer(GL_ARRAY_BUFFER, m_partBuffer);
    }
    // The parts of one quad are uploaded with its first draw.
    if (first == 0)
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(std::min(m_partVertices.size(), kMostFloats) * sizeof(float)),
                        m_partVertices.data());
    glDrawArrays(GL_TRIANGLES, first, count);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void LayerCompositor::DrawQuads(const Source& source, const std::vector<Quad>& quads, int blendMode, bool clampHigh,
                                int frame)
{
    if (quads.empty())
        return;
    if (blendMode != 0 || m_linear) {
        for (const auto& quad : quads) {
            Source one = source;
            if (!one.texture)
                one.colour = quad.colour;
            Draw(one, quad.clipFromQuad, quad.opacity, blendMode, nullptr, clampHigh, frame);
        }
        return;
    }
    // Two triangles a quad, ten floats a vertex: clip position, unit place, factor.
    static const int kCorners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
    constexpr std::size_t kFloats = 10;
    m_runVertices.resize(quads.size() * 6 * kFloats);
    float* v = m_runVertices.data();
    for (const auto& quad : quads) {
        const auto& m = quad.clipFromQuad;
        const std::array<float, 2> grow = EdgeGrowth(m, m_viewport);
        std::array<float, 4> tint{quad.opacity, quad.opacity, quad.opacity, quad.opacity};
        if (!source.texture)
            tint = {quad.colour[0] * quad.opacity, quad.colour[1] * quad.opacity, quad.colour[2] * quad.opacity,
                    quad.colour[3] * quad.opacity};
        for (const auto& corner : kCorners) {
            const float x = (float(corner[0]) - 0.5f) * (1.0f + 2.0f * grow[0]);
            const float y = (float(corner[1]) - 0.5f) * (1.0f + 2.0f * grow[1]);
            for (int r = 0; r < 4; ++r)
                *v++ = m(r, 0) * x + m(r, 1) * y + m(r, 3);
            *v++ = x + 0.5f;
            *v++ = y + 0.5f;
            for (float t : tint)
                *v++ = t;
        }
    }
    EnsureProgram(0, source.texture != nullptr, false, nullptr, true);
    glUseProgram(m_program);
    glUniform2f(m_at.extent, source.extent[0], source.extent[1]);
    glUniform1i(m_at.topDown, source.topDown ? 1 : 0);
    glUniform1f(m_at.opacity, 1.0f);
    glUniform1i(m_at.clampHigh, clampHigh ? 1 : 0);
    glUniform1i(m_at.frame, frame);
    glUniform1i(m_at.image, 0);
    glActiveTexture(GL_TEXTURE0);
    BindSourceImage(source);
    if (!m_runArray) {
        glGenVertexArrays(1, &m_runArray);
        glGenBuffers(1, &m_runBuffer);
        glBindVertexArray(m_runArray);
        glBindBuffer(GL_ARRAY_BUFFER, m_runBuffer);
        const GLsizei stride = GLsizei(kFloats * sizeof(float));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(4 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
    } else {
        glBindVertexArray(m_runArray);
        glBindBuffer(GL_ARRAY_BUFFER, m_runBuffer);
    }
    const std::size_t bytes = m_runVertices.size() * sizeof(float);
    if (bytes > m_runBufferBytes) {
        m_runBufferBytes = bytes + bytes / 4;
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_runBufferBytes), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), m_runVertices.data());
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(quads.size() * 6));
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    CheckGLError();
}

} // namespace kesp::glarn
