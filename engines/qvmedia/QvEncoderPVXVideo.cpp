/*
 * Stores pictures losslessly with FFV1, carrying floats as raw bit patterns in 16-bit integer
 * planes. Initialize derives the pixel format and the stream's height from the data type and
 * remembers that type, on which TagStream and PushFrame rely. PushFrame leaves 8-bit pictures to
 * the base class and sorts wider ones into planes itself. StoredFloatType is the reading side:
 * from the tags and pixel format it tells which float type the planes hold.
 */
#include "engines/qvmedia/QvEncoderPVXVideo.h"

#include "engines/qvmedia/QvMediaFileWriter.h"
#include "engines/qvmedia/QvVideoCodec.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace tso::media {

namespace {

/// Where blue, green, red and alpha sit in a pixel of a four-channel order; false for others.
bool ChannelOffsets(int channelOrder, int (&offsets)[4])
{
    // Offsets count channels, not bytes, in the order blue, green, red, alpha. In ARGB blue is
    // channel 3, so as a 32-bit float it starts at byte 12 of the pixel.
    switch (channelOrder) {
    case QvChannelOrder_BGRA: offsets[0] = 0, offsets[1] = 1, offsets[2] = 2, offsets[3] = 3; return true;
    case QvChannelOrder_RGBA: offsets[0] = 2, offsets[1] = 1, offsets[2] = 0, offsets[3] = 3; return true;
    case QvChannelOrder_ARGB: offsets[0] = 3, offsets[1] = 2, offsets[2] = 1, offsets[3] = 0; return true;
    case QvChannelOrder_ABGR: offsets[0] = 1, offsets[1] = 2, offsets[2] = 3, offsets[3] = 0; return true;
    default: return false;
    }
}

} // namespace

int QvEncoderPVXVideo::StoredFloatType(const AVDictionary* tags, int pixelFormat)
{
    // The tag counts only together with the one format floats are stored in; on any other format
    // it is ignored.
    if (pixelFormat != AV_PIX_FMT_GBRAP16LE)
        return 0;
    const AVDictionaryEntry* entry = av_dict_get(tags, kPixelDataTag, nullptr, 0);
    if (!entry || !entry->value)
        return 0;
    if (std::strcmp(entry->value, kHalfFloatPixels) == 0)
        return QvChannelDataType_Float16;
    if (std::strcmp(entry->value, kFloatPixels) == 0)
        return QvChannelDataType_Float32;
    return 0;
}

bool QvEncoderPVXVideo::SupportsDataType(int channelDataType) const
{
    return channelDataType == QvChannelDataType_UInt8 || channelDataType == QvChannelDataType_UInt16LE
        || channelDataType == QvChannelDataType_Float16 || channelDataType == QvChannelDataType_Float32;
}

int QvEncoderPVXVideo::Initialize(QvMediaFileWriter* writer, int width, int height, double frameRate,
                                  double pixelAspectRatio, int channelOrder, int channelDataType)
{
    int offsets[4];
    if (!writer || !ChannelOffsets(channelOrder, offsets))
        return AVERROR(EINVAL);
    // A data type that is not taken fails at the first picture (the writer asks first).
    m_channelDataType = channelDataType;
    // Each type other than 8-bit gets the planar 16-bit format.
    const int format = channelDataType == QvChannelDataType_UInt8 ? AV_PIX_FMT_BGRA : AV_PIX_FMT_GBRAP16LE;
    // 32-bit floats take two 16-bit rows each: the picture's upper halves above its lower ones.
    const bool split = channelDataType == QvChannelDataType_Float32;
    // Checked before the height is doubled, so the multiplication below cannot overflow. A float
    // picture of 1080 rows opens a stream of 2160.
    if (split && (height <= 0 || height > std::numeric_limits<int>::max() / 2))
        return AVERROR(EINVAL);
    const int result = OpenVideo("ffv1", width, split ? height * 2 : height, frameRate, format, "level=3:slicecrc=1");
    if (result < 0)
        return result;
    if (pixelAspectRatio > 0)
        m_context->sample_aspect_ratio = av_d2q(pixelAspectRatio, 100000);
    return 0;
}

