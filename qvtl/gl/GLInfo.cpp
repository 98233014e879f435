#include "qvtl/gl/GLInfo.h"

#include "qvtl/gl/QvGLexception.h"

#include <GL/gl.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <string>

namespace qvtl::gl {
namespace {

std::atomic<bool> g_checking{true};

const char* ErrorName(GLenum code)
{
    switch (code) {
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    case 0x0506: return "GL_INVALID_FRAMEBUFFER_OPERATION";
    default: return "GL error";
    }
}

} // namespace

void SetRuntimeErrorChecking(bool enabled) { g_checking = enabled; }

bool RuntimeErrorChecking() { return g_checking; }

void CheckGLError()
{
    if (!g_checking)
        return;
    GLenum first = GL_NO_ERROR;
    // A lost context keeps answering errors; a bounded drain never spins.
    for (int i = 0; i < 32; ++i) {
        const GLenum code = glGetError();
        if (code == GL_NO_ERROR)
            break;
        if (first == GL_NO_ERROR)
            first = code;
    }
    if (first != GL_NO_ERROR)
        throw QvGLexception(first, std::string("OpenGL error: ") + ErrorName(first));
}

bool ParseVersionText(const char* text, int& major, int& minor)
{
    if (!text || !std::isdigit(static_cast<unsigned char>(text[0])))
        return false;
    char* end = nullptr;
    major = static_cast<int>(std::strtol(text, &end, 10));
    minor = 0;
    if (*end != '\0' && std::isdigit(static_cast<unsigned char>(end[1])))
        minor = static_cast<int>(std::strtol(end + 1, nullptr, 10));
    return true;
}

bool OpenGLVersion(int& major, int& minor)
{
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return ParseVersionText(text, major, minor);
}

} // namespace qvtl::gl
