#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kesp::tovel {

/// The levels of one block of sound on one bus: peaks per channel, linear (1.0 = 0 dBFS, the
/// mix may go above it before the output limits it), and whether a channel went above full scale.
struct AudioLevelRecord {
    /// Non-zero when the record carries levels (1: measured from a mixed block).
    std::int32_t status = 0;
    float left = 0.0f;
    float right = 0.0f;
    std::uint8_t clippedLeft = 0;
    std::uint8_t clippedRight = 0;
    std::uint8_t reserved[2] = {0, 0};

    bool operator==(const AudioLevelRecord& other) const
    {
        return status == other.status && left == other.left && right == other.right && clippedLeft == other.clippedLeft
            && clippedRight == other.clippedRight;
    }
    bool operator!=(const AudioLevelRecord& other) const { return !(*this == other); }
};

/// A record (status 1) of the peaks `left` and `right`, each flagged when above full scale.
AudioLevelRecord StereoLevels(float left, float right);
/// The peaks and clip flags of `frames` interleaved stereo sample frames (status 1).
AudioLevelRecord MeasureStereoLevels(const float* samples, std::size_t frames);
/// The same of `samples`, which are added into `into` as they are measured.
AudioLevelRecord AddStereoMeasured(const float* samples, std::size_t frames, float* into);

/// The levels of one block: one record per sound track in track order, and the master mix.
struct AudioMetrics {
    std::vector<AudioLevelRecord> tracks;
    AudioLevelRecord master;
};

/// Told about metering by the playback engine, possibly on its mix thread: a continuous run
/// starts (poll `CurrentPlaybackMetrics` every `refreshRateMs` or so) and stops, and the levels
/// of a single played frame.
class AbstractAudioMeterObserver {
public:
    virtual ~AbstractAudioMeterObserver();
    virtual void MeterPlaybackStarted(std::int32_t refreshRateMs) = 0;
    virtual void MeterPlaybackStopped() = 0;
    virtual void MeterRenderOneShotMetrics(const AudioMetrics& metrics) = 0;
};

} // namespace kesp::tovel
