#include "engines/qvmedia/QvMediaReader.h"

#include "engines/ledra/media/NumberedFiles.h"
#include "engines/qvmedia/QvEncoderPVXVideo.h"
#include "engines/qvmedia/QvVideoCodec.h"
#include "engines/qvmedia/QvYuvColour.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtCore/qfloat16.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace tso::media {

namespace {

/// Frames larger than this on a side, or than kMaxFrameBytes as RGBA, are not decoded.
constexpr int kMaxFrameSide = 16384;
constexpr std::int64_t kMaxFrameBytes = 512ll * 1024 * 1024;

/// The file `offset` places after `first` in its numbered range; empty when the first file's
/// name ends in no number.
QString FileOfRange(const QString& first, int offset) { return kesp::ledra::NumberedFileAt(first, offset); }

/// A channel stored as a half float, as a byte of the engine's 8-bit pictures: 0 to 1 over 0 to
/// 255, rounded; values outside that range are clamped, and NaN is 0.
std::uint8_t ByteOfFloat(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 255;
    return std::uint8_t(value * 255.0f + 0.5f);
}

std::uint8_t ByteOfHalf(std::uint16_t bits)
{
    qfloat16 half;
    std::memcpy(static_cast<void*>(&half), &bits, sizeof bits);
    return ByteOfFloat(float(half));
}

/// A channel stored as a 32-bit float split into its upper and lower 16 bits, as a byte.
std::uint8_t ByteOfSplitFloat(std::uint16_t upper, std::uint16_t lower)
{
    const std::uint32_t bits = std::uint32_t(upper) << 16 | lower;
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return ByteOfFloat(value);
}

} // namespace

