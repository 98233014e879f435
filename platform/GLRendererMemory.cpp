/*
 * Asks the GLX context current on the calling thread how much video memory its renderer has.
 * Context and display lead to a screen number, and that screen's extension string decides whether
 * the query may be used. Only then is the entry point looked up and called. Each step that fails
 * ends in 0, so callers handle a single "unknown" value.
 */
#include "platform/GLRendererMemory.h"

#include <GL/glx.h>

#include <cstring>

namespace kesp::platform {

namespace {

constexpr int kRendererVideoMemory = 0x8187; // GLX_RENDERER_VIDEO_MEMORY_MESA
using QueryRendererInteger = Bool (*)(int attribute, unsigned int* value);

/// True when the space-separated `extensions` hold exactly `name`.
bool HasToken(const char* extensions, const char* name)
{
    const std::size_t length = std::strlen(name);
    for (const char* at = extensions; at && *at;) {
        const char* end = std::strchr(at, ' ');
        const std::size_t size = end ? static_cast<std::size_t>(end - at) : std::strlen(at);
        // The length test rejects a longer extension name that merely starts with the wanted one,
        // which strncmp alone would accept.
        if (size == length && std::strncmp(at, name, length) == 0)
            return true;
        if (!end)
            break;
        at = end + 1;
    }
    return false;
}

} // namespace

int CurrentRendererVideoMemoryMB()
{
    GLXContext context = glXGetCurrentContext();
    Display* display = glXGetCurrentDisplay();
    if (!context || !display)
        return 0;
    int screen = 0;
    if (glXQueryContext(display, context, GLX_SCREEN, &screen) != Success)
        return 0;
    // The entry point resolves whatever the driver offers; the extension string says whether it works.
    if (!HasToken(glXQueryExtensionsString(display, screen), "GLX_MESA_query_renderer"))
        return 0;
    const auto query = reinterpret_cast<QueryRendererInteger>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXQueryCurrentRendererIntegerMESA")));
    if (!query)
        return 0;
    unsigned int megabytes = 0;
    if (!query(kRendererVideoMemory, &megabytes))
        return 0;
    // A figure above the int maximum is capped, since converting it could give a negative number.
    return megabytes > 0x7fffffffu ? 0x7fffffff : static_cast<int>(megabytes);
}

} // namespace kesp::platform
