#pragma once

#include "engines/qvmedia/QvStreamEncoder.h"

#include <cstdint>
#include <vector>

namespace tso::media {

/// Stereo audio encoders: samples arrive as interleaved 16-bit sample frames (4 bytes each) in
/// any amounts and leave in the codec's frames of `FrameSamples()` sample frames. Codecs with a
/// fixed frame size get their last frame padded with silence on `Stop`; the others end with a
/// shorter frame.
class QvAudioStreamEncoder : public QvStreamEncoder {
public:
    int PushSamples(const void* samples, int sampleBytes) override;
    int Stop() override;
    /// Sample frames per codec frame.
    int FrameSamples() const { return m_frameSamples; }

protected:
    /// Opens `codecName` for 2 channels at `sampleRate` Hz; `bitrate` 0 leaves the codec's own;
    /// `options` "key=value:key=value" for the codec, or null.
    int OpenAudio(const char* codecName, int sampleRate, int bitrate, const char* options);

private:
    int EncodeBuffered(int sampleFrames);

    int m_frameSamples = 0;
    bool m_fixedFrames = false;
    std::vector<std::int16_t> m_pending; ///< interleaved left, right
};

/// PCM 16-bit little-endian. The rate is a code: 0 8000, 2 12000, 3 16000, 5 24000, 6 32000,
/// 7 44100, 8 48000, 10 88200, 11 96000 Hz; any other code means 48000.
class QvEncoderPCM : public QvAudioStreamEncoder {
public:
    /// `channelCode` 1 is stereo, the only layout written.
    int Initialize(int channelCode, int sampleRateCode);
    /// Whether the encoder can be written into files of this `QvMediaFileType`.
    bool SupportsFileType(int fileType) const;
    static int SampleRateOfCode(int sampleRateCode);
};

/// AAC (FFmpeg's own encoder, low complexity) in frames of 1024 sample frames.
class QvEncoderAAC : public QvAudioStreamEncoder {
public:
    /// `encoderType` 0 is the only kind; `channels` must be 2.
    int Initialize(int encoderType, int channels, int sampleRate, int bitrate);
    static std::vector<int> SupportedBitrates(int encoderType);
    /// The sample rates (Hz, ascending) the encoder takes; empty for an unknown encoder type.
    static std::vector<int> SupportedSampleRates(int encoderType);
    /// The highest bit rate (bit/s) for a channel count at a sample rate: 6144 bits per channel
    /// and frame of 1024 sample frames; 0 for an unknown encoder type.
    static int MaxBitrate(int encoderType, int channels, int sampleRate);
};

/// Which encoders the media library offers. `hardwareAAC` 0 means the AAC encoder is the
/// library's own (AAC encoder type 0); any other value would name a platform encoder.
struct QvMediaCodecOptions {
    std::uint8_t hardwareH264 = 0;
    std::uint8_t softwareAAC = 1;
};
QvMediaCodecOptions QvMediaGetCodecOptions();

} // namespace tso::media
