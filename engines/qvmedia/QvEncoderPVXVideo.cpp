#include "engines/qvmedia/QvEncoderPVXVideo.h"

#include "engines/qvmedia/QvMediaFileWriter.h"
#include "engines/qvmedia/QvVideoCodec.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <cstdint>

namespace tso::media {

namespace {

/// Where blue, green, red and alpha sit in a pixel of a four-channel order; false for others.
bool ChannelOffsets(int channelOrder, int (&offsets)[4])
{
    switch (channelOrder) {
    case QvChannelOrder_BGRA: offsets[0] = 0, offsets[1] = 1, offsets[2] = 2, offsets[3] = 3; return true;
    case QvChannelOrder_RGBA: offsets[0] = 2, offsets[1] = 1, offsets[2] = 0, offsets[3] = 3; return true;
    case QvChannelOrder_ARGB: offsets[0] = 3, offsets[1] = 2, offsets[2] = 1, offsets[3] = 0; return true;
    case QvChannelOrder_ABGR: offsets[0] = 1, offsets[1] = 2, offsets[2] = 3, offsets[3] = 0; return true;
    default: return false;
    }
}

} // namespace

bool QvEncoderPVXVideo::SupportsDataType(int channelDataType) const
{
    return channelDataType == QvChannelDataType_UInt8 || channelDataType == QvChannelDataType_UInt16LE
        || channelDataType == QvChannelDataType_Float16;
}

int QvEncoderPVXVideo::Initialize(QvMediaFileWriter* writer, int width, int height, double frameRate,
                                  double pixelAspectRatio, int channelOrder, int channelDataType)
{
    int offsets[4];
    if (!writer || !ChannelOffsets(channelOrder, offsets))
        return AVERROR(EINVAL);
    // A data type that is not taken fails at the first picture (the writer asks first).
    m_channelDataType = channelDataType;
    const int format = channelDataType == QvChannelDataType_UInt8 ? AV_PIX_FMT_BGRA : AV_PIX_FMT_GBRAP16LE;
    const int result = OpenVideo("ffv1", width, height, frameRate, format, "level=3:slicecrc=1");
    if (result < 0)
        return result;
    if (pixelAspectRatio > 0)
        m_context->sample_aspect_ratio = av_d2q(pixelAspectRatio, 100000);
    return 0;
}

void QvEncoderPVXVideo::TagStream(AVDictionary** tags) const
{
    if (m_channelDataType == QvChannelDataType_Float16)
        av_dict_set(tags, kPixelDataTag, kHalfFloatPixels, 0);
}

int QvEncoderPVXVideo::PushFrame(int width, int height, int channelOrder, int channelDataType, const void* pixels,
                                 std::size_t rowBytes)
{
    if (channelDataType != m_channelDataType)
        return AVERROR(EINVAL);
    if (channelDataType == QvChannelDataType_UInt8)
        return QvStreamEncoder::PushFrame(width, height, channelOrder, channelDataType, pixels, rowBytes);
    int offsets[4];
    if (!m_context || m_stopped || width != m_context->width || height != m_context->height || !pixels
        || !ChannelOffsets(channelOrder, offsets) || rowBytes < std::size_t(width) * 8)
        return AVERROR(EINVAL);
    if (!av_frame_is_writable(m_frame)) {
        const int result = AllocatePicture();
        if (result < 0)
            return result;
    }
    // gbrap planes: 0 green, 1 blue, 2 red, 3 alpha.
    const int planeOf[4] = {1, 0, 2, 3}; // blue, green, red, alpha
    for (int y = 0; y < height; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint16_t*>(static_cast<const std::uint8_t*>(pixels) + y * rowBytes);
        std::uint16_t* planes[4];
        for (int c = 0; c < 4; ++c)
            planes[c] = reinterpret_cast<std::uint16_t*>(m_frame->data[planeOf[c]] + y * m_frame->linesize[planeOf[c]]);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                planes[c][x] = row[x * 4 + offsets[c]];
    }
    m_frame->pts = m_nextPts++;
    return Encode(m_frame);
}

} // namespace tso::media
