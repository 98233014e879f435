#pragma once

#include <QString>

#include <memory>
#include <mutex>
#include <string>

namespace kesp::ledra {
class MediaCacheDatabase;
class MediaCacheErrorLog;
} // namespace kesp::ledra

namespace kesp::tovel {

class AudioMixer;
class AudioOutput;
class PlaybackEngine;

/// The playback library's services to the editor: the media cache folder where cache files of
/// media go, the error log shared by the jobs that make them, and connections to the
/// media-cache database. The cache folder and the log may be read from any thread.
class Tovel {
public:
    /// Results of `Initialize`.
    enum InitResult {
        InitResult_Ok = 0,
        /// The media cache folder cannot be made or is not a folder.
        InitResult_CacheFolderUnusable = 1,
        /// The media-cache database cannot be opened or created.
        InitResult_DatabaseUnusable = 2
    };

    static std::shared_ptr<Tovel> Create();
    /// An initialised engine (`Initialize` with the cache folder and database given), or null
    /// with the reason in `errorText`. `logOption` is the cache database's log option (the
    /// client passes 1); the log goes to its file in the cache folder either way.
    static std::shared_ptr<Tovel> Create(const std::wstring& mediaCacheDB, const std::wstring& mediaCacheFiles,
                                         std::string* errorText, int logOption);
    /// Export mode (the render client's): the engine mixes for an exporter and never opens an
    /// output device; set before the playback engine is first made.
    void SetIsExport(bool isExport);
    bool IsExport() const;

    /// Makes the cache folder when needed, creates the database (empty `databasePath`: the
    /// file "MediaCache.db" in the cache folder) and opens the error log ("MediaCacheErrors.log"
    /// there). May be called again when the folder preference changes.
    int Initialize(const QString& mediaCacheFolder, const QString& databasePath = QString());

    /// 1 once `Initialize` has made the cache folder and opened the media-cache database; 0
    /// before, or when the last `Initialize` could not open it.
    int MediaCacheDatabaseStatus() const;

    std::wstring MediaCacheFolderPath() const;
    QString MediaDatabasePath() const;
    /// The shared log; never null (kept in memory until `Initialize` gives it a file).
    std::shared_ptr<ledra::MediaCacheErrorLog> MediaCacheErrorLog() const;
    /// A new connection for the calling thread; null when the database cannot be opened
    /// (the reason then goes to the error log).
    std::shared_ptr<ledra::MediaCacheDatabase> OpenMediaDatabaseConnection() const;

    /// How many days a media cache file may go unused before it is deleted; -1 (the start)
    /// keeps every file. Values below 0 are taken as -1.
    int DaysToKeepMediaCacheFiles() const;
    void SetDaysToKeepMediaCacheFiles(int days);
    /// Deletes the recorded cache files in the cache folder that were neither written nor read
    /// for more than the days to keep (0: every one), and forgets them. Nothing while the days
    /// are -1. The library does the same when it goes, at the end of the run.
    void RemoveUnusedMediaCacheFiles() const;

    /// The playback engine of the editor's timelines, made on first use with the mixer and the
    /// output (`CreateAudioOutput`, or the one given by `SetAudioOutput` before).
    const std::shared_ptr<PlaybackEngine>& Playback();
    const std::shared_ptr<AudioMixer>& Mixer();
    /// Replaces the output before the engine is made (tests and headless runs).
    void SetAudioOutput(const std::shared_ptr<AudioOutput>& output);

    ~Tovel();
    Tovel(const Tovel&) = delete;
    Tovel& operator=(const Tovel&) = delete;

private:
    Tovel();

    mutable std::mutex m_mutex;
    QString m_cacheFolder;
    QString m_databasePath;
    std::shared_ptr<ledra::MediaCacheErrorLog> m_log;
    int m_daysToKeep = -1;
    bool m_databaseOpened = false;
    bool m_isExport = false;
    std::shared_ptr<AudioMixer> m_mixer;
    std::shared_ptr<AudioOutput> m_output;
    std::shared_ptr<PlaybackEngine> m_playback;
};

} // namespace kesp::tovel
