#pragma once

#include "engines/qvmedia/QvVideoCodec.h"

#include <cstdint>

namespace tso::media {

/// A video decoder of the graphics hardware that decodes into an OpenGL texture directly.
class QvAbstractHardwareVideoDecoder {
public:
    virtual ~QvAbstractHardwareVideoDecoder() = default;

    /// 0 on success.
    virtual int Initialize(QvVideoCodec codec, int width, int height) = 0;
    /// Decodes `length` bytes into the texture `textureName` of width x height. 0 on success.
    virtual int DecodeToTexture(const std::uint8_t* data, std::int32_t length, unsigned int textureName, int width,
                                int height) = 0;
};

/// The machine's hardware decoder, or null when there is none. No hardware decoder is
/// supported yet, so this returns null.
QvAbstractHardwareVideoDecoder* CreateHardwareVideoDecoder();
void ReleaseHardwareVideoDecoder(QvAbstractHardwareVideoDecoder* decoder);

} // namespace tso::media
