#pragma once

#include "engines/ledra/cache/TimelineDB.h"
#include "engines/ledra/core/FrameBlockList.h"
#include "qvtl/QvID.h"
#include "render/FrameQuality.h"

#include <boost/container_hash/hash.hpp>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kesp::ledra {
class CacheDBManager;
}

namespace kesp::ui::viewer {

class EncodedFrameCacheItem;

/// Orders timeline identifiers by their fields: the 32-bit part, the two 16-bit parts, then
/// the eight bytes in order, each as unsigned.
struct QvIDFieldOrder {
    bool operator()(const qvtl::QvID& a, const qvtl::QvID& b) const;
};

/// Which frames of which timeline, in which quality, are cached in which file.
struct FrameFileIndexEntry {
    ledra::FrameBlockList frames;
    /// Frame number to (file name in the cache folder, persisted); the same frames as `frames`.
    std::map<std::int32_t, std::pair<std::wstring, bool>> files;
};
using FrameFileQualityMap = std::unordered_map<FrameQuality, FrameFileIndexEntry, boost::hash<FrameQuality>>;
using FrameFileIndex = std::map<qvtl::QvID, FrameFileQualityMap, QvIDFieldOrder>;

/// The timeline cache on disk: one file per cached frame in the cache folder, an index of them
/// in memory, and records in the timeline cache database that let a later run find the files
/// again for the same state of the same project file.
///
/// Every operation but the worker's runs with the render thread object's cache mutex held by
/// the caller. Database writes are queued and run, oldest first, by a worker thread of the
/// cache's own with a connection of its own, so rendering and the GUI never wait for the
/// database; a later project switch replays the queue, newest first, over what the database
/// returns.
///
/// An entry is persisted when its record belongs to a saved state of the project (loaded from
/// the database, inserted while the project had a file and no unsaved changes, or saved since).
/// The other entries go, with their records and files, at the next project switch or at
/// shutdown.
///
/// The project key is the project's file name as it is: file names here are case-sensitive
/// and may hold a backslash, so folding either could let two projects share frames.
class FrameFileCache {
public:
    using FrameRenderFile = ledra::TimelineDB::FrameRenderFile;
    struct WorkItem;

    FrameFileCache();
    /// Shuts down (see `Shutdown`).
    ~FrameFileCache();
    FrameFileCache(const FrameFileCache&) = delete;
    FrameFileCache& operator=(const FrameFileCache&) = delete;

    /// The suffix of frame file names (".cvfr"); set once by the creator.
    void SetFileSuffix(const std::wstring& suffix) { m_fileSuffix = suffix; }
    /// Takes the cache folder of the database manager and keeps the manager weakly, unless a
    /// live manager is kept already; true when taken.
    bool SetDatabase(const std::shared_ptr<ledra::CacheDBManager>& manager);
    bool HasLiveDatabaseManager() const { return !m_databaseManager.expired(); }
    bool IsDatabaseAvailable() const { return m_databaseAvailable; }
    const std::wstring& CacheFolder() const { return m_cacheFolder; }
    const std::wstring& ProjectKey() const { return m_projectKey; }
    const std::wstring& CurrentProjectSignature() const { return m_projectSignature; }
    const FrameFileIndex& Index() const { return m_index; }

    /// The cached frame, read from its file; empty without a database, when the frame is not
    /// indexed, or when its file is missing or unreadable (the frame then leaves the index and
    /// its record is posted for removal).
    std::shared_ptr<EncodedFrameCacheItem> Find(const qvtl::QvID& timelineId, std::int32_t frame,
                                                const FrameQuality& quality);
    /// Writes the frame to a new file and indexes it: 0 stored, 1 no database (nothing
    /// written), 2 the file could not be written (nothing indexed). `projectModified` says the
    /// project had unsaved changes when the frame was asked for.
    int Insert(bool projectModified, const qvtl::QvID& timelineId, std::int32_t frame, const FrameQuality& quality,
               const std::shared_ptr<EncodedFrameCacheItem>& item);
    /// Removes frames of one quality; the frames that were cached.
    ledra::FrameBlockList RemoveFrames(const qvtl::QvID& timelineId, const ledra::FrameBlockList& frames,
                                       const FrameQuality& quality);
    /// Removes frames in every quality; per quality that lost frames, the frames that went.
    std::vector<std::pair<FrameQuality, ledra::FrameBlockList>> RemoveFramesAllQualities(
        const qvtl::QvID& timelineId, const ledra::FrameBlockList& frames);
    /// Removes every entry that is not persisted.
    void DropUnpersisted();
    /// The project switch: index the frames of the project file `projectFileName` (empty for a
    /// project that was never saved) from the queue and the database behind `connection`.
    void LoadProject(const std::wstring& projectFileName, const std::shared_ptr<ledra::TimelineDB>& connection);
    /// The whole disk-cache part of a project switch: `DropUnpersisted`, a new connection from
    /// the database manager (the database is available when there is one) and, with one,
    /// `LoadProject`.
    void SwitchProject(const std::wstring& projectFileName);
    /// The project was written to `projectFileName`: every entry becomes persisted under that
    /// file's key and signature.
    void ProjectSaved(const std::wstring& projectFileName);
    /// Drops what is not persisted, lets the worker run what is queued, and joins it.
    void Shutdown();
    /// Blocks until the worker has run every item posted so far (at once when none is queued).
    void WaitForWorker();
    /// Test hook: while paused the worker takes no new item, so posted items stay queued.
    void PauseWorkerForTesting(bool paused);

    /// The project key of a file name.
    static std::wstring ProjectKeyOf(const std::wstring& projectFileName);
    /// Base64 of the MD5 of the file's size and last-modified time in milliseconds since the
    /// epoch, both in decimal with nothing between; empty for an empty path.
    static std::wstring ProjectSignature(const std::wstring& path);

private:
    void Post(std::shared_ptr<WorkItem> item);
    void WorkerLoop(std::wstring cacheFolder);
    FrameRenderFile Record(const qvtl::QvID& timelineId, const FrameQuality& quality, std::int32_t frame,
                           const std::wstring& fileName) const;
    std::vector<FrameRenderFile> TakeFrames(const qvtl::QvID& timelineId, FrameFileIndexEntry& entry,
                                            const FrameQuality& quality, const ledra::FrameBlockList& frames,
                                            ledra::FrameBlockList& removed);
    std::wstring FullPath(const std::wstring& fileName) const;

    bool m_databaseAvailable = false;
    std::wstring m_fileSuffix = L".cvfr";
    std::wstring m_cacheFolder;
    std::weak_ptr<ledra::CacheDBManager> m_databaseManager;
    std::wstring m_projectKey;
    std::wstring m_projectSignature;
    FrameFileIndex m_index;

    std::shared_ptr<std::thread> m_worker;
    std::mutex m_queueMutex;
    std::condition_variable m_queueCondition;
    bool m_running = true;
    bool m_paused = false;
    std::vector<std::shared_ptr<WorkItem>> m_queue;
};

} // namespace kesp::ui::viewer
