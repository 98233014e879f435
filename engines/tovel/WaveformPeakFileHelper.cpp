/*
 * Reduces an asset's audio to a min/max pair per channel for each block of samples, stores the
 * pairs in a cache file and reads them back. Creation first looks for a recorded file that
 * ReadPeaks accepts; otherwise decoded chunks pass through an accumulator into the peak values,
 * which are written and then recorded. Attaching a file to an audio stream runs the same read
 * check first. ReadPeaks and WritePeaks must agree on the header and the value order.
 */
#include "engines/tovel/WaveformPeakFileHelper.h"

#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/media/MediaCacheFile.h"
#include "engines/tovel/AudioFileDecoder.h"

#include <QDataStream>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace kesp::tovel {

namespace {

constexpr char kMagic[4] = {'Z', 'D', 'P', 'K'};
constexpr quint32 kVersion = 1;
// Tag and version take 8 bytes, three uint32 fields 12 and the uint64 count 8. ReadPeaks derives
// the payload size from this, so it must change together with the fields WritePeaks emits.
constexpr qint64 kHeaderSize = 28;
constexpr int kMaxChannels = 64;

std::int16_t ToInt16(float value)
{
    // Clamping first keeps overloaded samples from wrapping. The result spans -32767 to 32767; 0.5
    // becomes 16384 because lround rounds 16383.5 away from zero.
    return static_cast<std::int16_t>(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
}

/// Gathers min and max per channel over blocks of samples.
class PeakAccumulator {
public:
    PeakAccumulator(int channels, std::vector<std::int16_t>& values)
        : m_channels(channels)
        , m_min(channels, 0.0f)
        , m_max(channels, 0.0f)
        , m_values(values)
    {
    }

    // A block may span several calls, since m_inBlock and the running extremes persist between
    // them. The samples are interleaved with the channel count given at construction.
    void Add(const float* samples, int frames)
    {
        for (int frame = 0; frame < frames; ++frame) {
            for (int c = 0; c < m_channels; ++c) {
                const float value = samples[frame * m_channels + c];
                // The block's first sample replaces the old extremes instead of being compared
                // with them, so an all-positive block keeps a positive minimum.
                m_min[c] = m_inBlock == 0 ? value : std::min(m_min[c], value);
                m_max[c] = m_inBlock == 0 ? value : std::max(m_max[c], value);
            }
            if (++m_inBlock == WaveformPeakFileHelper::SamplesPerPeak)
                Flush();
        }
    }

    // Must also be called once after the last Add, or a partial block is lost: 600 frames give two
    // full blocks in Add and a third of 88 here. With nothing pending it adds no peak.
    void Flush()
    {
        if (m_inBlock == 0)
            return;
        for (int c = 0; c < m_channels; ++c) {
            m_values.push_back(ToInt16(m_min[c]));
            m_values.push_back(ToInt16(m_max[c]));
        }
        m_inBlock = 0;
    }

private:
    const int m_channels;
    int m_inBlock = 0;
    std::vector<float> m_min;
    std::vector<float> m_max;
    std::vector<std::int16_t>& m_values;
};

bool WritePeaks(const QString& path, const WaveformPeakFileHelper::Peaks& peaks)
{
    return ledra::MediaCacheFile::WriteAtomically(path, [&peaks](QSaveFile&, QDataStream& out) {
        ledra::MediaCacheFile::WriteTag(out, kMagic, kVersion);
        out << quint32(peaks.sampleRate) << quint32(peaks.channels) << quint32(peaks.samplesPerPeak)
            << quint64(peaks.Count());
        for (const std::int16_t value : peaks.values)
            out << qint16(value);
        return true;
    });
}

} // namespace

const QString WaveformPeakFileHelper::Kind = QStringLiteral("peaks");

// On failure `peaks` is left empty: it is reset first, and the values go into a local until they
// are complete.
bool WaveformPeakFileHelper::ReadPeaks(const QString& path, Peaks& peaks)
{
    peaks = Peaks();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < kHeaderSize)
        return false;
    QDataStream in(&file);
    in.setByteOrder(QDataStream::LittleEndian);
    if (!ledra::MediaCacheFile::ReadTag(in, kMagic, kVersion))
        return false;
    quint32 rate = 0;
    quint32 channels = 0;
    quint32 perPeak = 0;
    quint64 count = 0;
    in >> rate >> channels >> perPeak >> count;
    if (in.status() != QDataStream::Ok || rate == 0 || channels == 0 || channels > kMaxChannels || perPeak == 0)
        return false;
    // Two int16 values per channel make 4 bytes. Dividing the payload instead of multiplying the
    // count avoids overflow from a damaged header, and the match bounds the resize below: three
    // stereo peaks need 24 bytes, so a 52-byte file.
    const quint64 bytesPerPeak = quint64(channels) * 4;
    const quint64 payload = quint64(file.size() - kHeaderSize);
    if (payload % bytesPerPeak != 0 || payload / bytesPerPeak != count)
        return false;
    Peaks read;
    read.sampleRate = int(rate);
    read.channels = int(channels);
    read.samplesPerPeak = int(perPeak);
    read.values.resize(count * channels * 2);
    // The values are read in one go (their count was checked against the file's size above)
    // and put in the machine's byte order in place.
    const qint64 bytes = qint64(read.values.size() * sizeof(std::int16_t));
    char* out = reinterpret_cast<char*>(read.values.data());
    for (qint64 done = 0; done < bytes;) {
        const int chunk = int(std::min<qint64>(bytes - done, qint64(1) << 30));
        if (in.readRawData(out + done, chunk) != chunk)
            return false;
        done += chunk;
    }
    qFromLittleEndian<qint16>(read.values.data(), qsizetype(read.values.size()), read.values.data());
    peaks = std::move(read);
    return true;
}

