/*
 * Reads what the library needs to know about a media file through libavformat, without decoding
 * pictures itself. Probe opens the file, describes each stream, names the container, picks the
 * main video and audio streams, and then reads packet times to judge the frame rate and count
 * frames. ReadVideoFrameTimes uses the same packet reader over the whole stream, and
 * FileRangeLength works on file names alone. Packet reading moves the position of the shared
 * format context, so the order of those steps matters.
 */
#include "engines/qvmedia/QvMediaProbe.h"

#include "engines/qvmedia/QvEncoderPVXVideo.h"
#include "engines/qvmedia/QvVideoCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/dict.h>
#include <libavutil/pixdesc.h>
#include <libavutil/samplefmt.h>
}

namespace tso::media {

namespace {

/// Packets of the video stream read by `Probe` to tell a variable frame rate.
constexpr int kProbePackets = 300;
/// Frame spacings that differ from the usual spacing by more than this share make the rate
/// variable; container rounding of timestamps (29.97 in milliseconds: 33/34) stays well below.
constexpr double kSpacingTolerance = 0.1;

struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
using FormatContext = std::unique_ptr<AVFormatContext, FormatCloser>;

struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

/// Opens the file and reads its stream headers; null when FFmpeg cannot.
FormatContext OpenFile(const QString& path)
{
    // Directories, missing files and URLs stop here and do not reach FFmpeg.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return nullptr;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return nullptr;
    // From here on the context is owned, so a failure to read the stream information closes the
    // file too.
    FormatContext context(raw);
    if (avformat_find_stream_info(context.get(), nullptr) < 0)
        return nullptr;
    return context;
}

// FFmpeg writes an unknown ratio as 0/1 or with a zero denominator; these become 0.0, which
// callers treat as unknown.
double ToDouble(AVRational value) { return value.num > 0 && value.den > 0 ? av_q2d(value) : 0.0; }

std::int64_t ToMicroseconds(std::int64_t value, AVRational timeBase)
{
    return av_rescale_q(value, timeBase, AVRational{1, 1000000});
}

/// Presentation times of up to `limit` packets (all when 0) of one stream, sorted, in the
/// stream's time base.
std::vector<std::int64_t> PacketTimes(AVFormatContext* context, int stream, int limit)
{
    // Reading starts at the context's current position, so the caller decides by seeking, or not,
    // which part of the stream is seen.
    std::vector<std::int64_t> times;
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    if (!packet)
        return times;
    // The limit counts collected times, not packets read: packets of other streams and packets
    // without a time do not use it up.
    while ((limit == 0 || static_cast<int>(times.size()) < limit) && av_read_frame(context, packet.get()) >= 0) {
        // Packets an edit list cuts away are never shown: they are no frames.
        if (packet->stream_index == stream && !(packet->flags & AV_PKT_FLAG_DISCARD)) {
            // Some containers store only decoding times; these stand in when a packet has no
            // presentation time.
            const std::int64_t time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (time != AV_NOPTS_VALUE)
                times.push_back(time);
        }
        av_packet_unref(packet.get());
    }
    // Packets arrive in decoding order. With B-frames the times may come as 0, 3, 1, 2, and
    // spacings taken from that would be meaningless.
    std::sort(times.begin(), times.end());
    return times;
}

/// The latest presentation time of the stream's packets from its last key frame on, read after
/// a seek to the end; `fallback` when the file cannot seek there.
std::int64_t LastPacketTime(AVFormatContext* context, int stream, std::int64_t fallback)
{
    // The backward flag makes the seek settle on a key frame at or before the impossible target,
    // which is the last one; the rest of the file is then read from there.
    if (av_seek_frame(context, stream, std::numeric_limits<std::int64_t>::max(), AVSEEK_FLAG_BACKWARD) < 0)
        return fallback;
    const std::vector<std::int64_t> tail = PacketTimes(context, stream, 0);
    // The fallback is a time already seen, so the result is never earlier than it.
    return tail.empty() ? fallback : std::max(fallback, tail.back());
}

bool IsVariable(const std::vector<std::int64_t>& times)
{
    // Two times give a single spacing, which has nothing to be compared with.
    if (times.size() < 3)
        return false;
    std::vector<std::int64_t> spacings;
    spacings.reserve(times.size() - 1);
    for (std::size_t i = 1; i < times.size(); ++i)
        spacings.push_back(times[i] - times[i - 1]);
    std::vector<std::int64_t> sorted = spacings;
    // The median is taken on a copy and is not pulled away by a few long gaps, as a mean would be.
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double usual = static_cast<double>(sorted[sorted.size() / 2]);
    // The times are sorted, so no spacing is negative; a median of 0 means that more than half of
    // the frames share the time of their neighbour.
    if (usual <= 0.0)
        return true;
    return std::any_of(spacings.begin(), spacings.end(), [usual](std::int64_t spacing) {
        // The extra 1.0 allows one tick of rounding where spacings are only a few ticks. With
        // spacings 33, 33, 34 the limit is 0.1 * 33 + 1 = 4.3 and the rate is constant; a spacing
        // of 67 differs by 34 and makes it variable.
        return std::abs(static_cast<double>(spacing) - usual) > kSpacingTolerance * usual + 1.0;
    });
}

// Translates FFmpeg's description of one stream into the library's own, from header data alone.
// Streams that are neither video nor audio keep just their index, codec name and duration.
MediaStreamInfo DescribeStream(const AVStream* stream)
{
    MediaStreamInfo info;
    info.index = stream->index;
    const AVCodecParameters* codec = stream->codecpar;
    info.codecName = QString::fromLatin1(avcodec_get_name(codec->codec_id));
    if (stream->duration > 0 && stream->duration != AV_NOPTS_VALUE)
        info.durationMicroseconds = ToMicroseconds(stream->duration, stream->time_base);
    switch (codec->codec_type) {
    case AVMEDIA_TYPE_VIDEO: {
        info.type = StreamType::Video;
        info.width = codec->width;
        info.height = codec->height;
        // An intermediate file of 32-bit floats keeps each picture in two halves of its frames.
        if (QvEncoderPVXVideo::StoredFloatType(stream->metadata, codec->format) == QvChannelDataType_Float32)
            info.height = codec->height / 2;
        // The container's pixel shape wins over the codec's, and square pixels are assumed when
        // neither is given.
        const double aspect =
            ToDouble(stream->sample_aspect_ratio.num > 0 ? stream->sample_aspect_ratio : codec->sample_aspect_ratio);
        info.pixelAspectRatio = aspect > 0.0 ? aspect : 1.0;
        info.frameRate = ToDouble(stream->avg_frame_rate);
        // The average rate can be unset; r_frame_rate is FFmpeg's guess from the timestamps. Probe
        // may still replace it for the file's overall rate.
        if (info.frameRate <= 0.0)
            info.frameRate = ToDouble(stream->r_frame_rate);
        info.videoCodec = codec->codec_id == AV_CODEC_ID_HEVC ? QvVideoCodec_HEVC
            : codec->codec_id == AV_CODEC_ID_H264             ? QvVideoCodec_H264
                                                              : QvVideoCodec_Unknown;
        if (const char* profile = avcodec_profile_name(codec->codec_id, codec->profile))
            info.codecDetail = QString::fromLatin1(profile);
        if (const AVPixFmtDescriptor* pixels = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(codec->format))) {
            info.bitDepth = pixels->nb_components > 0 ? pixels->comp[0].depth : 0;
            // The order only tells whether there is alpha: a YUV stream without alpha is reported
            // as RGB too.
            info.channelOrder = (pixels->flags & AV_PIX_FMT_FLAG_ALPHA) ? QvChannelOrder_RGBA : QvChannelOrder_RGB;
        }
        // Without a known pixel format the codec's own sample size is used, and 8 bits if that is
        // missing as well.
        if (info.bitDepth <= 0)
            info.bitDepth = codec->bits_per_raw_sample > 0 ? codec->bits_per_raw_sample : 8;
        info.colorRangeKnown = codec->color_range != AVCOL_RANGE_UNSPECIFIED;
        info.colorSpaceKnown = codec->color_space != AVCOL_SPC_UNSPECIFIED;
        break;
    }
    case AVMEDIA_TYPE_AUDIO: {
        info.type = StreamType::Audio;
        info.sampleRate = codec->sample_rate;
        info.channels = codec->ch_layout.nb_channels;
        info.bitRate = codec->bit_rate > 0 ? double(codec->bit_rate) : 0.0;
        const auto format = static_cast<AVSampleFormat>(codec->format);
        const AVSampleFormat packed = av_get_packed_sample_fmt(format);
        // Decoders often give planar samples, so the format is reduced to its packed form first
        // and one comparison covers both layouts.
        info.floatSamples = packed == AV_SAMPLE_FMT_FLT || packed == AV_SAMPLE_FMT_DBL;
        // Floating-point samples are as wide as their format: the sample size a container
        // declares (an MP4 sample entry says 16 for AAC) describes no sample the decoder gives.
        info.bitsPerSample = info.floatSamples ? av_get_bytes_per_sample(format) * 8
            : codec->bits_per_raw_sample > 0   ? codec->bits_per_raw_sample
            : codec->bits_per_coded_sample > 0 ? codec->bits_per_coded_sample
                                               : av_get_bytes_per_sample(format) * 8;
        if (const AVDictionaryEntry* title = av_dict_get(stream->metadata, "title", nullptr, 0))
            info.title = QString::fromUtf8(title->value);
        break;
    }
    default: break;
    }
    return info;
}

/// The kind of container by the demuxer's name (and, where one demuxer reads several kinds, by
/// the file's suffix or the video codec).
int FileType(const AVFormatContext& context, const QString& path, const std::vector<MediaStreamInfo>& streams)
{
    // One demuxer can carry several names, such as "mov,mp4,m4a,3gp,3g2,mj2". They are split and
    // compared whole, so "mpeg" does not match "mpegts".
    const QString name = QString::fromLatin1(context.iformat->name);
    const QString suffix = QFileInfo(path).suffix().toLower();
    const auto has = [&name](const char* part) { return name.split(QLatin1Char(',')).contains(QLatin1String(part)); };
    // Single images come through the image2 demuxer or one named after its format, such as
    // "png_pipe".
    if (name.startsWith(QLatin1String("image2")) || name.endsWith(QLatin1String("_pipe")))
        return QvMediaFileType_ImageSequence;
    if (has("avi"))
        return QvMediaFileType_AVI;
    // MOV and MP4 share a demuxer, so only the file's suffix separates them: a MOV file renamed to
    // .mp4 counts as MPEG-4.
    if (has("mov"))
        return suffix == QLatin1String("mov") || suffix == QLatin1String("qt") ? QvMediaFileType_QuickTime
                                                                               : QvMediaFileType_MPEG4;
    if (has("mpeg")) {
        const bool mpeg1 = std::any_of(streams.begin(), streams.end(), [](const MediaStreamInfo& stream) {
            return stream.type == StreamType::Video && stream.codecName == QLatin1String("mpeg1video");
        });
        return mpeg1 ? QvMediaFileType_MPEG1ProgramStream : QvMediaFileType_MPEG2ProgramStream;
    }
    if (has("mpegvideo") || has("m4v") || has("h264") || has("hevc"))
        return QvMediaFileType_MPEGElementaryStream;
    if (has("mpegts"))
        return QvMediaFileType_MPEG2TransportStream;
    if (has("mxf"))
        return QvMediaFileType_MXF;
    if (has("asf"))
        return QvMediaFileType_ASF;
    if (has("wav"))
        return QvMediaFileType_WAV;
    if (has("mp3"))
        return QvMediaFileType_MP3;
    // Matroska has no kind of its own, so the library's .pvx files are reported as unknown too.
    return QvMediaFileType_Unknown;
}

} // namespace

