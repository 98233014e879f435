#pragma once

#include "qvtl/gl/QvAntialiasingMode.h"

#include <vector>

namespace kesp::glarn {

/// Limits of the graphics card, read from an OpenGL context. They are the same for every
/// context of the process (all share one), so they are kept process-wide: the static functions
/// answer anywhere, and the object the document holds answers the same.
///
/// Until `InitializeOpenGLInfo` has run, the maxima are read from the context current on the
/// calling thread at the first question; with none current they are 0 (unknown).
class GlarnOpenGLInfo {
public:
    /// Reads the limits of the context current on the calling thread and records the dedicated
    /// video memory (MB). False, changing nothing, when no valid context is current.
    static bool InitializeOpenGLInfo(int dedicatedVideoMemoryMB);
    static bool IsInitialized();

    /// The largest texture (and viewport) width and height the card accepts, in pixels.
    static int MaxTextureWidth();
    static int MaxTextureHeight();
    /// Test hook: caps both maxima at `maximum` pixels (an unknown maximum becomes it); 0
    /// restores the card's own.
    static void SetMaxTextureSizeLimit(int maximum);
    static int DedicatedVideoMemoryMB();
    /// True when the context offers less than OpenGL 3.2, which the renderer needs. A context
    /// current on the calling thread is asked when the info is not initialised; without one the
    /// answer is false (nothing is known against the card).
    static bool IsGPUBelowMinimumRequirements();

    /// Whether a frame buffer of width x height at that bit depth (1000, 1001, 1002) and
    /// antialiasing mode (a `qvtl::gl::QvAntialiasingMode` code) fits the card: false for an
    /// empty size, above the largest texture, or when its buffers would take more than the
    /// video memory; true when the video memory is unknown.
    static bool IsBufferSupported(int antialiasingMode, int width, int height, int bitDepth);
    /// Whether a texture of width x height at that bit depth fits: within the largest texture
    /// and, when the video memory is known, within half of it (the other half holds the frame's
    /// buffers).
    static bool IsTextureSupported(int width, int height, int bitDepth);
    /// Whether a cube reflection map of six faces of size x size at that bit depth fits: within
    /// the largest cube-map face and half of the video memory when it is known.
    static bool IsReflectionMapSupported(int size, int bitDepth);
    /// Whether a shadow map of size x size (32-bit depth) fits, as `IsTextureSupported`.
    static bool IsShadowMapSupported(int size);
    /// The antialiasing modes the card can render, in code order: always `None`; the
    /// multisample modes whose sample count the card reaches; the coverage-sampled modes when
    /// the driver offers coverage sampling and the colour samples they need.
    static std::vector<qvtl::gl::QvAntialiasingMode> GPUSupportedAntialiasingModes();
};

} // namespace kesp::glarn
