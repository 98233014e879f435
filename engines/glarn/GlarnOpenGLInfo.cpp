/*
 * Answers whether a frame buffer, texture, cube map or shadow map fits the graphics card, and
 * which antialiasing modes it can render. InitializeOpenGLInfo copies the limits of the current
 * context and the given video memory into process-wide variables behind one mutex; the questions
 * then work on the copy that Known() returns. Until then Known() asks the calling thread's context
 * afresh and stores nothing, so answers can differ between threads. A size limit or video memory
 * of 0 means unknown and bounds nothing.
 */
#include "engines/glarn/GlarnOpenGLInfo.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace kesp::glarn {

namespace {

constexpr int kMinimumMajor = 3;
constexpr int kMinimumMinor = 2;
constexpr GLenum kMaxSamples = 0x8D57; // GL_MAX_SAMPLES
constexpr GLenum kMaxCubeMapSize = 0x851C; // GL_MAX_CUBE_MAP_TEXTURE_SIZE

struct Limits {
    int maxWidth = 0;
    int maxHeight = 0;
    int maxCubeMap = 0;
    int maxSamples = 0;
    bool coverageSampling = false;
    int major = 0;
    int minor = 0;
};

// Guards the three variables below. It is not recursive, so code holding it must not call Known(),
// IsInitialized() or DedicatedVideoMemoryMB().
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
    GLint cubeMap = 0;
    GLint samples = 0;
    gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    gl->glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    gl->glGetIntegerv(kMaxCubeMapSize, &cubeMap);
    gl->glGetIntegerv(kMaxSamples, &samples);
    gl->glGetError(); // a context without multisampling may refuse the last query
    // A frame is rendered into a texture through a viewport of its size: both must hold it.
    limits.maxWidth = std::max(0, viewport[0] > 0 ? std::min(texture, viewport[0]) : texture);
    // With a texture limit of 16384 and a viewport limit of 8192 the result is 8192; a viewport
    // limit of 0 leaves 16384.
    limits.maxHeight = std::max(0, viewport[1] > 0 ? std::min(texture, viewport[1]) : texture);
    limits.maxCubeMap = std::max(0, cubeMap);
    limits.maxSamples = std::max(0, samples);
    limits.coverageSampling = context->hasExtension("GL_NV_framebuffer_multisample_coverage");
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
    // The result can be ignored: on failure the limits keep their zeros, which read as unknown.
    ReadCurrentContext(current);
    return current;
}

double BytesPerPixel(int bitDepth) { return bitDepth == 1002 ? 16.0 : bitDepth == 1001 ? 8.0 : 4.0; }

/// Whether `bytes` of textures fit in half the video memory; true when it is unknown.
bool FitsTextureMemory(double bytes)
{
    const int memoryMB = GlarnOpenGLInfo::DedicatedVideoMemoryMB();
    // With 1024 MB the bound is 536870912 bytes, which an 8192 x 8192 texture at 8 bytes per pixel
    // reaches exactly and still fits.
    return memoryMB <= 0 || bytes <= double(memoryMB) * 1024.0 * 1024.0 / 2.0;
}

/// A side within (0, limit]; a limit of 0 (unknown) bounds nothing.
bool WithinLimit(int side, int limit) { return side > 0 && (limit <= 0 || side <= limit); }

} // namespace

bool GlarnOpenGLInfo::InitializeOpenGLInfo(int dedicatedVideoMemoryMB)
{
    Limits limits;
    // Read into a local before anything is recorded, so a failure leaves the earlier limits in
    // place.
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

namespace {
std::atomic<int> g_sizeLimit{0};

int Lowered(int known)
{
    const int limit = g_sizeLimit.load();
    if (limit <= 0)
        return known;
    // With a cap of 4096, a known 16384 gives 4096, a known 2048 stays 2048 and an unknown 0
    // becomes 4096.
    return known > 0 ? std::min(known, limit) : limit;
}
} // namespace

// The cap shapes only the two reported maxima; the fit checks below compare with the uncapped
// limits from Known().
int GlarnOpenGLInfo::MaxTextureWidth() { return Lowered(Known().maxWidth); }

int GlarnOpenGLInfo::MaxTextureHeight() { return Lowered(Known().maxHeight); }

void GlarnOpenGLInfo::SetMaxTextureSizeLimit(int maximum) { g_sizeLimit.store(std::max(0, maximum)); }

int GlarnOpenGLInfo::DedicatedVideoMemoryMB()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_videoMemory;
}

