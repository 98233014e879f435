/*
 * Blurs a picture by depth in one full-target pass, where each pixel sums 64 taps and each tap
 * counts only if its own disc reaches that pixel. The two Apply overloads choose a shader mode,
 * for a plane or for a depth buffer, and hand over to Gather. Gather links that mode's program on
 * first use, keeps it with one framebuffer for later calls, and brings back the caller's
 * framebuffer binding. The viewport, disabled blending and texture parameters it sets stay changed
 * afterwards.
 */
#include <GL/glew.h>

#include "engines/glarn/render/LensBlur.h"
#include "engines/glarn/render/ShaderProgram.h"

#include "qvtl/gl/GLInfo.h"
#include "qvtl/gl/QvTexture.h"

#include <cmath>
#include <string>

namespace kesp::glarn {

using qvtl::gl::CheckGLError;

namespace {

// Taps on a golden-angle spiral over the unit disc, the first at its centre; each stands for an
// equal share of the disc. A tap at offset o from the pixel takes the texel there when o lies
// inside that texel's own disc, weighed by how many taps that disc holds. Compiled once per mode
// (MODE is defined in front), so that a gather runs only its own mode's code: a software
// rasteriser runs both sides of a branch on a uniform.
const char* const kFragment = R"(
uniform sampler2D uSource;
uniform vec2 uViewport;
uniform vec3 uNormal;
uniform float uOffset;
uniform vec4 uProjection;
uniform float uScale;
uniform float uFocus;
uniform float uLargest;
const int uMode = MODE; // 0 a plane facing the eye (one disc over it all), 1 a plane, 2 a depth buffer
uniform sampler2D uDepth;
uniform vec4 uDepthTerms;
out vec4 fragColour;
const int kTaps = 64;

// The working pictures may be larger than the frame, holding what earlier frames left beyond
// it: nothing is read outside the frame's first uViewport texels.
bool Inside(vec2 pixel)
{
    return all(greaterThanEqual(pixel, vec2(0.0))) && all(lessThan(pixel, uViewport));
}

vec4 Texel(vec2 pixel)
{
    return Inside(pixel) ? texture(uSource, pixel / vec2(textureSize(uSource, 0))) : vec4(0.0);
}

float Diameter(vec2 pixel)
{
    if (uMode == 2) {
        if (!Inside(pixel))
            return 0.0; // nothing beyond the frame
        float window = texture(uDepth, pixel / vec2(textureSize(uDepth, 0))).r;
        if (window >= 1.0)
            return 0.0; // nothing drawn there
        float ndc = window * 2.0 - 1.0;
        float depth = -(uDepthTerms.y - ndc * uDepthTerms.w) / (ndc * uDepthTerms.z - uDepthTerms.x);
        if (!(depth > 0.0))
            return uLargest;
        return min(uLargest, uScale * abs(1.0 / uFocus - 1.0 / depth));
    }
    vec2 ndc = pixel / uViewport * 2.0 - 1.0;
    vec3 ray = vec3((ndc.x + uProjection.z) / uProjection.x, (ndc.y + uProjection.w) / uProjection.y, -1.0);
    float along = dot(uNormal, ray);
    float depth = abs(along) > 1e-9 ? uOffset / along : -1.0;
    if (!(depth > 0.0))
        return uLargest;
    return min(uLargest, uScale * abs(1.0 / uFocus - 1.0 / depth));
}

void main()
{
    vec2 here = gl_FragCoord.xy;
    float radius = uLargest * 0.5;
    vec4 sum = vec4(0.0);
#if MODE == 0
    for (int k = 0; k < kTaps; ++k) {
        float r = sqrt(float(k) / float(kTaps - 1)) * radius;
        float a = float(k) * 2.39996323;
        sum += Texel(here + vec2(cos(a), sin(a)) * r);
    }
    fragColour = sum / float(kTaps);
#else
    for (int k = 0; k < kTaps; ++k) {
        float r = sqrt(float(k) / float(kTaps - 1)) * radius;
        float a = float(k) * 2.39996323;
        vec2 at = here + vec2(cos(a), sin(a)) * r;
        float own = Diameter(at) * 0.5;
        if (r > max(own, 0.0))
            continue;
        float share = max(1.0, float(kTaps) * (own * own) / (radius * radius));
        sum += Texel(at) / share;
    }
    fragColour = sum;
#endif
}
)";

} // namespace

LensBlur::~LensBlur()
{
    // A slot is zero for a mode that was never drawn.
    for (const unsigned int program : m_programs) {
        if (program)
            glDeleteProgram(program);
    }
    if (m_frameBuffer)
        glDeleteFramebuffers(1, &m_frameBuffer);
}

