#pragma once

#include "engines/glarn/render/FrameRequest.h"

#include <cstdint>

namespace kesp::ui::exporter {

/// Writes a rendered picture into a request's buffer in the request's layout.
/// The source is premultiplied RGBA, rows top-down, `sourceRowBytes` apart: 8-bit channels, or
/// 32-bit floats when `floats` is set. The target gets `channelOrder` (0 BGR, 1 RGB, 2 BGRA,
/// 3 RGBA, 4 ARGB, 5 ABGR) and `dataType` (10 8-bit, 50 half, 60 float) without row padding;
/// an opaque target is the picture over black with alpha dropped (the premultiplied colour),
/// any other gets straight colour and alpha. False for a layout it cannot write or a buffer
/// too small.
bool ConvertFrame(const void* source, bool floats, int width, int height, std::size_t sourceRowBytes,
                  const glarn::FrameRequest& target, int dataType);

/// IEEE half precision of a float, rounded to nearest even.
std::uint16_t FloatToHalf(float value);

} // namespace kesp::ui::exporter
