/*
 * Keeps rendered frames as files, tracks them in an in-memory index and passes the matching record
 * changes to the database through a queue. Lookups and changes run on the caller's thread against
 * m_index; they build records with Record and hand them to Post, and WorkerLoop applies them later
 * through RunItem in posting order. The queue and its flags are shared under m_queueMutex, while
 * the worker does not touch the index. SwitchProject must come before frames can be stored or
 * found, since it decides whether the database is available.
 */
#include "render/FrameFileCache.h"

#include "engines/ledra/cache/CacheDBManager.h"
#include "render/EncodedFrameCacheItem.h"
#include "render/EncodedFrameMemoryCache.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <exception>
#include <tuple>
#include <unordered_set>

namespace kesp::ui::viewer {

/// One unit of database work.
struct FrameFileCache::WorkItem {
    enum Kind { Add = 0, Remove = 1, Update = 2, Touch = 3 };

    // The signature can be left out for kinds other than Update, because neither RunItem nor
    // LoadProject reads it for them.
    WorkItem(Kind k, std::vector<FrameRenderFile> r, std::wstring signature = std::wstring())
        : kind(k)
        , records(std::move(r))
        , newSignature(std::move(signature))
    {
    }

    Kind kind;
    // In an Update item these still carry the signature from before the save; newSignature is the
    // one they move to.
    std::vector<FrameRenderFile> records;
    std::wstring newSignature; // update items only
};

namespace {

using WorkItem = FrameFileCache::WorkItem;
using FrameRenderFile = FrameFileCache::FrameRenderFile;

QString ToQ(const std::wstring& text) { return QString::fromStdWString(text); }

void DeleteFile(const std::wstring& path)
{
    // The result of the removal is ignored, so a file that is already gone does not stop the rest
    // of the item.
    if (!path.empty())
        QFile::remove(ToQ(path));
}

/// Runs one item against the worker's connection.
void RunItem(const WorkItem& item, ledra::TimelineDB& database, const std::wstring& cacheFolder)
{
    switch (item.kind) {
    case WorkItem::Add: try { database.AddFrameRenderFiles(item.records);
        } catch (...) {
            // No file may stay without a record: nothing would ever delete it.
            for (const FrameRenderFile& record : item.records)
                DeleteFile(ledra::CacheDBManager::CreateCacheFilePath(cacheFolder, record.fileName));
            // Passed on so that WorkerLoop logs the failure; the worker then goes on with the next
            // item.
            throw;
        }
        break;
    case WorkItem::Remove: {
        // The records go first; a file goes when no record of the database names it any more.
        // (A record of the item that the database never held must not count against a file
        // that other records still use.)
        database.RemoveFrameRenderFiles(item.records);
        // Counting comes after the removal: a file that another record still names counts 1 or
        // more and stays, while one whose last record just went counts 0 and is deleted.
        const auto counts = database.FrameRenderFileUseCounts(item.records);
        for (const auto& [fileName, count] : counts) {
            if (count <= 0)
                DeleteFile(ledra::CacheDBManager::CreateCacheFilePath(cacheFolder, fileName));
        }
        break;
    }
    case WorkItem::Update: database.UpdateFrameRenderFiles(item.newSignature, item.records); break;
    case WorkItem::Touch: database.TouchFrameRenderFiles(item.records); break;
    }
}

} // namespace

bool QvIDFieldOrder::operator()(const qvtl::QvID& a, const qvtl::QvID& b) const
{
    // Data4 decides when the first three fields are equal. Two equal identifiers give false in
    // both directions, which std::map needs to treat them as one key.
    return std::tie(a.Data1, a.Data2, a.Data3) < std::tie(b.Data1, b.Data2, b.Data3)
        || (std::tie(a.Data1, a.Data2, a.Data3) == std::tie(b.Data1, b.Data2, b.Data3)
            && std::lexicographical_compare(a.Data4, a.Data4 + 8, b.Data4, b.Data4 + 8));
}

FrameFileCache::FrameFileCache() = default;

FrameFileCache::~FrameFileCache() { Shutdown(); }

bool FrameFileCache::SetDatabase(const std::shared_ptr<ledra::CacheDBManager>& manager)
{
    if (!manager || HasLiveDatabaseManager())
        return false;
    // The folder is copied because the manager is held weakly and may expire while paths are still
    // being built.
    m_cacheFolder = manager->CacheFolderPath();
    m_databaseManager = manager;
    return true;
}

std::wstring FrameFileCache::ProjectKeyOf(const std::wstring& projectFileName) { return projectFileName; }

std::wstring FrameFileCache::ProjectSignature(const std::wstring& path)
{
    if (path.empty())
        return std::wstring();
    const QFileInfo info(ToQ(path));
    const qint64 modified = info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0;
    // A file of 120 bytes modified at 1700000000000 gives the text "1201700000000000". A path
    // whose file does not exist gives "00", so its signature is still not empty. The file is read
    // as it is at the time of the call, so a save must be finished before its signature is taken.
    const QString text = QStringLiteral("%1%2").arg(info.exists() ? info.size() : 0).arg(modified);
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5);
    return QString::fromLatin1(digest.toBase64()).toStdWString();
}

