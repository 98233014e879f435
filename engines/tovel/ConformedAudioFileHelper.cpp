#include "engines/tovel/ConformedAudioFileHelper.h"

#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/media/MediaCacheDatabase.h"
#include "engines/ledra/media/MediaCacheErrorLog.h"
#include "engines/ledra/media/MediaCacheFiles.h"
#include "engines/tovel/AudioFileDecoder.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <cstring>

namespace kesp::tovel {

namespace {

constexpr char kMagic[4] = {'Z', 'D', 'C', 'A'};
constexpr quint32 kVersion = 1;
constexpr qint64 kHeaderSize = 24;
constexpr int kMaxChannels = 64;

void Log(const std::shared_ptr<ledra::MediaCacheErrorLog>& log, const QString& source, const QString& reason)
{
    if (log)
        log->Add(QStringLiteral("Conformed audio"), source, reason);
}

bool ReadHeaderFrom(QFile& file, ConformedAudioFileHelper::Header& header)
{
    if (file.size() < kHeaderSize)
        return false;
    QDataStream in(&file);
    in.setByteOrder(QDataStream::LittleEndian);
    char magic[4] = {};
    quint32 version = 0;
    quint32 rate = 0;
    quint32 channels = 0;
    quint64 frames = 0;
    in.readRawData(magic, sizeof magic);
    in >> version >> rate >> channels >> frames;
    if (in.status() != QDataStream::Ok || std::memcmp(magic, kMagic, sizeof kMagic) != 0 || version != kVersion
        || rate == 0 || rate > 1000000 || channels == 0 || channels > kMaxChannels)
        return false;
    // The frame count must match the file's size before anything is allocated for it.
    const quint64 bytesPerFrame = quint64(channels) * sizeof(float);
    const quint64 payload = quint64(file.size() - kHeaderSize);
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
    samples.resize(header.frames * header.channels);
    QDataStream in(&file);
    in.setByteOrder(QDataStream::LittleEndian);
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
    const QString source = QString::fromStdWString(merged ? asset->MergedAudioFilename() : asset->Filename());
    if (sampleRate <= 0) {
        Log(errorLog, source, QStringLiteral("no sample rate to conform to"));
        return result;
    }
    const ledra::MediaFileSignature signature = ledra::MediaCacheFiles::SignatureOf(source);
    Header header;
    if (database) {
        const QString known = database->Find(Kind, source, signature.size, signature.modified, sampleRate);
        if (!known.isEmpty() && ReadHeader(known, header) && header.sampleRate == sampleRate)
            return ConformedResult{Status_Found, known.toStdWString()};
    }
    const QString folder = QString::fromStdWString(cacheFolder);
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        Log(errorLog, source, QStringLiteral("the media cache folder cannot be made"));
        return result;
    }
    const QString path = ledra::MediaCacheFiles::CacheFilePath(folder, Kind, source, signature, sampleRate,
                                                               QString::fromStdWString(extension));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        Log(errorLog, source, QStringLiteral("the cache file cannot be written"));
        return result;
    }
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    // The header is written again with the real counts once the samples are in.
    const auto writeHeader = [&out](quint32 rate, quint32 channels, quint64 frames) {
        out.writeRawData(kMagic, sizeof kMagic);
        out << kVersion << rate << channels << frames;
    };
    writeHeader(0, 0, 0);
    quint64 frames = 0;
    std::vector<char> bytes;
    AudioFileDecoder::Format format;
    QString error;
    const int stream = merged ? 0 : static_cast<int>(asset->AudioStreamIndex());
    const bool decoded = AudioFileDecoder::Decode(
        source, stream, sampleRate,
        [&file, &frames, &bytes](const float* samples, int count, int channels) {
            const std::size_t values = std::size_t(count) * channels;
            bytes.resize(values * sizeof(float));
            for (std::size_t i = 0; i < values; ++i) {
                quint32 bits = 0;
                std::memcpy(&bits, &samples[i], sizeof bits);
                qToLittleEndian(bits, bytes.data() + i * sizeof bits);
            }
            frames += quint64(count);
            return file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
        },
        &format, &error);
    if (!decoded) {
        file.cancelWriting();
        Log(errorLog, source, error);
        return result;
    }
    if (!file.seek(0)) {
        file.cancelWriting();
        Log(errorLog, source, QStringLiteral("the cache file cannot be written"));
        return result;
    }
    writeHeader(quint32(format.sampleRate), quint32(format.channels), frames);
    if (out.status() != QDataStream::Ok || !file.commit()) {
        Log(errorLog, source, QStringLiteral("the cache file cannot be written"));
        return result;
    }
    if (database && !database->Record(Kind, source, signature.size, signature.modified, sampleRate, path))
        Log(errorLog, source, QStringLiteral("the media-cache database cannot be written"));
    return ConformedResult{Status_Created, path.toStdWString()};
}

bool ConformedAudioFileHelper::SetAudioSamplesAvailable(const std::shared_ptr<ledra::MediaAsset>& asset, int sampleRate,
                                                        const ConformedResult& result)
{
    const auto audio = asset ? asset->AudioStream() : nullptr;
    if (!audio || result.status == Status_None || result.filename.empty())
        return false;
    Header header;
    if (!ReadHeader(QString::fromStdWString(result.filename), header) || header.sampleRate != sampleRate)
        return false;
    audio->SetConformedSamples(sampleRate, result.filename);
    return true;
}

void ConformedAudioFileHelper::SetAudioSamplesUnavailable(const std::shared_ptr<ledra::MediaAsset>& asset)
{
    if (const auto audio = asset ? asset->AudioStream() : nullptr)
        audio->ClearConformedSamples();
}

} // namespace kesp::tovel
