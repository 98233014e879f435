/*
 * Muxes the packets of attached encoders into one container file. Initialize opens the output,
 * SetVideoEncoder and SetAudioEncoder add streams through AddStream, and the encoders then push
 * packets into WritePacket until Stop finishes the file. The header is written lazily, and the
 * headerWritten and stopped flags decide which calls are still accepted.
 */
#include "engines/qvmedia/QvMediaFileWriter.h"

#include "engines/qvmedia/QvStreamEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <codecvt>
#include <locale>
#include <string>

namespace tso::media {

struct QvMediaFileWriter::Private {
    std::string formatName;
    AVFormatContext* format = nullptr;
    bool headerWritten = false;
    bool stopped = false;
    int videoStream = -1;
    int audioStream = -1;

    // A writer destroyed without Stop closes its file but writes no trailer. After Stop the pb
    // pointer is null, so the file is not closed twice.
    ~Private()
    {
        if (format) {
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
};

QvMediaFileWriter::QvMediaFileWriter(QvMediaFileType type, const char* formatName)
    : d(std::make_unique<Private>())
    , m_type(type)
{
    d->formatName = formatName;
}

QvMediaFileWriter::~QvMediaFileWriter() = default;

int QvMediaFileWriter::Initialize(const std::wstring& path, int compatibility, int option)
{
    // The format context lives until destruction, so a writer serves one file, even after Stop.
    if (d->format)
        return AVERROR(EEXIST);
    if (compatibility != 0 || option != 0)
        return AVERROR(EINVAL);
    const std::string utf8 = std::wstring_convert<std::codecvt_utf8<wchar_t>>().to_bytes(path);
    int result = avformat_alloc_output_context2(&d->format, nullptr, d->formatName.c_str(), utf8.c_str());
    if (result < 0)
        return result;
    result = avio_open(&d->format->pb, utf8.c_str(), AVIO_FLAG_WRITE);
    if (result < 0) {
        avformat_free_context(d->format);
        // Back to null, so that Initialize may be called again with another path.
        d->format = nullptr;
    }
    return result < 0 ? result : 0;
}

int QvMediaFileWriter::AddStream(QvStreamEncoder& encoder)
{
    if (!d->format || d->headerWritten)
        return AVERROR(EINVAL);
    // An encoder without a context has no parameters to copy, so it must be initialized before it
    // is attached.
    const AVCodecContext* context = encoder.Context();
    if (!context)
        return AVERROR(EINVAL);
    AVStream* stream = avformat_new_stream(d->format, nullptr);
    if (!stream)
        return AVERROR(ENOMEM);
    const int result = avcodec_parameters_from_context(stream->codecpar, context);
    if (result < 0)
        return result;
    // This is only a request: the muxer may choose another time base when the header is written.
    stream->time_base = context->time_base;
    encoder.TagStream(&stream->metadata);
    if (context->codec_type == AVMEDIA_TYPE_VIDEO) {
        stream->avg_frame_rate = context->framerate;
        stream->sample_aspect_ratio = context->sample_aspect_ratio;
    }
    encoder.AttachTo(this, stream->index);
    return 0;
}

int QvMediaFileWriter::SetVideoEncoder(QvStreamEncoder& encoder)
{
    if (d->videoStream >= 0)
        return AVERROR(EEXIST);
    const int result = AddStream(encoder);
    if (result == 0)
        d->videoStream = encoder.StreamIndex();
    return result;
}

int QvMediaFileWriter::SetAudioEncoder(QvStreamEncoder& encoder)
{
    if (d->audioStream >= 0)
        return AVERROR(EEXIST);
    const int result = AddStream(encoder);
    if (result == 0)
        d->audioStream = encoder.StreamIndex();
    return result;
}

int QvMediaFileWriter::WritePacket(AVPacket* packet, int streamIndex, const AVCodecContext* encoder)
{
    if (!d->format || d->stopped)
        return AVERROR(EINVAL);
    if (!d->headerWritten) {
        const int result = avformat_write_header(d->format, nullptr);
        if (result < 0)
            return result;
        d->headerWritten = true;
    }
    packet->stream_index = streamIndex;
    // The stream's time base is final only after the header, hence the order. One frame in 1/25
    // becomes 512 ticks if the muxer chose 1/12800.
    av_packet_rescale_ts(packet, encoder->time_base, d->format->streams[streamIndex]->time_base);
    return av_interleaved_write_frame(d->format, packet);
}

int QvMediaFileWriter::Stop()
{
    if (!d->format || d->stopped)
        return AVERROR(EINVAL);
    // Set before any step that can fail, so a second Stop is refused and later packets are
    // rejected.
    d->stopped = true;
    if (!d->headerWritten) {
        const int result = avformat_write_header(d->format, nullptr);
        if (result < 0)
            return result;
        d->headerWritten = true;
    }
    int result = av_write_trailer(d->format);
    // The file is closed even when the trailer failed; the trailer's error is the one reported.
    const int closed = avio_closep(&d->format->pb);
    return result < 0 ? result : (closed < 0 ? closed : 0);
}

} // namespace tso::media

namespace tso::media {

std::string QvErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

} // namespace tso::media