/// The open file, decoder and converter of the frame reads, and where decoding stands.
struct QvMediaReader::FrameDecoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scale = nullptr;
    int scaleWidth = 0;
    int scaleHeight = 0;
    int scaleFormat = -1;
    QvYuvColour scaleColour; // the matrix and range `scale` converts YUV pictures with
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    AVRational timeBase{1, 1};
    AVRational frameRate{25, 1};
    std::int64_t startPts = 0;
    std::vector<int> keyFrames; // the frame indices of the key frames the file's index lists, rising
    int lastIndex = -1; // the index of the frame last returned; -1 after a seek or at the start
    bool endOfFile = false;
    bool atStart = true; // nothing decoded and no seek since the file was opened
    // What 16-bit planes hold: 0 integers, else the `QvChannelDataType` of the floats whose bit
    // patterns they hold (32-bit floats in the upper and lower halves of each frame).
    int storedFloats = 0;

    ~FrameDecoder()
    {
        sws_freeContext(scale);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        if (format)
            avformat_close_input(&format);
    }

    /// `threads` 0 lets the decoder take one thread per processor.
    bool Open(const QString& path, int threads)
    {
        if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
            return false;
        if (avformat_find_stream_info(format, nullptr) < 0)
            return false;
        const AVCodec* decoder = nullptr;
        stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        if (stream < 0 || !decoder)
            return false;
        AVStream* video = format->streams[stream];
        codec = avcodec_alloc_context3(decoder);
        if (!codec || avcodec_parameters_to_context(codec, video->codecpar) < 0)
            return false;
        codec->thread_count = threads;
        if (avcodec_open2(codec, decoder, nullptr) < 0)
            return false;
        storedFloats = QvEncoderPVXVideo::StoredFloatType(video->metadata, video->codecpar->format);
        timeBase = video->time_base;
        frameRate = video->avg_frame_rate.num > 0 ? video->avg_frame_rate : video->r_frame_rate;
        if (frameRate.num <= 0 || frameRate.den <= 0)
            frameRate = {25, 1};
        startPts = video->start_time != AV_NOPTS_VALUE ? video->start_time : 0;
        const int entries = avformat_index_get_entries_count(video);
        for (int i = 0; i < entries; ++i) {
            const AVIndexEntry* entry = avformat_index_get_entry(video, i);
            if (entry && (entry->flags & AVINDEX_KEYFRAME))
                keyFrames.push_back(IndexOf(entry->timestamp));
        }
        std::sort(keyFrames.begin(), keyFrames.end());
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        return packet && frame;
    }

    /// Whether going on from frame `last` to frame `target` reaches it sooner by decoding
    /// forward than by a seek: no key frame lies after `last` up to `target`, so a seek would
    /// start no later than where decoding stands. A file whose index lists no key frames is
    /// decoded forward only a few frames ahead.
    bool ForwardReaches(int last, int target) const
    {
        constexpr int kForwardReach = 12;
        if (target <= last)
            return false;
        if (target <= last + kForwardReach)
            return true;
        if (keyFrames.empty())
            return false;
        const auto next = std::upper_bound(keyFrames.begin(), keyFrames.end(), last);
        return next == keyFrames.end() || *next > target;
    }

    /// The index of a decoded frame from its time stamp.
    int IndexOf(std::int64_t pts) const
    {
        const double seconds = double(pts - startPts) * av_q2d(timeBase);
        return static_cast<int>(std::floor(seconds * av_q2d(frameRate) + 0.5));
    }

    /// Decodes the next frame into `frame`; false at the end or on an error.
    bool DecodeNext()
    {
        for (;;) {
            const int received = avcodec_receive_frame(codec, frame);
            if (received == 0)
                return true;
            if (received != AVERROR(EAGAIN))
                return false;
            if (endOfFile)
                return false;
            const int read = av_read_frame(format, packet);
            if (read < 0) {
                endOfFile = true;
                avcodec_send_packet(codec, nullptr);
                continue;
            }
            if (packet->stream_index == stream)
                avcodec_send_packet(codec, packet);
            av_packet_unref(packet);
        }
    }

    void Seek(int index)
    {
        const std::int64_t target = startPts + av_rescale_q(index, av_inv_q(frameRate), timeBase);
        av_seek_frame(format, stream, target, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(codec);
        endOfFile = false;
        lastIndex = -1;
        atStart = false;
    }

    bool Convert(kesp::ledra::VideoFramePixels& pixels)
    {
        const int w = frame->width;
        const int h = frame->height;
        if (w <= 0 || h <= 0 || w > kMaxFrameSide || h > kMaxFrameSide || std::int64_t(w) * h * 4 > kMaxFrameBytes)
            return false;
        if (storedFloats == QvChannelDataType_Float16 && frame->format == AV_PIX_FMT_GBRAP16LE)
            return ConvertHalfFloats(pixels);
        if (storedFloats == QvChannelDataType_Float32)
            return frame->format == AV_PIX_FMT_GBRAP16LE && h % 2 == 0 && ConvertSplitFloats(pixels);
        // YUV pictures convert with the matrix and range they were coded with.
        const bool yuv = QvIsYuvFormat(frame->format);
        const QvYuvColour colour = yuv ? QvYuvColourOf(frame, codec) : QvYuvColour{};
        if (!scale || w != scaleWidth || h != scaleHeight || frame->format != scaleFormat || colour != scaleColour) {
            sws_freeContext(scale);
            scaleFormat = -1;
            scale = sws_getContext(w, h, static_cast<AVPixelFormat>(QvScalerFormat(frame->format)), w, h,
                                   AV_PIX_FMT_RGBA, SWS_POINT, nullptr, nullptr, nullptr);
            if (!scale)
                return false;
            if (yuv)
                QvConvertYuvToRgb(scale, colour);
            scaleWidth = w;
            scaleHeight = h;
            scaleFormat = frame->format;
            scaleColour = colour;
        }
        pixels.width = w;
        pixels.height = h;
        pixels.rgba.resize(static_cast<std::size_t>(w) * h * 4);
        uint8_t* planes[4] = {pixels.rgba.data(), nullptr, nullptr, nullptr};
        int strides[4] = {w * 4, 0, 0, 0};
        return sws_scale(scale, frame->data, frame->linesize, 0, h, planes, strides) == h;
    }

    /// The decoded 8-bit 4:2:0 planes as they are, with the matrix and range they were coded
    /// with; false for any other layout.
    bool CopyPlanes(kesp::ledra::VideoFramePlanes& planes) const
    {
        const int w = frame->width;
        const int h = frame->height;
        if (w <= 0 || h <= 0 || w % 2 || h % 2 || w > kMaxFrameSide || h > kMaxFrameSide
            || std::int64_t(w) * h * 4 > kMaxFrameBytes
            || (frame->format != AV_PIX_FMT_YUV420P && frame->format != AV_PIX_FMT_YUVJ420P))
            return false;
        const QvYuvColour colour = QvYuvColourOf(frame, codec);
        planes.width = w;
        planes.height = h;
        planes.matrix = colour.matrix;
        planes.fullRange = colour.fullRange;
        const std::size_t luma = std::size_t(w) * std::size_t(h);
        planes.data.resize(luma + luma / 2);
        std::uint8_t* out = planes.data.data();
        for (int plane = 0; plane < 3; ++plane) {
            const int pw = plane ? w / 2 : w;
            const int ph = plane ? h / 2 : h;
            for (int y = 0; y < ph; ++y, out += pw)
                std::memcpy(out, frame->data[plane] + std::ptrdiff_t(y) * frame->linesize[plane], std::size_t(pw));
        }
        return true;
    }

    /// Half-float planes (green, blue, red, alpha) into the engine's RGBA bytes.
    bool ConvertHalfFloats(kesp::ledra::VideoFramePixels& pixels)
    {
        const int w = frame->width;
        const int h = frame->height;
        pixels.width = w;
        pixels.height = h;
        pixels.rgba.resize(static_cast<std::size_t>(w) * h * 4);
        const int planeOf[4] = {2, 0, 1, 3}; // red, green, blue, alpha
        for (int y = 0; y < h; ++y) {
            const std::uint16_t* rows[4];
            for (int c = 0; c < 4; ++c)
                rows[c] = reinterpret_cast<const std::uint16_t*>(frame->data[planeOf[c]]
                                                                 + std::ptrdiff_t(y) * frame->linesize[planeOf[c]]);
            std::uint8_t* out = pixels.rgba.data() + std::size_t(y) * w * 4;
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c)
                    out[x * 4 + c] = ByteOfHalf(rows[c][x]);
        }
        return true;
    }

    /// 32-bit float planes (green, blue, red, alpha; upper halves above, lower halves below)
    /// into the engine's RGBA bytes.
    bool ConvertSplitFloats(kesp::ledra::VideoFramePixels& pixels)
    {
        const int w = frame->width;
        const int h = frame->height / 2;
        pixels.width = w;
        pixels.height = h;
        pixels.rgba.resize(static_cast<std::size_t>(w) * h * 4);
        const int planeOf[4] = {2, 0, 1, 3}; // red, green, blue, alpha
        const auto row = [this](int plane, int y) {
            return reinterpret_cast<const std::uint16_t*>(frame->data[plane]
                                                          + std::ptrdiff_t(y) * frame->linesize[plane]);
        };
        for (int y = 0; y < h; ++y) {
            const std::uint16_t* upper[4];
            const std::uint16_t* lower[4];
            for (int c = 0; c < 4; ++c) {
                upper[c] = row(planeOf[c], y);
                lower[c] = row(planeOf[c], h + y);
            }
            std::uint8_t* out = pixels.rgba.data() + std::size_t(y) * w * 4;
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c)
                    out[x * 4 + c] = ByteOfSplitFloat(upper[c][x], lower[c][x]);
        }
        return true;
    }
};

