#pragma once

#include <QString>

#include <mutex>
#include <vector>

namespace kesp::ledra {

/// The log of failures while media cache files were made. One log is shared by every worker
/// thread; each entry is also appended, with its time, to the log file when one is set.
class MediaCacheErrorLog {
public:
    /// `logFilePath` empty: entries are kept in memory only.
    explicit MediaCacheErrorLog(const QString& logFilePath = QString());

    /// Records one failure: what was being made, of which file, and why.
    void Add(const QString& task, const QString& mediaPath, const QString& reason);
    std::vector<QString> Entries() const;
    QString LogFilePath() const { return m_path; }

private:
    const QString m_path;
    mutable std::mutex m_mutex;
    std::vector<QString> m_entries;
};

} // namespace kesp::ledra
