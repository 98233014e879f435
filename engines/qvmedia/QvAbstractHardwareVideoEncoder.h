#pragma once

#include "engines/qvmedia/QvEncodedFrame.h"

#include <cstdint>
#include <vector>

namespace tso::media {

/// A video encoder of the graphics hardware that encodes an OpenGL texture directly.
class QvAbstractHardwareVideoEncoder {
public:
    virtual ~QvAbstractHardwareVideoEncoder() = default;

    virtual std::vector<QvVideoCodec> SupportedCodecs() const = 0;
    /// 0 on success.
    virtual int Initialize(QvVideoCodec codec, int width, int height, double frameRate, std::int32_t rate) = 0;
    /// Encodes the texture `textureName` of width x height. 0 on success.
    virtual int EncodeTexture(unsigned int textureName, int width, int height, QvEncodedFrame& encoded) = 0;
};

/// The machine's hardware encoder, or null when there is none. No hardware encoder is
/// supported yet, so this returns null.
QvAbstractHardwareVideoEncoder* CreateHardwareVideoEncoder();
void ReleaseHardwareVideoEncoder(QvAbstractHardwareVideoEncoder* encoder);

} // namespace tso::media
