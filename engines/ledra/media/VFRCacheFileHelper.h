#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kesp::ledra {

class MediaAsset;
class MediaCacheDatabase;
class MediaCacheErrorLog;

/// The variable-frame-rate cache file of a media asset: the presentation time of every video
/// frame, so that frame numbers map to times without reading the file again.
///
///   bytes 0-3 "ZVFR", 4-7 version 1 (uint32), 8-15 frame count N (uint64),
///   then N times in microseconds (int64, not decreasing); all little-endian.
class VFRCacheFileHelper {
public:
    /// The purpose under which the files are recorded in the media-cache database.
    static const QString Kind;

    /// Finds the asset's cache file in the database or builds it from the asset's open reader
    /// (worker thread: reads the whole file). Returns its path, or empty when the asset's media
    /// are not open or the file cannot be made; the reason then goes to the error log.
    static std::wstring CreateVFRCacheFile(const std::shared_ptr<MediaAsset>& asset, const std::wstring& cacheFolder,
                                           const std::shared_ptr<MediaCacheErrorLog>& errorLog,
                                           const std::shared_ptr<MediaCacheDatabase>& database,
                                           const std::wstring& extension);
    /// Reads an existing cache file and attaches its frame times to the asset. An empty name or a
    /// damaged file attaches nothing and returns false.
    static bool SetVFRCacheFile(const std::shared_ptr<MediaAsset>& asset, const std::wstring& filename);
    /// Finds or builds the cache file (as `CreateVFRCacheFile`) and attaches it.
    static bool SetVFRCacheFile(const std::shared_ptr<MediaAsset>& asset, const std::wstring& cacheFolder,
                                const std::shared_ptr<MediaCacheErrorLog>& errorLog,
                                const std::shared_ptr<MediaCacheDatabase>& database, const std::wstring& extension);

    static bool WriteFrameTimes(const QString& path, const std::vector<std::int64_t>& microseconds);
    /// False for a missing, short, foreign or damaged file.
    static bool ReadFrameTimes(const QString& path, std::vector<std::int64_t>& microseconds);
};

} // namespace kesp::ledra
