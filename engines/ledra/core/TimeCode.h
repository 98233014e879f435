#pragma once

#include "engines/ledra/core/LedraTypes.h"

#include <string>

namespace kesp::ledra {

/// A time code "HH:MM:SS:FF" at a frame rate. Frames count at the nominal (whole) rate of the
/// frame rate, so 29.97 counts 30 frames to the second (no dropped frame numbers); a negative
/// time code is written with a leading "-".
class TimeCode {
public:
    TimeCode() = default;
    /// The zero time code at a rate.
    explicit TimeCode(double frameRate);

    static TimeCode FromFrame(FrameNumber frame, double frameRate);
    /// Parses "HH:MM:SS:FF" (exactly four fields of digits, an optional leading "-", surrounding
    /// blanks ignored; minutes and seconds below 60, frames below the nominal rate) into timeCode.
    /// Returns false and leaves timeCode unchanged when the text does not parse.
    static bool FromString(const std::string& text, double frameRate, TimeCode& timeCode);
    static bool FromString(const std::wstring& text, double frameRate, TimeCode& timeCode);

    FrameNumber ToFrame() const;
    std::string ToString() const;
    std::wstring ToWideString() const;

    double FrameRate() const { return m_frameRate; }
    bool IsNegative() const { return m_negative; }
    int Hours() const { return m_hours; }
    int Minutes() const { return m_minutes; }
    int Seconds() const { return m_seconds; }
    int Frames() const { return m_frames; }

    /// Frames per second of the frame numbering at a rate: the rate rounded to a whole number, at least 1.
    static int NominalFrameRate(double frameRate);

    bool operator==(const TimeCode& other) const
    {
        return ToFrame() == other.ToFrame() && m_frameRate == other.m_frameRate;
    }
    bool operator!=(const TimeCode& other) const { return !(*this == other); }

private:
    double m_frameRate = 30.0;
    bool m_negative = false;
    int m_hours = 0;
    int m_minutes = 0;
    int m_seconds = 0;
    int m_frames = 0;
};

} // namespace kesp::ledra
