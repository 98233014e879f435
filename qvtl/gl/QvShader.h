#pragma once

#include <cstdint>
#include <string>

namespace qvtl::gl {

/// One shader object. Created and destroyed with its context current; destruction deletes
/// the GL name.
class QvShader {
public:
    /// Creates the shader object of `type` (GL_VERTEX_SHADER, GL_FRAGMENT_SHADER or
    /// GL_GEOMETRY_SHADER).
    explicit QvShader(unsigned int type);
    ~QvShader();
    QvShader(const QvShader&) = delete;
    QvShader& operator=(const QvShader&) = delete;

    /// Sets the source as one string with its explicit length.
    void SetSource(const std::string& source);
    /// Compiles and stores the status. With `log`, fetches the info log once, keeps it and
    /// prints it (also when empty) followed by a line end on standard output. A failed compile
    /// throws QvGLSLexception "GLSLErrorType_ShaderCompile - The Shader failed to compile.".
    void Compile(bool log);

    unsigned int Name() const { return m_name; }
    unsigned int Type() const { return m_type; }
    std::int32_t Compiled() const { return m_compiled; }
    const std::string& InfoLog() const { return m_infoLog; }

private:
    unsigned int m_name = 0;
    unsigned int m_type = 0;
    std::int32_t m_compiled = 0;
    std::string m_infoLog;
};

} // namespace qvtl::gl
