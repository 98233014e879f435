#pragma once

// The bare OpenGL programs the drawing benchmarks measure the renderer against: a program linked
// from two sources, and a per-texel pass drawing one triangle over its whole target.

#include <GL/glew.h>

namespace zdbench {

/// A program of the bare baselines linked from its vertex and fragment sources (the shaders are
/// let go once linked). Needs a current OpenGL context.
inline GLuint BareProgram(const char* vertex, const char* fragment)
{
    const auto shader = [](GLenum type, const char* source) {
        const GLuint made = glCreateShader(type);
        glShaderSource(made, 1, &source, nullptr);
        glCompileShader(made);
        return made;
    };
    const GLuint program = glCreateProgram();
    const GLuint v = shader(GL_VERTEX_SHADER, vertex);
    const GLuint f = shader(GL_FRAGMENT_SHADER, fragment);
    glAttachShader(program, v);
    glAttachShader(program, f);
    glLinkProgram(program);
    glDeleteShader(v);
    glDeleteShader(f);
    return program;
}

/// Deletes a program of the bare baselines. One still in use would linger, flagged, until the
/// renderer's next program replaced it; a renderer that puts the previous program back after its
/// own draws (as the glyph and model passes do) would then name a program that no longer exists.
inline void DeleteBareProgram(GLuint program)
{
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    if (current != 0 && GLuint(current) == program)
        glUseProgram(0);
    glDeleteProgram(program);
}

/// One bare per-texel pass: a program of `fragment` run over a triangle that covers the whole
/// target (no vertex buffer), with its vertex array and frame buffer. Made and let go with the
/// context current.
class BareTexelPass {
public:
    explicit BareTexelPass(const char* fragment)
        : m_program(BareProgram(kVertex, fragment))
    {
        glGenVertexArrays(1, &m_vertexArray);
        glGenFramebuffers(1, &m_frameBuffer);
    }
    ~BareTexelPass()
    {
        glDeleteFramebuffers(1, &m_frameBuffer);
        glDeleteVertexArrays(1, &m_vertexArray);
        DeleteBareProgram(m_program);
    }
    BareTexelPass(const BareTexelPass&) = delete;
    BareTexelPass& operator=(const BareTexelPass&) = delete;

    GLuint Program() const { return m_program; }
    GLint Uniform(const char* name) const { return glGetUniformLocation(m_program, name); }
    /// Uses the program and binds its vertex array and frame buffer, the viewport width x height.
    void Begin(int width, int height) const
    {
        glUseProgram(m_program);
        glBindVertexArray(m_vertexArray);
        glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer);
        glViewport(0, 0, width, height);
    }
    /// Draws with `source` bound on the current texture unit into the texture `target`.
    void Draw(GLuint source, GLuint target) const
    {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        glBindTexture(GL_TEXTURE_2D, source);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    /// Lets the frame buffer go and waits until the drawing is done.
    void Finish() const
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glFinish();
    }

private:
    static constexpr const char* kVertex = R"(#version 330 core
void main()
{
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

    GLuint m_program = 0;
    GLuint m_vertexArray = 0;
    GLuint m_frameBuffer = 0;
};

} // namespace zdbench
