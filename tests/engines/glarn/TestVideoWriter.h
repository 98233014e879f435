#pragma once

// Writes small test videos with FFmpeg's libraries (no ffmpeg program needed): each frame is
// painted by the caller into the encoder's own picture.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

#include <functional>
#include <string>

namespace zdtest::video {

struct VideoSpec {
    int width = 64;
    int height = 48;
    int rate = 25; ///< frames per second
    int frames = 40;
    int keyFrameInterval = 8;
    AVCodecID codec = AV_CODEC_ID_FFV1; ///< lossless, in every FFmpeg build
    AVPixelFormat pixelFormat = AV_PIX_FMT_BGR0; ///< bytes B, G, R, unused a pixel
};

/// Writes `spec.frames` frames to `path` (the container from the file name), calling `paint`
/// with each frame's number and picture. False, with `error` set, when FFmpeg refuses a step.
inline bool WriteVideo(const std::string& path, const VideoSpec& spec,
                       const std::function<void(int frame, AVFrame& picture)>& paint, std::string* error = nullptr)
{
    const auto fail = [&](const char* what) {
        if (error)
            *error = what;
        return false;
    };
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, nullptr, path.c_str()) < 0 || !format)
        return fail("no container for the file name");
    const AVCodec* encoder = avcodec_find_encoder(spec.codec);
    AVCodecContext* codec = encoder ? avcodec_alloc_context3(encoder) : nullptr;
    AVFrame* picture = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    bool ok = false;
    const auto cleanUp = [&] {
        av_packet_free(&packet);
        av_frame_free(&picture);
        avcodec_free_context(&codec);
        if (format->pb)
            avio_closep(&format->pb);
        avformat_free_context(format);
    };
    do {
        if (!codec)
            break;
        codec->width = spec.width;
        codec->height = spec.height;
        codec->time_base = AVRational{1, spec.rate};
        codec->framerate = AVRational{spec.rate, 1};
        codec->pix_fmt = spec.pixelFormat;
        codec->gop_size = spec.keyFrameInterval;
        codec->max_b_frames = 0;
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(codec, encoder, nullptr) < 0)
            break;
        AVStream* stream = avformat_new_stream(format, nullptr);
        if (!stream || avcodec_parameters_from_context(stream->codecpar, codec) < 0)
            break;
        stream->time_base = codec->time_base;
        if (avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(format, nullptr) < 0)
            break;
        const auto drain = [&] {
            while (avcodec_receive_packet(codec, packet) == 0) {
                av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
                packet->stream_index = stream->index;
                if (av_interleaved_write_frame(format, packet) < 0)
                    return false;
            }
            return true;
        };
        bool written = true;
        for (int n = 0; n < spec.frames && written; ++n) {
            av_frame_unref(picture);
            picture->format = spec.pixelFormat;
            picture->width = spec.width;
            picture->height = spec.height;
            if (av_frame_get_buffer(picture, 0) < 0) {
                written = false;
                break;
            }
            paint(n, *picture);
            picture->pts = n;
            written = avcodec_send_frame(codec, picture) >= 0 && drain();
        }
        if (!written || avcodec_send_frame(codec, nullptr) < 0 || !drain())
            break;
        ok = av_write_trailer(format) == 0;
    } while (false);
    cleanUp();
    return ok || fail("FFmpeg refused to write the video");
}

/// Paints every pixel of a BGR0 picture with one colour.
inline void FillBgr0(AVFrame& picture, int red, int green, int blue)
{
    for (int y = 0; y < picture.height; ++y) {
        std::uint8_t* row = picture.data[0] + static_cast<std::ptrdiff_t>(y) * picture.linesize[0];
        for (int x = 0; x < picture.width; ++x) {
            row[x * 4 + 0] = static_cast<std::uint8_t>(blue);
            row[x * 4 + 1] = static_cast<std::uint8_t>(green);
            row[x * 4 + 2] = static_cast<std::uint8_t>(red);
            row[x * 4 + 3] = 0;
        }
    }
}

/// Writes a video of the default spec but `frames` frames whose frame n is red n x `step`, green
/// 255 - n x `step`, blue 128 all over: a rendered pixel tells which frame is shown.
inline bool WriteCountingVideo(const std::string& path, int frames, int step, std::string* error = nullptr)
{
    VideoSpec spec;
    spec.frames = frames;
    return WriteVideo(
        path, spec, [step](int n, AVFrame& picture) { FillBgr0(picture, n * step, 255 - n * step, 128); }, error);
}

} // namespace zdtest::video
