/*
 * Answers how much video memory the card has and which adapters exist. Both the size and its
 * source go through Known, which prefers the override, then asks the current context and records
 * the answer in globals that threads without a context read. The mutex guards those globals only
 * and is not held while the driver is queried.
 */
#include "engines/glarn/GlarnVideoMemory.h"

#include "platform/DisplayAdapters.h"
#include "platform/GLRendererMemory.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <algorithm>
#include <mutex>

namespace kesp::glarn {

namespace {

constexpr int kMinimumRequiredMB = 1024;
constexpr GLenum kDedicatedVideoMemoryKB = 0x9047; // GL_GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX

std::mutex g_mutex;
int g_lastSize = 0;
GlarnVideoMemory::Source g_lastSource = GlarnVideoMemory::Source::Unknown;
int g_override = -1;

/// The size the current context reports, with its source; {0, Unknown} without a context.
std::pair<int, GlarnVideoMemory::Source> AskCurrentContext()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context || !context->isValid())
        return {0, GlarnVideoMemory::Source::Unknown};
    if (const int megabytes = platform::CurrentRendererVideoMemoryMB(); megabytes > 0)
        return {megabytes, GlarnVideoMemory::Source::RendererQuery};
    if (context->hasExtension("GL_NVX_gpu_memory_info")) {
        GLint kilobytes = 0;
        context->functions()->glGetIntegerv(kDedicatedVideoMemoryKB, &kilobytes);
        // Less than 1024 KB would divide down to 0 MB, which means unknown; 8388608 KB gives 8192
        // MB. The zero set beforehand also ends up as unknown if the query writes nothing.
        if (kilobytes >= 1024)
            return {kilobytes / 1024, GlarnVideoMemory::Source::DriverMemoryInfo};
    }
    return {0, GlarnVideoMemory::Source::Unknown};
}

/// Asks the current context (when there is one) and records its answer; the recorded answer.
std::pair<int, GlarnVideoMemory::Source> Known()
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // An override of 0 counts too: the source is then Override, yet the size is not known.
        if (g_override >= 0)
            return {g_override, GlarnVideoMemory::Source::Override};
    }
    // Only a thread with a current context may replace the record. Its answer is stored even when
    // it is 0, so a context that reports nothing wipes an earlier size.
    const bool asked = QOpenGLContext::currentContext() != nullptr;
    const auto answer = AskCurrentContext();
    std::lock_guard<std::mutex> lock(g_mutex);
    if (asked) {
        g_lastSize = answer.first;
        g_lastSource = answer.second;
    }
    return {g_lastSize, g_lastSource};
}

} // namespace

int GlarnVideoMemory::DedicatedSize() { return Known().first; }

bool GlarnVideoMemory::IsDedicatedSizeKnown() { return DedicatedSize() > 0; }

GlarnVideoMemory::Source GlarnVideoMemory::DedicatedSizeSource() { return Known().second; }

int GlarnVideoMemory::MinimumRequiredSize() { return kMinimumRequiredMB; }

void GlarnVideoMemory::SetDedicatedSizeOverride(int megabytes)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Every negative value becomes -1, the mark for no override.
    g_override = megabytes < 0 ? -1 : megabytes;
}

std::vector<std::string> GlarnVideoMemory::AvailableGPUNames()
{
    std::vector<std::string> names;
    for (const platform::DisplayAdapter& adapter : platform::DisplayAdapters())
        names.push_back(adapter.description);
    if (!names.empty())
        return names;
    if (QOpenGLContext* context = QOpenGLContext::currentContext()) {
        const auto* renderer = reinterpret_cast<const char*>(context->functions()->glGetString(GL_RENDERER));
        // glGetString can return null, which must not reach the string constructor.
        if (renderer && *renderer)
            names.emplace_back(renderer);
    }
    // Guarantees callers at least one name.
    if (names.empty())
        names.emplace_back("llvmpipe (Mesa software rasteriser)");
    return names;
}

} // namespace kesp::glarn
