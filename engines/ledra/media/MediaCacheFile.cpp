/*
 * Carries one cache file from lookup to record. A caller first asks for a recorded file that still
 * fits, and failing that takes a new path, writes it through WriteAtomically and records it. The
 * task, kind, source and parameter given at construction are used in all these steps, together
 * with one signature of the source.
 */
#include "engines/ledra/media/MediaCacheFile.h"

#include "engines/ledra/media/MediaCacheDatabase.h"
#include "engines/ledra/media/MediaCacheErrorLog.h"

#include <QDataStream>
#include <QDir>
#include <QSaveFile>

#include <cstring>
#include <utility>

namespace kesp::ledra {

// The signature is read from the member m_source, not the parameter, which has been moved from by
// then; this relies on m_source being declared before m_signature. It is taken once, so lookup,
// path and record agree on one state. If the source changes during the work, the record keeps the
// old state and a later lookup with the new one misses it.
MediaCacheFile::MediaCacheFile(QString task, QString kind, QString source, qint64 parameter,
                               std::shared_ptr<MediaCacheErrorLog> errorLog,
                               std::shared_ptr<MediaCacheDatabase> database)
    : m_task(std::move(task))
    , m_kind(std::move(kind))
    , m_source(std::move(source))
    , m_parameter(parameter)
    , m_errorLog(std::move(errorLog))
    , m_database(std::move(database))
    , m_signature(MediaCacheFiles::SignatureOf(m_source))
{
}

void MediaCacheFile::Log(const QString& reason) const
{
    if (m_errorLog)
        m_errorLog->Add(m_task, m_source, reason);
}

QString MediaCacheFile::FindRecorded(const std::function<bool(const QString&)>& usable) const
{
    if (!m_database)
        return QString();
    const QString known = m_database->Find(m_kind, m_source, m_signature.size, m_signature.modified, m_parameter);
    // The check runs only on a non-empty name and lets the caller turn down a recorded file that
    // is gone or unreadable.
    return !known.isEmpty() && usable(known) ? known : QString();
}

QString MediaCacheFile::NewFilePath(const std::wstring& cacheFolder, const std::wstring& extension) const
{
    const QString folder = QString::fromStdWString(cacheFolder);
    // mkpath also succeeds when the folder already exists.
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        Log(QStringLiteral("the media cache folder cannot be made"));
        return QString();
    }
    return MediaCacheFiles::CacheFilePath(folder, m_kind, m_source, m_signature, m_parameter,
                                          QString::fromStdWString(extension));
}

void MediaCacheFile::Record(const QString& path) const
{
    if (m_database && !m_database->Record(m_kind, m_source, m_signature.size, m_signature.modified, m_parameter, path))
        Log(QStringLiteral("the media-cache database cannot be written"));
}

bool MediaCacheFile::WriteAtomically(const QString& path, const std::function<bool(QSaveFile&, QDataStream&)>& write)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    if (!write(file, out)) {
        file.cancelWriting();
        return false;
    }
    // After a stream error commit is not reached, and the QSaveFile discards its temporary file
    // when destroyed, leaving the old file untouched.
    return out.status() == QDataStream::Ok && file.commit();
}

void MediaCacheFile::WriteTag(QDataStream& out, const char (&magic)[4], quint32 version)
{
    // The parameter is a reference to an array, so sizeof gives 4, not the size of a pointer. The
    // raw bytes go out without a length prefix.
    out.writeRawData(magic, sizeof magic);
    out << version;
}

bool MediaCacheFile::ReadTag(QDataStream& in, const char (&magic)[4], quint32 version)
{
    char read[4] = {};
    quint32 readVersion = 0;
    // The version is read in the byte order set on the stream, so a reader must choose
    // little-endian to match WriteAtomically.
    in.readRawData(read, sizeof read);
    in >> readVersion;
    return std::memcmp(read, magic, sizeof magic) == 0 && readVersion == version;
}

} // namespace kesp::ledra