QvMediaReader::~QvMediaReader() = default;

void QvMediaReader::Sleep()
{
    m_asleep = true;
    std::lock_guard<std::mutex> lock(m_decodeMutex);
    m_decoder.reset();
}

bool QvMediaReader::ReadVideoFrame(int frame, kesp::ledra::VideoFramePixels& pixels)
{
    if (m_asleep || !m_info.HasVideo() || frame < 0)
        return false;
    std::lock_guard<std::mutex> lock(m_decodeMutex);
    if (!m_lastPath.isEmpty()) {
        // A frame of an image sequence is the first picture of its own file in the range.
        if (frame >= QvMediaProbe::FileRangeLength(m_path, m_lastPath))
            return false;
        const QString file = FileOfRange(m_path, frame);
        FrameDecoder decoder;
        if (file.isEmpty() || !decoder.Open(file, m_decodeThreads.load()) || !decoder.DecodeNext())
            return false;
        const bool converted = decoder.Convert(pixels);
        av_frame_unref(decoder.frame);
        return converted;
    }
    if (!DecodeFrame(frame))
        return false;
    const bool converted = m_decoder->Convert(pixels);
    av_frame_unref(m_decoder->frame);
    return converted;
}

bool QvMediaReader::ReadVideoFramePlanes(int frame, kesp::ledra::VideoFramePlanes& planes)
{
    // Image sequences are pictures, not coded video: they are read as RGBA only.
    if (m_asleep || !m_info.HasVideo() || frame < 0 || !m_lastPath.isEmpty())
        return false;
    std::lock_guard<std::mutex> lock(m_decodeMutex);
    if (!DecodeFrame(frame))
        return false;
    const bool copied = m_decoder->CopyPlanes(planes);
    av_frame_unref(m_decoder->frame);
    return copied;
}

