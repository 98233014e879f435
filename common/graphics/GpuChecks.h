#pragma once

#include <QSize>
#include <QString>

#include <iosfwd>
#include <regex>
#include <string>
#include <vector>

namespace kesp::platform {
struct DisplayAdapter;
}

namespace kesp::ui::common {

/// The installed display driver of the adapter in use, each text "0" until filled.
struct GpuDriverInfo {
    std::wstring version = L"0";
    std::wstring date = L"0";
    std::wstring description = L"0";
};

/// What the capability test reads from the current OpenGL context; every limit is -1 until read.
struct OpenGLCapabilities {
    int glMajor = 0, glMinor = 0;
    int glslMajor = 0, glslMinor = 0;
    int bitsPerPixel = 0;
    int maxTextureSize = -1;
    int maxFragmentUniformComponents = -1;
    int maxVertexUniformComponents = -1;
    int maxVertexAttribs = -1;
    int maxTextureImageUnits = -1;
    int maxRenderbufferSize = -1;
    int maxDrawBuffers = -1;
    std::string renderer;
    std::string version;
};

/// Reads versions, colour depth and limits from the current context (needs one).
OpenGLCapabilities ReadOpenGLCapabilities();
/// The verdict on read capabilities; reports the versions and every insufficient limit on `out`.
bool IsOpenGLSufficient(const OpenGLCapabilities& caps, std::ostream& out);
/// The verdict for the current context, reported on standard output.
bool IsOpenGLSufficient();

bool FirstNumberInRange(const std::string& text, const std::regex& pattern, int min, int max);
/// Whether the adapter named by an OpenGL renderer string is one the editor supports.
/// Mesa's software rasterisers count as supported: they are what headless machines have.
bool IsGpuSupported(const std::string& renderer);
/// Among supported adapter names the last NVIDIA, else AMD, else Intel, else software one.
std::string PreferredSupportedGpu(const std::vector<std::string>& adapterNames);
/// The adapter names the crash reporter chooses from: the display adapters, or Mesa's
/// software rasteriser when the machine shows none.
std::vector<std::string> AvailableGpuNames();

/// GPU class 0..7 from the table of integrated GPUs, 8 for anything else or no renderer.
int GpuCategory(const std::string& renderer);
/// The class of the current context's renderer.
int KnownGpuCategory();

/// The driver record of the adapter in use. Where the system keeps no driver database the
/// version reads "unknown", which no minimum-build check accepts as a number.
GpuDriverInfo ReadGpuDriverInfo(const std::string& renderer);

bool HasDisplayAdapter(const std::wstring& name);
bool HasDisplayAdapter(const std::vector<platform::DisplayAdapter>& adapters, const std::wstring& name);
bool HasHybridGpu();
bool HasHybridGpu(const std::vector<platform::DisplayAdapter>& adapters);
bool HasDisplayLinkDisplay();
bool HasDisplayLinkDisplay(const std::vector<platform::DisplayAdapter>& adapters);

/// Fits a requested image size into the largest texture (each side at most 8192), keeping
/// the aspect ratio.
QSize ClampToTextureLimits(int width, int height, int maxTextureWidth, int maxTextureHeight);

/// The display name of a `qvtl::gl::QvAntialiasingMode` value.
QString AntialiasingModeName(int mode);

} // namespace kesp::ui::common