std::wstring FrameFileCache::FullPath(const std::wstring& fileName) const
{
    return ledra::CacheDBManager::CreateCacheFilePath(m_cacheFolder, fileName);
}

// Stamps the record with the current project key and signature. Code that changes either must
// build the records of the old state first.
FrameRenderFile FrameFileCache::Record(const qvtl::QvID& timelineId, const FrameQuality& quality, std::int32_t frame,
                                       const std::wstring& fileName) const
{
    FrameRenderFile record;
    record.project = m_projectKey;
    record.projectSignature = m_projectSignature;
    record.timelineId = timelineId;
    record.frame = frame;
    record.quality = quality.KeyText();
    record.fileName = fileName;
    return record;
}

std::shared_ptr<EncodedFrameCacheItem> FrameFileCache::Find(const qvtl::QvID& timelineId, std::int32_t frame,
                                                            const FrameQuality& quality)
{
    if (!m_databaseAvailable)
        return nullptr;
    // The lookups use find rather than operator[], which would leave empty entries in the index
    // after a miss.
    const auto timeline = m_index.find(timelineId);
    if (timeline == m_index.end())
        return nullptr;
    const auto entry = timeline->second.find(quality);
    if (entry == timeline->second.end())
        return nullptr;
    const auto file = entry->second.files.find(frame);
    if (file == entry->second.files.end())
        return nullptr;
    const std::wstring path = FullPath(file->second.first);
    if (!path.empty() && QFileInfo::exists(ToQ(path))) {
        if (auto item = ReadFrameFile(ToQ(path)))
            return item;
    }
    // Reached when the file is missing or cannot be read. RemoveFrames erases the index nodes
    // behind the iterators above, so they must not be used after it.
    ledra::FrameBlockList gone;
    gone.AddFrame(frame);
    RemoveFrames(timelineId, gone, quality);
    return nullptr;
}

int FrameFileCache::Insert(bool projectModified, const qvtl::QvID& timelineId, std::int32_t frame,
                           const FrameQuality& quality, const std::shared_ptr<EncodedFrameCacheItem>& item)
{
    if (!m_databaseAvailable)
        return 1;
    // A fresh identifier gives every stored picture its own file, so the queued removal of a
    // frame's older file cannot hit the new one.
    const std::wstring fileName = qvtl::QvID::Generate().ToWString() + m_fileSuffix;
    const std::wstring path = FullPath(fileName);
    // The file is written before the index or the queue is touched, so a failure here leaves both
    // as they were.
    if (!item || path.empty() || !item->WriteFile(ToQ(path)))
        return 2;
    // A frame rendered with unsaved changes matches no saved state, and a project without a file
    // name has none. Such a frame lasts until the next switch or shutdown unless ProjectSaved
    // comes first.
    const bool persisted = !projectModified && !m_projectKey.empty();
    FrameFileIndexEntry& entry = m_index[timelineId][quality];
    entry.frames.AddFrame(frame);
    auto& file = entry.files[frame];
    // A frame new to the index has an empty name here and skips this. The removal must be posted
    // before the add: LoadProject replays the queue newest first, so in the opposite order it
    // would meet the removal first and ignore the new file.
    if (!file.first.empty() && file.first != fileName) {
        // The frame's older file would otherwise keep its record and stay on disk for good.
        Post(std::make_shared<WorkItem>(WorkItem::Remove,
                                        std::vector<FrameRenderFile>{Record(timelineId, quality, frame, file.first)}));
    }
    file = {fileName, persisted};
    Post(std::make_shared<WorkItem>(WorkItem::Add,
                                    std::vector<FrameRenderFile>{Record(timelineId, quality, frame, fileName)}));
    return 0;
}

