/*
 * Opens a video file, notes its key frames and hands out single pictures by frame number. If a
 * step of the constructor fails, IsOpen() stays false and Frame returns false at once. Otherwise
 * Frame decides between seeking and decoding on, feeds packets until the wanted frame comes out
 * and passes it to Scale. The read position and the one reused AVFrame carry over between calls,
 * so calls on one object must not overlap.
 */
#pragma once

// The bare FFmpeg program the picture benchmarks measure the media reads against: one decoder
// on one open file, decoding forward and seeking only when a key frame lies between the last
// decoded frame and the one asked for, each frame scaled by libswscale straight to the size
// asked for as BGRA bytes. It decodes on one thread unless told otherwise (0: as many as
// FFmpeg picks).

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace zdbench {

class BareFfmpegDecoder {
public:
    explicit BareFfmpegDecoder(const std::string& path, int threads = 1)
    {
        if (avformat_open_input(&m_format, path.c_str(), nullptr, nullptr) < 0
            || avformat_find_stream_info(m_format, nullptr) < 0)
            return;
        m_stream = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (m_stream < 0)
            return;
        AVStream* stream = m_format->streams[m_stream];
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        m_decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
        // The thread count has to be set before avcodec_open2, which sets up the threading.
        if (m_decoder)
            m_decoder->thread_count = threads;
        if (!m_decoder || avcodec_parameters_to_context(m_decoder, stream->codecpar) < 0
            || avcodec_open2(m_decoder, codec, nullptr) < 0)
            return;
        m_timeBase = av_q2d(stream->time_base);
        m_rate = av_q2d(stream->avg_frame_rate);
        m_start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
        // Index uses m_timeBase, m_rate and m_start, so they are set first. Without index entries
        // m_keys stays empty, and Frame then seeks only for a repeated or earlier index.
        for (int i = 0; i < avformat_index_get_entries_count(stream); ++i) {
            const AVIndexEntry* entry = avformat_index_get_entry(stream, i);
            if (entry && (entry->flags & AVINDEX_KEYFRAME))
                m_keys.push_back(Index(entry->timestamp));
        }
        m_packet = av_packet_alloc();
        m_frame = av_frame_alloc();
        m_open = m_packet && m_frame && m_rate > 0.0;
    }
    // Also cleans up after a constructor that returned early, as these FFmpeg calls accept null
    // pointers.
    ~BareFfmpegDecoder()
    {
        sws_freeContext(m_scaler);
        av_frame_free(&m_frame);
        av_packet_free(&m_packet);
        avcodec_free_context(&m_decoder);
        avformat_close_input(&m_format);
    }
    BareFfmpegDecoder(const BareFfmpegDecoder&) = delete;
    BareFfmpegDecoder& operator=(const BareFfmpegDecoder&) = delete;

    bool IsOpen() const { return m_open; }
    int Width() const { return m_decoder ? m_decoder->width : 0; }
    int Height() const { return m_decoder ? m_decoder->height : 0; }

    /// Frame `index` (display order) scaled to `width` x `height` into `bgra` (rows of
    /// `bytesPerLine`); false when it cannot be decoded.
    bool Frame(int index, int width, int height, std::uint8_t* bgra, int bytesPerLine)
    {
        if (!m_open)
            return false;
        // With keys at 0, 12 and 24 and m_last at 5, index 9 decodes on, index 14 seeks and so
        // skips the frames before 12, and index 3 or 5 seeks back.
        if (index <= m_last || KeyBetween(m_last, index)) {
            const double seconds = index / m_rate;
            // At 25 frames a second and a time base of 1/12800, index 10 is 0.4 s, so 5120 ticks
            // after m_start. The backward flag asks for a key frame at or before that.
            const auto target = m_start + static_cast<std::int64_t>(std::llround(seconds / m_timeBase));
            if (av_seek_frame(m_format, m_stream, target, AVSEEK_FLAG_BACKWARD) < 0)
                return false;
            // Frames still buffered from before the seek would otherwise come out first and be
            // taken for the new position.
            avcodec_flush_buffers(m_decoder);
            m_draining = false;
            m_last = -1;
        }
        while (true) {
            const int received = avcodec_receive_frame(m_decoder, m_frame);
            if (received == 0) {
                const std::int64_t pts = m_frame->best_effort_timestamp;
                m_last = pts == AV_NOPTS_VALUE ? m_last + 1 : Index(pts);
                // Earlier frames are decoded and dropped. If no frame has exactly this number, the
                // next higher one is delivered.
                if (m_last >= index)
                    return Scale(width, height, bgra, bytesPerLine);
                continue;
            }
            if (received != AVERROR(EAGAIN) || m_draining)
                return false;
            if (av_read_frame(m_format, m_packet) < 0) {
                // The null packet makes the decoder release the frames it still holds, so the last
                // pictures of the file can be reached.
                avcodec_send_packet(m_decoder, nullptr);
                m_draining = true;
                continue;
            }
            if (m_packet->stream_index == m_stream)
                avcodec_send_packet(m_decoder, m_packet);
            av_packet_unref(m_packet);
        }
    }

private:
    int Index(std::int64_t pts) const { return static_cast<int>(std::llround((pts - m_start) * m_timeBase * m_rate)); }
    bool KeyBetween(int last, int index) const
    {
        for (int key : m_keys) {
            if (key > last && key <= index)
                return true;
        }
        return false;
    }
    bool Scale(int width, int height, std::uint8_t* bgra, int bytesPerLine)
    {
        m_scaler = sws_getCachedContext(m_scaler, m_frame->width, m_frame->height, AVPixelFormat(m_frame->format),
                                        width, height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!m_scaler)
            return false;
        // BGRA is packed into one plane, so `bgra` needs `height` rows of at least 4 x `width`
        // bytes each.
        std::uint8_t* planes[4] = {bgra, nullptr, nullptr, nullptr};
        int strides[4] = {bytesPerLine, 0, 0, 0};
        sws_scale(m_scaler, m_frame->data, m_frame->linesize, 0, m_frame->height, planes, strides);
        return true;
    }

    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_decoder = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    SwsContext* m_scaler = nullptr;
    int m_stream = -1;
    double m_timeBase = 0.0;
    double m_rate = 0.0;
    std::int64_t m_start = 0;
    std::vector<int> m_keys;
    int m_last = -1;
    bool m_draining = false;
    bool m_open = false;
};

} // namespace zdbench