void QvEncoderPVXVideo::TagStream(AVDictionary** tags) const
{
    // Integer pictures get no tag, which StoredFloatType reports as 0.
    if (m_channelDataType == QvChannelDataType_Float16)
        av_dict_set(tags, kPixelDataTag, kHalfFloatPixels, 0);
    else if (m_channelDataType == QvChannelDataType_Float32)
        av_dict_set(tags, kPixelDataTag, kFloatPixels, 0);
}

int QvEncoderPVXVideo::PushFrame(int width, int height, int channelOrder, int channelDataType, const void* pixels,
                                 std::size_t rowBytes)
{
    // Pixel format, height and tag were fixed for one type at Initialize, so a picture of another
    // type would be stored under the wrong description.
    if (channelDataType != m_channelDataType)
        return AVERROR(EINVAL);
    if (channelDataType == QvChannelDataType_UInt8)
        return QvStreamEncoder::PushFrame(width, height, channelOrder, channelDataType, pixels, rowBytes);
    const bool split = channelDataType == QvChannelDataType_Float32;
    const int channelBytes = split ? 4 : 2;
    int offsets[4];
    // The height is doubled in 64 bits to avoid overflow. The smallest row is four channels wide:
    // 1920 pixels need 15360 bytes at 16 bits and 30720 as 32-bit floats.
    if (!m_context || m_stopped || width != m_context->width || height <= 0
        || (split ? std::int64_t(height) * 2 : std::int64_t(height)) != m_context->height || !pixels
        || !ChannelOffsets(channelOrder, offsets) || rowBytes < std::size_t(width) * 4 * channelBytes)
        return AVERROR(EINVAL);
    // The encoder may still be holding the last picture. Its contents need not be carried over, as
    // the loops below write every pixel of all four planes.
    if (!av_frame_is_writable(m_frame)) {
        const int result = AllocatePicture();
        if (result < 0)
            return result;
    }
    // gbrap planes: 0 green, 1 blue, 2 red, 3 alpha.
    const int planeOf[4] = {1, 0, 2, 3}; // blue, green, red, alpha
    // Steps by linesize in bytes before the cast, because plane rows may be padded beyond their
    // width.
    const auto planeRow = [this](int plane, int y) {
        return reinterpret_cast<std::uint16_t*>(m_frame->data[plane] + std::ptrdiff_t(y) * m_frame->linesize[plane]);
    };
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = static_cast<const std::uint8_t*>(pixels) + y * rowBytes;
        if (!split) {
            const auto* words = reinterpret_cast<const std::uint16_t*>(row);
            // Words are moved without conversion, so half floats keep their exact bits. For RGBA,
            // blue is read from channel 2 and lands in plane 1.
            for (int c = 0; c < 4; ++c) {
                std::uint16_t* plane = planeRow(planeOf[c], y);
                for (int x = 0; x < width; ++x)
                    plane[x] = words[x * 4 + offsets[c]];
            }
            continue;
        }
        for (int c = 0; c < 4; ++c) {
            std::uint16_t* upper = planeRow(planeOf[c], y);
            // The lower halves start one picture height down: with 1080 rows, row 5 puts its upper
            // halves in row 5 and its lower ones in row 1085.
            std::uint16_t* lower = planeRow(planeOf[c], height + y);
            for (int x = 0; x < width; ++x) {
                std::uint32_t bits = 0;
                // memcpy reads the float's bits without needing alignment or breaking aliasing
                // rules. 1.0 is 0x3F800000, so the upper plane gets 0x3F80 and the lower one 0.
                std::memcpy(&bits, row + (std::size_t(x) * 4 + std::size_t(offsets[c])) * 4, sizeof bits);
                upper[x] = std::uint16_t(bits >> 16);
                lower[x] = std::uint16_t(bits & 0xffffu);
            }
        }
    }
    m_frame->pts = m_nextPts++;
    return Encode(m_frame);
}

} // namespace tso::media
