/*
 * Keeps a set of asset IDs behind one mutex, held for the whole of each method, so calls from
 * several threads take turns.
 */
#include "engines/glarn/Model3DAnimationCache.h"

namespace kesp::glarn {

void Model3DAnimationCache::Remove(const qvtl::QvID& asset)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_assets.erase(asset);
}

void Model3DAnimationCache::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_assets.clear();
}

std::size_t Model3DAnimationCache::Count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_assets.size();
}

} // namespace kesp::glarn
