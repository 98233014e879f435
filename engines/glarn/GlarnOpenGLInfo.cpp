#include "engines/glarn/GlarnOpenGLInfo.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <algorithm>
#include <mutex>

namespace kesp::glarn {

namespace {

constexpr int kMinimumMajor = 3;
constexpr int kMinimumMinor = 2;

struct Limits {
    int maxWidth = 0;
    int maxHeight = 0;
    int major = 0;
    int minor = 0;
};

std::mutex g_mutex;
Limits g_limits;
int g_videoMemory = 0;
bool g_initialized = false;

/// The limits of the context current on this thread; false without one.
bool ReadCurrentContext(Limits& limits)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context || !context->isValid())
        return false;
    QOpenGLFunctions* gl = context->functions();
    GLint texture = 0;
    GLint viewport[2] = {0, 0};
    gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    gl->glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    // A frame is rendered into a texture through a viewport of its size: both must hold it.
    limits.maxWidth = std::max(0, viewport[0] > 0 ? std::min(texture, viewport[0]) : texture);
    limits.maxHeight = std::max(0, viewport[1] > 0 ? std::min(texture, viewport[1]) : texture);
    const QSurfaceFormat format = context->format();
    limits.major = format.majorVersion();
    limits.minor = format.minorVersion();
    return true;
}

/// The recorded limits, or those of the current context before the first initialisation.
Limits Known()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_initialized)
        return g_limits;
    Limits current;
    ReadCurrentContext(current);
    return current;
}

} // namespace

bool GlarnOpenGLInfo::InitializeOpenGLInfo(int dedicatedVideoMemoryMB)
{
    Limits limits;
    if (!ReadCurrentContext(limits))
        return false;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_limits = limits;
    g_videoMemory = std::max(0, dedicatedVideoMemoryMB);
    g_initialized = true;
    return true;
}

bool GlarnOpenGLInfo::IsInitialized()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_initialized;
}

int GlarnOpenGLInfo::MaxTextureWidth() { return Known().maxWidth; }

int GlarnOpenGLInfo::MaxTextureHeight() { return Known().maxHeight; }

int GlarnOpenGLInfo::DedicatedVideoMemoryMB()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_videoMemory;
}

bool GlarnOpenGLInfo::IsGPUBelowMinimumRequirements()
{
    const Limits limits = Known();
    if (limits.major == 0)
        return false;
    return limits.major < kMinimumMajor || (limits.major == kMinimumMajor && limits.minor < kMinimumMinor);
}

} // namespace kesp::glarn
