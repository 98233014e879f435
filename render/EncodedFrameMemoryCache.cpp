/*
 * Keeps compressed frames in memory up to a byte limit and drops the least recently used first.
 * m_map finds an item by key, m_recency orders the entries from oldest to newest use, and m_used
 * adds up their costs. Nothing here takes a lock, and even Find reorders entries, so callers must
 * not use one cache from several threads at once.
 */
#include "render/EncodedFrameMemoryCache.h"

#include "render/EncodedFrameCacheItem.h"

#include <algorithm>

namespace kesp::ui::viewer {

namespace {
constexpr std::int64_t kMiB = 1024 * 1024;
// These two must match the text lengths of QvID and FrameQuality, as RemoveFramesAllQualities
// compares keys by position.
constexpr std::size_t kIdTextLength = 36;
constexpr std::size_t kQualityTextLength = 7;
} // namespace

std::wstring MemoryCacheKey(const qvtl::QvID& timelineId, std::int32_t frame, const FrameQuality& quality)
{
    return timelineId.ToWString() + std::to_wstring(frame) + quality.KeyText();
}

// Limits below 64 are raised: 10 gives 64 MiB, or 67108864 bytes.
EncodedFrameMemoryCache::EncodedFrameMemoryCache(std::int64_t megabytes)
    : m_capacity((megabytes < 64 ? 64 : megabytes) * kMiB)
{
}

std::int64_t EncodedFrameMemoryCache::Cost(const EncodedFrameCacheItem& item)
{
    // The cost taken off at removal must equal the cost added at insertion, which holds because
    // items do not change.
    return static_cast<std::int64_t>(item.Length()) + 40;
}

std::shared_ptr<EncodedFrameCacheItem> EncodedFrameMemoryCache::Find(const qvtl::QvID& timelineId, std::int32_t frame,
                                                                     const FrameQuality& quality)
{
    const std::wstring key = MemoryCacheKey(timelineId, frame, quality);
    const auto found = m_map.find(key);
    if (found == m_map.end())
        return nullptr;
    auto item = found->second;
    // Moves the entry to the back, the end that eviction reaches last.
    const auto pair = std::find_if(m_recency.begin(), m_recency.end(),
                                   [&](const auto& p) { return p.first == key && p.second == item; });
    if (pair != m_recency.end())
        m_recency.erase(pair);
    m_recency.emplace_back(key, item);
    return item;
}

bool EncodedFrameMemoryCache::Insert(const std::wstring& key, std::shared_ptr<EncodedFrameCacheItem> item)
{
    if (!item)
        return false;
    const std::int64_t cost = Cost(*item);
    // Refused up front, or the loop below would empty the cache for an item that cannot fit.
    if (cost > m_capacity)
        return false;
    while (m_used + cost > m_capacity && !m_recency.empty()) {
        // A copy, as the key and the item are still needed after the entry is erased.
        const auto oldest = m_recency.front();
        m_recency.erase(m_recency.begin());
        m_map.erase(oldest.first);
        m_used -= Cost(*oldest.second);
    }
    m_used += cost;
    m_map[key] = item;
    m_recency.emplace_back(key, std::move(item));
    return true;
}

void EncodedFrameMemoryCache::Remove(const std::wstring& key)
{
    const auto found = m_map.find(key);
    if (found == m_map.end())
        return;
    m_used -= Cost(*found->second);
    // Held in its own pointer because erasing the map entry invalidates found, and the search
    // below still needs the item.
    const auto item = found->second;
    m_map.erase(found);
    const auto pair = std::find_if(m_recency.begin(), m_recency.end(),
                                   [&](const auto& p) { return p.first == key && p.second == item; });
    if (pair != m_recency.end())
        m_recency.erase(pair);
}

bool EncodedFrameMemoryCache::RemoveFrames(const qvtl::QvID& timelineId, const ledra::FrameBlockList& frames,
                                           const FrameQuality& quality)
{
    bool removed = false;
    for (const ledra::FrameBlock& block : frames) {
        for (ledra::FrameCount_t i = 0; i < block.count; ++i) {
            const std::wstring key = MemoryCacheKey(timelineId, static_cast<std::int32_t>(block.start + i), quality);
            if (m_map.count(key)) {
                Remove(key);
                removed = true;
            }
        }
    }
    return removed;
}

bool EncodedFrameMemoryCache::RemoveFramesAllQualities(const qvtl::QvID& timelineId,
                                                       const ledra::FrameBlockList& frames)
{
    const std::wstring id = timelineId.ToWString();
    bool removed = false;
    for (const ledra::FrameBlock& block : frames) {
        for (ledra::FrameCount_t i = 0; i < block.count; ++i) {
            const std::wstring frame = std::to_wstring(block.start + i);
            std::vector<std::wstring> matching;
            // Matching keys are gathered first, since Remove erases from the map being walked
            // here.
            for (const auto& entry : m_map) {
                // The length test tells frame 12 (45 characters in all) from frame 120 (46), whose
                // number also starts with 12.
                const std::wstring& key = entry.first;
                // The frame number is what lies between the identifier and the quality text.
                if (key.size() == kIdTextLength + frame.size() + kQualityTextLength
                    && key.compare(0, kIdTextLength, id) == 0 && key.compare(kIdTextLength, frame.size(), frame) == 0)
                    matching.push_back(key);
            }
            for (const std::wstring& key : matching)
                Remove(key);
            removed = removed || !matching.empty();
        }
    }
    return removed;
}

void EncodedFrameMemoryCache::Clear()
{
    m_used = 0;
    m_recency.clear();
    m_map.clear();
}

} // namespace kesp::ui::viewer
