#pragma once

#include <cstddef>
#include <cstdint>

namespace kesp::ui::exporter {

/// What the exporter asks of the audio engine's mixer for one task's timeline.
class ExportAudioMixer {
public:
    virtual ~ExportAudioMixer() = default;
    virtual void ResetMixSession() = 0;
    /// Mixes `count` stereo sample frames from sample `start` into `buffer` (16-bit, interleaved);
    /// returns the sample frames written, 0 or less on failure.
    virtual int GetSamples(std::int64_t start, int count, void* buffer, std::size_t bufferSize) = 0;
};

} // namespace kesp::ui::exporter
