#pragma once

#include <cstdint>

namespace tso::media {

/// Video codecs of cached pictures. Only these two can be decoded.
enum QvVideoCodec : std::int32_t {
    QvVideoCodec_Unknown = 0,
    QvVideoCodec_HEVC = 4, ///< H.265, written only by hardware encoders
    QvVideoCodec_H264 = 6,
};

/// Channel order and channel data type of the pixels handed to an encoder.
enum QvChannelOrder : std::int32_t {
    QvChannelOrder_RGBA = 1,
    QvChannelOrder_BGRA = 2,
};
enum QvChannelDataType : std::int32_t {
    QvChannelDataType_UInt8 = 10,
};

/// The H.264 profile and level values of `QvEncoderH264::InitializeFrameEncoder`.
enum QvH264Profile : std::int32_t {
    QvH264Profile_Baseline = 1,
    QvH264Profile_Main = 2,
    QvH264Profile_High = 3,
};

} // namespace tso::media
