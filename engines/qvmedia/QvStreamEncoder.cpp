/*
 * Codes pictures with an FFmpeg encoder and hands the packets to a media file writer. Opening sets
 * up the context and one reusable picture; each push fills that picture, from interleaved 8-bit
 * pixels through a scaler or from ready YUV planes by copying, and sends it on. Both kinds of push
 * share one frame counter as time stamp, so they can alternate within a stream. A writer must be
 * attached before the first push, and `Stop` must come last to bring out the packets the encoder
 * still holds.
 */
#include "engines/qvmedia/QvStreamEncoder.h"

#include "engines/qvmedia/QvBandedScaler.h"
#include "engines/qvmedia/QvMediaFileWriter.h"
#include "engines/qvmedia/QvVideoCodec.h"
#include "engines/qvmedia/QvYuvColour.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstring>

namespace tso::media {
namespace {

// Threads of a picture's colour conversion, beside the encoder's own.
constexpr int kConversionThreads = 4;

// These layouts all have 8 bits a channel. An unknown order gives AV_PIX_FMT_NONE, which
// `PushFrame` refuses.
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

// Returns to the unopened state and may be called repeatedly. The writer and stream index stay, so
// an encoder opened again keeps its attachment.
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

// The writer is borrowed: it is not freed here and must stay alive until the last `Encode`.
void QvStreamEncoder::AttachTo(QvMediaFileWriter* writer, int streamIndex)
{
    m_writer = writer;
    m_stream = streamIndex;
}

bool QvStreamEncoder::SupportsDataType(int channelDataType) const { return channelDataType == QvChannelDataType_UInt8; }

// Releases an earlier encoder first, so opening twice is allowed and time stamps start at 0 again.
int QvStreamEncoder::CreateContext(const char* codecName, const AVCodec** codec)
{
    Release();
    *codec = avcodec_find_encoder_by_name(codecName);
    if (!*codec)
        return AVERROR_ENCODER_NOT_FOUND;
    m_context = avcodec_alloc_context3(*codec);
    m_frame = av_frame_alloc();
    return m_context && m_frame ? 0 : AVERROR(ENOMEM);
}

int QvStreamEncoder::OpenContext(const AVCodec* codec, const char* options)
{
    AVDictionary* dictionary = nullptr;
    // `options` has the form `key=value:key=value`. Entries the coder does not know stay in the
    // dictionary and are freed with it, without failing the open.
    if (options)
        av_dict_parse_string(&dictionary, options, "=", ":", 0);
    const int result = avcodec_open2(m_context, codec, &dictionary);
    av_dict_free(&dictionary);
    if (result < 0) {
        Release();
        return result;
    }
    if (m_context->codec_type == AVMEDIA_TYPE_VIDEO) {
        const int buffer = AllocatePicture();
        if (buffer < 0) {
            Release();
            return buffer;
        }
    }
    return 0;
}

int QvStreamEncoder::AllocatePicture()
{
    // Some coders read whole 8 or 16-row blocks past the last row (FFmpeg 5.1's CineForm coder
    // does): the picture gets 16 rows more, zeroed, so that what they read is always the same.
    av_frame_unref(m_frame);
    m_frame->format = m_context->pix_fmt;
    m_frame->width = m_context->width;
    m_frame->height = m_context->height + 16;
    const int result = av_frame_get_buffer(m_frame, 0);
    if (result < 0)
        return result;
    for (int plane = 0; plane < AV_NUM_DATA_POINTERS && m_frame->buf[plane]; ++plane)
        std::memset(m_frame->buf[plane]->data, 0, m_frame->buf[plane]->size);
    // The buffer was sized for the taller picture, for example 1096 rows for 1080. Setting the
    // height back hides the spare rows from the scaler and the encoder.
    m_frame->height = m_context->height;
    return 0;
}

std::pair<int, int> QvStreamEncoder::FrameRateFraction(double rate)
{
    // Rates given as rounded decimals are matched to the exact NTSC fractions: 29.97 is within
    // 0.005 of 30000/1001 and gives {30000, 1001}, whereas 30.0 is 0.03 away and falls through to
    // 30/1. Other rates become the nearest fraction, 12.5 giving 25/2.
    for (int base : {24, 30, 48, 60, 120}) {
        if (std::fabs(rate - base * 1000.0 / 1001.0) < 0.005)
            return {base * 1000, 1001};
    }
    const AVRational q = av_d2q(rate, 100000);
    return {q.num, q.den};
}

int QvStreamEncoder::OpenVideo(const char* codecName, int width, int height, double frameRate, int pixelFormat,
                               const char* options, int threads)
{
    // Written as a negated comparison so that a NaN rate is refused too.
    if (width <= 0 || height <= 0 || !(frameRate > 0))
        return AVERROR(EINVAL);
    const AVCodec* codec = nullptr;
    if (const int created = CreateContext(codecName, &codec))
        return created;
    AVCodecContext* c = m_context;
    const auto [num, den] = FrameRateFraction(frameRate);
    c->width = width;
    c->height = height;
    c->framerate = AVRational{num, den};
    // One tick is one frame, so the time stamps simply count pictures.
    c->time_base = AVRational{den, num};
    c->pix_fmt = AVPixelFormat(pixelFormat);
    c->thread_count = threads;
    c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // The tags must be in place before the encoder opens. `PushFrame` and `AcceptsPlanes` later
    // read them back as the colour the stream is coded with.
    if (QvIsYuvFormat(c->pix_fmt))
        QvTagYuvStream(c, QvNewYuvColour(width, height));
    return OpenContext(codec, options);
}

// Sends one picture, or null to flush, and writes every packet that is ready. Encoders may hold
// pictures back, so 0 does not mean that this picture has reached the file.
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
    // The picture must have the opened size, as nothing is resized here. Rows may be padded but
    // not short: 1920 pixels of four channels need at least 7680 bytes.
    if (width != m_context->width || height != m_context->height || !pixels || source == AV_PIX_FMT_NONE
        || !SupportsDataType(channelDataType) || channelDataType != QvChannelDataType_UInt8
        || rowBytes < std::size_t(width) * std::size_t(QvChannelCount(channelOrder)))
        return AVERROR(EINVAL);
    if (!m_scaler || m_scalerSource != source) {
        // The colour conversion runs in bands of rows on several threads.
        sws_freeContext(m_scaler);
        m_scalerSource = -1;
        m_scaler = CreateBandedScaler(width, height, source, m_context->pix_fmt,
                                      SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, kConversionThreads);
        if (!m_scaler)
            return AVERROR(ENOMEM);
        m_scalerSource = source;
        // YUV pictures are coded with the matrix and range the stream is tagged with.
        if (QvIsYuvFormat(m_context->pix_fmt))
            QvConvertRgbToYuv(
                m_scaler,
                QvYuvColourOf(m_context->colorspace, m_context->color_range, m_context->pix_fmt, width, height));
    }
    // The encoder may still hold the last picture. A new one is allocated rather than copied,
    // since all its visible rows are about to be overwritten.
    if (!av_frame_is_writable(m_frame)) {
        const int result = AllocatePicture();
        if (result < 0)
            return result;
    }
    AVFrame* input = av_frame_alloc();
    if (!input)
        return AVERROR(ENOMEM);
    input->format = source;
    input->width = width;
    input->height = height;
    input->data[0] = static_cast<std::uint8_t*>(const_cast<void*>(pixels));
    input->linesize[0] = int(rowBytes);
    // A reference that frees nothing: the scaler reads the caller's pixels where they are.
    input->buf[0] = av_buffer_create(
        input->data[0], int(rowBytes * std::size_t(height)), [](void*, std::uint8_t*) {}, nullptr,
        AV_BUFFER_FLAG_READONLY);
    const int converted = input->buf[0] ? sws_scale_frame(m_scaler, m_frame, input) : AVERROR(ENOMEM);
    // The conversion is complete, so the caller's pixels are not needed after this call.
    av_frame_free(&input);
    if (converted < 0)
        return converted;
    // Counted only once the conversion has worked, so a refused picture leaves no gap in time.
    m_frame->pts = m_nextPts++;
    return Encode(m_frame);
}

// Tells whether planes can be coded as they are, without conversion: the stream must be 8-bit
// 4:2:0 of the same even size, matrix and range. A rate of 0 or below skips the rate test.
bool QvStreamEncoder::AcceptsPlanes(int width, int height, int matrix, bool fullRange, double frameRate) const
{
    if (!m_context || m_stopped || m_context->codec_type != AVMEDIA_TYPE_VIDEO
        || m_context->pix_fmt != AV_PIX_FMT_YUV420P || width != m_context->width || height != m_context->height
        || width % 2 || height % 2)
        return false;
    if (frameRate > 0) {
        // Both rates pass through the same rounding, so 23.98 matches a stream opened at 23.976:
        // both give 24000/1001.
        const auto [num, den] = FrameRateFraction(frameRate);
        if (av_cmp_q(AVRational{num, den}, m_context->framerate) != 0)
            return false;
    }
    const QvYuvColour coded =
        QvYuvColourOf(m_context->colorspace, m_context->color_range, m_context->pix_fmt, width, height);
    return coded == QvYuvColour{matrix, fullRange};
}

int QvStreamEncoder::PushPlanes(int width, int height, int matrix, bool fullRange, const std::uint8_t* planes)
{
    if (!planes || !AcceptsPlanes(width, height, matrix, fullRange))
        return AVERROR(EINVAL);
    if (!av_frame_is_writable(m_frame)) {
        const int result = AllocatePicture();
        if (result < 0)
            return result;
    }
    // The planes lie one after another without row padding, the two chroma planes at half size:
    // 1920x1080 takes 2,073,600 + 2 x 518,400 = 3,110,400 bytes. The frame's own rows may be
    // padded, hence the copy row by row.
    const std::uint8_t* in = planes;
    for (int plane = 0; plane < 3; ++plane) {
        const int pw = plane ? width / 2 : width;
        const int ph = plane ? height / 2 : height;
        for (int y = 0; y < ph; ++y, in += pw)
            std::memcpy(m_frame->data[plane] + std::ptrdiff_t(y) * m_frame->linesize[plane], in, std::size_t(pw));
    }
    m_frame->pts = m_nextPts++;
    return Encode(m_frame);
}

// Audio samples are not taken here, whatever the arguments.
int QvStreamEncoder::PushSamples(const void*, int) { return AVERROR(ENOSYS); }

int QvStreamEncoder::Stop()
{
    if (!m_context || m_stopped)
        return AVERROR(EINVAL);
    // Set before the flush, because an encoder takes no pictures after it. Later pushes and a
    // second `Stop` get EINVAL until the encoder is opened again.
    m_stopped = true;
    return Encode(nullptr);
}

} // namespace tso::media
