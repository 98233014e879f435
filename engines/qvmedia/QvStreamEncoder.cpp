#include "engines/qvmedia/QvStreamEncoder.h"

#include "engines/qvmedia/QvMediaFileWriter.h"
#include "engines/qvmedia/QvVideoCodec.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace tso::media {
namespace {

AVPixelFormat SourceFormat(int channelOrder)
{
    switch (channelOrder) {
    case QvChannelOrder_BGR: return AV_PIX_FMT_BGR24;
    case QvChannelOrder_RGB: return AV_PIX_FMT_RGB24;
    case QvChannelOrder_BGRA: return AV_PIX_FMT_BGRA;
    case QvChannelOrder_RGBA: return AV_PIX_FMT_RGBA;
    case QvChannelOrder_ARGB: return AV_PIX_FMT_ARGB;
    case QvChannelOrder_ABGR: return AV_PIX_FMT_ABGR;
    default: return AV_PIX_FMT_NONE;
    }
}

} // namespace

QvStreamEncoder::QvStreamEncoder() = default;

QvStreamEncoder::~QvStreamEncoder() { Release(); }

void QvStreamEncoder::Release()
{
    sws_freeContext(m_scaler);
    m_scaler = nullptr;
    m_scalerSource = -1;
    av_frame_free(&m_frame);
    avcodec_free_context(&m_context);
    m_nextPts = 0;
    m_stopped = false;
}

void QvStreamEncoder::AttachTo(QvMediaFileWriter* writer, int streamIndex)
{
    m_writer = writer;
    m_stream = streamIndex;
}

bool QvStreamEncoder::SupportsDataType(int channelDataType) const { return channelDataType == QvChannelDataType_UInt8; }

AVCodecContext* QvStreamEncoder::AllocateContext(const AVCodec* codec)
{
    Release();
    m_context = avcodec_alloc_context3(codec);
    m_frame = av_frame_alloc();
    return m_context && m_frame ? m_context : nullptr;
}

int QvStreamEncoder::OpenContext(const AVCodec* codec, void* options)
{
    const int result = avcodec_open2(m_context, codec, static_cast<AVDictionary**>(options));
    if (result < 0) {
        Release();
        return result;
    }
    if (m_context->codec_type == AVMEDIA_TYPE_VIDEO) {
        m_frame->format = m_context->pix_fmt;
        m_frame->width = m_context->width;
        m_frame->height = m_context->height;
        const int buffer = av_frame_get_buffer(m_frame, 0);
        if (buffer < 0) {
            Release();
            return buffer;
        }
    }
    return 0;
}

int QvStreamEncoder::Encode(AVFrame* frame)
{
    if (!m_context || !m_writer)
        return AVERROR(EINVAL);
    int result = avcodec_send_frame(m_context, frame);
    if (result < 0)
        return result;
    AVPacket* packet = av_packet_alloc();
    if (!packet)
        return AVERROR(ENOMEM);
    for (;;) {
        result = avcodec_receive_packet(m_context, packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
            result = 0;
            break;
        }
        if (result < 0)
            break;
        result = m_writer->WritePacket(packet, m_stream, m_context);
        av_packet_unref(packet);
        if (result < 0)
            break;
    }
    av_packet_free(&packet);
    return result;
}

int QvStreamEncoder::PushFrame(int width, int height, int channelOrder, int channelDataType, const void* pixels,
                               std::size_t rowBytes)
{
    if (!m_context || m_stopped || m_context->codec_type != AVMEDIA_TYPE_VIDEO)
        return AVERROR(EINVAL);
    const AVPixelFormat source = SourceFormat(channelOrder);
    if (width != m_context->width || height != m_context->height || !pixels || source == AV_PIX_FMT_NONE
        || !SupportsDataType(channelDataType) || channelDataType != QvChannelDataType_UInt8
        || rowBytes < std::size_t(width) * std::size_t(QvChannelCount(channelOrder)))
        return AVERROR(EINVAL);
    if (!m_scaler || m_scalerSource != source) {
        sws_freeContext(m_scaler);
        m_scaler = sws_getContext(width, height, source, width, height, m_context->pix_fmt,
                                  SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
        if (!m_scaler)
            return AVERROR(ENOMEM);
        m_scalerSource = source;
        ConfigureScaler(m_scaler);
    }
    int result = av_frame_make_writable(m_frame);
    if (result < 0)
        return result;
    const auto* data = static_cast<const std::uint8_t*>(pixels);
    const int stride = int(rowBytes);
    sws_scale(m_scaler, &data, &stride, 0, height, m_frame->data, m_frame->linesize);
    m_frame->pts = m_nextPts++;
    return Encode(m_frame);
}

int QvStreamEncoder::PushSamples(const void*, int) { return AVERROR(ENOSYS); }

int QvStreamEncoder::Stop()
{
    if (!m_context || m_stopped)
        return AVERROR(EINVAL);
    m_stopped = true;
    return Encode(nullptr);
}

} // namespace tso::media
