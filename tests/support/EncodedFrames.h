#pragma once

// Cache items holding a 640 × 480 H.264 frame, for the frame caches' tests.

#include "render/EncodedFrameCacheItem.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zdtest {

/// An item whose frame says it has `length` bytes and holds `bytes` (none is enough to cost it).
inline std::shared_ptr<kesp::ui::viewer::EncodedFrameCacheItem> EncodedFrameItem(std::int32_t length,
                                                                                 std::vector<std::uint8_t> bytes = {})
{
    tso::media::QvEncodedFrame frame;
    frame.length = length;
    frame.data = std::move(bytes);
    frame.width = 640;
    frame.height = 480;
    frame.codec = tso::media::QvVideoCodec_H264;
    return std::make_shared<kesp::ui::viewer::EncodedFrameCacheItem>(frame, 640, 480);
}

} // namespace zdtest