// Results are gathered in a second object and returned only when everything essential was found.
// Each early exit returns the untouched default one, so a caller does not see a half-filled
// description.
MediaFileInfo QvMediaProbe::Probe(const QString& path)
{
    MediaFileInfo info;
    const FormatContext context = OpenFile(path);
    if (!context)
        return info;

    MediaFileInfo found;
    found.opened = true;
    found.formatName = QString::fromLatin1(context->iformat->name);
    if (context->duration > 0 && context->duration != AV_NOPTS_VALUE)
        found.durationMicroseconds = av_rescale(context->duration, 1000000, AV_TIME_BASE);
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        // One entry is added per stream, in order, so FFmpeg's stream indexes also index this
        // list; the lookups below depend on it.
        found.streams.push_back(DescribeStream(context->streams[i]));
        if (found.streams.back().type == StreamType::Audio)
            ++found.audioStreamCount;
    }
    found.fileType = FileType(*context, path, found.streams);
    const int video = av_find_best_stream(context.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // Cover art in a music file appears as a video stream with one picture and must not turn the
    // file into a movie.
    if (video >= 0 && !(context->streams[video]->disposition & AV_DISPOSITION_ATTACHED_PIC))
        found.videoStream = video;
    const int audio = av_find_best_stream(context.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (audio >= 0 && context->streams[audio]->codecpar->sample_rate > 0)
        found.audioStream = audio;
    if (!found.HasVideo() && !found.HasAudio())
        return info;

    // Container and stream durations can disagree or be missing; the longest known one is kept.
    for (const MediaStreamInfo& stream : found.streams)
        found.durationMicroseconds = std::max(found.durationMicroseconds, stream.durationMicroseconds);
    if (found.HasVideo()) {
        AVStream* stream = context->streams[found.videoStream];
        const MediaStreamInfo& described = found.streams[found.videoStream];
        // A main video stream without a picture size fails the whole probe, even if the file also
        // has audio.
        if (described.width <= 0 || described.height <= 0)
            return info;
        found.frameRate = described.frameRate;
        // These times are read from the start of the file, before LastPacketTime moves the
        // position to its end.
        const std::vector<std::int64_t> times = PacketTimes(context.get(), found.videoStream, kProbePackets);
        found.variableFrameRate = IsVariable(times);
        if (ToDouble(stream->avg_frame_rate) <= 0.0 && times.size() >= 2) {
            // With no average rate the demuxer's guess is its time base; the frames' own
            // spacing tells the rate.
            std::vector<std::int64_t> spacings;
            for (std::size_t i = 1; i < times.size(); ++i)
                spacings.push_back(times[i] - times[i - 1]);
            std::nth_element(spacings.begin(), spacings.begin() + spacings.size() / 2, spacings.end());
            // The median spacing in ticks times the length of a tick gives the seconds per frame:
            // 40 ticks of 1/1000 s are 0.04 s, so 25 frames a second.
            const double seconds = double(spacings[spacings.size() / 2]) * ToDouble(stream->time_base);
            if (seconds > 0.0)
                found.frameRate = 1.0 / seconds;
        }
        // A count stored by the container is taken as it is; the estimate below is for containers
        // without one.
        if (stream->nb_frames > 0) {
            found.frameCount = static_cast<int>(stream->nb_frames);
        } else {
            // A container that keeps no frame count and no duration of the last frame reports
            // the file as ending where its last frame starts: the frames run to the last
            // packet's time, and one more.
            int counted = static_cast<int>(times.size());
            if (found.frameRate > 0.0 && !times.empty()) {
                // Fewer times than the limit mean that the whole stream was already read, so its
                // last time is known and no seek is needed.
                const std::int64_t last = times.size() < std::size_t(kProbePackets)
                    ? times.back()
                    : LastPacketTime(context.get(), found.videoStream, times.back());
                const double span = double(ToMicroseconds(last - times.front(), stream->time_base));
                // At 25 frames a second with the last frame starting at 9.96 s, the span gives 249
                // intervals and so 250 frames, while a duration of 9.96 s alone would give 249.
                // The larger value wins.
                counted = std::max(counted, static_cast<int>(std::lround(span * found.frameRate / 1e6)) + 1);
            }
            if (found.frameRate > 0.0 && found.durationMicroseconds > 0)
                found.frameCount = std::max<int>(
                    counted, static_cast<int>(std::lround(found.durationMicroseconds * found.frameRate / 1e6)));
            else
                found.frameCount = std::max(1, counted);
        }
    }
    return found;
}

// Reads the whole file for one time per shown frame of the main video stream, in display order. On
// failure the list is left empty.
bool QvMediaProbe::ReadVideoFrameTimes(const QString& path, std::vector<std::int64_t>& microseconds)
{
    microseconds.clear();
    const FormatContext context = OpenFile(path);
    if (!context)
        return false;
    const int video = av_find_best_stream(context.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video < 0 || (context->streams[video]->disposition & AV_DISPOSITION_ATTACHED_PIC))
        return false;
    const AVRational timeBase = context->streams[video]->time_base;
    const std::vector<std::int64_t> times = PacketTimes(context.get(), video, 0);
    if (times.empty())
        return false;
    microseconds.reserve(times.size());
    // The first frame's time is subtracted before the conversion, so the list starts at 0: with a
    // time base of 1/90000, times 180000 and 183600 become 0 and 40000.
    for (const std::int64_t time : times)
        microseconds.push_back(ToMicroseconds(time - times.front(), timeBase));
    return true;
}

// Counts the files of a numbered range from its first and last name, both ends included:
// shot_0010.exr to shot_0024.exr gives 24 - 10 + 1 = 15. Only the numbers are read; the files are
// not looked up and the rest of the names is not compared.
int QvMediaProbe::FileRangeLength(const QString& firstPath, const QString& lastPath)
{
    static const QRegularExpression trailingNumber(QStringLiteral("(\\d+)$"));
    const auto number = [](const QString& path, bool& ok) {
        // The base name runs up to the last dot, so "shot.0010.exr" still ends in its number.
        const QRegularExpressionMatch match = trailingNumber.match(QFileInfo(path).completeBaseName());
        ok = match.hasMatch();
        // A number too large for 64 bits clears ok as well and counts as no number.
        return ok ? match.captured(1).toLongLong(&ok) : 0;
    };
    bool firstOk = false;
    bool lastOk = false;
    const long long first = number(firstPath, firstOk);
    const long long last = number(lastPath, lastOk);
    // Anything that is no sensible range counts as a single file. The upper bound also keeps the
    // result within int.
    if (!firstOk || !lastOk || last < first || last - first >= 10000000)
        return 1;
    return static_cast<int>(last - first + 1);
}

} // namespace tso::media
