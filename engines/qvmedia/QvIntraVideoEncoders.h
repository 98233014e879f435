#pragma once

#include "engines/qvmedia/QvStreamEncoder.h"

namespace tso::media {

// The movie encoders that code every picture on its own. Each takes 8-bit pictures of any
// channel order; results are 0 or a negative FFmpeg error code.

/// Uncompressed pictures: `bitDepth` 32 keeps alpha (BGRA), anything else is 24-bit BGR.
class QvEncoderUncompressed : public QvStreamEncoder {
public:
    int Initialize(int width, int height, double frameRate, int bitDepth);
};

/// DV: `standard` 0 is 720 x 576 at 25 frames a second (4:2:0), anything else 720 x 480 at
/// 29.97 (4:1:1); `aspect` 0 a 4:3 frame, 1 a 16:9 frame.
class QvEncoderDV : public QvStreamEncoder {
public:
    int Initialize(int standard, int aspect);
};

/// CineForm: 4:2:2 10-bit, or 12-bit RGB with alpha for channel order 2. `quality` 0 (best)
/// to 12; `encodeFormat` is reserved. Only 8-bit pixels are taken.
class QvEncoderCineForm : public QvStreamEncoder {
public:
    int Initialize(int width, int height, int quality, int encodeFormat, double frameRate, int channelOrder,
                   int channelDataType);
};

/// ProRes: `codec` 1 422, 2 422 LT, 3 422 Proxy, 4 4444, 5 4444 XQ, any other 422 HQ; the
/// 4444 kinds keep alpha when `alpha` is set.
class QvEncoderProRes : public QvStreamEncoder {
public:
    int Initialize(int codec, int width, int height, double frameRate, bool alpha);
};

} // namespace tso::media
