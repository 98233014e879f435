/*
 * Owns one shader object: the constructor creates it, SetSource uploads its text, and Compile
 * builds the text last uploaded and throws QvGLSLexception on failure. SetSource therefore has to
 * come before Compile.
 */
#include <GL/glew.h>

#include "qvtl/gl/QvShader.h"

#include "qvtl/gl/GLInfo.h"
#include "qvtl/gl/QvGLSLexception.h"

#include <iostream>
#include <vector>

namespace qvtl::gl {

QvShader::QvShader(unsigned int type)
    : m_type(type)
{
    m_name = glCreateShader(type);
    CheckGLError();
}

QvShader::~QvShader()
{
    if (m_name != 0)
        glDeleteShader(m_name);
}

void QvShader::SetSource(const std::string& source)
{
    const GLchar* text = source.c_str();
    // With the length given, GL does not look for a terminating null. It copies the text during
    // the call, so the string may go away afterwards.
    const auto length = static_cast<GLint>(source.size());
    glShaderSource(m_name, 1, &text, &length);
    CheckGLError();
}

void QvShader::Compile(bool log)
{
    glCompileShader(m_name);
    CheckGLError();
    GLint status = 0;
    glGetShaderiv(m_name, GL_COMPILE_STATUS, &status);
    CheckGLError();
    m_compiled = status;
    if (log) {
        if (m_infoLog.empty() && m_name != 0) {
            GLint length = 0;
            glGetShaderiv(m_name, GL_INFO_LOG_LENGTH, &length);
            CheckGLError();
            // The length counts the terminating null and the written count does not: a
            // three-character log reports 4, then 3, and the null stays out of m_infoLog.
            if (length >= 1) {
                std::vector<char> buffer(static_cast<std::size_t>(length));
                GLsizei written = 0;
                glGetShaderInfoLog(m_name, length, &written, buffer.data());
                CheckGLError();
                if (written >= 1)
                    m_infoLog.assign(buffer.data(), static_cast<std::size_t>(written));
            }
        }
        std::cout << m_infoLog << std::endl;
    }
    // Thrown last, so that the status is stored and the log printed for a failed compile too.
    if (m_compiled == 0)
        throw QvGLSLexception("GLSLErrorType_ShaderCompile - The Shader failed to compile.",
                              GLSLErrorType_ShaderCompile);
}

} // namespace qvtl::gl
