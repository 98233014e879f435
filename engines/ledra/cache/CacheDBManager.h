#pragma once

#include <atomic>
#include <memory>
#include <string>

namespace kesp::ledra {

class TimelineDB;

/// The timeline cache: a database of frame file records and the folder that holds the frame
/// files. Made once at start-up; threads that use the database open connections of their own.
class CacheDBManager {
public:
    /// The timeline cache database type; the only one there is.
    static constexpr int kTimelineDatabase = 1;

    /// Makes the cache folder when needed and opens the database once to set it up. Null when
    /// the type is unknown, the folder cannot be made or the database cannot be opened; `error`
    /// then holds the reason. `logOption` is kept for the caller's logging choice.
    static std::shared_ptr<CacheDBManager> Create(int databaseType, const std::wstring& databaseFilePath,
                                                  const std::wstring& cacheFolderPath, std::string* error,
                                                  int logOption);

    /// Applies the days to keep (see `RemoveUnusedCacheFiles`).
    ~CacheDBManager();
    CacheDBManager(const CacheDBManager&) = delete;
    CacheDBManager& operator=(const CacheDBManager&) = delete;

    const std::wstring& DatabaseFilePath() const { return m_databaseFilePath; }
    const std::wstring& CacheFolderPath() const { return m_cacheFolderPath; }
    int LogOption() const { return m_logOption; }

    /// A new connection for the calling thread; empty when the database cannot be opened.
    std::shared_ptr<TimelineDB> OpenDatabaseConnection() const;

    /// How many days a frame file may go unused before it is deleted; -1 (the start) keeps every
    /// file. Values below 0 are taken as -1.
    int DaysToKeepCacheFiles() const;
    void SetDaysToKeepCacheFiles(int days);
    /// Deletes the frame files whose records were last used more than the days to keep ago (0:
    /// every file), with their records. A file still named by a younger record stays. Nothing
    /// while the days are -1. The manager does the same when it goes, at the end of the run.
    void RemoveUnusedCacheFiles() const;

    /// The full path of a frame file in the cache folder. Only the last component of `fileName`
    /// is used, so a name read from the database never reaches outside the folder; a name
    /// without one ("", ".", "..") gives an empty path.
    static std::wstring CreateCacheFilePath(const std::wstring& cacheFolder, const std::wstring& fileName);

private:
    CacheDBManager(std::wstring databaseFilePath, std::wstring cacheFolderPath, int logOption);

    std::wstring m_databaseFilePath;
    std::wstring m_cacheFolderPath;
    int m_logOption;
    std::atomic<int> m_daysToKeep{-1};
};

} // namespace kesp::ledra
