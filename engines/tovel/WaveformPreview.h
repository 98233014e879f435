#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kesp::tovel {

/// Draws the picture of a stream's sound from its peak file (`WaveformPeakFileHelper`): column
/// by column, the smallest and largest sample of the time the column covers, in the waveform
/// colour (white unless set) on the background colour (transparent unless set).
class WaveformPreview {
public:
    /// 0 each channel in a band of its own, min to max; 1 each channel rectified, rising from
    /// the bottom of its band; 2 the channels combined in one band, min to max.
    enum Style { Style_Channels = 0, Style_Rectified = 1, Style_Combined = 2 };
    /// 0 amplitude as it is; 1 in decibels from -60 dB (bottom) to 0 dB.
    enum Scale { Scale_Linear = 0, Scale_Decibel = 1 };
    /// `CreateImage`'s answers.
    enum Result { Result_Ok = 0, Result_BadArguments = 1, Result_UnreadablePeaks = 2 };

    /// The stream's rate, length in samples (0: as long as the peaks) and channels, its peak file, and the time in
    /// seconds of the file's first sample that the picture starts at.
    WaveformPreview(int sampleRate, std::int64_t sampleCount, int channels, const std::wstring& peakFile,
                    double startOffsetSeconds);

    void SetStyle(Style style) { m_style = style; }
    void SetScale(Scale scale) { m_scale = scale; }
    void SetPreviewStyle(Style style) { SetStyle(style); }
    void SetPreviewScale(Scale scale) { SetScale(scale); }
    /// The picture covers the stream's time [start, end] in seconds (the start offset added);
    /// an end not after the start goes back to the whole stream.
    void SetPreviewRangeTime(double startSeconds, double endSeconds)
    {
        m_rangeStart = startSeconds;
        m_rangeEnd = endSeconds;
        m_emptyRange = false;
    }
    /// The picture covers the stream's samples [first, last) at its rate (the start offset
    /// added); a range of no samples draws the background only.
    void SetPreviewRangeSamples(std::int64_t firstSample, std::int64_t lastSample);
    /// Colours as four bytes: red, green, blue, alpha.
    void SetBackgroundColor(const unsigned char rgba[4]) { m_background = Pixel(rgba); }
    void SetWaveformColor(const unsigned char rgba[4]) { m_waveform = Pixel(rgba); }

    /// Draws into `bits` (`width` x `height` pixels of 32-bit ARGB, `bytes` long; format 1 is the
    /// only one). A result other than 0 leaves `bits` as they were.
    int CreateImage(int width, int height, int format, unsigned char* bits, std::size_t bytes) const;

    /// The height (0 to 1) a peak value reaches on the scale: linear or decibels.
    static double Level(double amplitude, Scale scale);

private:
    static std::uint32_t Pixel(const unsigned char rgba[4])
    {
        return (std::uint32_t(rgba[3]) << 24) | (std::uint32_t(rgba[0]) << 16) | (std::uint32_t(rgba[1]) << 8)
            | std::uint32_t(rgba[2]);
    }

    int m_sampleRate;
    std::int64_t m_sampleCount;
    int m_channels;
    std::wstring m_peakFile;
    double m_start;
    double m_rangeStart = 0.0;
    double m_rangeEnd = 0.0;
    bool m_emptyRange = false;
    std::uint32_t m_background = 0u;
    std::uint32_t m_waveform = 0xffffffffu;
    Style m_style = Style_Combined;
    Scale m_scale = Scale_Decibel;
};

} // namespace kesp::tovel
