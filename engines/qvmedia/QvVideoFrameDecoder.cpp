/*
 * Turns one compressed H.264 or HEVC picture at a time into 8-bit BGRA rows. `Initialize` opens
 * the codec and must succeed before `DecodeFrame`, which copies the data into a packet, takes one
 * picture out of the decoder and writes its top-left region into the caller's buffer. Planar RGB
 * pictures are interleaved by hand on several threads; other formats go through a libswscale
 * context. That context is kept between calls and rebuilt when the size, format or colour of the
 * pictures changes.
 */
#include "engines/qvmedia/QvVideoFrameDecoder.h"

#include "engines/qvmedia/QvBandedScaler.h"
#include "engines/qvmedia/QvYuvColour.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include <cstring>

namespace tso::media {

// The libav objects live as long as one opened codec, except `target`, which serves every codec
// opened during the decoder's lifetime.
struct QvVideoFrameDecoder::Private {
    AVCodecContext* context = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    // These fields record what `scaler` was built for. A format of -1 matches no decoded picture.
    int scalerWidth = 0;
    int scalerHeight = 0;
    int scalerFormat = -1;
    QvYuvColour scalerColour; ///< the matrix and range `scaler` converts YUV pictures with
    AVFrame* target = av_frame_alloc(); ///< wraps the caller's pixels, owns nothing

