/*
 * Paints the waveform stored in a peak file into a caller's 32-bit pixel buffer. The constructor
 * and the range setter just store settings; CreateImage reads the peak file anew on each call,
 * maps each pixel column to a span of time and then of peaks, and turns the extremes found there
 * into bar heights through Level. Positions are kept in seconds, so the stream's rate and the peak
 * file's rate may differ.
 */
#include "engines/tovel/WaveformPreview.h"

#include "engines/tovel/WaveformPeakFileHelper.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kesp::tovel {

WaveformPreview::WaveformPreview(int sampleRate, std::int64_t sampleCount, int channels, const std::wstring& peakFile,
                                 double startOffsetSeconds)
    : m_sampleRate(sampleRate)
    , m_sampleCount(sampleCount)
    , m_channels(channels)
    , m_peakFile(peakFile)
    , m_start(startOffsetSeconds)
{
}

void WaveformPreview::SetPreviewRangeSamples(std::int64_t firstSample, std::int64_t lastSample)
{
    const double rate = m_sampleRate > 0 ? double(m_sampleRate) : 1.0;
    m_rangeStart = double(firstSample) / rate;
    m_rangeEnd = double(lastSample) / rate;
    // Without this flag an empty range would look like no range at all to CreateImage, which would
    // then draw the whole length.
    m_emptyRange = lastSample <= firstSample;
}

double WaveformPreview::Level(double amplitude, Scale scale)
{
    amplitude = std::clamp(std::abs(amplitude), 0.0, 1.0);
    if (scale != Scale_Decibel)
        return amplitude;
    if (amplitude <= 0.001) // -60 dB and below
        return 0.0;
    // Maps -60..0 dB linearly to 0..1: 0.1 is -20 dB and gives 1 - 20/60, about 0.67. The early
    // return above also keeps zero away from log10.
    return std::clamp(1.0 + 20.0 * std::log10(amplitude) / 60.0, 0.0, 1.0);
}

int WaveformPreview::CreateImage(int width, int height, int format, unsigned char* bits, std::size_t bytes) const
{
    // Rows are packed without padding, width times 4 bytes each, top row first.
    if (width <= 0 || height <= 0 || format != 1 || !bits || bytes < std::size_t(width) * std::size_t(height) * 4
        || m_sampleRate <= 0)
        return Result_BadArguments;
    WaveformPeakFileHelper::Peaks peaks;
    if (!WaveformPeakFileHelper::ReadPeaks(QString::fromStdWString(m_peakFile), peaks) || peaks.channels <= 0
        || peaks.sampleRate <= 0 || peaks.samplesPerPeak <= 0)
        return Result_UnreadablePeaks;
    const std::size_t count = peaks.Count();
    const int channels = peaks.channels;
    auto* pixels = reinterpret_cast<std::uint32_t*>(bits);
    std::fill(pixels, pixels + std::size_t(width) * std::size_t(height), m_background);
    if (m_emptyRange)
        return Result_Ok;
    // A stream whose length is not known yet lasts as long as its peaks.
    const double seconds = m_sampleCount > 0 ? double(m_sampleCount) / m_sampleRate
                                             : double(count) * peaks.samplesPerPeak / peaks.sampleRate;
    const double peaksPerSecond = double(peaks.sampleRate) / peaks.samplesPerPeak;
    const bool ranged = m_rangeEnd > m_rangeStart;
    const double begin = m_start + (ranged ? m_rangeStart : 0.0);
    const double span = ranged ? m_rangeEnd - m_rangeStart : seconds;
    const int bands = m_style == Style_Combined ? 1 : channels;
    const auto fill = [&](int x, int top, int bottom) {
        top = std::clamp(top, 0, height - 1);
        bottom = std::clamp(bottom, 0, height - 1);
        for (int y = top; y <= bottom; ++y)
            pixels[std::size_t(y) * width + x] = m_waveform;
    };
    for (int x = 0; x < width; ++x) {
        // The peaks of the time this column covers; at least one.
        const double from = (begin + span * x / width) * peaksPerSecond;
        const double to = (begin + span * (x + 1) / width) * peaksPerSecond;
        // A hair of slack, so that a column ending on a peak's start does not take that peak.
        constexpr double slack = 1e-6;
        // At 48000 Hz and 256 samples per peak there are 187.5 peaks a second; one second over 100
        // columns gives column 1 the stretch 1.875 to 3.75, so peaks 1 to 3. Neighbouring columns
        // may share a peak.
        std::size_t first = std::size_t(std::max(0.0, std::floor(from + slack)));
        std::size_t last = std::size_t(std::max(0.0, std::ceil(to - slack)));
        if (first >= count)
            continue;
        // The check above guarantees first + 1 <= count, which std::clamp needs for valid bounds.
        last = std::clamp(last, first + 1, count);
        for (int band = 0; band < bands; ++band) {
            // Starting at zero makes a two-sided bar reach the centre line even when the samples
            // all lie on one side; silence still paints one row.
            int low = 0, high = 0;
            for (int channel = 0; channel < channels; ++channel) {
                if (m_style != Style_Combined && channel != band)
                    continue;
                for (std::size_t i = first; i < last; ++i) {
                    const std::size_t at = (i * channels + channel) * 2;
                    low = std::min<int>(low, peaks.values[at]);
                    high = std::max<int>(high, peaks.values[at + 1]);
                }
            }
            // Computing both edges from the full height spreads the remainder without gaps: 101
            // rows in two bands give 0-49 and 50-100.
            const int bandTop = height * band / bands;
            const int bandBottom = height * (band + 1) / bands - 1;
            const int bandHeight = bandBottom - bandTop + 1;
            const double lowLevel = Level(low / 32767.0, m_scale);
            const double highLevel = Level(high / 32767.0, m_scale);
            if (m_style == Style_Rectified) {
                const double level = std::max(lowLevel, highLevel);
                fill(x, bandBottom - int(std::lround(level * (bandHeight - 1))), bandBottom);
            } else {
                const double mid = bandTop + (bandHeight - 1) / 2.0;
                const double half = (bandHeight - 1) / 2.0;
                // In a single band of 101 rows, mid and half are both 50, so a high level of 0.5
                // and a low level of 1 fill rows 25 to 100.
                fill(x, int(std::lround(mid - highLevel * half)), int(std::lround(mid + lowLevel * half)));
            }
        }
    }
    return Result_Ok;
}

} // namespace kesp::tovel
