#pragma once

#include "engines/glarn/view/RenderOptions.h"

#include <cstdint>
#include <functional>

namespace kesp::glarn {

/// A frame rendered for the caller's memory rather than for a view: the timeline is rendered at
/// the request's downsample, scaled to width x height and read back.
struct FrameRequest {
    enum PixelFormat : int {
        PixelFormat_RGBA8 = 0, ///< four bytes a pixel
        PixelFormat_RGBA32F = 1, ///< four floats a pixel
    };

    int width = 0;
    int height = 0;
    PixelFormat pixelFormat = PixelFormat_RGBA8;
    int downsample = 1;
    RenderOptions options;
    /// Receives the pixels, premultiplied, rows top-down, `rowBytes` apart; called once on the
    /// render thread before `RenderFrame` returns.
    std::function<void(const void* pixels, int width, int height, int rowBytes)> deliver;
    /// Asked between layers; true ends the render as a cancel does.
    std::function<bool()> isCancelled;
};

} // namespace kesp::glarn