// In mode 0 the shader reads neither plane, scale nor focus: every tap uses the disc of `largest`,
// which must therefore be the plane's own diameter.
void LensBlur::Apply(const qvtl::gl::QvTexture& source, const qvtl::gl::QvTexture& target,
                     const std::array<int, 2>& viewport, const Plane& plane, float scale, float focus, float largest)
{
    // A plane square to the view has one depth, so one disc: no depth to find per tap.
    const float length = std::sqrt(plane.normal[0] * plane.normal[0] + plane.normal[1] * plane.normal[1]
                                   + plane.normal[2] * plane.normal[2]);
    // The length test keeps a zero normal from dividing by zero; it goes to mode 1, where every
    // depth falls back to the largest disc. The limit admits tilts below about 0.08 degrees:
    // normal (0, 0.1, 1) gives 0.995 and takes mode 1.
    const bool even = length > 0.0f && std::fabs(plane.normal[2]) / length > 1.0f - 1e-6f;
    Gather(source, 0, target, viewport, even ? 0 : 1, plane, {}, scale, focus, largest);
}

void LensBlur::Apply(const qvtl::gl::QvTexture& source, unsigned int depth, const qvtl::gl::QvTexture& target,
                     const std::array<int, 2>& viewport, const DepthTerms& terms, float scale, float focus,
                     float largest)
{
    Gather(source, depth, target, viewport, 2, {}, terms, scale, focus, largest);
}

// `source` and `target` must be different textures, since the pass samples one while writing the
// other.
void LensBlur::Gather(const qvtl::gl::QvTexture& source, unsigned int depth, const qvtl::gl::QvTexture& target,
                      const std::array<int, 2>& viewport, int mode, const Plane& plane, const DepthTerms& terms,
                      float scale, float focus, float largest)
{
    // A reference, so that the program linked below lands in the mode's slot.
    unsigned int& program = m_programs[static_cast<std::size_t>(mode)];
    if (!program) {
        // The version directive has to precede everything but comments and blank space, so the
        // mode's define goes between it and the body. This string hides the texture parameter of
        // the same name within the block only.
        const std::string source = "#version 330 core\n#define MODE " + std::to_string(mode) + "\n" + kFragment;
        program = LinkProgram(
            "Lens blur", {{GL_VERTEX_SHADER, qvtl::gl::FullTargetVertexSource}, {GL_FRAGMENT_SHADER, source.c_str()}});
    }
    if (!m_frameBuffer)
        glGenFramebuffers(1, &m_frameBuffer);
    m_program = program;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.Name(), 0);
    // Confines writing to the frame's texels when the target is larger, and keeps one fragment to
    // one source texel.
    glViewport(0, 0, viewport[0], viewport[1]);
    // The result replaces the target's texels, so its alpha must not mix it with what was there.
    glDisable(GL_BLEND);
    glUseProgram(m_program);
    // A uniform that the mode's program does not use has location -1, which glUniform calls
    // ignore, so one list serves all three modes.
    const auto at = [this](const char* name) { return glGetUniformLocation(m_program, name); };
    glUniform1i(at("uSource"), 0);
    glUniform2f(at("uViewport"), float(viewport[0]), float(viewport[1]));
    glUniform3fv(at("uNormal"), 1, plane.normal.data());
    glUniform1f(at("uOffset"), plane.offset);
    glUniform4fv(at("uProjection"), 1, plane.projection.data());
    glUniform1f(at("uScale"), scale);
    glUniform1f(at("uFocus"), focus);
    // Must be above zero, as modes 1 and 2 divide by its square. With 16 here and a disc 8 wide,
    // the 16 taps within radius 4 count, each divided by 64 x 16 / 64 = 16, so an even area keeps
    // its brightness.
    glUniform1f(at("uLargest"), largest);
    glUniform1i(at("uDepth"), 1);
    // With terms (-1, -2, -1, 0), window depth 0.75 becomes 0.5 in device coordinates and eye
    // depth 2 / 0.5 = 4.
    glUniform4fv(at("uDepthTerms"), 1, terms.projection.data());
    // Texels read one by one; outside the frame nothing (no colour, the cleared depth), the shader
    // keeping to the frame and the borders to the picture.
    const auto bind = [](GLenum unit, GLuint texture, float border) {
        glActiveTexture(unit);
        glBindTexture(GL_TEXTURE_2D, texture);
        // Nearest filtering keeps depths from being averaged across an edge into a depth that no
        // surface has.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        const float colour[4] = {border, border, border, border};
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, colour);
    };
    if (mode == 2) {
        bind(GL_TEXTURE1, depth, 1.0f);
        // A plain sampler2D needs comparison off to return the stored depth. This acts on unit 1,
        // still active from the bind above, so it must come before unit 0 is selected.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    }
    // Bound last, leaving unit 0 active for the unbinding after the draw.
    bind(GL_TEXTURE0, source.Name(), 0.0f);
    m_triangle.Draw();
    glBindTexture(GL_TEXTURE_2D, 0);
    if (mode == 2) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
    }
    glUseProgram(0);
    // Detached so that the framebuffer kept between calls does not hold on to the caller's
    // texture.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    CheckGLError();
}

} // namespace kesp::glarn
