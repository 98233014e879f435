/*
 * Blends two textures into a third with one full-target draw, as a dissolve or as a wipe. Progress
 * turns a frame number into the fraction that callers pass in Look, and Mix hands it to the
 * fragment shader as uniforms. The GL objects are made on the first Mix and kept for later ones,
 * so Mix and the destructor need the same context current.
 */
#include <GL/glew.h>

#include "engines/glarn/render/ShaderProgram.h"
#include "engines/glarn/render/TransitionMix.h"

#include "qvtl/gl/FullTargetTriangle.h"
#include "qvtl/gl/GLInfo.h"
#include "qvtl/gl/QvTexture.h"

namespace kesp::glarn {

using qvtl::gl::CheckGLError;

namespace {

// Texels are read one for one: the three textures share their texel grid.
constexpr const char* FragmentSource = R"(#version 330 core
uniform sampler2D fromImage;
uniform sampler2D toImage;
uniform ivec2 fromLimit;
uniform ivec2 toLimit;
uniform vec2 size;
uniform int kind;
uniform float progress;
uniform int direction;
uniform float softness;
out vec4 colour;

vec4 Read(sampler2D image, ivec2 limit, ivec2 at)
{
    return (at.x < limit.x && at.y < limit.y) ? texelFetch(image, at, 0) : vec4(0.0);
}

void main()
{
    ivec2 at = ivec2(gl_FragCoord.xy);
    vec4 a = Read(fromImage, fromLimit, at);
    vec4 b = Read(toImage, toLimit, at);
    float w = progress;
    if (kind == 1) {
        // Rows count from the bottom, as OpenGL keeps them: the picture's top is the last row.
        float along;
        float span;
        if (direction == 0) {
            along = size.x - gl_FragCoord.x;
            span = size.x;
        } else if (direction == 1) {
            along = gl_FragCoord.x;
            span = size.x;
        } else if (direction == 2) {
            along = gl_FragCoord.y;
            span = size.y;
        } else {
            along = size.y - gl_FragCoord.y;
            span = size.y;
        }
        float edge = progress * (span + softness) - 0.5 * softness;
        if (softness > 0.0)
            w = 1.0 - smoothstep(edge - 0.5 * softness, edge + 0.5 * softness, along);
        else
            w = along < edge ? 1.0 : 0.0;
    }
    colour = mix(a, b, w);
}
)";

} // namespace

TransitionMix::TransitionMix() = default;

TransitionMix::~TransitionMix()
{
    if (m_program)
        glDeleteProgram(m_program);
    if (m_frameBuffer)
        glDeleteFramebuffers(1, &m_frameBuffer);
    if (m_empty)
        glDeleteTextures(1, &m_empty);
}

// Ten frames from 100 give 0.05 at frame 100 and 0.95 at frame 109, so neither end of the
// transition shows one side alone. Frames outside the span are not clamped: frame 99 gives -0.05.
double TransitionMix::Progress(long long frame, long long start, long long length)
{
    if (length <= 0)
        return 0.0;
    return (static_cast<double>(frame - start) + 0.5) / static_cast<double>(length);
}

void TransitionMix::Mix(const std::shared_ptr<qvtl::gl::QvTexture>& from,
                        const std::shared_ptr<qvtl::gl::QvTexture>& to, const std::shared_ptr<qvtl::gl::QvTexture>& out,
                        int width, int height, const Look& look)
{
    if (!out || width <= 0 || height <= 0)
        return;
    if (!m_program) {
        m_program = LinkProgram(
            "Transition", {{GL_VERTEX_SHADER, qvtl::gl::FullTargetVertexSource}, {GL_FRAGMENT_SHADER, FragmentSource}});
        glGenFramebuffers(1, &m_frameBuffer);
        const unsigned char none[4] = {0, 0, 0, 0};
        glGenTextures(1, &m_empty);
        glBindTexture(GL_TEXTURE_2D, m_empty);
        // With a pixel unpack buffer bound, glTexImage2D would read the pointer as an offset into
        // that buffer instead of as client memory.
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, none);
        // The default minifying filter expects mipmaps; with a single level the texture would be
        // incomplete and its fetches undefined.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, out->Name(), 0);
    glViewport(0, 0, width, height);
    // The shader's result already is the mix, so it has to replace what the target holds rather
    // than blend with it.
    glDisable(GL_BLEND);
    glUseProgram(m_program);
    const auto at = [this](const char* name) { return glGetUniformLocation(m_program, name); };
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, from ? from->Name() : m_empty);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, to ? to->Name() : m_empty);
    glUniform1i(at("fromImage"), 0);
    glUniform1i(at("toImage"), 1);
    // A missing side gets the limit 0 x 0, so the shader's Read returns transparent for its texels
    // without fetching. The limits also cover a side smaller than the drawn area, where a fetch
    // past the edge would be undefined.
    glUniform2i(at("fromLimit"), from ? from->Width() : 0, from ? from->Height() : 0);
    glUniform2i(at("toLimit"), to ? to->Width() : 0, to ? to->Height() : 0);
    glUniform2f(at("size"), float(width), float(height));
    glUniform1i(at("kind"), look.kind);
    glUniform1f(at("progress"), look.progress);
    glUniform1i(at("direction"), look.direction);
    // Negative softness becomes 0 and takes the hard-edge branch, as smoothstep is undefined when
    // its edges coincide or are reversed. With span 100 and softness 20, progress 0 puts the ramp
    // at -20 to 0 and progress 1 at 100 to 120, so the soft edge starts and ends wholly outside
    // the picture.
    glUniform1f(at("softness"), look.softness > 0.0f ? look.softness : 0.0f);
    m_triangle.Draw();
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    // Detached while the frame buffer is still bound, so that it does not keep the output texture
    // attached between calls.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    CheckGLError();
}

} // namespace kesp::glarn