// Moves the matching frames out of one index entry and returns their records. It posts nothing and
// may leave the entry empty; the caller erases empty entries and posts the removal.
std::vector<FrameRenderFile> FrameFileCache::TakeFrames(const qvtl::QvID& timelineId, FrameFileIndexEntry& entry,
                                                        const FrameQuality& quality,
                                                        const ledra::FrameBlockList& frames,
                                                        ledra::FrameBlockList& removed)
{
    std::vector<FrameRenderFile> records;
    for (const ledra::FrameBlock& block : frames) {
        // The end of a block is exclusive: with files for 8, 10, 12 and 13, a block from 10 to 13
        // takes 10 and 12. Frames of the block that have no file are passed over.
        auto file = entry.files.lower_bound(block.Start());
        while (file != entry.files.end() && file->first < block.End()) {
            removed.AddFrame(file->first);
            records.push_back(Record(timelineId, quality, file->first, file->second.first));
            file = entry.files.erase(file);
        }
    }
    // Keeps the frame list equal to the keys of files; callers test this list to see whether the
    // entry is empty.
    entry.frames = entry.frames.Difference(removed);
    return records;
}

ledra::FrameBlockList FrameFileCache::RemoveFrames(const qvtl::QvID& timelineId, const ledra::FrameBlockList& frames,
                                                   const FrameQuality& quality)
{
    ledra::FrameBlockList removed;
    if (!m_databaseAvailable || frames.IsEmpty())
        return removed;
    const auto timeline = m_index.find(timelineId);
    if (timeline == m_index.end())
        return removed;
    const auto entry = timeline->second.find(quality);
    if (entry == timeline->second.end())
        return removed;
    std::vector<FrameRenderFile> records = TakeFrames(timelineId, entry->second, quality, frames, removed);
    // Entries and timelines that lost their last frame are erased, inner map first, so the index
    // holds no empty nodes.
    if (entry->second.frames.IsEmpty())
        timeline->second.erase(entry);
    if (timeline->second.empty())
        m_index.erase(timeline);
    if (!records.empty())
        Post(std::make_shared<WorkItem>(WorkItem::Remove, std::move(records)));
    return removed;
}

std::vector<std::pair<FrameQuality, ledra::FrameBlockList>> FrameFileCache::RemoveFramesAllQualities(
    const qvtl::QvID& timelineId, const ledra::FrameBlockList& frames)
{
    std::vector<std::pair<FrameQuality, ledra::FrameBlockList>> result;
    if (!m_databaseAvailable || frames.IsEmpty())
        return result;
    const auto timeline = m_index.find(timelineId);
    if (timeline == m_index.end())
        return result;
    // The records of all qualities are gathered into one work item, so the worker handles the
    // whole removal in a single step.
    std::vector<FrameRenderFile> records;
    for (auto entry = timeline->second.begin(); entry != timeline->second.end();) {
        ledra::FrameBlockList removed;
        auto taken = TakeFrames(timelineId, entry->second, entry->first, frames, removed);
        records.insert(records.end(), taken.begin(), taken.end());
        if (!removed.IsEmpty())
            result.emplace_back(entry->first, removed);
        // Erasing returns the next entry and leaves the other iterators of the map valid, so the
        // walk can go on.
        entry = entry->second.frames.IsEmpty() ? timeline->second.erase(entry) : std::next(entry);
    }
    if (timeline->second.empty())
        m_index.erase(timeline);
    if (!records.empty())
        Post(std::make_shared<WorkItem>(WorkItem::Remove, std::move(records)));
    return result;
}

// Must run while the key and signature are still those the entries were stored under, because
// Record stamps them on the removals. SwitchProject therefore calls it before LoadProject.
void FrameFileCache::DropUnpersisted()
{
    if (!m_databaseAvailable)
        return;
    std::vector<FrameRenderFile> records;
    for (auto timeline = m_index.begin(); timeline != m_index.end();) {
        for (auto entry = timeline->second.begin(); entry != timeline->second.end();) {
            auto& files = entry->second.files;
            for (auto file = files.begin(); file != files.end();) {
                // The second value is the persisted flag; such files stay.
                if (file->second.second) {
                    ++file;
                    continue;
                }
                records.push_back(Record(timeline->first, entry->first, file->first, file->second.first));
                entry->second.frames.RemoveFrame(file->first);
                file = files.erase(file);
            }
            entry = entry->second.frames.IsEmpty() ? timeline->second.erase(entry) : std::next(entry);
        }
        timeline = timeline->second.empty() ? m_index.erase(timeline) : std::next(timeline);
    }
    if (!records.empty())
        Post(std::make_shared<WorkItem>(WorkItem::Remove, std::move(records)));
}

