#include "engines/qvmedia/QvVideoFrameDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <cstring>

namespace tso::media {

struct QvVideoFrameDecoder::Private {
    AVCodecContext* context = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;

    ~Private() { Release(); }
    void Release()
    {
        sws_freeContext(scaler);
        scaler = nullptr;
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&context);
    }
};

QvVideoFrameDecoder::QvVideoFrameDecoder()
    : d(std::make_unique<Private>())
{
}

QvVideoFrameDecoder::~QvVideoFrameDecoder() = default;

int QvVideoFrameDecoder::Initialize(int codec)
{
    d->Release();
    AVCodecID id = AV_CODEC_ID_NONE;
    if (codec == QvVideoCodec_H264)
        id = AV_CODEC_ID_H264;
    else if (codec == QvVideoCodec_HEVC)
        id = AV_CODEC_ID_HEVC;
    else
        return -1;
    const AVCodec* decoder = avcodec_find_decoder(id);
    if (!decoder)
        return -2;
    d->context = avcodec_alloc_context3(decoder);
    d->frame = av_frame_alloc();
    d->packet = av_packet_alloc();
    if (!d->context || !d->frame || !d->packet) {
        d->Release();
        return -3;
    }
    // One picture in, one out: no frame threading (it delays output), slices in parallel.
    d->context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    d->context->thread_type = FF_THREAD_SLICE;
    d->context->thread_count = 0;
    if (avcodec_open2(d->context, decoder, nullptr) < 0) {
        d->Release();
        return -4;
    }
    return 0;
}

int QvVideoFrameDecoder::DecodeFrame(const QvEncodedFrame& encoded, int imageChannels, QvDecodedFrame& decoded)
{
    if (!d->context || imageChannels != 1)
        return -1;
    if (encoded.length <= 0 || static_cast<std::size_t>(encoded.length) > encoded.data.size())
        return -2;
    if (av_new_packet(d->packet, encoded.length) < 0)
        return -3;
    std::memcpy(d->packet->data, encoded.data.data(), static_cast<std::size_t>(encoded.length));
    const int sent = avcodec_send_packet(d->context, d->packet);
    av_packet_unref(d->packet);
    if (sent < 0)
        return -4;
    int received = avcodec_receive_frame(d->context, d->frame);
    if (received == AVERROR(EAGAIN)) {
        // A decoder that holds the picture back gives it up when drained.
        avcodec_send_packet(d->context, nullptr);
        received = avcodec_receive_frame(d->context, d->frame);
        avcodec_flush_buffers(d->context);
    }
    if (received < 0)
        return -5;
    const int width = d->frame->width;
    const int height = d->frame->height;
    d->scaler = sws_getCachedContext(d->scaler, width, height, static_cast<AVPixelFormat>(d->frame->format), width,
                                     height, AV_PIX_FMT_BGRA, SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
    if (!d->scaler) {
        av_frame_unref(d->frame);
        return -6;
    }
    decoded.width = width;
    decoded.height = height;
    decoded.rowBytes = width * 4;
    decoded.pixels.resize(static_cast<std::size_t>(decoded.rowBytes) * static_cast<std::size_t>(height));
    std::uint8_t* target = decoded.pixels.data();
    int targetStride = decoded.rowBytes;
    sws_scale(d->scaler, d->frame->data, d->frame->linesize, 0, height, &target, &targetStride);
    av_frame_unref(d->frame);
    return 0;
}

} // namespace tso::media
