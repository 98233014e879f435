#pragma once

#include "engines/qvmedia/QvEncodedFrame.h"

#include <memory>

namespace tso::media {

/// The software decoder of cached pictures (libavcodec's H.264 and HEVC decoders with
/// libswscale), one picture in, one picture out.
class QvVideoFrameDecoder {
public:
    QvVideoFrameDecoder();
    ~QvVideoFrameDecoder();
    QvVideoFrameDecoder(const QvVideoFrameDecoder&) = delete;
    QvVideoFrameDecoder& operator=(const QvVideoFrameDecoder&) = delete;

    /// Opens the decoder of `codec` (4 or 6). 0 on success.
    int Initialize(int codec);

    /// Decodes one picture into 8-bit BGRA rows (`imageChannels` 1 is the only layout: one
    /// interleaved plane). 0 on success; damaged or empty data fail.
    int DecodeFrame(const QvEncodedFrame& encoded, int imageChannels, QvDecodedFrame& decoded);
    /// The same, converting only the first `width` columns of the first `height` rows of the
    /// picture (the whole picture where it is smaller): a padded picture comes back at the size
    /// it had before padding without a further copy.
    int DecodeFrame(const QvEncodedFrame& encoded, int imageChannels, int width, int height, QvDecodedFrame& decoded);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace tso::media
