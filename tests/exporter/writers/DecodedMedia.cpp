/*
 * Reads a written media file back through FFmpeg so that tests can compare it with what they
 * pushed, and measures how close two signals are. DecodeMedia opens one decoder for the best video
 * stream and one for the best audio stream and feeds each of their packets to its decoder. Drain
 * hands finished frames to TakePicture or TakeSamples, which append to the caller's DecodedMedia.
 * Probe asks the ffprobe program about a file, and Psnr and ToneSnr are plain arithmetic on
 * buffers.
 */
#include "DecodedMedia.h"

#include <QProcess>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstring>

namespace zdtest {
namespace {

struct Decoder {
    AVCodecContext* context = nullptr;
    int stream = -1;
    ~Decoder() { avcodec_free_context(&context); }
    // When the stream exists but its codec cannot be opened, this returns false with `context`
    // still set. DecodeMedia then still sends packets to it, and the refusal of the unopened
    // context turns the whole result to false, whereas a missing stream leaves `context` null and
    // is no failure.
    bool Open(AVFormatContext* format, AVMediaType type)
    {
        stream = av_find_best_stream(format, type, -1, -1, nullptr, 0);
        if (stream < 0)
            return false;
        const AVCodec* codec = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
        context = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(context, format->streams[stream]->codecpar);
        context->thread_count = 1;
        return avcodec_open2(context, codec, nullptr) == 0;
    }
};

void TakePicture(AVFrame* frame, DecodedMedia& media)
{
    SwsContext* sws = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                     frame->height, AV_PIX_FMT_RGB24,
                                     SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
    const bool yuv = !(av_pix_fmt_desc_get(AVPixelFormat(frame->format))->flags & AV_PIX_FMT_FLAG_RGB);
    if (yuv) {
        // The stream's own matrix; ProRes, CineForm and DV streams leave it unspecified, and
        // those are BT.709 at high-definition sizes (720 rows or 1280 columns on), BT.601 below.
        const bool named = frame->colorspace == AVCOL_SPC_BT709 || frame->colorspace == AVCOL_SPC_BT470BG
            || frame->colorspace == AVCOL_SPC_SMPTE170M;
        const bool hd = frame->height >= 720 || frame->width >= 1280;
        const int space = named ? (frame->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_ITU601)
                                : (hd ? SWS_CS_ITU709 : SWS_CS_ITU601);
        const int* table = sws_getCoefficients(space);
        // Source range is full only for AVCOL_RANGE_JPEG, else limited; the RGB side is full range
        // (the second 1). Brightness 0 and 1 << 16 for contrast and saturation, which is 1.0 in
        // 16.16 fixed point, leave the picture unadjusted.
        sws_setColorspaceDetails(sws, table, frame->color_range == AVCOL_RANGE_JPEG ? 1 : 0, table, 1, 0, 1 << 16,
                                 1 << 16);
    }
    std::vector<std::uint8_t> rgb(std::size_t(frame->width) * frame->height * 3);
    uint8_t* dst[1] = {rgb.data()};
    int dstStride[1] = {frame->width * 3};
    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
    sws_freeContext(sws);
    media.pictures.push_back(std::move(rgb));
}

void TakeSamples(AVFrame* frame, DecodedMedia& media)
{
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    SwrContext* swr = nullptr;
    swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, frame->sample_rate, &frame->ch_layout,
                        AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
    swr_init(swr);
    // Two values per sample pair, plus 64 values for the 32 extra pairs of room passed to
    // swr_convert. A 1600-sample frame gets 3264 values; `got` counts pairs, hence the factor 2
    // when appending.
    std::vector<std::int16_t> out(std::size_t(frame->nb_samples) * 2 + 64);
    uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(out.data())};
    const int got = swr_convert(swr, dst, frame->nb_samples + 32, const_cast<const uint8_t**>(frame->extended_data),
                                frame->nb_samples);
    swr_free(&swr);
    media.samples.insert(media.samples.end(), out.begin(), out.begin() + std::max(got, 0) * 2);
}

// Takes frames until the decoder wants more input (EAGAIN) or has been flushed empty (EOF); both
// are normal ends and return true.
bool Drain(Decoder& decoder, AVFrame* frame, DecodedMedia& media)
{
    for (;;) {
        const int result = avcodec_receive_frame(decoder.context, frame);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return true;
        if (result < 0)
            return false;
        if (decoder.context->codec_type == AVMEDIA_TYPE_VIDEO)
            TakePicture(frame, media);
        else
            TakeSamples(frame, media);
        av_frame_unref(frame);
    }
}

} // namespace

