/*
 * Encodes H.264 in two modes with separate codec contexts: single intra pictures through
 * d->context, and a movie stream through the base class's m_context. InitializeFrameEncoder opens
 * the first, after which each EncodeFrame call hands in one picture and takes back one packet.
 * Initialize opens the second and leaves the pushing of pictures to the base class. Both record
 * the bit rate that Bitrate reports, and the level table serves Initialize and the static checks.
 */
#include "engines/qvmedia/QvEncoderH264.h"

#include "engines/qvmedia/QvYuvColour.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstring>
#include <string>

namespace tso::media {

// Holds the frame mode's state. Release works on a partly built state too, since the FFmpeg free
// functions accept null, so it serves failed opens, reopening and destruction alike.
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
        // sws_freeContext gets the pointer by value and cannot clear it, unlike the three calls
        // below. Without this line a second Release would free the scaler twice.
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

// Defined here because unique_ptr needs the complete Private type to delete it, and the header
// only declares it.
QvEncoderH264::~QvEncoderH264() = default;

int QvEncoderH264::InitializeFrameEncoder(int profile, int level, int width, int height, std::int64_t bitrate)
{
    // Released before the checks, so after any failure the frame mode is closed and EncodeFrame
    // returns -1.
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
    // BGR0 has the byte layout of BGRA with the fourth byte ignored, which lets EncodeFrame copy
    // BGRA rows unconverted.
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
    // With keyint=1 every picture is a key picture, and repeat-headers puts the parameter sets
    // before each one, so any packet can be decoded alone.
    av_opt_set(c->priv_data, "x264-params", "keyint=1:min-keyint=1:scenecut=0:repeat-headers=1:log=-1", 0);
    if (avcodec_open2(c, codec, nullptr) < 0) {
        d->Release();
        return -4;
    }
    // One picture buffer is allocated here and reused by EncodeFrame. Format and size must be set
    // first, as av_frame_get_buffer derives the planes from them.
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

namespace {

// The level limits: frame size and macroblock rate, and the peak bit rate of the Baseline and
// Main profiles in kbit/s (High allows 1.25 times that).
struct Level {
    const char* name;
    int maxFrameMacroblocks;
    int maxMacroblocksPerSecond;
    int maxKbps;
};
// Callers pass the row's index as the level, so the order must not change: 8 is level 3.1 and 10
// is level 4.0.
const Level kLevels[] = {
    {"1.0", 99, 1485, 64},           {"1.1", 396, 3000, 192},        {"1.2", 396, 6000, 384},
    {"1.3", 396, 11880, 768},        {"2.0", 396, 11880, 2000},      {"2.1", 792, 19800, 4000},
    {"2.2", 1620, 20250, 4000},      {"3.0", 1620, 40500, 10000},    {"3.1", 3600, 108000, 14000},
    {"3.2", 5120, 216000, 20000},    {"4.0", 8192, 245760, 20000},   {"4.1", 8192, 245760, 50000},
    {"4.2", 8704, 522240, 50000},    {"5.0", 22080, 589824, 135000}, {"5.1", 36864, 983040, 240000},
    {"5.2", 36864, 2073600, 240000},
};
constexpr int kLevelCount = int(sizeof(kLevels) / sizeof(kLevels[0]));

} // namespace

bool QvEncoderH264::IsValidForLevel(int width, int height, double frameRate, int level)
{
    // Written as a negated comparison so that a NaN frame rate is refused too.
    if (level < 0 || level >= kLevelCount || width <= 0 || height <= 0 || !(frameRate > 0))
        return false;
    // Partly covered macroblocks count as whole ones: 1920x1080 is 120 x 68 = 8160, which fits the
    // 8192 of level 4.0.
    const double macroblocks = std::ceil(width / 16.0) * std::ceil(height / 16.0);
    // A side may not pass sqrt(8 * frame size) macroblocks either.
    const double side = std::sqrt(8.0 * kLevels[level].maxFrameMacroblocks);
    if (macroblocks > kLevels[level].maxFrameMacroblocks || std::ceil(width / 16.0) > side
        || std::ceil(height / 16.0) > side)
        return false;
    // The small tolerance admits rates that rounding has pushed just over a limit: 1280x720 at 30
    // is 3600 * 30 = 108000, exactly the maximum of level 3.1.
    return macroblocks * frameRate <= kLevels[level].maxMacroblocksPerSecond * 1.0001;
}

void QvEncoderH264::BitrateRange(int profile, int level, int* minimum, int* maximum)
{
    if (level < 0 || level >= kLevelCount || profile < 0 || profile > 3)
        return;
    // Combines kbit/s to bit/s with High's 1.25 allowance: level 4.0 gives 20000000 for Main and
    // 25000000 for High. Either output pointer may be null.
    const double factor = profile >= 2 ? 1250.0 : 1000.0;
    if (minimum)
        *minimum = 64000;
    if (maximum)
        *maximum = int(kLevels[level].maxKbps * factor);
}

int QvEncoderH264::Initialize(int profile, int level, int bitrateMode, int bitrate, int maxBitrate, int width,
                              int height, double frameRate, int fields, int aspect)
{
    // Sizes must be even because 4:2:0 halves the chroma planes in both directions. The peak rate
    // matters only in variable mode and is not checked in constant mode.
    if (width <= 0 || height <= 0 || width % 2 || height % 2 || bitrate <= 0 || !(frameRate > 0) || fields != 1
        || level < 0 || level >= kLevelCount || profile < 0 || profile > 3 || (bitrateMode != 0 && maxBitrate <= 0))
        return AVERROR(EINVAL);
    const AVCodec* codec = nullptr;
    if (const int created = CreateContext("libx264", &codec))
        return created;
    AVCodecContext* c = m_context;
    c->width = width;
    c->height = height;
    const auto [num, den] = FrameRateFraction(frameRate);
    c->framerate = AVRational{num, den};
    // One tick lasts one picture: a rate of 25/1 gives a time base of 1/25.
    c->time_base = av_inv_q(c->framerate);
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    // The colour tags must be in the context before it opens, because libx264 takes them into the
    // stream's headers then.
    QvTagYuvStream(c, QvNewYuvColour(width, height));
    static const AVRational aspects[] = {{1, 1}, {10, 11}, {40, 33}, {12, 11}, {16, 11}};
    c->sample_aspect_ratio = aspect >= 0 && aspect <= 4 ? aspects[aspect] : AVRational{1, 1};
    c->bit_rate = bitrate;
    // Constant mode pins minimum and maximum to the target with a buffer of one second. Variable
    // mode caps only the peak and allows two seconds of it, so a peak of 10000000 gives a buffer
    // of 20000000 bits.
    if (bitrateMode == 0) {
        c->rc_min_rate = bitrate;
        c->rc_max_rate = bitrate;
        c->rc_buffer_size = bitrate;
    } else {
        c->rc_max_rate = maxBitrate;
        c->rc_buffer_size = maxBitrate * 2;
    }
    // Rounded to whole pictures: 29.97 frames per second gives 59.94, so a key frame at least
    // every 60.
    c->gop_size = int(std::lround(av_q2d(c->framerate) * 2)); // a key frame every two seconds
    // x264 takes its own thread count for the machine (one and a half a processor), as the
    // export presets name none.
    c->thread_count = 0;
    c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    static const char* profiles[] = {"baseline", "main", "high", "high"};
    av_opt_set(c->priv_data, "preset", "medium", 0);
    av_opt_set(c->priv_data, "profile", profiles[profile], 0);
    av_opt_set(c->priv_data, "level", kLevels[level].name, 0);
    // The cbr setting makes x264 pad the stream to hold its rate; it relies on the maximum rate
    // equalling the target, as set above.
    av_opt_set(c->priv_data, "x264-params", bitrateMode == 0 ? "nal-hrd=cbr:log=-1" : "log=-1", 0);
    d->bitrate = bitrate;
    return OpenContext(codec, nullptr);
}

int QvEncoderH264::EncodeFrame(int width, int height, int channelOrder, int channelDataType, const void* pixels,
                               int stride, QvEncodedFrame& encoded)
{
    AVCodecContext* c = d->context;
    if (!c || width != c->width || height != c->height || !pixels)
        return -1;
    // The stride is in bytes and may include padding: a width of 1920 needs at least 7680.
    // Negative strides are refused.
    if (channelDataType != QvChannelDataType_UInt8 || stride < width * 4)
        return -2;
    AVPixelFormat source = AV_PIX_FMT_NONE;
    if (channelOrder == QvChannelOrder_BGRA)
        source = AV_PIX_FMT_BGRA;
    else if (channelOrder == QvChannelOrder_RGBA)
        source = AV_PIX_FMT_RGBA;
    else
        return -2;
    // The encoder may still hold a reference to the last picture's buffer; this gives the frame
    // its own buffer before the pixels are overwritten.
    if (av_frame_make_writable(d->frame) < 0)
        return -3;
    const auto* sourceData = static_cast<const std::uint8_t*>(pixels);
    // Rows are copied one at a time because the frame's linesize can be padded and differ from the
    // caller's stride.
    if (source == AV_PIX_FMT_BGRA) {
        // The encoder takes BGRA rows as they are (the alpha byte is ignored).
        for (int y = 0; y < height; ++y)
            std::memcpy(d->frame->data[0] + static_cast<std::ptrdiff_t>(y) * d->frame->linesize[0],
                        sourceData + static_cast<std::ptrdiff_t>(y) * stride, static_cast<std::size_t>(width) * 4);
    } else {
        // The cached scaler is reused while its parameters stay the same. Source and target sizes
        // match, so it only reorders channels.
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
    // Each picture must yield its packet at once, so a request for more input also counts as a
    // failure here.
    if (avcodec_receive_packet(c, d->packet) < 0)
        return -5;
    // The bytes are copied because the unref below gives up the packet's buffer; the result does
    // not depend on the encoder's lifetime.
    encoded.data.assign(d->packet->data, d->packet->data + d->packet->size);
    encoded.length = d->packet->size;
    encoded.width = width;
    encoded.height = height;
    encoded.codec = QvVideoCodec_H264;
    av_packet_unref(d->packet);
    return 0;
}

} // namespace tso::media
