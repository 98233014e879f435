#pragma once

#include <cstdint>
#include <string>

namespace qvtl::gl {

/// One linked program. Destruction detaches the shaders it holds (at most 10) and deletes it.
class QvShaderProgram {
public:
    /// A record with program name 0; `SetName` gives it the program made by
    /// `CreateShaderProgram`.
    QvShaderProgram() = default;
    ~QvShaderProgram();
    QvShaderProgram(const QvShaderProgram&) = delete;
    QvShaderProgram& operator=(const QvShaderProgram&) = delete;

    void SetName(unsigned int name) { m_name = name; }
    /// Links and stores the status; the log is handled as `QvShader::Compile` does. A failed
    /// link throws QvGLSLexception "GLSLErrorType_ShaderLink - The shader program failed to link.".
    void Link(bool log);

    unsigned int Name() const { return m_name; }
    std::int32_t Linked() const { return m_linked; }
    const std::string& InfoLog() const { return m_infoLog; }

private:
    unsigned int m_name = 0;
    std::int32_t m_linked = 0;
    std::string m_infoLog;
};

/// Creates a program and attaches a compiled shader for each source, in the order vertex,
/// fragment, geometry (the geometry shader only when its source is not empty). The shader
/// objects are released on return (the program keeps its attached copies). A compile failure
/// propagates as QvGLSLexception; the program is then deleted.
unsigned int CreateShaderProgram(const std::string& vertexSource, const std::string& fragmentSource,
                                 const std::string& geometrySource, bool log);

} // namespace qvtl::gl
