/*
 * Makes, finds and reads cache files that hold an asset's sound as float samples behind a fixed
 * header. Creation first looks for a recorded file that still fits, and otherwise streams decoded
 * blocks into a new one and records it. The result then goes to SetAudioSamplesAvailable, which
 * reads the header again before attaching the file to the audio stream. Lookup, attaching and
 * reading all rest on one header check that ties the frame count to the file's size, so the writer
 * has to count exactly the frames it puts out.
 */
#include "engines/tovel/ConformedAudioFileHelper.h"

#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/media/MediaCacheFile.h"
#include "engines/tovel/AudioFileDecoder.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kesp::tovel {

namespace {

constexpr char kMagic[4] = {'Z', 'D', 'C', 'A'};
constexpr quint32 kVersion = 1;
// Tag and version take 8 bytes, rate and channels 4 each and the frame count 8; the samples start
// right behind.
constexpr qint64 kHeaderSize = 24;
constexpr int kMaxChannels = 64;

// Leaves the file positioned at the first sample, and fills `header` only when every check has
// passed.
bool ReadHeaderFrom(QFile& file, ConformedAudioFileHelper::Header& header)
{
    // Must come before the subtraction below, which would wrap to a huge unsigned payload for a
    // shorter file.
    if (file.size() < kHeaderSize)
        return false;
    QDataStream in(&file);
    in.setByteOrder(QDataStream::LittleEndian);
    if (!ledra::MediaCacheFile::ReadTag(in, kMagic, kVersion))
        return false;
    quint32 rate = 0;
    quint32 channels = 0;
    quint64 frames = 0;
    in >> rate >> channels >> frames;
    // A channel count of zero would make the division below divide by zero. The zero rate also
    // rejects the placeholder header that is written before the samples.
    if (in.status() != QDataStream::Ok || rate == 0 || rate > 1000000 || channels == 0 || channels > kMaxChannels)
        return false;
    // The frame count must match the file's size before anything is allocated for it.
    const quint64 bytesPerFrame = quint64(channels) * sizeof(float);
    const quint64 payload = quint64(file.size() - kHeaderSize);
    // Dividing the payload, rather than multiplying the untrusted frame count, cannot overflow. A
    // stereo file of 824 bytes has 800 bytes of payload at 8 per frame, so its header must say 100
    // frames.
    if (payload % bytesPerFrame != 0 || payload / bytesPerFrame != frames)
        return false;
    header = ConformedAudioFileHelper::Header{int(rate), int(channels), frames};
    return true;
}

} // namespace

const QString ConformedAudioFileHelper::Kind = QStringLiteral("conformed");

bool ConformedAudioFileHelper::ReadHeader(const QString& path, Header& header)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && ReadHeaderFrom(file, header);
}

bool ConformedAudioFileHelper::ReadSamples(const QString& path, Header& header, std::vector<float>& samples)
{
    samples.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !ReadHeaderFrom(file, header))
        return false;
    // The header check has already bounded this size by the length of the file.
    samples.resize(header.frames * header.channels);
    QDataStream in(&file);
    in.setByteOrder(QDataStream::LittleEndian);
    // QDataStream reads floats as 8-byte doubles by default; the file holds 4-byte values.
    in.setFloatingPointPrecision(QDataStream::SinglePrecision);
    for (float& sample : samples)
        in >> sample;
    return in.status() == QDataStream::Ok;
}

