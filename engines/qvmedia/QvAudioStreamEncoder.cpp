/*
 * Collects interleaved stereo 16-bit samples and cuts them into codec frames, with PCM and AAC
 * front ends that choose the codec and its settings. Initialize goes through OpenAudio, which
 * fixes the frame size. PushSamples then appends to m_pending and drains whole frames through
 * EncodeBuffered, and Stop sends the remainder before the base class stops.
 */
#include "engines/qvmedia/QvAudioStreamEncoder.h"

#include "engines/qvmedia/QvMediaFileWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tso::media {

int QvAudioStreamEncoder::OpenAudio(const char* codecName, int sampleRate, int bitrate, const char* options)
{
    const AVCodec* codec = nullptr;
    if (const int created = CreateContext(codecName, &codec))
        return created;
    AVCodecContext* c = m_context;
    c->sample_rate = sampleRate;
    av_channel_layout_default(&c->ch_layout, 2);
    // EncodeBuffered fills only S16 and FLTP frames, so a codec has to list one of these first.
    c->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    // One tick is one sample frame: at 48000 Hz the second AAC frame starts at pts 1024, about
    // 21.3 ms.
    c->time_base = AVRational{1, sampleRate};
    if (bitrate > 0)
        c->bit_rate = bitrate;
    c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int result = OpenContext(codec, options);
    if (result < 0)
        return result;
    // The codec sets frame_size while it opens, so it can be read only after OpenContext. Codecs
    // without a fixed size are fed blocks of 1024.
    m_fixedFrames = !(codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) && m_context->frame_size > 0;
    m_frameSamples = m_fixedFrames ? m_context->frame_size : 1024;
    m_pending.clear();
    return 0;
}

int QvAudioStreamEncoder::EncodeBuffered(int sampleFrames)
{
    // The unref also resets the frame's fields, so sample count, format and layout must be set
    // again before av_frame_get_buffer, which sizes the buffer from them.
    av_frame_unref(m_frame);
    m_frame->nb_samples = sampleFrames;
    m_frame->format = m_context->sample_fmt;
    m_frame->sample_rate = m_context->sample_rate;
    av_channel_layout_copy(&m_frame->ch_layout, &m_context->ch_layout);
    int result = av_frame_get_buffer(m_frame, 0);
    if (result < 0)
        return result;
    const std::int16_t* in = m_pending.data();
    if (m_context->sample_fmt == AV_SAMPLE_FMT_S16) {
        std::memcpy(m_frame->data[0], in, std::size_t(sampleFrames) * 4);
    } else if (m_context->sample_fmt == AV_SAMPLE_FMT_FLTP) {
        auto* left = reinterpret_cast<float*>(m_frame->data[0]);
        auto* right = reinterpret_cast<float*>(m_frame->data[1]);
        for (int i = 0; i < sampleFrames; ++i) {
            // Dividing by 32768 maps -32768 to -1.0 and 16384 to 0.5; 32767 stays just below 1.0.
            left[i] = float(in[2 * i]) / 32768.0f;
            right[i] = float(in[2 * i + 1]) / 32768.0f;
        }
    } else {
        return AVERROR(ENOSYS);
    }
    m_frame->pts = m_nextPts;
    m_nextPts += sampleFrames;
    // Two values go per sample frame, so m_pending again starts at the next unsent left sample.
    // They are gone before Encode runs, so its failure does not queue them again.
    m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(sampleFrames) * 2);
    return Encode(m_frame);
}

int QvAudioStreamEncoder::PushSamples(const void* samples, int sampleBytes)
{
    // Only whole sample frames are taken, which keeps left and right aligned in m_pending. Null is
    // accepted with zero bytes.
    if (!m_context || m_stopped || sampleBytes < 0 || sampleBytes % 4 != 0 || (sampleBytes > 0 && !samples))
        return AVERROR(EINVAL);
    const auto* in = static_cast<const std::int16_t*>(samples);
    // Counts 16-bit values, not bytes: 4096 bytes add 2048 values, or 1024 sample frames, exactly
    // one AAC frame.
    m_pending.insert(m_pending.end(), in, in + sampleBytes / 2);
    while (int(m_pending.size() / 2) >= m_frameSamples) {
        const int result = EncodeBuffered(m_frameSamples);
        if (result < 0)
            return result;
    }
    return 0;
}

int QvAudioStreamEncoder::Stop()
{
    if (!m_context || m_stopped)
        return AVERROR(EINVAL);
    // A successful PushSamples leaves less than one frame, so a single further frame empties the
    // buffer. With 300 left, AAC sends 1024 after padding and PCM sends 300.
    const int left = int(m_pending.size() / 2);
    if (left > 0) {
        // A codec of fixed frames takes a whole last frame: the tail is padded with silence.
        if (m_fixedFrames)
            m_pending.resize(std::size_t(m_frameSamples) * 2, 0);
        const int result = EncodeBuffered(m_fixedFrames ? m_frameSamples : left);
        if (result < 0)
            return result;
    }
    return QvStreamEncoder::Stop();
}

int QvEncoderPCM::SampleRateOfCode(int code)
{
    switch (code) {
    case 0: return 8000;
    case 2: return 12000;
    case 3: return 16000;
    case 5: return 24000;
    case 6: return 32000;
    case 7: return 44100;
    case 10: return 88200;
    case 11: return 96000;
    default: return 48000;
    }
}

int QvEncoderPCM::Initialize(int channelCode, int sampleRateCode)
{
    if (channelCode != 1)
        return AVERROR(EINVAL);
    return OpenAudio("pcm_s16le", SampleRateOfCode(sampleRateCode), 0, nullptr);
}

bool QvEncoderPCM::SupportsFileType(int fileType) const
{
    return fileType == QvMediaFileType_AVI || fileType == QvMediaFileType_MOV || fileType == QvMediaFileType_WAV;
}

int QvEncoderAAC::Initialize(int encoderType, int channels, int sampleRate, int bitrate)
{
    if (encoderType != 0 || channels != 2 || sampleRate <= 0)
        return AVERROR(EINVAL);
    // The fast coder: the default two-loop search leaves a loud steady tone only about 32 dB
    // above its quantisation noise at 192 kbit/s; the fast one keeps it far above 60 dB.
    return OpenAudio("aac", sampleRate, bitrate, "aac_coder=fast");
}

std::vector<int> QvEncoderAAC::SupportedBitrates(int encoderType)
{
    if (encoderType != 0)
        return {};
    return {32000,  64000,  96000,  112000, 128000, 160000, 192000, 224000, 256000,
            320000, 384000, 448000, 512000, 640000, 768000, 896000, 1024000};
}

std::vector<int> QvEncoderAAC::SupportedSampleRates(int encoderType)
{
    if (encoderType != 0)
        return {};
    return {7350, 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000};
}

int QvEncoderAAC::MaxBitrate(int encoderType, int channels, int sampleRate)
{
    if (encoderType != 0 || channels <= 0 || sampleRate <= 0)
        return 0;
    // The encoder refuses more than 6144 bits per channel in a frame of 1024 sample frames.
    return static_cast<int>(std::min<std::int64_t>(std::int64_t(6144) * channels * sampleRate / 1024, INT32_MAX));
}

QvMediaCodecOptions QvMediaGetCodecOptions() { return {}; }

} // namespace tso::media
