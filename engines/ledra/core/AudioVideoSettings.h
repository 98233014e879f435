#pragma once

#include "engines/ledra/core/Enumerations.h"
#include "engines/ledra/core/LedraTypes.h"

namespace kesp::ledra {

/// Picture and sound settings of a timeline: size, frame rate, length, pixel aspect and sample rate.
class AudioVideoSettings {
public:
    AudioVideoSettings() = default;
    /// The settings of a preset. Preset 0 is the library's defaults, those of a timeline that
    /// takes nothing from elsewhere; the library keeps no other preset and gives the defaults for
    /// every number.
    explicit AudioVideoSettings(int preset) { static_cast<void>(preset); }

    int Width() const { return m_width; }
    void SetWidth(int width) { m_width = width; }
    int Height() const { return m_height; }
    void SetHeight(int height) { m_height = height; }

    double FrameRate() const { return m_frameRate; }
    /// Throws std::invalid_argument "invalid frame rate" for a rate that is not positive and finite.
    void SetFrameRate(double frameRate);
    FrameCount_t FrameCount() const { return m_frameCount; }
    void SetFrameCount(FrameCount_t frameCount) { m_frameCount = frameCount; }

    PAR PixelAspectRatio() const { return m_par; }
    void SetPixelAspectRatio(PAR par) { m_par = par; }
    /// The ratio in force: the code's ratio, or the custom ratio when the code is custom.
    double PixelAspectRatioValue() const;
    double CustomPixelAspectRatioValue() const { return m_customPar; }
    void SetCustomPixelAspectRatio(double ratio) { m_customPar = ratio; }

    AudioSamplingRate AudioSampleRate() const { return m_sampleRate; }
    void SetAudioSampleRate(AudioSamplingRate rate) { m_sampleRate = rate; }

    bool operator==(const AudioVideoSettings& other) const;
    bool operator!=(const AudioVideoSettings& other) const { return !(*this == other); }

    /// Frames per second of a rate code; 0 for an unknown code.
    static double FrameRateFromEnum(int code);
    /// The code of a rate, VideoFrameRate_Custom when it is none of the listed rates.
    static VideoFrameRate FrameRateToEnum(double frameRate);
    /// A listed rate within 0.0005 of the given one becomes that rate exactly; others are unchanged.
    static double NormalizeFrameRate(double frameRate);
    static double MsPerFrame(double frameRate);

    /// The ratio of a pixel aspect code; 1 for the custom code and unknown codes.
    static double PARValue(PAR par);
    /// The code whose ratio is within 0.0001 of the given ratio, else PAR_Custom.
    static PAR PARFromValue(double ratio);

    /// Hertz of a sample rate code; 48000 for an unknown code.
    static int AudioSampleRateValue(AudioSamplingRate rate);
    /// The code of the nearest supported rate.
    static AudioSamplingRate AudioSampleRateFromValue(int hertz);

    /// The frame at toRate that contains the start of the given frame at fromRate.
    static FrameNumber SourceFrameToConformedFrame(FrameNumber frame, double fromRate, double toRate);

private:
    int m_width = 1920;
    int m_height = 1080;
    double m_frameRate = 30.0;
    FrameCount_t m_frameCount = 300;
    PAR m_par = PAR_Square;
    double m_customPar = 1.0;
    AudioSamplingRate m_sampleRate = AudioSamplingRate_48000;
};

} // namespace kesp::ledra
