/*
 * Codes 8-bit pictures as PNG in memory through libavcodec and, for single images, stores the
 * bytes in a file. Encode checks its arguments, opens or reuses the coder held in Private, copies
 * the rows into the coder's own frame and takes one packet back, which is the complete PNG.
 * CompressToFile runs the same path with a temporary encoder. The kept coder is mutable state, so
 * calls on one encoder must not overlap.
 */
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

// Holds the open coder with the settings it was opened for. The three pointers are either all set
// or all null between calls, so a null context alone means that nothing is open.
struct QvPngEncoder::Private {
    AVCodecContext* context = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int width = 0;
    int height = 0;
    bool alpha = false;
    int level = -1;

    ~Private() { Release(); }
    void Release()
    {
        // The FFmpeg free functions accept null and reset the pointers, so this also serves a
        // half-built state and repeated calls.
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&context);
    }

    int Open(int w, int h, bool withAlpha, int zlibLevel)
    {
        Release();
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
        if (!codec)
            return AVERROR_ENCODER_NOT_FOUND;
        context = avcodec_alloc_context3(codec);
        frame = av_frame_alloc();
        packet = av_packet_alloc();
        if (!context || !frame || !packet) {
            Release();
            return AVERROR(ENOMEM);
        }
        context->width = w;
        context->height = h;
        context->pix_fmt = withAlpha ? AV_PIX_FMT_RGBA : AV_PIX_FMT_RGB24;
        context->time_base = AVRational{1, 25};
        context->compression_level = zlibLevel;
        // Frame threading would hold pictures back, and Encode expects the packet of a picture
        // right after sending it.
        context->thread_count = 1;
        av_opt_set_int(context->priv_data, "pred", 0, 0);
        int result = avcodec_open2(context, codec, nullptr);
        if (result == 0) {
            frame->format = context->pix_fmt;
            frame->width = w;
            frame->height = h;
            // FFmpeg picks the row alignment here, so linesize can be larger than the bytes of a
            // row.
            result = av_frame_get_buffer(frame, 0);
        }
        if (result != 0) {
            Release();
            return result;
        }
        width = w;
        height = h;
        alpha = withAlpha;
        level = zlibLevel;
        return 0;
    }
};

QvPngEncoder::QvPngEncoder()
    : d(std::make_unique<Private>())
{
}

QvPngEncoder::~QvPngEncoder() = default;

int QvPngEncoder::Encode(int width, int height, int channelOrder, const void* pixels, std::size_t rowBytes, int level,
                         std::vector<std::uint8_t>& bytes)
{
    const bool alpha = channelOrder == QvChannelOrder_BGRA;
    if (width <= 0 || height <= 0 || !pixels || (!alpha && channelOrder != QvChannelOrder_RGB)
        || rowBytes < std::size_t(width) * (alpha ? 4 : 3) || level < 0 || level > 9)
        return -1;
    // A failed Open leaves the context null, so the next call tries again even with unchanged
    // settings.
    if (!d->context || width != d->width || height != d->height || alpha != d->alpha || level != d->level) {
        if (const int opened = d->Open(width, height, alpha, level))
            return opened;
    }
    // The coder may still hold a reference to the buffer of the previous picture; this gives the
    // frame a buffer of its own before it is overwritten.
    int result = av_frame_make_writable(d->frame);
    if (result < 0)
        return result;
    AVFrame* frame = d->frame;
    for (int y = 0; y < height; ++y) {
        const auto* in = static_cast<const std::uint8_t*>(pixels) + std::size_t(y) * rowBytes;
        std::uint8_t* out = frame->data[0] + std::ptrdiff_t(y) * frame->linesize[0];
        if (!alpha) {
            std::memcpy(out, in, std::size_t(width) * 3);
            continue;
        }
        // The input is B, G, R, A and the frame R, G, B, A, so bytes 0 and 2 change places: 10 20
        // 30 255 becomes 30 20 10 255.
        for (int x = 0; x < width; ++x, in += 4, out += 4) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = in[3];
        }
    }
    result = avcodec_send_frame(d->context, frame);
    if (result == 0)
        result = avcodec_receive_packet(d->context, d->packet);
    // The caller's bytes are replaced only on success; after an error they keep their old content.
    if (result == 0) {
        bytes.assign(d->packet->data, d->packet->data + d->packet->size);
        av_packet_unref(d->packet);
    }
    return result;
}

int QvImageFilePNG::CompressToFile(int width, int height, int channelOrder, const void* pixels, std::size_t rowBytes,
                                   const std::wstring& path, int level)
{
    // Coding comes before opening the file, so refused arguments or a coder error leave an
    // existing file at that path untouched.
    QvPngEncoder encoder;
    std::vector<std::uint8_t> bytes;
    const int result = encoder.Encode(width, height, channelOrder, pixels, rowBytes, level, bytes);
    if (result != 0)
        return result;
    QFile file(QString::fromStdWString(path));
    if (!file.open(QIODevice::WriteOnly)
        || file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size()))
        return -2;
    return 0;
}

} // namespace tso::media
