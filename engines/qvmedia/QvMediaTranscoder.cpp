/*
 * Decodes a video file or a run of still images picture by picture, scales each one and codes it
 * as H.264 into an MP4. `FormatInput` pulls frames out of a source, and `Output` owns the scaler,
 * encoder and muxer that take them in. An `Output` needs `Open` first, then `Encode` with rising
 * time stamps, then `Finish`, which flushes the encoder and completes the file. The two transcode
 * loops connect both sides and turn their failures into result codes. The sequence range function
 * stands apart and only builds file names.
 */
#include "engines/qvmedia/QvMediaTranscoder.h"

#include "engines/qvmedia/QvYuvColour.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

namespace tso::media {

namespace {

// `av_strerror` writes a generic text even for a code it does not know, so its result needs no
// check.
std::string AvError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Owns the demuxer, decoder and packet of one source. `Stream` and `Next` may be called only after
// `Open` returned true. It must not be copied, since the destructor frees what the pointers name.
struct FormatInput {
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    AVPacket* packet = nullptr;
    int stream = -1;
    bool flushing = false;

    // Each of these calls accepts null, so an `Open` that stopped halfway is released the same
    // way.
    ~FormatInput()
    {
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
    }

    bool Open(const std::string& path, std::string* error)
    {
        int rc = avformat_open_input(&format, path.c_str(), nullptr, nullptr);
        if (rc < 0) {
            *error = "Could not open " + path + ": " + AvError(rc);
            return false;
        }
        // Some containers reveal size and format only in their packets. This reads ahead to fill
        // in the stream parameters that the decoder is set up from below.
        rc = avformat_find_stream_info(format, nullptr);
        if (rc < 0) {
            *error = "Could not read the streams of " + path + ": " + AvError(rc);
            return false;
        }
        const AVCodec* codec = nullptr;
        // Picks the stream and its decoder together, so a video stream for which FFmpeg has no
        // decoder ends in the same error as a file without video.
        stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (stream < 0 || !codec) {
            *error = "No video stream in " + path;
            return false;
        }
        decoder = avcodec_alloc_context3(codec);
        if (!decoder || avcodec_parameters_to_context(decoder, format->streams[stream]->codecpar) < 0) {
            *error = "Could not set up the decoder of " + path;
            return false;
        }
        // 0 lets FFmpeg choose the number of threads. Threaded decoding holds frames back, one
        // reason why `Next` drains the decoder at the end of the file.
        decoder->thread_count = 0;
        decoder->pkt_timebase = format->streams[stream]->time_base;
        rc = avcodec_open2(decoder, codec, nullptr);
        if (rc < 0) {
            *error = "Could not open the decoder of " + path + ": " + AvError(rc);
            return false;
        }
        packet = av_packet_alloc();
        return packet != nullptr;
    }

    AVStream* Stream() const { return format->streams[stream]; }

    /// 1: a frame; 0: the end; below 0: an error.
    int Next(AVFrame* frame, std::string* error)
    {
        // Asks the decoder first and feeds it a packet only when it answers EAGAIN. That way a
        // packet may give no frame, one or several, and none is lost.
        for (;;) {
            int rc = avcodec_receive_frame(decoder, frame);
            if (rc == 0)
                return 1;
            if (rc == AVERROR_EOF)
                return 0;
            if (rc != AVERROR(EAGAIN)) {
                *error = "Decoding failed: " + AvError(rc);
                return -1;
            }
            // After the flush there is no more input to give, so a decoder still asking for some
            // counts as finished.
            if (flushing)
                return 0;
            rc = av_read_frame(format, packet);
            if (rc == AVERROR_EOF) {
                // The null packet switches the decoder to draining: the next rounds return the
                // frames it held back, then AVERROR_EOF.
                flushing = true;
                avcodec_send_packet(decoder, nullptr);
                continue;
            }
            if (rc < 0) {
                *error = "Reading failed: " + AvError(rc);
                return -1;
            }
            if (packet->stream_index == stream) {
                rc = avcodec_send_packet(decoder, packet);
                // A packet refused here as invalid data is skipped and reading goes on with the
                // next one; other errors end the transcode.
                if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_INVALIDDATA) {
                    av_packet_unref(packet);
                    *error = "Decoding failed: " + AvError(rc);
                    return -1;
                }
            }
            av_packet_unref(packet);
        }
    }
};

// Owns everything on the writing side. The scaler is made by the first `Encode`, not by `Open`,
// because it depends on the format of the decoded pictures.
struct Output {
    AVFormatContext* format = nullptr;
    AVCodecContext* encoder = nullptr;
    AVStream* stream = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* scaled = nullptr;
    SwsContext* scaler = nullptr;
    int sourceWidth = 0, sourceHeight = 0, sourceFormat = -1;
    QvYuvColour colour; // the matrix and range the pictures are coded with
    QvYuvColour sourceColour; // those of the source pictures the scaler converts
    bool headerWritten = false;

