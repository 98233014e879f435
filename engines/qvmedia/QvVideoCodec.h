#pragma once

#include <cstdint>

namespace tso::media {

/// Video codecs of cached pictures. Only these two can be decoded.
enum QvVideoCodec : std::int32_t {
    QvVideoCodec_Unknown = 0,
    QvVideoCodec_HEVC = 4, ///< H.265, written only by hardware encoders
    QvVideoCodec_H264 = 6,
};

/// Channel order of the pixels handed to an encoder or delivered by the renderer: the channels
/// in memory order. Orders 0 and 1 have three channels, 2 to 5 four.
enum QvChannelOrder : std::int32_t {
    QvChannelOrder_BGR = 0, ///< blue, green, red bytes
    QvChannelOrder_RGB = 1, ///< red, green, blue bytes
    QvChannelOrder_BGRA = 2, ///< a 32-bit ARGB word stored blue, green, red, alpha
    QvChannelOrder_RGBA = 3, ///< red, green, blue, alpha
    QvChannelOrder_ARGB = 4, ///< alpha, red, green, blue
    QvChannelOrder_ABGR = 5, ///< alpha, blue, green, red
};
/// Data type of one channel.
enum QvChannelDataType : std::int32_t {
    QvChannelDataType_UInt8 = 10,
    QvChannelDataType_UInt16LE = 20,
    QvChannelDataType_UInt16BE = 21,
    QvChannelDataType_UInt32LE = 30,
    QvChannelDataType_Float16 = 50,
    QvChannelDataType_Float32 = 60,
};

/// Channels of an order: 3, 4, or 0 for an unknown order.
inline int QvChannelCount(int order) { return order == 0 || order == 1 ? 3 : (order >= 2 && order <= 5 ? 4 : 0); }
/// Bytes of one channel of a data type; 0 for an unknown type.
inline int QvChannelBytes(int type)
{
    switch (type) {
    case QvChannelDataType_UInt8: return 1;
    case QvChannelDataType_UInt16LE:
    case QvChannelDataType_UInt16BE:
    case QvChannelDataType_Float16: return 2;
    case QvChannelDataType_UInt32LE:
    case QvChannelDataType_Float32: return 4;
    default: return 0;
    }
}

/// The H.264 profile and level values of `QvEncoderH264::InitializeFrameEncoder`.
enum QvH264Profile : std::int32_t {
    QvH264Profile_Baseline = 1,
    QvH264Profile_Main = 2,
    QvH264Profile_High = 3,
};

} // namespace tso::media