bool GlarnOpenGLInfo::IsGPUBelowMinimumRequirements()
{
    const Limits limits = Known();
    // Without a context the version stays 0.0, which must not count as an old card.
    if (limits.major == 0)
        return false;
    return limits.major < kMinimumMajor || (limits.major == kMinimumMajor && limits.minor < kMinimumMinor);
}

bool GlarnOpenGLInfo::IsBufferSupported(int antialiasingMode, int width, int height, int bitDepth)
{
    const Limits limits = Known();
    if (!WithinLimit(width, limits.maxWidth) || !WithinLimit(height, limits.maxHeight))
        return false;
    const int memoryMB = DedicatedVideoMemoryMB();
    if (memoryMB <= 0)
        return true;
    const int samples = qvtl::gl::SamplesForMode(antialiasingMode);
    // A render holds the canvas, a backdrop copy, an intermediate per nesting level and the
    // multisampled buffer with its depth: about six frames, the multisampled one per sample.
    const double bytes = double(width) * height * BytesPerPixel(bitDepth) * (5.0 + std::max(1, samples));
    // For 1920 x 1080 at 4 bytes and 4 samples this is 2073600 * 4 * 9 = 74649600 bytes, so 72 MB
    // is enough and 71 MB is not. A mode without multisampling counts as six frames.
    return bytes <= double(memoryMB) * 1024.0 * 1024.0;
}

bool GlarnOpenGLInfo::IsTextureSupported(int width, int height, int bitDepth)
{
    const Limits limits = Known();
    if (!WithinLimit(width, limits.maxWidth) || !WithinLimit(height, limits.maxHeight))
        return false;
    return FitsTextureMemory(double(width) * height * BytesPerPixel(bitDepth));
}

bool GlarnOpenGLInfo::IsReflectionMapSupported(int size, int bitDepth)
{
    if (!WithinLimit(size, Known().maxCubeMap))
        return false;
    return FitsTextureMemory(6.0 * size * size * BytesPerPixel(bitDepth));
}

bool GlarnOpenGLInfo::IsShadowMapSupported(int size)
{
    const Limits limits = Known();
    // The map is square, so the smaller maximum decides; if either one is unknown the minimum is 0
    // and the side is not bounded.
    if (!WithinLimit(size, std::min(limits.maxWidth, limits.maxHeight)))
        return false;
    return FitsTextureMemory(4.0 * size * size);
}

std::vector<qvtl::gl::QvAntialiasingMode> GlarnOpenGLInfo::GPUSupportedAntialiasingModes()
{
    using qvtl::gl::QvAntialiasingMode;
    const Limits limits = Known();
    std::vector<QvAntialiasingMode> modes{QvAntialiasingMode::None};
    for (int code = 1; code <= 9; ++code) {
        const auto mode = static_cast<QvAntialiasingMode>(code);
        const bool coverage = code >= 5;
        if (coverage && !limits.coverageSampling)
            continue;
        // A coverage mode is measured by its colour samples alone. With maxSamples at 0, a mode
        // that needs one or more samples is left out.
        const int needed = coverage ? qvtl::gl::CoverageColorSamples(mode) : qvtl::gl::SamplesForMode(code);
        if (needed <= limits.maxSamples)
            modes.push_back(mode);
    }
    return modes;
}

} // namespace kesp::glarn
