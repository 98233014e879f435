/*
 * Measures the loudness of raw sample blocks and holds two helpers for the recorder, one for time
 * text and one for picking a rate. A block written to the device goes through writeData, which
 * reads samples as magnitudes, keeps the largest and emits it as a fraction of full scale. Full
 * scale is worked out once from the format given at construction, so a new format needs a new
 * device.
 */
#include "media/AudioLevelsIODevice.h"

#include <QAudio>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace kesp::ui::media {

namespace {

quint32 FullScale(const QAudioFormat& format)
{
    const bool isSigned = format.sampleType() == QAudioFormat::SignedInt;
    const bool isUnsigned = format.sampleType() == QAudioFormat::UnSignedInt;
    switch (format.sampleSize()) {
    case 8: return isSigned ? 127u : isUnsigned ? 255u : 0u;
    case 16: return isSigned ? 32767u : isUnsigned ? 65535u : 0u;
    case 32:
        // Float samples share the signed full scale because SampleValue multiplies them by
        // 2147483648 before they are compared.
        return isSigned                                  ? 2147483647u
            : isUnsigned                                 ? 4294967295u
            : format.sampleType() == QAudioFormat::Float ? 2147483647u
                                                         : 0u;
    default: return 0u;
    }
}

template <typename T>
T Read(const uchar* at, bool bigEndian)
{
    return bigEndian ? qFromBigEndian<T>(at) : qFromLittleEndian<T>(at);
}

// Gives the distance from zero for signed and float samples, and the raw value for unsigned ones.
// Signed values are widened before the sign is dropped, since the lowest has no positive twin in
// its own type: -32768 becomes 32768.
quint32 SampleValue(const QAudioFormat& format, const uchar* at)
{
    const bool big = format.byteOrder() == QAudioFormat::BigEndian;
    const QAudioFormat::SampleType type = format.sampleType();
    switch (format.sampleSize()) {
    case 8:
        if (type == QAudioFormat::UnSignedInt)
            return *at;
        if (type == QAudioFormat::SignedInt)
            return quint32(std::abs(int(qint8(*at))));
        return 0;
    case 16:
        if (type == QAudioFormat::UnSignedInt)
            return Read<quint16>(at, big);
        if (type == QAudioFormat::SignedInt)
            return quint32(std::abs(int(Read<qint16>(at, big))));
        return 0;
    case 32:
        if (type == QAudioFormat::UnSignedInt)
            return Read<quint32>(at, big);
        if (type == QAudioFormat::SignedInt)
            return quint32(std::llabs(qint64(Read<qint32>(at, big))));
        if (type == QAudioFormat::Float) {
            float sample = 0.0f;
            std::memcpy(&sample, at, sizeof sample);
            const double scaled = std::fabs(double(sample) * 2147483648.0);
            // Capped first, because converting a double beyond the range of quint32 is undefined.
            // A sample of 0.5 gives 1073741824, half of full scale.
            return scaled >= 4294967295.0 ? 4294967295u : quint32(scaled);
        }
        return 0;
    default: return 0;
    }
}

} // namespace

AudioLevelsIODevice::AudioLevelsIODevice(const QAudioFormat& format, QObject* parent)
    : QIODevice(parent)
    , m_format(format)
    , m_maxAmplitude(FullScale(format))
{
}

AudioLevelsIODevice::~AudioLevelsIODevice() = default;

qint64 AudioLevelsIODevice::readData(char*, qint64) { return -1; }

qint64 AudioLevelsIODevice::writeData(const char* data, qint64 length)
{
    const int channelBytes = m_format.sampleSize() / 8;
    const int channels = m_format.channelCount();
    if (m_maxAmplitude > 0 && channelBytes > 0 && channels > 0 && length > 0) {
        const qint64 frameBytes = qint64(channelBytes) * channels;
        // The division drops a partial frame: 7 bytes of mono 16-bit input count as 3 frames.
        const qint64 frames = length / frameBytes;
        const auto* at = reinterpret_cast<const uchar*>(data);
        quint32 peak = 0;
        for (qint64 frame = 0; frame < frames; ++frame)
            for (int channel = 0; channel < channels; ++channel, at += channelBytes)
                peak = std::max(peak, SampleValue(m_format, at));
        // The lowest signed sample is one above full scale (32768 against 32767), so the cap keeps
        // the level at 1 or less.
        peak = std::min(peak, m_maxAmplitude);
        m_level = float(peak) / float(m_maxAmplitude);
    }
    emit LevelChanged(float(QAudio::convertVolume(m_level, QAudio::LinearVolumeScale, QAudio::LogarithmicVolumeScale)));
    // The whole length counts as taken, partial frame included, so the caller does not send those
    // bytes again.
    return length;
}

// 3725000 ms gives 1 hour, 62 - 60 = 2 minutes and 3725 - 3720 = 5 seconds, so "01:02:05".
QString FormatRecordTime(qint64 milliseconds)
{
    const int ms = int(milliseconds);
    const int hours = ms / 3600000;
    const int minutes = ms / 60000 - hours * 60;
    const int seconds = ms / 1000 - (ms / 60000) * 60;
    const auto part = [](int value) { return (value < 10 ? QStringLiteral("0") : QString()) + QString::number(value); };
    return part(hours) + QLatin1Char(':') + part(minutes) + QLatin1Char(':') + part(seconds);
}

int ChooseSampleRateIndex(const std::vector<int>& rates, int preferred)
{
    for (std::size_t i = 0; i < rates.size(); ++i)
        if (rates[i] == preferred)
            return int(i);
    // Stopping early suits rates in ascending order. For 8000, 16000, 44100 and 48000 with 22050
    // preferred, the distances run 14050, 6050, 22050; the third is larger, so the loop ends with
    // index 1.
    int choice = -1;
    long long best = 100000000;
    for (std::size_t i = 0; i < rates.size(); ++i) {
        const long long distance = std::llabs(static_cast<long long>(rates[i]) - preferred);
        if (distance < best) {
            best = distance;
            choice = int(i);
        } else if (distance > best) {
            break;
        }
    }
    return choice;
}

} // namespace kesp::ui::media