// Rebuilds the index from two sources, the queue first and the database second. An add that the
// worker finishes in between is already indexed from the queue; read the other way round, it could
// be missed by both.
void FrameFileCache::LoadProject(const std::wstring& projectFileName,
                                 const std::shared_ptr<ledra::TimelineDB>& connection)
{
    m_projectKey = ProjectKeyOf(projectFileName);
    m_projectSignature = ProjectSignature(m_projectKey);
    m_index.clear();

    std::unordered_set<std::wstring> removedFrames;
    std::vector<FrameRenderFile> missing;
    std::vector<FrameRenderFile> touched;
    auto indexed = [this](const qvtl::QvID& timelineId, const FrameQuality& quality, std::int32_t frame) {
        const auto timeline = m_index.find(timelineId);
        if (timeline == m_index.end())
            return false;
        const auto entry = timeline->second.find(quality);
        return entry != timeline->second.end() && entry->second.files.count(frame) > 0;
    };
    // Indexes a record unless a newer decision about its frame was seen already. A record whose
    // file is gone goes to the missing list without blocking an older record of the same frame.
    auto offer = [&](const FrameRenderFile& record) {
        FrameQuality quality;
        if (!FrameQuality::FromKeyText(record.quality, quality)) {
            missing.push_back(record); // not a quality this editor makes: the record is of no use
            return;
        }
        if (removedFrames.count(MemoryCacheKey(record.timelineId, record.frame, quality))
            || indexed(record.timelineId, quality, record.frame))
            return;
        const std::wstring path = FullPath(record.fileName);
        if (path.empty() || !QFileInfo::exists(ToQ(path))) {
            missing.push_back(record);
            return;
        }
        FrameFileIndexEntry& entry = m_index[record.timelineId][quality];
        entry.frames.AddFrame(record.frame);
        // Marked persisted, since frames dropped as unsaved have a later removal in the queue.
        // After Add 12 and Remove 12, the newest-first walk notes the removal of 12 and then
        // passes over the add.
        entry.files[record.frame] = {record.fileName, true};
        touched.push_back(record);
    };
    auto current = [this](const FrameRenderFile& record) {
        return record.project == m_projectKey && record.projectSignature == m_projectSignature;
    };

    {
        // The latest queued decision about a frame wins over older ones and over the database.
        std::lock_guard<std::mutex> lock(m_queueMutex);
        // The item the worker is running is still at the front of the queue, so it is seen here
        // too.
        for (auto item = m_queue.rbegin(); item != m_queue.rend(); ++item) {
            for (const FrameRenderFile& record : (*item)->records) {
                switch ((*item)->kind) {
                case WorkItem::Add:
                    if (current(record))
                        offer(record);
                    break;
                case WorkItem::Update:
                    // The records of an update name the old signature and would fail the current
                    // test, so the new signature is compared instead and put into a copy before it
                    // is offered.
                    if ((*item)->newSignature == m_projectSignature && record.project == m_projectKey) {
                        FrameRenderFile moved = record;
                        moved.projectSignature = m_projectSignature;
                        offer(moved);
                    }
                    break;
                case WorkItem::Remove: {
                    FrameQuality quality;
                    // A removal older than the decision that indexed the frame concerns an earlier
                    // file and is ignored.
                    if (current(record) && FrameQuality::FromKeyText(record.quality, quality)
                        && !indexed(record.timelineId, quality, record.frame))
                        removedFrames.insert(MemoryCacheKey(record.timelineId, record.frame, quality));
                    break;
                }
                case WorkItem::Touch: break;
                }
            }
        }
    }

    if (connection) {
        try {
            for (const FrameRenderFile& record : connection->FindFrameRenderFiles(m_projectKey, m_projectSignature))
                offer(record);
        } catch (const std::exception& error) {
            // The frames already taken from the queue stay indexed.
            qWarning("The timeline cache database could not be read: %s", error.what());
        }
    }

    // Posted after the queue lock is released, because Post takes the same mutex and std::mutex
    // cannot be locked twice by one thread.
    if (!missing.empty())
        Post(std::make_shared<WorkItem>(WorkItem::Remove, std::move(missing)));
    if (!touched.empty())
        Post(std::make_shared<WorkItem>(WorkItem::Touch, std::move(touched)));
}

void FrameFileCache::SwitchProject(const std::wstring& projectFileName)
{
    // Runs first, while the availability flag, key and signature still describe the project being
    // left.
    DropUnpersisted();
    const auto manager = m_databaseManager.lock();
    const auto connection = manager ? manager->OpenDatabaseConnection() : nullptr;
    m_databaseAvailable = connection != nullptr;
    if (connection)
        LoadProject(projectFileName, connection);
    else
        m_index.clear();
}