std::wstring WaveformPeakFileHelper::CreateWaveformPeakFile(const std::shared_ptr<ledra::MediaAsset>& asset,
                                                            const std::wstring& cacheFolder,
                                                            const std::shared_ptr<ledra::MediaCacheErrorLog>& errorLog,
                                                            const std::shared_ptr<ledra::MediaCacheDatabase>& database,
                                                            const std::wstring& extension)
{
    if (!asset)
        return std::wstring();
    const bool merged = asset->IsMerged();
    const ledra::MediaCacheFile cacheFile(
        QStringLiteral("Waveform preview"), Kind,
        QString::fromStdWString(merged ? asset->MergedAudioFilename() : asset->Filename()), 0, errorLog, database);
    const QString& source = cacheFile.Source();
    Peaks peaks;
    // The predicate turns down a recorded file that ReadPeaks cannot read; that failed read also
    // leaves `peaks` empty for the accumulator.
    const QString known = cacheFile.FindRecorded([&peaks](const QString& file) { return ReadPeaks(file, peaks); });
    if (!known.isEmpty())
        return known.toStdWString();
    const QString path = cacheFile.NewFilePath(cacheFolder, extension);
    if (path.isEmpty())
        return std::wstring();
    AudioFileDecoder::Format format;
    QString error;
    std::unique_ptr<PeakAccumulator> accumulator;
    const int stream = merged ? 0 : static_cast<int>(asset->AudioStreamIndex());
    const bool decoded = AudioFileDecoder::Decode(
        source, stream, 0,
        [&accumulator, &peaks](const float* samples, int frames, int channels) {
            // The channel count is known only once the first chunk arrives.
            if (!accumulator)
                accumulator = std::make_unique<PeakAccumulator>(channels, peaks.values);
            accumulator->Add(samples, frames);
            return true;
        },
        &format, &error);
    if (!decoded) {
        cacheFile.Log(error);
        return std::wstring();
    }
    if (accumulator)
        accumulator->Flush();
    peaks.sampleRate = format.sampleRate;
    peaks.channels = format.channels;
    peaks.samplesPerPeak = SamplesPerPeak;
    if (!WritePeaks(path, peaks)) {
        cacheFile.Log(QStringLiteral("the cache file cannot be written"));
        return std::wstring();
    }
    // Recorded only after the write succeeded, so a failed write adds no entry for a later lookup.
    cacheFile.Record(path);
    return path.toStdWString();
}

bool WaveformPeakFileHelper::SetWaveformPreviewAvailable(const std::shared_ptr<ledra::MediaAsset>& asset,
                                                         const std::wstring& filename)
{
    const auto audio = asset ? asset->AudioStream() : nullptr;
    Peaks peaks;
    // The whole file is read just to prove it usable; the peaks are then discarded and the stream
    // gets the name.
    if (!audio || filename.empty() || !ReadPeaks(QString::fromStdWString(filename), peaks))
        return false;
    audio->SetWaveformPeakFile(filename);
    return true;
}

} // namespace kesp::tovel
