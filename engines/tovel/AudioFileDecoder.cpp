/*
 * Decodes one audio stream of a media file into interleaved float samples and hands them block by
 * block to a callback. Packets go from the demuxer to the decoder, its frames to the resampler,
 * and the result to the sink. At the end of the file the decoder is drained first and the
 * resampler second, because the decoder's last frames still have to pass through the resampler.
 * `DecodeStereo` runs the same path and gathers the blocks into one stereo vector.
 */
#include "engines/tovel/AudioFileDecoder.h"

#include <QFile>
#include <QFileInfo>

#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace kesp::tovel {

namespace {

// The deleters let `unique_ptr` own the library's objects. The library's free functions take the
// address of a pointer to clear it, so each deleter passes that of its own parameter.
struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct ResamplerFreer {
    void operator()(SwrContext* context) const { swr_free(&context); }
};

// Returns false in every case, so that a caller can report and leave in one statement; `error` may
// be null.
bool Fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

/// Converts what the resampler gives for `input` (null input drains it) and hands it to the sink.
bool Convert(SwrContext* resampler, const AVFrame* input, int channels, std::vector<float>& buffer,
             const AudioFileDecoder::Sink& sink)
{
    const int inputFrames = input ? input->nb_samples : 0;
    // This is an upper bound that includes samples the resampler kept from earlier calls, so the
    // output may well be shorter than the buffer.
    const int capacity = swr_get_out_samples(resampler, inputFrames);
    if (capacity < 0)
        return false;
    // Nothing to deliver is a success, and the sink is not called.
    if (capacity == 0)
        return true;
    // The output is interleaved, so one buffer holds `capacity` frames of `channels` values each
    // and a single plane pointer is enough. The caller passes the same vector every time to save
    // allocations.
    buffer.resize(static_cast<std::size_t>(capacity) * channels);
    auto* out = reinterpret_cast<uint8_t*>(buffer.data());
    // `extended_data` reaches all planes of planar audio, even where there are more channels than
    // `data` has entries.
    const int converted = swr_convert(resampler, &out, capacity,
                                      input ? const_cast<const uint8_t**>(input->extended_data) : nullptr, inputFrames);
    if (converted < 0)
        return false;
    // The sink never sees an empty block. Its false return ends the decoding, just as a failed
    // conversion does.
    return converted == 0 || sink(buffer.data(), converted, channels);
}

} // namespace

