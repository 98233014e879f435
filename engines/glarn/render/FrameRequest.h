#pragma once

#include "engines/glarn/view/RenderOptions.h"

#include <cstddef>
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

    // A render into the caller's buffer (an export frame or its preview), used instead of
    // `deliver` when `buffer` is set.
    int bitDepth = 1000; ///< 1000 8-bit, 1001 16-bit float, 1002 32-bit float
    int channelOrder = 1; ///< a `tso::media::QvChannelOrder`
    bool opaque = true; ///< over black, alpha dropped; otherwise straight alpha
    bool premultiplied = false; ///< with `opaque` off: the colours stay multiplied by alpha
    int scaleMode = 0; ///< 0 centre, 1 ignore the aspect, 2 keep it, 3 expand it
    std::int32_t reserved = 0;
    bool linear = false;
    std::size_t bufferSize = 0;
    void* buffer = nullptr; ///< rows top-down, no padding
    /// Within an export (`Glarn::BeginExport`): the buffer may be written after `RenderFrame`
    /// returns, by the next render of the export or by `Glarn::CollectExportFrame`, so that the
    /// render thread goes on while the GPU reads the frame. It must stay valid until then.
    bool deferred = false;
    /// Called on the render thread right before the buffer is written and right after.
    std::function<void()> beforeRender;
    std::function<void()> afterRender;

    /// Bytes of an 8-bit frame buffer of that size and channel order (rows without padding),
    /// in 64 bits; 0 for an unknown order or a size of 0 or less.
    static std::uint64_t FrameBufferSize(int width, int height, int channelOrder);
};

inline std::uint64_t FrameRequest::FrameBufferSize(int width, int height, int channelOrder)
{
    const int channels = channelOrder == 0 || channelOrder == 1 ? 3 : (channelOrder >= 2 && channelOrder <= 5 ? 4 : 0);
    if (width <= 0 || height <= 0)
        return 0;
    return std::uint64_t(width) * std::uint64_t(height) * std::uint64_t(channels);
}

} // namespace kesp::glarn
