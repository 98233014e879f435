#pragma once

#include "qvtl/QvID.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;

namespace kesp::ledra {

/// One connection to the timeline cache database: which rendered frame of which timeline, in
/// which quality, was cached in which file for which state of a project file. Each thread opens
/// its own connection (`CacheDBManager::OpenDatabaseConnection`); connections to the same file
/// may be used at once.
///
///   FrameRenderFiles(Project TEXT, Signature TEXT, TimelineId TEXT, Quality TEXT,
///                    Frame INTEGER, FileName TEXT, LastUsed INTEGER,
///                    PRIMARY KEY(Project, Signature, TimelineId, Quality, Frame))
///
/// LastUsed is the time of the last add or touch, in seconds since the epoch. Every value
/// reaches SQLite as a bound parameter. Every operation throws std::runtime_error with SQLite's
/// reason when the database refuses it; the operations that take several records apply all or
/// none of them.
class TimelineDB {
public:
    /// One frame file record. `quality` is the text form of the render quality the frame was
    /// made in; `fileName` names a file in the cache folder.
    struct FrameRenderFile {
        std::wstring project;
        std::wstring projectSignature;
        qvtl::QvID timelineId = qvtl::QvID::Null();
        std::int32_t frame = 0;
        std::wstring quality;
        std::wstring fileName;

        bool operator==(const FrameRenderFile& other) const;
        bool operator!=(const FrameRenderFile& other) const { return !(*this == other); }
    };

    /// Opens (and creates when needed) the database file. Null when it cannot be opened;
    /// `error` then holds SQLite's reason.
    static std::shared_ptr<TimelineDB> Open(const QString& path, QString* error = nullptr);
    ~TimelineDB();
    TimelineDB(const TimelineDB&) = delete;
    TimelineDB& operator=(const TimelineDB&) = delete;

    /// The records of a project key and signature.
    std::vector<FrameRenderFile> FindFrameRenderFiles(const std::wstring& project, const std::wstring& signature) const;
    /// Adds the records, replacing a record of the same project, signature, timeline, quality
    /// and frame.
    void AddFrameRenderFiles(const std::vector<FrameRenderFile>& records);
    /// Removes the records (matched on every field).
    void RemoveFrameRenderFiles(const std::vector<FrameRenderFile>& records);
    /// Marks the records as used now.
    void TouchFrameRenderFiles(const std::vector<FrameRenderFile>& records);
    /// Gives the records (matched on every field) the new signature.
    void UpdateFrameRenderFiles(const std::wstring& newSignature, const std::vector<FrameRenderFile>& records);
    /// For each file name of the records, how many records of the database name it (0 when none).
    std::unordered_map<std::wstring, std::int64_t> FrameRenderFileUseCounts(
        const std::vector<FrameRenderFile>& records) const;
    /// Every record, in no particular order.
    std::vector<FrameRenderFile> AllFrameRenderFiles() const;
    /// The records last added or touched before `secondsSinceEpoch`.
    std::vector<FrameRenderFile> FrameRenderFilesUnusedSince(std::int64_t secondsSinceEpoch) const;

private:
    explicit TimelineDB(sqlite3* db);
    void Apply(const char* sql, const std::vector<FrameRenderFile>& records, const std::wstring* newSignature);

    sqlite3* m_db;
};

} // namespace kesp::ledra