bool DecodeMedia(const QString& path, DecodedMedia& media)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return false;
    bool ok = avformat_find_stream_info(format, nullptr) >= 0;
    Decoder video;
    Decoder audio;
    if (ok && video.Open(format, AVMEDIA_TYPE_VIDEO)) {
        media.videoCodec = avcodec_get_name(video.context->codec_id);
        media.pixelFormat =
            av_get_pix_fmt_name(video.context->pix_fmt) ? av_get_pix_fmt_name(video.context->pix_fmt) : "";
        media.colorSpace = av_color_space_name(video.context->colorspace);
        media.width = video.context->width;
        media.height = video.context->height;
    }
    if (ok && audio.Open(format, AVMEDIA_TYPE_AUDIO)) {
        media.audioCodec = avcodec_get_name(audio.context->codec_id);
        media.sampleRate = audio.context->sample_rate;
        media.channels = audio.context->ch_layout.nb_channels;
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    while (ok && av_read_frame(format, packet) >= 0) {
        Decoder* decoder = packet->stream_index == video.stream && video.context ? &video
            : packet->stream_index == audio.stream && audio.context              ? &audio
                                                                                 : nullptr;
        // Draining after each packet empties the decoder, so the next avcodec_send_packet is not
        // turned away with EAGAIN.
        if (decoder)
            ok = avcodec_send_packet(decoder->context, packet) >= 0 && Drain(*decoder, frame, media);
        av_packet_unref(packet);
    }
    for (Decoder* decoder : {&video, &audio}) {
        if (ok && decoder->context) {
            // A null packet starts the flush: frames the decoder held back for delay or reordering
            // come out in this last Drain.
            avcodec_send_packet(decoder->context, nullptr);
            ok = Drain(*decoder, frame, media);
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avformat_close_input(&format);
    return ok;
}

// Failure comes back as text beginning with "ffprobe failed: " and not as a flag, so a test can
// print the reason.
QString Probe(const QString& path)
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
                  {"-v", "error", "-count_frames", "-show_entries",
                   "stream=codec_name,pix_fmt,color_space,color_primaries,color_transfer,sample_rate,channels,nb_read_"
                   "frames",
                   "-of", "default=noprint_wrappers=1", path});
    if (!ffprobe.waitForFinished(60000) || ffprobe.exitCode() != 0)
        return QStringLiteral("ffprobe failed: ") + QString::fromUtf8(ffprobe.readAllStandardError());
    return QString::fromUtf8(ffprobe.readAllStandardOutput()).trimmed();
}

// Different sizes or empty input give 0, which fails a positive minimum. Equal pictures give 99
// instead of infinity; a difference of 1 in every byte has a mean square error of 1 and gives
// about 48.1 dB.
double Psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    if (a.size() != b.size() || a.empty())
        return 0;
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    const double mse = sum / double(a.size());
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// The caller keeps `end` within the number of sample pairs and picks a range of whole periods:
// 1000 Hz at 48000 has 48 samples a period, so `end - begin` should be a multiple of 48.
double ToneSnr(const std::vector<std::int16_t>& stereo, int channel, int sampleRate, double frequency,
               std::size_t begin, std::size_t end, double* amplitude)
{
    // Least-squares fit of a*sin + b*cos; over whole periods the two are orthogonal.
    const double w = 2.0 * M_PI * frequency / sampleRate;
    double s = 0, c = 0, ss = 0, cc = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const double x = stereo[2 * i + channel] / 32768.0;
        s += x * std::sin(w * i);
        c += x * std::cos(w * i);
        ss += std::sin(w * i) * std::sin(w * i);
        cc += std::cos(w * i) * std::cos(w * i);
    }
    const double a = s / ss;
    const double b = c / cc;
    double signal = 0, noise = 0;
    // The second pass subtracts the fit from each sample; what remains is noise. The angle is w *
    // i from sample 0 in both passes, so the fitted phase carries over.
    for (std::size_t i = begin; i < end; ++i) {
        const double fit = a * std::sin(w * i) + b * std::cos(w * i);
        const double x = stereo[2 * i + channel] / 32768.0;
        signal += fit * fit;
        noise += (x - fit) * (x - fit);
    }
    if (amplitude)
        *amplitude = std::sqrt(a * a + b * b);
    return noise == 0 ? 200.0 : 10.0 * std::log10(signal / noise);
}

} // namespace zdtest
