/*
 * Stores the frame times of a media file in a small binary file and brings them back to the asset.
 * Creation first looks for a recorded file that still reads correctly; failing that, it takes the
 * times from the asset's open reader, sorts them, writes them and records the new file. Attaching
 * reads the file from disk even when it has just been built, so the times an asset receives have
 * passed the checks in `ReadFrameTimes`.
 */
#include "engines/ledra/media/VFRCacheFileHelper.h"

#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/media/MediaCacheFile.h"

#include <QDataStream>
#include <QFile>

#include <algorithm>

namespace kesp::ledra {

namespace {

constexpr char kMagic[4] = {'Z', 'V', 'F', 'R'};
constexpr quint32 kVersion = 1;
// Four bytes of tag, four of version and eight of count. The times follow, so a file with three of
// them is 16 + 3 * 8 = 40 bytes long.
constexpr qint64 kHeaderSize = 16;

} // namespace

const QString VFRCacheFileHelper::Kind = QStringLiteral("vfr");

bool VFRCacheFileHelper::WriteFrameTimes(const QString& path, const std::vector<std::int64_t>& microseconds)
{
    return MediaCacheFile::WriteAtomically(path, [&microseconds](QSaveFile&, QDataStream& out) {
        MediaCacheFile::WriteTag(out, kMagic, kVersion);
        out << static_cast<quint64>(microseconds.size());
        for (const std::int64_t time : microseconds)
            out << static_cast<qint64>(time);
        return true;
    });
}

bool VFRCacheFileHelper::ReadFrameTimes(const QString& path, std::vector<std::int64_t>& microseconds)
{
    // Cleared before anything can fail, so a false return leaves no times from an earlier call.
    microseconds.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < kHeaderSize)
        return false;
    QDataStream in(&file);
    in.setByteOrder(QDataStream::LittleEndian);
    if (!MediaCacheFile::ReadTag(in, kMagic, kVersion))
        return false;
    // The division bounds the count first, so the multiplication in the second test cannot
    // overflow; that test then refuses cut files and extra bytes. For 40 bytes only a count of 3
    // passes. A bare header with count 0 reads as an empty list.
    quint64 count = 0;
    in >> count;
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
    // Equal neighbours pass; a time lower than the one before it rejects the whole file.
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
    const MediaCacheFile cacheFile(QStringLiteral("Frame-rate cache"), Kind, QString::fromStdWString(asset->Filename()),
                                   0, errorLog, database);
    const auto reader = asset->GetReader();
    if (!reader || asset->MediaLoadStatus() != MediaAsset::MediaLoadStatus_Loaded) {
        cacheFile.Log(QStringLiteral("the media are not open"));
        return std::wstring();
    }
    std::vector<std::int64_t> times;
    // The test handed over is a full read, not a mere check that the file exists.
    const QString known = cacheFile.FindRecorded([&times](const QString& file) { return ReadFrameTimes(file, times); });
    if (!known.isEmpty())
        return known.toStdWString();
    const QString path = cacheFile.NewFilePath(cacheFolder, extension);
    if (path.isEmpty())
        return std::wstring();
    if (!reader->ReadFrameTimes(times) || times.empty()) {
        cacheFile.Log(QStringLiteral("the frame times cannot be read"));
        return std::wstring();
    }
    // `ReadFrameTimes` refuses times that go down, so an unsorted list would make a file that can
    // never be attached. Times 0, 80000, 40000 are stored as 0, 40000, 80000.
    std::sort(times.begin(), times.end());
    if (!WriteFrameTimes(path, times)) {
        cacheFile.Log(QStringLiteral("the cache file cannot be written"));
        return std::wstring();
    }
    // Comes after the write, so a failed write leaves no database entry for a file that was not
    // made.
    cacheFile.Record(path);
    return path.toStdWString();
}

bool VFRCacheFileHelper::SetVFRCacheFile(const std::shared_ptr<MediaAsset>& asset, const std::wstring& filename)
{
    if (!asset || filename.empty())
        return false;
    // The times are read into a new vector, so a failed read leaves whatever the asset already has
    // untouched.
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
    // A failed creation gives an empty name, which the other overload answers with false.
    return SetVFRCacheFile(asset, CreateVFRCacheFile(asset, cacheFolder, errorLog, database, extension));
}

} // namespace kesp::ledra
