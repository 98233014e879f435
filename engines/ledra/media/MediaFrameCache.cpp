/*
 * Keeps decoded images in one ordered map keyed by path and frame number, with each operation
 * holding the same mutex for its whole length.
 */
#include "engines/ledra/media/MediaFrameCache.h"

#include <limits>

namespace kesp::ledra {

void MediaFrameCache::Insert(const std::wstring& path, int frame, const QImage& image)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frames[{path, frame}] = image;
}

QImage MediaFrameCache::Find(const std::wstring& path, int frame) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_frames.find({path, frame});
    return found == m_frames.end() ? QImage() : found->second;
}

void MediaFrameCache::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frames.clear();
}

void MediaFrameCache::Clear(const std::wstring& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Pairs sort by path and then by frame, so one file's frames lie side by side and the smallest
    // int finds the first of them, negative numbers included. The loop stops at the next path.
    auto it = m_frames.lower_bound({path, std::numeric_limits<int>::min()});
    while (it != m_frames.end() && it->first.first == path)
        it = m_frames.erase(it);
}

std::size_t MediaFrameCache::Count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames.size();
}

} // namespace kesp::ledra
