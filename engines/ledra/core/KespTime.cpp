/*
 * Holds a time in the unit it was set in and converts when it is read, so reading back the same
 * unit adds no rounding. The constructor turns the rate into an integer ratio, which the
 * conversions use in place of the rate as given. The last setter decides m_source, and the readers
 * switch on it: whole frames and milliseconds go mainly through 64-bit integer arithmetic,
 * fractional frames through doubles with a small tolerance. The static helpers run the same path
 * on a temporary object.
 */
#include "engines/ledra/core/KespTime.h"

#include "engines/ledra/core/AudioVideoSettings.h"

#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>

namespace kesp::ledra {

namespace {

struct Ratio {
    std::int64_t numerator;
    std::int64_t denominator;
};

// Tolerance for reading a fractional frame that is a whole frame up to rounding noise.
constexpr double kWholeFrameTolerance = 1e-9;

Ratio RateRatio(double rate)
{
    if (!std::isfinite(rate) || rate <= 0.0)
        throw std::invalid_argument("invalid frame rate");
    // The NTSC rates are tried before the whole and decimal ones, so that 29.97 becomes 30000/1001
    // and not 2997/100. A plain 30 is 0.03 away from that ratio and falls through.
    for (std::int64_t base : {24, 30, 48, 60, 120}) {
        const double ntsc = static_cast<double>(base) * 1000.0 / 1001.0;
        if (std::fabs(rate - ntsc) < 5e-4)
            return {base * 1000, 1001};
    }
    const double whole = std::round(rate);
    // Without the lower limit, a tiny rate would round to 0 and give a ratio of 0.
    if (std::fabs(rate - whole) < 1e-9 && whole >= 1.0)
        return {static_cast<std::int64_t>(whole), 1};
    // Other rates are kept to six decimals and reduced: 12.5 becomes 12500000/1000000 and then
    // 25/2.
    std::int64_t numerator = std::llround(rate * 1e6);
    std::int64_t denominator = 1000000;
    // A rate under half a millionth rounds to 0 here, and the readers divide by the numerator.
    if (numerator <= 0)
        throw std::invalid_argument("invalid frame rate");
    const std::int64_t divisor = std::gcd(numerator, denominator);
    return {numerator / divisor, denominator / divisor};
}

// Integer division in C++ cuts toward zero, so a negative inexact quotient needs one less: -1 / 3
// gives 0 and becomes -1. Times before zero then fall in the frame that contains them.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

TimeMs ClampToMs(std::int64_t value)
{
    if (value > std::numeric_limits<TimeMs>::max())
        return std::numeric_limits<TimeMs>::max();
    if (value < std::numeric_limits<TimeMs>::min())
        return std::numeric_limits<TimeMs>::min();
    return static_cast<TimeMs>(value);
}

// Converting a double outside the range of int is undefined, hence the limits first. The negated
// comparisons send NaN to the maximum.
FrameNumber ClampToFrame(double value)
{
    if (!(value < static_cast<double>(std::numeric_limits<FrameNumber>::max())))
        return std::numeric_limits<FrameNumber>::max();
    if (!(value > static_cast<double>(std::numeric_limits<FrameNumber>::min())))
        return std::numeric_limits<FrameNumber>::min();
    return static_cast<FrameNumber>(value);
}

} // namespace

KespTime::KespTime(double frameRate, int sampleRate)
    : m_frameRate(frameRate)
    , m_sampleRate(sampleRate)
{
    // m_frameRate keeps the rate as passed, so FrameRate() may return 29.97 while the conversions
    // use 30000/1001.
    const Ratio ratio = RateRatio(frameRate);
    m_rateNumerator = ratio.numerator;
    m_rateDenominator = ratio.denominator;
}

KespTime::KespTime(const AudioVideoSettings& settings)
    : KespTime(settings.FrameRate(), AudioVideoSettings::AudioSampleRateValue(settings.AudioSampleRate()))
{
}

void KespTime::SetFrame(FrameNumber frame)
{
    m_source = Source::Frame;
    m_whole = frame;
}

void KespTime::SetSubFrame(SubFrameNumber subFrame)
{
    const double nearest = std::round(subFrame);
    // A value that is whole up to rounding noise is stored as a frame, so later reads take the
    // exact integer path. The size limit keeps the cast in range; larger values and NaN stay
    // fractional.
    if (std::fabs(subFrame - nearest) < kWholeFrameTolerance && std::fabs(nearest) < 2147483647.0) {
        SetFrame(static_cast<FrameNumber>(nearest));
        return;
    }
    m_source = Source::SubFrame;
    m_subFrame = subFrame;
}

void KespTime::SetMilliseconds(TimeMs milliseconds)
{
    m_source = Source::Milliseconds;
    m_whole = milliseconds;
}

void KespTime::SetSeconds(double seconds)
{
    SetSubFrame(seconds * static_cast<double>(m_rateNumerator) / static_cast<double>(m_rateDenominator));
}

FrameNumber KespTime::Frame() const
{
    switch (m_source) {
    case Source::Frame: return static_cast<FrameNumber>(m_whole);
    case Source::Milliseconds:
        // Rounds down: at 30 frames per second, 34 ms is 1020 / 1000 and gives frame 1, while 33
        // ms is 990 / 1000 and gives frame 0.
        return static_cast<FrameNumber>(FloorDiv(m_whole * m_rateNumerator, 1000 * m_rateDenominator));
    case Source::SubFrame: break;
    }
    return ClampToFrame(std::floor(m_subFrame + kWholeFrameTolerance));
}

SubFrameNumber KespTime::SubFrame() const
{
    switch (m_source) {
    case Source::Frame: return static_cast<double>(m_whole);
    case Source::Milliseconds:
        return static_cast<double>(m_whole * m_rateNumerator) / static_cast<double>(1000 * m_rateDenominator);
    case Source::SubFrame: break;
    }
    return m_subFrame;
}

TimeMs KespTime::Milliseconds() const
{
    switch (m_source) {
    // Rounds up, the counterpart of Frame(): at 30 frames per second frame 1 starts at 33.3 ms and
    // gives 34, which reads back as frame 1. Rounding down would give 33, which lies in frame 0.
    case Source::Frame: return ClampToMs(CeilDiv(m_whole * 1000 * m_rateDenominator, m_rateNumerator));
    case Source::Milliseconds: return static_cast<TimeMs>(m_whole);
    case Source::SubFrame: break;
    }
    const double ms =
        m_subFrame * 1000.0 * static_cast<double>(m_rateDenominator) / static_cast<double>(m_rateNumerator);
    // The tolerance is subtracted before rounding up, so noise just above a whole millisecond
    // doesn't add another one.
    const double whole = std::ceil(ms - kWholeFrameTolerance);
    if (!(whole < 2147483647.0))
        return std::numeric_limits<TimeMs>::max();
    if (!(whole > -2147483648.0))
        return std::numeric_limits<TimeMs>::min();
    return static_cast<TimeMs>(whole);
}

double KespTime::Seconds() const
{
    if (m_source == Source::Milliseconds)
        return static_cast<double>(m_whole) / 1000.0;
    return SubFrame() * static_cast<double>(m_rateDenominator) / static_cast<double>(m_rateNumerator);
}

std::int64_t KespTime::SampleNumber() const
{
    const std::int64_t rate = m_sampleRate;
    switch (m_source) {
    case Source::Frame: {
        // frame * rate * denominator / numerator, split so that the product cannot overflow.
        const std::int64_t scaled = m_whole * m_rateDenominator;
        // Whole seconds are split off and the remainder is scaled alone. Frame 1 at 29.97 and
        // 48000 Hz has `scaled` 1001, `whole` 0 and `rest` 1001; 1001 * 48000 / 30000 is 1601.6,
        // so sample 1601. FloorDiv keeps `rest` from going negative for negative frames.
        const std::int64_t whole = FloorDiv(scaled, m_rateNumerator);
        const std::int64_t rest = scaled - whole * m_rateNumerator;
        return whole * rate + FloorDiv(rest * rate, m_rateNumerator);
    }
    case Source::Milliseconds: return FloorDiv(m_whole * rate, 1000);
    case Source::SubFrame: break;
    }
    const double samples = m_subFrame * static_cast<double>(rate) * static_cast<double>(m_rateDenominator)
        / static_cast<double>(m_rateNumerator);
    // The frame tolerance is scaled by the sample rate, which makes it 0.000048 of a sample at
    // 48000 Hz.
    const double whole = std::floor(samples + kWholeFrameTolerance * static_cast<double>(rate));
    if (!(whole < 9.0e18))
        return std::numeric_limits<std::int64_t>::max();
    if (!(whole > -9.0e18))
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(whole);
}

TimeMs KespTime::FrameToMilliseconds(FrameNumber frame, double frameRate)
{
    // The sample rate plays no part in reading milliseconds or frames, so 0 will do.
    KespTime time(frameRate, 0);
    time.SetFrame(frame);
    return time.Milliseconds();
}

FrameNumber KespTime::MillisecondsToFrame(TimeMs milliseconds, double frameRate)
{
    KespTime time(frameRate, 0);
    time.SetMilliseconds(milliseconds);
    return time.Frame();
}

} // namespace kesp::ledra
