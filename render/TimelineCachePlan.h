#pragma once

#include "engines/ledra/core/FrameBlockList.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace kesp::ui::viewer {

/// Which part of a timeline a caching run covers.
enum CacheRangeKind {
    CacheRange_AutomaticWhole = 0, ///< the whole timeline, automatic caching
    CacheRange_ManualWhole = 1, ///< the whole timeline, manual caching
    CacheRange_ManualInOut = 2, ///< the in-to-out area, manual caching
};

/// The largest timeline the cache takes.
constexpr int kMaxCacheableWidth = 4096;
constexpr int kMaxCacheableHeight = 2160;
inline bool IsCacheableSize(int width, int height)
{
    return width <= kMaxCacheableWidth && height <= kMaxCacheableHeight;
}

/// The frames a range kind covers: (0, frame count) for the whole timeline, (in, out − in) for
/// the in-to-out area (out exclusive); empty when that count is not positive.
ledra::FrameBlockList CacheRange(int rangeKind, ledra::FrameCount_t frameCount, ledra::FrameNumber in,
                                 ledra::FrameNumber out);

/// The frames still to cache, cut at the current frame (and the in and out points for
/// automatic caching) and put in caching order:
///
///   kind 0, in <= p < out:  [p, out)  [in, p)  [out, ...)  (..., in)
///   kind 0, otherwise:      [p, ...)  (..., p)
///   kind 1:                 [s, ...)  (..., s)   s = p when 0 <= p < frame count, else 0
///   kind 2:                 [c, ...)  (..., c)   c = p when in <= p < out, else in
///
/// Within each interval the blocks keep their order.
std::vector<ledra::FrameBlock> CachingOrder(const ledra::FrameBlockList& frames, int rangeKind,
                                            ledra::FrameNumber current, ledra::FrameNumber in, ledra::FrameNumber out,
                                            ledra::FrameCount_t frameCount);

/// A volume as the free-space check sees it.
struct CacheVolume {
    qint64 bytesAvailable = 0;
    QString rootPath;
};
using CacheVolumeQuery = std::function<CacheVolume(const QString& path)>;
/// The volume that holds a path, from QStorageInfo.
CacheVolume StorageVolume(const QString& path);

/// The least free space, in MiB, that caching needs on the volumes of the cache folder and the
/// database.
constexpr int kCacheFreeSpaceMB = 1024;
/// Whole MiB available, fraction dropped (single precision, as the free-space check counts).
int AvailableMegabytes(qint64 bytes);
/// The message of a volume with too little space.
QString DiskSpaceMessage(int megabytes, const QString& rootPath);
/// The message of a timeline cache error code (1 database, 2 file, 3 encoding; others empty).
QString CacheErrorMessage(int code, const QString& cacheFolder);

} // namespace kesp::ui::viewer
