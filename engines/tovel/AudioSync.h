#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kesp::ledra {
class MediaAsset;
}

namespace kesp::tovel {

class PlaybackEngine;

/// Lines up two recordings of the same event by the cross-correlation of their sound.
class AudioSync {
public:
    struct CorrelationResult {
        /// How well the sound matches at the best offset, 0 (not at all) to 1 (the same sound):
        /// the correlation peak normalised by the energies of the overlapping parts.
        double score = 0.0;
        /// Where `audio` stands against `video`, in samples at the rate asked for: the audio's
        /// sample at `offset` sounds with the video's first sample (negative: before it starts).
        std::int64_t offset = 0;
    };
    /// `progress(value, maximum)` is told how far the work is; `cancel`, when set, stops it
    /// early with a score of 0. Both may be null. Reads both files whole: call it on a worker
    /// thread. Throws std::runtime_error when either sound cannot be decoded.
    using Progress = std::function<void(int value, int maximum)>;

    /// Correlates the sound of `video` (its merged audio file when it has one, else its audio
    /// stream in use) with that of `audio`, both mixed to one channel, for playback at
    /// `sampleRate` by `engine`.
    static CorrelationResult CrossCorrelate(const std::shared_ptr<PlaybackEngine>& engine,
                                            const std::shared_ptr<ledra::MediaAsset>& video,
                                            const std::shared_ptr<ledra::MediaAsset>& audio, int sampleRate,
                                            const Progress& progress, std::atomic<bool>* cancel);

    /// The same on two single-channel signals at one rate; `offset` in their samples.
    static CorrelationResult CrossCorrelateSignals(const std::vector<float>& video, const std::vector<float>& audio,
                                                   std::atomic<bool>* cancel);
};

} // namespace kesp::tovel
