#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace kesp::tovel {

/// Decodes one audio stream of a media file with FFmpeg to interleaved 32-bit float samples,
/// resampled with libswresample to the rate asked for. Reads the whole stream: call it on a
/// worker thread. Each call opens the file for itself.
class AudioFileDecoder {
public:
    /// Receives decoded samples: `frames` frames of `channels` interleaved values in [-1, 1].
    /// Returning false stops the decoding (and `Decode` returns false).
    using Sink = std::function<bool(const float* samples, int frames, int channels)>;

    struct Format {
        int sampleRate = 0;
        int channels = 0;
    };

    /// `streamOrdinal`: which of the file's audio streams (0 the first). `sampleRate` 0 keeps
    /// the stream's own rate. `format` receives the rate and channel count of what the sink
    /// gets, before the first call of the sink. False, with a reason in `error`, when the file,
    /// the stream or its codec cannot be used.
    static bool Decode(const QString& path, int streamOrdinal, int sampleRate, const Sink& sink, Format* format,
                       QString* error);
    /// The first audio stream of the file at `sampleRate` as interleaved stereo (a mono stream
    /// on both sides, further channels left out); empty when the file cannot be decoded.
    static std::vector<float> DecodeStereo(const QString& path, int sampleRate);
};

} // namespace kesp::tovel
