#include "engines/qvmedia/QvImageFilePNG.h"

#include "engines/qvmedia/QvVideoCodec.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

#include <QFile>
#include <QString>

#include <cstring>

namespace tso::media {

int QvImageFilePNG::CompressToFile(int width, int height, int channelOrder, const void* pixels, std::size_t rowBytes,
                                   const std::wstring& path, int level)
{
    const bool alpha = channelOrder == QvChannelOrder_BGRA;
    if (width <= 0 || height <= 0 || !pixels || (!alpha && channelOrder != QvChannelOrder_RGB)
        || rowBytes < std::size_t(width) * (alpha ? 4 : 3) || level < 0 || level > 9)
        return -1;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
    if (!codec)
        return AVERROR_ENCODER_NOT_FOUND;
    AVCodecContext* c = avcodec_alloc_context3(codec);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    int result = c && frame && packet ? 0 : AVERROR(ENOMEM);
    if (result == 0) {
        c->width = width;
        c->height = height;
        c->pix_fmt = alpha ? AV_PIX_FMT_RGBA : AV_PIX_FMT_RGB24;
        c->time_base = AVRational{1, 25};
        c->compression_level = level;
        c->thread_count = 1;
        av_opt_set_int(c->priv_data, "pred", 0, 0);
        result = avcodec_open2(c, codec, nullptr);
    }
    if (result == 0) {
        frame->format = c->pix_fmt;
        frame->width = width;
        frame->height = height;
        result = av_frame_get_buffer(frame, 0);
    }
    if (result == 0) {
        for (int y = 0; y < height; ++y) {
            const auto* in = static_cast<const std::uint8_t*>(pixels) + std::size_t(y) * rowBytes;
            std::uint8_t* out = frame->data[0] + std::ptrdiff_t(y) * frame->linesize[0];
            if (!alpha) {
                std::memcpy(out, in, std::size_t(width) * 3);
                continue;
            }
            for (int x = 0; x < width; ++x, in += 4, out += 4) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                out[3] = in[3];
            }
        }
        result = avcodec_send_frame(c, frame);
    }
    if (result == 0)
        result = avcodec_receive_packet(c, packet);
    if (result == 0) {
        QFile file(QString::fromStdWString(path));
        if (!file.open(QIODevice::WriteOnly)
            || file.write(reinterpret_cast<const char*>(packet->data), packet->size) != packet->size)
            result = -2;
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&c);
    return result;
}

} // namespace tso::media
