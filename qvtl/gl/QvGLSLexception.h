#pragma once

#include <cstdint>
#include <exception>

namespace qvtl::gl {

enum GLSLErrorType : std::int32_t {
    GLSLErrorType_ShaderCompile = 0,
    GLSLErrorType_ShaderLink = 1,
};

/// A shader that failed to compile or a program that failed to link. It carries only the fixed
/// text; the compiler's log is printed when the build runs with logging on.
class QvGLSLexception : public std::exception {
public:
    QvGLSLexception(const char* message, GLSLErrorType type)
        : m_message(message)
        , m_type(type)
    {
    }
    QvGLSLexception(const QvGLSLexception&) = default;
    ~QvGLSLexception() override = default;
    const char* what() const noexcept override { return m_message; }

    GLSLErrorType ErrorType() const { return m_type; }

private:
    const char* m_message; ///< static text
    GLSLErrorType m_type;
};

} // namespace qvtl::gl
