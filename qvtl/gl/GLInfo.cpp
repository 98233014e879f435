/*
 * Turns GL error flags into exceptions and answers version and extension queries. CheckGLError
 * consults RuntimeErrorChecking first, so glGetError is not called while checks are off; a
 * process-wide override wins over a registry switch that each thread caches. The queries need a
 * current context and run through the same check, so they can throw when it is on.
 */
#include <GL/glew.h>

#include "qvtl/gl/GLInfo.h"

#include "platform/RegistryKey.h"
#include "qvtl/gl/QvGLexception.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qvtl::gl {
namespace {

// -1: no override (the registry decides per thread), 0: off, 1: on.
std::atomic<int> g_override{-1};

// Per-thread cache of the registry switch: a later change in the registry is not seen by a thread
// that has already read it.
thread_local bool t_switchRead = false;
thread_local bool t_checksOn = false;

struct ErrorText {
    GLenum error;
    std::int32_t code;
    const char* message;
};

// clang-format off
const ErrorText kErrorTexts[] = {
    {0x500, 1280, "GL_INVALID_ENUM - An unacceptable value is specified for an enumerated argument. \n"
                  "The offending command is ignored and has no other side effect than to set the error flag."},
    {0x501, 1281, "GL_INVALID_VALUE - A numeric argument is out of range.\n"
                  "The offending command is ignored and has no other side effect than to set the error flag."},
    {0x502, 1282, "GL_INVALID_OPERATION - The specified operation is not allowed in the current state.\n"
                  "The offending command is ignored and has no other side effect than to set the error flag."},
    {0x503, 1283, "GL_STACK_OVERFLOW - This command would cause a stack overflow.\n"
                  "The offending command is ignored and has no other side effect than to set the error flag."},
    {0x504, 1284, "GL_STACK_UNDERFLOW - This command would cause a stack underflow.\n"
                  "The offending command is ignored and has no other side effect than to set the error flag."},
    {0x505, 1285, "GL_OUT_OF_MEMORY - There is not enough memory left to execute the command.\n"
                  "The state of the GL is undefined, except for the state of the error flags, after this error is recorded."},
    {0x506, 1286, "GL_INVALID_FRAMEBUFFER_OPERATION"},
};
// clang-format on

} // namespace

void ThrowGLErrorFor(unsigned int error)
{
    if (error == GL_NO_ERROR)
        return;
    for (const ErrorText& row : kErrorTexts) {
        if (row.error == error)
            throw QvGLexception(row.message, row.code);
    }
    // A code outside the table still throws, under the number of GL_INVALID_OPERATION.
    throw QvGLexception("An unknown OpenGL error occurred.", 1282);
}

// glGetError also clears the flag it returns, so an error is reported once.
void ThrowGLError() { ThrowGLErrorFor(glGetError()); }

// A missing key, a missing value, text that is no number and any number but 1 all mean off.
bool ReadRuntimeCheckErrorsSwitch()
{
    kesp::platform::RegistryKey key;
    if (key.Open(kesp::platform::RegistryHive::LocalMachine, QStringLiteral("SOFTWARE\\Tessaro\\KtGLInfo"),
                 kesp::platform::RegistryAccess::Read)
        != kesp::platform::RegistryStatus::Ok)
        return false;
    QString text;
    if (key.ReadString(QStringLiteral("RuntimeCheckErrors"), text) != kesp::platform::RegistryStatus::Ok)
        return false;
    // The value is a 4-byte number; the stand-in hive keeps it as decimal text.
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok && value == 1;
}

bool RuntimeErrorChecking()
{
    // Relaxed order is enough, as no other data is published through this flag.
    const int forced = g_override.load(std::memory_order_relaxed);
    if (forced >= 0)
        return forced == 1;
    // Reached only without an override, so a thread that has always been forced reads the registry
    // on its first call after the override is cleared.
    if (!t_switchRead) {
        t_checksOn = ReadRuntimeCheckErrorsSwitch();
        t_switchRead = true;
    }
    return t_checksOn;
}

void SetRuntimeErrorChecking(bool enabled) { g_override = enabled ? 1 : 0; }

void ClearRuntimeErrorCheckingOverride() { g_override = -1; }

void CheckGLError()
{
    if (RuntimeErrorChecking())
        ThrowGLError();
}

// "4.6.0" gives 4 and 6, and "3" gives 3 and 0. Text that does not start with a digit returns
// false and leaves both outputs untouched.
bool ParseVersionText(const char* text, int& major, int& minor)
{
    if (!text || !std::isdigit(static_cast<unsigned char>(text[0])))
        return false;
    char* end = nullptr;
    major = static_cast<int>(std::strtol(text, &end, 10));
    minor = 0;
    // Testing for the terminator first keeps end[1] inside the string; whatever single character
    // follows the major number counts as the separator.
    if (*end != '\0' && std::isdigit(static_cast<unsigned char>(end[1])))
        minor = static_cast<int>(std::strtol(end + 1, nullptr, 10));
    return true;
}

// True means that a version string was there, not that it parsed: one without a leading digit
// leaves 0 and 0.
bool GetGLVersion(int& major, int& minor)
{
    major = 0;
    minor = 0;
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    CheckGLError();
    if (!text)
        return false;
    ParseVersionText(text, major, minor);
    return true;
}

bool OpenGLVersion(int& major, int& minor) { return GetGLVersion(major, minor); }

bool ExtensionStringHasToken(const char* extensions, const char* name)
{
    if (!extensions || !name)
        return false;
    const std::size_t nameLength = std::strlen(name);
    const char* token = extensions;
    while (*token) {
        const char* end = std::strchr(token, ' ');
        const std::size_t length = end ? static_cast<std::size_t>(end - token) : std::strlen(token);
        // Comparing lengths first makes only whole names match: "GL_EXT_texture" is not found in
        // "GL_EXT_texture3D", as a plain substring search would have it.
        if (length == nameLength && std::strncmp(token, name, length) == 0)
            return true;
        if (!end)
            break;
        token = end + 1;
    }
    return false;
}

bool HasIndexedExtension(const char* name)
{
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    CheckGLError();
    for (GLint i = 0; i < count; ++i) {
        const auto* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        CheckGLError();
        if (extension && std::strcmp(extension, name) == 0)
            return true;
    }
    return false;
}

bool IsAnisotropicFilteringSupported()
{
    static const char* const kName = "GL_EXT_texture_filter_anisotropic";
    int major = 0;
    int minor = 0;
    // Indexed queries exist from GL 3.0 on, and core profiles no longer accept GL_EXTENSIONS in
    // glGetString; older contexts have just the single string.
    if (GetGLVersion(major, minor) && major > 2)
        return HasIndexedExtension(kName);
    const auto* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    CheckGLError();
    // A null string from the driver counts as unsupported.
    return ExtensionStringHasToken(all, kName);
}

} // namespace qvtl::gl
