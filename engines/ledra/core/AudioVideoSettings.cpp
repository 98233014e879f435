/*
 * Maps the codes for frame rate, pixel aspect and sample rate to numbers and back, and compares
 * settings field by field. Each code family has a constant table indexed by its code, so the order
 * of a table must follow its enum. Lookups by code check the range first and fall back to a fixed
 * value. Lookups by number scan the same table, with a tolerance for rates and ratios and by
 * nearest distance for hertz.
 */
#include "engines/ledra/core/AudioVideoSettings.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace kesp::ledra {

namespace {

constexpr double kFrameRates[] = {
    24000.0 / 1001.0, 24.0, 25.0, 30000.0 / 1001.0, 30.0, 50.0, 60000.0 / 1001.0, 60.0,
};

// PAR_Custom (8) is one past the last entry, so a code must be range-checked before it indexes
// this table.
constexpr double kPixelAspectRatios[] = {
    1.0, 10.0 / 11.0, 40.0 / 33.0, 59.0 / 54.0, 118.0 / 81.0, 4.0 / 3.0, 1.5, 2.0,
};

constexpr int kSampleRates[] = {8000, 12000, 16000, 24000, 32000, 44100, 48000, 88200, 96000};

} // namespace

void AudioVideoSettings::SetFrameRate(double frameRate)
{
    // The finite test is needed beside the sign test, since NaN and positive infinity both pass
    // `<= 0.0` unnoticed.
    if (!std::isfinite(frameRate) || frameRate <= 0.0)
        throw std::invalid_argument("invalid frame rate");
    m_frameRate = frameRate;
}

double AudioVideoSettings::PixelAspectRatioValue() const { return m_par == PAR_Custom ? m_customPar : PARValue(m_par); }

bool AudioVideoSettings::operator==(const AudioVideoSettings& other) const
{
    return m_width == other.m_width && m_height == other.m_height && m_frameRate == other.m_frameRate
        && m_frameCount == other.m_frameCount && m_par == other.m_par && m_customPar == other.m_customPar
        && m_sampleRate == other.m_sampleRate;
}

double AudioVideoSettings::FrameRateFromEnum(int code)
{
    if (code < VideoFrameRate_23_976 || code > VideoFrameRate_60)
        return 0.0;
    return kFrameRates[code - VideoFrameRate_23_976];
}

VideoFrameRate AudioVideoSettings::FrameRateToEnum(double frameRate)
{
    for (int code = VideoFrameRate_23_976; code <= VideoFrameRate_60; ++code) {
        // 23.976 is about 0.00002 from 24000/1001 and matches, while 24 is 0.024 away, so two
        // listed rates can't both match.
        if (std::fabs(frameRate - kFrameRates[code - VideoFrameRate_23_976]) < 5e-4)
            return static_cast<VideoFrameRate>(code);
    }
    return VideoFrameRate_Custom;
}

double AudioVideoSettings::NormalizeFrameRate(double frameRate)
{
    const VideoFrameRate code = FrameRateToEnum(frameRate);
    return code == VideoFrameRate_Custom ? frameRate : FrameRateFromEnum(code);
}

double AudioVideoSettings::MsPerFrame(double frameRate) { return 1000.0 / frameRate; }

double AudioVideoSettings::PARValue(PAR par)
{
    if (par < PAR_Square || par > PAR_Anamorphic2To1)
        return 1.0;
    return kPixelAspectRatios[par];
}

PAR AudioVideoSettings::PARFromValue(double ratio)
{
    for (int code = PAR_Square; code <= PAR_Anamorphic2To1; ++code) {
        if (std::fabs(ratio - kPixelAspectRatios[code]) < 1e-4)
            return static_cast<PAR>(code);
    }
    return PAR_Custom;
}

int AudioVideoSettings::AudioSampleRateValue(AudioSamplingRate rate)
{
    if (rate < AudioSamplingRate_8000 || rate > AudioSamplingRate_96000)
        return 48000;
    return kSampleRates[rate];
}

AudioSamplingRate AudioVideoSettings::AudioSampleRateFromValue(int hertz)
{
    int best = 0;
    for (int code = 1; code <= AudioSamplingRate_96000; ++code) {
        // The strict comparison gives a tie to the lower rate: 10000 is 2000 from both 8000 and
        // 12000 and becomes 8000.
        if (std::abs(kSampleRates[code] - hertz) < std::abs(kSampleRates[best] - hertz))
            best = code;
    }
    return static_cast<AudioSamplingRate>(best);
}

FrameNumber AudioVideoSettings::SourceFrameToConformedFrame(FrameNumber frame, double fromRate, double toRate)
{
    if (!(fromRate > 0.0) || !(toRate > 0.0))
        throw std::invalid_argument("invalid frame rate");
    // Floor keeps negative frames consistent: from 24 to 30, frame 10 gives 12.5 and so 12, frame
    // -1 gives -1.25 and so -2. The small addend lifts a quotient that rounding left just under a
    // whole frame.
    return static_cast<FrameNumber>(std::floor(static_cast<double>(frame) * toRate / fromRate + 1e-9));
}

} // namespace kesp::ledra