bool AudioFileDecoder::Decode(const QString& path, int streamOrdinal, int sampleRate, const Sink& sink, Format* format,
                              QString* error)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return Fail(error, QStringLiteral("the file does not exist"));
    AVFormatContext* rawFormat = nullptr;
    if (avformat_open_input(&rawFormat, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return Fail(error, QStringLiteral("the file cannot be opened as media"));
    // Ownership starts only after a successful open, as `avformat_open_input` frees the context
    // itself when it fails.
    std::unique_ptr<AVFormatContext, FormatCloser> file(rawFormat);
    if (avformat_find_stream_info(file.get(), nullptr) < 0)
        return Fail(error, QStringLiteral("the streams of the file cannot be read"));

    int stream = -1;
    // `ordinal` counts audio streams only: with video at index 0 and audio at 1 and 2, ordinal 1
    // selects index 2. A negative `streamOrdinal` matches none.
    for (unsigned i = 0, ordinal = 0; i < file->nb_streams; ++i) {
        if (file->streams[i]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
            continue;
        if (static_cast<int>(ordinal++) == streamOrdinal) {
            stream = static_cast<int>(i);
            break;
        }
    }
    if (stream < 0)
        return Fail(error, QStringLiteral("the file has no audio stream %1").arg(streamOrdinal));
    const AVCodecParameters* parameters = file->streams[stream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec)
        return Fail(error, QStringLiteral("no decoder for the audio codec"));
    std::unique_ptr<AVCodecContext, CodecFreer> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), parameters) < 0
        || avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return Fail(error, QStringLiteral("the audio decoder cannot be opened"));
    if (decoder->sample_rate <= 0 || decoder->ch_layout.nb_channels <= 0)
        return Fail(error, QStringLiteral("the audio stream has no rate or channels"));

    // Zeroed: copying into a layout first frees what the target holds.
    AVChannelLayout inLayout{};
    // Some streams give only a channel count. The resampler is then given the usual layout for
    // that count, such as stereo for two.
    if (decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&inLayout, decoder->ch_layout.nb_channels);
    else
        av_channel_layout_copy(&inLayout, &decoder->ch_layout);
    const int channels = inLayout.nb_channels;
    // A rate of zero or less keeps the stream's own rate.
    const int outRate = sampleRate > 0 ? sampleRate : decoder->sample_rate;
    SwrContext* rawResampler = nullptr;
    // Both sides get the same layout, so channels are neither mixed nor dropped; only the sample
    // format and rate change.
    const int configured = swr_alloc_set_opts2(&rawResampler, &inLayout, AV_SAMPLE_FMT_FLT, outRate, &inLayout,
                                               decoder->sample_fmt, decoder->sample_rate, 0, nullptr);
    // The resampler has its own copy of the layout by now, so this one can go before the result is
    // checked.
    av_channel_layout_uninit(&inLayout);
    std::unique_ptr<SwrContext, ResamplerFreer> resampler(rawResampler);
    if (configured < 0 || swr_init(resampler.get()) < 0)
        return Fail(error, QStringLiteral("the resampler cannot be set up"));
    // Filled in before the first block reaches the sink, so a sink may rely on it; it stays set if
    // decoding ends early.
    if (format)
        *format = Format{outRate, channels};

    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    if (!packet || !frame)
        return Fail(error, QStringLiteral("out of memory"));
    std::vector<float> buffer;
    bool stopped = false;
    // Takes out every frame that is ready, which makes room in the decoder for the next packet.
    // `stopped` is shared with the loops below, so a refusal by the sink ends them all.
    const auto drainDecoder = [&]() {
        while (!stopped && avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
            stopped = !Convert(resampler.get(), frame.get(), channels, buffer, sink);
            av_frame_unref(frame.get());
        }
    };
    while (!stopped && av_read_frame(file.get(), packet.get()) >= 0) {
        // A damaged packet is skipped, as a player would; the rest of the stream still counts.
        if (packet->stream_index == stream && avcodec_send_packet(decoder.get(), packet.get()) >= 0)
            drainDecoder();
        // Packets of other streams are read too and must be released just the same before the next
        // read.
        av_packet_unref(packet.get());
    }
    if (!stopped) {
        // A null packet marks the end of the stream and makes the decoder give up the frames it
        // has held back.
        avcodec_send_packet(decoder.get(), nullptr);
        drainDecoder();
    }
    // What the resampler still holds comes out in as many calls as it needs.
    while (!stopped && swr_get_out_samples(resampler.get(), 0) > 0) {
        // The estimate can stay above zero when nothing more comes out. Comparing the delay before
        // and after ends the loop once a call no longer lowers it.
        const int64_t before = swr_get_delay(resampler.get(), outRate);
        stopped = !Convert(resampler.get(), nullptr, channels, buffer, sink);
        if (swr_get_delay(resampler.get(), outRate) >= before)
            break;
    }
    // A conversion that fails sets `stopped` as well, so it is reported with the same text as a
    // sink that refused.
    return stopped ? Fail(error, QStringLiteral("decoding was stopped")) : true;
}

// Reads the first audio stream. A file that cannot be opened gives an empty vector, and one that
// fails midway gives the samples gathered so far.
std::vector<float> AudioFileDecoder::DecodeStereo(const QString& path, int sampleRate)
{
    std::vector<float> samples;
    Format format;
    QString error;
    Decode(
        path, 0, sampleRate,
        [&samples](const float* data, int frames, int channels) {
            for (int i = 0; i < frames; ++i) {
                // Mono is doubled into both sides, and of more than two channels the first two are
                // kept: with six channels, frame 2 supplies `data[12]` and `data[13]`.
                const float left = data[i * channels];
                samples.push_back(left);
                samples.push_back(channels > 1 ? data[i * channels + 1] : left);
            }
            return true;
        },
        &format, &error);
    return samples;
}

} // namespace kesp::tovel
