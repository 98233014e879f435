#include "engines/ledra/media/VFRCacheFileHelper.h"

#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/media/MediaCacheDatabase.h"
#include "engines/ledra/media/MediaCacheErrorLog.h"
#include "engines/ledra/media/MediaCacheFiles.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstring>

namespace kesp::ledra {

namespace {

constexpr char kMagic[4] = {'Z', 'V', 'F', 'R'};
constexpr quint32 kVersion = 1;
constexpr qint64 kHeaderSize = 16;

void Log(const std::shared_ptr<MediaCacheErrorLog>& log, const QString& source, const QString& reason)
{
    if (log)
        log->Add(QStringLiteral("Frame-rate cache"), source, reason);
}

} // namespace

const QString VFRCacheFileHelper::Kind = QStringLiteral("vfr");

bool VFRCacheFileHelper::WriteFrameTimes(const QString& path, const std::vector<std::int64_t>& microseconds)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData(kMagic, sizeof kMagic);
    out << kVersion << static_cast<quint64>(microseconds.size());
    for (const std::int64_t time : microseconds)
        out << static_cast<qint64>(time);
    return out.status() == QDataStream::Ok && file.commit();
}

bool VFRCacheFileHelper::ReadFrameTimes(const QString& path, std::vector<std::int64_t>& microseconds)
{
    microseconds.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < kHeaderSize)
        return false;
    QDataStream in(&file);
    in.setByteOrder(QDataStream::LittleEndian);
    char magic[4] = {};
    quint32 version = 0;
    quint64 count = 0;
    in.readRawData(magic, sizeof magic);
    in >> version >> count;
    if (std::memcmp(magic, kMagic, sizeof kMagic) != 0 || version != kVersion)
        return false;
    // The count must match the file's size exactly before anything is allocated for it.
    if (count > static_cast<quint64>((file.size() - kHeaderSize) / 8)
        || kHeaderSize + static_cast<qint64>(count) * 8 != file.size())
        return false;
    microseconds.resize(count);
    for (auto& time : microseconds) {
        qint64 value = 0;
        in >> value;
        time = value;
    }
    const bool ordered = std::is_sorted(microseconds.begin(), microseconds.end());
    if (in.status() != QDataStream::Ok || !ordered) {
        microseconds.clear();
        return false;
    }
    return true;
}

std::wstring VFRCacheFileHelper::CreateVFRCacheFile(const std::shared_ptr<MediaAsset>& asset,
                                                    const std::wstring& cacheFolder,
                                                    const std::shared_ptr<MediaCacheErrorLog>& errorLog,
                                                    const std::shared_ptr<MediaCacheDatabase>& database,
                                                    const std::wstring& extension)
{
    if (!asset)
        return std::wstring();
    const QString source = QString::fromStdWString(asset->Filename());
    const auto reader = asset->GetReader();
    if (!reader || asset->MediaLoadStatus() != MediaAsset::MediaLoadStatus_Loaded) {
        Log(errorLog, source, QStringLiteral("the media are not open"));
        return std::wstring();
    }
    const MediaFileSignature signature = MediaCacheFiles::SignatureOf(source);
    std::vector<std::int64_t> times;
    if (database) {
        const QString known = database->Find(Kind, source, signature.size, signature.modified, 0);
        if (!known.isEmpty() && ReadFrameTimes(known, times))
            return known.toStdWString();
    }
    const QString folder = QString::fromStdWString(cacheFolder);
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        Log(errorLog, source, QStringLiteral("the media cache folder cannot be made"));
        return std::wstring();
    }
    if (!reader->ReadFrameTimes(times) || times.empty()) {
        Log(errorLog, source, QStringLiteral("the frame times cannot be read"));
        return std::wstring();
    }
    std::sort(times.begin(), times.end());
    const QString path =
        MediaCacheFiles::CacheFilePath(folder, Kind, source, signature, 0, QString::fromStdWString(extension));
    if (!WriteFrameTimes(path, times)) {
        Log(errorLog, source, QStringLiteral("the cache file cannot be written"));
        return std::wstring();
    }
    if (database && !database->Record(Kind, source, signature.size, signature.modified, 0, path))
        Log(errorLog, source, QStringLiteral("the media-cache database cannot be written"));
    return path.toStdWString();
}

bool VFRCacheFileHelper::SetVFRCacheFile(const std::shared_ptr<MediaAsset>& asset, const std::wstring& filename)
{
    if (!asset || filename.empty())
        return false;
    auto times = std::make_shared<std::vector<std::int64_t>>();
    if (!ReadFrameTimes(QString::fromStdWString(filename), *times))
        return false;
    asset->SetVFRCacheFile(filename, std::move(times));
    return true;
}

bool VFRCacheFileHelper::SetVFRCacheFile(const std::shared_ptr<MediaAsset>& asset, const std::wstring& cacheFolder,
                                         const std::shared_ptr<MediaCacheErrorLog>& errorLog,
                                         const std::shared_ptr<MediaCacheDatabase>& database,
                                         const std::wstring& extension)
{
    return SetVFRCacheFile(asset, CreateVFRCacheFile(asset, cacheFolder, errorLog, database, extension));
}

} // namespace kesp::ledra
