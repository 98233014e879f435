/*
 * Turns GLSL sources into a GL program, links it and later deletes it. CreateShaderProgram returns
 * the program still unlinked, so attribute locations can be bound before QvShaderProgram::Link.
 * SetName hands that name to the record, whose destructor then deletes it. The GL context must be
 * current throughout.
 */
#include <GL/glew.h>

#include "qvtl/gl/QvShaderProgram.h"

#include "qvtl/gl/GLInfo.h"
#include "qvtl/gl/QvGLSLexception.h"
#include "qvtl/gl/QvShader.h"

#include <iostream>
#include <memory>
#include <vector>

namespace qvtl::gl {

QvShaderProgram::~QvShaderProgram()
{
    if (m_name == 0)
        return;
    // Shaders attached by CreateShaderProgram were already flagged for deletion when their
    // QvShader went out of scope, so detaching them here lets GL free them.
    GLuint shaders[10] = {};
    GLsizei count = 0;
    glGetAttachedShaders(m_name, 10, &count, shaders);
    for (GLsizei i = 0; i < count; ++i)
        glDetachShader(m_name, shaders[i]);
    glDeleteProgram(m_name);
}

void QvShaderProgram::Link(bool log)
{
    glLinkProgram(m_name);
    CheckGLError();
    GLint status = 0;
    glGetProgramiv(m_name, GL_LINK_STATUS, &status);
    CheckGLError();
    // Stored before the throw below, so Linked() gives the result even after a failed link.
    m_linked = status;
    if (log) {
        if (m_infoLog.empty() && m_name != 0) {
            GLint length = 0;
            glGetProgramiv(m_name, GL_INFO_LOG_LENGTH, &length);
            CheckGLError();
            // The length counts the closing null but written does not: a log of 20 characters
            // gives length 21 and written 20.
            if (length >= 1) {
                std::vector<char> buffer(static_cast<std::size_t>(length));
                GLsizei written = 0;
                glGetProgramInfoLog(m_name, length, &written, buffer.data());
                CheckGLError();
                if (written >= 1)
                    m_infoLog.assign(buffer.data(), static_cast<std::size_t>(written));
            }
        }
        std::cout << m_infoLog << std::endl;
    }
    // Comes after the printing, so the log of a failed link is still shown.
    if (m_linked == 0)
        throw QvGLSLexception("GLSLErrorType_ShaderLink - The shader program failed to link.",
                              GLSLErrorType_ShaderLink);
}

unsigned int CreateShaderProgram(const std::string& vertexSource, const std::string& fragmentSource,
                                 const std::string& geometrySource, bool log)
{
    const GLuint program = glCreateProgram();
    CheckGLError();
    try {
        // Each QvShader lives only for this call; GL delays the deletion of an attached shader
        // until it is detached.
        const auto attach = [&](GLenum type, const std::string& source) {
            QvShader shader(type);
            shader.SetSource(source);
            shader.Compile(log);
            glAttachShader(program, shader.Name());
            CheckGLError();
        };
        attach(GL_VERTEX_SHADER, vertexSource);
        attach(GL_FRAGMENT_SHADER, fragmentSource);
        if (!geometrySource.empty())
            attach(GL_GEOMETRY_SHADER, geometrySource);
    } catch (...) {
        // The caller never learns the name, so the half-built program is not left behind.
        glDeleteProgram(program);
        throw;
    }
    return program;
}

} // namespace qvtl::gl