    // `target` is freed here and not in `Release`, because `Initialize` calls `Release` and later
    // pictures still need it.
    ~Private()
    {
        Release();
        av_frame_free(&target);
    }
    // Works on a half-built state and may run twice: the libav free calls accept null and clear
    // the pointers they are given, and `scaler` is cleared by hand.
    void Release()
    {
        sws_freeContext(scaler);
        scaler = nullptr;
        scalerFormat = -1;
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
    // Closing the old codec first means that a failed call leaves no context behind, so
    // `DecodeFrame` then answers -1 instead of using the previous codec.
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
    // Zero lets libavcodec choose the number of threads.
    d->context->thread_count = 0;
    if (avcodec_open2(d->context, decoder, nullptr) < 0) {
        d->Release();
        return -4;
    }
    return 0;
}

int QvVideoFrameDecoder::DecodeFrame(const QvEncodedFrame& encoded, int imageChannels, QvDecodedFrame& decoded)
{
    // Limits this large never cut anything, so the smaller of limit and picture size is the whole
    // picture.
    return DecodeFrame(encoded, imageChannels, INT32_MAX, INT32_MAX, decoded);
}

int QvVideoFrameDecoder::DecodeFrame(const QvEncodedFrame& encoded, int imageChannels, int regionWidth,
                                     int regionHeight, QvDecodedFrame& decoded)
{
    if (!d->context || imageChannels != 1)
        return -1;
    // The buffer may be longer than the picture in it, but never shorter; only `length` bytes are
    // decoded.
    if (encoded.length <= 0 || static_cast<std::size_t>(encoded.length) > encoded.data.size())
        return -2;
    // The copy is needed for the zeroed padding that `av_new_packet` adds behind the data:
    // libavcodec's bit readers may read past the end of the payload.
    if (av_new_packet(d->packet, encoded.length) < 0)
        return -3;
    std::memcpy(d->packet->data, encoded.data.data(), static_cast<std::size_t>(encoded.length));
    const int sent = avcodec_send_packet(d->context, d->packet);
    // The decoder holds its own reference by now, so the packet is emptied for the next call
    // whether or not sending worked.
    av_packet_unref(d->packet);
    if (sent < 0)
        return -4;
    int received = avcodec_receive_frame(d->context, d->frame);
    if (received == AVERROR(EAGAIN)) {
        // A decoder that holds the picture back gives it up when drained.
        avcodec_send_packet(d->context, nullptr);
        received = avcodec_receive_frame(d->context, d->frame);
        // A drained decoder refuses further packets until it is flushed; without this the next
        // picture would fail.
        avcodec_flush_buffers(d->context);
    }
    if (received < 0)
        return -5;
    // A region of zero or less becomes one pixel, and one beyond the picture is cut to it. A 1920
    // x 1088 picture with a region of 1920 x 1080 gives 1080 rows of 7680 bytes.
    const int width = std::min(d->frame->width, std::max(regionWidth, 1));
    const int height = std::min(d->frame->height, std::max(regionHeight, 1));
    decoded.width = width;
    decoded.height = height;
    decoded.rowBytes = width * 4;
    decoded.pixels.resize(static_cast<std::size_t>(decoded.rowBytes) * static_cast<std::size_t>(height));
    if (d->frame->format == AV_PIX_FMT_GBRP) {
        // Cached pictures are coded as RGB: interleaving the planes is all that is left, done in
        // row bands on several threads as the decoder's slices are.
        const AVFrame* frame = d->frame;
        std::uint8_t* pixels = decoded.pixels.data();
        const int rowBytes = decoded.rowBytes;
        const auto interleave = [frame, pixels, rowBytes, width](int firstRow, int endRow) {
            for (int y = firstRow; y < endRow; ++y) {
                // GBRP stores its planes in the order green, blue, red, and `linesize` may exceed
                // the width, so each row is found through its own stride.
                const std::uint8_t* g = frame->data[0] + static_cast<std::ptrdiff_t>(y) * frame->linesize[0];
                const std::uint8_t* b = frame->data[1] + static_cast<std::ptrdiff_t>(y) * frame->linesize[1];
                const std::uint8_t* r = frame->data[2] + static_cast<std::ptrdiff_t>(y) * frame->linesize[2];
                std::uint8_t* out = pixels + static_cast<std::ptrdiff_t>(y) * rowBytes;
                for (int x = 0; x < width; ++x) {
                    out[4 * x] = b[x];
                    out[4 * x + 1] = g[x];
                    out[4 * x + 2] = r[x];
                    out[4 * x + 3] = 255;
                }
            }
        };
        // `hardware_concurrency` may return 0 when the count is unknown; the clamp keeps the
        // division below valid.
        const int bands = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
        // Rounded up so that the bands cover every row. With 10 rows and 8 bands each band has 2
        // rows, and the loop stops at band 5, where 5 * 2 reaches the height.
        const int bandRows = (height + bands - 1) / bands;
        std::vector<std::thread> workers;
        for (int band = 1; band < bands && band * bandRows < height; ++band)
            workers.emplace_back(interleave, band * bandRows, std::min(height, (band + 1) * bandRows));
        // The calling thread does the first band itself. The others must be joined before the
        // frame is released, since they read its planes.
        interleave(0, std::min(height, bandRows));
        for (std::thread& worker : workers)
            worker.join();
        av_frame_unref(d->frame);
        return 0;
    }
    // YUV pictures convert with the matrix and range they were coded with.
    const bool yuv = QvIsYuvFormat(d->frame->format);
    // This has to come before the frame is cut to the region, because untagged pictures get their
    // matrix from their size: 960 x 720 counts as high definition, while a region of 960 x 700
    // would not.
    const QvYuvColour colour = yuv ? QvYuvColourOf(d->frame, d->context) : QvYuvColour{};
    // The colour is part of the comparison since two streams of equal size and format may still
    // differ in matrix or range.
    if (!d->scaler || d->scalerWidth != width || d->scalerHeight != height || d->scalerFormat != d->frame->format
        || d->scalerColour != colour) {
        // Converting in slices on several threads; the context is kept while the size stays.
        sws_freeContext(d->scaler);
        d->scalerFormat = -1;
        d->scaler = CreateBandedScaler(width, height, QvScalerFormat(d->frame->format), AV_PIX_FMT_BGRA, SWS_POINT, 0);
        if (!d->scaler) {
            av_frame_unref(d->frame);
            return -6;
        }
        if (yuv)
            QvConvertYuvToRgb(d->scaler, colour);
        d->scalerWidth = width;
        d->scalerHeight = height;
        d->scalerFormat = d->frame->format;
        d->scalerColour = colour;
    }
    // The region starts at the picture's first row and column: the same planes, fewer of them.
    d->frame->width = width;
    // The scaler was made for the region's size, so the frame has to report that size too.
    d->frame->height = height;
    AVFrame* target = d->target;
    target->format = AV_PIX_FMT_BGRA;
    target->width = width;
    target->height = height;
    target->data[0] = decoded.pixels.data();
    target->linesize[0] = decoded.rowBytes;
    // A buffer reference that frees nothing, so that the scaler writes into the caller's pixels.
    target->buf[0] = av_buffer_create(
        decoded.pixels.data(), static_cast<int>(decoded.pixels.size()), [](void*, std::uint8_t*) {}, nullptr, 0);
    const int converted = target->buf[0] ? sws_scale_frame(d->scaler, target, d->frame) : -1;
    // Drops the wrapper before returning, so that `target` keeps no pointer into pixels the caller
    // may resize or free.
    av_frame_unref(target);
    av_frame_unref(d->frame);
    return converted < 0 ? -7 : 0;
}

} // namespace tso::media
