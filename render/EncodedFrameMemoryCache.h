#pragma once

#include "engines/ledra/core/FrameBlockList.h"
#include "qvtl/QvID.h"
#include "render/FrameQuality.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kesp::ui::viewer {

class EncodedFrameCacheItem;

/// The key of a cached picture: the timeline identifier's 36-character text, the frame number
/// in decimal and the quality's key text, with nothing between them. The quality text is seven
/// characters (a one-digit downsample and six switches).
std::wstring MemoryCacheKey(const qvtl::QvID& timelineId, std::int32_t frame, const FrameQuality& quality);

/// Cached pictures in memory, up to a byte capacity, the least recently used dropped first.
/// An item costs its length plus 40 bytes. Used under the render thread object's cache mutex.
class EncodedFrameMemoryCache {
public:
    /// A capacity of `megabytes` MiB, at least 64 MiB.
    explicit EncodedFrameMemoryCache(std::int64_t megabytes);

    /// The item of that frame, now the most recently used; empty when not held.
    std::shared_ptr<EncodedFrameCacheItem> Find(const qvtl::QvID& timelineId, std::int32_t frame,
                                                const FrameQuality& quality);
    /// Holds the item under a key the cache does not hold yet, dropping the least recently used
    /// items as needed. False (and nothing dropped) when the item alone exceeds the capacity.
    bool Insert(const std::wstring& key, std::shared_ptr<EncodedFrameCacheItem> item);
    /// Removes the frames of one quality; true when any was held.
    bool RemoveFrames(const qvtl::QvID& timelineId, const ledra::FrameBlockList& frames, const FrameQuality& quality);
    /// Removes the frames in every quality; true when any was held.
    bool RemoveFramesAllQualities(const qvtl::QvID& timelineId, const ledra::FrameBlockList& frames);
    void Clear();

    std::int64_t Capacity() const { return m_capacity; }
    std::int64_t Used() const { return m_used; }
    std::size_t Count() const { return m_map.size(); }

    static std::int64_t Cost(const EncodedFrameCacheItem& item);

private:
    void Remove(const std::wstring& key);

    std::unordered_map<std::wstring, std::shared_ptr<EncodedFrameCacheItem>> m_map;
    std::vector<std::pair<std::wstring, std::shared_ptr<EncodedFrameCacheItem>>> m_recency;
    std::int64_t m_capacity;
    std::int64_t m_used = 0;
};

} // namespace kesp::ui::viewer
