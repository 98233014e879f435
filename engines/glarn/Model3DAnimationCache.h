#pragma once

#include "qvtl/QvID.h"

#include <cstddef>
#include <mutex>
#include <unordered_set>

namespace kesp::glarn {

/// The animated 3D model assets whose evaluated poses the engine keeps between frames. This
/// slice draws no 3D models, so nothing fills it yet; `Clear` and `Remove` are what the render
/// thread and the media handler call when a project changes or an animation asset goes.
/// Safe from any thread.
class Model3DAnimationCache {
public:
    void Remove(const qvtl::QvID& asset);
    void Clear();
    std::size_t Count() const;

private:
    mutable std::mutex m_mutex;
    std::unordered_set<qvtl::QvID> m_assets;
};

} // namespace kesp::glarn
