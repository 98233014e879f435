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

int GlarnOpenGLInfo::QueryVideoMemoryMB()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context || !context->hasExtension("GL_NVX_gpu_memory_info"))
        return 0;
    constexpr GLenum kDedicatedVideoMemoryKB = 0x9047;
    GLint kilobytes = 0;
    context->functions()->glGetIntegerv(kDedicatedVideoMemoryKB, &kilobytes);
    return std::max(0, kilobytes / 1024);
}

bool GlarnOpenGLInfo::IsBufferSupported(int antialiasingMode, int width, int height, int bitDepth)
{
    const Limits limits = Known();
    if (width <= 0 || height <= 0)
        return false;
    if ((limits.maxWidth > 0 && width > limits.maxWidth) || (limits.maxHeight > 0 && height > limits.maxHeight))
        return false;
    const int memoryMB = DedicatedVideoMemoryMB();
    if (memoryMB <= 0)
        return true;
    const double bytesPerPixel = bitDepth == 1002 ? 16.0 : bitDepth == 1001 ? 8.0 : 4.0;
    const double samples = antialiasingMode > 0 ? double(1 << std::min(antialiasingMode, 4)) : 1.0;
    // A render holds the canvas, a backdrop copy, an intermediate per nesting level and the
    // multisampled buffer with its depth: about six frames, the multisampled one per sample.
    const double bytes = double(width) * height * bytesPerPixel * (5.0 + samples);
    return bytes <= double(memoryMB) * 1024.0 * 1024.0;
}

} // namespace kesp::glarn
