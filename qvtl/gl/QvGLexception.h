#pragma once

#include <stdexcept>
#include <string>

namespace qvtl::gl {

/// A pending OpenGL error found by `CheckGLError`.
class QvGLexception : public std::runtime_error {
public:
    QvGLexception(unsigned int errorCode, const std::string& what)
        : std::runtime_error(what)
        , m_errorCode(errorCode)
    {
    }
    unsigned int ErrorCode() const { return m_errorCode; }

private:
    unsigned int m_errorCode;
};

} // namespace qvtl::gl
