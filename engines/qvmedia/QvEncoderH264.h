#pragma once

#include "engines/qvmedia/QvEncodedFrame.h"

#include <cstdint>
#include <memory>

namespace tso::media {

/// The software H.264 encoder of cached frames (libx264 through libavcodec, in its RGB mode).
/// Every picture is a self-contained intra picture with its parameter sets, returned by the call
/// that encodes it (no delay, no reordering).
class QvEncoderH264 {
public:
    QvEncoderH264();
    ~QvEncoderH264();
    QvEncoderH264(const QvEncoderH264&) = delete;
    QvEncoderH264& operator=(const QvEncoderH264&) = delete;

    /// Opens the encoder for pictures of width x height (even, positive) at `bitrate` bits per
    /// second of a 30 frames-per-second stream. 0 on success. Pictures are coded as RGB at full
    /// resolution (High 4:4:4), so `profile` (a `QvH264Profile`) and `level` (times ten) are
    /// advisory: the encoder picks the level the picture size needs.
    int InitializeFrameEncoder(int profile, int level, int width, int height, std::int64_t bitrate);

    /// Encodes one picture of the initialised size from 8-bit pixels (`channelOrder` BGRA or
    /// RGBA, `stride` bytes per row). Fills data, length, width, height and codec of `encoded`.
    /// 0 on success.
    int EncodeFrame(int width, int height, int channelOrder, int channelDataType, const void* pixels, int stride,
                    QvEncodedFrame& encoded);

    /// The bit rate the encoder was last initialised with (0 before).
    std::int64_t Bitrate() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace tso::media
