#include "engines/ledra/media/MediaCacheErrorLog.h"

#include <QDateTime>
#include <QFile>

namespace kesp::ledra {

MediaCacheErrorLog::MediaCacheErrorLog(const QString& logFilePath)
    : m_path(logFilePath)
{
}

void MediaCacheErrorLog::Add(const QString& task, const QString& mediaPath, const QString& reason)
{
    const QString entry = QStringLiteral("%1: %2: %3").arg(task, mediaPath, reason);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.push_back(entry);
    if (m_path.isEmpty())
        return;
    QFile file(m_path);
    // A log that cannot be written loses the line on disk only; the entry stays in memory.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        file.write(
            (QDateTime::currentDateTimeUtc().toString(Qt::ISODate) + QLatin1Char(' ') + entry + QLatin1Char('\n'))
                .toUtf8());
}

std::vector<QString> MediaCacheErrorLog::Entries() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries;
}

} // namespace kesp::ledra
