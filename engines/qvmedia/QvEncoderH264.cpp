#include "engines/qvmedia/QvEncoderH264.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cstring>

namespace tso::media {

struct QvEncoderH264::Private {
    AVCodecContext* context = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    std::int64_t pts = 0;
    std::int64_t bitrate = 0;

    ~Private() { Release(); }
    void Release()
    {
        sws_freeContext(scaler);
        scaler = nullptr;
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&context);
        pts = 0;
    }
};

QvEncoderH264::QvEncoderH264()
    : d(std::make_unique<Private>())
{
}

QvEncoderH264::~QvEncoderH264() = default;

int QvEncoderH264::InitializeFrameEncoder(int profile, int level, int width, int height, std::int64_t bitrate)
{
    d->Release();
    d->bitrate = bitrate;
    if (width <= 0 || height <= 0 || width % 2 != 0 || height % 2 != 0 || bitrate <= 0)
        return -1;
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264rgb");
    if (!codec)
        return -2;
    d->context = avcodec_alloc_context3(codec);
    d->frame = av_frame_alloc();
    d->packet = av_packet_alloc();
    if (!d->context || !d->frame || !d->packet) {
        d->Release();
        return -3;
    }
    AVCodecContext* c = d->context;
    c->width = width;
    c->height = height;
    c->time_base = AVRational{1, 30};
    c->framerate = AVRational{30, 1};
    c->pix_fmt = AV_PIX_FMT_BGR0;
    c->bit_rate = bitrate;
    c->gop_size = 1; // every picture an intra picture
    c->max_b_frames = 0;
    c->thread_count = 0;
    // Rendered frames carry hard colour edges (titles, overlays): pictures are coded as RGB
    // (libx264's RGB mode, High 4:4:4), which keeps full colour resolution and needs no colour
    // conversion on either side. The profile and level asked for are therefore advisory; the
    // encoder picks the level the picture size needs.
    (void)profile;
    (void)level;
    // The fastest preset writes CAVLC without deblocking, which also decodes fastest; the
    // zero-latency tune returns each picture from the call that encodes it (sliced threads).
    av_opt_set(c->priv_data, "preset", "ultrafast", 0);
    av_opt_set(c->priv_data, "tune", "zerolatency", 0);
    av_opt_set(c->priv_data, "x264-params", "keyint=1:min-keyint=1:scenecut=0:repeat-headers=1:log=-1", 0);
    if (avcodec_open2(c, codec, nullptr) < 0) {
        d->Release();
        return -4;
    }
    d->frame->format = AV_PIX_FMT_BGR0;
    d->frame->width = width;
    d->frame->height = height;
    if (av_frame_get_buffer(d->frame, 0) < 0) {
        d->Release();
        return -5;
    }
    return 0;
}

std::int64_t QvEncoderH264::Bitrate() const { return d->bitrate; }

int QvEncoderH264::EncodeFrame(int width, int height, int channelOrder, int channelDataType, const void* pixels,
                               int stride, QvEncodedFrame& encoded)
{
    AVCodecContext* c = d->context;
    if (!c || width != c->width || height != c->height || !pixels)
        return -1;
    if (channelDataType != QvChannelDataType_UInt8 || stride < width * 4)
        return -2;
    AVPixelFormat source = AV_PIX_FMT_NONE;
    if (channelOrder == QvChannelOrder_BGRA)
        source = AV_PIX_FMT_BGRA;
    else if (channelOrder == QvChannelOrder_RGBA)
        source = AV_PIX_FMT_RGBA;
    else
        return -2;
    if (av_frame_make_writable(d->frame) < 0)
        return -3;
    const auto* sourceData = static_cast<const std::uint8_t*>(pixels);
    if (source == AV_PIX_FMT_BGRA) {
        // The encoder takes BGRA rows as they are (the alpha byte is ignored).
        for (int y = 0; y < height; ++y)
            std::memcpy(d->frame->data[0] + static_cast<std::ptrdiff_t>(y) * d->frame->linesize[0],
                        sourceData + static_cast<std::ptrdiff_t>(y) * stride, static_cast<std::size_t>(width) * 4);
    } else {
        d->scaler = sws_getCachedContext(d->scaler, width, height, source, width, height, AV_PIX_FMT_BGR0, SWS_POINT,
                                         nullptr, nullptr, nullptr);
        if (!d->scaler)
            return -3;
        sws_scale(d->scaler, &sourceData, &stride, 0, height, d->frame->data, d->frame->linesize);
    }
    d->frame->pts = d->pts++;
    d->frame->pict_type = AV_PICTURE_TYPE_I;
    if (avcodec_send_frame(c, d->frame) < 0)
        return -4;
    if (avcodec_receive_packet(c, d->packet) < 0)
        return -5;
    encoded.data.assign(d->packet->data, d->packet->data + d->packet->size);
    encoded.length = d->packet->size;
    encoded.width = width;
    encoded.height = height;
    encoded.codec = QvVideoCodec_H264;
    av_packet_unref(d->packet);
    return 0;
}

} // namespace tso::media
