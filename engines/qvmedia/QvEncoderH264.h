#pragma once

#include "engines/qvmedia/QvEncodedFrame.h"
#include "engines/qvmedia/QvStreamEncoder.h"

#include <cstdint>
#include <memory>

namespace tso::media {

/// The software H.264 encoder (libx264 through libavcodec), in two modes:
/// - frame mode (`InitializeFrameEncoder`, `EncodeFrame`) for cached frames: every picture a
///   self-contained intra picture in RGB with its parameter sets, returned by the call that
///   encodes it (no delay, no reordering);
/// - stream mode (`Initialize`, then the `QvStreamEncoder` calls) for movie files: preset
///   medium, 4:2:0 limited range converted from RGB by libswscale with the BT.709 matrix for
///   high definition and BT.601 below, and tagged so.
class QvEncoderH264 : public QvStreamEncoder {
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

    /// Opens the stream mode. `profile` 0 Baseline, 1 Main, 2 and 3 High; `level` an index of
    /// `LevelTable` (0 is 1.0 ... 15 is 5.2); `bitrateMode` 0 constant, otherwise variable with
    /// `bitrate` the target and `maxBitrate` the peak (bits per second); `fields` 1 progressive
    /// (the only mode); `aspect` the pixel aspect: 0 square, 1 10:11, 2 40:33, 3 12:11, 4 16:11.
    /// 0, or a negative FFmpeg error code.
    int Initialize(int profile, int level, int bitrateMode, int bitrate, int maxBitrate, int width, int height,
                   double frameRate, int fields, int aspect);

    /// Whether a picture of this size and rate fits the level's frame size and macroblock rate.
    static bool IsValidForLevel(int width, int height, double frameRate, int level);
    /// The bit rates (bits per second) the profile and level allow; both stay as they are for an
    /// unknown level.
    static void BitrateRange(int profile, int level, int* minimum, int* maximum);

    /// The bit rate the encoder was last initialised with (0 before).
    std::int64_t Bitrate() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace tso::media
