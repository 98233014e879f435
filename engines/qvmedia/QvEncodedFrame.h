#pragma once

#include "engines/qvmedia/QvVideoCodec.h"

#include <cstdint>
#include <vector>

namespace tso::media {

/// One compressed video picture: its bytes, the picture's size and the codec.
struct QvEncodedFrame {
    std::vector<std::uint8_t> data; ///< owned bytes; `length` of them are the picture
    std::int32_t length = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    QvVideoCodec codec = QvVideoCodec_Unknown;
};

/// One decoded picture as 8-bit BGRA rows.
struct QvDecodedFrame {
    std::vector<std::uint8_t> pixels;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t rowBytes = 0; ///< bytes from one row to the next
};

} // namespace tso::media
