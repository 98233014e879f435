#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace qvtl::gl {

/// An OpenGL error read by `ThrowGLError`: the fixed message of the error and its code
/// (1280 to 1286; an error the table does not know is reported as 1282).
class QvGLexception : public std::exception {
public:
    QvGLexception(std::string message, std::int32_t errorCode)
        : m_message(std::move(message))
        , m_errorCode(errorCode)
    {
    }
    QvGLexception(const QvGLexception&) = default;
    ~QvGLexception() override = default;
    const char* what() const noexcept override { return m_message.c_str(); }

    std::int32_t ErrorCode() const { return m_errorCode; }

private:
    std::string m_message;
    std::int32_t m_errorCode;
};

} // namespace qvtl::gl