// Marks every entry persisted and moves its record to the saved state. With the same key the
// records are updated in place; with a new key they are added again under it, and the old project
// keeps the records it had already saved.
void FrameFileCache::ProjectSaved(const std::wstring& projectFileName)
{
    if (!m_databaseAvailable)
        return;
    const std::wstring newKey = ProjectKeyOf(projectFileName);
    const std::wstring newSignature = ProjectSignature(newKey);
    std::vector<FrameRenderFile> all;
    std::vector<FrameRenderFile> unpersisted;
    for (auto& [timelineId, qualities] : m_index) {
        for (auto& [quality, entry] : qualities) {
            for (auto& [frame, file] : entry.files) {
                all.push_back(Record(timelineId, quality, frame, file.first));
                // The copy is made while the record still bears the old key, which the removal
                // below needs. Saving persisted frame 1 and unpersisted frame 2 under another name
                // adds both to the new project and removes just 2 from the old one.
                if (!file.second)
                    unpersisted.push_back(all.back());
                file.second = true;
            }
        }
    }
    if (newKey == m_projectKey) {
        if (!all.empty())
            Post(std::make_shared<WorkItem>(WorkItem::Update, std::move(all), newSignature));
    } else {
        // The add goes first, so the files the new records use keep a record when the old
        // records go.
        for (FrameRenderFile& record : all) {
            record.project = newKey;
            record.projectSignature = newSignature;
        }
        if (!all.empty())
            Post(std::make_shared<WorkItem>(WorkItem::Add, std::move(all)));
        if (!unpersisted.empty())
            Post(std::make_shared<WorkItem>(WorkItem::Remove, std::move(unpersisted)));
    }
    // Assigned last, because Record reads these members while the old records are built above.
    m_projectKey = newKey;
    m_projectSignature = newSignature;
}

void FrameFileCache::Post(std::shared_ptr<WorkItem> item)
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    if (!m_running)
        return; // after shutdown nothing runs any more
    // The thread starts with the first item and gets its own copy of the folder. It cannot look at
    // the queue before the item is in, since the mutex is held here.
    if (!m_worker)
        m_worker = std::make_shared<std::thread>(&FrameFileCache::WorkerLoop, this, m_cacheFolder);
    m_queue.push_back(std::move(item));
    // The worker and WaitForWorker wait on the same condition, so all are woken; waking one could
    // reach the wrong waiter.
    m_queueCondition.notify_all();
}

void FrameFileCache::WorkerLoop(std::wstring cacheFolder)
{
    std::shared_ptr<ledra::TimelineDB> database;
    if (const auto manager = m_databaseManager.lock())
        database = manager->OpenDatabaseConnection();

    std::unique_lock<std::mutex> lock(m_queueMutex);
    for (;;) {
        // Wakes for work that is not paused, or for an empty queue after shutdown. Items still
        // queued at shutdown are therefore run before the thread returns.
        m_queueCondition.wait(lock,
                              [this] { return (!m_queue.empty() && !m_paused) || (!m_running && m_queue.empty()); });
        if (m_queue.empty())
            return; // not running and nothing left
        // The item stays in the queue while it runs, so LoadProject still sees it and an empty
        // queue means finished work. Posting appends at the back, so the front is still this item
        // when it is erased.
        const std::shared_ptr<WorkItem> item = m_queue.front();
        lock.unlock();
        // Without a connection the item is taken off unrun, so waiting callers are still released.
        if (database) {
            try {
                RunItem(*item, *database, cacheFolder);
            } catch (const std::exception& error) {
                // Exceptions end here, because one leaving the thread function would terminate the
                // program.
                qWarning("A timeline cache database update failed: %s", error.what());
            } catch (...) {
                qWarning("A timeline cache database update failed");
            }
        }
        lock.lock();
        m_queue.erase(m_queue.begin());
        m_queueCondition.notify_all();
    }
}

void FrameFileCache::WaitForWorker()
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    if (!m_worker)
        return;
    // With items queued and the worker paused, this blocks until the pause is lifted.
    m_queueCondition.wait(lock, [this] { return m_queue.empty(); });
}

void FrameFileCache::PauseWorkerForTesting(bool paused)
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_paused = paused;
    m_queueCondition.notify_all();
}

void FrameFileCache::Shutdown()
{
    // Must come before m_running is cleared, since Post discards items after that.
    DropUnpersisted();
    std::shared_ptr<std::thread> worker;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_running = false;
        // A paused worker with queued items would never wake, and the join below would not return.
        m_paused = false;
        m_queueCondition.notify_all();
        worker = m_worker;
    }
    // Joined outside the lock, which the worker needs to finish. The joinable test lets the
    // destructor call this again after an explicit shutdown.
    if (worker && worker->joinable())
        worker->join();
}

} // namespace kesp::ui::viewer