    ~Output()
    {
        sws_freeContext(scaler);
        av_frame_free(&scaled);
        av_packet_free(&packet);
        avcodec_free_context(&encoder);
        // `avformat_free_context` does not close the file, so the I/O context must be closed while
        // `format` still points to it.
        if (format) {
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    /// Opens the output for pictures of `source`, a YUV source keeping its matrix and
    /// standard; the output is limited range.
    bool Open(const QvTranscodeSettings& s, const AVCodecContext* source, AVRational timeBase, AVRational rate,
              std::string* error)
    {
        const int width = source->width;
        const int height = source->height;
        // 4:2:0 chroma has half the size in both directions, so width and height must be even. A
        // height of 1080 reduced by 8 gives 135, and clearing the lowest bit makes it 134; the
        // floor of 2 keeps tiny sources from reaching 0.
        const int reduction = std::max(1, s.reduction);
        const int outWidth = std::max(2, (width / reduction) & ~1);
        const int outHeight = std::max(2, (height / reduction) & ~1);
        const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
        if (!codec) {
            *error = "The H.264 encoder is not available.";
            return false;
        }
        if (avformat_alloc_output_context2(&format, nullptr, "mp4", s.output.c_str()) < 0 || !format) {
            *error = "Could not set up the output file.";
            return false;
        }
        stream = avformat_new_stream(format, nullptr);
        encoder = avcodec_alloc_context3(codec);
        packet = av_packet_alloc();
        scaled = av_frame_alloc();
        if (!stream || !encoder || !packet || !scaled) {
            *error = "Out of memory.";
            return false;
        }
        encoder->width = outWidth;
        encoder->height = outHeight;
        encoder->pix_fmt = AV_PIX_FMT_YUV420P;
        // The colour tags must be set before the encoder opens, which is when it writes its stream
        // headers. `Encode` converts to this same `colour`, so tags and pixels agree.
        if (QvIsYuvFormat(source->pix_fmt)) {
            colour = QvYuvColourOf(source->colorspace, source->color_range, source->pix_fmt, width, height);
            colour.fullRange = false;
            QvTagYuvStream(encoder, colour);
            if (source->color_primaries != AVCOL_PRI_UNSPECIFIED)
                encoder->color_primaries = source->color_primaries;
            if (source->color_trc != AVCOL_TRC_UNSPECIFIED)
                encoder->color_trc = source->color_trc;
        } else {
            // Without a YUV source there is no matrix to keep, so one is chosen for the output
            // size.
            colour = QvNewYuvColour(outWidth, outHeight);
            QvTagYuvStream(encoder, colour);
        }
        encoder->time_base = timeBase;
        encoder->framerate = rate;
        encoder->sample_aspect_ratio = AVRational{1, 1};
        // Equal longest and shortest distances, together with `scenecut=0` below, put key frames
        // at a fixed spacing: an interval of 2 makes frames 0, 2, 4 and so on key frames.
        encoder->gop_size = std::max(1, s.keyFrameInterval);
        encoder->keyint_min = encoder->gop_size;
        // Without B-frames no picture refers to a later one, and packets leave the encoder in
        // display order.
        encoder->max_b_frames = 0;
        encoder->thread_count = 0;
        // MP4 keeps the H.264 parameter sets in its header instead of in the stream. The encoder
        // must know this before it is opened.
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        av_opt_set(encoder->priv_data, "preset", "veryfast", 0);
        if (s.bitRate > 0) {
            // Constant bit rate: a simple picture would otherwise come out far below the rate
            // asked for, and playback is planned for the rate.
            encoder->bit_rate = s.bitRate;
            encoder->rc_min_rate = s.bitRate;
            encoder->rc_max_rate = s.bitRate;
            // The rate control buffer holds one second at the target rate: 8,000,000 bit/s gives
            // 8,000,000 bits. The field is an int, hence the limit.
            encoder->rc_buffer_size = static_cast<int>(std::min<int64_t>(s.bitRate, INT32_MAX));
            av_opt_set(encoder->priv_data, "x264-params", "scenecut=0:nal-hrd=cbr", 0);
        } else {
            // With no rate to hold, x264 aims at constant quality (CRF 18) and the file size
            // follows the content.
            av_opt_set(encoder->priv_data, "x264-params", "scenecut=0", 0);
            av_opt_set(encoder->priv_data, "crf", "18", 0);
        }
        int rc = avcodec_open2(encoder, codec, nullptr);
        if (rc < 0) {
            *error = "Could not open the H.264 encoder: " + AvError(rc);
            return false;
        }
        // Only the opened encoder has its parameter sets ready, so the copy to the stream must
        // come after `avcodec_open2` and before the header is written.
        avcodec_parameters_from_context(stream->codecpar, encoder);
        stream->time_base = timeBase;
        stream->avg_frame_rate = rate;
        rc = avio_open(&format->pb, s.output.c_str(), AVIO_FLAG_WRITE);
        if (rc < 0) {
            *error = "Could not create " + s.output + ": " + AvError(rc);
            return false;
        }
        // The muxer may replace `stream->time_base` here with one of its own, which is why `Drain`
        // rescales every packet.
        rc = avformat_write_header(format, nullptr);
        if (rc < 0) {
            *error = "Could not write the output header: " + AvError(rc);
            return false;
        }
        headerWritten = true;
        // `av_frame_get_buffer` sizes the planes from these three fields, so they come first.
        scaled->format = encoder->pix_fmt;
        scaled->width = outWidth;
        scaled->height = outHeight;
        if (av_frame_get_buffer(scaled, 0) < 0) {
            *error = "Out of memory.";
            return false;
        }
        return true;
    }

    // Writes out whatever packets the encoder has ready. EAGAIN (it wants another picture) and EOF
    // (it is flushed) both mean that nothing is left for now, so a call that writes no packet is
    // still a success.
    bool Drain(std::string* error)
    {
        for (;;) {
            int rc = avcodec_receive_packet(encoder, packet);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return true;
            if (rc < 0) {
                *error = "Encoding failed: " + AvError(rc);
                return false;
            }
            packet->stream_index = stream->index;
            // A time stamp of 2 at 1/25 s becomes 1024 when the muxer counts in 1/12800 s.
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            // Takes over the packet's reference and leaves the packet blank, so the loop can reuse
            // it without an unref.
            rc = av_interleaved_write_frame(format, packet);
            if (rc < 0) {
                *error = "Writing failed: " + AvError(rc);
                return false;
            }
        }
    }

    // Converts one picture to the size and colour fixed by `Open` and codes it at `pts`, counted
    // in the encoder's time base. Each `pts` must be above the one before.
    bool Encode(const AVFrame* source, const AVCodecContext* decoder, int64_t pts, std::string* error)
    {
        const bool yuv = QvIsYuvFormat(source->format);
        const QvYuvColour pictureColour = yuv ? QvYuvColourOf(source, decoder) : QvYuvColour{};
        // The scaler is kept from picture to picture and rebuilt when size, format or colour
        // changes. A sequence may therefore mix image sizes: every image is stretched to the
        // output size that the first one set.
        if (!scaler || source->width != sourceWidth || source->height != sourceHeight || source->format != sourceFormat
            || pictureColour != sourceColour) {
            sws_freeContext(scaler);
            sourceFormat = -1;
            scaler = sws_getContext(source->width, source->height,
                                    static_cast<AVPixelFormat>(QvScalerFormat(source->format)), scaled->width,
                                    scaled->height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (!scaler) {
                *error = "Could not convert the pictures.";
                return false;
            }
            // A YUV picture goes from its own matrix and range to the coded one, an RGB picture
            // straight to the coded one. For other formats neither call is made and swscale's
            // defaults stay.
            if (yuv)
                QvConvertYuvToYuv(scaler, pictureColour, colour);
            else if (av_pix_fmt_desc_get(AVPixelFormat(source->format))->flags & AV_PIX_FMT_FLAG_RGB)
                QvConvertRgbToYuv(scaler, colour);
            sourceWidth = source->width;
            sourceHeight = source->height;
            sourceFormat = source->format;
            sourceColour = pictureColour;
        }
        // The encoder may still hold a reference to the picture sent last; writing into it would
        // change a frame not yet coded.
        if (av_frame_make_writable(scaled) < 0) {
            *error = "Out of memory.";
            return false;
        }
        sws_scale(scaler, source->data, source->linesize, 0, source->height, scaled->data, scaled->linesize);
        scaled->pts = pts;
        const int rc = avcodec_send_frame(encoder, scaled);
        if (rc < 0) {
            *error = "Encoding failed: " + AvError(rc);
            return false;
        }
        return Drain(error);
    }

    // Call once, after the last `Encode`. The null frame makes the encoder give up the packets it
    // held back, and these must be written before the trailer closes the file.
    bool Finish(std::string* error)
    {
        avcodec_send_frame(encoder, nullptr);
        if (!Drain(error))
            return false;
        const int rc = av_write_trailer(format);
        if (rc < 0) {
            *error = "Could not finish the output file: " + AvError(rc);
            return false;
        }
        return true;
    }
};

struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

// Turns frame counts into percentages and passes on only changes. It keeps a reference to the
// callbacks, which must outlive it.
class Progress {
public:
    Progress(const QvTranscodeCallbacks& callbacks, int64_t total)
        : m_callbacks(callbacks)
        , m_total(std::max<int64_t>(1, total))
    {
    }
    // Stops at 99, since `total` may be an estimate and the trailer is still to come; the loops
    // report 100 after `Finish`. With a total of 200, frame 50 gives 25.
    void Done(int64_t frames) { Report(static_cast<int>(std::min<int64_t>(99, frames * 100 / m_total))); }
    void Report(int percent)
    {
        if (percent != m_last && m_callbacks.progress)
            m_callbacks.progress(percent);
        m_last = percent;
    }
    bool Stop() const { return m_callbacks.stopRequested && m_callbacks.stopRequested(); }

private:
    const QvTranscodeCallbacks& m_callbacks;
    int64_t m_total;
    // -1 matches no percentage, so even a first report of 0 goes out.
    int m_last = -1;
};

// Reads only the first entry of `inputs`. The output keeps the source's time base, so time stamps
// pass through without rounding.
int TranscodeFile(const QvTranscodeSettings& s, const QvTranscodeCallbacks& callbacks, std::string* error)
{
    FormatInput input;
    if (!input.Open(s.inputs.front(), error))
        return QvTranscode_Failed;
    AVStream* source = input.Stream();
    AVRational rate = av_guess_frame_rate(input.format, source, nullptr);
    if (rate.num <= 0 || rate.den <= 0)
        rate = AVRational{25, 1};
    // The frame count serves the progress display alone. Where the container has none it is
    // estimated from the duration of the stream, then of the file: 10 s at 25 frames/s make 250.
    int64_t total = source->nb_frames;
    if (total <= 0 && source->duration > 0)
        total = av_rescale_q(source->duration, source->time_base, av_inv_q(rate));
    if (total <= 0 && input.format->duration > 0)
        total = av_rescale_q(input.format->duration, AVRational{1, AV_TIME_BASE}, av_inv_q(rate));

    Output output;
    if (!output.Open(s, input.decoder, source->time_base, rate, error))
        return QvTranscode_Failed;
    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    Progress progress(callbacks, total);
    // One frame's length in source ticks, at least 1: at 25 frames/s and a time base of 1/12800
    // that is 512.
    const int64_t step = std::max<int64_t>(1, av_rescale_q(1, av_inv_q(rate), source->time_base));
    int64_t frames = 0;
    int64_t lastPts = AV_NOPTS_VALUE;
    for (;;) {
        if (progress.Stop())
            return QvTranscode_Stopped;
        const int got = input.Next(frame.get(), error);
        if (got < 0)
            return QvTranscode_Failed;
        if (got == 0)
            break;
        // Frames without a time stamp follow the last one by a frame's length: 0, 512, 1024.
        int64_t pts = frame->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE)
            pts = lastPts == AV_NOPTS_VALUE ? 0 : lastPts + step;
        // The encoder and muxer need rising time stamps. A repeat of 1000 after 1000 becomes 1001,
        // so the frame is kept and moves by one tick.
        if (lastPts != AV_NOPTS_VALUE && pts <= lastPts)
            pts = lastPts + 1;
        lastPts = pts;
        if (!output.Encode(frame.get(), input.decoder, pts, error))
            return QvTranscode_Failed;
        av_frame_unref(frame.get());
        progress.Done(++frames);
    }
    // A stream can exist without one decodable picture; that counts as a failure, not as an empty
    // movie.
    if (frames == 0) {
        *error = "The source holds no picture.";
        return QvTranscode_Failed;
    }
    if (!output.Finish(error))
        return QvTranscode_Failed;
    progress.Report(100);
    return QvTranscode_Ok;
}

// The time base is one frame's length, so the image's index is its time stamp: at 25 frames/s
// image 50 shows at 2 s.
int TranscodeSequence(const QvTranscodeSettings& s, const QvTranscodeCallbacks& callbacks, std::string* error)
{
    Output output;
    const AVRational rate{std::max(1, s.sequenceRate), 1};
    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    Progress progress(callbacks, static_cast<int64_t>(s.inputs.size()));
    int64_t index = 0;
    for (const std::string& path : s.inputs) {
        if (progress.Stop())
            return QvTranscode_Stopped;
        // Each image file gets a demuxer and decoder of its own, closed at the end of the round.
        // `Output` keeps no pointer to them.
        FormatInput input;
        if (!input.Open(path, error))
            return QvTranscode_Failed;
        // Size and colour come from the first image, so the output cannot be opened before that
        // image is.
        if (index == 0 && !output.Open(s, input.decoder, av_inv_q(rate), rate, error))
            return QvTranscode_Failed;
        const int got = input.Next(frame.get(), error);
        // `Next` sets no error text when it merely reaches the end, so an image file without a
        // picture gets its message here.
        if (got <= 0) {
            if (got == 0)
                *error = "No picture in " + path;
            return QvTranscode_Failed;
        }
        if (!output.Encode(frame.get(), input.decoder, index, error))
            return QvTranscode_Failed;
        av_frame_unref(frame.get());
        progress.Done(++index);
    }
    if (!output.Finish(error))
        return QvTranscode_Failed;
    progress.Report(100);
    return QvTranscode_Ok;
}

} // namespace

int QvTranscode(const QvTranscodeSettings& settings, const QvTranscodeCallbacks& callbacks, std::string* error)
{
    // Gives the functions below a string to write to, so that none of them has to test `error` for
    // null.
    std::string ignored;
    if (!error)
        error = &ignored;
    if (settings.inputs.empty() || settings.output.empty()) {
        *error = "No input or no output.";
        return QvTranscode_BadArguments;
    }
    const int result = settings.imageSequence ? TranscodeSequence(settings, callbacks, error)
                                              : TranscodeFile(settings, callbacks, error);
    // The transcode functions have returned, so their `Output` is destroyed and the file closed
    // before it is deleted. Bad arguments return earlier and delete nothing.
    if (result != QvTranscode_Ok)
        std::remove(settings.output.c_str());
    return result;
}

std::vector<std::string> QvImageSequenceRange(const std::string& first, const std::string& last)
{
    // The last run of digits before the extension (or the end) of the file name.
    const auto digits = [](const std::string& name, std::size_t* begin, std::size_t* end) {
        const std::size_t slash = name.find_last_of('/');
        std::size_t dot = name.find_last_of('.');
        // A dot before the last slash belongs to a folder name, so the file has no extension and
        // the search starts at the end of the name.
        if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
            dot = name.size();
        // Steps back over anything between the number and the extension. In `shot_0098_v.png` the
        // run found is `0098`, and `_v.png` becomes part of the fixed ending.
        std::size_t e = dot;
        while (e > 0 && !std::isdigit(static_cast<unsigned char>(name[e - 1])))
            --e;
        std::size_t b = e;
        while (b > 0 && std::isdigit(static_cast<unsigned char>(name[b - 1])))
            --b;
        *begin = b;
        *end = e;
        // Digits found only in a folder name do not count: `a1/b.png` has no number.
        return b < e && (slash == std::string::npos || b > slash);
    };
    std::size_t fb = 0, fe = 0, lb = 0, le = 0;
    if (!digits(first, &fb, &fe) || !digits(last, &lb, &le))
        return {};
    // At most nine digits keep the value within a 32-bit `long`, so `std::stol` cannot overflow.
    if (first.substr(0, fb) != last.substr(0, lb) || first.substr(fe) != last.substr(le) || fe - fb > 9 || le - lb > 9)
        return {};
    const long from = std::stol(first.substr(fb, fe - fb));
    const long to = std::stol(last.substr(lb, le - lb));
    if (to < from || to - from > 10000000)
        return {};
    // The first name's digit count is the minimum width, filled with zeros. From `0098` to `0101`
    // come 0098, 0099, 0100 and 0101; from `9` to `10` the numbers just grow longer.
    const int width = static_cast<int>(fe - fb);
    std::vector<std::string> files;
    files.reserve(static_cast<std::size_t>(to - from + 1));
    for (long n = from; n <= to; ++n) {
        std::string number = std::to_string(n);
        if (static_cast<int>(number.size()) < width)
            number.insert(0, static_cast<std::size_t>(width) - number.size(), '0');
        files.push_back(first.substr(0, fb) + number + first.substr(fe));
    }
    return files;
}

} // namespace tso::media
