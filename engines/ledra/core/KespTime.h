#pragma once

#include "engines/ledra/core/LedraTypes.h"

#include <cstdint>

namespace kesp::ledra {

class AudioVideoSettings;

/// A position in time at a frame rate, readable as a frame, a fractional frame, milliseconds
/// or seconds. This is the one converter between frames and milliseconds of the library.
///
/// The milliseconds of frame f are the first whole millisecond at or after the frame's start,
/// and the frame of a millisecond is the frame that contains it; since every frame is longer
/// than a millisecond, frame -> milliseconds -> frame gives back every frame, negative ones
/// included. The NTSC rates (23.976, 29.97, 47.952, 59.94, 119.88) are computed as the exact
/// ratios n * 1000 / 1001.
class KespTime {
public:
    /// Throws std::invalid_argument "invalid frame rate" for a rate that is not positive and finite.
    KespTime(double frameRate, int sampleRate);
    explicit KespTime(const AudioVideoSettings& settings);

    double FrameRate() const { return m_frameRate; }
    int SampleRate() const { return m_sampleRate; }

    void SetFrame(FrameNumber frame);
    void SetSubFrame(SubFrameNumber subFrame);
    void SetMilliseconds(TimeMs milliseconds);
    void SetSeconds(double seconds);

    /// The frame that contains the time.
    FrameNumber Frame() const;
    SubFrameNumber SubFrame() const;
    TimeMs Milliseconds() const;
    double Seconds() const;
    /// The audio sample that holds the time at the sample rate (0 is the first sample of frame 0).
    std::int64_t SampleNumber() const;

    static TimeMs FrameToMilliseconds(FrameNumber frame, double frameRate);
    static FrameNumber MillisecondsToFrame(TimeMs milliseconds, double frameRate);

private:
    enum class Source { Frame, SubFrame, Milliseconds };

    double m_frameRate;
    int m_sampleRate;
    std::int64_t m_rateNumerator; // frames per second = numerator / denominator
    std::int64_t m_rateDenominator;
    Source m_source = Source::Frame;
    std::int64_t m_whole = 0; // the frame or the milliseconds, by source
    double m_subFrame = 0.0;
};

} // namespace kesp::ledra
