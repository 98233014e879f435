#pragma once

#include <string>
#include <vector>

namespace kesp::glarn {

/// The video memory of the graphics card and the adapters the machine shows.
///
/// The size is asked of the context current on the calling thread: first the window system's
/// renderer query (GLX_MESA_query_renderer), else the driver's GL_NVX_gpu_memory_info, else it
/// is unknown (0). Every answer is kept process-wide, so that a thread without a context gets
/// the last size read (0 before any). Callers comparing it with `MinimumRequiredSize` skip the
/// comparison while `IsDedicatedSizeKnown` is false: unknown memory is not little memory.
class GlarnVideoMemory {
public:
    /// Which query gave the size.
    enum class Source {
        Unknown,
        RendererQuery, ///< GLX_MESA_query_renderer
        DriverMemoryInfo, ///< GL_NVX_gpu_memory_info
        Override, ///< `SetDedicatedSizeOverride`
    };

    /// The dedicated video memory in MB; 0 when unknown.
    static int DedicatedSize();
    static bool IsDedicatedSizeKnown();
    static Source DedicatedSizeSource();
    /// The video memory (MB) below which the editor advises against large projects at high bit
    /// depth or antialiasing: 1024.
    static int MinimumRequiredSize();

    /// Replaces what the card reports with `megabytes` (test programs, and machines whose
    /// driver reports nothing); a negative value goes back to asking the card.
    static void SetDedicatedSizeOverride(int megabytes);

    /// The names of the display adapters (vendor, PCI ids and kernel driver); when the machine
    /// shows none (containers, virtual displays), the renderer of the current context, else a
    /// software rasteriser's name.
    static std::vector<std::string> AvailableGPUNames();
};

} // namespace kesp::glarn