ConformedAudioFileHelper::ConformedResult ConformedAudioFileHelper::CreateConformedAudioFile(
    const std::shared_ptr<ledra::MediaAsset>& asset, int sampleRate, const std::wstring& cacheFolder,
    const std::shared_ptr<ledra::MediaCacheErrorLog>& errorLog,
    const std::shared_ptr<ledra::MediaCacheDatabase>& database, const std::wstring& extension)
{
    ConformedResult result;
    if (!asset)
        return result;
    const bool merged = asset->IsMerged();
    // A merged audio file starts where the video does: its offset is dropped from its start,
    // or a negative one is waited out in silence.
    const qint64 offset = merged && sampleRate > 0 ? qint64(std::llround(asset->MergedAudioOffset() * sampleRate)) : 0;
    // The offset is part of the kind because it changes the samples: half a second at 48000 Hz
    // gives "conformed offset 24000", kept apart from a file made without it.
    const ledra::MediaCacheFile cacheFile(
        QStringLiteral("Conformed audio"), offset == 0 ? Kind : Kind + QStringLiteral(" offset %1").arg(offset),
        QString::fromStdWString(merged ? asset->MergedAudioFilename() : asset->Filename()), sampleRate, errorLog,
        database);
    if (sampleRate <= 0) {
        cacheFile.Log(QStringLiteral("no sample rate to conform to"));
        return result;
    }
    // A recorded file counts only if its header still reads and carries the wanted rate; otherwise
    // a new one is made.
    const QString known = cacheFile.FindRecorded([sampleRate](const QString& file) {
        Header header;
        return ReadHeader(file, header) && header.sampleRate == sampleRate;
    });
    if (!known.isEmpty())
        return ConformedResult{Status_Found, known.toStdWString()};
    const QString path = cacheFile.NewFilePath(cacheFolder, extension);
    if (path.isEmpty())
        return result;
    AudioFileDecoder::Format format;
    QString error;
    bool decodeFailed = false;
    const int stream = merged ? 0 : static_cast<int>(asset->AudioStreamIndex());
    const bool written = ledra::MediaCacheFile::WriteAtomically(path, [&](QSaveFile& file, QDataStream& out) {
        out.setFloatingPointPrecision(QDataStream::SinglePrecision);
        // The header is written again with the real counts once the samples are in.
        const auto writeHeader = [&out](quint32 rate, quint32 channels, quint64 frames) {
            ledra::MediaCacheFile::WriteTag(out, kMagic, kVersion);
            out << rate << channels << frames;
        };
        // Reserves the header's 24 bytes, since the channel count and the number of frames are not
        // known until decoding.
        writeHeader(0, 0, 0);
        quint64 frames = 0;
        std::vector<char> bytes;
        qint64 skip = offset > 0 ? offset : 0;
        qint64 silence = offset < 0 ? -offset : 0;
        const bool decoded = AudioFileDecoder::Decode(
            cacheFile.Source(), stream, sampleRate,
            [&file, &frames, &bytes, &skip, &silence](const float* samples, int count, int channels) {
                // Silence is written from inside the sink because its size depends on the channel
                // count. It runs out during the first call: an offset of -10000 gives runs of
                // 4096, 4096 and 1808 frames.
                for (; silence > 0; silence -= std::min<qint64>(silence, 4096)) {
                    const qint64 run = std::min<qint64>(silence, 4096);
                    bytes.assign(std::size_t(run) * channels * sizeof(float), 0);
                    if (file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
                        return false;
                    frames += quint64(run);
                }
                // The part to drop may span several blocks. With 1500 frames to skip and blocks of
                // 1024, the first block is dropped whole and writes nothing, and the second loses
                // 476 and keeps 548.
                if (skip > 0) {
                    const qint64 dropped = std::min<qint64>(skip, count);
                    skip -= dropped;
                    samples += dropped * channels;
                    count -= int(dropped);
                }
                const std::size_t values = std::size_t(count) * channels;
                bytes.resize(values * sizeof(float));
                for (std::size_t i = 0; i < values; ++i) {
                    // Stores each value's bit pattern in little-endian order whatever the host's
                    // own, as ReadSamples expects.
                    quint32 bits = 0;
                    std::memcpy(&bits, &samples[i], sizeof bits);
                    qToLittleEndian(bits, bytes.data() + i * sizeof bits);
                }
                // Counts frames written, silence included and dropped ones left out, so that the
                // header agrees with the file's size.
                frames += quint64(count);
                return file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
            },
            &format, &error);
        if (!decoded) {
            decodeFailed = true;
            return false;
        }
        if (!file.seek(0))
            return false;
        writeHeader(quint32(format.sampleRate), quint32(format.channels), frames);
        return true;
    });
    if (!written) {
        cacheFile.Log(decodeFailed ? error : QStringLiteral("the cache file cannot be written"));
        return result;
    }
    // Recorded only after the write has succeeded, so a later lookup is not pointed at a file that
    // was never finished.
    cacheFile.Record(path);
    return ConformedResult{Status_Created, path.toStdWString()};
}

bool ConformedAudioFileHelper::SetAudioSamplesAvailable(const std::shared_ptr<ledra::MediaAsset>& asset, int sampleRate,
                                                        const ConformedResult& result)
{
    const auto audio = asset ? asset->AudioStream() : nullptr;
    if (!audio)
        return false;
    Header header;
    // Samples the stream already has stay attached when the new result is unusable.
    if (result.status == Status_None || result.filename.empty()
        || !ReadHeader(QString::fromStdWString(result.filename), header) || header.sampleRate != sampleRate) {
        // A stream left without samples keeps the failure, so that nobody waits for them.
        if (!audio->SamplesAvailable())
            audio->SetConformedFileStatus(ledra::MediaAudioStream::ConformedFileStatus_Failed);
        return false;
    }
    audio->SetConformedSamples(sampleRate, result.filename);
    return true;
}

void ConformedAudioFileHelper::SetAudioSamplesUnavailable(const std::shared_ptr<ledra::MediaAsset>& asset)
{
    if (const auto audio = asset ? asset->AudioStream() : nullptr)
        audio->ClearConformedSamples();
}

} // namespace kesp::tovel