bool QvMediaReader::DecodeFrame(int frame)
{
    if (!m_decoder) {
        m_decoder = std::make_unique<FrameDecoder>();
        if (!m_decoder->Open(m_path, m_decodeThreads.load())) {
            m_decoder.reset();
            return false;
        }
        // A file with no average rate numbers its frames at the rate the probe told from their
        // spacing, as it counted them.
        const AVStream* video = m_decoder->format->streams[m_decoder->stream];
        if (video->avg_frame_rate.num <= 0 && m_info.frameRate > 0.0)
            m_decoder->frameRate = av_d2q(m_info.frameRate, 1000000);
    }
    FrameDecoder& decoder = *m_decoder;
    // A frame ahead with no key frame before it since the last one decoded is reached by
    // decoding forward (before anything is decoded, decoding stands at the first frame);
    // anything else starts again at the key frame before it.
    const bool ahead = decoder.atStart ? frame == 0 || decoder.ForwardReaches(0, frame)
                                       : decoder.lastIndex >= 0 && decoder.ForwardReaches(decoder.lastIndex, frame);
    if (!ahead) {
        decoder.Seek(frame);
        m_seekCount.fetch_add(1);
    }
    decoder.atStart = false;
    while (decoder.DecodeNext()) {
        const std::int64_t pts =
            decoder.frame->best_effort_timestamp != AV_NOPTS_VALUE ? decoder.frame->best_effort_timestamp : 0;
        const int index = decoder.IndexOf(pts);
        decoder.lastIndex = index;
        if (index >= frame)
            return true;
        av_frame_unref(decoder.frame);
    }
    decoder.lastIndex = -1;
    return false;
}

QvMediaReader::QvMediaReader(const QString& path, const QString& lastPath, MediaFileInfo info)
    : m_path(path)
    , m_lastPath(lastPath)
    , m_info(std::move(info))
{
}

int QvMediaReader::Status() const { return m_info.opened ? Usable : Offline; }

kesp::ledra::MediaInfo QvMediaReader::Info() const
{
    kesp::ledra::MediaInfo info;
    if (!m_info.opened)
        return info;
    info.hasVideo = m_info.HasVideo();
    info.hasAudio = m_info.HasAudio();
    info.durationMicroseconds = m_info.durationMicroseconds;
    info.audioStreamCount = m_info.audioStreamCount;
    info.fileType = m_info.fileType;
    for (const MediaStreamInfo& stream : m_info.streams) {
        if (stream.type != StreamType::Audio)
            continue;
        kesp::ledra::MediaAudioStreamInfo audio;
        audio.codec.name = stream.codecName.toStdString();
        audio.codec.bitRate = stream.bitRate;
        audio.sampleRate = stream.sampleRate;
        audio.bitsPerSample = stream.bitsPerSample;
        audio.channels = stream.channels;
        audio.sampleFormat = stream.floatSamples ? kesp::ledra::MediaAudioStreamInfo::SampleFormat_Float
                                                 : kesp::ledra::MediaAudioStreamInfo::SampleFormat_Integer;
        audio.title = stream.title.toStdString();
        audio.durationMicroseconds = stream.durationMicroseconds;
        info.audioStreams.push_back(audio);
    }
    if (info.hasVideo) {
        const MediaStreamInfo& video = m_info.streams[m_info.videoStream];
        info.width = video.width;
        info.height = video.height;
        info.pixelAspectRatio = video.pixelAspectRatio;
        info.videoStream.codec = video.videoCodec;
        info.videoStream.codecName = video.codecName.toStdString();
        info.videoStream.codecDetail = video.codecDetail.toStdString();
        info.videoStream.pixelBitCount = video.bitDepth;
        info.videoStream.pixelChannelOrder = video.channelOrder;
        info.videoStream.colorLevelsValid = video.colorRangeKnown;
        info.videoStream.colorSpaceValid = video.colorSpaceKnown;
        info.frameRate = m_info.frameRate;
        info.variableFrameRate = m_info.variableFrameRate;
        // A numbered range holds one frame per file.
        info.frameCount = m_lastPath.isEmpty() ? m_info.frameCount : QvMediaProbe::FileRangeLength(m_path, m_lastPath);
    }
    if (info.hasAudio) {
        const MediaStreamInfo& audio = m_info.streams[m_info.audioStream];
        info.audioSampleRate = audio.sampleRate;
        info.audioChannels = audio.channels;
    }
    return info;
}

bool QvMediaReader::ReadFrameTimes(std::vector<std::int64_t>& microseconds)
{
    microseconds.clear();
    if (m_asleep || !m_info.HasVideo() || !m_lastPath.isEmpty())
        return false;
    return QvMediaProbe::ReadVideoFrameTimes(m_path, microseconds);
}

} // namespace tso::media
